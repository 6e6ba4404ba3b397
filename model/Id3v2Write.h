#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Id3v1.h"

// The fields a tag write changes in a file's ID3v2 tag; an empty optional leaves the
// frame as it is, an empty text removes it.
struct TId3v2Change {
    std::optional<std::string> Title, Artist, Album, Year, Comment, Genre;
    std::optional<std::uint32_t> Track;
    bool Empty() const { return !Title && !Artist && !Album && !Year && !Comment && !Genre && !Track; }
};

// Writes Change into the ID3v2 tag of FileName (in its version; v2.2, which TagLib cannot
// write, becomes v2.3) and, when V1Block is given, that ID3v1 block over the file's last
// one (or after its end when it has none). Every other frame and the audio stay as they
// are. The work is done on a copy in the file's folder that is flushed and then renamed
// over the file, with its permissions: a failure leaves the file as it was and raises
// EInOutError naming the reason.
void WriteTagsByCopy(const std::string &FileName, const TId3v2Change &Change, const TId3v1Block *V1Block);
