/*
 * Turns date-time values into display text and reads a typed number back: the formatters share one
 * decoding and one clock routine, and the parser answers 0 for text it cannot read.
 */
#include "model/text/EditorText.h"

#include <limits>

#include "model/text/TextUtils.h"
#include "platform/Locale.h"

std::string FormatDayTime(double DateTime)
{
    const TDateTimeParts t = DecodeDateTime(DateTime);
    std::string year = std::to_string(t.Year);
    // Pads to four digits, so year 987 shows as 0987; day and month stay unpadded.
    if (year.size() < 4)
        year.insert(0, 4 - year.size(), '0');
    return std::to_string(t.Day) + "." + std::to_string(t.Month) + "." + year + " " +
           ClockText(t, FormatSettings.TimeSeparator);
}

std::string FormatClockTime(double DateTime)
{
    return ClockText(DecodeDateTime(DateTime), FormatSettings.TimeSeparator);
}

int TrackNumber(const std::string &Text)
{
    std::size_t i = 0;
    while (i < Text.size() && Text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+'))
        negative = Text[i++] == '-';
    int base = 10;
    if (i < Text.size() && Text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "0x", reads as 0, like empty text.
    if (i == Text.size())
        return 0;
    long long value = 0;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * base + digit;
        // Checked at each digit, which keeps value far below the long long limit however long the
        // text is.
        if (value > static_cast<long long>(std::numeric_limits<unsigned>::max()))
            return 0;
    }
    // The sign applies to hexadecimal too: "-$1" has the same low 32 bits as "$FFFFFFFF", so both
    // read as -1.
    if (negative)
        value = -value;
    // Hexadecimal covers the 32 bits as they stand; decimal must fit a signed integer.
    if (base == 16)
        return static_cast<int>(static_cast<unsigned>(value & 0xFFFFFFFF));
    // "4294967295" passes the loop's limit but not this one and reads as 0; "-2147483648" still
    // fits.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}
