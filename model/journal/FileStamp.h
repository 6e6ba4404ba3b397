#pragma once

#include <cstdint>
#include <string>

struct stat;

// What tells that a file changed: its size and its last-change time; and which file it
// is (device and inode, 0 where a record of an older version did not keep them), and its
// owner, for the undo that gives it back. A write by a copy renamed over the file gives
// it another inode but keeps its place: "changed" looks at size and time only.
struct TFileStamp {
    std::int64_t Size = -1;
    std::int64_t MTimeNs = 0;  // nanoseconds since 1970
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Uid = -1;  // -1: not known
    std::int64_t Gid = -1;
    // Size and time alike.
    bool operator==(const TFileStamp &Other) const { return Size == Other.Size && MTimeNs == Other.MTimeNs; }
    // The same file (device and inode), where both know which.
    bool SameFile(const TFileStamp &Other) const
    {
        return Inode == 0 || Other.Inode == 0 || (Device == Other.Device && Inode == Other.Inode);
    }
};
// The stamp of a file's status.
TFileStamp FileStampOf(const struct stat &St);
// The stamp of the regular file Path (links not followed; with AllowLink a symbolic link
// counts as the file it is, as a rename moves it); false when there is none.
bool ReadFileStamp(const std::string &Path, TFileStamp &Stamp, bool AllowLink = false);
