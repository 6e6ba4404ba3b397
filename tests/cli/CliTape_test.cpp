// kelvane-cli tape: the planner of the files given, written into place, and its limits.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/support/XlsxSupport.h"

namespace {

// Tests the tape command by running the program as a child process and reading the workbook it
// leaves on disk. Tagged builds each song in a temporary folder, Cli runs the command, and
// ReadXlsx picks out single cells. The tests cover row order, a missing input, the limit of 24
// files and an output folder that does not exist. Status 1 stands for a file problem, 2 for a
// wrong command line.
kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// The ID3v1 block goes at the very end, where readers look for it, behind a fixture with real
// audio frames.
std::string Tagged(const kt::TempDir &Dir, const std::string &Name, const std::string &Title)
{
    kt::Bytes data = kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
    const kt::Bytes tag = kt::TagBlock(Title, "Someone", "", "", "", 0, 255);
    data.insert(data.end(), tag.begin(), tag.end());
    kt::WriteBytes(Dir.File(Name), data);
    return Dir.File(Name);
}

TEST(CliTape, WritesThePlannerOfTheFilesInTheirOrder)
{
    kt::TempDir dir;
    const std::string out = dir.File("tape.xlsx");
    // Existing content makes the run replace a file, not just create one.
    kt::WriteText(out, "old");
    // b.mp3 comes before a.mp3, so sorting by name would swap C2 and C3.
    const kt::RunResult r =
        Cli({"tape", out, Tagged(dir, "b.mp3", "Second"), Tagged(dir, "a.mp3", "First"), dir.File("missing.mp3")});
    EXPECT_EQ(r.Status, 1);  // the missing file is reported and left out
    EXPECT_NE(r.Err.find("missing.mp3"), std::string::npos) << r.Err;
    const kt::XlsxSheet s = kt::ReadXlsx(out);
    EXPECT_EQ(s.Cell("C2").Value, "Second");
    EXPECT_EQ(s.Cell("C3").Value, "First");
    EXPECT_EQ(s.Cell("D3").Value, "Someone");
    // Songs start in row 2, so the missing third file would have taken row 4.
    EXPECT_EQ(s.Cell("C4").Kind, "-");
    // Nothing but the planner is left in the folder: the temporary file was renamed.
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.mp3", "tape.xlsx"}));
}

TEST(CliTape, WrongCommandLines)
{
    kt::TempDir dir;
    const std::string song = Tagged(dir, "a.mp3", "A");
    std::vector<std::string> many = {"tape", dir.File("tape.xlsx")};
    // 25 entries are one too many; the same song counts each time it is given.
    for (int i = 0; i < 25; ++i)
        many.push_back(song);
    const struct {
        std::vector<std::string> Args;
        const char *Message;
    } cases[] = {
        {{"tape"}, "no OUT.xlsx given"},
        {{"tape", dir.File("tape.xlsx")}, "no FILE given"},
        {many, "It's possible organize only 24 sound any time"},
    };
    for (const auto &c : cases) {
        const kt::RunResult r = Cli(c.Args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("tape.xlsx")));
    // With 24 entries left the run passes, and rows 2 to 25 put the last one in C25.
    many.pop_back();
    EXPECT_EQ(Cli(many).Status, 0);
    EXPECT_EQ(kt::ReadXlsx(dir.File("tape.xlsx")).Cell("C25").Value, "A");
}

TEST(CliTape, AFolderThatCannotBeWrittenLeavesNothing)
{
    kt::TempDir dir;
    const kt::RunResult r = Cli({"tape", dir.File("no/such/folder/tape.xlsx"), Tagged(dir, "a.mp3", "A")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("left as it was"), std::string::npos) << r.Err;
}

}  // namespace
