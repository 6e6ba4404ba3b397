#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"

struct stat;

// What tells that a file changed: its size and its last-change time.
struct TFileStamp {
    std::int64_t Size = -1;
    std::int64_t MTimeNs = 0;  // nanoseconds since 1970
    bool operator==(const TFileStamp &) const = default;
};
// The stamp of a file's status.
TFileStamp FileStampOf(const struct stat &St);
// The stamp of the regular file Path (links not followed; with AllowLink a symbolic link
// counts as the file it is, as a rename moves it); false when there is none.
bool ReadFileStamp(const std::string &Path, TFileStamp &Stamp, bool AllowLink = false);

// Names as one text, ", " between them, for the messages that list files.
std::string JoinNames(const std::vector<std::string> &Names);

// One change to a user's file, recorded before it is made, with what reverts it.
struct TJournalEntry {
    enum TKind : char {
        Rename = 'r',   // Path was renamed to NewPath
        Content = 'c',  // bytes of Path were replaced
        Folder = 'd',   // the folder Path was made (for a rename into it)
        // Path was rewritten with nothing kept to revert it (an ID3v2 tag past
        // MaxJournalledBytes): Undo leaves it as it is and names it.
        Unkept = 'u',
    };
    TKind Kind = Rename;
    std::string Path;
    std::string NewPath;
    TFileStamp Before;
    // Content: the OldBytes at Offset gave way to NewLength bytes (NewBytes, where they
    // are small enough to keep); the file's other bytes stay where they were.
    std::int64_t Offset = 0;
    std::string OldBytes;
    std::string NewBytes;
    std::int64_t NewLength = 0;
    // The stamp once the change was made; unknown when the program stopped before.
    bool HasAfter = false;
    TFileStamp After;
};

// The most old bytes one file's change keeps in the journal. A writer whose change would
// need more (an ID3v2 tag with pictures, rewritten whole) says before it runs that it
// cannot be undone, or does not run.
constexpr std::size_t MaxJournalledBytes = 1 << 20;

// One operation of the journal: every change one command made, undone together.
struct TJournalRecord {
    std::string FileName;  // the record's file in the journal's folder
    std::uint64_t Number = 0;
    std::string Kind;   // "rename", "tags-from-names", "number", "tag"
    std::string Title;  // what the command was, for the list
    std::int64_t Time = 0;  // seconds since 1970
    std::vector<TJournalEntry> Entries;
    // Entries [0, Done) were tried; the rest never were. All of them when the program
    // stopped in the middle (the undo then looks at every file).
    std::size_t Done = 0;
    bool Finished = false;
};

// A record refused by Undo: the files that changed since the operation, none reverted.
class EUndoRefused : public Exception {
public:
    EUndoRefused(const TErrorText &Message, std::vector<std::string> Files)
        : Exception(Message), Files(std::move(Files)) {}
    std::vector<std::string> Files;
};

// What an undo did, so that a list can follow its files back.
struct TUndoResult {
    std::string Title;
    std::vector<std::pair<std::string, std::string>> Renamed;  // from the new name to the old
    std::vector<std::string> Rewritten;  // files whose bytes came back
    std::vector<std::string> NotReverted;  // files written with nothing kept to revert them
};

// The journal: one file per operation under the state folder, written whole and synced
// before the operation's first change, so that a program stopped at any point leaves a
// record of everything it may have done. The newest KeepCount records are kept.
class TJournal {
public:
    static constexpr std::size_t KeepCount = 20;

    // Folder empty: DefaultFolder().
    explicit TJournal(std::string Folder = {});
    // $XDG_STATE_HOME/kelvane, ~/.local/state/kelvane when the variable is unset, empty
    // or a relative path (XdgBaseFolder).
    static std::string DefaultFolder();
    const std::string &Folder() const { return m_Folder; }

    // The records, oldest first; one that cannot be read is left out.
    std::vector<TJournalRecord> Records() const;
    // Reverts the newest record whole and removes it. Raises EUndoRefused, reverting
    // nothing, when a file changed since; Exception when there is nothing to undo or a
    // revert fails (what was reverted stays so, and a second Undo goes on from there).
    TUndoResult UndoLast();

private:
    std::string m_Folder;
};

// An operation being recorded. Add every planned change, Commit before the first of
// them is made, then report the stamps after the changes and Finish.
class TJournalOperation {
public:
    TJournalOperation(TJournal &Journal, std::string Kind, std::string Title);
    ~TJournalOperation();
    TJournalOperation(const TJournalOperation &) = delete;
    TJournalOperation &operator=(const TJournalOperation &) = delete;

    std::size_t Add(TJournalEntry Entry);
    // Once committed: an entry for a change planned only now (an ID3v2 tag the copy has
    // just been written with), appended to the record with the stamps set so far and
    // synced before the change is made. EInOutError when it cannot be written: then the
    // change may not be made.
    std::size_t Append(TJournalEntry Entry);
    std::size_t Count() const { return m_Record.Entries.size(); }
    // Writes the record whole (a temporary file synced and renamed into place) and drops
    // the records past KeepCount. EInOutError when it cannot be written: then nothing
    // may be changed.
    void Commit();
    // The stamp of entry Index after its change; kept until Finish.
    void SetAfter(std::size_t Index, const TFileStamp &After);
    // Appends the stamps and the count of entries tried, synced. A run cancelled after
    // Done entries is a finished operation of those.
    void Finish(std::size_t Done);
    const TJournalRecord &Record() const { return m_Record; }

private:
    TJournal &m_Journal;
    TJournalRecord m_Record;
    std::vector<std::pair<std::size_t, TFileStamp>> m_After;
    bool m_Committed = false;
};

// Told how far a long run is every few files; returning false cancels the run, which
// then ends as a finished operation of the files done so far.
using TBatchProgress = std::function<bool(std::size_t Done, std::size_t Total)>;

// How a run over many files ended.
struct TBatchResult {
    std::size_t Total = 0;
    std::size_t Done = 0;     // files changed
    bool Cancelled = false;
    std::string Error;        // the failure that stopped the run; empty when none did
    // Files renamed (old name, new name) or whose tags were written, in list order.
    std::vector<std::pair<std::string, std::string>> Renamed;
    std::vector<std::string> Written;
};
