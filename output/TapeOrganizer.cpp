#include "output/TapeOrganizer.h"

#include <algorithm>

#include "model/MPEGAudio.h"
#include "model/PlaylistText.h"
#include "model/text/TextUtils.h"
#include "output/Workbook.h"

const char *const TooManySongsMessage =
    QT_TRANSLATE_NOOP("TTapeTexts", "It's possible organize only 24 sound any time");

std::unique_ptr<TExcelApplication> ExcelApp;

int TTapeListView::Count() const
{
    return List.Count();
}

bool TTapeListView::Selected(int Row) const
{
    return std::binary_search(SelectedRows.begin(), SelectedRows.end(), Row);
}

// The tags' texts, never the list's stand-ins: an untagged song has an empty cell.
std::string TTapeListView::Title(int Row) const
{
    return WrittenTexts(*List.GetItem(Row)).Title;
}

std::string TTapeListView::Artist(int Row) const
{
    return WrittenTexts(*List.GetItem(Row)).Artist;
}

std::string TTapeListView::TimeText(int Row) const
{
    return TapeTimeText(List.GetItem(Row)->Info.Duration);
}

std::string TapeTimeText(int Seconds)
{
    // Built from the seconds, not from the two-field Time column, so an hour stays an hour
    // and the time separator of the locale never reaches the sheet.
    return TwoDigits(Seconds / 3600) + ":" + TwoDigits(Seconds / 60 % 60) + ":" + TwoDigits(Seconds % 60);
}

namespace {

// The side panels' lookups: the position in the panel's first column found in the song
// table's A (side A) or B (side B) column, or an empty text.
std::string Lookup(const std::string &Key, const std::string &Table, int Column)
{
    const std::string vlookup = "VLOOKUP(" + Key + "," + Table + "," + std::to_string(Column) + ",FALSE)";
    return "=IF(ISERROR(" + vlookup + "),\"\"," + vlookup + ")";
}

void Borders(TExcelApplication &App, const char *First, const char *Last, bool InsideHorizontal)
{
    TExcelBorders borders = App.Range(First, Last).Borders();
    borders.Item(xlDiagonalDown).SetLineStyle(xlNone);
    borders.Item(xlDiagonalUp).SetLineStyle(xlNone);
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical})
        borders.Item(edge).SetLineStyle(xlContinuous);
    if (InsideHorizontal)
        borders.Item(xlInsideHorizontal).SetLineStyle(xlContinuous);
}

void CentredBold(TExcelRange Range)
{
    Range.SetHorizontalAlignment(xlCenter);
    Range.Font().SetBold(true);
}

}  // namespace

void OrganizeTape(const TTapeListView &ListView, TSpreadsheetProgram *Program, const TTapeTexts &Texts)
{
    // 1-3: a new application, shown, with a new workbook.
    ExcelApp = std::make_unique<TExcelApplication>(Program);
    TExcelApplication &app = *ExcelApp;
    app.SetVisible(Program != nullptr);
    app.Workbooks().Add();

    // 4: the song table's headings, from A1 to the right.
    TExcelRange cell = app.ActiveCell();
    for (const std::string &header : {std::string("A"), std::string("B"), Texts.Title, Texts.Artist, Texts.Time}) {
        cell.SetValue(header);
        cell = cell.Next();
    }

    // 5-6: the panels' captions and the counts of songs given a position on each side.
    app.Range("G2", "G2").SetValue(Texts.SideA);
    app.Range("K2", "K2").SetValue(Texts.SideB);
    app.Range("A26", "A26").Select();
    app.ActiveCell().SetFormulaR1C1("=24-COUNTBLANK(R[-24]C:R[-1]C)");
    app.Range("B26", "B26").Select();
    app.ActiveCell().SetFormulaR1C1("=24-COUNTBLANK(R[-24]C:R[-1]C)");

    // 7: the positions 1 to 15 of both sides.
    for (int n = 1; n <= 15; ++n) {
        const std::string row = std::to_string(n + 2);
        app.Range("G" + row, "G" + row).SetValue(std::to_string(n));
        app.Range("K" + row, "K" + row).SetValue(std::to_string(n));
    }

    // 8: side A shows title, artist and time; side B artist, title and time.
    app.Range("H3", "H3").SetFormulaR1C1(Lookup("RC[-1]", "R2C1:R25C5", 3));
    app.Range("I3", "I3").SetFormulaR1C1(Lookup("RC[-2]", "R2C1:R25C5", 4));
    app.Range("J3", "J3").SetFormulaR1C1(Lookup("RC[-3]", "R2C1:R25C5", 5));
    app.Range("L3", "L3").SetFormulaR1C1(Lookup("RC11", "R2C2:R25C5", 3));
    app.Range("M3", "M3").SetFormulaR1C1(Lookup("RC11", "R2C2:R25C5", 2));
    app.Range("N3", "N3").SetFormulaR1C1(Lookup("RC11", "R2C2:R25C5", 4));
    for (const char *column : {"H", "I", "J", "L", "M", "N"}) {
        const std::string c = column;
        app.Range(c + "3", c + "3").AutoFill(app.Range(c + "3", c + "17"), xlFillDefault);
    }

    // 9: the selected rows in list order. Titles and artists come from the files' tags and
    // go in as texts (the leading apostrophe), so no tag becomes a number or a formula.
    int r = 2;
    if (ListView.SelCount() > 0)
        for (int row = ListView.FirstSelected(); row < ListView.Count() && r <= MaxTapeSongs + 1; ++row) {
            if (!ListView.Selected(row))
                continue;
            const std::string n = std::to_string(r);
            app.Range("C" + n, "C" + n).SetValue("'" + ListView.Title(row));
            app.Range("D" + n, "D" + n).SetValue("'" + ListView.Artist(row));
            app.Range("E" + n, "E" + n).SetFormulaR1C1(ListView.TimeText(row));
            ++r;
        }

    // 10-13: headings and captions, the time formats.
    CentredBold(app.Range("A1", "E1"));
    for (const char *first : {"G2", "K2"}) {
        const std::string last = first[0] == 'G' ? "J2" : "N2";
        TExcelRange caption = app.Range(first, last);
        caption.Merge(false);
        CentredBold(caption);
    }
    // Hours elapsed, not the hour of a day: a side of more than an hour sums right.
    app.Range("E2", "E25").SetNumberFormat(TapeTimeFormat);
    app.Range("J3", "J17").SetNumberFormat(TapeTimeFormat);
    app.Range("N3", "N17").SetNumberFormat(TapeTimeFormat);
    app.Range("A1", "E1").Font().SetBold(true);

    // 14-16: the totals.
    for (const char *total : {"D26", "I18", "M18"})
        app.Range(total, total).SetFormulaR1C1(Texts.Total);
    app.Range("E26", "E26").SetFormulaR1C1("=SUM(R[-24]C:R[-1]C)");
    app.Range("J18", "J18").SetFormulaR1C1("=SUM(R[-15]C:R[-1]C)");
    app.Range("N18", "N18").SetFormulaR1C1("=SUM(R[-15]C:R[-1]C)");
    for (const char *total : {"E26", "J18", "N18"})
        app.Range(total, total).SetNumberFormat(TapeTimeFormat);

    // 17: the grid of the song table, the counts, the panels and the totals.
    Borders(app, "A1", "E25", true);
    Borders(app, "A26", "B26", false);
    Borders(app, "D26", "E26", false);
    Borders(app, "G2", "N17", true);
    Borders(app, "I18", "J18", false);
    Borders(app, "M18", "N18", false);

    // 18-19: the widths, fitted before the title goes in so that it does not widen column L.
    app.Cells().EntireColumn().AutoFit();
    app.Range("L26", "L26").SetValue(Texts.Credit);

    // 20: the workbook goes to the spreadsheet program as it stands now.
    app.Show();
}
