/*
 * Checks the text helpers at their edges: trimming, delimited fields, cutting and padding by UTF-8
 * character, and texts for numbers and times. The larger tests hold inputs and wanted results in a
 * table and run it through one loop, so a new edge case is usually one more row, and a failing row
 * names itself in the message. Where a helper has a string and a view form, both run on the same
 * rows and must agree. The tests share no state and can run in any order.
 */
#include "model/text/TextUtils.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Errors.h"

using namespace std::string_literals;

namespace {

// Tag fields carry NULs, so the cases are built with std::string literals.
struct TrimCase {
    // The results are named after the side that is trimmed: Left is the text without its leading
    // spaces, its end untouched.
    std::string Text;
    std::string Right;
    std::string Left;
    std::string Both;
};

// The two sides treat a NUL differently. Trimming the right cuts at the first NUL and then drops
// trailing spaces, so "Abc\0xyz" gives "Abc" and "\0Abc" gives nothing. Trimming the left removes
// spaces only and keeps the NULs.
TEST(TrimTest, CutsAtNulAndDropsOnlySpacesAndNuls)
{
    const TrimCase cases[] = {
        {"Abc\0xyz"s, "Abc", "Abc\0xyz"s, "Abc"},
        {"  Abc  ", "  Abc", "Abc  ", "Abc"},
        {"Abc \0 \0"s, "Abc", "Abc \0 \0"s, "Abc"},
        // A blank tag field: 30 NULs, or spaces before NULs.
        {std::string(30, '\0'), "", std::string(30, '\0'), ""},
        {"   \0\0\0"s, "", "\0\0\0"s, ""},
        {"\0Abc"s, "", "\0Abc"s, ""},
        // Tabs and other blanks are not trimmed on either side.
        {"\tAbc\t", "\tAbc\t", "\tAbc\t", "\tAbc\t"},
        {" \tAbc", " \tAbc", "\tAbc", "\tAbc"},
        {"Abc\r\n", "Abc\r\n", "Abc\r\n", "Abc\r\n"},
        // A no-break space (U+00A0) is not a space.
        {"\xC2\xA0"
         "Abc\xC2\xA0",
         "\xC2\xA0"
         "Abc\xC2\xA0",
         "\xC2\xA0"
         "Abc\xC2\xA0",
         "\xC2\xA0"
         "Abc\xC2\xA0"},
        {"  Élan  ", "  Élan", "Élan  ", "Élan"},
        {"", "", "", ""},
        {"   ", "", "", ""},
    };
    for (const TrimCase &c : cases) {
        // PrintToString escapes the text, so NULs and tabs stay visible in a failure message.
        SCOPED_TRACE(testing::PrintToString(c.Text));
        EXPECT_EQ(TrimRightText(c.Text), c.Right);
        EXPECT_EQ(TrimLeftText(c.Text), c.Left);
        EXPECT_EQ(TrimText(c.Text), c.Both);
        EXPECT_EQ(TrimTextView(c.Text), c.Both);
    }
}

struct FieldCase {
    std::string_view Text;
    std::string_view Delimiters;
    int Count;
    // Fields 0 .. Count + 1: the first and the last one are out of range.
    std::vector<std::string_view> Fields;
};

// Each character of Delimiters ends a field by itself, and what follows the last delimiter counts
// only if it is not empty: "A," has 1 field, ",A" has 2 and ",," has 2. A lone "," counts as 0.
// Fields are numbered from 1, and a number outside the range gives an empty text.
TEST(FieldTest, CountAndExtract)
{
    const FieldCase cases[] = {
        {"A,R,10", ",", 3, {"", "A", "R", "10", ""}},
        {"A,", ",", 1, {"", "A", ""}},
        {",", ",", 0, {"", ""}},
        {",A", ",", 2, {"", "", "A", ""}},
        {"A:R:10", ",:", 3, {"", "A", "R", "10", ""}},
        {"A:R:10", ",", 1, {"", "A:R:10", ""}},
        {"T,R:5", ",:", 3, {"", "T", "R", "5", ""}},
        {"A,,10", ",", 3, {"", "A", "", "10", ""}},
        {",,", ",", 2, {"", "", "", ""}},
        {",,,", ",", 3, {"", "", "", "", ""}},
        {"A", ",", 1, {"", "A", ""}},
        {"", ",", 0, {"", ""}},
        {"Dvořák,Über,é", ",", 3, {"", "Dvořák", "Über", "é", ""}},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " / " + std::string(c.Delimiters));
        EXPECT_EQ(FieldCount(c.Text, c.Delimiters), c.Count);
        // Guards the table itself: a row whose Fields do not fit its Count would make the checks
        // below compare the wrong things.
        ASSERT_EQ(c.Fields.size(), static_cast<std::size_t>(c.Count) + 2);
        for (int n = 0; n < static_cast<int>(c.Fields.size()); ++n) {
            SCOPED_TRACE("N = " + std::to_string(n));
            EXPECT_EQ(ExtractField(c.Text, n, c.Delimiters), c.Fields[n]);
            EXPECT_EQ(ExtractFieldView(c.Text, n, c.Delimiters), c.Fields[n]);
        }
        EXPECT_EQ(ExtractField(c.Text, -1, c.Delimiters), "");
        // All of them in one pass, one more than there are.
        std::vector<std::string_view> all(c.Fields.size() - 1, "old");
        // The slots start as "old" and there is one more than there are fields, which shows that
        // unused slots are cleared. "A,R,10" fills four slots with A, R, 10 and an empty text, and
        // returns 3.
        const std::size_t found = SplitFields(c.Text, c.Delimiters, all);
        EXPECT_EQ(all, std::vector<std::string_view>(c.Fields.begin() + 1, c.Fields.end()));
        EXPECT_EQ(found, c.Text == "," ? 1u : static_cast<std::size_t>(c.Count));  // a lone delimiter begins a field
    }
}

// The count is in characters, not bytes: "é" twice is four bytes. Zero and negative counts give an
// empty text.
TEST(RepeatCharTest, CopiesOneCharacter)
{
    EXPECT_EQ(RepeatChar("*", 3), "***");
    EXPECT_EQ(RepeatChar("é", 2), "éé");
    EXPECT_EQ(RepeatChar("x", 0), "");
    EXPECT_EQ(RepeatChar("x", -2), "");
}

// Looks only at which characters occur, so "..." passes and a true result does not promise a text
// that converts to a number. Signs, blanks and digits outside ASCII are refused, and so is an
// empty text.
TEST(IsNumberTextTest, DigitsAndPointsOnly)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"123", true}, {"0", true},    {"1.2.3", true}, {"...", true}, {".", true},
        {"", false},   {"12a", false}, {" 1", false},   {"1 ", false}, {"-1", false},
        {"+1", false}, {"1,2", false}, {"1e3", false},  {"٣", false},  {"１", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IsNumberText(text), expected) << text;
}

// An 18-hour file used to show "12:15" in the list: the hour was dropped.
TEST(PlayingTimeTextTest, KeepsTheHours)
{
    // Hours appear from 3600 seconds on, without a leading zero, while minutes and seconds keep
    // two digits. 65535 is 18 * 3600 + 12 * 60 + 15, hence "18:12:15".
    const std::pair<int, std::string> cases[] = {
        {0, "00:00"}, {59, "00:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {36005, "10:00:05"}, {65535, "18:12:15"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(PlayingTimeText(seconds, ":"), text) << seconds;
    EXPECT_EQ(PlayingTimeText(3661, "."), "1.01.01");
}

// Positions are bytes counted from 1, and 0 means not found. The result counts from the beginning
// of the text, not from Start: in "a%b%c" a search from 3 gives 4. A match at Start itself counts,
// and a Start past the end finds nothing.
TEST(PosFromTest, FindsFromStart)
{
    struct Case {
        std::string_view Text, Sub;
        std::size_t Start, Expected;
    };
    const Case cases[] = {
        {"a%b%c", "%", 3, 4},  {"a%b%c", "%", 1, 2}, {"a%b%c", "%", 2, 2},   {"a%b%c", "%", 5, 0},
        {"a%b%c", "%", 10, 0}, {"abc", "%", 1, 0},   {"abcabc", "bc", 3, 5}, {"abcab", "bc", 3, 0},
        {"aBc", "b", 1, 0},    {"%", "%", 1, 1},     {"", "%", 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosFrom(c.Text, c.Sub, c.Start), c.Expected) << c.Text << " / " << c.Sub << " from " << c.Start;
}

TEST(BoolToTextTest, PicksText)
{
    EXPECT_EQ(BoolToText(true, "Yes", "No"), "Yes");
    EXPECT_EQ(BoolToText(false, "*", " "), " ");
}

TEST(FormatArgsTest, ReplacesNumberedPlaceholdersOnce)
{
    struct Case {
        const char *Format;
        const char *Expected;
    };
    // An argument holding "%1" is not expanded again; bytes that are not UTF-8 pass as they are.
    const Case cases[] = {
        {"%1 files", "7 files"},
        {"Time %1   Dimension %2 MB", "Time 7   Dimension %1\xE9 MB"},
        {"%2 before %1", "%1\xE9 before 7"},
        {"%3 stays, %% stays, trailing %", "%3 stays, %% stays, trailing %"},
        {"", ""},
    };
    // The second argument looks like a placeholder on purpose. Replacing one number after the
    // other over the whole text could turn its "%1" into "7"; a single pass over the format leaves
    // it alone. "%3" has no argument here and stays, and "%%" is no escape.
    for (const Case &c : cases)
        EXPECT_EQ(FormatArgs(c.Format, {"7", "%1\xE9"}), c.Expected) << c.Format;
}

// Counts whole characters, so a cut never splits a sequence: three characters of "a€😀b" are 1 + 3
// + 4 = 8 bytes. A count beyond the end returns the whole text, zero or less returns nothing.
TEST(LeftTextTest, FirstCharacters)
{
    EXPECT_EQ(LeftText("abc", 2), "ab");
    EXPECT_EQ(LeftText("abc", 3), "abc");
    EXPECT_EQ(LeftText("abc", 5), "abc");
    EXPECT_EQ(LeftText("abc", 0), "");
    EXPECT_EQ(LeftText("abc", -1), "");
    EXPECT_EQ(LeftText("éèêë", 2), "éè");
    EXPECT_EQ(LeftText("a€😀b", 3), "a€😀");
}

enum class Side { Left, Right, Center };

struct AlignCase {
    Side S;
    std::string_view Text;
    // The width in characters. Fill is one character and may take several bytes.
    int N;
    std::string_view Fill;
    std::string_view Expected;
};

// The result has exactly N characters whichever side is asked for; its byte length can differ, as
// with "abéé". Centring "ab" in 5 leaves a surplus of 3, of which 1 goes left and 2 go right.
TEST(AlignTest, CutsAndFillsByCharacter)
{
    const AlignCase cases[] = {
        {Side::Left, "ab", 5, "*", "ab***"},
        {Side::Left, "abcdef", 3, " ", "abc"},
        {Side::Left, "abc", 3, " ", "abc"},
        {Side::Left, "", 3, "-", "---"},
        {Side::Left, "ab", 0, "*", ""},
        {Side::Left, "é", 3, ".", "é.."},
        {Side::Left, "ab", 4, "é", "abéé"},
        {Side::Left, "éèêë", 2, " ", "éè"},

        // The end is cut, not the start.
        {Side::Right, "123456", 3, " ", "123"},
        {Side::Right, "12", 5, "0", "00012"},
        {Side::Right, "abc", 3, " ", "abc"},
        {Side::Right, "ab", 0, "*", ""},
        {Side::Right, "é", 3, ".", "..é"},
        {Side::Right, "ab", 4, "€", "€€ab"},
        {Side::Right, "€uro", 2, " ", "€u"},

        // An odd surplus puts the extra fill on the right.
        {Side::Center, "ab", 5, "*", "*ab**"},
        {Side::Center, "ab", 6, "*", "**ab**"},
        {Side::Center, "ab", 3, "*", "ab*"},
        {Side::Center, "abc", 5, "-", "-abc-"},
        {Side::Center, "abcdef", 3, " ", "abc"},
        {Side::Center, "ab", 0, "*", ""},
        {Side::Center, "é", 4, "·", "·é··"},
        {Side::Center, "Müller", 8, " ", " Müller "},
    };
    for (const AlignCase &c : cases) {
        std::string got;
        switch (c.S) {
        case Side::Left: got = AlignLeft(c.Text, c.N, c.Fill); break;
        case Side::Right: got = AlignRight(c.Text, c.N, c.Fill); break;
        case Side::Center: got = AlignCenter(c.Text, c.N, c.Fill); break;
        }
        // Side is a scoped enum and cannot be streamed, so the message shows its number: 0 left, 1
        // right, 2 centre.
        EXPECT_EQ(got, c.Expected) << "side " << static_cast<int>(c.S) << " of '" << c.Text << "' to " << c.N
                                   << " with '" << c.Fill << "'";
    }
}

TEST(Utf8Test, CharactersAreSequences)
{
    // "a", "é" (2 bytes), "€" (3), "😀" (4), then an invalid byte.
    const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
    // The second argument is a byte offset. The characters start at 0, 1, 3, 6 and 10, and offset
    // 11 is the end of the text, where the length is 0. Code that steps by this length must
    // therefore stop at the end itself.
    EXPECT_EQ(Utf8CharLength(text, 0), 1u);
    EXPECT_EQ(Utf8CharLength(text, 1), 2u);
    EXPECT_EQ(Utf8CharLength(text, 3), 3u);
    EXPECT_EQ(Utf8CharLength(text, 6), 4u);
    EXPECT_EQ(Utf8CharLength(text, 10), 1u);
    EXPECT_EQ(Utf8CharLength(text, 11), 0u);
    EXPECT_EQ(Utf8Length(text), 5u);
    // Turns a count of characters into bytes: 2 characters are 1 + 2 = 3 bytes. Asking for 9 of
    // the 5 gives the whole text.
    EXPECT_EQ(Utf8PrefixBytes(text, 2), 3u);
    EXPECT_EQ(Utf8PrefixBytes(text, 4), 10u);
    EXPECT_EQ(Utf8PrefixBytes(text, 9), text.size());
    EXPECT_EQ(Utf8FirstChar("€x"), "€");
    EXPECT_EQ(Utf8FirstChar(""), "");

    // A sequence cut short at the end of the text must not reach past it.
    const std::string_view cut = "a\xE2\x82";
    // Only the bounds are fixed, so the two leftover bytes may count as one character or as two.
    // At least 1 keeps a loop moving, at most 2 keeps it inside the text.
    EXPECT_GE(Utf8CharLength(cut, 1), 1u);
    EXPECT_LE(Utf8CharLength(cut, 1), 2u);
    EXPECT_EQ(Utf8PrefixBytes(cut, 5), 3u);
    // Invalid bytes count one character each, so padding stays exact.
    EXPECT_EQ(Utf8Length("\xFF\xFE"), 2u);
    EXPECT_EQ(AlignLeft("\xFF", 3, "."), "\xFF..");
}

// Letters outside A to Z keep their bytes, so "é" and "É" stay different. Texts of unequal length
// differ even when one begins with the other.
TEST(CaseFoldTest, OnlyAsciiLetters)
{
    EXPECT_EQ(UpperCaseAZ("abz-äé19"), "ABZ-äé19");
    EXPECT_TRUE(SameTextAZ("Track.mp3", "TRACK.MP3"));
    EXPECT_FALSE(SameTextAZ("é", "É"));
    EXPECT_FALSE(SameTextAZ("ab", "abc"));
}

// The time is a fraction of a day of 86400 seconds, so 3725 seconds is 3725 / 86400. 86399 is the
// largest value accepted.
TEST(SecondsToTimeTest, FractionOfADay)
{
    EXPECT_DOUBLE_EQ(SecondsToTime(3725), (1 * 3600 + 2 * 60 + 5) / 86400.0);
    EXPECT_DOUBLE_EQ(SecondsToTime(0), 0.0);
    EXPECT_DOUBLE_EQ(SecondsToTime(59), 59 / 86400.0);
    EXPECT_DOUBLE_EQ(SecondsToTime(65535), 65535 / 86400.0);
    EXPECT_DOUBLE_EQ(SecondsToTime(86399), 86399 / 86400.0);
}

// 86400 would be a full 1.0, which is no longer a time within a day, so it throws, as does a
// negative value. Callers with longer sums need FormatTimeSum, which shows 86400 as 24:00:00.
TEST(SecondsToTimeTest, RefusesADayOrMore)
{
    EXPECT_THROW(SecondsToTime(86400), EConvertError);
    EXPECT_THROW(SecondsToTime(100000), EConvertError);
    EXPECT_THROW(SecondsToTime(-1), EConvertError);
}

}  // namespace
