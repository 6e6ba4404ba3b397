#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/journal/JournalRecord.h"
#include "platform/File.h"

// The journal: one file per operation under the state folder, written whole and synced
// before the operation's first change, so that a program stopped at any point leaves a
// record of everything it may have done. The newest KeepCount records are kept.
class TJournal {
public:
    static constexpr std::size_t KeepCount = 20;

    // Folder empty: DefaultFolder().
    explicit TJournal(std::string Folder = {});
    // $XDG_STATE_HOME/kelvane, ~/.local/state/kelvane when the variable is unset or empty.
    static std::string DefaultFolder();
    const std::string &Folder() const { return m_Folder; }

    // The records, oldest first; one that cannot be read is left out.
    std::vector<TJournalRecord> Records() const;

    // The record files by number, oldest first.
    std::vector<std::pair<std::uint64_t, std::string>> RecordFiles() const;
    // The record in the file Path; false when it cannot be read or is no record.
    bool ReadRecord(const std::string &Path, TJournalRecord &Record) const;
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

private:
    TFile m_File;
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
