#pragma once

#include <string>

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class TDialogs;

// "SetForm": the player's folder, the one setting with no other way in. The field starts
// empty; the caller decides what to do with its text after Accepted.
class TSetForm : public QDialog {
    Q_OBJECT

public:
    // The folder browser comes from Dialogs, which must outlive the form.
    explicit TSetForm(TDialogs &Dialogs, QWidget *Parent = nullptr);

    QLabel *WinAmpPath;
    QLineEdit *DEwapath;
    // The button at the end of DEwapath that opens the folder browser.
    QAction *DEwapathButton;
    QPushButton *Button1, *Button2;

    // The text of DEwapath as a file name.
    std::string FolderName() const;

    void DEwapathButtonClick();
    void Button1Click();
    void Button2Click();

private:
    TDialogs &m_Dialogs;
};
