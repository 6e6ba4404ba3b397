#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/id3/Id3v2Edit.h"
#include "model/id3/Id3v2Header.h"

class TFile;

// The common edit of an ID3v2.3/2.4 tag, a few of the list's texts (title, artist, album,
// track), laid out without parsing the tag: only the frame headers are read, the frames the
// edit sets are built as TagLib writes them (the old frame's encoding, Latin-1 for a new
// one, widened where the text needs it), every other frame stays byte for byte. The layout
// is the one WriteTags gives a tag written in place: kept frames in their old order, none
// moving towards the end, a changed frame of its old length in its old place, the others
// after them, zeros to the old tag's length.
namespace Id3v2TextEdit {

// One frame of the new tag: an old frame kept (Built < 0) or one built here.
struct TItem {
    std::int64_t OldOffset = 0;
    std::int64_t NewOffset = 0;
    std::int64_t Length = 0;
    int Built = -1;
};

struct TPlan {
    std::string Header;  // the new tag's first ten bytes
    std::vector<TItem> Items;
    std::vector<std::string> Built;
    std::int64_t Content = 0;  // where the frames end; zeros follow
    // The new tag differs from the old one only in [First, End).
    std::int64_t First = 0;
    std::int64_t End = 0;
};

// The layout of Change in File's first tag (Header, OldLength bytes), when it fits there and
// this unit can tell TagLib's bytes for it: false leaves the edit to TagLib (another field or
// frame edit, v2.2, an unsynchronised tag, an extended header, flags on a frame the edit
// sets, frames TagLib converts, a text that is no UTF-8, a read that failed, ...).
// Start: the file's first bytes, read already (StartRead of them, fewer in a short file).
constexpr std::size_t StartRead = 4096;
bool Plan(const TFile &File, const Id3v2Header::THeader &Header, std::int64_t OldLength, const TId3v2Change &Change,
          TPlan &Plan, std::string_view Start = {});

// Fills Tag's bytes [Plan.First, Plan.End) with the new tag, the kept frames read from File
// straight into their new place; false when they cannot be read.
bool Fill(const TFile &File, const TPlan &Plan, std::string &Tag);

}  // namespace Id3v2TextEdit
