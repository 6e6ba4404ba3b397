#pragma once

#include <string>

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDialogs;

// "SetForm": the player's folder, the player to drive and the program Launch starts for
// it; the tags: whose texts the list shows ("Tags"), whether writes keep ID3v2 in step,
// the code page of ID3v1 texts. The fields start with the values the caller shows; Apply
// refuses a folder that does not exist, and the caller stores the values after Accepted.
class TSetForm : public QDialog {
    Q_OBJECT

public:
    // The folder browser comes from Dialogs, which must outlive the form.
    explicit TSetForm(TDialogs &Dialogs, QWidget *Parent = nullptr);

    QLabel *WinAmpPath;
    QLineEdit *DEwapath;
    // The button at the end of DEwapath that opens the folder browser.
    QAction *DEwapathButton;
    QLabel *LTags;
    // The items in the order of TTagChoice: ID3v1 only, ID3v2 where there is no ID3v1,
    // ID3v2 first.
    QComboBox *CBTags;
    QComboBox *CBWriteTags;
    QLabel *LWriteTags;
    // The code page of ID3v1 texts: the common ones listed, any iconv name typed.
    QLabel *LCodePage;
    QComboBox *CBCodePage;
    // "Order": 0 as stored (byte by byte), 1 natural.
    QLabel *LOrder;
    QComboBox *CBOrder;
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
