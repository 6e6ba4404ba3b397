#include "model/MPEGAudio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "model/Id3v1.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/VolumeLabel.h"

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

constexpr std::uint16_t MaxDuration = 65535;

std::uint16_t EstimateDuration(std::int64_t fileLength, std::int32_t bitRate)
{
    if (bitRate <= 0)
        return 0;
    // Length * 8 / (BitRate * 1000), without the overflow of the product.
    std::int64_t seconds = fileLength / (static_cast<std::int64_t>(bitRate) * 125);
    return static_cast<std::uint16_t>(std::min<std::int64_t>(seconds, MaxDuration));
}

std::uint32_t BigEndian32(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool IsSync(const unsigned char *p)
{
    // The frame sync is the first eleven bits: 0xFF and the top three bits of the next byte.
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
}

// A read-only file read through a growing buffer. Reads past the open raise EInOutError.
class TFileReader {
public:
    TFileReader(const TFile &file, std::int64_t size) : m_File(file), m_Size(size)
    {
        m_Buffer.swap(ThreadBuffer());
    }
    ~TFileReader()
    {
        // Each thread keeps its buffer from file to file; a nested reader starts empty.
        if (m_Buffer.capacity() <= MaxChunk)
            ThreadBuffer().swap(m_Buffer);
    }
    TFileReader(const TFileReader &) = delete;
    TFileReader &operator=(const TFileReader &) = delete;

    std::int64_t Size() const { return m_Size; }

    // At least min(Count, Size - Pos) bytes from Pos; the pointer stays good until the next call.
    const unsigned char *At(std::int64_t pos, std::size_t count, std::size_t &available)
    {
        if (pos < m_Start || pos + static_cast<std::int64_t>(count) > m_Start + static_cast<std::int64_t>(m_Length)) {
            if (pos >= m_Start && pos < m_Start + static_cast<std::int64_t>(m_Length) && m_Length > 0)
                m_Chunk = std::min<std::size_t>(m_Chunk * 2, MaxChunk);  // reading on: read more at once
            Fill(pos, std::max(count, m_Chunk));
        }
        available = static_cast<std::size_t>(m_Start + static_cast<std::int64_t>(m_Length) - pos);
        return m_Buffer.data() + (pos - m_Start);
    }

private:
    static std::vector<unsigned char> &ThreadBuffer()
    {
        thread_local std::vector<unsigned char> buffer;
        return buffer;
    }

    static constexpr std::size_t FirstChunk = 4096;
    static constexpr std::size_t MaxChunk = 1 << 20;

    void Fill(std::int64_t pos, std::size_t count)
    {
        count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), m_Size - pos));
        if (m_Buffer.size() < count)
            m_Buffer.resize(count);
        // Fewer bytes than asked: the file was cut while we read it.
        std::size_t done = 0;
        if (const int err = m_File.ReadAt(m_Buffer.data(), count, pos, done))
            throw FileError(TFileAction::Read, m_File.Name(), err);
        m_Start = pos;
        m_Length = done;
    }

    const TFile &m_File;
    std::int64_t m_Size;
    std::vector<unsigned char> m_Buffer;
    std::int64_t m_Start = 0;
    std::size_t m_Length = 0;
    std::size_t m_Chunk = FirstChunk;
};

// Calls PumpMessages for every position in (From, To] that is a multiple of 300.
void PumpRange(std::int64_t from, std::int64_t to)
{
    if (!GetPumpMessagesHook() || to <= from)
        return;
    for (std::int64_t p = (from / 300 + 1) * 300; p <= to; p += 300)
        PumpMessages();
}

// Byte offset of the Xing header in a frame: right after the side information.
std::size_t XingOffset(const TMPEGInfo &h)
{
    bool mono = h.Mode == 3;
    if (h.Version == 1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

std::uint32_t SamplesPerFrame(const TMPEGInfo &h)
{
    if (h.Layer == 1)
        return 384;
    if (h.Layer == 2 || h.Version == 1)
        return 1152;
    return 576;
}

// The playing time a VBR header of the frame at Pos states; -1 when it has none.
std::int64_t VbrDuration(TFileReader &reader, std::int64_t pos, const TMPEGInfo &first)
{
    if (first.SampleRate <= 0)
        return -1;
    auto frames = [&](std::int64_t at, const char *id, std::size_t countOffset, bool flagged) -> std::int64_t {
        std::size_t need = countOffset + 4;
        if (at + static_cast<std::int64_t>(need) > reader.Size())
            return -1;
        std::size_t avail = 0;
        const unsigned char *p = reader.At(at, need, avail);
        if (avail < need || std::memcmp(p, id, 4) != 0)
            return -1;
        if (flagged && !(BigEndian32(p + 4) & 1u))
            return -1;
        std::uint32_t count = BigEndian32(p + countOffset);
        return count == 0 ? -1 : static_cast<std::int64_t>(count);
    };
    std::int64_t count = frames(pos + static_cast<std::int64_t>(XingOffset(first)), "Xing", 8, true);
    if (count < 0)
        count = frames(pos + 36, "VBRI", 14, false);
    if (count < 0)
        return -1;
    return count * SamplesPerFrame(first) / first.SampleRate;
}

// The first of [Q, End) that starts the frame sync, null when none does.
const unsigned char *FindSync(const unsigned char *q, const unsigned char *end)
{
    while (q < end) {
        q = static_cast<const unsigned char *>(std::memchr(q, 0xFF, static_cast<std::size_t>(end - q)));
        if (!q)
            return nullptr;
        if (IsSync(q))
            return q;
        ++q;
    }
    return nullptr;
}

// The start of the first 4-byte window at From or later that begins with the frame sync;
// -1 when there is none. Pos is the end of the bytes examined and moves on with the search,
// which calls PumpMessages at every multiple of 300 it passes.
std::int64_t NextSyncWindow(TFileReader &reader, std::int64_t from, std::int64_t &pos)
{
    const std::int64_t size = reader.Size();
    for (std::int64_t scan = from; scan + 4 <= size;) {
        std::size_t avail = 0;
        const unsigned char *p = reader.At(scan, 4, avail);
        if (avail < 4)
            break;  // the file was cut while it was searched
        std::size_t limit = avail - 3;  // windows starting in this buffer
        if (GetPumpMessagesHook()) {
            // Stop at the next multiple of 300 so the window repaints while we search.
            const std::int64_t nextPump = ((scan + 4) / 300 + 1) * 300;
            limit = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(limit), nextPump - 4 - scan + 1));
        }
        if (const unsigned char *q = FindSync(p, p + limit)) {
            const std::int64_t found = scan + (q - p);
            PumpRange(pos, found + 4);
            pos = found + 4;
            return found;
        }
        const std::int64_t examined = scan + static_cast<std::int64_t>(limit) + 3;
        PumpRange(pos, examined);
        pos = std::max(pos, examined);
        scan += static_cast<std::int64_t>(limit);
    }
    PumpRange(pos, size);
    pos = size;
    return -1;
}

// Whether the header decoded into Info, of the frame at H, is followed by a valid header
// where that frame ends. Then Info holds the second header's fields and First the first's.
bool AcceptPair(TFileReader &reader, std::int64_t h, TMPEGInfo &Info, TMPEGInfo &First)
{
    First = Info;
    std::size_t avail = 0;
    const unsigned char *p = reader.At(h + Info.FrameLength, 4, avail);
    return avail >= 4 && DecodeHeader(BigEndian32(p), Info);
}

// The ID3v1 block at the end of the file; without one the title is the file's name.
void ReadTag(TFileReader &reader, TMPEGInfo &Info)
{
    const auto blockSize = static_cast<std::int64_t>(Id3v1::BlockSize);
    if (reader.Size() <= blockSize)
        return;
    std::size_t avail = 0;
    const unsigned char *p = reader.At(reader.Size() - blockSize, Id3v1::BlockSize, avail);
    if (avail >= Id3v1::BlockSize && Id3v1::HasMarker(p)) {
        Info.Header = "TAG";
        Id3v1::ReadFields(p, Info, Id3v1::TTrim::AtNul, Id3v1::TTrim::Raw);
    } else {
        Info.Title = LeftText(ExtractFileName(Info.FileName), Id3v1::Title.Size);
    }
}

}  // namespace

std::uint16_t CalcFrameLength(std::uint8_t Version, std::uint8_t Layer, std::int32_t BitRate,
                              std::int32_t SampleRate, std::uint8_t Padding)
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
    return static_cast<std::uint16_t>(length);
}

bool DecodeHeader(std::uint32_t W, TMPEGInfo &Info)
{
    Info.Version = Info.Layer = 0;
    Info.SampleRate = Info.BitRate = 0;
    Info.Mode = Info.Copyright = Info.Original = Info.ErrorProt = Info.Padding = 0;
    Info.FrameLength = 0;

    if ((W & 0xFFE00000u) != 0xFFE00000u)
        return false;
    // Version ID, bits 20-19: 00 MPEG 2.5, 01 reserved, 10 MPEG-2, 11 MPEG-1.
    static constexpr std::array<std::uint8_t, 4> Versions = {3, 0, 2, 1};
    Info.Version = Versions[(W >> 19) & 3];
    if (Info.Version == 0)
        return IsValidInfo(Info);

    unsigned layerBits = (W >> 17) & 3;
    Info.Layer = layerBits == 0 ? 0 : static_cast<std::uint8_t>(4 - layerBits);
    unsigned sampleIndex = (W >> 10) & 3;
    Info.SampleRate = SampleRates[Info.Version][sampleIndex];
    Info.ErrorProt = ((W >> 16) & 1) == 0 ? 1 : 0;
    Info.Copyright = (W >> 3) & 1;
    Info.Original = (W >> 2) & 1;
    Info.Mode = (W >> 6) & 3;
    Info.Padding = (W >> 9) & 1;

    unsigned bitRateIndex = (W >> 12) & 15;
    if (Info.Layer != 0)
        Info.BitRate = (Info.Version == 1 ? BitRatesV1 : BitRatesV2)[Info.Layer - 1][bitRateIndex];

    Info.Duration = EstimateDuration(Info.FileLength, Info.BitRate);
    Info.FrameLength = CalcFrameLength(Info.Version, Info.Layer, Info.BitRate, Info.SampleRate, Info.Padding);
    return IsValidInfo(Info);
}

void TMPEGAudio::ReadInfo()
{
    const std::string name = Info.FileName;
    FirstValidHeader = 0;
    FileDateTime = 0;
    ResetInfo();
    Info.FileName = ExpandFileName(name);

    auto finish = [&] { RefreshMacro(); };

    TFile file;
    const int openError = file.Open(Info.FileName);
    struct stat st;
    bool exists;
    if (openError == 0) {
        st = file.OpenStatus();
        exists = true;
    } else {
        exists = openError != ENOENT && openError != ENOTDIR && stat(Info.FileName.c_str(), &st) == 0 &&
                 S_ISREG(st.st_mode);
    }
    if (!exists) {
        Info.Title = LeftText("[not found: " + ExtractFileName(name) + "]", 30);
        Info.Found = TFileFound::Missing;
        return finish();
    }
    if (openError != 0) {
        Info.Found = TFileFound::Unreadable;
        return finish();  // there but not readable: not valid, no message
    }
    Info.Found = TFileFound::Read;
    if (st.st_size <= 5)
        return finish();

    const std::int64_t fileDate = EncodeFileDate(st.st_mtim.tv_sec);
    const std::string volume = LeftText(GetVolumeLabelOfDevice(st.st_dev), 20);
    const std::int64_t fileLength = st.st_size;
    auto restore = [&] {
        Info.Found = TFileFound::Read;
        Info.FileDate = fileDate;
        Info.VolumeLabel = volume;
        Info.FileLength = fileLength;
    };
    restore();
    FileDateTime = FileDateToDateTime(fileDate);

    TFileReader reader(file, fileLength);
    // A rejected candidate leaves nothing of its fields behind.
    auto restart = [&] {
        ResetInfo();
        Info.FileName = ExpandFileName(name);
        restore();
    };
    std::int64_t pos = 0;  // the end of the bytes examined
    for (;;) {
        // The 4-byte window ends at Pos; only a window that starts with the sync bits can
        // decode, so the search goes from one such window to the next.
        std::size_t avail = 0;
        const unsigned char *p = reader.At(pos, 4, avail);
        if (avail < 4)
            break;
        std::int64_t h = pos;  // start of the window
        pos += 4;
        bool decoded = DecodeHeader(BigEndian32(p), Info);
        while (!decoded && pos < fileLength) {
            h = NextSyncWindow(reader, h + 1, pos);
            if (h < 0)
                break;
            p = reader.At(h, 4, avail);
            decoded = DecodeHeader(BigEndian32(p), Info);
        }
        FirstValidHeader = h;

        if (decoded && h + Info.FrameLength + 4 <= fileLength) {
            TMPEGInfo first;
            if (AcceptPair(reader, h, Info, first)) {
                // The fields kept are those of the pair's second header.
                const std::int64_t vbr = VbrDuration(reader, h, first);
                if (vbr >= 0)
                    Info.Duration = static_cast<std::uint16_t>(std::min<std::int64_t>(vbr, MaxDuration));
                ReadTag(reader, Info);
                return finish();
            }
            restart();
            pos = h + 1;
        } else {
            restart();
            FirstValidHeader = fileLength + 1;
        }
        if (pos >= fileLength || fileLength - pos < 4)
            break;
    }
    finish();
}
