#include "tags/TagObject.h"

#include "model/Id3v2Header.h"
#include "model/Id3v2Write.h"
#include "model/MPEGAudio.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

TTagData MergeNotEmpties(const TTagData &Given, const TTagData &Current)
{
    TTagData merged = Given;
    for (auto field : {&TTagData::Title, &TTagData::Artist, &TTagData::Album, &TTagData::Year, &TTagData::Comment})
        if ((merged.*field).empty())
            merged.*field = Current.*field;
    if (merged.Genre == 255)
        merged.Genre = Current.Genre;
    return merged;
}

namespace {

// The fields the block gets, for the file's ID3v2 tag: with "Not empties" only those given.
TId3v2Change ChangeOf(const TTagData &Given, bool AllFields)
{
    TId3v2Change change;
    auto text = [&](std::optional<std::string> &into, const std::string &value) {
        if (AllFields || !value.empty())
            into = value;
    };
    text(change.Title, Given.Title);
    text(change.Artist, Given.Artist);
    text(change.Album, Given.Album);
    text(change.Year, Given.Year);
    text(change.Comment, Given.Comment);
    if (AllFields || Given.Genre != 255)
        change.Genre = Given.Genre < GenreNames.size() ? GenreNames[Given.Genre] : "";
    return change;
}

// Extra over Change: its set fields replace Change's, its frame edits follow.
TId3v2Change WithExtra(TId3v2Change Change, const TId3v2Change &Extra)
{
    for (auto field : {&TId3v2Change::Title, &TId3v2Change::Artist, &TId3v2Change::Album, &TId3v2Change::Year,
                       &TId3v2Change::Comment, &TId3v2Change::Genre})
        if (Extra.*field)
            Change.*field = Extra.*field;
    if (Extra.Track)
        Change.Track = Extra.Track;
    Change.Frames.insert(Change.Frames.end(), Extra.Frames.begin(), Extra.Frames.end());
    return Change;
}

bool StartsWithId3v2(const TFile &File)
{
    unsigned char bytes[Id3v2Header::Size];
    std::size_t got = 0;
    Id3v2Header::THeader header;
    return File.ReadAt(bytes, sizeof bytes, 0, got) == 0 && got == sizeof bytes && Id3v2Header::Parse(bytes, header);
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

    TFile file;
    if (const int err = file.Open(FileName, TFile::TAccess::ReadWrite))
        throw ETagOpenError(err, TErrorText(QT_TRANSLATE_NOOP("Exception", "Unable to open file: %1"), {FileName}));

    std::int64_t size = 0;
    if (const int err = file.Size(size))
        throw FileError(TFileAction::Read, FileName, err);
    if (size <= 0)
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "The file is empty"), {}));
    // A non-empty file too short for a tag block cannot be read from size - 128.
    if (size < static_cast<std::int64_t>(sizeof(TTagBlock)))
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "Stream read error"), {}));

    const std::int64_t tagAt = size - static_cast<std::int64_t>(sizeof(TTagBlock));
    TTagBlock old{};
    std::size_t got = 0;
    if (const int err = file.ReadAt(old.data(), old.size(), tagAt, got))
        throw FileError(TFileAction::Read, FileName, err);
    if (got != old.size())
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "Stream read error"), {}));

    // The frames ID3v1 has no field for go into the ID3v2 tag whether or not it is kept in step.
    const bool hasV2 = StartsWithId3v2(file);
    const bool inStep = hasV2 && (GetKeepId3v2InStep() || !Id3v2Extra.Empty());
    const TId3v2Change change =
        WithExtra(GetKeepId3v2InStep() ? ChangeOf(TagData, AllFields) : TId3v2Change{}, Id3v2Extra);
    if (!Id3v1::HasMarker(old.data())) {
        // A new block goes at the end in one write; a failed or short write is cut off
        // again, so the file never keeps half a block.
        const TTagBlock block = TagToBuffer(TagData);
        if (inStep) {
            file.Close();
            // Only ID3v2 frames given (an album artist, a cover): a file without an ID3v1
            // tag gets no empty one, which would hide its ID3v2 texts in the list.
            const bool noV1Field = !AllFields && !Id3v2Extra.Empty() && TagData.Genre == 255 && TagData.Title.empty() &&
                                   TagData.Artist.empty() && TagData.Album.empty() && TagData.Year.empty() &&
                                   TagData.Comment.empty();
            WriteTagsByCopy(FileName, change, noV1Field ? nullptr : &block);
            return;
        }
        const TTailWrite written = WriteTailBlock(file, block.data(), block.size(), size, false);
        if (written.CutError)
            throw FileError(TFileAction::Cut, FileName, written.CutError);
        if (written.Error)
            throw FileError(TFileAction::Write, FileName, written.Error);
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
            merged = MergeNotEmpties(TagData, BufferToTag(withoutTrack));
        }
        TTagBlock block = TagToBuffer(merged);
        if (track != 0)
            Id3v1::SetBlockTrack(block, track);
        if (inStep) {
            // Both tags change in one copy that replaces the file whole.
            file.Close();
            WriteTagsByCopy(FileName, change, &block);
            return;
        }
        if (const int err = WriteTailBlock(file, block.data(), block.size(), size, true).Error)
            throw FileError(TFileAction::Write, FileName, err);
    }

    if (const int err = file.Close())
        throw FileError(TFileAction::Write, FileName, err);
}
