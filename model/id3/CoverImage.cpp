/*
 * Decides whether some bytes may serve as a tag's picture and reads their pixel size.
 * LoadCoverImage reads a file and passes its bytes to CheckCoverImage, which tells the format by
 * the first bytes and hands over to CheckJpeg or CheckPng. Those walk the markers or chunks with
 * an offset that is tested against the length before bytes are read there. Their result becomes
 * Ok, and a refused image has a sentence in Error and a size of zero. Between calls nothing is
 * kept but the table of Crc32.
 */
#include "model/id3/CoverImage.h"

#include <cstdint>
#include <cstring>

#include "platform/File.h"

namespace {

// Both formats store numbers with the high byte first: 01 02 gives 258. The result has 32 bits, so
// n is at most 4, and the caller must have checked that the bytes exist.
std::uint32_t Big(const unsigned char *p, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::string Megabytes(std::size_t bytes)
{
    // Rounds to the nearest tenth of 2^20 bytes: 1572864 bytes give 15728640 + 524288, shifted
    // down to 15 and shown as 1.5 MB.
    const std::size_t tenths = (bytes * 10 + (1 << 19)) >> 20;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " MB";
}

// The markers up to the scan give the size; the scan's data must run to the end marker.
bool CheckJpeg(const unsigned char *p, std::size_t n, TCoverImage &image)
{
    // Starts behind FF D8, which CheckCoverImage has already matched.
    std::size_t at = 2;
    bool sized = false;
    while (true) {
        if (at + 4 > n || p[at] != 0xFF) {
            image.Error = "The JPEG image is damaged or cut short.";
            return false;
        }
        const unsigned char marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone without a length field, so the bytes after them must not be
        // read as one.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the least value 2 and the
        // step of 2 + length.
        const std::size_t length = Big(p + at + 2, 2);
        if (length < 2 || at + 2 + length > n) {
            image.Error = "The JPEG image is damaged or cut short.";
            return false;
        }
        // C4, C8 and CC lie among the frame header codes but are none, so a size must not be taken
        // from them.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // Seven bytes reach from the length over the precision byte to the height and then the
        // width.
        if (frame && length >= 7) {
            image.Height = static_cast<int>(Big(p + at + 5, 2));
            image.Width = static_cast<int>(Big(p + at + 7, 2));
            sized = image.Width > 0 && image.Height > 0;
        }
        at += 2 + length;
        if (marker == 0xDA)
            break;  // the scan's data follows
    }
    if (!sized) {
        image.Error = "The JPEG image states no picture size.";
        return false;
    }
    // The image ends with its end marker; a cut file lacks it (some writers pad after it).
    std::size_t end = n;
    // Stops at the start of the scan's data, so the headers are never searched for the end marker.
    while (end > at && p[end - 1] == 0)
        --end;
    if (end < at + 2 || p[end - 2] != 0xFF || p[end - 1] != 0xD9) {
        image.Error = "The JPEG image is cut short: its end is missing.";
        return false;
    }
    return true;
}

std::uint32_t Crc32(const unsigned char *p, std::size_t n)
{
    static std::uint32_t table[256];
    // The initialiser of a local static runs once, at the first call, and other threads wait until
    // the table is filled.
    static const bool ready = [] {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Chunk by chunk, each with its check sum, from the header chunk to the end chunk.
bool CheckPng(const unsigned char *p, std::size_t n, TCoverImage &image)
{
    std::size_t at = 8;
    bool first = true;
    while (true) {
        // A chunk takes at least 12 bytes: length, type and check sum. This test also keeps n - at
        // - 12 below from wrapping around.
        if (at + 12 > n) {
            image.Error = "The PNG image is cut short: its end is missing.";
            return false;
        }
        const std::uint32_t length = Big(p + at, 4);
        if (length > n - at - 12) {
            image.Error = "The PNG image is cut short.";
            return false;
        }
        const unsigned char *type = p + at + 4;
        // The check sum covers the type and the data, not the length.
        if (Crc32(type, 4 + length) != Big(type + 4 + length, 4)) {
            image.Error = "The PNG image is damaged.";
            return false;
        }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 8) {
                image.Error = "The PNG image is damaged.";
                return false;
            }
            // A number with its top bit set turns negative here and is refused after the loop.
            image.Width = static_cast<int>(Big(type + 4, 4));
            image.Height = static_cast<int>(Big(type + 8, 4));
            first = false;
        }
        at += 12 + length;
        // Bytes after the end chunk are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (image.Width <= 0 || image.Height <= 0) {
        image.Error = "The PNG image states no picture size.";
        return false;
    }
    return true;
}

}  // namespace

TCoverImage CheckCoverImage(const std::string &Data, std::size_t Limit)
{
    TCoverImage image;
    if (Data.size() > Limit) {
        image.Error = "The image is " + Megabytes(Data.size()) + ", more than the " + Megabytes(Limit) +
                      " a picture in a tag may have.";
        return image;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(Data.data());
    const std::size_t n = Data.size();
    static const unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        image.MimeType = "image/jpeg";
        image.Ok = CheckJpeg(p, n, image);
    } else if (n >= 8 && std::memcmp(p, PngSignature, 8) == 0) {
        image.MimeType = "image/png";
        image.Ok = CheckPng(p, n, image);
    } else {
        image.Error = "The file is not a JPEG or PNG image.";
    }
    // The size may have been read before the damage was found.
    if (!image.Ok)
        image.Width = image.Height = 0;
    return image;
}

TCoverImage LoadCoverImage(const std::string &FileName, std::string &Data, std::size_t Limit)
{
    Data.clear();
    TCoverImage image;
    TFile file;
    std::int64_t size = 0;
    int err = file.Open(FileName);
    if (!err)
        err = file.Size(size);
    if (err) {
        image.Error = "The image cannot be read: " + std::string(std::strerror(err)) + ".";
        return image;
    }
    // Refuses a large file before its bytes are read.
    if (static_cast<std::uint64_t>(size) > Limit) {
        image.Error = "The image is " + Megabytes(static_cast<std::size_t>(size)) + ", more than the " +
                      Megabytes(Limit) + " a picture in a tag may have.";
        return image;
    }
    if ((err = file.ReadAll(Data, Limit)) != 0) {
        Data.clear();
        image.Error = "The image cannot be read: " + std::string(std::strerror(err)) + ".";
        return image;
    }
    // Data keeps the bytes even when this check refuses them, so the caller must look at Ok.
    return CheckCoverImage(Data, Limit);
}
