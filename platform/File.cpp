#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <atomic>
#include <utility>

namespace {

std::atomic<std::uint64_t> g_Opens{0};

int LastError()
{
    return errno ? errno : EIO;
}

}  // namespace

TFile::~TFile()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

TFile::TFile(TFile &&Other) noexcept
    : m_Fd(std::exchange(Other.m_Fd, -1)), m_Name(std::move(Other.m_Name)), m_OpenStatus(Other.m_OpenStatus)
{
}

TFile &TFile::operator=(TFile &&Other) noexcept
{
    if (this != &Other) {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = std::exchange(Other.m_Fd, -1);
        m_Name = std::move(Other.m_Name);
        m_OpenStatus = Other.m_OpenStatus;
    }
    return *this;
}

int TFile::Open(const std::string &Name, TAccess Access, TKinds Kinds)
{
    if (m_Fd >= 0)
        Close();
    m_Name = Name;
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer or a device; it
    // changes nothing for a regular file.
    const int flags = (Access == TAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = ::open(Name.c_str(), flags);
    g_Opens.fetch_add(1, std::memory_order_relaxed);
    if (fd < 0)
        return LastError();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = LastError();
        ::close(fd);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        if (Kinds == TKinds::Regular || S_ISDIR(st.st_mode)) {
            ::close(fd);
            return S_ISDIR(st.st_mode) ? EISDIR : ENotRegularFile;
        }
        // A stream asked for is read as one: a read waits for its data.
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
            const int err = LastError();
            ::close(fd);
            return err;
        }
    }
    m_Fd = fd;
    m_OpenStatus = st;
    return 0;
}

int TFile::Status(struct stat &St) const
{
    if (m_Fd < 0)
        return EBADF;
    return ::fstat(m_Fd, &St) == 0 ? 0 : LastError();
}

int TFile::Size(std::int64_t &Size) const
{
    struct stat st;
    if (const int err = Status(st))
        return err;
    Size = st.st_size;
    return 0;
}

int TFile::ReadAt(void *Data, std::size_t Count, std::int64_t At, std::size_t &Got) const
{
    auto *bytes = static_cast<unsigned char *>(Data);
    Got = 0;
    while (Got < Count) {
        const ssize_t n =
            ::pread(m_Fd, bytes + Got, Count - Got, static_cast<off_t>(At + static_cast<std::int64_t>(Got)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            break;  // the end of the file, or it was cut while we read it
        Got += static_cast<std::size_t>(n);
    }
    return 0;
}

int TFile::Read(void *Data, std::size_t Count, std::size_t &Got)
{
    auto *bytes = static_cast<unsigned char *>(Data);
    Got = 0;
    while (Got < Count) {
        const ssize_t n = ::read(m_Fd, bytes + Got, Count - Got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            break;
        Got += static_cast<std::size_t>(n);
    }
    return 0;
}

int TFile::WriteAt(const void *Data, std::size_t Count, std::int64_t At)
{
    const auto *bytes = static_cast<const unsigned char *>(Data);
    std::size_t done = 0;
    while (done < Count) {
        const ssize_t n =
            ::pwrite(m_Fd, bytes + done, Count - done, static_cast<off_t>(At + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            return EIO;  // no progress and no reason given
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int TFile::ReadAll(std::string &Data, std::size_t MaxSize)
{
    Data.clear();
    struct stat st;
    if (const int err = Status(st))
        return err;
    const bool regular = S_ISREG(st.st_mode);
    if (regular && static_cast<std::uint64_t>(st.st_size) > MaxSize)
        return EFBIG;
    // One byte past the limit tells a file that grew, or a stream, that holds too much.
    const std::size_t limit = MaxSize == SIZE_MAX ? MaxSize : MaxSize + 1;  // SIZE_MAX: no cap
    const std::size_t first = regular ? static_cast<std::size_t>(st.st_size) + 1 : 8192;
    std::size_t done = 0;
    while (done < limit) {
        if (Data.size() == done)
            Data.resize(std::min(limit, std::max(done * 2, first)));
        std::size_t got = 0;
        const int err = regular ? ReadAt(Data.data() + done, Data.size() - done, static_cast<std::int64_t>(done), got)
                                : Read(Data.data() + done, Data.size() - done, got);
        if (err) {
            Data.clear();
            return err;
        }
        done += got;
        if (done < Data.size())
            break;  // the end
    }
    if (done > MaxSize) {
        Data.clear();
        return EFBIG;
    }
    Data.resize(done);
    return 0;
}

int TFile::Truncate(std::int64_t Size)
{
    return ::ftruncate(m_Fd, static_cast<off_t>(Size)) == 0 ? 0 : LastError();
}

int TFile::Close()
{
    if (m_Fd < 0)
        return 0;
    const int fd = std::exchange(m_Fd, -1);
    // Linux frees the descriptor even when close is interrupted: nothing to repeat.
    if (::close(fd) != 0 && errno != EINTR)
        return LastError();
    return 0;
}

TTailWrite WriteTailBlock(TFile &File, const void *Block, std::size_t Count, std::int64_t Size, bool Replace)
{
    TTailWrite result;
    if (Replace) {
        result.Error = File.WriteAt(Block, Count, Size - static_cast<std::int64_t>(Count));
        return result;
    }
    result.Error = File.WriteAt(Block, Count, Size);
    if (result.Error)
        result.CutError = File.Truncate(Size);
    return result;
}

std::uint64_t FileOpenCount()
{
    return g_Opens.load(std::memory_order_relaxed);
}

namespace {

std::int64_t Nanoseconds(std::int64_t Seconds, std::int64_t Nanos)
{
    return Seconds * 1000000000 + Nanos;
}

}  // namespace

TFileIdentity IdentityOf(const struct stat &St)
{
    TFileIdentity s;
    s.Device = static_cast<std::uint64_t>(St.st_dev);
    s.Inode = static_cast<std::uint64_t>(St.st_ino);
    s.Size = St.st_size;
    s.ModifiedNs = Nanoseconds(St.st_mtim.tv_sec, St.st_mtim.tv_nsec);
    s.ChangedNs = Nanoseconds(St.st_ctim.tv_sec, St.st_ctim.tv_nsec);
    s.Regular = S_ISREG(St.st_mode);
    return s;
}

int IdentityOf(const std::string &Name, TFileIdentity &Stamp)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, Name.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME,
                &sx) != 0)
        return LastError();
    Stamp.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    Stamp.Inode = sx.stx_ino;
    Stamp.Size = static_cast<std::int64_t>(sx.stx_size);
    Stamp.ModifiedNs = Nanoseconds(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    Stamp.ChangedNs = Nanoseconds(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
    Stamp.Regular = S_ISREG(sx.stx_mode);
    return 0;
}
