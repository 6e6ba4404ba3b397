/*
 * Checks how TMPEGAudio reads a sound file: the search for the first pair of frame headers, the
 * fields taken from them, the ID3v1 tag, the duration, and the title shown when something is
 * missing. The tests mostly build a file byte by byte from header words, write it to a temporary
 * folder and hand its path to SetFileName. The whole reading happens inside that call, so the
 * public fields can be compared right after it. The pump hook, the TZ variable and the current
 * folder belong to the whole process: a change must be made before the reading it is meant to
 * affect, and it can reach later tests.
 */
#include "model/MPEGAudio.h"

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/MessagePump.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Fields left out of F keep the defaults of kt::HeaderFields, so Word({}) is the 128 kbit/s stereo
// header and a test names just what differs from it.
std::uint32_t Word(const kt::HeaderFields &F)
{
    return kt::HeaderWord(F);
}

// MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo: 417 bytes, 418 with padding.
const std::uint32_t kMpeg1 = Word({});
// 144 × 128,000 ÷ 44,100 is 417.96, which is rounded down to 417; the padding bit adds one byte
// for layer III.
const std::uint32_t kMpeg1Padded = Word({.Padding = true});
// MPEG-1 layer III, 320 kbit/s, 44100 Hz: 1044 bytes.
const std::uint32_t kMpeg1Long = Word({.BitRateIndex = 14});
// MPEG 2.5 layer III, 8 kbit/s, 8000 Hz, mono: 72 bytes.
const std::uint32_t kMpeg25Short = Word({.VersionBits = 0, .BitRateIndex = 1, .SampleIndex = 2, .Mode = 3});

// The default byte, a blank, can never be taken for the 0xFF that starts a frame header, so filler
// adds no candidates to the search.
kt::Bytes Filler(std::size_t Count, unsigned char Byte = 0x20)
{
    return kt::Bytes(Count, Byte);
}

void PutText(kt::Bytes &B, std::size_t At, const std::string &Text)
{
    // Copies the characters without a closing NUL, so the bytes after the text keep what they
    // held. at() throws when the text would run past the end, so B must already have its full
    // size.
    for (std::size_t i = 0; i < Text.size(); ++i)
        B.at(At + i) = static_cast<unsigned char>(Text[i]);
}

void PutWord(kt::Bytes &B, std::size_t At, std::uint32_t W)
{
    // Most significant byte first, as in the file formats: the shifts are 24, 16, 8 and 0, so
    // 10,000 (0x2710) is stored as 00 00 27 10.
    for (int i = 0; i < 4; ++i)
        B.at(At + i) = static_cast<unsigned char>(W >> (24 - 8 * i));
}

// Reads a path as it stands and creates nothing, so it also serves for files that are missing,
// locked or made elsewhere.
TMPEGAudio Analyse(const std::string &Path)
{
    TMPEGAudio a;
    a.SetFileName(Path);
    return a;
}

// Writes the data before reading it. Loops pass the same name for every case, and the new contents
// then take the place of the last ones.
TMPEGAudio Analyse(const kt::TempDir &Dir, const std::string &Name, const kt::Bytes &Data)
{
    kt::WriteBytes(Dir.File(Name), Data);
    return Analyse(Dir.File(Name));
}

// The defaults that ResetInfo leaves in the tag fields.
void ExpectNoTagFields(const TMPEGAudio &A)
{
    // The title is left out on purpose. Without a tag it may be "[notag]", the file's own name or
    // a "[not found: ...]" text, depending on how far the reading came, so callers check it
    // themselves.
    EXPECT_EQ(A.Info.Header, "BAD");
    EXPECT_EQ(A.Info.Artist(), "[notag]");
    EXPECT_EQ(A.Info.Album(), "[notag]");
    EXPECT_EQ(A.Info.Comment(), "[notag]");
    // Four blanks mean that no tag was read; a tag whose year is empty gives four NULs instead, as
    // TagFields shows.
    EXPECT_EQ(A.Info.Year, "    ");
    EXPECT_EQ(A.Info.Genre, 255);
    EXPECT_EQ(A.Info.Track, 0);
    EXPECT_EQ(A.GetGenreText(), "Unknown");
}

// FileLength and FirstValidHeader are not checked here, because a file that was searched in vain
// still records them.
void ExpectNoHeaderFields(const TMPEGAudio &A)
{
    EXPECT_FALSE(A.IsValid());
    EXPECT_EQ(A.Info.Version, 0);
    EXPECT_EQ(A.Info.Layer, 0);
    EXPECT_EQ(A.Info.BitRate, 0);
    EXPECT_EQ(A.Info.SampleRate, 0);
    EXPECT_EQ(A.Info.FrameLength, 0);
    EXPECT_EQ(A.Info.Duration, 0);
}

// What a file shows that could not be opened or was too short to be examined.
void ExpectNeverExamined(const TMPEGAudio &A)
{
    EXPECT_EQ(A.Info.FileLength, 0);
    EXPECT_EQ(A.Info.FileDate, 0);
    EXPECT_EQ(A.FileDateTime, 0);
    // A file searched in vain shows FileLength + 1 here instead. Zero is also the position of a
    // frame pair at the very start, so it tells nothing without IsValid.
    EXPECT_EQ(A.FirstValidHeader, 0);
}

// Counts PumpMessages calls while it lives.
class PumpCounter {
public:
    // The old hook is fetched in the initializer list, before the body installs the new one; the
    // other way round the destructor would put Count back for good.
    PumpCounter() : m_Old(GetPumpMessagesHook())
    {
        s_Count = 0;
        SetPumpMessagesHook(&Count);
    }
    ~PumpCounter() { SetPumpMessagesHook(m_Old); }
    int Calls() const { return s_Count; }

private:
    static void Count() { ++s_Count; }
    // Static because the hook is a plain function that gets no object. Two counters alive at once
    // would share this number, and the constructor of the second would set it to 0.
    static inline int s_Count = 0;
    TPumpMessagesHook m_Old;
};

// Linux lists the open descriptors of the process under /proc/self/fd. The iterator's own
// descriptor is counted too, which does no harm as long as two results are compared with each
// other and not with a fixed number.
int OpenFileCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// ---------------------------------------------------------------------------------------
// DecodeHeader and CalcFrameLength

TEST(GetGenreText, NamesAndUnknownCodes)
{
    struct Case {
        int Genre;
        const char *Text;
    };
    // 79 is the last code with a name and 80 the first without, so this pair fixes the end of the
    // list. 255 is also the default of a file without a tag.
    const Case cases[] = {{0, "Blues"},     {7, "Hip-Hop"},      {29, "Jazz+Funk"},   {40, "AlternRock"},
                          {62, "Pop/Funk"}, {67, "Psychadelic"}, {78, "Rock & Roll"}, {79, "Hard Rock"},
                          {80, "Unknown"},  {254, "Unknown"},    {255, "Unknown"}};
    for (const auto &c : cases) {
        TMPEGAudio a;
        a.Info.Genre = static_cast<std::uint8_t>(c.Genre);
        EXPECT_EQ(a.GetGenreText(), c.Text) << "genre " << c.Genre;
    }
}

// ---------------------------------------------------------------------------------------
// ReadInfo on synthetic files

class ReadInfoTest : public testing::Test {
protected:
    // This member hides the free functions of the same name inside the fixture, so tests that must
    // not write a file call ::Analyse with a full path.
    TMPEGAudio Analyse(const std::string &Name, const kt::Bytes &Data) { return ::Analyse(m_Dir, Name, Data); }
    // GoogleTest builds a new fixture for each test, so files made by one test are not seen by
    // another, while the cases of one loop share the folder.
    kt::TempDir m_Dir;
};

TEST_F(ReadInfoTest, SearchForTheFirstFramePair)
{
    constexpr std::int64_t kNone = -1;  // FirstValidHeader = FileLength + 1
    struct Case {
        const char *Name;
        kt::Bytes Data;
        std::int64_t FirstValidHeader;
    };
    // A header at 10 that looks valid, FF FB 90 FF, whose last byte starts the real frame.
    kt::Bytes falseStart = Filler(10);
    // The false header at 10 claims 417 bytes, so its successor is looked for at 427, inside the
    // first real frame, where there is none. The search must go back to 11 to find the real frame
    // at 13; going on at 14 would miss it.
    falseStart.insert(falseStart.end(), {0xFF, 0xFB, 0x90});
    // A 1044-byte frame starting at 10 cannot fit in this file; the 72-byte frames that
    // begin in its header's last byte would.
    kt::Bytes nearEnd = Filler(10);
    // The header at 10 claims 1044 bytes, but the file has 13 + 4 × 72 = 301, so no successor can
    // be read. The search goes on at 14, one byte past the frame at 13, and the first pair it
    // meets is the one at 85 and 157.
    nearEnd.insert(nearEnd.end(), {0xFF, 0xFB, 0xE0});
    // A header at 100 with room for a successor, which is not a header.
    const kt::Bytes lone = kt::Concat({Filler(100), kt::Frames(kMpeg1, 417, 1), Filler(100, 0)});
    const Case cases[] = {
        {"frame pair at 0", kt::Frames(kMpeg1, 417, 3), 0},
        {"bytes before the first frame", kt::Concat({Filler(1000), kt::Frames(kMpeg1, 417, 3)}), 1000},
        {"successor not valid: search goes on at H + 1", kt::Concat({falseStart, kt::Frames(kMpeg1, 417, 3)}), 13},
        {"successor past the end: search goes on at H + 4", kt::Concat({nearEnd, kt::Frames(kMpeg25Short, 72, 4)}), 85},
        {"only header has no room for its successor", kt::Concat({Filler(100), kt::Frames(kMpeg1, 10, 1)}), kNone},
        {"rejected candidate and nothing after it", lone, kNone},
        {"no sync byte", Filler(1000), kNone},
        {"all bits set", Filler(1000, 0xFF), kNone},
        {"six bytes", Filler(6), kNone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TMPEGAudio a = Analyse("search.mp3", c.Data);
        const auto size = static_cast<std::int64_t>(c.Data.size());
        EXPECT_EQ(a.Info.FileLength, size);
        EXPECT_NE(a.Info.FileDate, 0);
        EXPECT_NE(a.FileDateTime, 0);
        EXPECT_EQ(a.Info.FileName(), m_Dir.File("search.mp3"));
        if (c.FirstValidHeader == kNone) {
            // One past the file size can't be a position in the file, so it marks a search that
            // found nothing.
            EXPECT_EQ(a.FirstValidHeader, size + 1);
            ExpectNoHeaderFields(a);
            ExpectNoTagFields(a);
            EXPECT_EQ(a.Info.Title(), "[notag]");
        } else {
            EXPECT_EQ(a.FirstValidHeader, c.FirstValidHeader);
            EXPECT_TRUE(a.IsValid());
            // Once a frame pair is found, the file name stands in for the missing title; without a
            // pair the title stays "[notag]".
            EXPECT_EQ(a.Info.Title(), "search.mp3");
        }
    }
}

TEST_F(ReadInfoTest, FieldsAreThoseOfTheSecondHeader)
{
    // Version, layer, bit rate, sample rate, mode and padding all differ from those of the first
    // frame, so a value taken from the wrong header shows up at once.
    const std::uint32_t second = Word({.VersionBits = 2,
                                       .LayerBits = 2,
                                       .Protected = true,
                                       .BitRateIndex = 14,
                                       .SampleIndex = 1,
                                       .Padding = true,
                                       .Mode = 2,
                                       .Copyright = true,
                                       .Original = true});
    kt::Bytes data = kt::Frames(kMpeg1, 417, 1);
    // 144 × 160,000 ÷ 24,000 is 960, and the padding makes it 961. The header sits at 417, just
    // where the first frame says its successor begins.
    kt::AppendFrame(data, second, 961);
    data.resize(40'000);
    const TMPEGAudio a = Analyse("pair.mp3", data);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.FirstValidHeader, 0);
    EXPECT_EQ(a.Info.Version, 2);
    EXPECT_EQ(a.Info.Layer, 2);
    EXPECT_EQ(a.Info.BitRate, 160);
    EXPECT_EQ(a.Info.SampleRate, 24000);
    EXPECT_EQ(a.Info.Mode, 2);
    EXPECT_EQ(a.Info.Padding, 1);
    EXPECT_EQ(a.Info.FrameLength, 961);
    EXPECT_EQ(a.Info.Duration, 2);  // 40,000 × 8 ÷ 160,000
    EXPECT_EQ(a.GetErrorProtText("Yes", "No"), "Yes");
    EXPECT_EQ(a.GetCopyrightText("Yes", "No"), "Yes");
    EXPECT_EQ(a.GetOriginalText("Yes", "No"), "Yes");
    EXPECT_EQ(a.GetModeText(), "Dual-Channel");
    EXPECT_EQ(a.GetLayerText(), "II");
    EXPECT_EQ(a.GetValidText("*", " "), "*");
}

TEST_F(ReadInfoTest, FramesFromTheStartWithoutTag)
{
    kt::Bytes data = kt::Frames(kMpeg1, 417, 1);
    // The padded frame comes second because the reported fields are those of the second header:
    // hence a length of 418 although nearly all frames have 417.
    kt::AppendFrame(data, kMpeg1Padded, 418);
    const kt::Bytes rest = kt::Frames(kMpeg1, 417, 118);
    data.insert(data.end(), rest.begin(), rest.end());
    const TMPEGAudio a = Analyse("frames.mp3", data);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.FirstValidHeader, 0);
    EXPECT_EQ(a.Info.FrameLength, 418);
    EXPECT_EQ(a.Info.Padding, 1);
    // 417 + 418 + 118 × 417 is 50,041 bytes, which gives 3.1 and is cut to 3 seconds.
    EXPECT_EQ(a.Info.Duration, 50'041 * 8 / 128'000);
    EXPECT_EQ(a.Info.Title(), "frames.mp3");
    ExpectNoTagFields(a);
}

TEST_F(ReadInfoTest, TitleOfAFileWithoutTagIsItsNameCutTo30Characters)
{
    struct Case {
        std::string Name;
        std::string Title;
    };
    // Each ü takes two bytes in UTF-8, so this name has 32 characters but 60 bytes. The cut after
    // 30 characters keeps all 28 umlauts and ".m"; a cut after 30 bytes would keep only 15 of
    // them.
    const std::string umlauts = kt::Repeat("\xC3\xBC", 28);  // ü
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz0123456789.mp3", "abcdefghijklmnopqrstuvwxyz0123"},
        {umlauts + ".mp3", umlauts + ".m"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TMPEGAudio a = Analyse(c.Name, kt::Frames(kMpeg1, 417, 2));
        EXPECT_TRUE(a.IsValid());
        EXPECT_EQ(a.Info.Title(), c.Title);
        EXPECT_EQ(a.Info.FileName(), m_Dir.File(c.Name));
    }
}

TEST_F(ReadInfoTest, TagIsLookedForOnlyInFilesOfMoreThan128Bytes)
{
    struct Case {
        std::size_t Size;
        const char *Title;
    };
    // 76 bytes is the least that holds a pair of these frames: 72 for the first and 4 for the
    // second header. At 128 bytes the title is still the default; from 129 on the tag is looked
    // for, and when none is found the file name is used.
    const Case cases[] = {{76, "[notag]"}, {128, "[notag]"}, {129, "small.mp3"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Size << " bytes");
        kt::Bytes data = kt::Frames(kMpeg25Short, 72, 2);
        data.resize(c.Size);
        const TMPEGAudio a = Analyse("small.mp3", data);
        EXPECT_TRUE(a.IsValid());
        EXPECT_EQ(a.Info.Title(), c.Title);
        ExpectNoTagFields(a);
    }
}

TEST_F(ReadInfoTest, ShortAndTagOnlyFiles)
{
    struct Case {
        const char *Name;
        kt::Bytes Data;
        bool Examined;  // got past the size check: FileLength and FileDate recorded
    };
    // Begins with a good header but is one byte below the smallest size that is examined; the
    // six-byte file of the search test is let through.
    kt::Bytes header5 = kt::Frames(kMpeg1, 5, 1);
    const Case cases[] = {
        {"empty", {}, false},
        {"five bytes", header5, false},
        {"a tag block and nothing else", kt::TagBlock("Title", "Artist", "Album", "2001", "", 3, 17), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The tag block holds good texts, yet they must not appear: without a frame pair the tag
        // fields keep their defaults.
        const TMPEGAudio a = Analyse("short.mp3", c.Data);
        EXPECT_EQ(a.Info.FileName(), m_Dir.File("short.mp3"));
        ExpectNoHeaderFields(a);
        ExpectNoTagFields(a);
        EXPECT_EQ(a.Info.Title(), "[notag]");
        if (c.Examined) {
            EXPECT_EQ(a.Info.FileLength, static_cast<std::int64_t>(c.Data.size()));
            EXPECT_NE(a.Info.FileDate, 0);
            EXPECT_EQ(a.FirstValidHeader, a.Info.FileLength + 1);
        } else {
            ExpectNeverExamined(a);
        }
    }
}

TEST_F(ReadInfoTest, MissingFileGetsANotFoundTitle)
{
    const std::string accents = kt::Repeat("\xC3\xA9", 21);  // é
    // The title has room for 30 characters. "[not found: " takes 12, which leaves 18 of the 21
    // accented letters, counted as characters although each is two bytes long.
    const std::string accentsTitle = "[not found: " + kt::Repeat("\xC3\xA9", 18);
    struct Case {
        std::string Name;
        std::string Title;
    };
    const Case cases[] = {
        {"nothere.mp3", "[not found: nothere.mp3]"},
        // 25 characters: the title is cut to 30, the closing bracket is lost
        {"0123456789abcdefghijk.mp3", "[not found: 0123456789abcdefgh"},
        {accents + ".mp3", accentsTitle},
        {"folder.mp3", "[not found: folder.mp3]"},
    };
    // A folder does exist under this name, but it is reported just like a name that is not there.
    fs::create_directory(m_Dir.File("folder.mp3"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture's own Analyse would write the file first, and then nothing would be missing.
        const TMPEGAudio a = ::Analyse(m_Dir.File(c.Name));
        EXPECT_EQ(a.Info.Title(), c.Title);
        EXPECT_EQ(a.Info.FileName(), m_Dir.File(c.Name));
        ExpectNoHeaderFields(a);
        ExpectNoTagFields(a);
        ExpectNeverExamined(a);
    }
}

TEST_F(ReadInfoTest, RelativeNameBecomesTheFullPath)
{
    kt::WriteBytes(m_Dir.File("rel.mp3"), kt::Frames(kMpeg1, 417, 2));
    fs::create_directory(m_Dir.File("sub"));
    const fs::path old = fs::current_path();
    fs::current_path(m_Dir.Path());
    // Asked from the system after the change, not taken from m_Dir, because the temporary path may
    // lead through a symbolic link and the current folder is given back resolved.
    const std::string cwd = fs::current_path().string();
    TMPEGAudio plain;
    TMPEGAudio dotted;
    TMPEGAudio missing;
    plain.SetFileName("rel.mp3");
    dotted.SetFileName("./sub/../rel.mp3");
    missing.SetFileName("sub/gone.mp3");
    // Goes back before the checks, so relative names in later tests are not affected. The three
    // objects have done their reading by now and show what they stored.
    fs::current_path(old);
    EXPECT_EQ(plain.Info.FileName(), cwd + "/rel.mp3");
    EXPECT_TRUE(plain.IsValid());
    EXPECT_EQ(dotted.Info.FileName(), cwd + "/rel.mp3");
    EXPECT_TRUE(dotted.IsValid());
    EXPECT_EQ(missing.Info.FileName(), cwd + "/sub/gone.mp3");
    // The title names just the last part of the path, while FileName keeps the whole of it.
    EXPECT_EQ(missing.Info.Title(), "[not found: gone.mp3]");
}

// Analysed as an ordinary user, whom the file's mode keeps out.
TEST_F(ReadInfoTest, UnreadableFileKeepsTheDefaults)
{
    kt::WriteBytes(m_Dir.File("locked.mp3"), kt::Frames(kMpeg1, 417, 2));
    fs::permissions(m_Dir.File("locked.mp3"), fs::perms::none);
    // The other user has to get through the temporary folder to reach the file, so that it is the
    // file's own mode that stops the reading.
    kt::OpenToOthers(m_Dir.Path());
    // Root may read a file whatever its mode says, so under root this check would find a good
    // audio file unless it ran as someone else.
    const int failed = kt::AsOrdinaryUser([&] {
        const TMPEGAudio a = ::Analyse(m_Dir.File("locked.mp3"));
        ExpectNoHeaderFields(a);
        ExpectNoTagFields(a);
        // Not a "[not found: ...]" title: the file is there and merely can't be opened.
        EXPECT_EQ(a.Info.Title(), "[notag]");
        EXPECT_EQ(a.Info.FileLength, 0);
        EXPECT_EQ(a.Info.FileDate, 0);
        // Turns a failed expectation into a result the outer check can see: 0 for success, 1 for a
        // failure, as against -1 when the check could not run.
        return HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(failed, 0) << "-1: the check could not run as nobody";
}

TEST_F(ReadInfoTest, AnalysingAgainStartsFromTheDefaults)
{
    kt::Bytes tagged = kt::Frames(kMpeg1, 417, 2);
    const kt::Bytes tag = kt::TagBlock("Song", "Band", "Record", "1999", "Fine", 4, 17);
    tagged.insert(tagged.end(), tag.begin(), tag.end());
    kt::WriteBytes(m_Dir.File("tagged.mp3"), tagged);
    kt::WriteBytes(m_Dir.File("junk.mp3"), Filler(500));

    TMPEGAudio a;
    a.SetMacro("%T,T%");
    a.SetFileName(m_Dir.File("tagged.mp3"));
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.MacroResult(), "Song");

    a.SetFileName(m_Dir.File("junk.mp3"));
    // 500 bytes of filler without a frame, hence 500 + 1.
    EXPECT_EQ(a.FirstValidHeader, 501);
    ExpectNoHeaderFields(a);
    ExpectNoTagFields(a);
    // The macro belongs to the object and outlives a new reading; its result is worked out again
    // from the new title.
    EXPECT_EQ(a.MacroText(), "%T,T%");
    EXPECT_EQ(a.MacroResult(), "[notag]");

    // Fills the fields once more, so that the missing file after it has something to clear.
    a.SetFileName(m_Dir.File("tagged.mp3"));
    a.SetFileName(m_Dir.File("gone.mp3"));
    EXPECT_EQ(a.FirstValidHeader, 0);
    EXPECT_EQ(a.FileDateTime, 0);
    EXPECT_EQ(a.Info.FileLength, 0);
    ExpectNoTagFields(a);
    EXPECT_EQ(a.MacroResult(), "[not found: gone.mp3]");
}

// The list marks the rows of entries without audio; each tells why.
TEST_F(ReadInfoTest, WhatTheReadingFoundAtTheName)
{
    struct Case {
        const char *Name;
        std::function<void(const std::string &)> Make;
        bool Missing, Unreadable, NotAudio;
    };
    // A folder counts as missing and an empty file as not audio. The locked file depends on who
    // runs the test: root can read it in spite of its mode and then finds audio, so none of the
    // three marks is set.
    const Case cases[] = {
        {"audio.mp3", [](const std::string &N) { kt::WriteBytes(N, kt::Frames(kMpeg1, 417, 2)); }, false, false, false},
        {"text.mp3", [](const std::string &N) { kt::WriteBytes(N, Filler(500)); }, false, false, true},
        {"empty.mp3", [](const std::string &N) { kt::WriteBytes(N, {}); }, false, false, true},
        {"gone.mp3", [](const std::string &) {}, true, false, false},
        {"folder.mp3", [](const std::string &N) { fs::create_directory(N); }, true, false, false},
        {"locked.mp3",
         [](const std::string &N) {
             kt::WriteBytes(N, kt::Frames(kMpeg1, 417, 2));
             fs::permissions(N, fs::perms::none);
         },
         false, geteuid() != 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make(m_Dir.File(c.Name));
        const TMPEGAudio a = ::Analyse(m_Dir.File(c.Name));
        EXPECT_EQ(a.IsMissing(), c.Missing);
        EXPECT_EQ(a.IsUnreadable(), c.Unreadable);
        EXPECT_EQ(a.IsNotAudio(), c.NotAudio);
    }
    // An entry never read is none of them, and a new reading forgets the last one.
    TMPEGAudio fresh;
    EXPECT_FALSE(fresh.IsMissing() || fresh.IsUnreadable() || fresh.IsNotAudio());
    fresh.SetFileName(m_Dir.File("gone.mp3"));
    EXPECT_TRUE(fresh.IsMissing());
    fresh.SetFileName(m_Dir.File("audio.mp3"));
    // The first case of the loop left audio.mp3 in the folder. Reading it must clear the mark set
    // by gone.mp3.
    EXPECT_FALSE(fresh.IsMissing() || fresh.IsNotAudio());
}

// ---------------------------------------------------------------------------------------
// The ID3v1 tag

TEST_F(ReadInfoTest, TagFields)
{
    struct Case {
        const char *Name;
        kt::Bytes Tag;
        std::string Header, Title, Artist, Album, Year, Comment;
        int Track, Genre;
    };
    kt::Bytes blanks = kt::TagBlock("", "", "", "1999", "", 0, 12);
    // Bytes 3 to 92 are the title, artist and album, 30 bytes each, starting at 3, 33 and 63.
    // Filling them with blanks first gives the two texts written below blanks instead of NULs
    // behind them, and leaves an album of nothing but blanks, which must come out empty.
    for (std::size_t i = 3; i < 93; ++i)
        blanks[i] = ' ';
    PutText(blanks, 3, "  Lead");
    PutText(blanks, 33, "Artist  ");
    // The year is compared unchanged, so four NULs stay four NULs. A comment of 30 characters
    // reaches into the last byte, which is read as the track as well: '3' is 51. Byte 0x81 has no
    // character in Windows-1252 and becomes U+0081, while 0x80 becomes the euro sign. The text
    // with a NUL inside needs its length, or the string would end there.
    const Case cases[] = {
        {"ID3v1.1 with a track", kt::TagBlock("Song", "Band", "Record", "1999", "Fine", 7, 17), "TAG", "Song", "Band",
         "Record", "1999", "Fine", 7, 17},
        {"ID3v1.0 comment of 30 characters: its last one is the track",
         kt::TagBlock("Song", "Band", "Record", "1999", "abcdefghijklmnopqrstuvwxyz0123", 0, 0), "TAG", "Song", "Band",
         "Record", "1999", "abcdefghijklmnopqrstuvwxyz0123", '3', 0},
        {"trailing blanks dropped, leading ones kept", blanks, "TAG", "  Lead", "Artist", "", "1999", "", 0, 12},
        {"field ends at its first NUL", kt::TagBlock(std::string("AB\0CD", 5), "", "", "2000", "", 0, 1), "TAG", "AB",
         "", "", "2000", "", 0, 1},
        {"year of NULs", kt::TagBlock("Song", "", "", "", "", 0, 80), "TAG", "Song", "", "", std::string(4, '\0'), "",
         0, 80},
        {"Windows-1252 bytes", kt::TagBlock("Caf\xE9", "\x81", "\x80 \x9F", "1999", "", 0, 254), "TAG", "Caf\xC3\xA9",
         "\xC2\x81", "\xE2\x82\xAC \xC5\xB8", "1999", "", 0, 254},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // An ID3v1 tag is the last 128 bytes of a file, so it has to come after the frames.
        const TMPEGAudio a = Analyse("tagged.mp3", kt::Concat({kt::Frames(kMpeg1, 417, 2), c.Tag}));
        ASSERT_TRUE(a.IsValid());
        EXPECT_EQ(a.Info.Header, c.Header);
        EXPECT_EQ(a.Info.Title(), c.Title);
        EXPECT_EQ(a.Info.Artist(), c.Artist);
        EXPECT_EQ(a.Info.Album(), c.Album);
        EXPECT_EQ(a.Info.Year, c.Year);
        EXPECT_EQ(a.Info.Comment(), c.Comment);
        EXPECT_EQ(a.Info.Track, c.Track);
        EXPECT_EQ(a.Info.Genre, c.Genre);
    }
}

TEST_F(ReadInfoTest, ThirtyWindows1252BytesAreThirtyCharacters)
{
    // Each byte E9 becomes the two bytes C3 A9, so the texts are 60 bytes long and must not be cut
    // at 30.
    const std::string e9(30, '\xE9');
    const std::string e = kt::Repeat("\xC3\xA9", 30);
    const TMPEGAudio a =
        Analyse("tagged.mp3", kt::Concat({kt::Frames(kMpeg1, 417, 2), kt::TagBlock(e9, e9, e9, "", e9, 0, 0)}));
    EXPECT_EQ(a.Info.Title(), e);
    EXPECT_EQ(a.Info.Artist(), e);
    EXPECT_EQ(a.Info.Album(), e);
    EXPECT_EQ(a.Info.Comment(), e);
    // The last byte of the comment doubles as the track, and it must be read as unsigned: 233, not
    // a negative number.
    EXPECT_EQ(a.Info.Track, 0xE9);
}

TEST_F(ReadInfoTest, MarkerIsCaseSensitive)
{
    kt::Bytes tag = kt::TagBlock("Song", "Band", "Record", "1999", "Fine", 7, 17);
    // Overwrites just the three marker bytes; the rest is still a well-formed tag, so the marker
    // alone decides.
    PutText(tag, 0, "tag");
    const TMPEGAudio a = Analyse("lower.mp3", kt::Concat({kt::Frames(kMpeg1, 417, 2), tag}));
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.Info.Title(), "lower.mp3");
    ExpectNoTagFields(a);
}

// ---------------------------------------------------------------------------------------
// File attributes on this system

TEST_F(ReadInfoTest, ChangeStampAtOrBeforeTheEpochStillCounts)
{
    // FileDateTime is in local time; with UTC as the zone the expected value can be worked out
    // from t alone.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t stamps[] = {0, -86'400, 1'700'000'000};
    for (const std::time_t t : stamps) {
        SCOPED_TRACE(testing::Message() << "mtime " << t);
        const std::string path = m_Dir.File("dated.mp3");
        kt::WriteBytes(path, kt::Frames(kMpeg1, 417, 2));
        // The first entry is the access time and the second the modification time. They are set
        // after the file is written, since writing would set the modification time anew.
        const timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        const TMPEGAudio a = ::Analyse(path);
        EXPECT_TRUE(a.IsValid());
        // Zero means that no date was read, so a file stamped exactly at the epoch needs an
        // encoded date other than 0.
        EXPECT_NE(a.Info.FileDate, 0);
        EXPECT_EQ(a.Info.FileDate, EncodeFileDate(t));
        EXPECT_EQ(FileDateToUnix(a.Info.FileDate), t);
        EXPECT_NEAR(a.FileDateTime, 25'569.0 + static_cast<double>(t) / 86'400.0, 1e-6);
    }
}

// The local date and time of a file's date as localtime_r gives them, for a table of
// dates taken twice each: the second look at a quarter of an hour is the one that may keep
// its offset.
TEST(FileDateTime, FollowsAChangeOfOffsetWithinAQuarterHourAndAChangeOfZone)
{
    // Adds the zone's offset in seconds, then splits the sum into whole days and the rest of a
    // day. The results are compared for exact equality, so another order of these additions could
    // differ in the last bit and fail the test.
    auto truth = [](std::time_t t) {
        struct tm tm {};
        localtime_r(&t, &tm);
        const std::int64_t local = static_cast<std::int64_t>(t) + tm.tm_gmtoff;
        return 25'569.0 + static_cast<double>(local / 86'400) + static_cast<double>(local % 86'400) / 86'400.0;
    };
    // Summer time from the second Sunday of March at 2:07 standard time (UTC-3), which is
    // 2021-03-14 05:07 UTC: a change of offset inside the quarter from 05:00 to 05:15.
    setenv("TZ", "KVA3KVS,M3.2.0/2:07,M11.1.0/2", 1);
    // localtime_r need not look at TZ again by itself, so tzset has to follow each change of the
    // variable.
    tzset();
    const std::time_t change = 1'615'698'420;
    // The first four dates lie in one quarter of an hour but on both sides of the change, and the
    // order crosses it forwards, backwards and forwards again. An offset kept for the whole
    // quarter would be wrong for some of them.
    const std::time_t dates[] = {change - 60, change + 60, change - 1, change, change + 30 * 86'400};
    for (const std::time_t t : dates) {
        SCOPED_TRACE(testing::Message() << "date " << t);
        for (int look = 0; look < 2; ++look)
            EXPECT_EQ(FileDateToDateTime(EncodeFileDate(t)), truth(t));
    }
    // Makes sure that the zone rule took effect: without two different offsets the loop above
    // would pass and prove nothing.
    EXPECT_NE(truth(change - 60) - static_cast<double>(change - 60) / 86'400.0,
              truth(change + 60) - static_cast<double>(change + 60) / 86'400.0);
    // Another zone since: the offset kept for a quarter goes with the old one.
    const double before = truth(dates[4]);
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(FileDateToDateTime(EncodeFileDate(dates[4])), truth(dates[4]));
    // Shows that the two zones give different values for this date, so a stale offset could not
    // have passed the check above.
    EXPECT_NE(truth(dates[4]), before);
    unsetenv("TZ");
    tzset();
}

TEST_F(ReadInfoTest, PathLongerThan255CharactersIsKeptWhole)
{
    fs::path dir = m_Dir.Path();
    // A single name on Linux file systems is usually limited to 255 bytes, so the length is spread
    // over three folders: 3 × 101 characters and 9 for "/long.mp3" make 312, besides the temporary
    // folder.
    for (char c : {'a', 'b', 'c'})
        dir /= std::string(100, c);
    fs::create_directories(dir);
    const std::string path = (dir / "long.mp3").string();
    ASSERT_GT(path.size(), 300u);
    kt::WriteBytes(path, kt::Frames(kMpeg1, 417, 2));
    const TMPEGAudio a = ::Analyse(path);
    EXPECT_EQ(a.Info.FileName(), path);
    EXPECT_EQ(a.GetFileName(), path);
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.Info.Title(), "long.mp3");
}

TEST_F(ReadInfoTest, SparseFilesOfGigabytes)
{
    struct Case {
        const char *Name;
        std::uint32_t W;
        std::size_t FrameLength;
        std::int64_t Size;
        int Duration;
    };
    // 3 GiB is 3,221,225,472 bytes, more than a signed 32-bit number holds; times 8 ÷ 448,000 it
    // gives 57,521 s. 1 GiB at 8,000 bit/s would play 1,073,741 s, so the duration stops at
    // 65,535.
    const Case cases[] = {
        {"3 GiB at 448 kbit/s", Word({.LayerBits = 3, .BitRateIndex = 14}), 484, 3LL << 30, 57'521},
        {"1 GiB at 8 kbit/s saturates", kMpeg25Short, 72, 1LL << 30, 65'535},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = m_Dir.File("huge.mp3");
        // The stream's rate is sampled at a few places, so a file of one rate is measured
        // from its size without being read through.
        const bool written =
            kt::WriteSparseStream(path, kt::Frames(c.W, c.FrameLength, 2), c.Size, static_cast<double>(c.FrameLength));
        if (!written)
            GTEST_SKIP() << "the temporary folder cannot hold a file of " << c.Size << " bytes";
        const TMPEGAudio a = ::Analyse(path);
        EXPECT_TRUE(a.IsValid());
        EXPECT_EQ(a.Info.FileLength, c.Size);
        EXPECT_EQ(a.Info.Duration, c.Duration);
        EXPECT_EQ(a.Info.Title(), "huge.mp3");
        // Frees the space before the next case is written.
        fs::remove(path);
    }
}

// ---------------------------------------------------------------------------------------
// Frame counts of variable-bit-rate files

struct VbrHeader {
    const char *Id;       // "Xing", "Info" or "VBRI"
    std::size_t At;       // from the frame's start
    std::uint32_t Flags;  // Xing-style only
    std::uint32_t Frames;
};

// Length is not worked out from F: it has to be the length that F's header stands for, or the
// second frame would not lie where the first one points.
struct FrameKind {
    kt::HeaderFields F;
    std::size_t Length;
};

// Ten frames of one kind, padded with zeros to 64,000 bytes; frame Index carries V.
kt::Bytes VbrFile(const FrameKind &K, const VbrHeader &V, std::size_t Index = 0)
{
    kt::Bytes b = kt::Frames(Word(K.F), K.Length, 10);
    const std::size_t at = Index * K.Length + V.At;
    PutText(b, at, V.Id);
    if (std::string(V.Id) == "VBRI") {
        // The frame count lies 14 bytes after a VBRI mark but 8 after Xing or Info, where the
        // flags come first; V.Flags is not used for VBRI.
        PutWord(b, at + 14, V.Frames);
    } else {
        PutWord(b, at + 4, V.Flags);
        PutWord(b, at + 8, V.Frames);
    }
    // The zeros set the size apart from the frame count, so a duration estimated from the size
    // can't pass for one taken from the header.
    b.resize(64'000);
    return b;
}

TEST_F(ReadInfoTest, DurationFromTheFrameCountOfTheFirstFrame)
{
    // Kinds of frame with their lengths.
    const FrameKind mpeg1Stereo{{}, 417};
    // The CRC kinds expect the same offsets as those without: the mark's place depends on version
    // and channels, not on protection.
    const FrameKind mpeg1StereoCrc{{.Protected = true}, 417};
    const FrameKind mpeg1Joint{{.Mode = 1}, 417};
    const FrameKind mpeg1Dual{{.Mode = 2}, 417};
    const FrameKind mpeg1Stereo48k{{.SampleIndex = 1}, 384};
    const FrameKind mpeg1Mono32k{{.BitRateIndex = 5, .SampleIndex = 2, .Mode = 3}, 288};
    const FrameKind mpeg1Mono32kCrc{{.Protected = true, .BitRateIndex = 5, .SampleIndex = 2, .Mode = 3}, 288};
    const FrameKind mpeg1Layer1{{.LayerBits = 3, .BitRateIndex = 14}, 484};
    const FrameKind mpeg2Stereo24k{{.VersionBits = 2, .BitRateIndex = 8, .SampleIndex = 1, .Mode = 1}, 192};
    const FrameKind mpeg2MonoCrc{{.VersionBits = 2, .Protected = true, .BitRateIndex = 8, .Mode = 3}, 208};
    const FrameKind mpeg25Mono{{.VersionBits = 0, .BitRateIndex = 8, .SampleIndex = 2, .Mode = 3}, 576};
    const FrameKind mpeg25Stereo{{.VersionBits = 0, .BitRateIndex = 8, .SampleIndex = 0}, 417};
    // Duration is count × samples per frame ÷ sample rate, cut to whole seconds: 10,000 × 1152 ÷
    // 44,100 gives 261. In the saturating case 3,800,000 × 1152 is 4,377,600,000; kept in 32 bits
    // it would wrap round and give 1,721 s instead of the 65,535 expected. Ten frames counted one
    // by one play 0.26 s, hence 0.
    struct Case {
        const char *Name;
        kt::Bytes Data;
        int Duration;
    };
    // Estimates from the size: 64,000 × 8 ÷ 128,000 = 4 s for the 128 kbit/s frames.
    const Case cases[] = {
        {"MPEG-1 stereo: Xing at 36", VbrFile(mpeg1Stereo, {"Xing", 36, 0x0F, 10'000}), 261},
        {"MPEG-1 stereo with CRC: Xing at 36", VbrFile(mpeg1StereoCrc, {"Xing", 36, 0x01, 10'000}), 261},
        {"MPEG-1 joint stereo", VbrFile(mpeg1Joint, {"Xing", 36, 0x0F, 10'000}), 261},
        {"MPEG-1 dual channel", VbrFile(mpeg1Dual, {"Xing", 36, 0x0F, 10'000}), 261},
        {"MPEG-1 mono: Xing at 21", VbrFile(mpeg1Mono32k, {"Xing", 21, 0x0F, 10'000}), 360},
        {"MPEG-1 mono with CRC", VbrFile(mpeg1Mono32kCrc, {"Xing", 21, 0x0F, 10'000}), 360},
        {"MPEG-2 stereo: Xing at 21, 576 samples", VbrFile(mpeg2Stereo24k, {"Xing", 21, 0x0F, 10'000}), 240},
        {"MPEG-2 mono with CRC: Xing at 13", VbrFile(mpeg2MonoCrc, {"Xing", 13, 0x0F, 10'000}), 261},
        {"MPEG 2.5 mono: Xing at 13", VbrFile(mpeg25Mono, {"Xing", 13, 0x0F, 1'000}), 72},
        {"MPEG 2.5 stereo: Xing at 21", VbrFile(mpeg25Stereo, {"Xing", 21, 0x0F, 1'000}), 52},
        {"layer I: 384 samples", VbrFile(mpeg1Layer1, {"Xing", 36, 0x0F, 10'000}), 87},
        {"MPEG-1 stereo: VBRI at 36", VbrFile(mpeg1Stereo, {"VBRI", 36, 0, 10'000}), 261},
        {"MPEG-2 mono: VBRI at 36 too", VbrFile(mpeg2MonoCrc, {"VBRI", 36, 0, 1'000}), 26},
        {"sample count beyond 32 bits saturates", VbrFile(mpeg1Stereo48k, {"Xing", 36, 0x0F, 3'800'000}), 65'535},
        {"CBR Info header", VbrFile(mpeg1Stereo, {"Info", 36, 0x0F, 10'000}), 261},
        // Without a count the ten frames are what plays, not the zeros after them.
        {"no frame-count flag: the frames counted", VbrFile(mpeg1Stereo, {"Xing", 36, 0x0E, 10'000}), 0},
        {"Xing in the second frame only: the frames counted", VbrFile(mpeg1Stereo, {"Xing", 36, 0x0F, 10'000}, 1), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TMPEGAudio a = Analyse("vbr.mp3", c.Data);
        ASSERT_TRUE(a.IsValid());
        EXPECT_EQ(a.FirstValidHeader, 0);
        EXPECT_EQ(a.Info.Duration, c.Duration);
    }
}

TEST_F(ReadInfoTest, AStreamMostlyOfOneRateIsCountedNotEstimated)
{
    // Frames of 128 kbit/s at every place the rate is sampled, but 400 frames of 64 kbit/s
    // early on: the sampled frames stand off the grid of one rate, so the frames are
    // counted. 2,400 frames of 1,152 samples at 44,100 Hz play 62.7 s; the size at
    // 128 kbit/s would give 57.
    const kt::Bytes data = kt::Concat(
        {kt::Frames(kMpeg1, 417, 2), kt::Frames(Word({.BitRateIndex = 5}), 208, 400), kt::Frames(kMpeg1, 417, 1998)});
    const TMPEGAudio a = Analyse("mostly.mp3", data);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.Info.Duration, 62);
    // (2,000 × 417 + 400 × 208) × 8 bytes over 62.69 s.
    EXPECT_EQ(a.Info.BitRate, 117);
    // The bit rate is an average over the stream, but the frame length is still that of the second
    // header.
    EXPECT_EQ(a.Info.FrameLength, 417);
}

// ---------------------------------------------------------------------------------------
// PumpMessages during the search

TEST_F(ReadInfoTest, PumpsAtEvery300thBytePositionOfTheSlide)
{
    struct Case {
        const char *Name;
        kt::Bytes Data;
        int Calls;  // multiples of 300 in (4, position where the slide stops]
    };
    // At 1200 filler bytes the pump runs at 300, 600, 900 and 1200, the last just before the
    // header is read. In the last case the file is 295 + 705 = 1000 bytes long: 300 is skipped,
    // which leaves 600 and 900.
    const Case cases[] = {
        {"6 bytes", Filler(6), 0},
        {"299 bytes", Filler(299), 0},
        {"300 bytes", Filler(300), 1},
        {"301 bytes", Filler(301), 1},
        {"1000 bytes", Filler(1000), 3},
        {"3000 bytes", Filler(3000), 10},
        {"1000 bytes of 0xFF: a sync at every byte", Filler(1000, 0xFF), 3},
        {"frame pair after 1200 bytes", kt::Concat({Filler(1200), kt::Frames(kMpeg1, 417, 2)}), 4},
        // The candidate at 295 is rejected; the search reads 4 bytes at 296, so position 300
        // ends a read, not a slide step, and is not a pump point.
        {"search resumed just before 300", kt::Concat({Filler(295), kt::Frames(kMpeg1, 705, 1)}), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        kt::WriteBytes(m_Dir.File("pump.mp3"), c.Data);
        // Made inside the loop and after the file is written, so every case starts from 0 and
        // counts the reading alone.
        PumpCounter counter;
        ::Analyse(m_Dir.File("pump.mp3"));
        EXPECT_EQ(counter.Calls(), c.Calls);
    }
}

// Throws out of the middle of the search, through SetFileName to the caller.
void AbortHook()
{
    throw EAbort();
}

TEST_F(ReadInfoTest, AbortFromThePumpClosesTheFile)
{
    // 1000 bytes without a frame make sure the search reaches byte 300 and so calls the hook.
    kt::WriteBytes(m_Dir.File("abort.mp3"), Filler(1000));
    const TPumpMessagesHook old = GetPumpMessagesHook();
    SetPumpMessagesHook(&AbortHook);
    const int before = OpenFileCount();
    TMPEGAudio a;
    // The macro catches the exception, so the old hook is put back below even when this check
    // fails.
    EXPECT_THROW(a.SetFileName(m_Dir.File("abort.mp3")), EAbort);
    EXPECT_EQ(OpenFileCount(), before);
    SetPumpMessagesHook(old);
}

// ---------------------------------------------------------------------------------------
// Files made by lame (tests/data/README.md says how)

TEST(ReadInfoFixtures, LameFiles)
{
    // Version 3 stands for MPEG 2.5, unlike the version bits 0 in a header. FrameLength again
    // belongs to the second frame, which is why the first file has 418.
    struct Case {
        const char *File;
        int Version, Layer, SampleRate, BitRate, Mode, ErrorProt, Copyright, Original, FrameLength;
        std::int64_t FirstValidHeader;
        int Duration;
    };
    // CBR durations are size × 8 ÷ bit rate; the VBR ones come from the Xing frame count
    // (86 × 1152 ÷ 44100 and 117 × 576 ÷ 22050), where the size would give 1 and 2, and
    // their bit rates are the average over the frames after the Xing frame.
    const Case cases[] = {
        {"cbr-mpeg1-128k-stereo.mp3", 1, 3, 44100, 128, 0, 0, 0, 1, 418, 0, 1},
        {"cbr-mpeg2-22k-mono.mp3", 2, 3, 22050, 24, 3, 0, 0, 1, 79, 0, 2},
        {"cbr-mpeg25-8k-mono-crc.mp3", 3, 3, 8000, 8, 3, 1, 0, 1, 72, 0, 3},
        {"info-mpeg1-48k-joint.mp3", 1, 3, 48000, 64, 1, 0, 0, 1, 192, 0, 1},
        {"vbr-mpeg1-stereo.mp3", 1, 3, 44100, 48, 0, 0, 0, 1, 182, 0, 2},
        {"vbr-mpeg2-mono-crc.mp3", 2, 3, 22050, 17, 3, 1, 0, 1, 78, 0, 3},
        {"id3v1-mpeg1-32k-mono.mp3", 1, 3, 32000, 32, 3, 0, 1, 1, 144, 0, 1},
        // FF FE byte-order marks inside the ID3v2 block look like layer I headers
        {"id3v2-mpeg2-24k-dual.mp3", 2, 3, 24000, 64, 2, 0, 0, 0, 192, 143, 1},
    };
    // The ID3v1 fields as the file gives them, with no ID3v2 texts in their place.
    const kt::ScopedTagChoice v1Only(TTagChoice::V1Only);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const std::string path = kt::DataPath(c.File);
        const TMPEGAudio a = Analyse(path);
        ASSERT_TRUE(a.IsValid());
        EXPECT_EQ(a.Info.FileLength, static_cast<std::int64_t>(fs::file_size(path)));
        EXPECT_EQ(a.Info.Version, c.Version);
        EXPECT_EQ(a.Info.Layer, c.Layer);
        EXPECT_EQ(a.Info.SampleRate, c.SampleRate);
        EXPECT_EQ(a.Info.BitRate, c.BitRate);
        EXPECT_EQ(a.Info.Mode, c.Mode);
        EXPECT_EQ(a.Info.ErrorProt, c.ErrorProt);
        EXPECT_EQ(a.Info.Copyright, c.Copyright);
        EXPECT_EQ(a.Info.Original, c.Original);
        EXPECT_EQ(a.Info.FrameLength, c.FrameLength);
        EXPECT_EQ(a.FirstValidHeader, c.FirstValidHeader);
        EXPECT_EQ(a.Info.Duration, c.Duration);
        // This file has its own title and tag fields, which LameId3v1Tag checks; its header fields
        // have been compared above.
        if (std::string(c.File).starts_with("id3v1"))
            continue;
        // The file names are all shorter than 30 characters, so none is cut.
        EXPECT_EQ(a.Info.Title(), c.File);
        ExpectNoTagFields(a);
    }
}

TEST(ReadInfoFixtures, LameId3v1Tag)
{
    const TMPEGAudio a = Analyse(kt::DataPath("id3v1-mpeg1-32k-mono.mp3"));
    EXPECT_EQ(a.Info.Header, "TAG");
    // The texts come out as UTF-8, where é is the two bytes C3 A9.
    EXPECT_EQ(a.Info.Title(), "Caf\xC3\xA9 Tone");
    EXPECT_EQ(a.Info.Artist(), "Kelvane Fixtures");
    EXPECT_EQ(a.Info.Album(), "Encoder Samples");
    EXPECT_EQ(a.Info.Year, "2024");
    EXPECT_EQ(a.Info.Comment(), "made by lame");
    EXPECT_EQ(a.Info.Track, 7);
    EXPECT_EQ(a.Info.Genre, 8);
    EXPECT_EQ(a.GetGenreText(), "Jazz");
}

}  // namespace
