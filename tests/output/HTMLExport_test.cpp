// The HTML page: its lines, grouping, sums, escaping, encoding and safe writing, on
// copies of a lame fixture with ID3v1 tags; and the page opened in a real browser.

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/text/Collation.h"
#include "model/text/Cp1252.h"
#include "model/MPEGAudio.h"
#include "output/HTMLExport.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "tests/support/TestSupport.h"

namespace {

struct TTitle {
    std::string Artist;
    std::string Album;
    unsigned char Track;
    std::string Title;
};

// A copy of the 128 kbit/s lame fixture with an ID3v1.1 tag of these fields (UTF-8).
std::string WriteTitle(const std::string &Path, const TTitle &T)
{
    kt::Bytes data = kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
    const kt::Bytes tag =
        kt::TagBlock(Utf8ToCp1252(T.Title), Utf8ToCp1252(T.Artist), Utf8ToCp1252(T.Album), "2024", "", T.Track, 255);
    data.insert(data.end(), tag.begin(), tag.end());
    kt::WriteBytes(Path, data);
    return Path;
}

// A list of tagged files in Dir, in the given order.
void FillList(TMPEGAudioList &List, const kt::TempDir &Dir, const std::vector<TTitle> &Titles)
{
    for (std::size_t i = 0; i < Titles.size(); ++i)
        List.AddFile(WriteTitle(Dir.File("t" + std::to_string(i) + ".mp3"), Titles[i]));
}

std::vector<std::string> Lines(const std::string &Page)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = Page.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(Page.substr(start, end - start));
    EXPECT_EQ(start, Page.size()) << "the last line must end in CR LF too";
    return out;
}

std::size_t Count(const std::string &Text, const std::string &Needle)
{
    std::size_t n = 0;
    for (std::size_t pos = 0; (pos = Text.find(Needle, pos)) != std::string::npos; pos += Needle.size())
        ++n;
    return n;
}

// The texts of the artist index, in order.
std::vector<std::string> IndexEntries(const std::string &Page)
{
    std::vector<std::string> out;
    static const std::regex entry(R"re(\r\n  <li><a href="#(\d+)">([^<]*)</a></li>)re");
    for (auto it = std::sregex_iterator(Page.begin(), Page.end(), entry); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str() + ":" + (*it)[2].str());
    return out;
}

// The DOM of the page at Path as headless Chromium reads it (UTF-8), or nothing when
// Chromium is not installed.
std::optional<std::string> ChromiumDom(const std::string &Path, const kt::TempDir &Dir)
{
    const char *chromium = nullptr;
    for (const char *candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (access(candidate, X_OK) == 0)
            chromium = candidate;
    if (!chromium)
        return std::nullopt;
    const std::string profile = Dir.File("profile");
    std::filesystem::create_directory(profile);
    std::vector<std::string> args = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile};
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    args.push_back("--dump-dom");
    args.push_back(FileUrl(Path));
    const kt::RunResult r = kt::RunProgram(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("</html>"), std::string::npos) << r.Out;
    return r.Out;
}

class HTMLExport : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings = CFormatSettings(); }
    void TearDown() override { FormatSettings = CFormatSettings(); }
    kt::TempDir Dir;
};

TEST_F(HTMLExport, OneTitleGivesThePageLineByLine)
{
    TMPEGAudioList list;
    FillList(list, Dir, {{"Artist A", "Album A", 3, "Song A"}});
    const TMPEGAudio &a = *list.GetItem(0);
    const std::string url = "file://" + a.GetFileName();
    const std::vector<std::string> expected = {
        "<html>",
        "",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
        "<meta name=\"GENERATOR\" content=\"Kelvane\">",
        "<title>My List</title>",
        "</head>",
        "",
        "<body bgcolor=\"#000040\" text=\"#409FFF\" link=\"#FFBF00\" vlink=\"#BF8F00\" alink=\"#FFFF00\">",
        "",
        "<p align=\"left\"><font size=\"6\"><b>My List</b></font></p>",
        "",
        "<hr>",
        "",
        "<blockquote>",
        "  <p><a name=\"Index\"><font size=\"4\"><b>Index</b></font></a></p>",
        "</blockquote>",
        "",
        "<b><font size=\"2\"><ul>",
        "  <li><a href=\"#0\">Artist A</a></li>",
        "</ul></font></b>",
        "",
        "<hr>",
        "",
        "<p><a name=\"0\"><font size=\"4\"><b>Artist A</b></font></a></p>",
        "",
        "  <ul><li><font color=\"#FFBF00\" size=\"2\"><em><b>Album A</b></em></font></li></ul>",
        "",
        "    <table border=\"1\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" bordercolor=\"#000040\" col=\"7\">",
        "      <tr valign=\"top\">",
        "        <td align=\"right\" width=\"4%\"><font size=\"2\">3</font></td>",
        "        <td width=\"36%\" bgcolor=\"#800080\"><font size=\"2\">&nbsp;<a href=\"" + url +
            "\">Song A</a></font></td>",
        "        <td align=\"right\" width=\"7%\"><font size=\"2\">" + a.FormatText("%DF%") + "</font></td>",
        "        <td align=\"right\" width=\"11%\"><font size=\"2\">128</font></td>",
        "        <td align=\"right\" width=\"12%\"><font size=\"2\">44100</font></td>",
        "        <td align=\"right\" width=\"14%\"><font size=\"2\">Stereo</font></td>",
        "        <td align=\"right\" width=\"16%\" bgcolor=\"#800080\"><font color=\"#FFBF00\" size=\"2\">"
        "0.0 MB</font></td>",
        "      </tr>",
        "",
        "    </table>",
        "",
        "<blockquote>",
        " <a href=\"#Index\"><font size=\"1\"><em>Index</em></font></a>",
        "</blockquote>",
        "",
        "<hr>",
        "",
        "<p><b>",
        "Artists: 1<br>",
        "Titles: 1<br>",
        "Bytes: 18,518<br>",
        "Time: 00:00:01",
        "</b></p>",
        "",
        "<hr>",
        "",
        "<p><font color=\"#FFBF00\" size=\"1\"><em>List by Kelvane</em></font></p>",
        "",
        "</body>",
        "</html>",
    };
    ASSERT_EQ(a.Info.FileLength, 18518);
    ASSERT_EQ(a.Info.Duration, 1);
    const std::string path = Dir.File("page.html");
    SaveToHTMFile(list, path, "My List", "");
    const std::string page = kt::ReadText(path);
    EXPECT_EQ(Lines(page), expected);
    EXPECT_EQ(page, HTMLPageText(list, "My List", ""));
}

TEST_F(HTMLExport, SectionsTablesAndSummariesFollowTheRunsOfArtistAndAlbum)
{
    TMPEGAudioList list;
    // Already in page order: "B" before "b" (case-sensitive), and empty texts first.
    FillList(list, Dir,
             {
                 {"", "", 0, "Nobody"},  // 0: section of an empty artist
                 {"B", "One", 1, "B1"},  // 1: section "B", album "One" of two titles
                 {"B", "One", 2, "B2"},
                 {"B", "Two", 1, "B3"},       //    album "Two" of one title
                 {"b", "One", 1, "small b"},  // 4: another artist, same album text
             });
    const std::string page = HTMLPageText(list, "x", "");
    // A link needs a text: the empty artist's is the page's own.
    EXPECT_EQ(IndexEntries(page), (std::vector<std::string>{"0:(no artist)", "1:B", "4:b"}));
    EXPECT_EQ(Count(page, "<a name=\""), 4u);  // Index and three sections
    EXPECT_NE(page.find("<p><a name=\"0\"><font size=\"4\"><b></b></font></a></p>"), std::string::npos);
    EXPECT_NE(page.find("<em><b></b></em>"), std::string::npos);  // the empty album heading
    EXPECT_EQ(Count(page, "<table "), 4u);
    EXPECT_EQ(Count(page, "      <tr valign=\"top\">"), 5u + 1u);  // five titles, one album summary
    for (const char *title : {">Nobody<", ">B1<", ">B2<", ">B3<", ">small b<"})
        EXPECT_EQ(Count(page, title), 1u) << title;

    // Only album "One" of "B" has more than one title; only "B" has more than one title.
    EXPECT_EQ(Count(page, "Album summary"), 1u);
    EXPECT_EQ(Count(page, "Artist summary:"), 1u);
    const std::size_t b2 = page.find(">B2<"), b3 = page.find(">B3<");
    const std::size_t albumSum = page.find("&nbsp;Album summary");
    EXPECT_TRUE(b2 < albumSum && albumSum < b3);
    const std::size_t artistSum = page.find("Artist summary:");
    EXPECT_TRUE(b3 < artistSum && artistSum < page.find(">small b<"));
    EXPECT_NE(page.find("<font size=\"3\" color=\"#FFBF00\"><b>B</b></font><br>\r\n"
                        "    <font size=\"2\">Titles: <b>3</b><br>\r\n"
                        "    Time: <b>00:00:03</b><br>\r\n"
                        "    Bytes: <b>55,554</b></font>\r\n"),
              std::string::npos);
    EXPECT_NE(page.find("<font size=\"2\">00:00:02</font></td>\r\n"), std::string::npos);  // album "One"
    EXPECT_NE(page.find("<font size=\"2\">37,036</font></td>\r\n"), std::string::npos);
    EXPECT_EQ(Count(page, "<a href=\"#Index\">"), 3u);
    EXPECT_NE(page.find("Artists: 3<br>\r\nTitles: 5<br>\r\nBytes: 92,590<br>\r\nTime: 00:00:05\r\n"),
              std::string::npos);

    // Track 0 shows a blank cell, the others their number.
    EXPECT_NE(page.find("width=\"4%\"><font size=\"2\">&nbsp;</font></td>\r\n        <td width=\"36%\" "
                        "bgcolor=\"#800080\"><font size=\"2\">&nbsp;<a href=\"file://" +
                        list.GetItem(0)->GetFileName() + "\">Nobody<"),
              std::string::npos);
    EXPECT_EQ(Count(page, "width=\"4%\"><font size=\"2\">1</font>"), 3u);
}

TEST_F(HTMLExport, TheSortedCopyGivesAnchorsAtTheFirstPositionOfEachArtist)
{
    TMPEGAudioList list;
    FillList(list, Dir,
             {
                 {"Charlie", "Z", 2, "c2"},
                 {"Alpha", "A", 2, "a2"},
                 {"Bravo", "B", 1, "b1"},
                 {"Charlie", "Z", 1, "c1"},
                 {"Alpha", "A", 1, "a1"},
                 {"Charlie", "Y23456789012345678901234567890", 9, "c0"},  // a full album field
             });
    SortForHTML(list);
    const std::string page = HTMLPageText(list, "x", "");
    EXPECT_EQ(IndexEntries(page), (std::vector<std::string>{"0:Alpha", "2:Bravo", "3:Charlie"}));
    // Artist, then album, then track.
    std::vector<std::size_t> at;
    for (const char *t : {">a1<", ">a2<", ">b1<", ">c0<", ">c1<", ">c2<"})
        at.push_back(page.find(t));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0);
    EXPECT_NE(page.find("<em><b>Y23456789012345678901234567890</b></em>"), std::string::npos);
}

TEST_F(HTMLExport, TitleNonameOrEmptyDropsTheHeadingAndSourceShowsUnderIt)
{
    TMPEGAudioList list;
    FillList(list, Dir, {{"A", "B", 1, "C"}});
    for (const char *title : {"", "Noname"}) {
        const std::string page = HTMLPageText(list, title, "");
        EXPECT_NE(page.find("\r\n<title>Noname</title>\r\n"), std::string::npos) << title;
        EXPECT_EQ(page.find("<font size=\"6\">"), std::string::npos) << title;
        EXPECT_EQ(page.find("Source"), std::string::npos) << title;
        EXPECT_NE(page.find("alink=\"#FFFF00\">\r\n\r\n<hr>\r\n"), std::string::npos) << title;
    }
    const std::string page = HTMLPageText(list, "noname", "CD 3");
    EXPECT_NE(page.find("<b>noname</b></font></p>\r\n\r\n<p><font size=\"3\">Source: CD 3</font></p>\r\n\r\n<hr>"),
              std::string::npos);
    EXPECT_NE(HTMLPageText(list, "Noname", "LP").find("alink=\"#FFFF00\">\r\n\r\n<p><font size=\"3\">Source: LP"),
              std::string::npos);
}

// The window passes translated fixed texts: each lands where its source text stood,
// escaped, with its figures in place of "%1"; the "no title" text counts as no title.
TEST_F(HTMLExport, FixedTextsComeFromTheGivenTable)
{
    TMPEGAudioList list;
    FillList(list, Dir, {{"A", "B", 1, "C"}, {"A", "B", 2, "D"}});
    THTMLTexts t;
    t.Noname = "Untitled";
    t.Source = "From <%1>";
    t.Index = "Contents & more";
    t.AlbumSummary = "Album total";
    t.ArtistSummary = "Artist total:";
    t.Artists = "%1 artist(s)";
    t.Titles = "Songs: %1";
    t.Time = "Length: %1";
    t.Bytes = "Size: %1";
    t.Footer = "Made by Kelvane";
    const std::string page = HTMLPageText(list, "", "LP & CD", t);
    for (const char *part :
         {"<title>Untitled</title>", "<font size=\"3\">From &lt;LP &amp; CD&gt;</font>", "<b>Contents &amp; more</b>",
          "<em>Contents &amp; more</em>", "&nbsp;Album total<", ">Artist total:<", "Songs: <b>2</b><br>",
          "\r\n1 artist(s)<br>\r\nSongs: 2<br>", "Size: <b>", "Length: <b>", "<em>Made by Kelvane</em>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    EXPECT_EQ(page.find("<font size=\"6\">"), std::string::npos);
    for (const char *source : {"Noname", "Index<", "summary", "Titles:", "Bytes:", "List by"})
        EXPECT_EQ(page.find(source), std::string::npos) << source;
    // "Noname" typed in keeps meaning no title.
    EXPECT_EQ(HTMLPageText(list, "Noname", "", t).find("<font size=\"6\">"), std::string::npos);
}

TEST_F(HTMLExport, OutsideTextsAreEscapedAndLinksArePercentEncodedFileUrls)
{
    const std::string folder = Dir.File("my \"songs\" #1 & 100%");
    std::filesystem::create_directory(folder);
    TMPEGAudioList list;
    list.AddFile(WriteTitle(folder + "/a<b>.mp3", {"Tom & \"Jerry\"", "<Best>", 1, "1 < 2 & 3 > 2"}));
    const std::string page = HTMLPageText(list, "A & B <page>", "\"vinyl\" & <tape>");

    EXPECT_NE(page.find("<title>A &amp; B &lt;page&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<b>A &amp; B &lt;page&gt;</b>"), std::string::npos);
    EXPECT_NE(page.find("Source: &quot;vinyl&quot; &amp; &lt;tape&gt;"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"#0\">Tom &amp; &quot;Jerry&quot;</a>"), std::string::npos);
    EXPECT_NE(page.find("<b>Tom &amp; &quot;Jerry&quot;</b></font></a></p>"), std::string::npos);
    EXPECT_NE(page.find("<em><b>&lt;Best&gt;</b></em>"), std::string::npos);
    const std::string href = FileUrl(folder + "/a<b>.mp3");
    EXPECT_TRUE(href.ends_with("/my%20%22songs%22%20%231%20%26%20100%25/a%3Cb%3E.mp3")) << href;
    EXPECT_NE(page.find("<a href=\"" + href + "\">1 &lt; 2 &amp; 3 &gt; 2</a>"), std::string::npos);
    // No raw text of the tags or names is left between the markup.
    EXPECT_EQ(page.find("<Best>"), std::string::npos);
    EXPECT_EQ(page.find("& \""), std::string::npos);
}

// Rows without a title had a link with no text, which cannot be clicked.
TEST_F(HTMLExport, ARowWithoutATitleLinksByItsFileName)
{
    TMPEGAudioList list;
    list.AddFile(WriteTitle(Dir.File("Untitled & Co.mp3"), {"Band", "", 1, ""}));
    list.AddFile(WriteTitle(Dir.File("blank.mp3"), {"Band", "", 1, "   "}));
    list.AddFile(WriteTitle(Dir.File("named.mp3"), {"Band", "", 1, "Named"}));
    const std::string page = HTMLPageText(list, "T", "");
    EXPECT_NE(page.find("\">Untitled &amp; Co.mp3</a>"), std::string::npos) << page;
    EXPECT_NE(page.find("\">blank.mp3</a>"), std::string::npos) << page;
    EXPECT_NE(page.find("\">Named</a>"), std::string::npos) << page;
    EXPECT_EQ(page.find("\"></a>"), std::string::npos) << page;
}

TEST(HTMLExportText, PageBytesAreWindows1252WithCharacterReferencesForTheRest)
{
    struct {
        std::string Utf8;
        std::string Bytes;
    } const cases[] = {
        {"plain <b>&amp;", "plain <b>&amp;"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},  // é and € are Windows-1252
        {"\xCE\xA9mega", "&#937;mega"},                // Ω is not
        {"\xF0\x9F\x98\x80", "&#128512;"},             // nor a four-byte one
        {"a\xFF"
         "b\xC3",
         "a&#65533;b&#65533;"},  // bytes that are not UTF-8
        // A reference to U+0080 would show as the euro sign, and the bytes Windows-1252
        // leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are no Windows-1252 text.
        {"\xC2\x80|\xC2\x81|\xC2\x8D|\xC2\x8F|\xC2\x90|\xC2\x9D|\xC2\x9F",
         "&#65533;|&#65533;|&#65533;|&#65533;|&#65533;|&#65533;|&#65533;"},
        // No control is text in HTML, a line break of a tag included.
        {"a\x01"
         "b\tc\nd\re\x1F"
         "f\x7F",
         "a&#65533;b&#65533;c&#65533;d&#65533;e&#65533;f&#65533;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HTMLPageBytes(c.Utf8), c.Bytes) << c.Utf8;
    EXPECT_EQ(FileUrl("/a/b-c_d.e~f/\xC3\xA9 x"), "file:///a/b-c_d.e~f/%C3%A9%20x");
    EXPECT_EQ(DefaultHTMLTitle("/x/y.z/My.List.HTML"), "My.List");
    EXPECT_EQ(DefaultHTMLTitle("/x/plain"), "plain");
}

// In the natural order the page's sections follow the collation: one artist whatever
// the case; byte by byte two.
TEST_F(HTMLExport, NaturalOrderGroupsArtistsAsItSortsThem)
{
    for (const TTextOrder order : {TTextOrder::Natural, TTextOrder::Bytes}) {
        SetTextOrder(order);
        TMPEGAudioList list;
        FillList(list, Dir, {{"Gamma Ray", "X", 1, "g"}, {"beta Crew", "One", 1, "b1"}, {"Beta Crew", "one", 2, "b2"}});
        SortForHTML(list);
        const std::string page = HTMLPageText(list, "x", "");
        if (order == TTextOrder::Natural)
            EXPECT_EQ(IndexEntries(page), (std::vector<std::string>{"0:beta Crew", "2:Gamma Ray"}));
        else
            EXPECT_EQ(IndexEntries(page), (std::vector<std::string>{"0:Beta Crew", "1:Gamma Ray", "2:beta Crew"}));
    }
    SetTextOrder(TTextOrder::Bytes);
}

TEST_F(HTMLExport, AUtf8FileNameWithoutTagShowsAsReferencesAndLinksByItsBytes)
{
    // A file without a tag links by its name, and has no artist or album: the list's
    // stand-ins ("[notag]", its name as a title) stay out of the page.
    const std::string name = Dir.File("\xCE\xA9mega \xC3\xBC.mp3");
    kt::WriteBytes(name, kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")));
    TMPEGAudioList list;
    list.AddFile(name);
    const std::string page = HTMLPageText(list,
                                          "\xC3\x9C"
                                          "bersicht",
                                          "");
    EXPECT_NE(page.find("<title>\xDC"
                        "bersicht</title>"),
              std::string::npos);
    EXPECT_NE(page.find("%CE%A9mega%20%C3%BC.mp3\">&#937;mega \xFC.mp3</a>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"#0\">(no artist)</a>"), std::string::npos);
    EXPECT_NE(page.find("<em><b></b></em>"), std::string::npos);
    EXPECT_EQ(page.find("[notag]"), std::string::npos);
}

TEST_F(HTMLExport, SumsAreWideAndTimesKeepTheirHours)
{
    // Two sparse files of 3 GiB: 6 GiB together, and each saturates at 65,535 seconds.
    TMPEGAudioList list;
    for (const char *n : {"big1.mp3", "big2.mp3"}) {
        const std::string path = Dir.File(n);
        // 128 kbit/s at 44,100 Hz: frames of 144 × 128,000 ÷ 44,100 bytes, padding spread in.
        ASSERT_TRUE(kt::WriteSparseStream(path, kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")), 3LL << 30,
                                          144.0 * 128000 / 44100));
        list.AddFile(path);
    }
    ASSERT_EQ(list.GetItem(0)->Info.Duration, 65535);
    FormatSettings.ThousandSeparator = ".";
    FormatSettings.LongTimeFormat = "h.nn.ss am/pm";
    const std::string page = HTMLPageText(list, "x", "");
    // 131,070 s are 36 hours and more: no time of day, so no "pm" either.
    EXPECT_NE(page.find("<td align=\"right\" width=\"7%\"><font size=\"2\">36.24.30</font></td>"), std::string::npos);
    EXPECT_NE(page.find("<td align=\"right\" width=\"16%\"><font size=\"2\">6.442.450.944</font></td>"),
              std::string::npos);
    EXPECT_NE(page.find("Bytes: 6.442.450.944<br>\r\nTime: 36.24.30\r\n"), std::string::npos);
    EXPECT_NE(page.find("Bytes: <b>6.442.450.944</b>"), std::string::npos);
}

// Characters a browser cannot read as Windows-1252 text, from every source of the page:
// the tags, a file name and the title.
TEST_F(HTMLExport, EveryTextIsStrictWindows1252AndShowsTheUnreadableAsU_FFFD)
{
    TMPEGAudioList list;
    // The tag holds the undefined byte 0x81 in its title, a control in the artist and a
    // line break in the album.
    FillList(list, Dir,
             {{"x\x01y", "one\ntwo", 1,
               "a\xC2\x81"
               "b"}});
    // Without a tag the file's name is the title: a byte that is not UTF-8, U+009D and a tab.
    const std::string name = Dir.File("n\x81m\xC2\x9Do\tp.mp3");
    kt::WriteBytes(name, kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")));
    list.AddFile(name);
    SortForHTML(list);
    const std::string path = Dir.File("page.html");
    // The page title holds U+0081, a control and a byte that is not UTF-8.
    SaveToHTMFile(list, path, "T\xC2\x81t\x07l\x90", "S\x1Bs");

    const std::string page = kt::ReadText(path);
    for (std::size_t i = 0; i < page.size(); ++i) {
        const auto c = static_cast<unsigned char>(page[i]);
        const bool lineEnd =
            (c == '\r' && i + 1 < page.size() && page[i + 1] == '\n') || (c == '\n' && i > 0 && page[i - 1] == '\r');
        EXPECT_TRUE(lineEnd ||
                    (c >= 0x20 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D))
            << "byte " << int(c) << " at " << i;
    }
    EXPECT_NE(page.find("\">a&#65533;b</a>"), std::string::npos);
    EXPECT_NE(page.find(">x&#65533;y</a></li>"), std::string::npos);
    EXPECT_NE(page.find("<b>one&#65533;two</b>"), std::string::npos);
    EXPECT_NE(page.find(">n&#65533;m&#65533;o&#65533;p.mp3</a>"), std::string::npos);
    EXPECT_NE(page.find("<title>T&#65533;t&#65533;l&#65533;</title>"), std::string::npos);
    EXPECT_NE(page.find("Source: S&#65533;s</font>"), std::string::npos);

    // A strict decoder takes the page as the Windows-1252 it declares.
    const kt::RunResult strict =
        kt::RunProgram({"/usr/bin/python3", "-c", "import sys; open(sys.argv[1], 'rb').read().decode('cp1252')", path});
    EXPECT_EQ(strict.Status, 0) << strict.Err;

    const std::optional<std::string> dom = ChromiumDom(path, Dir);
    if (!dom)
        GTEST_SKIP() << "chromium is not installed";
    const std::string fffd = "\xEF\xBF\xBD";
    for (const std::string &text : {">a" + fffd + "b</a>", ">x" + fffd + "y</a>", "<b>one" + fffd + "two</b>",
                                    ">n" + fffd + "m" + fffd + "o" + fffd + "p.mp3</a>",
                                    "<title>T" + fffd + "t" + fffd + "l" + fffd + "</title>", "Source: S" + fffd + "s"})
        EXPECT_NE(dom->find(text), std::string::npos) << text;
}

TEST_F(HTMLExport, AnEmptyListWritesNothing)
{
    TMPEGAudioList list;
    const std::string path = Dir.File("none.html");
    SaveToHTMFile(list, path, "x", "y");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(HTMLPageText(list, "x", "y"), "");
}

TEST_F(HTMLExport, AFailedSaveNamesTheFileAndLeavesTheOldPage)
{
    TMPEGAudioList list;
    FillList(list, Dir, {{"A", "B", 1, "C"}, {"D", "E", 2, "F"}});

    const std::string missing = Dir.File("no such folder/page.html");
    try {
        SaveToHTMFile(list, missing, "x", "");
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        // With the system's reason, which used to be left out.
        EXPECT_STREQ(
            e.what(),
            ("TMP3FileList.SaveToHTMFile(): Unable to save to " + missing + ": No such file or directory").c_str());
    }

    // A write that fails part way (the file-size limit stands in for a full disk).
    const std::string pages = Dir.File("pages");
    std::filesystem::create_directory(pages);
    const std::string old = pages + "/page.html";
    kt::WriteText(old, "old page");
    {
        kt::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Set());
        EXPECT_THROW(SaveToHTMFile(list, old, "x", ""), Exception);
    }
    EXPECT_EQ(kt::ReadText(old), "old page");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pages), std::filesystem::directory_iterator()), 1);

    SaveToHTMFile(list, old, "x", "");
    EXPECT_EQ(kt::ReadText(old), HTMLPageText(list, "x", ""));
}

// Chromium as the page's reader: the links of the index reach their sections, and
// the Windows-1252 bytes and references read back as the texts they stand for.
TEST_F(HTMLExport, ChromiumFollowsTheIndexAndReadsTheTexts)
{
    TMPEGAudioList list;
    FillList(list, Dir,
             {
                 {"Caf\xC3\xA9 & Co", "Best <of>", 1, "Tune \"one\""},
                 {"Caf\xC3\xA9 & Co", "Best <of>", 2, "Tune two"},
                 {"Zeta", "Z", 1, "Last"},
                 {"", "", 0, "untagged album"},
             });
    SortForHTML(list);
    const std::string path = Dir.File("page #1.html");
    SaveToHTMFile(list, path, "\xCE\xA9 list", "");

    const std::optional<std::string> read = ChromiumDom(path, Dir);
    if (!read)
        GTEST_SKIP() << "chromium is not installed";
    const std::string &dom = *read;

    std::set<std::string> targets;
    static const std::regex named(R"re(<a (?:name|id)="([^"]*)")re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), named); it != std::sregex_iterator(); ++it)
        targets.insert((*it)[1].str());
    std::vector<std::string> links;
    static const std::regex local(R"re(href="#([^"]*)")re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), local); it != std::sregex_iterator(); ++it)
        links.push_back((*it)[1].str());
    EXPECT_EQ(links.size(), 3u + 3u);  // three index entries, three back links
    for (const std::string &link : links)
        EXPECT_TRUE(targets.count(link)) << "#" << link << " leads nowhere";
    EXPECT_EQ(targets, (std::set<std::string>{"Index", "0", "1", "3"}));

    // The DOM comes back as UTF-8 with the markup characters escaped once.
    EXPECT_NE(dom.find("<title>\xCE\xA9 list</title>"), std::string::npos);
    EXPECT_NE(dom.find(">Caf\xC3\xA9 &amp; Co</a>"), std::string::npos);
    EXPECT_NE(dom.find("<b>Best &lt;of&gt;</b>"), std::string::npos);
    EXPECT_NE(dom.find(">Tune \"one\"</a>"), std::string::npos);
    EXPECT_NE(dom.find("href=\"" + FileUrl(list.GetItem(1)->GetFileName()) + "\""), std::string::npos);
}

}  // namespace
