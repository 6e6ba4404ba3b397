#pragma once

#include <string>

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDialogs;

// "SetForm": the player's folder, the player to drive and the program Launch starts for
// it. The fields start with the values the caller shows; Apply refuses a folder that does
// not exist, and the caller stores the values after Accepted.
class TSetForm : public QDialog {
    Q_OBJECT

public:
    // The folder browser comes from Dialogs, which must outlive the form.
    explicit TSetForm(TDialogs &Dialogs, QWidget *Parent = nullptr);

    QLabel *WinAmpPath;
    QLineEdit *DEwapath;
    // The button at the end of DEwapath that opens the folder browser.
    QAction *DEwapathButton;
    QLabel *PlayerLabel;
    // The players the link knows, each with its name as item data.
    QComboBox *cbPlayer;
    QLabel *ProgramLabel;
    // Empty: the chosen player's own program, which the field shows as its placeholder.
    QLineEdit *ebPlayerProgram;
    QPushButton *Button1, *Button2;

    // Shows the stored values: a folder ("/" or empty for none), a player name (an unknown
    // one shows Audacious) and a program.
    void ShowValues(const std::string &Folder, const std::string &Player, const std::string &Program);
    // The text of DEwapath as a file name.
    std::string FolderName() const;
    std::string PlayerName() const;
    std::string ProgramName() const;

    void DEwapathButtonClick();
    void Button1Click();
    void Button2Click();

private:
    TDialogs &m_Dialogs;
};
