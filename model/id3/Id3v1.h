#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The ID3v1 block: the last 128 bytes of a file, "TAG" and fixed fields whose texts are
// Windows-1252 on disk. Every reader and writer of the block goes through these names.
using TId3v1Block = std::array<unsigned char, 128>;

struct TId3v1Field {
    std::size_t At;
    std::size_t Size;
};

// The ID3v1 genres, codes 0 to 79 (the genre byte); 255 is none.
extern const std::array<const char *, 80> GenreNames;

namespace Id3v1 {

constexpr std::size_t BlockSize = 128;
constexpr TId3v1Field Marker{0, 3};
constexpr TId3v1Field Title{3, 30};
constexpr TId3v1Field Artist{33, 30};
constexpr TId3v1Field Album{63, 30};
constexpr TId3v1Field Year{93, 4};
constexpr TId3v1Field Comment{97, 30};
// ID3v1.1 keeps the track number in the comment's last byte, after a zero byte that
// ends a 28-character comment.
constexpr std::size_t TrackMarkAt = 125;
constexpr std::size_t TrackAt = 126;
constexpr std::size_t GenreAt = 127;

// True when the first three of Bytes are "TAG", compared byte for byte ("tag" is none).
bool HasMarker(const unsigned char *Bytes);

// How a field's bytes become its text.
enum class TTrim {
    Raw,       // every byte, NULs included
    AtNul,     // cut at the first NUL, then trailing NULs and blanks dropped
    Controls,  // the codes 0..32 dropped at both ends; those between other characters stay
};

// How a text shorter than its field is filled.
enum class TPad { Nul, Blank };

// The field of Block as UTF-8 text.
std::string ReadField(const unsigned char *Block, TId3v1Field Field, TTrim Trim);
// The characters of Text a field of Size bytes holds: one byte a character in the ID3v1
// code page, never a cut inside a character.
std::string CutToField(std::string_view Text, std::size_t Size);
// Text cut to the field's size in characters, stored as Windows-1252 (one byte per
// character, "?" for a character it cannot hold) and filled with Pad.
void WriteField(unsigned char *Block, TId3v1Field Field, std::string_view Text, TPad Pad);

// The fields of a block. Track is the byte at TrackAt, whether or not the comment
// ends before it.
struct TFields {
    std::string Title, Artist, Album, Year, Comment;
    std::uint8_t Track = 0;
    std::uint8_t Genre = 255;
};

// Reads the text fields and the genre of Block into the like-named members of Into, and
// the track byte when Into has a Track.
template <class TRecord> void ReadFields(const unsigned char *Block, TRecord &Into, TTrim TextTrim, TTrim YearTrim)
{
    Into.Title = ReadField(Block, Title, TextTrim);
    Into.Artist = ReadField(Block, Artist, TextTrim);
    Into.Album = ReadField(Block, Album, TextTrim);
    Into.Year = ReadField(Block, Year, YearTrim);
    Into.Comment = ReadField(Block, Comment, TextTrim);
    if constexpr (requires { Into.Track; })
        Into.Track = Block[TrackAt];
    Into.Genre = Block[GenreAt];
}
// A block with the marker and Fields; with TrackByte the track takes the comment's last
// byte, without it the comment has all 30.
TId3v1Block WriteFields(const TFields &Fields, TPad Pad, bool TrackByte);

// The ID3v1.1 track number a block holds: a zero byte at TrackMarkAt and a non-zero one
// at TrackAt. 0 when the block holds none.
std::uint8_t BlockTrack(const TId3v1Block &Block);
// Stores Track the ID3v1.1 way, over the comment's last two characters; 0 blanks them.
void SetBlockTrack(TId3v1Block &Block, std::uint8_t Track);

}  // namespace Id3v1
