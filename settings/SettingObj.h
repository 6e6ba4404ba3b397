#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/text/Collation.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "model/Playlist.h"

// The main window's placement as stored: four signed 16-bit values, 8 bytes little-endian.
struct TWindowPos {
    std::int16_t Height = 0;
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Width = 0;
};

// A placement from window coordinates, keeping the low 16 bits of each.
TWindowPos MakeWindowPos(int Height, int Left, int Top, int Width);

// What the program remembers between runs, kept in the current user's registry under
// HKEY_CURRENT_USER\Dorvik\Kelvane, and the player options of the current run.
class TSettingObj {
public:
    TSettingObj();
    ~TSettingObj();
    TSettingObj(const TSettingObj &) = delete;
    TSettingObj &operator=(const TSettingObj &) = delete;

    // Empties MP3Path, M3UPath and TmpPath and sets SavNotVal; the other fields stay.
    void Clear();

    // Each path is stored with a trailing "/": "" becomes "/".
    void SetMP3Path(const std::string &Path);
    void SetM3UPath(const std::string &Path);
    void SetTmpPath(const std::string &Path);
    void SetWAmPath(const std::string &Path);
    void SetHTMPath(const std::string &Path);
    void SetSavNotVal(bool Value);

    const std::string &MP3Path() const { return m_MP3Path; }
    const std::string &M3UPath() const { return m_M3UPath; }
    const std::string &TmpPath() const { return m_TmpPath; }
    const std::string &WAmPath() const { return m_WAmPath; }
    const std::string &HTMPath() const { return m_HTMPath; }
    bool SavNotVal() const { return m_SavNotVal; }

    // "Tags": whose texts the entries show; "Write tags": which tags a write touches. Each
    // applies to the model as it is set.
    void SetTags(TTagChoice Choice);
    TTagChoice Tags() const { return m_Tags; }
    void SetWriteTags(TTagWrite Choice);
    TTagWrite WriteTags() const { return m_WriteTags; }
    // The code page of ID3v1 texts by its iconv name; false, with the page as it was,
    // for one the system does not know.
    bool SetId3v1CodePage(const std::string &Name);
    const std::string &Id3v1CodePage() const { return m_Id3v1CodePage; }
    // "Order": how sorts and the HTML page's grouping order texts; Natural unless the
    // settings say otherwise. Applies to the model as it is set, and at Load.
    void SetTextOrder(TTextOrder Order);
    TTextOrder TextOrder() const { return m_TextOrder; }
    // The player to drive, by the name the player link knows it under ("audacious",
    // "mpv", ...), and the program Launch starts for it; empty: the player's own. Neither
    // is a path, and neither gains a separator.
    void SetPlayer(const std::string &Name) { m_Player = Name; }
    void SetPlayerProgram(const std::string &Program) { m_PlayerProgram = Program; }
    const std::string &Player() const { return m_Player; }
    const std::string &PlayerProgram() const { return m_PlayerProgram; }

    // Stored values replace the current ones; a missing key or value changes nothing. A
    // value of the wrong type keeps the current one (the default), and its name is kept
    // for TakeDamagedValues; the values after it are read all the same.
    void Load();
    // The names of the values Load and ReadWindowPos could not read since the last call.
    std::vector<std::string> TakeDamagedValues();
    // Writes the five paths, SavNotVal, LastPlayed, the player, Tags, KeepID3v2 and
    // ID3v1CodePage; nothing when the key cannot be
    // created. A failed write raises ERegistryException.
    void Save();
    // The placement stored under Name, at most 8 bytes read over the defaults
    // Height 400, Left 100, Top 100, Width 440; the defaults for a damaged value (its
    // name kept, as Load keeps it).
    TWindowPos ReadWindowPos(const std::string &Name);
    // True when a placement is stored under Name.
    bool HasWindowPos(const std::string &Name);
    void WriteWindowPos(const std::string &Name, const TWindowPos &Pos);

    // Options 0..7 (1 continuous play, 2 random play); 8 and above do nothing.
    void TogglePlayOption(std::uint8_t Option);
    bool HasPlayOption(std::uint8_t Option) const;

    // How a playlist is written: PlaylistPaths (0 relative, "../" too; 1 full paths; 2
    // relative only below the playlist's folder) and PlainM3U (".m3u" without "#EXTM3U").
    TPlaylistOptions PlaylistOptions() const;
    std::uint8_t PlaylistPaths = 0;
    bool PlainM3U = false;
    // Rename Files: what takes the place of a character no name may hold, and whether
    // the characters Windows refuses are replaced too. Stored once they differ from
    // the defaults.
    std::string RenameChar = "_";
    bool RenameWindowsSafe = false;
    // The list's optional columns shown, by name ("AlbumArtist,Disc,Genre,Year,Composer,
    // Cover"), and the height of the Cover column's thumbnails in pixels (0: a mark).
    std::string ListColumns;
    std::int32_t CoverRowHeight = 0;

    // Advanced Sort's keys, by their names ("Artist,Album,Year"), and its direction;
    // stored once a sort chose them.
    std::string SortKeys;
    bool SortDescending = false;
    // The list's column widths in pixels, "30,130,130", the last column's left out (it
    // takes the rest); empty: the designed widths.
    std::string ColumnWidths;
    // The analysis cache (AnalysisCache, on unless 0) and the days an entry unseen for so
    // long is kept (CacheDays); stored once they differ from the defaults.
    bool AnalysisCache = true;
    std::int32_t CacheDays = 30;

    std::uint8_t PlayOptions = 0;  // bit n: option n; never stored
    std::int32_t LastPlayed = 0;   // the player control reads and writes it directly

private:
    void Tolerant(const char *Name, const std::function<void()> &Read);

    std::vector<std::string> m_Damaged;
    std::string m_MP3Path;
    std::string m_M3UPath;
    std::string m_TmpPath;
    std::string m_WAmPath;
    std::string m_HTMPath;
    bool m_SavNotVal = true;
    TTagChoice m_Tags = TTagChoice::V2Fallback;
    TTagWrite m_WriteTags = TTagWrite::Existing;
    TTextOrder m_TextOrder = TTextOrder::Natural;
    std::string m_Id3v1CodePage = "WINDOWS-1252";
    // A settings file from before the choice of player reads as Audacious.
    std::string m_Player = "audacious";
    std::string m_PlayerProgram;
};
