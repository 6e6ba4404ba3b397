#include "model/journal/Undo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translatable.h"

namespace {

void AddOnce(std::vector<std::string> &Names, const std::string &Name)
{
    if (std::find(Names.begin(), Names.end(), Name) == Names.end())
        Names.push_back(Name);
}

enum class TState { Revert, Skip, Changed };

bool RegionHolds(const std::string &Path, std::int64_t Offset, const std::string &Bytes)
{
    TFile file;
    if (file.Open(Path))
        return false;
    std::string got(Bytes.size(), '\0');
    std::size_t n = 0;
    return file.ReadAt(got.data(), got.size(), Offset, n) == 0 && n == got.size() && got == Bytes;
}

TState StateOf(const TJournalEntry &E)
{
    TFileStamp now;
    switch (E.Kind) {
    case TJournalEntry::Folder:
        return TState::Revert;
    case TJournalEntry::Unkept:
        return TState::Skip;
    case TJournalEntry::Rename: {
        const bool atNew = ReadFileStamp(E.NewPath, now, true);
        struct stat st;
        const bool oldTaken = lstat(E.Path.c_str(), &st) == 0;
        if (!atNew)
            return oldTaken ? TState::Skip : TState::Changed;
        if (oldTaken)
            return TState::Changed;
        return now == E.Before ? TState::Revert : TState::Changed;
    }
    case TJournalEntry::Content:
        if (!ReadFileStamp(E.Path, now))
            return TState::Changed;
        if (E.HasAfter) {
            if (now == E.After)
                return TState::Revert;
            return now == E.Before ? TState::Skip : TState::Changed;
        }
        // The program stopped before it noted the stamp: the bytes tell.
        if (!E.NewBytes.empty() &&
            now.Size == E.Before.Size - static_cast<std::int64_t>(E.OldBytes.size()) + E.NewLength &&
            RegionHolds(E.Path, E.Offset, E.NewBytes))
            return TState::Revert;
        return now == E.Before ? TState::Skip : TState::Changed;
    }
    return TState::Changed;
}

// The file's modification time put back; FollowLink sets it on the file a link names.
void SetModified(const std::string &Path, std::int64_t MTimeNs, bool FollowLink)
{
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(MTimeNs / 1000000000);
    times[1].tv_nsec = static_cast<long>(MTimeNs % 1000000000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        --times[1].tv_sec;
    }
    if (utimensat(AT_FDCWD, Path.c_str(), times, FollowLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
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
        // At the end (an ID3v1 block) or of the same length: in place.
        int err = file.WriteAt(E.OldBytes.data(), E.OldBytes.size(), E.Offset);
        if (!err && E.Offset + E.NewLength == st.st_size)
            err = file.Truncate(E.Offset + oldLength);
        const int closeError = file.Close();
        if (!err)
            err = closeError;
        if (err)
            throw FileError(TFileAction::Write, E.Path, err);
        SetModified(E.Path, E.Before.MTimeNs, true);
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
}

} // namespace

TUndoResult UndoLast(const TJournal &Journal)
{
    TJournalLock lock(Journal);
    // The newest record that reads; the older ones, which may hold whole ID3v2 tags, are
    // not read.
    TJournalRecord record;
    bool found = false;
    const auto files = Journal.RecordFiles();
    for (auto it = files.rbegin(); it != files.rend() && !found; ++it) {
        record = TJournalRecord{};
        found = Journal.ReadRecord(it->second, record);
        record.Number = it->first;
        record.FileName = it->second;
    }
    if (!found)
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "There is nothing to undo"), {}));

    const std::size_t count = std::min(record.Done, record.Entries.size());
    std::vector<TState> states(count);
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < count; ++i) {
        states[i] = StateOf(record.Entries[i]);
        if (states[i] == TState::Changed) {
            const TJournalEntry &e = record.Entries[i];
            AddOnce(changed, e.Kind == TJournalEntry::Rename ? e.NewPath : e.Path);
        }
    }
    if (!changed.empty())
        throw EUndoRefused(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: these files changed since: %2"),
                       {record.Title, JoinNames(changed)}),
            changed);

    TUndoResult result;
    result.Title = record.Title;
    // The last change first: a folder is removed only once its files have gone back.
    for (std::size_t i = count; i-- > 0;) {
        const TJournalEntry &e = record.Entries[i];
        if (states[i] != TState::Revert && e.Kind != TJournalEntry::Unkept)
            continue;
        if (e.Kind == TJournalEntry::Rename) {
            if (const int err = RenameNoReplace(e.NewPath, e.Path))
                throw FileError(TFileAction::Rename, e.NewPath, err);
            result.Renamed.emplace_back(e.NewPath, e.Path);
        } else if (e.Kind == TJournalEntry::Content) {
            // A file's ID3v2 tag and ID3v1 block are two entries, the later one first.
            RevertContent(e);
            AddOnce(result.Rewritten, e.Path);
        } else if (e.Kind == TJournalEntry::Unkept) {
            AddOnce(result.NotReverted, e.Path);
        } else {
            // Only while empty: a file put there since stays, and so does its folder.
            rmdir(e.Path.c_str());
        }
    }
    std::reverse(result.Renamed.begin(), result.Renamed.end());
    std::reverse(result.Rewritten.begin(), result.Rewritten.end());
    std::reverse(result.NotReverted.begin(), result.NotReverted.end());
    Journal.Remove(record);
    return result;
}
