#include "model/Id3v2Header.h"

namespace Id3v2Header {

bool Parse(const unsigned char *Bytes, THeader &Header)
{
    if (Bytes[0] != 'I' || Bytes[1] != 'D' || Bytes[2] != '3')
        return false;
    if (Bytes[3] < 2 || Bytes[3] > 4 || Bytes[4] == 0xFF)
        return false;
    // Syncsafe: the top bit of each size byte is 0, so the size never looks like a sync.
    std::uint32_t size = 0;
    for (std::size_t i = 6; i < Size; ++i) {
        if (Bytes[i] & 0x80)
            return false;
        size = (size << 7) | Bytes[i];
    }
    Header.Major = Bytes[3];
    Header.Revision = Bytes[4];
    Header.Flags = Bytes[5];
    Header.TagSize = size;
    return true;
}

std::int64_t TotalLength(const THeader &Header)
{
    const bool footer = Header.Major == 4 && (Header.Flags & FlagFooter);
    return static_cast<std::int64_t>(Size) + Header.TagSize + (footer ? static_cast<std::int64_t>(FooterSize) : 0);
}

}  // namespace Id3v2Header
