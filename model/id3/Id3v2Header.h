#pragma once

#include <cstddef>
#include <cstdint>

#include "model/io/ByteSource.h"

// The ten bytes that open an ID3v2 tag: "ID3", the major version and revision, the flags
// and the tag's size as four syncsafe bytes (seven bits each, the highest first). The
// size counts what follows the header, without a footer. The frames inside are read
// elsewhere; this unit only tells a tag's header and how long the tag is.
class TFile;

namespace Id3v2Header {

constexpr std::size_t Size = 10;
// Version 4 may close the tag with a copy of the header ("3DI" in place of "ID3").
constexpr std::size_t FooterSize = 10;

constexpr std::uint8_t FlagUnsynchronisation = 0x80;
constexpr std::uint8_t FlagExtendedHeader = 0x40;
constexpr std::uint8_t FlagExperimental = 0x20;
constexpr std::uint8_t FlagFooter = 0x10;  // version 4 only

struct THeader {
    std::uint8_t Major = 0;     // 2, 3 or 4
    std::uint8_t Revision = 0;  // below 0xFF
    std::uint8_t Flags = 0;
    std::uint32_t TagSize = 0;  // the bytes after the header, a footer not counted
};

// The four syncsafe bytes at Bytes: seven bits each, the highest first; IsSyncSafe when
// no byte has its top bit set, which keeps a size from looking like a frame sync.
bool IsSyncSafe(const unsigned char *Bytes);
std::uint32_t SyncSafe(const unsigned char *Bytes);

// True when the Size bytes at Bytes are a tag header: "ID3", a major version 2 to 4, a
// revision below 0xFF and size bytes each below 0x80. Then Header holds its fields.
bool Parse(const unsigned char *Bytes, THeader &Header);

// True when Source starts with a tag header; Header then holds its fields.
bool StartsWithTag(TByteSource &Source, THeader &Header);
// The same of a file: the errno of reading its first bytes (0 when read), Has true when
// they are a tag header.
int ReadFileStart(const TFile &File, THeader &Header, bool &Has);

// The whole tag's length: the header, TagSize, and the footer when version 4 flags one.
std::int64_t TotalLength(const THeader &Header);

// Where the ID3v2 tags that follow one another from the start of a file of FileSize
// bytes end: 0 when the file does not start with one. Read(Pos, Bytes) fills Size bytes at
// Pos and says whether it could. A tag whose length runs past the end of the file makes
// the whole run untrusted, and the result is 0: the audio is then searched from the start.
template <class TRead> std::int64_t TagsEnd(std::int64_t FileSize, TRead &&Read)
{
    std::int64_t end = 0;
    unsigned char bytes[Size];
    THeader header;
    while (end + static_cast<std::int64_t>(Size) <= FileSize && Read(end, bytes) && Parse(bytes, header)) {
        const std::int64_t next = end + TotalLength(header);
        if (next > FileSize)
            return 0;
        end = next;
    }
    return end;
}

}  // namespace Id3v2Header
