// The batch tools over the selected rows (Rename Files, Tags from File Names, Number
// Tracks) and Edit → Undo over the journal.
#include "ui/Main.h"

#include <unordered_map>

#include "model/batch/BatchRename.h"
#include "model/batch/BatchTags.h"
#include "model/MPEGAudio.h"
#include "model/journal/Undo.h"
#include "platform/MessagePump.h"
#include "platform/TextArgs.h"
#include "platform/Translation.h"
#include "settings/SettingObj.h"
#include "ui/BatchDialog.h"
#include "ui/ListModel.h"

namespace {

// Runs the batch tools over the selected rows and brings the list into line with the files
// afterwards. Each command shows a dialog over the chosen entries, takes a plan from it once it is
// accepted, and has RunBatch carry the plan out with a journal, progress and Cancel. FollowFiles
// then works from what the result says was done, so a run that stopped halfway is followed as far
// as it got. The closures use the plan and journal by reference, so the form and journal must live
// until RunBatch returns. An error is shown last, after the rows are up to date.
std::vector<const TMPEGAudio *> EntriesOf(const TMPEGAudioList &List, const std::vector<int> &Rows)
{
    std::vector<const TMPEGAudio *> entries;
    entries.reserve(Rows.size());
    for (int row : Rows)
        entries.push_back(List.GetItem(row));
    return entries;
}

}  // namespace

// Run gets a callback that returns false once the user has cancelled. Its result comes back
// through a captured local, and the count is shared with RunLong by address.
TBatchResult TMainForm::RunBatch(const std::function<TBatchResult(const TBatchProgress &)> &Run, std::size_t Total)
{
    TBatchResult result;
    std::size_t done = 0;
    // The pump raises EAbort after Cancel: the run then stops as a finished operation
    // of the files done, instead of leaving its journal record open.
    const TBatchProgress progress = [&done](std::size_t Done, std::size_t) {
        // Stored before the pump, so that whatever is handled during the pump already finds the
        // new count.
        done = Done;
        try {
            PumpMessages();
        } catch (const EAbort &) {
            return false;
        }
        return true;
    };
    RunLong([&] { result = Run(progress); }, &done, static_cast<int>(Total));
    return result;
}

void TMainForm::FollowFiles(const std::vector<std::pair<std::string, std::string>> &Renamed,
                            const std::vector<std::string> &Written)
{
    // Keyed by the old name, so a file that stands in the list several times is followed in each
    // of its rows.
    std::unordered_map<std::string, std::string> newNames(Renamed.begin(), Renamed.end());
    std::unordered_map<std::string, bool> written;
    for (const std::string &w : Written)
        written.emplace(w, true);
    bool changed = false;
    for (int i = 0; i < AudioList->Count(); ++i) {
        TMPEGAudio &entry = *AudioList->GetItem(i);
        const auto to = newNames.find(entry.GetFileName());
        if (to != newNames.end()) {
            // The same file under its new name: its analysis still holds.
            entry.Info.SetFileName(to->second);
            m_Model->RowsChanged(i, i);
            changed = true;
        }
        // The name is looked up after the rename above, so with both lists filled Written would
        // have to hold the new names. The callers here fill only one of them.
        if (written.count(entry.GetFileName())) {
            entry.ReadInfo();
            m_Model->RowsChanged(i, i);
        }
    }
    // Only a rename marks the list as changed; rows that were merely read again do not.
    if (changed)
        ListChanged();
    AggiornaStatusBar();
}

void TMainForm::RenameFilesExecute()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    TBatchForm form(TBatchForm::RenameFiles, EntriesOf(*AudioList, rows), this);
    TRenameOptions options;
    options.Replacement = SettingObj->RenameChar;
    options.WindowsSafe = SettingObj->RenameWindowsSafe;
    form.SetRenameOptions(options);
    if (form.exec() != QDialog::Accepted)
        return;
    form.UpdatePreview();
    SettingObj->RenameChar = form.RenameOptions().Replacement;
    SettingObj->RenameWindowsSafe = form.RenameOptions().WindowsSafe;
    const TRenamePlan &plan = form.RenamePlan();
    TJournal journal;
    const TBatchResult result = RunBatch(
        [&](const TBatchProgress &Progress) { return RunRenames(journal, plan, form.OperationTitle(), Progress); },
        plan.Moves);
    FollowFiles(result.Renamed, {});
    if (!result.Error.empty())
        m_Dialogs->Error(FormatArgs(tr("Renaming stopped after %1 of %2 files: %3").toStdString(),
                                    {std::to_string(result.Done), std::to_string(result.Total), result.Error}));
}

void TMainForm::TagsFromNamesExecute()
{
    TagToolExecute(TBatchForm::TagsFromNames, "tags-from-names");
}

void TMainForm::NumberTracksExecute()
{
    TagToolExecute(TBatchForm::NumberTracks, "number");
}

// Tool travels as a plain int and is cast back for the dialog, so only TTool values may be passed.
// Kind goes on to RunTagWrites unchanged.
void TMainForm::TagToolExecute(int Tool, const char *Kind)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    TBatchForm form(static_cast<TBatchForm::TTool>(Tool), EntriesOf(*AudioList, rows), this);
    if (form.exec() != QDialog::Accepted)
        return;
    form.UpdatePreview();
    const TTagPlan &plan = form.TagPlan();
    // Numbers past 255 hold the whole run back; names that do not match are left out.
    if (Tool == TBatchForm::NumberTracks && plan.Problems)
        return;
    TJournal journal;
    // Rows with problems are taken off the total: 12 rows with 2 problems give 10 steps.
    const TBatchResult result = RunBatch(
        [&](const TBatchProgress &Progress) {
            return RunTagWrites(journal, plan, Kind, form.OperationTitle(), Progress);
        },
        plan.Rows.size() - plan.Problems);
    FollowFiles({}, result.Written);
    if (!result.Error.empty())
        m_Dialogs->Error(FormatArgs(tr("Writing the tags stopped after %1 of %2 files: %3").toStdString(),
                                    {std::to_string(result.Done), std::to_string(result.Total), result.Error}));
}
