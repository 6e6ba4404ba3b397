#pragma once

// The texts of playlist entries, shared by the reader and the writer.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Playlist.h"

class TMPEGAudio;
struct TPlaylistEntry;

// The title and length of an "#EXTINF:" line's rest ("123,Artist - Title", attributes
// before the comma allowed); -1 when it gives no length.
void ParseExtInf(std::string_view Rest, std::string &Title, std::int32_t &Seconds);
// A whole number of at most nine digits (blanks around allowed; a fraction is cut); -1
// for anything else.
std::int32_t ParseSeconds(std::string_view Text);
// A title or line of a list in UTF-8: as it stands when it is UTF-8, else read in the
// ID3v1 code page (Windows-1252 unless chosen otherwise).
std::string ListText(std::string_view Text);

// The file Entry.Line names, read as what wrote it meant it: a file URL's path, else a
// path relative to Folder, with "\" as the separator when no file has the name with the
// backslash and the line read in the ID3v1 code page (Windows-1252 unless chosen
// otherwise) when it is not UTF-8 and no file has the raw bytes. Empty when the entry names no file; Entry.Kind then
// says why.
std::string ResolveEntry(TPlaylistEntry &Entry, const std::string &Folder);
// The name shown for an entry that names no file.
std::string ShownName(const TPlaylistEntry &Entry);
// A missing entry shows the playlist's title ("artist - title") and length.
void ShowListedTexts(TMPEGAudio &Audio, const TPlaylistEntry &Entry);

// The texts a file made from the list gives an entry (a playlist's titles, the HTML page,
// the tape planner): those of the file's own tags; else the title and artist its playlist
// gave; else none. Never a stand-in of the list ("[notag]", "[not found: ...]", the
// file's name as a title).
struct TWrittenTexts {
    std::string Artist, Title, Album;
};
TWrittenTexts WrittenTexts(const TMPEGAudio &Item);
// The one-line title of a playlist: "artist - title" of the file's own tags (either alone
// when the other is empty), else the playlist's title as it stood, else empty.
std::string WrittenTitleLine(const TMPEGAudio &Item);

// The name the list shows for an entry: the file's full name, but a missing entry whose
// playlist named it by a Windows path ("D:\Music\x.mp3", "\\server\share\x.mp3") as
// the playlist wrote it, since no file here was ever at that name.
std::string ShownEntryName(const TMPEGAudio &Item);
// True for a Windows path that names a drive or a server: "D:\", "d:/", "\\host\".
bool IsWindowsFullPath(std::string_view Text);

// The text of the first <Name> element in Xml, entities and CDATA decoded; false when
// there is none.
bool XmlElementText(std::string_view Xml, std::string_view Name, std::string &Text);
// Text for XML character data: "&", "<", ">", '"' escaped, the control characters XML
// cannot hold left out, and bytes that are not UTF-8 read as Windows-1252.
std::string XmlText(std::string_view Text);

// True when Text begins with a URL's scheme and "://" ("http://", "mms://").
bool HasUrlScheme(std::string_view Text);
