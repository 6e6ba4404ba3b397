#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

QString Text(const std::string &S)
{
    return QString::fromStdString(S);
}

std::string FileNameBytes(const QString &Name)
{
    return QFile::encodeName(Name).toStdString();
}

QString Title()
{
    return QApplication::applicationDisplayName();
}

void SetupFileDialog(QFileDialog &Dlg, const TFileDialogOptions &Options)
{
    if (!Options.Title.empty())
        Dlg.setWindowTitle(Text(Options.Title));
    if (!Options.InitialDir.empty())
        Dlg.setDirectory(QFile::decodeName(QByteArray::fromStdString(Options.InitialDir)));
    const QString filters = QtFilter(Options.Filter);
    if (!filters.isEmpty()) {
        const QStringList list = filters.split(QStringLiteral(";;"));
        Dlg.setNameFilters(list);
        if (Options.FilterIndex >= 1 && Options.FilterIndex <= list.size())
            Dlg.selectNameFilter(list[Options.FilterIndex - 1]);
    }
    if (!Options.DefaultExt.empty())
        Dlg.setDefaultSuffix(Text(Options.DefaultExt));
}

}  // namespace

QString QtFilter(const std::string &Filter)
{
    const QStringList parts = Text(Filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        // The caption's own pattern list gives way to the real one.
        if (caption.endsWith(QLatin1Char(')'))) {
            const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
            if (open > 0)
                caption = caption.left(open).trimmed();
        }
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        out << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void TQtDialogs::Information(const std::string &Text_)
{
    QMessageBox::information(m_Parent, Title(), Text(Text_), QMessageBox::Ok);
}

void TQtDialogs::Warning(const std::string &Text_)
{
    QMessageBox::warning(m_Parent, Title(), Text(Text_), QMessageBox::Ok);
}

void TQtDialogs::Error(const std::string &Text_)
{
    QMessageBox::critical(m_Parent, Title(), Text(Text_), QMessageBox::Ok);
}

bool TQtDialogs::ConfirmYesNo(const std::string &Text_)
{
    return QMessageBox::question(m_Parent, Title(), Text(Text_), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool TQtDialogs::ConfirmOkCancel(const std::string &Text_)
{
    return QMessageBox::question(m_Parent, Title(), Text(Text_), QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

std::vector<std::string> TQtDialogs::OpenFiles(const TFileDialogOptions &Options)
{
    QFileDialog dlg(m_Parent);
    SetupFileDialog(dlg, Options);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(Options.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    std::vector<std::string> names;
    if (dlg.exec() != QDialog::Accepted)
        return names;
    for (const QString &name : dlg.selectedFiles())
        names.push_back(FileNameBytes(name));
    return names;
}

std::optional<std::string> TQtDialogs::SaveFile(const TFileDialogOptions &Options)
{
    QFileDialog dlg(m_Parent);
    SetupFileDialog(dlg, Options);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!Options.OverwritePrompt)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return FileNameBytes(dlg.selectedFiles().front());
}

std::optional<std::string> TQtDialogs::BrowseFolder(const std::string &Title_, const std::string &InitialDir)
{
    const QString dir = QFileDialog::getExistingDirectory(
        m_Parent, Text(Title_), QFile::decodeName(QByteArray::fromStdString(InitialDir)),
        QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return std::nullopt;
    return FileNameBytes(dir);
}

std::optional<std::string> TQtDialogs::InputBox(const std::string &Caption, const std::string &Prompt,
                                                const std::string &Default)
{
    bool ok = false;
    const QString value = QInputDialog::getText(m_Parent, Text(Caption), Text(Prompt), QLineEdit::Normal,
                                                Text(Default), &ok);
    if (!ok)
        return std::nullopt;
    return value.toStdString();
}
