#include <csignal>
#include <cstdlib>
#include <string_view>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include "platform/Locale.h"
#include "ui/Main.h"
#include "platform/Translation.h"

namespace {

// The options that only print a text: answered without a display.
bool OnlyPrints(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "-?" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

void NameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kelvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));
}

// The command line: files, folders and playlists; --help and --version.
void DescribeOptions(QCommandLineParser &Parser)
{
    Parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Keeps lists of MP3 files: reads and writes their ID3v1 and ID3v2 tags, playlists of every "
                "kind, renames and numbers them, with undo."));
    Parser.addHelpOption();
    Parser.addVersionOption();
    Parser.addPositionalArgument(
        QStringLiteral("FILE|FOLDER|PLAYLIST"),
        QCoreApplication::translate("main", "MP3 files and folders to add (folders with their subfolders), or "
                                            "one playlist to open."),
        QStringLiteral("[FILE|FOLDER|PLAYLIST...]"));
}

}  // namespace

int main(int argc, char *argv[])
{
    // Past the file-size limit a write then fails with EFBIG, which the tag writers
    // report and undo, instead of the signal ending the program with half a tag.
    std::signal(SIGXFSZ, SIG_IGN);
    if (OnlyPrints(argc, argv)) {
        // The window's application object needs a display; the texts do not.
        QCoreApplication app(argc, argv);
        NameApplication();
        InstallTranslation(QLocale::system(), TranslationFolders());
        QCommandLineParser parser;
        DescribeOptions(parser);
        parser.process(app);  // prints and ends the program, or reports a wrong option
        return 0;
    }
    QApplication app(argc, argv);
    NameApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.dorvik.Kelvane"));
    LoadFormatSettings();
    // LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose, as for every desktop program.
    InstallUserTranslation(QLocale::system(), TranslationFolders());

    // Each start is a window of its own: a second start while one runs opens a second one.
    QCommandLineParser parser;
    DescribeOptions(parser);
    parser.process(app);
    std::vector<std::string> names;
    for (const QString &name : parser.positionalArguments())
        names.push_back(QFile::encodeName(name).toStdString());

    TMainForm form;
    // After the window: its library brings the icon resources in.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("kelvane"), QIcon(QStringLiteral(":/icons/kelvane.svg"))));
    form.show();
    // Once the window shows, so that a long folder tree shows its progress.
    // KELVANE_QUIT_AFTER_OPEN=1 ends the program once they are open: the benchmarks measure
    // the window's memory so.
    const char *quit = std::getenv("KELVANE_QUIT_AFTER_OPEN");
    const bool quitAfterOpen = quit && std::string_view(quit) == "1";
    QTimer::singleShot(0, &form, [&form, names, quitAfterOpen] {
        form.OpenStartNames(names);
        if (quitAfterOpen)
            QCoreApplication::exit(0);
    });
    return app.exec();
}
