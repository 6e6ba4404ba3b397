#include "model/journal/Undo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "model/journal/TagRegion.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translatable.h"
#include "platform/UncutWrite.h"

namespace {

// Where an entry's file stands: as the change left it (Revert), as it was before the
// change, which was never made (Skip), or neither (Changed: the undo is refused).
enum class TUndoState { Revert, Skip, Changed };

void AddOnce(std::vector<std::string> &Names, const std::string &Name)
{
    if (std::find(Names.begin(), Names.end(), Name) == Names.end())
        Names.push_back(Name);
}

std::string FolderPart(const std::string &Path)
{
    const std::size_t slash = Path.rfind('/');
    return slash == 0 ? std::string("/") : Path.substr(0, slash);
}

std::string NamePart(const std::string &Path)
{
    return Path.substr(Path.rfind('/') + 1);
}

// The folders an undo works in, each opened once: a folder of the operation (the folder
// of a file it changed) by its path, a folder below one only through the folders between,
// none of them a symbolic link.
class TFolders {
public:
    explicit TFolders(const TJournalRecord &Record)
    {
        for (const TJournalEntry &e : Record.Entries)
            if (e.Kind != TJournalEntry::Folder)
                m_Bases.insert(FolderPart(e.Path));
    }

    // The open folder Path; null when it is not there (Error ENOENT) or cannot be opened
    // as one (Error says why: ELOOP or ENOTDIR for a link in its place).
    const TFolder *Get(const std::string &Path, int &Error)
    {
        Error = 0;
        if (const auto found = m_Open.find(Path); found != m_Open.end()) {
            Error = found->second.second;
            return Error ? nullptr : found->second.first.get();
        }
        auto folder = std::make_unique<TFolder>();
        if (m_Bases.count(Path)) {
            Error = folder->Open(Path, true);
        } else {
            // RecordProblem saw to it that every other folder lies below a base one.
            const TFolder *parent = Path.size() > 1 ? Get(FolderPart(Path), Error) : nullptr;
            if (!parent && !Error)
                Error = ENOENT;
            if (parent)
                Error = folder->OpenAt(*parent, NamePart(Path));
        }
        auto &slot = m_Open[Path];
        slot.second = Error;
        if (!Error)
            slot.first = std::move(folder);
        return slot.first.get();
    }

private:
    std::set<std::string> m_Bases;
    std::map<std::string, std::pair<std::unique_ptr<TFolder>, int>> m_Open;
};

bool RegionHolds(const std::string &Path, std::int64_t Offset, const std::string &Bytes)
{
    TFile file;
    if (file.Open(Path))
        return false;
    std::string got(Bytes.size(), '\0');
    std::size_t n = 0;
    return file.ReadAt(got.data(), got.size(), Offset, n) == 0 && n == got.size() && got == Bytes;
}

TUndoState ContentState(const TJournalEntry &E)
{
    TFileStamp now;
    if (!ReadFileStamp(E.Path, now))
        return TUndoState::Changed;
    if (E.HasAfter) {
        if (now == E.After)
            return TUndoState::Revert;
        return now == E.Before ? TUndoState::Skip : TUndoState::Changed;
    }
    // An entry that leaves the file's end as it was has no bytes to tell by and none to
    // take back: the file's tag entry tells, as for a write in place stopped before it
    // could note the time it left.
    if (E.NewBytes.empty() && E.NewLength == static_cast<std::int64_t>(E.OldBytes.size()))
        return TUndoState::Skip;
    // The program stopped before it noted the stamp: the bytes tell.
    if (!E.NewBytes.empty() && now.Size == E.Before.Size - static_cast<std::int64_t>(E.OldBytes.size()) + E.NewLength &&
        RegionHolds(E.Path, E.Offset, E.NewBytes))
        return TUndoState::Revert;
    return now == E.Before ? TUndoState::Skip : TUndoState::Changed;
}

// The bytes tell, whatever the stamps say: a write in place that keeps the time leaves
// the same stamp.
TUndoState TagRegionState(const TJournalEntry &E)
{
    TFileStamp now;
    TFile file;
    if (!ReadFileStamp(E.Path, now) || file.Open(E.Path) != 0)
        return TUndoState::Changed;
    switch (TagRegion::StateOf(file, E.OldBytes)) {
    case TagRegion::TState::New:
    case TagRegion::TState::Torn: return TUndoState::Revert;
    case TagRegion::TState::Old: return TUndoState::Skip;
    case TagRegion::TState::Other: break;
    }
    return TUndoState::Changed;
}

// A rename's state, looked at through its folders: the file under the new name must be
// the one renamed (its size, time, device and inode), the old name free.
TUndoState RenameState(const TJournalEntry &E, const TFolder *OldFolder, const TFolder *NewFolder)
{
    struct stat st;
    const bool atNew =
        NewFolder && NewFolder->Status(NamePart(E.NewPath), st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    const TFileStamp now = atNew ? FileStampOf(st) : TFileStamp{};
    struct stat old;
    const bool oldTaken = OldFolder && OldFolder->Status(NamePart(E.Path), old) == 0;
    if (!atNew)
        return oldTaken ? TUndoState::Skip : TUndoState::Changed;
    if (oldTaken)
        return TUndoState::Changed;
    return now == E.Before && now.SameFile(E.Before) ? TUndoState::Revert : TUndoState::Changed;
}

// The file's modification time put back; FollowLink sets it on the file a link names.
void SetModified(const std::string &Path, std::int64_t MTimeNs, bool FollowLink)
{
    // Only the owner may give a file a time of its choosing: a file of another owner that
    // this user may write has its bytes back and the system's time.
    if (const int err = SetPathModified(Path, MTimeNs, FollowLink); err != 0 && err != EPERM)
        throw FileError(TFileAction::Write, Path, err);
}

// The owner the file had before the change, where this process may give it: a write by
// a copy may have left the file to whoever wrote it.
void RestoreOwner(const std::string &Path, const TFileStamp &Before)
{
    struct stat st;
    if (Before.Uid < 0 || Before.Gid < 0 || stat(Path.c_str(), &st) != 0)
        return;
    if (static_cast<std::int64_t>(st.st_uid) == Before.Uid && static_cast<std::int64_t>(st.st_gid) == Before.Gid)
        return;
    // Not allowed (EPERM: only root gives files away): the file stays its writer's.
    if (chown(Path.c_str(), static_cast<uid_t>(Before.Uid), static_cast<gid_t>(Before.Gid)) != 0 && errno != EPERM)
        throw FileError(TFileAction::Write, Path, errno);
}

void RevertContent(const TJournalEntry &E)
{
    TFile file;
    if (const int err = file.Open(E.Path, TFile::TAccess::ReadWrite))
        throw FileError(TFileAction::Open, E.Path, err);
    struct stat st;
    if (const int err = file.Status(st))
        throw FileError(TFileAction::Read, E.Path, err);
    const auto oldLength = static_cast<std::int64_t>(E.OldBytes.size());
    if (E.Offset + E.NewLength == st.st_size || E.NewLength == oldLength) {
        // At the end (an ID3v1 block) or of the same length: in place, in one uncut job.
        const TWritePiece piece{E.Offset, E.OldBytes.data(), E.OldBytes.size()};
        TUncutJob job;
        job.Pieces = {&piece, 1};
        if (E.Offset + E.NewLength == st.st_size)
            job.TruncateTo = E.Offset + oldLength;
        int err = WriteUncut(file, job).Error;
        const int closeError = file.Close();
        if (!err)
            err = closeError;
        if (err)
            throw FileError(TFileAction::Write, E.Path, err);
        SetModified(E.Path, E.Before.MTimeNs, true);
        RestoreOwner(E.Path, E.Before);
        return;
    }
    // A region of another length inside the file (a tag at its start): the file is
    // written anew beside it and renamed over it.
    if (E.Offset < 0 || E.NewLength < 0 || E.Offset + E.NewLength > st.st_size)
        throw FileError(TFileAction::Write, E.Path, EINVAL);
    std::string head(static_cast<std::size_t>(E.Offset), '\0');
    std::string tail(static_cast<std::size_t>(st.st_size - E.Offset - E.NewLength), '\0');
    std::size_t gotHead = 0, gotTail = 0;
    int err = file.ReadAt(head.data(), head.size(), 0, gotHead);
    if (!err)
        err = file.ReadAt(tail.data(), tail.size(), E.Offset + E.NewLength, gotTail);
    if (!err && (gotHead != head.size() || gotTail != tail.size()))
        err = EIO;
    file.Close();
    if (err)
        throw FileError(TFileAction::Read, E.Path, err);
    TSafeFileWriter writer(E.Path);
    writer.Write(head);
    writer.Write(E.OldBytes);
    writer.Write(tail);
    writer.Commit();
    SetModified(E.Path, E.Before.MTimeNs, false);
    RestoreOwner(E.Path, E.Before);
}

[[noreturn]] void RefuseRecord(const TErrorText &Message)
{
    throw EUndoRefused(Message, {});
}

// The newest record, read whole; older ones, which may be large, are not read.
bool NewestRecord(const TJournal &Journal, TJournalRecord &Record)
{
    const auto files = Journal.RecordFiles();
    if (files.empty())
        return false;
    Record = Journal.ReadRecord(files.back().first, files.back().second);
    return true;
}

}  // namespace

TUndoResult UndoLast(const TJournal &Journal)
{
    TJournalLock lock(Journal);
    TJournalRecord record;
    if (!NewestRecord(Journal, record))
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "There is nothing to undo"), {}));
    if (record.Damaged)
        throw EUndoDamaged(TErrorText(QT_TRANSLATE_NOOP("Exception", "The newest operation of the journal cannot be "
                                                                     "read: its record %1 is damaged. Nothing was "
                                                                     "undone, and no older operation is undone until "
                                                                     "the record is dropped"),
                                      {record.FileName}));
    if (const auto problem = RecordProblem(record))
        RefuseRecord(*problem);

    // Everything is looked at before the first change.
    const std::size_t count = std::min(record.Done, record.Entries.size());
    std::vector<TUndoState> states(count);
    std::vector<std::string> changed;
    TFolders folders(record);
    for (std::size_t i = 0; i < count; ++i) {
        const TJournalEntry &e = record.Entries[i];
        // A change noted again later in the run (an ID3v1 block once its bytes were known)
        // is the later entry's.
        const bool superseded =
            e.Kind == TJournalEntry::Content &&
            std::any_of(record.Entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        record.Entries.begin() + static_cast<std::ptrdiff_t>(count), [&](const TJournalEntry &Later) {
                            return Later.Kind == TJournalEntry::Content && Later.Path == e.Path &&
                                   Later.Offset == e.Offset;
                        });
        if (superseded) {
            states[i] = TUndoState::Skip;
            continue;
        }
        switch (e.Kind) {
        case TJournalEntry::Folder: states[i] = TUndoState::Revert; break;
        case TJournalEntry::Unkept: states[i] = TUndoState::Skip; break;
        case TJournalEntry::Content: states[i] = ContentState(e); break;
        case TJournalEntry::TagRegion: states[i] = TagRegionState(e); break;
        case TJournalEntry::Rename: {
            int oldError = 0, newError = 0;
            const TFolder *oldFolder = folders.Get(FolderPart(e.Path), oldError);
            const TFolder *newFolder = folders.Get(FolderPart(e.NewPath), newError);
            for (const auto &[error, path] : {std::pair(oldError, &e.Path), std::pair(newError, &e.NewPath)})
                if (error && error != ENOENT)
                    RefuseRecord(TErrorText(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: the folder of "
                                                                           "%2 cannot be opened as it was: %3"),
                                            {record.Title, *path, SysErrorMessage(error)}));
            states[i] = RenameState(e, oldFolder, newFolder);
            break;
        }
        }
        if (states[i] == TUndoState::Changed)
            AddOnce(changed, e.Kind == TJournalEntry::Rename ? e.NewPath : e.Path);
    }
    if (!changed.empty())
        throw EUndoRefused(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: these files changed since: %2"),
                       {record.Title, JoinNames(changed)}),
            changed);

    TUndoResult result;
    result.Title = record.Title;
    result.Folders = OperationFolders(record);
    // The last change first: a folder is removed only once its files have gone back.
    for (std::size_t i = count; i-- > 0;) {
        const TJournalEntry &e = record.Entries[i];
        if (states[i] != TUndoState::Revert && e.Kind != TJournalEntry::Unkept)
            continue;
        int error = 0;
        switch (e.Kind) {
        case TJournalEntry::Rename: {
            const TFolder *from = folders.Get(FolderPart(e.NewPath), error);
            const TFolder *to = from ? folders.Get(FolderPart(e.Path), error) : nullptr;
            if (!error)
                error = from->RenameNoReplace(NamePart(e.NewPath), *to, NamePart(e.Path));
            if (error)
                throw FileError(TFileAction::Rename, e.NewPath, error);
            result.Renamed.emplace_back(e.NewPath, e.Path);
            break;
        }
        case TJournalEntry::Content:
            // A file's ID3v2 tag and ID3v1 block are two entries, the later one first.
            RevertContent(e);
            AddOnce(result.Rewritten, e.Path);
            break;
        case TJournalEntry::TagRegion:
            TagRegion::Revert(e.Path, e.OldBytes);
            SetModified(e.Path, e.Before.MTimeNs, true);
            RestoreOwner(e.Path, e.Before);
            AddOnce(result.Rewritten, e.Path);
            break;
        case TJournalEntry::Unkept: AddOnce(result.NotReverted, e.Path); break;
        case TJournalEntry::Folder:
            // Only while empty: a file put there since stays, and so does its folder.
            if (const TFolder *parent = folders.Get(FolderPart(e.Path), error))
                parent->RemoveFolder(NamePart(e.Path));
            break;
        }
    }
    std::reverse(result.Renamed.begin(), result.Renamed.end());
    std::reverse(result.Rewritten.begin(), result.Rewritten.end());
    std::reverse(result.NotReverted.begin(), result.NotReverted.end());
    Journal.Remove(record);
    return result;
}

std::string DropLast(const TJournal &Journal)
{
    TJournalLock lock(Journal);
    TJournalRecord record;
    if (!NewestRecord(Journal, record))
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "There is nothing to undo"), {}));
    Journal.Remove(record);
    return record.Damaged || record.Title.empty() ? record.FileName : record.Title;
}
