// The conventions of kelvane-cli's command line: the help of one subcommand, --version,
// the options of every subcommand before it, --files-from, "-" for the standard streams.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

kt::RunResult Cli(std::vector<std::string> Args, const std::string &Stdin = {})
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args, Stdin);
}

// A shell line run in Folder, KELVANE_CLI in $CLI.
kt::RunResult Shell(const std::string &Folder, const std::string &Line)
{
    return kt::RunProgram({"/bin/sh", "-c", "cd \"$1\" && CLI=\"$2\" && " + Line, "sh", Folder, KELVANE_CLI});
}

std::string Describe(const std::vector<std::string> &Args)
{
    std::string out = "kelvane-cli";
    for (const auto &a : Args)
        out += " '" + a + "'";
    return out;
}

std::size_t Count(const std::string &Text, const std::string &Word)
{
    std::size_t n = 0;
    for (std::size_t at = Text.find(Word); at != std::string::npos; at = Text.find(Word, at + 1))
        ++n;
    return n;
}

const std::string Fixture = kt::DataPath("id3v1-mpeg1-32k-mono.mp3");

}  // namespace

TEST(CliConventions, EachSubcommandsHelpIsItsOwnPart)
{
    const std::string whole = Cli({"--help"}).Out;
    struct TCase {
        std::vector<std::string> Args;
        std::vector<std::string> Usages;  // the usage lines printed, in order
    };
    const std::vector<TCase> cases = {
        {{"info", "--help"}, {"info [--json] [--frames] FILE..."}},
        {{"help", "info"}, {"info [--json] [--frames] FILE..."}},
        {{"info", "-h", "x.mp3"}, {"info [--json] [--frames] FILE..."}},
        {{"--tags", "v1", "rename", "--help"}, {"rename [--dry-run] [--windows-safe] [--replace C] TEMPLATE FILE..."}},
        {{"playlist", "save", "--help"}, {"playlist save [--plain] [--paths MODE] PLAYLIST FILE..."}},
        {{"help", "playlist", "save"}, {"playlist save [--plain] [--paths MODE] PLAYLIST FILE..."}},
        {{"playlist", "--help"},
         {"playlist show [--null | --json] PLAYLIST", "playlist save [--plain] [--paths MODE] PLAYLIST FILE...",
          "playlist convert [--plain] [--paths MODE] IN OUT"}},
        {{"help", "player"},
         {"player launch [--player NAME]", "player play [--player NAME] FILE", "player pause [--player NAME]",
          "player stop [--player NAME]", "player status [--player NAME]"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(Describe(c.Args));
        kt::RunResult r = Cli(c.Args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, "");
        // A long usage line goes on under its first option.
        r.Out = std::regex_replace(r.Out, std::regex("\n +\\["), " [");
        EXPECT_EQ(Count(r.Out, "Usage: kelvane-cli "), c.Usages.size()) << r.Out;
        std::size_t at = 0;
        for (const std::string &usage : c.Usages) {
            at = r.Out.find("Usage: kelvane-cli " + usage + "\n", at);
            ASSERT_NE(at, std::string::npos) << usage << "\n" << r.Out;
            // Every line of the part is the whole text's line, indented less.
            const std::size_t end = r.Out.find("\n\n", r.Out.find("\n\n", at) + 2);
            const std::string part = r.Out.substr(at, end - at);
            EXPECT_EQ(Count(part, "Example: kelvane-cli "), 1u) << part;
        }
        EXPECT_LT(r.Out.size(), whole.size() / 3);
        EXPECT_NE(r.Out.find("--files-from"), std::string::npos);  // the pointer to the global options
    }
    // The whole text keeps every part, the global options and the exit statuses.
    for (const char *word : {"  info [--json] [--frames] FILE...", "  player status [--player NAME]",
                             "  --files-from FILE", "  --version", "Exit status:"})
        EXPECT_NE(whole.find(word), std::string::npos) << word;
    EXPECT_EQ(Cli({"help"}).Out, whole);

    for (const std::vector<std::string> &args : {std::vector<std::string>{"help", "frob"}, {"help", "playlist", "x"}}) {
        const kt::RunResult r = Cli(args);
        EXPECT_EQ(r.Status, 2) << Describe(args);
        EXPECT_EQ(r.Out, "");
    }
}

TEST(CliConventions, VersionAnswersWithStatusZero)
{
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--version"}, {"info", "--version"}}) {
        const kt::RunResult r = Cli(args);
        EXPECT_EQ(r.Status, 0) << Describe(args);
        EXPECT_EQ(r.Err, "");
        ASSERT_EQ(r.Out.rfind("kelvane-cli ", 0), 0u) << r.Out;
        EXPECT_TRUE(r.Out.size() > 13 && std::isdigit(static_cast<unsigned char>(r.Out[12]))) << r.Out;
        EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 1);
    }
}

// The options of every subcommand before it give what they give after it.
TEST(CliConventions, GlobalOptionsStandBeforeOrAfterTheSubcommand)
{
    kt::TempDir dir;
    const std::string f = dir.File("a.mp3");
    std::filesystem::copy_file(Fixture, f);
    struct TCase {
        std::vector<std::string> Before, After;
    };
    const std::vector<TCase> cases = {
        {{"--tags", "v1", "info", f}, {"info", f, "--tags", "v1"}},
        {{"--tags=v2-first", "--jobs", "2", "info", "--json", f},
         {"info", "--json", "--jobs=2", f, "--tags", "v2-first"}},
        {{"--id3v1-encoding", "ISO-8859-1", "format", "%A% %T%", f},
         {"format", "%A% %T%", f, "--id3v1-encoding=ISO-8859-1"}},
        {{"--jobs", "1", "playlist", "save", "-", f}, {"playlist", "save", "-", f, "--jobs", "1"}},
        {{"playlist", "--jobs", "1", "save", "-", f}, {"playlist", "save", "--jobs", "1", "-", f}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(Describe(c.Before));
        const kt::RunResult before = Cli(c.Before), after = Cli(c.After);
        EXPECT_EQ(before.Status, 0) << before.Err;
        EXPECT_FALSE(before.Out.empty());
        EXPECT_EQ(before.Out, after.Out);
        EXPECT_EQ(before.Err, after.Err);
    }
    // Wrong ones before the subcommand are wrong command lines too, one line each.
    const std::vector<std::vector<std::string>> wrong = {
        {"--tags", "v3", "info", f},
        {"--jobs", "0", "info", f},
        {"--frob", "info", f},
        {"--tags"},
        {"--jobs", "2"},
        {"playlist", "--json", "show", f},
        {"--null", "info", f},
        {"player", "--player", "mpv"},
    };
    for (const auto &args : wrong) {
        const kt::RunResult r = Cli(args);
        EXPECT_EQ(r.Status, 2) << Describe(args) << r.Err;
        EXPECT_EQ(r.Out, "") << Describe(args);
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << Describe(args) << r.Err;
    }
}

// find -print0 | kelvane-cli info --null --files-from -: any number of names, any bytes in
// them but NUL.
TEST(CliConventions, FilesFromGivesTheNamesOfAnySubcommand)
{
    kt::TempDir dir;
    const std::filesystem::path many = dir.File("many");
    std::filesystem::create_directories(many);
    constexpr int Names = 10000;
    for (int i = 0; i < Names; ++i)
        std::filesystem::create_symlink(Fixture,
                                        many / ("n" + std::to_string(i) + (i % 1000 == 7 ? "\nline" : "") + ".mp3"));
    const kt::RunResult r = Shell(dir.Path(), "find many -name '*.mp3' -print0 | \"$CLI\" info --null --files-from -");
    EXPECT_EQ(r.Status, 0) << r.Err.substr(0, 500);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Count(r.Out, "\nFileName: "), static_cast<std::size_t>(Names));
    EXPECT_NE(r.Out.find("n1007\\x0aline.mp3"), std::string::npos);  // the line break is part of a name

    // A list of lines, after the names of the command line, for a subcommand of two words
    // and with the options before it.
    const std::string a = dir.File("a.mp3"), b = dir.File("b.mp3");
    std::filesystem::copy_file(Fixture, a);
    std::filesystem::copy_file(Fixture, b);
    kt::WriteText(dir.File("list.txt"), b + "\n" + a + "\n");
    const kt::RunResult sorted = Cli({"--files-from", dir.File("list.txt"), "sort", "x", a});
    EXPECT_EQ(sorted.Status, 0) << sorted.Err;
    EXPECT_EQ(sorted.Out, a + "\n" + b + "\n" + a + "\n");
    const kt::RunResult saved = Cli({"playlist", "save", "--paths", "absolute", "-", "--files-from", "-"}, a + "\n");
    EXPECT_EQ(saved.Status, 0) << saved.Err;
    EXPECT_NE(saved.Out.find("\n" + a + "\n"), std::string::npos) << saved.Out;

    // A list that cannot be read fails; one that holds an empty name reports it.
    const kt::RunResult missing = Cli({"info", "--files-from", dir.File("none.txt")});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Out, "");
    EXPECT_NE(missing.Err.find("none.txt: No such file or directory"), std::string::npos) << missing.Err;
    EXPECT_EQ(std::count(missing.Err.begin(), missing.Err.end(), '\n'), 1);
    const kt::RunResult empty = Cli({"info", "--null", "--files-from", "-"}, a + std::string(1, '\0') + '\0');
    EXPECT_EQ(empty.Status, 1);
    EXPECT_EQ(Count(empty.Out, "\nFileName: "), 1u);
    EXPECT_NE(empty.Err.find("an empty file name names no file"), std::string::npos) << empty.Err;
}

// kelvane-cli runs the subcommands that only read files on SQLite alone and hands every
// other to kelvane-cli-full: a reference that drags a writer's library into it (TagLib,
// OpenSSL, ICU, libxlsxwriter, Qt) would load that library at every start again.
TEST(CliConventions, TheReadingSubcommandsRunWithoutTheOtherLibraries)
{
    const kt::RunResult elf = kt::RunProgram({"/bin/sh", "-c", "readelf --dynamic \"$1\"", "sh", KELVANE_CLI});
    ASSERT_EQ(elf.Status, 0) << elf.Err;
    EXPECT_NE(elf.Out.find("[libsqlite3.so"), std::string::npos) << elf.Out;
    for (const char *library : {"[libtag.so", "[libcrypto.so", "[libicu", "[libxlsxwriter.so", "[libQt6"})
        EXPECT_EQ(elf.Out.find(library), std::string::npos) << library;

    // Alone in a folder, without kelvane-cli-full: the reading subcommands work, the others
    // say what is missing and leave the file as it was.
    kt::TempDir dir;
    const std::string alone = dir.File("kelvane-cli"), song = dir.File("song.mp3");
    std::filesystem::copy_file(KELVANE_CLI, alone);
    std::filesystem::copy_file(Fixture, song);
    const kt::RunResult info = kt::RunProgram({alone, "info", song});
    EXPECT_EQ(info.Status, 0) << info.Err;
    EXPECT_NE(info.Out.find("FileName: " + song + "\n"), std::string::npos) << info.Out;
    EXPECT_EQ(kt::RunProgram({alone, "format", "%T,T%", song}).Out, "Caf\xC3\xA9 Tone\n");
    const std::string before = kt::ReadText(song);
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"tag", "--artist", "Elsewhere", song}, {"sort", "%T%", song}}) {
        std::vector<std::string> line = args;
        line.insert(line.begin(), alone);
        const kt::RunResult r = kt::RunProgram(line);
        EXPECT_EQ(r.Status, 1) << args[0];
        EXPECT_EQ(r.Out, "") << args[0];
        EXPECT_EQ(r.Err, "kelvane-cli: cannot start kelvane-cli-full (installed with kelvane-cli in " + dir.Path() +
                             "/../libexec/kelvane): No such file or directory\n")
            << args[0];
    }
    EXPECT_EQ(kt::ReadText(song), before);
}

// "-" for a playlist or a page: standard input or output, relative to the current folder,
// and never a file called "-".
TEST(CliConventions, ADashIsTheStandardStream)
{
    kt::TempDir dir;
    std::filesystem::create_directories(dir.File("sub"));
    const std::string song = dir.File("sub/song.mp3");
    std::filesystem::copy_file(Fixture, song);

    const kt::RunResult saved = Shell(dir.Path(), "\"$CLI\" playlist save - sub/song.mp3");
    EXPECT_EQ(saved.Status, 0) << saved.Err;
    EXPECT_EQ(saved.Out.rfind("#EXTM3U\n#EXTINF:", 0), 0u) << saved.Out;
    EXPECT_NE(saved.Out.find("\nsub/song.mp3\n"), std::string::npos) << saved.Out;
    EXPECT_EQ(saved.Out.find('\r'), std::string::npos);

    // Read back from standard input, with the entries taken from the current folder.
    const kt::RunResult shown = Shell(dir.Path(), "\"$CLI\" playlist save - sub/song.mp3 | \"$CLI\" playlist show -");
    EXPECT_EQ(shown.Status, 0) << shown.Err;
    EXPECT_EQ(shown.Out, song + "\n");

    kt::WriteText(dir.File("in.pls"), "[playlist]\nFile1=sub/song.mp3\nFile2=sub/gone.mp3\nNumberOfEntries=2\n");
    const kt::RunResult converted = Shell(dir.Path(), "\"$CLI\" playlist convert in.pls -");
    EXPECT_EQ(converted.Status, 0) << converted.Err;
    EXPECT_NE(converted.Out.find("\nsub/song.mp3\n"), std::string::npos) << converted.Out;
    EXPECT_NE(converted.Out.find("\nsub/gone.mp3\n"), std::string::npos) << converted.Out;
    const kt::RunResult fromStdin = Shell(dir.Path(), "\"$CLI\" playlist convert - out.xspf < in.pls");
    EXPECT_EQ(fromStdin.Status, 0) << fromStdin.Err;
    EXPECT_NE(kt::ReadText(dir.File("out.xspf")).find("<location>sub/gone.mp3</location>"), std::string::npos);

    const kt::RunResult page = Shell(dir.Path(), "\"$CLI\" export-html --title Mine - sub/song.mp3");
    EXPECT_EQ(page.Status, 0) << page.Err;
    EXPECT_NE(page.Out.find("<title>Mine</title>"), std::string::npos) << page.Out.substr(0, 400);
    EXPECT_NE(page.Out.find("</html>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("-")));

    // Standard input cannot give both the names and the playlist.
    const kt::RunResult both = Cli({"playlist", "show", "-", "--files-from", "-"});
    EXPECT_EQ(both.Status, 2);
    EXPECT_EQ(both.Out, "");
}
