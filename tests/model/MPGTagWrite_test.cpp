/*
 * Checks how the 128-byte ID3v1 block at the end of an MPEG audio file is built, written, replaced
 * and removed, and how ID3v2 texts are fitted into ID3v1 fields. A typical test writes bytes to a
 * temporary file, has m_Audio analyse it, changes fields through setters and then calls WriteTag
 * or RemoveTag. It compares the file byte for byte with an expected block, and then m_Audio.Info,
 * which a successful call fills again from the file. Failures are provoked with a deleted file, a
 * folder, a read-only mode and a file size limit. A hook on the message pump watches the file
 * while a tag is being rewritten.
 */
#include "model/MPEGAudio.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/MessagePump.h"
#include "platform/UncutWrite.h"
#include "model/TagWritePlan.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Two MPEG-1 layer III frames at 128 kbit/s, 44100 Hz, 417 bytes each.
kt::Bytes ValidAudio()
{
    const std::uint32_t w = kt::HeaderWord({});
    // The frames carry different filler bytes, so a swapped or doubled frame shows up when files
    // are compared. Together they make 834 bytes, the audio length behind the sizes in these
    // tests.
    return kt::Concat({kt::Frames(w, 417, 1, 0xAA), kt::Frames(w, 417, 1, 0x55)});
}

// The block as written: raw Windows-1252 fields, byte 126 always the track.
kt::Bytes Block(const std::string &Title, const std::string &Artist, const std::string &Album, const std::string &Year,
                const std::string &Comment, unsigned char Track, unsigned char Genre)
{
    kt::Bytes b = kt::TagBlock(Title, Artist, Album, Year, Comment, Track, Genre);
    // Byte 126 is the last of the comment's 30 bytes (97 to 126), so the track overwrites a
    // thirtieth character. A track of 0 is stored too and leaves a NUL there.
    b[126] = Track;
    return b;
}

kt::Bytes LastBytes(const kt::Bytes &Data, std::size_t N)
{
    // The min keeps the start iterator inside Data: with fewer than N bytes the whole content is
    // returned.
    return kt::Bytes(Data.end() - static_cast<std::ptrdiff_t>(std::min(N, Data.size())), Data.end());
}

// BuildTagBlock returns a fixed array while Block returns kt::Bytes; both sides of EXPECT_EQ need
// the same type.
kt::Bytes ToBytes(const std::array<unsigned char, 128> &A)
{
    return kt::Bytes(A.begin(), A.end());
}

// Tells a file written in place from one replaced by a new file of the same name. The result of
// stat is not looked at, so Path must exist.
ino_t Inode(const std::string &Path)
{
    struct stat st {};
    stat(Path.c_str(), &st);
    return st.st_ino;
}

// Counts the entries Linux lists for this process. The iterator's own descriptor is among them, so
// only the difference between two calls means something, not the number itself.
int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class MPGTagWrite : public ::testing::Test {
protected:
    // A file of Data in the test's folder, analysed into m_Audio.
    std::string Analyse(const kt::Bytes &Data, const std::string &Name = "song.mp3")
    {
        // The name matters to the tests, because a valid file without a tag shows it as its title.
        // Reusing a name overwrites the earlier file, which lets loops start each case from known
        // bytes.
        const std::string path = m_Dir.File(Name);
        kt::WriteBytes(path, Data);
        // Setting the name runs the analysis, so the bytes have to be on disk before this call.
        m_Audio.SetFileName(path);
        return path;
    }
    // The ID3v1 block's own rules: under "ID3v1 only" they are what they always were.
    kt::ScopedTagWrite m_V1{TTagWrite::V1};
    // Members are built in the order declared and destroyed in reverse, so the V1 setting and the
    // folder exist before m_Audio and outlive it.
    kt::TempDir m_Dir;
    TMPEGAudio m_Audio;
};

}  // namespace

TEST_F(MPGTagWrite, AppendsOneBlockInPlaceAndRewritingReplacesIt)
{
    const kt::Bytes audio = ValidAudio();
    const std::string path = Analyse(audio);
    ASSERT_TRUE(m_Audio.IsValid());
    // Taken before the first write and compared after the second, so it covers both appending and
    // replacing.
    const ino_t inode = Inode(path);

    m_Audio.Info.SetTitle("Title");
    m_Audio.SetArtist("Artist");
    m_Audio.SetAlbum("Album");
    m_Audio.SetYear("2001");
    m_Audio.SetComment("Comment");
    m_Audio.SetTrack(3);
    m_Audio.SetGenre(17);
    EXPECT_EQ(kt::ReadBytes(path), audio) << "the setters do not touch the file";

    ASSERT_EQ(m_Audio.WriteTag(), 0);
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, Block("Title", "Artist", "Album", "2001", "Comment", 3, 17)}));
    // Re-analysed from the file.
    EXPECT_EQ(m_Audio.Info.Header, "TAG");
    EXPECT_EQ(m_Audio.Info.FileLength, static_cast<std::int64_t>(audio.size() + 128));
    EXPECT_EQ(m_Audio.Info.Title(), "Title");
    EXPECT_EQ(m_Audio.Info.Genre, 17);
    EXPECT_TRUE(m_Audio.IsValid());

    // The file already ends in a block, so this write has to replace those 128 bytes: the length
    // stays 834 + 128 = 962 instead of growing to 1090.
    m_Audio.SetArtist("Other");
    ASSERT_EQ(m_Audio.WriteTag(), 0);
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, Block("Title", "Other", "Album", "2001", "Comment", 3, 17)}));
    EXPECT_EQ(m_Audio.Info.Artist(), "Other");
    EXPECT_EQ(Inode(path), inode) << "the tag is written into the file itself";
}

TEST_F(MPGTagWrite, WritingRightAfterAnalysingAFileWithoutTagStoresTheDefaults)
{
    const kt::Bytes audio = ValidAudio();
    const std::string path = Analyse(audio, "no tag here.mp3");
    // No setter has run, so the block is filled from what the analysis shows for a missing tag:
    // the file name as title, "[notag]" for the other texts, four spaces as year, track 0 and
    // genre 255. Once written, these placeholders are read back as ordinary tag contents.
    ASSERT_EQ(m_Audio.WriteTag(), 0);
    EXPECT_EQ(kt::ReadBytes(path),
              kt::Concat({audio, Block("no tag here.mp3", "[notag]", "[notag]", "    ", "[notag]", 0, 255)}));
    EXPECT_EQ(m_Audio.Info.Header, "TAG");
    EXPECT_EQ(m_Audio.Info.Title(), "no tag here.mp3");
    EXPECT_EQ(m_Audio.Info.Artist(), "[notag]");
    EXPECT_EQ(m_Audio.Info.Year, "    ");
    EXPECT_EQ(m_Audio.Info.Genre, 255);
}

TEST_F(MPGTagWrite, FileWithoutFramePairGetsTheBlockButShowsTheDefaults)
{
    // A frame header starts with the byte 0xFF, which never occurs here, so the analysis finds no
    // frames.
    const kt::Bytes junk(500, 0xAA);
    const std::string path = Analyse(junk);
    ASSERT_FALSE(m_Audio.IsValid());
    m_Audio.SetArtist("X");
    ASSERT_EQ(m_Audio.WriteTag(), 0);
    // Without valid audio the title falls back to "[notag]" and not to the file name, unlike in
    // the test above.
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({junk, Block("[notag]", "X", "[notag]", "    ", "[notag]", 0, 255)}));
    // The block is in the file, but for invalid audio its fields are not taken into Info. The
    // artist "X" is therefore stored and yet not shown.
    EXPECT_EQ(m_Audio.Info.Header, "BAD");
    EXPECT_EQ(m_Audio.Info.Artist(), "[notag]");
}

TEST_F(MPGTagWrite, BlockLayout)
{
    // One row holds the field values put in, the exact block they must give, and the texts
    // expected after the file has been analysed again. The two sets of texts differ where the
    // block cannot hold the input.
    struct Case {
        const char *Name;
        std::string Title, Artist, Album, Year, Comment;
        std::uint8_t Track, Genre;
        kt::Bytes Expected;
        // Read back after WriteTag.
        std::string ReadTitle, ReadArtist, ReadYear, ReadComment;
    };
    // An ID3v1.1 block has room for 28 comment characters, followed by a NUL in byte 125 and the
    // track in byte 126.
    const std::string c28 = kt::Repeat("c", 28);
    // All characters differ, so a cut shows exactly where it fell. With track 7 the final "3" is
    // overwritten and byte 125 holds "2" instead of a NUL; the block is then no ID3v1.1 block, and
    // the comment reads back as 29 characters plus the byte 0x07.
    const std::string c30 = "abcdefghijklmnopqrstuvwxyz0123";
    const std::string t35 = kt::Repeat("t", 35);
    // Input texts are UTF-8 and the block is Windows-1252, so the two bytes of "é" become the
    // single byte E9 and the three of the euro sign become 80. A character without a code becomes
    // one "?", not one for each of its bytes. When read back, artist loses its trailing spaces,
    // whereas year keeps all four characters, NULs included.
    const std::vector<Case> cases = {
        {"ID3v1.1 comment of 28 with track", "T", "A", "B", "1999", c28, 7, 1, Block("T", "A", "B", "1999", c28, 7, 1),
         "T", "A", "1999", c28},
        {"30-character comment loses its last to the track", "T", "A", "B", "1999", c30, 7, 1,
         Block("T", "A", "B", "1999", c30.substr(0, 29), 7, 1), "T", "A", "1999", c30.substr(0, 29) + "\x07"},
        {"30-character comment without track", "T", "A", "B", "1999", c30, 0, 1,
         Block("T", "A", "B", "1999", c30.substr(0, 29), 0, 1), "T", "A", "1999", c30.substr(0, 29)},
        {"two-character year", "T", "A", "B", "99", "", 0, 255, Block("T", "A", "B", "99", "", 0, 255), "T", "A",
         std::string("99\0\0", 4), ""},
        {"Windows-1252 letters", "Caf\xC3\xA9 \xE2\x82\xAC", "Bj\xC3\xB6rk", "", "", "", 0, 255,
         Block("Caf\xE9 \x80", "Bj\xF6rk", "", "", "", 0, 255), "Caf\xC3\xA9 \xE2\x82\xAC", "Bj\xC3\xB6rk",
         std::string(4, '\0'), ""},
        {"characters outside Windows-1252", "\xCE\xA9mega", "\xE6\x97\xA5\xE6\x9C\xAC", "", "", "", 0, 255,
         Block("?mega", "??", "", "", "", 0, 255), "?mega", "??", std::string(4, '\0'), ""},
        {"spaces are written as they are", "T", "  lead and trail  ", "", "", "", 0, 255,
         Block("T", "  lead and trail  ", "", "", "", 0, 255), "T", "  lead and trail", std::string(4, '\0'), ""},
        {"a title assigned directly is cut to 30", t35, "", "", "", "", 0, 255,
         Block(t35.substr(0, 30), "", "", "", "", 0, 255), t35.substr(0, 30), "", std::string(4, '\0'), ""},
    };
    const kt::Bytes audio = ValidAudio();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Analyse(audio);
        m_Audio.Info.SetTitle(c.Title);
        m_Audio.SetArtist(c.Artist);
        m_Audio.SetAlbum(c.Album);
        m_Audio.SetYear(c.Year);
        m_Audio.SetComment(c.Comment);
        m_Audio.SetTrack(c.Track);
        m_Audio.SetGenre(c.Genre);
        // Compared before WriteTag, because the write analyses the file again and replaces the
        // values set above with what was read back.
        EXPECT_EQ(ToBytes(m_Audio.BuildTagBlock()), c.Expected);
        ASSERT_EQ(m_Audio.WriteTag(), 0);
        EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, c.Expected}));
        EXPECT_EQ(m_Audio.Info.Title(), c.ReadTitle);
        EXPECT_EQ(m_Audio.Info.Artist(), c.ReadArtist);
        EXPECT_EQ(m_Audio.Info.Year, c.ReadYear);
        EXPECT_EQ(m_Audio.Info.Comment(), c.ReadComment);
        // The track comes from byte 126 even in the row where byte 125 is not a NUL and the
        // comment shows the same byte.
        EXPECT_EQ(m_Audio.Info.Track, c.Track);
        EXPECT_EQ(m_Audio.Info.Genre, c.Genre);
    }
}

TEST_F(MPGTagWrite, TagReadAndWrittenBackKeepsItsBytes)
{
    // Undefined Windows-1252 codes, the euro sign, NULs in the year, an ID3v1.1 track.
    const kt::Bytes tag = Block("\x81\x8D\x8F\x90\x9D", "\x80uro \xE9t\xE9", "Album", std::string("19\0\0", 4),
                                kt::Repeat("m", 28), 12, 17);
    // No setter is called, so the block is rebuilt from the decoded fields alone. Each byte has to
    // survive decoding and encoding: if an undefined code such as 81 turned into "?", the file
    // would change merely by being saved.
    const kt::Bytes file = kt::Concat({ValidAudio(), tag});
    const std::string path = Analyse(file);
    ASSERT_EQ(m_Audio.Info.Header, "TAG");
    ASSERT_EQ(m_Audio.WriteTag(), 0);
    EXPECT_EQ(kt::ReadBytes(path), file);
}

TEST_F(MPGTagWrite, SettersCutAtTheFieldsCapacityInCharacters)
{
    using Setter = void (TMPEGAudio::*)(const std::string &);
    // Pairs a setter with a function that reads the same field back, so one loop can serve all the
    // text setters.
    struct Case {
        const char *Name;
        Setter Set;
        std::string (*Field)(const TMPEGInfo &);
        std::string Value, Stored;
    };
    const std::string e = "\xC3\xA9";              // two bytes
    // The limit counts characters, not bytes. In the row with 28 letters and three of these, 31
    // characters are cut to 30, which take 28 + 8 = 36 bytes; a cut at 30 bytes would split a
    // character in the middle.
    const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
    const std::string a40 = kt::Repeat("a", 40);
    // The return type is spelled out because a lambda converts to the function pointer in Case
    // only if its return type is exactly std::string.
    auto artist = [](const TMPEGInfo &I) -> std::string { return I.Artist(); };
    auto album = [](const TMPEGInfo &I) -> std::string { return I.Album(); };
    auto comment = [](const TMPEGInfo &I) -> std::string { return I.Comment(); };
    auto year = [](const TMPEGInfo &I) { return I.Year.str(); };
    const std::vector<Case> cases = {
        {"artist of 40", &TMPEGAudio::SetArtist, artist, a40, a40.substr(0, 30)},
        {"artist of 30", &TMPEGAudio::SetArtist, artist, a40.substr(0, 30), a40.substr(0, 30)},
        {"artist with four-byte characters", &TMPEGAudio::SetArtist, artist, kt::Repeat("a", 28) + kt::Repeat(smile, 3),
         kt::Repeat("a", 28) + kt::Repeat(smile, 2)},
        {"album of 35 two-byte characters", &TMPEGAudio::SetAlbum, album, kt::Repeat(e, 35), kt::Repeat(e, 30)},
        {"comment ending in three-byte characters", &TMPEGAudio::SetComment, comment,
         kt::Repeat("x", 29) + "\xE6\x97\xA5\xE6\x9C\xAC", kt::Repeat("x", 29) + "\xE6\x97\xA5"},
        {"comment of 31", &TMPEGAudio::SetComment, comment, kt::Repeat("k", 31), kt::Repeat("k", 30)},
        {"year of 5", &TMPEGAudio::SetYear, year, "20245", "2024"},
        {"year of 5 two-byte characters", &TMPEGAudio::SetYear, year, kt::Repeat(e, 5), kt::Repeat(e, 4)},
        {"short year", &TMPEGAudio::SetYear, year, "99", "99"},
    };
    const std::string path = Analyse(ValidAudio());
    m_Audio.SetMacro("%A,T%|%ALB,T%|%Y,T%|%CMNT,T%|%GNR%|%TR%");
    // The rows share one m_Audio without a new analysis, so values from earlier rows remain; each
    // row checks only the field it has set.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        (m_Audio.*c.Set)(c.Value);
        EXPECT_EQ(c.Field(m_Audio.Info), c.Stored);
        // MacroResult is compared with a fresh formatting of the same macro, so a setter that
        // changes its field without refreshing the result fails here.
        EXPECT_EQ(m_Audio.MacroResult(), m_Audio.FormatText(m_Audio.MacroText()));
    }
    m_Audio.SetGenre(17);
    EXPECT_EQ(m_Audio.Info.Genre, 17);
    EXPECT_EQ(m_Audio.MacroResult(), m_Audio.FormatText(m_Audio.MacroText()));
    m_Audio.SetTrack(9);
    EXPECT_EQ(m_Audio.Info.Track, 9);
    EXPECT_EQ(m_Audio.MacroResult(), m_Audio.FormatText(m_Audio.MacroText()));
    EXPECT_EQ(kt::ReadBytes(path), ValidAudio());
}

TEST_F(MPGTagWrite, MissingFileOrFolderIsNotWritten)
{
    const std::string path = Analyse(ValidAudio());
    // The file goes away after the analysis, so m_Audio still holds its fields and path. Both
    // calls must return -1 and must not create the file anew.
    fs::remove(path);
    m_Audio.SetArtist("Kept");
    EXPECT_EQ(m_Audio.WriteTag(), -1);
    EXPECT_EQ(m_Audio.RemoveTag(), -1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(m_Audio.Info.Artist(), "Kept") << "not re-analysed";

    const std::string folder = m_Dir.File("folder.mp3");
    fs::create_directories(folder);
    TMPEGAudio a;
    a.SetFileName(folder);
    // Only a result other than 0 is required for a folder; which error it is stays open.
    EXPECT_NE(a.WriteTag(), 0);
    EXPECT_NE(a.RemoveTag(), 0);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

// Written as an ordinary user, whom the file's mode refuses.
TEST_F(MPGTagWrite, ReadOnlyFileReturnsTheOpenErrorAndStaysAsItWas)
{
    const kt::Bytes file = kt::Concat({ValidAudio(), Block("Old", "Old", "", "", "", 0, 1)});
    const std::string path = Analyse(file);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    kt::OpenToOthers(path);
    // The superuser may write regardless of the mode bits, hence the change of user. Failures
    // inside the lambda are handed back as its return value, 1 for failed and 0 for passed, and
    // are checked below.
    const int failed = kt::AsOrdinaryUser([&] {
        m_Audio.SetArtist("New");
        EXPECT_EQ(m_Audio.WriteTag(), EACCES);
        EXPECT_EQ(kt::ReadBytes(path), file);
        // A refused open differs from a missing file: the error code is returned and the fields
        // are read from the file again, so the unsaved "New" is gone.
        EXPECT_EQ(m_Audio.Info.Artist(), "Old") << "re-analysed";
        EXPECT_EQ(m_Audio.RemoveTag(), EACCES);
        EXPECT_EQ(kt::ReadBytes(path), file);
        return HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(failed, 0) << "-1: the check could not run as nobody";
}

TEST_F(MPGTagWrite, FailedWriteRaisesAndClosesTheFile)
{
    const kt::Bytes audio = ValidAudio();
    const std::string path = Analyse(audio);
    {
        // The uncut writer started first (by a job of two pieces, which nothing else
        // does): its socket is the process's for good.
        TFile file;
        ASSERT_EQ(file.Open(path, TFile::TAccess::ReadWrite), 0);
        // The two pieces put the first two audio bytes back with the values they already have, so
        // the file's content stays the same.
        const TWritePiece again[] = {{0, audio.data(), 1}, {1, audio.data() + 1, 1}};
        TUncutJob start;
        start.Pieces = again;
        ASSERT_EQ(WriteUncut(file, start).Error, 0);
        ASSERT_GT(UncutWriterPid(), 0);
    }
    // Counted only now, when the writer's socket is already open; counted earlier, that socket
    // would look like a descriptor left behind by WriteTag.
    const int descriptors = OpenDescriptors();
    // Room for 10 of the 128 bytes (a short write, then the limit), and for none.
    for (rlim_t room : {10, 0}) {
        SCOPED_TRACE(room);
        // With room for 10 the limit is 844 bytes: part of the block fits before the write fails,
        // and the file must be back at 834 afterwards. With room for 0 not even the first byte
        // fits.
        kt::FileSizeLimit limit(audio.size() + room);
        ASSERT_TRUE(limit.Set());
        try {
            m_Audio.WriteTag();
            // Reached only when WriteTag returns normally, which would hide the failed write from
            // its caller.
            ADD_FAILURE() << "no error raised";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.ErrorCode, EFBIG);
            EXPECT_NE(std::string(e.what()).find(SysErrorMessage(EFBIG)), std::string::npos) << e.what();
        }
        // No part of the block stays behind.
        EXPECT_EQ(kt::ReadBytes(path), audio);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(MPGTagWrite, RemoveTagCutsExactlyOneBlock)
{
    const kt::Bytes audio = ValidAudio();
    const kt::Bytes tag = Block("T", "A", "B", "2000", "C", 1, 2);
    kt::Bytes lowercase = tag;
    // The marker is compared with its case, so "tag" does not count as a block.
    lowercase[0] = 't';
    lowercase[1] = 'a';
    lowercase[2] = 'g';
    struct Case {
        const char *Name;
        kt::Bytes Before, After;
    };
    // A block is cut only if something remains before it: 129 bytes shrink to 1, but 128 stay 128.
    // The marker must stand exactly 128 bytes before the end; with one byte after the tag, the
    // last 128 bytes start with "AG" and nothing is cut. Finding nothing to cut still returns 0.
    const std::vector<Case> cases = {
        {"audio and tag", kt::Concat({audio, tag}), audio},
        {"one byte and a tag", kt::Concat({{0x00}, tag}), {0x00}},
        {"no tag", audio, audio},
        {"exactly 128 bytes of tag", tag, tag},
        {"short file starting with TAG", kt::Bytes(tag.begin(), tag.begin() + 100),
         kt::Bytes(tag.begin(), tag.begin() + 100)},
        {"marker in lower case", kt::Concat({audio, lowercase}), kt::Concat({audio, lowercase})},
        {"a byte after the tag", kt::Concat({audio, tag, {0x00}}), kt::Concat({audio, tag, {0x00}})},
        {"empty file", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Analyse(c.Before);
        EXPECT_EQ(m_Audio.RemoveTag(), 0);
        EXPECT_EQ(kt::ReadBytes(path), c.After);
        if (c.After.size() > 5) {  // smaller files are not examined
            EXPECT_EQ(m_Audio.Info.FileLength, static_cast<std::int64_t>(c.After.size()));
        }
    }

    // Re-analysed: the file's name is the title again.
    Analyse(kt::Concat({audio, tag}));
    ASSERT_EQ(m_Audio.Info.Title(), "T");
    m_Audio.RemoveTag();
    // "BAD" here means that no tag was found, although the frames themselves are valid.
    EXPECT_EQ(m_Audio.Info.Header, "BAD");
    EXPECT_EQ(m_Audio.Info.Title(), "song.mp3");
}

TEST_F(MPGTagWrite, FileEndingInTwoBlocks)
{
    const kt::Bytes audio = ValidAudio();
    const kt::Bytes first = Block("First", "A1", "", "", "", 0, 1);
    const kt::Bytes last = Block("Last", "A2", "Album", "2002", "", 4, 2);
    // Only the block at the very end counts as the tag. Removing it uncovers the one before, and
    // rewriting it leaves the earlier block's bytes alone.
    const kt::Bytes file = kt::Concat({audio, first, last});

    std::string path = Analyse(file);
    ASSERT_EQ(m_Audio.RemoveTag(), 0);
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, first}));
    EXPECT_EQ(m_Audio.Info.Title(), "First");

    path = Analyse(file);
    ASSERT_EQ(m_Audio.Info.Title(), "Last");
    m_Audio.SetArtist("New");
    ASSERT_EQ(m_Audio.WriteTag(), 0);
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, first, Block("Last", "New", "Album", "2002", "", 4, 2)}));
}

namespace {

// While a tag is rewritten, the file must never be seen without one.
std::string g_WatchedFile;
// The size the file must have at each pump. Replacing a block does not change the length, so both
// a shorter and a longer file count as a failure.
std::size_t g_WatchedSize = 0;
int g_Pumps = 0;
int g_PumpsWithoutTag = 0;

// Runs inside WriteTag whenever messages are pumped. It takes no arguments, so the path and the
// counters are globals, which the test sets beforehand and checks afterwards.
void WatchFile()
{
    ++g_Pumps;
    const kt::Bytes now = kt::ReadBytes(g_WatchedFile);
    const kt::Bytes end = LastBytes(now, 128);
    // The length is tested before the three marker bytes are read, so an emptied file is counted
    // and not indexed out of range.
    if (now.size() != g_WatchedSize || end.size() < 3 || end[0] != 'T' || end[1] != 'A' || end[2] != 'G')
        ++g_PumpsWithoutTag;
}

}  // namespace

TEST_F(MPGTagWrite, RewritingNeverLeavesTheFileWithoutTag)
{
    // Bytes before the first frame make the analysis pump while it searches.
    const kt::Bytes file = kt::Concat({kt::Bytes(700, 0xAA), ValidAudio(), Block("Old", "", "", "", "", 0, 1)});
    // Analysed before the hook is set, so only the pumps during WriteTag are counted.
    const std::string path = Analyse(file);
    ASSERT_EQ(m_Audio.FirstValidHeader, 700);
    g_WatchedFile = path;
    g_WatchedSize = file.size();
    g_Pumps = 0;
    g_PumpsWithoutTag = 0;
    m_Audio.Info.SetTitle("New");
    SetPumpMessagesHook(WatchFile);
    const int result = m_Audio.WriteTag();
    // The hook is taken out before the checks, so it no longer runs when they or later tests pump
    // messages.
    SetPumpMessagesHook(nullptr);
    EXPECT_EQ(result, 0);
    // Without at least one pump the zero in the next check would prove nothing.
    EXPECT_GT(g_Pumps, 0);
    EXPECT_EQ(g_PumpsWithoutTag, 0);
    EXPECT_EQ(m_Audio.Info.Title(), "New");
    EXPECT_EQ(kt::ReadBytes(path).size(), file.size());
}

// "Copy to ID3v1": what each ID3v2 text becomes in an ID3v1 field, and which fields lose
// something on the way.
TEST(Id3v1Copy, CutsToTheFieldsAndNamesWhatWasCut)
{
    // Forty different characters, so the expected substrings show the exact place of a cut.
    const std::string forty = "0123456789ABCDEFGHIJabcdefghijKLMNOPQRST";
    struct TRow {
        const char *Name;
        TId3v2Texts V2;
        std::string Title, Comment;
        bool TitleCut, CommentCut, GenreLost, TrackLost;
        std::uint8_t Genre, Track;
    };
    // "Lost" means that a value was given but has no place in ID3v1. An empty genre gives 255
    // without the flag, while "Shoegaze" gives 255 with it; track 300 does not fit in a byte and
    // becomes 0. Beside a track the comment is cut to 28 characters to leave room for the NUL and
    // the track, whereas the block written by WriteTag above keeps 29.
    const TRow rows[] = {
        {"short texts stay whole", {"T", "A", "B", "2004", "C", "Pop", 3}, "T", "C", false, false, false, false, 13, 3},
        {"a long title", {forty, "", "", "", "", "", 0}, forty.substr(0, 30), "", true, false, false, false, 255, 0},
        {"a comment beside a track leaves it two bytes",
         {"", "", "", "", forty, "", 5},
         "",
         forty.substr(0, 28),
         false,
         true,
         false,
         false,
         255,
         5},
        {"a comment without a track has all thirty",
         {"", "", "", "", forty, "", 0},
         "",
         forty.substr(0, 30),
         false,
         true,
         false,
         false,
         255,
         0},
        {"a genre without a code, a track over 255",
         {"", "", "", "", "", "Shoegaze", 300},
         "",
         "",
         false,
         false,
         true,
         true,
         255,
         0},
    };
    for (const TRow &r : rows) {
        // True asks for texts cut to the ID3v1 field sizes; false, used at the end, leaves them at
        // full length.
        const TId3v1Copy copy = Id3v1CopyOf(r.V2, true);
        EXPECT_EQ(copy.Fields.Title, r.Title) << r.Name;
        EXPECT_EQ(copy.Fields.Comment, r.Comment) << r.Name;
        EXPECT_EQ(copy.TitleCut, r.TitleCut) << r.Name;
        EXPECT_EQ(copy.CommentCut, r.CommentCut) << r.Name;
        EXPECT_EQ(copy.GenreLost, r.GenreLost) << r.Name;
        EXPECT_EQ(copy.TrackLost, r.TrackLost) << r.Name;
        EXPECT_EQ(copy.Fields.Genre, r.Genre) << r.Name;
        EXPECT_EQ(copy.Fields.Track, r.Track) << r.Name;
    }
    // Five words of seven letters and four spaces make 39 characters. The first three words with
    // their spaces take 24, so the cut at 30 leaves six letters of the fourth; accented letters
    // count as one each, although they take two bytes in UTF-8.
    const std::string accented = "ünïcödé ünïcödé ünïcödé ünïcödé ünïcödé";
    const TId3v1Copy copy = Id3v1CopyOf({accented}, true);
    EXPECT_EQ(copy.Fields.Title, "ünïcödé ünïcödé ünïcödé ünïcöd");
    EXPECT_TRUE(copy.TitleCut);
    // Uncut, as the list shows an entry's ID3v2 texts.
    EXPECT_EQ(Id3v1CopyOf({accented}, false).Fields.Title, accented);
}
