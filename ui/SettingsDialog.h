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

// "SetForm": the player's folder, and the two tags: whose texts the list shows ("Tags")
// and whether writes keep ID3v2 in step. The folder field starts empty; the caller sets
// the tag controls and decides what to do with them all after Accepted.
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
    QCheckBox *CBKeepV2;
    // The code page of ID3v1 texts: the common ones listed, any iconv name typed.
    QLabel *LCodePage;
    QComboBox *CBCodePage;
    QPushButton *Button1, *Button2;

    // The text of DEwapath as a file name.
    std::string FolderName() const;

    void DEwapathButtonClick();
    void Button1Click();
    void Button2Click();

private:
    TDialogs &m_Dialogs;
};
