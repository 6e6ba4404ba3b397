#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/id3/Id3v1.h"
#include "model/id3/Id3v2Write.h"
#include "model/batch/BatchResult.h"
#include "model/journal/JournalStore.h"
#include "model/TagWritePlan.h"

class TMPEGAudio;

// The fields a file name gives; a field the pattern does not name stays as it is.
struct TNameFields {
    std::optional<std::string> Title, Artist, Album, Year, Comment;
    std::optional<std::uint8_t> Track;
};

// A pattern such as "%A% - %T%" or "%N%. %T%", read against a file name without its
// folder and extension. Fields go by the template's names (%T% or %TITLE%, %A%, %ALB%,
// %Y%, %CMNT%, %TR%), %N% is the track number as well, and %*% matches a part that is
// kept nowhere. Each field takes at least one character and the fewest that let the
// rest match; blanks around a value are dropped; a track is 1 to 255 digits' worth.
class TNamePattern {
public:
    // Raises Exception for an unknown field, a field twice, two fields with no text
    // between them, an item left open, or a pattern without a field.
    explicit TNamePattern(std::string_view Pattern);
    // False when Name does not match.
    bool Match(std::string_view Name, TNameFields &Fields) const;

private:
    enum class TField { Title, Artist, Album, Year, Comment, Track, Skip };
    struct TPiece {
        bool IsField = false;
        TField Field = TField::Skip;
        std::string Text;
    };
    bool MatchFrom(std::size_t Piece, std::string_view Rest, std::vector<std::string_view> &Values) const;
    std::vector<TPiece> m_Pieces;
};

// One file of a tag run: the fields it will hold, or why it is left out.
struct TTagRow {
    std::string Path;
    Id3v1::TFields Fields;          // the whole ID3v1 tag as it will be written
    TId3v2Change V2;                // what changes in the ID3v2 tag, where the write touches it
    const char *Problem = nullptr;  // QT_TRANSLATE_NOOP("Batch", ...), "%1" for ProblemArg
    std::string ProblemArg;
};

struct TTagPlan {
    std::vector<TTagRow> Rows;
    std::size_t Problems = 0;
};

// The fields an entry shows now (its ID3v1 tag, or the ID3v2 texts the list shows, unless
// "Write tags" is "v1"): blank ones, genre 255, when it shows no tag.
Id3v1::TFields CurrentTag(const TMPEGAudio &Entry);

// Tags from the entries' file names; a name that does not match is a row with a problem.
TTagPlan PlanTagsFromNames(const std::vector<const TMPEGAudio *> &Entries, const TNamePattern &Pattern);
// What numbering does with the total of an ID3v2 track ("3/12"): keeps the one the tag
// holds, puts the count of the files numbered (in the folder, with PerFolder), or drops it.
enum class TTrackTotal : std::uint8_t { Keep, Count, None };
// Track numbers Start, Start + 1, ... in the order of Entries, or counted in each folder
// on its own with PerFolder. A number past 255 is a problem.
TTagPlan PlanTrackNumbers(const std::vector<const TMPEGAudio *> &Entries, int Start, bool PerFolder,
                          TTrackTotal Total = TTrackTotal::Keep);

// The journal entry of a tag write (or, with Remove, a removal) at the end of Path:
// its old block or where a new one goes, its size and time. False when Path is no
// regular file that can be read.
bool TagEndEntry(const std::string &Path, bool Remove, TJournalEntry &Entry);

// The files among Paths whose tag write may rewrite an ID3v2 tag too large to journal
// (over MaxJournalledBytes, where the write touches the ID3v2 tag): those writes cannot
// be undone, which is said before they run.
std::vector<std::string> TagWritesBeyondUndo(const std::vector<std::string> &Paths);
// What the window asks before such a write: QT_TRANSLATE_NOOP("Batch", ...), "%1" the files.
extern const char *const BeyondUndoQuestion;

// The journal of a command that writes tags through the tag writers one file after
// another (the tag editors, kelvane-cli tag, untag, multitag and sync-v1): made and
// committed before the first write, with every file's end (as the write For will leave
// it: PlanTagWrite; Blocks, when given, are the new ID3v1 blocks of Paths, kept so that a
// run stopped before its end is undone by what the files hold); Written notes a file's
// stamp after its write, and the record is finished when the object goes. While it lives,
// a write of an ID3v2 tag adds the file's old ID3v2 tags to the record just before its
// copy replaces the file; a file of TagWritesBeyondUndo is recorded as written with
// nothing kept, which Undo names and leaves. Raises EInOutError when the journal cannot
// be written, and then no tag may be written.
class TTagWriteJournal : private TTagCopyWatcher {
public:
    // With HeadOnly the writes leave every file's ID3v1 block or end as it is (frame edits).
    TTagWriteJournal(TJournal &Journal, const std::string &Kind, const std::string &Title,
                     const std::vector<std::string> &Paths, bool Remove = false,
                     TTagWriteFor For = TTagWriteFor::Fields, const std::vector<TId3v1Block> *Blocks = nullptr,
                     bool HeadOnly = false);
    ~TTagWriteJournal();
    TTagWriteJournal(const TTagWriteJournal &) = delete;
    TTagWriteJournal &operator=(const TTagWriteJournal &) = delete;
    void Written(const std::string &Path);
    // False when the file at Path is not the one journalled (changed since).
    bool Unchanged(const std::string &Path) const;
    // The writes told in a rehearsal (TTagWriteBatch) are gathered, not journalled, until
    // Rehearsed() journals them all in one synced write; each file's write then finds its
    // entries there, where they are what it tells again, and is journalled anew otherwise.
    // EInOutError when they cannot be written: then none of the files may be written.
    void Rehearse() { m_Rehearsing = true; }
    void Rehearsed();

private:
    void BeforeReplace(const TTagCopyChange &Change) override;

    TJournalOperation m_Operation;
    // Each file's ID3v1 entry, by the name given and by the file the name leads to.
    std::unordered_map<std::string, std::size_t> m_Index;
    std::unordered_map<std::string, std::size_t> m_ByTarget;
    // The entries given the stamp the write told (or, for a write in place, to be given
    // it), by the file written: noted again after the write with the stamp it left.
    std::unordered_map<std::string, std::vector<std::pair<std::size_t, TFileStamp>>> m_Noted;
    // A rehearsal's entries: gathered by the file written, then where the record has them.
    struct TRehearsed {
        std::vector<TJournalEntry> Entries;
        std::size_t First = 0;
    };
    bool m_Rehearsing = false;
    std::vector<std::pair<std::string, std::vector<TJournalEntry>>> m_Gathered;
    std::unordered_map<std::string, TRehearsed> m_Rehearsed;
    TTagCopyWatch m_Watch{*this};
};

// Writes the tags of the rows without a problem (the ID3v1 block, the ID3v2 change, each
// where PlanTagWrite says), journalled first (each file's old block or its old end, its
// old ID3v2 tag, its size and time). A file changed between the plan's journal and its
// write is left out; a failed write stops the run. Kind names the operation in the
// journal ("tags-from-names", "number").
TBatchResult RunTagWrites(TJournal &Journal, const TTagPlan &Plan, const std::string &Kind, const std::string &Title,
                          const TBatchProgress &Progress = {});
