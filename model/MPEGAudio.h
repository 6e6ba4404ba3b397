#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/text/Cp1252.h"
#include "model/mpeg/FrameHeader.h"
#include "model/id3/Id3v1.h"
#include "model/id3/Id3v2.h"
#include "model/id3/Id3v2Edit.h"
#include "model/Playlist.h"
#include "model/text/EntryTexts.h"
#include "model/text/ShortText.h"
#include "model/text/TextUtils.h"
#include "platform/Errors.h"
#include "platform/MessagePump.h"

// What the last reading found at an entry's file name.
enum class TFileFound : std::uint8_t {
    NotRead,     // never read
    Read,        // a regular file, read
    Missing,     // no file there
    Unreadable,  // a file there that could not be opened
};

enum class TTagWriteFor : std::uint8_t;

// One audio file's analysed data: its decoded frame header, its ID3v1 tag fields and
// its file attributes. Texts are UTF-8, kept in one block (TEntryTexts); the file's name
// is kept as its folder's number (EntryFolders) and the name within that folder.
struct TMPEGInfo {
    TTextView Title() const { return m_Texts.Get(TEntryTexts::Title); }              // at most 30 characters
    TTextView Artist() const { return m_Texts.Get(TEntryTexts::Artist); }            // at most 30 characters
    TTextView Album() const { return m_Texts.Get(TEntryTexts::Album); }              // at most 30 characters
    TTextView Comment() const { return m_Texts.Get(TEntryTexts::Comment); }          // at most 30 characters
    TTextView VolumeLabel() const { return m_Texts.Get(TEntryTexts::VolumeLabel); }  // at most 20 characters
    // The texts as given, not cut (TMPEGAudio's setters cut them).
    void SetTitle(std::string_view Value) { m_Texts.Set(TEntryTexts::Title, Value); }
    void SetArtist(std::string_view Value) { m_Texts.Set(TEntryTexts::Artist, Value); }
    void SetAlbum(std::string_view Value) { m_Texts.Set(TEntryTexts::Album, Value); }
    void SetComment(std::string_view Value) { m_Texts.Set(TEntryTexts::Comment, Value); }
    void SetVolumeLabel(std::string_view Value) { m_Texts.Set(TEntryTexts::VolumeLabel, Value); }
    // The four texts of a tag at once.
    void SetTexts(std::string_view Title, std::string_view Artist, std::string_view Album, std::string_view Comment)
    {
        m_Texts.SetFrom(TEntryTexts::Title, {Title, Artist, Album, Comment});
    }
    // The full path, never cut, made of the folder (with its "/") and the name in it.
    std::string FileName() const;
    void SetFileName(std::string_view Name);
    TTextView FileFolder() const { return EntryFolders::Name(m_Folder); }
    TTextView FileLeaf() const { return m_Texts.Get(TEntryTexts::Leaf); }
    const void *TextBlock() const { return m_Texts.Block(); }

    // Kept in the order of their sizes: a million entries lose nothing to padding.
    std::int64_t FileLength = 0;
    // Last-change stamp: seconds since 1970 (UTC), shifted by one when not negative so
    // that 0 means only "not examined"; see EncodeFileDate.
    std::int64_t FileDate = 0;

private:
    TEntryTexts m_Texts;
    std::uint32_t m_Folder = 0;

public:
    std::int32_t SampleRate = 0;  // Hz
    std::int32_t BitRate = 0;     // kbit/s
    std::uint16_t Duration = 0;   // whole seconds, saturated at 65,535
    std::uint16_t FrameLength = 0;
    std::uint16_t Selected = 0;
    std::uint8_t Genre = 0;    // 0..79 have names, 255 means none
    std::uint8_t Track = 0;    // 0 means none
    std::uint8_t Version = 0;  // 0 none, 1 MPEG-1, 2 MPEG-2, 3 MPEG 2.5
    std::uint8_t Layer = 0;    // 0 none, else 1, 2 or 3
    std::uint8_t Mode = 0;     // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    // The header's one-bit flags, in one byte.
    std::uint8_t Copyright : 1 = 0;
    std::uint8_t Original : 1 = 0;
    std::uint8_t ErrorProt : 1 = 0;  // 1 when the frames carry a CRC
    std::uint8_t Padding : 1 = 0;
    TFileFound Found = TFileFound::NotRead;
    TShortText<3> Header;  // "TAG" after a tag was read, otherwise "BAD"
    TShortText<16> Year;   // at most 4 characters, raw (NULs included)
};

// Which tag's texts an entry shows: the ID3v1 tag alone, the ID3v2 tag where the file
// has no ID3v1 tag, or the ID3v2 tag wherever it has texts.
enum class TTagChoice : std::uint8_t { V1Only, V2Fallback, V2First };
// The choice of this process (the window's "Tags" setting, the CLI's --tags); analysis
// applies it to every entry it reads.
void SetTagChoice(TTagChoice Choice);
TTagChoice GetTagChoice();

// The ID3v1 fields an ID3v2 tag's texts give ("Copy to ID3v1", "Fill ID3v1 from ID3v2"):
// the genre's ID3v1 code (255 for a name it has none for), the track when ID3v1 can hold
// it (0 otherwise), and the texts; with Cut, each text cut to the bytes its field holds
// in the ID3v1 code page, the comment to 28 beside a track. The flags name the fields
// that lost something on the way.
struct TId3v1Copy {
    Id3v1::TFields Fields;
    bool TitleCut = false, ArtistCut = false, AlbumCut = false, YearCut = false, CommentCut = false;
    bool GenreLost = false, TrackLost = false;
};
TId3v1Copy Id3v1CopyOf(const TId3v2Texts &V2, bool Cut);

// FileDate of a file whose last change was at UnixSeconds, and back.
std::int64_t EncodeFileDate(std::int64_t UnixSeconds);
std::int64_t FileDateToUnix(std::int64_t FileDate);
// Date-time value (days since 30 December 1899, time of day as the fraction) in local
// time of a FileDate; 0 for 0.
double FileDateToDateTime(std::int64_t FileDate);

extern const std::array<const char *, 4> VersionNames;
extern const std::array<const char *, 4> LayerNames;
extern const std::array<const char *, 4> ModeNames;
// The ID3v1 code of a genre name, 255 when it has none.
std::uint8_t GenreCode(const std::string &Name);

// Fills the header fields of Info from the header word W; returns the validity test.
bool DecodeHeader(std::uint32_t W, TMPEGInfo &Info);
// The validity test of IsValid and DecodeHeader.
bool IsValidInfo(const TMPEGInfo &Info);

// What a playlist said of an entry besides its file's name. Kept whole for the entries a
// save cannot write from the file itself: those whose file is missing, and those that
// name no file (a stream's URL, a line with a NUL, a line longer than any path); of an
// entry whose file was there only the title and length it gave (Line empty), when it
// gave one.
struct TPlaylistEntry {
    enum class TKind : std::uint8_t {
        Missing,  // a file's name, the file not there
        Url,      // another scheme's URL: written back as it was read
        NoFile,   // names no file at all
    };
    TKind Kind = TKind::Missing;
    TPlaylistFormat From = TPlaylistFormat::M3U;  // what Line is: a line's path or URL, or a URI
    std::string Line;                             // the entry's text as read (an M3U line, PLS value, XSPF location)
    std::string Folder;                           // the folder of the playlist it was read from, with its "/"
    std::string ExtInf;                           // what followed "#EXTINF:", when an M3U line had one
    std::string Title;                            // the title the playlist gave (for M3U "artist - title")
    std::int32_t Seconds = -1;                    // the length the playlist gave; -1 for none
};

// The widest an item may be aligned to; a larger width counts as one that is not a
// number, so a typing slip cannot ask for gigabytes of fill.
constexpr int MaxItemWidth = 4096;

class TMPEGAudio {
public:
    TMPEGAudio() = default;
    TMPEGAudio(const TMPEGAudio &Other);
    TMPEGAudio &operator=(const TMPEGAudio &Other);
    TMPEGAudio(TMPEGAudio &&) = default;
    TMPEGAudio &operator=(TMPEGAudio &&) = default;
    ~TMPEGAudio();

    TMPEGInfo Info;
    double FileDateTime = 0;
    std::int64_t FirstValidHeader = 0;
    // Set by a playlist read for an entry it must be able to write back; null otherwise.
    std::unique_ptr<TPlaylistEntry> Listed;

    void SetFileName(const std::string &Name);
    // Made afresh on every call.
    std::string GetFileName() const { return Info.FileName(); }
    // Reads the file; with the analysis cache on, the result is stored there.
    void ReadInfo();
    // The entry of Name from the analysis cache, when the cache is on and the file is as
    // the cache saw it (by its stamp, without an open); false, the entry untouched, otherwise.
    bool TakeFromCache(const std::string &Name);

    // The analysis as the cache keeps it: every field the reading gave and the texts of
    // both tags, in the layout RecordVersion names (raise it with every change of the
    // layout: a record of another version is read from its file again). LoadRecord takes
    // FullName as the name and shows the texts of the tag choice; false, the entry
    // untouched, for a record it cannot take.
    static constexpr std::int64_t RecordVersion = 2;
    void SaveRecord(std::string &Out) const;
    bool LoadRecord(std::string_view Record, const std::string &FullName);
    void ResetInfo();

    bool IsValid() const { return IsValidInfo(Info); }
    // No file at the entry's name at the last reading.
    bool IsMissing() const { return Info.Found == TFileFound::Missing; }
    // A file there, but not one that can be opened.
    bool IsUnreadable() const { return Info.Found == TFileFound::Unreadable; }
    // A file read that holds no valid MPEG audio frame header.
    bool IsNotAudio() const { return Info.Found == TFileFound::Read && !IsValid(); }

    // The texts of the file's ID3v2 tag; null when the file starts with none.
    const TId3v2Texts *GetId3v2() const { return Tag2() ? &Tag2()->V2 : nullptr; }
    bool HasId3v1() const { return Info.Header == "TAG"; }
    // True when Info's title, artist and album are those of one of the file's tags, not
    // the list's stand-ins ("[notag]", "[not found: ...]", the file's name as a title).
    bool HasOwnTexts() const { return HasId3v1() || ShowsId3v2(); }
    // False for a file whose ID3v2 tag was not read for texts ("ID3v1 only"): another
    // choice needs the file read again.
    bool Id3v2TextsRead() const { return !Tag2() || Tag2()->TextsRead; }
    // True when Info's texts are those of the ID3v2 tag.
    bool ShowsId3v2() const { return Tag2() && Tag2()->Shown; }
    // Puts the texts of the tag Choice picks into Info; V1Only brings back what ID3v1 gave.
    void ChooseTags(TTagChoice Choice);
    // The tags the file carries: "V1", "V2", "V1 V2" or "".
    std::string GetTagsText() const;
    std::string GetValidText(const std::string &YesText, const std::string &NoText) const;
    std::string GetCopyrightText(const std::string &YesText, const std::string &NoText) const;
    std::string GetOriginalText(const std::string &YesText, const std::string &NoText) const;
    std::string GetErrorProtText(const std::string &YesText, const std::string &NoText) const;
    std::string GetSelectedText(const std::string &YesText, const std::string &NoText) const;
    std::string GetGenreText() const;
    std::string GetModeText() const;
    std::string GetLayerText() const;
    double GetDurationTime() const;

    // Field setters: each stores its value (cut to the field's capacity in characters,
    // unless a write puts it into an ID3v2 tag, which takes it whole) and recomputes
    // MacroResult. None touches the file.
    void SetTitle(const std::string &Value);
    void SetArtist(const std::string &Value);
    void SetAlbum(const std::string &Value);
    void SetYear(const std::string &Value);
    void SetComment(const std::string &Value);
    void SetGenre(std::uint8_t Value);
    void SetTrack(std::uint8_t Value);

    // The file operations return -1 when no file exists at FileName, 0 on success, and
    // the errno of a failed open otherwise; a failure after the open raises EInOutError.
    int WriteTag();
    int RemoveTag();
    // "Fill ID3v1 from ID3v2": the ID3v1 tag gets the ID3v2 tag's texts (cut to its
    // fields); the ID3v2 tag stays as it is. False, with nothing written, when the file's
    // ID3v2 tag has no texts; otherwise WriteTag's result.
    std::optional<int> FillId3v1FromId3v2();
    // Apply of an editor that shows both tags: Info's fields go into the ID3v1 block, and
    // the texts of V2 that differ from those the file's ID3v2 tag holds go into that tag,
    // every other frame kept; each tag only where the "Write tags" setting writes it
    // (PlanTagWrite). Frames, the editor's changes to other frames, go into the ID3v2 tag
    // after the texts. Returns as WriteTag.
    int WriteBothTags(const TId3v2Texts &V2, const std::vector<TFrameEdit> &Frames = {});

    // Template expansion over the members; never touches the file.
    std::string FormatText(std::string_view Template) const;
    std::string ExpandMacro(std::string_view Item) const;
    void SetMacro(const std::string &Template);
    // The editor's macro and what it gives for this entry's fields; both empty until
    // SetMacro.
    const std::string &MacroText() const;
    const std::string &MacroResult() const;

    // The NUL-padded ID3v1.1 block that WriteTag writes for the current fields.
    TId3v1Block BuildTagBlock() const;

private:
    friend class TTemplate;
    std::string_view KeyValue(int KeyIndex, std::string &Storage) const;
    void AppendItem(std::string &Out, const struct TTemplateItem &Parsed) const;
    void RefreshMacro();

    struct TMacro {
        std::string Text;
        std::string Result;
    };

    // What the ID3v1 tag gave Info (title, artist, album, year, comment, genre, track),
    // kept beside the ID3v2 texts so that the choice can change without a read.
    struct TV1Texts {
        std::string Title, Artist, Album, Comment;
        TShortText<16> Year;
        std::uint8_t Genre = 255;
        std::uint8_t Track = 0;
    };
    // Only files with an ID3v2 tag carry this.
    struct TSecondTag {
        TId3v2Texts V2;
        TV1Texts V1;
        bool Shown = false;
        bool TextsRead = false;  // false when only the header was looked at
    };
    // Most entries have neither a macro nor an ID3v2 tag: both live outside the entry,
    // behind one pointer.
    struct TRare {
        std::unique_ptr<TMacro> Macro;
        std::unique_ptr<TSecondTag> Tag2;
    };
    std::unique_ptr<TRare> m_Rare;
    TMacro *Macro() const { return m_Rare ? m_Rare->Macro.get() : nullptr; }
    TSecondTag *Tag2() const { return m_Rare ? m_Rare->Tag2.get() : nullptr; }
    void SetMacroParts(std::unique_ptr<TMacro> Macro);
    void SetTag2(std::unique_ptr<TSecondTag> Tag);
    std::unique_ptr<TSecondTag> TakeTag2();
    std::string FieldText(const std::string &Value, std::size_t Size) const;
    // Reads the ID3v2 tag at the start of the file into Tag2() and applies the choice.
    void ReadId3v2(class TByteSource &Source);
    // The fields of Info that differ from what the entry showed, for the ID3v2 tag; every
    // field it has, for a new one.
    struct TId3v2Change Id3v2ChangeOf() const;
    // The tags the write For touches (PlanTagWrite) written: Info's fields into the
    // ID3v1 block, Change into the ID3v2 tag; the file read again.
    int WriteWith(TTagWriteFor For, const struct TId3v2Change &Change);
};

// A template read once, for expanding it over many files (the sort keys); the result is
// FormatText's.
class TTemplate {
public:
    // Without DefaultWidths an item that gives no width of its own (%A%, %T,R,0%) takes
    // its value as it is, as a file name wants it; one that gives a width keeps it.
    explicit TTemplate(std::string_view Template, bool DefaultWidths = true);
    ~TTemplate();
    TTemplate(const TTemplate &) = delete;
    TTemplate &operator=(const TTemplate &) = delete;
    std::string Format(const TMPEGAudio &Audio) const;
    // Format's result appended to Out.
    void AppendTo(std::string &Out, const TMPEGAudio &Audio) const;
    // The first item that names no key ("%ARTST%"), which expands to itself; empty when
    // every item is known.
    std::string_view UnknownItem() const;

private:
    struct TPiece {
        std::string_view Text;  // literal text, when Parsed is null
        const struct TTemplateItem *Parsed;
    };
    std::string m_Text;
    std::vector<TPiece> m_Pieces;
    std::vector<std::unique_ptr<struct TTemplateItem>> m_Items;
};

// The plain playlist line naming the file Path: relative when Path lies below Folder
// (which ends in "/"; an empty Folder gives full names). A name the reader would take
// apart or misread (one holding a line break, one that begins like a URL or with "#") is
// written as its "file://" URL, which the reader decodes.
std::string PlaylistLine(std::string_view Path, std::string_view Folder);
// The name Refresh reads Item again under; empty when the entry is not read again: one
// that names no file (kept as it is), and without KeepInvalid one that is there but has
// no valid header (left out). A missing entry is looked for again.
std::string RefreshName(const TMPEGAudio &Item, bool KeepInvalid);

// Where a playlist's text goes, piece by piece.
using TPlaylistSink = std::function<void(std::string_view Text)>;

class TMPEGAudioList {
public:
    TMPEGAudioList() = default;
    TMPEGAudioList(const TMPEGAudioList &) = delete;
    TMPEGAudioList &operator=(const TMPEGAudioList &) = delete;

    std::uint8_t SortMode = 0;
    bool Descending = false;
    std::string SortFormat;

    int AddFile(const std::string &FileName);
    // Appends an entry analysed elsewhere; returns its index.
    int Append(std::unique_ptr<TMPEGAudio> Item);
    // Reads a playlist of any kind (M3U, PLS, XSPF, told by what it holds), appending
    // one entry per entry of the file, missing files and entries that name no file too.
    void LoadFromFile(const std::string &FileName);
    // Writes the list in the kind its extension names; LeftOut counts the entries that
    // were not written (those Options leave out, and the few no playlist can hold); Why,
    // where given, gets the reason a failed write gives (WriteFailureReason).
    int SaveToFile(const std::string &FileName, const TPlaylistOptions &Options = {}, int *LeftOut = nullptr,
                   std::string *Why = nullptr);
    // Reads a playlist from a stream (a pipe, "/dev/stdin") or a file as LoadFromFile
    // does, its relative entries taken from Folder (which ends in "/").
    void LoadFromStream(const std::string &Name, const std::string &Folder);
    // Writes the list as a playlist of Format to Out, as if it were a file in Folder
    // (which ends in "/"); Extended false gives the plain M3U list. Out's exceptions pass.
    void WritePlaylist(const TPlaylistSink &Out, const std::string &Folder, TPlaylistFormat Format, bool Extended,
                       const TPlaylistOptions &Options = {}, int *LeftOut = nullptr) const;
    TMPEGAudio *GetItem(int Index) const;
    void Delete(int Index);
    void Clear();
    void Sort();
    int Count() const { return static_cast<int>(m_Items.size()); }
    void Move(int From, int To);

private:
    std::vector<std::unique_ptr<TMPEGAudio>> m_Items;
};

// Reads a playlist as LoadFromFile does and hands each entry to Each, in order, as soon as
// it and those before it are analysed: only the entries under analysis are held.
using TPlaylistEach = std::function<void(std::unique_ptr<TMPEGAudio> Entry)>;
void ReadPlaylistEntries(const std::string &FileName, const TPlaylistEach &Each);
// The same of a playlist on a stream (LoadFromStream), its relative paths taken from Folder.
void ReadPlaylistStreamEntries(const std::string &Name, const std::string &Folder, const TPlaylistEach &Each);

// A playlist written entry by entry, as SaveToFile writes a list: the file is replaced
// only at Commit, once complete. What fails throws, as the file writer does.
class TPlaylistOut {
public:
    TPlaylistOut(const std::string &FileName, const TPlaylistOptions &Options);
    // The same written to Out as WritePlaylist writes, its paths relative to Folder; Commit
    // ends the playlist.
    TPlaylistOut(const TPlaylistSink &Out, const std::string &Folder, TPlaylistFormat Format, bool Extended,
                 const TPlaylistOptions &Options);
    ~TPlaylistOut();
    TPlaylistOut(const TPlaylistOut &) = delete;
    TPlaylistOut &operator=(const TPlaylistOut &) = delete;
    // False for an entry left out (by Options, or one no playlist of the kind can hold).
    bool Add(const TMPEGAudio &Item);
    void Commit();

private:
    struct TState;
    std::unique_ptr<TState> m_State;
};

// Every entry of From read again by name into Into, as Refresh does: entries that name no
// file are copied, missing ones keep what their playlist said while they are missing.
// Without KeepInvalid, files that are there without a valid header are left out.
void RefreshInto(const TMPEGAudioList &From, TMPEGAudioList &Into, bool KeepInvalid);
