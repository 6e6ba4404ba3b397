#pragma once

#include <exception>
#include <initializer_list>
#include <string>

#include <QString>
#include <QStringList>

#include "platform/Errors.h"

class QLocale;

// Installs the program's translation for the first of Locale's UI languages that has one
// (and Qt's own texts for it), looked up in Folders in turn. The C locale keeps the source
// texts. Gives whether the program's translation was installed.
bool InstallTranslation(const QLocale &Locale, const QStringList &Folders);
// The program's choice: the translation of the user's languages (InstallTranslation), else
// English. The source texts are the program's own, some of them Italian and some the names
// of its forms ("FindForm"): no one reads them as a language, the C locale included.
void InstallUserTranslation(const QLocale &Locale, const QStringList &Folders);

// The folders the program looks in: beside the installed program's data, and the build's.
QStringList TranslationFolders();

// A text marked with QT_TRANSLATE_NOOP(Context, ...) in the Qt-free code, translated.
QString TranslatedText(const char *Context, const std::string &Source);
// The same as UTF-8, for the code that works on std::string.
std::string TranslatedUtf8(const char *Context, const std::string &Source);

// Each of Texts, a source text marked with QT_TRANSLATE_NOOP(Context, ...), translated in
// place: the Qt-free code's tables of fixed texts are filled this way.
void TranslateTexts(const char *Context, std::initializer_list<std::string *> Texts);

// Translated with "%1" .. "%9" replaced by Args in one pass, as UTF-8. The arguments go in
// as the bytes they are: a file name is never re-encoded.
std::string FormatUtf8(const QString &Translated, std::initializer_list<std::string> Args);

// A message of fixed text and data with its fixed text translated.
std::string ShownErrorText(const TErrorText &Message);
// The message of E as the window shows it: an Exception's fixed text translated with its
// data in; any other message as it stands.
std::string ShownErrorText(const std::exception &E);
