// The MPEG audio frame header: its fields decoded by version and layer, the validity test,
// the playing time from the size and the rate, and the frame length.

#include "model/MPEGAudio.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// Lets a case name just the fields that differ from the defaults. With no field named, the word is
// the 128 kbit/s MPEG-1 layer III header below.
std::uint32_t Word(const kt::HeaderFields &F)
{
    return kt::HeaderWord(F);
}

// MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo: 417 bytes, 418 with padding.
const std::uint32_t kMpeg1 = Word({});
// 144 * 128000 / 44100 is 417.96, cut to 417; the padding bit adds one byte for 418.
const std::uint32_t kMpeg1Padded = Word({.Padding = true});
// MPEG 2.5 layer III, 8 kbit/s, 8000 Hz, mono: 72 bytes.
const std::uint32_t kMpeg25Short = Word({.VersionBits = 0, .BitRateIndex = 1, .SampleIndex = 2, .Mode = 3});

TEST(DecodeHeader, FieldsOfEachVersionAndLayer)
{
    // Marks the rows whose header fails at the sync or version bits, where the test makes no
    // demand on Duration.
    constexpr int kUnchecked = -1;
    struct Case {
        const char *Name;
        std::uint32_t W;
        bool Valid;
        int Version, Layer, BitRate, SampleRate, Mode, ErrorProt, Padding, Copyright, Original;
        int FrameLength;
        int Duration;  // of a 4,000,000-byte file: 32000 / BitRate
    };
    const Case cases[] = {
        {"MPEG-1 III 128k 44.1k", kMpeg1, true, 1, 3, 128, 44100, 0, 0, 0, 0, 0, 417, 250},
        {"MPEG-1 III padded", kMpeg1Padded, true, 1, 3, 128, 44100, 0, 0, 1, 0, 0, 418, 250},
        {"MPEG-1 III 320k 48k joint, CRC", Word({.Protected = true, .BitRateIndex = 14, .SampleIndex = 1, .Mode = 1}),
         true, 1, 3, 320, 48000, 1, 1, 0, 0, 0, 960, 100},
        {"MPEG-1 III 32k 32k mono, copyright, original",
         Word({.BitRateIndex = 1, .SampleIndex = 2, .Mode = 3, .Copyright = true, .Original = true}), true, 1, 3, 32,
         32000, 3, 0, 0, 1, 1, 144, 1000},
        {"MPEG-1 II 160k 44.1k dual", Word({.LayerBits = 2, .BitRateIndex = 9, .Mode = 2}), true, 1, 2, 160, 44100, 2,
         0, 0, 0, 0, 522, 200},
        {"MPEG-1 I 448k 44.1k padded", Word({.LayerBits = 3, .BitRateIndex = 14, .Padding = true}), true, 1, 1, 448,
         44100, 0, 0, 1, 0, 0, 488, 71},
        {"MPEG-2 III 64k 22.05k mono", Word({.VersionBits = 2, .BitRateIndex = 8, .Mode = 3}), true, 2, 3, 64, 22050, 3,
         0, 0, 0, 0, 208, 500},
        {"MPEG-2 II 160k 24k", Word({.VersionBits = 2, .LayerBits = 2, .BitRateIndex = 14, .SampleIndex = 1}), true, 2,
         2, 160, 24000, 0, 0, 0, 0, 0, 960, 200},
        {"MPEG-2 I 256k 16k", Word({.VersionBits = 2, .LayerBits = 3, .BitRateIndex = 14, .SampleIndex = 2}), true, 2,
         1, 256, 16000, 0, 0, 0, 0, 0, 768, 125},
        {"MPEG 2.5 III 8k 8k mono", kMpeg25Short, true, 3, 3, 8, 8000, 3, 0, 0, 0, 0, 72, 4000},
        {"MPEG 2.5 III 160k 11.025k padded",
         Word({.VersionBits = 0, .BitRateIndex = 14, .SampleIndex = 0, .Padding = true}), true, 3, 3, 160, 11025, 0, 0,
         1, 0, 0, 1045, 200},
        {"MPEG 2.5 III 80k 12k", Word({.VersionBits = 0, .BitRateIndex = 9, .SampleIndex = 1}), true, 3, 3, 80, 12000,
         0, 0, 0, 0, 0, 480, 400},
        {"free format (bit-rate index 0)", Word({.BitRateIndex = 0}), false, 1, 3, 0, 44100, 0, 0, 0, 0, 0, 0, 0},
        {"bit-rate index 15", Word({.BitRateIndex = 15}), false, 1, 3, 0, 44100, 0, 0, 0, 0, 0, 0, 0},
        {"sampling index 3", Word({.SampleIndex = 3}), false, 1, 3, 128, 0, 0, 0, 0, 0, 0, 0, 250},
        {"layer bits 00", Word({.LayerBits = 0}), false, 1, 0, 0, 44100, 0, 0, 0, 0, 0, 0, 0},
        {"version bits 01", Word({.VersionBits = 1, .Mode = 3, .Copyright = true}), false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         kUnchecked},
        {"ten sync bits", kMpeg1 & ~0x00200000u, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnchecked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMPEGInfo info;
        // 4,000,000 bytes are 32,000,000 bits, which at 128 kbit/s play for 250 s and at 448
        // kbit/s for 71.4 s, cut to 71. The date only has to be nonzero, or no header would count
        // as valid.
        info.FileLength = 4'000'000;
        info.FileDate = 1;
        // Left-overs of an earlier decode must not survive.
        info.Version = 9;
        // None of these values is what a row expects for its field, except where a flag or the
        // mode happens to agree, so a field the decoder failed to assign would show up.
        info.Layer = 9;
        info.BitRate = 999;
        info.SampleRate = 999;
        info.Mode = 2;
        info.ErrorProt = info.Padding = info.Copyright = info.Original = 1;
        info.FrameLength = 999;
        EXPECT_EQ(DecodeHeader(c.W, info), c.Valid);
        EXPECT_EQ(info.Version, c.Version);
        EXPECT_EQ(info.Layer, c.Layer);
        EXPECT_EQ(info.BitRate, c.BitRate);
        EXPECT_EQ(info.SampleRate, c.SampleRate);
        EXPECT_EQ(info.Mode, c.Mode);
        EXPECT_EQ(info.ErrorProt, c.ErrorProt);
        EXPECT_EQ(info.Padding, c.Padding);
        EXPECT_EQ(info.Copyright, c.Copyright);
        EXPECT_EQ(info.Original, c.Original);
        EXPECT_EQ(info.FrameLength, c.FrameLength);
        if (c.Duration != kUnchecked) {
            EXPECT_EQ(info.Duration, c.Duration);
        }
    }
}

TEST(DecodeHeader, ValidityNeedsAnExaminedFileOfMoreThanFiveBytes)
{
    struct Case {
        std::int64_t FileLength;
        std::int64_t FileDate;
        bool Valid;
    };
    // Six bytes is the smallest size accepted. A date of 0 means the file was not examined, while
    // -1 passes: the test is for nonzero, not for a positive date.
    const Case cases[] = {{6, 1, true}, {5, 1, false}, {6, 0, false}, {6, -1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "FileLength " << c.FileLength << ", FileDate " << c.FileDate);
        TMPEGInfo info;
        info.FileLength = c.FileLength;
        info.FileDate = c.FileDate;
        EXPECT_EQ(DecodeHeader(kMpeg1, info), c.Valid);
        // IsValidInfo judges the filled-in info alone and must agree with what DecodeHeader
        // returned for it.
        EXPECT_EQ(IsValidInfo(info), c.Valid);
    }
}

TEST(DecodeHeader, DurationUsesTheWholeSizeAndSaturates)
{
    const std::uint32_t layer1At448k = Word({.LayerBits = 3, .BitRateIndex = 14});
    struct Case {
        const char *Name;
        std::int64_t FileLength;
        std::uint32_t W;
        int Duration;
    };
    // Fractions of a second are dropped: 3 GiB at 448 kbit/s is 57,521.9 s and gives 57,521. At 8
    // kbit/s a second takes 1000 bytes, so 65,535,000 bytes reach the ceiling of 65,535 exactly
    // and anything longer stays there. The largest size also guards the arithmetic, since
    // multiplying it by 8 would overflow a signed 64-bit integer.
    const Case cases[] = {
        {"rounded down", 16'681, kMpeg1, 1},
        {"3 GiB at 448 kbit/s", 3LL << 30, layer1At448k, 57'521},
        {"65,535 s exactly", 65'535'000, kMpeg25Short, 65'535},
        {"65,536 s", 65'536'000, kMpeg25Short, 65'535},
        {"1 GiB at 8 kbit/s", 1LL << 30, kMpeg25Short, 65'535},
        {"largest size", std::numeric_limits<std::int64_t>::max(), kMpeg25Short, 65'535},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMPEGInfo info;
        info.FileLength = c.FileLength;
        info.FileDate = 1;
        ASSERT_TRUE(DecodeHeader(c.W, info));
        EXPECT_EQ(info.Duration, c.Duration);
    }
}

TEST(CalcFrameLength, Formulas)
{
    struct Case {
        int Version, Layer, BitRate, SampleRate, Padding;
        int Length;
    };
    const Case cases[] = {
        {1, 3, 128, 44100, 0, 417}, {1, 3, 128, 44100, 1, 418},
        {1, 2, 128, 44100, 1, 418}, {2, 2, 160, 24000, 0, 960},  // layer II keeps 144 in MPEG-2
        {2, 3, 64, 22050, 1, 209},  {3, 3, 8, 8000, 0, 72},
        {1, 1, 448, 44100, 0, 484}, {1, 1, 448, 44100, 1, 488},  // layer I pads by one 4-byte slot
        {2, 1, 32, 22050, 1, 72},   {1, 3, 128, 0, 0, 0},
        {1, 3, 128, -1, 0, 0},      {1, 0, 128, 44100, 0, 0},
    };
    for (const auto &c : cases) {
        // The case keeps its small fields as int so that they print as numbers here; a
        // std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "version " << c.Version << ", layer " << c.Layer << ", " << c.BitRate
                                        << " kbit/s, " << c.SampleRate << " Hz, padding " << c.Padding);
        EXPECT_EQ(CalcFrameLength(static_cast<std::uint8_t>(c.Version), static_cast<std::uint8_t>(c.Layer), c.BitRate,
                                  c.SampleRate, static_cast<std::uint8_t>(c.Padding)),
                  c.Length);
    }
}

}  // namespace
