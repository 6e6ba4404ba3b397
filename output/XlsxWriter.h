#pragma once

#include <string>

class TExcelWorkbook;

// Writes Book as an Office Open XML workbook (.xlsx) through a temporary file renamed
// over FileName when complete; Exception (EInOutError for the file) when it fails, and
// the old file stays. Formulas are written without results, so that a spreadsheet
// program calculates them when it opens the file.
void WriteXlsx(const TExcelWorkbook &Book, const std::string &FileName);
