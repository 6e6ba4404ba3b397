// The printout's layout on a recording canvas: positions, page breaks, orders, heading.

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/text/Cp1252.h"
#include "model/MPEGAudio.h"
#include "output/PrintLayout.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/TestSupport.h"

namespace {

using TText = kt::TRecordingCanvas::TText;

// One line per recorded text, streamed into the assertions below; gtest evaluates the streamed
// part on failure alone, so passing checks never build this string.
std::string Describe(const std::vector<TText> &Texts)
{
    std::string out;
    for (const TText &t : Texts)
        out += "  job " + std::to_string(t.Job) + " page " + std::to_string(t.Page) + " (" + std::to_string(t.X) + "," +
               std::to_string(t.Y) + ") '" + t.Text + "' " + t.Font + "\n";
    return out;
}

// A lame fixture with Junk zero bytes after the audio and an ID3v1 tag.
std::string WriteTagged(const std::string &Path, const char *Fixture, int Copies, const std::string &Artist,
                        const std::string &Title)
{
    // Copies of a CBR stream one after the other play as one stream that many times long.
    const kt::Bytes stream = kt::ReadBytes(kt::DataPath(Fixture));
    // The file is the fixture's bytes Copies times over with the tag block last, because an ID3v1
    // tag is read from the end of a file. With Copies 0 the file holds just the tag.
    kt::Bytes data;
    for (int i = 0; i < Copies; ++i)
        data.insert(data.end(), stream.begin(), stream.end());
    const kt::Bytes tag = kt::TagBlock(Title, Artist, "", "", "", 0, 255);
    data.insert(data.end(), tag.begin(), tag.end());
    // Callers pass paths in nested folders such as "1/y.mp3", so the folders are made before the
    // file is written.
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    kt::WriteBytes(Path, data);
    return Path;
}

// The texts of a page's heading part, as they must stand for a page width W, height H.
std::vector<TText> ExpectedHeader(int Job, int Page, int W, int H, const std::string &Heading, int CharWidth,
                                  const std::array<int, 6> &x)
{
    const std::string font = "Times New Roman/10";
    // The entries stand in printing order, since callers compare whole vectors. The heading is
    // centred by integer division: at 12 units per character, "MP3 List" is 96 wide and starts at
    // (2400 - 96) / 2 = 1152. The page number hangs from the right and bottom edges, so it moves
    // with W and H.
    return {
        {Job, Page, (W - CharWidth * static_cast<int>(Utf8Length(Heading))) / 2, 150, Heading, font},
        {Job, Page, x[0], 220, "Artist", font},
        {Job, Page, x[1], 220, "Title", font},
        {Job, Page, x[2], 220, "Time", font},
        {Job, Page, x[3], 220, "Bps", font},
        {Job, Page, x[4], 220, "Length", font},
        {Job, Page, x[5], 220, "Full Path Name", font},
        {Job, Page, W - 200, H - 80, "pag " + std::to_string(Page), font},
    };
}

TEST(PrintLayout, ColumnsAreSixthsOfTheWidthPast20TruncatedTowardZero)
{
    // Column i starts at 20 + i * (W - 20) / 6, truncated once at the end. For 2400 the step is
    // 396.67, giving 416.67 and 2003.33, hence 416 and 2003. Adding up a truncated step of 396
    // would end at 2000 instead.
    EXPECT_EQ(PrintColumns(2400), (std::array<int, 6>{20, 416, 813, 1210, 1606, 2003}));
    EXPECT_EQ(PrintColumns(27), (std::array<int, 6>{20, 21, 22, 23, 24, 25}));
    // At width 20 nothing is left to divide, so all six columns fall on the left margin.
    EXPECT_EQ(PrintColumns(20), (std::array<int, 6>{20, 20, 20, 20, 20, 20}));
}

// The path started at five sixths of the page and printed as "/tmp/…/B49364Y.mp3" while the
// number columns stood in empty space: they take what their widest text needs, the path
// the rest, and a path that fits there prints whole.
TEST(PrintLayout, ThePathGetsTheRoomTheNumbersDoNotNeed)
{
    kt::TempDir dir;
    const std::string file =
        WriteTagged(dir.File(std::string(60, 'f') + "/B49364Y.mp3"), "cbr-mpeg1-128k-stereo.mp3", 0, "A", "T");
    TMPEGAudioList list;
    list.AddFile(file);
    kt::TRecordingCanvas canvas(2400, 3300);
    // The character width is set before the columns are computed, because the number columns are
    // sized by measuring their texts on this canvas.
    canvas.CharWidth = 12;
    // The premise of the test: the last sixth is 2400 - 2003 = 397 units wide, while the 72
    // characters of folder and file name alone take 864. Without this the whole path would prove
    // nothing.
    ASSERT_GT(canvas.TextWidth(file), 2400 - PrintColumns(2400)[5]);
    const std::array<int, 6> x = PrintListColumns(2400, canvas, list);
    EXPECT_EQ(x[0], 20);
    EXPECT_EQ(x[1], PrintColumns(2400)[1]);
    EXPECT_EQ(x[2], PrintColumns(2400)[2]);
    // "Length" and "0.0 MB" are six characters, "Time" and "00:01" five, "Bps" and "128" three.
    EXPECT_EQ(x[3], x[2] + 5 * 12 + 2 * PrintColumnGap);
    EXPECT_EQ(x[4], x[3] + 3 * 12 + 2 * PrintColumnGap);
    // The three number columns need 5 + 3 + 6 characters, 168 units, plus a gap on both sides of
    // each. The path therefore starts at 813 + 168 = 981 plus six gaps instead of at 2003.
    EXPECT_EQ(x[5], x[4] + 6 * 12 + 2 * PrintColumnGap);
    PrintList(list, canvas, "");
    const std::vector<TText> page = canvas.Page(1, 1);
    // Eight heading texts come first, then six per song, so 8 + n is column n of the first song.
    // This is an ASSERT because the lines below index into the page.
    ASSERT_EQ(page.size(), 8u + 6u) << Describe(page);
    EXPECT_EQ(page[0].Text, "MP3 List");
    EXPECT_EQ(page[8 + 5].Text, file);
    EXPECT_EQ(page[8 + 5].X, x[5]);
    EXPECT_EQ(page[8 + 4].Text, "0.0 MB");
    // Still too long: cut in the folder part; the file name stays whole.
    canvas.CharWidth = 30;
    // The columns are computed again because the wider characters also widen the number columns
    // and leave the path less room. Folder and file name alone now take 72 * 30 = 2160 units.
    const std::array<int, 6> narrow = PrintListColumns(2400, canvas, list);
    const std::string fitted = FitText(canvas, file, 2400 - narrow[5], true);
    EXPECT_TRUE(fitted.ends_with("/B49364Y.mp3")) << fitted;
    EXPECT_NE(fitted.find("\u2026"), std::string::npos) << fitted;
}

TEST(PrintLayout, TheHeadingNamesTheOpenDialogsFileInQuotes)
{
    // An unnamed list used to print empty quotes.
    EXPECT_EQ(PrintHeading(""), "MP3 List");
    EXPECT_EQ(PrintHeading("/home/u/My Lists/rock.m3u"), "MP3 List \"/home/u/My Lists/rock.m3u\"");
}

TEST(PrintLayout, FixedTextsComeFromTheGivenTable)
{
    TPrintTexts t;
    t.Heading = "List %1 of songs";
    t.Artist = "A";
    t.Title = "T";
    t.Time = "Tm";
    t.Bps = "kbps";
    t.Length = "Size";
    t.FullPathName = "Path";
    t.Page = "page %1";
    // The name replaces %1 as it is: a table whose heading has no quotes around %1 gets none.
    EXPECT_EQ(PrintHeading("/l.m3u", t), "List /l.m3u of songs");
    kt::TRecordingCanvas canvas(2400, 3300);
    TMPEGAudioList list;
    PrintList(list, canvas, "/l.m3u", t);
    std::vector<std::string> texts;
    for (const TText &text : canvas.Texts)
        texts.push_back(text.Text);
    // With no songs in the list the recording is exactly the eight fixed texts, in the order they
    // are printed.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"List /l.m3u of songs", "A", "T", "Tm", "kbps", "Size", "Path", "page 1"}));
}

// A long title used to print over the Time column and a path ran off the page: each
// text is cut to its column, a path in its middle so the file name stays.
TEST(PrintLayout, EveryTextIsCutToItsColumn)
{
    kt::TempDir dir;
    const std::string folder = dir.File(std::string(60, 'f'));
    const std::string artist = "An Artist With A Very Long Name";
    TMPEGAudioList list;
    list.AddFile(WriteTagged(folder + "/track.mp3", "cbr-mpeg1-128k-stereo.mp3", 1, artist, "T"));
    // Set after AddFile so that it replaces the time read from the file. 65535 seconds are 18 *
    // 3600 + 12 * 60 + 15, a text of eight characters that the Time column has to make room for.
    list.GetItem(0)->Info.Duration = 65535;
    kt::TRecordingCanvas canvas(2400, 3300);
    const std::string playlist = "/lists/" + std::string(200, 'p') + "/rock.m3u";
    PrintList(list, canvas, playlist);
    const std::vector<TText> page = canvas.Page(1, 1);
    ASSERT_EQ(page.size(), 8u + 6u) << Describe(page);
    // The columns depend on the list's texts and the canvas's character width, so they are taken
    // from the same list and canvas that PrintList used; otherwise the limits below would not be
    // the ones it cut to.
    const std::array<int, 6> x = PrintListColumns(2400, canvas, list);
    const std::vector<TText> line(page.begin() + 8, page.end());

    // Seventeen characters and the ellipsis remain of 31. The seventeenth is the space after "A":
    // a space before the cut is kept, not trimmed.
    EXPECT_EQ(line[0].Text, artist.substr(0, 17) + "\u2026");
    EXPECT_LE(canvas.TextWidth(line[0].Text), x[1] - PrintColumnGap - x[0]);
    EXPECT_EQ(line[1].Text, "T");
    EXPECT_EQ(line[2].Text, "18:12:15");
    const std::string &path = line[5].Text;
    // The path is the last column, so its limit is the page's edge, without a gap taken off.
    EXPECT_LE(canvas.TextWidth(path), 2400 - x[5]) << path;
    EXPECT_NE(path.find("\u2026"), std::string::npos) << path;
    // Cut in the middle of the folder part; the file name whole.
    EXPECT_TRUE(path.ends_with("/track.mp3")) << path;
    EXPECT_EQ(path.substr(0, 5), folder.substr(0, 5));

    const std::string &heading = page[0].Text;
    // The heading keeps the left margin of 20 free on both sides, which leaves 2360 units.
    EXPECT_LE(canvas.TextWidth(heading), 2400 - 2 * x[0]) << heading;
    EXPECT_TRUE(heading.starts_with("MP3 List \"/lists/pp")) << heading;
    // The cut falls inside the long run of p's, so the file name and the closing quote both
    // survive it.
    EXPECT_TRUE(heading.ends_with("pp/rock.m3u\"")) << heading;
}

TEST(PrintLayout, FitTextCutsWholeCharacters)
{
    kt::TRecordingCanvas canvas(100, 100);
    canvas.CharWidth = 10;
    // Five characters of 10 units fill the 50 exactly; a text as wide as its room is not cut.
    EXPECT_EQ(FitText(canvas, "abcde", 50), "abcde");
    // The ellipsis counts towards the width: four characters and the ellipsis make 50.
    EXPECT_EQ(FitText(canvas, "abcdef", 50), "abcd\u2026");
    // Without a slash the middle cut shares the room left by the ellipsis: two characters from the
    // front and two from the end.
    EXPECT_EQ(FitText(canvas, "abcdef", 50, true), "ab\u2026ef");
    // Room for twelve characters: "/name.mp3" takes nine and the ellipsis one, so two are left for
    // the start of the folder.
    EXPECT_EQ(FitText(canvas, "/aaaa/bbbb/name.mp3", 120, true), "/a\u2026/name.mp3");
    // Here the file name alone is too long for seven characters, so the folder goes entirely and
    // the name keeps its last six, extension included.
    EXPECT_EQ(FitText(canvas, "/aaaa/a-very-long-name.mp3", 70, true), "\u2026me.mp3");
    // Each of these letters is two bytes in UTF-8. Counting or cutting by bytes would give another
    // length or split a letter.
    EXPECT_EQ(FitText(canvas, "\u00e4\u00f6\u00fc\u00df\u00e4\u00f6", 30), "\u00e4\u00f6\u2026");
    // The ellipsis is the least a cut text becomes, even where the room is narrower than one
    // character; the result can then be wider than the limit.
    EXPECT_EQ(FitText(canvas, "abcdef", 5), "\u2026");
    EXPECT_EQ(FitText(canvas, "", 0), "");
}

TEST(PrintLayout, AnEmptyListPrintsOnePageOfHeadingCaptionsAndPageNumber)
{
    for (const std::string &file : {std::string(), std::string("/x/list.m3u")}) {
        // Both headings have an even number of characters, 8 and 22, so at 2401 the space left
        // over is odd and the centring has to truncate.
        for (int w : {2400, 2401}) {
            kt::TRecordingCanvas canvas(w, 3300);
            TMPEGAudioList list;
            PrintList(list, canvas, file);
            EXPECT_EQ(canvas.Jobs, 1);
            EXPECT_EQ(canvas.FinishedJobs, 1);
            EXPECT_EQ(canvas.PagesPerJob, std::vector<int>{1});
            // The whole recording is compared, so any further text or a second page's heading
            // would fail as well.
            EXPECT_EQ(canvas.Texts, ExpectedHeader(1, 1, w, 3300, PrintHeading(file), canvas.CharWidth,
                                                   PrintListColumns(w, canvas, list)))
                << Describe(canvas.Texts);
        }
    }
}

TEST(PrintLayout, ATitleLineHoldsItsSixTextsAt300)
{
    kt::TempDir dir;
    TMPEGAudioList list;
    list.AddFile(WriteTagged(dir.File("one.mp3"), "cbr-mpeg1-128k-stereo.mp3", 1, "The Artist", "The Title"));
    const TMPEGAudio &a = *list.GetItem(0);
    kt::TRecordingCanvas canvas(2400, 3300);
    canvas.CharWidth = 5;  // narrow enough for the whole temporary path
    PrintList(list, canvas, "");
    const std::vector<TText> page = canvas.Page(1, 1);
    ASSERT_EQ(page.size(), 8u + 6u) << Describe(page);
    const std::array<int, 6> x = PrintListColumns(2400, canvas, list);
    const std::vector<TText> line(page.begin() + 8, page.end());
    const std::string font = "Times New Roman/10";
    EXPECT_EQ(line, (std::vector<TText>{
                        {1, 1, x[0], 300, "The Artist", font},
                        {1, 1, x[1], 300, "The Title", font},
                        {1, 1, x[2], 300, a.FormatText("%DF%"), font},
                        {1, 1, x[3], 300, "128", font},
                        {1, 1, x[4], 300, "0.0 MB", font},
                        {1, 1, x[5], 300, a.GetFileName(), font},
                    }))
        << Describe(line);
}

TEST(PrintLayout, LinesStep60AndBreakBeforeALineBelowHeightLess160)
{
    kt::TempDir dir;
    const std::string file = WriteTagged(dir.File("t.mp3"), "cbr-mpeg1-128k-stereo.mp3", 1, "A", "T");
    // Lines start at 300 and step by 60, and one fits while its Y is at most H - 160. At 699 the
    // limit is 539, so the line at 540 moves to the next page. At 459 the limit is 299 and page 1
    // stays without songs, yet after the break the line is printed at 300 regardless; testing it
    // again there would break pages without end.
    struct {
        int H;
        int Titles;
        std::vector<std::vector<int>> Ys;  // the line positions of each page
    } const cases[] = {
        {700, 5, {{300, 360, 420, 480, 540}}},  // 540 = H - 160 still fits
        {700, 6, {{300, 360, 420, 480, 540}, {300}}},
        {699, 5, {{300, 360, 420, 480}, {300}}},
        {460, 3, {{300}, {300}, {300}}},  // one line per page
        {459, 2, {{}, {300}, {300}}},     // not even the first line fits page 1
    };
    for (const auto &c : cases) {
        TMPEGAudioList list;
        // The same file is added repeatedly; the page counts rely on each addition being a line of
        // its own.
        for (int i = 0; i < c.Titles; ++i)
            list.AddFile(file);
        kt::TRecordingCanvas canvas(2400, c.H);
        PrintList(list, canvas, "/l.m3u");
        ASSERT_EQ(canvas.PagesPerJob, std::vector<int>{static_cast<int>(c.Ys.size())}) << "H " << c.H;
        for (std::size_t p = 0; p < c.Ys.size(); ++p) {
            const int pageNo = static_cast<int>(p) + 1;
            const std::vector<TText> page = canvas.Page(1, pageNo);
            ASSERT_GE(page.size(), 8u);
            const std::vector<TText> header(page.begin(), page.begin() + 8);
            EXPECT_EQ(header, ExpectedHeader(1, pageNo, 2400, c.H, "MP3 List \"/l.m3u\"", canvas.CharWidth,
                                             PrintListColumns(2400, canvas, list)))
                << "H " << c.H << "\n"
                << Describe(header);
            std::vector<int> ys;
            // Each song records six texts, so the Y of the first in each group stands for its
            // line; the check on the remainder below rules out a line broken off partway.
            for (std::size_t i = 8; i < page.size(); i += 6)
                ys.push_back(page[i].Y);
            EXPECT_EQ(ys, c.Ys[p]) << "H " << c.H << " page " << pageNo;
            EXPECT_EQ((page.size() - 8) % 6, 0u);
        }
    }
}

TEST(PrintLayout, TheSevenOrders)
{
    kt::TempDir dir;
    // Four files whose title, artist, time, bit rate, size and name (without folder) all
    // order differently; the folders order as the list does not.
    const std::string a = WriteTagged(dir.File("1/y.mp3"), "cbr-mpeg1-128k-stereo.mp3", 1, "Kilo", "Delta");
    const std::string b = WriteTagged(dir.File("2/x.mp3"), "cbr-mpeg2-22k-mono.mp3", 1, "Mike", "Alpha");
    const std::string c = WriteTagged(dir.File("3/z.mp3"), "cbr-mpeg25-8k-mono-crc.mp3", 7, "Lima", "Charlie");
    const std::string d = WriteTagged(dir.File("4/w.mp3"), "id3v1-mpeg1-32k-mono.mp3", 10, "Juliet", "Bravo");
    const std::vector<std::string> onScreen = {c, a, d, b};

    auto info = [](const std::string &Name) {
        TMPEGAudio audio;
        audio.SetFileName(Name);
        return audio.Info;
    };
    // These checks guard the expected orders: strict inequalities mean no ties, so each numeric
    // order has one right answer. If a fixture changes, the test stops here rather than at a
    // puzzling order.
    ASSERT_LT(info(a).Duration, info(b).Duration);
    ASSERT_LT(info(b).Duration, info(d).Duration);
    ASSERT_LT(info(d).Duration, info(c).Duration);
    ASSERT_LT(info(c).BitRate, info(b).BitRate);
    ASSERT_LT(info(b).BitRate, info(d).BitRate);
    ASSERT_LT(info(d).BitRate, info(a).BitRate);
    ASSERT_LT(info(b).FileLength, info(a).FileLength);
    ASSERT_LT(info(a).FileLength, info(c).FileLength);
    ASSERT_LT(info(c).FileLength, info(d).FileLength);

    const std::vector<std::vector<std::string>> expected = {
        {b, d, c, a},  // 0 Title
        {d, a, c, b},  // 1 Artist
        {a, b, d, c},  // 2 Time
        {c, b, d, a},  // 3 Bps
        {b, a, c, d},  // 4 Dimension
        {d, b, a, c},  // 5 Full Path Name: by the name without its folder
        {c, a, d, b},  // 6 List Number
    };
    // Each order gets a fresh list because SortForPrint rearranges the list itself; a reused one
    // would start from the previous order.
    for (int index = 0; index < 7; ++index) {
        TMPEGAudioList list;
        for (const std::string &name : onScreen)
            list.AddFile(name);
        SortForPrint(list, index);
        kt::TRecordingCanvas canvas(2400, 3300);
        canvas.CharWidth = 5;  // the whole paths fit
        PrintList(list, canvas, "");
        std::vector<std::string> printed;
        // The caption "Full Path Name" shares the paths' X but stands at 220, so the limit of 300
        // drops it and leaves one path per song in printed order.
        for (const TText &t : canvas.Texts)
            if (t.X == PrintListColumns(2400, canvas, list)[5] && t.Y >= 300)
                printed.push_back(t.Text);
        EXPECT_EQ(printed, expected[static_cast<std::size_t>(index)]) << "order " << index;
    }
    EXPECT_EQ(PrintOrderFormat(6), "");
}

TEST(PrintLayout, DimensionComparesTheFirstNineDigitsOfTheSize)
{
    kt::TempDir dir;
    TMPEGAudioList list;
    // 1,500,000,000 bytes key as "150000000", before 200,000,000.
    for (auto [name, size] : {std::pair{"small.mp3", 200'000'000LL}, std::pair{"big.mp3", 1'500'000'000LL}}) {
        const std::string path = dir.File(name);
        kt::WriteBytes(path, kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")));
        // Truncating to a larger size extends the file with zero bytes, which gives the large
        // sizes without writing that much data.
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        list.AddFile(path);
    }
    // Order 4 is Dimension. The small file was added first, so big.mp3 can come first only through
    // the sort.
    SortForPrint(list, 4);
    EXPECT_EQ(list.GetItem(0)->GetFileName(), dir.File("big.mp3"));
}

// A canvas whose Nth text fails, as a refused spool write would.
class TFailingCanvas : public kt::TRecordingCanvas {
public:
    TFailingCanvas() : TRecordingCanvas(2400, 3300) {}
    int Aborted = 0;
    void AbortDoc() override { ++Aborted; }
    void TextOut(int X, int Y, const std::string &Text) override
    {
        // Ten texts are the eight of the heading plus the song's artist and title, so the time
        // text throws. The check precedes the recording, so the count stays at ten and any later
        // text would throw too.
        if (Texts.size() == 10)
            throw Exception("spooler refused");
        TRecordingCanvas::TextOut(X, Y, Text);
    }
};

TEST(PrintLayout, AnErrorInTheMiddleAbortsTheJobAndPassesOn)
{
    kt::TempDir dir;
    TMPEGAudioList list;
    list.AddFile(WriteTagged(dir.File("t.mp3"), "cbr-mpeg1-128k-stereo.mp3", 1, "A", "T"));
    TFailingCanvas canvas;
    EXPECT_THROW(PrintList(list, canvas, ""), Exception);
    // The job is aborted exactly once and never finished, and the exception still reaches the
    // caller.
    EXPECT_EQ(canvas.Aborted, 1);
    EXPECT_EQ(canvas.FinishedJobs, 0);
}

}  // namespace
