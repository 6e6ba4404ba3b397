#include "model/Id3v2Write.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

namespace {

[[noreturn]] void Fail(const char *what, const std::string &name, int err)
{
    throw EInOutError(err, TErrorText(what, {name, SysErrorMessage(err)}));
}

// The copy in the target's folder; removed unless it was renamed into place.
class TTempCopy {
public:
    explicit TTempCopy(const std::string &target) : m_Target(target)
    {
        m_Name = ExtractFilePath(target) + "." + ExtractFileName(target) + ".XXXXXX";
        std::vector<char> pattern(m_Name.begin(), m_Name.end());
        pattern.push_back('\0');
        m_Fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (m_Fd < 0)
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), target, errno);
        m_Name = pattern.data();
    }
    ~TTempCopy()
    {
        if (m_Fd >= 0)
            close(m_Fd);
        if (!m_Renamed)
            unlink(m_Name.c_str());
    }
    TTempCopy(const TTempCopy &) = delete;
    TTempCopy &operator=(const TTempCopy &) = delete;

    const std::string &Name() const { return m_Name; }
    int Fd() const { return m_Fd; }

    void Write(const void *data, std::size_t count, std::int64_t at)
    {
        if (const int err = WriteAllAt(m_Fd, data, count, at))
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), m_Target, err);
    }

    void Commit(mode_t mode)
    {
        if (fchmod(m_Fd, mode & 07777) != 0 || fsync(m_Fd) != 0)
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), m_Target, errno);
        if (rename(m_Name.c_str(), m_Target.c_str()) != 0)
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), m_Target, errno);
        m_Renamed = true;
    }

private:
    std::string m_Target;
    std::string m_Name;
    int m_Fd = -1;
    bool m_Renamed = false;
};

// The file a link points at: the link itself stays.
std::string RealTarget(const std::string &name)
{
    char buffer[PATH_MAX];
    return realpath(name.c_str(), buffer) ? std::string(buffer) : name;
}

void CopyInto(const std::string &source, TTempCopy &copy, struct stat &st)
{
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        Fail(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"), source, errno);
    struct TClose {
        int fd;
        ~TClose() { close(fd); }
    } closer{fd};
    if (fstat(fd, &st) != 0)
        Fail(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"), source, errno);
    if (!S_ISREG(st.st_mode))
        Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), source, EINVAL);
    std::vector<unsigned char> buffer(1 << 20);
    std::int64_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"), source, errno);
        if (n == 0)
            break;
        copy.Write(buffer.data(), static_cast<std::size_t>(n), at);
        at += n;
    }
}

TagLib::String Utf8(const std::string &text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

// The comment without a description is the one the list shows; a player's own comments
// (those with a description) stay as they are.
void SetComment(TagLib::ID3v2::Tag &tag, const std::string &text)
{
    TagLib::ID3v2::CommentsFrame *plain = nullptr;
    for (TagLib::ID3v2::Frame *f : tag.frameList("COMM")) {
        auto *c = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(f);
        if (c && c->description().isEmpty()) {
            plain = c;
            break;
        }
    }
    if (text.empty()) {
        if (plain)
            tag.removeFrame(plain);
        return;
    }
    if (!plain) {
        plain = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        plain->setLanguage("eng");
        tag.addFrame(plain);
    }
    plain->setText(Utf8(text));
}

void ApplyChange(const std::string &tempName, const std::string &target, const TId3v2Change &change)
{
    TagLib::MPEG::File file(tempName.c_str(), false);
    if (!file.isValid() || !file.hasID3v2Tag())
        Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), target, EINVAL);
    TagLib::ID3v2::Tag &tag = *file.ID3v2Tag();
    const unsigned version = tag.header()->majorVersion();
    if (change.Title)
        tag.setTitle(Utf8(*change.Title));
    if (change.Artist)
        tag.setArtist(Utf8(*change.Artist));
    if (change.Album)
        tag.setAlbum(Utf8(*change.Album));
    if (change.Year)
        tag.setYear(static_cast<unsigned>(std::strtoul(change.Year->c_str(), nullptr, 10)));
    if (change.Comment)
        SetComment(tag, *change.Comment);
    if (change.Genre)
        tag.setGenre(Utf8(*change.Genre));
    if (change.Track)
        tag.setTrack(*change.Track);
    const auto as = version >= 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3;
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, as, TagLib::File::DoNotDuplicate))
        Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), target, EIO);
}

// The ID3v1 block over the copy's last one, or after its end.
void PutV1Block(TTempCopy &copy, const TId3v1Block &block)
{
    struct stat st;
    if (fstat(copy.Fd(), &st) != 0)
        Fail(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), copy.Name(), errno);
    std::int64_t at = st.st_size;
    const auto size = static_cast<std::int64_t>(Id3v1::BlockSize);
    if (st.st_size > size) {
        unsigned char marker[Id3v1::Marker.Size];
        if (pread(copy.Fd(), marker, sizeof marker, st.st_size - size) == static_cast<ssize_t>(sizeof marker) &&
            Id3v1::HasMarker(marker))
            at = st.st_size - size;
    }
    copy.Write(block.data(), block.size(), at);
}

}  // namespace

void WriteTagsByCopy(const std::string &FileName, const TId3v2Change &Change, const TId3v1Block *V1Block)
{
    const std::string target = RealTarget(FileName);
    TTempCopy copy(target);
    struct stat st;
    CopyInto(target, copy, st);
    if (!Change.Empty())
        ApplyChange(copy.Name(), target, Change);
    if (V1Block)
        PutV1Block(copy, *V1Block);
    copy.Commit(st.st_mode);
}
