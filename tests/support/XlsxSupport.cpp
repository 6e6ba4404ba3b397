#include "tests/support/XlsxSupport.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "output/CellNames.h"
#include "platform/Errors.h"
#include "tests/support/TestSupport.h"

namespace kt {

namespace {

std::vector<std::string> SplitTabs(const std::string &Line)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = Line.find('\t', start);
        // Without a further tab the count is still huge, and substr stops at the end of the line.
        // Empty fields are kept, and even an empty line yields one part, which lets ReadXlsx look
        // at f[0] unchecked.
        parts.push_back(Line.substr(start, tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

// RFC 4180 fields: quoted ones may hold commas, doubled quotes and line breaks.
std::vector<std::vector<std::string>> ParseCsv(const std::string &Text)
{
    // One row is open from the start, so rows.back() is valid throughout.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        // Inside quotes just the quote character is special: a doubled one adds a single quote and
        // skips its twin, a lone one closes the field. Commas and line breaks are plain text here.
        if (quoted) {
            if (c == '"' && i + 1 < Text.size() && Text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            // Opens the next row at once; after a final line break that row is still empty and is
            // taken off again below, so "a,b" gives the same single row with or without the break.
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty())
        rows.back().push_back(field);
    else
        rows.pop_back();
    return rows;
}

}  // namespace

const XlsxCell &XlsxSheet::Cell(const std::string &Name) const
{
    // Static because a reference to it is returned; it stands for a cell the sheet does not hold.
    static const XlsxCell blank{"-", "", "", "General", false, "general", {"-", "-", "-", "-"}, "-"};
    const auto it = Cells.find(Name);
    return it == Cells.end() ? blank : it->second;
}

XlsxSheet ReadXlsx(const std::string &Path)
{
    const RunResult r = RunProgram({"/usr/bin/python3", KELVANE_XLSX_READER, Path});
    if (r.Status != 0)
        throw std::runtime_error("read_xlsx.py failed on " + Path + ": " + r.Err);
    XlsxSheet sheet;
    std::istringstream lines(r.Out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        // A cell record with another number of fields is passed over, whereas the other records
        // throw when a field is missing.
        if (f[0] == "cell" && f.size() == 13)
            sheet.Cells[f[1]] =
                XlsxCell{f[2], f[3], f[4], f[5], f[6] == "bold", f[7], {f[8], f[9], f[10], f[11]}, f[12]};
        else if (f[0] == "merge")
            sheet.Merges.push_back(f.at(1));
        else if (f[0] == "width")
            sheet.Widths[std::stoi(f.at(1))] = std::stod(f.at(2));
        else if (f[0] == "active")
            sheet.Active = f.at(1);
    }
    return sheet;
}

std::string ShownSheet::At(const std::string &CellName) const
{
    const auto cell = ParseCellName(CellName);
    if (!cell)
        throw std::invalid_argument("bad cell name " + CellName);
    // Names count from 1 and the vectors from 0, so row 3, column 2 reads Rows[2][1]. A place
    // beyond the CSV's rows or columns counts as empty.
    const auto row = static_cast<std::size_t>(cell->Row - 1), column = static_cast<std::size_t>(cell->Column - 1);
    return row < Rows.size() && column < Rows[row].size() ? Rows[row][column] : std::string();
}

ShownSheet ShowInLibreOffice(const std::string &Path, const std::string &WorkDir)
{
    // A profile of its own keeps the conversion apart from a LibreOffice already running for the
    // user. WorkDir must be absolute, as it goes into a file URL.
    const std::string profile = WorkDir + "/office-profile";
    const std::string outDir = WorkDir + "/office-out";
    // Comma, double quote, UTF-8, and the cells' texts as shown (the last option).
    const RunResult r = RunProgram(
        {"/usr/bin/soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore", "--convert-to",
         "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "--outdir", outDir, Path});
    // The converter names its output after the input's stem: list.xlsx becomes list.csv. The
    // file's existence is checked besides the exit status.
    const std::string csv = outDir + "/" + std::filesystem::path(Path).stem().string() + ".csv";
    if (r.Status != 0 || !std::filesystem::exists(csv))
        throw std::runtime_error("LibreOffice did not convert " + Path + ": " + r.Out + r.Err);
    ShownSheet shown;
    shown.Rows = ParseCsv(ReadText(csv));
    return shown;
}

RecordingSpreadsheet::~RecordingSpreadsheet()
{
    std::error_code ec;
    // Removes the whole folder around each opened file, so a file passed to Open must lie in a
    // folder made for it alone.
    for (const std::string &f : Opened)
        std::filesystem::remove_all(std::filesystem::path(f).parent_path(), ec);
}

void RecordingSpreadsheet::Open(const std::string &FileName)
{
    // Zeroed, so a folder that cannot be examined is recorded with mode 0.
    struct stat st {};
    stat(std::filesystem::path(FileName).parent_path().c_str(), &st);
    // The mask drops the file type and leaves the permission bits: 040700 becomes 0700.
    FolderModes.push_back(st.st_mode & 07777);
    Opened.push_back(FileName);
    // Thrown after recording, so a refused file is still listed and its folder still removed.
    if (Fail)
        throw ESpreadsheetNotShown(FileName, TErrorText("No spreadsheet program to show %1", {FileName}));
}

}  // namespace kt
