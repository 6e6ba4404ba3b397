#pragma once

#include <string>

class TExcelWorkbook;

// Writes Book as an Office Open XML workbook (.xlsx) through a temporary file renamed
// over FileName when complete; Exception (EInOutError for the file) when it fails, and
// the old file stays. Formulas are written without results, so that a spreadsheet
// program calculates them when it opens the file.
// The library's own messages ("[ERROR]" lines) become part of the Exception instead of
// going to stderr.
void WriteXlsx(const TExcelWorkbook &Book, const std::string &FileName);

// Text as a cell's string must be stored so that it reads back as written: the format
// reads "_xHHHH_" as an escaped character (a carriage return for "_x000D_"), so the
// underscore of such a run is itself escaped as "_x005F_".
std::string EscapeXlsxText(const std::string &Text);
