#pragma once

#include <initializer_list>
#include <utility>

#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Small builders for the forms' controls. Names are ASCII, captions come translated; the
// name is the control's objectName, which the tests look controls up by.

// A line edit; MaxLength 0 leaves Qt's limit.
QLineEdit *NamedLineEdit(QWidget *Parent, const char *Name, int MaxLength = 0);

// A label whose mnemonic moves the focus to Buddy.
QLabel *BuddyLabel(QWidget *Parent, const char *Name, const QString &Caption, QWidget *Buddy);

// A push button; Hint, when not empty, is its tool tip.
QPushButton *NamedPushButton(QWidget *Parent, const char *Name, const QString &Caption,
                             const QString &Hint = QString());

// Accept (made the default button) and Cancel side by side at the right of a row.
QHBoxLayout *AcceptCancelRow(QPushButton *Accept, QPushButton *Cancel);

// One label and its control a row, from row 0 down, labels in column 0.
void AddLabelledRows(QGridLayout *Grid, std::initializer_list<std::pair<QLabel *, QWidget *>> Rows);

// The width Window needs for a title bar that shows its title whole: the title, the
// program's name the window manager adds after it, and room for the bar's buttons.
int TitleBarWidth(const QWidget *Window);

// Tab moves through the widgets of Layout that take the focus in the order the layout
// shows them (nested layouts in their place), not in the order they were created.
void TabOrderOfLayout(QLayout *Layout);
