#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/batch/BatchResult.h"
#include "model/journal/JournalStore.h"

class TMPEGAudio;

// What the new names may hold.
struct TRenameOptions {
    // Takes the place of a character no name may hold ("/" inside a field, NUL) and,
    // with WindowsSafe, of those the Windows file systems refuse (<>:"\|?* and the
    // control characters). One that is itself such a character counts as "_".
    std::string Replacement = "_";
    bool WindowsSafe = false;
};

// One file of a rename: where it goes, or why it cannot.
struct TRenameRow {
    std::string OldPath;
    std::string NewPath;  // empty when no name could be made
    // A fixed text (QT_TRANSLATE_NOOP("Batch", ...)) with "%1" for ProblemArg; null
    // when the row can be renamed.
    const char *Problem = nullptr;
    std::string ProblemArg;
    // The other row of a problem between two rows (the same new name), -1 for none.
    int ProblemRow = -1;
    bool Unchanged() const { return !Problem && NewPath == OldPath; }
};

struct TRenamePlan {
    std::vector<TRenameRow> Rows;
    std::size_t Conflicts = 0;  // rows with a Problem; nothing is renamed while one is left
    std::size_t Moves = 0;      // rows that change their name
};

// The new names of Entries from Template, the list's own (FormatText): a "/" of the
// template (outside its items) makes a folder below the file's folder, the extension of
// the old name stays. An item takes its value without padding unless it gives a width
// of its own, and each part loses the blanks and dots at its end. An item that names no
// key is a problem of every row. Refused rows: an empty part or "." / ".." as one, a part over 255
// bytes, the same new name for two rows, a name that exists already (another file than
// the row's own), a folder part that is a file, another file system. Raises Exception
// for a template with an item left open.
TRenamePlan PlanRenames(const std::vector<const TMPEGAudio *> &Entries, std::string_view Template,
                        const TRenameOptions &Options);

// Renames the rows of a plan without a conflict: journalled first, then rename(2) one
// after the other, never replacing a file (one that appeared since stops the run). A
// plan with a conflict, or a file gone since, raises Exception before anything moves.
TBatchResult RunRenames(TJournal &Journal, const TRenamePlan &Plan, const std::string &Title,
                        const TBatchProgress &Progress = {});

// The first item of Template that names no key ("%ARTST%"); empty when there is none.
// PlanRenames gives every row this problem.
std::string UnknownNameItem(std::string_view Template);

// The parts of a name template: the template cut at each "/" that stands outside an
// item. Raises Exception for an item left open.
std::vector<std::string> SplitNameTemplate(std::string_view Template);
