/*
 * Wraps Linux file and folder descriptors in two owning classes whose system errors come back as
 * codes, with 0 for success. An open stores the descriptor only once the file's kind has been
 * accepted, so a failed open leaves the object closed. Reads, writes, locks and attribute changes
 * then act on that descriptor, and a later rename of the path cannot turn them to another file.
 * TFolder supplies the descriptor against which names are resolved for opening, renaming and
 * removing.
 */
#include "platform/File.h"

#include "platform/UncutWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <thread>
#include <sys/file.h>
#include <unistd.h>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// Raised by TFile::Open alone, failed opens included; OpenAt, the creating calls and folders do
// not count. Relaxed order is enough, since no other data depends on the number.
std::atomic<std::uint64_t> g_Opens{0};

int LastError()
{
    // An errno of 0 would read as success to the caller, so EIO takes its place.
    return errno ? errno : EIO;
}

}  // namespace

// An error from this close is lost; a caller that needs to know of it calls Close first.
TFile::~TFile()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

// The source is left with -1, so its destructor does not close the descriptor that has moved here.
TFile::TFile(TFile &&Other) noexcept
    : m_Fd(std::exchange(Other.m_Fd, -1)), m_Name(std::move(Other.m_Name)), m_OpenStatus(Other.m_OpenStatus)
{
}

TFile &TFile::operator=(TFile &&Other) noexcept
{
    // Without this test, a move onto itself would close the descriptor and then keep its number.
    if (this != &Other) {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = std::exchange(Other.m_Fd, -1);
        m_Name = std::move(Other.m_Name);
        m_OpenStatus = Other.m_OpenStatus;
    }
    return *this;
}

TFileIdentity FileIdentityOf(const struct stat &St)
{
    TFileIdentity id;
    id.Size = St.st_size;
    // Widened before the multiplication so that the product is 64-bit: 5 s and 20 ns give
    // 5000000020.
    id.MTimeNs = static_cast<std::int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
    id.Device = St.st_dev;
    id.Inode = St.st_ino;
    id.Links = St.st_nlink;
    id.CTimeNs = static_cast<std::int64_t>(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
    id.Regular = S_ISREG(St.st_mode);
    return id;
}

// Follows a symbolic link at the end of Name, so the identity is that of its target. Identity is
// left untouched on failure.
int FileIdentityOf(const std::string &Name, TFileIdentity &Identity)
{
    struct statx sx {};
    // STATX_TYPE asks for the type bits of stx_mode, which the S_ISREG test below needs.
    if (::statx(AT_FDCWD, Name.c_str(), AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &sx) != 0)
        return LastError();
    Identity.Size = static_cast<std::int64_t>(sx.stx_size);
    Identity.MTimeNs = static_cast<std::int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    // statx gives the device in two halves; joined, they compare equal to the st_dev that the
    // other overload stores.
    Identity.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    Identity.Inode = sx.stx_ino;
    Identity.Links = sx.stx_nlink;
    Identity.CTimeNs = static_cast<std::int64_t>(sx.stx_ctime.tv_sec) * 1000000000 + sx.stx_ctime.tv_nsec;
    Identity.Regular = S_ISREG(sx.stx_mode);
    return 0;
}

// Takes over Fd whatever the outcome: it is either stored or closed here, so callers must not
// close it after an error.
int TFile::Adopt(int Fd)
{
    struct stat st;
    if (::fstat(Fd, &st) != 0) {
        // Saved before close, which may overwrite errno.
        const int err = LastError();
        ::close(Fd);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(Fd);
        return S_ISDIR(st.st_mode) ? EISDIR : ENotRegularFile;
    }
    m_Fd = Fd;
    m_OpenStatus = st;
    return 0;
}

// Name is looked up from the open folder, even if that folder has been renamed since. A symbolic
// link as the last part is refused by O_NOFOLLOW, and Adopt turns away whatever is not a regular
// file.
int TFile::OpenAt(const TFolder &Folder, const std::string &Name, TAccess Access)
{
    if (m_Fd >= 0)
        Close();
    m_Name = Name;
    const int flags = (Access == TAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    const int fd = ::openat(Folder.Descriptor(), Name.c_str(), flags);
    return fd < 0 ? LastError() : Adopt(fd);
}

// O_EXCL makes an existing name fail with EEXIST, even if it is a dangling link, so success means
// the file is new. The process's umask still takes bits out of Mode.
int TFile::CreateExclusive(const std::string &Name, mode_t Mode)
{
    if (m_Fd >= 0)
        Close();
    m_Name = Name;
    const int fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, Mode);
    return fd < 0 ? LastError() : Adopt(fd);
}

// The file has no name until LinkAs gives it one, and disappears at close if that never happens.
// Until then m_Name holds the folder.
int TFile::CreateUnnamed(const std::string &Folder, mode_t Mode)
{
    if (m_Fd >= 0)
        Close();
    m_Name = Folder;
    const int fd = ::open(Folder.empty() ? "." : Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, Mode);
    if (fd < 0)
        return errno == EISDIR ? EOPNOTSUPP : LastError();  // EISDIR: a kernel without O_TMPFILE
    return Adopt(fd);
}

int TFile::LinkAs(const std::string &Name)
{
    if (m_Fd < 0)
        return EBADF;
    // Through /proc: AT_EMPTY_PATH would need a capability an ordinary user lacks.
    const std::string self = "/proc/self/fd/" + std::to_string(m_Fd);
    // The /proc entry is itself a symbolic link; AT_SYMLINK_FOLLOW links the file behind it. An
    // existing Name is not replaced: linkat fails with EEXIST.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return LastError();
    m_Name = Name;
    return 0;
}

// Asks the system anew, so the result shows changes made since the open, unlike m_OpenStatus.
int TFile::Identity(TFileIdentity &Identity) const
{
    struct stat st;
    if (const int err = Status(st))
        return err;
    Identity = FileIdentityOf(st);
    return 0;
}

int TFile::Sync()
{
    return ::fsync(m_Fd) == 0 ? 0 : LastError();
}

// An id of -1 leaves that owner or group as it is. A change of owner can clear the set-user-ID and
// set-group-ID bits, so SetMode belongs after it.
int TFile::SetOwner(uid_t Owner, gid_t Group)
{
    return ::fchown(m_Fd, Owner, Group) == 0 ? 0 : LastError();
}

int TFile::SetMode(mode_t Mode)
{
    // The mask drops the file type, so a whole st_mode may be passed: 0100644 becomes 0644.
    return ::fchmod(m_Fd, Mode & 07777) == 0 ? 0 : LastError();
}

namespace {

// The names of a file's extended attributes; false when they cannot be listed.
bool AttributeNames(int Fd, std::vector<std::string> &Names)
{
    Names.clear();
    std::vector<char> list(1024);
    for (;;) {
        const ssize_t n = ::flistxattr(Fd, list.data(), list.size());
        if (n >= 0) {
            // The names lie end to end, each closed by a zero byte: for "user.a" and "user.b" n is
            // 14, and at goes 0, 7, 14.
            for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
                const std::string name(list.data() + at);
                at += name.size() + 1;
                if (!name.empty())
                    Names.push_back(name);
            }
            return true;
        }
        if (errno == ENOTSUP)
            return true;  // none on this file system
        if (errno != ERANGE)
            return false;
        // The list did not fit. Its present size plus 1024 leaves room for names added before the
        // next try: 3000 bytes needed give a buffer of 4024.
        const ssize_t need = ::flistxattr(Fd, nullptr, 0);
        if (need < 0)
            return false;
        list.resize(static_cast<std::size_t>(need) + 1024);
    }
}

}  // namespace

// Makes this file's attributes match those of From. Both lists are read before anything is set, so
// own holds just what the file had beforehand. The first failure ends the work, and attributes
// already copied stay.
int TFile::CopyExtendedAttributes(const TFile &From)
{
    std::vector<std::string> names, own;
    if (!AttributeNames(From.m_Fd, names) || !AttributeNames(m_Fd, own))
        return LastError();
    std::vector<char> value;
    for (const std::string &name : names) {
        ssize_t n = ::fgetxattr(From.m_Fd, name.c_str(), nullptr, 0);
        if (n < 0)
            return LastError();
        // The extra byte keeps the buffer from being empty: with a size of 0, fgetxattr would only
        // report the length again.
        value.resize(static_cast<std::size_t>(n) + 1);
        n = ::fgetxattr(From.m_Fd, name.c_str(), value.data(), value.size());
        if (n < 0)
            return LastError();
        if (::fsetxattr(m_Fd, name.c_str(), value.data(), static_cast<std::size_t>(n), 0) != 0)
            return LastError();
    }
    // What the new file was given by its folder (a default ACL) and From lacks goes.
    for (const std::string &name : own)
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(m_Fd, name.c_str()) != 0)
            return LastError();
    return 0;
}

namespace {

// The access time left as it is, the modification time MTimeNs (nanoseconds since 1970).
void ModifiedTimes(std::int64_t MTimeNs, timespec (&Times)[2])
{
    Times[0].tv_sec = 0;
    // UTIME_OMIT makes the system ignore tv_sec and keep the access time.
    Times[0].tv_nsec = UTIME_OMIT;
    Times[1].tv_sec = static_cast<time_t>(MTimeNs / 1000000000);
    Times[1].tv_nsec = static_cast<long>(MTimeNs % 1000000000);
    // Division rounds toward zero, but tv_nsec must lie in 0 to 999999999. For -1500000000 the
    // parts are -1 s and -500000000 ns, which become -2 s and 500000000 ns.
    if (Times[1].tv_nsec < 0) {
        Times[1].tv_nsec += 1000000000;
        --Times[1].tv_sec;
    }
}

}  // namespace

int TFile::SetModified(std::int64_t MTimeNs)
{
    timespec times[2];
    ModifiedTimes(MTimeNs, times);
    return ::futimens(m_Fd, times) == 0 ? 0 : LastError();
}

// Works by path, without opening the file; with FollowLink false, a symbolic link gets the time
// itself instead of its target.
int SetPathModified(const std::string &Path, std::int64_t MTimeNs, bool FollowLink)
{
    timespec times[2];
    ModifiedTimes(MTimeNs, times);
    return ::utimensat(AT_FDCWD, Path.c_str(), times, FollowLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Uses a lock owned by the open file description, not the process: two separate opens exclude each
// other even within one program. A shared lock needs a descriptor open for reading, an exclusive
// one for writing.
int TFile::Lock(TLock Kind, int WaitMs)
{
    // The zeroed start and length cover the whole file, however far it grows; F_OFD commands also
    // require l_pid to be 0.
    struct flock fl {};
    fl.l_type = Kind == TLock::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    for (;;) {
        if (::fcntl(m_Fd, F_OFD_SETLK, &fl) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            return LastError();
        // Checked after a try, so a WaitMs of 0 still tries once. With 25, the tries come at about
        // 0, 10, 20 and 30 ms before EWOULDBLOCK.
        if (std::chrono::steady_clock::now() >= until)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Tests for a write lock because it conflicts with shared and exclusive locks alike. Nothing is
// locked by the question, and a lock held through this same descriptor does not count.
int TFile::IsLockedElsewhere(bool &Locked) const
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(m_Fd, F_OFD_GETLK, &fl) != 0)
        return LastError();
    // The system sets F_UNLCK when the lock could be had, and otherwise describes the one in the
    // way.
    Locked = fl.l_type != F_UNLCK;
    return 0;
}

// Looks for a reason why writing would be refused, without writing: permission, then a read-only
// mount, then file flags. A query that itself fails counts as no objection, so 0 means only that
// no reason was found.
int TFile::WriteRefusal() const
{
    if (m_Fd < 0)
        return EBADF;
    // As the effective user sees it: root may write a file of mode 444. The descriptor
    // itself where the kernel takes it, else through /proc.
    int access = ::faccessat(m_Fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH);
    if (access != 0 && (errno == EINVAL || errno == ENOSYS)) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_Fd);
        access = ::faccessat(AT_FDCWD, self.c_str(), W_OK, AT_EACCESS);
    }
    if (access != 0 && errno == EACCES)
        return EACCES;
    struct statvfs vfs;
    if (::fstatvfs(m_Fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        return EROFS;
    int flags = 0;
    // An append-only file is refused too, since it cannot be opened for writing at a chosen
    // offset.
    if (::ioctl(m_Fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)))
        return EPERM;
    return 0;
}

// Does its own checks instead of calling Adopt, because TKinds::Any also admits streams and
// devices. A folder is refused for every kind.
int TFile::Open(const std::string &Name, TAccess Access, TKinds Kinds)
{
    if (m_Fd >= 0)
        Close();
    m_Name = Name;
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer or a device; it
    // changes nothing for a regular file.
    const int flags = (Access == TAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                      (Kinds == TKinds::RegularNoLink ? O_NOFOLLOW : 0);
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
        if (Kinds != TKinds::Any || S_ISDIR(st.st_mode)) {
            ::close(fd);
            return S_ISDIR(st.st_mode) ? EISDIR : ENotRegularFile;
        }
        // A stream asked for is read as one: a read waits for its data.
        const int fl = ::fcntl(fd, F_GETFL);
        // With O_NONBLOCK left on, a read from an empty pipe would fail with EAGAIN instead of
        // waiting.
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

// An existing file keeps its contents, as neither O_EXCL nor O_TRUNC is given; Mode matters only
// when the file is created.
int TFile::OpenOrCreate(const std::string &Name, mode_t Mode)
{
    if (m_Fd >= 0)
        Close();
    m_Name = Name;
    const int fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, Mode);
    if (fd < 0)
        return LastError();
    struct stat st;
    const int err = ::fstat(fd, &st) != 0 ? LastError() : S_ISREG(st.st_mode) ? 0 : ENotRegularFile;
    if (err) {
        ::close(fd);
        return err;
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

// Returns 0 at the end of the file too, so the caller must compare Got with Count. The position
// that Read uses does not move.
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

// Reads from the current position, which also works for a pipe, where pread cannot. On a stream it
// waits until Count bytes have come or the stream ends.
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

// Repeats after partial writes until all is written. After an error, the bytes already written
// stay in the file.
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
    // One byte more than the size lets a single pass find the end: 100 bytes read into 101 stop
    // the loop.
    const std::size_t first = regular ? static_cast<std::size_t>(st.st_size) + 1 : 8192;
    std::size_t done = 0;
    while (done < limit) {
        // Doubles the buffer up to the limit. A stream with MaxSize 10000 gets 8192 bytes, then
        // 10001; filling the last one means EFBIG.
        if (Data.size() == done)
            Data.resize(std::min(limit, std::max(done * 2, first)));
        std::size_t got = 0;
        // A regular file is read from its start wherever its position is; a stream goes on from
        // where it stands.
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

// A Size beyond the end lengthens the file, and the added part reads as zeros.
int TFile::Truncate(std::int64_t Size)
{
    return ::ftruncate(m_Fd, static_cast<off_t>(Size)) == 0 ? 0 : LastError();
}

// Waits without a time limit. On local Linux file systems flock and the fcntl locks of Lock do not
// see each other, so both sides must use the same kind.
int TFile::LockExclusive()
{
    while (::flock(m_Fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return LastError();
    return 0;
}

int TFile::Close()
{
    if (m_Fd < 0)
        return 0;
    // Forgotten before the close, so that after an error the destructor cannot close a number that
    // may by then belong to another file.
    const int fd = std::exchange(m_Fd, -1);
    // Linux frees the descriptor even when close is interrupted: nothing to repeat.
    if (::close(fd) != 0 && errno != EINTR)
        return LastError();
    return 0;
}

// Writes Block at the end of a file of Size bytes, or over its last Count bytes with Replace: for
// Size 1000 and Count 128, at 1000 or at 872. Replace therefore needs Size to be at least Count.
TTailWrite WriteTailBlock(TFile &File, const void *Block, std::size_t Count, std::int64_t Size, bool Replace)
{
    // One uncut job: a kill of Kelvane never leaves half a block.
    const TWritePiece piece{Replace ? Size - static_cast<std::int64_t>(Count) : Size, Block, Count};
    TUncutJob job;
    job.Pieces = {&piece, 1};
    // Only an appended block makes the file longer, so only then is the old size given.
    job.CutBackTo = Replace ? -1 : Size;
    const TUncutOutcome outcome = WriteUncut(File, job);
    TTailWrite result;
    result.Error = outcome.Error;
    result.CutError = outcome.CutError;
    return result;
}

TFolder::~TFolder()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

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

// An empty Path means the current folder. NoFollow concerns just the last part of Path; links
// before it are still followed.
int TFolder::Open(const std::string &Path, bool NoFollow)
{
    if (m_Fd >= 0)
        ::close(std::exchange(m_Fd, -1));
    const int fd =
        ::open(Path.empty() ? "." : Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (NoFollow ? O_NOFOLLOW : 0));
    if (fd < 0)
        return LastError();
    m_Fd = fd;
    return 0;
}

int TFolder::OpenAt(const TFolder &Parent, const std::string &Name)
{
    if (m_Fd >= 0)
        ::close(std::exchange(m_Fd, -1));
    const int fd = ::openat(Parent.m_Fd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return LastError();
    m_Fd = fd;
    return 0;
}

// The system checks and renames in one step, so an existing To gives EEXIST and is not
// overwritten.
int TFolder::RenameNoReplace(const std::string &From, const std::string &To) const
{
    return ::renameat2(m_Fd, From.c_str(), m_Fd, To.c_str(), RENAME_NOREPLACE) == 0 ? 0 : LastError();
}

int TFolder::RenameNoReplace(const std::string &From, const TFolder &ToFolder, const std::string &To) const
{
    if (::renameat2(m_Fd, From.c_str(), ToFolder.m_Fd, To.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS)
        return err;
    // A file system that cannot tell: checked just before.
    struct stat st;
    // Status does not follow links, so even a dangling link at To counts as taken.
    if (ToFolder.Status(To, st) == 0)
        return EEXIST;
    return ::renameat(m_Fd, From.c_str(), ToFolder.m_Fd, To.c_str()) == 0 ? 0 : LastError();
}

int TFolder::Status(const std::string &Name, struct stat &St) const
{
    return ::fstatat(m_Fd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : LastError();
}

// AT_REMOVEDIR makes this act as rmdir: a folder that still holds entries is not removed.
int TFolder::RemoveFolder(const std::string &Name) const
{
    return ::unlinkat(m_Fd, Name.c_str(), AT_REMOVEDIR) == 0 ? 0 : LastError();
}

// Creating or removing an entry needs both write and search permission on the folder, judged for
// the effective user.
bool TFolder::Writable() const
{
    return ::faccessat(m_Fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

// Puts the folder's entries on disk: syncing a file alone need not preserve its new name after a
// crash.
int TFolder::Sync() const
{
    return ::fsync(m_Fd) == 0 ? 0 : LastError();
}

std::uint64_t FileOpenCount()
{
    return g_Opens.load(std::memory_order_relaxed);
}
