/*
 * Converts between the multiple-file writer's record and the ID3v1 block. The record has no track,
 * so a caller that wants to keep one must save it and set it again afterwards.
 */
#include "tags/TagBlock.h"

#include "model/text/TextUtils.h"

std::string PadRight(std::string_view Text, int Length, std::string_view Ch)
{
    std::string out(Text);
    const std::size_t have = Utf8Length(Text);
    // Counts characters, not bytes: "é" padded to 3 gets two Ch.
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
