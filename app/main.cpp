#include <csignal>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include "platform/Locale.h"
#include "ui/Main.h"
#include "platform/Translation.h"

int main(int argc, char *argv[])
{
    // Past the file-size limit a write then fails with EFBIG, which the tag writers
    // report and undo, instead of the signal ending the program with half a tag.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvane"));
    QApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.dorvik.Kelvane"));
    LoadFormatSettings();
    // LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose, as for every desktop program.
    InstallUserTranslation(QLocale::system(), TranslationFolders());

    // Each start is a window of its own: a second start while one runs opens a second one.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Keeps lists of MP3 files and edits their tags."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE|FOLDER|PLAYLIST"),
        QCoreApplication::translate("main",
                                    "MP3 files and folders to add (folders with their subfolders), or "
                                    "one playlist to open."),
        QStringLiteral("[FILE|FOLDER|PLAYLIST...]"));
    parser.process(app);
    std::vector<std::string> names;
    for (const QString &name : parser.positionalArguments())
        names.push_back(QFile::encodeName(name).toStdString());

    TMainForm form;
    // After the window: its library brings the icon resources in.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kelvane"), QIcon(QStringLiteral(":/icons/kelvane.svg"))));
    form.show();
    // Once the window shows, so that a long folder tree shows its progress.
    QTimer::singleShot(0, &form, [&form, names] { form.OpenStartNames(names); });
    return app.exec();
}
