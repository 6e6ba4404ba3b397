// kelvane-cli tag writes as the file asks: in place where the tag fits, its owner, group,
// mode, links and attributes kept where it is rewritten, refused where the user may not
// write it, one writer at a time, and never a file half written or a stray copy left when
// the writer is killed. Fixtures by mid3v2 and eyeD3 with 300 kB pictures, read back by
// mutagen; the permission cases run as nobody.

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Past any padding the taggers leave: the tag must grow and the file be rewritten.
const std::string HugeTitle(9000, 'x');

kt::Bytes Picture(unsigned Seed)
{
    kt::Bytes picture(300 * 1024);
    std::mt19937 random(Seed);
    for (unsigned char &b : picture)
        b = static_cast<unsigned char>(random());
    // A JPEG's start, by which eyeD3 tells the picture's type.
    const unsigned char jfif[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    std::copy(std::begin(jfif), std::end(jfif), picture.begin());
    return picture;
}

// lame's audio with an ID3v2.4 tag by mid3v2 (or 2.3 by eyeD3): texts and a 300 kB picture.
std::string Tagged(const std::string &Folder, const std::string &Name, bool ByEyeD3 = false)
{
    const std::string path = Folder + "/" + Name;
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path, fs::copy_options::overwrite_existing);
    const std::string cover = Folder + "/.cover-" + Name + ".jpg";
    kt::WriteBytes(cover, Picture(static_cast<unsigned>(std::hash<std::string>()(Name))));
    const kt::RunResult r =
        ByEyeD3 ? kt::RunProgram({"/usr/bin/eyeD3", "--quiet", "--no-color", "--to-v2.3", "-t", "Old title", "-a",
                                  "Old artist", "--add-image", cover + ":FRONT_COVER", path})
                : kt::RunProgram({"/usr/bin/mid3v2", "-t", "Old title", "-a", "Old artist", "-T", "4/9", "-p",
                                  cover + ":Cover:3:image/jpeg", path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    fs::remove(cover);
    return path;
}

// Title and artist as mutagen reads them, and the picture's bytes.
struct TMutagenView {
    std::string Title, Artist;
    std::size_t PictureHash = 0;
    bool operator==(const TMutagenView &) const = default;
};

TMutagenView ReadWithMutagen(const std::string &Path)
{
    const kt::RunResult r = kt::RunProgram({"/usr/bin/python3", "-c",
                                            "import sys, zlib, mutagen.id3\n"
                                            "t = mutagen.id3.ID3(sys.argv[1])\n"
                                            "p = t.getall('APIC')\n"
                                            "print(t['TIT2'].text[0] if 'TIT2' in t else '')\n"
                                            "print(t['TPE1'].text[0] if 'TPE1' in t else '')\n"
                                            "print(zlib.crc32(p[0].data) if p else 0)\n",
                                            Path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    TMutagenView v;
    std::istringstream lines(r.Out);
    std::getline(lines, v.Title);
    std::getline(lines, v.Artist);
    std::string hash;
    std::getline(lines, hash);
    v.PictureHash = hash.empty() ? 0 : std::stoul(hash);
    return v;
}

struct TUser {
    uid_t Uid = 0;
    gid_t Gid = 0;
};

TUser Nobody()
{
    TUser u;
    if (const passwd *pw = getpwnam("nobody"))
        u = {pw->pw_uid, pw->pw_gid};
    if (const group *gr = getgrnam("nogroup"))
        u.Gid = gr->gr_gid;
    return u;
}

// The command line as nobody when the tests run as root, with a journal of its own.
kt::RunResult Cli(std::vector<std::string> Args, bool AsNobody, const std::string &State)
{
    std::vector<std::string> command;
    if (AsNobody)
        command = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    else
        command = {"/usr/bin/env"};
    if (AsNobody)
        command.push_back("/usr/bin/env");
    command.push_back("XDG_STATE_HOME=" + State);
    command.push_back(KELVANE_CLI);
    command.insert(command.end(), Args.begin(), Args.end());
    return kt::RunProgram(command);
}

struct stat StatOf(const std::string &Path)
{
    struct stat st {};
    EXPECT_EQ(stat(Path.c_str(), &st), 0) << Path;
    return st;
}

std::string Attribute(const std::string &Path)
{
    char value[64] = {};
    const ssize_t n = getxattr(Path.c_str(), "user.kelvane", value, sizeof value);
    return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

std::size_t FolderCount(const std::string &Folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()));
}

TEST(CliTagWrite, EachFileIsWrittenAsItAsksAndUndoneByteForByte)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the cases change owners and run as nobody: the tests must run as root";
    const TUser nobody = Nobody();
    struct Case {
        const char *What;
        bool AsNobody;      // the writer runs as nobody
        bool NobodyOwns;    // the file belongs to nobody (else to root)
        mode_t Mode;        // the file's
        mode_t FolderMode;  // its folder's, owned by root
        bool Grow;          // a title past the tag's padding
        bool HardLink;      // a second name for the file
        bool EyeD3;         // the fixture by eyeD3 (v2.3), else mid3v2 (v2.4)
        bool Refused;       // "Permission denied", the file as it was
        bool SameInode;     // written in place
    } const cases[] = {
        {"a file of mode 444 of root's, to nobody", true, false, 0444, 0777, false, false, false, true, true},
        {"a file of mode 664 of root's, to nobody", true, false, 0664, 0777, false, false, false, true, true},
        {"a fitting title: over the old tag", false, false, 0644, 0755, false, false, false, false, true},
        {"a fitting title in eyeD3's v2.3 tag", false, false, 0644, 0755, false, false, true, false, true},
        {"nobody's file of mode 640 rewritten by root", false, true, 0640, 0755, true, false, false, false, false},
        {"a hard-linked file rewritten: one file still", false, false, 0644, 0755, true, true, false, false, true},
        {"nobody's file in a folder nobody cannot write", true, true, 0644, 0555, true, false, false, false, true},
        {"root's file of mode 666 rewritten by nobody: no copy could be root's", true, false, 0666, 0777, true, false,
         false, false, true},
        {"nobody's file in eyeD3's v2.3, rewritten by nobody", true, true, 0600, 0777, true, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        kt::TempDir dir;
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        const std::string folder = dir.File("music");
        const std::string state = dir.File("state");
        fs::create_directory(folder);
        fs::create_directory(state);
        ASSERT_EQ(chown(state.c_str(), nobody.Uid, nobody.Gid), 0);
        const std::string path = Tagged(folder, "song.mp3", c.EyeD3);
        const std::string link = folder + "/other name.mp3";
        if (c.HardLink)
            fs::create_hard_link(path, link);
        ASSERT_EQ(chmod(path.c_str(), c.Mode), 0);
        if (c.NobodyOwns)
            ASSERT_EQ(chown(path.c_str(), nobody.Uid, nobody.Gid), 0);
        const bool attribute = setxattr(path.c_str(), "user.kelvane", "kept", 4, 0) == 0;
        ASSERT_EQ(chmod(folder.c_str(), c.FolderMode), 0);
        const kt::Bytes before = kt::ReadBytes(path);
        const kt::Bytes audio = kt::AudioOf(path);
        const TMutagenView old = ReadWithMutagen(path);
        const struct stat was = StatOf(path);
        const std::string title = c.Grow ? HugeTitle : "New title";

        const kt::RunResult r = Cli({"tag", "--title", title, path}, c.AsNobody, state);
        if (c.Refused) {
            EXPECT_NE(r.Status, 0);
            EXPECT_NE(r.Err.find("Unable to write " + path + ": Permission denied"), std::string::npos) << r.Err;
            EXPECT_TRUE(kt::ReadBytes(path) == before);
            EXPECT_EQ(FolderCount(folder), c.HardLink ? 2u : 1u);
            continue;
        }
        ASSERT_EQ(r.Status, 0) << r.Err;
        const struct stat now = StatOf(path);
        const TMutagenView written = ReadWithMutagen(path);
        EXPECT_EQ(written.Title, title);
        EXPECT_EQ(written.Artist, old.Artist);
        EXPECT_EQ(written.PictureHash, old.PictureHash);
        EXPECT_TRUE(kt::AudioOf(path) == audio);
        EXPECT_EQ(now.st_ino == was.st_ino, c.SameInode);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_gid, was.st_gid);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_nlink, was.st_nlink);
        if (attribute)
            EXPECT_EQ(Attribute(path), "kept");
        if (c.HardLink)
            EXPECT_TRUE(kt::ReadBytes(link) == kt::ReadBytes(path));
        // Nothing beside the file: no copy, named or not.
        EXPECT_EQ(FolderCount(folder), c.HardLink ? 2u : 1u);

        const kt::RunResult undo = Cli({"undo"}, c.AsNobody, state);
        ASSERT_EQ(undo.Status, 0) << undo.Err;
        EXPECT_TRUE(kt::ReadBytes(path) == before);
        EXPECT_EQ(StatOf(path).st_uid, was.st_uid);
        EXPECT_EQ(StatOf(path).st_mode, was.st_mode);
        if (c.HardLink)
            EXPECT_TRUE(kt::ReadBytes(link) == before);
        chmod(folder.c_str(), 0755);
    }
}

TEST(CliTagWrite, AnImmutableFileIsRefusedBeforeAnythingChanges)
{
    kt::TempDir dir;
    const std::string path = Tagged(dir.Path(), "song.mp3");
    const kt::Bytes before = kt::ReadBytes(path);
    if (kt::RunProgram({"/usr/bin/chattr", "+i", path}).Status != 0)
        GTEST_SKIP() << "no immutable flag here (root on a file system that has it)";
    const kt::RunResult r = Cli({"tag", "--title", "New title", path}, false, dir.File("state"));
    kt::RunProgram({"/usr/bin/chattr", "-i", path});
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Err.find("Unable to write " + path + ": Permission denied"), std::string::npos) << r.Err;
    EXPECT_TRUE(kt::ReadBytes(path) == before);
}

// Two writers started together on one file, twenty times: each change lands, or a writer
// says it could not write and exits non-zero; never both exit 0 with one change lost.
TEST(CliTagWrite, TwoWritersAtOnceNeverLoseAChange)
{
    kt::TempDir dir;
    const std::string path = Tagged(dir.Path(), "song.mp3");
    const kt::Bytes old = kt::ReadBytes(path);
    const std::string state = dir.File("state");
    int bothLanded = 0, oneRefused = 0;
    for (int round = 0; round < 20; ++round) {
        kt::WriteBytes(path, old);
        const std::string title = "Title " + std::to_string(round);
        const std::string artist = "Artist " + std::to_string(round);
        kt::RunResult a, b;
        std::thread first([&] { a = Cli({"tag", "--title", title, path}, false, state); });
        std::thread second([&] { b = Cli({"tag", "--artist", artist, path}, false, state); });
        first.join();
        second.join();
        const TMutagenView now = ReadWithMutagen(path);
        EXPECT_TRUE(a.Status == 0 || b.Status == 0) << a.Err << b.Err;
        if (a.Status == 0 && b.Status == 0) {
            EXPECT_EQ(now.Title, title);
            EXPECT_EQ(now.Artist, artist);
            ++bothLanded;
        } else {
            const kt::RunResult &refused = a.Status != 0 ? a : b;
            EXPECT_NE(refused.Err.find(path), std::string::npos) << refused.Err;
            EXPECT_EQ(now.Title, a.Status == 0 ? title : "Old title");
            EXPECT_EQ(now.Artist, b.Status == 0 ? artist : "Old artist");
            ++oneRefused;
        }
    }
    RecordProperty("both landed", bothLanded);
    RecordProperty("one refused", oneRefused);
}

// Whether Folder takes unnamed files (O_TMPFILE), which the writers name only as they
// rename them over the file.
bool TakesUnnamedFiles(const std::string &Folder)
{
    const int fd = open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// SIGKILL at a random moment of fifty writes, single and multiple files, in place (one
// file with both tags), by a copy and shifting the audio in place (a hard-linked file
// whose tag grows): once the
// killed writer's process and all it left are gone, each file is its old bytes or its
// new ones, and nothing else is in the folder; undo then brings every file back.
TEST(CliTagWrite, AWriterKilledAnywhereLeavesEachFileOldOrNewAndNoStrayFile)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    kt::TempDir dir;
    const std::string folder = dir.File("music");
    fs::create_directory(folder);
    fs::create_directory(dir.File("links"));
    std::vector<std::string> names;
    for (int n = 0; n < 4; ++n)
        names.push_back(Tagged(folder, "s" + std::to_string(n) + ".mp3"));
    // A second name elsewhere: its file is rewritten in place, its audio (made long, so
    // that kills land within the move) shifted.
    {
        const kt::Bytes audio = kt::AudioOf(names[3]);
        std::ofstream out(names[3], std::ios::binary | std::ios::app);
        for (int n = 0; n < 200; ++n)
            out.write(reinterpret_cast<const char *>(audio.data()), static_cast<std::streamsize>(audio.size()));
    }
    fs::create_hard_link(names[3], dir.File("links/s3.mp3"));
    // A file with both tags (the ID3v1 tag by eyeD3): its write in place is two writes.
    names.push_back(Tagged(folder, "s4.mp3"));
    ASSERT_EQ(kt::RunProgram(
                  {"/usr/bin/eyeD3", "--quiet", "--no-color", "-1", "-t", "Old title", "-a", "Old artist", names[4]})
                  .Status,
              0);
    std::vector<kt::Bytes> old;
    for (const std::string &name : names)
        old.push_back(kt::ReadBytes(name));
    struct TKind {
        std::vector<std::string> Args;
        std::vector<std::string> Files;
    };
    const std::vector<TKind> kinds = {
        {{"tag", "--title", "Killed"}, {names[0]}},  {{"tag", "--title", HugeTitle}, {names[0]}},
        {{"multitag", "--title", "Killed"}, names},  {{"multitag", "--title", HugeTitle}, names},
        {{"tag", "--title", HugeTitle}, {names[3]}}, {{"tag", "--title", "Killed"}, {names[4]}},
    };
    // What each finished write gives, and how long it ran (the shorter of two runs): the
    // kills fall within that.
    std::vector<std::vector<kt::Bytes>> written;
    std::vector<long> lasted;
    for (const TKind &k : kinds) {
        std::vector<std::string> args = k.Args;
        args.insert(args.end(), k.Files.begin(), k.Files.end());
        long shortest = LONG_MAX;
        std::vector<kt::Bytes> now;
        for (int run = 0; run < 2; ++run) {
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(Cli(args, false, dir.File("state")).Status, 0);
            shortest = std::min<long>(shortest, std::chrono::duration_cast<std::chrono::microseconds>(
                                                    std::chrono::steady_clock::now() - start)
                                                    .count());
            now.clear();
            for (std::size_t n = 0; n < names.size(); ++n) {
                now.push_back(kt::ReadBytes(names[n]));
                kt::WriteBytes(names[n], old[n]);
            }
        }
        lasted.push_back(shortest);
        written.push_back(now);
    }
    ASSERT_EQ(StatOf(names[3]).st_nlink, 2u);
    // Where the folder takes no unnamed file, a copy has its name while it is written, and
    // a writer killed then leaves it for the next rewrite in the folder to remove.
    const bool unnamed = TakesUnnamedFiles(folder);
    std::mt19937 random(29);
    int killed = 0, changed = 0, strays = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const TKind &k = kinds[static_cast<std::size_t>(round) % kinds.size()];
        for (std::size_t n = 0; n < names.size(); ++n)
            kt::WriteBytes(names[n], old[n]);
        // A journal of the round's own, so that undo reaches this write and no other.
        const std::string state = dir.File("state" + std::to_string(round));
        std::vector<std::string> command = {"/usr/bin/env", "XDG_STATE_HOME=" + state, KELVANE_CLI};
        command.insert(command.end(), k.Args.begin(), k.Args.end());
        command.insert(command.end(), k.Files.begin(), k.Files.end());
        std::vector<char *> argv;
        for (std::string &arg : command)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        const long ran = lasted[static_cast<std::size_t>(round) % kinds.size()];
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(random()) % (ran + 1)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        killed += WIFSIGNALED(status);
        EXPECT_TRUE(kt::ReapOrphans()) << "a writer outlived its job";
        const std::vector<kt::Bytes> &done = written[static_cast<std::size_t>(round) % kinds.size()];
        bool any = false;
        for (std::size_t n = 0; n < names.size(); ++n) {
            const kt::Bytes now = kt::ReadBytes(names[n]);
            EXPECT_TRUE(now == old[n] || now == done[n]) << names[n] << " is neither its old bytes nor its new ones";
            any = any || !(now == old[n]);
        }
        EXPECT_EQ(StatOf(names[3]).st_nlink, 2u);
        if (FolderCount(folder) > names.size()) {
            ++strays;
            for (const auto &entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(std::find(names.begin(), names.end(), entry.path().string()) != names.end() ||
                            (!unnamed && name.starts_with(".s") && name.find(".mp3.kelvane-") != std::string::npos))
                    << name;
            }
            const std::string spare = folder + "/spare.mp3";
            fs::copy_file(names[0], spare, fs::copy_options::overwrite_existing);
            // A title longer than any the rounds write, so that the spare's tag never fits
            // where it was: its write is a rewrite, which sweeps the folder.
            const std::string longer(2 * HugeTitle.size(), 'z');
            EXPECT_EQ(Cli({"tag", "--title", longer, spare}, false, dir.File("spare-state")).Status, 0);
            fs::remove(spare);
        }
        EXPECT_EQ(FolderCount(folder), names.size());
        if (!any)
            continue;
        ++changed;
        const kt::RunResult undo = Cli({"undo"}, false, state);
        EXPECT_EQ(undo.Status, 0) << undo.Err;
        for (std::size_t n = 0; n < names.size(); ++n)
            EXPECT_TRUE(kt::ReadBytes(names[n]) == old[n]) << names[n];
        EXPECT_EQ(FolderCount(folder), names.size());
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    RecordProperty("killed", killed);
    RecordProperty("killed with a file written, then undone", changed);
    RecordProperty("named copies left, then removed", strays);
    EXPECT_GT(killed, 0);
}

}  // namespace
