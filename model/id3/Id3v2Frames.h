#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/io/ByteSource.h"

// Every frame of a file's ID3v2 tag, for the editor and `info --frames`: what each holds,
// decoded, and where its bytes are. The list's reader (model/Id3v2.h) walks the same
// frames with the same parser but keeps only the few texts it shows.

// One frame as the tag holds it. Texts are UTF-8.
struct TId3v2Frame {
    std::string Id;           // "TPE2", "TXXX", "COMM", "APIC", ... (v2.2's three letters mapped to v2.3's)
    std::string RawId;        // the ID as the tag wrote it ("TP2" in v2.2)
    std::string Description;  // TXXX, WXXX, COMM, USLT, APIC
    std::string Language;     // COMM, USLT: three letters
    // A text frame's values (v2.4's NUL-separated list), a URL, a comment's or lyrics' text.
    std::vector<std::string> Texts;
    // APIC (v2.2's PIC): the picture's type (3 front cover), MIME type ("image/jpeg"; v2.2's
    // "JPG" given as such), its bytes' count and their SHA-256 in hex (filled only when
    // asked: ReadId3v2Frames' WithHashes).
    int PictureType = -1;
    std::string MimeType;
    std::int64_t DataSize = 0;
    std::string Sha256;
    // POPM: the rating 0..255, the play count and the e-mail; PCNT: the count.
    std::uint32_t Rating = 0;
    std::uint64_t Count = 0;
    std::string Email;
    // The frame in the file: Offset of its header, Size of header and body (as stored:
    // with unsynchronisation over the whole tag, in the tag's taken-back bytes).
    std::int64_t Offset = 0, Size = 0;
    std::uint16_t Flags = 0;  // the frame header's flags (0 in v2.2)
    // A frame this reader does not decode (compressed, encrypted, or of an unknown kind):
    // listed by its ID and size, kept byte for byte by a write.
    bool Opaque = false;

    bool IsText() const { return Id.size() == 4 && Id[0] == 'T'; }
    bool IsUrl() const { return Id.size() == 4 && Id[0] == 'W'; }
    bool IsPicture() const { return Id == "APIC"; }
};

struct TId3v2Frames {
    int Version = 0;  // the tag's major version: 2, 3 or 4; 0 when the file has no tag
    int Revision = 0;
    std::int64_t TagLength = 0;   // the whole tag, header and footer included
    bool Unsynchronised = false;  // the whole tag (v2.2, v2.3)
    std::vector<TId3v2Frame> Frames;

    // The first frame with Id (and Description, for TXXX/WXXX/COMM/USLT), null when none.
    const TId3v2Frame *Find(const std::string &Id, const std::string &Description = {}) const;
    // The picture of Type (3 front cover), or when none of that type the first picture;
    // null when the tag holds none.
    const TId3v2Frame *Cover(int Type = 3) const;
};

// Reads every frame of the ID3v2 tag at the start of Source (2.2, 2.3, 2.4;
// unsynchronisation, extended header and footer taken into account). A picture's data is
// not kept; WithHashes reads it for its SHA-256. False when Source does not start with a tag
// this reader knows: Out is then empty (Version 0).
bool ReadId3v2Frames(TByteSource &Source, TId3v2Frames &Out, bool WithHashes = false);
// The same for the file FileName; false with Error set when it cannot be read. A file that
// starts with no tag gives true and Out.Version 0.
bool ReadId3v2Frames(const std::string &FileName, TId3v2Frames &Out, std::string &Error, bool WithHashes = false);
// The picture data of Frame (a frame of the tag ReadId3v2Frames read from FileName).
bool ReadPictureData(const std::string &FileName, const TId3v2Frame &Frame, std::string &Data, std::string &Error);

// The name people know a frame by ("Album artist", "Disc", "ReplayGain track gain"), for
// a TXXX by its description where it is a known one; null for a frame without one. Marked
// for translation in the context "TId3v2Frame".
const char *FrameName(const std::string &Id, const std::string &Description = {});
// The frames an editor offers to add: IDs (and TXXX descriptions) in a useful order.
struct TCommonFrame {
    const char *Id;
    const char *Description;  // for TXXX, else ""
};
const std::vector<TCommonFrame> &CommonFrames();
// The picture types of APIC, 0..20 ("Other", "File icon", ..., "Front cover" is 3); null
// past them. Marked for translation in the context "TId3v2Frame".
const char *PictureTypeName(int Type);
// The picture type a name gives ("front", "back", "3", "Front cover"); -1 when none.
int PictureTypeOf(const std::string &Name);

// The values of a multi-valued frame joined for showing: by Separator, or by the
// process's setting (ValueSeparator) when null.
std::string JoinValues(const std::vector<std::string> &Values, const char *Separator = nullptr);
// The separator the list and the editors show between the values of one frame ("; " by
// default, " / " the other choice); the window's setting, the CLI's default. Analysis reads
// it on the worker threads: it is set while no analysis runs, as the tag choice is.
void SetValueSeparator(const std::string &Separator);
const std::string &ValueSeparator();
// Values split from a text a user typed: at Separator (the setting when null), each trimmed.
std::vector<std::string> SplitValues(const std::string &Text, const char *Separator = nullptr);

// SHA-256 of Data, as 64 lowercase hex digits.
std::string Sha256Hex(const std::string &Data);

// NewTag, a whole tag rendered anew from OldTag (by TagLib, which writes every frame again
// from its fields), with each frame that says what a frame of OldTag says given back
// OldTag's bytes of it (texts' terminators, encodings, TCON's form, pictures), each old
// frame once. The result has NewTag's length, the padding taking up the difference; when
// the versions differ, or the old bytes do not fit, it is NewTag as it is.
std::string KeepFrameBytes(const std::string &OldTag, const std::string &NewTag);
