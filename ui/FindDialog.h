#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TListBrowser;

// Whether a row's text contains Text; without CaseSensitive both fold A-Z only. An empty
// Text matches nothing.
bool FindMatches(std::string_view RowText, std::string_view Text, bool CaseSensitive);

// One search step over Count rows from the first selected row First (-1: none), down or
// up with wrap-around. Matches is asked for the rows in search order; the row the step
// starts from is never asked. Returns the row found, or -1.
int SearchRows(int Count, int First, bool Down, const std::function<bool(int)> &Matches);

// "FindForm": searches List's rows by their file name and selects the next row that
// holds the text. Modeless and on top; it deletes itself when closed.
class TFindForm : public QWidget {
    Q_OBJECT

public:
    // List must outlive the form; Parent, which owns it, normally does.
    TFindForm(TListBrowser &List, QWidget *Parent);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Next, *Cancel;
    QGroupBox *Direction;
    QCheckBox *CaseSen;

    // The chosen item of "Direction": 0 "Up", 1 "Down", -1 none.
    int DirectionItemIndex() const;
    void SetDirectionItemIndex(int Index);

    void FormShow();
    void NextClick();
    void CancelClick();

protected:
    void showEvent(QShowEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    TListBrowser &m_List;
    QButtonGroup *m_Direction;
};
