#include "model/Id3v2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "model/Id3v2Header.h"
#include "model/MPEGAudio.h"
#include "model/TextUtils.h"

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

enum class TField { None, Title, Artist, Album, Year, Date, Comment, Genre, Track };

struct TFrameId {
    const char *Id;
    TField Field;
};

// The frames shown; v2.2 names them with three letters, v2.3 and v2.4 with four.
constexpr std::array<TFrameId, 8> Frames22 = {{
    {"TT2", TField::Title}, {"TP1", TField::Artist}, {"TAL", TField::Album}, {"TYE", TField::Year},
    {"TDA", TField::None}, {"COM", TField::Comment}, {"TCO", TField::Genre}, {"TRK", TField::Track},
}};
constexpr std::array<TFrameId, 8> Frames34 = {{
    {"TIT2", TField::Title}, {"TPE1", TField::Artist}, {"TALB", TField::Album}, {"TYER", TField::Year},
    {"TDRC", TField::Date}, {"COMM", TField::Comment}, {"TCON", TField::Genre}, {"TRCK", TField::Track},
}};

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
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        std::uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static constexpr std::array<std::uint32_t, 5> Least = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && c >= Least[len] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            AppendUtf8(out, Replacement);
            ++i;
        }
    }
}

// The strings of a text field in Encoding (0 ISO-8859-1, 1 UTF-16 with BOM, 2 UTF-16BE,
// 3 UTF-8), each ending at its terminator or the end; a trailing empty one is dropped.
std::vector<std::string> DecodeStrings(unsigned char encoding, const unsigned char *p, std::size_t n)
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
                for (std::size_t k = i; k < end; ++k)
                    AppendUtf8(s, p[k]);
            }
            i = end + 1;
        } else {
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
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (high)
                        AppendUtf8(s, Replacement);
                    high = u;
                    continue;
                }
                if (u >= 0xDC00 && u <= 0xDFFF) {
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
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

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

// The length of the terminator-ended description at P in Encoding, terminator included.
std::size_t DescriptionLength(unsigned char encoding, const unsigned char *p, std::size_t n)
{
    if (encoding == 1 || encoding == 2) {
        for (std::size_t i = 0; i + 1 < n; i += 2)
            if (p[i] == 0 && p[i + 1] == 0)
                return i + 2;
        return n;
    }
    const void *nul = std::memchr(p, 0, n);
    return nul ? static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - p) + 1 : n;
}

bool IsFrameIdChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A genre number 0..255 as the whole of Text; -1 when Text is something else.
int GenreNumber(std::string_view text)
{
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

std::string GenreName(int number)
{
    return number >= 0 && static_cast<std::size_t>(number) < GenreNames.size() ? GenreNames[number]
                                                                             : std::to_string(number);
}

class TFrameReader {
public:
    TFrameReader(TId3v2Source &source, std::int64_t begin, std::int64_t end, std::uint8_t version, bool tagUnsync)
        : m_Source(source), m_Pos(begin), m_End(end), m_Version(version), m_TagUnsync(tagUnsync)
    {
    }

    void Run(TId3v2Texts &into)
    {
        const std::size_t headerSize = m_Version == 2 ? 6 : 10;
        bool dated = false;
        bool commented = false;
        while (m_Pos + static_cast<std::int64_t>(headerSize) <= m_End) {
            std::array<unsigned char, 10> h{};
            if (!Take(m_Pos, headerSize, h.data()))
                return;
            const std::size_t idSize = m_Version == 2 ? 3 : 4;
            if (!std::all_of(h.begin(), h.begin() + idSize, IsFrameIdChar))
                return;  // padding, or the frames are damaged from here on
            std::uint32_t size;
            if (m_Version == 2) {
                size = BigEndian(h.data() + 3, 3);
            } else if (m_Version == 3) {
                size = BigEndian(h.data() + 4, 4);
            } else {
                if (!Id3v2Header::IsSyncSafe(h.data() + 4))
                    return;
                size = Id3v2Header::SyncSafe(h.data() + 4);
            }
            const std::int64_t body = m_Pos + static_cast<std::int64_t>(headerSize);
            if (body + static_cast<std::int64_t>(size) > m_End)
                return;  // a size past the tag's end: nothing after it can be trusted
            m_Pos = body + size;
            const TField field = FieldOf(h.data(), idSize);
            if (field == TField::None || size == 0 || size > Id3v2::MaxTextFrame)
                continue;
            if ((field == TField::Comment && commented) || (field == TField::Date && dated))
                continue;
            std::vector<unsigned char> data;
            if (!Body(body, size, m_Version == 2 ? 0 : static_cast<unsigned>(h[9]), data) || data.empty())
                continue;
            into.HasText = true;
            const unsigned char encoding = data[0];
            if (encoding > 3)
                continue;
            const unsigned char *p = data.data() + 1;
            std::size_t n = data.size() - 1;
            switch (field) {
            case TField::Title: into.Title = Join(DecodeStrings(encoding, p, n), " "); break;
            case TField::Artist: into.Artist = Join(DecodeStrings(encoding, p, n), " "); break;
            case TField::Album: into.Album = Join(DecodeStrings(encoding, p, n), " "); break;
            case TField::Year:
                if (!dated)
                    into.Year = YearPart(Join(DecodeStrings(encoding, p, n), " "));
                break;
            case TField::Date:
                into.Year = YearPart(Join(DecodeStrings(encoding, p, n), " "));
                dated = true;
                break;
            case TField::Genre: into.Genre = Id3v2::GenreText(Join(DecodeStrings(encoding, p, n), std::string_view("\0", 1)), m_Version); break;
            case TField::Track:
                into.Track = Id3v2::TrackNumber(Join(DecodeStrings(encoding, p, n), " "));
                break;
            case TField::Comment: {
                if (n < 3)
                    break;
                // Language (3 bytes), a description, then the text.
                p += 3;
                n -= 3;
                const std::size_t d = DescriptionLength(encoding, p, n);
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

private:
    // The year of a date ("2004-05-06"): its first four characters, never a part of one.
    static std::string YearPart(const std::string &text) { return text.substr(0, Utf8PrefixBytes(text, 4)); }

    TField FieldOf(const unsigned char *id, std::size_t idSize) const
    {
        for (const TFrameId &f : m_Version == 2 ? Frames22 : Frames34)
            if (std::memcmp(f.Id, id, idSize) == 0)
                return f.Field;
        return TField::None;
    }

    bool Take(std::int64_t pos, std::size_t count, unsigned char *into)
    {
        std::size_t avail = 0;
        const unsigned char *p = m_Source.At(pos, count, avail);
        if (avail < count)
            return false;
        std::memcpy(into, p, count);
        return true;
    }

    // The frame's body with what its format flags put before it taken off; false for a
    // compressed or encrypted frame.
    bool Body(std::int64_t pos, std::uint32_t size, unsigned flags, std::vector<unsigned char> &data)
    {
        std::size_t skip = 0;
        bool unsync = false;
        if (m_Version == 3) {
            if (flags & 0xC0)
                return false;  // compressed or encrypted
            if (flags & 0x20)
                skip = 1;  // group identifier
        } else if (m_Version == 4) {
            if (flags & 0x0C)
                return false;  // compressed or encrypted
            if (flags & 0x40)
                skip += 1;  // group identifier
            if (flags & 0x01)
                skip += 4;  // data length indicator
            unsync = (flags & 0x02) != 0;
        }
        (void)m_TagUnsync;
        if (skip >= size)
            return false;
        data.resize(size);
        if (!Take(pos, size, data.data()))
            return false;
        data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(skip));
        if (unsync)
            Resync(data);
        return true;
    }

    TId3v2Source &m_Source;
    std::int64_t m_Pos;
    std::int64_t m_End;
    std::uint8_t m_Version;
    bool m_TagUnsync;
};

}  // namespace

namespace Id3v2 {

bool ReadTag(TId3v2Source &Source, TId3v2Texts &Into)
{
    Id3v2Header::THeader header;
    if (!Id3v2Header::StartsWithTag(Source, header))
        return false;
    const std::uint8_t version = header.Major;
    const std::uint8_t flags = header.Flags;
    // The frames end where the header says; a tag cut short by the file's end ends there.
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(HeaderSize) + header.TagSize, Source.Size());
    TId3v2Texts texts;
    texts.Version = version;
    if (version == 2 && (flags & FlagExtended)) {
        Into = std::move(texts);  // v2.2's compression was never defined: no frames to read
        return true;
    }

    // In v2.2 and v2.3 the unsynchronisation covers the whole tag, frame headers included:
    // the tag is read whole and taken back first. In v2.4 each frame says so itself.
    std::size_t avail = 0;
    std::vector<unsigned char> whole;
    TId3v2Bytes wholeSource(nullptr, 0);
    TId3v2Source *source = &Source;
    std::int64_t begin = static_cast<std::int64_t>(HeaderSize);
    std::int64_t stop = end;
    if (version <= 3 && (flags & FlagUnsync)) {
        whole.resize(static_cast<std::size_t>(std::max<std::int64_t>(end - begin, 0)));
        const unsigned char *q = Source.At(begin, whole.size(), avail);
        whole.assign(q, q + std::min(avail, whole.size()));
        Resync(whole);
        wholeSource = TId3v2Bytes(whole.data(), whole.size());
        source = &wholeSource;
        begin = 0;
        stop = static_cast<std::int64_t>(whole.size());
    }

    if (version >= 3 && (flags & FlagExtended)) {
        std::array<unsigned char, 4> ext{};
        // An extended header that the tag has no room for ends the tag.
        const unsigned char *e = begin + 4 <= stop ? source->At(begin, 4, avail) : nullptr;
        if (!e || avail < 4) {
            Into = std::move(texts);
            return true;
        }
        std::memcpy(ext.data(), e, 4);
        // v2.3 counts the bytes after its size field; v2.4 the whole extended header.
        const std::int64_t extSize = version == 3 ? static_cast<std::int64_t>(BigEndian(ext.data(), 4)) + 4
                                                  : static_cast<std::int64_t>(Id3v2Header::SyncSafe(ext.data()));
        begin += extSize;
    }

    TFrameReader reader(*source, begin, stop, version, (flags & FlagUnsync) != 0);
    reader.Run(texts);
    Into = std::move(texts);
    return true;
}

std::string DecodeText(const unsigned char *Body, std::size_t Size, const char *Separator)
{
    if (Size == 0 || Body[0] > 3)
        return {};
    return Join(DecodeStrings(Body[0], Body + 1, Size - 1), Separator);
}

std::string GenreText(const std::string &Tcon, std::uint8_t Version)
{
    (void)Version;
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
            const int number = GenreNumber(value.substr(1, close - 1));
            if (number < 0)
                break;
            add(GenreName(number));
            value.remove_prefix(close + 1);
        }
        const int number = GenreNumber(value);
        add(number >= 0 ? GenreName(number) : std::string(value));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return Join(genres, " ");
}

std::uint32_t TrackNumber(const std::string &Trck)
{
    std::uint32_t n = 0;
    std::size_t i = 0;
    while (i < Trck.size() && Trck[i] == ' ')
        ++i;
    const std::size_t first = i;
    for (; i < Trck.size() && Trck[i] >= '0' && Trck[i] <= '9' && n < 100000000; ++i)
        n = n * 10 + static_cast<std::uint32_t>(Trck[i] - '0');
    return i == first ? 0 : n;
}

}  // namespace Id3v2
