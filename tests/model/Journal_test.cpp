/*
 * Records file changes in a journal and checks that undoing them restores the old bytes, or is
 * refused when a file has changed since. Tag changes come either from a real tag-writing run or by
 * hand in the order Add, Commit, file write, SetAfter, Finish; leaving out the last two plays a
 * run that was cut short. Undo takes the newest record first. The fixture's two files, one ending
 * in a tag and one without, lead to a replaced block and an appended one.
 */
#include "model/journal/Undo.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include "model/batch/BatchTags.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "tests/support/TestSupport.h"

namespace {

// Four frames of 417 bytes, since 144 * 128000 / 44100 rounds down to 417 at 128 kbit/s and 44100
// Hz.
kt::Bytes Audio()
{
    return kt::Frames(kt::HeaderWord({}), 417, 4);
}

std::int64_t MTime(const std::string &Path)
{
    TFileStamp s;
    EXPECT_TRUE(ReadFileStamp(Path, s));
    return s.MTimeNs;
}

void SetMTime(const std::string &Path, std::int64_t Seconds)
{
    // Seconds counts back from now. A time well in the past shows whether a later write or an undo
    // has changed it.
    std::filesystem::last_write_time(Path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(Seconds));
}

// Writes tags from "%A% - %T%" into the files and returns the result.
TBatchResult TagsFromNames(TJournal &Journal, const std::vector<std::string> &Paths)
{
    std::vector<std::unique_ptr<TMPEGAudio>> items;
    std::vector<const TMPEGAudio *> entries;
    for (const std::string &p : Paths) {
        // Each object is allocated on its own, so the pointers in entries stay good while items
        // grows. Both vectors have to live until the return expression is done.
        items.push_back(std::make_unique<TMPEGAudio>());
        items.back()->SetFileName(p);
        entries.push_back(items.back().get());
    }
    return RunTagWrites(Journal, PlanTagsFromNames(entries, TNamePattern("%A% - %T%")), "tags-from-names", "t");
}

class JournalTest : public ::testing::Test {
protected:
    // The files' ID3v1 blocks alone, in place.
    kt::ScopedTagWrite m_V1{TTagWrite::V1};
    kt::TempDir m_Dir;
    std::string m_Tagged = m_Dir.File("Band - Song.mp3");
    std::string m_Bare = m_Dir.File("Other - Tune.mp3");
    kt::Bytes m_TaggedBytes = kt::Concat({Audio(), kt::TagBlock("Old", "Old", "Album", "1999", "note", 4, 17)});
    void SetUp() override
    {
        kt::WriteBytes(m_Tagged, m_TaggedBytes);
        kt::WriteBytes(m_Bare, Audio());
        // One and two hours ago: the times differ from each other and from the moment of the
        // write, so a restored time can't be mistaken for a fresh one.
        SetMTime(m_Tagged, 3600);
        SetMTime(m_Bare, 7200);
    }
};

TEST_F(JournalTest, UndoOfATagWriteBringsBackBytesAndTimes)
{
    const std::int64_t taggedTime = MTime(m_Tagged), bareTime = MTime(m_Bare);
    {
        // The scope ends this journal object, so the undo below has only what was stored in the
        // folder.
        TJournal journal(m_Dir.File("state"));
        EXPECT_EQ(TagsFromNames(journal, {m_Tagged, m_Bare}).Done, 2u);
    }
    EXPECT_EQ(kt::ReadBytes(m_Bare).size(), Audio().size() + 128);
    EXPECT_NE(kt::ReadBytes(m_Tagged), m_TaggedBytes);
    // Another journal object over the same folder, as a new process would read it.
    TJournal journal(m_Dir.File("state"));
    const TUndoResult undo = UndoLast(journal);
    EXPECT_EQ(undo.Rewritten, (std::vector<std::string>{m_Tagged, m_Bare}));
    EXPECT_EQ(kt::ReadBytes(m_Tagged), m_TaggedBytes);
    EXPECT_EQ(kt::ReadBytes(m_Bare), Audio());
    EXPECT_EQ(MTime(m_Tagged), taggedTime);
    EXPECT_EQ(MTime(m_Bare), bareTime);
}

TEST_F(JournalTest, AFileChangedSinceRefusesTheWholeUndoAndIsNamed)
{
    TJournal journal(m_Dir.File("state"));
    TagsFromNames(journal, {m_Tagged, m_Bare});
    const kt::Bytes written = kt::ReadBytes(m_Tagged);
    {
        // One added byte makes the size differ from the recorded one. The tagged file is still as
        // written, yet it must not be reverted on its own.
        std::ofstream more(m_Bare, std::ios::app | std::ios::binary);
        more << "x";
    }
    try {
        UndoLast(journal);
        ADD_FAILURE() << "no refusal";
    } catch (const EUndoRefused &e) {
        EXPECT_EQ(e.Files, (std::vector<std::string>{m_Bare}));
        EXPECT_NE(std::string(e.what()).find(m_Bare), std::string::npos);
    }
    // Nothing reverted, and the record stays for a later try.
    EXPECT_EQ(kt::ReadBytes(m_Tagged), written);
    EXPECT_EQ(journal.Records().size(), 1u);
    // Same size, another time: changed too.
    kt::WriteBytes(m_Bare, kt::ReadBytes(m_Bare));
    // Cuts the added byte off again. The bytes are now those of the tag write, and only the time
    // set below differs.
    std::filesystem::resize_file(m_Bare, Audio().size() + 128);
    SetMTime(m_Bare, 10);
    EXPECT_THROW(UndoLast(journal), EUndoRefused);
}

TEST_F(JournalTest, ARecordWithoutItsEndIsUndoneByWhatTheFilesHold)
{
    // The program stopped after writing the first file: no stamps, no end line.
    TJournal journal(m_Dir.File("state"));
    std::string newBlock(128, 'N');
    newBlock.replace(0, 3, "TAG");
    for (const std::string &path : {m_Tagged, m_Bare}) {
        // Each pass makes an operation of its own, hence two records and two undos below. It goes
        // out of scope without SetAfter or Finish.
        TJournalOperation op(journal, "tags-from-names", "stopped");
        TJournalEntry e;
        e.Kind = TJournalEntry::Content;
        e.Path = path;
        ASSERT_TRUE(ReadFileStamp(path, e.Before));
        const bool tagged = path == m_Tagged;
        // With a tag, the region is the last 128 bytes and OldBytes keeps them. Without one it
        // starts at the end of the file and OldBytes stays empty, so undoing means cutting the
        // file back to Offset.
        e.Offset = tagged ? e.Before.Size - 128 : e.Before.Size;
        if (tagged)
            e.OldBytes.assign(m_TaggedBytes.end() - 128, m_TaggedBytes.end());
        e.NewBytes = newBlock;
        e.NewLength = 128;
        op.Add(e);
        // This entry announces the same new block for a file that never receives it. Undo has to
        // see from the file's bytes that there is nothing to take back.
        TJournalEntry untouched = e;
        untouched.Path = m_Dir.File("untouched" + std::to_string(path == m_Tagged) + ".mp3");
        kt::WriteBytes(untouched.Path, Audio());
        ASSERT_TRUE(ReadFileStamp(untouched.Path, untouched.Before));
        untouched.Offset = untouched.Before.Size;
        untouched.OldBytes.clear();
        op.Add(untouched);
        op.Commit();
        kt::Bytes bytes = kt::ReadBytes(path);
        bytes.resize(static_cast<std::size_t>(e.Offset));
        bytes.insert(bytes.end(), newBlock.begin(), newBlock.end());
        kt::WriteBytes(path, bytes);
    }
    const auto records = TJournal(m_Dir.File("state")).Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[1].Finished);
    UndoLast(journal);
    UndoLast(journal);
    EXPECT_EQ(kt::ReadBytes(m_Tagged), m_TaggedBytes);
    EXPECT_EQ(kt::ReadBytes(m_Bare), Audio());
    EXPECT_EQ(kt::ReadBytes(m_Dir.File("untouched0.mp3")), Audio());
    EXPECT_EQ(kt::ReadBytes(m_Dir.File("untouched1.mp3")), Audio());
}

// A tag at the start of a file that changes its length (an ID3v2 tag written anew): the
// file is written again beside itself on undo, its audio moved back.
TEST_F(JournalTest, ARegionOfAnotherLengthAtTheStartComesBack)
{
    const std::string path = m_Dir.File("v2.mp3");
    // The new tag is 260 bytes shorter, so the audio moves from offset 300 to 40 and undo has to
    // move it back.
    const kt::Bytes oldTag(300, 'o'), newTag(40, 'n');
    const kt::Bytes before = kt::Concat({oldTag, Audio()});
    kt::WriteBytes(path, before);
    SetMTime(path, 100);
    TJournal journal(m_Dir.File("state"));
    {
        TJournalOperation op(journal, "tag", "id3v2");
        TJournalEntry e;
        e.Kind = TJournalEntry::Content;
        e.Path = path;
        ASSERT_TRUE(ReadFileStamp(path, e.Before));
        e.Offset = 0;
        e.OldBytes.assign(oldTag.begin(), oldTag.end());
        e.NewLength = static_cast<std::int64_t>(newTag.size());
        const std::size_t index = op.Add(e);
        op.Commit();
        kt::WriteBytes(path, kt::Concat({newTag, Audio()}));
        TFileStamp after;
        // Taken after the write, because this is the state the file must still be in when it is
        // undone. The index from Add ties the stamp to its entry.
        ASSERT_TRUE(ReadFileStamp(path, after));
        op.SetAfter(index, after);
        op.Finish(1);
    }
    UndoLast(journal);
    EXPECT_EQ(kt::ReadBytes(path), before);
}

TEST_F(JournalTest, KeepsTheLastTwentyOperations)
{
    TJournal journal(m_Dir.File("state"));
    // The operations are numbered 1 to 23 and the oldest three are dropped, which leaves 4 to 23.
    for (int i = 0; i < 23; ++i)
        TagsFromNames(journal, {m_Bare});
    const auto records = journal.Records();
    ASSERT_EQ(records.size(), TJournal::KeepCount);
    EXPECT_EQ(records.front().Number, 4u);
    EXPECT_EQ(records.back().Number, 23u);
    // Undo goes back one operation at a time; all the kept ones give the first kept's bytes.
    for (std::size_t i = 0; i < TJournal::KeepCount; ++i)
        UndoLast(journal);
    EXPECT_THROW(UndoLast(journal), Exception);
    // Undoing operation 4 gives the file that operation 3 left, which already had its 128-byte
    // block.
    EXPECT_EQ(kt::ReadBytes(m_Bare).size(), Audio().size() + 128);
}

TEST(TJournal, FolderFollowsXdgStateHome)
{
    {
        kt::ScopedEnv state("XDG_STATE_HOME", "/somewhere/state");
        EXPECT_EQ(TJournal::DefaultFolder(), "/somewhere/state/kelvane");
    }
    kt::ScopedEnv home("HOME", "/home/someone");
    // Unset, empty or relative: the XDG rules fall back to the home's folder.
    for (const char *value : {static_cast<const char *>(nullptr), "", "state", "./state", "~/state"}) {
        kt::ScopedEnv state("XDG_STATE_HOME", value);
        EXPECT_EQ(TJournal::DefaultFolder(), "/home/someone/.local/state/kelvane") << (value ? value : "(unset)");
    }
}

TEST(TJournal, NamesWithEveryByteComeBack)
{
    kt::TempDir dir;
    TJournal journal(dir.File("state"));
    TJournalOperation op(journal, "rename", std::string("title with % and \n line"));
    TJournalEntry e;
    e.Kind = TJournalEntry::Rename;
    // The literal "%41" would turn into "A" under percent-decoding unless its percent sign were
    // encoded too. The line breaks, the control bytes and "=" could be taken for the record's own
    // structure.
    e.Path = std::string("/a b/%41\x01\n\r\x7f\xff=");
    e.NewPath = "=";
    e.Before = {12, -5};
    op.Add(e);
    op.Commit();
    op.Finish(1);
    const auto records = journal.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Title, "title with % and \n line");
    ASSERT_EQ(records[0].Entries.size(), 1u);
    EXPECT_EQ(records[0].Entries[0].Path, e.Path);
    EXPECT_EQ(records[0].Entries[0].NewPath, "=");
    EXPECT_EQ(records[0].Entries[0].Before, e.Before);
    struct stat st;
    ASSERT_EQ(stat(dir.File("state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
