// Draws the main window with a few dozen entries, and the print options over it, in
// English, and saves them as PNGs:
//   kelvane-screenshot <window.png> <print-options.png>
// The entries are copies of the MP3 fixtures with tags of their own, in a temporary folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QLocale>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QTableView>
#include <QTimer>

#include "model/MPEGAudio.h"
#include "platform/Locale.h"
#include "tests/support/TestSupport.h"
#include "output/PrintOptionsDialog.h"
#include "platform/Translation.h"
#include "ui/ListModel.h"
#include "ui/Main.h"

// Returns 2 for a wrong number of arguments, 1 when the translation is missing or a picture cannot
// be saved, and 0 when both are written.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvane-screenshot <window.png> <print-options.png>\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvane"));
    LoadFormatSettings();
    // Installed before the form is built, so the texts its constructor asks for already go through
    // the translation.
    if (!InstallTranslation(QLocale(QLocale::English, QLocale::UnitedKingdom), {QString::fromUtf8(KELVANE_QM_DIR)})) {
        std::fprintf(stderr, "kelvane-screenshot: no English translation in %s\n", KELVANE_QM_DIR);
        return 1;
    }

    struct Song {
        const char *Artist, *Title;
        // Number of 417-byte frames in the made-up file, which sets its playing time: 5200 frames
        // of 1152 samples at 44.1 kHz last about 136 seconds.
        int Frames;
    };
    static const Song songs[] = {
        {"Aldo Ferri", "Notte di luglio", 5200},
        {"Aldo Ferri", "Il treno delle sei", 4800},
        {"Brina", "Glass Harbour", 6100},
        {"Brina", "Low Tide", 5700},
        {"Brina", "Lanterns", 4300},
        {"Cobalt Avenue", "Signal Fires", 7200},
        {"Cobalt Avenue", "Undertow", 6500},
        {"Dario Velluti", "Primavera", 3900},
        {"Eastbound Choir", "Hymn for Rain", 8100},
        {"Eastbound Choir", "Morning Song", 5000},
        {"Fennel & Tar", "Crooked Mile", 4600},
        {"Fennel & Tar", "Salt Road", 5300},
        {"Gita Ramen", "Paper Moons", 6000},
        {"Harbour Lights", "Old Pier", 4400},
        {"Harbour Lights", "Fog Horn", 5900},
        {"Iris Valen", "Small Hours", 6600},
        {"Iris Valen", "Seventeen", 4100},
        {"Juniper", "Echo Valley", 7000},
        {"Kasimir Trio", "Blue Room", 9000},
        {"Kasimir Trio", "Late Set", 8400},
        {"Lumen", "Northern Line", 5500},
        {"Lumen", "Static", 3700},
        {"Marta Solis", "Cancion del mar", 6200},
        {"Nightjar", "Wings", 4900},
        {"Orla Quinn", "Shoreline", 5100},
        {"Orla Quinn", "Kestrel", 4700},
        {"Pale Fires", "Ember", 6800},
        {"Quartz", "Prism", 4000},
        {"Rivermouth", "Delta", 7600},
        {"Rivermouth", "Silt", 5800},
    };
    // Declared before the form, so it is destroyed after it and the files outlive the window that
    // lists them.
    kt::TempDir dir;
    TMainForm form;
    for (const Song &s : songs) {
        const std::string folder = dir.File(std::string("Music/") + s.Artist);
        // Songs of one artist share a folder; create_directories accepts one that already exists.
        std::filesystem::create_directories(folder);
        const std::string name = folder + "/" + s.Title + ".mp3";
        kt::Bytes data;
        for (int i = 0; i < s.Frames; ++i)
            kt::AppendFrame(data, kt::HeaderWord({}), 417);
        // The tag block goes after the last frame, where ID3v1 readers look for it.
        const kt::Bytes tag = kt::TagBlock(s.Title, s.Artist, "", "", "", 0, 255);
        data.insert(data.end(), tag.begin(), tag.end());
        kt::WriteBytes(name, data);
        form.AudioList->AddFile(name);
    }
    form.ListModel().SetCount();
    form.resize(960, 560);
    // Rows count from 0, so these are the third to the sixth.
    form.SetSelectedRows({2, 3, 4, 5});
    form.AggiornaStatusBar();
    form.show();

    // Starts as a failure, so a run that ends before the pictures are saved does not report
    // success.
    int status = 1;
    // Fires inside app.exec, once the window has had half a second to be laid out and painted. The
    // captured locals stay alive because exec runs in this same scope.
    QTimer::singleShot(500, &form, [&] {
        TReqPrint print(PrintSetup(), &form);
        print.show();
        // The dialog is shown without a loop of its own, so its pending layout and paint events
        // are handled here before it is grabbed.
        QApplication::processEvents();
        const bool saved =
            form.grab().save(QString::fromLocal8Bit(argv[1])) && print.grab().save(QString::fromLocal8Bit(argv[2]));
        status = saved ? 0 : 1;
        // Nothing of this run is kept in the settings.
        form.Options1->setChecked(false);
        // The form is the only window without a parent; closing it lets app.exec return, and
        // status becomes the exit code.
        form.close();
    });
    app.exec();
    return status;
}
