#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TMPEGAudio;

// The kinds of playlist file the list reads and writes. Writing follows the name's
// extension; reading looks at what the file holds.
enum class TPlaylistFormat : std::uint8_t {
    M3U,   // ".m3u", ".m3u8" and every other name: extended M3U, or the plain list
    PLS,   // ".pls": "[playlist]", FileN / TitleN / LengthN, version 2
    XSPF,  // ".xspf": XML, each location a URI relative to the playlist
};

TPlaylistFormat PlaylistFormatOfName(std::string_view FileName);

// How the path of an entry's file is written.
enum class TPlaylistPaths : std::uint8_t {
    Relative,     // relative to the playlist's folder ("../" too) where the two share a folder
    Absolute,     // always the full path
    BelowFolder,  // relative only when the file lies in the playlist's folder or below
};

struct TPlaylistOptions {
    TPlaylistPaths Paths = TPlaylistPaths::Relative;
    // ".m3u" as one path per line, no "#EXTM3U" and no "#EXTINF" (".m3u8" stays extended).
    bool PlainM3U = false;
    // Entries that are missing, not MPEG audio or no file at all are written too; without
    // it only the valid files are.
    bool KeepInvalid = false;
};

// True when a save without KeepInvalid leaves Item out.
bool LeftOutOfPlainSave(const TMPEGAudio &Item);

// The path of the file at the full path Path relative to Folder (a full folder name
// ending in "/"), "../" where it climbs; Path itself when the two share nothing but the
// root.
std::string RelativePath(std::string_view Path, std::string_view Folder);

// The longest line the reader takes as an entry: longer than any path or file URL of a
// path can be. A longer line is an entry that names no file.
constexpr std::size_t MaxPlaylistLine = 64 * 1024;
