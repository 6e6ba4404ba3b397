#include "cli/CliJson.h"

#include <charconv>
#include <cmath>

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

bool IsControl(unsigned char C)
{
    return C < 0x20 || C == 0x7F;
}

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

void AppendJsonString(std::string &Out, std::string_view Text)
{
    Out += '"';
    std::size_t pos = 0;
    while (pos < Text.size()) {
        const unsigned char c = static_cast<unsigned char>(Text[pos]);
        const std::size_t length = ValidUtf8Length(Text, pos);
        if (length == 0) {
            Out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            ++pos;
            continue;
        }
        if (c == '"' || c == '\\') {
            Out += '\\';
            Out += static_cast<char>(c);
        } else if (IsControl(c)) {
            Out += "\\u00";
            Out += HexDigits[c >> 4];
            Out += HexDigits[c & 15];
        } else {
            Out.append(Text.substr(pos, length));
        }
        pos += length;
    }
    Out += '"';
}

std::string JsonString(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size() + 2);
    AppendJsonString(out, Text);
    return out;
}

std::string JsonNumber(double Value)
{
    if (!std::isfinite(Value))
        return "null";
    char buffer[64];
    // to_chars without a format gives the shortest text that rounds back to Value,
    // independent of the C locale's decimal point.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
    if (ec != std::errc())
        return "null";
    return std::string(buffer, end);
}

std::string PrintableText(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (char ch : Text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsControl(c)) {
            out += "\\x";
            out += HexDigits[c >> 4];
            out += HexDigits[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}
