/*
 * Holds cell contents in a sparse map per sheet and changes them through range objects that carry
 * only a sheet and a rectangle. Typed text goes through Enter and ParseTyped into a number, text
 * or formula, while the format setters change the same stored cells by way of ForEachCell. AutoFit
 * measures what DisplayText gives for those cells, so entries and number formats have to be in
 * place before it runs. The application works on the first sheet of the last workbook added, and
 * Show saves the workbooks it has not shown yet and hands their files to the spreadsheet program.
 */
#include "output/Workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/text/TextUtils.h"
#include "output/XlsxWriter.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Spreadsheet.h"

namespace {

// Compares with the ASCII digits directly, so the answer does not depend on the locale.
bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// A decimal number with optional sign, fraction and exponent, nothing else.
std::optional<double> ReadNumber(std::string_view Text)
{
    // The scan checks the whole shape before from_chars runs, which alone would also take words
    // such as "inf" and "nan".
    std::size_t p = 0;
    if (p < Text.size() && (Text[p] == '+' || Text[p] == '-'))
        ++p;
    // Counts digits on both sides of the point together, so ".5" and "5." are numbers while "." or
    // "-" alone is not.
    std::size_t digits = 0;
    while (p < Text.size() && IsDigit(Text[p]))
        ++p, ++digits;
    if (p < Text.size() && Text[p] == '.') {
        ++p;
        while (p < Text.size() && IsDigit(Text[p]))
            ++p, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (p < Text.size() && (Text[p] == 'e' || Text[p] == 'E')) {
        ++p;
        if (p < Text.size() && (Text[p] == '+' || Text[p] == '-'))
            ++p;
        std::size_t exponent = 0;
        while (p < Text.size() && IsDigit(Text[p]))
            ++p, ++exponent;
        // An exponent mark needs at least one digit after it: "1e3" is a number, "1e" and "1e+"
        // are left to be text.
        if (exponent == 0)
            return std::nullopt;
    }
    if (p != Text.size())
        return std::nullopt;
    // from_chars takes no plus sign, and reads the same whatever the process locale is.
    std::string_view digitsText = Text[0] == '+' ? Text.substr(1) : Text;
    double value = 0;
    const auto [end, ec] = std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), value);
    // A value out of range for a double, such as "1e400", is refused here, so ParseTyped keeps it
    // as text.
    if (ec != std::errc() || end != digitsText.data() + digitsText.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "h:mm" or "h:mm:ss" as a fraction of a day.
std::optional<double> ReadTime(std::string_view Text)
{
    // Hours, minutes and seconds; a field that is not given stays 0, so "1:30" counts as 1:30:00.
    long long fields[3] = {0, 0, 0};
    int count = 0;
    std::size_t p = 0;
    while (count < 3) {
        std::size_t start = p;
        long long v = 0;
        // At most six digits are read per field, which keeps the sum of seconds far from overflow.
        // A seventh digit is then met where a colon is expected, and the text is refused.
        while (p < Text.size() && IsDigit(Text[p]) && p - start < 6)
            v = v * 10 + (Text[p++] - '0');
        const std::size_t width = p - start;
        // The hours may be long and pass 24, but later fields take one or two digits up to 59:
        // "100:05" is a time, "1:60" and "1:005" are not.
        if (width == 0 || (count > 0 && width > 2) || (count > 0 && v > 59))
            return std::nullopt;
        fields[count++] = v;
        if (p == Text.size())
            break;
        if (Text[p] != ':')
            return std::nullopt;
        ++p;
    }
    if (count < 2 || p != Text.size())
        return std::nullopt;
    // "00:04:05" gives 0 * 3600 + 4 * 60 + 5 = 245 seconds, stored as 245 / 86400, about 0.0028356
    // of a day.
    return static_cast<double>(fields[0] * 3600 + fields[1] * 60 + fields[2]) / 86400.0;
}

// The shortest text that gives Value back, as a spreadsheet's General format shows it.
std::string GeneralText(double Value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", Value);
    return buffer;
}

// A time format of h, hh, m, mm, s, ss, and [h] for the hours elapsed, past a day too;
// other characters stand as they are.
std::string TimeText(double Value, std::string_view Format)
{
    // Rounds to whole seconds first, because a fraction of a day seldom has an exact binary form
    // and cutting it off could show a second too few.
    const long long total = std::llround(Value * 86400.0);
    // The hours here wrap at a day, unlike those of [h]: 90000 seconds give 1 for "h" and 25 for
    // "[h]".
    const long long parts[3] = {total / 3600 % 24, total / 60 % 60, total % 60};
    std::string out;
    for (std::size_t i = 0; i < Format.size();) {
        // Has to be tested before the single letters, or the bracket would be copied as a plain
        // character and the h read as the hour of the day.
        if (Format.substr(i, 3) == "[h]" || Format.substr(i, 3) == "[H]") {
            out += std::to_string(total / 3600);
            i += 3;
            continue;
        }
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(Format[i])));
        const int part = c == 'h' ? 0 : c == 'm' ? 1 : c == 's' ? 2 : -1;
        if (part < 0) {
            out += Format[i++];
            continue;
        }
        // The length of the run of one letter sets the padding: 245 seconds under "[h]:mm:ss" read
        // "0:04:05", and under "h:m:s" they read "0:4:5".
        std::size_t n = 0;
        while (i < Format.size() && std::tolower(static_cast<unsigned char>(Format[i])) == c)
            ++i, ++n;
        out += n >= 2 ? TwoDigits(static_cast<int>(parts[part])) : std::to_string(parts[part]);
    }
    return out;
}

// A single h, m or s in either case is enough to make DisplayText show the number through
// TimeText.
bool IsTimeFormat(std::string_view Format)
{
    return Format.find_first_of("hmsHMS") != std::string_view::npos && Format != "General";
}

// Both corners belong to the rectangle, here and in Overlap.
bool Inside(const TCellRect &Rect, int Row, int Column)
{
    return Row >= Rect.First.Row && Row <= Rect.Last.Row && Column >= Rect.First.Column && Column <= Rect.Last.Column;
}

// Two rectangles share a cell exactly when their row spans and their column spans both meet;
// touching sides without a common cell do not count.
bool Overlap(const TCellRect &A, const TCellRect &B)
{
    return A.First.Row <= B.Last.Row && B.First.Row <= A.Last.Row && A.First.Column <= B.Last.Column &&
           B.First.Column <= A.Last.Column;
}

// Formats and texts are set cell by cell, so a range that names whole columns is refused.
template <typename F> void ForEachCell(TExcelWorksheet &Sheet, const TCellRect &Rect, const char *Operation, F &&Do)
{
    // Computed in long long, as the cells of a whole sheet would not fit an int. The check comes
    // before the loop, so a refused range leaves its cells untouched.
    const long long area =
        static_cast<long long>(Rect.Last.Row - Rect.First.Row + 1) * (Rect.Last.Column - Rect.First.Column + 1);
    if (area > 1'000'000)
        throw Exception(std::string("TExcelRange.") + Operation + "(): the range is too large");
    for (int r = Rect.First.Row; r <= Rect.Last.Row; ++r)
        for (int c = Rect.First.Column; c <= Rect.Last.Column; ++c)
            Do(Sheet.At({r, c}), r, c);
}

// Replaces the content of one cell and leaves its Format alone, so values and formats can be set
// in either order.
void Enter(TCell &Cell, std::string_view Text, bool R1C1, int Row, int Column)
{
    Cell.Value = ParseTyped(Text);
    Cell.FormulaR1C1.clear();
    if (Cell.Value.Kind == TEntryKind::Formula && R1C1) {
        Cell.FormulaR1C1 = std::string(Text);
        // A relative reference depends on the cell that holds it, so one R1C1 text gives each cell
        // of a range its own A1 formula.
        Cell.Value.Text = R1C1ToA1(Cell.Value.Text, Row, Column);
    }
}

}  // namespace

// The tests run from the explicit marks to the guesses: apostrophe, equals sign, number, time, and
// text for what is left. A time becomes a plain Number, and no number format is chosen for it;
// "00:04:05" shows as 0.002835648148 until SetNumberFormat gives the cell a time format.
TTypedEntry ParseTyped(std::string_view Text)
{
    TTypedEntry entry;
    if (Text.empty())
        return entry;
    // A leading apostrophe keeps the rest as text, whatever it reads as.
    if (Text.front() == '\'') {
        entry.Kind = TEntryKind::Text;
        entry.Text = std::string(Text.substr(1));
        return entry;
    }
    // A lone "=" has no formula behind it and falls through to be text.
    if (Text.front() == '=' && Text.size() > 1) {
        entry.Kind = TEntryKind::Formula;
        entry.Text = std::string(Text.substr(1));
        return entry;
    }
    if (const std::optional<double> n = ReadNumber(Text)) {
        entry.Kind = TEntryKind::Number;
        entry.Number = *n;
        return entry;
    }
    if (const std::optional<double> t = ReadTime(Text)) {
        entry.Kind = TEntryKind::Number;
        entry.Number = *t;
        return entry;
    }
    entry.Kind = TEntryKind::Text;
    entry.Text = std::string(Text);
    return entry;
}

// Looks a cell up without creating it, unlike At; null means the sheet stores nothing there. The
// map never moves its elements, so the pointer stays good while other cells are added.
const TCell *TExcelWorksheet::Find(TCellAddress Address) const
{
    const auto it = Cells.find({Address.Row, Address.Column});
    return it == Cells.end() ? nullptr : &it->second;
}

std::string TExcelWorksheet::DisplayText(TCellAddress Address) const
{
    const TCell *cell = Find(Address);
    if (!cell)
        return {};
    switch (cell->Value.Kind) {
    case TEntryKind::Text: return cell->Value.Text;
    case TEntryKind::Number:
        return IsTimeFormat(cell->Format.NumberFormat) ? TimeText(cell->Value.Number, cell->Format.NumberFormat)
                                                       : GeneralText(cell->Value.Number);
    // Empty cells and formulas both give an empty string, which AutoFit takes as nothing to
    // measure.
    default: return {};
    }
}

void TExcelWorkbook::SaveAs(const std::string &FileName) const
{
    WriteXlsx(*this, FileName);
}

void TExcelBorder::SetLineStyle(int Style)
{
    static constexpr int styles[] = {xlNone,   xlContinuous, xlDash,       xlDot,
                                     xlDouble, xlDashDot,    xlDashDotDot, xlSlantDashDot};
    // The style is checked before the first cell changes, so an unknown one leaves the sheet as it
    // was.
    if (std::find(std::begin(styles), std::end(styles), Style) == std::end(styles))
        throw Exception("TExcelBorder.LineStyle: unknown line style " + std::to_string(Style));
    const TCellRect &r = m_Rect;
    // The whole range is visited, and the position of each cell decides whether it takes the line.
    // An edge goes only to the outermost row or column, while a diagonal goes to each cell.
    ForEachCell(m_Sheet, r, "Borders", [&](TCell &Cell, int Row, int Column) {
        TCellFormat &f = Cell.Format;
        switch (m_Index) {
        case xlDiagonalDown: f.DiagonalDown = Style; break;
        case xlDiagonalUp: f.DiagonalUp = Style; break;
        case xlEdgeLeft:
            if (Column == r.First.Column)
                f.Left = Style;
            break;
        case xlEdgeTop:
            if (Row == r.First.Row)
                f.Top = Style;
            break;
        case xlEdgeBottom:
            if (Row == r.Last.Row)
                f.Bottom = Style;
            break;
        case xlEdgeRight:
            if (Column == r.Last.Column)
                f.Right = Style;
            break;
        // An inside line is the edge of the cells on both of its sides.
        case xlInsideVertical:
            // Over columns B to D, B gets a right edge, C both edges and D a left edge. A range
            // one column wide has no inside line and stays unchanged.
            if (Column > r.First.Column)
                f.Left = Style;
            if (Column < r.Last.Column)
                f.Right = Style;
            break;
        case xlInsideHorizontal:
            if (Row > r.First.Row)
                f.Top = Style;
            if (Row < r.Last.Row)
                f.Bottom = Style;
            break;
        }
    });
}

TExcelBorder TExcelBorders::Item(int Index) const
{
    // The border constants run without a gap from 5 to 12, so comparing with the two ends is
    // enough; SetLineStyle relies on this, as its switch has no default.
    if (Index < xlDiagonalDown || Index > xlInsideHorizontal)
        throw Exception("TExcelBorders.Item(): no border " + std::to_string(Index));
    return TExcelBorder(m_Sheet, m_Rect, Index);
}

void TExcelFont::SetBold(bool Bold)
{
    ForEachCell(m_Sheet, m_Rect, "Font", [Bold](TCell &Cell, int, int) { Cell.Format.Bold = Bold; });
}

// Counts from the first cell, not from the end of the range: for A1:C1 it gives B1.
TExcelRange TExcelRange::Next() const
{
    TCellAddress next{m_Rect.First.Row, m_Rect.First.Column + 1};
    if (next.Column > MaxSheetColumns)
        throw Exception("TExcelRange.Next(): the last column has no next cell");
    return TExcelRange(*m_Sheet, {next, next});
}

void TExcelRange::Select()
{
    m_Sheet->ActiveCell = m_Rect.First;
}

void TExcelRange::SetValue(std::string_view Text)
{
    ForEachCell(*m_Sheet, m_Rect, "Value",
                [Text](TCell &Cell, int Row, int Column) { Enter(Cell, Text, false, Row, Column); });
}

// Differs from SetValue only in how a formula is read; numbers, times and plain texts come out the
// same.
void TExcelRange::SetFormulaR1C1(std::string_view Text)
{
    ForEachCell(*m_Sheet, m_Rect, "FormulaR1C1",
                [Text](TCell &Cell, int Row, int Column) { Enter(Cell, Text, true, Row, Column); });
}

void TExcelRange::AutoFill(const TExcelRange &Destination, int Type)
{
    if (Type != xlFillDefault)
        throw Exception("TExcelRange.AutoFill(): unknown fill type " + std::to_string(Type));
    const TCellRect &src = m_Rect;
    const TCellRect &dst = Destination.m_Rect;
    // Both tests demand a common first cell. When the destination equals the range both hold, and
    // nothing is filled since its cells are all inside the source.
    const bool down = dst.First == src.First && dst.First.Column == src.First.Column &&
                      dst.Last.Column == src.Last.Column && dst.Last.Row >= src.Last.Row;
    const bool right = dst.First == src.First && dst.Last.Row == src.Last.Row && dst.Last.Column >= src.Last.Column;
    if (Destination.m_Sheet != m_Sheet || (!down && !right))
        throw Exception("TExcelRange.AutoFill(): the destination must extend the range");
    const int height = src.Last.Row - src.First.Row + 1;
    const int width = src.Last.Column - src.First.Column + 1;
    ForEachCell(*m_Sheet, dst, "AutoFill", [&](TCell &Cell, int Row, int Column) {
        // Source cells are left alone, so they still hold their original content when later cells
        // copy from them.
        if (Inside(src, Row, Column))
            return;
        // The source repeats as a pattern and no series is continued. With rows 2 to 3 filled down
        // to row 7, row 5 copies row 2 + 3 % 2 = 3 and row 6 copies row 2 + 4 % 2 = 2.
        const TCellAddress from = down ? TCellAddress{src.First.Row + (Row - src.First.Row) % height, Column}
                                       : TCellAddress{Row, src.First.Column + (Column - src.First.Column) % width};
        const TCell *source = m_Sheet->Find(from);
        // Copies the format along with the value; a source cell that was never stored empties the
        // target and resets its format.
        Cell = source ? *source : TCell{};
        if (!Cell.FormulaR1C1.empty())
            Enter(Cell, Cell.FormulaR1C1, true, Row, Column);
    });
}

void TExcelRange::SetHorizontalAlignment(int Alignment)
{
    if (Alignment != xlHAlignGeneral && Alignment != xlLeft && Alignment != xlCenter && Alignment != xlRight)
        throw Exception("TExcelRange.HorizontalAlignment: unknown alignment " + std::to_string(Alignment));
    ForEachCell(*m_Sheet, m_Rect, "HorizontalAlignment",
                [Alignment](TCell &Cell, int, int) { Cell.Format.HorizontalAlignment = Alignment; });
}

void TExcelRange::Merge(bool Across)
{
    std::vector<TCellRect> rects;
    // Across merges each row on its own: A1:C2 becomes A1:C1 and A2:C2 instead of one block.
    if (Across)
        for (int r = m_Rect.First.Row; r <= m_Rect.Last.Row; ++r)
            rects.push_back({{r, m_Rect.First.Column}, {r, m_Rect.Last.Column}});
    else
        rects.push_back(m_Rect);
    for (const TCellRect &rect : rects) {
        // A single cell needs no merge, and none is recorded for it.
        if (rect.First == rect.Last)
            continue;
        for (const TCellRect &merged : m_Sheet->MergedCells)
            if (Overlap(merged, rect))
                throw Exception("TExcelRange.Merge(): the range overlaps merged cells");
        // The merged cell keeps the value of its first cell only.
        ForEachCell(*m_Sheet, rect, "Merge", [&rect](TCell &Cell, int Row, int Column) {
            if (Row != rect.First.Row || Column != rect.First.Column) {
                // Only the content goes; the formats stay, so borders set on the covered cells are
                // still there when the sheet is written.
                Cell.Value = {};
                Cell.FormulaR1C1.clear();
            }
        });
        // Recorded last, after the overlap check and the size limit of ForEachCell, either of
        // which may throw.
        m_Sheet->MergedCells.push_back(rect);
    }
}

void TExcelRange::SetNumberFormat(std::string_view Format)
{
    ForEachCell(*m_Sheet, m_Rect, "NumberFormat",
                [Format](TCell &Cell, int, int) { Cell.Format.NumberFormat = std::string(Format); });
}

// Creates no cells, so it is cheap and suits AutoFit, which walks the stored cells; the setters
// built on ForEachCell refuse a range this large.
TExcelRange TExcelRange::EntireColumn() const
{
    return TExcelRange(*m_Sheet, {{1, m_Rect.First.Column}, {MaxSheetRows, m_Rect.Last.Column}});
}

void TExcelRange::AutoFit()
{
    // The widest text so far by column. A column gets an entry only when a cell shows something,
    // which is why the others keep their width.
    std::map<int, double> widths;
    for (const auto &[key, cell] : m_Sheet->Cells) {
        // Plain variables: the fuzz build's clang lets no lambda capture a structured binding.
        const int row = key.first;
        const int column = key.second;
        if (!Inside(m_Rect, row, column))
            continue;
        if (std::any_of(m_Sheet->MergedCells.begin(), m_Sheet->MergedCells.end(),
                        [&](const TCellRect &m) { return Inside(m, row, column); }))
            continue;
        const std::string text = m_Sheet->DisplayText({row, column});
        if (text.empty())
            continue;
        // Widths count characters of the default font's digit width; letters run a little
        // wider on average, bold ones wider still, and a cell keeps a margin on each side.
        const double perChar = cell.Format.Bold ? 1.2 : 1.1;
        // A bold "Titolo" needs 6 * 1.2 + 1 = 8.2, a plain "00:04:05" 8 * 1.1 + 1 = 9.8.
        // Characters are counted, not bytes, so accented letters do not widen the column.
        const double width = static_cast<double>(Utf8Length(text)) * perChar + 1.0;
        widths[column] = std::max(widths[column], width);
    }
    for (const auto &[column, width] : widths)
        m_Sheet->ColumnWidths[column] = std::round(width * 100.0) / 100.0;
}

// The sheet is added at once because ActiveSheet takes the front of Sheets without a check. Books
// and sheets are held by pointer, so references and ranges stay valid when more workbooks are
// added.
TExcelWorkbook &TExcelWorkbooks::Add()
{
    auto book = std::make_unique<TExcelWorkbook>();
    book->Sheets.push_back(std::make_unique<TExcelWorksheet>());
    m_Books.push_back(std::move(book));
    return *m_Books.back();
}

TExcelWorkbook &TExcelApplication::ActiveWorkbook()
{
    if (m_Workbooks.Count() == 0)
        throw Exception("TExcelApplication.ActiveWorkbook: no workbook is open");
    // Item counts from 1, so Count() itself is the index of the last workbook.
    return m_Workbooks.Item(m_Workbooks.Count());
}

TExcelRange TExcelApplication::ActiveCell()
{
    TExcelWorksheet &sheet = ActiveWorkbook().ActiveSheet();
    return TExcelRange(sheet, {sheet.ActiveCell, sheet.ActiveCell});
}

TExcelRange TExcelApplication::Range(std::string_view First, std::string_view Last)
{
    const std::optional<TCellAddress> a = ParseCellName(First);
    const std::optional<TCellAddress> b = ParseCellName(Last);
    if (!a || !b)
        throw Exception("TExcelApplication.Range(): bad cell name \"" + std::string(!a ? First : Last) + "\"");
    // The two names may be any opposite corners: "C5" and "A2" give A2:C5. The loops and the area
    // count need First to be the upper left cell.
    TCellRect rect{{std::min(a->Row, b->Row), std::min(a->Column, b->Column)},
                   {std::max(a->Row, b->Row), std::max(a->Column, b->Column)}};
    return TExcelRange(ActiveWorkbook().ActiveSheet(), rect);
}

TExcelRange TExcelApplication::Cells()
{
    return TExcelRange(ActiveWorkbook().ActiveSheet(), {{1, 1}, {MaxSheetRows, MaxSheetColumns}});
}

// Does nothing until SetVisible(true) has been called; from then on a program is required, even
// with no workbook to show.
std::vector<std::string> TExcelApplication::Show()
{
    std::vector<std::string> files;
    if (!m_Visible)
        return files;
    if (!m_Program)
        throw Exception("TExcelApplication.Visible: no spreadsheet program to show the workbook in");
    // m_Shown moves on only after the file is saved and opened, so a workbook whose step throws is
    // tried again by the next call. One already shown is not written again, even if it has changed
    // since.
    for (; m_Shown < m_Workbooks.Count(); ++m_Shown) {
        // A folder of its own, readable by this user only: the sheet may list private names.
        const std::string folder = CreatePrivateTempFolder("kelvane-tape-");
        const std::string file = folder + "/Tape" + std::to_string(m_Shown + 1) + ".xlsx";
        m_Workbooks.Item(m_Shown + 1).SaveAs(file);
        m_Program->Open(file);
        files.push_back(file);
    }
    return files;
}
