/*
 * Turns a TId3v2Change into frames of a TagLib tag held in memory; no file is read or written
 * here. ApplyId3v2Change sets the simple fields first, through TagLib's setters or the helpers for
 * comment and track, and then runs the frame edits in order, so a later edit sees what the earlier
 * ones left. ApplyEdit sends an edit to the helper for its kind, which picks the frames meant by
 * ID, description, language or picture type. A frame made with new belongs to the tag once
 * addFrame has it, and removeFrame deletes the frame it is given. The version for new tags is a
 * separate setting shared by the whole process.
 */
#include "model/id3/Id3v2Edit.h"

#include <cstdlib>

#include <vector>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

namespace {

// The flag matters: without it TagLib takes the bytes of a std::string as Latin-1, and "é" would
// become two characters.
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
        // The first COMM with an empty description is taken whatever its language, so a changed
        // text keeps the language the frame had.
        if (c && c->description().isEmpty()) {
            plain = c;
            break;
        }
    }
    if (text.empty()) {
        // An empty text with no such comment in the tag changes nothing.
        if (plain)
            tag.removeFrame(plain);
        return;
    }
    if (!plain) {
        // Latin-1 is only where the frame starts: TagLib takes a Unicode encoding when it renders
        // a text that Latin-1 cannot hold.
        plain = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        plain->setLanguage("eng");
        tag.addFrame(plain);
    }
    plain->setText(Utf8(text));
}

// TRCK as "N" or "N/Total"; without a total given, the one the frame had stays.
void SetTrack(TagLib::ID3v2::Tag &tag, std::uint32_t track, const std::optional<std::uint32_t> &total)
{
    // The old total is read here because removeFrames below deletes the frame that holds it.
    const TagLib::ID3v2::FrameList old = tag.frameList("TRCK");
    std::string after;
    if (total) {
        // A total of 0 leaves the text after the slash empty, which drops it; it does not fall
        // back to the old one.
        if (*total)
            after = std::to_string(*total);
    } else if (!old.isEmpty()) {
        const std::string text = old.front()->toString().to8Bit(true);
        const std::size_t slash = text.find('/');
        if (slash != std::string::npos)
            after = text.substr(slash + 1);
    }
    tag.removeFrames("TRCK");
    // Track 0 stops after the removal, so a total goes away together with the number.
    if (track == 0)
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::Latin1);
    // Track 3 over an old "1/12" gives "3/12" without a total, "3/10" with a total of 10 and "3"
    // with a total of 0.
    frame->setText(Utf8(std::to_string(track) + (after.empty() ? "" : "/" + after)));
    tag.addFrame(frame);
}

// Latin-1 where it holds the text; otherwise what the version has for all of Unicode.
TagLib::String::Type EncodingFor(const TagLib::StringList &texts, int version)
{
    // A frame has one encoding for all its strings, so a single text outside Latin-1 decides for
    // the rest. UTF-8 exists in ID3v2 only from version 2.4 on.
    for (const TagLib::String &t : texts)
        if (!t.isLatin1())
            return version >= 4 ? TagLib::String::UTF8 : TagLib::String::UTF16;
    return TagLib::String::Latin1;
}

TagLib::StringList Utf8List(const std::vector<std::string> &texts)
{
    TagLib::StringList list;
    for (const std::string &t : texts)
        list.append(Utf8(t));
    return list;
}

// True for an empty vector as well, so an edit without values removes the frame just as one with
// blank values does.
bool AllEmpty(const std::vector<std::string> &texts)
{
    for (const std::string &t : texts)
        if (!t.empty())
            return false;
    return true;
}

int VersionOf(TagLib::ID3v2::Tag &tag)
{
    // A 2.2 tag counts as 3, the version it is written in.
    const unsigned v = tag.header()->majorVersion();
    return v >= 4 ? 4 : 3;
}

// The frames of Id the edit means (all of them with Every).
std::vector<TagLib::ID3v2::Frame *> Matching(TagLib::ID3v2::Tag &tag, const TFrameEdit &edit)
{
    // The pointers still belong to the tag and dangle once their frame is removed. They are
    // gathered first and removed later because a removal changes the very list this loop walks.
    std::vector<TagLib::ID3v2::Frame *> out;
    const TagLib::String description = Utf8(edit.Description);
    for (TagLib::ID3v2::Frame *f : tag.frameList(TagLib::ByteVector(edit.Id.c_str(), 4))) {
        // A frame of a kind not tested below matches by its ID alone: for TPE2 the edit's
        // description plays no part.
        bool match = true;
        if (!edit.Every) {
            if (auto *t = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(f))
                match = t->description() == description;
            else if (auto *u = dynamic_cast<TagLib::ID3v2::UserUrlLinkFrame *>(f))
                match = u->description() == description;
            else if (auto *c = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(f))
                match = c->description() == description &&
                        (edit.Language.empty() || c->language() == TagLib::ByteVector(edit.Language.c_str(), 3));
            else if (auto *l = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(f))
                match = l->description() == description &&
                        (edit.Language.empty() || l->language() == TagLib::ByteVector(edit.Language.c_str(), 3));
        }
        if (match)
            out.push_back(f);
    }
    return out;
}

// Frames must come from the same tag and hold no pointer twice, as each one is deleted here.
void RemoveAll(TagLib::ID3v2::Tag &tag, const std::vector<TagLib::ID3v2::Frame *> &frames)
{
    for (TagLib::ID3v2::Frame *f : frames)
        tag.removeFrame(f);
}

TagLib::ByteVector LanguageOf(const TFrameEdit &edit)
{
    // Anything but three bytes falls back to "eng"; "de" does too.
    return TagLib::ByteVector(edit.Language.size() == 3 ? edit.Language.c_str() : "eng", 3);
}

void SetText(TagLib::ID3v2::Tag &tag, const TFrameEdit &edit, int version)
{
    // Looked up before the new frame is added, since that one would match the edit as well and be
    // removed with the old ones.
    const std::vector<TagLib::ID3v2::Frame *> old = Matching(tag, edit);
    if (AllEmpty(edit.Texts)) {
        RemoveAll(tag, old);
        return;
    }
    TagLib::StringList texts = Utf8List(edit.Texts);
    // v2.3 has no lists: its values are one text, "/" between them as the standard has it.
    if (version < 4 && texts.size() > 1 && edit.Id != "TXXX")
        texts = TagLib::StringList(texts.toString("/"));
    const TagLib::ByteVector id(edit.Id.c_str(), 4);
    const TagLib::String description = Utf8(edit.Description);
    // The description shares the frame's encoding byte, so it is tested with the values: plain
    // ASCII values under a Cyrillic description still need UTF-16 in v2.3.
    TagLib::StringList withDescription = texts;
    withDescription.prepend(description);
    const TagLib::String::Type encoding = EncodingFor(withDescription, version);
    TagLib::ID3v2::Frame *frame = nullptr;
    // TXXX and WXXX have to be asked for before the general T and W branches, which would build a
    // frame without a description.
    if (edit.Id == "TXXX") {
        auto *f = new TagLib::ID3v2::UserTextIdentificationFrame(encoding);
        f->setDescription(description);
        f->setText(texts);
        frame = f;
    } else if (edit.Id == "WXXX") {
        auto *f = new TagLib::ID3v2::UserUrlLinkFrame(encoding);
        f->setDescription(description);
        f->setUrl(texts.front());
        frame = f;
    } else if (edit.Id == "COMM") {
        auto *f = new TagLib::ID3v2::CommentsFrame(encoding);
        f->setLanguage(LanguageOf(edit));
        f->setDescription(description);
        // In v2.4 several values become the lines of one text; for v2.3 they are a single value by
        // now.
        f->setText(texts.toString("\n"));
        frame = f;
    } else if (edit.Id == "USLT") {
        auto *f = new TagLib::ID3v2::UnsynchronizedLyricsFrame(encoding);
        f->setLanguage(LanguageOf(edit));
        f->setDescription(description);
        f->setText(texts.toString("\n"));
        frame = f;
    } else if (edit.Id[0] == 'W') {
        // A URL frame has no encoding byte, so none is passed. AllEmpty has ruled out an empty
        // list, so front() has a value to give.
        auto *f = new TagLib::ID3v2::UrlLinkFrame(id);
        f->setUrl(texts.front());
        frame = f;
    } else if (edit.Id[0] == 'T') {
        auto *f = new TagLib::ID3v2::TextIdentificationFrame(id, encoding);
        f->setText(texts);
        frame = f;
    } else {
        return;  // no text frame: the caller checks the IDs it offers
    }
    // In the place of the frame it replaces, so that the order stays.
    RemoveAll(tag, old);
    tag.addFrame(frame);
}

void SetPicture(TagLib::ID3v2::Tag &tag, const TFrameEdit &edit, int version)
{
    // A copy of the list: removing a frame changes the tag's own.
    const TagLib::ID3v2::FrameList pictures = tag.frameList("APIC");
    // Pictures of other types stay: setting a front cover (3) leaves a back cover (4) alone.
    for (TagLib::ID3v2::Frame *f : pictures)
        if (auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(f); p && p->type() == edit.PictureType)
            tag.removeFrame(f);
    auto *p = new TagLib::ID3v2::AttachedPictureFrame;
    const TagLib::String description = Utf8(edit.Description);
    p->setTextEncoding(EncodingFor(TagLib::StringList(description), version));
    p->setMimeType(edit.MimeType);
    p->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(edit.PictureType));
    p->setDescription(description);
    // The length is passed along because image bytes contain zeros that would end a C string
    // early.
    p->setPicture(TagLib::ByteVector(edit.PictureData.data(), static_cast<unsigned>(edit.PictureData.size())));
    tag.addFrame(p);
}

void RemovePicture(TagLib::ID3v2::Tag &tag, const TFrameEdit &edit)
{
    const TagLib::ID3v2::FrameList pictures = tag.frameList("APIC");
    for (TagLib::ID3v2::Frame *f : pictures)
        if (auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(f);
            p && (edit.PictureType < 0 || p->type() == edit.PictureType))
            tag.removeFrame(f);
}

void ApplyEdit(TagLib::ID3v2::Tag &tag, const TFrameEdit &edit, int version)
{
    // Matching and SetText take four bytes from the ID, so another length is ignored without an
    // error. The picture edits work on APIC and need no ID.
    if (edit.Id.size() != 4 && edit.Kind != TFrameEdit::SetPicture && edit.Kind != TFrameEdit::RemovePicture)
        return;
    switch (edit.Kind) {
    case TFrameEdit::SetText: SetText(tag, edit, version); break;
    case TFrameEdit::Remove: RemoveAll(tag, Matching(tag, edit)); break;
    case TFrameEdit::SetPicture: SetPicture(tag, edit, version); break;
    case TFrameEdit::RemovePicture: RemovePicture(tag, edit); break;
    }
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
    // strtoul reads the leading digits, so "2004-05-01" gives 2004. A text without any gives 0,
    // for which TagLib removes the date frame.
    if (change.Year)
        tag.setYear(static_cast<unsigned>(std::strtoul(change.Year->c_str(), nullptr, 10)));
    if (change.Comment)
        SetComment(tag, *change.Comment);
    if (change.Genre)
        tag.setGenre(Utf8(*change.Genre));
    // TrackTotal counts only together with Track; a total alone changes nothing.
    if (change.Track)
        SetTrack(tag, *change.Track, change.TrackTotal);
    // Taken from the tag's header, so the caller has to set the version it will write before this
    // call.
    const int version = VersionOf(tag);
    for (const TFrameEdit &edit : change.Frames)
        ApplyEdit(tag, edit, version);
}

namespace {
// Holds 3 or 4 and nothing else, as the setter below turns any other number into 3.
int newVersion = 3;
}

void SetNewId3v2Version(int Version)
{
    newVersion = Version == 4 ? 4 : 3;
}

int NewId3v2Version()
{
    return newVersion;
}
