#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>

#include "model/batch/BatchResult.h"
#include "model/journal/JournalStore.h"
#include "platform/Dialogs.h"
#include "platform/Spreadsheet.h"
#include "tags/ListBrowser.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolBar;
class QTimer;
class QToolButton;
class ESpreadsheetNotShown;
class TListModel;
struct TTapeTexts;
class TMPEGAudio;
class TMPEGAudioList;
class TQtPump;
class TSettingObj;
class TWAIPC;

// The main window: the playlist as a list view, the tool bar, menus and status bar, and
// every command of the program. It owns the process's playlist and settings.
class TMainForm : public QMainWindow, public TListBrowser {
    Q_OBJECT

public:
    // Dialogs null: the desktop's dialogs. The window does not own a given Dialogs.
    explicit TMainForm(TDialogs *Dialogs = nullptr, QWidget *Parent = nullptr);
    ~TMainForm() override;

    // Created in this order by FormCreate, destroyed in the reverse one by FormClose.
    std::unique_ptr<TMPEGAudioList> AudioList;
    std::unique_ptr<TSettingObj> SettingObj;

    // The command table.
    QAction *MoveTop, *MoveUp, *MoveDown, *MoveBottom;
    QAction *Delete, *Duplicate, *EditTagA, *MakeTape;
    QAction *AddFile, *AddDir;
    QAction *New, *Open, *Save, *SaveAs, *ExportHTML, *Print;
    QAction *SelectAll, *InvertSelection, *DeleteAll, *Find;
    QAction *Refresh, *FindMoved;
    QAction *SortArtist, *SortTitle, *SortPatName, *AdavSort, *Randomized;
    QAction *Launch, *Play, *Pause, *Stop, *ContPlay, *RandPlay;
    QAction *Settings;
    QAction *RenameFiles, *TagsFromNames, *NumberTracks, *Undo, *Redo;

    // Menu items and tool buttons with handlers of their own.
    QAction *Exit2, *SelectAll1, *InvertSelection2, *DeleteAll1, *FindString1;
    QAction *Options1, *Savenotvalid1, *help, *about1;
    // How playlists are written: the plain .m3u list, and the paths (one of three).
    QAction *PlainM3U1, *PathsRelative1, *PathsFull1, *PathsBelow1;
    QAction *FindBtn, *MakeTapeBtn, *BExit;
    QToolButton *BSort;
    QMenu *PopupMenu1, *SortPopup;
    QToolBar *ToolBar1;
    QTableView *ListView;
    QLabel *StatusPanel1, *StatusPanel2, *StatusPanel3;
    QProgressBar *ProgressBar;
    QLabel *ProgressCount;
    QPushButton *BCancel;
    QTimer *TimerPlay;

    // Where the tape planner is shown: the desktop's spreadsheet program unless a test
    // gives another. The window does not own a given one.
    TSpreadsheetProgram *Spreadsheet = nullptr;

    TListModel &ListModel() const { return *m_Model; }
    TDialogs &Dialogs() const override { return *m_Dialogs; }

    // The list as the editor and the find dialog walk it.
    const TMPEGAudioList *BrowsedList() const override { return AudioList.get(); }
    const QAbstractItemModel &BrowsedRows() const override;
    QItemSelectionModel &BrowsedSelection() const override;
    void ShowRow(int Row) override;

    void FormCreate();
    void FormClose();
    // One message for the values of the settings file that could not be read, and for a
    // file that could not be read at all.
    void ReportDamagedSettings();
    std::string ListViewData(int Row, int Column) const;
    void AggiornaStatusBar();
    // Opens the analysis cache unless the settings turn it off.
    void StartAnalysisCache();
    // Recomputes the status bar once the event loop turns, however many changes of the
    // list or the selection came before.
    void ScheduleStatusBar();

    // List commands.
    void NewExecute();
    void DeleteAll1Click();
    void OpenExecute();
    // Save writes the list back to its playlist; without one, or for Save As, it asks.
    void SaveExecute();
    void SaveAsExecute();
    void AddFileExecute();
    void AddDirExecute();
    void WMDropFiles(const std::vector<std::string> &Names);
    void DeleteExecute();
    void DuplicateExecute();
    void MoveTopExecute();
    void MoveUpExecute();
    void MoveDownExecute();
    void MoveBottomExecute();
    void SelectAll1Click();
    void InvertSelection2Click();
    void RefreshExecute();
    void FindMovedExecute();
    // Stores the tick of "Save tag not valid in list", which the menu has just flipped.
    void Savenotvalid1Click();
    void PlainM3U1Click();
    void PathsClick();
    void ListViewDblClick();
    void ListViewMouseUp();

    // Window commands.
    void Exit2Click();
    void BExitClick();
    void helpClick();
    void about1Click();
    void FindBtnClick();

    // Arrange commands (ui/MainArrange.cpp).
    void SortExecute(QAction *Sender);
    void AdavSortExecute();
    void RandomizedExecute();
    void SettingsExecute();
    // Tag commands (ui/MainTags.cpp).
    void EditTagAExecute();
    // Batch commands over the selection and Undo (ui/MainBatch.cpp).
    void RenameFilesExecute();
    void TagsFromNamesExecute();
    void NumberTracksExecute();
    // One history of the list's edits and the journal's operations (ui/MainHistory.cpp):
    // Undo takes back the newest, Redo goes forward again.
    void UndoExecute();
    void RedoExecute();
    // Before a list edit (delete, duplicate, move, sort, shuffle, add): the list as it
    // is, for Undo.
    void RememberList(const QString &Title);
    // The Edit menu's Undo and Redo name what they will do.
    void UpdateUndoCaptions();
    // Output commands (ui/MainOutput.cpp).
    void ExportHTMLExecute();
    void PrintExecute();
    void MakeTapeExecute();
    // The planner was written but not shown: says where it is and offers to save it elsewhere.
    void OfferWorkbook(const ESpreadsheetNotShown &Failure);
    // The planner's fixed texts in the user's language.
    static TTapeTexts TapeTexts();
    // Player commands (ui/MainPlayer.cpp).
    void LaunchExecute();
    void PlayExecute();
    void PauseExecute();
    void StopExecute();
    void ContPlayExecute();
    void RandPlayExecute();
    void TimerPlayTimer();
    // The bus name of the player of the settings (empty: the first MPRIS 2 player).
    QString PlayerBusName() const;
    // The next command addresses the player of the settings, which may have changed.
    void ForgetPlayer();

    // What the program was started with, into the new window's list (ui/MainStart.cpp):
    // files and folder trees are added, and the entries of playlists; a single playlist
    // opens as the list, named after it. Names not found are reported together at the end.
    void OpenStartNames(const std::vector<std::string> &Names);

    // True when the list was written.
    bool SaveList(const std::string &FileName);
    void RefreshList();

    // The playlist the list was last opened from or saved to; empty after New.
    const std::string &PlaylistName() const { return m_PlaylistName; }
    // True while the list differs from what was last opened, saved or emptied.
    bool Modified() const { return m_Modified; }
    // Before the list is thrown away: "Save changes to the list?" when it has changes.
    // True when it may go (saved, or No); false on Cancel or when the save did not happen.
    bool ListMayGo();

    // Before "All fields" writes Tag into the files of Rows: the fields it would blank,
    // and on how many files, asked about; true when the write may go on.
    bool ConfirmBlanks(const class TTagObj &Tag, const std::vector<int> &Rows);
    // Reads the entries of Rows again from their files and repaints their rows, after a
    // tag editor wrote the files.
    void RereadRows(const std::vector<int> &Rows);
    // The same for every entry of the file FileName.
    void RereadFile(const std::string &FileName) override;

    // Row indices of the selection, ascending.
    std::vector<int> SelectedRows() const;
    void SetSelectedRows(const std::vector<int> &Rows);
    int FirstSelectedRow() const;

    // True while a long operation (reading a folder tree or a playlist, Refresh) runs.
    bool OperationRunning() const override { return m_Pump != nullptr; }
    // Stops the running long operation at its next pump, as the Cancel button does.
    void CancelOperation();

    // The Open and Save dialogs' settings; Add File lends the Open dialog's.
    TFileDialogOptions OpenDlg;
    TFileDialogOptions SaveDlg;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // A list as it was before an edit, and the newest journal record then.
    struct TListStep {
        QString Title;
        std::vector<std::unique_ptr<TMPEGAudio>> Entries;
        std::string JournalTop;
        // On the Redo side: a journal operation undone here, to be done again in place of
        // a list; JournalTop is then the newest record once it was undone.
        std::shared_ptr<struct TRedoOperation> Operation;
    };
    std::vector<TListStep> m_UndoSteps, m_RedoSteps;
    std::int64_t m_StartTime = 0;  // seconds since 1970 when the window opened
    TListStep TakeListStep(const QString &Title) const;
    void PutListStep(TListStep &Step);
    // True when the list holds the files of Step in its order.
    bool ListIsAsIn(const TListStep &Step) const;
    // Undoes the journal's newest record, after a question when an earlier run made it
    // or it changed files that are not in the list.
    void UndoJournalRecord(const TJournalRecord &Record);

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateListView();
    // A click on a column's caption sorts by it; a second one the other way round.
    void HeaderClick(int Column);
    // The list's column widths from the settings, and back into them.
    void ApplyColumnWidths();
    void KeepColumnWidths();
    // Enter on a row and Shift+F10 in the list.
    void CreateListKeys();
    bool ListKeyPress(const class QKeyEvent &Key);
    void CreateStatusBar();
    // Connects a control to its handler through the one place where errors end up.
    void Bind(QAction *Action, void (TMainForm::*Handler)());
    void Guarded(const std::function<void()> &Handler);

    // Sets the list view's count to the list's, keeping the selection of rows that remain.
    void SetListCount();
    // Runs Work as a long operation: busy cursor, progress and Cancel in the status bar,
    // commands held back. Cancel ends Work quietly; the entries added so far stay.
    void RunLong(const std::function<void()> &Work, const TMPEGAudioList *Progress, int Total);
    // The same with the count of files done so far as the progress.
    void RunLong(const std::function<void()> &Work, const std::size_t *Done, int Total);
    void UpdateProgress();
    // Runs a batch tool with progress and Cancel: Run gets the progress to hand on.
    TBatchResult RunBatch(const std::function<TBatchResult(const TBatchProgress &)> &Run, std::size_t Total);
    // The list's entries follow renamed files; written files are read again.
    // Tags from File Names and Number Tracks (TBatchForm::TTool), journalled as Kind.
    void TagToolExecute(int Tool, const char *Kind);
    void FollowFiles(const std::vector<std::pair<std::string, std::string>> &Renamed,
                     const std::vector<std::string> &Written);
    // The Move commands: at the edge its message, a block of rows refused, else the move.
    void MoveSelected(bool AtEdge, const QString &EdgeMessage, int Target);
    void AddDroppedFile(const std::string &Name);
    void LoadPlaylist(const std::string &FileName);
    // Save As: asks for the playlist, the current one filled in; true when the list was written.
    bool SaveToChosenFile();
    // Save: back to the list's playlist without asking, else as Save As.
    bool SaveToPlaylist();
    // The list now differs from its playlist; the caption shows it.
    void ListChanged();
    // The list is what FileName holds now (empty: a new list).
    void ListIsFile(const std::string &FileName);
    void UpdateCaption();
    // No row selected and no current row: the rows are other entries now.
    void ForgetSelection();
    // Sorts by the list's sort settings and shows the new order.
    void SortRows();
    TWAIPC &Player();
    // Empties the player's list, hands it the file of Row and starts it. An error answer
    // is told once and ends continuous play's polling; false then.
    bool HandOver(int Row);
    void CreatePlayTimer();
    // Selects only Row, shows it and updates the status bar.
    void ShowPlayedRow(int Row);

    TDialogs *m_Dialogs;
    std::unique_ptr<TDialogs> m_OwnDialogs;
    std::unique_ptr<TSpreadsheetProgram> m_OwnSpreadsheet;
    TListModel *m_Model;
    TQtPump *m_Pump = nullptr;
    const TMPEGAudioList *m_ProgressList = nullptr;
    const std::size_t *m_ProgressDone = nullptr;
    int m_ProgressTotal = 0;
    bool m_CloseRequested = false;
    bool m_Closed = false;
    std::string m_PlaylistName;
    bool m_Modified = false;
    bool m_StatusDue = false;
    bool m_StatusQueued = false;
    std::unique_ptr<TWAIPC> m_Player;
    // Since Launch last started the player program; invalid before the first start.
    QElapsedTimer m_Launched;
    std::mt19937 m_PlayRandom;
};
