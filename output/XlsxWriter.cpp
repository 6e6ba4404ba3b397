#include "output/XlsxWriter.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <xlsxwriter.h>

#include "output/Workbook.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

namespace {

void Check(lxw_error Error, const char *What)
{
    if (Error != LXW_NO_ERROR)
        throw Exception(std::string("WriteXlsx(): ") + What + ": " + lxw_strerror(Error));
}

uint8_t BorderStyle(int LineStyle)
{
    switch (LineStyle) {
    case xlContinuous: return LXW_BORDER_THIN;
    case xlDash: return LXW_BORDER_DASHED;
    case xlDot: return LXW_BORDER_DOTTED;
    case xlDouble: return LXW_BORDER_DOUBLE;
    case xlDashDot: return LXW_BORDER_DASH_DOT;
    case xlDashDotDot: return LXW_BORDER_DASH_DOT_DOT;
    case xlSlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    default: return LXW_BORDER_NONE;
    }
}

// One lxw_format for each distinct cell format; the workbook owns them.
class TFormats {
public:
    explicit TFormats(lxw_workbook *Book) : m_Book(Book) {}

    lxw_format *Get(const TCellFormat &F)
    {
        if (F == TCellFormat{})
            return nullptr;
        for (const auto &[format, made] : m_Made)
            if (format == F)
                return made;
        lxw_format *x = workbook_add_format(m_Book);
        if (!x)
            throw Exception("WriteXlsx(): out of memory");
        if (F.Bold)
            format_set_bold(x);
        if (F.HorizontalAlignment == xlCenter)
            format_set_align(x, LXW_ALIGN_CENTER);
        else if (F.HorizontalAlignment == xlLeft)
            format_set_align(x, LXW_ALIGN_LEFT);
        else if (F.HorizontalAlignment == xlRight)
            format_set_align(x, LXW_ALIGN_RIGHT);
        if (F.NumberFormat != "General")
            format_set_num_format(x, F.NumberFormat.c_str());
        format_set_left(x, BorderStyle(F.Left));
        format_set_top(x, BorderStyle(F.Top));
        format_set_right(x, BorderStyle(F.Right));
        format_set_bottom(x, BorderStyle(F.Bottom));
        const bool down = F.DiagonalDown != xlNone, up = F.DiagonalUp != xlNone;
        if (down || up) {
            format_set_diag_type(x, down && up ? LXW_DIAGONAL_BORDER_UP_DOWN
                                    : down     ? LXW_DIAGONAL_BORDER_DOWN
                                               : LXW_DIAGONAL_BORDER_UP);
            format_set_diag_border(x, BorderStyle(down ? F.DiagonalDown : F.DiagonalUp));
        }
        m_Made.emplace_back(F, x);
        return x;
    }

private:
    lxw_workbook *m_Book;
    std::vector<std::pair<TCellFormat, lxw_format *>> m_Made;
};

void WriteSheet(lxw_worksheet *Sheet, const TExcelWorksheet &From, TFormats &Formats)
{
    // The merges first: merging writes blank cells, which the cells below then replace.
    for (const TCellRect &m : From.MergedCells) {
        const TCell *first = From.Find(m.First);
        Check(worksheet_merge_range(Sheet, m.First.Row - 1, m.First.Column - 1, m.Last.Row - 1, m.Last.Column - 1,
                                    "", Formats.Get(first ? first->Format : TCellFormat{})),
              "merge");
    }
    for (const auto &[key, cell] : From.Cells) {
        const lxw_row_t row = key.first - 1;
        const lxw_col_t column = static_cast<lxw_col_t>(key.second - 1);
        lxw_format *format = Formats.Get(cell.Format);
        switch (cell.Value.Kind) {
        case TEntryKind::Number:
            Check(worksheet_write_number(Sheet, row, column, cell.Value.Number, format), "number");
            break;
        case TEntryKind::Text:
            Check(worksheet_write_string(Sheet, row, column, cell.Value.Text.c_str(), format), "text");
            break;
        case TEntryKind::Formula: {
            // An empty result makes every spreadsheet program calculate the formula on opening.
            const std::string formula = "=" + cell.Value.Text;
            Check(worksheet_write_formula_str(Sheet, row, column, formula.c_str(), format, ""), "formula");
            break;
        }
        case TEntryKind::Empty:
            if (format)
                Check(worksheet_write_blank(Sheet, row, column, format), "cell");
            break;
        }
    }
    for (const auto &[column, width] : From.ColumnWidths)
        Check(worksheet_set_column(Sheet, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1),
                                   width, nullptr),
              "column width");
    worksheet_set_selection(Sheet, From.ActiveCell.Row - 1, static_cast<lxw_col_t>(From.ActiveCell.Column - 1),
                            From.ActiveCell.Row - 1, static_cast<lxw_col_t>(From.ActiveCell.Column - 1));
}

}  // namespace

void WriteXlsx(const TExcelWorkbook &Book, const std::string &FileName)
{
    TSafeFileWriter file(FileName);
    lxw_workbook *book = workbook_new(file.TempName().c_str());
    if (!book)
        throw Exception("WriteXlsx(): out of memory");
    // The library frees the workbook only when it closes it, which writes the file.
    bool closed = false;
    auto close = [&] {
        closed = true;
        return workbook_close(book);
    };
    try {
        TFormats formats(book);
        for (const auto &sheet : Book.Sheets) {
            lxw_worksheet *ws = workbook_add_worksheet(book, sheet->Name.c_str());
            if (!ws)
                throw Exception("WriteXlsx(): bad sheet name \"" + sheet->Name + "\"");
            WriteSheet(ws, *sheet, formats);
        }
    } catch (...) {
        if (!closed)
            close();
        throw;
    }
    const lxw_error error = close();
    if (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE)
        throw EInOutError(EIO, FileErrorText(TFileAction::Write, FileName, lxw_strerror(error)));
    Check(error, "close");
    file.Commit();
}
