#pragma once

#include "platform/Spreadsheet.h"

// The desktop's spreadsheet program: LibreOffice Calc when it is installed, otherwise the
// program xdg-open chooses for the file. Started detached, with an argument list.
class TQtSpreadsheet : public TSpreadsheetProgram {
public:
    void Open(const std::string &FileName) override;
};
