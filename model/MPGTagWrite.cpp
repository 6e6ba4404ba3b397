#include "model/MPGTools.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/Id3v1.h"
#include "model/Id3v2Write.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

namespace {

// An open file for the tag operations, closed on every path.
class TTagFile {
public:
    TTagFile(const std::string &name) : m_Name(name)
    {
        m_Fd = open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_Fd < 0)
            m_OpenError = errno ? errno : EIO;
    }
    ~TTagFile()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    TTagFile(const TTagFile &) = delete;
    TTagFile &operator=(const TTagFile &) = delete;

    int OpenError() const { return m_OpenError; }

    std::int64_t Size()
    {
        struct stat st;
        if (fstat(m_Fd, &st) != 0)
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"));
        return st.st_size;
    }

    // True when the file is longer than a tag block and its last block has the marker.
    bool EndsInTag(std::int64_t size)
    {
        constexpr auto block = static_cast<std::int64_t>(Id3v1::BlockSize);
        if (size <= block)
            return false;
        unsigned char marker[Id3v1::Marker.Size];
        ssize_t n;
        do {
            n = pread(m_Fd, marker, sizeof marker, size - block);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"));
        return n == static_cast<ssize_t>(sizeof marker) && Id3v1::HasMarker(marker);
    }

    void WriteAt(const unsigned char *data, std::size_t count, std::int64_t at)
    {
        if (const int err = WriteAllAt(m_Fd, data, count, at))
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), err);
    }

    void Truncate(std::int64_t size)
    {
        if (ftruncate(m_Fd, size) != 0)
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to cut %1: %2"));
    }

    [[noreturn]] void Fail(const char *what, int err = errno ? errno : EIO)
    {
        throw EInOutError(err, TErrorText(what, {m_Name, SysErrorMessage(err)}));
    }

    int Fd() const { return m_Fd; }

private:
    std::string m_Name;
    int m_Fd = -1;
    int m_OpenError = 0;
};

}  // namespace

TId3v2Change TMPEGAudio::Id3v2ChangeOf() const
{
    // Only the fields that differ from what the entry showed: an ID3v2 text longer than
    // ID3v1 holds stays whole while another field is edited.
    TId3v2Change change;
    if (!m_Tag2)
        return change;
    const TId3v2Texts &v2 = m_Tag2->V2;
    const TV1Texts &v1 = m_Tag2->V1;
    const bool fromV2 = m_Tag2->Shown;
    auto field = [&](std::optional<std::string> &into, const std::string &now, const std::string &shown1,
                     const std::string &shown2) {
        if (now != (fromV2 ? shown2 : shown1))
            into = now;
    };
    field(change.Title, Info.Title, v1.Title, v2.Title);
    field(change.Artist, Info.Artist, v1.Artist, v2.Artist);
    field(change.Album, Info.Album, v1.Album, v2.Album);
    field(change.Year, TrimText(Info.Year.str()), TrimText(v1.Year.str()), v2.Year);
    field(change.Comment, Info.Comment, v1.Comment, v2.Comment);
    const std::uint8_t genre = fromV2 ? GenreCode(v2.Genre) : v1.Genre;
    if (Info.Genre != genre)
        change.Genre = Info.Genre < GenreNames.size() ? GenreNames[Info.Genre] : "";
    const std::uint32_t track = fromV2 ? (v2.Track <= 255 ? v2.Track : 0) : v1.Track;
    if (Info.Track != track)
        change.Track = Info.Track;
    return change;
}

int TMPEGAudio::WriteTag()
{
    if (!FileExists(Info.FileName))
        return -1;
    const auto block = BuildTagBlock();
    if (m_Tag2 && GetKeepId3v2InStep()) {
        // Both tags change in one copy that replaces the file whole.
        WriteTagsByCopy(Info.FileName, Id3v2ChangeOf(), &block);
        ReadInfo();
        return 0;
    }
    int result = 0;
    {
        TTagFile file(Info.FileName);
        result = file.OpenError();
        if (result == 0) {
            // The old block is replaced where it stands; a new one is appended in one
            // write, and a failed append is cut away again, so the audio data never changes.
            std::int64_t size = file.Size();
            if (file.EndsInTag(size)) {
                file.WriteAt(block.data(), block.size(), size - static_cast<std::int64_t>(block.size()));
            } else {
                try {
                    file.WriteAt(block.data(), block.size(), size);
                } catch (...) {
                    if (ftruncate(file.Fd(), size) != 0) {
                        // the append error is the one to report
                    }
                    throw;
                }
            }
        }
    }
    ReadInfo();
    return result;
}

int TMPEGAudio::RemoveTag()
{
    if (!FileExists(Info.FileName))
        return -1;
    int result = 0;
    {
        TTagFile file(Info.FileName);
        result = file.OpenError();
        if (result == 0) {
            std::int64_t size = file.Size();
            if (file.EndsInTag(size))
                file.Truncate(size - static_cast<std::int64_t>(Id3v1::BlockSize));
        }
    }
    ReadInfo();
    return result;
}
