// The playlist formats: golden files of each kind, lists as other programs write them,
// entries that name no file, and the paths written.
#include "model/Playlist.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"
#include "model/batch/MovedFiles.h"
#include "model/PlaylistText.h"
#include "platform/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// 200 MPEG-1 layer III frames at 128 kbit/s (5 seconds) with an ID3v1 tag.
void MakeSong(const std::string &Path, const std::string &Title, const std::string &Artist)
{
    // Makes each missing level of the parent folder and accepts one that is already there, so a
    // test can name a song in a folder nobody made yet.
    fs::create_directories(fs::path(Path).parent_path());
    // 200 frames of 417 bytes are 83,400 bytes, at 128 kbit/s about 5.2 seconds; that is the 5 in
    // the #EXTINF and Length lines the tests expect. The tag block comes last because ID3v1 is
    // read from the end of a file.
    kt::WriteBytes(Path, kt::Concat({kt::Frames(kt::HeaderWord({}), 417, 200, 0xAA),
                                     kt::TagBlock(Title, Artist, "Album", "2001", "", 1, 0)}));
}

// Replaces every occurrence of Key in its own copy of Text. Each search starts again at the
// beginning, so Key must not be empty and Value must not contain Key, or the loop would not end.
std::string Substitute(std::string Text, const std::string &Key, const std::string &Value)
{
    for (std::size_t at; (at = Text.find(Key)) != std::string::npos;)
        Text.replace(at, Key.size(), Value);
    return Text;
}

// The names in list order, so one comparison of vectors checks the count, the order and the names
// together.
std::vector<std::string> FileNames(const TMPEGAudioList &List)
{
    std::vector<std::string> names;
    for (int i = 0; i < List.Count(); ++i)
        names.push_back(List.GetItem(i)->GetFileName());
    return names;
}

// The full name of Program on PATH, empty when it is not there.
std::string OnPath(const std::string &Program)
{
    // getenv gives null when PATH is not set; the search below then has nothing to walk and the
    // result is empty.
    const char *path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        // On the last folder there is no colon and find gives npos; substr(0, npos) then takes all
        // that is left.
        const std::size_t colon = rest.find(':');
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + Program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // The case without a colon must be told apart: npos + 1 wraps round to 0, and the last
        // folder would be tried for ever.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return {};
}

// The golden text as stored, its {URLROOT} still in place; Expected puts the real root there
// before a comparison.
std::string Golden(const std::string &Name)
{
    return kt::ReadText(std::string(KELVANE_TEST_DATA) + "/playlists/" + Name);
}

// Root/Music holds "a b/c.mp3" and "two\nlines.mp3"; Root/Lists/src.m3u8 names them and a
// missing file with its #EXTINF text.
class PlaylistFiles : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so files a test adds, renames or removes do not
    // reach the next one. Music/gone.mp3 is left out on purpose: tests count on it being missing
    // until they make it.
    void SetUp() override
    {
        m_Root = m_Dir.Path();
        MakeSong(m_Root + "/Music/a b/c.mp3", "Song", "Artist");
        // A line break is legal in a file name here but would split a playlist line in two, so
        // this song tests that writers encode such a name and readers decode it.
        MakeSong(m_Root + "/Music/two\nlines.mp3", "Other", "Band");
        fs::create_directories(m_Root + "/Lists");
        // Three ways to name an entry: a relative path with a space, a relative path to a file
        // that is not there, and a file URL whose %0A stands for the line break. The URL needs the
        // full root, percent-encoded.
        kt::WriteText(Lists("src.m3u8"), "#EXTM3U\n"
                                         "#EXTINF:5,Artist - Song\n"
                                         "../Music/a b/c.mp3\n"
                                         "#EXTINF:61,Gone Artist - Gone Song\n"
                                         "../Music/gone.mp3\n"
                                         "file://" +
                                             PercentEncodePath(m_Root) + "/Music/two%0Alines.mp3\n");
    }

    std::string Lists(const std::string &Name) const { return m_Root + "/Lists/" + Name; }
    // What src.m3u8 must load as, in its order: "../Music/gone.mp3" read from Root/Lists becomes
    // Root/Music/gone.mp3, with no ".." left, and %0A becomes a real line break.
    std::vector<std::string> Entries() const
    {
        return {m_Root + "/Music/a b/c.mp3", m_Root + "/Music/gone.mp3", m_Root + "/Music/two\nlines.mp3"};
    }
    // A golden file cannot know the temporary folder of this run, so its placeholder is filled in
    // here, in the encoded form that URLs use.
    std::string Expected(const std::string &Name) const
    {
        return Substitute(Golden(Name), "{URLROOT}", PercentEncodePath(m_Root));
    }

    kt::TempDir m_Dir;
    // Copied from m_Dir in SetUp and empty before it. It is joined with a leading "/" everywhere,
    // as in m_Root + "/Music/".
    std::string m_Root;
};

}  // namespace

TEST_F(PlaylistFiles, EachFormatWritesItsGoldenFileAndReadsBackToTheSameEntries)
{
    // One loaded list is written in four formats, and each result has to pass three checks: the
    // exact bytes, the entries when read back, and the same bytes when that second list is written
    // again.
    TMPEGAudioList source;
    source.LoadFromFile(Lists("src.m3u8"));
    // Stops here if loading is wrong; otherwise each format below would fail for a reason that has
    // nothing to do with writing.
    ASSERT_EQ(FileNames(source), Entries());
    // Relative paths, not the plain form, and missing entries kept. Without the last flag gone.mp3
    // would be left out and the three entries would not come back.
    const TPlaylistOptions keep{TPlaylistPaths::Relative, false, true};
    for (const char *name : {"golden.m3u", "golden.m3u8", "golden.pls", "golden.xspf"}) {
        SCOPED_TRACE(name);
        // Saved beside src.m3u8, so that the relative paths come out the same as in the source. 0
        // is success.
        ASSERT_EQ(source.SaveToFile(Lists(name), keep), 0);
        EXPECT_EQ(kt::ReadText(Lists(name)), Expected(name));

        TMPEGAudioList back;
        back.LoadFromFile(Lists(name));
        EXPECT_EQ(FileNames(back), Entries());
        // A fatal check, as the GetItem calls below need all three rows.
        ASSERT_EQ(back.Count(), 3);
        EXPECT_TRUE(back.GetItem(0)->IsValid());
        EXPECT_TRUE(back.GetItem(2)->IsValid());
        // The missing entry shows what its playlist said of it.
        const TMPEGAudio &gone = *back.GetItem(1);
        EXPECT_FALSE(gone.IsValid());
        ASSERT_TRUE(gone.Listed);
        EXPECT_EQ(gone.Listed->Kind, TPlaylistEntry::TKind::Missing);
        // The playlist's text "Gone Artist - Gone Song" is divided at " - ", the part after it
        // being the title; the 61 comes from the same #EXTINF line. Neither can come from the
        // file, which does not exist.
        EXPECT_EQ(gone.Info.Title(), "Gone Song");
        EXPECT_EQ(gone.Info.Duration, 61);
        // Written again, the same bytes.
        const std::string again = Lists(std::string("again") + ExtractFileExt(name));
        ASSERT_EQ(back.SaveToFile(again, keep), 0);
        EXPECT_EQ(kt::ReadText(again), kt::ReadText(Lists(name)));
    }
}

// Lines end in LF as the players here write them; the plain list keeps CR LF. Both read
// back to the same entries.
TEST_F(PlaylistFiles, LinesEndInLfButThePlainListsInCrLf)
{
    TMPEGAudioList source;
    source.LoadFromFile(Lists("src.m3u8"));
    struct TCase {
        const char *Name;
        bool Plain, CrLf;
    };
    // CR LF needs both the plain form and the name .m3u: an extended .m3u and a plain .m3u8 each
    // end their lines in LF alone.
    for (const TCase &c :
         {TCase{"ext.m3u", false, false}, TCase{"ext.m3u8", false, false}, TCase{"list.pls", false, false},
          TCase{"plain.m3u", true, true}, TCase{"plain.m3u8", true, false}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(source.SaveToFile(Lists(c.Name), {TPlaylistPaths::Relative, c.Plain, true}), 0);
        const std::string text = kt::ReadText(Lists(c.Name));
        const auto lines = std::count(text.begin(), text.end(), '\n');
        // Three entries give at least three lines even in the plain form. An empty or cut file
        // would otherwise pass the next check with 0 equal to 0.
        EXPECT_GT(lines, 2);
        // Equal counts of CR and LF mean CR LF throughout, given that no name here holds a CR; for
        // the other files no CR may appear at all.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), c.CrLf ? lines : 0) << text;
        EXPECT_EQ(text.find("\n\n"), std::string::npos);
        TMPEGAudioList back;
        back.LoadFromFile(Lists(c.Name));
        // This also covers the name with a line break in the plain form: written raw it would read
        // back as two entries.
        EXPECT_EQ(FileNames(back), Entries());
    }
}

TEST_F(PlaylistFiles, SavedElsewhereTheMissingEntryFollowsAndRefreshFindsItOnceItIsBack)
{
    TMPEGAudioList source;
    source.LoadFromFile(Lists("src.m3u8"));
    // Two levels below the root, so a relative path has to climb twice instead of once as from
    // Lists.
    fs::create_directories(m_Root + "/Deep/er");
    const std::string other = m_Root + "/Deep/er/moved.m3u";
    // Starts at a value no count can have, so the 1 below proves that SaveToFile wrote it. The
    // second save must in turn bring that 1 back to 0.
    int leftOut = -1;
    ASSERT_EQ(source.SaveToFile(other, {TPlaylistPaths::Relative, true, false}, &leftOut), 0);
    EXPECT_EQ(leftOut, 1);  // the Part's rule leaves the missing entry out, and says so
    ASSERT_EQ(source.SaveToFile(other, {TPlaylistPaths::Relative, false, true}, &leftOut), 0);
    EXPECT_EQ(leftOut, 0);
    TMPEGAudioList moved;
    moved.LoadFromFile(other);
    EXPECT_EQ(FileNames(moved), Entries());
    // The line breaks on both sides make this a whole line, so a longer path that merely contains
    // this one does not pass.
    EXPECT_NE(kt::ReadText(other).find("\n../../Music/gone.mp3\n"), std::string::npos);

    MakeSong(m_Root + "/Music/gone.mp3", "Back", "Again");
    TMPEGAudioList fresh;
    // Fills the second list from the first, reading the files anew; gone.mp3 has just been made,
    // so row 1 turns from missing to valid.
    RefreshInto(moved, fresh, false);
    ASSERT_EQ(fresh.Count(), 3);
    EXPECT_TRUE(fresh.GetItem(1)->IsValid());
    EXPECT_EQ(fresh.GetItem(1)->Info.Title(), "Back");
    // Its tag speaks for it now; the playlist's title stays for the day it goes again.
    ASSERT_TRUE(fresh.GetItem(1)->Listed);
    EXPECT_EQ(fresh.GetItem(1)->Listed->Title, "Gone Artist - Gone Song");
}

// A playlist's titles come from the files' own tags, else from the title the playlist
// gave, else there is none: the list's stand-ins never reach the file. An entry that goes
// before a Refresh keeps what its playlist said, like one missing from the start; a
// Windows name shows as written.
TEST_F(PlaylistFiles, TitlesWrittenAreTheTagsOrThePlaylistsAndNeverTheListsStandIns)
{
    const std::string music = m_Root + "/Music/";
    // 120 frames of 417 bytes are 50,040 bytes, about 3.1 seconds at 128 kbit/s: the 3 in the
    // lines written for both untagged songs.
    const std::vector<unsigned char> untagged = kt::Frames(kt::HeaderWord({}), 417, 120, 0xAA);  // 3 seconds
    kt::WriteBytes(music + "\xC3\x89psilon - Caf\xC3\xA9.mp3", untagged);
    kt::WriteBytes(music + "bare.mp3", untagged);
    MakeSong(music + "tagged.mp3", "Tag Title", "Tag Artist");
    // One entry for each source of a title: row 0 has no tag but a playlist title, row 1 has both
    // and they differ, row 2 has neither, and row 3 is a missing file under a Windows name.
    kt::WriteText(Lists("in.m3u"), "#EXTM3U\n"
                                   "#EXTINF:3,\xC3\x89psilon - Caf\xC3\xA9\n"
                                   "../Music/\xC3\x89psilon - Caf\xC3\xA9.mp3\n"
                                   "#EXTINF:5,Listed Artist - Listed Title\n"
                                   "../Music/tagged.mp3\n"
                                   "../Music/bare.mp3\n"
                                   "#EXTINF:9,Missing Song\n"
                                   "D:\\Gone\\Missing Song.mp3\n");
    TMPEGAudioList list;
    list.LoadFromFile(Lists("in.m3u"));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(ShownEntryName(*list.GetItem(3)), "D:\\Gone\\Missing Song.mp3");
    EXPECT_EQ(ShownEntryName(*list.GetItem(2)), music + "bare.mp3");
    // There is no " - " in the playlist's text, so all of it is the title and the artist stays
    // unset.
    EXPECT_EQ(list.GetItem(3)->Info.Title(), "Missing Song");

    const std::string kept = "#EXTINF:9,Missing Song\nD:\\Gone\\Missing Song.mp3\n";
    const TPlaylistOptions keep{TPlaylistPaths::Relative, false, true};
    ASSERT_EQ(list.SaveToFile(Lists("out.m3u"), keep), 0);
    // Row 1 shows the tag winning over "Listed Artist - Listed Title". Row 2 keeps its #EXTINF
    // line for the length, with nothing after the comma, since no title is known.
    EXPECT_EQ(kt::ReadText(Lists("out.m3u")), "#EXTM3U\n"
                                              "#EXTINF:3,\xC3\x89psilon - Caf\xC3\xA9\n"
                                              "../Music/\xC3\x89psilon - Caf\xC3\xA9.mp3\n"
                                              "#EXTINF:5,Tag Artist - Tag Title\n"
                                              "../Music/tagged.mp3\n"
                                              "#EXTINF:3,\n"
                                              "../Music/bare.mp3\n" +
                                                  kept);
    // Listed is the text expected for row 0, Tagged the one for row 1. XSPF has separate elements
    // for a tag's title and artist, while a title known from the playlist alone stays in one
    // piece.
    const struct {
        const char *Name, *Listed, *Tagged;
    } others[] = {
        {"out.pls", "Title1=\xC3\x89psilon - Caf\xC3\xA9\n", "Title2=Tag Artist - Tag Title\n"},
        {"out.xspf", "<title>\xC3\x89psilon - Caf\xC3\xA9</title>\n",
         "<title>Tag Title</title>\n      <creator>Tag Artist</creator>"},
    };
    for (const auto &o : others) {
        ASSERT_EQ(list.SaveToFile(Lists(o.Name), keep), 0);
        const std::string text = kt::ReadText(Lists(o.Name));
        EXPECT_NE(text.find(o.Listed), std::string::npos) << o.Name;
        EXPECT_NE(text.find(o.Tagged), std::string::npos) << o.Name;
        // The marks around the names keep real paths from matching: "=bare.mp3" would be a title
        // in PLS, while the path there reads "/bare.mp3".
        for (const char *standIn : {"[notag]", "[not found", ">bare.mp3<", "=bare.mp3", "Caf\xC3\xA9.mp3<"})
            EXPECT_EQ(text.find(standIn), std::string::npos) << o.Name << ": " << standIn;
    }

    // The files go; Refresh keeps what the playlist said of them, and so does the save.
    fs::remove(music + "\xC3\x89psilon - Caf\xC3\xA9.mp3");
    fs::remove(music + "tagged.mp3");
    TMPEGAudioList fresh;
    RefreshInto(list, fresh, true);
    ASSERT_EQ(fresh.Count(), 4);
    const struct {
        int Row;
        const char *Artist, *Title;
        int Seconds;
    } gone[] = {{0, "\xC3\x89psilon", "Caf\xC3\xA9", 3},
                {1, "Listed Artist", "Listed Title", 5},
                {3, "[notag]", "Missing Song", 9}};
    for (const auto &g : gone) {
        SCOPED_TRACE(g.Row);
        const TMPEGAudio &item = *fresh.GetItem(g.Row);
        EXPECT_TRUE(item.IsMissing());
        EXPECT_EQ(item.Info.Artist(), g.Artist);
        EXPECT_EQ(item.Info.Title(), g.Title);
        EXPECT_EQ(item.Info.Duration, g.Seconds);
    }
    EXPECT_EQ(ShownEntryName(*fresh.GetItem(3)), "D:\\Gone\\Missing Song.mp3");
    ASSERT_EQ(fresh.SaveToFile(Lists("again.m3u"), keep), 0);
    EXPECT_EQ(kt::ReadText(Lists("again.m3u")), "#EXTM3U\n"
                                                "#EXTINF:3,\xC3\x89psilon - Caf\xC3\xA9\n"
                                                "../Music/\xC3\x89psilon - Caf\xC3\xA9.mp3\n"
                                                "#EXTINF:5,Listed Artist - Listed Title\n"
                                                "../Music/tagged.mp3\n"
                                                "#EXTINF:3,\n"
                                                "../Music/bare.mp3\n" +
                                                    kept);
}

namespace {

struct ForeignCase {
    // Used only to name the case when a check fails.
    const char *Writer;
    const char *Name;     // the playlist's name in Lists/
    std::string Content;  // "{ROOT}" the root folder, "{URLROOT}" it percent-encoded
};

}  // namespace

// Lists as other players and systems write them: each names Music/a b/c.mp3 and
// Music/Café.mp3, and each is found.
TEST_F(PlaylistFiles, ListsOfOtherWritersResolveToTheirFiles)
{
    // On disk the é is two bytes of UTF-8, C3 A9. Some lists below give it as the single
    // Windows-1252 byte E9, which has to be converted before the file can be found.
    MakeSong(m_Root + "/Music/Caf\xC3\xA9.mp3", "Cafe", "Someone");
    const std::string bom = "\xEF\xBB\xBF";
    // In the last two cases the extension misleads: XSPF in a .txt and PLS in a .m3u, the latter
    // after an empty line and with file2 before file1. The entries must still come in the order of
    // their numbers.
    const std::vector<ForeignCase> cases = {
        {"foobar2000: BOM, CR LF, backslashes", "fb.m3u8",
         bom + "#EXTM3U\r\n#EXTINF:5,Artist - Song\r\n..\\Music\\a b\\c.mp3\r\n#EXTINF:5,Someone - Cafe\r\n"
               "..\\Music\\Caf\xC3\xA9.mp3\r\n"},
        {"Windows Media Player: Windows-1252, no header", "wmp.m3u",
         "..\\Music\\a b\\c.mp3\r\n..\\Music\\Caf\xE9.mp3\r\n"},
        {"Winamp: extended M3U in Windows-1252", "winamp.m3u",
         "#EXTM3U\r\n#EXTINF:5,Artist - Song\r\n..\\Music\\a b\\c.mp3\r\n#EXTINF:5,Someone - Caf\xE9\r\n"
         "..\\Music\\Caf\xE9.mp3\r\n"},
        {"Winamp: PLS", "winamp.pls",
         "[playlist]\r\nFile1=..\\Music\\a b\\c.mp3\r\nTitle1=Artist - Song\r\nLength1=5\r\n"
         "File2=..\\Music\\Caf\xE9.mp3\r\nLength2=5\r\nNumberOfEntries=2\r\nVersion=2\r\n"},
        {"Lollypop-style: file URLs with %20, no header, LF", "lolly.m3u",
         "file://{URLROOT}/Music/a%20b/c.mp3\nfile://{URLROOT}/Music/Caf%C3%A9.mp3\n"},
        {"XSPF on one line, told by its content", "list.txt",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
         "<trackList><track><location>../Music/a%20b/c.mp3</location><title>Song</title></track>"
         "<track><location>file://{URLROOT}/Music/Caf%C3%A9.mp3</location><duration>5000</duration></track>"
         "</trackList></playlist>"},
        {"PLS by content, keys in another order", "list.m3u",
         "\n[Playlist]\nnumberofentries=2\nfile2={ROOT}/Music/Caf\xC3\xA9.mp3\nfile1=../Music/a b/c.mp3\n"},
    };
    for (const ForeignCase &c : cases) {
        SCOPED_TRACE(c.Writer);
        std::string content = Substitute(c.Content, "{URLROOT}", PercentEncodePath(m_Root));
        kt::WriteText(Lists(c.Name), Substitute(content, "{ROOT}", m_Root));
        TMPEGAudioList list;
        list.LoadFromFile(Lists(c.Name));
        EXPECT_EQ(FileNames(list),
                  (std::vector<std::string>{m_Root + "/Music/a b/c.mp3", m_Root + "/Music/Caf\xC3\xA9.mp3"}));
        // The names alone could be right for files that were not found; this shows that each one
        // was opened and read as audio.
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_TRUE(list.GetItem(i)->IsValid()) << list.GetItem(i)->GetFileName();
    }
}

// Where a file has the very name the line gives, that file is meant.
TEST_F(PlaylistFiles, AFileWithTheRawNameWinsOverTheWindowsReading)
{
    // Both names are legal on this system, and each has a second reading: the backslash as a
    // folder separator, the lone byte E9 as é in Windows-1252. The files lie beside the list, so
    // each line is just the name.
    MakeSong(m_Root + "/Lists/back\\slash.mp3", "B", "A");
    MakeSong(m_Root + "/Lists/raw\xE9.mp3", "R", "A");
    kt::WriteText(Lists("p.m3u"), "back\\slash.mp3\nraw\xE9.mp3\n");
    TMPEGAudioList list;
    list.LoadFromFile(Lists("p.m3u"));
    // The names come back byte for byte, E9 included, not converted to UTF-8.
    EXPECT_EQ(FileNames(list), (std::vector<std::string>{Lists("back\\slash.mp3"), Lists("raw\xE9.mp3")}));
}

// A list from a Windows system in Windows-1251 names "Привет.mp3" and a missing entry titled
// "Имя - Песня": read in the chosen ID3v1 code page, Windows-1252 when none was chosen.
TEST_F(PlaylistFiles, LinesNotInUtf8AreReadInTheChosenId3v1CodePage)
{
    MakeSong(m_Root + "/Music/Привет.mp3", "Song", "Artist");
    // One byte for each letter. The same bytes are valid in both code pages and only the reading
    // differs: CF is "П" in Windows-1251 and "Ï" in Windows-1252.
    const std::string privet = "\xCF\xF0\xE8\xE2\xE5\xF2";
    // The first entry names the song on disk, provided the right page is used; the second, with a
    // 2 in its name, is missing in either page, so its artist and title must come from the decoded
    // #EXTINF text.
    kt::WriteText(Lists("ru.m3u"), "#EXTM3U\r\n#EXTINF:5,Artist - Song\r\n..\\Music\\" + privet +
                                       ".mp3\r\n#EXTINF:61,\xC8\xEC\xFF - \xCF\xE5\xF1\xED\xFF\r\n..\\Music\\" +
                                       privet + "2.mp3\r\n");
    kt::WriteText(Lists("ru.pls"), "[playlist]\r\nFile1=..\\Music\\" + privet +
                                       "2.mp3\r\nTitle1=\xC8\xEC\xFF - \xCF\xE5\xF1\xED\xFF\r\n"
                                       "NumberOfEntries=1\r\nVersion=2\r\n");
    const struct {
        const char *Page;  // empty: the default
        std::string Name, Artist, Title;
    } cases[] = {
        {"", "Ïðèâåò", "Èìÿ", "Ïåñíÿ"},
        {"WINDOWS-1251", "Привет", "Имя", "Песня"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Page);
        // Declared outside the if so that a chosen page stays in force for both loads below and
        // ends with this pass of the loop.
        std::optional<kt::ScopedCodePage> page;
        if (*c.Page) {
            page.emplace(c.Page);
            ASSERT_TRUE(page->Set());
        }
        TMPEGAudioList list;
        list.LoadFromFile(Lists("ru.m3u"));
        EXPECT_EQ(FileNames(list), (std::vector<std::string>{m_Root + "/Music/" + c.Name + ".mp3",
                                                             m_Root + "/Music/" + c.Name + "2.mp3"}));
        ASSERT_EQ(list.Count(), 2);
        // With the default page the name reads "Ïðèâåò.mp3", which no file has, so the entry is
        // missing; with the chosen page it is the song made above.
        EXPECT_EQ(list.GetItem(0)->IsValid(), *c.Page != 0);
        EXPECT_EQ(list.GetItem(1)->Info.Artist(), c.Artist);
        EXPECT_EQ(list.GetItem(1)->Info.Title(), c.Title);
        TMPEGAudioList pls;
        pls.LoadFromFile(Lists("ru.pls"));
        ASSERT_EQ(pls.Count(), 1);
        EXPECT_EQ(pls.GetItem(0)->GetFileName(), m_Root + "/Music/" + c.Name + "2.mp3");
        EXPECT_EQ(pls.GetItem(0)->Info.Title(), c.Title);
    }
}

TEST_F(PlaylistFiles, EntriesThatNameNoFileStayAndStreamsAreWrittenBackUnchanged)
{
    // Ten characters over the limit for a line, so it cannot be taken as a name.
    const std::string longLine(MaxPlaylistLine + 10, 'x');
    // Three entries that name no file, a stream, a name with a NUL and an overlong line, and then
    // a good one, which shows that reading goes on after them. The NUL is added as a string of
    // length 1 because a literal holding it would end there.
    kt::WriteText(Lists("p.m3u"), "#EXTM3U\r\n#EXTINF:-1,Radio\r\nhttp://radio.example/live?x=1&y=2\r\n"
                                  "nul" +
                                      std::string(1, '\0') + "cut.mp3\r\n" + longLine +
                                      "\r\n"
                                      "../Music/a b/c.mp3\r\n");
    TMPEGAudioList list;
    list.LoadFromFile(Lists("p.m3u"));
    ASSERT_EQ(list.Count(), 4);
    using TKind = TPlaylistEntry::TKind;
    // Listed has to be set before the lines below read through it.
    ASSERT_TRUE(list.GetItem(0)->Listed && list.GetItem(1)->Listed && list.GetItem(2)->Listed);
    EXPECT_EQ(list.GetItem(0)->Listed->Kind, TKind::Url);
    EXPECT_EQ(list.GetItem(0)->GetFileName(), "http://radio.example/live?x=1&y=2");
    EXPECT_EQ(list.GetItem(0)->Info.Title(), "Radio");
    // A NUL is shown, and the name is not cut there (which would name another file).
    EXPECT_EQ(list.GetItem(1)->Listed->Kind, TKind::NoFile);
    // E2 90 80 is the visible symbol for NUL, U+2400. The literal is split after it because the
    // "c" of "cut" is a hex digit and would be taken into the escape.
    EXPECT_EQ(list.GetItem(1)->GetFileName(), "nul\xE2\x90\x80"
                                              "cut.mp3");
    EXPECT_EQ(list.GetItem(2)->Listed->Kind, TKind::NoFile);
    // The overlong line is shown shortened, not in full.
    EXPECT_LT(list.GetItem(2)->GetFileName().size(), 100u);
    EXPECT_TRUE(list.GetItem(3)->IsValid());

    // Refresh keeps them as they are.
    TMPEGAudioList fresh;
    RefreshInto(list, fresh, false);
    EXPECT_EQ(FileNames(fresh), FileNames(list));

    int leftOut = -1;
    ASSERT_EQ(list.SaveToFile(Lists("out.pls"), {TPlaylistPaths::Relative, false, true}, &leftOut), 0);
    EXPECT_EQ(leftOut, 1);  // only the line no playlist could hold
    // The overlong line takes no number, so the song is File3 and the count is 3. The NUL goes
    // back as the real byte, not the symbol shown in the list. The song had no #EXTINF line; its
    // title and length come from the file.
    EXPECT_EQ(kt::ReadText(Lists("out.pls")), "[playlist]\n"
                                              "File1=http://radio.example/live?x=1&y=2\nTitle1=Radio\nLength1=-1\n"
                                              "File2=nul" +
                                                  std::string(1, '\0') +
                                                  "cut.mp3\nLength2=-1\n"
                                                  "File3=../Music/a b/c.mp3\nTitle3=Artist - Song\nLength3=5\n"
                                                  "NumberOfEntries=3\nVersion=2\n");
    ASSERT_EQ(list.SaveToFile(Lists("out.xspf"), {TPlaylistPaths::Relative, false, true}), 0);
    // In XML the "&" of the address has to be written as "&amp;"; the rest of it is unchanged.
    EXPECT_NE(kt::ReadText(Lists("out.xspf")).find("<location>http://radio.example/live?x=1&amp;y=2</location>"),
              std::string::npos);
}

TEST(PlaylistPaths, RelativePathsClimbWithDotDotAndShareOnlyWholeFolders)
{
    // Folder ends in a slash. For ListsX the first letters match "Lists" but the folder does not,
    // so only "/r/" is shared and the result climbs once. From /r/Lists/Sub/ to /r/Music it climbs
    // twice.
    struct Case {
        const char *Path, *Folder, *Want;
    } cases[] = {
        {"/r/Lists/a.mp3", "/r/Lists/", "a.mp3"},
        {"/r/Lists/Rock/a.mp3", "/r/Lists/", "Rock/a.mp3"},
        {"/r/Music/a b/c.mp3", "/r/Lists/", "../Music/a b/c.mp3"},
        {"/r/Music/c.mp3", "/r/Lists/Sub/", "../../Music/c.mp3"},
        {"/r/ListsX/c.mp3", "/r/Lists/", "../ListsX/c.mp3"},
        {"/usr/c.mp3", "/r/Lists/", "/usr/c.mp3"},  // only the root in common
    };
    for (const Case &c : cases)
        EXPECT_EQ(RelativePath(c.Path, c.Folder), c.Want) << c.Path << " in " << c.Folder;
    // The extension is compared without regard to case, and one that is not known, such as .txt,
    // counts as M3U.
    EXPECT_EQ(PlaylistFormatOfName("/a/b.PLS"), TPlaylistFormat::PLS);
    EXPECT_EQ(PlaylistFormatOfName("/a/b.xspf"), TPlaylistFormat::XSPF);
    EXPECT_EQ(PlaylistFormatOfName("/a/b.m3u8"), TPlaylistFormat::M3U);
    EXPECT_EQ(PlaylistFormatOfName("/a/b.txt"), TPlaylistFormat::M3U);
}

// Real readers of what we write: mpv plays every entry of the .m3u8 and the .pls from
// another folder, and xmllint takes the XSPF.
TEST_F(PlaylistFiles, MpvReadsOurM3u8AndPlsAndXmllintTakesOurXspf)
{
    TMPEGAudioList source;
    source.LoadFromFile(Lists("src.m3u8"));
    const TPlaylistOptions keep{TPlaylistPaths::Relative, false, true};
    if (const std::string mpv = OnPath("mpv"); !mpv.empty()) {
        for (const char *name : {"mpv.m3u8", "mpv.pls"}) {
            SCOPED_TRACE(name);
            ASSERT_EQ(source.SaveToFile(Lists(name), keep), 0);
            // Without sound or picture, no frame decoded: mpv names each entry it opens.
            const kt::RunResult r =
                kt::RunProgram({mpv, "--no-config", "--ao=null", "--vo=null", "--frames=0", Lists(name)});
            // Both streams are searched together, so it does not matter on which of them mpv
            // prints.
            const std::string out = r.Out + r.Err;
            // mpv joins a relative entry to the list's folder and leaves the ".." in the name it
            // prints, hence Lists("../Music/..."). The name with a line break was written as a
            // full URL and so has none. The missing file counts too: mpv names it before it fails
            // to open it.
            for (const std::string &entry :
                 {Lists("../Music/a b/c.mp3"), Lists("../Music/gone.mp3"), m_Root + "/Music/two\nlines.mp3"})
                EXPECT_NE(out.find("Playing: " + entry + "\n"), std::string::npos) << entry << "\n" << out;
        }
    } else {
        // A failure and not a skip, so a machine without mpv does not pass unnoticed; being
        // non-fatal, it lets the XSPF check still run.
        ADD_FAILURE() << "mpv is not installed (scripts/install-deps.sh installs it)";
    }
    ASSERT_EQ(source.SaveToFile(Lists("lint.xspf"), keep), 0);
    // With --noout xmllint parses the file and prints only errors; status 0 means well-formed XML.
    // No schema is given, so the XSPF rules themselves are not checked here.
    const kt::RunResult lint = kt::RunProgram({OnPath("xmllint"), "--noout", Lists("lint.xspf")});
    EXPECT_EQ(lint.Status, 0) << lint.Err;
}

TEST_F(PlaylistFiles, FindMovedFilesLooksByNameAndKnownSizeAndRelinks)
{
    TMPEGAudioList list;
    list.LoadFromFile(Lists("src.m3u8"));  // ../Music/gone.mp3 is missing, its size unknown
    // An entry whose file was read and then moved: found only where the size matches.
    MakeSong(m_Root + "/Music/sized.mp3", "S", "A");
    // Added after the three loaded entries, so it is row 3.
    list.AddFile(m_Root + "/Music/sized.mp3");
    // Has to be read while the file is still in place; it is put back below as the size the search
    // compares.
    const std::int64_t size = list.GetItem(3)->Info.FileLength;
    fs::rename(m_Root + "/Music/sized.mp3", m_Root + "/sized-away.mp3");
    // The reset must come first, since it clears the name and the size that the next two lines
    // set.
    list.GetItem(3)->Info = TMPEGInfo{};  // as Refresh leaves a file that went
    list.GetItem(3)->Info.SetFileName(m_Root + "/Music/sized.mp3");
    list.GetItem(3)->Info.FileLength = size;
    list.Append(std::make_unique<TMPEGAudio>());  // an entry of no name is never looked for
    fs::create_directories(m_Root + "/New/a");
    fs::create_directories(m_Root + "/New/b");
    // The same name but 13 bytes long, against more than 83,000 for the song, so the search must
    // pass it over and go on to New/b.
    kt::WriteText(m_Root + "/New/a/sized.mp3", "not that file");
    MakeSong(m_Root + "/New/b/gone.mp3", "Found", "Again");
    // Made with the same arguments as the song that moved, so it has the same length and fits the
    // known size.
    MakeSong(m_Root + "/New/b/sized.mp3", "S", "A");

    // Searching changes nothing in the list: each result pairs a row with the path found, and
    // RelinkMovedFiles applies them. For gone.mp3 the name alone decides, as its size is not
    // known.
    const std::vector<TMovedFile> found = FindMovedFiles(list, m_Root + "/New/");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Index, 1);
    EXPECT_EQ(found[0].Found, m_Root + "/New/b/gone.mp3");
    EXPECT_EQ(found[1].Index, 3);
    EXPECT_EQ(found[1].Found, m_Root + "/New/b/sized.mp3");  // a/sized.mp3 has another size

    RelinkMovedFiles(list, found);
    EXPECT_TRUE(list.GetItem(1)->IsValid());
    EXPECT_EQ(list.GetItem(1)->Info.Title(), "Found");
    // Relinking drops what the old playlist said of the entry, unlike a Refresh that finds the
    // file again, which keeps it.
    EXPECT_FALSE(list.GetItem(1)->Listed);
    EXPECT_TRUE(list.GetItem(3)->IsValid());
    // The whole root still holds files of these names, but every entry with a name is valid now,
    // so there is nothing to look for.
    EXPECT_TRUE(FindMovedFiles(list, m_Root).empty());
}
