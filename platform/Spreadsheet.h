#pragma once

#include <string>

#include "platform/Errors.h"

// The spreadsheet program did not show FileName: none could be started, or the one
// started ended at once with an error. The workbook is still at FileName.
class ESpreadsheetNotShown : public Exception {
public:
    ESpreadsheetNotShown(const std::string &File, const TErrorText &Message) : Exception(Message), FileName(File) {}
    std::string FileName;
};

// The desktop's spreadsheet program, which shows a finished workbook file to the user.
// The window passes the desktop's implementation (QtSpreadsheet) and tests a recording one.
class TSpreadsheetProgram {
public:
    virtual ~TSpreadsheetProgram() = default;
    // Opens FileName and returns once the program is under way, leaving it running;
    // raises ESpreadsheetNotShown when no spreadsheet program takes the file.
    virtual void Open(const std::string &FileName) = 0;
};
