/*
 * Tests the journal's files when writing fails, when a record is removed under a running operation
 * and when several processes write at once. An operation goes through Add, Commit, then Append and
 * SetAfter while it runs, and Finish; Records then reads back what is in the folder. The lack of
 * room is real, made by a limit on file sizes or by a small file system, so errors come from the
 * system's own calls. Tests that need other processes fork and hand their result back as an exit
 * status.
 */
#include "model/journal/JournalStore.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Bytes sets how much room the entry takes in the record, through its old bytes. The inode is not
// 0, as 0 would mean that none was recorded.
TJournalEntry Kept(const std::string &Path, std::size_t Bytes)
{
    TJournalEntry e;
    e.Kind = TJournalEntry::Content;
    e.Path = Path;
    e.Before = {1000, 5, 1, 2, 0, 0};
    e.OldBytes = std::string(Bytes, 'o');
    e.NewLength = static_cast<std::int64_t>(Bytes);
    return e;
}

std::int64_t SizeOf(const std::string &Path)
{
    return static_cast<std::int64_t>(fs::file_size(Path));
}

// Counts the names that begin with ".record."; rfind with position 0 looks at the start alone, and
// its true adds one.
std::size_t Temporaries(const std::string &Folder)
{
    std::size_t n = 0;
    for (const auto &e : fs::directory_iterator(Folder))
        n += e.path().filename().string().rfind(".record.", 0) == 0;
    return n;
}

// Records an entry too large for the room there is: refused, cut away whole, and the
// record and the journal go on. Room is what a file may grow to; Big an entry's bytes.
void AppendPastTheRoom(TJournal &Journal, std::size_t Big, const std::function<std::int64_t()> &FreeRoom)
{
    TJournalOperation op(Journal, "multitag", "multitag");
    op.Add(Kept("/m/a.mp3", 10));
    op.Commit();
    op.Append(Kept("/m/b.mp3", 10));
    // The record has its file from Commit on, so the name is taken after it.
    const std::string record = op.Record().FileName;
    const std::int64_t size = SizeOf(record);
    const std::int64_t free = FreeRoom();
    EXPECT_THROW(op.Append(Kept("/m/c.mp3", Big)), EInOutError);
    // The part that was written must be gone again. Left in place, it would become a bad line with
    // others after it, which makes a record damaged.
    EXPECT_EQ(SizeOf(record), size);
    EXPECT_EQ(FreeRoom(), free);
    // What was recorded before still reads, and the run goes on.
    op.Append(Kept("/m/d.mp3", 10));
    // Three entries count: a, b and d. The refused c is in neither the record nor the number.
    op.Finish(3);
    TJournalOperation next(Journal, "tag", "tag");
    next.Add(Kept("/m/e.mp3", 10));
    next.Commit();
    next.Finish(1);
    const auto records = Journal.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].Damaged);
    EXPECT_TRUE(records[0].Finished);
    ASSERT_EQ(records[0].Entries.size(), 3u);
    EXPECT_EQ(records[0].Entries[2].Path, "/m/d.mp3");
    EXPECT_EQ(records[0].Entries[1].OldBytes, std::string(10, 'o'));
    EXPECT_FALSE(records[1].Damaged);
}

TEST(JournalStore, AnEntryPastTheFileSizeLimitIsCutAwayAndLaterWritesWork)
{
    kt::TempDir dir;
    TJournal journal(dir.File("state"));
    kt::FileSizeLimit limit(64 << 10);
    ASSERT_TRUE(limit.Set());
    // 40 KiB of old bytes are below the 64 KiB limit by themselves. The entry goes past it because
    // its text takes more than one character for a byte. The file system's free room plays no part
    // here, so it is given as a constant.
    AppendPastTheRoom(journal, 40 << 10, [] { return std::int64_t(0); });
}

TEST(JournalStore, AnEntryPastAFullFileSystemGivesItsRoomBack)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file system of its own is mounted by root only";
    kt::TempDir dir;
    const std::string mount = dir.File("small");
    fs::create_directories(mount);
    // In a child with a mount table of its own, so nothing outside sees the mount.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The private flag has to be set before the tmpfs is mounted, or the mount could spread to
        // the parent's table. Status 77 tells the parent that the system did not allow it, which
        // skips the test instead of failing it.
        if (unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k") != 0)
            _exit(77);
        TJournal journal(mount + "/state");
        auto free = [&] {
            struct statvfs st;
            statvfs(mount.c_str(), &st);
            return static_cast<std::int64_t>(st.f_bfree);
        };
        AppendPastTheRoom(journal, 200 << 10, free);
        // The child's failures are unknown to the parent, so they travel as status 1. _exit keeps
        // the child from running the destructors and the rest of the test program a second time.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no tmpfs could be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(JournalStore, APlanThatDoesNotFitLeavesNothing)
{
    kt::TempDir dir;
    TJournal journal(dir.File("state"));
    TJournalOperation op(journal, "number", "number");
    for (int i = 0; i < 100; ++i)
        op.Add(Kept("/m/" + std::to_string(i) + ".mp3", 128));
    {
        // The old bytes alone are 100 * 128, or 12800, against a limit of 8192. The inner block
        // lifts the limit before the next operation commits.
        kt::FileSizeLimit limit(8 << 10);
        ASSERT_TRUE(limit.Set());
        EXPECT_THROW(op.Commit(), EInOutError);
    }
    // The plan was not whole, so neither a record nor the temporary file it was being written to
    // may stay.
    EXPECT_TRUE(journal.Records().empty());
    EXPECT_EQ(Temporaries(journal.Folder()), 0u);
    // One left by a program killed in the middle of a plan goes with the next one.
    std::ofstream(journal.Folder() + "/.record.Ab12Cd") << "kelvane-journal 2\n";
    TJournalOperation next(journal, "tag", "tag");
    next.Add(Kept("/m/a.mp3", 10));
    next.Commit();
    EXPECT_EQ(Temporaries(journal.Folder()), 0u);
    EXPECT_EQ(journal.Records().size(), 1u);
}

TEST(JournalStore, ARunWhoseRecordWasUndoneAddsNothingToTheRecordAfterIt)
{
    kt::TempDir dir;
    TJournal journal(dir.File("state"));
    TJournalOperation running(journal, "multitag", "running");
    running.Add(Kept("/m/a.mp3", 10));
    running.Commit();
    // Undone (its record removed) while it runs; the next operation takes its number.
    journal.Remove(running.Record());
    TJournalOperation next(journal, "tag", "next");
    next.Add(Kept("/m/b.mp3", 10));
    next.Commit();
    // Both operations now go by the same file name. One that looked at the name alone would write
    // into the other's record.
    ASSERT_EQ(next.Record().FileName, running.Record().FileName);
    EXPECT_THROW(running.Append(Kept("/m/c.mp3", 10)), EInOutError);
    // The end line is refused as well: it would mark the other operation's record as finished with
    // a wrong count.
    EXPECT_THROW(running.Finish(2), EInOutError);
    const auto records = journal.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Title, "next");
    EXPECT_EQ(records[0].Entries.size(), 1u);
    EXPECT_FALSE(records[0].Damaged);
}

TEST(JournalStore, TwoProcessesJournallingAtOnceKeepTheirRecordsApart)
{
    kt::TempDir dir;
    const std::string folder = dir.File("state");
    // Together the processes write no more than KeepCount records, so none is dropped for age and
    // the total can be checked.
    constexpr int Processes = 4, Operations = TJournal::KeepCount / Processes;
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TJournal journal(folder);
            try {
                for (int o = 0; o < Operations; ++o) {
                    // Serves as the title and as the start of each path, "/p2/o5/" with "3" behind
                    // it, so an entry that landed in another process's record is found out below.
                    const std::string base = "/p" + std::to_string(p) + "/o" + std::to_string(o) + "/";
                    TJournalOperation op(journal, "tag", base);
                    for (int i = 0; i < 3; ++i)
                        op.Add(Kept(base + std::to_string(i), 200));
                    op.Commit();
                    for (int i = 3; i < 6; ++i) {
                        // Entries 0 to 2 get their stamps while 3 to 5 are appended, which mixes
                        // both kinds of line. The appended entries are large, to give the
                        // processes more time to get in each other's way.
                        op.SetAfter(static_cast<std::size_t>(i - 3), {1, i, 1, 2, -1, -1});
                        op.Append(Kept(base + std::to_string(i), 20000));
                    }
                    op.Finish(6);
                }
            } catch (...) {
                // An exception must not leave the child's branch, or the child would go on with
                // the parent's part of the test.
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto records = TJournal(folder).Records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(Processes * Operations));
    std::set<std::string> titles;
    for (const TJournalRecord &r : records) {
        SCOPED_TRACE(r.FileName);
        EXPECT_FALSE(r.Damaged);
        EXPECT_TRUE(r.Finished);
        titles.insert(r.Title);
        ASSERT_EQ(r.Entries.size(), 6u);
        for (std::size_t i = 0; i < r.Entries.size(); ++i) {
            EXPECT_EQ(r.Entries[i].Path, r.Title + std::to_string(i));
            EXPECT_EQ(r.Entries[i].OldBytes.size(), i < 3 ? 200u : 20000u);
            EXPECT_EQ(r.Entries[i].HasAfter, i < 3);
        }
    }
    // Equal titles, or fewer of them than records, would mean that two processes had mixed up
    // their records.
    EXPECT_EQ(titles.size(), records.size());
    EXPECT_EQ(Temporaries(folder), 0u);
}

}  // namespace
