// kelvane-cli and the two tags: the choice of texts, writes that keep ID3v2 in step
// (read back by TagLib and mutagen), sync-v1, and a multiple-file write killed midway.

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include "tests/support/ByteBuilders.h"
#include "tests/support/TestSupport.h"

// POSIX leaves this declaration to the program. It hands the test's own environment to the command
// that is killed midway.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// The four accented letters lie within the first 30 characters, which therefore take 34 bytes in
// UTF-8. A cut made by bytes instead of characters would end four characters too early and show up
// in the V1Title check.
const std::string LongTitle = "A title with ünïcödé, far longer than ID3v1's thirty";

kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// env looks the tool up in PATH, so no test names the folder where mid3v2 or eyeD3 is installed.
kt::RunResult Tool(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), "/usr/bin/env");
    return kt::RunProgram(Args);
}

// lame's audio with an ID3v2 tag by mid3v2: texts, a 300 kB picture and a private frame.
std::string TaggedCopy(const kt::TempDir &Dir, const std::string &Name, const std::string &Version = "4")
{
    const std::string path = Dir.File(Name);
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
    if (!fs::exists(Dir.File("cover.jpg")))
        kt::WriteBytes(Dir.File("cover.jpg"), kt::PictureBytes(300 * 1024));
    const kt::RunResult r = Tool({"mid3v2", "-t", "Old title", "-a", "Old artist", "-A", "Old album", "-T", "4/9", "-p",
                                  Dir.File("cover.jpg") + ":Cover:3:image/jpeg", "--TXXX", "mood:calm", path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    if (Version == "3") {
        const kt::RunResult v3 = Tool({"eyeD3", "--quiet", "--no-color", "--to-v2.3", path});
        EXPECT_EQ(v3.Status, 0) << v3.Err;
    }
    return path;
}

// What TagLib found, copied into values of its own, because the tag objects belong to the file
// object and are gone once the reader returns.
struct TTagLibView {
    std::string Title, Artist, Album;
    unsigned Track = 0, Version = 0;
    kt::Bytes Picture;
    bool HasPrivate = false;
    bool HasV1 = false;
    std::string V1Title;
};

TTagLibView ReadWithTagLib(const std::string &Path)
{
    TTagLibView v;
    // The false skips the audio properties; only the tags are wanted.
    TagLib::MPEG::File file(Path.c_str(), false);
    if (TagLib::ID3v2::Tag *t = file.ID3v2Tag()) {
        v.Title = t->title().to8Bit(true);
        v.Artist = t->artist().to8Bit(true);
        v.Album = t->album().to8Bit(true);
        v.Track = t->track();
        v.Version = t->header()->majorVersion();
        for (TagLib::ID3v2::Frame *f : t->frameList("APIC"))
            if (auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(f)) {
                // With several APIC frames the last one would win, as assign replaces what was
                // there. The files made here carry one.
                const TagLib::ByteVector data = p->picture();
                v.Picture.assign(data.begin(), data.end());
            }
        // The private frame is the TXXX "mood" that TaggedCopy adds. Only its presence is noted,
        // not its text.
        v.HasPrivate = !t->frameList("TXXX").isEmpty();
    }
    if (file.hasID3v1Tag()) {
        v.HasV1 = true;
        v.V1Title = file.ID3v1Tag()->title().to8Bit(true);
    }
    return v;
}

std::string MutagenTitle(const std::string &Path)
{
    // Debian's Python, which python3-mutagen belongs to.
    const kt::RunResult r = kt::RunProgram({"/usr/bin/python3", "-c",
                                            "import sys, mutagen.id3\n"
                                            "t = mutagen.id3.ID3(sys.argv[1])\n"
                                            "print('2.%d %s' % (t.version[1], t['TIT2'].text[0]))",
                                            Path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Out.empty() ? r.Out : r.Out.substr(0, r.Out.size() - 1);
}

}  // namespace

TEST(CliTags, TagsV1GivesTheOldRecordAndTheDefaultAddsTheTags)
{
    kt::TempDir dir;
    const std::string path = TaggedCopy(dir, "song.mp3");
    const kt::RunResult v1 = Cli({"info", "--tags", "v1", path});
    ASSERT_EQ(v1.Status, 0) << v1.Err;
    // The file has no ID3v1 block, so the old record shows the file's name as the title and never
    // mentions the ID3v2 texts.
    EXPECT_NE(v1.Out.find("\nTitle: song.mp3\n"), std::string::npos) << v1.Out;
    EXPECT_EQ(v1.Out.find("Tags:"), std::string::npos);
    EXPECT_TRUE(v1.Out.ends_with("\nIsValid: Yes\n")) << v1.Out;
    const kt::RunResult v2 = Cli({"info", path});
    ASSERT_EQ(v2.Status, 0) << v2.Err;
    EXPECT_NE(v2.Out.find("\nTitle: Old title\n"), std::string::npos) << v2.Out;
    EXPECT_NE(v2.Out.find("\nTags: V2\nID3v2 Version: 2.4\nID3v2 Title: Old title\n"), std::string::npos) << v2.Out;
    // The tag holds "4/9"; the track is the part before the slash.
    EXPECT_NE(v2.Out.find("\nTrack: 4\n"), std::string::npos);
    const kt::RunResult bad = Cli({"info", "--tags", "v3", path});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("v1, v2-fallback or v2-first"), std::string::npos) << bad.Err;
}

TEST(CliTags, TagKeepsId3v2InStepInItsVersionWithEveryOtherFrame)
{
    for (const std::string version : {"3", "4"}) {
        SCOPED_TRACE("v2." + version);
        kt::TempDir dir;
        const std::string path = TaggedCopy(dir, "song.mp3", version);
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        const kt::Bytes audio = kt::AudioOf(path);
        const kt::RunResult r = Cli({"tag", path, "--title", LongTitle, "--artist", "New artist"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        TTagLibView v = ReadWithTagLib(path);
        EXPECT_EQ(v.Version, static_cast<unsigned>(std::stoi(version)));
        EXPECT_EQ(v.Title, LongTitle);  // whole in ID3v2
        EXPECT_EQ(v.Artist, "New artist");
        EXPECT_EQ(v.Album, "Old album");  // not given: as it was
        EXPECT_EQ(v.Track, 4u);
        EXPECT_TRUE(v.Picture == kt::PictureBytes(300 * 1024));
        EXPECT_TRUE(v.HasPrivate);
        EXPECT_FALSE(v.HasV1);  // an ID3v2-only file stays one
        EXPECT_EQ(MutagenTitle(path), "2." + version + " " + LongTitle);
        // With both tags asked for, the new ID3v1 tag holds the title cut.
        ASSERT_EQ(Cli({"tag", "--write", "both", path, "--title", LongTitle}).Status, 0);
        v = ReadWithTagLib(path);
        ASSERT_TRUE(v.HasV1);
        EXPECT_EQ(v.V1Title, "A title with ünïcödé, far long");  // cut to ID3v1's 30
        EXPECT_EQ(v.Artist, "New artist");
        EXPECT_EQ(MutagenTitle(path), "2." + version + " " + LongTitle);
        EXPECT_TRUE(kt::AudioOf(path) == audio);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        // Nothing is left beside the file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
    }
}

TEST(CliTags, V1OnlyLeavesTheId3v2TagAndAFileWithoutOneGetsNone)
{
    kt::TempDir dir;
    const std::string path = TaggedCopy(dir, "song.mp3");
    const kt::Bytes before = kt::ReadBytes(path);
    ASSERT_EQ(Cli({"tag", "--v1-only", path, "--title", "Only one"}).Status, 0);
    const kt::Bytes after = kt::ReadBytes(path);
    ASSERT_EQ(after.size(), before.size() + 128);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    ASSERT_EQ(Cli({"multitag", "--v1-only", "--artist", "Still one", path}).Status, 0);
    EXPECT_EQ(ReadWithTagLib(path).Artist, "Old artist");

    const std::string plain = dir.File("plain.mp3");
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), plain);
    ASSERT_EQ(Cli({"tag", "--v1-only", plain, "--title", "No ID3v2"}).Status, 0);
    TagLib::MPEG::File file(plain.c_str(), false);
    EXPECT_FALSE(file.hasID3v2Tag());
}

TEST(CliTags, MultitagWritesTheGivenFieldsIntoEachId3v2Tag)
{
    kt::TempDir dir;
    const std::string a = TaggedCopy(dir, "a.mp3");
    const std::string b = TaggedCopy(dir, "b.mp3", "3");
    ASSERT_EQ(Cli({"multitag", "--artist", "Both", "--genre", "13", a, b}).Status, 0);
    for (const std::string &path : {a, b}) {
        const TTagLibView v = ReadWithTagLib(path);
        EXPECT_EQ(v.Artist, "Both");
        EXPECT_EQ(v.Title, "Old title");  // "Not empties": not given, kept
        EXPECT_TRUE(v.Picture == kt::PictureBytes(300 * 1024));
    }
    TagLib::MPEG::File file(a.c_str(), false);
    EXPECT_EQ(file.ID3v2Tag()->genre().to8Bit(true), "Pop");
}

TEST(CliTags, SyncV1FillsId3v1FromId3v2)
{
    kt::TempDir dir;
    const std::string path = TaggedCopy(dir, "song.mp3");
    const kt::Bytes before = kt::ReadBytes(path);
    const kt::RunResult r = Cli({"sync-v1", path});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const kt::Bytes after = kt::ReadBytes(path);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));  // ID3v2 as it was
    const kt::RunResult v1 = Cli({"info", "--tags", "v1", path});
    EXPECT_NE(v1.Out.find("\nTitle: Old title\nArtist: Old artist\nAlbum: Old album\n"), std::string::npos) << v1.Out;
    EXPECT_NE(v1.Out.find("\nTrack: 4\n"), std::string::npos) << v1.Out;

    // Under --tags v1 the analysis leaves the ID3v2 texts unread; sync-v1 reads them.
    const std::string other = TaggedCopy(dir, "other.mp3");
    ASSERT_EQ(Cli({"sync-v1", "--tags", "v1", other}).Status, 0);
    EXPECT_NE(Cli({"info", "--tags", "v1", other}).Out.find("\nTitle: Old title\n"), std::string::npos);

    const std::string plain = dir.File("plain.mp3");
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), plain);
    // Without ID3v2 texts there is nothing to copy. This counts as a failure for the file, status
    // 1, and not as a silent success.
    const kt::RunResult none = Cli({"sync-v1", plain});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Err, "kelvane-cli: sync-v1: " + plain + ": no ID3v2 tag with texts; left as it was\n");
}

TEST(CliTags, UndoInANewProcessBringsBackBothTagsAndRefusesAFileChangedSince)
{
    kt::TempDir dir;
    const kt::ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
    const std::string song = TaggedCopy(dir, "song.mp3"), other = TaggedCopy(dir, "other.mp3");
    kt::WriteBytes(other, kt::Concat({kt::ReadBytes(other), kt::TagBlock("V1", "V1", "", "", "", 2, 3)}));
    for (const std::string &f : {song, other})
        fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const kt::Bytes songBefore = kt::ReadBytes(song), otherBefore = kt::ReadBytes(other);
    const auto songTime = fs::last_write_time(song), otherTime = fs::last_write_time(other);

    // The ID3v2 tag grows past its padding here.
    kt::RunResult r = Cli({"tag", song, "--title", LongTitle, "--comment", std::string(3000, 'c')});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const kt::Bytes songTagged = kt::ReadBytes(song);
    const auto songTaggedTime = fs::last_write_time(song);
    r = Cli({"multitag", "--artist", "Both", song, other});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = Cli({"undo", "--list"});
    EXPECT_NE(r.Out.find("\t1 files\ttag " + song + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\t2 files\tmultitag\n"), std::string::npos) << r.Out;

    r = Cli({"undo"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "undone: multitag (2 files) in " + fs::path(song).parent_path().string() + "\n");
    EXPECT_TRUE(kt::ReadBytes(song) == songTagged);
    EXPECT_TRUE(kt::ReadBytes(other) == otherBefore);
    EXPECT_EQ(fs::last_write_time(other), otherTime);

    // Touched since the tag write: refused, named, nothing reverted; as it was again: undone.
    fs::last_write_time(song, fs::file_time_type::clock::now());
    r = Cli({"undo"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err,
              "kelvane-cli: undo: " + song + ": changed since the operation\nkelvane-cli: undo: nothing was undone\n");
    EXPECT_TRUE(kt::ReadBytes(song) == songTagged);
    fs::last_write_time(song, songTaggedTime);
    r = Cli({"undo"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(kt::ReadBytes(song) == songBefore);
    EXPECT_EQ(fs::last_write_time(song), songTime);
    EXPECT_EQ(Cli({"undo", "--list"}).Out, "");
}

// The journal keeps what the write changed, not the 1 MiB picture: the write needs no
// warning, and undo brings the file back byte for byte.
TEST(CliTags, ATagOfMoreThanAMebibyteIsWrittenAndUndoneByteForByte)
{
    kt::TempDir dir;
    const kt::ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
    const std::string path = dir.File("big.mp3");
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
    kt::WriteBytes(dir.File("big.jpg"), kt::Bytes((1 << 20) + 1000, 0x5A));
    ASSERT_EQ(Tool({"mid3v2", "-t", "Old", "-p", dir.File("big.jpg") + ":Cover:3:image/jpeg", path}).Status, 0);
    const kt::Bytes before = kt::ReadBytes(path);
    kt::RunResult r = Cli({"tag", path, "--title", "New"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadWithTagLib(path).Title, "New");
    const kt::Bytes written = kt::ReadBytes(path);
    r = Cli({"undo"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(kt::ReadBytes(path) == before);
    // --v1-only writes the ID3v1 block in place, journalled as ever.
    r = Cli({"tag", path, "--v1-only", "--title", "Only v1"});
    EXPECT_EQ(r.Err, "");
    ASSERT_EQ(Cli({"undo"}).Status, 0);
    EXPECT_TRUE(kt::ReadBytes(path) == before);
}

// A write killed at any moment leaves every file either as it was or as it is after a
// finished write, once the killed program and the writer it left are gone; undo then
// brings them all back.
TEST(CliTags, AKilledMultipleFileWriteLeavesEachFileOldOrNew)
{
    // Enough files that a kill after the first lands before the last, however fast the writes.
    constexpr int Files = 200;
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    kt::TempDir dir;
    std::vector<std::string> names;
    for (int n = 0; n < Files; ++n)
        names.push_back(TaggedCopy(dir, "s" + std::to_string(n) + ".mp3"));
    const kt::Bytes old = kt::ReadBytes(names[0]);
    std::vector<std::string> command = {KELVANE_CLI, "multitag", "--title", LongTitle, "--artist", "Killed"};
    // What a finished write gives.
    kt::TempDir doneDir;
    const std::string done = TaggedCopy(doneDir, "s.mp3");
    std::vector<std::string> once = command;
    once.push_back(done);
    ASSERT_EQ(kt::RunProgram(once).Status, 0);
    const kt::Bytes written = kt::ReadBytes(done);

    command.insert(command.end(), names.begin(), names.end());
    int killedMidway = 0;
    // Rounds go on until one was killed midway (a slow build may finish a round before the
    // kill lands), at most twenty.
    for (int round = 0; round < 20 && (round < 5 || killedMidway == 0); ++round) {
        for (const std::string &name : names)
            kt::WriteBytes(name, old);
        // A journal of the round's own, so that undo reaches this round's write alone.
        const kt::ScopedEnv state("XDG_STATE_HOME", dir.File("state" + std::to_string(round)).c_str());
        std::vector<char *> argv;
        for (std::string &arg : command)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // The kill comes once the first file is written, whatever the machine's speed; the
        // first round kills at once, before any file is done.
        int status = 0;
        bool ended = false;
        while (round > 0 && !ended && kt::ReadBytes(names[0]) != written) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended)
                std::this_thread::yield();
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(kt::ReapOrphans()) << "a writer outlived its job";
        int newer = 0;
        bool half = false;
        for (const std::string &name : names) {
            const kt::Bytes now = kt::ReadBytes(name);
            half = half || !(now == old || now == written);
            newer += now == written;
        }
        // A round killed after some files and before the last counts, also one killed
        // within a file's write.
        if (WIFSIGNALED(status) && newer > 0 && newer < Files)
            ++killedMidway;
        EXPECT_FALSE(half) << "round " << round << ": a file neither old nor new";
        if (half || newer > 0) {
            const kt::RunResult undo = Cli({"undo"});
            EXPECT_EQ(undo.Status, 0) << "round " << round << ": " << undo.Err;
            for (const std::string &name : names)
                EXPECT_TRUE(kt::ReadBytes(name) == old) << name << " in round " << round;
            continue;
        }
    }
    // At least one round ended between two files (the others before the first or after the last).
    EXPECT_GT(killedMidway, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(CliTags, UnderTagsV1AWriteStillKeepsId3v2InStep)
{
    kt::TempDir dir;
    const std::string path = TaggedCopy(dir, "song.mp3");
    ASSERT_EQ(Cli({"tag", "--tags", "v1", "--write", "both", path, "--artist", "Seen by players"}).Status, 0);
    TTagLibView v = ReadWithTagLib(path);
    EXPECT_EQ(v.Artist, "Seen by players");
    // ID3v1 had no title: the file's name it showed is written nowhere, not into ID3v2
    // and, outside "v1", not into the new ID3v1 tag either.
    EXPECT_EQ(v.Title, "Old title");
    EXPECT_TRUE(v.HasV1);
    EXPECT_EQ(v.V1Title, "");
    // Under --write v1 the block takes it, as it always did.
    const std::string other = TaggedCopy(dir, "other.mp3");
    ASSERT_EQ(Cli({"tag", "--tags", "v1", "--write", "v1", other, "--artist", "Seen by players"}).Status, 0);
    v = ReadWithTagLib(other);
    EXPECT_EQ(v.Artist, "Old artist");
    EXPECT_EQ(v.V1Title, "other.mp3");
}

TEST(CliTags, Id3v1EncodingReadsAndWritesInThePageGiven)
{
    kt::TempDir dir;
    const std::string path = dir.File("ru.mp3");
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
    ASSERT_EQ(Cli({"tag", "--id3v1-encoding", "WINDOWS-1251", path, "--artist", "Кино"}).Status, 0);
    const kt::Bytes block = kt::LastBlock(path);
    // The artist field starts at byte 33, after the 3 bytes of the marker and the 30 of the title.
    // In this page the four letters take one byte each, hence bytes 33 to 36.
    EXPECT_EQ(std::string(block.begin() + 33, block.begin() + 37), "\xCA\xE8\xED\xEE");
    const kt::RunResult ru = Cli({"format", "--id3v1-encoding", "windows-1251", "%Artist,T%", path});
    EXPECT_EQ(ru.Out, "Кино\n");
    // The block does not record its encoding. The same four bytes read as Windows-1252, the
    // default, give other letters: CA is Ê, E8 is è, ED is í and EE is î.
    const kt::RunResult latin = Cli({"format", "%Artist,T%", path});
    EXPECT_EQ(latin.Out, "Êèíî\n");
    // UTF-8 is not a single-byte page and is refused as a usage error.
    EXPECT_EQ(Cli({"info", "--id3v1-encoding", "UTF-8", path}).Status, 2);
}

// --write reaches every subcommand that writes tags: which tags a file without any and a
// file with only ID3v2 carry afterwards.
TEST(CliTags, WriteChoosesTheTagsOfEveryTagWritingSubcommand)
{
    struct TWant {
        bool V1, V2;
    };
    // {option, file without tags, ID3v2-only file}
    const std::vector<std::tuple<std::vector<std::string>, TWant, TWant>> settings = {
        {{}, {true, true}, {false, true}},
        {{"--write", "existing"}, {true, true}, {false, true}},
        {{"--write", "v1"}, {true, false}, {true, true}},
        {{"--v1-only"}, {true, false}, {true, true}},
        {{"--write=v2"}, {false, true}, {false, true}},
        {{"--write", "both"}, {true, true}, {true, true}},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"tag", "--artist", "New artist"},
        {"multitag", "--artist", "New artist"},
        {"number", "--start", "3"},
        {"tags-from-names", "%A% - %T%"},
    };
    auto has = [](const std::string &Path) {
        const kt::Bytes b = kt::ReadBytes(Path);
        const std::size_t n = b.size();
        return TWant{n > 128 && b[n - 128] == 'T' && b[n - 127] == 'A' && b[n - 126] == 'G',
                     b[0] == 'I' && b[1] == 'D' && b[2] == '3'};
    };
    kt::TempDir dir;
    int n = 0;
    for (const auto &command : commands)
        for (const auto &[option, plain, v2only] : settings) {
            const std::string folder = dir.File(std::to_string(n++));
            fs::create_directory(folder);
            const std::string bare = folder + "/New artist - Bare.mp3";
            fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), bare);
            kt::TempDir source;
            const std::string tagged = folder + "/New artist - Tagged.mp3";
            fs::copy_file(TaggedCopy(source, "t.mp3"), tagged);
            std::vector<std::string> args = command;
            args.insert(args.begin() + 1, option.begin(), option.end());
            std::string trace;
            for (const std::string &arg : args)
                trace += arg + " ";
            SCOPED_TRACE(trace);
            // tag takes one file at a time.
            for (const auto &files : command[0] == "tag" ? std::vector<std::vector<std::string>>{{bare}, {tagged}}
                                                         : std::vector<std::vector<std::string>>{{tagged, bare}}) {
                std::vector<std::string> run = args;
                run.insert(run.end(), files.begin(), files.end());
                const kt::RunResult r = Cli(run);
                ASSERT_EQ(r.Status, 0) << r.Err;
            }
            EXPECT_EQ(has(bare).V1, plain.V1);
            EXPECT_EQ(has(bare).V2, plain.V2);
            EXPECT_EQ(has(tagged).V1, v2only.V1);
            EXPECT_TRUE(has(tagged).V2);
            // Where ID3v2 is written it holds the new field; otherwise it is as it was.
            const bool v1Only =
                option == std::vector<std::string>{"--write", "v1"} || option == std::vector<std::string>{"--v1-only"};
            const TTagLibView v = ReadWithTagLib(tagged);
            if (command[0] == "number")
                EXPECT_EQ(v.Track, v1Only ? 4u : 3u);
            else
                EXPECT_EQ(v.Artist, v1Only ? "Old artist" : "New artist");
        }
    // sync-v1 writes ID3v1 whatever --write says.
    const std::string path = TaggedCopy(dir, "sync.mp3");
    ASSERT_EQ(Cli({"sync-v1", "--write", "v2", path}).Status, 0);
    EXPECT_TRUE(has(path).V1);
    const kt::RunResult bad = Cli({"number", "--write", "v3", path});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Err, "kelvane-cli: number: option '--write' needs existing, v1, v2 or both, not 'v3' (see "
                       "kelvane-cli number --help)\n");
    EXPECT_EQ(Cli({"tag", "--v1-only", "--write", "both", path, "--title", "x"}).Status, 2);
}

// number keeps a total the tag holds ("4/9" becomes "3/9"), puts the count of the files,
// or drops it.
TEST(CliTags, NumberWritesTrckWithTheTotalAsAsked)
{
    kt::TempDir dir;
    for (const auto &[total, want] : std::vector<std::pair<std::string, std::string>>{
             {"", "3/9"}, {"keep", "3/9"}, {"count", "3/2"}, {"none", "3"}}) {
        const std::string a = TaggedCopy(dir, "a" + total + ".mp3"), b = TaggedCopy(dir, "b" + total + ".mp3");
        std::vector<std::string> args = {"number", "--start", "3", a, b};
        if (!total.empty())
            args.insert(args.begin() + 1, {"--total", total});
        const kt::RunResult r = Cli(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        const kt::RunResult trck = kt::RunProgram({"/usr/bin/python3", "-c",
                                                   "import sys, mutagen.id3\n"
                                                   "print(mutagen.id3.ID3(sys.argv[1], load_v1=False)['TRCK'].text[0])",
                                                   a});
        EXPECT_EQ(trck.Out, want + "\n") << total << trck.Err;
        // The list shows the ID3v2 texts still: no ID3v1 tag of blanks came in front.
        const kt::RunResult info = Cli({"info", a});
        EXPECT_NE(info.Out.find("\nArtist: Old artist\n"), std::string::npos) << info.Out;
        EXPECT_NE(info.Out.find("\nTags: V2\n"), std::string::npos) << info.Out;
    }
    EXPECT_EQ(Cli({"number", "--total", "some", TaggedCopy(dir, "c.mp3")}).Status, 2);
}

TEST(CliTags, SyncV1OverManyFilesIsOneOperationUndoneInOneStep)
{
    kt::TempDir dir;
    const kt::ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
    const std::string first = TaggedCopy(dir, "00.mp3");
    std::vector<std::string> args = {"sync-v1"};
    std::vector<kt::Bytes> before;
    for (int i = 0; i < 30; ++i) {
        const std::string path = dir.File((i < 10 ? "0" : "") + std::to_string(i) + ".mp3");
        if (i)
            fs::copy_file(first, path);
        args.push_back(path);
        before.push_back(kt::ReadBytes(path));
    }
    kt::RunResult r = Cli(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadWithTagLib(args.back()).V1Title, "Old title");
    r = Cli({"undo", "--list"});
    EXPECT_NE(r.Out.find("\t30 files\tsync-v1\n\tin " + dir.Path() + "\n"), std::string::npos) << r.Out;
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 2) << r.Out;
    r = Cli({"undo"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "undone: sync-v1 (30 files) in " + dir.Path() + "\n");
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(kt::ReadBytes(args[i + 1]) == before[i]) << args[i + 1];
    EXPECT_EQ(Cli({"undo", "--list"}).Out, "");
}

// A journal the user may not write: every writer refuses before the file changes.
TEST(CliTags, AWriteWhoseJournalCannotBeWrittenChangesNothing)
{
    kt::TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);  // for nobody to reach its files
    const std::string journal = dir.File("state/kelvane");
    fs::create_directories(journal);
    // The journal folder is read-only to the writer, whether it runs as nobody or as its owner.
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.File("state"), readable | fs::perms::owner_write);
    fs::permissions(journal, readable);
    const kt::ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
    const std::string song = TaggedCopy(dir, "song.mp3");
    kt::WriteBytes(song, kt::Concat({kt::ReadBytes(song), kt::TagBlock("V1", "V1", "", "", "", 2, 3)}));
    if (geteuid() == 0) {  // the writes run as nobody: the file and its folder are given to it (renames too)
        ASSERT_EQ(chown(song.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(dir.Path().c_str(), 65534, 65534), 0);
    }
    const kt::Bytes before = kt::ReadBytes(song);
    const std::vector<std::vector<std::string>> writes = {
        {"tag", song, "--title", "New"},
        {"multitag", "--artist", "New", song},
        {"sync-v1", song},
        {"untag", song},
        {"number", "--start", "3", song},
        {"tags-from-names", "%T%", song},
        {"rename", "%A,T% - %T,T%", song},
    };
    for (const auto &write : writes) {
        SCOPED_TRACE(write.front());
        std::vector<std::string> args = {KELVANE_CLI};
        args.insert(args.end(), write.begin(), write.end());
        const kt::RunResult r = kt::RunProgram(kt::AsOrdinaryUser(args));
        EXPECT_EQ(r.Status, 1) << r.Out;
        EXPECT_NE(r.Err.find(journal + ": Permission denied"), std::string::npos) << r.Err;
        EXPECT_TRUE(kt::ReadBytes(song) == before);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(journal), {}), 0);
}
