/*
 * Shows the program's message boxes, file dialogs, text prompt and tick list through Qt, each
 * modal, and turns the answers into standard C++ types. Message boxes all go through Ask, and
 * every dialog takes its parent window from Owner. The open and save dialogs share
 * SetupFileDialog, which relies on QtFilter for the filter list. Texts cross over as UTF-8, file
 * names as bytes in the file system's encoding. A cancelled dialog yields an empty optional or an
 * empty list, a cancelled question its No or Cancel answer.
 */
#include "platform/QtDialogs.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QStringList>
#include <QVBoxLayout>

#include "platform/FormKit.h"

namespace {

QString Text(const std::string &S)
{
    return QString::fromStdString(S);
}

// File names go through encodeName, not toStdString, so that the bytes are those the system's file
// calls expect; StartDir and SaveFile decode with the counterpart.
std::string FileNameBytes(const QString &Name)
{
    return QFile::encodeName(Name).toStdString();
}

// The folder a dialog opens in: the one given, else the home folder (never the
// program's working folder).
QString StartDir(const std::string &Dir)
{
    if (Dir.empty())
        return QDir::homePath();
    return QFile::decodeName(QByteArray::fromStdString(Dir));
}

QString Title()
{
    return QApplication::applicationDisplayName();
}

void SetupFileDialog(QFileDialog &Dlg, const TFileDialogOptions &Options)
{
    if (!Options.Title.empty())
        Dlg.setWindowTitle(Text(Options.Title));
    Dlg.setDirectory(StartDir(Options.InitialDir));
    const QString filters = QtFilter(Options.Filter);
    if (!filters.isEmpty()) {
        // QtFilter joins its entries with ";;"; splitting them again gives a list whose order
        // matches the filter pairs, so that FilterIndex can pick one.
        const QStringList list = filters.split(QStringLiteral(";;"));
        Dlg.setNameFilters(list);
        // FilterIndex counts from 1: 2 selects list[1]. Out of range, 0 included, leaves Qt's own
        // choice.
        if (Options.FilterIndex >= 1 && Options.FilterIndex <= list.size())
            Dlg.selectNameFilter(list[Options.FilterIndex - 1]);
    }
    if (!Options.DefaultExt.empty())
        Dlg.setDefaultSuffix(Text(Options.DefaultExt));
}

}  // namespace

// Climbs from the active window through its parents. If m_Parent is among them, the active window
// becomes the owner, so a question raised from a dialog appears above that dialog and not behind
// it. With no active window, or one from elsewhere, m_Parent is used.
QWidget *TQtDialogs::Owner() const
{
    QWidget *active = QApplication::activeWindow();
    for (QWidget *w = active; w; w = w->parentWidget())
        if (w == m_Parent)
            return active;
    return m_Parent;
}

// Icon, Buttons and Default carry QMessageBox enum values as plain ints; the result is the
// StandardButton pressed. A box closed by Escape reports its escape button, such as Cancel, or No
// in a Yes/No box.
int TQtDialogs::Ask(int Icon, const std::string &Text_, int Buttons, int Default) const
{
    QWidget *owner = Owner();
    QMessageBox box(static_cast<QMessageBox::Icon>(Icon), Title(), Text(Text_),
                    static_cast<QMessageBox::StandardButtons>(Buttons), owner);
    box.setDefaultButton(static_cast<QMessageBox::StandardButton>(Default));
    // Above an owner that stays on top, as the find dialog does.
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}

// Turns "caption|patterns" pairs into Qt's form: "Music (*.mp3)|*.mp3;*.ogg|All|*.*" becomes
// "Music (*.mp3 *.ogg);;All (*)". A last part without a partner is dropped.
QString QtFilter(const std::string &Filter)
{
    const QStringList parts = Text(Filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        // The caption's own pattern list gives way to the real one.
        if (caption.endsWith(QLatin1Char(')'))) {
            const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
            // A caption that is nothing but a bracketed text has its "(" at 0 and is kept, as
            // cutting it would leave no caption.
            if (open > 0)
                caption = caption.left(open).trimmed();
        }
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // In Qt's matching "*.*" asks for a dot in the name, so files without an extension would
        // be hidden; "*" shows them all.
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        out << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void TQtDialogs::Information(const std::string &Text_)
{
    Ask(QMessageBox::Information, Text_, QMessageBox::Ok, QMessageBox::Ok);
}

void TQtDialogs::Warning(const std::string &Text_)
{
    Ask(QMessageBox::Warning, Text_, QMessageBox::Ok, QMessageBox::Ok);
}

void TQtDialogs::Error(const std::string &Text_)
{
    Ask(QMessageBox::Critical, Text_, QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtDialogs::ConfirmYesNo(const std::string &Text_)
{
    // No is the default button, so pressing Enter without reading does not confirm.
    return Ask(QMessageBox::Question, Text_, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool TQtDialogs::ConfirmOkCancel(const std::string &Text_)
{
    return Ask(QMessageBox::Question, Text_, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

TYesNoCancel TQtDialogs::ConfirmYesNoCancel(const std::string &Text_)
{
    // Here Yes is the default, unlike in the two-button questions, whose default declines.
    switch (
        Ask(QMessageBox::Question, Text_, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return TYesNoCancel::Yes;
    case QMessageBox::No: return TYesNoCancel::No;
    // Any answer but Yes and No counts as Cancel, so closing the box never picks a side.
    default: return TYesNoCancel::Cancel;
    }
}

std::vector<std::string> TQtDialogs::OpenFiles(const TFileDialogOptions &Options)
{
    QFileDialog dlg(Owner());
    SetupFileDialog(dlg, Options);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Both modes accept existing files only; with ExistingFile the result holds at most one name.
    dlg.setFileMode(Options.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    std::vector<std::string> names;
    if (dlg.exec() != QDialog::Accepted)
        return names;
    for (const QString &name : dlg.selectedFiles())
        names.push_back(FileNameBytes(name));
    return names;
}

// The order matters: SetupFileDialog sets the starting folder first, and selecting FileName
// afterwards can move the dialog on to that file's folder.
std::optional<std::string> TQtDialogs::SaveFile(const TFileDialogOptions &Options)
{
    QFileDialog dlg(Owner());
    SetupFileDialog(dlg, Options);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!Options.OverwritePrompt)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // The file saved last is offered again, in its own folder.
    if (!Options.FileName.empty())
        dlg.selectFile(QFile::decodeName(QByteArray::fromStdString(Options.FileName)));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return FileNameBytes(dlg.selectedFiles().front());
}

std::optional<std::string> TQtDialogs::BrowseFolder(const std::string &Title_, const std::string &InitialDir)
{
    const QString dir =
        QFileDialog::getExistingDirectory(Owner(), Text(Title_), StartDir(InitialDir), QFileDialog::ShowDirsOnly);
    // Cancelling gives an empty string, which becomes nullopt here.
    if (dir.isEmpty())
        return std::nullopt;
    return FileNameBytes(dir);
}

// An accepted empty text comes back as an empty string, so callers can tell it from a cancel,
// which is nullopt.
std::optional<std::string> TQtDialogs::InputBox(const std::string &Caption, const std::string &Prompt,
                                                const std::string &Default)
{
    QInputDialog dlg(Owner());
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(Text(Caption));
    dlg.setLabelText(Text(Prompt));
    dlg.setTextValue(Text(Default));
    // Wide enough for its title bar and what it holds: the box was narrower than its caption.
    // The dialog's layout sets its size from its parts, so the text box is what widens it.
    const QFontMetrics metrics(dlg.font());
    // The widest need wins: title bar, default text, prompt, or a floor of 26 font heights (520
    // pixels at a height of 20). The window title has to be set before this, since TitleBarWidth
    // reads it.
    const int width = std::max({TitleBarWidth(&dlg), metrics.horizontalAdvance(Text(Default)) + 6 * metrics.height(),
                                metrics.horizontalAdvance(Text(Prompt)) + 4 * metrics.height(), 26 * metrics.height()});
    if (auto *box = dlg.findChild<QLineEdit *>())
        box->setMinimumWidth(width);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue().toStdString();
}

// The result has one flag per item, in the order of Items. Cancel gives nullopt, which differs
// from an accepted list with nothing ticked.
std::optional<std::vector<bool>> TQtDialogs::CheckList(const std::string &Caption, const std::string &Text_,
                                                       const std::vector<std::string> &Items)
{
    // The dialog lives on the stack and owns the widgets made below, so they are freed on return
    // and the list can still be read after exec.
    QDialog dlg(Owner());
    dlg.setObjectName(QStringLiteral("CheckListDialog"));
    dlg.setWindowTitle(Caption.empty() ? Title() : Text(Caption));
    auto *layout = new QVBoxLayout(&dlg);
    auto *label = new QLabel(Text(Text_), &dlg);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("lbChecks"));
    for (const std::string &item : Items) {
        // Passing the list as parent appends the row and hands it over to the list.
        auto *row = new QListWidgetItem(Text(item), list);
        // Without ItemIsSelectable a row can be ticked but not highlighted, so the tick is the
        // only mark a user sees.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once a check state is set, so this also makes the box appear;
        // rows start ticked.
        row->setCheckState(Qt::Checked);
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg.resize(720, 400);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<bool> ticked;
    for (int i = 0; i < list->count(); ++i)
        ticked.push_back(list->item(i)->checkState() == Qt::Checked);
    return ticked;
}
