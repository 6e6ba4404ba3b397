#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/journal/JournalStore.h"
#include "platform/Errors.h"

// A record refused by Undo: the files that changed since the operation, none reverted.
// Files is empty when the record itself is refused (damaged, or naming what the
// operation could not have done).
class EUndoRefused : public Exception {
public:
    EUndoRefused(const TErrorText &Message, std::vector<std::string> Files)
        : Exception(Message), Files(std::move(Files))
    {
    }
    std::vector<std::string> Files;
};

// The newest record cannot be read: no older operation is undone until DropLast
// removes it.
class EUndoDamaged : public EUndoRefused {
public:
    explicit EUndoDamaged(const TErrorText &Message) : EUndoRefused(Message, {}) {}
};

// What an undo did, so that a list can follow its files back.
struct TUndoResult {
    std::string Title;
    std::vector<std::string> Folders;                          // of the operation
    std::vector<std::pair<std::string, std::string>> Renamed;  // from the new name to the old
    std::vector<std::string> Rewritten;                        // files whose bytes came back
    std::vector<std::string> NotReverted;                      // files written with nothing kept to revert them
};

// Reverts the newest record of Journal whole and removes it. Every entry is checked
// before the first change: EUndoRefused, reverting nothing, when a file changed since,
// when the record names what the operation could not have done (RecordProblem), when a
// folder of it is a symbolic link now; EUndoDamaged when the newest record is damaged
// (an older one is never reached past it: DropLast removes it). Exception when there is nothing to
// undo or a revert fails (what was reverted stays so, and a second undo goes on from
// there).
TUndoResult UndoLast(const TJournal &Journal);

// Removes the newest record without undoing it, damaged or not; its title, or its file's
// name when it cannot be read. Exception when there is none.
std::string DropLast(const TJournal &Journal);
