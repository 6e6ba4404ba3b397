#include "model/MPEGAudio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "model/mpeg/AudioStream.h"
#include "model/mpeg/FrameHeader.h"
#include "model/id3/Id3v2Header.h"
#include "model/id3/Id3v1.h"
#include "model/cache/AnalysisCache.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/VolumeLabel.h"

namespace {

constexpr std::uint16_t MaxDuration = 65535;

std::uint16_t EstimateDuration(std::int64_t fileLength, std::int32_t bitRate)
{
    if (bitRate <= 0)
        return 0;
    // Length * 8 / (BitRate * 1000), without the overflow of the product.
    std::int64_t seconds = fileLength / (static_cast<std::int64_t>(bitRate) * 125);
    return static_cast<std::uint16_t>(std::min<std::int64_t>(seconds, MaxDuration));
}

// A read-only file read through a growing buffer. Reads past the open raise EInOutError.
class TFileReader : public TByteSource {
public:
    TFileReader(const TFile &file, std::int64_t size) : m_File(file), m_Size(size) { m_Buffer.swap(ThreadBuffer()); }
    ~TFileReader()
    {
        // Each thread keeps its buffer from file to file; a nested reader starts empty.
        if (m_Buffer.capacity() <= MaxChunk)
            ThreadBuffer().swap(m_Buffer);
    }
    TFileReader(const TFileReader &) = delete;
    TFileReader &operator=(const TFileReader &) = delete;

    std::int64_t Size() const override { return m_Size; }

    // At least min(Count, Size - Pos) bytes from Pos; the pointer stays good until the next call.
    const unsigned char *At(std::int64_t pos, std::size_t count, std::size_t &available) override
    {
        if (pos < m_Start || pos + static_cast<std::int64_t>(count) > m_Start + static_cast<std::int64_t>(m_Length)) {
            // The tag header looked at first is kept: a second look reads nothing.
            if (m_HeadLength > 0 && pos >= 0 &&
                pos + static_cast<std::int64_t>(count) <= static_cast<std::int64_t>(m_HeadLength)) {
                available = m_HeadLength - static_cast<std::size_t>(pos);
                return m_Head.data() + pos;
            }
            if (pos >= m_Start && pos < m_Start + static_cast<std::int64_t>(m_Length) && m_Length > 0)
                m_Chunk = std::min<std::size_t>(m_Chunk * 2, MaxChunk);  // reading on: read more at once
            Fill(pos, std::max(count, m_Chunk));
        }
        available = static_cast<std::size_t>(m_Start + static_cast<std::int64_t>(m_Length) - pos);
        return m_Buffer.data() + (pos - m_Start);
    }

    // Count bytes at Pos into Out, false where the file ends before. When little is left
    // from Pos on, all of it is read at once for the search to come; otherwise only these
    // bytes are read, so that a look at a tag's header does not read the tag.
    bool Peek(std::int64_t pos, std::size_t count, unsigned char *out)
    {
        if (pos + static_cast<std::int64_t>(count) > m_Size)
            return false;
        const auto end = [&] { return m_Start + static_cast<std::int64_t>(m_Length); };
        const bool small = m_Size - pos <= static_cast<std::int64_t>(SmallFile);
        if (pos < m_Start || pos + static_cast<std::int64_t>(count) > end())
            Fill(pos, small ? static_cast<std::size_t>(m_Size - pos) : count);
        if (pos + static_cast<std::int64_t>(count) > end())
            return false;
        std::memcpy(out, m_Buffer.data() + (pos - m_Start), count);
        if (pos == 0 && count <= m_Head.size()) {
            std::memcpy(m_Head.data(), out, count);
            m_HeadLength = count;
        }
        if (!small)
            m_Length = 0;  // the search starts with a chunk of its own
        return true;
    }

private:
    static std::vector<unsigned char> &ThreadBuffer()
    {
        thread_local std::vector<unsigned char> buffer;
        return buffer;
    }

    static constexpr std::size_t FirstChunk = 4096;
    static constexpr std::size_t MaxChunk = 1 << 20;
    static constexpr std::size_t SmallFile = 2 * FirstChunk;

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
    std::array<unsigned char, 16> m_Head{};
    std::size_t m_HeadLength = 0;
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

// The first of [Q, End) that starts the frame sync, null when none does.
const unsigned char *FindSync(const unsigned char *q, const unsigned char *end)
{
    while (q < end) {
        q = static_cast<const unsigned char *>(std::memchr(q, 0xFF, static_cast<std::size_t>(end - q)));
        if (!q)
            return nullptr;
        if (FrameHeader::HasSync(q))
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
            break;                      // the file was cut while it was searched
        std::size_t limit = avail - 3;  // windows starting in this buffer
        if (GetPumpMessagesHook()) {
            // Stop at the next multiple of 300 so the window repaints while we search.
            const std::int64_t nextPump = ((scan + 4) / 300 + 1) * 300;
            limit = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(limit), nextPump - 4 - scan + 1));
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
// where that frame ends. Then Info holds the second header's fields.
bool AcceptPair(TFileReader &reader, std::int64_t h, TMPEGInfo &Info)
{
    std::size_t avail = 0;
    const unsigned char *p = reader.At(h + Info.FrameLength, 4, avail);
    return avail >= 4 && DecodeHeader(FrameHeader::Word(p), Info);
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
        Id3v1::TFields fields;
        Id3v1::ReadFields(p, fields, Id3v1::TTrim::AtNul, Id3v1::TTrim::Raw);
        Info.SetTexts(fields.Title, fields.Artist, fields.Album, fields.Comment);
        Info.Year = fields.Year;
        Info.Track = fields.Track;
        Info.Genre = fields.Genre;
    } else {
        Info.SetTitle(LeftText(Info.FileLeaf(), Id3v1::Title.Size));
    }
}

}  // namespace

bool DecodeHeader(std::uint32_t W, TMPEGInfo &Info)
{
    TFrameHeader h;
    FrameHeader::Decode(W, h);
    Info.Version = h.Version;
    Info.Layer = h.Layer;
    Info.SampleRate = h.SampleRate;
    Info.BitRate = h.BitRate;
    Info.Mode = h.Mode;
    Info.Copyright = h.Copyright;
    Info.Original = h.Original;
    Info.ErrorProt = h.ErrorProt;
    Info.Padding = h.Padding;
    Info.FrameLength = h.FrameLength;
    if (Info.Version != 0)
        Info.Duration = EstimateDuration(Info.FileLength, Info.BitRate);
    return IsValidInfo(Info);
}

void TMPEGAudio::ReadInfo()
{
    const std::string name = Info.FileName();
    FirstValidHeader = 0;
    FileDateTime = 0;
    ResetInfo();
    SetTag2(nullptr);
    const std::string path = ExpandFileName(name);
    Info.SetFileName(path);

    struct stat st {};
    auto finish = [&] {
        RefreshMacro();
        // What was read is kept for the next look, under the stamp of the file opened.
        if (Info.Found == TFileFound::Read)
            if (TAnalysisCache *cache = AnalysisCache()) {
                std::string record;
                SaveRecord(record);
                cache->Store(path, FileIdentityOf(st), std::move(record));
            }
    };

    TFile file;
    const int openError = file.Open(path);
    bool exists;
    if (openError == 0) {
        st = file.OpenStatus();
        exists = true;
    } else {
        exists = openError != ENOENT && openError != ENOTDIR && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    if (!exists) {
        Info.SetTitle(LeftText("[not found: " + ExtractFileName(name) + "]", 30));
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
        Info.SetVolumeLabel(volume);
        Info.FileLength = fileLength;
    };
    restore();
    FileDateTime = FileDateToDateTime(fileDate);

    TFileReader reader(file, fileLength);
    // A rejected candidate leaves nothing of its fields behind.
    auto restart = [&] {
        ResetInfo();
        Info.SetFileName(path);
        restore();
    };
    // Whether a frame pair is found at Start or later; then Info holds the second header's
    // fields.
    auto search = [&](std::int64_t start) {
        std::int64_t pos = start;  // the end of the bytes examined
        for (;;) {
            // The 4-byte window ends at Pos; only a window that starts with the sync bits can
            // decode, so the search goes from one such window to the next.
            std::size_t avail = 0;
            const unsigned char *p = reader.At(pos, 4, avail);
            if (avail < 4)
                return false;
            std::int64_t h = pos;  // start of the window
            pos += 4;
            bool decoded = DecodeHeader(FrameHeader::Word(p), Info);
            while (!decoded && pos < fileLength) {
                h = NextSyncWindow(reader, h + 1, pos);
                if (h < 0)
                    break;
                p = reader.At(h, 4, avail);
                decoded = DecodeHeader(FrameHeader::Word(p), Info);
            }
            FirstValidHeader = h;

            if (decoded && h + Info.FrameLength + 4 <= fileLength) {
                if (AcceptPair(reader, h, Info))
                    return true;
                restart();
                pos = h + 1;
            } else {
                restart();
                FirstValidHeader = fileLength + 1;
            }
            if (pos >= fileLength || fileLength - pos < 4)
                return false;
        }
    };
    // The search jumps over the ID3v2 tags at the start, reading only their headers. When
    // nothing follows them, the tag may be damaged: the whole file is searched then.
    const std::int64_t tagsEnd = Id3v2Header::TagsEnd(
        fileLength, [&](std::int64_t at, unsigned char *out) { return reader.Peek(at, Id3v2Header::Size, out); });
    bool found = search(tagsEnd);
    if (!found && tagsEnd > 0) {
        restart();
        found = search(0);
    }
    if (found) {
        // The fields kept are those of the pair's second header; the playing time and the bit
        // rate are of the audio alone.
        const std::int64_t h = FirstValidHeader;
        TFrameHeader firstHeader;
        std::size_t avail = 0;
        FrameHeader::Decode(FrameHeader::Word(reader.At(h, 4, avail)), firstHeader);
        // In the order of the file's buffers: the first frame, the tail, then the samples.
        const AudioStream::TFrameCount count = AudioStream::HeaderFrameCount(reader, h, firstHeader);
        const std::int64_t end = AudioStream::AudioEnd(reader, h);
        ReadTag(reader, Info);
        const AudioStream::TFigures figures = AudioStream::Measure(reader, h, end, firstHeader, Info.BitRate, count);
        Info.Duration = static_cast<std::uint16_t>(std::min<std::int64_t>(figures.Seconds, MaxDuration));
        Info.BitRate = figures.BitRate;
        ReadId3v2(reader);
    }
    finish();
}
