#include "platform/UncutWrite.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/UncutWriterChild.h"

namespace {

constexpr std::size_t StackSize = 64 * 1024;

// The writer: a process of its own (no CLONE_THREAD, so a signal that ends Kelvane's
// threads does not end it) that shares Kelvane's memory, so that a job is a pointer.
struct TWriter {
    pid_t Pid = -1;
    int Socket = -1;
    int WriterEnd = -1;  // the writer's end of the socket, in the table it shares
    int Kelvane = -1;    // this process's pidfd, which tells the writer it has ended
    int Ended = -1;      // the writer's pidfd: the socket, shared, tells nothing of its end
    void *Stack = nullptr;
    int Cpu = -1;      // the processor it is bound to
    pid_t Owner = -1;  // the process that started it: a fork has none of its own yet
};

std::mutex g_Mutex;
TWriter g_Writer;
TUncutStart g_Start;
TUncutWill g_Will;
std::atomic<bool> g_Enabled{true};
// Set once the system refused a writer: jobs are done here from then on.
bool g_Refused = false;

void Forget(TWriter &W, bool Reap)
{
    if (W.Socket >= 0)
        close(W.Socket);
    if (Reap && W.Pid > 0) {
        int status = 0;
        while (waitpid(W.Pid, &status, __WALL) < 0 && errno == EINTR) {
        }
    }
    // The writer shares the descriptor table: its descriptors go once it is gone (or in a
    // fork's copy of the table, which no writer uses).
    if (W.WriterEnd >= 0)
        close(W.WriterEnd);
    if (W.Kelvane >= 0)
        close(W.Kelvane);
    if (W.Ended >= 0)
        close(W.Ended);
    if (W.Stack && Reap)
        munmap(W.Stack, StackSize);
    W = TWriter();
}

// 0, or the errno of the system's refusal.
int Start(TWriter &W)
{
    const auto kelvane = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    if (kelvane < 0)
        return errno;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        const int err = errno;
        close(kelvane);
        return err;
    }
    void *stack = mmap(nullptr, StackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        close(ends[0]);
        close(ends[1]);
        close(kelvane);
        return ENOMEM;
    }
    W.Socket = ends[0];
    W.WriterEnd = ends[1];
    W.Kelvane = kelvane;
    W.Stack = stack;
    g_Start.Socket = ends[1];
    g_Start.Kelvane = kelvane;
    g_Start.Will = &g_Will;
    // Every signal blocked from its first instruction on: the writer never takes one.
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    const long started = StartUncutWriter(static_cast<char *>(stack) + StackSize, &g_Start);
    const auto pid = static_cast<pid_t>(started);
    const int err = started < 0 ? static_cast<int>(-started) : 0;
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        close(kelvane);
        munmap(stack, StackSize);
        W = TWriter();
        return err;
    }
    W.Pid = pid;
    W.Owner = getpid();
    W.Ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (W.Ended < 0) {
        const int failed = errno;
        kill(pid, SIGKILL);
        Forget(W, true);
        return failed;
    }
    return 0;
}

void FillWire(TUncutWire &Wire, const TUncutJob &Job, unsigned char *Buffer, std::size_t BufferSize)
{
    Wire.Pieces = Job.Pieces.data();
    Wire.PieceCount = Job.Pieces.size();
    Wire.MoveFrom = Job.MoveFrom;
    Wire.MoveCount = Job.MoveCount;
    Wire.MoveBy = Job.MoveBy;
    Wire.Buffer = Buffer;
    Wire.BufferSize = BufferSize;
    Wire.TruncateTo = Job.TruncateTo;
    Wire.CutBackTo = Job.CutBackTo;
    Wire.SetTime = Job.MTimeNs.has_value();
    if (Job.MTimeNs) {
        Wire.Times[0].tv_sec = 0;
        Wire.Times[0].tv_nsec = UTIME_OMIT;
        std::int64_t sec = *Job.MTimeNs / 1000000000, nsec = *Job.MTimeNs % 1000000000;
        if (nsec < 0) {
            nsec += 1000000000;
            --sec;
        }
        Wire.Times[1].tv_sec = static_cast<time_t>(sec);
        Wire.Times[1].tv_nsec = static_cast<long>(nsec);
    }
    Wire.Sync = Job.Sync;
    Wire.LinkAs = Job.LinkAs;
    Wire.RenameFrom = Job.RenameFrom;
    Wire.RenameTo = Job.RenameTo;
}

// Sends the job to the writer and waits for its answer: 0, or the errno of a writer that
// could not take it (ENOTCONN: it was gone before the job) or ended within it.
int Hand(TWriter &W, TUncutWire &Wire)
{
    getrlimit(RLIMIT_FSIZE, &Wire.SizeLimit);
    // The writer on this thread's processor: the hand-over and the answer then wake a
    // process on the same processor, with no sleeping one to rouse (which took 50 to 60
    // microseconds a file where the processors were idle).
    const int cpu = sched_getcpu();
    if (cpu >= 0 && cpu != W.Cpu) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        W.Cpu = sched_setaffinity(W.Pid, sizeof set, &set) == 0 ? cpu : -1;
    }
    TUncutWire *pointer = &Wire;
    ssize_t n;
    while ((n = send(W.Socket, &pointer, sizeof pointer, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(sizeof pointer))
        return ENOTCONN;
    // The answer, or the writer's end within the job.
    pollfd waits[2] = {{W.Socket, POLLIN, 0}, {W.Ended, POLLIN, 0}};
    while (poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    if (!(waits[0].revents & POLLIN))
        return EIO;
    char done = 0;
    while ((n = recv(W.Socket, &done, 1, 0)) < 0 && errno == EINTR) {
    }
    // What the writer wrote into Wire is read only after its answer.
    std::atomic_thread_fence(std::memory_order_acquire);
    return n == 1 ? 0 : EIO;
}

// Whether Job is one write within one page of the file and nothing else: the system
// stops a write only between pages (when a fatal signal is pending), so such a write is
// done whole or not at all, here as well as by the writer. Its time is set after it: a
// kill between the two leaves the system's time, and undo tells the write by its bytes.
bool OnePageWrite(const TUncutJob &Job)
{
    static const std::int64_t page = std::max<long>(sysconf(_SC_PAGESIZE), 4096);
    if ((Job.MoveCount > 0 && Job.MoveBy != 0) || Job.TruncateTo >= 0 || Job.Sync || Job.LinkAs || Job.RenameFrom ||
        Job.RenameTo || Job.Pieces.size() > 1)
        return false;
    if (Job.Pieces.empty() || Job.Pieces[0].Count == 0)
        return true;
    const TWritePiece &piece = Job.Pieces[0];
    return piece.At >= 0 && piece.At / page == (piece.At + static_cast<std::int64_t>(piece.Count) - 1) / page;
}

// Whether Job comes out the same when done twice over: no move, no name given or taken.
bool Repeatable(const TUncutJob &Job)
{
    return (Job.MoveCount <= 0 || Job.MoveBy == 0) && !Job.LinkAs && !Job.RenameFrom && !Job.RenameTo;
}

}  // namespace

TUncutOutcome WriteUncut(TFile &File, const TUncutJob &Job)
{
    TUncutWire wire;
    // The move's buffer: given by this side, for the writer takes nothing from the heap.
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t bufferSize = 0;
    if (Job.MoveCount > 0 && Job.MoveBy != 0) {
        bufferSize = static_cast<std::size_t>(std::min<std::int64_t>(Job.MoveCount, 1 << 20));
        buffer.reset(new unsigned char[bufferSize]);
    }
    FillWire(wire, Job, buffer.get(), bufferSize);
    if (!File.IsOpen()) {
        wire.Outcome.Error = EBADF;
        wire.Outcome.FailedAt = TUncutStep::Writer;
        return wire.Outcome;
    }
    wire.Fd = File.Descriptor();
    if (g_Enabled.load(std::memory_order_relaxed) && !OnePageWrite(Job)) {
        const std::lock_guard<std::mutex> lock(g_Mutex);
        // A fork's copy of the writer's socket leads to its parent's writer, which sees the
        // parent's memory: a fork makes one of its own.
        if (g_Writer.Pid > 0 && g_Writer.Owner != getpid())
            Forget(g_Writer, false);
        for (int tries = 0; tries < 2 && !g_Refused; ++tries) {
            if (g_Writer.Pid < 0)
                if (const int err = Start(g_Writer)) {
                    // A system that forbids such a process forbids it for good; short of
                    // descriptors or memory, the next job tries again.
                    g_Refused = err == EPERM || err == ENOSYS || err == EINVAL;
                    break;
                }
            if (Repeatable(Job)) {
                // Done here, the writer holding it as a will: a kill within it leaves the
                // writer to do it again, whole, which comes out the same. No hand-over.
                getrlimit(RLIMIT_FSIZE, &wire.SizeLimit);
                g_Will.Job.store(&wire, std::memory_order_release);
                RunUncutJob(wire);
                g_Will.Job.store(nullptr, std::memory_order_release);
                return wire.Outcome;
            }
            const int err = Hand(g_Writer, wire);
            if (err == 0)
                return wire.Outcome;
            Forget(g_Writer, true);
            if (err != ENOTCONN) {
                // Ended within the job (killed on its own): what it did is unknown.
                wire.Outcome.Error = err;
                wire.Outcome.FailedAt = TUncutStep::Writer;
                return wire.Outcome;
            }
        }
    }
    RunUncutJob(wire);
    return wire.Outcome;
}

void SetUncutWriter(bool On)
{
    g_Enabled = On;
}

int UncutWriterPid()
{
    const std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Writer.Owner == getpid() ? g_Writer.Pid : -1;
}
