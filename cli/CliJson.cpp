/*
 * Turns raw bytes into text that a JSON string or one line of a terminal can hold, and doubles
 * into decimal text. AppendJsonString does the JSON work and JsonString wraps it for a string of
 * its own; PrintableText is the form for people and shares only the control character test and the
 * hex digits with it.
 */
#include "cli/CliJson.h"

#include <charconv>
#include <cmath>

#include "model/text/TextUtils.h"

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

bool IsControl(unsigned char C)
{
    return C < 0x20 || C == 0x7F;
}

}  // namespace

void AppendJsonString(std::string &Out, std::string_view Text)
{
    Out += '"';
    std::size_t pos = 0;
    while (pos < Text.size()) {
        // Plain ASCII, most of every record, goes in one piece.
        std::size_t plain = pos;
        while (plain < Text.size()) {
            const unsigned char p = static_cast<unsigned char>(Text[plain]);
            if (p < 0x20 || p >= 0x7F || p == '"' || p == '\\')
                break;
            ++plain;
        }
        if (plain > pos) {
            Out.append(Text.data() + pos, plain - pos);
            pos = plain;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(Text[pos]);
        const std::size_t length = ValidUtf8Length(Text, pos);
        // Only one byte is passed over, so the scan picks up again at the very next one, and each
        // bad byte gives a U+FFFD of its own.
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
    // More than the shortest form of any double needs.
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
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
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
