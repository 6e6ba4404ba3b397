// Writes a filled tape planner with positions typed in, with the English fixed texts, for
// the picture in docs/:
//   kelvane-tape-shot <output.xlsx>
// The songs are entries of one fixture with titles, artists and playing times of their own.
#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QLocale>

#include "model/MPEGAudio.h"
#include "output/TapeOrganizer.h"
#include "output/Workbook.h"
#include "platform/Errors.h"
#include "platform/Translation.h"
#include "tests/support/TestSupport.h"
#include "ui/Main.h"

// The exit status separates the failures: 2 for a wrong argument count, 1 for a missing
// translation or an Exception while the workbook is built or saved, 0 once it is saved.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvane-tape-shot <output.xlsx>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    // This comes before TMainForm::TapeTexts() is called below, so that the fixed texts are
    // fetched with the translation in place.
    if (!InstallTranslation(QLocale(QLocale::English, QLocale::UnitedKingdom), {QString::fromUtf8(KELVANE_QM_DIR)})) {
        std::fprintf(stderr, "kelvane-tape-shot: no English translation in %s\n", KELVANE_QM_DIR);
        return 1;
    }
    // SideA and SideB hold the position on that side as text, and "" means the song is not on it.
    // Northbound has both empty, so one row shows a song left off the tape.
    struct TSong {
        const char *Title, *Artist;
        int Seconds;
        const char *SideA, *SideB;
    };
    const TSong songs[] = {
        {"Headlights", "Aurora Lane", 254, "1", ""},      {"Overpass", "Aurora Lane", 221, "2", ""},
        {"Low Tide", "Aurora Lane", 312, "", "1"},        {"Static Hymn", "The Marrow Set", 198, "3", ""},
        {"Dial Tone", "The Marrow Set", 167, "", "2"},    {"Encore \"two\"", "Véra & Co", 405, "", "3"},
        {"Paper Moon Motel", "Juno Reyes", 236, "4", ""}, {"Northbound", "Juno Reyes", 289, "", ""},
    };
    try {
        TMPEGAudioList list;
        std::vector<int> rows;
        // The entries share one audio file, so title, artist and playing time are overwritten here
        // to tell them apart. The size of rows before each push is the song's own index, which
        // gives 0 to 7 in list order.
        for (const TSong &s : songs) {
            TMPEGAudio *a = list.GetItem(list.AddFile(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")));
            a->Info.SetTitle(s.Title);
            a->Info.SetArtist(s.Artist);
            a->Info.Duration = static_cast<std::uint16_t>(s.Seconds);
            rows.push_back(static_cast<int>(rows.size()));
        }
        OrganizeTape(TTapeListView{list, rows}, nullptr, TMainForm::TapeTexts());
        // ExcelApp is used only after OrganizeTape has run. Song 0 goes to row 2 and song 7 to row
        // 9, so row 1 is left alone, and the order of songs has to match the order of rows.
        for (std::size_t i = 0; i < std::size(songs); ++i) {
            const std::string row = std::to_string(i + 2);
            ExcelApp->Range("A" + row, "A" + row).SetValue(songs[i].SideA);
            ExcelApp->Range("B" + row, "B" + row).SetValue(songs[i].SideB);
        }
        ExcelApp->ActiveWorkbook().SaveAs(argv[1]);
    } catch (const Exception &e) {
        std::fprintf(stderr, "kelvane-tape-shot: %s\n", e.what());
        return 1;
    }
    return 0;
}
