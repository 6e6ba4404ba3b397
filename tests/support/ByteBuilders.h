#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The bytes that test and benchmark fixtures are built from: temporary folders, file
// contents, frame headers and frames, ID3v1 blocks. Written out here on purpose, apart
// from the model's own coding, so that a fixture does not share a fault with the code
// it tests.
namespace kt {

using Bytes = std::vector<unsigned char>;

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return m_Path; }
    // Path() + "/" + Name.
    std::string File(const std::string &Name) const;

private:
    std::string m_Path;
};

Bytes ReadBytes(const std::string &Path);
void WriteBytes(const std::string &Path, const Bytes &Data);
std::string ReadText(const std::string &Path);
void WriteText(const std::string &Path, const std::string &Text);

// A frame header word from its fields; VersionBits and LayerBits are the raw two-bit
// values (version 3 = MPEG-1, layer 1 = layer III), as are the indexes.
struct HeaderFields {
    unsigned VersionBits = 3;
    unsigned LayerBits = 1;
    bool Protected = false;     // protection bit 0: a CRC follows
    unsigned BitRateIndex = 9;  // 128 kbit/s for MPEG-1 layer III
    unsigned SampleIndex = 0;   // 44100 Hz for MPEG-1
    bool Padding = false;
    unsigned Mode = 0;
    bool Copyright = false;
    bool Original = false;
};
std::uint32_t HeaderWord(const HeaderFields &F);
void AppendWord(Bytes &Out, std::uint32_t W);
// A frame of Length bytes starting with header W, the rest filled with Fill.
void AppendFrame(Bytes &Out, std::uint32_t W, std::size_t Length, unsigned char Fill = 0);
// A 128-byte ID3v1.1 block from raw Windows-1252 field bytes.
Bytes TagBlock(const std::string &Title, const std::string &Artist, const std::string &Album, const std::string &Year,
               const std::string &Comment, unsigned char Track, unsigned char Genre);

// Count frames of Length bytes with header W, each filled after its header with Fill.
Bytes Frames(std::uint32_t W, std::size_t Length, int Count, unsigned char Fill = 0);

// The parts one after the other.
Bytes Concat(std::initializer_list<Bytes> Parts);

// The ID3v1.0 block with blank-padded fields, as the tag object writes it, from raw
// Windows-1252 field bytes; a field longer than its room is cut.
Bytes BlankTagBlock(const std::string &Title, const std::string &Artist, const std::string &Album,
                    const std::string &Year, const std::string &Comment, unsigned char Genre);

}  // namespace kt

namespace kt {

// An ID3v2 frame of major version Version (2: three-letter id and 3-byte size; 3: 4-byte
// size; 4: syncsafe size) with format flags Flags (v2.3 and v2.4) and Body as it stands.
Bytes Id3v2Frame(int Version, const std::string &Id, const Bytes &Body, unsigned Flags = 0);
// A text frame body: encoding byte, then Text as given (already in that encoding).
Bytes Id3v2TextBody(unsigned char Encoding, const std::string &Text);
// An ID3v2 tag: header (flags as given, syncsafe size of Frames plus Padding), Frames,
// Padding zero bytes, and with Footer the v2.4 footer.
Bytes Id3v2Tag(int Version, unsigned char Flags, const Bytes &Frames, std::size_t Padding = 0, bool Footer = false);
// Every 0xFF followed by a zero byte or a byte with its top three bits set gets a zero
// byte after it: the unsynchronisation of ID3v2.
Bytes Unsynchronise(const Bytes &Data);
// Size bytes of a picture's stand-in, a pattern no compressor shrinks; with JpegStart it
// begins as a JPEG does (JFIF), by which taggers tell the picture's type.
Bytes PictureBytes(std::size_t Size, bool JpegStart = false);

}  // namespace kt
