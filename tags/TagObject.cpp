#include "tags/TagObject.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

namespace {

// Closes the descriptor on every path out of WriteToFile.
class TFileHandle {
public:
    explicit TFileHandle(int Fd) : m_Fd(Fd) {}
    ~TFileHandle()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    TFileHandle(const TFileHandle &) = delete;
    TFileHandle &operator=(const TFileHandle &) = delete;

    int Get() const { return m_Fd; }
    // The close of a successful write, whose error still counts.
    int Close()
    {
        const int rc = ::close(m_Fd);
        m_Fd = -1;
        return rc;
    }

private:
    int m_Fd;
};

EInOutError WriteError(int Code, const std::string &What, const std::string &Name)
{
    return EInOutError(Code, "TTagObj.WriteToFile(): " + What + " " + Name + ": " +
                                 SysErrorMessage(Code));
}

}  // namespace

void TTagObj::Clear()
{
    TagData = TTagData{};
}

void TTagObj::WriteToFile(bool AllFields)
{
    if (FileName.empty())
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "Filename must be specified"), {}));
    if (!FileExists(FileName))
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "File doesn't exist: %1"), {FileName}));

    TFileHandle file(::open(FileName.c_str(), O_RDWR | O_CLOEXEC));
    if (file.Get() < 0)
        throw ETagOpenError(errno, TErrorText(QT_TRANSLATE_NOOP("Exception", "Unable to open file: %1"), {FileName}));

    struct stat st {};
    if (::fstat(file.Get(), &st) != 0)
        throw WriteError(errno, "cannot read the size of", FileName);
    const off_t size = st.st_size;
    if (size <= 0)
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "The file is empty"), {}));
    // A non-empty file too short for a tag block cannot be read from size - 128.
    if (size < static_cast<off_t>(sizeof(TTagBlock)))
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "Stream read error"), {}));

    const off_t tagAt = size - static_cast<off_t>(sizeof(TTagBlock));
    TTagBlock old{};
    ssize_t got;
    do
        got = ::pread(file.Get(), old.data(), old.size(), tagAt);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw WriteError(errno, "cannot read the tag of", FileName);
    if (got != static_cast<ssize_t>(old.size()))
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "Stream read error"), {}));

    if (!Id3v1::HasMarker(old.data())) {
        // A new block goes at the end in one write; a failed or short write is cut off
        // again, so the file never keeps half a block.
        const TTagBlock block = TagToBuffer(TagData);
        if (const int code = WriteAllAt(file.Get(), block.data(), block.size(), size)) {
            if (::ftruncate(file.Get(), size) != 0)
                throw WriteError(errno, "cannot remove the partial tag of", FileName);
            throw WriteError(code, "cannot append the tag to", FileName);
        }
    } else {
        // A track number in the file stays: the comment then has 28 characters.
        const std::uint8_t track = Id3v1::BlockTrack(old);
        TTagData merged = TagData;
        if (!AllFields) {
            // Keep the file's value for every field given empty; TagData itself stays as
            // the caller filled it, for the next file.
            TTagBlock withoutTrack = old;
            if (track != 0)
                Id3v1::SetBlockTrack(withoutTrack, 0);
            const TTagData current = BufferToTag(withoutTrack);
            if (merged.Title.empty())
                merged.Title = current.Title;
            if (merged.Artist.empty())
                merged.Artist = current.Artist;
            if (merged.Album.empty())
                merged.Album = current.Album;
            if (merged.Year.empty())
                merged.Year = current.Year;
            if (merged.Comment.empty())
                merged.Comment = current.Comment;
            if (merged.Genre == 255)
                merged.Genre = current.Genre;
        }
        TTagBlock block = TagToBuffer(merged);
        if (track != 0)
            Id3v1::SetBlockTrack(block, track);
        if (const int code = WriteAllAt(file.Get(), block.data(), block.size(), tagAt))
            throw WriteError(code, "cannot write the tag of", FileName);
    }

    if (file.Close() != 0)
        throw WriteError(errno, "cannot write the tag of", FileName);
}
