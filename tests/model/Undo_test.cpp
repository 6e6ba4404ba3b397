/*
 * Checks that undoing a journalled file operation puts real files back, or refuses and leaves them
 * alone. Most tests bring a temporary folder into the state after an operation, write a matching
 * journal record directly, call UndoLast, then look at the files and at the records left. Entries
 * take their stamps from files on disk, so a file has to exist before its entry is built. The
 * ownership test instead takes a TJournalOperation through Add, Commit, SetAfter and Finish around
 * a real write.
 */
#include "model/journal/Undo.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "model/batch/BatchRename.h"
#include "model/batch/BatchTags.h"
#include "model/MPEGAudio.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// lstat does not follow a link in the last part of Path, so a link there is stamped itself. Links
// among the parent folders are still followed.
TFileStamp StampOf(const std::string &Path)
{
    struct stat st;
    EXPECT_EQ(lstat(Path.c_str(), &st), 0) << Path;
    return FileStampOf(st);
}

// Creates missing parent folders and replaces an existing file. The stream is a temporary, so it
// is closed before the return and the caller can stamp the file at once.
std::string Put(const std::string &Path, const std::string &Text)
{
    fs::create_directories(fs::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
    return Path;
}

// A rename the record says was made: the file is under its new name now.
TJournalEntry Renamed(const std::string &Old, const std::string &New, const std::string &StampFrom = {})
{
    TJournalEntry e;
    e.Kind = TJournalEntry::Rename;
    e.Path = Old;
    e.NewPath = New;
    // StampFrom serves rows where New cannot be reached while the entry is built. For example,
    // "ops/../outside/a.mp3" does not resolve as long as there is no "ops" folder.
    e.Before = StampOf(StampFrom.empty() ? New : StampFrom);
    return e;
}

TJournalEntry MadeFolder(const std::string &Path)
{
    TJournalEntry e;
    e.Kind = TJournalEntry::Folder;
    e.Path = Path;
    return e;
}

// Every name under Root, with what it holds (a link: where it points).
std::map<std::string, std::string> Tree(const std::string &Root)
{
    std::map<std::string, std::string> tree;
    for (const auto &e : fs::recursive_directory_iterator(Root)) {
        const std::string name = e.path().string();
        // The link test has to come first, because is_regular_file follows links. The iterator
        // does not enter linked folders by default, so such a link stays a single entry. The inode
        // in a file's text reveals a file replaced by a copy of equal size.
        if (e.is_symlink())
            tree[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            tree[name] = std::to_string(StampOf(name).Inode) + ":" + std::to_string(fs::file_size(e.path()));
        else
            tree[name] = "folder";
    }
    return tree;
}

// Writes plan and end in one go, with no lines for single entries between them. The end carries
// the number of entries. The fixed number 1 in the name leaves higher numbers for newer records in
// the same folder.
void WriteRecord(const TJournal &Journal, std::vector<TJournalEntry> Entries)
{
    TJournalRecord record;
    record.Kind = "rename";
    record.Title = "hand-edited";
    record.Time = 1700000000;
    record.Entries = std::move(Entries);
    fs::create_directories(Journal.Folder());
    std::ofstream(Journal.Folder() + "/0000000001.journal", std::ios::binary)
        << EncodePlan(record) << EncodeEnd(record.Entries.size());
}

// One row of the refusal table. Make runs inside the row's own folder and must leave the files as
// the record claims the operation left them. An empty Named marks the row whose record holds
// relative names, where the message is searched for "ops/a.mp3" alone.
struct THandEdited {
    const char *Name;
    // Makes the files in the folder given and returns the record's entries.
    std::function<std::vector<TJournalEntry>(const std::string &)> Make;
    std::string Named;  // a name the refusal gives, below the folder
};

// The rows are well-formed records whose contents do not fit one plain operation. Each must raise
// EUndoRefused with a message naming the offending path, and leave both the tree and the record as
// they were.
TEST(Undo, AHandEditedRecordIsRefusedBeforeAnythingMoves)
{
    const THandEdited rows[] = {
        {"a new name outside the operation's folder",
         [](const std::string &D) {
             Put(D + "/ops/c.mp3", "ccc");
             Put(D + "/outside/a.mp3", "aaa");
             // A rename that would be undone comes first: it stays as it is too.
             return std::vector{Renamed(D + "/ops/b.mp3", D + "/ops/c.mp3"),
                                Renamed(D + "/ops/a.mp3", D + "/outside/a.mp3")};
         },
         "/ops/a.mp3"},
        {"a rename up out of a folder",
         [](const std::string &D) {
             Put(D + "/ops/a.mp3", "aaa");
             return std::vector{Renamed(D + "/ops/sub/a.mp3", D + "/ops/a.mp3")};
         },
         "/ops/sub/a.mp3"},
        {"a name through ..",
         [](const std::string &D) {
             Put(D + "/outside/a.mp3", "aaa");
             return std::vector{Renamed(D + "/ops/a.mp3", D + "/ops/../outside/a.mp3", D + "/outside/a.mp3")};
         },
         "/ops/../outside/a.mp3"},
        {"a relative name",
         [](const std::string &D) {
             Put(D + "/ops/b.mp3", "bbb");
             // The relative names resolve against the working directory, so it must be D before
             // Renamed stamps "ops/b.mp3". The loop below sets it back.
             fs::current_path(D);
             return std::vector{Renamed("ops/a.mp3", "ops/b.mp3")};
         },
         ""},
        {"a folder of the operation replaced by a link",
         [](const std::string &D) {
             Put(D + "/real/b.mp3", "bbb");
             // The entry is built before the link exists, hence the stamp through "real".
             // Afterwards "ops/b.mp3" leads to that very file, so its stamp matches and only the
             // link gives the change away.
             auto e = Renamed(D + "/ops/a.mp3", D + "/ops/b.mp3", D + "/real/b.mp3");
             fs::create_directory_symlink(D + "/real", D + "/ops");
             return std::vector{e};
         },
         "/ops/a.mp3"},
        {"a folder made by the rename replaced by a link",
         [](const std::string &D) {
             Put(D + "/ops/Band/a.mp3", "aaa");
             // Stamped while Band is still a real folder. Moving the folder and linking to it
             // keeps the file's inode, size and time, so the stamp alone would not show the swap.
             auto e = Renamed(D + "/ops/a.mp3", D + "/ops/Band/a.mp3");
             fs::create_directories(D + "/elsewhere");
             fs::rename(D + "/ops/Band", D + "/elsewhere/Band");
             fs::create_directory_symlink(D + "/elsewhere/Band", D + "/ops/Band");
             return std::vector{MadeFolder(D + "/ops/Band"), e};
         },
         "/ops/Band/a.mp3"},
        {"another file of the same size and time under the new name",
         [](const std::string &D) {
             const std::string b = Put(D + "/ops/b.mp3", "bbb");
             auto e = Renamed(D + "/ops/a.mp3", b);
             const auto time = fs::last_write_time(b);
             fs::remove(b);
             // A file system may give a freed inode number to the next new file. This extra file
             // can take it, so that the new b.mp3 gets a different one.
             Put(D + "/ops/other", "xyz");
             Put(b, "bbb");
             fs::last_write_time(b, time);
             EXPECT_TRUE(StampOf(b) == e.Before);  // the same size and time, another inode
             return std::vector{e};
         },
         "/ops/b.mp3"},
        {"two renames from one old name",
         [](const std::string &D) {
             Put(D + "/ops/b.mp3", "bbb");
             Put(D + "/ops/c.mp3", "ccc");
             // Both new names exist with correct stamps, but both files would have to return to
             // a.mp3, where only one can be.
             return std::vector{Renamed(D + "/ops/a.mp3", D + "/ops/b.mp3"),
                                Renamed(D + "/ops/a.mp3", D + "/ops/c.mp3")};
         },
         "/ops/a.mp3"},
        {"a folder made outside the operation",
         [](const std::string &D) {
             Put(D + "/ops/b.mp3", "bbb");
             fs::create_directories(D + "/outside/empty");
             return std::vector{MadeFolder(D + "/outside/empty"), Renamed(D + "/ops/a.mp3", D + "/ops/b.mp3")};
         },
         "/outside/empty"},
    };
    const fs::path cwd = fs::current_path();
    for (const THandEdited &row : rows) {
        SCOPED_TRACE(row.Name);
        kt::TempDir dir;
        const std::string files = dir.File("files");
        fs::create_directories(files);
        const TJournal journal(dir.File("state"));
        WriteRecord(journal, row.Make(files));
        // Taken after Make, since that is the state to preserve. The journal lies in "state",
        // beside "files", so it does not show up here.
        const auto before = Tree(files);
        try {
            UndoLast(journal);
            ADD_FAILURE() << "undone";
        } catch (const EUndoRefused &e) {
            EXPECT_NE(std::string(e.what()).find("hand-edited"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(row.Named.empty() ? "ops/a.mp3" : files + row.Named),
                      std::string::npos)
                << e.what();
        }
        // Done before the row's temporary folder goes out of scope, so that the process does not
        // stay in it and the next row starts from the same place.
        fs::current_path(cwd);
        EXPECT_EQ(Tree(files), before);
        EXPECT_EQ(journal.Records().size(), 1u);  // kept, for the user to look at or drop
    }
}

// The link "home" lies above the operation's folder, which is accepted, unlike the refused rows
// where a link replaces that folder or one below it. The result names the folder by the path in
// the record, not by the resolved one.
TEST(Undo, AMusicFolderReachedThroughALinkIsUndoneAsUsual)
{
    kt::TempDir dir;
    const std::string real = dir.File("disk/Music");
    Put(real + "/a.mp3", "aaa");
    fs::create_directory_symlink(dir.File("disk"), dir.File("home"));
    const std::string via = dir.File("home/Music");
    const TJournal journal(dir.File("state"));
    fs::create_directories(via + "/Band");
    fs::rename(via + "/a.mp3", via + "/Band/a.mp3");
    WriteRecord(journal, {MadeFolder(via + "/Band"), Renamed(via + "/a.mp3", via + "/Band/a.mp3")});
    const TUndoResult result = UndoLast(journal);
    EXPECT_EQ(result.Folders, std::vector<std::string>{via});
    EXPECT_TRUE(fs::exists(real + "/a.mp3"));
    EXPECT_FALSE(fs::exists(real + "/Band"));
}

// UndoLast must not skip a damaged newest record and undo the older one instead. DropLast removes
// the damaged one and returns its path; after that the older record can be undone.
TEST(Undo, ADamagedNewestRecordStopsUndoUntilItIsDropped)
{
    kt::TempDir dir;
    const TJournal journal(dir.File("state"));
    const std::string a = Put(dir.File("a.mp3"), "aaa");
    fs::rename(a, dir.File("b.mp3"));
    WriteRecord(journal, {Renamed(a, dir.File("b.mp3"))});
    // The newer record: its plan cut short.
    std::ofstream(journal.Folder() + "/0000000002.journal", std::ios::binary) << "kelvane-journal 2\nop tag 1 =t #";
    const auto records = journal.Records();
    ASSERT_EQ(records.size(), 2u);
    // Records come oldest first: index 0 is record 1, which is complete, and index 1 is the cut
    // one.
    EXPECT_FALSE(records[0].Damaged);
    EXPECT_TRUE(records[1].Damaged);
    try {
        UndoLast(journal);
        ADD_FAILURE() << "undone";
    } catch (const EUndoRefused &e) {
        EXPECT_NE(std::string(e.what()).find("0000000002.journal"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::exists(dir.File("b.mp3")));
    EXPECT_EQ(DropLast(journal), journal.Folder() + "/0000000002.journal");
    UndoLast(journal);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(journal.Records().empty());
}

TEST(Undo, ARecordOfTheFirstVersionIsStillUndone)
{
    kt::TempDir dir;
    const TJournal journal(dir.File("state"));
    // The blank in the old name is the point: the record spells it "%20", and undo must turn it
    // back to find the right name.
    const std::string a = Put(dir.File("a b.mp3"), "aaa"), b = dir.File("b.mp3");
    fs::rename(a, b);
    const TFileStamp s = StampOf(b);
    fs::create_directories(journal.Folder());
    // As the first version wrote it: no checksums, no inode, names %-escaped.
    std::ofstream(journal.Folder() + "/0000000007.journal", std::ios::binary)
        << "kelvane-journal 1\nop rename 1700000000 =Rename%20Files\nr =" << dir.File("a%20b.mp3") << " =" << b << " "
        << s.Size << " " << s.MTimeNs << "\nplan-end\na 0 " << s.Size << " " << s.MTimeNs << "\nend 1\n";
    const TUndoResult result = UndoLast(journal);
    EXPECT_EQ(result.Title, "Rename Files");
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
}

TEST(Undo, TheOwnerComesBackWhereTheProcessMayGiveIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root gives a file to another user";
    kt::TempDir dir;
    TJournal journal(dir.File("state"));
    const std::string path = dir.File("song.mp3");
    kt::WriteBytes(path,
                   kt::Concat({kt::Frames(kt::HeaderWord({}), 417, 4), kt::TagBlock("Old", "A", "", "", "", 0, 1)}));
    // Set before TagEndEntry, so that the entry's Before stamp holds the owner undo has to
    // restore.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    TJournalEntry entry;
    ASSERT_TRUE(TagEndEntry(path, false, entry));
    EXPECT_EQ(entry.Before.Uid, 65534);
    // A writer that left the file to root (a copy renamed over it, say).
    const kt::Bytes newBlock = kt::TagBlock("New", "A", "", "", "", 0, 1);
    entry.NewBytes.assign(newBlock.begin(), newBlock.end());
    TJournalOperation op(journal, "tag", "tag");
    op.Add(entry);
    op.Commit();
    {
        // Opening for both reading and writing keeps the existing contents, so only the block at
        // Offset is overwritten. The braces close the stream, so the bytes are in the file before
        // it is stamped.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(entry.Offset);
        f.write(entry.NewBytes.data(), static_cast<std::streamsize>(entry.NewBytes.size()));
    }
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    // Stamped after the write and the chown, so the record describes the file exactly as the
    // operation left it, owned by root.
    op.SetAfter(0, StampOf(path));
    op.Finish(1);
    UndoLast(journal);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(kt::LastBlock(path), kt::TagBlock("Old", "A", "", "", "", 0, 1));
}

}  // namespace
