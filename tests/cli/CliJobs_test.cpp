// kelvane-cli --jobs: the same output, errors and status on one thread and on many.

#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

}  // namespace

TEST(CliJobs, ManyThreadsPrintWhatOneDoes)
{
    kt::TempDir dir;
    std::vector<std::string> files;
    const kt::Bytes audio = kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
    // With far more files than the eight threads, output printed in the order in which files are
    // finished would soon differ from that of one thread.
    for (int i = 0; i < 120; ++i) {
        files.push_back(dir.File("f" + std::to_string(i) + ".mp3"));
        kt::Bytes data = audio;
        // The remainder gives only seven artists: files 0, 7 and 14 all get "A0". The sort by
        // artist and title thus meets many equal artists and has to decide by the title.
        const kt::Bytes tag = kt::TagBlock("T" + std::to_string(i), "A" + std::to_string(i % 7), "", "", "", 1, 255);
        data.insert(data.end(), tag.begin(), tag.end());
        kt::WriteBytes(files.back(), data);
        // Among them: missing and invalid files, a folder, a FIFO and an empty name.
        if (i == 10)
            files.push_back(dir.File("missing.mp3"));
        if (i == 20) {
            files.push_back(dir.File("junk.mp3"));
            kt::WriteText(files.back(), "no audio here at all");
        }
        if (i == 30)
            files.push_back(dir.Path());
        if (i == 40) {
            // A FIFO without a writer would block a plain open for reading, so a worker that does
            // not check the kind of file first would hang here.
            files.push_back(dir.File("fifo.mp3"));
            ASSERT_EQ(mkfifo(files.back().c_str(), 0644), 0);
        }
        if (i == 50)
            files.push_back("");
    }
    // The same 125 names once more as playlist lines. The empty name becomes an empty line.
    std::string playlist;
    for (const std::string &f : files)
        playlist += f + "\r\n";
    kt::WriteText(dir.File("all.m3u"), playlist);

    auto with = [&](std::vector<std::string> Head, bool Files) {
        if (Files)
            Head.insert(Head.end(), files.begin(), files.end());
        return Head;
    };
    const std::vector<std::vector<std::string>> commands = {
        with({"info", "--json"}, true),
        with({"info"}, true),
        with({"format", "%A% - %T% %DF%"}, true),
        with({"sort", "%A%%T%"}, true),
        with({"playlist", "show", dir.File("all.m3u")}, false),
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        std::vector<std::string> one = command, many = command;
        // The option is put right after the first word here, with its value as a separate
        // argument, and as "--jobs=8" at the very end below. Both spellings and both places are
        // covered, even between "playlist" and "show".
        one.insert(one.begin() + 1, {"--jobs", "1"});
        many.push_back("--jobs=8");
        const kt::RunResult a = Cli(one), b = Cli(many);
        // Without this, two runs that print nothing would count as equal.
        EXPECT_FALSE(a.Out.empty());
        EXPECT_EQ(b.Out, a.Out);
        // The messages must come in the same order too, although the bad files may be handled by
        // different threads.
        EXPECT_EQ(b.Err, a.Err);
        EXPECT_EQ(b.Status, a.Status);
    }
}

TEST(CliJobs, AJobCountOutsideOneTo256IsAUsageError)
{
    kt::TempDir dir;
    kt::WriteBytes(dir.File("a.mp3"), kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")));
    // 0 and 257 lie just outside the range, the others are no number, empty or negative. Together
    // with the 256 accepted below they fix the upper limit exactly.
    for (const char *jobs : {"0", "257", "x", "", "-1"}) {
        SCOPED_TRACE(jobs);
        const kt::RunResult r = Cli({"info", "--jobs", jobs, dir.File("a.mp3")});
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find("info: option '--jobs' needs a number from 1 to 256"), std::string::npos) << r.Err;
        // The count is refused before work starts, so not even the valid file is printed.
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_EQ(Cli({"info", "--jobs", "256", dir.File("a.mp3")}).Status, 0);
}
