#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/Spreadsheet.h"

// The desktop's spreadsheet program: LibreOffice Calc when it is installed, otherwise the
// program xdg-open chooses for the file. Started with an argument list in a session of
// its own; one that ends at once with an error has not shown the file, and the next one
// is tried. The private folder of each workbook shown is removed when this object goes
// (at the program's end), unless the workbook is still open there.
class TQtSpreadsheet : public TSpreadsheetProgram {
public:
    // Programs: the names looked up on PATH, in order; empty: the desktop's.
    explicit TQtSpreadsheet(std::vector<std::string> Programs = {});
    ~TQtSpreadsheet() override;
    TQtSpreadsheet(const TQtSpreadsheet &) = delete;
    TQtSpreadsheet &operator=(const TQtSpreadsheet &) = delete;

    void Open(const std::string &FileName) override;

    // How long a program has to fail before it counts as under way.
    std::chrono::milliseconds Grace{3000};

private:
    struct TShown {
        std::string FileName;
        pid_t Pid;
        std::chrono::steady_clock::time_point At;
    };
    // Collects the programs that have ended, so none stays a zombie.
    void Reap();
    std::vector<std::string> m_Programs;
    std::vector<TShown> m_Shown;
};

// True while a LibreOffice of this user runs (or Proc, the process table, cannot tell).
bool LibreOfficeRunning(const std::string &Proc = "/proc");
// True while some process of this user has File open, or LibreOffice's lock file for it
// lies beside it while a LibreOffice of this user runs.
bool FileInUse(const std::string &File);
// The private workbook folders (Prefix in the temporary folder, this user's, mode 700,
// untouched for Age) that an earlier run had to leave because a workbook was open, once
// none of their workbooks is: called at the start.
void RemoveLeftWorkbookFolders(const std::string &Prefix = "kelvane-tape-",
                               std::chrono::seconds Age = std::chrono::seconds(60));
