#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TFile;

// What brings back the old ID3v2 tag at the start of a file once a tag write has rewritten
// it, in a few hundred bytes where the tag holds pictures of a megabyte: the old tag's
// layout with the bytes of what the write replaced or removed (its header, changed frames,
// padding as a count of zeros) and, for each frame the write kept, only where it lies now,
// its length and its hash (XXH3; SHA-256 in older records). The journal keeps this record
// as it stands; Undo rebuilds the old tag byte for byte from the file and the record.
namespace TagRegion {

// Length bytes of the old tag, from OldOffset, that the new one holds at NewOffset.
struct TKept {
    std::int64_t OldOffset = 0;
    std::int64_t NewOffset = 0;
    std::int64_t Length = 0;
};

// The record of a write that put New where Old was (the file's first Old.size() bytes).
// Kept in the order of OldOffset, none overlapping another, each inside both tags. InPlace:
// New, of Old's length, was written over Old in one write from the start on, with every
// kept run at its old place or nearer the start, so that a write cut short still leaves
// each kept byte in one of its two places.
std::string Encode(std::string_view Old, std::string_view New, const std::vector<TKept> &Kept, bool InPlace);

// The lengths of the two tags of a record; false when Record is none.
bool Lengths(std::string_view Record, std::int64_t &OldLength, std::int64_t &NewLength);

// What File's start holds: the new tag, the old one, a write cut short that the record
// can still take back (in place only), or something else (changed since, or no record).
enum class TState { New, Old, Torn, Other };
TState StateOf(const TFile &File, std::string_view Record);

// The old tag rebuilt from File and Record; false when the kept bytes are no longer
// where the record says (the file changed since).
bool Rebuild(const TFile &File, std::string_view Record, std::string &Old);

// Puts the old tag back at the start of the file Path (Undo of a tag write), in place or
// as the file is rewritten; nothing to do when it holds the old tag. EInOutError naming
// the file when the record no longer matches it or the write fails.
void Revert(const std::string &Path, std::string_view Record);

}  // namespace TagRegion
