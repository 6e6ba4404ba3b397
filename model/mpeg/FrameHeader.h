#pragma once

#include <cstddef>
#include <cstdint>

// The MPEG audio frame header: four bytes read big-endian, the eleven sync bits first
// (MPEG-1, MPEG-2 at the lower sampling rates, and MPEG 2.5). Every reader of a header
// goes through these names.
struct TFrameHeader {
    std::int32_t SampleRate = 0;  // Hz
    std::int32_t BitRate = 0;     // kbit/s
    std::uint16_t FrameLength = 0;
    std::uint8_t Version = 0;  // 0 none, 1 MPEG-1, 2 MPEG-2, 3 MPEG 2.5
    std::uint8_t Layer = 0;    // 0 none, else 1, 2 or 3
    std::uint8_t Mode = 0;     // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    std::uint8_t Copyright = 0;
    std::uint8_t Original = 0;
    std::uint8_t ErrorProt = 0;  // 1 when the frames carry a CRC
    std::uint8_t Padding = 0;
};

namespace FrameHeader {

constexpr std::size_t Size = 4;
// A VBRI header sits at a fixed place after the frame header, whatever the mode.
constexpr std::size_t VbriOffset = 36;

// The four bytes at Bytes as one big-endian word.
std::uint32_t Word(const unsigned char *Bytes);
// True when Bytes start with the frame sync: 0xFF and the top three bits of the next byte.
bool HasSync(const unsigned char *Bytes);

// Fills Header from W, field by field; every field is cleared first. True when the
// header has a version, a layer, a bit rate and a sampling rate (free format has none).
bool Decode(std::uint32_t W, TFrameHeader &Header);

// Samples one frame carries: 384 for layer I, 1152 for layer II and MPEG-1 layer III,
// 576 for layer III of MPEG-2 and 2.5.
std::uint32_t SamplesPerFrame(std::uint8_t Version, std::uint8_t Layer);
// Byte offset of a Xing or "Info" header in its frame: right after the side information,
// whose size depends on the version and on whether the frame is single channel.
std::size_t XingOffset(std::uint8_t Version, std::uint8_t Mode);

}  // namespace FrameHeader

// The frame length in bytes of a header with these fields; 0 without a layer or a rate.
std::uint16_t CalcFrameLength(std::uint8_t Version, std::uint8_t Layer, std::int32_t BitRate, std::int32_t SampleRate,
                              std::uint8_t Padding);
