#include "platform/UncutWrite.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::int64_t MTimeOf(const std::string &Path)
{
    struct stat st {};
    EXPECT_EQ(stat(Path.c_str(), &st), 0);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Each job gives the bytes it describes, done by the writer or in this process alike.
TEST(WriteUncut, DoesTheWholeJobInOrderByTheWriterOrHere)
{
    const std::string middle = kt::Repeat("audio-", 400000);  // past one chunk of the move
    const std::string head(3000, 'h'), longer(7000, 'H'), tag = "TAG-new!";
    struct Case {
        const char *What;
        std::string Old;
        std::int64_t MoveFrom, MoveCount, MoveBy;
        std::vector<std::pair<std::int64_t, std::string>> Pieces;
        std::int64_t TruncateTo;
        std::string New;
    } const cases[] = {
        {"two pieces over the old bytes, one of them appended",
         head + middle,
         0,
         0,
         0,
         {{5, "ab"}, {3000 + 2400000, tag}},
         -1,
         head.substr(0, 5) + "ab" + head.substr(7) + middle + tag},
        {"the audio moved towards the end, the new head in front",
         head + middle,
         3000,
         2400000,
         4000,
         {{0, longer}},
         -1,
         longer + middle},
        {"the audio moved towards the start, a tail after it and the rest cut",
         longer + middle + "TAG-old",
         7000,
         2400000,
         -4000,
         {{0, head}, {3000 + 2400000, tag}},
         3000 + 2400000 + 8,
         head + middle + tag},
    };
    for (const bool writer : {true, false}) {
        SetUncutWriter(writer);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.What) + (writer ? ", by the writer" : ", here"));
            kt::TempDir dir;
            const std::string path = dir.File("song.mp3");
            kt::WriteText(path, c.Old);
            TFile file;
            ASSERT_EQ(file.Open(path, TFile::TAccess::ReadWrite), 0);
            std::vector<TWritePiece> pieces;
            for (const auto &[at, bytes] : c.Pieces)
                pieces.push_back({at, bytes.data(), bytes.size()});
            TUncutJob job;
            job.MoveFrom = c.MoveFrom;
            job.MoveCount = c.MoveCount;
            job.MoveBy = c.MoveBy;
            job.Pieces = pieces;
            job.TruncateTo = c.TruncateTo;
            job.MTimeNs = 1700000000123456789;
            job.Sync = true;
            const TUncutOutcome outcome = WriteUncut(file, job);
            EXPECT_EQ(outcome.Error, 0);
            EXPECT_EQ(outcome.TimeError, 0);
            EXPECT_TRUE(kt::ReadText(path) == c.New);
            EXPECT_EQ(MTimeOf(path), 1700000000123456789);
            if (writer)
                EXPECT_GT(UncutWriterPid(), 0);
        }
    }
    SetUncutWriter(true);
}

// An unnamed copy named and renamed over the file in one job; a rename that fails takes
// the name away again and says where it failed, as does a write to a file open for reading.
TEST(WriteUncut, NamesACopyAndRenamesItOverTheFileOrLeavesNoName)
{
    for (const bool writer : {true, false}) {
        SetUncutWriter(writer);
        SCOPED_TRACE(writer ? "by the writer" : "here");
        kt::TempDir dir;
        const std::string path = dir.File("song.mp3");
        kt::WriteText(path, "old");
        TFile copy;
        if (copy.CreateUnnamed(dir.Path()) != 0)
            GTEST_SKIP() << "no unnamed files in " << dir.Path();
        const std::string bytes = "new bytes";
        const TWritePiece piece{0, bytes.data(), bytes.size()};
        TUncutJob job;
        job.Pieces = {&piece, 1};
        const std::string name = dir.File(".song.mp3.kelvane-abcdef");
        const std::string away = dir.File("no such folder/song.mp3");
        job.LinkAs = name.c_str();
        job.RenameTo = away.c_str();
        TUncutOutcome outcome = WriteUncut(copy, job);
        EXPECT_EQ(outcome.FailedAt, TUncutStep::Rename);
        EXPECT_EQ(outcome.Error, ENOENT);
        EXPECT_EQ(kt::ReadText(path), "old");
        EXPECT_FALSE(fs::exists(name));

        // A fresh copy: one whose name was taken away cannot be named again.
        ASSERT_EQ(copy.CreateUnnamed(dir.Path()), 0);
        job.RenameTo = path.c_str();
        outcome = WriteUncut(copy, job);
        EXPECT_EQ(outcome.Error, 0);
        EXPECT_EQ(kt::ReadText(path), "new bytes");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

        TFile reading;
        ASSERT_EQ(reading.Open(path), 0);
        job = TUncutJob();
        job.Pieces = {&piece, 1};
        outcome = WriteUncut(reading, job);
        EXPECT_EQ(outcome.FailedAt, TUncutStep::Write);
        EXPECT_EQ(outcome.Error, EBADF);
    }
    SetUncutWriter(true);
}

// Where the system forbids the writer (a seccomp filter refusing clone), each job is
// done in the process, whole all the same.
TEST(WriteUncut, WhereNoWriterMayBeMadeTheJobIsDoneHere)
{
    kt::TempDir dir;
    const std::string path = dir.File("song.mp3");
    kt::WriteText(path, "old bytes");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(2);
        TFile file;
        if (file.Open(path, TFile::TAccess::ReadWrite) != 0)
            _exit(3);
        const std::string bytes = "new";
        const TWritePiece piece{0, bytes.data(), bytes.size()};
        TUncutJob job;
        job.Pieces = {&piece, 1};
        for (int n = 0; n < 2; ++n)
            if (WriteUncut(file, job).Error != 0)
                _exit(4);
        _exit(UncutWriterPid() == -1 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(kt::ReadText(path), "new bytes");
}

// Whether the process Pid ends within Ms milliseconds (0: whether it has ended); it is
// reaped once it is this one's, its parent gone (a subreaper).
bool Ends(int PidFd, pid_t Pid, int Ms)
{
    pollfd p{PidFd, POLLIN, 0};
    if (poll(&p, 1, Ms) != 1)
        return false;
    int status = 0;
    waitpid(Pid, &status, __WALL | WNOHANG);
    return true;
}

// A child process that opens Path, starts its writer (by a job of two pieces, the file's
// first two bytes again), tells its writer's pid, then does Job and ends: so that a kill
// lands in Job itself. The child's pid; Writer the writer's.
pid_t ForkWithWriter(const std::string &Path, const std::function<void(TFile &)> &Job, int &Writer)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        TFile file;
        if (file.Open(Path, TFile::TAccess::ReadWrite) != 0)
            _exit(2);
        char head[2] = {};
        std::size_t got = 0;
        if (file.ReadAt(head, sizeof head, 0, got) != 0 || got != sizeof head)
            _exit(2);
        const TWritePiece again[] = {{0, head, 1}, {1, head + 1, 1}};
        TUncutJob start;
        start.Pieces = again;
        WriteUncut(file, start);
        const int writer = UncutWriterPid();
        if (write(ready[1], &writer, sizeof writer) != sizeof writer)
            _exit(3);
        Job(file);
        _exit(0);
    }
    close(ready[1]);
    Writer = -1;
    if (pid > 0 && read(ready[0], &Writer, sizeof Writer) != static_cast<ssize_t>(sizeof Writer))
        Writer = -1;
    close(ready[0]);
    return pid;
}

// A process killed with SIGKILL while its writer moves 40 MB: the writer ends the move and
// the job, then ends itself; the file is the new one, whole.
TEST(WriteUncut, AJobOutlivesTheKillOfItsProcessAndTheWriterThenEnds)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string middle = kt::Repeat("0123456789abcdef", 40 * 65536);
    const std::string oldHead(1000, 'o'), newHead(5000, 'N');
    kt::TempDir dir;
    const std::string path = dir.File("song.mp3");
    int outlived = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        kt::WriteText(path, oldHead + middle);
        int writer = -1;
        const pid_t pid = ForkWithWriter(
            path,
            [&](TFile &File) {
                const TWritePiece piece{0, newHead.data(), newHead.size()};
                TUncutJob job;
                job.MoveFrom = static_cast<std::int64_t>(oldHead.size());
                job.MoveCount = static_cast<std::int64_t>(middle.size());
                job.MoveBy = static_cast<std::int64_t>(newHead.size() - oldHead.size());
                job.Pieces = {&piece, 1};
                WriteUncut(File, job);
            },
            writer);
        ASSERT_GE(pid, 0);
        ASSERT_GT(writer, 0);
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, writer, 0));
        ASSERT_GE(pidfd, 0);
        // The move begun (its first chunk lies past the old end), then the kill.
        const auto oldSize = static_cast<std::uintmax_t>(oldHead.size() + middle.size());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fs::file_size(path) == oldSize && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::this_thread::sleep_for(std::chrono::microseconds(500 * round));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        // The writer still at work once its process is gone, and gone once done.
        const bool working = !Ends(pidfd, writer, 0);
        outlived += working;
        EXPECT_TRUE(Ends(pidfd, writer, 60000)) << "the writer outlived its job";
        close(pidfd);
        EXPECT_TRUE(kt::ReadText(path) == newHead + middle);
    }
    RecordProperty("writer still at work once its process was gone", outlived);
    EXPECT_GT(outlived, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A process killed with SIGKILL within a 64 MB write in place that it makes itself: the
// writer, which holds the job, does it again whole once the process is gone, so the file
// is the new one and not cut at a page.
TEST(WriteUncut, AWriteInPlaceCutByAKillIsDoneAgainWholeByTheWriter)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::size_t size = 64 << 20;
    const std::string oldBytes(size, 'o'), newBytes(size, 'N');
    kt::TempDir dir;
    const std::string path = dir.File("song.mp3");
    int killed = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        kt::WriteText(path, oldBytes);
        int writer = -1;
        const pid_t pid = ForkWithWriter(
            path,
            [&](TFile &File) {
                const TWritePiece piece{0, newBytes.data(), newBytes.size()};
                TUncutJob job;
                job.Pieces = {&piece, 1};
                WriteUncut(File, job);
            },
            writer);
        ASSERT_GE(pid, 0);
        ASSERT_GT(writer, 0);
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, writer, 0));
        ASSERT_GE(pidfd, 0);
        // The write begun (its first page new), then the kill.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char first = 'o';
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (first == 'o' && std::chrono::steady_clock::now() < until)
            if (pread(fd, &first, 1, 0) != 1)
                break;
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        killed += WIFSIGNALED(status);
        EXPECT_TRUE(Ends(pidfd, writer, 60000)) << "the writer outlived its job";
        close(pidfd);
        close(fd);
        EXPECT_TRUE(kt::ReadText(path) == newBytes);
    }
    EXPECT_GT(killed, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
