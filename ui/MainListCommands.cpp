// The commands that fill, empty, reorder and save the list.
#include "ui/Main.h"

#include <algorithm>

#include <QScopeGuard>
#include <QTableView>

#include "model/MPEGAudio.h"
#include "model/batch/MovedFiles.h"
#include "model/ParallelAnalysis.h"
#include "platform/FileSystem.h"
#include "platform/Translation.h"
#include "settings/SettingObj.h"
#include "tags/SingleFileEditor.h"
#include "ui/ListModel.h"

namespace {

// Upper-cases only the name's side of the comparison, so UpperExt must come in capitals and with
// its dot: "song.Mp3" gives ".MP3" and matches ".MP3", never "mp3".
bool HasExtension(const std::string &Name, const char *UpperExt)
{
    return UpperCaseAZ(ExtractFileExt(Name)) == UpperExt;
}

}  // namespace

// ListMayGo can refuse, and then nothing is touched. The selection is dropped before the list is
// emptied, so that no selected row outlives its entry.
void TMainForm::NewExecute()
{
    if (!ListMayGo())
        return;
    ForgetSelection();
    AudioList->Clear();
    SetListCount();
    // With an empty name the list belongs to no playlist, so a later Save has to ask for a file
    // instead of writing over the previous one.
    ListIsFile({});
}

void TMainForm::DeleteAll1Click()
{
    NewExecute();
}

// Replaces the whole list without asking; callers must have passed ListMayGo first. The old
// entries are cleared inside the long run, so a load that breaks off does not bring them back.
void TMainForm::LoadPlaylist(const std::string &FileName)
{
    ForgetSelection();
    // Until the whole playlist is read the list is not what the file holds.
    m_PlaylistName = FileName;
    ListChanged();
    bool finished = false;
    // A list read in part is no longer that playlist: Save must not write the part over it.
    auto partial = qScopeGuard([&] {
        if (!finished) {
            m_PlaylistName.clear();
            UpdateCaption();
        }
    });
    RunLong(
        [&] {
            AudioList->Clear();
            AudioList->LoadFromFile(FileName);
            // Set as the last step of the work, so a run that is cancelled or throws leaves it
            // false and the guard above takes the playlist's name away.
            finished = true;
        },
        AudioList.get(), 0);
    if (finished)
        ListIsFile(FileName);
}

// The question about the present list comes before the file dialog. Only the first chosen name is
// loaded, since a playlist replaces the list.
void TMainForm::OpenExecute()
{
    if (!ListMayGo())
        return;
    OpenDlg.InitialDir = SettingObj->M3UPath();
    const std::vector<std::string> names = m_Dialogs->OpenFiles(OpenDlg);
    if (!names.empty()) {
        OpenDlg.FileName = names.front();
        SettingObj->SetM3UPath(ExtractFilePath(names.front()));
        LoadPlaylist(names.front());
    }
    SetListCount();
    AggiornaStatusBar();
}

void TMainForm::SaveExecute()
{
    SaveToPlaylist();
}

void TMainForm::SaveAsExecute()
{
    SaveToChosenFile();
}

// Returns true only when the list was written. An empty list also goes to SaveToChosenFile, which
// refuses it, so an existing playlist is not overwritten with nothing.
bool TMainForm::SaveToPlaylist()
{
    if (m_PlaylistName.empty() || AudioList->Count() == 0)
        return SaveToChosenFile();
    if (!SaveList(m_PlaylistName))
        return false;
    ListIsFile(m_PlaylistName);
    return true;
}

bool TMainForm::SaveToChosenFile()
{
    if (AudioList->Count() == 0)
        return false;
    SaveDlg.InitialDir = SettingObj->M3UPath();
    SaveDlg.FileName = m_PlaylistName;
    const std::optional<std::string> name = m_Dialogs->SaveFile(SaveDlg);
    if (!name)
        return false;
    // The folder is remembered before the write, so it is kept as the next starting folder even
    // when SaveList fails.
    SettingObj->SetM3UPath(ExtractFilePath(*name));
    if (!SaveList(*name))
        return false;
    // The list takes the new name only after a successful write, and in its expanded form, because
    // later saves write straight to that name.
    ListIsFile(ExpandFileName(*name));
    return true;
}

bool TMainForm::SaveList(const std::string &FileName)
{
    // A local copy of the settings: the answer given below holds for this one save and does not
    // change the stored option.
    TPlaylistOptions options = SettingObj->PlaylistOptions();
    if (!options.KeepInvalid) {
        // No entry goes without the user's word.
        int leftOut = 0;
        for (int i = 0; i < AudioList->Count(); ++i)
            leftOut += LeftOutOfPlainSave(*AudioList->GetItem(i));
        if (leftOut > 0) {
            const TYesNoCancel answer = m_Dialogs->ConfirmYesNoCancel(
                FormatUtf8(tr("Entries missing or not MPEG audio files: %1. Keep them in the playlist? "
                              "(No leaves them out.)"),
                           {std::to_string(leftOut)}));
            // Cancel ends before the file is opened for writing. Yes sets KeepInvalid for this
            // save; No leaves it false, so the counted entries are dropped from the file but stay
            // in the list.
            if (answer == TYesNoCancel::Cancel)
                return false;
            options.KeepInvalid = answer == TYesNoCancel::Yes;
        }
    }
    // A failure must not pass for a saved list.
    std::string why;
    // SaveToFile returns 0 for success; with any other result it is the text in why that tells the
    // user the reason.
    if (AudioList->SaveToFile(FileName, options, nullptr, &why) == 0)
        return true;
    m_Dialogs->Warning(FormatUtf8(tr("Error writing list to file: %1 (%2)"), {FileName, why}));
    return false;
}

void TMainForm::AddFileExecute()
{
    // OpenDlg is shared with OpenExecute, so its playlist filter is put aside here and put back by
    // the guard on every way out, an exception included.
    const std::string keptFilter = OpenDlg.Filter;
    const int keptIndex = OpenDlg.FilterIndex;
    std::vector<std::string> names;
    {
        auto restore = qScopeGuard([&] {
            OpenDlg.Filter = keptFilter;
            OpenDlg.FilterIndex = keptIndex;
        });
        OpenDlg.Filter = tr("MP3 Files (*.MP3)|*.MP3;*.mp3|All Files (*.*)|*.*").toStdString();
        OpenDlg.FilterIndex = 1;
        OpenDlg.InitialDir = SettingObj->MP3Path();
        names = m_Dialogs->OpenFiles(OpenDlg);
        if (!names.empty()) {
            OpenDlg.FileName = names.front();
            SettingObj->SetMP3Path(ExtractFilePath(names.front()));
            // Must come before the first file is added: RememberList copies the list as it stands,
            // and that copy is what Undo puts back.
            RememberList(tr("Add Files"));
            ListChanged();
            TAnalysisQueue queue(TAnalysisQueue::IntoList(*AudioList));
            for (const std::string &name : names)
                queue.Add(name);
            // The files are handed over first and waited for here, while the list is still the
            // queue's target; the row count is brought up to date only afterwards.
            queue.Finish();
        }
    }
    if (!names.empty()) {
        SetListCount();
        AggiornaStatusBar();
    }
}

void TMainForm::AddDirExecute()
{
    const std::optional<std::string> chosen =
        m_Dialogs->BrowseFolder(tr("Path to MP3 files").toStdString(), SettingObj->MP3Path());
    if (!chosen)
        return;
    SettingObj->SetMP3Path(*chosen);
    std::string folder = *chosen;
    // Takes off one trailing slash, so "/music/" is searched as "/music".
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const int before = AudioList->Count();
    RememberList(tr("Add Files"));
    RunLong(
        [&] {
            TAnalysisQueue queue(TAnalysisQueue::IntoList(*AudioList));
            AddFolderFiles(folder, queue);
            queue.Finish();
        },
        AudioList.get(), 0);
    // Comparing counts marks the list as changed only if something was added. A cancelled run may
    // already have added entries, so this and the count update below do not depend on its
    // finishing.
    if (AudioList->Count() != before)
        ListChanged();
    SetListCount();
    AggiornaStatusBar();
}

// Adds one file and leaves the undo step, row count and status bar to WMDropFiles, which does them
// once for the whole drop.
void TMainForm::AddDroppedFile(const std::string &Name)
{
    SettingObj->SetMP3Path(ExtractFilePath(Name));
    ListChanged();
    AudioList->AddFile(Name);
}

void TMainForm::WMDropFiles(const std::vector<std::string> &Names)
{
    // One step is taken for the whole drop, before any file is added, so a drop of three MP3 files
    // is taken back by a single Undo. A drop without any takes no step.
    if (std::any_of(Names.begin(), Names.end(), [](const std::string &N) { return HasExtension(N, ".MP3"); }))
        RememberList(tr("Add Files"));
    // A playlist is accepted only when dropped alone, because it replaces the list. Among several
    // files it gets the message below like any other name that is not MP3, while the MP3 files
    // around it are still added.
    if (Names.size() == 1) {
        const std::string &name = Names.front();
        if (HasExtension(name, ".M3U")) {
            if (!ListMayGo())
                return;
            SettingObj->SetM3UPath(ExtractFilePath(name));
            LoadPlaylist(ExpandFileName(name));
        } else if (HasExtension(name, ".MP3")) {
            AddDroppedFile(name);
        } else {
            m_Dialogs->Information(tr("Dropped file is not supported").toStdString());
        }
    } else {
        for (const std::string &name : Names) {
            if (HasExtension(name, ".MP3"))
                AddDroppedFile(name);
            else
                m_Dialogs->Information(
                    tr("If you drop more than one file, you must drop mp3 files only.").toStdString());
        }
    }
    SetListCount();
    AggiornaStatusBar();
}

void TMainForm::DeleteExecute()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        AggiornaStatusBar();
        return;
    }
    RememberList(tr("Delete Rows"));
    {
        // The guard brings the model's row count in line and clears the selection even if a
        // deletion throws, so the view does not go on showing rows that are gone.
        auto done = qScopeGuard([this] {
            m_Model->SetCount();
            ListView->clearSelection();
        });
        ListChanged();
        // From the highest index down, so that no deletion shifts a later one.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            AudioList->Delete(*it);
    }
    AggiornaStatusBar();
}

void TMainForm::DuplicateExecute()
{
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        // SelectedRows is in ascending order, so this is the lowest selected row on screen. Copies
        // go in below it, which keeps the indices of the rows still to be copied unchanged.
        const int b = rows.back();
        RememberList(tr("Duplicate Rows"));
        ListChanged();
        // From the bottom up, each copy goes right after the last selected row, so the
        // copies end up in the rows' own order.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            AudioList->AddFile(ListViewData(*it, colFileName));
            // AddFile appends, so the copy is moved up from the end. With rows 1 and 3 of five,
            // the copy of 3 lands at 4, then the copy of 1 lands at 4 and pushes the other to 5.
            AudioList->Move(AudioList->Count() - 1, b + 1);
        }
        SetListCount();
    }
    AggiornaStatusBar();
}

// Target may lie outside the list when AtEdge is true: moving up from row 0 passes -1. The edge
// test must therefore stay ahead of any use of Target. Callers have already made sure that a row
// is selected.
void TMainForm::MoveSelected(bool AtEdge, const QString &EdgeMessage, int Target)
{
    if (AtEdge) {
        m_Dialogs->Information(EdgeMessage.toStdString());
        return;
    }
    if (SelectedRows().size() > 1) {
        m_Dialogs->Information(tr("It's not possible to move a block of rows").toStdString());
        return;
    }
    const int s = FirstSelectedRow();
    RememberList(tr("Move Row"));
    AudioList->Move(s, Target);
    ListChanged();
    // The rows in between shift too: moving row 5 to 2 pushes 2, 3 and 4 down by one, so rows 2 to
    // 5 all need repainting.
    m_Model->RowsChanged(std::min(s, Target), std::max(s, Target));
    SetSelectedRows({Target});
    // The current cell follows the moved row, and NoUpdate keeps this from altering the selection
    // just set.
    ListView->selectionModel()->setCurrentIndex(m_Model->index(Target, 0), QItemSelectionModel::NoUpdate);
    AggiornaStatusBar();
}

void TMainForm::MoveTopExecute()
{
    const int s = FirstSelectedRow();
    if (s >= 0)
        MoveSelected(s == 0, tr("It's just at Top of the List"), 0);
}

void TMainForm::MoveUpExecute()
{
    const int s = FirstSelectedRow();
    if (s >= 0)
        MoveSelected(s == 0, tr("It's just at Top of the List"), s - 1);
}

void TMainForm::MoveDownExecute()
{
    const int s = FirstSelectedRow();
    if (s >= 0)
        MoveSelected(s == m_Model->rowCount() - 1, tr("It's just at the End of list"), s + 1);
}

void TMainForm::MoveBottomExecute()
{
    const int s = FirstSelectedRow();
    if (s >= 0)
        MoveSelected(s == m_Model->rowCount() - 1, tr("It's just at the End of List"), m_Model->rowCount() - 1);
}

void TMainForm::SelectAll1Click()
{
    // An empty list has no last row, and rowCount() - 1 would give -1. Otherwise one range from
    // the first cell to the last covers everything.
    if (m_Model->rowCount() > 0) {
        const QItemSelection all(m_Model->index(0, 0), m_Model->index(m_Model->rowCount() - 1, ListColumnCount - 1));
        ListView->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
    }
}

void TMainForm::InvertSelection2Click()
{
    const std::vector<int> selected = SelectedRows();
    std::vector<int> inverted;
    inverted.reserve(static_cast<std::size_t>(m_Model->rowCount()) - selected.size());
    // Walks the rows and the selection side by side, which relies on SelectedRows being ascending
    // and without duplicates. With five rows and 1 and 3 selected, k steps past each of them and
    // 0, 2 and 4 are collected.
    std::size_t k = 0;
    for (int row = 0; row < m_Model->rowCount(); ++row) {
        if (k < selected.size() && selected[k] == row)
            ++k;
        else
            inverted.push_back(row);
    }
    SetSelectedRows(inverted);
}

void TMainForm::RefreshExecute()
{
    // A selected row is required, although RefreshList then reads the whole list again and not
    // just that row.
    if (FirstSelectedRow() < 0 || AudioList->Count() == 0)
        return;
    RefreshList();
}

void TMainForm::RefreshList()
{
    // Every entry is read again by name into a new list: with "Save tag not valid in list"
    // unticked a file that is there without a valid header does not come back; missing
    // entries and those that name no file stay. No file is written.
    auto fresh = std::make_unique<TMPEGAudioList>();
    // The new list takes the place of AudioList, so the sort settings have to be carried over or
    // they would be lost with the old one.
    fresh->SortMode = AudioList->SortMode;
    fresh->Descending = AudioList->Descending;
    fresh->SortFormat = AudioList->SortFormat;
    const bool all = SettingObj->SavNotVal();
    bool finished = false;
    RunLong(
        [&] {
            RefreshInto(*AudioList, *fresh, all);
            finished = true;
        },
        fresh.get(), AudioList->Count());
    // Cancelled: the list stays as it was.
    if (!finished)
        return;
    // Compared before the swap, while both lists can still be told apart. A refresh that keeps
    // every entry does not mark the list as changed.
    if (fresh->Count() != AudioList->Count())
        ListChanged();
    ForgetSelection();
    std::swap(AudioList, fresh);
    // After the swap fresh owns the old list and frees it on return, so the model must be pointed
    // at the new one before that.
    m_Model->SetList(AudioList.get());
}

void TMainForm::FindMovedExecute()
{
    int missing = 0;
    for (int i = 0; i < AudioList->Count(); ++i)
        missing += IsMissingEntry(*AudioList->GetItem(i));
    if (missing == 0) {
        m_Dialogs->Information(tr("No entry of the list is missing.").toStdString());
        return;
    }
    const std::optional<std::string> folder =
        m_Dialogs->BrowseFolder(tr("Find Moved Files").toStdString(), SettingObj->MP3Path());
    if (!folder)
        return;
    // Each found item refers to its entry by index, so the list must not be reordered or shortened
    // between the search and the relinking.
    std::vector<TMovedFile> found;
    bool finished = false;
    RunLong(
        [&] {
            found = FindMovedFiles(*AudioList, *folder);
            finished = true;
        },
        static_cast<const TMPEGAudioList *>(nullptr), 0);
    // A cancelled search is dropped whole, with no message, since its partial result could not say
    // which files are really nowhere to be found.
    if (!finished)
        return;
    if (found.empty()) {
        m_Dialogs->Information(
            FormatUtf8(tr("No file of the missing entries (%1) was found in %2."), {std::to_string(missing), *folder}));
        return;
    }
    // What was found, old name and new, before anything changes; the user unticks the
    // entries that are not the files they were.
    std::vector<std::string> rows;
    for (const TMovedFile &m : found)
        rows.push_back(AudioList->GetItem(m.Index)->GetFileName() + "  →  " + m.Found);
    const std::optional<std::vector<bool>> accepted = m_Dialogs->CheckList(
        tr("Find Moved Files").toStdString(),
        FormatUtf8(tr("Found the files of %1 of the missing entries (%2). Relink the ticked entries:"),
                   {std::to_string(found.size()), std::to_string(missing)}),
        rows);
    if (!accepted)
        return;
    std::vector<TMovedFile> relink;
    // Rows were built in the order of found, so tick i belongs to found[i]. Should the answer be
    // shorter, the entries beyond it are not relinked.
    for (std::size_t i = 0; i < found.size() && i < accepted->size(); ++i)
        if ((*accepted)[i])
            relink.push_back(found[i]);
    if (relink.empty())
        return;
    RelinkMovedFiles(*AudioList, relink);
    ListChanged();
    SetListCount();
    AggiornaStatusBar();
}

void TMainForm::Savenotvalid1Click()
{
    SettingObj->SetSavNotVal(Savenotvalid1->isChecked());
}

void TMainForm::PlainM3U1Click()
{
    SettingObj->PlainM3U = PlainM3U1->isChecked();
}

void TMainForm::PathsClick()
{
    // The choices are tested in turn: PathsFull1 gives 1, else PathsBelow1 gives 2, and with
    // neither checked 0 is stored.
    SettingObj->PlaylistPaths = PathsFull1->isChecked() ? 1 : PathsBelow1->isChecked() ? 2 : 0;
}

void TMainForm::ListViewDblClick()
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    ShowSingleFileEditor(*this, this, ListViewData(row, colFileName));
}
