#include "model/MPEGAudio.h"

#include "model/Id3v1.h"
#include "model/Id3v2.h"
#include "model/Id3v2Header.h"
#include "model/Id3v2Write.h"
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

// The block over the file's last one, or appended after its end; the file's open error.
int WriteBlockInPlace(const std::string &Name, const TId3v1Block &Block)
{
    TTagFile file(Name);
    const int result = file.OpenError();
    if (result == 0) {
        // The old block is replaced where it stands; a new one is appended in one
        // write, so the audio data never changes.
        const std::int64_t size = file.Size();
        file.WriteBlock(Block.data(), Block.size(), size, file.EndsInTag(size));
    }
    return result;
}

// The texts of Now that differ from those of Was.
TId3v2Change ChangeBetween(const TId3v2Texts &Was, const TId3v2Texts &Now)
{
    TId3v2Change change;
    auto field = [](std::optional<std::string> &Into, const std::string &Old, const std::string &New) {
        if (New != Old)
            Into = New;
    };
    field(change.Title, Was.Title, Now.Title);
    field(change.Artist, Was.Artist, Now.Artist);
    field(change.Album, Was.Album, Now.Album);
    field(change.Year, Was.Year, Now.Year);
    field(change.Comment, Was.Comment, Now.Comment);
    field(change.Genre, Was.Genre, Now.Genre);
    if (Now.Track != Was.Track)
        change.Track = Now.Track;
    return change;
}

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
        // Both tags change in one copy that replaces the file whole; with no ID3v2 field
        // to change, ID3v1 is written in place as ever.
        const TId3v2Change change = Id3v2ChangeOf();
        if (!change.Empty()) {
            WriteTagsByCopy(Info.FileName, change, &block);
            ReadInfo();
            return 0;
        }
    }
    const int result = WriteBlockInPlace(Info.FileName, block);
    ReadInfo();
    return result;
}

int TMPEGAudio::WriteBothTags(const TId3v2Texts &V2, const std::vector<TFrameEdit> &Frames)
{
    // Under "ID3v1 only" the tag's texts were never read: nothing to compare V2 with.
    if (!m_Tag2 || !m_Tag2->TextsRead)
        return WriteTag();
    if (!FileExists(Info.FileName))
        return -1;
    const auto block = BuildTagBlock();
    // Only the texts that changed: a date of TDRC, a "3/12" of TRCK or a genre of its own
    // stay as they are unless their field was edited.
    TId3v2Change change = ChangeBetween(m_Tag2->V2, V2);
    change.Frames = Frames;
    // A file without an ID3v1 tag whose ID3v1 fields were left empty gets none: an empty
    // one would hide its ID3v2 texts in the list.
    const bool noV1 = !HasId3v1() && Info.Title.empty() && Info.Artist.empty() && Info.Album.empty() &&
                      Info.Comment.empty() && Info.Year.empty() && Info.Genre == 255 && Info.Track == 0;
    int result = 0;
    if (change.Empty() && noV1)
        result = 0;
    else if (change.Empty())
        result = WriteBlockInPlace(Info.FileName, block);
    else
        WriteTagsByCopy(Info.FileName, change, noV1 ? nullptr : &block);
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

std::optional<int> TMPEGAudio::FillId3v1FromId3v2()
{
    if (m_Tag2 && !m_Tag2->TextsRead) {
        // Read under "ID3v1 only": the tag's texts are read now, from its bytes.
        TFile file;
        std::int64_t size = 0;
        if (file.Open(Info.FileName) == 0 && file.Size(size) == 0) {
            unsigned char head[Id3v2Header::Size];
            std::size_t got = 0;
            Id3v2Header::THeader header;
            if (file.ReadAt(head, sizeof head, 0, got) == 0 && got == sizeof head && Id3v2Header::Parse(head, header)) {
                std::vector<unsigned char> tag(static_cast<std::size_t>(std::min<std::int64_t>(Id3v2Header::TotalLength(header), size)));
                if (file.ReadAt(tag.data(), tag.size(), 0, got) == 0) {
                    TId3v2Bytes source(tag.data(), got);
                    TId3v2Texts texts;
                    if (Id3v2::ReadTag(source, texts)) {
                        m_Tag2->V2 = std::move(texts);
                        m_Tag2->TextsRead = true;
                    }
                }
            }
        }
    }
    if (!m_Tag2 || !m_Tag2->V2.HasText)
        return std::nullopt;
    ChooseTags(TTagChoice::V2First);
    return WriteTag();
}
