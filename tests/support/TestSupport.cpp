/*
 * Gives tests control over process-wide state, child programs and user rights. The scoped classes
 * save a setting in the constructor and put it back in the destructor, so guards on the same
 * setting must end in reverse order of creation. RunProgram starts a command and collects its
 * output, and the two AsOrdinaryUser overloads drop root either for a function, in a forked child,
 * or for a command line that can then go to RunProgram. The remaining helpers place fixtures on
 * disk, cut tags and audio out of files and compare tag data.
 */
#include "tests/support/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "model/text/CodePage.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "tags/TagBlock.h"

extern char **environ;

namespace kt {

// m_Dir is declared before m_Path, so the folder exists when the path is formed. Only the last
// part of the name is kept, as subfolders of the fixture tree do not exist in the new folder.
ScopedFileCopy::ScopedFileCopy(const std::string &FixtureName)
    : m_Path(m_Dir.File(std::filesystem::path(FixtureName).filename().string()))
{
    std::filesystem::copy_file(DataPath(FixtureName), m_Path);
}

std::string DataPath(const std::string &FixtureName)
{
    return std::string(KELVANE_TEST_DATA) + "/" + FixtureName;
}

bool WriteSparseStream(const std::string &Path, const Bytes &Stream, std::int64_t Size, double FrameLength)
{
    // Comes first because it truncates the file; ftruncate then stretches it to Size with a hole
    // that reads as zeros.
    WriteBytes(Path, Stream);
    const int fd = open(Path.c_str(), O_WRONLY);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, Size) == 0;
    for (std::int64_t quarter = 1; ok && quarter < 4; ++quarter) {
        // Rounds each quarter up to a whole frame count, then to a whole byte. With Size 4000 and
        // FrameLength 417.25 the first quarter is 1000, which needs 3 frames, so the copy goes to
        // 1251.75, rounded to 1252. A Stream longer than the room after the last offset makes the
        // file grow past Size.
        const auto at = static_cast<off_t>(std::llround(std::ceil(Size * quarter / 4 / FrameLength) * FrameLength));
        ok = pwrite(fd, Stream.data(), Stream.size(), at) == static_cast<ssize_t>(Stream.size());
    }
    close(fd);
    return ok;
}

RunResult RunProgram(const std::vector<std::string> &Args, const std::string &Stdin)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the child, which would otherwise hold its
    // own input open and never see its end. The dup2 copies on 0, 1 and 2 do not carry the flag.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<char *> argv;
    for (const auto &a : Args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be the program's path.
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent has to drop its copies of the child's ends, or the reads below would never reach
    // end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + Args.at(0));
    }
    if (!Stdin.empty() && write(in[1], Stdin.data(), Stdin.size()) < 0) {
        // the program may not read its input; that is its business
    }
    // Ends the program's input, also when Stdin is empty.
    close(in[1]);
    RunResult r;
    // Both outputs are polled together, so a program that fills one pipe is not stuck while the
    // parent waits on the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the finished stream stays in the array
                // while the other one goes on.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.Out : r.Err).append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported the way a shell does: signal 9 gives 137.
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

FileSizeLimit::FileSizeLimit(rlim_t Max)
{
    // The signal is ignored before the cap is set, and the destructor lifts the cap before
    // restoring the handler, so no capped write meets the default action, which ends the process.
    m_OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_Old);
    // Just the soft limit changes; with the hard limit kept, the destructor may raise it again
    // without privileges.
    rlimit cap = m_Old;
    cap.rlim_cur = Max;
    m_Set = setrlimit(RLIMIT_FSIZE, &cap) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_Old);
    std::signal(SIGXFSZ, m_OldSignal);
}

}  // namespace kt

namespace kt {

ScopedEnv::ScopedEnv(const std::string &Name, const char *Value) : m_Name(Name)
{
    if (const char *old = std::getenv(Name.c_str())) {
        // Copied, because the pointer from getenv may not survive the setenv or unsetenv below.
        // m_HadOld tells a variable that was empty from one that was not set.
        m_Old = old;
        m_HadOld = true;
    }
    if (Value)
        setenv(Name.c_str(), Value, 1);
    else
        unsetenv(Name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (m_HadOld)
        setenv(m_Name.c_str(), m_Old.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}

ScopedTagChoice::ScopedTagChoice(TTagChoice Choice) : m_Old(GetTagChoice())
{
    SetTagChoice(Choice);
}

ScopedTagChoice::~ScopedTagChoice()
{
    SetTagChoice(m_Old);
}

ScopedTagWrite::ScopedTagWrite(TTagWrite Choice) : m_Old(GetTagWrite())
{
    SetTagWrite(Choice);
}

ScopedTagWrite::~ScopedTagWrite()
{
    SetTagWrite(m_Old);
}

ScopedCodePage::ScopedCodePage(const std::string &Name) : m_Old(CodePage::Id3v1Name())
{
    m_Set = CodePage::SetId3v1(Name);
}

ScopedCodePage::~ScopedCodePage()
{
    CodePage::SetId3v1(m_Old);
}

}  // namespace kt

namespace kt {

std::string Repeat(const std::string &Text, int N)
{
    std::string out;
    for (int i = 0; i < N; ++i)
        out += Text;
    return out;
}

Bytes LastBlock(const std::string &Path)
{
    const Bytes all = ReadBytes(Path);
    // The file must hold at least 128 bytes.
    return Bytes(all.end() - 128, all.end());
}

Bytes AudioOf(const std::string &Path)
{
    const Bytes b = ReadBytes(Path);
    // The syncsafe size in bytes 6 to 9 plus the ten header bytes: 00 00 02 01 is 257, so the
    // audio starts at 267. The file must begin with a tag that has no footer.
    const std::size_t start = 10 + ((b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9]);
    std::size_t end = b.size();
    if (end >= 128 && b[end - 128] == 'T' && b[end - 127] == 'A' && b[end - 126] == 'G')
        end -= 128;
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(start), b.begin() + static_cast<std::ptrdiff_t>(end));
}

void ExpectSameTag(const TTagData &Got, const TTagData &Want)
{
    // EXPECT rather than ASSERT, so one run reports all the fields that differ.
    EXPECT_EQ(Got.Header, Want.Header);
    EXPECT_EQ(Got.Title, Want.Title);
    EXPECT_EQ(Got.Artist, Want.Artist);
    EXPECT_EQ(Got.Album, Want.Album);
    EXPECT_EQ(Got.Year, Want.Year);
    EXPECT_EQ(Got.Comment, Want.Comment);
    EXPECT_EQ(Got.Genre, Want.Genre);
}

}  // namespace kt

namespace kt {

bool RunsAsRoot()
{
    return geteuid() == 0;
}

bool ReapOrphans()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int status = 0;
        // Waits for whichever child ends first, so it must not run while another caller still
        // needs a child's status. A pid means one was reaped and the loop goes straight on, 0
        // means children are still running, and ECHILD means none are left, which is success.
        const pid_t pid = waitpid(-1, &status, __WALL | WNOHANG);
        if (pid < 0)
            return errno == ECHILD;
        if (pid == 0) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

int AsOrdinaryUser(const std::function<int()> &Body)
{
    if (!RunsAsRoot())
        return Body();
    const passwd *user = getpwnam("nobody");
    if (!user)
        return -1;
    // Body works on a copy of the process: changes to memory and failed gtest expectations stay in
    // the child, so the result has to travel in the return value.
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Groups and group id go before the user id, since the process may no longer change them
        // once it has given up root.
        if (setgroups(0, nullptr) != 0 || setresgid(user->pw_gid, user->pw_gid, user->pw_gid) != 0 ||
            setresuid(user->pw_uid, user->pw_uid, user->pw_uid) != 0)
            _exit(255);
        // _exit skips the exit handlers and stdio buffers inherited from the parent. Eight bits
        // survive, so Body should return 0 to 254: 255 is read as failure below, and 256 would
        // arrive as 0.
        _exit(Body() & 0xff);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> AsOrdinaryUser(std::vector<std::string> Args)
{
    if (!RunsAsRoot())
        return Args;
    // The final "--" ends setpriv's own options, so the arguments after it reach the command
    // untouched.
    std::vector<std::string> all = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    all.insert(all.end(), Args.begin(), Args.end());
    return all;
}

void OpenToOthers(const std::string &Path)
{
    namespace fs = std::filesystem;
    const fs::path top = fs::temp_directory_path();
    // Climbs from Path and stops before the temporary folder, or at the root for a path outside
    // it. For a file in a TempDir, the file gains read, the folder gains read and search, and the
    // temporary folder keeps its mode.
    for (fs::path p = Path; !p.empty() && p != top && p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        const auto perms =
            fs::is_directory(p, ec) ? fs::perms::others_read | fs::perms::others_exec : fs::perms::others_read;
        // Adds bits without clearing others; errors are dropped.
        fs::permissions(p, perms | fs::perms::group_read, fs::perm_options::add, ec);
    }
}

}  // namespace kt
