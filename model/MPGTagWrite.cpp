#include "model/MPEGAudio.h"

#include "model/id3/Id3v1.h"
#include "model/id3/Id3v2.h"
#include "model/id3/Id3v2Write.h"
#include "model/TagWritePlan.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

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

// The fields of Info a write puts into the file. What the analysis shows for a file
// without a tag (its name as title, "[notag]" elsewhere) is no one's text: outside "ID3v1
// only", where the block has always taken it, it becomes blank.
Id3v1::TFields FieldsToWrite(const TMPEGInfo &Info, bool StandIns)
{
    Id3v1::TFields fields{std::string(Info.Title()),
                          std::string(Info.Artist()),
                          std::string(Info.Album()),
                          Info.Year.str(),
                          std::string(Info.Comment()),
                          Info.Track,
                          Info.Genre};
    if (StandIns && GetTagWrite() != TTagWrite::V1) {
        if (fields.Title == LeftText(ExtractFileName(Info.FileName()), static_cast<int>(Id3v1::Title.Size)))
            fields.Title.clear();
        for (std::string *text : {&fields.Artist, &fields.Album, &fields.Comment})
            if (*text == "[notag]")
                text->clear();
    }
    return fields;
}

}  // namespace

TId3v2Change TMPEGAudio::Id3v2ChangeOf() const
{
    // Only the fields that differ from what the entry showed: an ID3v2 text longer than
    // ID3v1 holds stays whole while another field is edited.
    if (!Tag2()) {
        // A new tag gets every field the entry has.
        const Id3v1::TFields fields = FieldsToWrite(Info, !HasId3v1());
        TId3v2Texts now;
        now.Title = fields.Title;
        now.Artist = fields.Artist;
        now.Album = fields.Album;
        now.Year = TrimText(fields.Year);
        now.Comment = fields.Comment;
        now.Genre = fields.Genre < GenreNames.size() ? GenreNames[fields.Genre] : "";
        now.Track = fields.Track;
        return ChangeBetween(TId3v2Texts{}, now);
    }
    TId3v2Change change;
    const TId3v2Texts &v2 = Tag2()->V2;
    const TV1Texts &v1 = Tag2()->V1;
    const bool fromV2 = Tag2()->Shown;
    auto field = [&](std::optional<std::string> &into, std::string_view now, std::string_view shown1,
                     std::string_view shown2) {
        if (now != (fromV2 ? shown2 : shown1))
            into = std::string(now);
    };
    field(change.Title, Info.Title(), v1.Title, v2.Title);
    field(change.Artist, Info.Artist(), v1.Artist, v2.Artist);
    field(change.Album, Info.Album(), v1.Album, v2.Album);
    field(change.Year, TrimText(Info.Year.str()), TrimText(v1.Year.str()), v2.Year);
    field(change.Comment, Info.Comment(), v1.Comment, v2.Comment);
    const std::uint8_t genre = fromV2 ? GenreCode(v2.Genre) : v1.Genre;
    if (Info.Genre != genre)
        change.Genre = Info.Genre < GenreNames.size() ? GenreNames[Info.Genre] : "";
    const std::uint32_t track = fromV2 ? (v2.Track <= 255 ? v2.Track : 0) : v1.Track;
    if (Info.Track != track)
        change.Track = Info.Track;
    return change;
}

int TMPEGAudio::WriteWith(TTagWriteFor For, const TId3v2Change &Change)
{
    if (!FileExists(Info.FileName()))
        return -1;
    // What the file carries now decides, as it does for the journal of the write.
    const TTagWritePlan plan = PlanTagWrite(TagsPresent(Info.FileName()), GetTagWrite(), For);
    const TId3v1Block block =
        Id3v1::WriteFields(FieldsToWrite(Info, !HasId3v1() && !ShowsId3v2()), Id3v1::TPad::Nul, true);
    const int result = WritePlannedTags(Info.FileName(), plan, Change, block);
    ReadInfo();
    return result;
}

int TMPEGAudio::WriteTag()
{
    return WriteWith(TTagWriteFor::Fields, Id3v2ChangeOf());
}

int TMPEGAudio::WriteBothTags(const TId3v2Texts &V2, const std::vector<TFrameEdit> &Frames)
{
    // Under "ID3v1 only" the tag's texts were never read: nothing to compare V2 with.
    if (Tag2() && !Tag2()->TextsRead)
        return WriteTag();
    // Only the texts that changed: a date of TDRC, a "3/12" of TRCK or a genre of its own
    // stay as they are unless their field was edited. A new tag gets every text given.
    TId3v2Change change = ChangeBetween(Tag2() ? Tag2()->V2 : TId3v2Texts{}, V2);
    change.Frames = Frames;
    return WriteWith(TTagWriteFor::Fields, change);
}

int TMPEGAudio::RemoveTag()
{
    if (!FileExists(Info.FileName()))
        return -1;
    int result = 0;
    {
        TFile file;
        result = file.Open(Info.FileName(), TFile::TAccess::ReadWrite);
        std::int64_t size = 0;
        if (result == 0)
            if (const int err = file.Size(size))
                throw FileError(TFileAction::Read, Info.FileName(), err);
        if (result == 0 && EndsInId3v1(file, size))
            if (const int err = file.Truncate(size - static_cast<std::int64_t>(Id3v1::BlockSize)))
                throw FileError(TFileAction::Cut, Info.FileName(), err);
    }
    ReadInfo();
    return result;
}

std::optional<int> TMPEGAudio::FillId3v1FromId3v2()
{
    if (Tag2() && !Tag2()->TextsRead) {
        // Read under "ID3v1 only": the tag's texts are read now, from its bytes.
        const std::int64_t head = Id3v2HeadLength(Info.FileName());
        TFile file;
        if (head > 0 && file.Open(Info.FileName()) == 0) {
            std::vector<unsigned char> tag(static_cast<std::size_t>(head));
            std::size_t got = 0;
            if (file.ReadAt(tag.data(), tag.size(), 0, got) == 0) {
                TId3v2Bytes source(tag.data(), got);
                TId3v2Texts texts;
                if (Id3v2::ReadTag(source, texts)) {
                    Tag2()->V2 = std::move(texts);
                    Tag2()->TextsRead = true;
                }
            }
        }
    }
    if (!Tag2() || !Tag2()->V2.HasText)
        return std::nullopt;
    ChooseTags(TTagChoice::V2First);
    return WriteWith(TTagWriteFor::Id3v1Copy, {});
}
