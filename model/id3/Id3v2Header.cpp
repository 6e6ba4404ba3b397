/*
 * Recognises an ID3v2 header in ten bytes and works out how far the tag reaches. The source and
 * file readers both check that ten bytes arrived before Parse sees them, and TotalLength relies on
 * a header Parse has filled.
 */
#include "model/id3/Id3v2Header.h"

#include "platform/File.h"

namespace Id3v2Header {

bool IsSyncSafe(const unsigned char *Bytes)
{
    return ((Bytes[0] | Bytes[1] | Bytes[2] | Bytes[3]) & 0x80) == 0;
}

std::uint32_t SyncSafe(const unsigned char *Bytes)
{
    // Bytes 00 00 02 01 give 2 * 128 + 1 = 257.
    return (std::uint32_t(Bytes[0] & 0x7F) << 21) | (std::uint32_t(Bytes[1] & 0x7F) << 14) |
           (std::uint32_t(Bytes[2] & 0x7F) << 7) | (Bytes[3] & 0x7F);
}

bool Parse(const unsigned char *Bytes, THeader &Header)
{
    if (Bytes[0] != 'I' || Bytes[1] != 'D' || Bytes[2] != '3')
        return false;
    if (Bytes[3] < 2 || Bytes[3] > 4 || Bytes[4] == 0xFF)
        return false;
    if (!IsSyncSafe(Bytes + 6))
        return false;
    const std::uint32_t size = SyncSafe(Bytes + 6);
    // Header is written only after every check has passed, so a refusal leaves it untouched.
    Header.Major = Bytes[3];
    Header.Revision = Bytes[4];
    Header.Flags = Bytes[5];
    Header.TagSize = size;
    return true;
}

bool StartsWithTag(TByteSource &Source, THeader &Header)
{
    std::size_t avail = 0;
    const unsigned char *p = Source.At(0, Size, avail);
    return avail >= Size && Parse(p, Header);
}

int ReadFileStart(const TFile &File, THeader &Header, bool &Has)
{
    unsigned char bytes[Size];
    std::size_t got = 0;
    Has = false;
    if (const int err = File.ReadAt(bytes, sizeof bytes, 0, got))
        return err;
    // A file shorter than ten bytes is no error: the result is 0 with Has false.
    Has = got == sizeof bytes && Parse(bytes, Header);
    return 0;
}

std::int64_t TotalLength(const THeader &Header)
{
    const bool footer = Header.Major == 4 && (Header.Flags & FlagFooter);
    return static_cast<std::int64_t>(Size) + Header.TagSize + (footer ? static_cast<std::int64_t>(FooterSize) : 0);
}

}  // namespace Id3v2Header
