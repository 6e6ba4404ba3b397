#include "model/mpeg/AudioStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/id3/Id3v1.h"

namespace {

std::uint32_t LittleEndian32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Headers of one stream keep their version, layer and sampling rate; only the bit rate,
// padding and mode may change from frame to frame.
bool SameStream(const TFrameHeader &A, const TFrameHeader &B)
{
    return A.Version == B.Version && A.Layer == B.Layer && A.SampleRate == B.SampleRate;
}

// Whether a frame of the stream Like starts at Pos and ends at End or where another one
// starts. Then Header holds its fields, and Following, when given, those of the frame after
// it (Header's own at the end).
bool FrameAt(TByteSource &Source, std::int64_t Pos, std::int64_t End, const TFrameHeader &Like, TFrameHeader &Header,
             TFrameHeader *Following = nullptr)
{
    if (Pos + static_cast<std::int64_t>(FrameHeader::Size) > End)
        return false;
    std::size_t avail = 0;
    const unsigned char *p = Source.At(Pos, FrameHeader::Size, avail);
    if (avail < FrameHeader::Size || !FrameHeader::Decode(FrameHeader::Word(p), Header) || !SameStream(Header, Like))
        return false;
    const std::int64_t next = Pos + Header.FrameLength;
    TFrameHeader following;
    TFrameHeader &after = Following ? *Following : following;
    if (next == End) {
        after = Header;
        return true;
    }
    if (next + static_cast<std::int64_t>(FrameHeader::Size) > End)
        return false;
    p = Source.At(next, FrameHeader::Size, avail);
    return avail >= FrameHeader::Size && FrameHeader::Decode(FrameHeader::Word(p), after) && SameStream(after, Like);
}

// The first frame of the stream Like at From or later, below Limit; -1 when there is none.
std::int64_t NextFrame(TByteSource &Source, std::int64_t From, std::int64_t Limit, std::int64_t End,
                       const TFrameHeader &Like, TFrameHeader &Header, TFrameHeader *Following = nullptr)
{
    Limit = std::min(Limit, End - static_cast<std::int64_t>(FrameHeader::Size) + 1);
    for (std::int64_t at = From; at < Limit;) {
        std::size_t avail = 0;
        const unsigned char *p = Source.At(at, FrameHeader::Size, avail);
        if (avail < FrameHeader::Size)
            return -1;
        const std::size_t span = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(avail - FrameHeader::Size + 1), Limit - at));
        const unsigned char *q = static_cast<const unsigned char *>(std::memchr(p, 0xFF, span));
        if (!q) {
            at += static_cast<std::int64_t>(span);
            continue;
        }
        const std::int64_t candidate = at + (q - p);
        if (FrameHeader::HasSync(q) && FrameAt(Source, candidate, End, Like, Header, Following))
            return candidate;
        at = candidate + 1;
    }
    return -1;
}

// Places of the audio whose headers are compared with the first two.
constexpr int SamplePlaces = 3;
// How far past a place a frame is looked for: more than two of the longest frames.
constexpr std::int64_t SampleReach = 4096;

// Whether a frame Offset bytes after the first stands where a stream of one rate puts it.
// Most encoders pad such a stream so that k frames take k times the exact frame length,
// give or take a slot; some pad no frame, or every frame. A frame of another rate anywhere
// before moves every frame after it off these grids.
bool OnTheGrid(std::int64_t Offset, double ExactLength, double Slack, std::int64_t PlainLength, std::int64_t Slot)
{
    const double offset = static_cast<double>(Offset);
    if (std::abs(offset - std::round(offset / ExactLength) * ExactLength) <= Slack)
        return true;
    return PlainLength > 0 && (Offset % PlainLength == 0 || Offset % (PlainLength + Slot) == 0);
}

// Whether the frames at a few places of [Start, End) all have BitRate and stand on the
// grid of a stream of that one rate.
bool SampledRatesAgree(TByteSource &Source, std::int64_t Start, std::int64_t End, const TFrameHeader &First,
                       std::int32_t BitRate)
{
    const double exactLength =
        FrameHeader::SamplesPerFrame(First.Version, First.Layer) / 8.0 * BitRate * 1000.0 / First.SampleRate;
    const std::int64_t slot = First.Layer == 1 ? 4 : 1;
    const double slack = 2.0 * slot;
    const std::int64_t plainLength = CalcFrameLength(First.Version, First.Layer, BitRate, First.SampleRate, 0);
    for (int i = 1; i <= SamplePlaces; ++i) {
        const std::int64_t place = Start + (End - Start) * i / (SamplePlaces + 1);
        TFrameHeader h, next;
        const std::int64_t at = NextFrame(Source, place, place + SampleReach, End, First, h, &next);
        if (at < 0 || h.BitRate != BitRate || next.BitRate != BitRate)
            return false;
        if (!OnTheGrid(at - Start, exactLength, slack, plainLength, slot))
            return false;
    }
    return true;
}

std::int32_t AverageKbit(std::int64_t Bytes, std::int64_t Samples, std::int32_t SampleRate)
{
    if (Samples <= 0)
        return 0;
    // Bytes * 8 / (Samples / SampleRate) / 1000, rounded to the nearest kbit/s.
    const double kbit = static_cast<double>(Bytes) * 8.0 * SampleRate / static_cast<double>(Samples) / 1000.0;
    // A frame count that no bytes could hold still leaves the record a rate: at least 1.
    return std::max(static_cast<std::int32_t>(std::min(kbit + 0.5, 1e6)), 1);
}

}  // namespace

namespace AudioStream {

namespace {

TFigures ConstantRate(std::int64_t Start, std::int64_t End, std::int32_t BitRate)
{
    // Length * 8 / (BitRate * 1000), without the overflow of the product.
    return {std::max<std::int64_t>(End - Start, 0) / (static_cast<std::int64_t>(BitRate) * 125), BitRate};
}

}  // namespace

std::int64_t AudioEnd(TByteSource &Source, std::int64_t Start)
{
    std::int64_t end = Source.Size();
    const auto tailSize = static_cast<std::int64_t>(Id3v1::BlockSize + ApeFooterSize);
    const std::int64_t tailAt = std::max<std::int64_t>(Start, end - tailSize);
    std::size_t avail = 0;
    const unsigned char *tail = Source.At(tailAt, static_cast<std::size_t>(end - tailAt), avail);
    if (static_cast<std::int64_t>(avail) < end - tailAt)
        return end;
    auto at = [&](std::int64_t Pos) { return tail + (Pos - tailAt); };
    if (end - static_cast<std::int64_t>(Id3v1::BlockSize) >= tailAt && Id3v1::HasMarker(at(end - Id3v1::BlockSize)))
        end -= static_cast<std::int64_t>(Id3v1::BlockSize);
    const std::int64_t footer = end - static_cast<std::int64_t>(ApeFooterSize);
    if (footer >= tailAt && std::memcmp(at(footer), "APETAGEX", 8) == 0) {
        const std::int64_t size = LittleEndian32(at(footer) + 12);
        const std::int64_t length =
            size + ((LittleEndian32(at(footer) + 20) & ApeHasHeader) ? static_cast<std::int64_t>(ApeFooterSize) : 0);
        if (size >= static_cast<std::int64_t>(ApeFooterSize) && end - length >= Start)
            end -= length;
    }
    return end;
}

TFrameCount HeaderFrameCount(TByteSource &Source, std::int64_t Start, const TFrameHeader &First)
{
    TFrameCount result;
    const std::int64_t End = Source.Size();
    auto count = [&](std::int64_t At, std::size_t CountOffset, bool Flagged) -> std::int64_t {
        const std::size_t need = CountOffset + 4;
        if (At + static_cast<std::int64_t>(need) > End)
            return -1;
        std::size_t avail = 0;
        const unsigned char *p = Source.At(At, need, avail);
        if (avail < need)
            return -1;
        const bool xing = std::memcmp(p, "Xing", 4) == 0, info = std::memcmp(p, "Info", 4) == 0;
        if (Flagged ? !(xing || info) : std::memcmp(p, "VBRI", 4) != 0)
            return -1;
        // The Xing flags: bit 0 says the frame count follows them.
        if (Flagged && !(FrameHeader::Word(p + 4) & 1u))
            return -1;
        const std::uint32_t frames = FrameHeader::Word(p + CountOffset);
        if (frames == 0)
            return -1;
        result.Variable = !info;
        return frames;
    };
    std::int64_t frames =
        count(Start + static_cast<std::int64_t>(FrameHeader::XingOffset(First.Version, First.Mode)), 8, true);
    if (frames < 0)
        frames = count(Start + static_cast<std::int64_t>(FrameHeader::VbriOffset), 14, false);
    result.Frames = frames;
    return result;
}

TFigures Measure(TByteSource &Source, std::int64_t Start, std::int64_t End, const TFrameHeader &First,
                 std::int32_t SecondBitRate, const TFrameCount &Count)
{
    TFigures figures;
    const std::int64_t samplesPerFrame = FrameHeader::SamplesPerFrame(First.Version, First.Layer);
    const std::int64_t counted = Count.Frames;
    const bool variable = Count.Variable;
    if (counted > 0) {
        // The count leaves out the frame that holds it, which plays nothing.
        figures.Seconds = counted * samplesPerFrame / First.SampleRate;
        figures.BitRate =
            variable ? AverageKbit(End - Start - First.FrameLength, counted * samplesPerFrame, First.SampleRate)
                     : SecondBitRate;
        return figures;
    }
    if (First.BitRate == SecondBitRate && SampledRatesAgree(Source, Start, End, First, SecondBitRate)) {
        return ConstantRate(Start, End, SecondBitRate);
    }
    // The rate varies and nothing states the count: walk the frames, stepping over what
    // lies between them.
    std::int64_t frames = 0, bytes = 0;
    TFrameHeader h;
    for (std::int64_t pos = Start; pos >= 0;) {
        if (FrameAt(Source, pos, End, First, h)) {
            ++frames;
            bytes += h.FrameLength;
            pos += h.FrameLength;
            continue;
        }
        pos = NextFrame(Source, pos + 1, End, End, First, h);
    }
    if (frames == 0) {
        // The pair's headers are of two streams: nothing to count, the header's figures stay.
        return ConstantRate(Start, End, SecondBitRate);
    }
    figures.Seconds = frames * samplesPerFrame / First.SampleRate;
    figures.BitRate = AverageKbit(bytes, frames * samplesPerFrame, First.SampleRate);
    return figures;
}

}  // namespace AudioStream
