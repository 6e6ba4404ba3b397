/*
 * Lays a list of audio entries out as six-column pages on an abstract canvas, and sorts a list for
 * printing. PrintList runs the job: it fixes the column positions once, by measuring captions and
 * rows, then builds the cells of each entry, cuts them to their columns and moves to a new page
 * when the line would start too low. Widths depend on the canvas's current font, so
 * PrintListColumns and PrintPageHeader set it before they measure. Sorting is a separate step;
 * PrintList keeps the order it finds.
 */
#include "output/PrintLayout.h"

#include <algorithm>
#include <string_view>

#include "model/MPEGAudio.h"
#include "model/StatusText.h"
#include "model/text/TextUtils.h"
#include "platform/Locale.h"

namespace {

constexpr const char Ellipsis[] = "\u2026";

// The first Head and the last Tail characters of Text around an ellipsis.
std::string Shortened(const std::string &Text, std::size_t Head, std::size_t Tail)
{
    // Lengths are counted in characters but cut at byte offsets, so no UTF-8 sequence is split.
    // Tail must not exceed the character count, since the subtraction is unsigned.
    const std::size_t count = Utf8Length(Text);
    const std::size_t tailStart = Utf8PrefixBytes(Text, count - Tail);
    return Text.substr(0, Utf8PrefixBytes(Text, Head)) + Ellipsis + Text.substr(tailStart);
}

}  // namespace

std::string FitText(TPrintCanvas &Canvas, const std::string &Text, int Width, bool Middle)
{
    if (Canvas.TextWidth(Text) <= Width)
        return Text;
    const std::size_t count = Utf8Length(Text);
    // In the middle, the last "/" and what follows it are kept whole while they fit.
    const std::size_t slash = Text.rfind('/');
    const std::size_t nameChars = slash == std::string::npos ? 0 : Utf8Length(std::string_view(Text).substr(slash));
    // Keep is the number of characters left in all. For a name of 13 characters with its slash,
    // Keep 20 gives a tail of 13 and a head of 7; Keep 10 gives a tail of 10 and no head.
    auto cut = [&](std::size_t Keep) {
        const std::size_t tail = Middle ? std::min(Keep, std::max(Keep / 2, nameChars)) : 0;
        return Shortened(Text, Keep - tail, tail);
    };
    // The most characters that fit with the ellipsis; none when not even that fits.
    std::size_t low = 0, high = count > 0 ? count - 1 : 0;
    while (low < high) {
        // Rounded up so that the range shrinks each time: with low 4 and high 5, rounding down
        // would give 4 again and never end.
        const std::size_t mid = (low + high + 1) / 2;
        if (Canvas.TextWidth(cut(mid)) <= Width)
            low = mid;
        else
            high = mid - 1;
    }
    return cut(low);
}

std::array<int, 6> PrintColumns(int W)
{
    std::array<int, 6> x{};
    // Multiplying before dividing keeps rounding losses from adding up. W = 2420 gives 20, 420,
    // 820, 1220, 1620 and 2020.
    for (int k = 0; k < 6; ++k)
        x[static_cast<std::size_t>(k)] = 20 + ((W - 20) * k) / 6;
    return x;
}

std::array<std::string, 6> PrintCells(const TMPEGAudio &Audio)
{
    return {std::string(Audio.Info.Artist()),
            std::string(Audio.Info.Title()),
            PlayingTimeText(Audio.Info.Duration, FormatSettings.TimeSeparator),
            Audio.FormatText("%BR%"),
            FormatMegabytes(Audio.Info.FileLength, FormatSettings) + " MB",
            Audio.GetFileName()};
}

std::array<int, 6> PrintListColumns(int W, TPrintCanvas &Canvas, const TMPEGAudioList &List, const TPrintTexts &Texts)
{
    Canvas.SetFont(PrintFontName, PrintFontPoints);
    // The even columns gave the numbers a sixth of the page each and cut the paths; the
    // numbers take what their widest text needs, the path the rest.
    const std::array<int, 6> even = PrintColumns(W);
    std::array<int, 3> widest{Canvas.TextWidth(Texts.Time), Canvas.TextWidth(Texts.Bps),
                              Canvas.TextWidth(Texts.Length)};
    for (int i = 0; i < List.Count(); ++i) {
        const std::array<std::string, 6> cells = PrintCells(*List.GetItem(i));
        for (std::size_t c = 0; c < widest.size(); ++c)
            widest[c] = std::max(widest[c], Canvas.TextWidth(cells[c + 2]));
    }
    std::array<int, 6> x = even;
    // Each start builds on the one before, so a narrow column pulls the later ones left. With W =
    // 2420 and a widest time of 100, x[3] is min(820 + 100 + 40, 1220) = 960. PrintList takes one
    // of the two gaps off the cell; the other is slack within it.
    for (std::size_t c = 2; c < 5; ++c)
        x[c + 1] = std::min(x[c] + widest[c - 2] + 2 * PrintColumnGap, even[c + 1]);
    return x;
}

std::string PrintOrderFormat(int Index)
{
    // The keys expand to fixed widths, so comparing them as texts orders by the field.
    switch (Index) {
    case 0: return "%Title%";
    case 1: return "%Artist%";
    case 2: return "%Duration%";
    case 3: return "%BitRate%";
    case 4: return "%Length%";
    case 5: return "%Filename%";
    default: return {};
    }
}

void SortForPrint(TMPEGAudioList &List, int Index)
{
    const std::string format = PrintOrderFormat(Index);
    // An index without a format leaves the list's order and its sort settings untouched.
    if (format.empty())
        return;
    List.SortMode = 1;
    List.SortFormat = format;
    List.Sort();
}

std::string PrintHeading(const std::string &FileName, const TPrintTexts &Texts)
{
    if (FileName.empty())
        return Texts.UnnamedHeading;
    return FormatArgs(Texts.Heading, {FileName});
}

void PrintPageHeader(int Page, int W, int H, TPrintCanvas &Canvas, const std::string &FileName,
                     const std::array<int, 6> &x, const TPrintTexts &Texts)
{
    Canvas.SetFont(PrintFontName, PrintFontPoints);
    // Cut in the middle, so a long path loses its folders before its file name, and kept x[0] away
    // from both page edges.
    const std::string heading = FitText(Canvas, PrintHeading(FileName, Texts), W - 2 * x[0], true);
    Canvas.TextOut((W - Canvas.TextWidth(heading)) / 2, PrintHeadingY, heading);
    Canvas.TextOut(x[0], PrintCaptionY, Texts.Artist);
    Canvas.TextOut(x[1], PrintCaptionY, Texts.Title);
    Canvas.TextOut(x[2], PrintCaptionY, Texts.Time);
    Canvas.TextOut(x[3], PrintCaptionY, Texts.Bps);
    Canvas.TextOut(x[4], PrintCaptionY, Texts.Length);
    Canvas.TextOut(x[5], PrintCaptionY, Texts.FullPathName);
    Canvas.TextOut(W - 200, H - 80, FormatArgs(Texts.Page, {std::to_string(Page)}));
}

void PrintList(const TMPEGAudioList &List, TPrintCanvas &Canvas, const std::string &FileName, const TPrintTexts &Texts)
{
    const int w = Canvas.PageWidth();
    const int h = Canvas.PageHeight();
    // Measured over the whole list before the job starts, so all pages share the same columns.
    const std::array<int, 6> x = PrintListColumns(w, Canvas, List, Texts);
    Canvas.BeginDoc();
    try {
        int page = 1;
        PrintPageHeader(page, w, h, Canvas, FileName, x, Texts);
        int y = PrintFirstLineY;
        for (int i = 0; i < List.Count(); ++i) {
            // Tested before drawing, so a page that is exactly full is not followed by an empty
            // one, while an empty list still gives one page with its header. With h = 3300 the
            // last line starts at 3120, which makes 48 lines a page.
            if (y > h - PrintBottomGap) {
                Canvas.NewPage();
                PrintPageHeader(++page, w, h, Canvas, FileName, x, Texts);
                y = PrintFirstLineY;
            }
            const TMPEGAudio &audio = *List.GetItem(i);
            // Each text within its column, the path within the page.
            auto cell = [&](int Column, const std::string &Text, bool Middle = false) {
                const std::size_t c = static_cast<std::size_t>(Column);
                const int right = Column < 5 ? x[c + 1] - PrintColumnGap : w;
                Canvas.TextOut(x[c], y, FitText(Canvas, Text, right - x[c], Middle));
            };
            const std::array<std::string, 6> cells = PrintCells(audio);
            for (int c = 0; c < 6; ++c)
                cell(c, cells[static_cast<std::size_t>(c)], c == 5);
            y += PrintLineStep;
        }
    } catch (...) {
        // The started job is ended before the exception goes on to the caller.
        Canvas.AbortDoc();
        throw;
    }
    Canvas.EndDoc();
}
