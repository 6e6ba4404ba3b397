#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/Spreadsheet.h"

// Reading workbooks back in the tests: the file's own contents (tests/output/read_xlsx.py),
// and what a real spreadsheet program (LibreOffice, headless) calculates from it.
namespace kt {

struct XlsxCell {
    std::string Kind;  // "n", "s", "f" or "-" (blank)
    std::string Value;
    std::string Formula;  // A1 notation, without "="
    std::string NumberFormat;
    bool Bold = false;
    std::string Align;                  // "general", "center", ...
    std::array<std::string, 4> Border;  // left, top, right, bottom: "thin" or "-"
    std::string Diagonal;
};

struct XlsxSheet {
    std::map<std::string, XlsxCell> Cells;
    std::vector<std::string> Merges;
    std::map<int, double> Widths;
    std::string Active;

    // The cell, or a blank one when the file does not hold it.
    const XlsxCell &Cell(const std::string &Name) const;
};

XlsxSheet ReadXlsx(const std::string &Path);

// The first sheet of Path as LibreOffice shows it, recalculated, row by row (rows and
// cells from 1; missing ones are empty). Each call uses a fresh profile folder in WorkDir,
// so calls may run side by side and never meet a user's running office.
class ShownSheet {
public:
    std::string At(const std::string &CellName) const;
    std::vector<std::vector<std::string>> Rows;
};
ShownSheet ShowInLibreOffice(const std::string &Path, const std::string &WorkDir);

// A spreadsheet program that keeps the names of the files it is asked to open and the
// mode of the folder each lies in; with Fail set it raises what a program that cannot
// start raises. The folders are removed with it.
class RecordingSpreadsheet : public TSpreadsheetProgram {
public:
    ~RecordingSpreadsheet() override;
    void Open(const std::string &FileName) override;
    std::vector<std::string> Opened;
    std::vector<unsigned> FolderModes;
    bool Fail = false;
};

}  // namespace kt
