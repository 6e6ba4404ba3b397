#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "platform/Errors.h"

// One open file. Every call that can fail returns 0 or the errno that says why, so that a
// caller can name the cause ("Permission denied", "No space left on device") in its own
// message; nothing here throws.
class TFile {
public:
    enum class TAccess { Read, ReadWrite };
    // What may stand under the name: a regular file only, or anything (a FIFO, a device).
    enum class TKinds { Regular, Any };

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
    bool IsOpen() const { return m_Fd >= 0; }
    const std::string &Name() const { return m_Name; }

    // The status of the open file (size, times, device, kind).
    int Status(struct stat &St) const;
    // The status Open took, without asking the system again (the analysis of many small
    // files feels every call); it does not follow later changes to the file.
    const struct stat &OpenStatus() const { return m_OpenStatus; }
    int Size(std::int64_t &Size) const;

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

    // Closes the file; the close's own error (a write the system delayed) is returned.
    // The destructor closes an open file and has nobody to tell.
    int Close();

private:
    int m_Fd = -1;
    std::string m_Name;
    struct stat m_OpenStatus {};
};

// What tells a file that has not changed since it was last read, taken by name without
// opening it (statx): its device and inode, size, and the times of its last change of
// contents and of status, in nanoseconds.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    bool Regular = false;
};
// 0, or the errno of the failed look.
int IdentityOf(const std::string &Name, TFileIdentity &Stamp);
TFileIdentity IdentityOf(const struct stat &St);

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
