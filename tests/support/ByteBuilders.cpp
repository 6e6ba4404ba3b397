/*
 * Builds fixture bytes in memory and moves them to and from disk. The small appenders grow a
 * vector the caller owns, and the larger builders stack on them: Frames repeats AppendFrame, which
 * puts down a header word through AppendWord and then filler. The ID3v1 and ID3v2 builders return
 * finished blocks by value, ready to be joined with audio by Concat. The calls share no state, so
 * pieces can be made in whatever order suits the test.
 */
#include "tests/support/ByteBuilders.h"

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace kt {

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and it
    // holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // error is dropped.
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

std::string TempDir::File(const std::string &Name) const
{
    return m_Path + "/" + Name;
}

Bytes ReadBytes(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + Path);
    // Stream buffer iterators skip no whitespace, so blanks, line breaks and zero bytes arrive
    // unchanged.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string &Path, const Bytes &Data)
{
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(Data.data()), static_cast<std::streamsize>(Data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + Path);
}

std::string ReadText(const std::string &Path)
{
    Bytes b = ReadBytes(Path);
    return std::string(b.begin(), b.end());
}

void WriteText(const std::string &Path, const std::string &Text)
{
    WriteBytes(Path, Bytes(Text.begin(), Text.end()));
}

std::uint32_t HeaderWord(const HeaderFields &F)
{
    // Starts from the eleven sync bits. The masks keep an oversized field out of its neighbours'
    // bits, and the bits not set below stay zero. The default fields give 0xFFE00000, then
    // 0xFFF80000 with the version, 0xFFFA0000 with the layer, 0xFFFB0000 with the protection bit
    // and 0xFFFB9000 with bit rate index 9.
    std::uint32_t w = 0xFFE00000u;
    w |= (F.VersionBits & 3u) << 19;
    w |= (F.LayerBits & 3u) << 17;
    w |= (F.Protected ? 0u : 1u) << 16;
    w |= (F.BitRateIndex & 15u) << 12;
    w |= (F.SampleIndex & 3u) << 10;
    w |= (F.Padding ? 1u : 0u) << 9;
    w |= (F.Mode & 3u) << 6;
    w |= (F.Copyright ? 1u : 0u) << 3;
    w |= (F.Original ? 1u : 0u) << 2;
    return w;
}

void AppendWord(Bytes &Out, std::uint32_t W)
{
    // Big-endian, as the header stands in a stream; each cast keeps the low eight bits.
    Out.push_back(static_cast<unsigned char>(W >> 24));
    Out.push_back(static_cast<unsigned char>(W >> 16));
    Out.push_back(static_cast<unsigned char>(W >> 8));
    Out.push_back(static_cast<unsigned char>(W));
}

void AppendFrame(Bytes &Out, std::uint32_t W, std::size_t Length, unsigned char Fill)
{
    AppendWord(Out, W);
    // Length counts the four header bytes: 417 adds 413 bytes of Fill. A Length below 4 still
    // leaves a whole header, because the subtraction would otherwise wrap around.
    Out.insert(Out.end(), Length > 4 ? Length - 4 : 0, Fill);
}

Bytes TagBlock(const std::string &Title, const std::string &Artist, const std::string &Album, const std::string &Year,
               const std::string &Comment, unsigned char Track, unsigned char Genre)
{
    // The zeros are the padding of short fields; put cuts a long field at its cap so it cannot run
    // into the next one.
    Bytes b(128, 0);
    auto put = [&](std::size_t at, const std::string &s, std::size_t cap) {
        for (std::size_t i = 0; i < s.size() && i < cap; ++i)
            b[at + i] = static_cast<unsigned char>(s[i]);
    };
    put(0, "TAG", 3);
    put(3, Title, 30);
    put(33, Artist, 30);
    put(63, Album, 30);
    put(93, Year, 4);
    put(97, Comment, 30);
    // The track takes the comment's thirtieth byte (97 + 29 = 126). Readers recognise the v1.1
    // form by a zero at byte 125, which a comment of up to 28 bytes leaves there. Track 0 keeps
    // the comment's byte.
    if (Track)
        b[126] = Track;
    b[127] = Genre;
    return b;
}

Bytes Frames(std::uint32_t W, std::size_t Length, int Count, unsigned char Fill)
{
    Bytes b;
    for (int i = 0; i < Count; ++i)
        AppendFrame(b, W, Length, Fill);
    return b;
}

Bytes Concat(std::initializer_list<Bytes> Parts)
{
    Bytes out;
    for (const Bytes &p : Parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes BlankTagBlock(const std::string &Title, const std::string &Artist, const std::string &Album,
                    const std::string &Year, const std::string &Comment, unsigned char Genre)
{
    std::string s = "TAG";
    auto put = [&](const std::string &Field, std::size_t Size) {
        // Appending Size blanks and then cutting to Size handles short and long fields alike: "99"
        // with size 4 becomes "99" and two blanks. The sizes must add up to 128 with the marker
        // and the genre: 3 + 90 + 4 + 30 + 1.
        s += (Field + std::string(Size, ' ')).substr(0, Size);
    };
    put(Title, 30);
    put(Artist, 30);
    put(Album, 30);
    put(Year, 4);
    put(Comment, 30);
    s += static_cast<char>(Genre);
    return Bytes(s.begin(), s.end());
}

}  // namespace kt

namespace kt {

namespace {

// Seven bits a byte, highest first, so no size byte can look like a sync: 257 becomes 0, 0, 2, 1.
// Bits above the 28th are lost.
void AppendSyncSafe(Bytes &out, std::size_t n)
{
    out.push_back(static_cast<unsigned char>((n >> 21) & 0x7F));
    out.push_back(static_cast<unsigned char>((n >> 14) & 0x7F));
    out.push_back(static_cast<unsigned char>((n >> 7) & 0x7F));
    out.push_back(static_cast<unsigned char>(n & 0x7F));
}

}  // namespace

Bytes Id3v2Frame(int Version, const std::string &Id, const Bytes &Body, unsigned Flags)
{
    Bytes out(Id.begin(), Id.end());
    const std::size_t n = Body.size();
    // The v2.2 frame header has no flag bytes, so Flags is ignored here.
    if (Version == 2) {
        out.push_back(static_cast<unsigned char>(n >> 16));
        out.push_back(static_cast<unsigned char>(n >> 8));
        out.push_back(static_cast<unsigned char>(n));
    } else {
        // A 200-byte body shows the difference: plain 00 00 00 C8 for version 3, syncsafe 00 00 01
        // 48 otherwise.
        if (Version == 3) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<unsigned char>(n >> shift));
        } else {
            AppendSyncSafe(out, n);
        }
        out.push_back(static_cast<unsigned char>(Flags >> 8));
        out.push_back(static_cast<unsigned char>(Flags));
    }
    out.insert(out.end(), Body.begin(), Body.end());
    return out;
}

Bytes Id3v2TextBody(unsigned char Encoding, const std::string &Text)
{
    Bytes out{Encoding};
    out.insert(out.end(), Text.begin(), Text.end());
    return out;
}

Bytes Id3v2Tag(int Version, unsigned char Flags, const Bytes &Frames, std::size_t Padding, bool Footer)
{
    Bytes out{'I', 'D', '3', static_cast<unsigned char>(Version), 0, Flags};
    // The size leaves out the ten header bytes and the footer, as ID3v2 counts it.
    AppendSyncSafe(out, Frames.size() + Padding);
    out.insert(out.end(), Frames.begin(), Frames.end());
    out.insert(out.end(), Padding, 0);
    // Footer does not touch Flags; a caller that wants the footer announced in the header passes
    // that bit itself.
    if (Footer) {
        Bytes foot{'3', 'D', 'I', static_cast<unsigned char>(Version), 0, Flags};
        AppendSyncSafe(foot, Frames.size() + Padding);
        out.insert(out.end(), foot.begin(), foot.end());
    }
    return out;
}

Bytes Unsynchronise(const Bytes &Data)
{
    Bytes out;
    for (std::size_t i = 0; i < Data.size(); ++i) {
        out.push_back(Data[i]);
        // Looks ahead in Data, not in out, so inserted zeros are not examined again: FF E0 becomes
        // FF 00 E0, and FF 00 becomes FF 00 00. An FF at the very end gets a zero too, since what
        // follows it is unknown here.
        if (Data[i] == 0xFF && (i + 1 == Data.size() || Data[i + 1] == 0 || (Data[i + 1] & 0xE0) == 0xE0))
            out.push_back(0);
    }
    return out;
}

Bytes PictureBytes(std::size_t Size, bool JpegStart)
{
    Bytes picture(Size);
    // The pattern depends on the index alone, so equal sizes give equal bytes and a test can
    // rebuild the picture to compare. Index 1 gives 0xBB.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    const unsigned char jfif[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    // The copy is bounded by the picture's size, so a picture shorter than the signature gets just
    // its beginning.
    if (JpegStart)
        std::copy(jfif, jfif + std::min(sizeof jfif, picture.size()), picture.begin());
    return picture;
}

}  // namespace kt
