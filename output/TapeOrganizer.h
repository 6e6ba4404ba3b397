#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Translatable.h"

class TExcelApplication;
class TMPEGAudioList;
class TSpreadsheetProgram;

// The tape planner: the selected rows of the list laid out in a new workbook with the two
// sides of a cassette, "Lato A" and "Lato B", of 15 positions each.

// The song table holds this many songs at most.
constexpr int MaxTapeSongs = 24;
extern const char *const TooManySongsMessage;  // context "TTapeTexts"

// The fixed texts of the planner. The window passes them translated.
struct TTapeTexts {
    std::string Title = QT_TRANSLATE_NOOP("TTapeTexts", "Titolo");
    std::string Artist = QT_TRANSLATE_NOOP("TTapeTexts", "Artista");
    std::string Time = QT_TRANSLATE_NOOP("TTapeTexts", "Tempo");
    std::string SideA = QT_TRANSLATE_NOOP("TTapeTexts", "Lato A");
    std::string SideB = QT_TRANSLATE_NOOP("TTapeTexts", "Lato B");
    std::string Total = QT_TRANSLATE_NOOP("TTapeTexts", "totale");
    std::string Credit = QT_TRANSLATE_NOOP("TTapeTexts", "Tape Organizer by the Kelvane developers");
};

// What the planner reads of the main window's list view: the list, and the selected rows
// (ascending row indices).
struct TTapeListView {
    const TMPEGAudioList &List;
    std::vector<int> SelectedRows;

    int Count() const;
    int SelCount() const { return static_cast<int>(SelectedRows.size()); }
    int FirstSelected() const { return SelectedRows.empty() ? -1 : SelectedRows.front(); }
    bool Selected(int Row) const;
    // The texts of the row's Title and Artist columns.
    std::string Title(int Row) const;
    std::string Artist(int Row) const;
    // The playing time as the sheet takes it: "hh:mm:ss" with colons.
    std::string TimeText(int Row) const;
};

// "hh:mm:ss" of a playing time in whole seconds: 245 gives "00:04:05".
std::string TapeTimeText(int Seconds);
// The number format of the planner's times and side totals: the hours elapsed.
constexpr const char *TapeTimeFormat = "[h]:mm:ss";

// The application the last planner was built in; each OrganizeTape replaces it.
extern std::unique_ptr<TExcelApplication> ExcelApp;

// Builds the planner from the list view's selected rows (the first MaxTapeSongs of them)
// in a new workbook of a new application and shows it in Program; none builds it without
// showing it. Errors of the workbook layer and of the program reach the caller.
void OrganizeTape(const TTapeListView &ListView, TSpreadsheetProgram *Program, const TTapeTexts &Texts = {});
