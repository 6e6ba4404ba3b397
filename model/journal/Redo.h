#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/journal/JournalStore.h"

// What does an undone operation again: taken from its record and its files just before
// the undo (TakeRedo), stamped just after it (NoteUndone), and re-applied as a new
// journalled operation of the same kind and title (RedoOperation). No whole file is kept:
// for a rename its names, for a tag write each file's new head (its ID3v2 tag) and end
// (its ID3v1 block).
struct TRedoFile {
    std::string Path;     // the file's name once undone
    std::string NewPath;  // a rename: the name it goes back to; empty otherwise
    bool Folder = false;  // a folder the rename made: made again
    // A tag write: HeadLength bytes at the start give way to Head, EndLength bytes at
    // the end to End (either 0 and empty where the write left that part alone).
    bool Content = false;
    std::int64_t HeadLength = 0;
    std::string Head;
    std::int64_t EndLength = 0;
    std::string End;
    TFileStamp Undone;  // the file as the undo left it
};

struct TRedoOperation {
    std::string Kind;
    std::string Title;
    std::vector<TRedoFile> Files;
    std::size_t FileCount = 0;  // the files it changes (folders not counted)
    // Empty when it can be done again; otherwise why not (what it would keep is too large,
    // or a file could not be read).
    std::string Unavailable;
};

// The most bytes a redo keeps, all files together.
constexpr std::size_t MaxRedoBytes = 4u << 20;

// Before the undo of Record: what brings its changes back, read from the files as the
// operation left them. Unavailable set when it cannot be kept.
TRedoOperation TakeRedo(const TJournalRecord &Record);
// Just after the undo: the stamps of the files as it left them.
void NoteUndone(TRedoOperation &Redo);

// What a redo did, so that a list can follow its files.
struct TRedoResult {
    std::vector<std::pair<std::string, std::string>> Renamed;  // from the old name to the new
    std::vector<std::string> Rewritten;
};

// Does Redo again, journalled first. EUndoRefused-like Exception naming the files, with
// nothing changed, when a file changed since the undo (size, time, which file) or a new
// name is taken; Exception when a change fails (what was done stays journalled).
TRedoResult RedoOperation(TJournal &Journal, const TRedoOperation &Redo);
