#include <csignal>

#include <QApplication>
#include <QLocale>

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
    QApplication::setDesktopFileName(QStringLiteral("kelvane"));
    LoadFormatSettings();
    // LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose, as for every desktop program.
    InstallTranslation(QLocale::system(), TranslationFolders());

    TMainForm form;
    // After the window: its library brings the icon resources in.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kelvane"), QIcon(QStringLiteral(":/icons/kelvane.svg"))));
    form.show();
    return app.exec();
}
