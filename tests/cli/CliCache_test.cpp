// kelvane-cli through the analysis cache: info over unchanged files opens none of them,
// two runs at once share the cache, a database it may not write is never an error, and
// the cache subcommand; playlist show streams a million entries in little memory.

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

// Starts the real command-line program as a child process and judges it from outside, by exit
// status, output, error text, system calls and peak memory. A fixture gives each test its own
// cache folder, passed down through the environment, and forty small tagged files. Most tests fill
// that cache with a first run, change one condition, run again and compare the output with an
// earlier run or with one under --no-cache. The runs of a test therefore depend on their order:
// each finds the cache as the run before left it.
extern char **environ;

namespace fs = std::filesystem;

namespace {

kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// Members are built in the order they stand: Dir must exist before CacheHome is named in it, and
// CacheHome before Env takes its pointer.
struct CliCache : ::testing::Test {
    kt::TempDir Dir;
    std::string CacheHome = Dir.File("cache");
    kt::ScopedEnv Env{"XDG_CACHE_HOME", CacheHome.c_str()};
    std::vector<std::string> Files;

    void SetUp() override
    {
        fs::create_directories(Dir.File("music"));
        const kt::Bytes audio = kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
        for (int i = 0; i < 40; ++i) {
            Files.push_back(Dir.File("music/f" + std::to_string(i) + ".mp3"));
            kt::Bytes data = audio;
            // Titles run from T0 to T39 under one artist, so an answer stored for the wrong file
            // would show in the output.
            const kt::Bytes tag = kt::TagBlock("T" + std::to_string(i), "A", "", "", "", 1, 255);
            data.insert(data.end(), tag.begin(), tag.end());
            kt::WriteBytes(Files.back(), data);
        }
    }
    // Before goes between the subcommand and --json: Info({"--no-cache"}) gives info --no-cache
    // --json f0.mp3 and so on. Files is read at the call, so a test that changes it redirects
    // later runs.
    std::vector<std::string> Info(std::vector<std::string> Before = {})
    {
        Before.insert(Before.begin(), "info");
        Before.push_back("--json");
        Before.insert(Before.end(), Files.begin(), Files.end());
        return Before;
    }
};

TEST_F(CliCache, InfoOverUnchangedFilesOpensNoneOfThem)
{
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    const kt::RunResult first = Cli(Info());
    ASSERT_EQ(first.Status, 0) << first.Err;
    // The run that filled the cache folded its log into the database: the next start has
    // no log to read again.
    const std::string log = CacheHome + "/kelvane/analysis.db-wal";
    EXPECT_TRUE(!fs::exists(log) || fs::file_size(log) == 0) << fs::file_size(log);
    EXPECT_GT(fs::file_size(CacheHome + "/kelvane/analysis.db"), 40u * 100);
    const std::string trace = Dir.File("trace.txt");
    // The leak checker cannot run under a tracer (a sanitizer build's program).
    std::vector<std::string> args = {"/usr/bin/env",
                                     "ASAN_OPTIONS=detect_leaks=0",
                                     "/usr/bin/strace",
                                     "-f",
                                     "-qq",
                                     "-e",
                                     "trace=open,openat,openat2",
                                     "-o",
                                     trace,
                                     KELVANE_CLI};
    for (const std::string &a : Info())
        args.push_back(a);
    const kt::RunResult second = kt::RunProgram(args);
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_EQ(second.Out, first.Out);
    std::ifstream in(trace);
    int opens = 0, lines = 0;
    // The comparison adds 1 for a traced call that names the music folder and 0 for any other.
    // Only the open calls are traced, so a stat of a file does not count.
    for (std::string line; std::getline(in, line); ++lines)
        opens += line.find(Dir.File("music/")) != std::string::npos;
    // An empty trace would also show no opens; this proves that strace recorded something.
    EXPECT_GT(lines, 0);
    EXPECT_EQ(opens, 0);
    // --no-cache reads them all, and says the same.
    const kt::RunResult plain = Cli(Info({"--no-cache"}));
    EXPECT_EQ(plain.Out, first.Out);
}

TEST_F(CliCache, TwoRunsAtOnceShareTheCache)
{
    kt::RunResult a, b;
    std::thread other([&] { b = Cli(Info()); });
    a = Cli(Info());
    // b is written by the other thread and may be read only after the join.
    other.join();
    EXPECT_EQ(a.Status, 0);
    EXPECT_EQ(b.Status, 0);
    EXPECT_EQ(a.Err, "");
    EXPECT_EQ(b.Err, "");
    EXPECT_EQ(a.Out, b.Out);
    const kt::RunResult stats = Cli({"cache", "stats"});
    // Both runs ask about the same 40 files, so sharing must leave 40 entries, not 80.
    EXPECT_NE(stats.Out.find("Entries: 40\n"), std::string::npos) << stats.Out;
    EXPECT_EQ(Cli(Info()).Out, a.Out);
}

TEST_F(CliCache, TheCacheSubcommandSaysAndDoesWhatItSays)
{
    ASSERT_EQ(Cli(Info()).Status, 0);
    kt::RunResult stats = Cli({"cache", "stats"});
    EXPECT_EQ(stats.Status, 0);
    EXPECT_NE(stats.Out.find("Path: " + CacheHome + "/kelvane/analysis.db\n"), std::string::npos) << stats.Out;
    EXPECT_NE(stats.Out.find("Entries: 40\n"), std::string::npos);
    EXPECT_NE(stats.Out.find("Days: 30"), std::string::npos);
    kt::RunResult clear = Cli({"cache", "clear"});
    EXPECT_NE(clear.Out.find("Entries: 0\n"), std::string::npos) << clear.Out;
    kt::RunResult vacuum = Cli({"cache", "vacuum"});
    EXPECT_EQ(vacuum.Status, 0);
    EXPECT_NE(vacuum.Out.find("Entries: 0\n"), std::string::npos);
    // A missing or unknown action is a wrong command line, status 2; a known action with
    // --no-cache fails with status 1.
    EXPECT_EQ(Cli({"cache"}).Status, 2);
    EXPECT_EQ(Cli({"cache", "drop"}).Status, 2);
    EXPECT_EQ(Cli({"cache", "stats", "--no-cache"}).Status, 1);
}

// Runs as the ordinary user nobody.
kt::RunResult AsNobody(std::vector<std::string> Args)
{
    // setpriv needs the right to change user, as root has. The supplementary groups are dropped
    // too, or one of the caller's could still grant access.
    Args.insert(Args.begin(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", KELVANE_CLI});
    return kt::RunProgram(Args);
}

TEST_F(CliCache, ADatabaseItMayNotWriteIsNeverAnError)
{
    // The other user must be able to pass through these folders to reach the music at all.
    chmod(Dir.Path().c_str(), 0755);
    chmod(Dir.File("music").c_str(), 0755);
    const kt::RunResult truth = Cli(Info({"--no-cache"}));
    ASSERT_EQ(Cli(Info()).Status, 0);
    const std::string db = CacheHome + "/kelvane/analysis.db";
    ASSERT_TRUE(fs::exists(db));
    chmod(CacheHome.c_str(), 0755);
    chmod((CacheHome + "/kelvane").c_str(), 0755);
    // The database and its folder the user may not write: the cache is off for the run.
    kt::RunResult r = AsNobody(Info());
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, truth.Out);
    EXPECT_NE(r.Err.find("analysis cache off"), std::string::npos) << r.Err;
    // One line for the whole run, not one for each of the 40 files.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    // A read-only database in a folder of the user's own: set aside, and a new one built.
    chown((CacheHome + "/kelvane").c_str(), 65534, 65534);
    // The folder has changed owner but the database has not. Renaming a file needs write
    // permission on its folder, not on the file, so the run can move this one away.
    chmod(db.c_str(), 0444);
    r = AsNobody(Info());
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, truth.Out);
    EXPECT_NE(r.Err.find("set aside as " + db + ".bad"), std::string::npos) << r.Err;
    EXPECT_TRUE(fs::exists(db + ".bad"));
    // This run finds the database that the last one built as the same user, so it has nothing to
    // report.
    r = AsNobody(Info());
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, truth.Out);
}

// The peak resident size of a run, in kB, its output thrown away.
long PeakKb(const std::vector<std::string> &Args)
{
    // posix_spawn takes pointers to non-const characters, hence the copy. The pointers hold
    // because args is not changed once they are taken.
    std::vector<std::string> args = Args;
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // No search of PATH is made, so argv[0] must be a path. environ hands on the fixture's cache
    // folder.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // A signal or a non-zero exit gives -1 as well, which the callers' check for a value above 0
    // turns into a failure.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // wait4 reports on this child, so the peaks of earlier runs do not mix in.
    return usage.ru_maxrss;
}

TEST_F(CliCache, PlaylistShowOfAMillionEntriesStreamsInLittleMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under a sanitizer the memory is the sanitizer's, not the program's";
#endif
    // Paths of about 96 bytes: 40 files in folders named long, each named 25,000 times.
    const std::string folder = Dir.File("music/a folder with a rather long name, as music folders have/");
    fs::create_directories(folder);
    for (int i = 0; i < 40; ++i)
        fs::copy_file(Files[i], folder + "song number " + std::to_string(i) + ".mp3");
    const std::string playlist = Dir.File("million.m3u");
    {
        std::ofstream out(playlist);
        // The last entry is n = 999,999, and 999,999 % 40 = 39: the song that tail must print
        // below.
        for (int n = 0; n < 1000000; ++n)
            out << folder << "song number " << n % 40 << ".mp3\n";
    }
    for (const char *action : {"show", "convert"}) {
        SCOPED_TRACE(action);
        std::vector<std::string> args = {KELVANE_CLI, "playlist", action, playlist};
        if (std::string(action) == "convert")
            args.push_back(Dir.File("out.m3u"));
        const long cold = PeakKb(args);
        const long warm = PeakKb(args);
        ASSERT_GT(cold, 0);
        ASSERT_GT(warm, 0);
        // The limit is 64 MiB in kB. A million paths of about 96 bytes come to some 96 MB, so a
        // program that held the whole list would exceed it.
        EXPECT_LT(cold, 64 * 1024);
        EXPECT_LT(warm, 64 * 1024);
    }
    const kt::RunResult head =
        kt::RunProgram({"/bin/sh", "-c", std::string(KELVANE_CLI) + " playlist show '" + playlist + "' | tail -n 1"});
    EXPECT_EQ(head.Out, folder + "song number 39.mp3\n");
    const kt::RunResult lines =
        kt::RunProgram({"/bin/sh", "-c", "grep -c '^#EXTINF:1,A - T' '" + Dir.File("out.m3u") + "'"});
    // One line for each entry. The second convert run must replace the first one's output, as
    // appending would give 2,000,000.
    EXPECT_EQ(lines.Out, "1000000\n");
}

}  // namespace

namespace {

// The inode a name shows now.
ino_t InodeOf(const std::string &Path)
{
    // Zeroed first, so a path that stat fails on gives inode 0.
    struct stat st {};
    stat(Path.c_str(), &st);
    return st.st_ino;
}

TEST_F(CliCache, AFuseMountIsReadThroughTheCacheAndItsInodesNeedNotHold)
{
    if (access("/usr/bin/bindfs", X_OK) != 0 || access("/usr/bin/fusermount", X_OK) != 0)
        GTEST_SKIP() << "bindfs is not installed";
    const std::string mount = Dir.File("mount");
    fs::create_directories(mount);
    if (kt::RunProgram({"/usr/bin/bindfs", "--no-allow-other", Dir.File("music"), mount}).Status != 0)
        GTEST_SKIP() << "no FUSE mount is possible here";
    // Unmounts on every way out of the test, a failed ASSERT included, and before the fixture's
    // Dir is destroyed, since locals go first.
    struct Unmount {
        std::string Path;
        ~Unmount() { kt::RunProgram({"/usr/bin/fusermount", "-u", Path}); }
    } unmount{mount};
    for (std::string &f : Files)
        f = mount + "/" + fs::path(f).filename().string();
    // Not a comparison of a value with itself: each call does a new stat, and a FUSE mount may
    // answer with another inode number each time. Only where the number holds are zero opens
    // demanded below.
    const bool inodesHold = InodeOf(Files[0]) == InodeOf(Files[0]);
    const kt::RunResult truth = Cli(Info({"--no-cache"}));
    ASSERT_EQ(truth.Status, 0) << truth.Err;
    EXPECT_EQ(Cli(Info()).Out, truth.Out);
    if (inodesHold && access("/usr/bin/strace", X_OK) == 0) {
        const std::string trace = Dir.File("trace.txt");
        std::vector<std::string> args = {"/usr/bin/strace",           "-f", "-qq", "-e",
                                         "trace=open,openat,openat2", "-o", trace, KELVANE_CLI};
        for (const std::string &a : Info())
            args.push_back(a);
        EXPECT_EQ(kt::RunProgram(args).Out, truth.Out);
        std::ifstream in(trace);
        int opens = 0;
        for (std::string line; std::getline(in, line);)
            opens += line.find(mount + "/") != std::string::npos;
        EXPECT_EQ(opens, 0);
    }
    // A file replaced behind the mount, of the same size and time: read again.
    const std::string inside = Dir.File("music/f3.mp3");
    struct stat before {};
    stat(inside.c_str(), &before);
    kt::Bytes b = kt::ReadBytes(inside);
    // An ID3v1 tag is the last 128 bytes: three of "TAG", then the title. 128 - 3 = 125, so this
    // turns the title T3 into Q3 and keeps the size.
    b[b.size() - 125] = 'Q';
    kt::WriteBytes(Dir.File("new.mp3"), b);
    const timespec times[2] = {before.st_mtim, before.st_mtim};
    // Set after the write, which would itself give a new time. The rename keeps it, so size and
    // modification time match the old file's while the inode differs.
    utimensat(AT_FDCWD, Dir.File("new.mp3").c_str(), times, 0);
    fs::rename(Dir.File("new.mp3"), inside);
    const kt::RunResult changed = Cli(Info({"--no-cache"}));
    // Shows that the edit is visible without the cache; otherwise the last comparison could pass
    // on stale entries.
    EXPECT_NE(changed.Out, truth.Out);
    EXPECT_EQ(Cli(Info()).Out, changed.Out);
}

}  // namespace
