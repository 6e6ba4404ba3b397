#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of an open file at a position: what the analysis of the audio and the readers of
// its tags read through.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::int64_t Size() const = 0;
    // At least min(Count, Size - Pos) bytes from Pos, Available of them; the pointer stays
    // good until the next call.
    virtual const unsigned char *At(std::int64_t Pos, std::size_t Count, std::size_t &Available) = 0;
};
