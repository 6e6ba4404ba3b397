#include "model/batch/BatchTags.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "model/MPEGAudio.h"
#include "model/journal/Undo.h"
#include "tags/TagObject.h"
#include "model/TagWritePlan.h"
#include "tests/support/ByteBuilders.h"
#include "tests/support/TestSupport.h"

namespace {

// Item names have short and long forms and ignore case, as %a% and %album% show, but the text
// between them must match exactly: "track 12" fails "Track %N%". Spaces around a field are trimmed
// and a field must not be empty. A track goes up to 255, so "256. Past" does not match at all
// rather than matching without its number.
TEST(TNamePattern, ReadsFieldsFromNames)
{
    struct Case {
        std::string Pattern, Name;
        bool Matches;
        std::string Artist, Title, Album;
        int Track;  // -1: not set
    } cases[] = {
        {"%A% - %T%", "Band - Song", true, "Band", "Song", "", -1},
        // The first field takes the fewest characters that let the rest match.
        {"%A% - %T%", "AC - DC - Song", true, "AC", "DC - Song", "", -1},
        {"%A% - %T%", "  Band   -  Song ", true, "Band", "Song", "", -1},
        {"%A% - %T%", "Band-Song", false, "", "", "", -1},
        {"%A% - %T%", " - Song", false, "", "", "", -1},
        {"%N%. %T%", "01. Intro", true, "", "Intro", "", 1},
        {"%N%. %T%", "255. Last", true, "", "Last", "", 255},
        {"%N%. %T%", "256. Past", false, "", "", "", -1},
        {"%N%. %T%", "A1. Side", false, "", "", "", -1},
        {"%N%. %T%", "Intro", false, "", "", "", -1},
        // A track must be digits, so the number is found past the dotted artist.
        {"%A%. %N%. %T%", "Mr. X. 07. Hit", true, "Mr. X", "Hit", "", 7},
        {"%a% - %album% - %tr% - %title%", "B - LP - 3 - T", true, "B", "T", "LP", 3},
        {"%*% - %T%", "whatever - Song", true, "", "Song", "", -1},
        {"Track %N%", "Track 12", true, "", "", "", 12},
        {"Track %N%", "track 12", false, "", "", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Pattern + " / " + c.Name);
        // Made anew for each case, so a field left from an earlier match can't hide one that was
        // not set.
        TNameFields f;
        ASSERT_EQ(TNamePattern(c.Pattern).Match(c.Name, f), c.Matches);
        if (!c.Matches)
            continue;
        EXPECT_EQ(f.Artist.value_or(""), c.Artist);
        EXPECT_EQ(f.Title.value_or(""), c.Title);
        EXPECT_EQ(f.Album.value_or(""), c.Album);
        EXPECT_EQ(f.Track ? *f.Track : -1, c.Track);
        // value_or gives "" for a missing artist and for an empty one alike; this tells them
        // apart, as a field the pattern does not name must stay unset.
        EXPECT_EQ(f.Artist.has_value(), !c.Artist.empty());
    }
    // Refused when the pattern is built: two items with no text between them, an unknown item, an
    // item left open, the same field twice, no item at all, and a pattern whose only item is the
    // skipping %*%.
    for (const char *bad : {"%A%%T%", "%Q% - %T%", "%A% - %T", "%A% - %A%", "no field", "%*% - x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TNamePattern{bad}, Exception);
    }
}

class TEntries {
public:
    // The file must be written already, since SetFileName loads the tag that the plan starts from.
    void Add(const std::string &Path)
    {
        auto e = std::make_unique<TMPEGAudio>();
        e->SetFileName(Path);
        m_Items.push_back(std::move(e));
    }
    std::vector<const TMPEGAudio *> Get() const
    {
        std::vector<const TMPEGAudio *> out;
        for (const auto &e : m_Items)
            out.push_back(e.get());
        return out;
    }

private:
    std::vector<std::unique_ptr<TMPEGAudio>> m_Items;
};

// Frames without any tag. Calls must give the same bytes each time, because the undo check
// compares the files with a fresh call.
kt::Bytes Audio()
{
    return kt::Frames(kt::HeaderWord({}), 417, 4);
}

TEST(PlanTrackNumbers, CountsInListOrderOrInEachFolder)
{
    kt::TempDir dir;
    TEntries entries;
    // Three folders, the list going back and forth between them.
    const char *names[] = {"a/1.mp3", "b/1.mp3", "a/2.mp3", "c/1.mp3", "b/2.mp3", "a/3.mp3"};
    for (const char *n : names) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(n)).parent_path());
        kt::WriteBytes(dir.File(n), Audio());
        entries.Add(dir.File(n));
    }
    auto tracks = [](const TTagPlan &Plan) {
        std::vector<int> out;
        for (const TTagRow &row : Plan.Rows)
            out.push_back(row.Problem ? -1 : row.Fields.Track);
        return out;
    };
    EXPECT_EQ(tracks(PlanTrackNumbers(entries.Get(), 1, false)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tracks(PlanTrackNumbers(entries.Get(), 1, true)), (std::vector<int>{1, 1, 2, 1, 2, 3}));
    EXPECT_EQ(tracks(PlanTrackNumbers(entries.Get(), 10, true)), (std::vector<int>{10, 10, 11, 10, 11, 12}));
    const TTagPlan past = PlanTrackNumbers(entries.Get(), 252, false);
    EXPECT_EQ(tracks(past), (std::vector<int>{252, 253, 254, 255, -1, -1}));
    EXPECT_EQ(past.Problems, 2u);

    // Written, read back, and undone to the bytes the files had.
    TJournal journal(dir.File("journal"));
    const TBatchResult result = RunTagWrites(journal, PlanTrackNumbers(entries.Get(), 1, true), "number", "number");
    EXPECT_EQ(result.Done, 6u);
    std::vector<int> read;
    for (const char *n : names) {
        TMPEGAudio a;
        a.SetFileName(dir.File(n));
        read.push_back(a.Info.Track);
    }
    EXPECT_EQ(read, (std::vector<int>{1, 1, 2, 1, 2, 3}));
    UndoLast(journal);
    for (const char *n : names)
        EXPECT_EQ(kt::ReadBytes(dir.File(n)), Audio()) << n;
}

TEST(PlanTagsFromNames, KeepsTheOtherFieldsAndListsNamesThatDoNotMatch)
{
    kt::TempDir dir;
    TEntries entries;
    kt::WriteBytes(dir.File("Band - Song.mp3"),
                   kt::Concat({Audio(), kt::TagBlock("Old", "Old", "Album", "1999", "note", 4, 17)}));
    kt::WriteBytes(dir.File("Other - Tune.mp3"), Audio());
    kt::WriteBytes(dir.File("no dash.mp3"), Audio());
    for (const char *n : {"Band - Song.mp3", "Other - Tune.mp3", "no dash.mp3"})
        entries.Add(dir.File(n));
    // The pattern is matched against the name without its extension; otherwise the title would be
    // "Song.mp3".
    const TTagPlan plan = PlanTagsFromNames(entries.Get(), TNamePattern("%A% - %T%"));
    ASSERT_EQ(plan.Rows.size(), 3u);
    EXPECT_EQ(plan.Rows[0].Fields.Artist, "Band");
    EXPECT_EQ(plan.Rows[0].Fields.Title, "Song");
    EXPECT_EQ(plan.Rows[0].Fields.Album, "Album");
    // The pattern has no track or album, so these come from the tag in the file. A write replaces
    // the whole block, and a field not carried over here would be lost.
    EXPECT_EQ(plan.Rows[0].Fields.Track, 4);
    EXPECT_EQ(plan.Rows[0].Fields.Genre, 17);
    // A file without a tag gets blank fields, not the list's placeholders.
    EXPECT_EQ(plan.Rows[1].Fields.Album, "");
    EXPECT_EQ(plan.Rows[1].Fields.Genre, 255);
    ASSERT_NE(plan.Rows[2].Problem, nullptr);
    EXPECT_EQ(plan.Problems, 1u);
}

// --- Tag writes that keep ID3v2 in step, and their undo ---

class TagWriteUndo : public ::testing::Test {
protected:
    kt::TempDir m_Dir;
    // Built from m_Dir's path, so it must stay declared after m_Dir.
    TJournal m_Journal{m_Dir.File("state")};

    // lame's audio with an ID3v2.4 tag by mid3v2 (texts, a picture of PictureSize bytes,
    // a private frame), an ID3v1 block after it when WithV1, an hour old.
    std::string Tagged(const std::string &Name, bool WithV1, std::size_t PictureSize = 300 * 1024)
    {
        const std::string path = m_Dir.File(Name);
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
        const std::string cover = m_Dir.File(Name + ".jpg");
        kt::WriteBytes(cover, kt::PictureBytes(PictureSize));
        const kt::RunResult r = kt::RunProgram({"/usr/bin/env", "mid3v2", "-t", "Old title", "-a", "Old artist", "-p",
                                                cover + ":Cover:3:image/jpeg", "--TXXX", "mood:calm", path});
        EXPECT_EQ(r.Status, 0) << r.Err;
        std::filesystem::remove(cover);
        if (WithV1)
            kt::WriteBytes(path, kt::Concat({kt::ReadBytes(path), kt::TagBlock("Old", "Old", "", "1999", "", 4, 17)}));
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return path;
    }

    static std::int64_t MTime(const std::string &Path)
    {
        TFileStamp s;
        EXPECT_TRUE(ReadFileStamp(Path, s));
        return s.MTimeNs;
    }

    // Edit Tag of the single-file editor and kelvane-cli tag: the entry's fields written.
    static void WriteTitle(const std::string &Path, const std::string &Title, const std::string &Comment = {})
    {
        // Loading the file first fills the other fields, so the write changes the title, and the
        // comment if one is given, and keeps the rest.
        TMPEGAudio audio;
        audio.SetFileName(Path);
        audio.SetTitle(Title);
        if (!Comment.empty())
            audio.SetComment(Comment);
        // A failure here leaves only this function; the calling test is marked as failed but goes
        // on.
        ASSERT_EQ(audio.WriteTag(), 0);
    }
};

TEST_F(TagWriteUndo, UndoBringsBackEveryByteAndTheTimeOfBothTags)
{
    // A tag that grows past its padding (the file is written anew on undo), one that
    // fits in it (the tag put back in place), with and without an ID3v1 block; written
    // by both writers in one operation, as the multiple-file editor writes them.
    const std::string grows = Tagged("grows.mp3", true), fits = Tagged("fits.mp3", false);
    const std::string other = Tagged("other.mp3", true);
    // Both tags written: the ID3v2-only file gets an ID3v1 tag too, and Undo takes it away.
    const kt::ScopedTagWrite both(TTagWrite::Both);
    const std::vector<std::string> files = {grows, fits, other};
    std::vector<kt::Bytes> before;
    std::vector<std::int64_t> times;
    for (const std::string &f : files) {
        before.push_back(kt::ReadBytes(f));
        times.push_back(MTime(f));
    }
    EXPECT_TRUE(TagWritesBeyondUndo(files).empty());
    {
        TTagWriteJournal record(m_Journal, "tag", "Edit Tag", files);
        WriteTitle(grows, "New title", std::string(5000, 'c'));
        record.Written(grows);
        WriteTitle(fits, "New");
        record.Written(fits);
        TTagObj tag;
        tag.TagData.Artist = "Tag object";
        tag.SetFileName(other);
        tag.WriteToFile(false);
        record.Written(other);
    }
    EXPECT_GT(kt::ReadBytes(grows).size(), before[0].size() + 4000);
    EXPECT_EQ(kt::ReadBytes(fits).size(), before[1].size() + 128);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_NE(kt::ReadBytes(files[i]), before[i]) << files[i];
    const std::vector<TJournalRecord> records = TJournal(m_Dir.File("state")).Records();
    ASSERT_EQ(records.size(), 1u);
    // Each file's ID3v1 end as planned, its block once written (in the planned one's
    // place) and its ID3v2 tag.
    EXPECT_EQ(records[0].Entries.size(), 9u);

    // Another journal object over the same folder, as a new process reads it.
    const TUndoResult undo = UndoLast(TJournal(m_Dir.File("state")));
    EXPECT_EQ(undo.Rewritten, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(kt::ReadBytes(files[i]) == before[i]) << files[i];
        EXPECT_EQ(MTime(files[i]), times[i]) << files[i];
    }
    EXPECT_TRUE(m_Journal.Records().empty());
}

// A run's files are journalled a batch at a time before the first of them is written: a
// run stopped within the batch leaves entries for files it never reached, which undo
// passes over while it brings back the files written.
TEST_F(TagWriteUndo, AFileOfTheBatchNeverReachedIsPassedOverByUndo)
{
    std::vector<std::string> files;
    TTagPlan plan;
    for (const char *name : {"a.mp3", "b.mp3", "grows.mp3", "d.mp3", "e.mp3"}) {
        files.push_back(Tagged(name, false, 1000));
        TTagRow row;
        row.Path = files.back();
        row.V2.Title = std::string(name) == "grows.mp3" ? std::string(5000, 'g') : "New title";
        plan.Rows.push_back(row);
    }
    std::vector<kt::Bytes> before;
    for (const std::string &f : files)
        before.push_back(kt::ReadBytes(f));
    TBatchResult result;
    {
        // Room for the tags written in place and the journal, not for a copy of a file: the
        // tag that outgrew its padding fails, and the run stops there.
        const kt::FileSizeLimit limit(12 * 1024);
        ASSERT_TRUE(limit.Set());
        result = RunTagWrites(m_Journal, plan, "tags-from-names", "Tags from File Names");
    }
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(result.Written, (std::vector<std::string>{files[0], files[1]}));
    for (std::size_t i = 2; i < files.size(); ++i)
        EXPECT_TRUE(kt::ReadBytes(files[i]) == before[i]) << files[i];
    const std::vector<TJournalRecord> records = m_Journal.Records();
    ASSERT_EQ(records.size(), 1u);
    // The tags of the four files written in place were journalled, in one batch, before
    // the first of them was written.
    EXPECT_EQ(std::count_if(records[0].Entries.begin(), records[0].Entries.end(),
                            [](const TJournalEntry &E) { return E.Kind == TJournalEntry::TagRegion; }),
              4);

    const TUndoResult undo = UndoLast(TJournal(m_Dir.File("state")));
    EXPECT_EQ(undo.Rewritten, (std::vector<std::string>{files[0], files[1]}));
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(kt::ReadBytes(files[i]) == before[i]) << files[i];
}

TEST_F(TagWriteUndo, AFileChangedSinceIsRefusedAndNamedOnce)
{
    const std::string path = Tagged("song.mp3", true);
    {
        TTagWriteJournal record(m_Journal, "tag", "Edit Tag", {path});
        WriteTitle(path, "New title");
        record.Written(path);
    }
    WriteTitle(path, "Changed since");
    const kt::Bytes changed = kt::ReadBytes(path);
    try {
        UndoLast(m_Journal);
        ADD_FAILURE() << "no refusal";
    } catch (const EUndoRefused &e) {
        EXPECT_EQ(e.Files, std::vector<std::string>{path});
    }
    EXPECT_TRUE(kt::ReadBytes(path) == changed);
}

TEST_F(TagWriteUndo, AProgramStoppedRightAfterTheRenameStillUndoesTheFile)
{
    const std::string path = Tagged("song.mp3", false);
    const kt::Bytes before = kt::ReadBytes(path);
    const std::int64_t time = MTime(path);
    // The child writes and ends at once: no stamps noted after the write, no end line.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            TJournal journal(m_Dir.File("state"));
            auto *record = new TTagWriteJournal(journal, "tag", "Edit Tag", {path});
            (void)record;
            TMPEGAudio audio;
            audio.SetFileName(path);
            audio.SetTitle("Written, then stopped");
            _exit(audio.WriteTag() == 0 ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_NE(kt::ReadBytes(path), before);
    const std::vector<TJournalRecord> records = m_Journal.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].Finished);
    UndoLast(m_Journal);
    EXPECT_TRUE(kt::ReadBytes(path) == before);
    EXPECT_EQ(MTime(path), time);
}

TEST_F(TagWriteUndo, AProgramStoppedBetweenAWriteInPlaceAndItsTimeStillUndoesTheFile)
{
    // A title that fits the padding, the ID3v1 tag left alone or rewritten: the bytes are
    // written, the time the journal was told never set.
    for (const bool withV1 : {false, true}) {
        SCOPED_TRACE(withV1 ? "with an ID3v1 block" : "ID3v2 alone");
        const std::string path = Tagged(withV1 ? "v1.mp3" : "v2.mp3", withV1);
        const kt::Bytes before = kt::ReadBytes(path);
        const std::int64_t time = MTime(path);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                TJournal journal(m_Dir.File("state"));
                auto *record = new TTagWriteJournal(journal, "tag", "Edit Tag", {path});
                (void)record;
                TId3v2Change change;
                change.Title = "New";
                const TId3v1Block block = Id3v1::WriteFields({}, Id3v1::TPad::Nul, true);
                WriteTags(path, change, withV1 ? &block : nullptr);
                _exit(0);
            } catch (...) {
                _exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(kt::ReadBytes(path).size(), before.size());
        // The system's time of the bytes, not the one told.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
        UndoLast(m_Journal);
        EXPECT_TRUE(kt::ReadBytes(path) == before);
        EXPECT_EQ(MTime(path), time);
    }
}

TEST_F(TagWriteUndo, ATagOfMoreThanAMebibyteIsUndoneAsAnyOther)
{
    const std::string big = Tagged("big.mp3", true, MaxJournalledBytes + 1000);
    const std::string small = Tagged("small.mp3", true);
    const kt::Bytes bigBefore = kt::ReadBytes(big);
    const kt::Bytes smallBefore = kt::ReadBytes(small);
    // The journal keeps the write's change, not the picture.
    EXPECT_TRUE(TagWritesBeyondUndo({big, small}).empty());
    {
        TTagWriteJournal record(m_Journal, "tag", "Edit Tag", {big, small});
        for (const std::string &f : {big, small}) {
            WriteTitle(f, "New title");
            record.Written(f);
        }
    }
    const std::vector<TJournalRecord> records = m_Journal.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_LT(std::filesystem::file_size(records[0].FileName), 8192u);
    const TUndoResult undo = UndoLast(m_Journal);
    EXPECT_EQ(undo.Rewritten, (std::vector<std::string>{big, small}));
    EXPECT_TRUE(undo.NotReverted.empty());
    EXPECT_TRUE(kt::ReadBytes(small) == smallBefore);
    EXPECT_TRUE(kt::ReadBytes(big) == bigBefore);
    EXPECT_TRUE(m_Journal.Records().empty());
}

}  // namespace
