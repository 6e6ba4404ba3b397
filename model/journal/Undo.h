#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/journal/JournalStore.h"
#include "platform/Errors.h"

// A record refused by Undo: the files that changed since the operation, none reverted.
class EUndoRefused : public Exception {
public:
    EUndoRefused(const TErrorText &Message, std::vector<std::string> Files)
        : Exception(Message), Files(std::move(Files))
    {
    }
    std::vector<std::string> Files;
};

// What an undo did, so that a list can follow its files back.
struct TUndoResult {
    std::string Title;
    std::vector<std::pair<std::string, std::string>> Renamed; // from the new name to the old
    std::vector<std::string> Rewritten;                       // files whose bytes came back
    std::vector<std::string> NotReverted;                     // files written with nothing kept to revert them
};

// Reverts the newest record of Journal whole and removes it. Raises EUndoRefused,
// reverting nothing, when a file changed since; Exception when there is nothing to undo
// or a revert fails (what was reverted stays so, and a second undo goes on from there).
TUndoResult UndoLast(const TJournal &Journal);
