/*
 * Tests the replacing of a file's first and last bytes while the bytes between stay the same, and
 * the clearing of leftover copies from a folder. The first test runs a table of head and tail
 * sizes through Prepare and Commit, then compares content, inode, mode, link count, time and lock
 * with what they were or should be. A second hard link decides which way the rewrite is expected
 * to go. The other test locks one copy and checks that the cleanup passes over it.
 */
#include "platform/FileRewrite.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A default-constructed directory_iterator is the end, so the distance is the number of direct
// entries. A leftover temporary file would raise it, hidden or not.
std::size_t FolderCount(const std::string &Folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()));
}

// The new head and tail around the bytes between, whichever way the file is rewritten.
TEST(TFileRewrite, GivesTheNewHeadAndTailAroundTheSameMiddle)
{
    const std::string middle = kt::Repeat("audio-", 200000);  // past one chunk of the move
    struct Case {
        const char *What;
        std::string OldHead, NewHead, OldTail, NewTail;
        bool HardLink;  // a second name: rewritten in place
    } const cases[] = {
        {"a longer head, by a copy", "ID3-old", std::string(5000, 'H'), "", "", false},
        {"a shorter head, by a copy", std::string(5000, 'h'), "ID3", "", "", false},
        {"a longer head and a new tail", "ID3-old", std::string(3000, 'H'), "TAG-old", "TAG-new!", false},
        {"a longer head, in place", "ID3-old", std::string(5000, 'H'), "", "", true},
        {"a shorter head and an appended tail, in place", std::string(5000, 'h'), "ID3", "", "TAG", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        kt::TempDir dir;
        const std::string path = dir.File("song.mp3");
        kt::WriteText(path, c.OldHead + middle + c.OldTail);
        if (c.HardLink)
            fs::create_hard_link(path, dir.File("other"));
        // The mode is set before the stat below, so the later comparison of st_mode shows whether
        // a copy took over 0640 or got a mode of its own.
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        // Not all file systems take user attributes. The result is kept so that the check after
        // the commit runs only where the attribute could be set.
        const bool attribute = setxattr(path.c_str(), "user.kelvane", "kept", 4, 0) == 0;
        struct stat was {};
        ASSERT_EQ(stat(path.c_str(), &was), 0);
        TFile file;
        ASSERT_EQ(file.Open(path, TFile::TAccess::ReadWrite), 0);
        THeadTailEdit edit;
        // The old head and tail are given as lengths only, the new ones as bytes. An empty old
        // tail with a new one, as in the last case, means an append.
        edit.OldHead = static_cast<std::int64_t>(c.OldHead.size());
        edit.NewHead = c.NewHead;
        edit.OldTail = static_cast<std::int64_t>(c.OldTail.size());
        edit.NewTail = c.NewTail;
        // Nanoseconds since the epoch. The part below a second is not zero, so a time cut to whole
        // seconds would fail the comparisons below.
        const std::int64_t time = 1700000000123456789;
        TFileRewrite rewrite(file, path, edit, time);
        rewrite.Prepare();
        EXPECT_EQ(rewrite.Way(), c.HardLink ? TFileRewrite::TWay::InPlace : TFileRewrite::TWay::Copy);
        rewrite.Commit();
        EXPECT_EQ(kt::ReadText(path), c.NewHead + middle + c.NewTail);
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        // A rewrite in place keeps the inode, and with it the second name. A copy that takes over
        // the path has another inode.
        EXPECT_EQ(now.st_ino == was.st_ino, c.HardLink);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_nlink, was.st_nlink);
        EXPECT_EQ(FileIdentityOf(now).MTimeNs, time);
        EXPECT_EQ(rewrite.Expected().Size, now.st_size);
        EXPECT_EQ(rewrite.Expected().MTimeNs, time);
        if (attribute) {
            char value[8] = {};
            EXPECT_EQ(getxattr(path.c_str(), "user.kelvane", value, sizeof value), 4);
        }
        if (c.HardLink)
            EXPECT_EQ(kt::ReadText(dir.File("other")), kt::ReadText(path));
        // The file, its second name, nothing else.
        EXPECT_EQ(FolderCount(dir.Path()), c.HardLink ? 2u : 1u);
        // Still locked: the copy is the file now.
        TFile other;
        bool locked = false;
        ASSERT_EQ(other.Open(path), 0);
        // The lock is asked for through the TFile given to the rewrite, while other was opened by
        // path. It sees the lock only if both refer to the same inode, so a TFile left on the
        // replaced file would fail here.
        ASSERT_EQ(file.Lock(TFile::TLock::Exclusive, 0), 0);
        ASSERT_EQ(other.IsLockedElsewhere(locked), 0);
        EXPECT_TRUE(locked);
    }
}

// The names around the two real copies each miss one part of the pattern: ".a.mp3.kelvane-ab" has
// too short an ending, "x.kelvane-abc123" has no leading dot, and the others have no such ending
// at all.
TEST(RemoveStaleCopies, RemovesOnlyTheCopiesNoWriterHolds)
{
    kt::TempDir dir;
    for (const char *name : {".a.mp3.kelvane-abc123", ".b.mp3.kelvane-XYZ789", "a.mp3", ".a.mp3.kelvane-ab", ".hidden",
                             "x.kelvane-abc123"})
        kt::WriteText(dir.File(name), "x");
    TFile held;
    ASSERT_EQ(held.Open(dir.File(".b.mp3.kelvane-XYZ789"), TFile::TAccess::ReadWrite), 0);
    // The lock has to last through the call below, so held stays open to the end of the test.
    ASSERT_EQ(held.Lock(TFile::TLock::Exclusive, 0), 0);
    RemoveStaleCopies(dir.Path());
    EXPECT_FALSE(fs::exists(dir.File(".a.mp3.kelvane-abc123")));
    for (const char *name : {".b.mp3.kelvane-XYZ789", "a.mp3", ".a.mp3.kelvane-ab", ".hidden", "x.kelvane-abc123"})
        EXPECT_TRUE(fs::exists(dir.File(name))) << name;
}

}  // namespace
