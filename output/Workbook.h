#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/CellNames.h"

class TSpreadsheetProgram;

// A workbook built the way a spreadsheet program is driven through its automation
// interface: an application with its workbooks, ranges named by two A1 cells, texts
// entered as if typed, formats and borders set range by range. Nothing is drawn while
// it is built; showing the application writes its workbooks as .xlsx files and opens
// them in the desktop's spreadsheet program.

// The automation constants the workbook understands.
constexpr int xlNone = -4142;
constexpr int xlContinuous = 1;
constexpr int xlDash = -4115;
constexpr int xlDot = -4118;
constexpr int xlDouble = -4119;
constexpr int xlDashDot = 4;
constexpr int xlDashDotDot = 5;
constexpr int xlSlantDashDot = 13;

constexpr int xlHAlignGeneral = 1;
constexpr int xlLeft = -4131;
constexpr int xlCenter = -4108;
constexpr int xlRight = -4152;

constexpr int xlFillDefault = 0;

// Border indexes.
constexpr int xlDiagonalDown = 5;
constexpr int xlDiagonalUp = 6;
constexpr int xlEdgeLeft = 7;
constexpr int xlEdgeTop = 8;
constexpr int xlEdgeBottom = 9;
constexpr int xlEdgeRight = 10;
constexpr int xlInsideVertical = 11;
constexpr int xlInsideHorizontal = 12;

// What a typed text turned into.
enum class TEntryKind { Empty, Number, Text, Formula };

struct TTypedEntry {
    TEntryKind Kind = TEntryKind::Empty;
    double Number = 0;  // a number, or a time as a fraction of a day
    std::string Text;   // a text, or a formula without its "="
};

// A text as a spreadsheet takes it when it is typed into a cell: "" empties the cell,
// "=..." is a formula, a decimal number ("15", "-2.5", "1e3") a number, "h:mm" or
// "h:mm:ss" (minutes and seconds below 60) a time of that many hours, minutes and seconds,
// anything else text.
TTypedEntry ParseTyped(std::string_view Text);

struct TCellFormat {
    bool Bold = false;
    int HorizontalAlignment = xlHAlignGeneral;
    std::string NumberFormat = "General";
    // Line styles of the cell's own edges and diagonals; xlNone draws nothing.
    int Left = xlNone, Top = xlNone, Right = xlNone, Bottom = xlNone;
    int DiagonalDown = xlNone, DiagonalUp = xlNone;
    friend bool operator==(const TCellFormat &, const TCellFormat &) = default;
};

struct TCell {
    TTypedEntry Value;        // a formula's text is in A1 notation
    std::string FormulaR1C1;  // the formula as entered in R1C1 notation, empty otherwise
    TCellFormat Format;
};

struct TCellRect {
    TCellAddress First, Last;
};

class TExcelWorksheet {
public:
    std::string Name = "Sheet1";
    TCellAddress ActiveCell;
    std::map<std::pair<int, int>, TCell> Cells;  // (row, column)
    std::vector<TCellRect> MergedCells;
    std::map<int, double> ColumnWidths;  // in characters, set by AutoFit

    TCell &At(TCellAddress Address) { return Cells[{Address.Row, Address.Column}]; }
    const TCell *Find(TCellAddress Address) const;
    // The text the cell shows, as far as it is known without calculating: a formula
    // shows nothing until the spreadsheet program has calculated it.
    std::string DisplayText(TCellAddress Address) const;
};

class TExcelWorkbook {
public:
    TExcelWorksheet &ActiveSheet() { return *Sheets.front(); }
    const TExcelWorksheet &ActiveSheet() const { return *Sheets.front(); }
    // Writes the workbook as an .xlsx file (WriteXlsx).
    void SaveAs(const std::string &FileName) const;

    std::vector<std::unique_ptr<TExcelWorksheet>> Sheets;
};

class TExcelRange;

class TExcelBorder {
public:
    TExcelBorder(TExcelWorksheet &Sheet, TCellRect Rect, int Index) : m_Sheet(Sheet), m_Rect(Rect), m_Index(Index) {}
    // xlNone or one of the line styles above; Exception for any other value.
    void SetLineStyle(int Style);

private:
    TExcelWorksheet &m_Sheet;
    TCellRect m_Rect;
    int m_Index;
};

class TExcelBorders {
public:
    TExcelBorders(TExcelWorksheet &Sheet, TCellRect Rect) : m_Sheet(Sheet), m_Rect(Rect) {}
    // Border index 5 to 12; Exception for any other.
    TExcelBorder Item(int Index) const;

private:
    TExcelWorksheet &m_Sheet;
    TCellRect m_Rect;
};

class TExcelFont {
public:
    TExcelFont(TExcelWorksheet &Sheet, TCellRect Rect) : m_Sheet(Sheet), m_Rect(Rect) {}
    void SetBold(bool Bold);

private:
    TExcelWorksheet &m_Sheet;
    TCellRect m_Rect;
};

// A rectangle of cells of one sheet; a value that names the cells, like the automation
// interface's range object.
class TExcelRange {
public:
    TExcelRange(TExcelWorksheet &Sheet, TCellRect Rect) : m_Sheet(&Sheet), m_Rect(Rect) {}

    const TCellRect &Rect() const { return m_Rect; }
    // The cell to the right of the range's first cell.
    TExcelRange Next() const;
    // Makes the first cell the active cell.
    void Select();
    // Every cell of the range takes the text as if typed; a formula stays in A1 notation.
    void SetValue(std::string_view Text);
    // Every cell takes the text as if typed; a formula is read in R1C1 notation and
    // stored in A1 notation for each cell.
    void SetFormulaR1C1(std::string_view Text);
    // Copies this range's cells down (or right) over Destination, which must start with
    // this range and keep its width (or height); formulas entered in R1C1 notation are
    // entered again in each cell, which is how their relative references move.
    void AutoFill(const TExcelRange &Destination, int Type);
    void SetHorizontalAlignment(int Alignment);
    TExcelFont Font() const { return TExcelFont(*m_Sheet, m_Rect); }
    // Across false: the range becomes one merged cell.
    void Merge(bool Across = false);
    void SetNumberFormat(std::string_view Format);
    TExcelBorders Borders() const { return TExcelBorders(*m_Sheet, m_Rect); }
    // The whole columns of the range.
    TExcelRange EntireColumn() const;
    // Fits the width of each column of the range to the widest text its cells show;
    // merged cells and formulas do not count, a column with nothing to show keeps its width.
    void AutoFit();

private:
    TExcelWorksheet *m_Sheet;
    TCellRect m_Rect;
};

class TExcelWorkbooks {
public:
    // A new workbook with one empty sheet whose active cell is A1; it becomes the active one.
    TExcelWorkbook &Add();
    int Count() const { return static_cast<int>(m_Books.size()); }
    TExcelWorkbook &Item(int Index) const { return *m_Books.at(static_cast<std::size_t>(Index - 1)); }

private:
    std::vector<std::unique_ptr<TExcelWorkbook>> m_Books;
};

class TExcelApplication {
public:
    // Program: where Show opens the workbooks; none for an application that is never shown.
    explicit TExcelApplication(TSpreadsheetProgram *Program = nullptr) : m_Program(Program) {}

    bool Visible() const { return m_Visible; }
    void SetVisible(bool Visible) { m_Visible = Visible; }
    TExcelWorkbooks &Workbooks() { return m_Workbooks; }
    // The last workbook added; Exception when there is none.
    TExcelWorkbook &ActiveWorkbook();
    TExcelRange ActiveCell();
    // The range from First to Last, both A1 cell names; Exception for a bad name.
    TExcelRange Range(std::string_view First, std::string_view Last);
    // Every cell of the active sheet.
    TExcelRange Cells();
    // When visible: every workbook not shown yet is written into a private folder of its
    // own and opened in the spreadsheet program. Returns the files opened.
    std::vector<std::string> Show();

private:
    TSpreadsheetProgram *m_Program;
    bool m_Visible = false;
    TExcelWorkbooks m_Workbooks;
    int m_Shown = 0;
};
