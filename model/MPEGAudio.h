#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Cp1252.h"
#include "model/FrameHeader.h"
#include "model/Id3v1.h"
#include "model/ShortText.h"
#include "model/TextUtils.h"
#include "platform/Errors.h"
#include "platform/MessagePump.h"

// What the last reading found at an entry's file name.
enum class TFileFound : std::uint8_t {
    NotRead,     // never read
    Read,        // a regular file, read
    Missing,     // no file there
    Unreadable,  // a file there that could not be opened
};

// One audio file's analysed data: its decoded frame header, its ID3v1 tag fields and
// its file attributes. Texts are UTF-8.
struct TMPEGInfo {
    // Kept in the order of their sizes: a million entries lose nothing to padding.
    std::string Title;    // at most 30 characters
    std::string Artist;   // at most 30 characters
    std::string Album;    // at most 30 characters
    std::string Comment;  // at most 30 characters
    std::string FileName;  // full path, never cut
    std::string VolumeLabel;  // at most 20 characters
    std::int64_t FileLength = 0;
    // Last-change stamp: seconds since 1970 (UTC), shifted by one when not negative so
    // that 0 means only "not examined"; see EncodeFileDate.
    std::int64_t FileDate = 0;
    std::int32_t SampleRate = 0;  // Hz
    std::int32_t BitRate = 0;     // kbit/s
    std::uint16_t Duration = 0;  // whole seconds, saturated at 65,535
    std::uint16_t FrameLength = 0;
    std::uint16_t Selected = 0;
    std::uint8_t Genre = 0;  // 0..79 have names, 255 means none
    std::uint8_t Track = 0;  // 0 means none
    std::uint8_t Version = 0;  // 0 none, 1 MPEG-1, 2 MPEG-2, 3 MPEG 2.5
    std::uint8_t Layer = 0;    // 0 none, else 1, 2 or 3
    std::uint8_t Mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    std::uint8_t Copyright = 0;
    std::uint8_t Original = 0;
    std::uint8_t ErrorProt = 0;  // 1 when the frames carry a CRC
    std::uint8_t Padding = 0;
    TFileFound Found = TFileFound::NotRead;
    TShortText<3> Header;  // "TAG" after a tag was read, otherwise "BAD"
    TShortText<16> Year;   // at most 4 characters, raw (NULs included)
};

// FileDate of a file whose last change was at UnixSeconds, and back.
std::int64_t EncodeFileDate(std::int64_t UnixSeconds);
std::int64_t FileDateToUnix(std::int64_t FileDate);
// Date-time value (days since 30 December 1899, time of day as the fraction) in local
// time of a FileDate; 0 for 0.
double FileDateToDateTime(std::int64_t FileDate);

extern const std::array<const char *, 4> VersionNames;
extern const std::array<const char *, 4> LayerNames;
extern const std::array<const char *, 4> ModeNames;
extern const std::array<const char *, 80> GenreNames;

// Fills the header fields of Info from the header word W; returns the validity test.
bool DecodeHeader(std::uint32_t W, TMPEGInfo &Info);
// The validity test of IsValid and DecodeHeader.
bool IsValidInfo(const TMPEGInfo &Info);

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

    void SetFileName(const std::string &Name);
    const std::string &GetFileName() const { return Info.FileName; }
    void ReadInfo();
    void ResetInfo();

    bool IsValid() const { return IsValidInfo(Info); }
    // No file at the entry's name at the last reading.
    bool IsMissing() const { return Info.Found == TFileFound::Missing; }
    // A file there, but not one that can be opened.
    bool IsUnreadable() const { return Info.Found == TFileFound::Unreadable; }
    // A file read that holds no valid MPEG audio frame header.
    bool IsNotAudio() const { return Info.Found == TFileFound::Read && !IsValid(); }
    std::string GetValidText(const std::string &YesText, const std::string &NoText) const;
    std::string GetCopyrightText(const std::string &YesText, const std::string &NoText) const;
    std::string GetOriginalText(const std::string &YesText, const std::string &NoText) const;
    std::string GetErrorProtText(const std::string &YesText, const std::string &NoText) const;
    std::string GetSelectedText(const std::string &YesText, const std::string &NoText) const;
    std::string GetGenreText() const;
    std::string GetModeText() const;
    std::string GetLayerText() const;
    double GetDurationTime() const;

    // Field setters: each stores its value (cut to the field's capacity in characters)
    // and recomputes MacroResult. None touches the file.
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

    // Most entries never get a macro: it lives outside the entry.
    struct TMacro {
        std::string Text;
        std::string Result;
    };
    std::unique_ptr<TMacro> m_Macro;
};

// A template read once, for expanding it over many files (the sort keys); the result is
// FormatText's.
class TTemplate {
public:
    explicit TTemplate(std::string_view Template);
    ~TTemplate();
    TTemplate(const TTemplate &) = delete;
    TTemplate &operator=(const TTemplate &) = delete;
    std::string Format(const TMPEGAudio &Audio) const;
    // Format's result appended to Out.
    void AppendTo(std::string &Out, const TMPEGAudio &Audio) const;

private:
    struct TPiece {
        std::string_view Text;  // literal text, when Parsed is null
        const struct TTemplateItem *Parsed;
    };
    std::string m_Text;
    std::vector<TPiece> m_Pieces;
    std::vector<std::unique_ptr<struct TTemplateItem>> m_Items;
};

// The playlist line naming the file Path: relative when Path lies below Folder (which
// ends in "/"; an empty Folder gives full names). A name the reader would take apart or
// misread (one holding a line break, or one that begins like a URL) is written as its
// "file://" URL, which the reader decodes.
std::string PlaylistLine(std::string_view Path, std::string_view Folder);
// The file a playlist line in Folder names: the path of a file:// URL, else the line as a
// path relative to Folder; empty for an empty line and for a "#" line that names no file.
std::string PlaylistLinePath(std::string_view Line, const std::string &Folder);
// The name Refresh reads Item again under, as a playlist written to Folder and read back
// would give it; empty when the entry does not come back, which without KeepInvalid is
// also the case for an entry without a valid header.
std::string RefreshName(const TMPEGAudio &Item, bool KeepInvalid, const std::string &Folder);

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
    void LoadFromFile(const std::string &FileName);
    int SaveToFile(const std::string &FileName);
    TMPEGAudio *GetItem(int Index) const;
    void Delete(int Index);
    void Clear();
    void Sort();
    int Count() const { return static_cast<int>(m_Items.size()); }
    void Move(int From, int To);

private:
    std::vector<std::unique_ptr<TMPEGAudio>> m_Items;
};
