/*
 * Exercises the in-memory workbook and its saved form: how typed text becomes a cell entry, what
 * ranges do to cells, and how texts are escaped for the file. WorkbookTest adds a workbook to App
 * before a test body runs; the tests then change cells through ranges of App and look at the
 * result through At and Sheet, without a file. Two tests save: one reads its texts back through
 * LibreOffice, the other expects the save to fail with the library's message.
 */
#include "output/Workbook.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "output/XlsxWriter.h"
#include "platform/Errors.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XlsxSupport.h"

namespace {

// Number is compared for numeric entries and Stored for the other kinds; the field that does not
// apply is ignored.
struct TypedCase {
    const char *Text;
    TEntryKind Kind;
    double Number;
    const char *Stored;
};

TEST(ParseTyped, TakesTextAsTypedIntoACell)
{
    // Two parts are hours and minutes, so 4:05 is 245 minutes, or 14700 seconds. What does not
    // parse to its end or is out of range, like 00:60:00 or 1e999, which is too large for a
    // double, stays a text unchanged. A leading apostrophe forces a text and is not stored.
    const TypedCase cases[] = {
        {"", TEntryKind::Empty, 0, ""},
        {"15", TEntryKind::Number, 15, ""},
        {"-2.5", TEntryKind::Number, -2.5, ""},
        {"+1e3", TEntryKind::Number, 1000, ""},
        {".5", TEntryKind::Number, 0.5, ""},
        {"00:04:05", TEntryKind::Number, 245.0 / 86400, ""},
        {"1:02:03", TEntryKind::Number, 3723.0 / 86400, ""},
        {"4:05", TEntryKind::Number, 245.0 * 60 / 86400, ""},  // hours and minutes, as typed
        {"=SUM(A1)", TEntryKind::Formula, 0, "SUM(A1)"},
        {"'=SUM(A1)", TEntryKind::Text, 0, "=SUM(A1)"},
        {"'1979", TEntryKind::Text, 0, "1979"},
        {"=", TEntryKind::Text, 0, "="},
        {"totale", TEntryKind::Text, 0, "totale"},
        {" 15", TEntryKind::Text, 0, " 15"},
        {"1.2.3", TEntryKind::Text, 0, "1.2.3"},
        {"1e", TEntryKind::Text, 0, "1e"},
        {"00:60:00", TEntryKind::Text, 0, "00:60:00"},
        {"00:04:5x", TEntryKind::Text, 0, "00:04:5x"},
        {"00:04.05", TEntryKind::Text, 0, "00:04.05"},
        {"1e999", TEntryKind::Text, 0, "1e999"},
    };
    for (const TypedCase &c : cases) {
        const TTypedEntry e = ParseTyped(c.Text);
        EXPECT_EQ(e.Kind, c.Kind) << c.Text;
        if (c.Kind == TEntryKind::Number)
            EXPECT_DOUBLE_EQ(e.Number, c.Number) << c.Text;
        else
            EXPECT_EQ(e.Text, c.Stored) << c.Text;
    }
}

class WorkbookTest : public testing::Test {
protected:
    // An application without a workbook throws on ActiveCell, so one has to be added first.
    WorkbookTest() { App.Workbooks().Add(); }
    TExcelWorksheet &Sheet() { return App.ActiveWorkbook().ActiveSheet(); }
    // Name has to be a valid cell name, since the parsed result is dereferenced at once.
    const TCell &At(const char *Name) { return Sheet().At(*ParseCellName(Name)); }

    TExcelApplication App;
};

TEST_F(WorkbookTest, AutoFillEntersTheFirstFormulaAgainInEveryCell)
{
    // Brackets are offsets, plain numbers are fixed: from B2, RC[-1] is A2, R1C1 is $A$1 and
    // R[-1]C is B1. Entered again in B5, the offsets give A5 and B4.
    App.Range("B2", "B2").SetFormulaR1C1("=RC[-1]+R1C1+R[-1]C");
    App.Range("B2", "B2").SetNumberFormat("mm:ss");
    App.Range("B2", "B2").AutoFill(App.Range("B2", "B5"), xlFillDefault);
    EXPECT_EQ(At("B2").Value.Text, "A2+$A$1+B1");
    EXPECT_EQ(At("B5").Value.Text, "A5+$A$1+B4");
    EXPECT_EQ(At("B5").Format.NumberFormat, "mm:ss");
    // Formulas typed in A1 notation and constants are copied as they are.
    App.Range("C1", "C1").SetValue("=A1");
    App.Range("D1", "D1").SetValue("7");
    App.Range("C1", "D1").AutoFill(App.Range("C1", "D3"), xlFillDefault);
    EXPECT_EQ(At("C3").Value.Text, "A1");
    EXPECT_EQ(At("D3").Value.Number, 7);

    // The target has to contain the source, and B3 to B5 leaves out B2.
    EXPECT_THROW(App.Range("B2", "B2").AutoFill(App.Range("B3", "B5"), xlFillDefault), Exception);
    EXPECT_THROW(App.Range("B2", "B2").AutoFill(App.Range("B2", "B5"), 1), Exception);
}

TEST_F(WorkbookTest, BordersSetEdgesAndInsideLinesOfEachCell)
{
    // xlInsideHorizontal is left out at first. B2 then gets its right line from the inside
    // vertical and has none below, while C3, in the middle row, has lines at its sides alone.
    TExcelBorders b = App.Range("B2", "C4").Borders();
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical})
        b.Item(edge).SetLineStyle(xlContinuous);
    const TCellFormat &corner = At("B2").Format;
    EXPECT_EQ((std::array{corner.Left, corner.Top, corner.Right, corner.Bottom}),
              (std::array{xlContinuous, xlContinuous, xlContinuous, xlNone}));
    const TCellFormat &middle = At("C3").Format;
    EXPECT_EQ((std::array{middle.Left, middle.Top, middle.Right, middle.Bottom}),
              (std::array{xlContinuous, xlNone, xlContinuous, xlNone}));
    // An inside line belongs to both cells it parts, so C3 gains top and bottom together.
    b.Item(xlInsideHorizontal).SetLineStyle(xlContinuous);
    EXPECT_EQ(At("C3").Format.Top, xlContinuous);
    EXPECT_EQ(At("C3").Format.Bottom, xlContinuous);
    EXPECT_EQ(At("C4").Format.Bottom, xlContinuous);
    EXPECT_EQ(Sheet().Find({5, 3}), nullptr);  // nothing outside the range

    EXPECT_THROW(b.Item(4), Exception);
    EXPECT_THROW(b.Item(xlEdgeTop).SetLineStyle(99), Exception);
}

TEST_F(WorkbookTest, MergeKeepsTheFirstValueAndRefusesOverlaps)
{
    App.Range("G2", "G2").SetValue("Lato A");
    App.Range("H2", "H2").SetValue("gone");
    App.Range("G2", "J2").Merge(false);
    EXPECT_EQ(At("G2").Value.Text, "Lato A");
    EXPECT_EQ(At("H2").Value.Kind, TEntryKind::Empty);
    // J1 to J3 crosses the merged G2 to J2 at J2. The refused merge is not recorded: the 3 below
    // are G2 to J2, K2 to L2 and K3 to L3, because true merges row by row.
    EXPECT_THROW(App.Range("J1", "J3").Merge(false), Exception);
    App.Range("K2", "L3").Merge(true);
    EXPECT_EQ(Sheet().MergedCells.size(), 3u);
}

TEST_F(WorkbookTest, AutoFitCountsShownTextsOnly)
{
    App.Range("A1", "A1").SetValue("a rather long text");
    App.Range("A2", "A2").SetValue("12345");
    App.Range("B1", "B1").SetValue("00:04:05");
    App.Range("B1", "B1").SetNumberFormat("mm:ss");
    App.Range("C1", "C1").SetFormulaR1C1("=\"a formula with a long result\"");
    App.Range("D1", "D1").SetValue("merged, and longer than any");
    App.Range("D1", "E1").Merge(false);
    // Fitting measures the cells as they are now, so values, formats and merges have to be in
    // place before it. The formula in column 3 and the merged text in column 4 give no width at
    // all.
    App.Cells().EntireColumn().AutoFit();
    const std::map<int, double> &w = Sheet().ColumnWidths;
    EXPECT_EQ(w.count(3), 0u);
    EXPECT_EQ(w.count(4), 0u);
    ASSERT_EQ(w.count(1), 1u);
    ASSERT_EQ(w.count(2), 1u);
    EXPECT_GT(w.at(1), 18);  // the long text, not the number
    EXPECT_LT(w.at(2), 8);   // "04:05", as the cell shows the time
    EXPECT_EQ(Sheet().DisplayText({1, 2}), "04:05");
}

TEST_F(WorkbookTest, ElapsedHoursGoPastADay)
{
    // 30 hours are stored as 1.25 days. The brackets in [h] let the hours run on; a plain h would
    // start again after a day and show 6.
    const std::pair<const char *, const char *> cases[] = {
        {"00:04:05", "0:04:05"}, {"01:02:03", "1:02:03"}, {"30:00:00", "30:00:00"}};
    int row = 1;
    for (auto [typed, shown] : cases) {
        const std::string cell = "A" + std::to_string(row);
        App.Range(cell, cell).SetValue(typed);
        App.Range(cell, cell).SetNumberFormat("[h]:mm:ss");
        EXPECT_EQ(Sheet().DisplayText({row, 1}), shown) << typed;
        ++row;
    }
}

TEST(EscapeXlsxText, EscapesTheUnderscoreOfEveryRunTheFormatWouldRead)
{
    // An escape is _x, four hex digits of either case and _. Its first underscore is stored as
    // _x005F_, itself an escape, so a text that already reads _x005F_ has to be treated the same
    // way to come back unchanged.
    const struct {
        const char *Text, *Stored;
    } cases[] = {
        {"plain", "plain"},
        {"_x000D_", "_x005F_x000D_"},
        {"a_x0041_b_x00fF_", "a_x005F_x0041_b_x005F_x00fF_"},
        {"_x005F_", "_x005F_x005F_"},
        {"_x00_ _x000G_ _X000D_ x000D_", "_x00_ _x000G_ _X000D_ x000D_"},  // no escape: left alone
        {"__x000A__", "__x005F_x000A__"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeXlsxText(c.Text), c.Stored) << c.Text;
}

// A tag text such as "_x000D_" came back from the spreadsheet program as a carriage
// return: every text reads back as it was written.
TEST_F(WorkbookTest, TextsThatLookLikeEscapesComeBackFromTheSpreadsheetProgramAsWritten)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    // Left unescaped, the second text would come back as "aAb", since 0041 is the letter A.
    const char *texts[] = {"_x000D_", "a_x0041_b", "_x005F_", "Song_x0009_Title"};
    int row = 1;
    for (const char *t : texts) {
        const std::string cell = "A" + std::to_string(row++);
        App.Range(cell, cell).SetValue(t);
    }
    kt::TempDir dir;
    App.ActiveWorkbook().SaveAs(dir.File("texts.xlsx"));
    const kt::ShownSheet shown = kt::ShowInLibreOffice(dir.File("texts.xlsx"), dir.Path());
    row = 1;
    for (const char *t : texts)
        EXPECT_EQ(shown.At("A" + std::to_string(row++)), t);
}

// The library printed its own "[ERROR]" lines on stderr; they are part of the error now.
TEST_F(WorkbookTest, TheLibrarysErrorsArePartOfTheException)
{
    // A slash is not allowed in a sheet name; setting it passes, and the refusal comes while
    // saving.
    Sheet().Name = "bad/name";
    kt::TempDir dir;
    // Capturing starts before the save and ends before the checks. If nothing were thrown, message
    // would stay empty and the searches in it would fail.
    testing::internal::CaptureStderr();
    std::string message;
    try {
        App.ActiveWorkbook().SaveAs(dir.File("long.xlsx"));
    } catch (const Exception &e) {
        message = e.what();
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("bad sheet name \"bad/name\""), std::string::npos) << message;
    EXPECT_NE(message.find("cannot contain invalid characters"), std::string::npos) << message;
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("long.xlsx")));
}

TEST_F(WorkbookTest, RangesByName)
{
    EXPECT_EQ(App.ActiveCell().Rect().First, (TCellAddress{1, 1}));
    App.Range("C5", "C5").Select();
    EXPECT_EQ(App.ActiveCell().Next().Rect().First, (TCellAddress{5, 4}));
    // The corners may come in either order; First is the upper left one.
    EXPECT_EQ(App.Range("E9", "B2").Rect().First, (TCellAddress{2, 2}));
    EXPECT_THROW(App.Range("A0", "B2"), Exception);
    // XFD is the last column of the format, so it has no next cell.
    EXPECT_THROW(App.Range("XFD1", "XFD1").Next(), Exception);
    // Whole columns are for fitting widths, not for cell-by-cell work.
    EXPECT_THROW(App.Cells().SetValue("x"), Exception);
    TExcelApplication none;
    EXPECT_THROW(none.ActiveCell(), Exception);
}

}  // namespace
