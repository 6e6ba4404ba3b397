/*
 * Converts between the fixed fields of an ID3v1 block and UTF-8 texts. ReadField and WriteField
 * handle one field by its offset and size, WriteFields builds a whole block from them, and
 * BlockTrack and SetBlockTrack use the comment's last two bytes as a track number. Nothing is kept
 * between calls, and no length is checked: a pointer passed in must lead to a full block.
 */
#include "model/id3/Id3v1.h"

#include <algorithm>
#include <cstring>

#include "model/text/CodePage.h"
#include "model/text/TextUtils.h"

// The ID3v1 genres, codes 0 to 79.
const std::array<const char *, 80> GenreNames = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",  // 0-7
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",  // 8-15
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",  // 16-23
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",  // 24-30
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",  // 31-38
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",  // 39-45
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",  // 46-50
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",  // 51-56
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",  // 57-63
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",  // 64-69
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",  // 70-77
    "Rock & Roll",
    "Hard Rock",  // 78-79
};

namespace Id3v1 {

bool HasMarker(const unsigned char *Bytes)
{
    return Bytes[0] == 'T' && Bytes[1] == 'A' && Bytes[2] == 'G';
}

std::string ReadField(const unsigned char *Block, TId3v1Field Field, TTrim Trim)
{
    // The size bounds the view, since a text that fills its field has no NUL after it.
    std::string_view bytes(reinterpret_cast<const char *>(Block) + Field.At, Field.Size);
    switch (Trim) {
    case TTrim::Raw: break;
    case TTrim::AtNul: return CodePage::Id3v1ToUtf8(TrimRightText(bytes));
    case TTrim::Controls: {
        std::size_t first = 0, last = bytes.size();
        // Compared as unsigned: as a signed char, a letter above 127 would be negative and be
        // dropped like a control code.
        while (first < last && static_cast<unsigned char>(bytes[first]) <= 32)
            ++first;
        // A field of blanks alone ends with last equal to first and gives an empty text.
        while (last > first && static_cast<unsigned char>(bytes[last - 1]) <= 32)
            --last;
        bytes = bytes.substr(first, last - first);
        break;
    }
    }
    return CodePage::Id3v1ToUtf8(bytes);
}

std::string CutToField(std::string_view Text, std::size_t Size)
{
    return LeftText(Text, static_cast<int>(Size));
}

void WriteField(unsigned char *Block, TId3v1Field Field, std::string_view Text, TPad Pad)
{
    // Cut by characters before the conversion: 30 times "é" is 60 bytes in UTF-8 but fits a
    // 30-byte field on disk.
    const std::string bytes = CodePage::Utf8ToId3v1(CutToField(Text, Field.Size));
    const std::size_t n = std::min(bytes.size(), Field.Size);
    std::memcpy(Block + Field.At, bytes.data(), n);
    std::memset(Block + Field.At + n, Pad == TPad::Blank ? ' ' : 0, Field.Size - n);
}

TId3v1Block WriteFields(const TFields &Fields, TPad Pad, bool TrackByte)
{
    TId3v1Block block{};
    std::memcpy(block.data() + Marker.At, "TAG", Marker.Size);
    WriteField(block.data(), Title, Fields.Title, Pad);
    WriteField(block.data(), Artist, Fields.Artist, Pad);
    WriteField(block.data(), Album, Fields.Album, Pad);
    WriteField(block.data(), Year, Fields.Year, Pad);
    WriteField(block.data(), Comment, Fields.Comment, Pad);
    // Must come after the comment, whose field covers the bytes 97 to 126 and would overwrite the
    // track. The byte at 125 stays as the comment or the padding left it.
    if (TrackByte)
        block[TrackAt] = Fields.Track;
    block[GenreAt] = Fields.Genre;
    return block;
}

std::uint8_t BlockTrack(const TId3v1Block &Block)
{
    // Anything but zero at 125 means that the comment runs on, and the byte at 126 is then its
    // last character.
    return Block[TrackMarkAt] == 0 ? Block[TrackAt] : 0;
}

void SetBlockTrack(TId3v1Block &Block, std::uint8_t Track)
{
    // Track 7 is stored as 0 and 7. For no track the first byte becomes a blank, so that
    // BlockTrack sees no mark and gives 0.
    Block[TrackMarkAt] = Track == 0 ? ' ' : 0;
    Block[TrackAt] = Track == 0 ? ' ' : Track;
}

}  // namespace Id3v1
