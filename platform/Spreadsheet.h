#pragma once

#include <string>

// The desktop's spreadsheet program, which shows a finished workbook file to the user.
// The window passes the desktop's implementation (QtSpreadsheet) and tests a recording one.
class TSpreadsheetProgram {
public:
    virtual ~TSpreadsheetProgram() = default;
    // Opens FileName and returns at once, leaving the program running; raises Exception
    // when no spreadsheet program can be started.
    virtual void Open(const std::string &FileName) = 0;
};
