#include "platform/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/Errors.h"
#include "platform/TextArgs.h"

namespace {

bool LoadInto(QTranslator &Translator, const QLocale &Locale, const QString &Name, const QStringList &Folders)
{
    for (const QString &folder : Folders)
        if (Translator.load(Locale, Name, QStringLiteral("_"), folder))
            return true;
    return false;
}

}  // namespace

bool InstallTranslation(const QLocale &Locale, const QStringList &Folders)
{
    // As every desktop program does: the C locale asks for the texts as written.
    if (Locale.language() == QLocale::C)
        return false;
    auto *app = QCoreApplication::instance();
    // Owned by app, which deletes it at the end unless it is deleted here first.
    auto *qt = new QTranslator(app);
    if (LoadInto(*qt, Locale, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)}))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed after Qt's, so it is asked first. If it fails to load, Qt's texts stay installed
    // although the result is false.
    auto *own = new QTranslator(app);
    if (!LoadInto(*own, Locale, QStringLiteral("kelvane"), Folders)) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    return true;
}

void InstallUserTranslation(const QLocale &Locale, const QStringList &Folders)
{
    if (!InstallTranslation(Locale, Folders))
        InstallTranslation(QLocale(QLocale::English, QLocale::UnitedStates), Folders);
}

QStringList TranslationFolders()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/../share/kelvane/translations"), dir + QStringLiteral("/../translations")};
}

QString TranslatedText(const char *Context, const std::string &Source)
{
    // A text without a translation comes back as it is.
    return QCoreApplication::translate(Context, Source.c_str());
}

std::string TranslatedUtf8(const char *Context, const std::string &Source)
{
    return TranslatedText(Context, Source).toStdString();
}

void TranslateTexts(const char *Context, std::initializer_list<std::string *> Texts)
{
    for (std::string *text : Texts)
        *text = TranslatedUtf8(Context, *text);
}

std::string FormatUtf8(const QString &Translated, std::initializer_list<std::string> Args)
{
    return FormatArgs(Translated.toStdString(), Args);
}

std::string ShownErrorText(const std::exception &E)
{
    const auto *e = dynamic_cast<const Exception *>(&E);
    // Without a fixed text there is nothing to look up.
    if (!e || !e->FixedText())
        return E.what();
    return FormatArgs(TranslatedUtf8("Exception", e->FixedText()), e->Args());
}

std::string ShownErrorText(const TErrorText &Message)
{
    return FormatArgs(TranslatedUtf8("Exception", Message.Text), Message.Args);
}
