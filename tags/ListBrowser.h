#pragma once

#include <string>
#include <vector>

class QAbstractItemModel;
class QItemSelectionModel;
class TDialogs;
class TMPEGAudioList;

// The main list as the dialogs that walk it see it: its entries, the rows the view shows,
// their selection, a way to bring a row into view, and the dialogs. The main window is
// one; a test can stand in for it with a bare model and selection.
class TListBrowser {
public:
    // None while the window has no list.
    virtual const TMPEGAudioList *BrowsedList() const = 0;
    // The rows shown, which may be fewer than the list's entries while it is being filled.
    virtual const QAbstractItemModel &BrowsedRows() const = 0;
    virtual QItemSelectionModel &BrowsedSelection() const = 0;
    // Makes Row the current row without changing the selection and scrolls to it.
    virtual void ShowRow(int Row) = 0;
    virtual TDialogs &Dialogs() const = 0;
    // True while a long operation changes the list.
    virtual bool OperationRunning() const = 0;
    // Reads the entries of the file FileName again and repaints their rows: the file's
    // tag was just written.
    virtual void RereadFile(const std::string &FileName) = 0;

protected:
    ~TListBrowser() = default;
};

// The topmost selected row, -1 when none is selected.
int FirstSelectedRow(const QItemSelectionModel &Selection);

// Before a tag write of Files: asks whether to go on when some of them have an ID3v2
// tag too large to keep in the journal (TagWritesBeyondUndo); true to write.
bool ConfirmTagWrite(TDialogs &Dialogs, const std::vector<std::string> &Files);
