#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/io/ByteSource.h"

// The ID3v2 tag at the start of a file (versions 2.2, 2.3 and 2.4): the texts the list
// shows, read from the frame headers and the few text frames that hold them. Other frames
// (pictures above all) are passed over by their sizes and never read.

// The texts of one ID3v2 tag, in UTF-8 and in full length. A frame's several values (a
// v2.4 list) are joined by the value separator (model/Id3v2Frames.h: ValueSeparator).
struct TId3v2Texts {
    std::string Title, Artist, Album, Year, Comment, Genre;
    std::uint32_t Track = 0;   // 0 means none
    std::uint8_t Version = 0;  // the major version, 2, 3 or 4
    bool HasText = false;      // at least one of the shown frames was there
    // The list's further columns: TPE2, TPOS ("1/2" as written), TCOM.
    std::string AlbumArtist, Disc, Composer;
    bool HasCover = false;  // an APIC (v2.2 PIC) frame is there; its data is not read
};

// Where the reader takes its bytes from: the analysis's file, or bytes in memory.
using TId3v2Source = TByteSource;

// A source over bytes in memory.
class TId3v2Bytes final : public TId3v2Source {
public:
    TId3v2Bytes(const unsigned char *Data, std::size_t Size) : m_Data(Data), m_Size(Size) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_Size); }
    const unsigned char *At(std::int64_t Pos, std::size_t Count, std::size_t &Available) override;

private:
    const unsigned char *m_Data;
    std::size_t m_Size;
};

namespace Id3v2 {

constexpr std::size_t HeaderSize = 10;  // as Id3v2Header::Size
// A text frame larger than this is passed over: no tag text is that long, and a damaged
// size must not make the reader take megabytes into memory.
constexpr std::size_t MaxTextFrame = 1 << 20;

// Reads the tag that starts at byte 0 of Source into Into; false when Source does not
// start with a tag this reader knows (Into is then untouched). Bytes past the tag's end,
// as its header states it, are never asked for.
bool ReadTag(TId3v2Source &Source, TId3v2Texts &Into);

// The text of one text-frame body (encoding byte first) as UTF-8; the strings of a list
// are joined by Separator.
std::string DecodeText(const unsigned char *Body, std::size_t Size, const char *Separator = " ");
// The genre a TCON text gives: "(13)", "13" and "(13)Pop" become the ID3v1 genre names.
std::string GenreText(const std::string &Tcon, std::uint8_t Version);
// The track number of a TRCK text: "3/12" gives 3; 0 when it starts with no number.
std::uint32_t TrackNumber(const std::string &Trck);

}  // namespace Id3v2
