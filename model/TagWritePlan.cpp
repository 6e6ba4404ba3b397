#include "model/TagWritePlan.h"

#include <array>

#include "model/id3/Id3v2Header.h"
#include "model/id3/Id3v2Write.h"
#include "model/MPEGAudio.h"
#include "model/text/TextUtils.h"
#include "platform/Errors.h"
#include "platform/File.h"

bool StartsWithId3v2(const TFile &File)
{
    Id3v2Header::THeader header;
    bool has = false;
    return Id3v2Header::ReadFileStart(File, header, has) == 0 && has;
}

bool EndsInId3v1(const TFile &File, std::int64_t Size)
{
    constexpr auto block = static_cast<std::int64_t>(Id3v1::BlockSize);
    if (Size <= block)
        return false;
    unsigned char marker[Id3v1::Marker.Size];
    std::size_t got = 0;
    if (const int err = File.ReadAt(marker, sizeof marker, Size - block, got))
        throw FileError(TFileAction::Read, File.Name(), err);
    return got == sizeof marker && Id3v1::HasMarker(marker);
}

TTagsPresent TagsPresent(const std::string &Name)
{
    TTagsPresent has;
    TFile file;
    std::int64_t size = 0;
    if (file.Open(Name) != 0 || file.Size(size) != 0)
        return has;
    has.V2 = StartsWithId3v2(file);
    try {
        has.V1 = EndsInId3v1(file, size);
    } catch (const Exception &) {
        has.V1 = false;
    }
    return has;
}

TId3v2Change NewTagChange(const Id3v1::TFields &Fields, const TId3v2Change &Change)
{
    TId3v2Change change = Change;
    auto fill = [](std::optional<std::string> &Into, const std::string &Text) {
        if (!Into && !TrimText(Text).empty())
            Into = TrimText(Text);
    };
    fill(change.Title, Fields.Title);
    fill(change.Artist, Fields.Artist);
    fill(change.Album, Fields.Album);
    fill(change.Year, Fields.Year);
    fill(change.Comment, Fields.Comment);
    if (!change.Genre && Fields.Genre < GenreNames.size())
        change.Genre = GenreNames[Fields.Genre];
    if (!change.Track && Fields.Track != 0)
        change.Track = Fields.Track;
    return change;
}

int WritePlannedTags(const std::string &Name, const TTagWritePlan &Plan, const TId3v2Change &Change,
                     const TId3v1Block &Block)
{
    if (Plan.V2 && !Change.Empty()) {
        // Both tags change in one write of the file; a new ID3v2 tag only with a field
        // to put in it.
        WriteTags(Name, Change, Plan.V1 ? &Block : nullptr, Plan.CreateV2);
        return 0;
    }
    if (!Plan.V1)
        return 0;
    TFile file;
    if (const int err = file.Open(Name, TFile::TAccess::ReadWrite))
        return err;
    // Journalled with the plan: nothing to tell in a rehearsal.
    if (RehearsingTagWrites())
        return 0;
    std::int64_t size = 0;
    if (const int err = file.Size(size))
        throw FileError(TFileAction::Read, Name, err);
    // The old block is replaced where it stands; a new one is appended in one write, and
    // a failed append cut away again, so the audio data never changes.
    const TTailWrite written = WriteTailBlock(file, Block.data(), Block.size(), size, EndsInId3v1(file, size));
    if (written.CutError)
        throw FileError(TFileAction::Cut, Name, written.CutError);
    if (written.Error)
        throw FileError(TFileAction::Write, Name, written.Error);
    if (const int err = file.Close())
        throw FileError(TFileAction::Write, Name, err);
    return 0;
}
