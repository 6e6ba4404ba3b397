#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/journal/FileStamp.h"

// One change to a user's file, recorded before it is made, with what reverts it.
struct TJournalEntry {
    enum TKind : char {
        Rename = 'r',  // Path was renamed to NewPath
        Content = 'c', // bytes of Path were replaced
        Folder = 'd',  // the folder Path was made (for a rename into it)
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
    bool operator==(const TJournalEntry &) const = default;
};

// The most old bytes one file's change keeps in the journal. A writer whose change would
// need more (an ID3v2 tag with pictures, rewritten whole) says before it runs that it
// cannot be undone, or does not run.
constexpr std::size_t MaxJournalledBytes = 1 << 20;

// One operation of the journal: every change one command made, undone together.
struct TJournalRecord {
    std::string FileName; // the record's file in the journal's folder
    std::uint64_t Number = 0;
    std::string Kind;      // "rename", "tags-from-names", "number", "tag"
    std::string Title;     // what the command was, for the list
    std::int64_t Time = 0; // seconds since 1970
    std::vector<TJournalEntry> Entries;
    // Entries [0, Done) were tried; the rest never were. All of them when the program
    // stopped in the middle (the undo then looks at every file).
    std::size_t Done = 0;
    bool Finished = false;
};

// The record's text, in the order it is written: the head and the planned entries
// (EncodePlan), then, as the run goes on, entries planned only then (EncodeAppended),
// the stamps after the changes (EncodeAfter) and the end with the count of entries tried
// (EncodeEnd). Each piece is whole lines.
std::string EncodePlan(const TJournalRecord &Record);
std::string EncodeAppended(const TJournalEntry &Entry);
std::string EncodeAfter(const std::vector<std::pair<std::size_t, TFileStamp>> &After);
std::string EncodeEnd(std::size_t Done);

// Reads a record's text into Record (its Kind, Title, Time, Entries, Done, Finished);
// false when the text is not a record. A torn last line after the plan is left out: the
// plan itself is written whole before any change.
bool DecodeRecord(std::string_view Text, TJournalRecord &Record);
