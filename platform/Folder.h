#pragma once

#include <string>
#include <sys/stat.h>

// One open folder, for work on the names in it that no symbolic link can redirect: the
// names are taken relative to the open folder, and a folder below it is opened only when
// its name is no link. Every call that can fail returns 0 or the errno.
class TFolder {
public:
    TFolder() = default;
    ~TFolder();
    TFolder(TFolder &&Other) noexcept;
    TFolder &operator=(TFolder &&Other) noexcept;
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;

    // Opens the folder Path; its own name may not be a symbolic link (ELOOP, ENOTDIR),
    // the folders above it are taken as the system finds them.
    int Open(const std::string &Path);
    // Opens the folder Name inside Parent, which may not be a symbolic link.
    int OpenIn(const TFolder &Parent, const std::string &Name);
    bool IsOpen() const { return m_Fd >= 0; }

    // The status of Name inside, links not followed.
    int Status(const std::string &Name, struct stat &St) const;
    // Renames Name to NewName inside To, unless NewName exists there (EEXIST).
    int RenameNoReplace(const std::string &Name, const TFolder &To, const std::string &NewName) const;
    // Removes the empty folder Name inside.
    int RemoveFolder(const std::string &Name) const;
    // Gives the file or link Name inside the owner Uid and group Gid (-1 keeps one).
    int SetOwner(const std::string &Name, long long Uid, long long Gid) const;

private:
    int m_Fd = -1;
};
