/*
 * Exercises the list of audio files on temporary folders: playlists saved and loaded, entries
 * refreshed, pump calls counted, items edited by index and sorted. Many entries name files that
 * don't exist, so there is no audio to read for them. Tests compare item pointers where it matters
 * which entry is which, and names or artists where the content matters. Byte-order sorting is held
 * against a quicksort written out here, because the order of equal keys is part of the result.
 * Worker count, text order, pump hook and current folder outlive a single list, so whatever
 * changes them sets them back.
 */
#include "model/MPEGAudio.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/text/Collation.h"
#include "model/WorkerPool.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/MessagePump.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Two MPEG-1 layer III frames at 128 kbit/s, 44100 Hz: the smallest file that is valid.
kt::Bytes ValidAudio()
{
    return kt::Frames(kt::HeaderWord({}), 417, 2, 0xAA);
}

void MakeValid(const std::string &Path)
{
    fs::create_directories(fs::path(Path).parent_path());
    kt::WriteBytes(Path, ValidAudio());
}

// Bytes with no frame sync anywhere.
void MakeInvalid(const std::string &Path)
{
    kt::WriteBytes(Path, kt::Bytes(1000, 0xAA));
}

std::vector<std::string> FileNames(const TMPEGAudioList &List)
{
    std::vector<std::string> names;
    for (int i = 0; i < List.Count(); ++i)
        names.push_back(List.GetItem(i)->GetFileName());
    return names;
}

// The pointers identify the entries themselves, so two entries with equal names or keys can still
// be told apart. They are for comparing while the list holds the items; nothing here frees them.
std::vector<TMPEGAudio *> Items(const TMPEGAudioList &List)
{
    std::vector<TMPEGAudio *> items;
    for (int i = 0; i < List.Count(); ++i)
        items.push_back(List.GetItem(i));
    return items;
}

// Returns bare names without going into subfolders. Being a set, it doesn't depend on the order in
// which the folder is read, and comparing it before and after a save shows any leftover file.
std::set<std::string> Listing(const std::string &Folder)
{
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(Folder))
        names.insert(e.path().filename().string());
    return names;
}

// Changes the current folder for one scope. The folder belongs to the whole process, so the old
// one has to come back even when an ASSERT leaves the test early; the destructor sees to that.
class CurrentDirGuard {
public:
    // The initialiser saves the old folder before the body changes it.
    explicit CurrentDirGuard(const std::string &Dir) : m_Old(fs::current_path()) { fs::current_path(Dir); }
    ~CurrentDirGuard() { fs::current_path(m_Old); }

private:
    fs::path m_Old;
};

// Pump points: each call records the list's count at that moment.
const TMPEGAudioList *g_PumpList = nullptr;
// Stays filled after the recorder is gone, so tests can read it once the recorder's scope has
// ended. The next recorder clears it.
std::vector<int> g_PumpCounts;

// The hook gets no arguments, so the list comes from g_PumpList. A call without a list is recorded
// as -1, which no real count can equal.
void RecordPump()
{
    g_PumpCounts.push_back(g_PumpList ? g_PumpList->Count() : -1);
}

// Installs the pump hook for one scope. The hook and both globals are shared, so there may be only
// one recorder at a time, and the list must outlive it.
class PumpRecorder {
public:
    explicit PumpRecorder(const TMPEGAudioList &List)
    {
        // The list and the emptied counts are in place before the hook is set, so the first call
        // already finds them. The destructor goes the other way and removes the hook first.
        g_PumpList = &List;
        g_PumpCounts.clear();
        SetPumpMessagesHook(RecordPump);
    }
    ~PumpRecorder()
    {
        SetPumpMessagesHook(nullptr);
        g_PumpList = nullptr;
    }
};

// The plain list of one path per line, relative only below the playlist's folder, valid
// files only.
const TPlaylistOptions PlainRule{TPlaylistPaths::BelowFolder, true, false};

}  // namespace

// ---------------------------------------------------------------------------------------
// Saving and loading

TEST(MPGListPlaylist, SavesPathsBelowThePlaylistFolderRelativeAndLoadsThemBackFromElsewhere)
{
    kt::TempDir t;
    const std::string root = t.Path();
    const std::string lists = root + "/Lists";
    fs::create_directories(lists);
    fs::create_directories(root + "/Other");
    MakeValid(lists + "/Rock/x.mp3");
    MakeValid(lists + "/y.mp3");
    MakeValid(lists + "/Rock/Live/l.mp3");
    MakeValid(root + "/ListsX/w.mp3");  // shares the folder's name as a prefix, lies outside
    MakeValid(root + "/lists/v.mp3");   // another folder: names are case-sensitive here
    MakeValid(root + "/Other/z.mp3");
    MakeInvalid(lists + "/bad.mp3");
    // An older playlist stands in the way, so the save has to replace its content and not just
    // create a file.
    kt::WriteText(lists + "/a.m3u", "old playlist\r\n");

    TMPEGAudioList list;
    for (const char *name : {"/Lists/Rock/x.mp3", "/Lists/missing.mp3", "/Lists/y.mp3", "/Lists/bad.mp3",
                             "/ListsX/w.mp3", "/lists/v.mp3", "/Other/z.mp3", "/Lists/Rock/Live/l.mp3"})
        list.AddFile(root + name);
    ASSERT_EQ(list.Count(), 8);

    // Six of the eight entries are written, in list order: missing.mp3 and bad.mp3 are left out
    // because PlainRule takes valid files only. Those below Lists lose the folder, the other three
    // keep their full path.
    ASSERT_EQ(list.SaveToFile(lists + "/a.m3u", PlainRule), 0);
    const std::string expected = "Rock/x.mp3\r\n"
                                 "y.mp3\r\n" +
                                 root + "/ListsX/w.mp3\r\n" + root + "/lists/v.mp3\r\n" + root +
                                 "/Other/z.mp3\r\n"
                                 "Rock/Live/l.mp3\r\n";
    EXPECT_EQ(kt::ReadText(lists + "/a.m3u"), expected);
    // No temporary file is left next to the playlist.
    EXPECT_EQ(Listing(lists), (std::set<std::string>{"Rock", "y.mp3", "bad.mp3", "a.m3u"}));

    {
        // A relative playlist name is taken against the current folder.
        CurrentDirGuard cwd(lists);
        ASSERT_EQ(list.SaveToFile("b.m3u", PlainRule), 0);
    }
    EXPECT_EQ(kt::ReadText(lists + "/b.m3u"), expected);

    // Relative lines resolve against the playlist's folder, not the current one.
    TMPEGAudioList loaded;
    {
        // From Other, a line such as "y.mp3" would name a file that isn't there if it were
        // resolved against the current folder. The playlist's own name is relative here as well,
        // and the entries must still come back with full paths free of "..".
        CurrentDirGuard cwd(root + "/Other");
        loaded.LoadFromFile("../Lists/a.m3u");
    }
    EXPECT_EQ(FileNames(loaded),
              (std::vector<std::string>{lists + "/Rock/x.mp3", lists + "/y.mp3", root + "/ListsX/w.mp3",
                                        root + "/lists/v.mp3", root + "/Other/z.mp3", lists + "/Rock/Live/l.mp3"}));
    for (int i = 0; i < loaded.Count(); ++i)
        EXPECT_TRUE(loaded.GetItem(i)->IsValid()) << loaded.GetItem(i)->GetFileName();
}

TEST(MPGListPlaylist, NamesWithLineBreaksOrLikeAUrlAreSavedAsUrlsAndReadBackAsTheyWere)
{
    kt::TempDir t;
    const std::string dir = t.File("L");
    // "file:/y.mp3" below the playlist's folder would read back as the file /y.mp3.
    const std::vector<std::string> names = {
        dir + "/two\nlines.mp3", dir + "/cr\r.mp3",   dir + "/Sub\r\n/x.mp3",
        dir + "/file:/y.mp3",    t.File("out\n.mp3"), dir + "/plain.mp3",
    };
    TMPEGAudioList list;
    for (const std::string &name : names) {
        MakeValid(name);
        list.AddFile(name);
    }
    ASSERT_EQ(list.SaveToFile(dir + "/p.m3u", PlainRule), 0);
    std::string expected;
    // Stops before the last name, plain.mp3, the only one expected as an ordinary relative line.
    // The others would break a line in two or be read as a URL, so they are expected as file URLs
    // even below the playlist's folder.
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        expected += FileUrl(names[i]) + "\r\n";
    EXPECT_EQ(kt::ReadText(dir + "/p.m3u"), expected + "plain.mp3\r\n");

    TMPEGAudioList loaded;
    loaded.LoadFromFile(dir + "/p.m3u");
    EXPECT_EQ(FileNames(loaded), names);
    // The line break is byte 0x0A and becomes "%0A". The three slashes are the two before an empty
    // host name and the one that starts the path.
    EXPECT_EQ(PlaylistLine("/a/b\n.mp3", ""), "file:///a/b%0A.mp3");
    EXPECT_EQ(PlaylistLine("/a/b.mp3", ""), "/a/b.mp3");
}

TEST(MPGListPlaylist, EmptyListSavesNothing)
{
    kt::TempDir t;
    const std::string old = t.File("old.m3u");
    kt::WriteText(old, "keep me\r\n");
    TMPEGAudioList list;
    // An empty list gives -1 and leaves the target alone, both where a playlist exists and,
    // further down, where none does.
    EXPECT_EQ(list.SaveToFile(old), -1);
    EXPECT_EQ(kt::ReadText(old), "keep me\r\n");
    EXPECT_EQ(list.SaveToFile(t.File("new.m3u")), -1);
    EXPECT_FALSE(fs::exists(t.File("new.m3u")));
}

TEST(MPGListPlaylist, ListOfInvalidFilesOnlyWritesAnEmptyPlaylist)
{
    kt::TempDir t;
    MakeInvalid(t.File("bad.mp3"));
    kt::WriteText(t.File("p.m3u"), "old\r\n");
    TMPEGAudioList list;
    list.AddFile(t.File("bad.mp3"));
    list.AddFile(t.File("missing.mp3"));
    // Unlike an empty list, a list whose entries are all filtered out counts as saved: the result
    // is 0 and the old content is gone.
    EXPECT_EQ(list.SaveToFile(t.File("p.m3u"), PlainRule), 0);
    EXPECT_EQ(kt::ReadText(t.File("p.m3u")), "");
}

TEST(MPGListPlaylist, FailedSaveReturnsMinusOneAndLeavesWhatWasThere)
{
    kt::TempDir t;
    const std::string folder = t.File("Lists");
    fs::create_directories(folder);
    TMPEGAudioList list;
    // Long names so that the playlist outgrows the size limit below.
    for (int i = 0; i < 3; ++i) {
        const std::string name = t.File("Other/a-rather-long-file-name-for-the-playlist-" + std::to_string(i) + ".mp3");
        MakeValid(name);
        list.AddFile(name);
    }

    {
        SCOPED_TRACE("folder missing");
        // The save must not create the missing folder on its way to failing.
        EXPECT_EQ(list.SaveToFile(t.File("Nowhere/p.m3u")), -1);
        EXPECT_FALSE(fs::exists(t.File("Nowhere")));
    }
    {
        SCOPED_TRACE("target is a folder");
        const std::string target = folder + "/dir.m3u";
        fs::create_directories(target);
        // The file inside shows that the folder wasn't emptied or replaced by a new one of the
        // same name.
        kt::WriteText(target + "/inside.txt", "x");
        const auto before = Listing(folder);
        EXPECT_EQ(list.SaveToFile(target), -1);
        EXPECT_TRUE(fs::is_directory(target));
        EXPECT_EQ(kt::ReadText(target + "/inside.txt"), "x");
        EXPECT_EQ(Listing(folder), before);
    }
    {
        SCOPED_TRACE("write fails half-way");
        const std::string target = folder + "/p.m3u";
        const std::string old = "old entry one\r\nold entry two\r\n";
        kt::WriteText(target, old);
        const auto before = Listing(folder);
        int result = 0;
        {
            // Each of the three names is 46 characters long without its folder, so the lines
            // together pass 64 bytes and the write breaks off. The limit has its own scope, so
            // that it is lifted before the checks.
            kt::FileSizeLimit limit(64);
            result = list.SaveToFile(target);
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(kt::ReadText(target), old);
        EXPECT_EQ(Listing(folder), before);
    }
}

TEST(MPGListPlaylist, ReadingAppendsAndAnUnreadablePlaylistRaisesWithTheListUnchanged)
{
    kt::TempDir t;
    MakeValid(t.File("a.mp3"));
    kt::WriteText(t.File("p.m3u"), "a.mp3\r\n");
    TMPEGAudioList list;
    list.AddFile(t.File("a.mp3"));
    // The playlist names a file that is already in the list. It is added a second time: loading
    // neither clears the list nor drops duplicates.
    list.LoadFromFile(t.File("p.m3u"));
    EXPECT_EQ(list.Count(), 2);

    EXPECT_THROW(list.LoadFromFile(t.File("missing.m3u")), EFOpenError);
    EXPECT_EQ(list.Count(), 2);
    fs::create_directories(t.File("folder.m3u"));
    // Only the base class is asked for, so the test accepts a folder failing with another kind of
    // error than a missing file.
    EXPECT_THROW(list.LoadFromFile(t.File("folder.m3u")), Exception);
    EXPECT_EQ(list.Count(), 2);
}

namespace {

// One playlist text with the entries it should give, in order. Duplicates are listed as often as
// they occur.
struct ReadCase {
    const char *Name;
    std::string Content;               // "{DIR}" stands for the playlist's folder, "{URLDIR}" for it percent-encoded
    std::vector<std::string> Entries;  // names in the playlist's folder
};

std::string PercentEncode(const std::string &Path)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: a negative char is not allowed for isalnum and would give a
    // negative index into hex. Byte 0xC3, for example, gives 12 and 3, and so "%C3".
    for (unsigned char c : Path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Substitute(std::string Text, const std::string &Key, const std::string &Value)
{
    // Each search starts again at the beginning, so Value must not contain Key and Key must not be
    // empty, or the loop never ends.
    for (std::size_t at; (at = Text.find(Key)) != std::string::npos;)
        Text.replace(at, Key.size(), Value);
    return Text;
}

}  // namespace

TEST(MPGListPlaylist, ReadsLinesOfAnyEndingAndSkipsDirectivesAndEmptyLines)
{
    const std::string bom = "\xEF\xBB\xBF";
    // What a "#" line means depends on the disk: "#1 hit.mp3" is an entry because that file is
    // created below, while "#EXTINF:1,y" names no file and is skipped. The mixed case also shows
    // that a repeated name stays a second entry and a missing file is kept.
    const std::vector<ReadCase> cases = {
        {"CR LF", "a.mp3\r\nb.mp3\r\n", {"a.mp3", "b.mp3"}},
        {"LF", "a.mp3\nb.mp3\n", {"a.mp3", "b.mp3"}},
        {"CR", "a.mp3\rb.mp3\r", {"a.mp3", "b.mp3"}},
        {"last line without ending", "a.mp3\r\nb.mp3", {"a.mp3", "b.mp3"}},
        {"mixed endings", "a.mp3\rb.mp3\nmissing.mp3\r\nb.mp3", {"a.mp3", "b.mp3", "missing.mp3", "b.mp3"}},
        {"empty lines", "\r\n\r\na.mp3\r\n\r\n\n\rb.mp3\n\n", {"a.mp3", "b.mp3"}},
        {"M3U directives",
         "#EXTM3U\r\n#EXTINF:123,Someone - Something\r\na.mp3\r\n#EXTINF:-1,b\r\nb.mp3\r\n",
         {"a.mp3", "b.mp3"}},
        {"a '#' line naming a file", "#1 hit.mp3\r\n#EXTINF:1,y\r\n", {"#1 hit.mp3"}},
        {"byte-order mark", bom + "a.mp3\r\nb.mp3\r\n", {"a.mp3", "b.mp3"}},
        {"byte-order mark before a directive", bom + "#EXTM3U\n#EXTINF:5,z\na.mp3\n", {"a.mp3"}},
        {"file URLs",
         "file://{URLDIR}/x%20y%20%C3%A9.mp3\r\nfile://localhost{URLDIR}/b.mp3\r\n",
         {"x y \xC3\xA9.mp3", "b.mp3"}},
        {"full path and dot-dot", "{DIR}/a.mp3\n../L/b.mp3\n./a.mp3\n", {"a.mp3", "b.mp3", "a.mp3"}},
        {"missing file stays an entry", "missing.mp3\r\n", {"missing.mp3"}},
    };

    kt::TempDir t;
    const std::string dir = t.File("L");
    for (const char *name : {"a.mp3", "b.mp3", "#1 hit.mp3", "x y \xC3\xA9.mp3"})
        MakeValid(dir + "/" + name);
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The order of the two replacements doesn't matter, as "{DIR}" with its opening brace does
        // not occur inside "{URLDIR}".
        std::string content = Substitute(c.Content, "{URLDIR}", PercentEncode(dir));
        content = Substitute(content, "{DIR}", dir);
        kt::WriteText(dir + "/p.m3u", content);
        TMPEGAudioList list;
        list.LoadFromFile(dir + "/p.m3u");
        std::vector<std::string> expected;
        for (const std::string &e : c.Entries)
            expected.push_back(dir + "/" + e);
        EXPECT_EQ(FileNames(list), expected);
        // Bounded by both sizes, because a failed comparison above lets the test go on and GetItem
        // raises an error past the end.
        for (std::size_t i = 0; i < c.Entries.size() && static_cast<int>(i) < list.Count(); ++i) {
            const TMPEGAudio *item = list.GetItem(static_cast<int>(i));
            // A missing file has no tags to show, so its title carries the note with the bare file
            // name instead.
            if (c.Entries[i] == "missing.mp3")
                EXPECT_EQ(item->Info.Title(), "[not found: missing.mp3]");
            else
                EXPECT_TRUE(item->IsValid()) << item->GetFileName();
        }
    }
}

TEST(MPGListRefresh, AnEntryComesBackUnderItsNameUnlessItIsInvalidAndNotKept)
{
    kt::TempDir t;
    const std::string valid = t.File("a.mp3"), invalid = t.File("bad.mp3"), hash = t.File("#1.mp3");
    MakeValid(valid);
    MakeInvalid(invalid);
    MakeValid(hash);
    // The same invalid file is asked for with both values of KeepInvalid, so only that flag can
    // account for the different answers.
    struct Case {
        std::string Name;
        bool KeepInvalid;
        std::string Want;
    } cases[] = {
        {valid, false, valid},
        {invalid, true, invalid},
        {invalid, false, ""},
        {hash, false, hash},  // a "#" name that is a file is no directive
        {t.File("gone.mp3"), true, t.File("gone.mp3")},
    };
    for (const auto &c : cases) {
        TMPEGAudio item;
        item.SetFileName(c.Name);
        EXPECT_EQ(RefreshName(item, c.KeepInvalid), c.Want) << c.Name << " " << c.KeepInvalid;
    }
}

// ---------------------------------------------------------------------------------------
// Pump points

TEST(MPGListPump, LoadingPumpsAfterEveryThirtiethLine)
{
    struct Case {
        int Lines;
        std::vector<int> CountsAtPump;  // list count at each pump: after lines 0, 30, 60 …
    };
    // Pumps come after the lines with index 0, 30 and 60, when 1, 31 and 61 entries are in the
    // list. With 30 lines the last index is 29, which gives one pump; with 90 it is 89, so there
    // is no fourth.
    const Case cases[] = {{1, {1}}, {30, {1}}, {31, {1, 31}}, {61, {1, 31, 61}}, {90, {1, 31, 61}}};
    kt::TempDir t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Lines);
        // Missing files: their analysis reads nothing and so pumps nothing of its own.
        std::string content;
        for (int i = 0; i < c.Lines; ++i)
            content += "missing" + std::to_string(i) + ".mp3\r\n";
        kt::WriteText(t.File("p.m3u"), content);
        // On one thread each line joins the list before the next pump (with workers the
        // entries join as they are ready).
        SetWorkerCount(1);
        TMPEGAudioList list;
        {
            // The recorder covers the load alone. It is gone before the worker count is set back
            // and the counts are compared.
            PumpRecorder rec(list);
            list.LoadFromFile(t.File("p.m3u"));
        }
        // Ends the one-thread setting, which would otherwise carry over into the next case and
        // later tests.
        SetWorkerCount(0);
        EXPECT_EQ(list.Count(), c.Lines);
        EXPECT_EQ(g_PumpCounts, c.CountsAtPump);
    }
}

TEST(MPGListPump, SavingPumpsAtEveryTenthEntryValidOrNot)
{
    struct Case {
        int Entries;
        int Pumps;
    };
    // Pumps fall on the entries with index 0, 10, 20 and so on: 10 entries end at index 9 and give
    // one, 11 reach index 10 and give two, 21 give three.
    const Case cases[] = {{1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}};
    kt::TempDir t;
    MakeValid(t.File("a.mp3"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Entries);
        TMPEGAudioList list;
        list.AddFile(t.File("a.mp3"));
        // Only the first entry is valid. The missing ones never reach the playlist, yet they have
        // to count towards the pumps.
        for (int i = 1; i < c.Entries; ++i)
            list.AddFile(t.File("missing" + std::to_string(i) + ".mp3"));
        {
            PumpRecorder rec(list);
            EXPECT_EQ(list.SaveToFile(t.File("p.m3u"), PlainRule), 0);
        }
        EXPECT_EQ(static_cast<int>(g_PumpCounts.size()), c.Pumps);
        EXPECT_EQ(kt::ReadText(t.File("p.m3u")), "a.mp3\r\n");
    }
}

// ---------------------------------------------------------------------------------------
// Items: add, get, delete, move

class MPGListItems : public ::testing::Test {
protected:
    // The three files are never created, as a list takes names of missing files too. AddFile
    // returns the index of the new entry, here 0, 1 and 2, and m_Before keeps the starting order
    // for the tests to compare with.
    void SetUp() override
    {
        int expected = 0;
        for (const char *n : {"a.mp3", "b.mp3", "c.mp3"})
            EXPECT_EQ(m_List.AddFile(m_Dir.File(n)), expected++);
        m_Before = Items(m_List);
    }
    // Turns starting positions into item pointers: Order({0, 2}) is what remains of a, b, c once b
    // is gone.
    std::vector<TMPEGAudio *> Order(std::initializer_list<int> Indexes) const
    {
        std::vector<TMPEGAudio *> v;
        for (int i : Indexes)
            v.push_back(m_Before[static_cast<std::size_t>(i)]);
        return v;
    }
    // Declared ahead of the list, so the list is destroyed first and its folder is still there at
    // that moment.
    kt::TempDir m_Dir;
    TMPEGAudioList m_List;
    std::vector<TMPEGAudio *> m_Before;
};

TEST_F(MPGListItems, DeleteOutOfBoundRaisesAndChangesNothing)
{
    // 3 equals the count and is the first index past the end; -1 is the nearest one below the
    // start.
    for (int bad : {-1, 3, 4, -100}) {
        SCOPED_TRACE(bad);
        try {
            m_List.Delete(bad);
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            EXPECT_STREQ(e.what(), "TMPEGAudioList.Delete(): Index is out of bound");
        }
        EXPECT_EQ(Items(m_List), m_Before);
    }
}

TEST_F(MPGListItems, DeleteMovesLaterItemsUp)
{
    m_List.Delete(1);
    EXPECT_EQ(Items(m_List), Order({0, 2}));
    // Index 1 now means c, which moved up from 2 when b was deleted.
    m_List.Delete(1);
    EXPECT_EQ(Items(m_List), Order({0}));
    m_List.Delete(0);
    EXPECT_EQ(m_List.Count(), 0);
    // A list emptied by deleting starts counting at 0 again.
    EXPECT_EQ(m_List.AddFile(m_Dir.File("d.mp3")), 0);
}

TEST_F(MPGListItems, MoveTakesTheItemOutAndInsertsItAtTheTarget)
{
    struct Case {
        int From, To;
        std::vector<int> Result;
    };
    // The target index applies after the item has been taken out. For 0 to 2, removing a leaves b,
    // c, and putting it in at 2 gives b, c, a, which is {1, 2, 0}. Moving an item to its own place
    // changes nothing.
    const Case cases[] = {{0, 2, {1, 2, 0}}, {2, 0, {2, 0, 1}}, {0, 1, {1, 0, 2}}, {1, 1, {0, 1, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.From << "->" << c.To);
        TMPEGAudioList list;
        for (const char *n : {"a.mp3", "b.mp3", "c.mp3"})
            list.AddFile(m_Dir.File(n));
        const auto before = Items(list);
        list.Move(c.From, c.To);
        std::vector<TMPEGAudio *> expected;
        for (int i : c.Result)
            expected.push_back(before[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Items(list), expected);
    }
}

TEST_F(MPGListItems, BadIndexesOfGetItemAndMoveRaiseListErrors)
{
    EXPECT_THROW(m_List.GetItem(-1), EListError);
    EXPECT_THROW(m_List.GetItem(3), EListError);
    // Source and target are checked separately: first a source equal to the count, then a valid
    // source with a negative target. Neither may leave the list with the item already taken out.
    EXPECT_THROW(m_List.Move(3, 0), EListError);
    EXPECT_THROW(m_List.Move(0, -1), EListError);
    EXPECT_EQ(Items(m_List), m_Before);
}

TEST_F(MPGListItems, ClearEmptiesTheList)
{
    m_List.Clear();
    EXPECT_EQ(m_List.Count(), 0);
    // Clearing a list that is already empty must do no harm.
    m_List.Clear();
    EXPECT_EQ(m_List.Count(), 0);
}

// ---------------------------------------------------------------------------------------
// Sort

namespace {

// Byte-wise comparison, a text that ends first being the smaller.
int CompareKeys(const std::string &A, const std::string &B)
{
    const std::size_t n = std::min(A.size(), B.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up come after ASCII. As a signed char, 0xC3 would be
        // negative and sort before every letter.
        const auto a = static_cast<unsigned char>(A[i]);
        const auto b = static_cast<unsigned char>(B[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // The common part is equal here, so length decides: "ab" against "abc" gives -1.
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// The quicksort the list must reproduce exactly, expanding the template at every
// comparison.
void ReferenceSort(std::vector<TMPEGAudio *> &V, int L, int R, const std::string &Format, int Sign)
{
    auto compare = [&](TMPEGAudio *A, TMPEGAudio *B) {
        return Sign * CompareKeys(A->FormatText(Format), B->FormatText(Format));
    };
    int i = 0;
    do {
        i = L;
        int j = R;
        // The middle element is kept as a pointer, so the pivot stays the same item even when a
        // swap moves it to another place.
        TMPEGAudio *p = V[static_cast<std::size_t>((L + R) / 2)];
        do {
            // Both scans stop at keys equal to the pivot. That keeps them inside the range and
            // means equal items get swapped. With two equal keys, i stays at 0 and j at 1, the two
            // change places, and the scan ends with i at 1 and j at 0.
            while (compare(V[static_cast<std::size_t>(i)], p) < 0)
                ++i;
            while (compare(V[static_cast<std::size_t>(j)], p) > 0)
                --j;
            if (i <= j) {
                std::swap(V[static_cast<std::size_t>(i)], V[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion and the right part by another round of the outer
        // loop with L moved up to i.
        if (L < j)
            ReferenceSort(V, L, j, Format, Sign);
        L = i;
    } while (i < R);
}

// Entries of missing files (nothing to read) whose artist is Keys[i].
void FillArtists(TMPEGAudioList &List, const kt::TempDir &Dir, const std::vector<std::string> &Keys)
{
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        List.AddFile(Dir.File("f" + std::to_string(i) + ".mp3"));
        // The entry just added is the last one. The artist is set on the item alone, as there is
        // no file behind it.
        List.GetItem(List.Count() - 1)->SetArtist(Keys[i]);
    }
}

std::vector<std::string> Artists(const TMPEGAudioList &List)
{
    std::vector<std::string> v;
    for (int i = 0; i < List.Count(); ++i)
        v.push_back(List.GetItem(i)->Info.Artist());
    return v;
}

}  // namespace

TEST(MPGListSort, ComparesKeysByCharacterCode)
{
    struct Case {
        const char *Format;
        bool Descending;
        std::vector<std::string> Artists;
        std::vector<std::string> Sorted;
    };
    // Capitals come before small letters in byte order: 'Z' is 0x5A and 'a' is 0x61. The accented
    // letter begins with 0xC3, which lies above 'z' at 0x7A.
    const Case cases[] = {
        {"%A%", false, {"apple", "Zebra"}, {"Zebra", "apple"}},
        {"%A%", false, {"c", "a", "d", "b", "e"}, {"a", "b", "c", "d", "e"}},
        {"%A%", true, {"a", "c", "b"}, {"c", "b", "a"}},
        // A text that ends first is the smaller.
        {"%A,T%", false, {"abc", "ab"}, {"ab", "abc"}},
        // 8-bit codes: a letter outside ASCII comes after 'z'.
        {"%A,T%", false, {"\xC3\xA9t\xC3\xA9", "zoo"}, {"zoo", "\xC3\xA9t\xC3\xA9"}},
    };
    kt::TempDir t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Format + ::testing::PrintToString(c.Artists));
        TMPEGAudioList list;
        FillArtists(list, t, c.Artists);
        list.SortMode = 1;
        list.SortFormat = c.Format;
        list.Descending = c.Descending;
        list.Sort();
        EXPECT_EQ(Artists(list), c.Sorted);
    }
}

TEST(MPGListSort, RightAlignedNumbersSortByValue)
{
    kt::TempDir t;
    TMPEGAudioList list;
    for (int track : {10, 9, 2}) {
        list.AddFile(t.File("t" + std::to_string(track) + ".mp3"));
        list.GetItem(list.Count() - 1)->SetTrack(static_cast<std::uint8_t>(track));
    }
    list.SortMode = 1;
    // As plain text, "10" would sort before "2" and "9" because '1' is the smaller digit.
    // Right-aligned in two places, the one-digit numbers get a filler in front and come first.
    list.SortFormat = "%TR,R,2%";
    list.Sort();
    std::vector<int> tracks;
    for (int i = 0; i < list.Count(); ++i)
        tracks.push_back(list.GetItem(i)->Info.Track);
    EXPECT_EQ(tracks, (std::vector<int>{2, 9, 10}));
}

TEST(MPGListSort, TwoEqualKeysAreSwapped)
{
    kt::TempDir t;
    for (bool descending : {false, true}) {
        TMPEGAudioList list;
        FillArtists(list, t, {"same", "same"});
        // The artists are the same text, so only the pointers can show that the two entries
        // changed places.
        const auto before = Items(list);
        list.SortMode = 1;
        list.SortFormat = "%A%";
        list.Descending = descending;
        list.Sort();
        EXPECT_EQ(Items(list), (std::vector<TMPEGAudio *>{before[1], before[0]})) << descending;
    }
}

// "Natural": case-blind, accents beside their letters, numbers by value, and equal keys
// keep their order in either direction; "As stored" stays the byte order above.
TEST(MPGListSort, TheNaturalOrderIsTheCollationsAndStable)
{
    struct Case {
        const char *Format;
        bool Descending;
        std::vector<std::string> Artists;
        std::vector<std::string> Sorted;
    };
    // Case alone makes no difference, so "Cafe" and "CAFE" keep their order. The accent does
    // count, but less than a further letter: the accented word comes after both and still before
    // "Cafes".
    const Case cases[] = {
        {"%A,T%",
         false,
         {"Gamma Ray", "\xC3\x89psilon", "beta Crew", "Zeta", "Alpha"},
         {"Alpha", "beta Crew", "\xC3\x89psilon", "Gamma Ray", "Zeta"}},
        {"%A,T%", false, {"Track 10", "Track 9", "Track 2"}, {"Track 2", "Track 9", "Track 10"}},
        {"%A,T%", false, {"Cafe", "caf\xC3\xA9", "CAFE", "Cafes"}, {"Cafe", "CAFE", "caf\xC3\xA9", "Cafes"}},
        // Equal in the collation: the order they had, also largest first.
        {"%A,T%", false, {"beta Crew", "Beta Crew", "BETA CREW"}, {"beta Crew", "Beta Crew", "BETA CREW"}},
        {"%A,T%", true, {"beta Crew", "Alpha", "Beta Crew"}, {"beta Crew", "Beta Crew", "Alpha"}},
    };
    kt::TempDir t;
    SetTextOrder(TTextOrder::Natural);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Artists));
        TMPEGAudioList list;
        FillArtists(list, t, c.Artists);
        list.SortMode = 1;
        list.SortFormat = c.Format;
        list.Descending = c.Descending;
        list.Sort();
        EXPECT_EQ(Artists(list), c.Sorted);
    }
    // Many equal keys over several partitions: still in their old order.
    TMPEGAudioList many;
    std::vector<std::string> keys;
    // Three spellings that are equal without regard to case. A stable sort has nothing to move, so
    // the list must come out exactly as it went in.
    for (int i = 0; i < 3000; ++i)
        keys.push_back(i % 3 == 0 ? "same" : (i % 3 == 1 ? "SAME" : "Same"));
    FillArtists(many, t, keys);
    const auto before = Items(many);
    many.SortMode = 1;
    many.SortFormat = "%A,T%";
    many.Sort();
    EXPECT_EQ(Items(many), before);
    // Back to byte order, which the tests that compare with ReferenceSort depend on.
    SetTextOrder(TTextOrder::Bytes);
}

TEST(MPGListSort, DoesNothingWhenOffOrWithoutAnItem)
{
    struct Case {
        std::uint8_t Mode;
        const char *Format;
    };
    // Every one of these would swap the two equal entries if the list were sorted.
    const Case cases[] = {{0, "%A%"}, {1, "Artist"}, {1, ""}};
    kt::TempDir t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Format);
        TMPEGAudioList list;
        FillArtists(list, t, {"same", "same", "b", "a"});
        const auto before = Items(list);
        list.SortMode = c.Mode;
        list.SortFormat = c.Format;
        list.Sort();
        EXPECT_EQ(Items(list), before);
    }
    TMPEGAudioList empty;
    empty.SortMode = 1;
    empty.SortFormat = "%A%";
    empty.Sort();
    EXPECT_EQ(empty.Count(), 0);
}

TEST(MPGListSort, OrderOfEqualKeysIsTheQuicksortsOwn)
{
    struct Case {
        int Entries;
        int DistinctKeys;
        bool Descending;
        const char *Format;
    };
    // Few distinct keys for many entries, so that there are plenty of ties, and ties are where two
    // quicksorts would differ. With a single key the whole result is tie order.
    const Case cases[] = {
        {200, 3, false, "%A%"},
        {200, 5, true, "%A%"},
        {57, 1, false, "%A%"},
        {200, 40, false, "%A%+%TR%"},
        {199, 4, true, "%A,T%%TR,R,2%"},
        // A key outside the table is the same text for every entry.
        {64, 9, false, "%Nokey%"},
    };
    kt::TempDir t;
    // A fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 random(20240601);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Entries << " entries, " << c.DistinctKeys << " keys, " << c.Format
                                          << (c.Descending ? ", descending" : ""));
        TMPEGAudioList list;
        std::uniform_int_distribution<int> key(0, c.DistinctKeys - 1);
        std::uniform_int_distribution<int> track(0, 2);
        for (int i = 0; i < c.Entries; ++i) {
            list.AddFile(t.File("e" + std::to_string(i) + ".mp3"));
            TMPEGAudio *item = list.GetItem(i);
            const int k = key(random);
            // Key 27 becomes "Artist B1": 27 % 26 is 1, the letter B, and 27 / 26 is 1. The number
            // keeps keys apart once the 26 letters are used up.
            item->SetArtist("Artist " + std::string(1, static_cast<char>('A' + k % 26)) + std::to_string(k / 26));
            item->SetTrack(static_cast<std::uint8_t>(track(random)));
        }
        // Copied before the list is sorted. Both sorts have to start from the same order, because
        // the place of equal keys depends on it.
        std::vector<TMPEGAudio *> expected = Items(list);
        ReferenceSort(expected, 0, c.Entries - 1, c.Format, c.Descending ? -1 : 1);
        list.SortMode = 1;
        list.SortFormat = c.Format;
        list.Descending = c.Descending;
        list.Sort();
        EXPECT_EQ(Items(list), expected);
    }
}

// Lists large enough to be sorted on several threads come out as on one: the partitions
// done in parallel are the quicksort's own. Equal keys are told apart by the file name.
TEST(MPGListSort, ManyThreadsGiveTheOrderOfOne)
{
    kt::TempDir t;
    // Builds a new list for each call from the same seed, so the runs differ only in thread count
    // and direction.
    auto sorted = [&](int Jobs, bool Descending) {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> key(0, 999);
        std::uniform_int_distribution<int> track(0, 3);
        TMPEGAudioList list;
        // At most 1000 numbers, 2 spellings and 4 tracks make 8000 different keys for 24000
        // entries, so on average three or more entries share one.
        for (int i = 0; i < 24000; ++i) {
            list.AddFile(t.File("e" + std::to_string(i) + ".mp3"));
            TMPEGAudio *item = list.GetItem(i);
            // Long shared beginnings, so that comparisons go past the first bytes.
            item->SetArtist((i % 2 ? "The Long Shared Name " : "the long shared name ") + std::to_string(key(random)));
            item->SetTrack(static_cast<std::uint8_t>(track(random)));
        }
        SetWorkerCount(Jobs);
        list.SortMode = 1;
        list.SortFormat = "%A%%TR%";
        list.Descending = Descending;
        list.Sort();
        SetWorkerCount(0);
        // Names are returned instead of pointers, since the list ends with this call and each run
        // has items of its own.
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i)
            names.push_back(list.GetItem(i)->GetFileName());
        return names;
    };
    // Both orders; the natural one builds its collation keys on the threads too.
    for (const TTextOrder order : {TTextOrder::Bytes, TTextOrder::Natural}) {
        SetTextOrder(order);
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::string(descending ? "descending" : "ascending") +
                         (order == TTextOrder::Natural ? ", natural" : ", bytes"));
            // The one-thread result is the yardstick for 4 and 16 threads. It is worked out again
            // for each order and direction.
            const std::vector<std::string> one = sorted(1, descending);
            EXPECT_EQ(sorted(4, descending), one);
            EXPECT_EQ(sorted(16, descending), one);
        }
    }
    SetTextOrder(TTextOrder::Bytes);
}
