#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/Errors.h"

class TFolder;

// What tells a changed file from the same one, and one file from another: its size and
// last-change time, and the device, inode and link count of the file itself. The time of
// its last change of status and whether it is a regular file come along for the analysis
// cache, which takes a file as unchanged only when that time is the same too; == leaves
// them out (a write that keeps the contents changes the status time).
struct TFileIdentity {
    std::int64_t Size = -1;
    std::int64_t MTimeNs = 0;  // nanoseconds since 1970
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Links = 0;
    std::int64_t CTimeNs = 0;  // nanoseconds since 1970
    bool Regular = false;
    bool operator==(const TFileIdentity &Other) const
    {
        return Size == Other.Size && MTimeNs == Other.MTimeNs && Device == Other.Device && Inode == Other.Inode &&
               Links == Other.Links;
    }
    // The same file (device and inode) of the same size and time.
    bool SameFile(const TFileIdentity &Other) const { return Device == Other.Device && Inode == Other.Inode; }
};
TFileIdentity FileIdentityOf(const struct stat &St);
// The identity of the file Name (a link followed), taken without opening it (statx); 0, or
// the errno of the failed look.
int FileIdentityOf(const std::string &Name, TFileIdentity &Identity);

// One open file. Every call that can fail returns 0 or the errno that says why, so that a
// caller can name the cause ("Permission denied", "No space left on device") in its own
// message; nothing here throws.
class TFile {
public:
    enum class TAccess { Read, ReadWrite };
    // What may stand under the name: a regular file only, or anything (a FIFO, a device);
    // RegularNoLink a regular file whose name is no symbolic link (ELOOP otherwise).
    enum class TKinds { Regular, Any, RegularNoLink };

    TFile() = default;
    ~TFile();
    TFile(TFile &&Other) noexcept;
    TFile &operator=(TFile &&Other) noexcept;
    TFile(const TFile &) = delete;
    TFile &operator=(const TFile &) = delete;

    // Opens Name without waiting for a FIFO's other end or a device; a file already open
    // is closed first. With TKinds::Regular a folder gives EISDIR and a FIFO, a device or
    // a socket ENotRegularFile, and the file stays closed. With TKinds::Any such a file
    // is read as a stream (ReadAll) once it is open.
    int Open(const std::string &Name, TAccess Access = TAccess::Read, TKinds Kinds = TKinds::Regular);
    // Name in Folder, a symbolic link under it not followed (ELOOP); a regular file only.
    int OpenAt(const TFolder &Folder, const std::string &Name, TAccess Access = TAccess::Read);
    // A new regular file Name, read and write, created here and nowhere else: EEXIST when
    // the name is taken, a link under it not followed.
    int CreateExclusive(const std::string &Name, mode_t Mode = 0600);
    // A new file in Folder with no name (O_TMPFILE), given one by LinkAs once complete, or
    // gone with its descriptor. EOPNOTSUPP (or the system's refusal) where the file system
    // cannot make one.
    int CreateUnnamed(const std::string &Folder, mode_t Mode = 0600);
    // The unnamed file given the name Name (linkat); EEXIST when it is taken.
    int LinkAs(const std::string &Name);
    // Opens the regular file Name for reading and writing, made with Mode when it is not
    // there. A symbolic link under the name is never followed (ELOOP).
    int OpenOrCreate(const std::string &Name, mode_t Mode = 0600);
    bool IsOpen() const { return m_Fd >= 0; }
    const std::string &Name() const { return m_Name; }
    // The system's descriptor of the open file, -1 when closed (for WriteUncut).
    int Descriptor() const { return m_Fd; }

    // The status of the open file (size, times, device, kind).
    int Status(struct stat &St) const;
    // The status Open took, without asking the system again (the analysis of many small
    // files feels every call); it does not follow later changes to the file.
    const struct stat &OpenStatus() const { return m_OpenStatus; }
    int Size(std::int64_t &Size) const;
    int Identity(TFileIdentity &Identity) const;

    // Reads Count bytes at offset At, going on after a short read; Got is less than Count
    // only where the file ends.
    int ReadAt(void *Data, std::size_t Count, std::int64_t At, std::size_t &Got) const;
    // Reads Count bytes from where the last Read ended (the start after Open), for a
    // stream too; Got is less than Count only where the file or stream ends.
    int Read(void *Data, std::size_t Count, std::size_t &Got);
    // Writes all Count bytes at offset At, going on after a short write.
    int WriteAt(const void *Data, std::size_t Count, std::int64_t At);
    // Everything from the start to the end (of a stream: what Read has not taken); EFBIG,
    // with nothing in Data, when there are more than MaxSize bytes (SIZE_MAX: no cap).
    int ReadAll(std::string &Data, std::size_t MaxSize);
    int Truncate(std::int64_t Size);
    // The file's data and status on the disk.
    int Sync();

    // What a file copied in place of another takes from it.
    int SetOwner(uid_t Owner, gid_t Group);
    int SetMode(mode_t Mode);
    // Every extended attribute of From (ACLs and security labels among them) set on this
    // file as From has it.
    int CopyExtendedAttributes(const TFile &From);
    // The last-change time set to MTimeNs, the access time left.
    int SetModified(std::int64_t MTimeNs);

    // An advisory lock on the whole file, held by this open file (an OFD lock, so a second
    // open of the same file in this process waits too) until it is closed. A lock another
    // holds is waited for up to WaitMs milliseconds: EWOULDBLOCK when it is still held.
    enum class TLock { Shared, Exclusive };
    int Lock(TLock Kind, int WaitMs);
    // Whether another holds a lock on the file, which is left as it is.
    int IsLockedElsewhere(bool &Locked) const;

    // Why a file that opened for writing may not be written all the same, 0 when it may:
    // EACCES when the user has no write permission to it (its mode or its ACL, for the
    // effective user), EROFS on a read-only mount, EPERM when it is immutable or
    // append-only.
    int WriteRefusal() const;
    // Waits for the exclusive advisory lock of the open file (one per open, released by
    // Close); it keeps out other processes and other opens of this one.
    int LockExclusive();

    // Closes the file; the close's own error (a write the system delayed) is returned.
    // The destructor closes an open file and has nobody to tell.
    int Close();

private:
    int Adopt(int Fd);

    int m_Fd = -1;
    std::string m_Name;
    struct stat m_OpenStatus {};
};

// The modification time of the file at Path set to MTimeNs (nanoseconds since 1970), the
// access time left; a link itself unless FollowLink. 0, or the system's reason.
int SetPathModified(const std::string &Path, std::int64_t MTimeNs, bool FollowLink);

// An open folder, for names taken relative to it (TFile::OpenAt) so that a folder swapped
// for a link on the way is not followed.
class TFolder {
public:
    TFolder() = default;
    ~TFolder();
    TFolder(TFolder &&Other) noexcept;
    TFolder &operator=(TFolder &&Other) noexcept;
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;

    // The folder Path; with NoFollow its last part may not be a symbolic link (ENOTDIR).
    int Open(const std::string &Path, bool NoFollow = false);
    // The folder Name inside Parent, a link not followed (ENOTDIR).
    int OpenAt(const TFolder &Parent, const std::string &Name);
    bool IsOpen() const { return m_Fd >= 0; }
    int Descriptor() const { return m_Fd; }
    // Renames From to To, both in this folder, unless To exists.
    int RenameNoReplace(const std::string &From, const std::string &To) const;
    // Renames From in this folder to To in ToFolder, unless To exists (EEXIST).
    int RenameNoReplace(const std::string &From, const TFolder &ToFolder, const std::string &To) const;
    // The status of Name inside, a link not followed.
    int Status(const std::string &Name, struct stat &St) const;
    // Removes the empty folder Name inside.
    int RemoveFolder(const std::string &Name) const;
    // Whether the user may make and remove names in the folder (faccessat, effective user).
    bool Writable() const;
    int Sync() const;

private:
    int m_Fd = -1;
};

// How many files TFile::Open has opened in this process; the tests count the opens a
// piece of work makes.
std::uint64_t FileOpenCount();

// How a block at the end of a file was written (WriteTailBlock).
struct TTailWrite {
    int Error = 0;     // of the write; 0 when the block is in place
    int CutError = 0;  // of cutting a failed append away again; 0 when the file is as before
};

// The tag block at the end of a file: with Replace the last Count bytes of a file of Size
// bytes are overwritten, otherwise the block is appended in one write, and an append that
// fails is cut away again, so the bytes in front never change and no half block stays.
TTailWrite WriteTailBlock(TFile &File, const void *Block, std::size_t Count, std::int64_t Size, bool Replace);
