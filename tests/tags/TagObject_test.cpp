#include "tags/TagObject.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/MPEGAudio.h"
#include "platform/Errors.h"
#include "model/TagWritePlan.h"
#include "tests/support/TestSupport.h"

// POSIX leaves this declaration to the program; posix_spawn below needs it to hand the environment
// on.
extern char **environ;

namespace {

using namespace std::string_literals;

// Three MPEG-1 layer III frames at 128 kbit/s, 44100 Hz, without a tag.
kt::Bytes AudioBytes()
{
    kt::Bytes b;
    const std::uint32_t w = kt::HeaderWord({});
    // A frame without padding takes 144 * 128000 / 44100 = 417.9, cut to 417 bytes. The fill byte
    // runs 0x55, 0x56, 0x57, so swapped or overwritten frames show up in a comparison.
    for (int i = 0; i < 3; ++i)
        kt::AppendFrame(b, w, 417, static_cast<unsigned char>(0x55 + i));
    return b;
}

TTagData Fields(const std::string &Title, const std::string &Artist, const std::string &Album, const std::string &Year,
                const std::string &Comment, std::uint8_t Genre)
{
    TTagData t;
    t.Title = Title;
    t.Artist = Artist;
    t.Album = Album;
    t.Year = Year;
    t.Comment = Comment;
    t.Genre = Genre;
    return t;
}

// The message of the Exception that WriteToFile raised, empty when it raised none.
std::string WriteError(TTagObj &Obj, bool AllFields)
{
    try {
        Obj.WriteToFile(AllFields);
    } catch (const Exception &e) {
        // Other exception types are not caught here, so they reach the test framework and fail the
        // test.
        return e.what();
    }
    return {};
}

TEST(TTagObj, CreateAndClearEmptyTheRecordButKeepTheFileName)
{
    TTagObj obj;
    kt::ExpectSameTag(obj.TagData, TTagData{});
    // Checked against the number itself, because comparing two default records would not notice a
    // wrong default.
    EXPECT_EQ(obj.TagData.Genre, 255);

    obj.SetFileName("/some/file.mp3");
    obj.TagData = Fields("t", "a", "b", "1999", "c", 4);
    // Set by hand, since Fields leaves it alone and Clear should have something to reset here too.
    obj.TagData.Header = "TAG";
    obj.Clear();
    kt::ExpectSameTag(obj.TagData, TTagData{});
    EXPECT_EQ(obj.FileName, "/some/file.mp3");
}

TEST(TTagObj, AppendsOnceThenOverwritesInPlace)
{
    // A file without a tag gets the ID3v1 block alone, as it always did.
    const kt::ScopedTagWrite v1(TTagWrite::V1);
    kt::TempDir dir;
    const std::string path = dir.File("song.mp3");
    const kt::Bytes audio = AudioBytes();
    kt::WriteBytes(path, audio);

    TTagObj obj;
    obj.SetFileName(path);
    obj.TagData = Fields("Café Ω", "Artist", "", "", "", 12);
    obj.WriteToFile(false);  // a new tag takes every field, empty ones as blanks
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, kt::BlankTagBlock("Caf\xE9 ?", "Artist", "", "", "", 12)}));

    obj.TagData = Fields("Second", "", "Album", "2001", "Note", 255);
    obj.WriteToFile(true);
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, kt::BlankTagBlock("Second", "", "Album", "2001", "Note", 255)}));
}

TEST(TTagObj, LowerCaseMarkerIsNoTag)
{
    // A file without a tag gets the ID3v1 block alone, as it always did.
    const kt::ScopedTagWrite v1(TTagWrite::V1);
    kt::TempDir dir;
    const std::string path = dir.File("song.mp3");
    kt::Bytes old = kt::TagBlock("Title", "Artist", "", "", "", 0, 1);
    old[0] = 't';
    old[1] = 'a';
    old[2] = 'g';
    const kt::Bytes before = kt::Concat({AudioBytes(), old});
    kt::WriteBytes(path, before);

    for (bool allFields : {false, true}) {
        SCOPED_TRACE(allFields);
        kt::WriteBytes(path, before);
        TTagObj obj;
        obj.SetFileName(path);
        obj.TagData = Fields("", "New", "", "", "", 255);
        obj.WriteToFile(allFields);
        EXPECT_EQ(kt::ReadBytes(path), kt::Concat({before, kt::BlankTagBlock("", "New", "", "", "", 255)}));
    }
}

struct MergeCase {
    const char *Name;
    kt::Bytes Old;  // the file's tag block
    TTagData Given;
    bool AllFields;
    kt::Bytes Want;  // the block after the write
};

// GoogleTest finds this function by its name and parameter types and prints the case's name
// instead of its raw bytes.
void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.Name;
}

class TTagObjMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(TTagObjMerge, WritesTheExpectedBlockOverTheOldOne)
{
    const MergeCase &c = GetParam();
    kt::TempDir dir;
    const std::string path = dir.File("song.mp3");
    const kt::Bytes audio = AudioBytes();
    kt::WriteBytes(path, kt::Concat({audio, c.Old}));

    TTagObj obj;
    obj.SetFileName(path);
    obj.TagData = c.Given;
    obj.WriteToFile(c.AllFields);

    // Comparing the whole file also catches a changed audio byte or a second block at the end.
    EXPECT_EQ(kt::ReadBytes(path), kt::Concat({audio, c.Want}));
    // The merge works on a copy: the next file gets the same values.
    kt::ExpectSameTag(obj.TagData, c.Given);
}

// Track 0 means no track number: bytes 125 and 126 are both zero, which a reader takes as padding
// of the comment.
const kt::Bytes OldTag = kt::TagBlock("Abcd", "Old artist", "Album", "1999", "Comment", 0, 17);

// Block with an ID3v1.1 track number over the last two characters of its comment.
kt::Bytes WithTrack(kt::Bytes Block, unsigned char Track)
{
    // The comment starts at 3 + 30 + 30 + 30 + 4 = 97 and ends at 126. A zero at 125 followed by a
    // nonzero byte at 126 marks a track number; the genre at 127 is untouched. Block is a copy, so
    // the caller's block stays as it was.
    Block[125] = 0;
    Block[126] = Track;
    return Block;
}

// Exactly fills the 30-byte field. Cut to 28 characters for a track number, it keeps one of its
// three exclamation marks.
const std::string Comment30 = "A comment thirty characters!!!";

INSTANTIATE_TEST_SUITE_P(
    Modes, TTagObjMerge,
    testing::Values(
        // "Abcd" is followed by 26 zero bytes in the file and by 26 blanks after the write.
        MergeCase{"NotEmptiesOnlyArtist", OldTag, Fields("", "New", "", "", "", 255), false,
                  kt::BlankTagBlock("Abcd", "New", "Album", "1999", "Comment", 17)},
        MergeCase{"AllFieldsOnlyArtist", OldTag, Fields("", "New", "", "", "", 255), true,
                  kt::BlankTagBlock("", "New", "", "", "", 255)},
        MergeCase{"AllFieldsEveryField", OldTag, Fields("T", "A", "B", "2024", "C", 0), true,
                  kt::BlankTagBlock("T", "A", "B", "2024", "C", 0)},
        // One blank is not empty: it blanks the file's title out. A genre replaces.
        MergeCase{"NotEmptiesBlankTitleAndGenre", OldTag, Fields(" ", "", "", "", "", 3), false,
                  kt::BlankTagBlock("", "Old artist", "Album", "1999", "Comment", 3)},
        MergeCase{"NotEmptiesEveryFieldGiven", OldTag, Fields("T", "A", "B", "2024", "C", 0), false,
                  kt::BlankTagBlock("T", "A", "B", "2024", "C", 0)},
        // A track number in the file stays in both modes, whatever its value; the
        // comment then keeps 28 characters.
        MergeCase{"NotEmptiesKeepsLowTrack", kt::TagBlock("Title", "", "", "", "Comment", 7, 2),
                  Fields("", "", "", "", "", 255), false,
                  WithTrack(kt::BlankTagBlock("Title", "", "", "", "Comment", 2), 7)},
        MergeCase{"NotEmptiesKeepsHighTrack", kt::TagBlock("Title", "", "", "", "Comment", 'A', 2),
                  Fields("", "", "", "", Comment30, 255), false,
                  WithTrack(kt::BlankTagBlock("Title", "", "", "", Comment30.substr(0, 28), 2), 'A')},
        MergeCase{"AllFieldsKeepsTrack", kt::TagBlock("Title", "", "", "", "Comment", 200, 2),
                  Fields("T", "", "", "", Comment30, 255), true,
                  WithTrack(kt::BlankTagBlock("T", "", "", "", Comment30.substr(0, 28), 255), 200)},
        // A comment that fills its 30 bytes holds no track number: it stays whole.
        MergeCase{"NotEmptiesKeepsA30CharacterComment", kt::TagBlock("", "", "", "", Comment30, 0, 2),
                  Fields("New", "", "", "", "", 255), false, kt::BlankTagBlock("New", "", "", "", Comment30, 2)},
        // Windows-1252 bytes of the file survive the decoding and encoding of a merge.
        MergeCase{"NotEmptiesKeepsCp1252Bytes", kt::TagBlock("Caf\xE9 \x80\x9F", "", "", "\0\0\0\0"s, "", 0, 255),
                  Fields("", "Ærø", "", "", "", 255), false,
                  kt::BlankTagBlock("Caf\xE9 \x80\x9F", "\xC6r\xF8", "", "", "", 255)}),
    [](const testing::TestParamInfo<MergeCase> &i) { return std::string(i.param.Name); });

// The merge alone, field by field: only an empty text (and genre 255) gives way; a blank
// and genre 0 are values.
TEST(MergeNotEmpties, TakesTheFilesValueForEveryEmptyField)
{
    const TTagData file = Fields("Old title", "Old artist", "Old album", "1999", "Old comment", 17);
    struct Case {
        const char *Label;
        TTagData Given;
        TTagData Want;
    } const cases[] = {
        {"nothing given", Fields("", "", "", "", "", 255), file},
        {"every field given", Fields("T", "A", "B", "2024", "C", 3), Fields("T", "A", "B", "2024", "C", 3)},
        {"title only", Fields("T", "", "", "", "", 255),
         Fields("T", "Old artist", "Old album", "1999", "Old comment", 17)},
        {"artist and year", Fields("", "A", "", "2024", "", 255),
         Fields("Old title", "A", "Old album", "2024", "Old comment", 17)},
        {"album and comment", Fields("", "", "B", "", "C", 255),
         Fields("Old title", "Old artist", "B", "1999", "C", 17)},
        {"a blank is a value", Fields(" ", "", "", "", " ", 255),
         Fields(" ", "Old artist", "Old album", "1999", " ", 17)},
        {"genre 0 is a genre", Fields("", "", "", "", "", 0),
         Fields("Old title", "Old artist", "Old album", "1999", "Old comment", 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        kt::ExpectSameTag(MergeNotEmpties(c.Given, file), c.Want);
    }
}

// N must not exceed the size of B, or the end iterator leaves the buffer.
kt::Bytes Head(const kt::Bytes &B, std::size_t N)
{
    return kt::Bytes(B.begin(), B.begin() + static_cast<std::ptrdiff_t>(N));
}

// B must hold at least 128 bytes, or the start would lie before its beginning.
kt::Bytes Tail128(const kt::Bytes &B)
{
    return kt::Bytes(B.end() - 128, B.end());
}

TEST(TTagObj, KeepsTheTrackNumberOfAnEncodedFileInBothModes)
{
    // lame wrote an ID3v1.1 tag: title "Caf\xE9 Tone", comment "made by lame", track 7,
    // genre 8 (Jazz).
    struct Case {
        bool AllFields;
        TTagData Given;
        kt::Bytes Want;
    } const cases[] = {
        {false, Fields("", "Ünïcode Ω", "", "", "", 255),
         WithTrack(kt::BlankTagBlock("Caf\xE9 Tone",
                                     "\xDCn\xEF"
                                     "code ?",
                                     "Encoder Samples", "2024", "made by lame", 8),
                   7)},
        {true, Fields("", "Ünïcode Ω", "", "", Comment30, 255),
         WithTrack(kt::BlankTagBlock("",
                                     "\xDCn\xEF"
                                     "code ?",
                                     "", "", Comment30.substr(0, 28), 255),
                   7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.AllFields ? "all fields" : "not empties");
        kt::ScopedFileCopy copy("id3v1-mpeg1-32k-mono.mp3");
        const kt::Bytes before = kt::ReadBytes(copy.Path());
        ASSERT_EQ(before[before.size() - 2], 7);

        TTagObj obj;
        obj.SetFileName(copy.Path());
        obj.TagData = c.Given;
        obj.WriteToFile(c.AllFields);

        const kt::Bytes after = kt::ReadBytes(copy.Path());
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(Head(after, after.size() - 128), Head(before, before.size() - 128));
        EXPECT_EQ(Tail128(after), c.Want);

        // The program's own reader sees the written tag and the kept track.
        TMPEGAudio audio;
        audio.SetFileName(copy.Path());
        EXPECT_TRUE(audio.IsValid());
        EXPECT_EQ(audio.Info.Artist(), "Ünïcode ?");
        EXPECT_EQ(audio.Info.Comment(), c.AllFields ? Comment30.substr(0, 28) : "made by lame");
        EXPECT_EQ(audio.Info.Track, 7);
    }
}

TEST(TTagObj, AppendsToAnEncodedFileWithoutTag)
{
    // A file without a tag gets the ID3v1 block alone, as it always did.
    const kt::ScopedTagWrite v1(TTagWrite::V1);
    kt::ScopedFileCopy copy("cbr-mpeg1-128k-stereo.mp3");
    const kt::Bytes before = kt::ReadBytes(copy.Path());

    TTagObj obj;
    obj.SetFileName(copy.Path());
    obj.TagData = Fields("Tone", "Kelvane", "", "1999", "", 255);
    obj.WriteToFile(true);

    EXPECT_EQ(kt::ReadBytes(copy.Path()),
              kt::Concat({before, kt::BlankTagBlock("Tone", "Kelvane", "", "1999", "", 255)}));
    TMPEGAudio audio;
    audio.SetFileName(copy.Path());
    EXPECT_TRUE(audio.IsValid());
    EXPECT_EQ(audio.Info.Title(), "Tone");
    EXPECT_EQ(audio.Info.Artist(), "Kelvane");
    EXPECT_EQ(audio.Info.Year, "1999");
    EXPECT_EQ(audio.Info.Genre, 255);
}

TEST(TTagObj, RaisesTheMessageAndLeavesTheFileAlone)
{
    kt::TempDir dir;
    kt::WriteBytes(dir.File("empty.mp3"), {});
    // With 100 bytes the file is too short to hold a 128-byte block, so reading its tail fails
    // before anything is written.
    const kt::Bytes shortFile(100, 0x41);
    kt::WriteBytes(dir.File("short.mp3"), shortFile);
    // A folder of that name gives the same message as a missing file.
    std::filesystem::create_directory(dir.File("folder.mp3"));

    struct Case {
        std::string Name;
        std::string Message;
        // True when there is a regular file whose content can be compared after the failure.
        bool Exists;
        kt::Bytes Content;
    } cases[] = {
        {"", "Filename must be specified", false, {}},
        {dir.File("missing.mp3"), "File doesn't exist: " + dir.File("missing.mp3"), false, {}},
        {dir.File("folder.mp3"), "File doesn't exist: " + dir.File("folder.mp3"), false, {}},
        {dir.File("empty.mp3"), "The file is empty", true, {}},
        {dir.File("short.mp3"), "Stream read error", true, shortFile},
    };
    for (const auto &c : cases) {
        for (bool allFields : {false, true}) {
            SCOPED_TRACE(c.Name + (allFields ? " all fields" : " not empties"));
            TTagObj obj;
            obj.SetFileName(c.Name);
            obj.TagData = Fields("Title", "Artist", "", "", "", 1);
            // A write that raises nothing gives an empty string here, which matches none of the
            // messages.
            EXPECT_EQ(WriteError(obj, allFields), c.Message);
            if (c.Exists) {
                EXPECT_EQ(kt::ReadBytes(c.Name), c.Content);
            }
        }
    }
    // The failed writes must not have created the file either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.mp3")));
}

// A copy of a program that is running cannot be opened for writing, not even by root.
class TBusyExecutable {
public:
    explicit TBusyExecutable(const std::string &Path)
    {
        std::filesystem::copy_file("/bin/sleep", Path);
        // The argument array takes pointers to writable characters, so the arguments live in
        // strings and not in literals. The 60 seconds bound the child's life should the destructor
        // never run.
        std::string arg0 = Path, arg1 = "60";
        char *argv[] = {arg0.data(), arg1.data(), nullptr};
        // posix_spawn returns its error number and may leave the process id undefined on failure,
        // so the id is set back to -1.
        if (posix_spawn(&m_Pid, Path.c_str(), nullptr, nullptr, argv, environ) != 0)
            m_Pid = -1;
    }
    ~TBusyExecutable()
    {
        // The test matters: kill with -1 would signal every process this user may signal.
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            // Waiting collects the child, so that no zombie stays behind and its file is free
            // again.
            waitpid(m_Pid, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same process id twice, by which time the id could belong
    // to another process.
    TBusyExecutable(const TBusyExecutable &) = delete;
    TBusyExecutable &operator=(const TBusyExecutable &) = delete;
    // Tells that the spawn succeeded, not that the child is still alive.
    bool Running() const { return m_Pid > 0; }

private:
    pid_t m_Pid = -1;
};

TEST(TTagObj, FailedOpenGivesItsOwnMessage)
{
    kt::TempDir dir;
    const std::string path = dir.File("busy.mp3");
    // Declared after dir, so the child is ended before the folder goes.
    TBusyExecutable busy(path);
    ASSERT_TRUE(busy.Running());
    const kt::Bytes before = kt::ReadBytes(path);
    // The program has been started once it holds its image, so wait for the refusal.
    bool refused = false;
    // At most 100 tries with pauses of 20 ms, about 2 seconds in all.
    for (int i = 0; i < 100 && !refused; ++i) {
        // Without O_CREAT or O_TRUNC the trial open cannot change the file, whose bytes are
        // compared at the end.
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        refused = fd < 0;
        if (fd >= 0) {
            ::close(fd);
            usleep(20000);
        }
    }
    if (!refused)
        GTEST_SKIP() << "this system lets a running program's file be opened for writing";

    TTagObj obj;
    obj.SetFileName(path);
    EXPECT_EQ(WriteError(obj, true), "Unable to open file: " + path);
    EXPECT_EQ(kt::ReadBytes(path), before);
}

TEST(TTagObj, FailedAppendLeavesNoHalfBlock)
{
    // A file without a tag gets the ID3v1 block alone, as it always did.
    const kt::ScopedTagWrite v1(TTagWrite::V1);
    kt::TempDir dir;
    const std::string path = dir.File("song.mp3");
    const kt::Bytes audio = AudioBytes();
    // Room for 50 of the 128 bytes (a short write), and for none (a failed write).
    for (rlim_t room : {50, 0}) {
        SCOPED_TRACE(room);
        kt::WriteBytes(path, audio);
        TTagObj obj;
        obj.SetFileName(path);
        obj.TagData = Fields("Title", "Artist", "", "", "", 1);
        {
            kt::FileSizeLimit cap(audio.size() + room);
            ASSERT_TRUE(cap.Set());
            try {
                obj.WriteToFile(true);
                ADD_FAILURE() << "no error raised";
            } catch (const EInOutError &e) {
                // The cause is the limit, found by going on after the short write.
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(SysErrorMessage(EFBIG)), std::string::npos) << e.what();
                EXPECT_EQ(e.ErrorCode, EFBIG);
                EXPECT_EQ(std::string(e.what()), "Unable to write " + path + ": " + SysErrorMessage(EFBIG));
            }
        }
        EXPECT_EQ(kt::ReadBytes(path), audio);
    }
}

}  // namespace
