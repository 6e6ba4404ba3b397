#include "model/text/ShortText.h"

#include <gtest/gtest.h>

// A text longer than the field ends at the last whole UTF-8 character that fits: half
// a character would show as a replacement mark in every view of the entry.
TEST(ShortText, KeepsWhatFitsAndNeverHalfACharacter)
{
    const std::string e = "\xC3\xA9";              // two bytes
    const std::string euro = "\xE2\x82\xAC";       // three bytes
    const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
    struct Case {
        std::string In, Out4;
    } const cases[] = {
        {"", ""},
        {"TAG", "TAG"},
        {"2024", "2024"},
        {"20245", "2024"},
        {"ab" + e + e, "ab" + e},
        {"abc" + e, "abc"},
        {"a" + euro + "b", "a" + euro},
        {"ab" + euro, "ab"},
        {smile + "x", smile},
        {"a" + smile, "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.In);
        const TShortText<4> text = c.In;
        EXPECT_EQ(std::string_view(text), c.Out4);
        EXPECT_EQ(text.size(), c.Out4.size());
        EXPECT_EQ(text.empty(), c.Out4.empty());
    }
}

TEST(ShortText, ComparesAndJoinsAsItsText)
{
    TShortText<3> marker = "BAD";
    EXPECT_EQ(marker, "BAD");
    marker = std::string("TAG");
    EXPECT_EQ(marker, std::string("TAG"));
    EXPECT_FALSE(marker == "TA");
    EXPECT_EQ(marker, TShortText<3>("TAG"));
    EXPECT_EQ("<" + marker + std::string(">"), "<TAG>");
    EXPECT_EQ(marker.str(), "TAG");
    static_assert(sizeof(TShortText<3>) == 4);
}
