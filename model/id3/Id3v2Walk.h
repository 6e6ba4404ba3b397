#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/id3/Id3v2.h"
#include "model/id3/Id3v2Header.h"

// The frames of an ID3v2 tag walked one after another: the one parser of frame headers,
// which the list's reader (the few texts it shows) and the full frame list share.
namespace Id3v2 {

// One frame header as the walk found it.
struct TFrameAt {
    char Id[5] = {};
    std::size_t IdSize = 0;   // 3 in v2.2, else 4
    std::uint16_t Flags = 0;  // the two flag bytes (v2.3, v2.4)
    std::int64_t Pos = 0;     // of the header, in Source()
    std::int64_t BodyPos = 0;
    std::uint32_t Size = 0;  // of the body as stored
    std::size_t HeaderSize() const { return IdSize == 3 ? 6 : 10; }
};

class TFrameWalk {
public:
    TFrameWalk() = default;
    TFrameWalk(const TFrameWalk &) = delete;
    TFrameWalk &operator=(const TFrameWalk &) = delete;

    // Reads the header of the tag at the start of Source; false when it is no tag this
    // reader knows. Where v2.2/v2.3's unsynchronisation covers the whole tag, the tag is
    // read whole and taken back: the frames are then walked in those bytes.
    bool Open(TByteSource &Source);
    const Id3v2Header::THeader &Header() const { return m_Header; }
    // False when the tag holds no frames this reader can walk (v2.2's compression, an
    // extended header the tag has no room for).
    bool HasFrames() const { return m_Pos < m_End; }
    // The next frame; false at the padding, the end, or where the frames are damaged.
    bool Next(TFrameAt &Frame);
    // Frame's body with what its format flags put before it taken off and its own
    // unsynchronisation (v2.4) taken back; false for a compressed or encrypted frame.
    bool Body(const TFrameAt &Frame, std::vector<unsigned char> &Data);
    // At most Count bytes of the body's start (all of it with unsynchronisation), as Body.
    bool BodyStart(const TFrameAt &Frame, std::size_t Count, std::vector<unsigned char> &Data);
    // The bytes Frame's format flags put before its body (group, data length indicator).
    std::size_t Prefix(const TFrameAt &Frame) const;
    // True when Frame itself is unsynchronised (v2.4).
    bool Unsynchronised(const TFrameAt &Frame) const { return m_Header.Major == 4 && (Frame.Flags & 0x02); }
    // The bytes the frames are in: the file's, or the taken-back copy.
    TByteSource &Source() { return *m_Source; }

private:
    bool Take(std::int64_t Pos, std::size_t Count, unsigned char *Into);

    Id3v2Header::THeader m_Header;
    TByteSource *m_Source = nullptr;
    std::vector<unsigned char> m_Whole;
    TId3v2Bytes m_WholeSource{nullptr, 0};
    std::int64_t m_Pos = 0;
    std::int64_t m_End = 0;
};

// The strings of a text field in Encoding (0 ISO-8859-1, 1 UTF-16 with BOM, 2 UTF-16BE,
// 3 UTF-8), each ending at its terminator or the end; a trailing empty one is dropped.
std::vector<std::string> DecodeStrings(unsigned char Encoding, const unsigned char *P, std::size_t N);
// The length of the terminator-ended string at P in Encoding, terminator included.
std::size_t TerminatedLength(unsigned char Encoding, const unsigned char *P, std::size_t N);

}  // namespace Id3v2
