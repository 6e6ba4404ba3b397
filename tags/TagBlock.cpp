#include "tags/TagBlock.h"

#include "model/TextUtils.h"

namespace {

// ID3v1.1: a zero byte ends a 28-character comment and the track number follows it.
constexpr std::size_t TrackMarkAt = Id3v1::TrackAt - 1;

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
    if (!Id3v1::HasMarker(Block.data()))
        return tag;
    tag.Header = "TAG";
    Id3v1::ReadFields(Block.data(), tag, Id3v1::TTrim::Controls, Id3v1::TTrim::Controls);
    return tag;
}

TTagBlock TagToBuffer(const TTagData &Tag)
{
    return Id3v1::WriteFields({Tag.Title, Tag.Artist, Tag.Album, Tag.Year, Tag.Comment, 0, Tag.Genre},
                              Id3v1::TPad::Blank, false);
}

std::uint8_t BlockTrack(const TTagBlock &Block)
{
    return Block[TrackMarkAt] == 0 ? Block[Id3v1::TrackAt] : 0;
}

void SetBlockTrack(TTagBlock &Block, std::uint8_t Track)
{
    Block[TrackMarkAt] = Track == 0 ? ' ' : 0;
    Block[Id3v1::TrackAt] = Track == 0 ? ' ' : Track;
}
