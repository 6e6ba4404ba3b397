/*
 * Reads the frames of an ID3v2 tag into plain records, gives them readable names, and puts a
 * rewritten tag together again from the old tag's bytes where a frame's content stayed the same.
 * ReadId3v2Frames walks the tag frame by frame and lets Decode fill in the fields; a frame that
 * cannot be decoded stays in the list, marked Opaque. The offset and size kept with a frame tie
 * the rest together: ReadPictureData finds its picture again by the offset, and KeepFrameBytes
 * copies whole frames by both. Splitting and joining of values share one separator setting for the
 * whole process. The SHA-256 code serves to give pictures a hash when the caller asks for one.
 */
#include "model/id3/Id3v2Frames.h"

#include <array>
#include <cstring>
#include <utility>

#include "model/id3/Id3v2Walk.h"
#include "platform/File.h"
#include "platform/Translatable.h"

namespace {

// v2.2's three-letter IDs and the v2.3 frames they became.
constexpr std::array<std::pair<const char *, const char *>, 64> Ids22 = {{
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
    {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
    {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
    {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"},
    {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"},
    {"WPB", "WPUB"}, {"WXX", "WXXX"}, {"TCP", "TCMP"}, {"TST", "TSOT"},
}};

// A v2.2 ID is turned into its later form, so "TT2" gives "TIT2". One the table lacks stays three
// letters long, so a caller cannot count on four.
std::string IdOf(const Id3v2::TFrameAt &frame)
{
    if (frame.IdSize == 3) {
        for (const auto &[old, now] : Ids22)
            if (std::memcmp(old, frame.Id, 3) == 0)
                return now;
    }
    return std::string(frame.Id, frame.IdSize);
}

// The strings are joined by line breaks. A break is added only once there is text before it, so
// empty strings at the start leave no blank lines.
std::string Text(unsigned char encoding, const unsigned char *p, std::size_t n)
{
    std::string out;
    for (std::string &s : Id3v2::DecodeStrings(encoding, p, n)) {
        if (!out.empty())
            out += '\n';
        out += s;
    }
    return out;
}

// Encoding 0 is ISO-8859-1. MIME types, languages and URLs are read this way whatever encoding the
// frame's first byte names.
std::string Latin1(const unsigned char *p, std::size_t n)
{
    return Text(0, p, n);
}

// Picture header bytes read to find where the data starts: MIME type and description
// are short in every tag seen; a longer description is cut here.
constexpr std::size_t PictureHead = 4096;

// Where a picture body's data starts (after encoding, MIME type or v2.2's format, type
// and description), with those fields into Frame; 0 when the body is too short.
std::size_t PictureFields(const std::vector<unsigned char> &b, bool v22, TId3v2Frame &frame)
{
    if (b.size() < 2)
        return 0;
    // An unknown encoding byte is read as Latin-1 instead of failing the frame: it concerns the
    // description alone, and the picture behind it can still be found.
    const unsigned char encoding = b[0] <= 3 ? b[0] : 0;
    std::size_t at = 1;
    if (v22) {
        // The v2.2 layout has a fixed length up to the type: one encoding byte, three letters of
        // format and one type byte.
        if (b.size() < 5)
            return 0;
        frame.MimeType = Latin1(b.data() + 1, 3);
        if (frame.MimeType == "JPG")
            frame.MimeType = "image/jpeg";
        else if (frame.MimeType == "PNG")
            frame.MimeType = "image/png";
        at = 4;
    } else {
        // The length counts the terminator too, since the next field is read right behind it.
        const std::size_t m = Id3v2::TerminatedLength(0, b.data() + at, b.size() - at);
        frame.MimeType = Latin1(b.data() + at, m);
        at += m;
    }
    // The MIME type ran to the end of the body, so there is no type byte to read.
    if (at >= b.size())
        return 0;
    frame.PictureType = b[at++];
    const std::size_t d = Id3v2::TerminatedLength(encoding, b.data() + at, b.size() - at);
    frame.Description = Text(encoding, b.data() + at, d);
    // With encoding 0, "image/png" and an empty description, the MIME type takes bytes 1 to 10,
    // the type is byte 11, the description's terminator byte 12, and 13 is returned. A real start
    // is never 0, as the encoding byte comes first, which leaves 0 free to mean failure.
    return at + d;
}

// Big-endian, as ID3v2 stores its counters: the bytes 00 00 01 02 give 258. Bytes after the eighth
// are left out because the result has 64 bits, and no bytes at all give 0.
std::uint64_t Counter(const unsigned char *p, std::size_t n)
{
    std::uint64_t c = 0;
    for (std::size_t i = 0; i < n && i < 8; ++i)
        c = (c << 8) | p[i];
    return c;
}

// Frame's fields from its body; false when the body is not what its kind holds.
bool Decode(Id3v2::TFrameWalk &walk, const Id3v2::TFrameAt &at, TId3v2Frame &frame, bool withHashes)
{
    const bool v22 = at.IdSize == 3;
    std::vector<unsigned char> b;
    // The caller has already set the ID in its four-letter form, so the branches below serve v2.2
    // as well; just the picture layout still needs v22.
    const std::string &id = frame.Id;
    if (id == "APIC") {
        // A hash needs the whole picture. Without one the head is enough, and listing a file does
        // not load its images.
        if (!walk.BodyStart(at, withHashes ? at.Size : PictureHead, b))
            return false;
        const std::size_t start = PictureFields(b, v22, frame);
        if (start == 0)
            return false;
        if (withHashes) {
            frame.DataSize = static_cast<std::int64_t>(b.size() - start);
            frame.Sha256 = Sha256Hex(std::string(b.begin() + static_cast<std::ptrdiff_t>(start), b.end()));
        } else if (walk.Unsynchronised(at)) {
            std::vector<unsigned char> whole;  // its length is known only once taken back
            frame.DataSize = walk.Body(at, whole) ? static_cast<std::int64_t>(whole.size() - start) : 0;
        } else {
            // Worked out from the header without reading the data: a stored size of 20000 with no
            // prefix and data starting at 13 gives 19987.
            frame.DataSize = static_cast<std::int64_t>(at.Size - walk.Prefix(at) - start);
        }
        return true;
    }
    // Asked before the body is fetched, so a damaged size costs no memory. The frame still appears
    // in the list, as Opaque.
    if (at.Size > Id3v2::MaxTextFrame)
        return false;
    if (!walk.Body(at, b))
        return false;
    // For URL frames, POPM and PCNT the first byte is already content; their branches do not use
    // this value.
    const unsigned char encoding = b.empty() ? 0 : b[0];
    // These two come before the general text and URL branches, which would take the description
    // for part of the value.
    if (id == "TXXX" || id == "WXXX") {
        if (b.empty() || encoding > 3)
            return false;
        const std::size_t d = Id3v2::TerminatedLength(encoding, b.data() + 1, b.size() - 1);
        frame.Description = Text(encoding, b.data() + 1, d);
        // The URL of a WXXX is Latin-1 even when its description is in UTF-16, so the encoding
        // byte is not used for it.
        if (id == "TXXX")
            frame.Texts = Id3v2::DecodeStrings(encoding, b.data() + 1 + d, b.size() - 1 - d);
        else
            frame.Texts = {Latin1(b.data() + 1 + d, b.size() - 1 - d)};
        return true;
    }
    if (frame.IsText()) {
        if (b.empty() || encoding > 3)
            return false;
        frame.Texts = Id3v2::DecodeStrings(encoding, b.data() + 1, b.size() - 1);
        return true;
    }
    // A plain URL frame has no encoding byte, so its text starts at byte 0.
    if (frame.IsUrl()) {
        frame.Texts = {Latin1(b.data(), b.size())};
        return true;
    }
    if (id == "COMM" || id == "USLT") {
        // One encoding byte and three language bytes come before the description, so the texts
        // start at byte 4 at the earliest.
        if (b.size() < 4 || encoding > 3)
            return false;
        frame.Language = Latin1(b.data() + 1, 3);
        const std::size_t d = Id3v2::TerminatedLength(encoding, b.data() + 4, b.size() - 4);
        frame.Description = Text(encoding, b.data() + 4, d);
        frame.Texts = {Text(encoding, b.data() + 4 + d, b.size() - 4 - d)};
        return true;
    }
    // An address with its terminator, one rating byte, then the counter. A body that ends early is
    // still accepted, and the fields it lacks keep their defaults.
    if (id == "POPM") {
        const std::size_t e = Id3v2::TerminatedLength(0, b.data(), b.size());
        frame.Email = Latin1(b.data(), e);
        if (e < b.size())
            frame.Rating = b[e];
        if (e + 1 < b.size())
            frame.Count = Counter(b.data() + e + 1, b.size() - e - 1);
        return true;
    }
    if (id == "PCNT") {
        frame.Count = Counter(b.data(), b.size());
        return true;
    }
    // A kind without a branch has no fields to show; as Opaque it is compared by its bytes in
    // SameContent.
    return false;
}

// A static inside the function is built at the first call, so the setting can be used while other
// globals are still being set up. The reference lets SetValueSeparator write to it.
std::string &SeparatorSetting()
{
    static std::string separator = "; ";
    return separator;
}

}  // namespace

// Both have to match exactly, case included, and the first of several wins. The pointer leads into
// Frames and holds only while that list is unchanged.
const TId3v2Frame *TId3v2Frames::Find(const std::string &Id, const std::string &Description) const
{
    for (const TId3v2Frame &f : Frames)
        if (f.Id == Id && f.Description == Description)
            return &f;
    return nullptr;
}

// A picture of the wanted type wins wherever it stands; failing that, the first picture of any
// type is given, and nullptr when the tag has none.
const TId3v2Frame *TId3v2Frames::Cover(int Type) const
{
    const TId3v2Frame *first = nullptr;
    for (const TId3v2Frame &f : Frames) {
        if (!f.IsPicture())
            continue;
        if (f.PictureType == Type)
            return &f;
        if (!first)
            first = &f;
    }
    return first;
}

bool ReadId3v2Frames(TByteSource &Source, TId3v2Frames &Out, bool WithHashes)
{
    // Out is emptied before the tag is looked for, so after false it holds nothing from an earlier
    // read.
    Out = {};
    Id3v2::TFrameWalk walk;
    if (!walk.Open(Source))
        return false;
    const Id3v2Header::THeader &header = walk.Header();
    Out.Version = header.Major;
    Out.Revision = header.Revision;
    Out.TagLength = Id3v2Header::TotalLength(header);
    // Up to v2.3 the header flag covers the whole tag. In v2.4 each frame has a flag of its own,
    // so the header's is not taken over here.
    Out.Unsynchronised = header.Major <= 3 && (header.Flags & Id3v2Header::FlagUnsynchronisation);
    Id3v2::TFrameAt at;
    while (walk.Next(at)) {
        TId3v2Frame frame;
        frame.RawId.assign(at.Id, at.IdSize);
        frame.Id = IdOf(at);
        frame.Offset = at.Pos;
        // The frame's header is counted in, so Offset and Size together span the frame as it lies
        // in the tag. KeepFrameBytes copies by these two.
        frame.Size = static_cast<std::int64_t>(at.HeaderSize() + at.Size);
        frame.Flags = at.Flags;
        // Decode goes by frame.Id, so the ID has to be set above.
        frame.Opaque = !Decode(walk, at, frame, WithHashes);
        Out.Frames.push_back(std::move(frame));
    }
    return true;
}

namespace {

// The tag at the start of the file read whole into Bytes: empty when the file starts
// with none. False with Error when the file cannot be read.
bool ReadTagBytes(const std::string &fileName, std::vector<unsigned char> &bytes, std::string &error)
{
    bytes.clear();
    TFile file;
    if (const int err = file.Open(fileName)) {
        error = std::strerror(err);
        return false;
    }
    unsigned char head[Id3v2Header::Size];
    std::size_t got = 0;
    if (const int err = file.ReadAt(head, sizeof head, 0, got)) {
        error = std::strerror(err);
        return false;
    }
    Id3v2Header::THeader header;
    // No tag, or a file shorter than a tag header, is not an error: the answer is true with empty
    // bytes.
    if (got < sizeof head || !Id3v2Header::Parse(head, header))
        return true;
    bytes.resize(static_cast<std::size_t>(Id3v2Header::TotalLength(header)));
    if (const int err = file.ReadAt(bytes.data(), bytes.size(), 0, got)) {
        error = std::strerror(err);
        return false;
    }
    // A file cut short gives fewer bytes than its tag header states; the vector shrinks to those
    // that were read, so the walk meets no zeros that are not in the file.
    bytes.resize(got);
    return true;
}

}  // namespace

bool ReadId3v2Frames(const std::string &FileName, TId3v2Frames &Out, std::string &Error, bool WithHashes)
{
    Out = {};
    std::vector<unsigned char> bytes;
    if (!ReadTagBytes(FileName, bytes, Error))
        return false;
    TId3v2Bytes source(bytes.data(), bytes.size());
    // The result is dropped on purpose: a file without a tag is a success with an empty Out, and
    // false is left for a file that cannot be read.
    ReadId3v2Frames(source, Out, WithHashes);
    return true;
}

// Reads the file anew and looks for the frame that starts where Frame did. A Frame from an earlier
// read therefore fits only while the tag has not been rewritten.
bool ReadPictureData(const std::string &FileName, const TId3v2Frame &Frame, std::string &Data, std::string &Error)
{
    Data.clear();
    std::vector<unsigned char> bytes;
    if (!ReadTagBytes(FileName, bytes, Error))
        return false;
    TId3v2Bytes source(bytes.data(), bytes.size());
    Id3v2::TFrameWalk walk;
    if (!walk.Open(source)) {
        Error = "the file has no ID3v2 tag";
        return false;
    }
    Id3v2::TFrameAt at;
    while (walk.Next(at)) {
        if (at.Pos != Frame.Offset)
            continue;
        TId3v2Frame found;
        found.Id = IdOf(at);
        std::vector<unsigned char> body;
        // After a rewrite another kind of frame may start at the same offset; its bytes must not
        // pass for a picture.
        if (found.Id != "APIC" || !walk.Body(at, body)) {
            Error = "the picture cannot be read";
            return false;
        }
        // The whole body is at hand here, so a description longer than PictureHead does not shift
        // the start of the data.
        const std::size_t start = PictureFields(body, at.IdSize == 3, found);
        if (start == 0) {
            Error = "the picture frame is damaged";
            return false;
        }
        Data.assign(body.begin() + static_cast<std::ptrdiff_t>(start), body.end());
        return true;
    }
    // No frame starts at that offset any more, so the tag was changed after Frame was read.
    Error = "the picture is no longer in the file";
    return false;
}

namespace {

// An empty Description names the frame by its ID alone. TXXX has entries of both sorts, and
// FrameName tries those with a description first.
struct TNamed {
    const char *Id;
    const char *Description;  // TXXX only
    const char *Name;
};

// Marked for the window, which shows them translated; the CLI keeps them as they are.
const TNamed Names[] = {
    {"TIT1", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Grouping")},
    {"TIT2", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Title")},
    {"TIT3", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Subtitle")},
    {"TPE1", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Artist")},
    {"TPE2", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Album artist")},
    {"TPE3", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Conductor")},
    {"TPE4", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Remixed by")},
    {"TALB", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Album")},
    {"TRCK", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Track")},
    {"TPOS", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Disc")},
    {"TYER", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Year")},
    {"TDRC", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Recording date")},
    {"TDRL", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Release date")},
    {"TDOR", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Original release date")},
    {"TORY", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Original release year")},
    {"TDAT", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Date")},
    {"TIME", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Time")},
    {"TCON", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Genre")},
    {"TCOM", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Composer")},
    {"TEXT", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Lyricist")},
    {"TBPM", "", QT_TRANSLATE_NOOP("TId3v2Frame", "BPM")},
    {"TKEY", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Initial key")},
    {"TLAN", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Language")},
    {"TLEN", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Length (ms)")},
    {"TMED", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Media type")},
    {"TMOO", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Mood")},
    {"TCOP", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Copyright")},
    {"TPUB", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Publisher")},
    {"TENC", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Encoded by")},
    {"TSSE", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Encoder settings")},
    {"TSRC", "", QT_TRANSLATE_NOOP("TId3v2Frame", "ISRC")},
    {"TOAL", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Original album")},
    {"TOPE", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Original artist")},
    {"TOLY", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Original lyricist")},
    {"TOFN", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Original file name")},
    {"TSOA", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Album sort order")},
    {"TSOP", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Artist sort order")},
    {"TSOT", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Title sort order")},
    {"TSO2", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Album artist sort order")},
    {"TSOC", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Composer sort order")},
    {"TCMP", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Compilation")},
    {"TSST", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Disc subtitle")},
    {"TIPL", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Involved people")},
    {"TMCL", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Musicians")},
    {"IPLS", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Involved people")},
    {"COMM", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Comment")},
    {"USLT", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Lyrics")},
    {"APIC", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Picture")},
    {"POPM", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Rating")},
    {"PCNT", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Play count")},
    {"WOAR", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Artist's web page")},
    {"WOAF", "", QT_TRANSLATE_NOOP("TId3v2Frame", "File's web page")},
    {"WOAS", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Source's web page")},
    {"WCOM", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Shop's web page")},
    {"WCOP", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Copyright's web page")},
    {"WPUB", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Publisher's web page")},
    {"WORS", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Radio station's web page")},
    {"WPAY", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Payment")},
    {"WXXX", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Web page")},
    {"UFID", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Unique file identifier")},
    {"PRIV", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Private data")},
    {"GEOB", "", QT_TRANSLATE_NOOP("TId3v2Frame", "Embedded object")},
    {"TXXX", "", QT_TRANSLATE_NOOP("TId3v2Frame", "User text")},
    {"TXXX", "REPLAYGAIN_TRACK_GAIN", QT_TRANSLATE_NOOP("TId3v2Frame", "ReplayGain track gain")},
    {"TXXX", "REPLAYGAIN_TRACK_PEAK", QT_TRANSLATE_NOOP("TId3v2Frame", "ReplayGain track peak")},
    {"TXXX", "REPLAYGAIN_ALBUM_GAIN", QT_TRANSLATE_NOOP("TId3v2Frame", "ReplayGain album gain")},
    {"TXXX", "REPLAYGAIN_ALBUM_PEAK", QT_TRANSLATE_NOOP("TId3v2Frame", "ReplayGain album peak")},
    {"TXXX", "MusicBrainz Album Id", QT_TRANSLATE_NOOP("TId3v2Frame", "MusicBrainz album ID")},
    {"TXXX", "MusicBrainz Artist Id", QT_TRANSLATE_NOOP("TId3v2Frame", "MusicBrainz artist ID")},
    {"TXXX", "MusicBrainz Album Artist Id", QT_TRANSLATE_NOOP("TId3v2Frame", "MusicBrainz album artist ID")},
    {"TXXX", "BARCODE", QT_TRANSLATE_NOOP("TId3v2Frame", "Barcode")},
    {"TXXX", "CATALOGNUMBER", QT_TRANSLATE_NOOP("TId3v2Frame", "Catalogue number")},
};

// Folds the ASCII letters only and leaves other bytes as they are, so the result does not depend
// on the locale and UTF-8 text is not altered.
bool SameUpper(const std::string &a, const char *b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i]))
            return false;
    }
    return true;
}

// The position is the type number stored in the frame, with 3 for the front cover.
// PictureTypeWords has to keep the same order and length, because PictureTypeOf goes through both
// with one index.
const char *const PictureTypes[] = {
    QT_TRANSLATE_NOOP("TId3v2Frame", "Other"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "File icon"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Other file icon"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Front cover"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Back cover"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Leaflet page"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Media"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Lead artist"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Artist"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Conductor"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Band"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Composer"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Lyricist"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Recording location"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "During recording"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "During performance"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Video capture"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "A bright coloured fish"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Illustration"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Band logo"),
    QT_TRANSLATE_NOOP("TId3v2Frame", "Publisher logo"),
};

// Short names for the command line, in the order of the types.
const char *const PictureTypeWords[] = {
    "other",       "icon",        "other-icon", "front", "back",         "leaflet",   "media",
    "lead-artist", "artist",      "conductor",  "band",  "composer",     "lyricist",  "location",
    "recording",   "performance", "video",      "fish",  "illustration", "band-logo", "publisher-logo",
};

}  // namespace

const char *FrameName(const std::string &Id, const std::string &Description)
{
    // "replaygain_track_gain" finds its own name in any case of letters. A description the table
    // lacks falls through to the plain TXXX entry, "User text".
    if (Id == "TXXX" && !Description.empty())
        for (const TNamed &n : Names)
            if (Id == n.Id && *n.Description && SameUpper(Description, n.Description))
                return n.Name;
    for (const TNamed &n : Names)
        if (Id == n.Id && !*n.Description)
            return n.Name;
    // An ID the table does not know has no name, so the caller has to be ready for nullptr.
    return nullptr;
}

// Built at the first call and kept until the program ends, so the reference can be held on to. The
// list is in the order given here, not sorted by ID.
const std::vector<TCommonFrame> &CommonFrames()
{
    static const std::vector<TCommonFrame> frames = {
        {"TPE2", ""},
        {"TPOS", ""},
        {"TCOM", ""},
        {"TCON", ""},
        {"USLT", ""},
        {"TBPM", ""},
        {"TIT1", ""},
        {"TIT3", ""},
        {"TEXT", ""},
        {"TPUB", ""},
        {"TCOP", ""},
        {"TENC", ""},
        {"TSRC", ""},
        {"TKEY", ""},
        {"TLAN", ""},
        {"TMOO", ""},
        {"TCMP", ""},
        {"WOAR", ""},
        {"TXXX", "REPLAYGAIN_TRACK_GAIN"},
        {"TXXX", "REPLAYGAIN_TRACK_PEAK"},
        {"TXXX", "REPLAYGAIN_ALBUM_GAIN"},
        {"TXXX", "REPLAYGAIN_ALBUM_PEAK"},
        {"TXXX", ""},
        {"COMM", ""},
        {"WXXX", ""},
    };
    return frames;
}

const char *PictureTypeName(int Type)
{
    // The type comes from a byte of the file and can be as high as 255, while the table ends at
    // 20.
    return Type >= 0 && Type < static_cast<int>(std::size(PictureTypes)) ? PictureTypes[Type] : nullptr;
}

int PictureTypeOf(const std::string &Name)
{
    // Two digits at most, which keeps std::stoi from throwing on a number too large for an int. A
    // number past the table, such as "25", gives -1 and is not tried as a name.
    if (!Name.empty() && Name.size() <= 2 && Name.find_first_not_of("0123456789") == std::string::npos) {
        const int n = std::stoi(Name);
        return n < static_cast<int>(std::size(PictureTypes)) ? n : -1;
    }
    // Takes the short word or the English name in any case: "front" and "Front Cover" both give 3.
    for (int k = 0; k < static_cast<int>(std::size(PictureTypes)); ++k)
        if (SameUpper(Name, PictureTypeWords[k]) || SameUpper(Name, PictureTypes[k]))
            return k;
    return -1;
}

std::string JoinValues(const std::vector<std::string> &Values, const char *Separator)
{
    // A null separator means the setting, read at the time of the call.
    const std::string separator = Separator ? Separator : SeparatorSetting();
    std::string out;
    for (std::size_t k = 0; k < Values.size(); ++k) {
        // The separator depends on the position, not on the text, so an empty value keeps its
        // place: "a", "" and "b" give "a; ; b".
        if (k)
            out += separator;
        out += Values[k];
    }
    return out;
}

void SetValueSeparator(const std::string &Separator)
{
    // An empty separator brings back the default, since values joined with nothing between them
    // could not be split again.
    SeparatorSetting() = Separator.empty() ? std::string("; ") : Separator;
}

const std::string &ValueSeparator()
{
    // A reference to the setting itself: one that is kept shows later changes too.
    return SeparatorSetting();
}

std::vector<std::string> SplitValues(const std::string &Text, const char *Separator)
{
    std::string separator = Separator ? Separator : SeparatorSetting();
    // Typed values are cut at the separator's mark, whatever the spaces around it.
    const auto trim = [](std::string s) {
        // Spaces alone are cut, not tabs or line breaks. A text of nothing but spaces becomes
        // empty.
        const std::size_t a = s.find_first_not_of(' ');
        if (a == std::string::npos)
            return std::string();
        return s.substr(a, s.find_last_not_of(' ') - a + 1);
    };
    // "; " becomes ";", so "Rock;Pop ; Jazz" gives "Rock", "Pop" and "Jazz".
    separator = trim(separator);
    // A separator of spaces only is empty by now. An empty string is found at every position
    // without moving on, so the loop below would not end; the text is given back whole and
    // untrimmed.
    if (separator.empty())
        return {Text};
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = Text.find(separator, from);
        // Empty parts are kept: "a;;b" gives three values, and an empty text gives one empty
        // value.
        out.push_back(trim(Text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos)
            break;
        from = at + separator.size();
    }
    return out;
}

namespace {

// Round i of Block adds entry i, so both the values and their order are part of the hash.
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// N has to lie between 1 and 31, as shifting a 32-bit value by 32 is undefined in C++. The calls
// below use 2 to 25.
std::uint32_t Rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Mixes 64 bytes at p into the state h. The state is input and output at once, so the blocks have
// to come in the order of the data.
void Block(std::uint32_t h[8], const unsigned char *p)
{
    std::uint32_t w[64];
    // The words are put together byte by byte, highest first, so the result is the same whatever
    // the machine's byte order.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
               (std::uint32_t(p[4 * i + 2]) << 8) | p[4 * i + 3];
    // Each further word comes from four earlier ones, so the loop has to run upwards. The sums are
    // meant to wrap at 32 bits, which unsigned arithmetic guarantees.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        // Both sums are taken from the old values, before the shift below overwrites them.
        const std::uint32_t t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift starts at the last variable so that each one takes its neighbour's value
        // before that changes; the other way round, one value would spread through all of them.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the state from before the block instead of replacing it, which
    // carries the earlier blocks along.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

}  // namespace

std::string Sha256Hex(const std::string &Data)
{
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto *p = reinterpret_cast<const unsigned char *>(Data.data());
    const std::size_t n = Data.size();
    std::size_t i = 0;
    // Whole blocks are taken straight from the data; at most 63 bytes are left for the tail, and
    // empty data goes to the tail at once.
    for (; i + 64 <= n; i += 64)
        Block(h, p + i);
    // Zeroed at the start, so the padding between the end mark and the length is already in place.
    // It has room for the two blocks the end may need.
    unsigned char tail[128] = {};
    const std::size_t rest = n - i;
    std::memcpy(tail, p + i, rest);
    tail[rest] = 0x80;
    // The end mark takes one byte and the length eight. With 55 bytes left all fits in one block
    // (55 + 9 = 64); with 56 a second one is needed.
    const std::size_t blocks = rest + 9 <= 64 ? 1 : 2;
    // The length is that of all the data in bits, not of the tail.
    const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
    // Written from the last byte backwards, lowest first, which makes it big-endian: three bytes
    // of data put 24 into tail[63].
    for (int k = 0; k < 8; ++k)
        tail[blocks * 64 - 1 - k] = static_cast<unsigned char>(bits >> (8 * k));
    for (std::size_t b = 0; b < blocks; ++b)
        Block(h, tail + 64 * b);
    static const char Hex[] = "0123456789abcdef";
    std::string out;
    // Goes from the highest four bits of a word to the lowest and keeps leading zeros, so the text
    // is 64 characters long for any data.
    for (std::uint32_t v : h)
        for (int k = 28; k >= 0; k -= 4)
            out += Hex[(v >> k) & 0xF];
    return out;
}

namespace {

bool SameContent(const TId3v2Frame &a, const TId3v2Frame &b, const std::string &oldBytes, const std::string &newBytes)
{
    if (a.Id != b.Id || a.Opaque != b.Opaque)
        return false;
    // Offset and Size take in the frame header as well, so opaque frames whose headers differ do
    // not count as the same.
    if (a.Opaque)  // the bodies themselves
        return a.Size == b.Size &&
               oldBytes.compare(static_cast<std::size_t>(a.Offset), static_cast<std::size_t>(a.Size), newBytes,
                                static_cast<std::size_t>(b.Offset), static_cast<std::size_t>(b.Size)) == 0;
    // Raw sizes are not compared here: the same text in another encoding is still the same
    // content, and that is when the old bytes are worth keeping.
    if (!(a.Description == b.Description && a.Language == b.Language && a.Texts == b.Texts &&
          a.PictureType == b.PictureType && a.MimeType == b.MimeType && a.DataSize == b.DataSize &&
          a.Rating == b.Rating && a.Count == b.Count && a.Email == b.Email))
        return false;
    // A picture's data ends its frame (neither has format flags): the bytes themselves.
    const auto data = static_cast<std::size_t>(a.DataSize);
    // The data is counted back from the end of the frame: at offset 10 with size 1000 and 900
    // bytes of data it starts at 110. The two size checks keep that start from falling before the
    // frame.
    return !a.IsPicture() || (data <= static_cast<std::size_t>(a.Size) && data <= static_cast<std::size_t>(b.Size) &&
                              oldBytes.compare(static_cast<std::size_t>(a.Offset + a.Size) - data, data, newBytes,
                                               static_cast<std::size_t>(b.Offset + b.Size) - data, data) == 0);
}

std::string GenresOf(const TId3v2Frame &f, int version)
{
    std::string joined;
    for (std::size_t k = 0; k < f.Texts.size(); ++k) {
        // The zero byte is how a v2.4 list divides its values. It is added as a character, since
        // the string literal "\0" would add nothing.
        if (k)
            joined += '\0';
        joined += f.Texts[k];
    }
    return Id3v2::GenreText(joined, static_cast<std::uint8_t>(version));
}

}  // namespace

// Gives back NewTag with the old bytes in place of each frame whose content did not change, or
// NewTag as it is when that cannot be done. The result has the length of NewTag in either case.
std::string KeepFrameBytes(const std::string &OldTag, const std::string &NewTag)
{
    TId3v2Frames before, after;
    TId3v2Bytes oldSource(reinterpret_cast<const unsigned char *>(OldTag.data()), OldTag.size());
    TId3v2Bytes newSource(reinterpret_cast<const unsigned char *>(NewTag.data()), NewTag.size());
    if (!ReadId3v2Frames(oldSource, before) || !ReadId3v2Frames(newSource, after))
        return NewTag;
    // Frames walked in bytes taken back from unsynchronisation have no bytes of their own
    // in the tag; a new tag with a footer or an extended header is not one TagLib writes.
    if (before.Version != after.Version || before.Unsynchronised || after.Unsynchronised ||
        (static_cast<unsigned char>(NewTag[5]) & 0x50))
        return NewTag;
    // An old frame is used once at most, so two equal frames in the new tag take two different old
    // ones.
    std::vector<bool> used(before.Frames.size(), false);
    std::string frames;
    bool changed = false;
    for (const TId3v2Frame &f : after.Frames) {
        // The number of old frames stands for no match yet, and the loop goes on only while that
        // is so; the first match wins.
        std::size_t match = before.Frames.size();
        for (std::size_t k = 0; k < before.Frames.size() && match == before.Frames.size(); ++k) {
            const TId3v2Frame &o = before.Frames[k];
            // Only a frame without format flags is taken as it is: its body is the bytes.
            if (used[k] || (o.Flags & 0xFF) != 0 || (f.Flags & 0xFF) != 0)
                continue;
            // "(13)(RX)" and the list "13", "RX" name the same genres.
            const bool same = o.Id == "TCON" && f.Id == "TCON" && !o.Opaque && !f.Opaque
                                  ? GenresOf(o, before.Version) == GenresOf(f, after.Version)
                                  : SameContent(o, f, OldTag, NewTag);
            if (same)
                match = k;
        }
        if (match < before.Frames.size()) {
            used[match] = true;
            const TId3v2Frame &o = before.Frames[match];
            // The frames follow the order of the new tag, whatever order the old one had. Old
            // frames without a match are left out, which is how a removed frame stays removed.
            frames.append(OldTag, static_cast<std::size_t>(o.Offset), static_cast<std::size_t>(o.Size));
            // Set only when the old bytes really differ from the new ones; otherwise the tag put
            // together here would bring nothing over NewTag.
            changed = changed || o.Size != f.Size ||
                      OldTag.compare(static_cast<std::size_t>(o.Offset), static_cast<std::size_t>(o.Size), NewTag,
                                     static_cast<std::size_t>(f.Offset), static_cast<std::size_t>(f.Size)) != 0;
        } else {
            frames.append(NewTag, static_cast<std::size_t>(f.Offset), static_cast<std::size_t>(f.Size));
        }
    }
    // The old form of a frame can be longer than the new one. If the frames no longer fit in the
    // length of NewTag, the whole of NewTag is returned and no frame is cut.
    if (!changed || Id3v2::HeaderSize + frames.size() > NewTag.size())
        return NewTag;
    // The header of the new tag is taken over with its size field, which stays right because the
    // result is brought to the same length.
    std::string out = NewTag.substr(0, Id3v2::HeaderSize);
    out += frames;
    // What is left is filled with zeros, which ID3v2 reads as padding: a NewTag of 1034 bytes with
    // 500 bytes of frames ends in 524 zeros.
    out.resize(NewTag.size(), '\0');
    return out;
}
