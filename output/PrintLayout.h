#pragma once

#include <array>
#include <string>

#include "platform/Translatable.h"

class TMPEGAudio;
class TMPEGAudioList;

// What the printout draws on: the printer's canvas, or a recording one in tests.
// Positions and sizes are device units of the printer (pixels at its resolution); Y is
// the top of the text.
class TPrintCanvas {
public:
    virtual ~TPrintCanvas() = default;

    // The printable width and height of a page.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;

    // One print job: BeginDoc opens its first page, NewPage each further one.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Ends a started job after an error, discarding what it can.
    virtual void AbortDoc() = 0;

    virtual void SetFont(const std::string &Name, int Points) = 0;
    virtual int TextWidth(const std::string &Text) = 0;
    virtual void TextOut(int X, int Y, const std::string &Text) = 0;
};

// The printout's geometry, in device units.
constexpr const char PrintFontName[] = "Times New Roman";
constexpr int PrintFontPoints = 10;
constexpr int PrintHeadingY = 150;
constexpr int PrintCaptionY = 220;
constexpr int PrintFirstLineY = 300;
constexpr int PrintLineStep = 60;
constexpr int PrintBottomGap = 160;  // a line below H - 160 goes to the next page

// The room left free between two columns.
constexpr int PrintColumnGap = 20;

// Text as it fits into Width on Canvas: whole when it fits, else cut with "…", at its
// end or, for a path, in its middle, keeping the file name whole while it fits.
std::string FitText(TPrintCanvas &Canvas, const std::string &Text, int Width, bool Middle = false);

// The x positions x0..x5 of six even columns for a printable width W.
std::array<int, 6> PrintColumns(int W);

// The six texts of List's entry on a title line: artist, title, time, bit rate, size, path.
std::array<std::string, 6> PrintCells(const TMPEGAudio &Audio);

// The SortFormat of a print order 0..5 ("Title" .. "Full Path Name"); empty for 6,
// "List Number", which keeps the list's order.
std::string PrintOrderFormat(int Index);
// Sorts List into print order Index (0..6).
void SortForPrint(TMPEGAudioList &List, int Index);

// The fixed texts of the printout, "%1" standing for the list's file name or the page
// number. The window passes them translated.
struct TPrintTexts {
    std::string Heading = QT_TRANSLATE_NOOP("TPrintLayout", "MP3 List \"%1\"");
    std::string UnnamedHeading = QT_TRANSLATE_NOOP("TPrintLayout", "MP3 List");
    std::string Artist = QT_TRANSLATE_NOOP("TPrintLayout", "Artist");
    std::string Title = QT_TRANSLATE_NOOP("TPrintLayout", "Title");
    std::string Time = QT_TRANSLATE_NOOP("TPrintLayout", "Time");
    std::string Bps = QT_TRANSLATE_NOOP("TPrintLayout", "Bps");
    std::string Length = QT_TRANSLATE_NOOP("TPrintLayout", "Length");
    std::string FullPathName = QT_TRANSLATE_NOOP("TPrintLayout", "Full Path Name");
    std::string Page = QT_TRANSLATE_NOOP("TPrintLayout", "pag %1");
};

// The columns of List's printout: artist and title as in PrintColumns; time, bit rate and
// size as wide as their widest text (caption or row) and never wider than there; the path
// the rest of the width.
std::array<int, 6> PrintListColumns(int W, TPrintCanvas &Canvas, const TMPEGAudioList &List,
                                    const TPrintTexts &Texts = {});

// The heading of every page: "MP3 List " and FileName between double quotes; a list of no
// file is "MP3 List" alone.
std::string PrintHeading(const std::string &FileName, const TPrintTexts &Texts = {});

// Heading, column captions at X and "pag Page" of one page.
void PrintPageHeader(int Page, int W, int H, TPrintCanvas &Canvas, const std::string &FileName,
                     const std::array<int, 6> &X, const TPrintTexts &Texts = {});

// Prints every entry of List, in its order, as one print job; FileName shows in the
// heading.
void PrintList(const TMPEGAudioList &List, TPrintCanvas &Canvas, const std::string &FileName,
               const TPrintTexts &Texts = {});
