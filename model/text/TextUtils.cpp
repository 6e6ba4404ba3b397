/*
 * Supplies the text and time helpers the exports and lists build on: counting, cutting and padding
 * UTF-8 text, splitting fields, trimming, and turning seconds or day counts into clock parts. The
 * counting and padding functions rest on Utf8CharLength, which takes a malformed byte as one
 * character, so their loops move on through damaged text. The strict checks rest on
 * ValidUtf8Length, which reports the same byte as 0. Functions that return a string_view point
 * into the caller's text, which must outlive the result.
 */
#include "model/text/TextUtils.h"

#include <cmath>

#include "platform/Errors.h"
#include "platform/Translatable.h"

// Accepts the same sequences as ValidUtf8Length but answers 1 instead of 0 for a malformed one.
// Callers add the result to their position, so a 0 inside the text would make them loop forever.
std::size_t Utf8CharLength(std::string_view Text, std::size_t Pos)
{
    if (Pos >= Text.size())
        return 0;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(Text[Pos + i]); };
    unsigned char c = at(0);
    if (c < 0x80)
        return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;  // no overlong forms
        else if (c == 0xED)
            hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;  // nothing above U+10FFFF
    } else {
        // Lead bytes 80 to BF are stray continuations, C0 and C1 could only begin overlong forms,
        // and F5 to FF lie above the Unicode range.
        return 1;
    }
    // Must come before the reads of the later bytes: a sequence cut off by the end of the text
    // would otherwise be read past that end.
    if (Pos + len > Text.size())
        return 1;
    // E0 80 80 fails here because E0 needs a second byte from A0 on. Its three bytes then count as
    // three characters, one call each.
    if (at(1) < lo || at(1) > hi)
        return 1;
    for (std::size_t i = 2; i < len; ++i)
        if ((at(i) & 0xC0) != 0x80)
            return 1;
    return len;
}

std::size_t Utf8Length(std::string_view Text)
{
    std::size_t n = 0;
    // Ends for every input, since Utf8CharLength gives at least 1 while pos is inside the text.
    for (std::size_t pos = 0; pos < Text.size(); pos += Utf8CharLength(Text, pos))
        ++n;
    return n;
}

// For "aéb" and N = 2 the steps are 1 and 2 bytes, so the result is 3 and the cut falls between
// characters.
std::size_t Utf8PrefixBytes(std::string_view Text, std::size_t N)
{
    std::size_t pos = 0;
    for (; N > 0 && pos < Text.size(); --N)
        pos += Utf8CharLength(Text, pos);
    return pos;
}

std::string_view Utf8FirstChar(std::string_view Text)
{
    return Text.substr(0, Utf8CharLength(Text, 0));
}

// 3,661 splits into 1 h, 1 min and 1 s and gives 3661 / 86400. The sum is exact in a double, so
// rounding happens once, in the division. 86,400 is refused because it would be a whole day, not a
// time of day.
double SecondsToTime(int Seconds)
{
    if (Seconds < 0 || Seconds >= 86400)
        throw EConvertError(TErrorText(QT_TRANSLATE_NOOP("Exception", "Invalid argument to time encode"), {}));
    int hours = Seconds / 3600;
    int minutes = (Seconds - hours * 3600) / 60;
    int seconds = Seconds - hours * 3600 - minutes * 60;
    return (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
}

// Splits the value into whole days and milliseconds, then finds the date by integer arithmetic on
// years that start on 1 March, which puts the leap day last. 25569.5 gives z = 719468, era 4, year
// of era 369, day of year 306 and mp 10: 1 January 1970, 12:00:00.
TDateTimeParts DecodeDateTime(double Value)
{
    double whole = std::trunc(Value);
    long long ms = std::llround(std::fabs(Value - whole) * 86400000.0);
    // Rounding can reach a full day: 1.9999999999 gives 86,400,000 ms, which becomes day 2 at
    // 00:00:00 instead of hour 24.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += Value < 0 ? -1 : 1;
    }
    // Civil date of a day count since 1 January 1970, which is day 25,569.
    const long long z = static_cast<long long>(whole) - 25569 + 719468;
    // An era is 400 years or 146,097 days. Division truncates towards zero, so a negative z is
    // shifted first to round down: z = -1 gives era -1 and day 146,096 of it.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March = 0. The factor 153 / 5 reproduces the 31 and 30 day pattern, as
    // five months from March on have 153 days.
    const long long mp = (5 * doy + 2) / 153;
    TDateTimeParts t;
    t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a March-based year, so they belong to the next calendar year.
    t.Year = static_cast<int>(yoe + era * 400 + (t.Month <= 2 ? 1 : 0));
    const long long seconds = ms / 1000;
    t.Hour = static_cast<int>(seconds / 3600);
    t.Minute = static_cast<int>(seconds / 60 % 60);
    t.Second = static_cast<int>(seconds % 60);
    return t;
}

std::string TwoDigits(int N)
{
    std::string s = std::to_string(N);
    return s.size() < 2 ? "0" + s : s;
}

std::string ClockText(const TDateTimeParts &T, const std::string &TimeSeparator)
{
    return TwoDigits(T.Hour) + TimeSeparator + TwoDigits(T.Minute) + TimeSeparator + TwoDigits(T.Second);
}

// 59 gives "00:59" and 3,605 gives "1:00:05" with a colon as separator. The hours are not padded,
// unlike in ClockText.
std::string PlayingTimeText(int Seconds, const std::string &TimeSeparator)
{
    const int hours = Seconds / 3600;
    const std::string minutes = TwoDigits(Seconds / 60 % 60) + TimeSeparator + TwoDigits(Seconds % 60);
    return hours == 0 ? minutes : std::to_string(hours) + TimeSeparator + minutes;
}

std::size_t PosFrom(std::string_view Text, std::string_view Sub, std::size_t Start)
{
    // A Start past the end yields 0 even for an empty Sub. The check also keeps Start - 1 from
    // wrapping when Start is 0.
    if (Start < 1 || Start > Text.size())
        return 0;
    // Positions count bytes, not characters. "bc" in "abcabc" from 3 is searched from offset 2,
    // found at 4 and returned as 5.
    std::size_t p = Text.find(Sub, Start - 1);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string BoolToText(bool Flag, const std::string &YesText, const std::string &NoText)
{
    return Flag ? YesText : NoText;
}

namespace {

std::string_view TrimRightView(std::string_view text)
{
    // What follows the first NUL is dropped even if it is text: "ab\0cd" becomes "ab".
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0'))
        --end;
    return text.substr(0, end);
}

std::string_view TrimLeftView(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    return text.substr(start);
}

// The sets are a character or two: a plain loop beats a search call here, and the
// template items split on every expansion.
bool IsDelimiter(char c, std::string_view delimiters)
{
    for (char d : delimiters)
        if (c == d)
            return true;
    return false;
}

}  // namespace

std::string TrimRightText(std::string_view Text)
{
    return std::string(TrimRightView(Text));
}

std::string TrimLeftText(std::string_view Text)
{
    return std::string(TrimLeftView(Text));
}

std::string_view TrimTextView(std::string_view Text)
{
    return TrimLeftView(TrimRightView(Text));
}

std::string TrimText(std::string_view Text)
{
    return std::string(TrimTextView(Text));
}

// "a,b," and "a,b" have 2 fields, "a,,b" has 3, while an empty text and a lone delimiter have 0.
// Must agree with ExtractFieldView, as callers may loop from 1 to this count.
int FieldCount(std::string_view Text, std::string_view Delimiters)
{
    if (Text.empty())
        return 0;
    if (Text.size() == 1 && IsDelimiter(Text[0], Delimiters))
        return 0;
    int n = 1;
    // A delimiter in the last position opens no further field.
    for (std::size_t i = 0; i + 1 < Text.size(); ++i)
        if (IsDelimiter(Text[i], Delimiters))
            ++n;
    return n;
}

std::string_view ExtractFieldView(std::string_view Text, int N, std::string_view Delimiters)
{
    if (N < 1)
        return {};
    // One pass: field N starts after the (N-1)th delimiter, and as in FieldCount a
    // delimiter in the last position opens no further field.
    std::size_t start = 0;
    for (int field = 1; field < N; ++field) {
        while (start < Text.size() && !IsDelimiter(Text[start], Delimiters))
            ++start;
        // Covers two endings: no delimiter was left, or the one found is the last byte. For "a,b,"
        // field 3 stops here. The empty result looks the same as that of an empty field.
        if (start + 1 >= Text.size())
            return {};
        ++start;
    }
    std::size_t end = start;
    while (end < Text.size() && !IsDelimiter(Text[end], Delimiters))
        ++end;
    return Text.substr(start, end - start);
}

std::string ExtractField(std::string_view Text, int N, std::string_view Delimiters)
{
    return std::string(ExtractFieldView(Text, N, Delimiters));
}

std::string RepeatChar(std::string_view C, int N)
{
    std::string out;
    // Needed before the cast below, which would turn a negative N into a huge size.
    if (N <= 0)
        return out;
    out.reserve(C.size() * static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i)
        out += C;
    return out;
}

// Checks the characters, not the form: "1.2.3" and "." pass, a sign or a space does not.
bool IsNumberText(std::string_view Text)
{
    if (Text.empty())
        return false;
    for (char c : Text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    return true;
}

std::string LeftText(std::string_view Text, int N)
{
    if (N <= 0)
        return {};
    return std::string(Text.substr(0, Utf8PrefixBytes(Text, static_cast<std::size_t>(N))));
}

namespace {

// Text cut to its first N characters, and how many characters are left to fill.
std::string_view CutTo(std::string_view text, int n, int &missing)
{
    std::size_t bytes = Utf8PrefixBytes(text, static_cast<std::size_t>(n));
    std::string_view cut = text.substr(0, bytes);
    missing = n - static_cast<int>(Utf8Length(cut));
    return cut;
}

}  // namespace

std::string AlignLeft(std::string_view Text, int N, std::string_view Fill)
{
    if (N <= 0)
        return {};
    int missing = 0;
    std::string out(CutTo(Text, N, missing));
    out += RepeatChar(Fill, missing);
    return out;
}

std::string AlignRight(std::string_view Text, int N, std::string_view Fill)
{
    if (N <= 0)
        return {};
    int missing = 0;
    std::string_view cut = CutTo(Text, N, missing);
    std::string out = RepeatChar(Fill, missing);
    out += cut;
    return out;
}

// "abc" in 6 characters leaves 3 missing: 1 goes to the left and 2 to the right.
std::string AlignCenter(std::string_view Text, int N, std::string_view Fill)
{
    if (N <= 0)
        return {};
    int missing = 0;
    std::string_view cut = CutTo(Text, N, missing);
    // An odd surplus puts the extra fill character on the right.
    std::string out = RepeatChar(Fill, missing / 2);
    out += cut;
    out += RepeatChar(Fill, missing - missing / 2);
    return out;
}

namespace {

bool InRange(unsigned char C, unsigned char Low, unsigned char High)
{
    return C >= Low && C <= High;
}

}  // namespace

std::size_t ValidUtf8Length(std::string_view Text, std::size_t Pos)
{
    if (Pos >= Text.size())
        return 0;
    auto at = [&](std::size_t I) { return static_cast<unsigned char>(Text[Pos + I]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    // Well-formed sequences by their lead byte; the second byte's range excludes
    // overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if (lead == 0xED) {
        length = 3;
        // ED has to be tested before the range E1 to EF, which contains it; otherwise surrogates
        // would pass.
        high = 0x9F;
    } else if (InRange(lead, 0xE1, 0xEF)) {
        length = 3;
    } else if (lead == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (lead == 0xF4) {
        length = 4;
        high = 0x8F;
    } else if (InRange(lead, 0xF1, 0xF3)) {
        length = 4;
    } else {
        return 0;
    }
    if (Pos + length > Text.size() || !InRange(at(1), low, high))
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!InRange(at(i), 0x80, 0xBF))
            return 0;
    return length;
}

// U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each
// continuation byte. Code is not checked, so the caller keeps it in range and free of surrogates.
void AppendUtf8(std::string &Out, std::uint32_t Code)
{
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

bool IsValidUtf8(std::string_view Text)
{
    for (std::size_t pos = 0; pos < Text.size();) {
        // ASCII bytes are stepped over without a call, the shortest path for plain text. An empty
        // text is valid.
        if (static_cast<unsigned char>(Text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = ValidUtf8Length(Text, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}
