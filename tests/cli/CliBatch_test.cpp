// rename, tags-from-names, number and undo, each run of kelvane-cli a process of its own,
// so every undo reads the journal another process wrote.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "model/MPEGAudio.h"
#include "tests/support/TestSupport.h"

// POSIX leaves this declaration to the program; posix_spawn below passes it on so that the child
// sees the fixture's XDG_STATE_HOME.
extern char **environ;

namespace {

// Audio frames followed by an ID3v1 block. Album and year are the same in each song, there is no
// track (0) and no genre (255), so tests differ only in title and artist.
kt::Bytes Song(const std::string &Title, const std::string &Artist)
{
    return kt::Concat({kt::Frames(kt::HeaderWord({}), 417, 4), kt::TagBlock(Title, Artist, "LP", "2001", "", 0, 255)});
}

kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// Gives each test a temporary folder of its own and puts the journal inside it, so tests neither
// see each other's records nor touch the user's.
class CliBatch : public ::testing::Test {
protected:
    kt::TempDir m_Dir;
    // Has to be declared after m_Dir, whose path it uses while being constructed.
    kt::ScopedEnv m_State{"XDG_STATE_HOME", m_Dir.File("state").c_str()};
    std::string Write(const std::string &Name, const kt::Bytes &Bytes)
    {
        const std::string path = m_Dir.File(Name);
        // Names may contain folders, such as "d1/a.mp3", which have to exist before the file is
        // written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        kt::WriteBytes(path, Bytes);
        return path;
    }
};

TEST_F(CliBatch, RenamePreviewsRenamesAndUndoes)
{
    // The slash in this title must not create a folder: it becomes "_", while the slash in the
    // template does separate folders.
    const kt::Bytes one = Song("One", "Band"), two = Song("Two/Half", "Band");
    const std::string a = Write("a.mp3", one), b = Write("b.mp3", two);
    const std::string newA = m_Dir.File("Band/One.mp3"), newB = m_Dir.File("Band/Two_Half.mp3");

    kt::RunResult r = Cli({"rename", "--dry-run", "%A,T%/%T,T%", a, b});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, a + " -> " + newA + "\n" + b + " -> " + newB + "\n");
    // The dry run printed the new names but moved nothing.
    EXPECT_TRUE(std::filesystem::exists(a));

    r = Cli({"rename", "%A,T%/%T,T%", a, b});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(kt::ReadBytes(newA), one);
    EXPECT_EQ(kt::ReadBytes(newB), two);

    r = Cli({"undo", "--list"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("2 files\trename %A,T%/%T,T%\n"), std::string::npos) << r.Out;
    r = Cli({"undo"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(kt::ReadBytes(a), one);
    EXPECT_EQ(kt::ReadBytes(b), two);
    // The rename created this folder, so undoing it has to remove it as well.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("Band")));
    // One undo emptied the journal, which also shows that the dry run left no record.
    r = Cli({"undo"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "kelvane-cli: There is nothing to undo\n");
}

TEST_F(CliBatch, AConflictRenamesNothing)
{
    // Both titles give "Same.mp3". The third file has no conflict of its own and is there to show
    // that one conflict stops the whole run.
    const std::string a = Write("a.mp3", Song("Same", "X")), b = Write("b.mp3", Song("Same", "X"));
    const std::string c = Write("c.mp3", Song("Other", "X"));
    const kt::RunResult r = Cli({"rename", "%T,T%", a, b, c});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "kelvane-cli: rename: " + a + ": The same new name as " + b + "\n" + "kelvane-cli: rename: " + b +
                         ": The same new name as " + a + "\n" +
                         "kelvane-cli: rename: nothing was renamed: 2 of 3 names conflict\n");
    for (const std::string &f : {a, b, c})
        EXPECT_TRUE(std::filesystem::exists(f));
    // A refused run must not leave a record, or a later undo would find an operation that never
    // happened.
    EXPECT_EQ(Cli({"undo", "--list"}).Out, "");
}

TEST_F(CliBatch, TagsFromNamesAndNumbersAreUndoneOneAfterTheOther)
{
    const kt::Bytes tagged = Song("x", "y");
    const std::string a = Write("d1/Band - Song.mp3", tagged);
    const std::string b = Write("d2/01. Intro.mp3", kt::Frames(kt::HeaderWord({}), 417, 4));
    const std::string c = Write("d2/no match.mp3", kt::Frames(kt::HeaderWord({}), 417, 4));

    // Status 1 reports the name that did not match, yet the matching file is still tagged, as the
    // "Band|Song" printed further down shows.
    kt::RunResult r = Cli({"tags-from-names", "%A% - %T%", a, c});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "kelvane-cli: tags-from-names: " + c +
                         ": The name does not match the pattern; its tag is left as it is\n");
    // Numbering starts again at 5 in each folder: the file in d1 gets 5, the two in d2 get 5 and
    // 6.
    r = Cli({"number", "--start", "5", "--per-folder", a, b, c});
    EXPECT_EQ(r.Status, 0) << r.Err;
    r = Cli({"format", "%A,T%|%T,T%|%TR,T%", a, b, c});
    // A file without a tag gets blank fields beside its number.
    EXPECT_EQ(r.Out, "Band|Song|5\n||5\n||6\n");

    ASSERT_EQ(Cli({"undo"}).Status, 0);  // the numbers
    // Only the newest operation is taken back: the track is 0 again, while the artist and title
    // from the name remain.
    EXPECT_EQ(Cli({"format", "%A,T%|%T,T%|%TR,T%", a}).Out, "Band|Song|0\n");
    // This file had no tag before it was numbered, so undo must remove the added block, not just
    // blank it.
    EXPECT_EQ(kt::ReadBytes(b), kt::Frames(kt::HeaderWord({}), 417, 4));
    ASSERT_EQ(Cli({"undo"}).Status, 0);  // the names' tags
    EXPECT_EQ(kt::ReadBytes(a), tagged);
    EXPECT_EQ(kt::ReadBytes(c), kt::Frames(kt::HeaderWord({}), 417, 4));
}

// Runs tag, multitag and untag on the same file and then undoes them one by one, checking that
// each step returns to the state before that command.
TEST_F(CliBatch, EveryTagWriteIsUndone)
{
    const kt::Bytes tagged = Song("x", "y"), bare = kt::Frames(kt::HeaderWord({}), 417, 4);
    const std::string a = Write("a.mp3", tagged), b = Write("b.mp3", bare);
    ASSERT_EQ(Cli({"tag", a, "--title", "New"}).Status, 0);
    ASSERT_EQ(Cli({"multitag", "--artist", "Both", a, b}).Status, 0);
    ASSERT_EQ(Cli({"untag", a}).Status, 0);
    const kt::RunResult list = Cli({"undo", "--list"});
    EXPECT_NE(list.Out.find("1 files\ttag " + a + "\n"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("2 files\tmultitag\n"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("1 files\tuntag " + a + "\n"), std::string::npos) << list.Out;
    ASSERT_EQ(Cli({"undo"}).Status, 0);
    // With untag undone, the tag shows both earlier writes: the artist from multitag and the title
    // from tag.
    EXPECT_EQ(Cli({"format", "%A,T%|%T,T%", a}).Out, "Both|New\n");
    ASSERT_EQ(Cli({"undo"}).Status, 0);
    EXPECT_EQ(kt::ReadBytes(b), bare);
    ASSERT_EQ(Cli({"undo"}).Status, 0);
    EXPECT_EQ(kt::ReadBytes(a), tagged);
}

TEST_F(CliBatch, UndoRefusesAFileChangedSinceAndNamesIt)
{
    const std::string a = Write("a.mp3", Song("One", "X")), b = Write("b.mp3", Song("Two", "X"));
    ASSERT_EQ(Cli({"rename", "%T,T%", a, b}).Status, 0);
    const std::string moved = m_Dir.File("Two.mp3");
    // Changes the size of one renamed file behind the journal's back.
    std::filesystem::resize_file(moved, 100);
    const kt::RunResult r = Cli({"undo"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err,
              "kelvane-cli: undo: " + moved + ": changed since the operation\nkelvane-cli: undo: nothing was undone\n");
    // The file that was not touched keeps its new name too: undo checks the operation as a whole
    // and does not take back half of it.
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("One.mp3")));
    EXPECT_FALSE(std::filesystem::exists(a));
}

// SIGKILL in the middle of renaming 20,000 files: each file is under its old name or its
// new one, and the journal, written before the first rename, undoes the part done.
TEST_F(CliBatch, AKilledRenameLeavesOldOrNewNamesAndIsUndone)
{
    constexpr int Count = 20000;
    // Five entries come before the file names, so file i is args[5 + i] in the checks below.
    std::vector<std::string> args = {KELVANE_CLI, "rename", "--jobs", "4", "moved %FN,T%"};
    std::filesystem::create_directory(m_Dir.File("many"));
    const kt::Bytes bytes = {'x'};
    for (int i = 0; i < Count; ++i) {
        args.push_back(m_Dir.File("many/f" + std::to_string(i) + ".mp3"));
        kt::WriteBytes(args.back(), bytes);
    }
    // Builds the expected name with the program's own FormatText, so the test does not repeat the
    // template's rules.
    auto newName = [&](int i) {
        TMPEGAudio a;
        a.Info.SetFileName(m_Dir.File("many/f" + std::to_string(i) + ".mp3"));
        return m_Dir.File("many/" + a.FormatText("moved %FN,T%") + ".mp3");
    };
    // These pointers lead into the strings of args, which must not change from here on;
    // posix_spawn needs the closing null.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Killed once the first thousand have moved; a run that ends before the kill lands
    // is undone and tried again.
    const std::string mark = newName(1000);
    bool killed = false;
    for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // The deadline keeps a run that never creates the mark from hanging the test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Harmless if the run has already ended: until waitpid collects the child, its process id
        // cannot be given to another process.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // True only if the signal ended the process; a run that finished first has exited normally
        // and does not count.
        killed = WIFSIGNALED(status);
        // Puts the old names back for the next attempt. Otherwise the mark would still exist and
        // the wait would end at once.
        if (!killed)
            ASSERT_EQ(Cli({"undo"}).Status, 0);
    }
    ASSERT_TRUE(killed) << "the rename ended before it was killed, five times";

    int moved = 0;
    for (int i = 0; i < Count; ++i) {
        const bool atOld = std::filesystem::exists(args[5 + static_cast<std::size_t>(i)]);
        const bool atNew = std::filesystem::exists(newName(i));
        // Exactly one of the two names must exist: both would mean a duplicate, neither a lost
        // file.
        ASSERT_NE(atOld, atNew) << i;
        moved += atNew;
    }
    // The two bounds prove that the kill landed in the middle, so the undo below really has a
    // partly finished run to deal with.
    EXPECT_GT(moved, 1000);
    EXPECT_LT(moved, Count);
    const kt::RunResult list = Cli({"undo", "--list"});
    EXPECT_NE(list.Out.find("(stopped before its end)"), std::string::npos) << list.Out;
    const kt::RunResult undo = Cli({"undo"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    for (int i = 0; i < Count; ++i)
        ASSERT_TRUE(std::filesystem::exists(args[5 + static_cast<std::size_t>(i)])) << i;
    // Together with the check of each old name, the count shows that nothing else is left in the
    // folder, neither a new name nor a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.File("many")), {}), Count);
}

TEST_F(CliBatch, ADamagedNewestRecordIsListedAndStopsUndoUntilDropped)
{
    // Separate folders and separate runs give two records, so the test can damage the newer one
    // and watch the older.
    const std::string a = Write("d1/a.mp3", Song("One", "X")), b = Write("d2/b.mp3", Song("Two", "X"));
    ASSERT_EQ(Cli({"rename", "%T,T%", a}).Status, 0);
    ASSERT_EQ(Cli({"rename", "%T,T%", b}).Status, 0);
    const std::string newest = m_Dir.File("state/kelvane/0000000002.journal");
    // Cut short in its plan (a record cut after its plan is one whose run was stopped:
    // its undo looks at every file).
    const kt::Bytes record = kt::ReadBytes(newest);
    const std::string text(record.begin(), record.end());
    ASSERT_NE(text.find("\nplan-end"), std::string::npos);
    // Keeps only the first four characters of the match, the line break and "pla", so the plan has
    // no complete end mark.
    std::filesystem::resize_file(newest, text.find("\nplan-end") + 4);

    kt::RunResult r = Cli({"undo", "--list"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("1 files\trename %T,T%\n\tin " + m_Dir.File("d1") + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("2\tdamaged\t" + newest), std::string::npos) << r.Out;
    // Undo must stop at the damaged record; passing over it to the older one would undo operations
    // out of order.
    r = Cli({"undo"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(newest + " is damaged"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("kelvane-cli: undo: nothing was undone\n"), std::string::npos) << r.Err;
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("d1/One.mp3")));  // the older operation stays
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("d2/Two.mp3")));

    // Dropping removes the record without touching the files it was about, which makes the older
    // operation the next to undo.
    r = Cli({"undo", "--drop"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "dropped: " + newest + "\n");
    r = Cli({"undo"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "undone: rename %T,T% (1 files) in " + m_Dir.File("d1") + "\n");
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("d2/Two.mp3")));  // dropped: not undone
    EXPECT_EQ(Cli({"undo", "--drop"}).Status, 1);                    // nothing left
    // The two options exclude each other, which is a usage error (2), not a failed operation (1).
    EXPECT_EQ(Cli({"undo", "--list", "--drop"}).Status, 2);
}

}  // namespace

// Names take the fields' texts without the default widths; an item or field the
// template or pattern does not know is a wrong command line that names it.
TEST_F(CliBatch, TemplatesOfNamesAreUnpaddedAndUnknownItemsAreUsageErrors)
{
    const std::string a = Write("a.mp3", Song("First", "AC/DC"));
    const kt::RunResult r = Cli({"rename", "--dry-run", "%A% - %T%", a});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, a + " -> " + m_Dir.File("AC_DC - First.mp3") + "\n");
    // "First" has five characters and is filled with "_" to seven. The width of 9 names no fill
    // character, and the expected name shows no padding for it.
    EXPECT_EQ(Cli({"rename", "--dry-run", "%T,L,7,_%.%A,L,9%", a}).Out,
              a + " -> " + m_Dir.File("First__.AC_DC.mp3") + "\n");

    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    // Each case must be rejected while the command line is checked, with or without --dry-run.
    const std::vector<TCase> cases = {
        {{"rename", "%ARTST% - %T%", a}, "rename: the template names an unknown item: %ARTST%"},
        {{"rename", "--dry-run", "%A%/%Q%", a}, "rename: the template names an unknown item: %Q%"},
        {{"rename", "%A% - %T", a}, "rename: the template has an item without its closing \"%\": %A% - %T"},
        {{"tags-from-names", "%Q% - %T%", a}, "tags-from-names: the pattern names an unknown field: %Q%"},
        {{"tags-from-names", "--dry-run", "%T% - %T%", a}, "tags-from-names: the pattern names a field twice: %T%"},
        {{"tags-from-names", "x", a}, "tags-from-names: the pattern names no field: x"},
    };
    for (const TCase &c : cases) {
        const kt::RunResult bad = Cli(c.Args);
        EXPECT_EQ(bad.Status, 2) << c.Message;
        EXPECT_EQ(bad.Out, "");
        // rfind with position 0 tests that the text begins with the message, so more output may
        // follow it.
        EXPECT_EQ(bad.Err.rfind("kelvane-cli: " + c.Message + " (see kelvane-cli " + c.Args[0] + " --help)\n", 0), 0u)
            << bad.Err;
    }
    EXPECT_TRUE(std::filesystem::exists(a));
    // The slash is replaced only in file names; format prints the artist as the tag holds it.
    EXPECT_EQ(Cli({"format", "%A,T%|%T,T%", a}).Out, "AC/DC|First\n");
    EXPECT_EQ(Cli({"undo", "--list"}).Out, "");
}

// A relative XDG_STATE_HOME is ignored: the journal goes below the home, not below the
// current folder.
TEST_F(CliBatch, ARelativeStateHomeIsIgnored)
{
    const std::string a = Write("a.mp3", Song("One", "Band"));
    // The script's $1 is the temporary folder, $2 the program and $3 the file. It changes into
    // that folder first, so a relative "state" that was honoured would appear there and be caught
    // below.
    const std::string line = "cd \"$1\" && HOME=\"$1/home\" XDG_STATE_HOME=state \"$2\" number \"$3\" && "
                             "HOME=\"$1/home\" XDG_STATE_HOME=state \"$2\" undo --list";
    // The "sh" after the script fills $0, so the arguments that follow start at $1.
    const kt::RunResult r = kt::RunProgram({"/bin/sh", "-c", line, "sh", m_Dir.Path(), KELVANE_CLI, a});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The second process finds the record of the first, so both writing and reading fall back to
    // the same place below HOME.
    EXPECT_NE(r.Out.find("number from 1"), std::string::npos) << r.Out;
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("state")));
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.File("home/.local/state/kelvane")));
}
