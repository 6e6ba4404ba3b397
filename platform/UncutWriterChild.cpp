// The uncut writer's side. Built without sanitizers and without the stack protector (see
// platform/CMakeLists.txt): the writer runs on a stack of its own with the thread pointer
// of the Kelvane thread that started it, which may be gone, so nothing here may touch
// thread-local data, errno or the heap, nor call a library function that might.

#include "platform/UncutWriterChild.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <linux/prctl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>

namespace {

#if defined(__x86_64__)
inline long Sys(long N, long A = 0, long B = 0, long C = 0, long D = 0, long E = 0, long F = 0)
{
    register long r10 asm("r10") = D;
    register long r8 asm("r8") = E;
    register long r9 asm("r9") = F;
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(N), "D"(A), "S"(B), "d"(C), "r"(r10), "r"(r8), "r"(r9)
                 : "rcx", "r11", "memory");
    return result;
}
#elif defined(__aarch64__)
inline long Sys(long N, long A = 0, long B = 0, long C = 0, long D = 0, long E = 0, long F = 0)
{
    register long x8 asm("x8") = N;
    register long x0 asm("x0") = A;
    register long x1 asm("x1") = B;
    register long x2 asm("x2") = C;
    register long x3 asm("x3") = D;
    register long x4 asm("x4") = E;
    register long x5 asm("x5") = F;
    asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4), "r"(x5) : "memory");
    return x0;
}
#else
#error "the uncut writer knows the system calls of x86-64 and AArch64 only"
#endif

// clone(2) itself, the new process on Stack calling Fn(Arg) and ending with what it
// returns: the library's clone is no use here, for a sanitizer's stands in for it and
// does its own work in the new process. The process id, or -errno.
extern "C" long KelvaneUncutClone(unsigned long Flags, void *Stack, int (*Fn)(void *), void *Arg);
#if defined(__x86_64__)
asm(R"(
    .pushsection .text
    .globl KelvaneUncutClone
    .hidden KelvaneUncutClone
    .type KelvaneUncutClone, @function
KelvaneUncutClone:
    and $-16, %rsi
    sub $16, %rsi
    mov %rdx, 0(%rsi)
    mov %rcx, 8(%rsi)
    xor %edx, %edx
    xor %r10d, %r10d
    xor %r8d, %r8d
    mov $56, %eax
    syscall
    test %rax, %rax
    jnz 1f
    xor %ebp, %ebp
    pop %rax
    pop %rdi
    call *%rax
    mov %eax, %edi
    mov $60, %eax
    syscall
    hlt
1:  ret
    .size KelvaneUncutClone, .-KelvaneUncutClone
    .popsection
)");
#elif defined(__aarch64__)
asm(R"(
    .pushsection .text
    .globl KelvaneUncutClone
    .hidden KelvaneUncutClone
    .type KelvaneUncutClone, %function
KelvaneUncutClone:
    and x1, x1, #-16
    stp x2, x3, [x1, #-16]!
    mov x2, xzr
    mov x3, xzr
    mov x4, xzr
    mov x8, #220
    svc #0
    cbnz x0, 1f
    ldp x1, x0, [sp], #16
    blr x1
    mov x8, #93
    svc #0
1:  ret
    .size KelvaneUncutClone, .-KelvaneUncutClone
    .popsection
)");
#endif

// The system's answer as 0 or an errno.
inline int Err(long Result)
{
    return Result < 0 && Result > -4096 ? static_cast<int>(-Result) : 0;
}

int WriteAll(int Fd, const unsigned char *Data, std::size_t Count, std::int64_t At)
{
    while (Count > 0) {
        const long n = Sys(SYS_pwrite64, Fd, reinterpret_cast<long>(Data), static_cast<long>(Count), At);
        if (n == -EINTR)
            continue;
        if (n < 0)
            return Err(n);
        if (n == 0)
            return EIO;
        Data += n;
        Count -= static_cast<std::size_t>(n);
        At += n;
    }
    return 0;
}

int ReadAll(int Fd, unsigned char *Data, std::size_t Count, std::int64_t At)
{
    while (Count > 0) {
        const long n = Sys(SYS_pread64, Fd, reinterpret_cast<long>(Data), static_cast<long>(Count), At);
        if (n == -EINTR)
            continue;
        if (n < 0)
            return Err(n);
        if (n == 0)
            return EIO;  // cut while it was moved
        Data += n;
        Count -= static_cast<std::size_t>(n);
        At += n;
    }
    return 0;
}

int MoveOne(const TUncutWire &Job, std::int64_t At, std::int64_t Count)
{
    const auto n = static_cast<std::size_t>(Count);
    if (const int err = ReadAll(Job.Fd, Job.Buffer, n, At))
        return err;
    return WriteAll(Job.Fd, Job.Buffer, n, At + Job.MoveBy);
}

int Move(const TUncutWire &Job)
{
    if (Job.MoveCount <= 0 || Job.MoveBy == 0)
        return 0;
    if (!Job.Buffer || Job.BufferSize == 0)
        return EINVAL;
    const auto chunk = static_cast<std::int64_t>(Job.BufferSize);
    const std::int64_t end = Job.MoveFrom + Job.MoveCount;
    if (Job.MoveBy > 0) {
        // Towards the end: from the end backwards, so that no byte is overwritten before it moved.
        for (std::int64_t at = end; at > Job.MoveFrom;) {
            const std::int64_t count = at - Job.MoveFrom < chunk ? at - Job.MoveFrom : chunk;
            at -= count;
            if (const int err = MoveOne(Job, at, count))
                return err;
        }
        return 0;
    }
    for (std::int64_t at = Job.MoveFrom; at < end;) {
        const std::int64_t count = end - at < chunk ? end - at : chunk;
        if (const int err = MoveOne(Job, at, count))
            return err;
        at += count;
    }
    return 0;
}

void Fail(TUncutWire &Job, TUncutStep Step, int Error)
{
    Job.Outcome.Error = Error;
    Job.Outcome.FailedAt = Step;
}

// "/proc/self/fd/N" in Out, for linkat: a name an ordinary user may link from.
void SelfFdName(int Fd, char (&Out)[32])
{
    const char prefix[] = "/proc/self/fd/";
    std::size_t at = 0;
    for (; prefix[at]; ++at)
        Out[at] = prefix[at];
    char digits[12];
    std::size_t count = 0;
    unsigned n = static_cast<unsigned>(Fd);
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n && count < sizeof digits);
    while (count)
        Out[at++] = digits[--count];
    Out[at] = 0;
}

}  // namespace

void RunUncutJob(TUncutWire &Job)
{
    Job.Outcome.Error = 0;
    Job.Outcome.FailedAt = TUncutStep::None;
    Job.Outcome.CutError = 0;
    Job.Outcome.TimeError = 0;
    if (const int err = Move(Job)) {
        Fail(Job, TUncutStep::Move, err);
        return;
    }
    for (std::size_t i = 0; i < Job.PieceCount; ++i) {
        const TWritePiece &piece = Job.Pieces[i];
        if (const int err = WriteAll(Job.Fd, static_cast<const unsigned char *>(piece.Data), piece.Count, piece.At)) {
            Fail(Job, TUncutStep::Write, err);
            if (Job.CutBackTo >= 0)
                Job.Outcome.CutError = Err(Sys(SYS_ftruncate, Job.Fd, Job.CutBackTo));
            return;
        }
    }
    if (Job.TruncateTo >= 0)
        if (const int err = Err(Sys(SYS_ftruncate, Job.Fd, Job.TruncateTo))) {
            Fail(Job, TUncutStep::Truncate, err);
            return;
        }
    if (Job.SetTime)
        Job.Outcome.TimeError = Err(Sys(SYS_utimensat, Job.Fd, 0, reinterpret_cast<long>(Job.Times), 0));
    if (Job.Sync)
        if (const int err = Err(Sys(SYS_fsync, Job.Fd))) {
            Fail(Job, TUncutStep::Sync, err);
            return;
        }
    if (Job.LinkAs) {
        char self[32];
        SelfFdName(Job.Fd, self);
        if (const int err = Err(Sys(SYS_linkat, AT_FDCWD, reinterpret_cast<long>(self), AT_FDCWD,
                                    reinterpret_cast<long>(Job.LinkAs), AT_SYMLINK_FOLLOW))) {
            Fail(Job, TUncutStep::Link, err);
            return;
        }
    }
    const char *from = Job.LinkAs ? Job.LinkAs : Job.RenameFrom;
    if (from && Job.RenameTo)
        if (const int err = Err(Sys(SYS_renameat, AT_FDCWD, reinterpret_cast<long>(from), AT_FDCWD,
                                    reinterpret_cast<long>(Job.RenameTo)))) {
            Fail(Job, TUncutStep::Rename, err);
            // The name it was given a moment ago goes again.
            if (Job.LinkAs)
                Sys(SYS_unlinkat, AT_FDCWD, reinterpret_cast<long>(Job.LinkAs), 0);
        }
}

int UncutWriterMain(void *Arg)
{
    const auto *start = static_cast<const TUncutStart *>(Arg);
    const int socket = start->Socket, kelvane = start->Kelvane;
    TUncutWill *will = start->Will;
    const char name[16] = "kelvane-writer";
    Sys(SYS_prctl, PR_SET_NAME, reinterpret_cast<long>(name));
    rlimit limit;
    if (Sys(SYS_prlimit64, 0, RLIMIT_FSIZE, 0, reinterpret_cast<long>(&limit)) != 0)
        limit.rlim_cur = limit.rlim_max = 0;
    // Kelvane's file size limit taken on before a job: a write Kelvane could not make
    // fails here too.
    auto limitTo = [&](const TUncutWire &Job) {
        if (Job.SizeLimit.rlim_cur != limit.rlim_cur || Job.SizeLimit.rlim_max != limit.rlim_max) {
            limit.rlim_cur = Job.SizeLimit.rlim_cur;
            limit.rlim_max = Job.SizeLimit.rlim_max;
            Sys(SYS_prlimit64, 0, RLIMIT_FSIZE, reinterpret_cast<long>(&limit), 0);
        }
    };
    for (;;) {
        pollfd waits[2] = {{socket, POLLIN, 0}, {kelvane, POLLIN, 0}};
        const long ready = Sys(SYS_poll, reinterpret_cast<long>(waits), 2, -1);
        if (ready == -EINTR)
            continue;
        if (ready < 0)
            break;
        if (waits[1].revents) {
            // Kelvane has ended: the job it was doing itself, done whole.
            if (TUncutWire *job = will->Job.load(std::memory_order_acquire)) {
                limitTo(*job);
                RunUncutJob(*job);
            }
            break;
        }
        if (!(waits[0].revents & POLLIN))
            break;
        TUncutWire *job = nullptr;
        const long n = Sys(SYS_recvfrom, socket, reinterpret_cast<long>(&job), sizeof job, 0, 0, 0);
        if (n == -EINTR)
            continue;
        if (n != static_cast<long>(sizeof job) || !job)
            break;  // Kelvane's end closed: nothing more will come
        limitTo(*job);
        RunUncutJob(*job);
        const char done = 1;
        if (Sys(SYS_sendto, socket, reinterpret_cast<long>(&done), 1, MSG_NOSIGNAL, 0, 0) != 1)
            break;
    }
    return 0;
}

long StartUncutWriter(void *Stack, TUncutStart *Start)
{
    return KelvaneUncutClone(CLONE_VM | CLONE_FS | CLONE_FILES, Stack, UncutWriterMain, Start);
}
