#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// "About": the program's picture, name and version, what it is and its licence.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *Parent = nullptr);

    QFrame *Panel1;
    QLabel *ProgramIcon;
    QLabel *ProductName, *Version, *Copyright, *Comments;
    QPushButton *OKButton;

protected:
    void showEvent(QShowEvent *Event) override;
};
