#include "model/id3/Id3v2TextEdit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/File.h"

namespace Id3v2TextEdit {

namespace {

// The bytes read at a time while the frame headers are walked.
constexpr std::int64_t Chunk = 4096;
// A frame the edit sets is a line of text: one longer is left to TagLib.
constexpr std::int64_t MaxSetFrame = 64 * 1024;

// A window over the old tag, read a chunk at a time where the walk needs it.
class TWindow {
public:
    // Start: bytes from the tag's start, read already.
    TWindow(const TFile &File, std::int64_t Length, std::string_view Start)
        : m_File(File), m_Length(Length),
          m_Bytes(Start.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(Length, Start.size()))))
    {
    }
    // Count bytes at At, or nullptr when they cannot be read.
    const unsigned char *At(std::int64_t At, std::int64_t Count)
    {
        if (At < 0 || Count < 0 || At + Count > m_Length)
            return nullptr;
        if (At < m_At || At + Count > m_At + static_cast<std::int64_t>(m_Bytes.size())) {
            const std::int64_t want = std::min(m_Length - At, std::max(Count, Chunk));
            m_Bytes.resize(static_cast<std::size_t>(want));
            std::size_t got = 0;
            if (m_File.ReadAt(m_Bytes.data(), m_Bytes.size(), At, got) != 0 || got != m_Bytes.size()) {
                m_Bytes.clear();
                return nullptr;
            }
            m_At = At;
        }
        return reinterpret_cast<const unsigned char *>(m_Bytes.data()) + (At - m_At);
    }

private:
    const TFile &m_File;
    std::int64_t m_Length;
    std::int64_t m_At = 0;
    std::string m_Bytes;
};

struct TOldFrame {
    std::int64_t Offset = 0;
    std::int64_t Length = 0;
    std::array<char, 4> Id{};
    int Field = -1;     // the field of the edit it holds, else -1
    std::string Bytes;  // the whole frame, of a field the edit sets
};

// The fields the edit may set, in the order the tag's edit applies them.
enum TField { Title, Artist, Album, Track, FieldCount };
constexpr const char *FieldIds[FieldCount] = {"TIT2", "TPE1", "TALB", "TRCK"};

std::uint32_t BigEndian(const unsigned char *B)
{
    return static_cast<std::uint32_t>(B[0]) << 24 | static_cast<std::uint32_t>(B[1]) << 16 |
           static_cast<std::uint32_t>(B[2]) << 8 | B[3];
}

// Four capitals or digits, as a frame's ID is.
bool IsFrameId(const unsigned char *B)
{
    return std::all_of(B, B + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool IdIs(const std::array<char, 4> &Id, const char *Name)
{
    return std::memcmp(Id.data(), Name, 4) == 0;
}

// Text as UTF-16 code units; false when it is no UTF-8 (a form TagLib would read as no
// text) or holds a NUL (which a text frame takes as the end of a value).
bool Utf16Of(std::string_view Text, std::u16string &Units)
{
    Units.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(Text.data());
    const std::size_t n = Text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::uint32_t cp = 0;
        std::size_t more = 0;
        if (c == 0)
            return false;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            more = 3;
        } else {
            return false;
        }
        if (more > 0 && i + more >= n)
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and what lies past Unicode are no UTF-8.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            Units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            Units.push_back(static_cast<char16_t>(cp));
        }
        i += more + 1;
    }
    return true;
}

// The text frame Id holding Text as TagLib renders it for a frame of Encoding in a tag of
// version Major: UTF-8 and UTF-16BE become UTF-16 before v2.4, and a Latin-1 frame takes
// what the version has for all of Unicode when the text needs it. False for a text that is
// no UTF-8.
bool BuildText(const char *Id, std::string_view Text, unsigned Encoding, unsigned Major, std::string &Frame)
{
    std::u16string units;
    if (!Utf16Of(Text, units))
        return false;
    if ((Encoding == 2 || Encoding == 3) && Major != 4)
        Encoding = 1;
    if (Encoding == 0 && std::any_of(units.begin(), units.end(), [](char16_t u) { return u >= 256; }))
        Encoding = Major == 4 ? 3 : 1;
    std::string body(1, static_cast<char>(Encoding));
    switch (Encoding) {
    case 0:
        for (const char16_t u : units)
            body += static_cast<char>(u);
        break;
    case 1:
        body += "\xFF\xFE";
        for (const char16_t u : units) {
            body += static_cast<char>(u & 0xFF);
            body += static_cast<char>(u >> 8);
        }
        break;
    case 2:
        for (const char16_t u : units) {
            body += static_cast<char>(u >> 8);
            body += static_cast<char>(u & 0xFF);
        }
        break;
    default: body.append(Text); break;
    }
    const auto size = static_cast<std::uint32_t>(body.size());
    if (size >= (1u << 28))
        return false;
    Frame.assign(Id, 4);
    for (int i = 3; i >= 0; --i)
        Frame += static_cast<char>(Major == 4 ? (size >> (7 * i)) & 0x7F : (size >> (8 * i)) & 0xFF);
    Frame.append(2, '\0');
    Frame += body;
    return true;
}

// The value of a field the edit sets, or none.
const std::optional<std::string> *TextOf(const TId3v2Change &Change, int Field)
{
    switch (Field) {
    case Title: return &Change.Title;
    case Artist: return &Change.Artist;
    case Album: return &Change.Album;
    default: return nullptr;
    }
}

// TRCK's text after its number ("12" of "3/12"), read from its old frame: false where
// that takes more of TagLib's reading than plain ASCII in one value (Latin-1, UTF-8, or
// UTF-16 with its byte order mark or big-endian).
bool TotalOf(const std::string &Frame, std::string &After)
{
    After.clear();
    if (Frame.size() < 11)
        return false;
    const auto encoding = static_cast<unsigned char>(Frame[10]);
    std::string_view body(Frame);
    body.remove_prefix(11);
    std::string text;
    if (encoding == 0 || encoding == 3) {
        while (!body.empty() && body.back() == '\0')
            body.remove_suffix(1);
        text = body;
    } else if (encoding == 1 || encoding == 2) {
        if (body.size() % 2)
            return false;
        bool big = encoding == 2;
        if (encoding == 1) {
            if (body.size() < 2 || (body.substr(0, 2) != "\xFF\xFE" && body.substr(0, 2) != "\xFE\xFF"))
                return false;
            big = body[0] == '\xFE';
            body.remove_prefix(2);
        }
        while (body.size() >= 2 && body[body.size() - 1] == '\0' && body[body.size() - 2] == '\0')
            body.remove_suffix(2);
        for (std::size_t i = 0; i < body.size(); i += 2) {
            if (body[big ? i : i + 1] != '\0')
                return false;
            text += body[big ? i + 1 : i];
        }
    } else {
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return false;
    if (const std::size_t slash = text.find('/'); slash != std::string::npos)
        After = text.substr(slash + 1);
    return true;
}

}  // namespace

bool Plan(const TFile &File, const Id3v2Header::THeader &Header, std::int64_t OldLength, const TId3v2Change &Change,
          TPlan &Plan, std::string_view Start)
{
    if (Change.Year || Change.Comment || Change.Genre || !Change.Frames.empty())
        return false;
    if ((Header.Major != 3 && Header.Major != 4) || Header.Flags != 0 ||
        OldLength != static_cast<std::int64_t>(Id3v2Header::Size) + static_cast<std::int64_t>(Header.TagSize))
        return false;
    const unsigned major = Header.Major;
    const bool sets[FieldCount] = {Change.Title.has_value(), Change.Artist.has_value(), Change.Album.has_value(),
                                   Change.Track.has_value()};

    // The frames, walked as the writer's own walk and TagLib read them: each header's ID of
    // capitals and digits, its size within the tag, up to the padding.
    TWindow window(File, OldLength, Start);
    const unsigned char *start = window.At(0, static_cast<std::int64_t>(Id3v2Header::Size));
    if (!start)
        return false;
    // The revision byte, which the new tag does not keep.
    const bool revised = start[4] != 0;
    std::vector<TOldFrame> frames;
    std::int64_t at = static_cast<std::int64_t>(Id3v2Header::Size);
    constexpr std::int64_t head = 10;
    while (at + head <= OldLength) {
        // A copy: the window may move on before the header is done with.
        unsigned char h[head];
        if (const unsigned char *bytes = window.At(at, head))
            std::memcpy(h, bytes, head);
        else
            return false;
        // The frames end at the padding; anything else there (a damaged or foreign frame)
        // is TagLib's to read or pass over.
        if (!IsFrameId(h)) {
            if (h[0] != 0)
                return false;
            break;
        }
        std::uint32_t size = 0;
        if (major == 3) {
            size = BigEndian(h + 4);
        } else {
            // A v2.4 size that is no syncsafe number is TagLib's to guess at.
            if (!Id3v2Header::IsSyncSafe(h + 4))
                return false;
            size = Id3v2Header::SyncSafe(h + 4);
        }
        if (size > static_cast<std::uint64_t>(OldLength - at - head))
            return false;
        // TagLib reads a v2.4 size as a plain number where no frame follows the syncsafe
        // one and one follows the plain one (as some writers have it): its guess, not ours.
        if (major == 4 && size > 127) {
            const unsigned char *next = window.At(at + head + size, 4);
            if (!next || !IsFrameId(next)) {
                const std::int64_t plain = at + head + static_cast<std::int64_t>(BigEndian(h + 4));
                const unsigned char *other = window.At(plain, 4);
                if (other && IsFrameId(other))
                    return false;
            }
        }
        TOldFrame frame;
        frame.Offset = at;
        frame.Length = head + static_cast<std::int64_t>(size);
        std::memcpy(frame.Id.data(), h, 4);
        const std::uint16_t flags = static_cast<std::uint16_t>(h[8] << 8 | h[9]);
        // An empty frame ends TagLib's reading of the tag; a data length indicator with no
        // room for itself too.
        if (size == 0 || (major == 4 && (flags & 0x0001) && size <= 4))
            return false;
        // Frames TagLib converts from or to another version's in a v2.3 tag (a date into
        // TYER, TDAT and TIME) or drops while reading on: their bytes are TagLib's to tell.
        if (major == 3) {
            for (const char *id : {"TDRC", "TDOR", "TIPL", "TMCL", "EQUA", "RVAD", "TIME", "TRDA", "TSIZ", "TDAT"})
                if (IdIs(frame.Id, id))
                    return false;
            if (IdIs(frame.Id, "TYER") && size > 6)
                return false;
        } else if (IdIs(frame.Id, "TRDC")) {
            return false;
        }
        for (int f = 0; f < FieldCount; ++f)
            if (sets[f] && IdIs(frame.Id, FieldIds[f]))
                frame.Field = f;
        if (frame.Field >= 0) {
            // A frame the edit sets is written anew: one TagLib holds compressed, encrypted,
            // grouped or to be dropped once altered is TagLib's.
            if (flags != 0 || frame.Length > MaxSetFrame)
                return false;
            const unsigned char *bytes = window.At(at, frame.Length);
            if (!bytes)
                return false;
            frame.Bytes.assign(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(frame.Length));
        }
        frames.push_back(std::move(frame));
        at += frames.back().Length;
    }
    const std::int64_t framesEnd = at;

    // The frames built, in the order TagLib's frame list has them: a field whose frame the
    // tag had takes its first frame's place, a new one (TRCK always) comes last.
    struct TNew {
        int Field;
        std::string Bytes;
        std::size_t Order;
        bool Kept = false;
        bool Placed = false;
    };
    std::vector<TNew> built;
    for (int f = 0; f < FieldCount; ++f) {
        if (!sets[f])
            continue;
        const TOldFrame *first = nullptr;
        std::size_t index = 0;
        for (std::size_t o = 0; o < frames.size() && !first; ++o)
            if (frames[o].Field == f) {
                first = &frames[o];
                index = o;
            }
        TNew frame{f, {}, frames.size() + static_cast<std::size_t>(f)};
        if (f == Track) {
            if (*Change.Track == 0)
                continue;
            std::string after;
            if (Change.TrackTotal)
                after = *Change.TrackTotal ? std::to_string(*Change.TrackTotal) : "";
            else if (first && !TotalOf(first->Bytes, after))
                return false;
            if (!BuildText("TRCK", std::to_string(*Change.Track) + (after.empty() ? "" : "/" + after), 0, major,
                           frame.Bytes))
                return false;
        } else {
            const std::string &text = **TextOf(Change, f);
            if (text.empty())
                continue;
            unsigned encoding = 0;
            if (first) {
                // TagLib reads no encoding from a frame without a text after it: Latin-1.
                encoding = first->Length > 11 ? static_cast<unsigned char>(first->Bytes[10]) : 0;
                // An encoding byte that names none gets one that holds any text.
                if (encoding > 3)
                    encoding = major == 4 ? 3 : 1;
                frame.Order = index;
            }
            if (!BuildText(FieldIds[f], text, encoding, major, frame.Bytes))
                return false;
        }
        built.push_back(std::move(frame));
    }
    std::sort(built.begin(), built.end(), [](const TNew &A, const TNew &B) { return A.Order < B.Order; });

    // A frame built as an old one of its field was, byte for byte, is that frame kept.
    std::vector<int> keptAs(frames.size(), -1);
    for (std::size_t n = 0; n < built.size(); ++n)
        for (std::size_t o = 0; o < frames.size() && !built[n].Kept; ++o)
            if (frames[o].Field == built[n].Field && keptAs[o] < 0 && frames[o].Bytes == built[n].Bytes) {
                keptAs[o] = static_cast<int>(n);
                built[n].Kept = true;
            }

    Plan.Items.clear();
    Plan.Built.clear();
    std::int64_t cursor = static_cast<std::int64_t>(Id3v2Header::Size);
    auto put = [&](std::size_t n) {
        built[n].Placed = true;
        Plan.Items.push_back(
            {-1, cursor, static_cast<std::int64_t>(built[n].Bytes.size()), static_cast<int>(Plan.Built.size())});
        Plan.Built.push_back(std::move(built[n].Bytes));
        cursor += Plan.Items.back().Length;
    };
    for (std::size_t o = 0; o < frames.size(); ++o) {
        const TOldFrame &old = frames[o];
        if (old.Field < 0 || keptAs[o] >= 0) {
            if (keptAs[o] >= 0)
                built[static_cast<std::size_t>(keptAs[o])].Placed = true;
            Plan.Items.push_back({old.Offset, cursor, old.Length, -1});
            cursor += old.Length;
            continue;
        }
        for (std::size_t n = 0; n < built.size(); ++n)
            if (!built[n].Kept && !built[n].Placed && built[n].Field == old.Field &&
                static_cast<std::int64_t>(built[n].Bytes.size()) == old.Length) {
                put(n);
                break;
            }
    }
    for (std::size_t n = 0; n < built.size(); ++n)
        if (!built[n].Placed)
            put(n);
    if (cursor > OldLength)
        return false;
    Plan.Content = cursor;

    Plan.Header.assign("ID3", 3);
    Plan.Header += static_cast<char>(major);
    Plan.Header.append(2, '\0');
    for (int i = 3; i >= 0; --i)
        Plan.Header += static_cast<char>((Header.TagSize >> (7 * i)) & 0x7F);

    // What may differ: from the first frame that is not where it was (the header's revision
    // byte, which the tag loses, before it), to the end of the new frames or of what the old
    // tag held past them.
    Plan.First = Plan.Content;
    for (const TItem &item : Plan.Items)
        if (item.Built >= 0 || item.OldOffset != item.NewOffset) {
            Plan.First = item.NewOffset;
            break;
        }
    if (revised)
        Plan.First = 4;
    std::int64_t oldEnd = framesEnd;
    for (std::int64_t from = framesEnd; from < OldLength;) {
        const std::int64_t count = std::min(Chunk, OldLength - from);
        const unsigned char *bytes = window.At(from, count);
        if (!bytes)
            return false;
        for (std::int64_t i = count; i > 0; --i)
            if (bytes[i - 1] != 0) {
                oldEnd = from + i;
                break;
            }
        from += count;
    }
    Plan.End = std::max(Plan.Content, oldEnd);
    return true;
}

bool Fill(const TFile &File, const TPlan &Plan, std::string &Tag)
{
    const auto first = static_cast<std::size_t>(Plan.First);
    if (Plan.First < static_cast<std::int64_t>(Id3v2Header::Size))
        std::memcpy(Tag.data() + first, Plan.Header.data() + first, Id3v2Header::Size - first);
    for (std::size_t i = 0; i < Plan.Items.size(); ++i) {
        const TItem &item = Plan.Items[i];
        if (item.NewOffset < Plan.First)
            continue;
        char *into = Tag.data() + item.NewOffset;
        auto length = static_cast<std::size_t>(item.Length);
        if (item.Built >= 0) {
            std::memcpy(into, Plan.Built[static_cast<std::size_t>(item.Built)].data(), length);
            continue;
        }
        // Kept frames that follow one another in both tags are one run.
        while (i + 1 < Plan.Items.size() && Plan.Items[i + 1].Built < 0 &&
               Plan.Items[i + 1].OldOffset == item.OldOffset + static_cast<std::int64_t>(length))
            length += static_cast<std::size_t>(Plan.Items[++i].Length);
        std::size_t got = 0;
        if (File.ReadAt(into, length, item.OldOffset, got) != 0 || got != length)
            return false;
    }
    if (Plan.End > Plan.Content)
        std::memset(Tag.data() + Plan.Content, 0, static_cast<std::size_t>(Plan.End - Plan.Content));
    return true;
}

}  // namespace Id3v2TextEdit
