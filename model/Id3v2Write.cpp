/*
 * Changes a file's ID3v2 tag and ID3v1 block by working on a complete copy beside it and renaming
 * that copy over the file. WriteTagsByCopy sets the order: resolve links, copy the bytes, let
 * ApplyChange edit the ID3v2 tag, put the ID3v1 block, flush, tell the watcher, rename. TTempCopy
 * owns the copy and deletes it when an exception ends this early. The watcher is a pointer per
 * thread, which TTagCopyWatch objects set and put back.
 */
#include "model/Id3v2Write.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include "model/Id3v2Frames.h"
#include "model/Id3v2Header.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

// The watcher of this thread's writes by copy.
thread_local TTagCopyWatcher *CurrentWatcher = nullptr;

std::int64_t HeadLength(const TFile &File, std::int64_t Size)
{
    return Id3v2Header::TagsEnd(Size, [&](std::int64_t Pos, unsigned char *Bytes) {
        // True only for a whole header: a failed read and a file that ends inside the header both
        // answer false.
        std::size_t got = 0;
        return File.ReadAt(Bytes, Id3v2Header::Size, Pos, got) == 0 && got == Id3v2Header::Size;
    });
}

// The copy in the target's folder, created exclusively under a name of its own; removed
// unless it was renamed into place.
class TTempCopy {
public:
    explicit TTempCopy(const std::string &target) : m_Target(target)
    {
        // For "/music/a.mp3" the pattern is "/music/.a.mp3.XXXXXX"; mkostemp replaces the X's in
        // place, so pattern then holds the real name. Staying in the target's folder lets the
        // later rename replace the file in one step.
        std::string pattern = ExtractFilePath(target) + "." + ExtractFileName(target) + ".XXXXXX";
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            throw FileError(TFileAction::Write, target, errno);
        close(fd);
        m_Name = pattern;
        if (const int err = m_File.Open(m_Name, TFile::TAccess::ReadWrite)) {
            // The destructor does not run when a constructor throws, so the new file is removed
            // here.
            unlink(m_Name.c_str());
            throw FileError(TFileAction::Write, target, err);
        }
    }
    ~TTempCopy()
    {
        if (!m_Renamed)
            unlink(m_Name.c_str());
    }
    TTempCopy(const TTempCopy &) = delete;
    TTempCopy &operator=(const TTempCopy &) = delete;

    const std::string &Name() const { return m_Name; }
    TFile &File() { return m_File; }

    void Write(const void *data, std::size_t count, std::int64_t at)
    {
        if (const int err = m_File.WriteAt(data, count, at))
            throw FileError(TFileAction::Write, m_Target, err);
    }

    // Flushed to the disk and given the file's permissions; the stamp it then has, which
    // the rename keeps.
    TFileStamp Flush(mode_t mode)
    {
        // The bytes must be on the disk before the rename, or a crash could leave the target's
        // name on an incomplete file. 07777 drops the file type from the mode and keeps the
        // permission bits.
        const int fd = open(m_Name.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        const bool synced = fd >= 0 && fchmod(fd, mode & 07777) == 0 && fsync(fd) == 0 && fstat(fd, &st) == 0;
        // errno is saved first, as close may change it.
        const int err = synced ? 0 : errno;
        if (fd >= 0)
            close(fd);
        if (!synced)
            throw FileError(TFileAction::Write, m_Target, err);
        // No Write may follow: the file is closed and its stamp taken.
        if (const int closeErr = m_File.Close())
            throw FileError(TFileAction::Write, m_Target, closeErr);
        return FileStampOf(st);
    }

    // Renamed over the file.
    void Replace()
    {
        if (rename(m_Name.c_str(), m_Target.c_str()) != 0)
            throw FileError(TFileAction::Replace, m_Target, errno);
        // The temporary name is gone now, so the destructor has nothing to remove.
        m_Renamed = true;
    }

private:
    std::string m_Target;
    std::string m_Name;
    TFile m_File;
    bool m_Renamed = false;
};

// The file a link points at: the link itself stays.
std::string RealTarget(const std::string &name)
{
    char buffer[PATH_MAX];
    // When realpath fails, as for a missing file, the name stays as given and opening it in
    // CopyInto reports the error.
    return realpath(name.c_str(), buffer) ? std::string(buffer) : name;
}

// st is filled before the first byte is read; the Before stamp, the old size and the permissions
// come from it.
void CopyInto(const std::string &source, TTempCopy &copy, struct stat &st)
{
    TFile in;
    if (const int err = in.Open(source))
        throw FileError(TFileAction::Open, source, err);
    if (const int err = in.Status(st))
        throw FileError(TFileAction::Read, source, err);
    std::vector<unsigned char> buffer(1 << 20);
    for (std::int64_t at = 0;;) {
        std::size_t got = 0;
        if (const int err = in.ReadAt(buffer.data(), buffer.size(), at, got))
            throw FileError(TFileAction::Read, source, err);
        if (got == 0)
            break;
        copy.Write(buffer.data(), got, at);
        at += static_cast<std::int64_t>(got);
    }
}

// The bytes of the first ID3v2 tag of the file Name; empty when it starts with none.
std::string FirstTag(const std::string &name, const std::string &target)
{
    TFile file;
    unsigned char head[Id3v2Header::Size];
    std::size_t got = 0;
    int err = file.Open(name);
    if (!err)
        err = file.ReadAt(head, sizeof head, 0, got);
    if (err)
        throw FileError(TFileAction::Read, target, err);
    Id3v2Header::THeader header;
    if (got < sizeof head || !Id3v2Header::Parse(head, header))
        return {};
    // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257 bytes, to which TotalLength adds the header.
    // The resize below cuts the string when the file ends sooner.
    std::string tag(static_cast<std::size_t>(Id3v2Header::TotalLength(header)), '\0');
    if ((err = file.ReadAt(tag.data(), tag.size(), 0, got)) != 0)
        throw FileError(TFileAction::Read, target, err);
    tag.resize(got);
    return tag;
}

void ApplyChange(const std::string &tempName, const std::string &target, const TId3v2Change &change)
{
    // Read before TagLib saves, which overwrites these bytes.
    const std::string before = FirstTag(tempName, target);
    {
        // The inner block closes TagLib's file before the tag is read back. The false skips the
        // audio properties, which are not needed here.
        TagLib::MPEG::File file(tempName.c_str(), false);
        if (!file.isValid() || !file.hasID3v2Tag())
            throw FileError(TFileAction::Write, target, EINVAL);
        TagLib::ID3v2::Tag &tag = *file.ID3v2Tag();
        const unsigned version = tag.header()->majorVersion();
        ApplyId3v2Change(tag, change);
        const auto as = version >= 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3;
        // StripNone leaves the other kinds of tag in place, and DoNotDuplicate stops TagLib from
        // copying fields between ID3v2 and ID3v1.
        if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, as, TagLib::File::DoNotDuplicate))
            throw FileError(TFileAction::Write, target, EIO);
    }
    // TagLib writes every frame anew from its fields: those the change left get their
    // own bytes back (in the same length of tag, the padding taking up the difference).
    const std::string after = FirstTag(tempName, target);
    const std::string kept = KeepFrameBytes(before, after);
    // The bytes go over the start of the copy, so kept must be as long as after: a longer one
    // would run into the audio.
    if (kept != after) {
        TFile file;
        int err = file.Open(tempName, TFile::TAccess::ReadWrite);
        if (!err)
            err = file.WriteAt(kept.data(), kept.size(), 0);
        if (!err)
            err = file.Close();
        if (err)
            throw FileError(TFileAction::Write, target, err);
    }
}

// The ID3v1 block over the copy's last one, or after its end.
void PutV1Block(TTempCopy &copy, const TId3v1Block &block, const std::string &target)
{
    std::int64_t length = 0;
    if (const int err = copy.File().Size(length))
        throw FileError(TFileAction::Write, target, err);
    const auto size = static_cast<std::int64_t>(Id3v1::BlockSize);
    bool replace = false;
    // In a copy of 5,000 bytes the marker is looked for at 4,872, one block of 128 before the end.
    // If it is there the block is overwritten, otherwise the new one goes after the end.
    if (length > size) {
        unsigned char marker[Id3v1::Marker.Size];
        std::size_t got = 0;
        replace = copy.File().ReadAt(marker, sizeof marker, length - size, got) == 0 && got == sizeof marker &&
                  Id3v1::HasMarker(marker);
    }
    if (const int err = WriteTailBlock(copy.File(), block.data(), block.size(), length, replace).Error)
        throw FileError(TFileAction::Write, target, err);
}

}  // namespace

// The earlier watcher is saved before the body overwrites it. Watches nest, so they must end in
// reverse order and on the thread that made them.
TTagCopyWatch::TTagCopyWatch(TTagCopyWatcher &Watcher) : m_Previous(CurrentWatcher)
{
    CurrentWatcher = &Watcher;
}

TTagCopyWatch::~TTagCopyWatch()
{
    CurrentWatcher = m_Previous;
}

std::int64_t Id3v2HeadLength(const std::string &FileName)
{
    TFile file;
    std::int64_t size = 0;
    if (file.Open(FileName) != 0 || file.Size(size) != 0)
        return -1;
    return HeadLength(file, size);
}

void WriteTagsByCopy(const std::string &FileName, const TId3v2Change &Change, const TId3v1Block *V1Block)
{
    // Renaming over the link's own name would replace the link with a plain file.
    const std::string target = RealTarget(FileName);
    TTempCopy copy(target);
    struct stat st;
    CopyInto(target, copy, st);
    TTagCopyChange change;
    change.Path = target;
    change.Before = FileStampOf(st);
    change.OldHeadLength = HeadLength(copy.File(), st.st_size);
    change.NewHeadLength = change.OldHeadLength;
    if (!Change.Empty()) {
        ApplyChange(copy.Name(), target, Change);
        // If the tags of a 5,000,000-byte file grow from 2,000 to 4,096 bytes, saved must be
        // 5,002,096: 4,998,000 bytes follow the tags both times.
        std::int64_t saved = 0;
        if (const int err = copy.File().Size(saved))
            throw FileError(TFileAction::Write, target, err);
        change.HeadWritten = true;
        change.NewHeadLength = HeadLength(copy.File(), saved);
        // Only the tag may have changed, or the journal's old tag would not bring the
        // file back.
        if (change.NewHeadLength == 0 || saved - change.NewHeadLength != st.st_size - change.OldHeadLength)
            throw FileError(TFileAction::Write, target, EIO);
    }
    // Placed after the length check, which a block added at the end would upset.
    if (V1Block)
        PutV1Block(copy, *V1Block, target);
    change.V1Written = V1Block != nullptr;
    change.After = copy.Flush(st.st_mode);
    if (CurrentWatcher)
        CurrentWatcher->BeforeReplace(change);
    copy.Replace();
}
