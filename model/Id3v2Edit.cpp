#include "model/Id3v2Edit.h"

#include <cstdlib>

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

namespace {

TagLib::String Utf8(const std::string &text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

// The comment without a description is the one the list shows; a player's own comments
// (those with a description) stay as they are.
void SetComment(TagLib::ID3v2::Tag &tag, const std::string &text)
{
    TagLib::ID3v2::CommentsFrame *plain = nullptr;
    for (TagLib::ID3v2::Frame *f : tag.frameList("COMM")) {
        auto *c = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(f);
        if (c && c->description().isEmpty()) {
            plain = c;
            break;
        }
    }
    if (text.empty()) {
        if (plain)
            tag.removeFrame(plain);
        return;
    }
    if (!plain) {
        plain = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        plain->setLanguage("eng");
        tag.addFrame(plain);
    }
    plain->setText(Utf8(text));
}

// TRCK as "N" or "N/Total"; without a total given, the one the frame had stays.
void SetTrack(TagLib::ID3v2::Tag &tag, std::uint32_t track, const std::optional<std::uint32_t> &total)
{
    const TagLib::ID3v2::FrameList old = tag.frameList("TRCK");
    std::string after;
    if (total) {
        if (*total)
            after = std::to_string(*total);
    } else if (!old.isEmpty()) {
        const std::string text = old.front()->toString().to8Bit(true);
        const std::size_t slash = text.find('/');
        if (slash != std::string::npos)
            after = text.substr(slash + 1);
    }
    tag.removeFrames("TRCK");
    if (track == 0)
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::Latin1);
    frame->setText(Utf8(std::to_string(track) + (after.empty() ? "" : "/" + after)));
    tag.addFrame(frame);
}

}  // namespace

void ApplyId3v2Change(TagLib::ID3v2::Tag &tag, const TId3v2Change &change)
{
    if (change.Title)
        tag.setTitle(Utf8(*change.Title));
    if (change.Artist)
        tag.setArtist(Utf8(*change.Artist));
    if (change.Album)
        tag.setAlbum(Utf8(*change.Album));
    if (change.Year)
        tag.setYear(static_cast<unsigned>(std::strtoul(change.Year->c_str(), nullptr, 10)));
    if (change.Comment)
        SetComment(tag, *change.Comment);
    if (change.Genre)
        tag.setGenre(Utf8(*change.Genre));
    if (change.Track)
        SetTrack(tag, *change.Track, change.TrackTotal);
}
