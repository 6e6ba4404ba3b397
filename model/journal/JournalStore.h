#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/journal/JournalRecord.h"
#include "platform/File.h"

// The journal: one file per operation under the state folder. Its plan is written and
// synced before the operation's first change, and every change planned later is added
// and synced before it is made, so that a program stopped at any point leaves a record of
// everything it may have done. The newest KeepCount records are kept.
class TJournal {
public:
    static constexpr std::size_t KeepCount = 20;

    // Folder empty: DefaultFolder().
    explicit TJournal(std::string Folder = {});
    // $XDG_STATE_HOME/kelvane, ~/.local/state/kelvane when the variable is unset or empty.
    static std::string DefaultFolder();
    const std::string &Folder() const { return m_Folder; }

    // The records, oldest first; one that cannot be read is there as Damaged.
    std::vector<TJournalRecord> Records() const;

    // The record files by number, oldest first.
    std::vector<std::pair<std::uint64_t, std::string>> RecordFiles() const;
    // The record Number in the file Path; Damaged when it cannot be read whole.
    TJournalRecord ReadRecord(std::uint64_t Number, const std::string &Path) const;
    // Removes a record's file, synced; EInOutError when it cannot be removed.
    void Remove(const TJournalRecord &Record) const;

private:
    std::string m_Folder;
};

// Held while a process writes or reverts records, so that two never interleave.
class TJournalLock {
public:
    explicit TJournalLock(const TJournal &Journal);
    TJournalLock(const TJournalLock &) = delete;
    TJournalLock &operator=(const TJournalLock &) = delete;
    // False where the lock file cannot be made (a folder the user may not write).
    bool Held() const { return m_Held; }

private:
    TFile m_File;
    bool m_Held = false;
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
    // synced before the change is made; the entry's bytes are then kept on the disk only.
    // EInOutError when it cannot be written, or an undo has removed the record since:
    // then the change may not be made, and the record is as it was before the call (what
    // was written of it is cut away again, and the room it took is free).
    std::size_t Append(TJournalEntry Entry);
    // Several such entries in one synced write (a file's ID3v1 block and its ID3v2 tag);
    // the index of the first.
    std::size_t Append(std::vector<TJournalEntry> Entries);
    std::size_t Count() const { return m_Record.Entries.size(); }
    // Writes the plan (a file written entry by entry, synced, named only once whole) and
    // drops the records past KeepCount. EInOutError when it cannot be written:
    // then nothing may be changed, and no part of the record is left.
    void Commit();
    // The stamp of entry Index after its change; kept until Finish.
    void SetAfter(std::size_t Index, const TFileStamp &After);
    // Appends the stamps and the count of entries tried, synced. A run cancelled after
    // Done entries is a finished operation of those. When that cannot be written the
    // record stays as it was: a run that never ended, whose every file Undo looks at.
    void Finish(std::size_t Done);
    const TJournalRecord &Record() const { return m_Record; }

private:
    void AppendLines(const std::string &Text);

    TJournal &m_Journal;
    TFile m_File;  // the record's, once committed
    TJournalRecord m_Record;
    std::vector<std::pair<std::size_t, TFileStamp>> m_After;
    bool m_Committed = false;
};
