/*
 * Checks reading and writing of ID3v1 fields on blocks held in memory. Tables of cases feed
 * HasMarker, ReadField and WriteField one at a time, and the last test sends a full set of fields
 * through WriteFields and back through ReadFields. Expected texts are UTF-8, while the bytes in a
 * block are Windows-1252.
 */
#include "model/id3/Id3v1.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// The explicit length keeps NULs and padding in the result, so a test can compare the field's
// exact bytes.
std::string FieldOf(const TId3v1Block &Block, TId3v1Field Field)
{
    return std::string(reinterpret_cast<const char *>(Block.data()) + Field.At, Field.Size);
}

// A block whose Title field holds Bytes, the rest zero.
TId3v1Block WithTitle(const std::string &Bytes)
{
    TId3v1Block block{};
    // Bytes must be no longer than the Title field, as nothing here stops a longer text from
    // running into the bytes behind it.
    std::copy(Bytes.begin(), Bytes.end(), block.begin() + Id3v1::Title.At);
    return block;
}

TEST(Id3v1, TheMarkerIsTagInCapitalsOnly)
{
    struct Case {
        std::string Bytes;
        bool Want;
    } cases[] = {
        {"TAG", true}, {"TAGX", true}, {"tag", false}, {"TAg", false}, {"TA\0"s, false}, {"XTAG", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Id3v1::HasMarker(reinterpret_cast<const unsigned char *>(c.Bytes.data())), c.Want) << c.Bytes;
}

TEST(Id3v1, EachTrimTakesTheFieldItsOwnWay)
{
    using T = Id3v1::TTrim;
    // Title is 30 bytes, so Raw returns "ab" with its 28 zeros. Controls strips the zero fill from
    // the end too, but keeps a NUL between other characters.
    struct Case {
        std::string Bytes;
        T Trim;
        std::string Want;
    } cases[] = {
        {" a\tb \0c"s, T::AtNul, " a\tb"},         // cut at the NUL, trailing blank dropped
        {" a\tb \0c"s, T::Controls, "a\tb \0c"s},  // only the ends lose codes 0..32
        {"\x01"
         "ab"
         "\x1F",
         T::Controls, "ab"},
        {"ab", T::Raw, "ab" + std::string(28, '\0')},
        {"caf\xE9 \x80", T::AtNul, "café €"},  // Windows-1252 to UTF-8
        {"", T::AtNul, ""},
        {"", T::Controls, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Id3v1::ReadField(WithTitle(c.Bytes).data(), Id3v1::Title, c.Trim), c.Want) << c.Bytes;
}

TEST(Id3v1, WriteFieldCutsByCharactersEncodesAndPads)
{
    using P = Id3v1::TPad;
    struct Case {
        std::string Text;
        P Pad;
        std::string Want;  // the four bytes of the Year field
    } cases[] = {
        {"99", P::Nul, "99\0\0"s},
        {"99", P::Blank, "99  "},
        {"20245", P::Blank, "2024"},
        {"é€ab!", P::Nul,
         "\xE9\x80"
         "ab"},                    // four characters, four bytes
        {"ж1", P::Blank, "?1  "},  // Windows-1252 has no Cyrillic
        {"", P::Blank, "    "},
    };
    for (const auto &c : cases) {
        TId3v1Block block;
        // A fill that is neither NUL nor blank shows both a padding byte left unwritten and a
        // write outside the field.
        block.fill(0xAA);
        Id3v1::WriteField(block.data(), Id3v1::Year, c.Text, c.Pad);
        EXPECT_EQ(FieldOf(block, Id3v1::Year), c.Want) << c.Text;
        EXPECT_EQ(block[Id3v1::Year.At - 1], 0xAA) << "the field before stays";
        EXPECT_EQ(block[Id3v1::Year.At + Id3v1::Year.Size], 0xAA) << "the field after stays";
    }
}

TEST(Id3v1, TheTrackByteTakesTheCommentsLastByteOnlyWhenAsked)
{
    const Id3v1::TFields fields{"Title", "Artist", "Album", "1999", std::string(30, 'c'), 7, 17};
    for (bool trackByte : {true, false}) {
        const TId3v1Block block = Id3v1::WriteFields(fields, Id3v1::TPad::Nul, trackByte);
        EXPECT_TRUE(Id3v1::HasMarker(block.data()));
        Id3v1::TFields back;
        // Comment is read Raw so that a track number in its last byte stays visible in the text.
        Id3v1::ReadFields(block.data(), back, Id3v1::TTrim::AtNul, Id3v1::TTrim::Raw);
        EXPECT_EQ(back.Title, "Title");
        EXPECT_EQ(back.Artist, "Artist");
        EXPECT_EQ(back.Album, "Album");
        EXPECT_EQ(back.Year, "1999");
        EXPECT_EQ(back.Genre, 17);
        // The comment fills all 30 bytes. With the track byte, 7 replaces the last 'c'; without
        // it, ReadFields still reports that last byte as Track, here 'c'.
        if (trackByte) {
            EXPECT_EQ(back.Track, 7);
            EXPECT_EQ(back.Comment, std::string(29, 'c') + "\x07");
        } else {
            EXPECT_EQ(back.Track, 'c');
            EXPECT_EQ(back.Comment, std::string(30, 'c'));
        }
    }
}

}  // namespace
