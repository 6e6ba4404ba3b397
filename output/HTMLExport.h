#pragma once

#include <string>
#include <string_view>

#include "platform/Translatable.h"

class TMPEGAudioList;

// The page order of the export: artist, album, track number, title.
constexpr const char HTMLSortFormat[] = "%Artist%+%Album%+%Track%+%Title%";

// Whom the page groups the titles by: the artist, or the album artist (%AA%: the artist
// where a file names none), so that a compilation stays one album.
enum class THTMLGroup { Artist, AlbumArtist };
constexpr const char HTMLAlbumArtistSortFormat[] = "%AlbumArtist%+%Album%+%Track%+%Title%";

// Sorts List into page order (SortMode 1, HTMLSortFormat or with AlbumArtist
// HTMLAlbumArtistSortFormat, ascending).
void SortForHTML(TMPEGAudioList &List, THTMLGroup Group = THTMLGroup::Artist);

// The title the export proposes for a page file: its name without folder and without
// the extension (from the last point of the name on).
std::string DefaultHTMLTitle(std::string_view FileName);

// The fixed texts of the page, "%1" standing for the data that goes with them. The window
// passes them translated; they are escaped for the page like any other text.
struct THTMLTexts {
    std::string Noname = QT_TRANSLATE_NOOP("THTMLTexts", "Noname");
    std::string Source = QT_TRANSLATE_NOOP("THTMLTexts", "Source: %1");
    std::string Index = QT_TRANSLATE_NOOP("THTMLTexts", "Index");
    std::string AlbumSummary = QT_TRANSLATE_NOOP("THTMLTexts", "Album summary");
    std::string ArtistSummary = QT_TRANSLATE_NOOP("THTMLTexts", "Artist summary:");
    std::string Artists = QT_TRANSLATE_NOOP("THTMLTexts", "Artists: %1");
    std::string Titles = QT_TRANSLATE_NOOP("THTMLTexts", "Titles: %1");
    std::string Time = QT_TRANSLATE_NOOP("THTMLTexts", "Time: %1");
    std::string Bytes = QT_TRANSLATE_NOOP("THTMLTexts", "Bytes: %1");
    std::string Footer = QT_TRANSLATE_NOOP("THTMLTexts", "List by Kelvane");
    // The index entry of the files whose tags name no artist: a link needs a text.
    std::string NoArtist = QT_TRANSLATE_NOOP("THTMLTexts", "(no artist)");
};

// The page of List, which is in page order, as the bytes of the file: Windows-1252, a
// character outside it as a numeric character reference, CR LF after every line. Empty
// when List is empty. An empty Title, or "Noname", gives the title "Noname" and no
// large heading; a non-empty Source shows as a line under the heading.
std::string HTMLPageText(const TMPEGAudioList &List, const std::string &Title, const std::string &Source,
                         const THTMLTexts &Texts = {}, THTMLGroup Group = THTMLGroup::Artist);

// Writes HTMLPageText to FileName through a temporary file renamed into place; writes
// and creates nothing when List is empty. A failure raises "TMP3FileList.SaveToHTMFile():
// Unable to save to " + FileName and leaves an existing file as it was.
void SaveToHTMFile(const TMPEGAudioList &List, const std::string &FileName, const std::string &Title,
                   const std::string &Source, const THTMLTexts &Texts = {}, THTMLGroup Group = THTMLGroup::Artist);

// Text for the page: "&", "<", ">" and '"' as character references.
std::string HTMLEscape(std::string_view Text);
// UTF-8 Text as Windows-1252 bytes, the one writer every line of the page goes through: a
// character Windows-1252 cannot hold becomes "&#N;" (N its code point in decimal); a byte
// that is not valid UTF-8, a control (U+0000 to U+001F, U+007F) and U+0080 to U+009F
// become "&#65533;", the replacement character.
std::string HTMLPageBytes(std::string_view Text);
