/*
 * Holds one directory descriptor per object and hands it to the *at system calls, which look names
 * up from that open folder instead of from a path. Open or OpenIn has to succeed before the other
 * calls are of use, as these pass the descriptor on unchecked. Failures come back as errno values.
 */
#include "platform/Folder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int LastError()
{
    // A failure must not return 0, which callers read as success, so EIO stands in for an errno of
    // 0.
    return errno ? errno : EIO;
}

} // namespace

TFolder::~TFolder()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

// The source is left with -1, so its destructor closes nothing.
TFolder::TFolder(TFolder &&Other) noexcept : m_Fd(std::exchange(Other.m_Fd, -1)) {}

TFolder &TFolder::operator=(TFolder &&Other) noexcept
{
    if (this != &Other) {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = std::exchange(Other.m_Fd, -1);
    }
    return *this;
}

int TFolder::Open(const std::string &Path)
{
    // The old folder is closed first, so a failed call leaves the object closed.
    if (m_Fd >= 0)
        ::close(std::exchange(m_Fd, -1));
    const int fd = ::open(Path.c_str(), FolderFlags);
    if (fd < 0)
        return LastError();
    m_Fd = fd;
    return 0;
}

int TFolder::OpenIn(const TFolder &Parent, const std::string &Name)
{
    if (m_Fd >= 0)
        ::close(std::exchange(m_Fd, -1));
    // O_NOFOLLOW guards only the last part of a path; a "/" would let an earlier part be a link.
    if (Name.empty() || Name.find('/') != std::string::npos)
        return EINVAL;
    const int fd = ::openat(Parent.m_Fd, Name.c_str(), FolderFlags);
    if (fd < 0)
        return LastError();
    m_Fd = fd;
    return 0;
}

int TFolder::Status(const std::string &Name, struct stat &St) const
{
    return ::fstatat(m_Fd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : LastError();
}

int TFolder::RenameNoReplace(const std::string &Name, const TFolder &To, const std::string &NewName) const
{
    if (::renameat2(m_Fd, Name.c_str(), To.m_Fd, NewName.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // Only these two errors lead to the fallback; others, such as EEXIST, are final.
    if (err != EINVAL && err != ENOSYS)
        return err;
    // A file system that cannot tell: checked just before.
    struct stat st;
    if (To.Status(NewName, st) == 0)
        return EEXIST;
    return ::renameat(m_Fd, Name.c_str(), To.m_Fd, NewName.c_str()) == 0 ? 0 : LastError();
}

int TFolder::RemoveFolder(const std::string &Name) const
{
    return ::unlinkat(m_Fd, Name.c_str(), AT_REMOVEDIR) == 0 ? 0 : LastError();
}

int TFolder::SetOwner(const std::string &Name, long long Uid, long long Gid) const
{
    // -1 becomes the all-ones id, which chown takes as "leave unchanged".
    return ::fchownat(m_Fd, Name.c_str(), static_cast<uid_t>(Uid), static_cast<gid_t>(Gid), AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : LastError();
}
