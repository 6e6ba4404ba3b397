/*
 * Applies a set of optional field changes to a parsed TagLib tag in memory; writing the tag out is
 * left to the caller. Texts pass to TagLib as UTF-8, and comments take their own path so that
 * described ones survive. A separate setting shared by the whole program holds the version for new
 * tags, which applying a change does not consult.
 */
#include "model/Id3v2Edit.h"

#include <cstdlib>

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>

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
        // The tag owns the frame from here on, so it is not deleted here.
        tag.addFrame(plain);
    }
    plain->setText(Utf8(text));
}

} // namespace

void ApplyId3v2Change(TagLib::ID3v2::Tag &tag, const TId3v2Change &change)
{
    if (change.Title)
        tag.setTitle(Utf8(*change.Title));
    if (change.Artist)
        tag.setArtist(Utf8(*change.Artist));
    if (change.Album)
        tag.setAlbum(Utf8(*change.Album));
    // Only the leading digits count: "2004-05-06" sets 2004, and an empty text gives 0, which
    // makes TagLib remove the year.
    if (change.Year)
        tag.setYear(static_cast<unsigned>(std::strtoul(change.Year->c_str(), nullptr, 10)));
    if (change.Comment)
        SetComment(tag, *change.Comment);
    if (change.Genre)
        tag.setGenre(Utf8(*change.Genre));
    if (change.Track)
        tag.setTrack(*change.Track);
}

namespace {
int newVersion = 3;
}

void SetNewId3v2Version(int Version)
{
    // Anything but 4 falls back to 3.
    newVersion = Version == 4 ? 4 : 3;
}

int NewId3v2Version()
{
    return newVersion;
}
