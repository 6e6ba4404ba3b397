/*
 * Tests the file and folder wrappers against real files, links, FIFOs and devices in a temporary
 * folder. Calls return 0 or an error number, and results such as sizes and byte counts come back
 * through reference arguments, so the tests check both. The tests go from opening, reading and
 * writing to tail blocks, creation, renaming, locks and extended attributes. Failures are brought
 * about for real, by a file size limit, /dev/full, taken names or a second open of the same file.
 */
#include "platform/File.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// An open that waited for a FIFO's writer would hang the test: the alarm ends it instead.
class NoHang {
public:
    // SIGALRM ends the process by default, so a blocked open or read fails the run after 20
    // seconds. The destructor cancels the alarm, or it would strike a later test in the same
    // process.
    NoHang() { alarm(20); }
    ~NoHang() { alarm(0); }
};

// The same names are opened with different kinds: the FIFO and the device are refused as Regular
// and accepted as Any, while a folder gives EISDIR both ways.
TEST(TFile, OpenTakesOnlyWhatItIsAskedFor)
{
    kt::TempDir dir;
    kt::WriteText(dir.File("plain"), "abc");
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    fs::create_directory(dir.File("folder"));
    // The device is reached through a link so that the table can name it relative to the temporary
    // folder like the rest.
    fs::create_symlink("/dev/zero", dir.File("zero"));
    fs::create_symlink(dir.File("plain"), dir.File("link"));

    struct Case {
        const char *Name;
        TFile::TKinds Kinds;
        int Expected;
    } const cases[] = {
        {"plain", TFile::TKinds::Regular, 0},
        {"link", TFile::TKinds::Regular, 0},  // a link to a file is that file
        {"missing", TFile::TKinds::Regular, ENOENT},
        {"plain/under", TFile::TKinds::Regular, ENOTDIR},
        {"folder", TFile::TKinds::Regular, EISDIR},
        {"folder", TFile::TKinds::Any, EISDIR},
        {"fifo", TFile::TKinds::Regular, ENotRegularFile},  // without a writer: no wait
        {"zero", TFile::TKinds::Regular, ENotRegularFile},
        {"fifo", TFile::TKinds::Any, 0},
        {"zero", TFile::TKinds::Any, 0},
    };
    NoHang guard;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.Kinds == TFile::TKinds::Any ? " (any kind)" : ""));
        TFile file;
        EXPECT_EQ(file.Open(dir.File(c.Name), TFile::TAccess::Read, c.Kinds), c.Expected);
        EXPECT_EQ(file.IsOpen(), c.Expected == 0);
        // Close also returns 0 where the open failed and there is nothing to close.
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(SysErrorMessage(ENotRegularFile), "not a regular file");
}

// The ten digits make each byte's value its own offset, so a read at the wrong position shows in
// the text.
TEST(TFile, ReadsAndWritesAtPositionsToTheEnd)
{
    kt::TempDir dir;
    const std::string name = dir.File("f");
    kt::WriteText(name, "0123456789");
    TFile file;
    ASSERT_EQ(file.Open(name, TFile::TAccess::ReadWrite), 0);
    std::int64_t size = -1;
    EXPECT_EQ(file.Size(size), 0);
    EXPECT_EQ(size, 10);

    char buf[8] = {};
    // A value no read here can give, so a call that leaves got unset is noticed.
    std::size_t got = 99;
    EXPECT_EQ(file.ReadAt(buf, 4, 3, got), 0);
    EXPECT_EQ(std::string(buf, got), "3456");
    EXPECT_EQ(file.ReadAt(buf, 8, 7, got), 0);  // short only where the file ends
    EXPECT_EQ(std::string(buf, got), "789");
    // A position past the end is no error: the call succeeds with zero bytes.
    EXPECT_EQ(file.ReadAt(buf, 8, 20, got), 0);
    EXPECT_EQ(got, 0u);

    // "AB" replaces the bytes at 8 and 9, and "CD" starts right at the end and makes the file grow
    // to 12. The cut to 11 below then drops the "D", which leaves "01234567ABC".
    EXPECT_EQ(file.WriteAt("AB", 2, 8), 0);
    EXPECT_EQ(file.WriteAt("CD", 2, 10), 0);
    EXPECT_EQ(file.Size(size), 0);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(file.OpenStatus().st_size, 10);  // taken once, at the open
    EXPECT_TRUE(S_ISREG(file.OpenStatus().st_mode));
    EXPECT_EQ(file.Truncate(11), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(kt::ReadText(name), "01234567ABC");

    TFile readOnly;
    ASSERT_EQ(readOnly.Open(name), 0);
    // Open without an access argument gives a file for reading, so the write is refused with
    // EBADF.
    EXPECT_EQ(readOnly.WriteAt("x", 1, 0), EBADF);
    TFile moved = std::move(readOnly);
    // The move hands over the open file: the source reports closed, and the target reads on with
    // it.
    EXPECT_FALSE(readOnly.IsOpen());
    EXPECT_EQ(moved.ReadAt(buf, 1, 0, got), 0);
    EXPECT_EQ(buf[0], '0');
}

TEST(TFile, AFailedWriteSaysWhy)
{
    TFile full;
    // On Linux each write to /dev/full fails with ENOSPC, which gives a full disk without filling
    // one.
    ASSERT_EQ(full.Open("/dev/full", TFile::TAccess::ReadWrite, TFile::TKinds::Any), 0);
    EXPECT_EQ(full.WriteAt("x", 1, 0), ENOSPC);

    kt::TempDir dir;
    const std::string name = dir.File("f");
    kt::WriteText(name, std::string(100, 'a'));
    // The write of 80 bytes at 100 would end at 180, past the limit of 150. The kernel first takes
    // 50 bytes as a short write, and the error comes only with the attempt to write the rest.
    kt::FileSizeLimit limit(150);
    if (!limit.Set())
        GTEST_SKIP() << "RLIMIT_FSIZE cannot be set";
    TFile file;
    ASSERT_EQ(file.Open(name, TFile::TAccess::ReadWrite), 0);
    // The first 50 bytes fit below the limit; the write goes on and then names the cause.
    EXPECT_EQ(file.WriteAt(std::string(80, 'b').data(), 80, 100), EFBIG);
}

// The limit itself is still allowed: 16 bytes with a limit of 16 are read whole, and 17 give
// EFBIG. A refused read leaves the string empty, not filled up to the limit.
TEST(TFile, ReadAllStopsAtItsLimit)
{
    NoHang guard;
    kt::TempDir dir;
    struct Case {
        const char *Label;
        std::size_t Size;
        std::size_t Max;
        int Expected;
    } const cases[] = {
        {"empty", 0, 16, 0},         {"below", 15, 16, 0},          {"at the limit", 16, 16, 0},
        {"one past", 17, 16, EFBIG}, {"large", 200000, 1 << 20, 0}, {"no cap", 70000, SIZE_MAX, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        // The letters repeat every 26 bytes, which does not divide a power of two, so a block of
        // such a size put in the wrong place or read twice would show.
        std::string text(c.Size, 'x');
        for (std::size_t i = 0; i < c.Size; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        kt::WriteText(dir.File("f"), text);
        TFile file;
        ASSERT_EQ(file.Open(dir.File("f")), 0);
        // The string starts with other content to show that ReadAll replaces it on success and
        // clears it on failure, and does not append.
        std::string data = "old";
        EXPECT_EQ(file.ReadAll(data, c.Max), c.Expected);
        EXPECT_EQ(data, c.Expected == 0 ? text : std::string());
    }

    // A stream without end is cut at the limit, not read until memory runs out.
    TFile zero;
    ASSERT_EQ(zero.Open("/dev/zero", TFile::TAccess::Read, TFile::TKinds::Any), 0);
    std::string data;
    EXPECT_EQ(zero.ReadAll(data, 100000), EFBIG);
    EXPECT_TRUE(data.empty());

    // A FIFO asked for is read as a stream to its writer's end, going on where Read stopped.
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // On Linux, opening a FIFO for reading and writing does not wait for the other end. The writer
    // has to be there before the write, and it is closed before ReadAll, since the stream ends
    // only when no writer is left.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // opens without a reader
    ASSERT_GE(writer, 0);
    TFile stream;
    ASSERT_EQ(stream.Open(fifo, TFile::TAccess::Read, TFile::TKinds::Any), 0);
    ASSERT_EQ(::write(writer, "piped", 5), 5);
    ::close(writer);
    char head[2];
    std::size_t got = 0;
    // Two of the five bytes are taken here, so ReadAll below gets the remaining "ped".
    EXPECT_EQ(stream.Read(head, 2, got), 0);
    EXPECT_EQ(std::string(head, got), "pi");
    EXPECT_EQ(stream.ReadAll(data, 100), 0);
    EXPECT_EQ(data, "ped");
}

// The size passed is that of the file before the write. To replace, the block starts its own
// length before that: "audioOLD" has 8 bytes, so "NEW" goes to 5. To append, it starts at the size
// itself, which is also 5 for "audio".
TEST(WriteTailBlock, OverwritesOrAppendsTheLastBlock)
{
    kt::TempDir dir;
    const std::string name = dir.File("f");
    struct Case {
        const char *Label;
        std::string Before;
        bool Replace;
        std::string After;
    } const cases[] = {
        {"replace", "audioOLD", true, "audioNEW"},
        {"append", "audio", false, "audioNEW"},
        {"replace the whole file", "OLD", true, "NEW"},
        {"append to an empty file", "", false, "NEW"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        kt::WriteText(name, c.Before);
        TFile file;
        ASSERT_EQ(file.Open(name, TFile::TAccess::ReadWrite), 0);
        const TTailWrite result = WriteTailBlock(file, "NEW", 3, static_cast<std::int64_t>(c.Before.size()), c.Replace);
        EXPECT_EQ(result.Error, 0);
        EXPECT_EQ(result.CutError, 0);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(kt::ReadText(name), c.After);
    }
}

// The append would end at 1128, but the limit is 1064, so 64 bytes of the block land before the
// write fails. The file must then be cut back to its 1000 bytes. Error tells of the write and
// CutError of that cut, so EFBIG with 0 means a failed write that was undone.
TEST(WriteTailBlock, AFailedAppendLeavesNoHalfBlock)
{
    kt::TempDir dir;
    const std::string name = dir.File("f");
    const std::string audio(1000, 'a');
    kt::WriteText(name, audio);
    kt::FileSizeLimit limit(1064);  // half a 128-byte block fits
    if (!limit.Set())
        GTEST_SKIP() << "RLIMIT_FSIZE cannot be set";
    TFile file;
    ASSERT_EQ(file.Open(name, TFile::TAccess::ReadWrite), 0);
    const std::string block(128, 'T');
    const TTailWrite result = WriteTailBlock(file, block.data(), block.size(), 1000, false);
    EXPECT_EQ(result.Error, EFBIG);
    EXPECT_EQ(result.CutError, 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(kt::ReadText(name), audio);
}

// The steps build on each other: names made in one part are the taken names or the sources of
// renames in a later one, so their order matters.
TEST(TFile, WhatAWriterMakesAndHolds)
{
    kt::TempDir dir;
    kt::WriteText(dir.File("plain"), "abc");
    fs::create_symlink(dir.File("plain"), dir.File("link"));
    fs::create_directory_symlink("/tmp", dir.File("folder-link"));

    // An unnamed file has no name in the folder until it is linked in.
    TFile unnamed;
    // Some file systems cannot make unnamed files. EOPNOTSUPP is then the one accepted answer, and
    // the steps after this do not depend on "named".
    const int made = unnamed.CreateUnnamed(dir.Path(), 0640);
    if (made == 0) {
        ASSERT_EQ(unnamed.WriteAt("xyz", 3, 0), 0);
        // The three entries are "plain", "link" and "folder-link"; the unnamed file, though
        // already written to, adds none.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
        ASSERT_EQ(unnamed.LinkAs(dir.File("named")), 0);
        EXPECT_EQ(kt::ReadText(dir.File("named")), "xyz");
        // Linking in does not replace a file that has the name already.
        EXPECT_EQ(unnamed.LinkAs(dir.File("plain")), EEXIST);
    } else {
        EXPECT_EQ(made, EOPNOTSUPP);
    }

    struct Case {
        const char *What;
        int Got;
        int Expected;
    };
    // These outlive the table because several are used again further down: exclusive is synced,
    // viaFolder is asked for its identity after a rename, and lock is locked.
    TFile exclusive, taken, viaLink, viaFolder, lock, lockViaLink, noLink, noLinkPlain;
    TFolder folder, notAFolder;
    ASSERT_EQ(folder.Open(dir.Path()), 0);
    // The calls run while the array is being filled, in the order written, as a braced list
    // guarantees. The loop below only compares results, so a row that needs an earlier one, such
    // as the second open of "lock", must stay after it.
    const Case cases[] = {
        {"exclusive create", exclusive.CreateExclusive(dir.File("new")), 0},
        {"exclusive create of a taken name", taken.CreateExclusive(dir.File("plain")), EEXIST},
        {"exclusive create through a link", taken.CreateExclusive(dir.File("link")), EEXIST},
        {"open relative to the folder", viaFolder.OpenAt(folder, "plain"), 0},
        {"open of a link relative to the folder", viaLink.OpenAt(folder, "link"), ELOOP},
        {"a link as a folder", notAFolder.Open(dir.File("folder-link"), true), ENOTDIR},
        {"open or create of a new name", lock.OpenOrCreate(dir.File("lock")), 0},
        {"open or create of a taken name", lock.OpenOrCreate(dir.File("lock")), 0},
        {"open or create of a link", lockViaLink.OpenOrCreate(dir.File("link")), ELOOP},
        {"open of a link that is to be none",
         noLink.Open(dir.File("link"), TFile::TAccess::Read, TFile::TKinds::RegularNoLink), ELOOP},
        {"open of a file that is to be no link",
         noLinkPlain.Open(dir.File("plain"), TFile::TAccess::Read, TFile::TKinds::RegularNoLink), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Got, c.Expected);
    }
    EXPECT_EQ(exclusive.Sync(), 0);

    TFileIdentity id, again;
    // The identity is taken through the open file and compared with a stat by path, which shows
    // that OpenAt reached the file of that name in the folder.
    ASSERT_EQ(viaFolder.Identity(id), 0);
    struct stat st;
    ASSERT_EQ(stat(dir.File("plain").c_str(), &st), 0);
    EXPECT_EQ(id, FileIdentityOf(st));
    EXPECT_EQ(id.Size, 3);
    EXPECT_EQ(id.Links, 1u);
    ASSERT_EQ(folder.RenameNoReplace("plain", "moved"), 0);
    // "new" was made by the exclusive create in the table. The refusal leaves "moved" where it is,
    // and the move into "sub" below needs it there.
    EXPECT_EQ(folder.RenameNoReplace("moved", "new"), EEXIST);
    ASSERT_EQ(viaFolder.Identity(again), 0);
    // The open file follows the inode and not the name, so it is still the same file after the
    // rename.
    EXPECT_TRUE(again.SameFile(id));
    EXPECT_EQ(lock.LockExclusive(), 0);

    // Between two open folders, names looked at without following links.
    fs::create_directories(dir.File("sub/empty"));
    TFolder sub;
    ASSERT_EQ(sub.OpenAt(folder, "sub"), 0);
    struct stat there;
    // Status describes the link itself and not "plain", which by now has been renamed, so
    // following the link would fail.
    EXPECT_EQ(folder.Status("link", there), 0);
    EXPECT_TRUE(S_ISLNK(there.st_mode));
    EXPECT_EQ(folder.Status("gone", there), ENOENT);
    ASSERT_EQ(folder.RenameNoReplace("moved", sub, "back"), 0);
    EXPECT_EQ(sub.Status("back", there), 0);
    EXPECT_EQ(sub.RenameNoReplace("back", folder, "new"), EEXIST);
    // "sub" still holds "back", whose move out was just refused, and "empty". A folder with
    // entries is not removed, while "empty" itself can go.
    EXPECT_EQ(folder.RemoveFolder("sub"), ENOTEMPTY);
    EXPECT_EQ(sub.RemoveFolder("empty"), 0);
    EXPECT_FALSE(fs::exists(dir.File("sub/empty")));
}

// The lock belongs to the open and not to the process, so two TFile objects on one path can stand
// in for two programs.
TEST(TFile, ALockHeldElsewhereIsWaitedForAndThenRefused)
{
    kt::TempDir dir;
    kt::WriteText(dir.File("a"), "abc");
    TFile first, second;
    ASSERT_EQ(first.Open(dir.File("a"), TFile::TAccess::ReadWrite), 0);
    ASSERT_EQ(second.Open(dir.File("a"), TFile::TAccess::ReadWrite), 0);
    ASSERT_EQ(first.Lock(TFile::TLock::Exclusive, 0), 0);
    bool locked = false;
    // Asked before the second file tries for the lock, so the answer can only come from the lock
    // that first holds.
    ASSERT_EQ(second.IsLockedElsewhere(locked), 0);
    EXPECT_TRUE(locked);
    // Two opens of one process are two holders: the second waits, then gives up.
    EXPECT_EQ(second.Lock(TFile::TLock::Exclusive, 50), EWOULDBLOCK);
    // Closing gives up the lock. The next attempt has a wait of 0 and so succeeds only if the lock
    // is free at once.
    ASSERT_EQ(first.Close(), 0);
    EXPECT_EQ(second.Lock(TFile::TLock::Exclusive, 0), 0);
}

// The copy ends up with the original's set of user attributes: "user.kelvane" is added, and
// "user.other", which the original lacks, is removed. Merging the two sets would fail the check on
// "user.other".
TEST(TFile, ACopyTakesTheExtendedAttributesItsOriginalHas)
{
    kt::TempDir dir;
    kt::WriteText(dir.File("from"), "abc");
    kt::WriteText(dir.File("to"), "abc");
    // This first call doubles as a probe: where the file system takes no user attributes, the test
    // is skipped.
    if (setxattr(dir.File("from").c_str(), "user.kelvane", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user attributes on " << dir.Path() << ": " << SysErrorMessage(errno);
    ASSERT_EQ(setxattr(dir.File("to").c_str(), "user.other", "2", 1, 0), 0);
    TFile from, to;
    ASSERT_EQ(from.Open(dir.File("from")), 0);
    ASSERT_EQ(to.Open(dir.File("to"), TFile::TAccess::ReadWrite), 0);
    ASSERT_EQ(to.CopyExtendedAttributes(from), 0);
    char value[8] = {};
    EXPECT_EQ(getxattr(dir.File("to").c_str(), "user.kelvane", value, sizeof value), 1);
    EXPECT_EQ(value[0], '1');
    // getxattr returns the length of the value, or -1 if there is no such attribute, so a negative
    // result means it is gone.
    EXPECT_LT(getxattr(dir.File("to").c_str(), "user.other", value, sizeof value), 0);
    EXPECT_EQ(to.WriteRefusal(), 0);
}

}  // namespace
