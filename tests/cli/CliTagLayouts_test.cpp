// kelvane-cli tag on files whose ID3v2 tag has each layout that taggers write: v2.2,
// unsynchronised, with an extended header, with a footer, and two tags in a row. Each is
// read back by mutagen; the audio stays byte for byte.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// mutagen's view of the first tag: "2.MINOR TITLE|ARTIST".
std::string MutagenView(const std::string &Path)
{
    const kt::RunResult r = kt::RunProgram({"/usr/bin/python3", "-c",
                                            "import sys, mutagen.id3\n"
                                            "t = mutagen.id3.ID3(sys.argv[1])\n"
                                            "get = lambda k: str(t[k].text[0]) if k in t else '-'\n"
                                            "print('2.%d %s|%s' % (t.version[1], get('TIT2'), get('TPE1')))",
                                            Path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Out.empty() ? r.Out : r.Out.substr(0, r.Out.size() - 1);
}

kt::Bytes Text(int Version, const std::string &Id, const std::string &Value)
{
    return kt::Id3v2Frame(Version, Id, kt::Id3v2TextBody(0, Value));
}

// A v2.3 extended header: its size (6, not counting itself), no flags, no padding size.
kt::Bytes WithExtendedHeaderV3(const kt::Bytes &Frames)
{
    kt::Bytes tag = kt::Id3v2Tag(3, 0x40, kt::Concat({{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, Frames}), 64);
    return tag;
}

// A v2.4 extended header: its syncsafe size (6, counting itself), one flag byte, no flags.
kt::Bytes WithExtendedHeaderV4(const kt::Bytes &Frames)
{
    return kt::Id3v2Tag(4, 0x40, kt::Concat({{0, 0, 0, 6, 1, 0}, Frames}), 64);
}

TEST(CliTagLayouts, EveryLayoutIsWrittenReadByMutagenAndKeepsTheAudio)
{
    const kt::Bytes audio = kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
    // A picture-like run of 0xFF bytes, which unsynchronisation changes.
    const std::string ffs(40, '\xff');
    struct Case {
        const char *Name;
        kt::Bytes Tags;
        const char *Version;  // what the tag is once written
    };
    const std::vector<Case> cases = {
        {"v2.2", kt::Id3v2Tag(2, 0, kt::Concat({Text(2, "TT2", "Old"), Text(2, "TP1", "Kept")}), 32), "2.3"},
        {"v2.3 unsynchronised",
         kt::Id3v2Tag(3, 0x80,
                      kt::Unsynchronise(kt::Concat({Text(3, "TIT2", "Old"), Text(3, "TPE1", "Kept"),
                                                    Text(3, "TXXX", std::string("x\0", 2) + ffs)})),
                      32),
         "2.3"},
        {"v2.3 extended header", WithExtendedHeaderV3(kt::Concat({Text(3, "TIT2", "Old"), Text(3, "TPE1", "Kept")})),
         "2.3"},
        {"v2.4 extended header", WithExtendedHeaderV4(kt::Concat({Text(4, "TIT2", "Old"), Text(4, "TPE1", "Kept")})),
         "2.4"},
        {"v2.4 footer", kt::Id3v2Tag(4, 0x10, kt::Concat({Text(4, "TIT2", "Old"), Text(4, "TPE1", "Kept")}), 0, true),
         "2.4"},
        {"v2.4 unsynchronised",
         kt::Id3v2Tag(4, 0x80,
                      kt::Concat({kt::Id3v2Frame(4, "TIT2", kt::Unsynchronise(kt::Id3v2TextBody(0, "Old")), 0x02),
                                  Text(4, "TPE1", "Kept")}),
                      16),
         "2.4"},
        {"two tags in a row",
         kt::Concat({kt::Id3v2Tag(3, 0, kt::Concat({Text(3, "TIT2", "Old"), Text(3, "TPE1", "Kept")}), 16),
                     kt::Id3v2Tag(4, 0, Text(4, "TIT2", "Second"), 16)}),
         "2.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        kt::TempDir dir;
        const std::string path = dir.File("song.mp3");
        kt::WriteBytes(path, kt::Concat({c.Tags, audio}));
        ASSERT_EQ(MutagenView(path), std::string(c.Name).starts_with("v2.2")   ? "2.2 Old|Kept"
                                     : std::string(c.Name).starts_with("v2.4") ? "2.4 Old|Kept"
                                                                               : "2.3 Old|Kept");
        const kt::RunResult r = Cli({"tag", path, "--title", "New"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(MutagenView(path), std::string(c.Version) + " New|Kept");
        // The audio, then at most the ID3v1 block a write may add.
        const kt::Bytes after = kt::ReadBytes(path);
        const std::size_t tail =
            after.size() >= 128 && kt::Bytes(after.end() - 128, after.end() - 125) == kt::Bytes{'T', 'A', 'G'} ? 128
                                                                                                               : 0;
        ASSERT_GE(after.size(), audio.size() + tail);
        EXPECT_TRUE(kt::Bytes(after.end() - static_cast<std::ptrdiff_t>(audio.size() + tail),
                              after.end() - static_cast<std::ptrdiff_t>(tail)) == audio);
        const kt::RunResult info = Cli({"info", "--tags", "v2-first", path});
        EXPECT_NE(info.Out.find("\nTitle: New\n"), std::string::npos) << info.Out;
        EXPECT_NE(info.Out.find("\nIsValid: Yes\n"), std::string::npos) << info.Out;
    }
}

}  // namespace
