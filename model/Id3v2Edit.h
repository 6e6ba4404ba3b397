#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace TagLib::ID3v2 {
class Tag;
}

// The fields a tag write changes in a file's ID3v2 tag; an empty optional leaves the
// frame as it is, an empty text removes it.
struct TId3v2Change {
    std::optional<std::string> Title, Artist, Album, Year, Comment, Genre;
    std::optional<std::uint32_t> Track;
    // With Track: the total TRCK gives after it ("3/12"); 0 drops it, none keeps the
    // tag's own.
    std::optional<std::uint32_t> TrackTotal;
    bool Empty() const { return !Title && !Artist && !Album && !Year && !Comment && !Genre && !Track; }
};

// Change applied to Tag, a parsed ID3v2 tag: the one place that says how a field of the
// list becomes frames, whatever then writes the tag out.
void ApplyId3v2Change(TagLib::ID3v2::Tag &Tag, const TId3v2Change &Change);
