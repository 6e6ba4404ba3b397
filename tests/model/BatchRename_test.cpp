/*
 * Checks the renaming of files from a name template, from plan to undo. PlanRenames turns the
 * entries of a list into one row each, with the new path or the problem that refuses it;
 * RunRenames carries out a plan and records it in a TJournal, from which UndoLast takes the whole
 * operation back. A plan with conflicts makes RunRenames throw, so a plan must have none before it
 * is run. The tests build real files in a temporary folder, let their tags feed the templates, and
 * compare rows, conflict counts, or the names and bytes on disk.
 */
#include "model/batch/BatchRename.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include "model/MPEGAudio.h"
#include "model/journal/Undo.h"
#include "tests/support/TestSupport.h"

namespace {

// Frames first, tag block last, as an ID3v1 tag ends its file. The track is 1 in every song, which
// the %TR% cases rely on, and the album is empty unless given, which makes the empty folder part
// in TemplatesToNames.
kt::Bytes Song(const std::string &Title, const std::string &Artist, const std::string &Album = "")
{
    return kt::Concat({kt::Frames(kt::HeaderWord({}), 417, 4), kt::TagBlock(Title, Artist, Album, "2001", "", 1, 255)});
}

// Files in a folder of their own and their entries, as the list holds them.
class TSongFolder {
public:
    // The file is written before the entry is made, since SetFileName reads it. Name may hold
    // folders, as in "sub/x2.mp3". Entries keep the order of the calls, so the first Add is row 0
    // of a plan.
    std::string Add(const std::string &Name, const kt::Bytes &Bytes)
    {
        const std::string path = m_Dir.File(Name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        kt::WriteBytes(path, Bytes);
        auto entry = std::make_unique<TMPEGAudio>();
        entry->SetFileName(path);
        m_Entries.push_back(std::move(entry));
        return path;
    }
    // The pointers are borrowed: they hold as long as the TSongFolder does, and later calls to Add
    // do not move them, since each entry has its own allocation.
    std::vector<const TMPEGAudio *> Entries() const
    {
        std::vector<const TMPEGAudio *> out;
        for (const auto &e : m_Entries)
            out.push_back(e.get());
        return out;
    }
    std::string File(const std::string &Name) const { return m_Dir.File(Name); }
    const std::string &Path() const { return m_Dir.Path(); }

private:
    kt::TempDir m_Dir;
    std::vector<std::unique_ptr<TMPEGAudio>> m_Entries;
};

TEST(PlanRenames, TemplatesToNames)
{
    // A slash in the template starts a folder, one from a tag becomes "_". 251 characters and
    // ".mp3" make 255, the usual limit for a name on Linux; a folder part gets no extension, so
    // 256 is the first length refused there. "%T,L,8%" pads "First" with three blanks, and the
    // template's own blank makes the fourth.
    struct Case {
        std::string Template, Title, Artist;
        bool WindowsSafe;
        std::string Want;     // below the folder; empty when refused
        std::string Problem;  // the start of the refusal
    } cases[] = {
        {"%A,T% - %T,T%", "Song", "Band", false, "Band - Song.mp3", ""},
        {"%A,T%/%T,T%", "Song", "Band", false, "Band/Song.mp3", ""},
        {"%A,T%/%ALB,T%/%T,T%", "Song", "Band", false, "", "A part of the new name is empty"},
        {"%T,T%", "AC/DC", "", false, "AC_DC.mp3", ""},
        {"%T,T%", "What? <No>", "", false, "What? <No>.mp3", ""},
        {"%T,T%", "What? <No>", "", true, "What_ _No_.mp3", ""},
        {"%A,T%", "Song", "", false, "", "A part of the new name is empty"},
        {"%A,T%/%T,T%", "Song", "..", false, "", "A part of the new name is empty"},
        // A width the item gives is kept: 251 characters and ".mp3" fit, 252 not.
        {"%T,L,251,-%", "Song", "", false, std::string("Song") + std::string(247, '-') + ".mp3", ""},
        {"%T,L,252,-%", "Song", "", false, "", "The name \""},
        {"x/%T,L,256,-%/y", "Song", "", false, "", "The name \""},
        // An item without a width of its own is not padded to its default width; no part
        // ends in blanks or dots, whatever its end holds.
        {"%A% - %T%", "First", "AC/DC", false, "AC_DC - First.mp3", ""},
        {"%A,L,0% - %T,R,0%", "First", "AC/DC", false, "AC_DC - First.mp3", ""},
        {"%T,L,8% - %A%", "First", "Band", false, "First    - Band.mp3", ""},
        {"%TR,R,3% %T%", "Song", "", false, "  1 Song.mp3", ""},
        {"%TR,R,2,0% %T% - %A,L,20%", "Song", "Band", false, "01 Song - Band.mp3", ""},
        {"%A%/%T%...", "Song", "Band. .", false, "Band/Song.mp3", ""},
        {"%A%", "Song", " . ", false, "", "A part of the new name is empty"},
        // An item that names no key is named, not made part of the name.
        {"%ARTST% - %T%", "Song", "Band", false, "", "The template names an unknown item: %1"},
        {"%A%/%TITEL%", "Song", "Band", false, "", "The template names an unknown item: %1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Template + " " + c.Title);
        TSongFolder folder;
        folder.Add("old.mp3", Song(c.Title, c.Artist));
        TRenameOptions options;
        options.WindowsSafe = c.WindowsSafe;
        const TRenamePlan plan = PlanRenames(folder.Entries(), c.Template, options);
        ASSERT_EQ(plan.Rows.size(), 1u);
        const TRenameRow &row = plan.Rows[0];
        if (c.Want.empty()) {
            // A null Problem means the row can be renamed, so it is checked before a std::string
            // is made of it. Only the start is compared, as a message such as the one on a long
            // name goes on after it.
            ASSERT_NE(row.Problem, nullptr);
            EXPECT_EQ(std::string(row.Problem).substr(0, c.Problem.size()), c.Problem);
            EXPECT_EQ(plan.Conflicts, 1u);
        } else {
            EXPECT_EQ(row.Problem, nullptr) << row.Problem;
            EXPECT_EQ(row.NewPath, folder.File(c.Want));
            EXPECT_EQ(plan.Conflicts, 0u);
        }
    }
}

TEST(PlanRenames, AnUnknownItemIsTheProblemOfEveryRow)
{
    TSongFolder folder;
    folder.Add("a.mp3", Song("Song", "Band"));
    folder.Add("b.mp3", Song("Other", "Band"));
    const TRenamePlan plan = PlanRenames(folder.Entries(), "%A% - %ARTST%%T%", {});
    // The bad item belongs to the template, yet each row carries it and counts as a conflict;
    // ProblemArg holds the item to fill in for %1.
    EXPECT_EQ(plan.Conflicts, 2u);
    EXPECT_EQ(plan.Moves, 0u);
    for (const TRenameRow &row : plan.Rows) {
        ASSERT_NE(row.Problem, nullptr);
        EXPECT_EQ(std::string(row.Problem), "The template names an unknown item: %1");
        EXPECT_EQ(row.ProblemArg, "%ARTST%");
    }
    EXPECT_EQ(UnknownNameItem("%A%/%x% %T%"), "%x%");
    // Percent signs, character codes and every key under either name are known.
    EXPECT_EQ(UnknownNameItem("%% %65% %Artist% %a,t% %TRACK,R,2,0%/%SL*%"), "");
}

TEST(PlanRenames, CollisionsAreRefusedOnBothRowsAndWithExistingFiles)
{
    TSongFolder folder;
    folder.Add("a.mp3", Song("Song", "Band"));
    folder.Add("b.mp3", Song("Song", "Band"));
    folder.Add("c.mp3", Song("Taken", "Band"));
    folder.Add("d.mp3", Song("Free", "Band"));
    folder.Add("Free.mp3", Song("Free", "Other"));  // its own name: unchanged
    // Written without Add, so it lies in the folder but has no row; the row that wants its name
    // therefore has ProblemRow -1.
    kt::WriteText(folder.File("Taken.mp3"), "someone else's file");
    const TRenamePlan plan = PlanRenames(folder.Entries(), "%T,T%", {});
    ASSERT_EQ(plan.Rows.size(), 5u);
    EXPECT_EQ(std::string(plan.Rows[0].Problem), "The same new name as %1");
    EXPECT_EQ(plan.Rows[0].ProblemArg, folder.File("b.mp3"));
    EXPECT_EQ(plan.Rows[1].ProblemArg, folder.File("a.mp3"));
    EXPECT_EQ(plan.Rows[0].ProblemRow, 1);
    EXPECT_EQ(plan.Rows[1].ProblemRow, 0);
    EXPECT_EQ(plan.Rows[2].ProblemRow, -1);
    EXPECT_EQ(std::string(plan.Rows[2].Problem), "\"%1\" exists already");
    // d.mp3 would go where Free.mp3 stays.
    EXPECT_EQ(std::string(plan.Rows[3].Problem), "\"%1\" exists already");
    EXPECT_TRUE(plan.Rows[4].Unchanged());
    EXPECT_EQ(plan.Conflicts, 4u);

    TJournal journal(folder.File("journal"));
    // A plan with conflicts is refused as a whole, before the first rename: the names on disk stay
    // and the journal gets no record.
    EXPECT_THROW(RunRenames(journal, plan, "rename"), Exception);
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "Free.mp3"})
        EXPECT_TRUE(std::filesystem::exists(folder.File(name))) << name;
    EXPECT_TRUE(journal.Records().empty());
}

TEST(PlanRenames, AFolderPartThatIsAFileAndAnOpenItemAreRefused)
{
    TSongFolder folder;
    folder.Add("a.mp3", Song("Song", "Band"));
    kt::WriteText(folder.File("Band"), "a file");
    EXPECT_EQ(std::string(PlanRenames(folder.Entries(), "%A,T%/%T,T%", {}).Rows[0].Problem), "\"%1\" is not a folder");
    // An item without its closing percent sign spoils the template itself, so the plan throws in
    // place of giving rows with a problem.
    EXPECT_THROW(PlanRenames(folder.Entries(), "%A,T%/%T", {}), Exception);
    // A replacement that is itself refused counts as "_".
    TRenameOptions options;
    options.Replacement = "/";
    EXPECT_EQ(PlanRenames(folder.Entries(), "%A,T%-%T,T%-%1%", options).Rows[0].NewPath,
              folder.File("Band-Song-\x01.mp3"));
    // "%1%" is the character with code 1, which stayed in the name above. With WindowsSafe on it
    // must be replaced, but "?" is itself replaced then, so "_" is used.
    options.WindowsSafe = true;
    options.Replacement = "?";
    EXPECT_EQ(PlanRenames(folder.Entries(), "%A,T%-%T,T%-%1%", options).Rows[0].NewPath,
              folder.File("Band-Song-_.mp3"));
}

TEST(RunRenames, RenamesIntoNewFoldersAndUndoBringsEveryNameAndByteBack)
{
    TSongFolder folder;
    const kt::Bytes one = Song("One", "Band", "First"), two = Song("Two", "Band", "Second");
    folder.Add("x1.mp3", one);
    // New folders are made below the file's own folder, so this song goes to sub/Band/Second, not
    // to Band/Second.
    folder.Add("sub/x2.mp3", two);
    TJournal journal(folder.File("journal"));
    const TRenamePlan plan = PlanRenames(folder.Entries(), "%A,T%/%ALB,T%/%T,T%", {});
    ASSERT_EQ(plan.Conflicts, 0u);
    const TBatchResult result = RunRenames(journal, plan, "rename test");
    EXPECT_EQ(result.Done, 2u);
    EXPECT_TRUE(result.Error.empty());
    EXPECT_EQ(kt::ReadBytes(folder.File("Band/First/One.mp3")), one);
    EXPECT_EQ(kt::ReadBytes(folder.File("sub/Band/Second/Two.mp3")), two);
    ASSERT_EQ(result.Renamed.size(), 2u);
    EXPECT_EQ(result.Renamed[1], std::make_pair(folder.File("sub/x2.mp3"), folder.File("sub/Band/Second/Two.mp3")));

    // Undo takes the record out of the journal, so the second call below finds nothing and throws.
    // The folder sub stays, as it was there before the rename.
    const TUndoResult undo = UndoLast(journal);
    EXPECT_EQ(undo.Title, "rename test");
    EXPECT_EQ(undo.Renamed.size(), 2u);
    EXPECT_EQ(kt::ReadBytes(folder.File("x1.mp3")), one);
    EXPECT_EQ(kt::ReadBytes(folder.File("sub/x2.mp3")), two);
    // The folders the rename made went with it.
    EXPECT_FALSE(std::filesystem::exists(folder.File("Band")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("sub/Band")));
    EXPECT_TRUE(journal.Records().empty());
    EXPECT_THROW(UndoLast(journal), Exception);
}

TEST(RunRenames, ACancelledRunIsAnOperationOfTheFilesDone)
{
    TSongFolder folder;
    for (int i = 0; i < 600; ++i)
        folder.Add("f" + std::to_string(i) + ".mp3", Song("T" + std::to_string(i), "B"));
    TJournal journal(folder.File("journal"));
    const TRenamePlan plan = PlanRenames(folder.Entries(), "%T,T%", {});
    // The callback ends the run by returning false. At 256 files done 256 < 300 lets it go on, at
    // 512 it stops, so f0 to f511 have new names and f512 to f599 keep theirs.
    const TBatchResult result =
        RunRenames(journal, plan, "cancelled", [](std::size_t Done, std::size_t) { return Done < 300; });
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Done, 512u);  // told every 256 files
    EXPECT_TRUE(std::filesystem::exists(folder.File("T511.mp3")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("f512.mp3")));
    const auto records = journal.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].Finished);
    EXPECT_EQ(records[0].Done, 512u);
    EXPECT_EQ(UndoLast(journal).Renamed.size(), 512u);
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(std::filesystem::exists(folder.File("f" + std::to_string(i) + ".mp3"))) << i;
}

}  // namespace

namespace {

// A folder of the template that is a link to another file system: the file would have to
// be copied there, which a rename never does.
TEST(PlanRenames, AFolderOnAnotherFileSystemIsRefused)
{
    TSongFolder folder;
    folder.Add("a.mp3", Song("Song", "Band"));
    struct stat here {
    }, shm{};
    if (stat("/dev/shm", &shm) != 0 || stat(folder.Path().c_str(), &here) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    char other[] = "/dev/shm/kelvane-test-XXXXXX";
    ASSERT_NE(mkdtemp(other), nullptr);
    std::filesystem::create_directory_symlink(other, folder.File("Band"));
    const TRenamePlan plan = PlanRenames(folder.Entries(), "%A,T%/%T,T%", {});
    // Removed before the checks, since a failing ASSERT leaves the test at once and this folder
    // lies outside the one TSongFolder holds. The plan is made already and no longer needs it.
    std::filesystem::remove_all(other);
    ASSERT_EQ(plan.Rows.size(), 1u);
    EXPECT_EQ(std::string(plan.Rows[0].Problem),
              "The new folder is on another file system; files are renamed, never copied");
    EXPECT_EQ(plan.Conflicts, 1u);
}

// Names that differ in case only are two names here: the rename goes through and back, and
// a second name of the same file (a hard link) is never taken for the file's own.
TEST(RunRenames, ANameThatDiffersInCaseOnlyIsRenamedAndUndone)
{
    TSongFolder folder;
    const kt::Bytes song = Song("Song", "Band");
    folder.Add("song.mp3", song);
    TJournal journal(folder.File("journal"));
    const TRenamePlan plan = PlanRenames(folder.Entries(), "%T,T%", {});
    ASSERT_EQ(plan.Conflicts, 0u);
    EXPECT_EQ(RunRenames(journal, plan, "case").Done, 1u);
    EXPECT_EQ(kt::ReadBytes(folder.File("Song.mp3")), song);
    // Both names are checked, since on a file system that ignores case the old name would still be
    // found.
    EXPECT_FALSE(std::filesystem::exists(folder.File("song.mp3")));
    UndoLast(journal);
    EXPECT_EQ(kt::ReadBytes(folder.File("song.mp3")), song);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Song.mp3")));
}

TEST(PlanRenames, ASecondNameOfTheSameFileIsTakenAlready)
{
    TSongFolder folder;
    folder.Add("a.mp3", Song("Song", "Band"));
    // Both names lead to the same inode. POSIX rename does nothing and reports success for such a
    // pair, so a.mp3 would stay where it is; the plan has to refuse it beforehand.
    std::filesystem::create_hard_link(folder.File("a.mp3"), folder.File("Song.mp3"));
    const TRenamePlan plan = PlanRenames(folder.Entries(), "%T,T%", {});
    ASSERT_EQ(plan.Rows.size(), 1u);
    EXPECT_EQ(std::string(plan.Rows[0].Problem), "\"%1\" exists already");
}

}  // namespace
