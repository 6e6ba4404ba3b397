/*
 * Turns an entry's stored fields into display texts and dates, and changes those fields while
 * keeping the macro result in step. ReadId3v2 saves the ID3v1 values beside the ID3v2 texts, then
 * ChooseTags copies one of the two sets into Info, from which BuildTagBlock later writes. Info
 * must therefore hold the ID3v1 fields before ReadId3v2 runs. The macro and the second tag share
 * one optional holder, m_Rare, which is kept only while it has something to hold. The tag choice
 * is shared by the whole process, while the date conversion keeps its memo per thread.
 */
#include "model/MPEGAudio.h"

#include <atomic>
#include <ctime>

#include "model/id3/Id3v1.h"
#include "model/id3/Id3v2Header.h"
#include "model/TagWritePlan.h"
#include "platform/Translatable.h"

// The window shows these names translated; templates and the page data keep them as they are.
const std::array<const char *, 4> VersionNames = {
    QT_TRANSLATE_NOOP("TMPEGAudio", "Unknown"), QT_TRANSLATE_NOOP("TMPEGAudio", "1.0"),
    QT_TRANSLATE_NOOP("TMPEGAudio", "2.0"), QT_TRANSLATE_NOOP("TMPEGAudio", "2.5")};
// Indexed by the layer code in GetLayerText, so the order is fixed: code 2 gives "II".
const std::array<const char *, 4> LayerNames = {
    QT_TRANSLATE_NOOP("TMPEGAudio", "Unknown"), QT_TRANSLATE_NOOP("TMPEGAudio", "I"),
    QT_TRANSLATE_NOOP("TMPEGAudio", "II"), QT_TRANSLATE_NOOP("TMPEGAudio", "III")};
const std::array<const char *, 4> ModeNames = {
    QT_TRANSLATE_NOOP("TMPEGAudio", "Stereo"), QT_TRANSLATE_NOOP("TMPEGAudio", "Joint-Stereo"),
    QT_TRANSLATE_NOOP("TMPEGAudio", "Dual-Channel"), QT_TRANSLATE_NOOP("TMPEGAudio", "Single-Channel")};

namespace {
// Atomic, so it can change while other threads read it. Entries already read keep their texts
// until ChooseTags runs on them.
std::atomic<TTagChoice> TagChoice{TTagChoice::V2Fallback};
}  // namespace

void SetTagChoice(TTagChoice Choice)
{
    TagChoice = Choice;
}

TTagChoice GetTagChoice()
{
    return TagChoice;
}

// Keeps 0 free to mean "no date", which IsValidInfo and FileDateToDateTime test for. Stamp 0
// becomes 1 and 99 becomes 100, while -1 stays -1.
std::int64_t EncodeFileDate(std::int64_t UnixSeconds)
{
    // Shift the non-negative stamps by one so that a file changed at the epoch is not 0.
    return UnixSeconds >= 0 ? UnixSeconds + 1 : UnixSeconds;
}

// Undoes EncodeFileDate. "No date" also comes back as 0, the same as the epoch, so a caller has to
// test for it first.
std::int64_t FileDateToUnix(std::int64_t FileDate)
{
    return FileDate > 0 ? FileDate - 1 : FileDate;
}

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count with the year before, which puts the leap day at the end of the
    // shifted year.
    y -= m <= 2;
    // Taking off 399 makes the division round down for negative years: -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of a year that starts on 1 March, from 0. For 1 January the month term is 10, and (153 *
    // 10 + 2) / 5 gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1 January 1970 has y 1969, era 4, yoe 369 and doe 135080; 4 * 146097 + 135080 is 719468, so
    // the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

namespace {

// The seconds of a local time since 1970 as days since 30 December 1899 (25,569 days before
// 1 January 1970).
double DateTimeOfLocal(std::int64_t Local)
{
    std::int64_t days = Local / 86400, seconds = Local % 86400;
    // Division rounds toward zero, so a time before 1970 can leave negative seconds. Borrowing a
    // day keeps the fraction from 0 up to 1: -1 becomes day -1, second 86399.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    return static_cast<double>(days + 25569) + static_cast<double>(seconds) / 86400.0;
}

// Gives the local zone's offset at T in seconds east of UTC. On failure Offset is left as it was.
bool OffsetAt(time_t T, long &Offset)
{
    struct tm tm {};
    if (!localtime_r(&T, &tm))
        return false;
    Offset = tm.tm_gmtoff;
    return true;
}

// localtime_r holds the C library's lock of the time zone for each call, for which the
// analysis workers taking a million entries from the cache would wait in turn. A zone's
// offset from UTC holds through a quarter of an hour unless the zone changes it there: a
// quarter met again on a thread is looked at at both its ends and, when both give the
// offset found first, that offset is kept for it, with the zone it was found under (a
// tzset since then starts afresh).
struct TQuarterOffset {
    std::int64_t Quarter = 0;
    long Offset = 0;
    // Known: a quarter is stored. Checked: its two ends were looked at. Holds: both gave the
    // stored offset, so it may be used.
    bool Known = false, Checked = false, Holds = false;
    const char *Zone[2] = {nullptr, nullptr};
    long Timezone = 0;
};

}  // namespace

// Gives 0 for no date and for a time that cannot be converted. The first time in a quarter takes
// the long way and fills the memo, the second checks the quarter's ends, and later ones need no
// localtime_r if the offset holds.
double FileDateToDateTime(std::int64_t FileDate)
{
    if (FileDate == 0)
        return 0;
    const std::int64_t unix = FileDateToUnix(FileDate);
    std::int64_t quarter = unix / 900;
    // Rounds down for times before 1970: -1 belongs to quarter -1, which runs from -900 to -1.
    if (unix % 900 < 0)
        --quarter;
    thread_local TQuarterOffset memo;
    const bool sameZone =
        memo.Known && memo.Zone[0] == tzname[0] && memo.Zone[1] == tzname[1] && memo.Timezone == timezone;
    if (sameZone && memo.Quarter == quarter) {
        if (!memo.Checked) {
            long first = 0, last = 0;
            // Set whatever the outcome, so a quarter in which the offset changes is tested once
            // and then keeps taking the long way.
            memo.Checked = true;
            memo.Holds = OffsetAt(static_cast<time_t>(quarter * 900), first) &&
                         OffsetAt(static_cast<time_t>(quarter * 900 + 899), last) && first == memo.Offset &&
                         last == memo.Offset;
        }
        if (memo.Holds)
            return DateTimeOfLocal(unix + memo.Offset);
    }
    time_t t = static_cast<time_t>(unix);
    struct tm tm {};
    if (!localtime_r(&t, &tm))
        return 0;
    // A quarter already stored is not stored again: that would clear Checked and repeat both
    // lookups for each entry.
    if (!sameZone || memo.Quarter != quarter) {
        memo = {};
        memo.Quarter = quarter;
        memo.Offset = tm.tm_gmtoff;
        memo.Known = true;
        memo.Zone[0] = tzname[0];
        memo.Zone[1] = tzname[1];
        memo.Timezone = timezone;
    }
    // Days since 30 December 1899, which is 25,569 days before 1 January 1970.
    std::int64_t days =
        DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)) +
        25569;
    double fraction = (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec) / 86400.0;
    return static_cast<double>(days) + fraction;
}

// Tests the file's own values as well as the header's. FileLength and FileDate must thus be in
// Info before DecodeHeader is called, or it accepts no header.
bool IsValidInfo(const TMPEGInfo &Info)
{
    return Info.FileLength > 5 && Info.Version != 0 && Info.Layer != 0 && Info.FileDate != 0 && Info.BitRate > 0 &&
           Info.SampleRate > 0;
}

std::string TMPEGInfo::FileName() const
{
    const std::string_view folder = FileFolder(), leaf = FileLeaf();
    std::string name;
    name.reserve(folder.size() + leaf.size());
    name.append(folder).append(leaf);
    return name;
}

// The slash stays with the folder, so FileName can simply join the parts: "/a/b.mp3" gives "/a/"
// and "b.mp3". Without a slash the folder is empty.
void TMPEGInfo::SetFileName(std::string_view Name)
{
    const std::size_t slash = Name.rfind('/');
    const std::size_t leaf = slash == std::string_view::npos ? 0 : slash + 1;
    m_Folder = EntryFolders::Intern(Name.substr(0, leaf));
    m_Texts.Set(TEntryTexts::Leaf, Name.substr(leaf));
}

void TMPEGAudio::SetFileName(const std::string &Name)
{
    Info.SetFileName(Name);
    ReadInfo();
}

// Clears all of Info, the file name included, so ReadInfo sets the name again afterwards. The
// second tag and the macro's template are not touched.
void TMPEGAudio::ResetInfo()
{
    Info = TMPEGInfo{};
    Info.Header = "BAD";
    Info.SetTexts("[notag]", "[notag]", "[notag]", "[notag]");
    Info.Year = "    ";
    Info.Genre = 255;
    RefreshMacro();
}

std::string TMPEGAudio::GetValidText(const std::string &YesText, const std::string &NoText) const
{
    return BoolToText(IsValid(), YesText, NoText);
}

std::string TMPEGAudio::GetCopyrightText(const std::string &YesText, const std::string &NoText) const
{
    return Info.Copyright ? YesText : NoText;
}

std::string TMPEGAudio::GetOriginalText(const std::string &YesText, const std::string &NoText) const
{
    return Info.Original ? YesText : NoText;
}

std::string TMPEGAudio::GetErrorProtText(const std::string &YesText, const std::string &NoText) const
{
    return Info.ErrorProt ? YesText : NoText;
}

std::string TMPEGAudio::GetSelectedText(const std::string &YesText, const std::string &NoText) const
{
    return Info.Selected > 0 ? YesText : NoText;
}

std::string TMPEGAudio::GetGenreText() const
{
    // The ID3v2 genre is free text that may have no ID3v1 code, so it is shown as it is. An empty
    // one falls back to the code.
    if (ShowsId3v2() && !Tag2()->V2.Genre.empty())
        return Tag2()->V2.Genre;
    return Info.Genre < GenreNames.size() ? GenreNames[Info.Genre] : "Unknown";
}

std::string TMPEGAudio::GetModeText() const
{
    // The mask keeps the index within the four names whatever the field holds.
    return ModeNames[Info.Mode & 3];
}

std::string TMPEGAudio::GetLayerText() const
{
    return LayerNames[Info.Layer & 3];
}

double TMPEGAudio::GetDurationTime() const
{
    return SecondsToTime(Info.Duration);
}

std::string TMPEGAudio::FieldText(const std::string &Value, std::size_t Size) const
{
    // A text a write puts into an ID3v2 tag is taken whole; ID3v1 gets it cut.
    const bool toV2 = PlanTagWrite({HasId3v1(), Tag2() != nullptr}).V2;
    return toV2 ? Value : LeftText(Value, static_cast<int>(Size));
}

void TMPEGAudio::SetTitle(const std::string &Value)
{
    Info.SetTitle(FieldText(Value, Id3v1::Title.Size));
    RefreshMacro();
}

void TMPEGAudio::SetArtist(const std::string &Value)
{
    Info.SetArtist(FieldText(Value, Id3v1::Artist.Size));
    RefreshMacro();
}

void TMPEGAudio::SetAlbum(const std::string &Value)
{
    Info.SetAlbum(FieldText(Value, Id3v1::Album.Size));
    RefreshMacro();
}

void TMPEGAudio::SetYear(const std::string &Value)
{
    // Cut to the ID3v1 size for either kind of tag, unlike the texts that go through FieldText.
    Info.Year = LeftText(Value, Id3v1::Year.Size);
    RefreshMacro();
}

void TMPEGAudio::SetComment(const std::string &Value)
{
    Info.SetComment(FieldText(Value, Id3v1::Comment.Size));
    RefreshMacro();
}

void TMPEGAudio::SetGenre(std::uint8_t Value)
{
    Info.Genre = Value;
    RefreshMacro();
}

void TMPEGAudio::SetTrack(std::uint8_t Value)
{
    Info.Track = Value;
    RefreshMacro();
}

// An empty template removes the macro. Otherwise the text is stored first, as RefreshMacro expands
// the stored one.
void TMPEGAudio::SetMacro(const std::string &Template)
{
    if (Template.empty()) {
        SetMacroParts(nullptr);
        return;
    }
    if (!Macro())
        SetMacroParts(std::make_unique<TMacro>());
    Macro()->Text = Template;
    RefreshMacro();
}

// The result is stored, not worked out when read, so code that changes Info directly must call
// this afterwards.
void TMPEGAudio::RefreshMacro()
{
    if (TMacro *macro = Macro())
        macro->Result = FormatText(macro->Text);
}

const std::string &TMPEGAudio::MacroText() const
{
    static const std::string none;
    return Macro() ? Macro()->Text : none;
}

const std::string &TMPEGAudio::MacroResult() const
{
    static const std::string none;
    return Macro() ? Macro()->Result : none;
}

// Takes ownership; null removes the macro. The parameter hides the method Macro() in here. The
// holder is made on first need and freed once both its parts are null.
void TMPEGAudio::SetMacroParts(std::unique_ptr<TMacro> Macro)
{
    if (!m_Rare && !Macro)
        return;
    if (!m_Rare)
        m_Rare = std::make_unique<TRare>();
    m_Rare->Macro = std::move(Macro);
    if (!m_Rare->Macro && !m_Rare->Tag2)
        m_Rare.reset();
}

void TMPEGAudio::SetTag2(std::unique_ptr<TSecondTag> Tag)
{
    if (!m_Rare && !Tag)
        return;
    if (!m_Rare)
        m_Rare = std::make_unique<TRare>();
    m_Rare->Tag2 = std::move(Tag);
    if (!m_Rare->Macro && !m_Rare->Tag2)
        m_Rare.reset();
}

std::unique_ptr<TMPEGAudio::TSecondTag> TMPEGAudio::TakeTag2()
{
    std::unique_ptr<TSecondTag> tag = m_Rare ? std::move(m_Rare->Tag2) : nullptr;
    // The move leaves the holder in place with a null tag; this call frees it when there is no
    // macro either.
    SetTag2(nullptr);
    return tag;
}

// Copies the owned parts themselves, so the two entries share none of them. Going through the
// setters gives the copy a holder only when there is something to hold.
TMPEGAudio::TMPEGAudio(const TMPEGAudio &Other)
    : Info(Other.Info), FileDateTime(Other.FileDateTime), FirstValidHeader(Other.FirstValidHeader),
      Listed(Other.Listed ? std::make_unique<TPlaylistEntry>(*Other.Listed) : nullptr)
{
    if (Other.Macro())
        SetMacroParts(std::make_unique<TMacro>(*Other.Macro()));
    if (Other.Tag2())
        SetTag2(std::make_unique<TSecondTag>(*Other.Tag2()));
}

TMPEGAudio &TMPEGAudio::operator=(const TMPEGAudio &Other)
{
    // The full copy is made first, so an exception while copying leaves this entry unchanged.
    if (this != &Other)
        *this = TMPEGAudio(Other);
    return *this;
}

TMPEGAudio::~TMPEGAudio() = default;

TId3v1Block TMPEGAudio::BuildTagBlock() const
{
    return Id3v1::WriteFields({std::string(Info.Title()), std::string(Info.Artist()), std::string(Info.Album()),
                               Info.Year, std::string(Info.Comment()), Info.Track, Info.Genre},
                              Id3v1::TPad::Nul, true);
}

// The match is exact, case included, and the first one wins; 255 means none.
std::uint8_t GenreCode(const std::string &Name)
{
    for (std::size_t i = 0; i < GenreNames.size(); ++i)
        if (Name == GenreNames[i])
            return static_cast<std::uint8_t>(i);
    return 255;
}

// Makes ID3v1 fields from ID3v2 texts and notes what does not fit. With Cut false no text is
// marked as cut, but a lost genre or track still is.
TId3v1Copy Id3v1CopyOf(const TId3v2Texts &V2, bool Cut)
{
    TId3v1Copy copy;
    Id3v1::TFields &f = copy.Fields;
    f.Genre = GenreCode(V2.Genre);
    copy.GenreLost = f.Genre == 255 && !V2.Genre.empty();
    // The field is one byte, so track 300 becomes 0 and counts as lost instead of wrapping to 44.
    // This comes before the texts because the comment's room depends on it.
    f.Track = V2.Track <= 255 ? static_cast<std::uint8_t>(V2.Track) : 0;
    copy.TrackLost = V2.Track > 255;
    auto text = [Cut](std::string &Into, bool &WasCut, const std::string &From, std::size_t Size) {
        Into = Cut ? Id3v1::CutToField(From, Size) : From;
        WasCut = Into.size() < From.size();
    };
    // ID3v1.1 keeps the track in the comment's last two bytes.
    const std::size_t commentSize = f.Track != 0 ? Id3v1::TrackMarkAt - Id3v1::Comment.At : Id3v1::Comment.Size;
    text(f.Title, copy.TitleCut, V2.Title, Id3v1::Title.Size);
    text(f.Artist, copy.ArtistCut, V2.Artist, Id3v1::Artist.Size);
    text(f.Album, copy.AlbumCut, V2.Album, Id3v1::Album.Size);
    text(f.Year, copy.YearCut, V2.Year, Id3v1::Year.Size);
    text(f.Comment, copy.CommentCut, V2.Comment, commentSize);
    return copy;
}

// V2First needs only an ID3v2 tag with text, V2Fallback also needs ID3v1 to be absent, and any
// other choice shows ID3v1. Either branch overwrites Info, replacing values set there since the
// reading.
void TMPEGAudio::ChooseTags(TTagChoice Choice)
{
    if (!Tag2())
        return;
    const TId3v2Texts &v2 = Tag2()->V2;
    const bool show =
        v2.HasText && (Choice == TTagChoice::V2First || (Choice == TTagChoice::V2Fallback && !HasId3v1()));
    Tag2()->Shown = show;
    if (show) {
        // Whole texts: a write cuts them to the ID3v1 fields.
        Id3v1::TFields shown = Id3v1CopyOf(v2, false).Fields;
        Info.SetTexts(shown.Title, shown.Artist, shown.Album, shown.Comment);
        Info.Year = shown.Year;
        Info.Genre = shown.Genre;
        Info.Track = shown.Track;
    } else {
        const TV1Texts &v1 = Tag2()->V1;
        Info.SetTexts(v1.Title, v1.Artist, v1.Album, v1.Comment);
        Info.Year = v1.Year;
        Info.Genre = v1.Genre;
        Info.Track = v1.Track;
    }
    RefreshMacro();
}

std::string TMPEGAudio::GetTagsText() const
{
    if (HasId3v1())
        return Tag2() ? "V1 V2" : "V1";
    return Tag2() ? "V2" : "";
}

void TMPEGAudio::ReadId3v2(TId3v2Source &Source)
{
    TId3v2Texts texts;
    // "ID3v1 only" shows no ID3v2 text: the header alone tells that the file has a tag,
    // which writes keep in step.
    const bool textsWanted = GetTagChoice() != TTagChoice::V1Only;
    if (textsWanted) {
        if (!Id3v2::ReadTag(Source, texts))
            return;
    } else {
        Id3v2Header::THeader header;
        if (!Id3v2Header::StartsWithTag(Source, header))
            return;
        texts.Version = header.Major;
    }
    SetTag2(std::make_unique<TSecondTag>());
    // False means the texts were skipped by choice, so empty ones do not show that the tag has
    // none.
    Tag2()->TextsRead = textsWanted;
    Tag2()->V2 = std::move(texts);
    // Saved before ChooseTags can overwrite Info, so that a later choice can bring these values
    // back without reading the file.
    Tag2()->V1 = {std::string(Info.Title()),
                  std::string(Info.Artist()),
                  std::string(Info.Album()),
                  std::string(Info.Comment()),
                  Info.Year,
                  Info.Genre,
                  Info.Track};
    ChooseTags(GetTagChoice());
}
