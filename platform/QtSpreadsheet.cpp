#include "platform/QtSpreadsheet.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "platform/Errors.h"

void TQtSpreadsheet::Open(const std::string &FileName)
{
    const QString file = QFile::decodeName(QByteArray::fromStdString(FileName));
    // "-n" opens the file as a template: the user gets a new, untitled workbook, which
    // Save does not write back into the temporary folder.
    struct TCandidate {
        const char *Program;
        QStringList Arguments;
    };
    const TCandidate candidates[] = {
        {"libreoffice", {QStringLiteral("--calc"), QStringLiteral("-n"), file}},
        {"localc", {QStringLiteral("-n"), file}},
        {"xdg-open", {file}},
    };
    for (const TCandidate &c : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(c.Program));
        if (!program.isEmpty() && QProcess::startDetached(program, c.Arguments))
            return;
    }
    throw Exception(
        TErrorText(QT_TRANSLATE_NOOP("Exception",
                                     "Unable to start a spreadsheet program (LibreOffice Calc or xdg-open) to show %1"),
                   {FileName}));
}
