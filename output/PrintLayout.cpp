#include "output/PrintLayout.h"

#include "model/MPGTools.h"
#include "model/TextUtils.h"

std::array<int, 6> PrintColumns(int W)
{
    std::array<int, 6> x{};
    for (int k = 0; k < 6; ++k)
        x[static_cast<std::size_t>(k)] = 20 + ((W - 20) * k) / 6;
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
    if (format.empty())
        return;
    List.SortMode = 1;
    List.SortFormat = format;
    List.Sort();
}

std::string PrintHeading(const std::string &FileName, const TPrintTexts &Texts)
{
    return FormatArgs(Texts.Heading, {FileName});
}

void PrintPageHeader(int Page, int W, int H, TPrintCanvas &Canvas, const std::string &FileName,
                     const TPrintTexts &Texts)
{
    Canvas.SetFont(PrintFontName, PrintFontPoints);
    const std::array<int, 6> x = PrintColumns(W);
    const std::string heading = PrintHeading(FileName, Texts);
    Canvas.TextOut((W - Canvas.TextWidth(heading)) / 2, PrintHeadingY, heading);
    Canvas.TextOut(x[0], PrintCaptionY, Texts.Artist);
    Canvas.TextOut(x[1], PrintCaptionY, Texts.Title);
    Canvas.TextOut(x[2], PrintCaptionY, Texts.Time);
    Canvas.TextOut(x[3] + 50, PrintCaptionY, Texts.Bps);
    Canvas.TextOut(x[4] + 50, PrintCaptionY, Texts.Length);
    Canvas.TextOut(x[5], PrintCaptionY, Texts.FullPathName);
    Canvas.TextOut(W - 200, H - 80, FormatArgs(Texts.Page, {std::to_string(Page)}));
}

void PrintList(const TMPEGAudioList &List, TPrintCanvas &Canvas, const std::string &FileName, const TPrintTexts &Texts)
{
    const int w = Canvas.PageWidth();
    const int h = Canvas.PageHeight();
    const std::array<int, 6> x = PrintColumns(w);
    Canvas.BeginDoc();
    try {
        int page = 1;
        PrintPageHeader(page, w, h, Canvas, FileName, Texts);
        int y = PrintFirstLineY;
        for (int i = 0; i < List.Count(); ++i) {
            if (y > h - PrintBottomGap) {
                Canvas.NewPage();
                PrintPageHeader(++page, w, h, Canvas, FileName, Texts);
                y = PrintFirstLineY;
            }
            const TMPEGAudio &audio = *List.GetItem(i);
            Canvas.TextOut(x[0], y, audio.Info.Artist);
            Canvas.TextOut(x[1], y, audio.Info.Title);
            Canvas.TextOut(x[2], y, audio.FormatText("%DF%"));
            Canvas.TextOut(x[3], y, audio.FormatText("%BR%"));
            Canvas.TextOut(x[4], y, audio.FormatText("%LM% MB"));
            Canvas.TextOut(x[5], y, audio.GetFileName());
            y += PrintLineStep;
        }
    } catch (...) {
        Canvas.AbortDoc();
        throw;
    }
    Canvas.EndDoc();
}
