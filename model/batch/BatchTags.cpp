#include "model/batch/BatchTags.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "model/MPEGAudio.h"
#include "model/text/TextUtils.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translatable.h"

namespace {

std::string_view TrimBlanks(std::string_view Text)
{
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
        Text.remove_prefix(1);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
        Text.remove_suffix(1);
    return Text;
}

bool TrackValue(std::string_view Text, std::uint8_t &Track)
{
    Text = TrimBlanks(Text);
    if (Text.empty())
        return false;
    unsigned value = 0;
    for (char c : Text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255)
            return false;
    }
    Track = static_cast<std::uint8_t>(value);
    return true;
}

}  // namespace

TNamePattern::TNamePattern(std::string_view Pattern)
{
    static const std::unordered_map<std::string, TField> Names = {
        {"T", TField::Title},      {"TITLE", TField::Title},     {"A", TField::Artist}, {"ARTIST", TField::Artist},
        {"ALB", TField::Album},    {"ALBUM", TField::Album},     {"Y", TField::Year},   {"YEAR", TField::Year},
        {"CMNT", TField::Comment}, {"COMMENT", TField::Comment}, {"N", TField::Track},  {"TR", TField::Track},
        {"TRACK", TField::Track},  {"*", TField::Skip},
    };
    auto fail = [&](const char *Text, std::string Arg) { throw Exception(TErrorText(Text, {std::move(Arg)})); };
    std::vector<bool> seen(7, false);
    bool anyField = false;
    std::size_t i = 0;
    while (i < Pattern.size()) {
        const std::size_t p = Pattern.find('%', i);
        if (p != i) {
            TPiece literal;
            literal.Text = std::string(Pattern.substr(i, p == std::string_view::npos ? std::string_view::npos : p - i));
            m_Pieces.push_back(std::move(literal));
            if (p == std::string_view::npos)
                break;
        }
        const std::size_t q = Pattern.find('%', p + 1);
        if (q == std::string_view::npos)
            fail(QT_TRANSLATE_NOOP("Exception", "The pattern has an item without its closing \"%\": %1"),
                 std::string(Pattern));
        std::string name(Pattern.substr(p + 1, q - p - 1));
        for (char &c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        const auto found = Names.find(name);
        if (found == Names.end())
            fail(QT_TRANSLATE_NOOP("Exception", "The pattern names an unknown field: %1"), "%" + name + "%");
        const auto index = static_cast<std::size_t>(found->second);
        if (found->second != TField::Skip && seen[index])
            fail(QT_TRANSLATE_NOOP("Exception", "The pattern names a field twice: %1"), "%" + name + "%");
        if (!m_Pieces.empty() && m_Pieces.back().IsField)
            fail(QT_TRANSLATE_NOOP("Exception", "Two fields of the pattern need a text between them: %1"),
                 std::string(Pattern));
        seen[index] = true;
        anyField = anyField || found->second != TField::Skip;
        TPiece field;
        field.IsField = true;
        field.Field = found->second;
        m_Pieces.push_back(std::move(field));
        i = q + 1;
    }
    if (!anyField)
        fail(QT_TRANSLATE_NOOP("Exception", "The pattern names no field: %1"), std::string(Pattern));
}

bool TNamePattern::MatchFrom(std::size_t Piece, std::string_view Rest, std::vector<std::string_view> &Values) const
{
    if (Piece == m_Pieces.size())
        return Rest.empty();
    const TPiece &piece = m_Pieces[Piece];
    if (!piece.IsField) {
        if (Rest.substr(0, piece.Text.size()) != piece.Text)
            return false;
        return MatchFrom(Piece + 1, Rest.substr(piece.Text.size()), Values);
    }
    auto acceptable = [&](std::string_view Value) {
        std::uint8_t track;
        if (piece.Field == TField::Track)
            return TrackValue(Value, track);
        return piece.Field == TField::Skip || !TrimBlanks(Value).empty();
    };
    if (Piece + 1 == m_Pieces.size()) {
        if (Rest.empty() || !acceptable(Rest))
            return false;
        Values[Piece] = Rest;
        return true;
    }
    // The next piece is a text: try the value up to each place it occurs, shortest first.
    const std::string &next = m_Pieces[Piece + 1].Text;
    for (std::size_t at = Rest.find(next, 1); at != std::string_view::npos; at = Rest.find(next, at + 1)) {
        const std::string_view value = Rest.substr(0, at);
        if (acceptable(value) && MatchFrom(Piece + 1, Rest.substr(at), Values)) {
            Values[Piece] = value;
            return true;
        }
    }
    return false;
}

bool TNamePattern::Match(std::string_view Name, TNameFields &Fields) const
{
    std::vector<std::string_view> values(m_Pieces.size());
    if (!MatchFrom(0, Name, values))
        return false;
    Fields = TNameFields{};
    for (std::size_t i = 0; i < m_Pieces.size(); ++i) {
        if (!m_Pieces[i].IsField)
            continue;
        const std::string value(TrimBlanks(values[i]));
        switch (m_Pieces[i].Field) {
        case TField::Title: Fields.Title = value; break;
        case TField::Artist: Fields.Artist = value; break;
        case TField::Album: Fields.Album = value; break;
        case TField::Year: Fields.Year = value; break;
        case TField::Comment: Fields.Comment = value; break;
        case TField::Track: {
            std::uint8_t track = 0;
            TrackValue(value, track);
            Fields.Track = track;
            break;
        }
        case TField::Skip: break;
        }
    }
    return true;
}

Id3v1::TFields CurrentTag(const TMPEGAudio &Entry)
{
    Id3v1::TFields fields;
    // Under "ID3v1 only" the block of a file without one starts blank, as it always did.
    if (!Entry.HasId3v1() && !(Entry.ShowsId3v2() && GetTagWrite() != TTagWrite::V1))
        return fields;
    fields.Title = Entry.Info.Title();
    fields.Artist = Entry.Info.Artist();
    fields.Album = Entry.Info.Album();
    fields.Year = Entry.Info.Year.str();
    fields.Comment = Entry.Info.Comment();
    fields.Track = Entry.Info.Track;
    fields.Genre = Entry.Info.Genre;
    return fields;
}

TTagPlan PlanTagsFromNames(const std::vector<const TMPEGAudio *> &Entries, const TNamePattern &Pattern)
{
    TTagPlan plan;
    plan.Rows.resize(Entries.size());
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        TTagRow &row = plan.Rows[i];
        row.Path = Entries[i]->GetFileName();
        row.Fields = CurrentTag(*Entries[i]);
        std::string name = ExtractFileName(row.Path);
        name.resize(name.size() - ExtractFileExt(name).size());
        TNameFields got;
        if (!Pattern.Match(name, got)) {
            row.Problem = QT_TRANSLATE_NOOP("Batch", "The name does not match the pattern");
            ++plan.Problems;
            continue;
        }
        // ID3v1 gets each text cut to its field, ID3v2 the whole text.
        auto put = [](const std::optional<std::string> &Got, std::string &V1, std::optional<std::string> &V2,
                      std::size_t Size) {
            if (!Got)
                return;
            V1 = LeftText(*Got, static_cast<int>(Size));
            V2 = *Got;
        };
        put(got.Title, row.Fields.Title, row.V2.Title, Id3v1::Title.Size);
        put(got.Artist, row.Fields.Artist, row.V2.Artist, Id3v1::Artist.Size);
        put(got.Album, row.Fields.Album, row.V2.Album, Id3v1::Album.Size);
        put(got.Year, row.Fields.Year, row.V2.Year, Id3v1::Year.Size);
        put(got.Comment, row.Fields.Comment, row.V2.Comment, Id3v1::Comment.Size);
        if (got.Track) {
            row.Fields.Track = *got.Track;
            row.V2.Track = *got.Track;
        }
    }
    return plan;
}

TTagPlan PlanTrackNumbers(const std::vector<const TMPEGAudio *> &Entries, int Start, bool PerFolder, TTrackTotal Total)
{
    TTagPlan plan;
    plan.Rows.resize(Entries.size());
    std::unordered_map<std::string, int> next;
    // The files numbered in each folder (all of them under one key without PerFolder).
    std::unordered_map<std::string, std::uint32_t> counted;
    for (const TMPEGAudio *entry : Entries)
        ++counted[PerFolder ? ExtractFilePath(entry->GetFileName()) : std::string()];
    int count = Start;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        TTagRow &row = plan.Rows[i];
        row.Path = Entries[i]->GetFileName();
        row.Fields = CurrentTag(*Entries[i]);
        int number = count++;
        if (PerFolder) {
            auto [it, inserted] = next.emplace(ExtractFilePath(row.Path), Start);
            number = it->second++;
        }
        if (number < 1 || number > 255) {
            row.Problem = QT_TRANSLATE_NOOP("Batch", "Track %1 does not fit: the tag holds 1 to 255");
            row.ProblemArg = std::to_string(number);
            ++plan.Problems;
            continue;
        }
        row.Fields.Track = static_cast<std::uint8_t>(number);
        row.V2.Track = static_cast<std::uint32_t>(number);
        if (Total == TTrackTotal::Count)
            row.V2.TrackTotal = counted[PerFolder ? ExtractFilePath(row.Path) : std::string()];
        else if (Total == TTrackTotal::None)
            row.V2.TrackTotal = 0;
    }
    return plan;
}

bool TagEndEntry(const std::string &Path, bool Remove, TJournalEntry &Entry)
{
    TFile file;
    struct stat st;
    if (file.Open(Path) != 0 || file.Status(st) != 0)
        return false;
    Entry = TJournalEntry{};
    Entry.Kind = TJournalEntry::Content;
    Entry.Path = ExpandFileName(Path);
    Entry.Before = FileStampOf(st);
    // As the tag writer does: the old block is replaced where it stands, a new one
    // appended; a removal cuts the old block.
    constexpr auto block = static_cast<std::int64_t>(Id3v1::BlockSize);
    Entry.Offset = st.st_size;
    if (st.st_size > block) {
        std::string old(Id3v1::BlockSize, '\0');
        std::size_t got = 0;
        if (file.ReadAt(old.data(), old.size(), st.st_size - block, got) != 0 || got != old.size())
            return false;
        if (Id3v1::HasMarker(reinterpret_cast<const unsigned char *>(old.data()))) {
            Entry.Offset = st.st_size - block;
            Entry.OldBytes = std::move(old);
        }
    }
    Entry.NewLength = Remove ? 0 : block;
    return true;
}

namespace {

// The file a name leads to, links followed; the name itself when there is none.
std::string TargetOf(const std::string &Path)
{
    char buffer[PATH_MAX];
    return realpath(Path.c_str(), buffer) ? std::string(buffer) : Path;
}

// The journal keeps what a tag write changes, not the tag: a frame it keeps is named by
// its hash, whatever the size of the tag, so no file is beyond undo before the write. A
// change whose own old bytes are past MaxJournalledBytes is refused when it is told.
bool BeyondUndo(const std::string &)
{
    return false;
}

// The stamp of the file a name leads to.
bool StampOf(const std::string &Path, TFileStamp &Stamp)
{
    TFile file;
    struct stat st;
    if (file.Open(Path) != 0 || file.Status(st) != 0)
        return false;
    Stamp = FileStampOf(st);
    return true;
}

}  // namespace

const char *const BeyondUndoQuestion = QT_TRANSLATE_NOOP(
    "Batch", "The ID3v2 tags of these files are larger than 1 MiB, too large to keep: writing them cannot be "
             "undone. Write them all the same?\n%1");

std::vector<std::string> TagWritesBeyondUndo(const std::vector<std::string> &Paths)
{
    std::vector<std::string> beyond;
    for (const std::string &path : Paths)
        if (BeyondUndo(path))
            beyond.push_back(path);
    return beyond;
}

TTagWriteJournal::TTagWriteJournal(TJournal &Journal, const std::string &Kind, const std::string &Title,
                                   const std::vector<std::string> &Paths, bool Remove, TTagWriteFor For,
                                   const std::vector<TId3v1Block> *Blocks, bool HeadOnly)
    : m_Operation(Journal, Kind, Title)
{
    for (std::size_t i = 0; i < Paths.size(); ++i) {
        const std::string &path = Paths[i];
        TJournalEntry entry;
        // A file that cannot be read is not written either; one without a tag loses none.
        if (!TagEndEntry(path, Remove, entry) || (Remove && entry.OldBytes.empty()))
            continue;
        if (!Remove) {
            // A write that leaves the ID3v1 tag alone leaves the file's end as it is.
            if (HeadOnly || !PlanTagWrite(TagsPresent(path), GetTagWrite(), For).V1)
                entry.NewLength = static_cast<std::int64_t>(entry.OldBytes.size());
            else if (Blocks && i < Blocks->size())
                entry.NewBytes.assign(reinterpret_cast<const char *>((*Blocks)[i].data()), (*Blocks)[i].size());
        }
        if (!Remove && BeyondUndo(path)) {
            TJournalEntry unkept;
            unkept.Kind = TJournalEntry::Unkept;
            unkept.Path = entry.Path;
            unkept.Before = entry.Before;
            m_Operation.Add(std::move(unkept));
            continue;
        }
        const std::size_t index = m_Operation.Add(std::move(entry));
        m_Index.emplace(path, index);
        m_ByTarget.emplace(TargetOf(path), index);
    }
    if (m_Operation.Count())
        m_Operation.Commit();
}

TTagWriteJournal::~TTagWriteJournal()
{
    try {
        m_Operation.Finish(m_Operation.Count());
    } catch (const Exception &) {
        // Without its stamps the record still undoes what the files show.
    }
}

void TTagWriteJournal::Written(const std::string &Path)
{
    const auto found = m_Index.find(Path);
    if (found == m_Index.end())
        return;
    // The stamp the write left, where the writer could not give the file the time it
    // told (a file of another owner keeps the system's time).
    if (const auto noted = m_Noted.find(TargetOf(Path)); noted != m_Noted.end()) {
        TFileStamp stamp;
        if (ReadFileStamp(Path, stamp))
            for (const auto &[index, told] : noted->second) {
                const TJournalEntry &entry = m_Operation.Record().Entries[index];
                if (told.Size == stamp.Size && !(entry.HasAfter && entry.After == stamp))
                    m_Operation.SetAfter(index, stamp);
            }
    }
    // A write by copy noted its stamp already. A write that failed left the file's end
    // as it was: without a stamp after, Undo passes the file over.
    const TJournalEntry &end = m_Operation.Record().Entries[found->second];
    TFileStamp stamp;
    if (!end.HasAfter && ReadFileStamp(Path, stamp) && stamp.Size == end.Offset + end.NewLength)
        m_Operation.SetAfter(found->second, stamp);
}

bool TTagWriteJournal::Unchanged(const std::string &Path) const
{
    const auto found = m_Index.find(Path);
    if (found == m_Index.end())
        return true;
    TFileStamp now;
    return StampOf(Path, now) && now == m_Operation.Record().Entries[found->second].Before;
}

void TTagWriteJournal::BeforeReplace(const TTagCopyChange &Change)
{
    const auto found = m_ByTarget.find(Change.Path);
    // A file left out of the record: unreadable, or said before to be beyond undo.
    if (found == m_ByTarget.end())
        return;
    const std::size_t v1 = found->second;
    // A copy: the entries appended below may move the record's.
    const TJournalEntry end = m_Operation.Record().Entries[v1];
    auto refuse = [&](const char *Text) { throw Exception(TErrorText(Text, {end.Path})); };
    // What the record says of the file's end holds for the file as it was journalled.
    if (!(Change.Before == end.Before))
        refuse(QT_TRANSLATE_NOOP("Exception", "%1 changed while its tags were written; they were not written"));
    // Both entries of the file in one synced write.
    std::vector<TJournalEntry> entries;
    if (Change.V1Written) {
        // The block written is noted now: a write stopped before its stamp was noted is
        // told by its bytes where the file keeps its length, by the stamp set where it does
        // not. This entry takes the place of the planned one.
        TJournalEntry block = end;
        block.NewBytes = Change.V1Bytes;
        block.HasAfter = Change.HasAfter && Change.NewHeadLength != Change.OldHeadLength;
        block.After = Change.After;
        entries.push_back(std::move(block));
    } else if (Change.HasAfter) {
        // The end is left as it was (the write leaves the ID3v1 tag alone): the planned
        // entry holds, with the stamp the write gives the file. A write in place sets the
        // time after its bytes, so a program stopped between the two would leave a stamp
        // that is neither: there the entry takes it once the write is done, and until then
        // the tag's entry tells by its bytes.
        if (!m_Rehearsing) {
            if (!Change.InPlace)
                m_Operation.SetAfter(v1, Change.After);
            m_Noted[Change.Path].emplace_back(v1, Change.After);
        }
    }
    // Every entry that holds the stamp the write told is noted again after it.
    auto append = [&] {
        if (m_Rehearsing) {
            m_Gathered.emplace_back(Change.Path, std::move(entries));
            return;
        }
        const std::size_t count = entries.size();
        std::size_t first = 0;
        const auto rehearsed = m_Rehearsed.find(Change.Path);
        if (rehearsed != m_Rehearsed.end() && rehearsed->second.Entries == entries) {
            first = rehearsed->second.First;
        } else {
            first = m_Operation.Append(std::move(entries));
        }
        if (rehearsed != m_Rehearsed.end())
            m_Rehearsed.erase(rehearsed);
        for (std::size_t k = 0; k < count; ++k)
            if (m_Operation.Record().Entries[first + k].HasAfter)
                m_Noted[Change.Path].emplace_back(first + k, m_Operation.Record().Entries[first + k].After);
    };
    if (!Change.HeadWritten) {
        append();
        return;
    }
    if (Change.RegionRecord.size() > MaxJournalledBytes)
        refuse(QT_TRANSLATE_NOOP("Exception", "The ID3v2 tag of %1 grew too large to keep; the tags were not written"));
    // The ID3v2 entry comes after the file's ID3v1 entry, so Undo takes the tag back
    // first and then finds the ID3v1 block where the entry says. It holds what the write
    // replaced and where the kept frames went, not the tag: Undo rebuilds the old tag
    // from the file. A copy's stamp is noted before the rename, so a program stopped
    // right after it still undoes the file; a write in place is known by its bytes.
    TJournalEntry head;
    head.Kind = TJournalEntry::TagRegion;
    head.Path = end.Path;
    head.Before = end.Before;  // Change's size and time, with the owner journalled
    head.Offset = 0;
    head.OldBytes = Change.RegionRecord;
    head.NewLength = Change.NewHeadLength;
    head.HasAfter = Change.HasAfter;
    head.After = Change.After;
    entries.push_back(std::move(head));
    append();
}

void TTagWriteJournal::Rehearsed()
{
    m_Rehearsing = false;
    std::vector<TJournalEntry> all;
    for (const auto &[path, entries] : m_Gathered)
        all.insert(all.end(), entries.begin(), entries.end());
    if (all.empty())
        return;
    std::size_t first = m_Operation.Append(std::move(all));
    for (auto &[path, entries] : m_Gathered) {
        const std::size_t count = entries.size();
        m_Rehearsed[path] = {std::move(entries), first};
        first += count;
    }
    m_Gathered.clear();
}

TBatchResult RunTagWrites(TJournal &Journal, const TTagPlan &Plan, const std::string &Kind, const std::string &Title,
                          const TBatchProgress &Progress)
{
    std::vector<const TTagRow *> rows;
    std::vector<std::string> paths, unreadable;
    std::vector<TId3v1Block> blocks;
    for (const TTagRow &row : Plan.Rows) {
        if (row.Problem)
            continue;
        TJournalEntry entry;
        if (!TagEndEntry(row.Path, false, entry)) {
            unreadable.push_back(row.Path);
            continue;
        }
        rows.push_back(&row);
        paths.push_back(entry.Path);
        blocks.push_back(Id3v1::WriteFields(row.Fields, Id3v1::TPad::Nul, true));
    }
    if (!unreadable.empty()) {
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "No tag was written: these files cannot be read: %1"),
                                   {JoinNames(unreadable)}));
    }

    TBatchResult result;
    result.Total = rows.size();
    if (rows.empty())
        return result;
    TTagWriteJournal record(Journal, Kind, Title, paths, false, TTagWriteFor::Fields, &blocks);
    // The files' ID3v2 writes are journalled a batch at a time, in one synced write before
    // the first of the batch is written: one sync of the disk for many files, where each
    // file's own took most of a run's time. A file of the batch never reached is still as
    // its entries' old state says, which Undo passes over.
    constexpr std::size_t Batch = 256;
    bool stop = false;
    for (std::size_t start = 0; start < rows.size() && !stop; start += Batch) {
        const std::size_t end = std::min(rows.size(), start + Batch);
        TTagWriteBatch batch;
        record.Rehearse();
        for (std::size_t i = start; i < end; ++i) {
            const std::string &path = paths[i];
            if (!record.Unchanged(path))
                continue;
            try {
                const TTagWritePlan plan = PlanTagWrite(TagsPresent(path));
                const TId3v2Change &v2 = rows[i]->V2;
                if (WritePlannedTags(path, plan, plan.CreateV2 ? NewTagChange(rows[i]->Fields, v2) : v2, blocks[i]))
                    break;
            } catch (const Exception &) {
                // The write itself says why, when it comes to this file.
                break;
            }
        }
        try {
            record.Rehearsed();
        } catch (const Exception &e) {
            result.Error = e.what();
            break;
        }
        batch.Rehearsed();
        for (std::size_t i = start; i < end; ++i) {
            const std::string &path = paths[i];
            // Changed since it was journalled: its old bytes are not the ones kept.
            if (!record.Unchanged(path))
                continue;
            try {
                const TTagWritePlan plan = PlanTagWrite(TagsPresent(path));
                const TId3v2Change &v2 = rows[i]->V2;
                const int err =
                    WritePlannedTags(path, plan, plan.CreateV2 ? NewTagChange(rows[i]->Fields, v2) : v2, blocks[i]);
                if (err) {
                    result.Error = path + ": " + SysErrorMessage(err);
                    stop = true;
                    break;
                }
            } catch (const Exception &e) {
                result.Error = e.what();
                stop = true;
                break;
            }
            record.Written(path);
            result.Written.push_back(path);
            ++result.Done;
            if (Progress && (i & 63) == 63 && !Progress(result.Done, result.Total)) {
                result.Cancelled = true;
                stop = true;
                break;
            }
        }
    }
    return result;
}
