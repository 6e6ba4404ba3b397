// The frame list's own parts: the bytes a rewrite gives back, the image check's edges.

#include "model/id3/Id3v2Frames.h"

#include <gtest/gtest.h>

#include "model/id3/CoverImage.h"
#include "tests/support/ByteBuilders.h"

namespace {

std::string Text(const kt::Bytes &B)
{
    return std::string(B.begin(), B.end());
}

}  // namespace

// TagLib writes a v2.3 text without its terminator and a genre list where "(13)(RX)" was;
// frames that say the same get their old bytes back, in a tag of the new length.
TEST(Id3v2Frames, KeepFrameBytesGivesBackWhatSaysTheSame)
{
    const kt::Bytes title = kt::Id3v2Frame(3, "TIT2", kt::Id3v2TextBody(0, std::string("Old\0", 4)));
    const kt::Bytes genre = kt::Id3v2Frame(4, "TCON", kt::Id3v2TextBody(0, "(13)(RX)"));
    const kt::Bytes oldTag =
        kt::Id3v2Tag(3, 0, kt::Concat({title, kt::Id3v2Frame(3, "TPE1", kt::Id3v2TextBody(0, "A"))}), 0);
    const kt::Bytes newTitle = kt::Id3v2Frame(3, "TIT2", kt::Id3v2TextBody(0, "Old"));
    const kt::Bytes newArtist = kt::Id3v2Frame(3, "TPE1", kt::Id3v2TextBody(0, "B"));
    const kt::Bytes newTag = kt::Id3v2Tag(3, 0, kt::Concat({newTitle, newArtist}), 16);
    const std::string kept = KeepFrameBytes(Text(oldTag), Text(newTag));
    ASSERT_EQ(kept.size(), newTag.size());
    EXPECT_EQ(kept.substr(10, title.size()), Text(title));                         // the old bytes, terminator and all
    EXPECT_EQ(kept.substr(10 + title.size(), newArtist.size()), Text(newArtist));  // the edit as written
    // No room for the old bytes, or another version: the new tag as it is.
    const kt::Bytes tight = kt::Id3v2Tag(3, 0, kt::Concat({newTitle, newArtist}), 0);
    EXPECT_EQ(KeepFrameBytes(Text(oldTag), Text(tight)), Text(tight));
    const kt::Bytes v4 = kt::Id3v2Tag(4, 0, kt::Concat({kt::Id3v2Frame(4, "TIT2", kt::Id3v2TextBody(0, "Old"))}), 16);
    EXPECT_EQ(KeepFrameBytes(Text(oldTag), Text(v4)), Text(v4));
    // v2.4: "(13)(RX)" and the list 13, RX are one genre
    const kt::Bytes old4 = kt::Id3v2Tag(4, 0, genre, 0);
    const kt::Bytes new4 =
        kt::Id3v2Tag(4, 0, kt::Id3v2Frame(4, "TCON", kt::Id3v2TextBody(0, std::string("13\0RX", 5))), 16);
    EXPECT_EQ(KeepFrameBytes(Text(old4), Text(new4)).substr(10, genre.size()), Text(genre));
}

TEST(Id3v2Frames, ImageCheckRefusesWhatIsNotAWholeImage)
{
    // The smallest PNG: signature, header chunk, an empty data chunk, the end chunk.
    const kt::Bytes png = {0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,   0,   0,   13,   'I',  'H',  'D',
                           'R',  0,    0,    0,   3,    0,    0,    0,    2,   8,   2,   0,    0,    0,    0x12,
                           0x16, 0xF1, 0x4D, 0,   0,    0,    0,    'I',  'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    const TCoverImage ok = CheckCoverImage(Text(png));
    EXPECT_TRUE(ok.Ok) << ok.Error;
    EXPECT_EQ(ok.MimeType, "image/png");
    EXPECT_EQ(ok.Width, 3);
    EXPECT_EQ(ok.Height, 2);
    const struct {
        std::string Data;
        const char *Error;
    } cases[] = {
        {Text(png).substr(0, png.size() - 12), "cut short"},
        {std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "JPEG"},
        {"GIF89a", "not a JPEG or PNG"},
        {"", "not a JPEG or PNG"},
    };
    for (const auto &c : cases) {
        const TCoverImage r = CheckCoverImage(c.Data);
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Error.find(c.Error), std::string::npos) << r.Error;
    }
    EXPECT_NE(CheckCoverImage(Text(png), 20).Error.find("more than the"), std::string::npos);
}
