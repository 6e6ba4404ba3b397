#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TagLib::ID3v2 {
class Tag;
}

// One change to the frames of an ID3v2 tag beyond the list's fields: a frame set or
// removed, a picture set or removed. Which frame it means: Id; for TXXX and WXXX also
// Description; for COMM and USLT Language and Description; for APIC PictureType.
struct TFrameEdit {
    enum TKind { SetText, Remove, SetPicture, RemovePicture };
    TKind Kind = SetText;
    std::string Id;
    std::string Description;
    std::string Language;  // COMM, USLT: three letters; empty means "eng" for a new frame
    // The values of a text frame (several make a v2.4 list, or one text joined by "/"
    // in v2.3), the URL of a W*** frame, the text of COMM/USLT; empty values remove the frame.
    std::vector<std::string> Texts;
    // SetPicture: the image bytes (checked before: model/CoverImage.h) and their MIME type.
    std::string PictureData, MimeType;
    // SetPicture, RemovePicture: the type replaced or removed (3 front cover); -1 with
    // RemovePicture removes every picture.
    int PictureType = 3;
    // Remove: every frame of Id, whatever its description and language.
    bool Every = false;
};

// The fields a tag write changes in a file's ID3v2 tag; an empty optional leaves the
// frame as it is, an empty text removes it. Frames holds the edits of other frames, done
// after the fields, in order.
struct TId3v2Change {
    std::optional<std::string> Title, Artist, Album, Year, Comment, Genre;
    std::optional<std::uint32_t> Track;
    // With Track: the total TRCK gives after it ("3/12"); 0 drops it, none keeps the
    // tag's own.
    std::optional<std::uint32_t> TrackTotal;
    std::vector<TFrameEdit> Frames;
    bool Empty() const
    {
        return !Title && !Artist && !Album && !Year && !Comment && !Genre && !Track && Frames.empty();
    }
};

// Change applied to Tag, a parsed ID3v2 tag: the one place that says how a field of the
// list becomes frames, whatever then writes the tag out. Texts Latin-1 cannot hold get
// UTF-8 when the tag's header says version 4, UTF-16 with a BOM otherwise (the writer sets
// the version it writes in the header first: 2.2 becomes 2.3, a new tag NewId3v2Version).
void ApplyId3v2Change(TagLib::ID3v2::Tag &Tag, const TId3v2Change &Change);

// The version a file that gets a new ID3v2 tag is written in: 3 (the default) or 4;
// a file's own tag keeps its version (2.2 becomes 2.3).
void SetNewId3v2Version(int Version);
int NewId3v2Version();
