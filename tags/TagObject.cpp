#include "tags/TagObject.h"

#include <algorithm>

#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "model/text/TextUtils.h"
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

// The fields the block gets, for the file's ID3v2 tag: with "Not empties" only those given,
// with "All fields" every field offered.
TId3v2Change ChangeOf(const TTagData &Given, bool AllFields, const TTagFieldsOffered &Offered)
{
    TId3v2Change change;
    auto text = [&](std::optional<std::string> &into, const std::string &value, bool offered) {
        if ((AllFields && offered) || !value.empty())
            into = value;
    };
    text(change.Title, Given.Title, Offered.Title);
    text(change.Artist, Given.Artist, true);
    text(change.Album, Given.Album, true);
    text(change.Year, Given.Year, true);
    text(change.Comment, Given.Comment, true);
    if ((AllFields && Offered.Genre) || Given.Genre != 255)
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

}  // namespace

std::vector<TBlankedField> FieldsBlanked(const TTagData &Given, const TTagFieldsOffered &Offered,
                                         const std::vector<const TMPEGAudio *> &Entries)
{
    struct TField {
        const char *Name;
        bool Offered;
        bool Blank;
        bool (*Has)(const TMPEGAudio &);
    };
    const TField fields[] = {
        {QT_TRANSLATE_NOOP("TEditTAG", "Title"), Offered.Title, Given.Title.empty(),
         [](const TMPEGAudio &A) { return !A.Info.Title().empty(); }},
        {QT_TRANSLATE_NOOP("TEditTAG", "Artist"), true, Given.Artist.empty(),
         [](const TMPEGAudio &A) { return !A.Info.Artist().empty(); }},
        {QT_TRANSLATE_NOOP("TEditTAG", "Album"), true, Given.Album.empty(),
         [](const TMPEGAudio &A) { return !A.Info.Album().empty(); }},
        {QT_TRANSLATE_NOOP("TEditTAG", "Year"), true, Given.Year.empty(),
         [](const TMPEGAudio &A) { return !TrimText(A.Info.Year.str()).empty(); }},
        {QT_TRANSLATE_NOOP("TEditTAG", "Genre"), Offered.Genre, Given.Genre == 255,
         [](const TMPEGAudio &A) { return A.Info.Genre != 255; }},
        {QT_TRANSLATE_NOOP("TEditTAG", "Comment"), true, Given.Comment.empty(),
         [](const TMPEGAudio &A) { return !A.Info.Comment().empty(); }},
    };
    // An entry that shows no tag holds stand-ins ("[notag]"), no texts to lose.
    auto loses = [](const TMPEGAudio &A, const TField &F) { return (A.HasId3v1() || A.ShowsId3v2()) && F.Has(A); };
    std::vector<TBlankedField> blanked;
    for (const TField &f : fields) {
        if (!f.Offered || !f.Blank)
            continue;
        const auto files = static_cast<std::size_t>(
            std::count_if(Entries.begin(), Entries.end(), [&](const TMPEGAudio *A) { return loses(*A, f); }));
        if (files)
            blanked.push_back({f.Name, files});
    }
    return blanked;
}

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
    const bool hasV1 = Id3v1::HasMarker(old.data());
    const TTagWrite choice = GetTagWrite();
    const bool hasV2 = StartsWithId3v2(file);
    const TTagWritePlan plan = PlanTagWrite({hasV1, hasV2}, choice);
    // Under "ID3v1 only" every field is offered, as ever.
    const TTagFieldsOffered offered = choice == TTagWrite::V1 ? TTagFieldsOffered{} : Offered;
    if (const int err = file.Close())
        throw FileError(TFileAction::Write, FileName, err);

    TTagBlock block{};
    if (!hasV1) {
        // A new block goes at the end in one write; a failed or short write is cut off
        // again, so the file never keeps half a block.
        block = TagToBuffer(TagData);
    } else {
        // A track number in the file stays: the comment then has 28 characters.
        const std::uint8_t track = Id3v1::BlockTrack(old);
        TTagBlock withoutTrack = old;
        if (track != 0)
            Id3v1::SetBlockTrack(withoutTrack, 0);
        const TTagData current = BufferToTag(withoutTrack);
        TTagData merged = TagData;
        // Keep the file's value for every field given empty ("Not empties") or not
        // offered; TagData itself stays as the caller filled it, for the next file.
        if (!AllFields)
            merged = MergeNotEmpties(TagData, current);
        if (!offered.Title)
            merged.Title = current.Title;
        if (!offered.Genre)
            merged.Genre = current.Genre;
        block = TagToBuffer(merged);
        if (track != 0)
            Id3v1::SetBlockTrack(block, track);
    }
    TId3v2Change change = ChangeOf(TagData, AllFields, offered);
    if (plan.CreateV2) {
        // The new ID3v2 tag holds what the ID3v1 tag will hold.
        TTagBlock withoutTrack = block;
        const std::uint8_t track = Id3v1::BlockTrack(block);
        if (track != 0)
            Id3v1::SetBlockTrack(withoutTrack, 0);
        const TTagData t = BufferToTag(withoutTrack);
        change = NewTagChange({t.Title, t.Artist, t.Album, t.Year, t.Comment, track, t.Genre}, change);
    }
    // The frames ID3v1 has no field for (an album artist, a cover) go into the ID3v2 tag
    // the file has, whatever the setting says of the fields.
    TTagWritePlan written = plan;
    if (!Id3v2Extra.Empty() && (plan.V2 || hasV2)) {
        written.V2 = true;
        change = WithExtra(change, Id3v2Extra);
    }
    const int err = WritePlannedTags(FileName, written, change, block);
    if (err)
        throw ETagOpenError(err, TErrorText(QT_TRANSLATE_NOOP("Exception", "Unable to open file: %1"), {FileName}));
}
