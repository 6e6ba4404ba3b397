#include "model/MPGTools.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/Id3v1.h"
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

int TMPEGAudio::WriteTag()
{
    if (!FileExists(Info.FileName))
        return -1;
    const auto block = BuildTagBlock();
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
