#include "tags/TagBlock.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

using namespace std::string_literals;

TTagBlock ToBlock(const kt::Bytes &b)
{
    TTagBlock block{};
    std::copy(b.begin(), b.begin() + 128, block.begin());
    return block;
}

// The blank-padded block, built from raw Windows-1252 field bytes.
TTagBlock BlankBlock(const std::string &Title, const std::string &Artist, const std::string &Album,
                     const std::string &Year, const std::string &Comment, unsigned char Genre)
{
    return ToBlock(kt::BlankTagBlock(Title, Artist, Album, Year, Comment, Genre));
}

TEST(PadRight, CountsCharactersNotBytes)
{
    struct Case {
        std::string Text;
        int Length;
        std::string Ch;
        std::string Want;
    } cases[] = {
        {"abc", 6, " ", "abc   "},
        {"", 4, " ", "    "},
        {"abc", 3, " ", "abc"},        // already long enough
        {"abcdef", 3, " ", "abcdef"},  // longer texts are not cut
        {"abc", 0, " ", "abc"},
        {"abc", -2, " ", "abc"},
        {"Café", 6, ".", "Café.."},  // "é" is one character of two bytes
        {"a", 3, "·", "a··"},        // a two-byte fill character
        {"\xFF"
         "b",
         3, "-",
         "\xFF"
         "b-"},  // an invalid byte counts as one character
    };
    for (const auto &c : cases)
        EXPECT_EQ(PadRight(c.Text, c.Length, c.Ch), c.Want) << c.Text << " to " << c.Length;
}

TEST(BufferToTag, NoMarkerGivesClearedRecord)
{
    for (const std::string &marker : {"tag"s, "TAg"s, "TA\0"s, "XTA"s, "\0\0\0"s}) {
        kt::Bytes b = kt::TagBlock("Title", "Artist", "Album", "1999", "Comment", 0, 17);
        std::copy(marker.begin(), marker.end(), b.begin());
        TTagData want;
        kt::ExpectSameTag(BufferToTag(ToBlock(b)), want);
    }
}

TEST(BufferToTag, TrimsControlCodesAtBothEndsOnly)
{
    struct Case {
        std::string Title;  // raw bytes of the 30-byte field
        std::string Want;
    } cases[] = {
        {"Abcd" + std::string(26, '\0'), "Abcd"},
        {"  Abcd  ", "Abcd"},
        {"\0\t\x1F Ab\0 c\x01\n"s, "Ab\0 c"s},  // inner NULs and blanks stay
        {std::string(30, ' '), ""},
        {std::string(30, '\0'), ""},
        {"\xA0x\xA0", "\xC2\xA0x\xC2\xA0"},  // no-break space is code 160: kept
        {"Caf\xE9 \x80 \x9F", "Café € Ÿ"},   // Windows-1252 decoded to UTF-8
        {std::string(30, 'x'), std::string(30, 'x')},
    };
    for (const auto &c : cases) {
        TTagData t = BufferToTag(ToBlock(kt::TagBlock(c.Title, "", "", "", "", 0, 0)));
        EXPECT_EQ(t.Title, c.Want) << testing::PrintToString(c.Title);
    }
}

TEST(BufferToTag, ReadsEveryFieldAtItsOffset)
{
    kt::Bytes b = kt::TagBlock("T" + std::string(28, '.') + "t", " Artist", "Album ",
                               "\0"
                               "99"s,
                               "Comment", 0, 80);
    TTagData want;
    want.Header = "TAG";
    want.Title = "T" + std::string(28, '.') + "t";
    want.Artist = "Artist";
    want.Album = "Album";
    want.Year = "99";
    want.Comment = "Comment";
    want.Genre = 80;
    kt::ExpectSameTag(BufferToTag(ToBlock(b)), want);
}

TEST(BufferToTag, TrackByteIsPartOfTheComment)
{
    // ID3v1.1: NUL at 125, track at 126. A track of 32 or less is trimmed away with the
    // NUL; a larger one stays as the comment's last character, after the inner NULs.
    TTagData low = BufferToTag(ToBlock(kt::TagBlock("", "", "", "", "Comment", 7, 0)));
    EXPECT_EQ(low.Comment, "Comment");
    TTagData high = BufferToTag(ToBlock(kt::TagBlock("", "", "", "", "Comment", 'A', 0)));
    EXPECT_EQ(high.Comment, "Comment" + std::string(22, '\0') + "A");
}

TEST(TagToBuffer, WritesBlankPaddedFieldsAtTheirOffsets)
{
    TTagData t;
    t.Header = "XYZ";  // not written
    t.Title = "Title";
    t.Artist = "Artist";
    t.Album = "Album";
    t.Year = "1999";
    t.Comment = "Comment";
    t.Genre = 17;
    EXPECT_EQ(TagToBuffer(t), BlankBlock("Title", "Artist", "Album", "1999", "Comment", 17));

    // An empty record: blanks everywhere, no zero byte, genre 255.
    EXPECT_EQ(TagToBuffer(TTagData{}), BlankBlock("", "", "", "", "", 255));
}

TEST(TagToBuffer, CutsAndEncodesCharacters)
{
    struct Case {
        std::string Title;   // UTF-8
        std::string Stored;  // Windows-1252 bytes before the blanks
    } cases[] = {
        {std::string(31, 'a') + "b", std::string(30, 'a')},
        {"Café Ω", "Caf\xE9 ?"},  // omega has no Windows-1252 code
        {"日本", "??"},           // one "?" per character, not per byte
        {"€ Ÿ œ", "\x80 \x9F \x9C"},
        {std::string(29, 'a') + "éz", std::string(29, 'a') + "\xE9"},  // cut after 30 characters
        {std::string(29, 'a') + "Ωz", std::string(29, 'a') + "?"},
        {"a\xFF"
         "b",
         "a?b"},               // an invalid byte is one character
        {"Ab\0c"s, "Ab\0c"s},  // an inner NUL is kept
    };
    for (const auto &c : cases) {
        TTagData t;
        t.Title = c.Title;
        t.Genre = 0;
        EXPECT_EQ(TagToBuffer(t), BlankBlock(c.Stored, "", "", "", "", 0)) << c.Title;
    }

    TTagData y;
    y.Year = "2024-";
    y.Comment = std::string(40, 'c');
    EXPECT_EQ(TagToBuffer(y), BlankBlock("", "", "", "2024", std::string(30, 'c'), 255));
}

TEST(TagToBuffer, RoundTripsThroughBufferToTag)
{
    TTagData t;
    t.Header = "TAG";
    t.Title = "Ölüm ‰ Straße";
    t.Artist = std::string(30, 'A');
    t.Album = "a  b";
    t.Year = "07";
    t.Comment = "“quoted” — dash";
    t.Genre = 0;
    kt::ExpectSameTag(BufferToTag(TagToBuffer(t)), t);
}

}  // namespace
