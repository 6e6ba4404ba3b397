#include "model/journal/TagRegion.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "model/batch/BatchTags.h"
#include "model/id3/Id3v2Write.h"
#include "model/MPEGAudio.h"
#include "model/journal/Undo.h"
#include "platform/File.h"
#include "model/TagWritePlan.h"
#include "tests/support/ByteBuilders.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// lame's audio with a tag by mid3v2 (v2.4) or eyeD3 (v2.3): texts and a 300 kB picture.
std::string Tagged(const kt::TempDir &Dir, const std::string &Name, bool ByEyeD3)
{
    const std::string path = Dir.File(Name);
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
    const std::string cover = Dir.File(Name + ".jpg");
    kt::WriteBytes(cover, kt::PictureBytes(300 * 1024, true));
    const kt::RunResult r =
        ByEyeD3 ? kt::RunProgram({"/usr/bin/eyeD3", "--quiet", "--no-color", "--to-v2.3", "-t", "Old title", "-a",
                                  "Old artist", "--add-image", cover + ":FRONT_COVER", path})
                : kt::RunProgram({"/usr/bin/mid3v2", "-t", "Old title", "-a", "Old artist", "-p",
                                  cover + ":Cover:3:image/jpeg", "--TXXX", "mood:calm", path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    fs::remove(cover);
    return path;
}

// What the writer tells before it writes: the change, with the record of the old tag.
class TCapture : public TTagCopyWatcher {
public:
    void BeforeReplace(const TTagCopyChange &Change) override { Last = Change; }
    TTagCopyChange Last;
};

std::string Text(const kt::Bytes &B, std::size_t Length)
{
    return std::string(B.begin(), B.begin() + static_cast<std::ptrdiff_t>(std::min(Length, B.size())));
}

TagRegion::TState StateOfBytes(const kt::TempDir &Dir, const kt::Bytes &Bytes, const std::string &Record)
{
    const std::string path = Dir.File("probe");
    kt::WriteBytes(path, Bytes);
    TFile file;
    EXPECT_EQ(file.Open(path), 0);
    return TagRegion::StateOf(file, Record);
}

// A write over the old tag stopped at any page of its one write still leaves every kept
// byte in one of its two places: the record rebuilds the old tag from each such file.
TEST(TagRegion, AnInPlaceWriteCutAtAnyPageIsTakenBack)
{
    struct Case {
        const char *What;
        bool EyeD3;
        std::string Title;
        bool PictureMoves;  // mid3v2 puts the picture after the title
    } const cases[] = {
        {"a shorter title: the picture moves towards the start", false, "New", true},
        {"a longer title that fits the padding", false, "A title that is longer than the old one", true},
        {"a title of the same length", false, "New title", false},
        {"eyeD3's v2.3 tag", true, "New", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        kt::TempDir dir;
        const std::string path = Tagged(dir, "a.mp3", c.EyeD3);
        const kt::Bytes old = kt::ReadBytes(path);
        TCapture capture;
        {
            TTagCopyWatch watch(capture);
            TId3v2Change change;
            change.Title = c.Title;
            WriteTags(path, change, nullptr);
        }
        const kt::Bytes now = kt::ReadBytes(path);
        const TTagCopyChange &told = capture.Last;
        ASSERT_TRUE(told.HeadWritten);
        EXPECT_TRUE(told.InPlace);
        ASSERT_EQ(now.size(), old.size());
        // The record names the 300 kB picture by its hash.
        EXPECT_LT(told.RegionRecord.size(), 1024u);
        std::int64_t oldLength = 0, newLength = 0;
        ASSERT_TRUE(TagRegion::Lengths(told.RegionRecord, oldLength, newLength));
        EXPECT_EQ(oldLength, told.OldHeadLength);
        const auto length = static_cast<std::size_t>(oldLength);
        // The audio after the tag is the same bytes.
        EXPECT_TRUE(std::equal(old.begin() + static_cast<std::ptrdiff_t>(length), old.end(),
                               now.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_EQ(StateOfBytes(dir, now, told.RegionRecord), TagRegion::TState::New);
        EXPECT_EQ(StateOfBytes(dir, old, told.RegionRecord), TagRegion::TState::Old);

        std::size_t first = 0;
        while (first < length && old[first] == now[first])
            ++first;
        int torn = 0;
        for (std::size_t cut = (first / 4096 + 1) * 4096; cut < length; cut += 4096) {
            kt::Bytes half = now;
            std::copy(old.begin() + static_cast<std::ptrdiff_t>(cut), old.end(),
                      half.begin() + static_cast<std::ptrdiff_t>(cut));
            if (half == old || half == now)
                continue;
            ++torn;
            EXPECT_EQ(StateOfBytes(dir, half, told.RegionRecord), TagRegion::TState::Torn) << "cut at " << cut;
            TFile file;
            ASSERT_EQ(file.Open(dir.File("probe")), 0);
            std::string rebuilt;
            ASSERT_TRUE(TagRegion::Rebuild(file, told.RegionRecord, rebuilt)) << "cut at " << cut;
            EXPECT_TRUE(rebuilt == Text(old, length)) << "cut at " << cut;
        }
        if (c.PictureMoves)
            EXPECT_GT(torn, 0);
        else
            EXPECT_LT(told.RegionRecord.size(), 1024u);
        // A picture byte changed since: the record no longer fits the file.
        kt::Bytes changed = now;
        changed[length / 2] ^= 1;
        EXPECT_EQ(StateOfBytes(dir, changed, told.RegionRecord), TagRegion::TState::Other);
    }
}

TEST(TagRegion, ARewrittenFileGivesItsOldTagBackFromTheNewOne)
{
    kt::TempDir dir;
    const std::string path = Tagged(dir, "a.mp3", false);
    const kt::Bytes old = kt::ReadBytes(path);
    TCapture capture;
    {
        TTagCopyWatch watch(capture);
        TId3v2Change change;
        change.Title = std::string(9000, 'x');
        WriteTags(path, change, nullptr);
    }
    const TTagCopyChange &told = capture.Last;
    ASSERT_TRUE(told.HeadWritten);
    EXPECT_FALSE(told.InPlace);
    EXPECT_GT(told.NewHeadLength, told.OldHeadLength + 8000);
    EXPECT_LT(told.RegionRecord.size(), 2048u);
    const kt::Bytes now = kt::ReadBytes(path);
    EXPECT_EQ(StateOfBytes(dir, now, told.RegionRecord), TagRegion::TState::New);
    EXPECT_EQ(StateOfBytes(dir, old, told.RegionRecord), TagRegion::TState::Old);
    TagRegion::Revert(path, told.RegionRecord);
    EXPECT_TRUE(kt::ReadBytes(path) == old);
    // Nothing to do once it is back.
    TagRegion::Revert(path, told.RegionRecord);
    EXPECT_TRUE(kt::ReadBytes(path) == old);
}

TEST(TagRegion, ARecordThatIsNoneReadsAsNone)
{
    kt::TempDir dir;
    const kt::Bytes bytes = kt::PictureBytes(5000, true);
    for (const std::string &record : {std::string(), std::string("KTR1"), std::string("KTR1") + std::string(80, '\xff'),
                                      std::string("XXXX") + std::string(60, '\0')}) {
        std::int64_t a = 0, b = 0;
        EXPECT_FALSE(TagRegion::Lengths(record, a, b));
        EXPECT_EQ(StateOfBytes(dir, bytes, record), TagRegion::TState::Other);
    }
}

// The journal of a tag write in place stopped within the tag's write: undo puts the old
// bytes back, ID3v1 block and all; and a multiple-file write of files with pictures keeps
// a journal of a few hundred bytes a file.
TEST(TagRegion, UndoTakesBackAWriteStoppedHalfway)
{
    kt::TempDir dir;
    const std::string path = Tagged(dir, "a.mp3", false);
    const kt::Bytes old = kt::ReadBytes(path);
    // Both tags written: the ID3v2-only file gets an ID3v1 block as well.
    const kt::ScopedTagWrite both(TTagWrite::Both);
    TJournal journal(dir.File("state"));
    {
        TTagWriteJournal record(journal, "tag", "Edit Tag", {path});
        TMPEGAudio audio;
        audio.SetFileName(path);
        audio.SetTitle("New");
        ASSERT_EQ(audio.WriteTag(), 0);
        record.Written(path);
    }
    kt::Bytes now = kt::ReadBytes(path);
    ASSERT_EQ(now.size(), old.size() + 128);  // an ID3v1 block appended
    // The tag's write stopped at a page in the picture; the block was written before it.
    const std::size_t cut = 40 * 4096;
    std::copy(old.begin() + static_cast<std::ptrdiff_t>(cut), old.end(),
              now.begin() + static_cast<std::ptrdiff_t>(cut));
    kt::WriteBytes(path, now);
    UndoLast(journal);
    EXPECT_TRUE(kt::ReadBytes(path) == old);

    std::vector<std::string> files;
    for (int n = 0; n < 12; ++n) {
        files.push_back(dir.File("m" + std::to_string(n) + ".mp3"));
        fs::copy_file(path, files.back());
    }
    {
        TTagWriteJournal record(journal, "multitag", "multitag", files);
        for (const std::string &f : files) {
            TMPEGAudio audio;
            audio.SetFileName(f);
            audio.SetTitle("Same for all");
            ASSERT_EQ(audio.WriteTag(), 0);
            record.Written(f);
        }
    }
    const std::vector<TJournalRecord> records = journal.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_LT(fs::file_size(records[0].FileName), 12u * 2000u);
    UndoLast(journal);
    for (const std::string &f : files)
        EXPECT_TRUE(kt::ReadBytes(f) == old) << f;
}

}  // namespace
