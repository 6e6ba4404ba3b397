/*
 * Turns the four bytes of an MPEG audio frame header into its fields, and works out the frame's
 * length in bytes and its sample count. Word packs the bytes for Decode, which takes the rates
 * from the tables and has CalcFrameLength find the distance to the next frame. HasSync tests raw
 * bytes, so a scan can pass over a position without decoding it. Nothing here keeps state between
 * calls.
 */
#include "model/mpeg/FrameHeader.h"

#include <array>

namespace {

// Sampling frequencies by version (1, 2, 3) and index; index 3 is reserved.
constexpr std::array<std::array<std::int32_t, 4>, 4> SampleRates = {{
    {0, 0, 0, 0},
    {44100, 48000, 32000, 0},  // MPEG-1
    {22050, 24000, 16000, 0},  // MPEG-2
    {11025, 12000, 8000, 0},   // MPEG 2.5
}};

// Bit rates in kbit/s by index; index 0 is free format and 15 forbidden, both 0 here.
constexpr std::array<std::array<std::int32_t, 16>, 3> BitRatesV1 = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
}};
constexpr std::array<std::array<std::int32_t, 16>, 3> BitRatesV2 = {{
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // MPEG-2/2.5 layer II
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // MPEG-2/2.5 layer III
}};

}  // namespace

namespace FrameHeader {

std::uint32_t Word(const unsigned char *Bytes)
{
    return (std::uint32_t(Bytes[0]) << 24) | (std::uint32_t(Bytes[1]) << 16) | (std::uint32_t(Bytes[2]) << 8) |
           Bytes[3];
}

bool HasSync(const unsigned char *Bytes)
{
    return Bytes[0] == 0xFF && (Bytes[1] & 0xE0) == 0xE0;
}

bool Decode(std::uint32_t W, TFrameHeader &Header)
{
    Header = TFrameHeader{};
    if ((W & 0xFFE00000u) != 0xFFE00000u)
        return false;
    // Version ID, bits 20-19: 00 MPEG 2.5, 01 reserved, 10 MPEG-2, 11 MPEG-1.
    static constexpr std::array<std::uint8_t, 4> Versions = {3, 0, 2, 1};
    Header.Version = Versions[(W >> 19) & 3];
    if (Header.Version == 0)
        return false;

    unsigned layerBits = (W >> 17) & 3;
    // The bits count down: 3 is layer I, 1 is layer III. The reserved 0 stays 0 and must skip the
    // table lookup below, where Layer - 1 would be out of range.
    Header.Layer = layerBits == 0 ? 0 : static_cast<std::uint8_t>(4 - layerBits);
    unsigned sampleIndex = (W >> 10) & 3;
    Header.SampleRate = SampleRates[Header.Version][sampleIndex];
    Header.ErrorProt = ((W >> 16) & 1) == 0 ? 1 : 0;
    Header.Copyright = (W >> 3) & 1;
    Header.Original = (W >> 2) & 1;
    Header.Mode = (W >> 6) & 3;
    Header.Padding = (W >> 9) & 1;

    // The bit-rate index is the top four bits of the third byte.
    unsigned bitRateIndex = (W >> 12) & 15;
    if (Header.Layer != 0)
        Header.BitRate = (Header.Version == 1 ? BitRatesV1 : BitRatesV2)[Header.Layer - 1][bitRateIndex];

    Header.FrameLength =
        CalcFrameLength(Header.Version, Header.Layer, Header.BitRate, Header.SampleRate, Header.Padding);
    // A refused header may still have fields filled in, so only the result tells whether they
    // count. Free format is refused here, its bit rate being 0.
    return Header.Layer != 0 && Header.BitRate > 0 && Header.SampleRate > 0;
}

std::uint32_t SamplesPerFrame(std::uint8_t Version, std::uint8_t Layer)
{
    if (Layer == 1)
        return 384;
    if (Layer == 2 || Version == 1)
        return 1152;
    return 576;
}

std::size_t XingOffset(std::uint8_t Version, std::uint8_t Mode)
{
    // Counted from the frame's start, 4 header bytes plus the side information: 4 + 32 = 36 for
    // MPEG-1 stereo.
    const bool mono = Mode == 3;
    if (Version == 1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

}  // namespace FrameHeader

std::uint16_t CalcFrameLength(std::uint8_t Version, std::uint8_t Layer, std::int32_t BitRate, std::int32_t SampleRate,
                              std::uint8_t Padding)
{
    if (SampleRate <= 0 || Layer == 0)
        return 0;
    std::int64_t r = static_cast<std::int64_t>(BitRate) * 1000;
    std::int64_t length;
    if (Layer == 1)
        length = (12 * r / SampleRate + Padding) * 4;
    else if (Layer == 2 || Version == 1)
        length = 144 * r / SampleRate + Padding;
    else
        length = 72 * r / SampleRate + Padding;
    // The tables' longest frame, layer II at 160 kbit/s and 8000 Hz, takes 2881 bytes padded, well
    // within 16 bits.
    return static_cast<std::uint16_t>(length);
}
