#include "model/text/Cp1252.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// Code points of 0x80..0x9F. The five codes Windows-1252 leaves undefined keep their
// own value, as the Windows converter maps them.
constexpr char32_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t CodePointOf(unsigned char Code)
{
    return Code >= 0x80 && Code < 0xA0 ? HighControls[Code - 0x80] : Code;
}

std::string Utf8Of(char32_t C)
{
    std::string out;
    if (C < 0x80) {
        out += static_cast<char>(C);
    } else if (C < 0x800) {
        out += static_cast<char>(0xC0 | (C >> 6));
        out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (C >> 12));
        out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (C & 0x3F));
    }
    return out;
}

std::string AllBytes()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

TEST(Cp1252Test, EveryCodeDecodesToItsCharacter)
{
    std::string expectedAll;
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<unsigned char>(c);
        const std::string expected = Utf8Of(CodePointOf(code));
        expectedAll += expected;
        EXPECT_EQ(Cp1252CharToUtf8(code), expected) << "code " << c;
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(code))), expected) << "code " << c;
    }
    EXPECT_EQ(Cp1252ToUtf8(AllBytes()), expectedAll);
}

TEST(Cp1252Test, AllBytesSurviveTheRoundTrip)
{
    const std::string bytes = AllBytes();
    const std::string text = Cp1252ToUtf8(bytes);
    EXPECT_TRUE(FitsCp1252(text));
    EXPECT_EQ(Utf8ToCp1252(text), bytes);
    // A 30-byte tag field stays 30 bytes, NULs included.
    const std::string field = std::string("Caf\xE9 \x80\x81\x8D\x8F\x90\x9D", 11) + std::string(19, '\0');
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(field)), field);
}

TEST(Cp1252Test, CharactersOutsideBecomeQuestionMarks)
{
    struct Case {
        std::string_view Text;
        std::string_view Bytes;
        bool Fits;
    };
    const Case cases[] = {
        {"Café €5",
         "Caf\xE9 \x80"
         "5",
         true},
        {"Ÿ", "\x9F", true},
        {"\xC2\x81", "\x81", true},
        // U+0080 and U+009F are not the codes 0x80 and 0x9F: those hold € and Ÿ.
        {"\xC2\x80", "?", false},
        {"\xC2\x9F", "?", false},
        {"Ā", "?", false},
        // One question mark per character, not per byte.
        {"a中b", "a?b", false},
        {"😀!", "?!", false},
        {"Dvořák", "Dvo?\xE1k", false},
        // Invalid UTF-8 bytes.
        {"\xFF", "?", false},
        {"a\x80", "a?", false},
        {"A\xC3", "A?", false},
        {"", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Text)));
        EXPECT_EQ(Utf8ToCp1252(c.Text), c.Bytes);
        EXPECT_EQ(FitsCp1252(c.Text), c.Fits);
    }
}

}  // namespace

// What the tag editors name as written "?": each character once, across every edit, in
// the order typed; Windows-1252's own characters beyond Latin-1 (€, Š) are not among them.
TEST(Cp1252Test, CharsOutsideNamesEachForeignCharacterOnce)
{
    struct Case {
        std::vector<std::string> Texts;
        std::string Expected;
    } const cases[] = {
        {{}, ""},
        {{"Café Noël", "€ Š ƒ"}, ""},
        {{"Snow ☃"}, "☃"},
        {{"☃ and ★", "★☃ ✓"}, "☃ ★ ✓"},
        {{"", "日本"}, "日 本"},
        {{"a\xFF"
          "b"},
         "\xFF"},  // an invalid byte cannot be written either
    };
    for (const Case &c : cases)
        EXPECT_EQ(CharsOutsideCp1252(c.Texts), c.Expected) << ::testing::PrintToString(c.Texts);
}
