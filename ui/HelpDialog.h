#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QAction;
class QMenu;
class QPushButton;
class QTextBrowser;

// Help → Help: what the program does, its main commands with their keys, and where the
// settings are kept. Modeless; the commands come from the window's own actions, so the
// keys shown are the keys that work.
class THelpForm : public QDialog {
    Q_OBJECT

public:
    // Commands: each with the menu it is in (none for a command of its own).
    THelpForm(const QList<QPair<const QMenu *, QAction *>> &Commands, const QString &SettingsFile,
              QWidget *Parent = nullptr);

    QTextBrowser *HelpText;
    QPushButton *BClose;
};
