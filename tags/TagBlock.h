#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/id3/Id3v1.h"

// The tag record of the multiple-file tag writer. Texts are UTF-8; a text longer than
// its field's capacity (in characters) is cut when the block is encoded.
struct TTagData {
    std::string Header;        // "TAG" after decoding a tag; not used when writing
    std::string Title;         // 30
    std::string Artist;        // 30
    std::string Album;         // 30
    std::string Year;          // 4
    std::string Comment;       // 30
    std::uint8_t Genre = 255;  // 255 means no genre
};

using TTagBlock = TId3v1Block;

// Appends Ch (one character) until Text is Length characters long.
std::string PadRight(std::string_view Text, int Length, std::string_view Ch);

// Decodes a 128-byte ID3v1 block; a block not starting with "TAG" gives a cleared record.
TTagData BufferToTag(const TTagBlock &Block);

// Encodes a record as a 128-byte block with blank-padded fields and no track byte.
TTagBlock TagToBuffer(const TTagData &Tag);
