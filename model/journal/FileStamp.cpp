/*
 * Turns a file's lstat status into the size and the nanosecond time that show a change: 2 s and 5
 * ns become 2000000005.
 */
#include "model/journal/FileStamp.h"

#include <sys/stat.h>

TFileStamp FileStampOf(const struct stat &St)
{
    TFileStamp s;
    s.Size = St.st_size;
    s.MTimeNs = static_cast<std::int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
    return s;
}

bool ReadFileStamp(const std::string &Path, TFileStamp &Stamp, bool AllowLink)
{
    struct stat st;
    if (lstat(Path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || (AllowLink && S_ISLNK(st.st_mode))))
        return false;
    Stamp = FileStampOf(st);
    return true;
}
