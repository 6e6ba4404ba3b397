#pragma once

#include <cstddef>
#include <cstdint>

#include "model/mpeg/FrameHeader.h"
#include "model/io/ByteSource.h"

// The audio of a file: the frames between the first valid header and the tags at the end
// (an ID3v1 block, an APEv2 tag before it or at the very end), and what they play for.
namespace AudioStream {

// An APEv2 tag ends in a 32-byte footer: "APETAGEX", version, the tag's size (items and
// footer, little-endian), item count, flags; a flag says a 32-byte header leads it.
constexpr std::size_t ApeFooterSize = 32;
constexpr std::uint32_t ApeHasHeader = 0x80000000u;

// Where the audio that starts at Start ends: before an ID3v1 block and an APEv2 tag in
// front of it or at the end of the file. One read of the file's tail.
std::int64_t AudioEnd(TByteSource &Source, std::int64_t Start);

// The frame count a Xing, "Info" or VBRI header in the first frame states.
struct TFrameCount {
    std::int64_t Frames = -1;  // -1 without such a header
    bool Variable = false;     // Xing and VBRI: lame writes "Info" only for a constant rate
};
TFrameCount HeaderFrameCount(TByteSource &Source, std::int64_t Start, const TFrameHeader &First);

struct TFigures {
    std::int64_t Seconds = 0;
    std::int32_t BitRate = 0;  // kbit/s: the average of a varying stream, else the header's
};

// The playing time and bit rate of the audio in [Start, End), whose first frame has the
// header First and whose second frame the bit rate SecondBitRate. Count, when it has one,
// gives the frame count; without one, headers sampled at a few places tell a constant bit
// rate, and only when they disagree are the frames walked.
TFigures Measure(TByteSource &Source, std::int64_t Start, std::int64_t End, const TFrameHeader &First,
                 std::int32_t SecondBitRate, const TFrameCount &Count);

}  // namespace AudioStream
