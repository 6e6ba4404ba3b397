#include "output/TapeOrganizer.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"
#include "output/Workbook.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/Spreadsheet.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XlsxSupport.h"

namespace {

class TapeTest : public testing::Test {
protected:
    // Rows 1 to N of one small file, each with a title, an artist and a playing time of its own.
    void MakeList(int N)
    {
        for (int i = 0; i < N; ++i) {
            TMPEGAudio *a = List.GetItem(List.AddFile(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")));
            a->Info.SetTitle("Title " + std::to_string(i + 1));
            a->Info.SetArtist("Artist " + std::to_string(i + 1));
            a->Info.Duration = static_cast<std::uint16_t>(60 + i);
            a->Info.Header = "TAG";  // as a tag written by the editor leaves it
        }
    }
    kt::XlsxSheet Build(std::vector<int> Rows)
    {
        OrganizeTape(TTapeListView{List, std::move(Rows)}, &Program);
        EXPECT_EQ(Program.Opened.size(), 1u);
        return kt::ReadXlsx(Program.Opened.back());
    }
    void TearDown() override { FormatSettings = CFormatSettings(); }

    TMPEGAudioList List;
    kt::RecordingSpreadsheet Program;
};

// A time is stored as a fraction of a day: 245 seconds are about 0.0028356, which times 86400
// gives 245 again but for rounding.
double Seconds(const kt::XlsxCell &Cell)
{
    return std::stod(Cell.Value) * 86400;
}

std::string Cell(char Column, int Row)
{
    return std::string(1, Column) + std::to_string(Row);
}

TEST(TapeTimeText, HoursMinutesSecondsWithColons)
{
    EXPECT_EQ(TapeTimeText(0), "00:00:00");
    EXPECT_EQ(TapeTimeText(245), "00:04:05");
    EXPECT_EQ(TapeTimeText(3723), "01:02:03");
    EXPECT_EQ(TapeTimeText(65535), "18:12:15");
}

TEST_F(TapeTest, SelectedRowsThreeSevenAndTenFillTheSongTable)
{
    MakeList(12);
    List.GetItem(2)->Info.Duration = 245;
    List.GetItem(9)->Info.Duration = 3723;  // an hour keeps its hours
    FormatSettings.TimeSeparator = ".";     // the Time column shows "04.05"
    // Confirms that the list really shows a point here. The workbook must not take that separator
    // over, since a text like "00:04.05" is not read as a time on entry.
    ASSERT_EQ(List.GetItem(2)->FormatText("%DF%"), "04.05");
    const kt::XlsxSheet s = Build({2, 6, 9});

    ASSERT_EQ(Program.FolderModes.size(), 1u);
    // Octal 0700 opens the workbook's folder to its owner alone.
    EXPECT_EQ(Program.FolderModes[0], 0700u);
    const char *headers[] = {"A", "B", "Titolo", "Artista", "Tempo"};
    for (int c = 0; c < 5; ++c) {
        const kt::XlsxCell &h = s.Cell(Cell(static_cast<char>('A' + c), 1));
        EXPECT_EQ(h.Value, headers[c]);
        EXPECT_TRUE(h.Bold);
        EXPECT_EQ(h.Align, "center");
    }
    EXPECT_EQ(s.Cell("C2").Value, "Title 3");
    EXPECT_EQ(s.Cell("D2").Value, "Artist 3");
    EXPECT_EQ(s.Cell("C3").Value, "Title 7");
    EXPECT_EQ(s.Cell("D4").Value, "Artist 10");
    EXPECT_EQ(s.Cell("C5").Kind, "-");
    EXPECT_NEAR(Seconds(s.Cell("E2")), 245, 1e-6);
    EXPECT_NEAR(Seconds(s.Cell("E3")), 66, 1e-6);
    EXPECT_NEAR(Seconds(s.Cell("E4")), 3723, 1e-6);
    for (int r = 2; r <= 25; ++r)
        EXPECT_EQ(s.Cell(Cell('E', r)).NumberFormat, TapeTimeFormat) << r;

    // The formulas as stored, in A1 notation.
    EXPECT_EQ(s.Cell("A26").Formula, "24-COUNTBLANK(A2:A25)");
    // Counts the typed positions: three of them leave 21 of the 24 cells blank, and 24 - 21 = 3.
    EXPECT_EQ(s.Cell("B26").Formula, "24-COUNTBLANK(B2:B25)");
    EXPECT_EQ(s.Cell("E26").Formula, "SUM(E2:E25)");
    EXPECT_EQ(s.Cell("J18").Formula, "SUM(J3:J17)");
    EXPECT_EQ(s.Cell("N18").Formula, "SUM(N3:N17)");
    // Builds the expected search by position. FALSE asks for an exact match; a position that was
    // not typed makes VLOOKUP fail, and ISERROR turns that into an empty text.
    const auto lookup = [](const std::string &Key, const char *Table, int Column) {
        const std::string v = "VLOOKUP(" + Key + "," + Table + "," + std::to_string(Column) + ",FALSE)";
        return "IF(ISERROR(" + v + "),\"\"," + v + ")";
    };
    // First, a middle and the last line of the panels. The column number counts from the table's
    // left edge: the title in C is 3 from A but 2 from B. Side B puts the artist in L before the
    // title in M, the reverse of side A.
    for (int r : {3, 11, 17}) {
        const std::string g = "G" + std::to_string(r), k = "$K" + std::to_string(r);
        EXPECT_EQ(s.Cell(Cell('H', r)).Formula, lookup(g, "$A$2:$E$25", 3));
        EXPECT_EQ(s.Cell(Cell('I', r)).Formula, lookup(g, "$A$2:$E$25", 4));
        EXPECT_EQ(s.Cell(Cell('J', r)).Formula, lookup(g, "$A$2:$E$25", 5));
        EXPECT_EQ(s.Cell(Cell('L', r)).Formula, lookup(k, "$B$2:$E$25", 3));
        EXPECT_EQ(s.Cell(Cell('M', r)).Formula, lookup(k, "$B$2:$E$25", 2));
        EXPECT_EQ(s.Cell(Cell('N', r)).Formula, lookup(k, "$B$2:$E$25", 4));
    }
    // Positions 1 to 15 stand in rows 3 to 17, so a position is found in row position + 2.
    for (int r = 3; r <= 17; ++r) {
        EXPECT_EQ(s.Cell(Cell('G', r)).Value, std::to_string(r - 2));
        EXPECT_EQ(s.Cell(Cell('K', r)).Value, std::to_string(r - 2));
        EXPECT_EQ(s.Cell(Cell('J', r)).NumberFormat, TapeTimeFormat);
        EXPECT_EQ(s.Cell(Cell('N', r)).NumberFormat, TapeTimeFormat);
    }
    EXPECT_EQ(s.Cell("H18").Kind, "-");
    for (const char *total : {"D26", "I18", "M18"})
        EXPECT_EQ(s.Cell(total).Value, "totale") << total;
    for (const char *total : {"E26", "J18", "N18"})
        EXPECT_EQ(s.Cell(total).NumberFormat, TapeTimeFormat) << total;

    // The panels' captions.
    EXPECT_EQ(s.Merges, (std::vector<std::string>{"G2:J2", "K2:N2"}));
    for (const char *caption : {"G2", "K2"}) {
        EXPECT_TRUE(s.Cell(caption).Bold);
        EXPECT_EQ(s.Cell(caption).Align, "center");
    }
    EXPECT_EQ(s.Cell("G2").Value, "Lato A");
    EXPECT_EQ(s.Cell("K2").Value, "Lato B");

    // The title comes after the widths were fitted: column L stays narrower than it.
    EXPECT_EQ(s.Cell("L26").Value.rfind("Tape Organizer", 0), 0u);
    // Widths are keyed by column number, and 12 is L. At fitting time it held formulas and part of
    // a merged caption, neither of which counts.
    EXPECT_EQ(s.Widths.count(12), 0u);
    EXPECT_GT(s.Widths.at(3), s.Widths.at(1));
    EXPECT_EQ(s.Active, "B26");
}

// The window passes the fixed texts translated; each goes where its source text would, and
// a total that is a plain word stays a text.
TEST_F(TapeTest, GivenFixedTextsTakeThePlacesOfTheSourceTexts)
{
    MakeList(2);
    const TTapeTexts texts{"Title", "Artist", "Time", "Side A", "Side B", "total", "Tape planner"};
    OrganizeTape(TTapeListView{List, {0, 1}}, &Program, texts);
    ASSERT_EQ(Program.Opened.size(), 1u);
    const kt::XlsxSheet s = kt::ReadXlsx(Program.Opened.back());
    const std::pair<const char *, const char *> cells[] = {
        {"A1", "A"},      {"B1", "B"},      {"C1", "Title"},        {"D1", "Artist"},
        {"E1", "Time"},   {"G2", "Side A"}, {"K2", "Side B"},       {"D26", "total"},
        {"I18", "total"}, {"M18", "total"}, {"L26", "Tape planner"}};
    for (const auto &[cell, text] : cells) {
        EXPECT_EQ(s.Cell(cell).Value, text) << cell;
        EXPECT_EQ(s.Cell(cell).Kind, "s") << cell;
    }
}

TEST_F(TapeTest, BordersFrameTheTablesPanelsAndTotals)
{
    MakeList(3);
    const kt::XlsxSheet s = Build({0, 1, 2});
    struct Box {
        const char *First, *Last;
    };
    // Every cell of these ranges has a line on all four sides; the ranges without inside
    // horizontal lines are one row high, so that holds for them as well.
    const Box boxes[] = {{"A1", "E25"}, {"A26", "B26"}, {"D26", "E26"}, {"G2", "N17"}, {"I18", "J18"}, {"M18", "N18"}};
    std::set<std::string> framed;
    for (const Box &b : boxes)
        for (char c = b.First[0]; c <= b.Last[0]; ++c)
            for (int r = std::stoi(b.First + 1); r <= std::stoi(b.Last + 1); ++r) {
                const kt::XlsxCell &cell = s.Cell(Cell(c, r));
                EXPECT_EQ(cell.Border, (std::array<std::string, 4>{"thin", "thin", "thin", "thin"})) << Cell(c, r);
                EXPECT_EQ(cell.Diagonal, "-") << Cell(c, r);
                framed.insert(Cell(c, r));
            }
    // Catches a line drawn one cell too far, among the cells the file stores.
    for (const auto &[name, cell] : s.Cells)
        if (!framed.count(name)) {
            EXPECT_EQ(cell.Border, (std::array<std::string, 4>{"-", "-", "-", "-"})) << name;
        }
    EXPECT_EQ(framed.count("C26"), 0u);
}

TEST_F(TapeTest, AnUntaggedSongHasEmptyCellsNotTheListsStandIns)
{
    // The file itself carries no tag: the list shows "[notag]" and its name as a title.
    List.AddFile(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
    ASSERT_EQ(List.GetItem(0)->Info.Artist(), "[notag]");
    const kt::XlsxSheet s = Build({0});
    EXPECT_EQ(s.Cell("C2").Value, "");
    EXPECT_EQ(s.Cell("D2").Value, "");
    EXPECT_EQ(s.Cell("E2").Kind, "n");
}

TEST_F(TapeTest, TwentyFourRowsFillTheTableAndTagsStayTexts)
{
    MakeList(30);
    List.GetItem(0)->Info.SetTitle("=HYPERLINK(\"http://example.invalid\")");
    List.GetItem(1)->Info.SetTitle("1979");
    List.GetItem(2)->Info.SetArtist("12:30");
    std::vector<int> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(i);
    const kt::XlsxSheet s = Build(rows);
    for (int r = 2; r <= 25; ++r)
        EXPECT_EQ(s.Cell(Cell('C', r)).Kind, "s") << r;
    EXPECT_EQ(s.Cell("C25").Value, "Title 24");
    EXPECT_EQ(s.Cell("C26").Kind, "-");
    EXPECT_EQ(s.Cell("D26").Value, "totale");
    EXPECT_EQ(s.Cell("C2").Value, "=HYPERLINK(\"http://example.invalid\")");
    EXPECT_EQ(s.Cell("C3").Value, "1979");
    EXPECT_EQ(s.Cell("D4").Value, "12:30");
}

TEST_F(TapeTest, NoSelectionGivesAnEmptySongTable)
{
    MakeList(2);
    const kt::XlsxSheet s = Build({});
    EXPECT_EQ(s.Cell("C2").Kind, "-");
    EXPECT_EQ(s.Cell("A26").Formula, "24-COUNTBLANK(A2:A25)");
}

TEST_F(TapeTest, AProgramThatCannotStartReachesTheCaller)
{
    struct TNoProgram : TSpreadsheetProgram {
        void Open(const std::string &FileName) override
        {
            // Removes the workbook's folder before failing, so the test leaves no files behind.
            std::filesystem::remove_all(std::filesystem::path(FileName).parent_path());
            throw Exception("no spreadsheet program");
        }
    } none;
    MakeList(1);
    EXPECT_THROW(OrganizeTape(TTapeListView{List, {0}}, &none), Exception);
}

// LibreOffice calculates the planner: positions typed into columns A and B place the
// songs in the panels.
TEST_F(TapeTest, ASpreadsheetProgramFillsThePanelsFromThePositions)
{
    MakeList(4);
    List.GetItem(0)->Info.Duration = 245;
    List.GetItem(2)->Info.Duration = 3723;
    List.GetItem(3)->Info.Duration = 3600;
    // Without a program the workbook stays open in ExcelApp, where positions can be typed into it
    // as a user would.
    OrganizeTape(TTapeListView{List, {0, 1, 2, 3}}, nullptr);
    TExcelApplication &app = *ExcelApp;
    app.Range("A2", "A2").SetValue("3");   // song 1 at position 3 of side A
    app.Range("A3", "A3").SetValue("16");  // song 2 at a position the panel does not have
    app.Range("A5", "A5").SetValue("1");   // song 4 at position 1 of side A
    app.Range("B4", "B4").SetValue("2");   // song 3 at position 2 of side B
    kt::TempDir dir;
    app.ActiveWorkbook().SaveAs(dir.File("planner.xlsx"));
    const kt::ShownSheet shown = kt::ShowInLibreOffice(dir.File("planner.xlsx"), dir.Path());

    // The count includes position 16, so it is 3 although two songs reach the panel.
    EXPECT_EQ(shown.At("A26"), "3");
    EXPECT_EQ(shown.At("B26"), "1");
    // Position 3 is row 5. Song 1 lasts 245 seconds; with the 3600 of song 4 the side's total is
    // 3845 seconds, 1:04:05.
    EXPECT_EQ(shown.At("H5"), "Title 1");
    EXPECT_EQ(shown.At("I5"), "Artist 1");
    EXPECT_EQ(shown.At("J5"), "0:04:05");
    EXPECT_EQ(shown.At("H3"), "Title 4");
    EXPECT_EQ(shown.At("J3"), "1:00:00");
    // Side A runs over an hour, and its total says so.
    EXPECT_EQ(shown.At("J18"), "1:04:05");
    // Side B: artist, title, time; an hour shows its hours, and so does the side's total.
    EXPECT_EQ(shown.At("L4"), "Artist 3");
    EXPECT_EQ(shown.At("M4"), "Title 3");
    EXPECT_EQ(shown.At("N4"), "1:02:03");
    EXPECT_EQ(shown.At("N18"), "1:02:03");
    // Lines without a song must look empty, not show an error. Song 2 asks for 16, one past the
    // last position, and so turns up in neither panel.
    for (int r = 3; r <= 17; ++r) {
        if (r != 3 && r != 5) {
            for (char c : {'H', 'I', 'J'})
                EXPECT_EQ(shown.At(Cell(c, r)), "") << Cell(c, r);
        }
        EXPECT_NE(shown.At(Cell('H', r)), "Title 2");
        EXPECT_NE(shown.At(Cell('M', r)), "Title 2");
    }
    EXPECT_EQ(shown.At("G2"), "Lato A");
    EXPECT_EQ(shown.At("K17"), "15");
    EXPECT_EQ(shown.At("D26"), "totale");
}

}  // namespace
