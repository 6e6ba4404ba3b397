#include "platform/FileSystem.h"

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string &Folder)
{
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(Folder))
        names.insert(e.path().filename().string());
    return names;
}

void WriteThrough(const std::string &Target, const std::string &Text)
{
    TSafeFileWriter out(Target);
    out.Write(Text);
    out.Commit();
}

// A settings file or playlist kept as a link into another folder: the write replaces
// the file at the link's end, and the link stays as it was.
TEST(TSafeFileWriter, ALinkedTargetHasTheFileAtTheLinksEndReplaced)
{
    struct Case {
        const char *Name;
        std::string LinkText;  // what the link "list" holds, "{D}" for the dotfiles folder
        std::string End;       // the file at the end, in the dotfiles folder
        bool EndExists;
        std::string Hop;  // a link between them ("" for none)
    } const cases[] = {
        {"absolute link", "{D}/real.m3u", "real.m3u", true, ""},
        {"relative link", "../dots/real.m3u", "real.m3u", true, ""},
        {"chain of links", "{D}/hop", "real.m3u", true, "sub/real.m3u"},
        {"link to no file yet", "{D}/new.m3u", "new.m3u", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        kt::TempDir dir;
        const std::string home = dir.File("home"), dots = dir.File("dots");
        fs::create_directories(home);
        fs::create_directories(dots + "/sub");
        std::string end = dots + "/" + c.End;
        if (!c.Hop.empty()) {
            fs::create_symlink(c.Hop, dots + "/hop");
            end = dots + "/" + c.Hop;
        }
        if (c.EndExists) {
            kt::WriteText(end, "old");
            ASSERT_EQ(chmod(end.c_str(), 0640), 0);
        }
        std::string linkText = c.LinkText;
        if (linkText.starts_with("{D}"))
            linkText.replace(0, 3, dots);
        const std::string list = home + "/list";
        fs::create_symlink(linkText, list);

        WriteThrough(list, "new entries");

        EXPECT_TRUE(fs::is_symlink(list));
        EXPECT_EQ(fs::read_symlink(list).string(), linkText);
        if (!c.Hop.empty()) {
            EXPECT_TRUE(fs::is_symlink(dots + "/hop"));
        }
        EXPECT_EQ(kt::ReadText(end), "new entries");
        if (c.EndExists) {
            EXPECT_EQ(fs::status(end).permissions() & fs::perms::mask,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        // No temporary file is left in any of the folders.
        EXPECT_EQ(Names(home), std::set<std::string>{"list"});
        for (const std::string &folder : {dots, dots + "/sub"})
            for (const std::string &name : Names(folder))
                EXPECT_NE(name[0], '.') << folder << "/" << name;
    }
}

// A pipe or a device would be swapped for a plain file; a folder cannot be.
TEST(TSafeFileWriter, RefusesATargetThatIsNoRegularFileAndLeavesItAsItWas)
{
    kt::TempDir dir;
    const std::string fifo = dir.File("pipe.m3u");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string linkToFifo = dir.File("link.m3u");
    fs::create_symlink(fifo, linkToFifo);
    const std::string folder = dir.File("folder.m3u");
    fs::create_directory(folder);
    const std::string loop = dir.File("loop.m3u");
    fs::create_symlink(loop, loop);

    struct Case {
        std::string Target;
        std::string Message;
    } const cases[] = {
        {fifo, "Unable to write " + fifo + ": not a regular file"},
        {linkToFifo, "Unable to write " + linkToFifo + ": not a regular file"},
        {folder, "Unable to write " + folder + ": " + SysErrorMessage(EISDIR)},
        {loop, "Unable to write " + loop + ": " + SysErrorMessage(ELOOP)},
    };
    const std::set<std::string> before = Names(dir.Path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Target);
        try {
            WriteThrough(c.Target, "x");
            ADD_FAILURE() << "no error";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.what(), c.Message);
            EXPECT_NE(e.ErrorCode, 0);
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(linkToFifo));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Names(dir.Path()), before);
}

}  // namespace

// Names that are already full paths come back as they are; the others are joined to the
// base and their "." and ".." parts and doubled separators resolved as text.
TEST(ExpandFileName, ResolvesRelativeNamesAndDotPartsAsText)
{
    const struct {
        const char *Name, *Base, *Want;
    } cases[] = {
        {"/music/a b/c.mp3", "/lists", "/music/a b/c.mp3"},
        {"/music/", "", "/music/"},
        {"/", "", "/"},
        {"c.mp3", "/lists", "/lists/c.mp3"},
        {"c.mp3", "/lists/", "/lists/c.mp3"},
        {"../Music/c.mp3", "/r/Lists", "/r/Music/c.mp3"},
        {"./a/../b/", "/r", "/r/b/"},
        {"/a//b/./c/..", "", "/a/b"},
        {"//", "", "/"},
        {"/..", "", "/"},
        {"/a/.hidden/..x", "", "/a/.hidden/..x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandFileName(c.Name, c.Base), c.Want) << c.Name << " in " << c.Base;
    EXPECT_EQ(ExpandFileName("x.mp3"), GetCurrentDir() + "/x.mp3");
}

// The XDG base directories are absolute paths or ignored; the home's folders stand in.
TEST(XdgBaseFolder, TakesAnAbsoluteValueAndIgnoresARelativeOne)
{
    struct TCase {
        const char *Variable, *Value, *Home, *Fallback, *Want;
    } const cases[] = {
        {"XDG_STATE_HOME", "/srv/state", "/home/ann", ".local/state", "/srv/state"},
        {"XDG_STATE_HOME", "/srv/state//", "/home/ann", ".local/state", "/srv/state"},
        {"XDG_STATE_HOME", "state", "/home/ann", ".local/state", "/home/ann/.local/state"},
        {"XDG_CONFIG_HOME", "./cfg", "/home/ann/", ".config", "/home/ann/.config"},
        {"XDG_CACHE_HOME", "", "/home/ann", ".cache", "/home/ann/.cache"},
        {"XDG_CACHE_HOME", nullptr, "/home/ann", ".cache", "/home/ann/.cache"},
        {"XDG_CACHE_HOME", "~/cache", "/home/ann", ".cache", "/home/ann/.cache"},
    };
    for (const TCase &c : cases) {
        kt::ScopedEnv value(c.Variable, c.Value);
        kt::ScopedEnv home("HOME", c.Home);
        EXPECT_EQ(XdgBaseFolder(c.Variable, c.Fallback), c.Want)
            << c.Variable << "=" << (c.Value ? c.Value : "(unset)");
    }
    // Without HOME the password database names the home.
    kt::ScopedEnv value("XDG_CONFIG_HOME", "relative");
    kt::ScopedEnv home("HOME", nullptr);
    const std::string folder = XdgBaseFolder("XDG_CONFIG_HOME", ".config");
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.substr(folder.size() - 8), "/.config");
}
