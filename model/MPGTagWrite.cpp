#include "model/MPEGAudio.h"


#include "model/Id3v1.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

// An open file for the tag operations, closed on every path.
class TTagFile {
public:
    TTagFile(const std::string &name) : m_OpenError(m_File.Open(name, TFile::TAccess::ReadWrite)) {}

    int OpenError() const { return m_OpenError; }

    std::int64_t Size()
    {
        std::int64_t size = 0;
        if (const int err = m_File.Size(size))
            throw FileError(TFileAction::Read, m_File.Name(), err);
        return size;
    }

    // True when the file is longer than a tag block and its last block has the marker.
    bool EndsInTag(std::int64_t size)
    {
        constexpr auto block = static_cast<std::int64_t>(Id3v1::BlockSize);
        if (size <= block)
            return false;
        unsigned char marker[Id3v1::Marker.Size];
        std::size_t got = 0;
        if (const int err = m_File.ReadAt(marker, sizeof marker, size - block, got))
            throw FileError(TFileAction::Read, m_File.Name(), err);
        return got == sizeof marker && Id3v1::HasMarker(marker);
    }

    // The block over the old one, or appended: a failed append is cut away again, and
    // its error is the one reported.
    void WriteBlock(const unsigned char *data, std::size_t count, std::int64_t size, bool replace)
    {
        if (const int err = WriteTailBlock(m_File, data, count, size, replace).Error)
            throw FileError(TFileAction::Write, m_File.Name(), err);
    }

    void Truncate(std::int64_t size)
    {
        if (const int err = m_File.Truncate(size))
            throw FileError(TFileAction::Cut, m_File.Name(), err);
    }

private:
    TFile m_File;
    int m_OpenError;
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
            // write, so the audio data never changes.
            const std::int64_t size = file.Size();
            file.WriteBlock(block.data(), block.size(), size, file.EndsInTag(size));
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
