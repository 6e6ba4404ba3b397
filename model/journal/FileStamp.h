#pragma once

#include <cstdint>
#include <string>

struct stat;

// What tells that a file changed: its size and its last-change time.
struct TFileStamp {
    std::int64_t Size = -1;
    std::int64_t MTimeNs = 0; // nanoseconds since 1970
    bool operator==(const TFileStamp &) const = default;
};
// The stamp of a file's status.
TFileStamp FileStampOf(const struct stat &St);
// The stamp of the regular file Path (links not followed; with AllowLink a symbolic link
// counts as the file it is, as a rename moves it); false when there is none.
bool ReadFileStamp(const std::string &Path, TFileStamp &Stamp, bool AllowLink = false);
