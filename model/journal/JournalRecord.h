#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/journal/FileStamp.h"
#include "platform/Errors.h"

// One change to a user's file, recorded before it is made, with what reverts it.
struct TJournalEntry {
    enum TKind : char {
        Rename = 'r',   // Path was renamed to NewPath
        Content = 'c',  // bytes of Path were replaced
        Folder = 'd',   // the folder Path was made (for a rename into it)
        // Path was rewritten with nothing kept to revert it (an ID3v2 tag past
        // MaxJournalledBytes): Undo leaves it as it is and names it.
        Unkept = 'u',
        // The ID3v2 tag at the start of Path was rewritten: OldBytes holds the TagRegion
        // record that brings it back from the file, NewLength the new tag's length.
        TagRegion = 't',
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
    std::string FileName;  // the record's file in the journal's folder
    std::uint64_t Number = 0;
    std::string Kind;       // "rename", "tags-from-names", "number", "tag"
    std::string Title;      // what the command was, for the list
    std::int64_t Time = 0;  // seconds since 1970
    std::vector<TJournalEntry> Entries;
    // Entries [0, Done) were tried; the rest never were. All of them when the program
    // stopped in the middle (the undo then looks at every file).
    std::size_t Done = 0;
    bool Finished = false;
    // The file holds no whole record (cut short in its plan, a line whose checksum does
    // not match, a line that does not read): nothing in it may be acted on.
    bool Damaged = false;
    int Version = 2;  // of the format it was read in: 1 kept no checksums and no inodes
};

// The record's text, in the order it is written: the head (EncodeHead), the planned
// entries (EncodeEntry) and the plan's end (EncodePlanEnd), written whole before the
// first change; then, as the run goes on, entries planned only then (EncodeAppended),
// the stamps after the changes (EncodeAfter) and the end with the count of entries tried
// (EncodeEnd). Each piece is whole lines, each line with its checksum.
std::string EncodeHead(const TJournalRecord &Record);
std::string EncodeEntry(const TJournalEntry &Entry);
std::string EncodePlanEnd();
std::string EncodeAppended(const TJournalEntry &Entry);
std::string EncodeAfter(const std::vector<std::pair<std::size_t, TFileStamp>> &After);
std::string EncodeEnd(std::size_t Done);
// All of a record's plan: head, entries, plan end.
std::string EncodePlan(const TJournalRecord &Record);

// Reads a record's text into Record (its Kind, Title, Time, Entries, Done, Finished).
// False when the text is no journal record at all. A record that cannot be read whole
// reads as Damaged, with what could be read of its head. A torn last line after the plan
// is no damage: it was being written when the program stopped, before its change. The
// records of the first version (no checksums, no inodes) read as they always did.
bool DecodeRecord(std::string_view Text, TJournalRecord &Record);

// Why a record that reads may still not be acted on: a name that is no full path or has
// an empty, "." or ".." part; a rename whose new name is not in its old folder or below;
// a folder made that is not below a folder of the operation; two renames from one name
// or to one name; an entry of this version without the file's inode. Empty when none.
// The message names the operation (its Title) and the name at fault.
std::optional<TErrorText> RecordProblem(const TJournalRecord &Record);

// The folders of the operation, for the list: the folders of the files it changed, a
// folder inside another listed one left out, in name order.
std::vector<std::string> OperationFolders(const TJournalRecord &Record);
