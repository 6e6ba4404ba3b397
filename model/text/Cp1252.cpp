#include "model/text/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "model/text/TextUtils.h"

namespace {

// Code points of 0x80..0x9F; the undefined codes map to themselves.
constexpr std::array<std::uint16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

std::uint32_t CodePoint(unsigned char c)
{
    return (c >= 0x80 && c < 0xA0) ? HighControls[c - 0x80] : c;
}

// The Windows-1252 code of a code point, or -1.
int CodeOf(std::uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// The code point of the well-formed sequence of Len bytes at S.
std::uint32_t Decode(const unsigned char *s, std::size_t len)
{
    switch (len) {
    case 1: return s[0];
    case 2: return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    case 3: return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    default: return ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
    }
}

bool IsWellFormed(std::string_view text, std::size_t pos, std::size_t len)
{
    // Utf8CharLength gives 1 for an invalid byte; a single byte >= 0x80 is such a byte.
    return !(len == 1 && static_cast<unsigned char>(text[pos]) >= 0x80);
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view Bytes)
{
    // Made at its exact length: a tag field held by a million entries gets no more than
    // it needs (a string grown by reserve or append gets at least twice its inner buffer).
    std::size_t length = 0;
    for (char ch : Bytes) {
        const std::uint32_t cp = CodePoint(static_cast<unsigned char>(ch));
        length += cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
    }
    std::string out(length, '\0');
    out.clear();
    for (char ch : Bytes)
        AppendUtf8(out, CodePoint(static_cast<unsigned char>(ch)));
    return out;
}

std::string Cp1252CharToUtf8(unsigned char Code)
{
    std::string out;
    AppendUtf8(out, CodePoint(Code));
    return out;
}

std::string Utf8ToCp1252(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (std::size_t pos = 0; pos < Text.size();) {
        std::size_t len = Utf8CharLength(Text, pos);
        int code = -1;
        if (IsWellFormed(Text, pos, len))
            code = CodeOf(Decode(reinterpret_cast<const unsigned char *>(Text.data() + pos), len));
        out += code < 0 ? '?' : static_cast<char>(code);
        pos += len;
    }
    return out;
}

bool FitsCp1252(std::string_view Text)
{
    for (std::size_t pos = 0; pos < Text.size();) {
        std::size_t len = Utf8CharLength(Text, pos);
        if (!IsWellFormed(Text, pos, len) ||
            CodeOf(Decode(reinterpret_cast<const unsigned char *>(Text.data() + pos), len)) < 0)
            return false;
        pos += len;
    }
    return true;
}

std::string CharsOutsideCp1252(const std::vector<std::string> &Texts)
{
    return CharsOutside(Texts, FitsCp1252);
}

std::string CharsOutside(const std::vector<std::string> &Texts, bool (*Fits)(std::string_view))
{
    std::string out;
    std::vector<std::string_view> found;
    for (const std::string &text : Texts)
        for (std::size_t pos = 0; pos < text.size();) {
            const std::string_view ch = std::string_view(text).substr(pos, Utf8CharLength(text, pos));
            pos += ch.size();
            if (Fits(ch) || std::find(found.begin(), found.end(), ch) != found.end())
                continue;
            found.push_back(ch);
            if (!out.empty())
                out += ' ';
            out += ch;
        }
    return out;
}
