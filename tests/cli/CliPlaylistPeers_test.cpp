// The playlists kelvane-cli writes, read back by programs that did not write them: mpv for
// M3U, M3U8 and PLS, a reader of XSPF's format for XSPF.

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Saves playlists of four awkwardly named files and checks that other programs find the same files
// in them. The fixture's SetUp makes the files, Save writes a playlist of them into the lists
// folder, and a reader function returns the paths another program took from it. Both sides pass
// through Canonical before they are compared, because a playlist may name a file relatively or
// absolutely.
kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// Looks in two fixed folders and not along PATH. An empty result means the program is absent, and
// the mpv test then skips itself.
std::string Found(const char *Program)
{
    for (const char *dir : {"/usr/bin", "/usr/local/bin"})
        if (fs::exists(std::string(dir) + "/" + Program))
            return std::string(dir) + "/" + Program;
    return {};
}

// The files a reader's lines name, each made canonical.
std::set<std::string> Canonical(const std::vector<std::string> &Lines)
{
    // The set drops order and duplicates, so callers compare the number of entries separately.
    // weakly_canonical accepts a path that does not exist, so a wrong entry shows up as a
    // difference and not as an exception.
    std::set<std::string> out;
    for (const std::string &l : Lines)
        out.insert(fs::weakly_canonical(l).string());
    return out;
}

// What mpv plays of a playlist: its "Playing: PATH" lines.
std::vector<std::string> PlayedByMpv(const std::string &Mpv, const std::string &Playlist)
{
    // The null outputs need neither sound card nor display, and each file ends after a hundredth
    // of a second. Only the player's own messages are let through.
    const kt::RunResult r = kt::RunProgram({Mpv, "--no-config", "--ao=null", "--vo=null", "--end=0.01",
                                            "--msg-level=all=no,cplayer=info", "--playlist=" + Playlist});
    std::vector<std::string> played;
    std::istringstream lines(r.Out + r.Err);
    const std::string mark = "Playing: ";
    // Searching backwards from position 0 can match only at the start of a line, so the mark
    // inside a file name does not count.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(mark, 0) == 0)
            played.push_back(line.substr(mark.size()));
    return played;
}

std::vector<std::string> ReadByXspfReader(const std::string &Playlist)
{
    const kt::RunResult r = kt::RunProgram({"/usr/bin/python3", KELVANE_XSPF_READER, Playlist});
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::vector<std::string> out;
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);)
        out.push_back(line);
    return out;
}

class CliPlaylistPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names a playlist line must carry whole: blanks, accents, "#" and "%" (a line that
        // starts with "#" is a comment), a folder above the playlist's, one below it.
        fs::create_directories(m_Dir.File("Café Noël"));
        // Also creates lists itself, where Save puts the playlists.
        fs::create_directories(m_Dir.File("lists/deeper"));
        for (const std::string name :
             {"Café Noël/01 #1 100%.mp3", "lists/#2 hash first.mp3", "lists/deeper/three.mp3", "top level.mp3"}) {
            fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), m_Dir.File(name));
            m_Files.push_back(m_Dir.File(name));
        }
    }
    // The options go before the target and the files after it. The extension in the name is all
    // that tells the program which format to write.
    std::string Save(const std::string &Name, const std::vector<std::string> &Options)
    {
        std::vector<std::string> args = {"playlist", "save"};
        args.insert(args.end(), Options.begin(), Options.end());
        args.push_back(m_Dir.File("lists/" + Name));
        args.insert(args.end(), m_Files.begin(), m_Files.end());
        const kt::RunResult r = Cli(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        return m_Dir.File("lists/" + Name);
    }
    kt::TempDir m_Dir;
    std::vector<std::string> m_Files;
};

TEST_F(CliPlaylistPeers, MpvPlaysEveryEntryOfTheM3uAndPlsItWrites)
{
    const std::string mpv = Found("mpv");
    if (mpv.empty())
        GTEST_SKIP() << "mpv is not installed (scripts/install-deps.sh installs it)";
    struct Case {
        const char *Name;
        std::vector<std::string> Options;
    };
    const std::vector<Case> cases = {
        {"extended.m3u", {}},
        {"utf8.m3u8", {}},
        {"plain.m3u", {"--plain"}},
        {"list.pls", {}},
        {"full.m3u", {"--paths", "absolute"}},
        {"below.m3u8", {"--paths", "below"}},
    };
    // The files stay the same for all the cases, so the expected set is built once.
    const std::set<std::string> want = Canonical(m_Files);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string list = Save(c.Name, c.Options);
        const std::vector<std::string> played = PlayedByMpv(mpv, list);
        // The count catches an entry played twice, which the set would hide; the set catches a
        // wrong path, which the count would miss.
        EXPECT_EQ(played.size(), m_Files.size());
        EXPECT_EQ(Canonical(played), want);
    }
}

TEST_F(CliPlaylistPeers, AnXspfReaderFindsEveryEntryOfTheXspfItWrites)
{
    for (const std::vector<std::string> &options :
         {std::vector<std::string>{}, {"--paths", "absolute"}, {"--paths", "below"}}) {
        // The second option is the value of --paths; without options the label names the default.
        SCOPED_TRACE(options.empty() ? "relative" : options[1]);
        // The name is the same each round, so a later playlist replaces the one before it.
        const std::string list = Save("list.xspf", options);
        const std::vector<std::string> read = ReadByXspfReader(list);
        EXPECT_EQ(read.size(), m_Files.size());
        EXPECT_EQ(Canonical(read), Canonical(m_Files));
    }
}

}  // namespace
