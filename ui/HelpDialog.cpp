/*
 * Builds a help page out of a window's own menus. MenuCommands walks a menu bar and pairs each
 * command's QAction with the menu path that leads to it; THelpForm turns the pairs into an HTML
 * table, sets it among fixed paragraphs and shows the result in a text browser. The actions are
 * borrowed and read in the constructor alone, so they must be alive and not null then, and a
 * shortcut changed later does not reach a page already open. Paths and captions are escaped for
 * HTML as soon as they are made.
 */
#include "ui/HelpDialog.h"

#include <algorithm>

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A menu caption as text: without its mnemonic marks and the ellipsis of a dialog.
QString Caption(QString text)
{
    // An ampersand goes unless another one follows it: "&Open" becomes "Open", and "R&&D" loses
    // its second one and becomes "R&D".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (text.endsWith(QChar(0x2026)))
        text.chop(1);
    else if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    // Escaping comes last; done earlier, the ampersands of its entities would be stripped as
    // mnemonic marks.
    return text.toHtmlEscaped();
}

// Goes depth first, with Path growing by one caption per level. An action that opens a submenu
// adds no entry of its own, so an empty submenu leaves nothing in Out.
void AddMenuCommands(const QMenu &Menu, const QString &Path, QList<THelpCommand> &Out)
{
    for (QAction *a : Menu.actions()) {
        if (a->isSeparator())
            continue;
        if (const QMenu *sub = a->menu())
            AddMenuCommands(*sub, Path + QStringLiteral(" → ") + Caption(sub->title()), Out);
        else
            Out.append({Path, a});
    }
}

}  // namespace

QList<THelpCommand> MenuCommands(const QMenuBar &Bar)
{
    QList<THelpCommand> commands;
    // An action that sits on the bar itself without a menu is left out.
    for (QAction *top : Bar.actions())
        if (const QMenu *menu = top->menu())
            AddMenuCommands(*menu, Caption(menu->title()), commands);
    return commands;
}

THelpForm::THelpForm(const QList<THelpCommand> &Commands, const QString &SettingsFile, QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(tr("Kelvane Help"));
    // Closing deletes the form, so it has to be created with new, and pointers to it are dead
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    QString rows;
    for (const auto &[path, action] : Commands) {
        const QString command =
            path.isEmpty() ? Caption(action->text()) : path + QStringLiteral(" → ") + Caption(action->text());
        QStringList keyTexts;
        // Two shortcuts share one cell, separated by a comma; an action without shortcuts leaves
        // the cell empty.
        for (const QKeySequence &key : action->shortcuts())
            keyTexts << key.toString(QKeySequence::NativeText);
        const QString keys = keyTexts.join(QStringLiteral(", ")).toHtmlEscaped();
        rows += QStringLiteral("<tr><td>%1</td><td>&nbsp;&nbsp;&nbsp;%2</td></tr>").arg(command, keys);
    }
    // The arg overload with several strings fills its markers in one pass, so a percent sign in a
    // caption or in the settings path is not taken for a marker. That path goes in after its
    // paragraph was escaped, and is escaped separately, so nothing is escaped twice.
    const QString html =
        QStringLiteral("<h3>%1</h3><p>%2</p><p>%3</p><h4>%4</h4><table>%5</table><p>%6</p><h4>%7</h4><p>%8</p>")
            .arg(tr("Kelvane keeps lists of MP3 files").toHtmlEscaped(),
                 tr("Each row is one file: its tag's artist and title, playing time, bit rate, size and path. "
                    "Add files one by one, whole folder trees, or drop them on the window; open and save "
                    "the list as a playlist; edit the tags; sort and shuffle the list; export it as an HTML "
                    "page, print it, plan a cassette in a spreadsheet, and play it in the player.")
                     .toHtmlEscaped(),
                 tr("Muted rows are files without MPEG audio, or names where no file is; their tool tip "
                    "says which.")
                     .toHtmlEscaped(),
                 tr("Commands").toHtmlEscaped(), rows,
                 tr("Double click a row, or press Enter on it, to edit the tag of its file; Home and End go to "
                    "the first and the last row; the right mouse button, Shift+F10 or the Menu key opens the "
                    "row commands; a click on a column's caption sorts by that column, a second click the "
                    "other way round. Alt and the underlined letter opens a menu or chooses its item.")
                     .toHtmlEscaped(),
                 tr("Settings").toHtmlEscaped(),
                 tr("The settings (folders, the player, the sort keys, the window's place) are kept in %1. "
                    "They are written when the window closes while Setup → Save Settings is ticked.")
                     .toHtmlEscaped()
                     .arg(SettingsFile.toHtmlEscaped()));

    HelpText = new QTextBrowser(this);
    HelpText->setObjectName(QStringLiteral("HelpText"));
    HelpText->setOpenLinks(false);
    HelpText->setHtml(html);
    auto *buttons = new QDialogButtonBox(this);
    BClose = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    BClose->setObjectName(QStringLiteral("BClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HelpText);
    layout->addWidget(buttons);
    const QScreen *screen = Parent ? Parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableSize() : QSize(1024, 768);
    // At most nine tenths of the screen's free area: with 600 pixels of height the form gets 540,
    // with 768 the full 620.
    resize(std::min(640, room.width() * 9 / 10), std::min(620, room.height() * 9 / 10));
}
