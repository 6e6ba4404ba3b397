#include "model/StatusText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/MPGTools.h"
#include "model/TextUtils.h"

namespace {

std::string Digits(long Value, bool TwoDigits)
{
    std::string s = std::to_string(Value);
    if (TwoDigits && s.size() < 2)
        s.insert(0, 1, '0');
    return s;
}

bool StartsWithAZ(const std::string &Text, std::size_t Pos, std::string_view Word)
{
    return Text.size() - Pos >= Word.size() && SameTextAZ(std::string_view(Text).substr(Pos, Word.size()), Word);
}

}  // namespace

std::string FormatTimeOfDay(double Value, const TFormatSettings &Settings)
{
    constexpr long long MsPerDay = 86'400'000;
    long long ms = std::llround(Value * MsPerDay) % MsPerDay;
    if (ms < 0)
        ms += MsPerDay;
    const long hour = static_cast<long>(ms / 3'600'000);
    const long minute = static_cast<long>(ms / 60'000 % 60);
    const long second = static_cast<long>(ms / 1000 % 60);

    const std::string &fmt = Settings.LongTimeFormat;
    const bool twelveHour = UpperCaseAZ(fmt).find("AM/PM") != std::string::npos ||
                            UpperCaseAZ(fmt).find("A/P") != std::string::npos ||
                            UpperCaseAZ(fmt).find("AMPM") != std::string::npos;
    const long shownHour = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;

    std::string out;
    for (std::size_t i = 0; i < fmt.size();) {
        const char c = static_cast<char>(fmt[i] | 0x20);
        if (StartsWithAZ(fmt, i, "am/pm")) {
            out += hour < 12 ? "am" : "pm";
            i += 5;
        } else if (StartsWithAZ(fmt, i, "a/p")) {
            out += hour < 12 ? "a" : "p";
            i += 3;
        } else if (StartsWithAZ(fmt, i, "ampm")) {
            out += hour < 12 ? "AM" : "PM";
            i += 4;
        } else if (c == 'h' || c == 'n' || c == 's') {
            const bool two = i + 1 < fmt.size() && (fmt[i + 1] | 0x20) == c;
            out += Digits(c == 'h' ? shownHour : c == 'n' ? minute : second, two);
            i += two ? 2 : 1;
        } else {
            out += fmt[i++];
        }
    }
    return out;
}

std::string FormatGeneral4(double Value, const TFormatSettings &Settings)
{
    if (Value == 0 || !std::isfinite(Value))
        return Value == 0 ? "0" : std::to_string(Value);
    // Fifteen significant digits first, as a double is shown, then four, rounding half up:
    // 12345 gives 1.235E04.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(Value));
    std::string digits;
    for (const char *p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    int four = std::stoi(digits.substr(0, 4));
    if (digits[4] >= '5' && ++four == 10000) {
        four = 1000;
        ++exponent;
    }
    std::string mantissa = std::to_string(four);
    mantissa.insert(1, ".");
    if (Value < 0)
        mantissa.insert(0, "-");

    auto stripZeros = [](std::string s) {
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0')
                s.pop_back();
            if (!s.empty() && s.back() == '.')
                s.pop_back();
        }
        return s;
    };

    std::string out;
    if (std::fabs(Value) >= 0.00001 && exponent < 4) {
        // The four digits with the point moved by the exponent.
        std::string d = std::to_string(four);
        if (exponent >= 0) {
            d.insert(static_cast<std::size_t>(exponent) + 1, ".");
        } else {
            d.insert(0, static_cast<std::size_t>(-exponent - 1), '0');
            d.insert(0, "0.");
        }
        out = (Value < 0 ? "-" : "") + stripZeros(d);
    } else {
        out = stripZeros(mantissa) + "E" + (exponent < 0 ? "-" : "") + Digits(std::abs(exponent), true);
    }
    const std::size_t point = out.find('.');
    if (point != std::string::npos)
        out.replace(point, 1, Settings.DecimalSeparator);
    return out;
}

TStatusTexts ComputeStatusTexts(const TMPEGAudioList &List, const std::vector<int> &SelectedRows,
                                const TFormatSettings &Settings, const TStatusWords &Words)
{
    TStatusTexts t;
    t.Files = FormatArgs(Words.Files, {std::to_string(List.Count())});
    t.Selected = FormatArgs(Words.Selected, {std::to_string(SelectedRows.size())});
    double time = 0;
    double bytes = 0;
    for (int row : SelectedRows) {
        if (row < 0 || row >= List.Count())
            continue;
        const TMPEGAudio *item = List.GetItem(row);
        time += item->GetDurationTime();
        bytes += static_cast<double>(item->Info.FileLength);
    }
    t.Summary =
        FormatArgs(Words.Summary, {FormatTimeOfDay(time, Settings), FormatGeneral4(bytes / 1024 / 1024, Settings)});
    return t;
}
