// kelvane-cli export-html: the page of the files given, its options and its errors.

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"
#include "output/HTMLExport.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the command-line program as a child process and checks its exit status, its error text and
// the files it leaves on disk. The tests make small tagged MP3 files in a temporary folder, pass
// them to export-html or playlist save, and read the target back. One test also builds the page
// in-process and compares the two texts. The statuses told apart are 0 for success, 1 for a file
// that could not be read or written, and 2 for a wrong command line.
kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// Appends the tag block behind the fixture's audio and leaves the fixture itself alone. The title
// comes from the file name, "T a.mp3" for a.mp3, so the entries of a page can be told apart.
std::string Tagged(const kt::TempDir &Dir, const std::string &Name, const std::string &Artist)
{
    kt::Bytes data = kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
    const kt::Bytes tag = kt::TagBlock("T " + Name, Artist, "Album", "", "", 1, 255);
    data.insert(data.end(), tag.begin(), tag.end());
    kt::WriteBytes(Dir.File(Name), data);
    return Dir.File(Name);
}

// `playlist save` and `export-html` failed without a reason on a full disk, a missing
// folder or a pipe; every failed write says why now, and the old file stays.
TEST(CliExportHtml, AFailedWriteOfThePageOrThePlaylistSaysWhy)
{
    kt::TempDir dir;
    const std::string a = Tagged(dir, "a.mp3", "Ant");
    const std::string fifo = dir.File("pipe");
    // Nothing reads from this pipe, so a command that simply opened it for writing would block and
    // hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder"));
    const std::string old = dir.File("old");
    const struct {
        std::string Target;
        const char *Why;
        bool Small;  // writes stop at 4 bytes, as on a full disk
    } cases[] = {
        {dir.File("no/such/folder/x"), "No such file or directory", false},
        {fifo, "not a regular file", false},
        {dir.File("folder"), "Is a directory", false},
        {old, "File too large", true},
    };
    for (const auto &c : cases) {
        for (const char *command : {"export-html", "playlist save"}) {
            SCOPED_TRACE(std::string(command) + " " + c.Target);
            kt::WriteText(old, "old");
            // The loop's command is a label; playlist save has to reach the program as two
            // arguments.
            std::vector<std::string> args = command == std::string("export-html")
                                                ? std::vector<std::string>{"export-html", c.Target, a}
                                                : std::vector<std::string>{"playlist", "save", c.Target, a};
            kt::RunResult r;
            {
                // The limit must be set before the program starts, and this scope ends its life
                // before the checks and the next round's write.
                std::optional<kt::FileSizeLimit> limit;
                if (c.Small) {
                    limit.emplace(4);
                    ASSERT_TRUE(limit->Set());
                }
                r = Cli(args);
            }
            EXPECT_EQ(r.Status, 1);
            EXPECT_NE(r.Err.find(c.Target), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find(c.Why), std::string::npos) << r.Err;
            // Only the last case targets this file; there, writing straight into it would leave it
            // emptied or cut.
            EXPECT_EQ(kt::ReadText(old), "old");
        }
    }
}

TEST(CliExportHtml, WritesTheSortedPageOfTheFiles)
{
    kt::TempDir dir;
    const std::string b = Tagged(dir, "b.mp3", "Bee"), a = Tagged(dir, "a.mp3", "Ant");
    // Two dots, because only the last extension is dropped for the default title: out.page.
    const std::string page = dir.File("out.page.html");
    // The files go in as b, a to give the sorting something to do, and the source holds an
    // ampersand, which HTML must escape.
    kt::RunResult r = Cli({"export-html", page, b, a, "--source", "CD & tape"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    TMPEGAudioList list;
    list.AddFile(b);
    list.AddFile(a);
    SortForHTML(list);
    EXPECT_EQ(kt::ReadText(page), HTMLPageText(list, "out.page", "CD & tape"));

    r = Cli({"export-html", "--title=", page, a});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(kt::ReadText(page).find("<title>Noname</title>"), std::string::npos);
}

TEST(CliExportHtml, MissingAndInvalidFilesAndWrongCommandLines)
{
    kt::TempDir dir;
    const std::string a = Tagged(dir, "a.mp3", "Ant");
    const std::string page = dir.File("p.html");
    const std::string junk = dir.File("junk.mp3");
    kt::WriteText(junk, "this is no audio file at all");

    // A missing file is left out, an invalid one listed; both make the status 1.
    kt::RunResult r = Cli({"export-html", page, a, dir.File("none.mp3"), junk});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("none.mp3"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("junk.mp3"), std::string::npos) << r.Err;
    const std::string text = kt::ReadText(page);
    // The closing quote ties the match to a name that ends a quoted value. The check for none.mp3
    // omits it, so a mention in another form fails too.
    EXPECT_NE(text.find("a.mp3\""), std::string::npos);
    EXPECT_NE(text.find("junk.mp3\""), std::string::npos);
    EXPECT_EQ(text.find("none.mp3"), std::string::npos);

    // Nothing to export, or a page that cannot be written: the old page stays.
    kt::WriteText(page, "old");
    r = Cli({"export-html", page, dir.File("none.mp3")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(kt::ReadText(page), "old");
    r = Cli({"export-html", dir.File("no/folder.html"), a});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("TMP3FileList.SaveToHTMFile(): Unable to save to " + dir.File("no/folder.html")),
              std::string::npos)
        << r.Err;

    // Spelling out the first element's type lets the other braces become vectors as well.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"export-html"},
                                                 {"export-html", page},
                                                 {"export-html", "--bogus", page, a},
                                                 {"export-html", page, a, "--title"}}) {
        r = Cli(args);
        EXPECT_EQ(r.Status, 2) << args.size() << " " << r.Err;
    }
}

}  // namespace
