/*
 * Writes a workbook held in memory to an .xlsx file through libxlsxwriter. WriteXlsx has the
 * library build the file under a temporary name, passes each sheet to WriteSheet, and commits only
 * after the library has closed the book without an error. Library errors go through Check, which
 * adds what the library printed to stderr, reached through the Capture pointer that WriteXlsx sets
 * for the length of the call. Cell positions count from 1 in the workbook and from 0 in the
 * library, so each one is lowered by one on the way.
 */
#include "output/XlsxWriter.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include <unistd.h>

#include <xlsxwriter.h>

#include "output/Workbook.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

namespace {

// While it lives, what is written to stderr goes to a file of its own: the library
// prints its errors there and nowhere else. Only the thread that writes the workbook
// runs meanwhile.
class TStderrCapture {
public:
    TStderrCapture() : m_File(std::tmpfile())
    {
        // Sends out what is already buffered, so that earlier output reaches the real stderr and
        // not the capture file.
        std::fflush(stderr);
        if (m_File)
            m_Saved = dup(STDERR_FILENO);
        // Without a temporary file or a spare descriptor m_Saved stays -1: stderr is left as it
        // is, Text() finds nothing, and the workbook is still written.
        if (m_Saved >= 0 && dup2(fileno(m_File), STDERR_FILENO) < 0) {
            close(m_Saved);
            m_Saved = -1;
        }
    }
    ~TStderrCapture()
    {
        // stderr has to point back to its old target before the file goes, or later messages would
        // land in a file nobody can read.
        Restore();
        if (m_File)
            std::fclose(m_File);
    }
    // A copy would restore the same descriptor and close the same file a second time.
    TStderrCapture(const TStderrCapture &) = delete;
    TStderrCapture &operator=(const TStderrCapture &) = delete;

    // What was printed so far, its lines joined by "; ".
    std::string Text()
    {
        std::fflush(stderr);
        std::string out;
        if (!m_File)
            return out;
        std::rewind(m_File);
        for (int c; (c = std::fgetc(m_File)) != EOF;)
            out += c == '\n' ? std::string("; ") : std::string(1, static_cast<char>(c));
        // The last line end also became "; ", so it is cut off again: two printed lines "a" and
        // "b" give "a; b".
        while (out.size() >= 2 && out.compare(out.size() - 2, 2, "; ") == 0)
            out.resize(out.size() - 2);
        // The redirected stderr shares its file position with m_File, so reading has moved it;
        // going back to the end lets later messages follow the earlier ones.
        std::fseek(m_File, 0, SEEK_END);
        return out;
    }

private:
    void Restore()
    {
        if (m_Saved < 0)
            return;
        // Flushed while stderr still points to the capture file, so that buffered library messages
        // do not slip out to the real one.
        std::fflush(stderr);
        dup2(m_Saved, STDERR_FILENO);
        close(m_Saved);
        // Marks the descriptor as given back, which makes a second call do nothing.
        m_Saved = -1;
    }
    std::FILE *m_File;
    int m_Saved = -1;
};

// Lets Check reach the capture without passing it through each call; null whenever no WriteXlsx is
// running.
TStderrCapture *Capture = nullptr;

// What names the step that failed, such as "merge" or "text", and leads the library's own words in
// the exception.
void Check(lxw_error Error, const char *What)
{
    if (Error == LXW_NO_ERROR)
        return;
    std::string message = std::string("WriteXlsx(): ") + What + ": " + lxw_strerror(Error);
    if (Capture)
        if (const std::string said = Capture->Text(); !said.empty())
            message += " (" + said + ")";
    throw Exception(message);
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
    // xlNone ends here, so an unset edge can be passed like the others.
    default: return LXW_BORDER_NONE;
    }
}

// One lxw_format for each distinct cell format; the workbook owns them.
class TFormats {
public:
    explicit TFormats(lxw_workbook *Book) : m_Book(Book) {}

    lxw_format *Get(const TCellFormat &F)
    {
        // Null stands for the library's default format, and WriteSheet also uses it to tell that
        // an empty cell has nothing to draw.
        if (F == TCellFormat{})
            return nullptr;
        // Cells with equal formats share one entry, so the file does not carry a format for each
        // cell. A linear search will do, as a sheet tends to use few distinct formats.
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
            // The library has one border style for both diagonals; when both are set, the style of
            // the downward one is used.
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
        // The merged area takes the format of its first cell, or the default when that cell was
        // never stored.
        const TCell *first = From.Find(m.First);
        Check(worksheet_merge_range(Sheet, m.First.Row - 1, m.First.Column - 1, m.Last.Row - 1, m.Last.Column - 1, "",
                                    Formats.Get(first ? first->Format : TCellFormat{})),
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
            Check(worksheet_write_string(Sheet, row, column, EscapeXlsxText(cell.Value.Text).c_str(), format), "text");
            break;
        case TEntryKind::Formula: {
            // An empty result makes every spreadsheet program calculate the formula on opening.
            const std::string formula = "=" + cell.Value.Text;
            Check(worksheet_write_formula_str(Sheet, row, column, formula.c_str(), format, ""), "formula");
            break;
        }
        case TEntryKind::Empty:
            // Visiting a range stores its cells even when they stay empty. Those without a format
            // need no entry in the file, but a formatted one does, or its borders would be lost.
            if (format)
                Check(worksheet_write_blank(Sheet, row, column, format), "cell");
            break;
        }
    }
    // Only columns measured by AutoFit are listed; the others keep the library's default width.
    // Each call covers a single column, so first and last are the same.
    for (const auto &[column, width] : From.ColumnWidths)
        Check(worksheet_set_column(Sheet, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1), width,
                                   nullptr),
              "column width");
    worksheet_set_selection(Sheet, From.ActiveCell.Row - 1, static_cast<lxw_col_t>(From.ActiveCell.Column - 1),
                            From.ActiveCell.Row - 1, static_cast<lxw_col_t>(From.ActiveCell.Column - 1));
}

}  // namespace

// Spreadsheet programs read "_xHHHH_" in a stored text as the character with that hex code, so a
// text that really contains such a sequence has its first underscore written as a code: "_x0041_"
// becomes "_x005F_x0041_" and shows as typed.
std::string EscapeXlsxText(const std::string &Text)
{
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        // The length test comes before the reads up to i + 6, which keeps them inside the text.
        // Other underscores pass unchanged.
        const bool escape = Text.compare(i, 2, "_x") == 0 && i + 7 <= Text.size() && Text[i + 6] == '_' &&
                            std::isxdigit(static_cast<unsigned char>(Text[i + 2])) &&
                            std::isxdigit(static_cast<unsigned char>(Text[i + 3])) &&
                            std::isxdigit(static_cast<unsigned char>(Text[i + 4])) &&
                            std::isxdigit(static_cast<unsigned char>(Text[i + 5]));
        out += escape ? std::string("_x005F_") : std::string(1, Text[i]);
    }
    return out;
}

void WriteXlsx(const TExcelWorkbook &Book, const std::string &FileName)
{
    TSafeFileWriter file(FileName);
    TStderrCapture capture;
    Capture = &capture;
    // Declared after capture and so destroyed before it, on every way out; Capture never points to
    // an object that is gone.
    struct TUncapture {
        ~TUncapture() { Capture = nullptr; }
    } uncapture;
    lxw_workbook *book = workbook_new(file.TempName().c_str());
    if (!book) {
        const std::string said = capture.Text();
        throw Exception("WriteXlsx(): the workbook could not be made" +
                        (said.empty() ? std::string() : " (" + said + ")"));
    }
    // The library frees the workbook only when it closes it, which writes the file.
    bool closed = false;
    auto close = [&] {
        closed = true;
        return workbook_close(book);
    };
    try {
        // Lives inside the try block, because its format pointers belong to the book and are of no
        // use once that is closed.
        TFormats formats(book);
        for (const auto &sheet : Book.Sheets) {
            lxw_worksheet *ws = workbook_add_worksheet(book, sheet->Name.c_str());
            if (!ws)
                throw Exception("WriteXlsx(): bad sheet name \"" + sheet->Name + "\" (" + capture.Text() + ")");
            WriteSheet(ws, *sheet, formats);
        }
    } catch (...) {
        // Closing is the way to free the book here, though it still writes the temporary file;
        // without the Commit below, that output is not taken over.
        if (!closed)
            close();
        throw;
    }
    const lxw_error error = close();
    // Failing to create the file is reported as an input/output error that names the target file.
    // Other errors go through Check, which can still read the capture.
    if (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE)
        throw EInOutError(EIO, FileErrorText(TFileAction::Write, FileName, lxw_strerror(error)));
    Check(error, "close");
    // Has to stay last: the file is complete only after a close without error.
    file.Commit();
}
