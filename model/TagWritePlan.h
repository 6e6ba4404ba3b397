#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/id3/Id3v1.h"
#include "model/id3/Id3v2Edit.h"

class TFile;

// Which tags a write touches (the "Write tags" setting, the CLI's --write): the tags the
// file carries (a file without any gets an ID3v2.3 tag and an ID3v1 tag; one with only an
// ID3v2 tag never gets an ID3v1 tag), the ID3v1 tag alone, the ID3v2 tag alone, or both.
// The last two give a file the tag it lacks.
enum class TTagWrite : std::uint8_t { Existing, V1, V2, Both };
// The choice of this process; every tag writer follows it.
void SetTagWrite(TTagWrite Choice);
TTagWrite GetTagWrite();
// "existing", "v1", "v2", "both", and back; false for another word.
bool ParseTagWrite(std::string_view Word, TTagWrite &Choice);
const char *TagWriteWord(TTagWrite Choice);

// The tags a file carries.
struct TTagsPresent {
    bool V1 = false;
    bool V2 = false;
};

// What a write of a file's tags does: which tags it writes, and whether the ID3v2 tag is
// a new one.
struct TTagWritePlan {
    bool V1 = false;
    bool V2 = false;
    bool CreateV2 = false;
};

// What the write is for: the fields of a tag (the editors, the batch tools, tag,
// multitag), or "Fill ID3v1 from ID3v2", which writes the ID3v1 tag whatever the setting.
enum class TTagWriteFor : std::uint8_t { Fields, Id3v1Copy };

// The one decision of which tags a write touches.
TTagWritePlan PlanTagWrite(TTagsPresent Has, TTagWrite Choice = GetTagWrite(), TTagWriteFor For = TTagWriteFor::Fields);

// True when File starts with an ID3v2 tag header.
bool StartsWithId3v2(const TFile &File);
// True when File, of Size bytes, is longer than an ID3v1 block and ends in one.
bool EndsInId3v1(const TFile &File, std::int64_t Size);
// The tags the file at Name carries; nothing when it cannot be read.
TTagsPresent TagsPresent(const std::string &Name);

// What a new ID3v2 tag gets: every field of the ID3v1 tag being written (Fields), with
// Change over them, so that the new tag holds the file's texts and not only the one edited.
TId3v2Change NewTagChange(const Id3v1::TFields &Fields, const TId3v2Change &Change);

// Writes a file's tags as Plan says: Change into its ID3v2 tag (a new one with
// CreateV2) and Block over its ID3v1 block or after its end. An ID3v2 write with no field
// to change writes no ID3v2 tag. Returns the open error of an ID3v1 write in place (0 when
// written); a failure after that raises EInOutError, as does any failure of an ID3v2
// write, which leaves the file as it was.
int WritePlannedTags(const std::string &Name, const TTagWritePlan &Plan, const TId3v2Change &Change,
                     const TId3v1Block &Block);
