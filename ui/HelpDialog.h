#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QAction;
class QMenu;
class QPushButton;
class QTextBrowser;

class QMenuBar;

// One command of the menus: the path of menus it is in ("Options → Playlist Files") and
// its action.
using THelpCommand = QPair<QString, QAction *>;

// Every command of the menus of Bar, in the order the menus show them, submenus too: the
// page lists what the menus hold, so the two cannot drift apart.
QList<THelpCommand> MenuCommands(const QMenuBar &Bar);

// Help → Help: what the program does, every command of the menus with its keys, and where
// the settings are kept. Modeless; the commands come from the window's own menus, so the
// keys shown are the keys that work.
class THelpForm : public QDialog {
    Q_OBJECT

public:
    THelpForm(const QList<THelpCommand> &Commands, const QString &SettingsFile, QWidget *Parent = nullptr);

    QTextBrowser *HelpText;
    QPushButton *BClose;
};
