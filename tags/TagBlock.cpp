#include "tags/TagBlock.h"

#include <algorithm>
#include <cstring>

#include "model/Cp1252.h"
#include "model/TextUtils.h"

namespace {

// Field offsets and sizes of the blank-padded ID3v1 block (no track byte).
constexpr std::size_t TitleAt = 3, ArtistAt = 33, AlbumAt = 63, YearAt = 93, CommentAt = 97,
                      GenreAt = 127;
constexpr std::size_t TextSize = 30, YearSize = 4;

// Bytes [At, At + Size) without the codes 0..32 at either end, decoded to UTF-8. Codes
// of that kind between other characters stay.
std::string DecodeField(const TTagBlock &Block, std::size_t At, std::size_t Size)
{
    std::size_t first = At, last = At + Size;
    while (first < last && Block[first] <= 32)
        ++first;
    while (last > first && Block[last - 1] <= 32)
        --last;
    return Cp1252ToUtf8(
        std::string_view(reinterpret_cast<const char *>(Block.data()) + first, last - first));
}

// Text cut to Size characters, padded with blanks and stored as Windows-1252, which
// holds one byte per character.
void EncodeField(TTagBlock &Block, std::size_t At, std::size_t Size, std::string_view Text)
{
    const std::string_view cut = Text.substr(0, Utf8PrefixBytes(Text, Size));
    const std::string bytes = Utf8ToCp1252(PadRight(cut, static_cast<int>(Size), " "));
    std::memcpy(Block.data() + At, bytes.data(), std::min(bytes.size(), Size));
}

}  // namespace

std::string PadRight(std::string_view Text, int Length, std::string_view Ch)
{
    std::string out(Text);
    const std::size_t have = Utf8Length(Text);
    if (Ch.empty() || Length <= 0 || have >= static_cast<std::size_t>(Length))
        return out;
    for (std::size_t n = have; n < static_cast<std::size_t>(Length); ++n)
        out += Ch;
    return out;
}

TTagData BufferToTag(const TTagBlock &Block)
{
    TTagData tag;
    // The marker is compared byte for byte: "tag" is no tag.
    if (Block[0] != 'T' || Block[1] != 'A' || Block[2] != 'G')
        return tag;
    tag.Header.assign(reinterpret_cast<const char *>(Block.data()), 3);
    tag.Title = DecodeField(Block, TitleAt, TextSize);
    tag.Artist = DecodeField(Block, ArtistAt, TextSize);
    tag.Album = DecodeField(Block, AlbumAt, TextSize);
    tag.Year = DecodeField(Block, YearAt, YearSize);
    tag.Comment = DecodeField(Block, CommentAt, TextSize);
    tag.Genre = Block[GenreAt];
    return tag;
}

TTagBlock TagToBuffer(const TTagData &Tag)
{
    TTagBlock block{};
    block[0] = 'T';
    block[1] = 'A';
    block[2] = 'G';
    EncodeField(block, TitleAt, TextSize, Tag.Title);
    EncodeField(block, ArtistAt, TextSize, Tag.Artist);
    EncodeField(block, AlbumAt, TextSize, Tag.Album);
    EncodeField(block, YearAt, YearSize, Tag.Year);
    EncodeField(block, CommentAt, TextSize, Tag.Comment);
    block[GenreAt] = Tag.Genre;
    return block;
}
