/*
 * Turns clock values, playing times and byte counts into display text and builds the status bar's
 * three texts from them. Both time functions split their value into hours, minutes and seconds and
 * leave the layout to FormatClock, which walks the long time format. ComputeStatusTexts adds up
 * the selected rows in whole seconds and bytes and formats only the totals, so no rounding piles
 * up.
 */
#include "model/StatusText.h"

#include <algorithm>
#include <cmath>

#include "model/MPEGAudio.h"
#include "model/text/TextUtils.h"

namespace {

std::string Digits(long long Value, bool TwoDigits)
{
    std::string s = std::to_string(Value);
    if (TwoDigits && s.size() < 2)
        s.insert(0, 1, '0');
    return s;
}

// Pos must not exceed Text.size(): the subtraction is unsigned and would wrap to a huge length.
bool StartsWithAZ(const std::string &Text, std::size_t Pos, std::string_view Word)
{
    return Text.size() - Pos >= Word.size() && SameTextAZ(std::string_view(Text).substr(Pos, Word.size()), Word);
}

}  // namespace

namespace {

// Hours, minutes and seconds in the long time format Fmt. A clock (OfDay) shows a
// 12-hour format's hours from 1 to 12 with their marker; a sum of a day or more counts
// its hours on and leaves the marker out, since it is no time of day.
std::string FormatClock(long long Hour, long Minute, long Second, const std::string &Fmt, bool OfDay)
{
    // Settled before the walk, because the hour can stand ahead of the marker that decides how it
    // is shown.
    const bool twelveHour = UpperCaseAZ(Fmt).find("AM/PM") != std::string::npos ||
                            UpperCaseAZ(Fmt).find("A/P") != std::string::npos ||
                            UpperCaseAZ(Fmt).find("AMPM") != std::string::npos;
    // With a marker, hours 0 and 12 of a clock both show as 12, and 13 as 1.
    const long long shownHour = twelveHour && OfDay ? (Hour % 12 == 0 ? 12 : Hour % 12) : Hour;

    std::string out;
    bool markerLeftOut = false;
    for (std::size_t i = 0; i < Fmt.size();) {
        const char c = static_cast<char>(Fmt[i] | 0x20);
        std::size_t marker = StartsWithAZ(Fmt, i, "am/pm")  ? 5
                             : StartsWithAZ(Fmt, i, "a/p")  ? 3
                             : StartsWithAZ(Fmt, i, "ampm") ? 4
                                                            : 0;
        if (marker != 0) {
            if (!OfDay)
                markerLeftOut = true;
            else if (marker == 5)
                out += Hour < 12 ? "am" : "pm";
            else if (marker == 3)
                out += Hour < 12 ? "a" : "p";
            else
                out += Hour < 12 ? "AM" : "PM";
            i += marker;
        } else if (c == 'h' || c == 'n' || c == 's') {
            // A doubled letter asks for at least two digits, so "nn" shows 5 as "05"; a longer
            // number is never cut.
            const bool two = i + 1 < Fmt.size() && (Fmt[i + 1] | 0x20) == c;
            out += Digits(c == 'h' ? shownHour : c == 'n' ? Minute : Second, two);
            i += two ? 2 : 1;
        } else {
            out += Fmt[i++];
        }
    }
    // "h:nn:ss am/pm" without its marker would keep the blank before it.
    if (markerLeftOut) {
        const std::size_t first = out.find_first_not_of(' ');
        out = first == std::string::npos ? std::string() : out.substr(first, out.find_last_not_of(' ') - first + 1);
    }
    return out;
}

}  // namespace

std::string FormatTimeOfDay(double Value, const TFormatSettings &Settings)
{
    constexpr long long MsPerDay = 86'400'000;
    // Rounding comes before the remainder, so a value just short of midnight wraps to 0 instead of
    // showing hour 24. A negative value leaves a negative remainder: -0.25 gives -21,600,000, and
    // the day added below makes that 18 hours.
    long long ms = std::llround(Value * MsPerDay) % MsPerDay;
    if (ms < 0)
        ms += MsPerDay;
    return FormatClock(ms / 3'600'000, static_cast<long>(ms / 60'000 % 60), static_cast<long>(ms / 1000 % 60),
                       Settings.LongTimeFormat, true);
}

// 262,030 seconds split into 72, 47 and 10. A sum of 45 seconds still counts as a clock time, so a
// 12-hour format shows its hour as 12.
std::string FormatTimeSum(std::uint64_t Seconds, const TFormatSettings &Settings)
{
    // Below a day a sum reads as the clock would show it.
    return FormatClock(static_cast<long long>(Seconds / 3600), static_cast<long>(Seconds / 60 % 60),
                       static_cast<long>(Seconds % 60), Settings.LongTimeFormat, Seconds < 86400);
}

std::string FormatMegabytes(std::uint64_t Bytes, const TFormatSettings &Settings)
{
    if (Bytes == 0)
        return "0";
    constexpr std::uint64_t MiB = 1048576;
    // Tenths, halves up, without the overflow of Bytes * 10.
    const std::uint64_t tenths = Bytes / MiB * 10 + (Bytes % MiB * 10 + MiB / 2) / MiB;
    // Tested after rounding, so a size just over 999.95 MiB, which comes to 10,000 tenths, is
    // shown as a grouped whole number and not with a decimal.
    if (tenths < 10000)
        return std::to_string(tenths / 10) + Settings.DecimalSeparator + std::to_string(tenths % 10);
    return FormatGrouped(static_cast<long long>((tenths + 5) / 10), Settings.ThousandSeparator);
}

std::string FormatMegabytes(std::int64_t Bytes, const TFormatSettings &Settings)
{
    return FormatMegabytes(static_cast<std::uint64_t>(Bytes < 0 ? 0 : Bytes), Settings);
}

TStatusTexts ComputeStatusTexts(const TMPEGAudioList &List, const std::vector<int> &SelectedRows,
                                const TFormatSettings &Settings, const TStatusWords &Words)
{
    TStatusTexts t;
    t.Files = FormatArgs(Words.Files, {std::to_string(List.Count())});
    t.Selected = FormatArgs(Words.Selected, {std::to_string(SelectedRows.size())});
    std::uint64_t seconds = 0;  // whole seconds add up exactly
    std::uint64_t bytes = 0;
    for (int row : SelectedRows) {
        if (row < 0 || row >= List.Count())
            continue;
        const TMPEGAudio *item = List.GetItem(row);
        seconds += item->Info.Duration;
        // A negative length counts as 0; cast as it is, it would become a huge unsigned number.
        bytes += static_cast<std::uint64_t>(std::max<std::int64_t>(item->Info.FileLength, 0));
    }
    t.Summary = FormatArgs(Words.Summary, {FormatTimeSum(seconds, Settings), FormatMegabytes(bytes, Settings)});
    return t;
}
