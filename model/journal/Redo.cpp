/*
 * Turns a journal record into a self-contained plan for repeating it, and later carries that plan
 * out. TakeRedo must run while the files still hold the new bytes, because it copies them from
 * disk; NoteUndone then fills in the stamps that RedoOperation compares with the files before it
 * touches anything. RedoOperation works in three passes over the same Files list: check all,
 * journal all, change all. The plan is the only state passed between these calls.
 */
#include "model/journal/Redo.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <sys/stat.h>

#include "model/journal/TagRegion.h"
#include "model/journal/Undo.h"
#include "platform/File.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translatable.h"

namespace {

// How long a redo waits for another writer of a file.
constexpr int LockWaitMs = 2000;

// All or nothing: a short read counts as failure, so 128 bytes asked for and 100 received gives
// false. Bytes may already have been resized by then, so callers must not use it after a false
// return.
bool ReadRange(const std::string &Path, std::int64_t Offset, std::int64_t Length, std::string &Bytes)
{
    TFile file;
    if (Offset < 0 || Length < 0 || file.Open(Path))
        return false;
    Bytes.assign(static_cast<std::size_t>(Length), '\0');
    std::size_t got = 0;
    return file.ReadAt(Bytes.data(), Bytes.size(), Offset, got) == 0 && got == Bytes.size();
}

// Merges the content entries of one path, such as a tag's end and its head, into a single
// TRedoFile and counts the file once. Index holds positions rather than pointers because Files may
// move as it grows; for the same reason the returned reference is good only until the next element
// is added.
TRedoFile &FileOf(TRedoOperation &Redo, std::map<std::string, std::size_t> &Index, const std::string &Path)
{
    const auto [at, added] = Index.emplace(Path, Redo.Files.size());
    if (added) {
        Redo.Files.emplace_back();
        Redo.Files.back().Path = Path;
        Redo.Files.back().Content = true;
        ++Redo.FileCount;
    }
    return Redo.Files[at->second];
}

std::string TooLarge()
{
    return "too large";
}

}  // namespace

TRedoOperation TakeRedo(const TJournalRecord &Record)
{
    TRedoOperation redo;
    redo.Kind = Record.Kind;
    redo.Title = Record.Title;
    if (Record.Damaged) {
        redo.Unavailable = "damaged";
        return redo;
    }
    // Entries from Done on are left out, and a Done larger than the list is cut to its size.
    const std::size_t count = std::min(Record.Done, Record.Entries.size());
    std::map<std::string, std::size_t> index;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TJournalEntry &e = Record.Entries[i];
        TFileStamp now;
        switch (e.Kind) {
        // Taken without looking at the disk: RedoOperation decides whether the folder has to be
        // made. Files keeps the record's order, so folders are made again in the order they were
        // recorded.
        case TJournalEntry::Folder: {
            TRedoFile f;
            f.Path = e.Path;
            f.Folder = true;
            redo.Files.push_back(std::move(f));
            break;
        }
        case TJournalEntry::Rename: {
            // Only what was done: the file under its new name.
            if (!ReadFileStamp(e.NewPath, now, true))
                break;
            TRedoFile f;
            f.Path = e.Path;
            f.NewPath = e.NewPath;
            redo.Files.push_back(std::move(f));
            ++redo.FileCount;
            break;
        }
        case TJournalEntry::Unkept:
            // Undo leaves such a file as it is: nothing to do again.
            break;
        case TJournalEntry::Content: {
            // Where several content entries cover the same path and offset, only the last one
            // describes what the file holds now.
            const bool superseded = std::any_of(
                Record.Entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                Record.Entries.begin() + static_cast<std::ptrdiff_t>(count), [&](const TJournalEntry &Later) {
                    return Later.Kind == TJournalEntry::Content && Later.Path == e.Path && Later.Offset == e.Offset;
                });
            // An entry whose file no longer matches its After stamp is passed over without making
            // the whole redo unavailable.
            if (superseded || !ReadFileStamp(e.Path, now) || !e.HasAfter || !(now == e.After))
                break;
            TRedoFile &f = FileOf(redo, index, e.Path);
            std::string bytes;
            // The length is tested first so that an oversized one is never allocated by ReadRange.
            if (e.NewLength > static_cast<std::int64_t>(MaxRedoBytes) ||
                !ReadRange(e.Path, e.Offset, e.NewLength, bytes)) {
                redo.Unavailable = e.Path;
                return redo;
            }
            kept += bytes.size() + e.OldBytes.size();
            // A range that reaches the end of the file is its tail: offset 4872 and length 128 in
            // a file of 5000 bytes. A removed tail has length 0 at offset 5000 and lands here too,
            // with End empty. The test for Offset > 0 keeps a range covering the whole file as a
            // head.
            if (e.Offset + e.NewLength == now.Size && e.Offset > 0) {
                f.EndLength = static_cast<std::int64_t>(e.OldBytes.size());
                f.End = std::move(bytes);
            } else {
                f.HeadLength = static_cast<std::int64_t>(e.OldBytes.size());
                f.Head = std::move(bytes);
            }
            break;
        }
        case TJournalEntry::TagRegion: {
            std::int64_t oldLength = 0, newLength = 0;
            TFile file;
            if (!TagRegion::Lengths(e.OldBytes, oldLength, newLength) || file.Open(e.Path) != 0 ||
                TagRegion::StateOf(file, e.OldBytes) != TagRegion::TState::New)
                break;
            TRedoFile &f = FileOf(redo, index, e.Path);
            // The old tag comes into the redo's own record: both must fit.
            if (oldLength > static_cast<std::int64_t>(MaxJournalledBytes) ||
                newLength > static_cast<std::int64_t>(MaxRedoBytes) || !ReadRange(e.Path, 0, newLength, f.Head)) {
                redo.Unavailable = TooLarge();
                return redo;
            }
            f.HeadLength = oldLength;
            kept += static_cast<std::size_t>(oldLength + newLength);
            break;
        }
        }
        // The break in each case leaves only the switch, so the running total is tested after
        // every entry. Old and new lengths both count: at 300 KiB each per file, the seventh file
        // brings it to 4200 KiB, over the limit of 4096.
        if (kept > MaxRedoBytes) {
            redo.Unavailable = TooLarge();
            return redo;
        }
    }
    return redo;
}

// A rename is stamped under Path, the name the undo gave back. The last argument must agree with
// the one RedoOperation passes, so that both stamps are taken alike.
void NoteUndone(TRedoOperation &Redo)
{
    for (TRedoFile &f : Redo.Files)
        if (!f.Folder)
            ReadFileStamp(f.Path, f.Undone, !f.NewPath.empty());
}

TRedoResult RedoOperation(TJournal &Journal, const TRedoOperation &Redo)
{
    if (!Redo.Unavailable.empty())
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be done again"), {Redo.Title}));
    // Everything is looked at before the first change.
    std::vector<std::string> changed;
    // Goes through all files instead of stopping at the first mismatch, so the refusal can name
    // every one.
    for (const TRedoFile &f : Redo.Files) {
        if (f.Folder)
            continue;
        TFileStamp now;
        struct stat st;
        // lstat looks at the name itself, so even a dangling symbolic link counts as a name
        // already taken.
        if (!ReadFileStamp(f.Path, now, !f.NewPath.empty()) || !(now == f.Undone) || !now.SameFile(f.Undone) ||
            (!f.NewPath.empty() && lstat(f.NewPath.c_str(), &st) == 0))
            changed.push_back(f.Path);
    }
    if (!changed.empty())
        throw EUndoRefused(TErrorText(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be done again: these files "
                                                                     "changed since it was undone: %2"),
                                      {Redo.Title, JoinNames(changed)}),
                           changed);

    TJournalOperation operation(Journal, Redo.Kind, Redo.Title);
    // For each file, the first of its entries (a tag write's end, then its head).
    std::vector<std::size_t> firstEntry;
    for (const TRedoFile &f : Redo.Files) {
        // File i owns the entries from firstEntry[i] up to firstEntry[i + 1]. A folder, a tag
        // write with both parts and a rename give 0, 1, 3 with a count of 4. A folder that already
        // exists adds no entry, so its range is empty and the last pass skips it.
        firstEntry.push_back(operation.Count());
        TJournalEntry e;
        e.Path = f.Path;
        if (f.Folder) {
            struct stat st;
            if (lstat(f.Path.c_str(), &st) == 0)
                continue;
            e.Kind = TJournalEntry::Folder;
            operation.Add(std::move(e));
            continue;
        }
        e.Before = f.Undone;
        if (!f.NewPath.empty()) {
            e.Kind = TJournalEntry::Rename;
            e.NewPath = f.NewPath;
            operation.Add(std::move(e));
            continue;
        }
        e.Kind = TJournalEntry::Content;
        if (f.EndLength || !f.End.empty()) {
            TJournalEntry end = e;
            // Counted back from the undone size: 5000 bytes with an EndLength of 128 gives 4872.
            // Where the write only appends an end, EndLength is 0 and the offset is the file's
            // size.
            end.Offset = f.Undone.Size - f.EndLength;
            if (!ReadRange(f.Path, end.Offset, f.EndLength, end.OldBytes))
                throw FileError(TFileAction::Read, f.Path, EIO);
            end.NewLength = static_cast<std::int64_t>(f.End.size());
            end.NewBytes = f.End;
            operation.Add(std::move(end));
        }
        if (f.HeadLength || !f.Head.empty()) {
            e.Offset = 0;
            if (!ReadRange(f.Path, 0, f.HeadLength, e.OldBytes))
                throw FileError(TFileAction::Read, f.Path, EIO);
            e.NewLength = static_cast<std::int64_t>(f.Head.size());
            operation.Add(std::move(e));
        }
    }
    TRedoResult result;
    if (operation.Count() == 0)
        return result;
    // Must come before the first change, once the old bytes of every file have been read into the
    // entries.
    operation.Commit();
    std::size_t tried = 0;
    try {
        for (std::size_t i = 0; i < Redo.Files.size(); ++i) {
            const TRedoFile &f = Redo.Files[i];
            const std::size_t first = firstEntry[i];
            const std::size_t next = i + 1 < firstEntry.size() ? firstEntry[i + 1] : operation.Count();
            if (first == next)
                continue;
            // Set before the attempt, so that if this file fails, Finish also counts its entries:
            // the change may have begun.
            tried = next;
            if (f.Folder) {
                // A folder that appeared since the lstat above is accepted.
                if (mkdir(f.Path.c_str(), 0777) != 0 && errno != EEXIST)
                    throw FileError(TFileAction::Write, f.Path, errno);
                continue;
            }
            if (!f.NewPath.empty()) {
                if (const int err = RenameNoReplace(f.Path, f.NewPath))
                    throw FileError(TFileAction::Rename, f.Path, err);
                TFileStamp after;
                if (ReadFileStamp(f.NewPath, after, true))
                    operation.SetAfter(first, after);
                result.Renamed.emplace_back(f.Path, f.NewPath);
                continue;
            }
            TFile file;
            if (const int err = file.Open(f.Path, TFile::TAccess::ReadWrite))
                throw FileError(TFileAction::Open, f.Path, err);
            if (const int err = file.Lock(TFile::TLock::Exclusive, LockWaitMs))
                throw FileError(TFileAction::Write, f.Path, err);
            THeadTailEdit edit;
            edit.OldHead = f.HeadLength;
            edit.NewHead = f.Head;
            edit.OldTail = f.EndLength;
            edit.NewTail = f.End;
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            // Head and tail go into one rewrite. The last argument is the present time in
            // nanoseconds, where TagRegion::Revert passes the file's own MTimeNs.
            TFileRewrite rewrite(file, f.Path, edit, static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec);
            rewrite.Prepare();
            rewrite.Commit();
            file.Close();
            TFileStamp after;
            // One rewrite carried out both entries, so the end and the head get the same stamp.
            if (ReadFileStamp(f.Path, after))
                for (std::size_t k = first; k < next; ++k)
                    operation.SetAfter(k, after);
            result.Rewritten.push_back(f.Path);
        }
    } catch (...) {
        operation.Finish(tried);
        throw;
    }
    operation.Finish(operation.Count());
    return result;
}
