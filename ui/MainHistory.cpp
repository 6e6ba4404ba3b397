// One history of the list's edits and the journal's operations: Undo takes back the
// newest of them, Redo goes forward again (a list edit, or an operation undone here).
#include "ui/Main.h"

#include <ctime>
#include <set>

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>

#include "model/MPEGAudio.h"
#include "model/journal/Redo.h"
#include "model/journal/Undo.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translation.h"
#include "ui/ListModel.h"

namespace {

// The list edits kept for Undo: each holds the whole list as it was.
constexpr std::size_t KeptListSteps = 20;

// The name of the newest record of the journal, empty when it has none.
std::string NewestRecordName(const std::vector<TJournalRecord> &Records)
{
    return Records.empty() ? std::string() : Records.back().FileName;
}

// The files an operation changed, as they are named now.
std::set<std::string> FilesOf(const TJournalRecord &Record)
{
    std::set<std::string> files;
    for (const TJournalEntry &e : Record.Entries)
        if (e.Kind != TJournalEntry::Folder)
            files.insert(e.Kind == TJournalEntry::Rename ? e.NewPath : e.Path);
    return files;
}

// The folders of those files, for the question: one, or the first and how many more.
std::string FoldersOf(const TJournalRecord &Record)
{
    std::set<std::string> folders;
    for (const std::string &f : FilesOf(Record))
        folders.insert(ExtractFilePath(f));
    std::string text;
    for (const std::string &f : folders)
        text += (text.empty() ? "" : ", ") + f;
    return text;
}

// What an operation was, in the window's words.
QString OperationName(const TJournalRecord &Record)
{
    if (Record.Kind == "rename")
        return TMainForm::tr("Rename Files");
    if (Record.Kind == "tags-from-names")
        return TMainForm::tr("Tags from File Names");
    if (Record.Kind == "number")
        return TMainForm::tr("Number Tracks");
    if (Record.Kind == "tag")
        return TMainForm::tr("Tag Writing");
    return QString::fromStdString(Record.Title);
}

// A text inside a menu caption: its "&" shown, not taken as a mnemonic.
QString Mnemonicless(QString Text)
{
    return Text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

TMainForm::TListStep TMainForm::TakeListStep(const QString &Title) const
{
    TListStep step;
    step.Title = Title;
    step.Entries.reserve(static_cast<std::size_t>(AudioList->Count()));
    for (int i = 0; i < AudioList->Count(); ++i)
        step.Entries.push_back(std::make_unique<TMPEGAudio>(*AudioList->GetItem(i)));
    return step;
}

void TMainForm::PutListStep(TListStep &Step)
{
    ForgetSelection();
    AudioList->Clear();
    for (std::unique_ptr<TMPEGAudio> &e : Step.Entries)
        AudioList->Append(std::move(e));
    Step.Entries.clear();
    SetListCount();
    ListChanged();
    AggiornaStatusBar();
}

void TMainForm::RememberList(const QString &Title)
{
    if (!m_StartTime)
        m_StartTime = static_cast<std::int64_t>(std::time(nullptr));
    TListStep step = TakeListStep(Title);
    step.JournalTop = NewestRecordName(TJournal().Records());
    m_UndoSteps.push_back(std::move(step));
    if (m_UndoSteps.size() > KeptListSteps)
        m_UndoSteps.erase(m_UndoSteps.begin());
    m_RedoSteps.clear();
    // The edit is still to come: the step is named as it is (UpdateUndoCaptions would
    // take the list as it stands for a command that changed nothing).
    Undo->setText(tr("Undo %1").arg(Mnemonicless(Title)));
    Redo->setText(tr("Redo"));
    Redo->setEnabled(false);
}

void TMainForm::UpdateUndoCaptions()
{
    const std::vector<TJournalRecord> records = TJournal().Records();
    while (!m_UndoSteps.empty() && NewestRecordName(records) == m_UndoSteps.back().JournalTop &&
           ListIsAsIn(m_UndoSteps.back()))
        m_UndoSteps.pop_back();
    const bool listFirst = !m_UndoSteps.empty() && NewestRecordName(records) == m_UndoSteps.back().JournalTop;
    if (listFirst)
        Undo->setText(tr("Undo %1").arg(Mnemonicless(m_UndoSteps.back().Title)));
    else if (!records.empty())
        Undo->setText(tr("Undo %1 (%2 files)")
                          .arg(Mnemonicless(OperationName(records.back())))
                          .arg(FilesOf(records.back()).size()));
    else
        Undo->setText(tr("Undo"));
    // A new operation since the undo: what Redo kept is no longer the next step.
    if (!m_RedoSteps.empty() && m_RedoSteps.back().JournalTop != NewestRecordName(records))
        m_RedoSteps.clear();
    Redo->setToolTip(QString());
    if (m_RedoSteps.empty()) {
        Redo->setText(tr("Redo"));
        Redo->setEnabled(false);
        return;
    }
    const TListStep &next = m_RedoSteps.back();
    if (!next.Operation) {
        Redo->setText(tr("Redo %1").arg(Mnemonicless(next.Title)));
        Redo->setEnabled(true);
        return;
    }
    Redo->setText(tr("Redo %1 (%2 files)").arg(Mnemonicless(next.Title)).arg(next.Operation->FileCount));
    Redo->setEnabled(next.Operation->Unavailable.empty());
    if (!next.Operation->Unavailable.empty())
        Redo->setToolTip(tr("It cannot be done again: what it would keep of the files is more than %1 MB, or a "
                            "file could not be read.")
                             .arg(MaxRedoBytes >> 20));
}

bool TMainForm::ListIsAsIn(const TListStep &Step) const
{
    if (Step.Entries.size() != static_cast<std::size_t>(AudioList->Count()))
        return false;
    for (std::size_t i = 0; i < Step.Entries.size(); ++i)
        if (Step.Entries[i]->GetFileName() != AudioList->GetItem(static_cast<int>(i))->GetFileName())
            return false;
    return true;
}

void TMainForm::UndoExecute()
{
    auto captions = qScopeGuard([this] { UpdateUndoCaptions(); });
    TJournal journal;
    const std::vector<TJournalRecord> records = journal.Records();
    // A command that changed nothing in the end (a cancelled Add) is no step to take back.
    while (!m_UndoSteps.empty() && NewestRecordName(records) == m_UndoSteps.back().JournalTop &&
           ListIsAsIn(m_UndoSteps.back()))
        m_UndoSteps.pop_back();
    // The newest first: a list edit made after the journal's newest record, or that record.
    if (!m_UndoSteps.empty() && NewestRecordName(records) == m_UndoSteps.back().JournalTop) {
        TListStep step = std::move(m_UndoSteps.back());
        m_UndoSteps.pop_back();
        TListStep now = TakeListStep(step.Title);
        now.JournalTop = step.JournalTop;
        PutListStep(step);
        m_RedoSteps.push_back(std::move(now));
        return;
    }
    if (records.empty()) {
        m_Dialogs->Information(tr("There is nothing to undo.").toStdString());
        return;
    }
    UndoJournalRecord(records.back());
}

namespace {

// Undo of the journal's newest record. A damaged one stands before every older operation
// until it is dropped: it is named, with the offer to drop it. False when nothing was undone.
bool UndoNewest(TDialogs &Dialogs, TUndoResult &Result)
{
    TJournal journal;
    try {
        Result = UndoLast(journal);
        return true;
    } catch (const EUndoDamaged &e) {
        const QString question = QCoreApplication::translate(
            "TMainForm", "%1.\n\nDrop the damaged record? What it recorded can then no longer be undone; Undo goes "
                         "on with the operation before it.");
        if (Dialogs.ConfirmYesNo(FormatArgs(question.toStdString(), {ShownErrorText(e)})))
            DropLast(journal);
        return false;
    }
}

}  // namespace

void TMainForm::UndoJournalRecord(const TJournalRecord &Record)
{
    // A damaged record is not this window's to judge by its files: Undo says so and asks
    // to drop it.
    TUndoResult result;
    if (Record.Damaged) {
        UndoNewest(*m_Dialogs, result);
        return;
    }
    if (!m_StartTime)
        m_StartTime = static_cast<std::int64_t>(std::time(nullptr));
    // An operation this window did not just make is undone only when the user says so.
    std::set<std::string> listed;
    for (int i = 0; i < AudioList->Count(); ++i)
        listed.insert(AudioList->GetItem(i)->GetFileName());
    bool outside = false;
    for (const std::string &f : FilesOf(Record))
        outside = outside || !listed.count(f);
    const bool earlier = Record.Time < m_StartTime;
    if (earlier || outside) {
        const QString when = QLocale().toString(QDateTime::fromSecsSinceEpoch(Record.Time), QLocale::ShortFormat);
        const QString why = earlier ? tr("It was made before this window opened, at %1.").arg(when)
                                    : tr("It changed files that are not in the list.");
        const std::string question =
            FormatArgs(tr("Undo %1 (\"%2\") in %3?\n%4").toStdString(),
                       {OperationName(Record).toStdString(), Record.Title, FoldersOf(Record), why.toStdString()});
        if (!m_Dialogs->ConfirmYesNo(question))
            return;
    }
    // What does it again is read from the files before the undo changes them.
    auto redo = std::make_shared<TRedoOperation>(TakeRedo(Record));
    // A refusal names the files that changed since; the error box shows it.
    if (!UndoNewest(*m_Dialogs, result))
        return;
    NoteUndone(*redo);
    TListStep step;
    step.Title = OperationName(Record);
    step.JournalTop = NewestRecordName(TJournal().Records());
    step.Operation = std::move(redo);
    m_RedoSteps.push_back(std::move(step));
    FollowFiles(result.Renamed, result.Rewritten);
    if (!result.NotReverted.empty())
        m_Dialogs->Information(FormatArgs(tr("These files were written with ID3v2 tags too large to keep, and are "
                                             "left as they are: %1")
                                              .toStdString(),
                                          {JoinNames(result.NotReverted)}));
}

void TMainForm::RedoExecute()
{
    auto captions = qScopeGuard([this] { UpdateUndoCaptions(); });
    if (m_RedoSteps.empty() || m_RedoSteps.back().JournalTop != NewestRecordName(TJournal().Records()))
        return;
    if (m_RedoSteps.back().Operation) {
        // Refused (a file changed since the undo): the step stays, the error box names the files.
        TJournal journal;
        const TRedoResult result = RedoOperation(journal, *m_RedoSteps.back().Operation);
        m_RedoSteps.pop_back();
        if (!m_RedoSteps.empty())
            m_RedoSteps.back().JournalTop = NewestRecordName(journal.Records());
        FollowFiles(result.Renamed, result.Rewritten);
        return;
    }
    TListStep step = std::move(m_RedoSteps.back());
    m_RedoSteps.pop_back();
    TListStep now = TakeListStep(step.Title);
    now.JournalTop = NewestRecordName(TJournal().Records());
    PutListStep(step);
    m_UndoSteps.push_back(std::move(now));
}
