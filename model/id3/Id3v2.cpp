/*
 * Turns the frames of an ID3v2 tag into UTF-8 texts, for the layouts of v2.2, v2.3 and v2.4.
 * ReadTag opens a TFrameWalk, and ReadShown then takes the frame headers from Next and asks Body
 * only for the frames whose text it wants. The bytes go through DecodeStrings and then Join,
 * GenreText or TrackNumber. Open has to succeed first, because it sets the source, position and
 * end that the other methods work with. Damage among the frames ends the walk without an error, so
 * the texts found before it are kept.
 */
#include "model/id3/Id3v2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "model/id3/Id3v2Frames.h"
#include "model/id3/Id3v1.h"
#include "model/id3/Id3v2Header.h"
#include "model/id3/Id3v2Walk.h"
#include "model/text/TextUtils.h"

// All the data is in memory, so Available counts everything from Pos to the end, be it more or
// less than Count. Outside the data it is 0, and the returned pointer must not be read.
const unsigned char *TId3v2Bytes::At(std::int64_t Pos, std::size_t Count, std::size_t &Available)
{
    (void)Count;
    if (Pos < 0 || Pos >= static_cast<std::int64_t>(m_Size)) {
        Available = 0;
        return m_Data;
    }
    Available = m_Size - static_cast<std::size_t>(Pos);
    return m_Data + Pos;
}

namespace {

constexpr std::uint8_t FlagUnsync = Id3v2Header::FlagUnsynchronisation;
// v2.2 has compression in its place, which no reader knows.
constexpr std::uint8_t FlagExtended = Id3v2Header::FlagExtendedHeader;

// Serves the three-byte sizes of v2.2 and the four-byte ones of v2.3; more than four bytes would
// not fit the result.
std::uint32_t BigEndian(const unsigned char *p, std::size_t n)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Unsynchronisation put a zero byte after every 0xFF; this takes them out again.
void Resync(std::vector<unsigned char> &b)
{
    // Works in place: out never passes i, so no unread byte is overwritten. FF 00 00 becomes FF
    // 00, as just one zero is dropped after an FF.
    std::size_t out = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[out++] = b[i];
        if (b[i] == 0xFF && i + 1 < b.size() && b[i + 1] == 0x00)
            ++i;
    }
    b.resize(out);
}

constexpr std::uint32_t Replacement = 0xFFFD;

// UTF-8 bytes taken as they are where valid; every invalid sequence becomes U+FFFD.
void AppendCheckedUtf8(std::string &out, std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the length; 0 stands for a byte that cannot begin a
        // character.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        // Keeps the first byte's share of the code point, to which each further byte adds six
        // bits: E2 82 AC runs through 2 and 130 to 8364, which is U+20AC.
        std::uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static constexpr std::array<std::uint32_t, 5> Least = {0, 0, 0x80, 0x800, 0x10000};
        // Least holds the smallest code point that needs each length: C0 80 decodes to 0, below
        // 0x80, and is refused.
        ok = ok && c >= Least[len] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            AppendUtf8(out, Replacement);
            // Moves on by one byte only, so that a good character after a broken one survives: C3
            // 41 gives U+FFFD and "A".
            ++i;
        }
    }
}

}  // namespace

// Splits the bytes at their terminators and converts each part. Encoding 1 is UTF-16 with a byte
// order mark, 2 is UTF-16 big-endian and 3 is UTF-8; any other value is read as ISO-8859-1, which
// is why ReadShown and DecodeText turn away values above 3 first.
std::vector<std::string> Id3v2::DecodeStrings(unsigned char encoding, const unsigned char *p, std::size_t n)
{
    std::vector<std::string> out;
    const bool wide = encoding == 1 || encoding == 2;
    std::size_t i = 0;
    while (i < n) {
        std::string s;
        if (!wide) {
            const void *nul = std::memchr(p + i, 0, n - i);
            const std::size_t end = nul ? static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - p) : n;
            if (encoding == 3) {
                AppendCheckedUtf8(s, std::string_view(reinterpret_cast<const char *>(p + i), end - i));
            } else {
                // An ISO-8859-1 byte equals its code point, so E9 becomes U+00E9.
                for (std::size_t k = i; k < end; ++k)
                    AppendUtf8(s, p[k]);
            }
            i = end + 1;
        } else {
            // Starts anew with each string, so every string of a list needs its own mark; one
            // without a mark is read as big-endian.
            bool little = false;
            if (encoding == 1 && i + 1 < n) {
                if (p[i] == 0xFF && p[i + 1] == 0xFE) {
                    little = true;
                    i += 2;
                } else if (p[i] == 0xFE && p[i + 1] == 0xFF) {
                    i += 2;
                }
            }
            std::uint32_t high = 0;  // a pending high surrogate
            for (; i < n; i += 2) {
                if (i + 1 >= n) {
                    i = n;  // an odd byte at the end is no character
                    break;
                }
                const std::uint32_t u = little ? (p[i] | (p[i + 1] << 8)) : ((p[i] << 8) | p[i + 1]);
                if (u == 0) {
                    i += 2;
                    break;
                }
                // The first half of a pair is held back until the next unit shows whether its
                // other half follows. A half left alone becomes U+FFFD.
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (high)
                        AppendUtf8(s, Replacement);
                    high = u;
                    continue;
                }
                if (u >= 0xDC00 && u <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                    AppendUtf8(s, high ? 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00) : Replacement);
                    high = 0;
                    continue;
                }
                if (high)
                    AppendUtf8(s, Replacement);
                high = 0;
                AppendUtf8(s, u);
            }
            if (high)
                AppendUtf8(s, Replacement);
        }
        out.push_back(std::move(s));
    }
    // A doubled terminator at the end leaves an empty last string, which is no value. Data of a
    // terminator alone thus gives an empty list, and ReadShown relies on that to see that a
    // comment has no description.
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// The length includes the terminator, so the next part begins at p plus the result; without a
// terminator it is all of n.
std::size_t Id3v2::TerminatedLength(unsigned char encoding, const unsigned char *p, std::size_t n)
{
    if (encoding == 1 || encoding == 2) {
        // Goes by whole units, since zeros of two neighbours can touch: in 41 00 00 00 the
        // terminator is the second pair, not the bytes 1 and 2.
        for (std::size_t i = 0; i + 1 < n; i += 2)
            if (p[i] == 0 && p[i + 1] == 0)
                return i + 2;
        return n;
    }
    const void *nul = std::memchr(p, 0, n);
    return nul ? static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - p) + 1 : n;
}

namespace {

using Id3v2::DecodeStrings;

std::string Join(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += separator;
        out += parts[k];
    }
    return out;
}

// Next ends the walk at an id with any other character, which is how the zero bytes of the padding
// are recognised.
bool IsFrameIdChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A genre number 0..255 as the whole of Text; -1 when Text is something else.
int GenreNumber(std::string_view text)
{
    // At most three digits, so n cannot overflow: "17" gives 17, while "256" and "17a" give -1.
    if (text.empty() || text.size() > 3)
        return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 255 ? n : -1;
}

// The refinements ID3v2.3 gives besides the numbers ("(RX)", v2.4 "RX" alone).
const char *Refinement(std::string_view text)
{
    return text == "RX" ? "Remix" : text == "CR" ? "Cover" : nullptr;
}

// A number past the end of the table is shown as digits, so 80 gives "80".
std::string GenreName(int number)
{
    return number >= 0 && static_cast<std::size_t>(number) < GenreNames.size() ? GenreNames[number]
                                                                               : std::to_string(number);
}

// The text that a frame feeds. Year and Date both end up in the Year member but are kept apart, so
// that ReadShown can prefer the date.
enum class TField {
    None,
    Title,
    Artist,
    Album,
    Year,
    Date,
    Comment,
    Genre,
    Track,
    AlbumArtist,
    Disc,
    Composer,
    Picture
};

// FieldOf compares Id over the length of the version's ids, three or four bytes.
struct TFrameId {
    const char *Id;
    TField Field;
};

// The frames shown; v2.2 names them with three letters, v2.3 and v2.4 with four.
constexpr std::array<TFrameId, 12> Frames22 = {{
    {"TT2", TField::Title},
    {"TP1", TField::Artist},
    {"TAL", TField::Album},
    {"TYE", TField::Year},
    {"COM", TField::Comment},
    {"TCO", TField::Genre},
    {"TRK", TField::Track},
    {"TP2", TField::AlbumArtist},
    {"TPA", TField::Disc},
    {"TCM", TField::Composer},
    {"PIC", TField::Picture},
    {"TDA", TField::None},
}};
// One table serves both versions, so TYER and TDRC are each accepted whichever of the two the tag
// states.
constexpr std::array<TFrameId, 12> Frames34 = {{
    {"TIT2", TField::Title},
    {"TPE1", TField::Artist},
    {"TALB", TField::Album},
    {"TYER", TField::Year},
    {"TDRC", TField::Date},
    {"COMM", TField::Comment},
    {"TCON", TField::Genre},
    {"TRCK", TField::Track},
    {"TPE2", TField::AlbumArtist},
    {"TPOS", TField::Disc},
    {"TCOM", TField::Composer},
    {"APIC", TField::Picture},
}};

// The year of a date ("2004-05-06"): its first four characters, never a part of one.
std::string YearPart(const std::string &text)
{
    return text.substr(0, Utf8PrefixBytes(text, 4));
}

// An id in neither table gives None, and ReadShown passes over such a frame without reading its
// body.
TField FieldOf(const Id3v2::TFrameAt &frame)
{
    if (frame.IdSize == 3) {
        for (const TFrameId &f : Frames22)
            if (std::memcmp(f.Id, frame.Id, 3) == 0)
                return f.Field;
    } else {
        for (const TFrameId &f : Frames34)
            if (std::memcmp(f.Id, frame.Id, 4) == 0)
                return f.Field;
    }
    return TField::None;
}

// The shown texts of the tag Walk opened.
void ReadShown(Id3v2::TFrameWalk &walk, TId3v2Texts &into)
{
    const std::string &separator = ValueSeparator();
    // These two remember that the preferred frame has come. A TDRC date therefore wins over TYER
    // whichever is first in the tag, and further dates are skipped.
    bool dated = false;
    bool commented = false;
    Id3v2::TFrameAt frame;
    std::vector<unsigned char> data;
    while (walk.Next(frame)) {
        const TField field = FieldOf(frame);
        if (field == TField::Picture) {
            into.HasCover = true;  // the header says enough
            continue;
        }
        // Tested before Body is called, so an oversized frame is never loaded.
        if (field == TField::None || frame.Size == 0 || frame.Size > Id3v2::MaxTextFrame)
            continue;
        if ((field == TField::Comment && commented) || (field == TField::Date && dated))
            continue;
        if (!walk.Body(frame, data) || data.empty())
            continue;
        // Set before the encoding is checked, so a frame with an unknown encoding still counts as
        // text. Album artist, disc and composer do not count.
        if (field != TField::AlbumArtist && field != TField::Disc && field != TField::Composer)
            into.HasText = true;
        const unsigned char encoding = data[0];
        if (encoding > 3)
            continue;
        const unsigned char *p = data.data() + 1;
        std::size_t n = data.size() - 1;
        switch (field) {
        // A repeated frame of the same kind replaces the text of the one before it.
        case TField::Title: into.Title = Join(DecodeStrings(encoding, p, n), separator); break;
        case TField::Artist: into.Artist = Join(DecodeStrings(encoding, p, n), separator); break;
        case TField::Album: into.Album = Join(DecodeStrings(encoding, p, n), separator); break;
        case TField::AlbumArtist: into.AlbumArtist = Join(DecodeStrings(encoding, p, n), separator); break;
        case TField::Disc: into.Disc = Join(DecodeStrings(encoding, p, n), separator); break;
        case TField::Composer: into.Composer = Join(DecodeStrings(encoding, p, n), separator); break;
        case TField::Year:
            if (!dated)
                into.Year = YearPart(Join(DecodeStrings(encoding, p, n), " "));
            break;
        case TField::Date:
            into.Year = YearPart(Join(DecodeStrings(encoding, p, n), " "));
            dated = true;
            break;
        // The values are joined with NUL again because GenreText splits its input there.
        case TField::Genre:
            into.Genre =
                Id3v2::GenreText(Join(DecodeStrings(encoding, p, n), std::string_view("\0", 1)), walk.Header().Major);
            break;
        case TField::Track: into.Track = Id3v2::TrackNumber(Join(DecodeStrings(encoding, p, n), " ")); break;
        case TField::Comment: {
            if (n < 3)
                break;
            // Language (3 bytes), a description, then the text.
            p += 3;
            n -= 3;
            // Covers the description with its terminator, so the text begins at p + d. After the
            // language, 00 "Hi" gives d = 1, no description and the text "Hi".
            const std::size_t d = Id3v2::TerminatedLength(encoding, p, n);
            const bool described = !DecodeStrings(encoding, p, d).empty();
            // A comment without a description is the comment; one with a description
            // (a player's own data) serves only until such a one comes.
            if (into.Comment.empty() || !described) {
                into.Comment = Join(DecodeStrings(encoding, p + d, n - d), " ");
                commented = !described;
            }
            break;
        }
        default: break;
        }
    }
}

}  // namespace

namespace Id3v2 {

// True means that a tag header was found, even when no frame can be read; ReadTag then still
// reports the version.
bool TFrameWalk::Open(TByteSource &Source)
{
    std::size_t avail = 0;
    const unsigned char *p = Source.At(0, HeaderSize, avail);
    if (avail < HeaderSize || !Id3v2Header::Parse(p, m_Header))
        return false;
    m_Source = &Source;
    const std::uint8_t version = m_Header.Major;
    const std::uint8_t flags = m_Header.Flags;
    // The frames end where the header says; a tag cut short by the file's end ends there.
    m_End = std::min<std::int64_t>(static_cast<std::int64_t>(HeaderSize) + m_Header.TagSize, Source.Size());
    m_Pos = static_cast<std::int64_t>(HeaderSize);
    if (version == 2 && (flags & FlagExtended)) {
        m_Pos = m_End;  // v2.2's compression was never defined: no frames to read
        return true;
    }
    // In v2.2 and v2.3 the unsynchronisation covers the whole tag, frame headers included:
    // the tag is read whole and taken back first. In v2.4 each frame says so itself.
    if (version <= 3 && (flags & FlagUnsync)) {
        // The subtraction can be negative when the source ends within the header's reach, hence
        // the lower bound of 0.
        const std::size_t length = static_cast<std::size_t>(std::max<std::int64_t>(m_End - m_Pos, 0));
        const unsigned char *q = Source.At(m_Pos, length, avail);
        m_Whole.assign(q, q + std::min(avail, length));
        Resync(m_Whole);
        // From here on the positions count within the cleaned copy, from the first byte after the
        // tag header, and so do Pos and BodyPos of the frames. The source is a view of m_Whole,
        // which must therefore stay unchanged during the walk.
        m_WholeSource = TId3v2Bytes(m_Whole.data(), m_Whole.size());
        m_Source = &m_WholeSource;
        m_Pos = 0;
        m_End = static_cast<std::int64_t>(m_Whole.size());
    }
    if (version >= 3 && (flags & FlagExtended)) {
        std::array<unsigned char, 4> ext{};
        // An extended header that the tag has no room for ends the tag.
        if (m_Pos + 4 > m_End || !Take(m_Pos, 4, ext.data())) {
            m_Pos = m_End;
            return true;
        }
        // v2.3 counts the bytes after its size field; v2.4 the whole extended header.
        const std::int64_t extSize = version == 3 ? static_cast<std::int64_t>(BigEndian(ext.data(), 4)) + 4
                                                  : static_cast<std::int64_t>(Id3v2Header::SyncSafe(ext.data()));
        // A v2.3 size field of 6 skips 10 bytes. A size that leads past m_End needs no test here,
        // since Next then finds no room for a header and returns false.
        m_Pos += extSize;
    }
    return true;
}

// Copies exactly count bytes or none, so callers hold no pointer into the source and never get a
// partial header or body.
bool TFrameWalk::Take(std::int64_t pos, std::size_t count, unsigned char *into)
{
    std::size_t avail = 0;
    const unsigned char *p = m_Source->At(pos, count, avail);
    if (avail < count)
        return false;
    std::memcpy(into, p, count);
    return true;
}

// Fills frame and moves m_Pos only once all checks have passed, so a false result leaves both as
// they were. m_Pos then jumps over the body, which makes reading a body optional.
bool TFrameWalk::Next(TFrameAt &frame)
{
    const std::uint8_t version = m_Header.Major;
    // In v2.2 a header is a three-byte id and a three-byte size; later versions have four bytes
    // for each and two flag bytes.
    const std::size_t headerSize = version == 2 ? 6 : 10;
    if (m_Pos + static_cast<std::int64_t>(headerSize) > m_End)
        return false;
    std::array<unsigned char, 10> h{};
    if (!Take(m_Pos, headerSize, h.data()))
        return false;
    const std::size_t idSize = version == 2 ? 3 : 4;
    if (!std::all_of(h.begin(), h.begin() + idSize, IsFrameIdChar))
        return false;  // padding, or the frames are damaged from here on
    std::uint32_t size;
    if (version == 2) {
        size = BigEndian(h.data() + 3, 3);
    } else if (version == 3) {
        size = BigEndian(h.data() + 4, 4);
    } else {
        // A v2.4 size uses seven bits of each byte: 00 00 02 01 means 2 * 128 + 1 = 257, while
        // v2.3 would read 513. A byte with its top bit set cannot belong to such a size, so the
        // walk ends.
        if (!Id3v2Header::IsSyncSafe(h.data() + 4))
            return false;
        size = Id3v2Header::SyncSafe(h.data() + 4);
    }
    // Computed in 64 bits, so that even the largest 32-bit size cannot wrap around in the
    // comparison with m_End.
    const std::int64_t body = m_Pos + static_cast<std::int64_t>(headerSize);
    if (body + static_cast<std::int64_t>(size) > m_End)
        return false;  // a size past the tag's end: nothing after it can be trusted
    std::memcpy(frame.Id, h.data(), idSize);
    frame.Id[idSize] = 0;
    frame.IdSize = idSize;
    frame.Flags = version == 2 ? 0 : static_cast<std::uint16_t>((h[8] << 8) | h[9]);
    frame.Pos = m_Pos;
    frame.BodyPos = body;
    frame.Size = size;
    m_Pos = body + size;
    return true;
}

// Counts the bytes between the frame header and the content and must agree with skip in BodyStart.
// In v2.4 the flags 0x41 give 1 + 4 = 5.
std::size_t TFrameWalk::Prefix(const TFrameAt &frame) const
{
    const unsigned flags = frame.Flags & 0xFF;
    if (m_Header.Major == 3)
        return (flags & 0x20) ? 1 : 0;
    if (m_Header.Major == 4)
        return ((flags & 0x40) ? 1 : 0) + ((flags & 0x01) ? 4 : 0);
    return 0;
}

bool TFrameWalk::Body(const TFrameAt &frame, std::vector<unsigned char> &data)
{
    // The content is never longer than frame.Size, so this count cuts nothing off.
    return BodyStart(frame, frame.Size, data);
}

// Gives the first count bytes of the content behind the prefix, or fewer when the frame is
// shorter. Use data only after a true result: after false it may still hold an earlier frame.
bool TFrameWalk::BodyStart(const TFrameAt &frame, std::size_t count, std::vector<unsigned char> &data)
{
    const std::uint8_t version = m_Header.Major;
    const unsigned flags = frame.Flags & 0xFF;
    std::size_t skip = 0;
    bool unsync = false;
    // The same flag bits mean different things in the two versions: 0x40 is encryption in v2.3 but
    // a group identifier in v2.4.
    if (version == 3) {
        if (flags & 0xC0)
            return false;  // compressed or encrypted
        if (flags & 0x20)
            skip = 1;  // group identifier
    } else if (version == 4) {
        if (flags & 0x0C)
            return false;  // compressed or encrypted
        if (flags & 0x40)
            skip += 1;  // group identifier
        if (flags & 0x01)
            skip += 4;  // data length indicator
        unsync = (flags & 0x02) != 0;
    }
    // Nothing is left behind the prefix, so the frame has no content. An empty frame ends here
    // too.
    if (skip >= frame.Size)
        return false;
    // An unsynchronised frame is read whole, because dropping its zeros shortens it and a part
    // might give fewer than count bytes. Otherwise the prefix and count bytes are enough.
    const std::size_t size = unsync ? frame.Size : std::min<std::size_t>(frame.Size, skip + count);
    data.resize(size);
    if (!Take(frame.BodyPos, size, data.data()))
        return false;
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(skip));
    if (unsync)
        Resync(data);
    // Needed after such a whole read, which can leave more than was asked for.
    if (data.size() > count)
        data.resize(count);
    return true;
}

bool ReadTag(TId3v2Source &Source, TId3v2Texts &Into)
{
    TFrameWalk walk;
    if (!walk.Open(Source))
        return false;
    // Filled apart and moved over at the end, so Into stays untouched when there is no tag and
    // keeps nothing of an earlier one when there is.
    TId3v2Texts texts;
    texts.Version = walk.Header().Major;
    ReadShown(walk, texts);
    Into = std::move(texts);
    return true;
}

std::string DecodeText(const unsigned char *Body, std::size_t Size, const char *Separator)
{
    // The size is tested first, since only a body that is not empty has an encoding byte.
    if (Size == 0 || Body[0] > 3)
        return {};
    return Join(DecodeStrings(Body[0], Body + 1, Size - 1), Separator);
}

std::string GenreText(const std::string &Tcon, std::uint8_t Version)
{
    // The values of the list (NUL between them in v2.4), each a name, a number or
    // "(number)" with perhaps a name after it; the same name twice is shown once.
    std::vector<std::string> genres;
    auto add = [&](std::string g) {
        if (!g.empty() && std::find(genres.begin(), genres.end(), g) == genres.end())
            genres.push_back(std::move(g));
    };
    std::string_view rest(Tcon);
    while (true) {
        const std::size_t cut = rest.find('\0');
        std::string_view value = rest.substr(0, cut);
        // "(13)", "(13)(17)", "(13)Pop": references, then perhaps a refinement.
        while (value.size() > 2 && value[0] == '(' && value[1] != '(') {
            const std::size_t close = value.find(')');
            if (close == std::string_view::npos)
                break;
            const std::string_view inner = value.substr(1, close - 1);
            const char *refinement = Refinement(inner);
            const int number = GenreNumber(inner);
            // Brackets around anything else, as in "(Live)", belong to the name and stay in value.
            if (number < 0 && !refinement)
                break;
            add(refinement ? refinement : GenreName(number));
            value.remove_prefix(close + 1);
        }
        // Handles what the references left over: "(4)Eurodisco" gives Disco and Eurodisco,
        // "(17)Rock" gives Rock once, and "(13)" leaves an empty value that add ignores.
        const int number = GenreNumber(value);
        // Before v2.4 a bare "RX" is no code and is shown as it stands.
        const char *refinement = Version >= 4 ? Refinement(value) : nullptr;
        add(refinement ? refinement : number >= 0 ? GenreName(number) : std::string(value));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return Join(genres, ValueSeparator());
}

std::uint32_t TrackNumber(const std::string &Trck)
{
    std::uint32_t n = 0;
    std::size_t i = 0;
    while (i < Trck.size() && Trck[i] == ' ')
        ++i;
    const std::size_t first = i;
    // Stops at the first character that is no digit, so "3/12" gives 3. The bound on n ends a long
    // number after nine significant digits, which still fit 32 bits: "1234567890" gives 123456789.
    for (; i < Trck.size() && Trck[i] >= '0' && Trck[i] <= '9' && n < 100000000; ++i)
        n = n * 10 + static_cast<std::uint32_t>(Trck[i] - '0');
    return i == first ? 0 : n;
}

}  // namespace Id3v2
