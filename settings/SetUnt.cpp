/*
 * Builds a small dialog that takes one folder path, typed or picked in a browser, and ends with
 * Apply or Cancel. The path lives only in the line edit: the browse action writes into it,
 * FolderName reads it, and both convert between Qt text and the byte encoding of file names.
 * Nothing is stored here; after an accepted dialog the path is to be had from FolderName.
 */
#include "settings/SetUnt.h"

#include <optional>

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/FileSystem.h"

TSetForm::TSetForm(TDialogs &Dialogs, QWidget *Parent) : QDialog(Parent), m_Dialogs(Dialogs)
{
    setObjectName(QStringLiteral("SetForm"));
    setWindowTitle(QStringLiteral("SetForm"));
    resize(329, 223);

    WinAmpPath = new QLabel(QStringLiteral("WinAmpPath"), this);
    WinAmpPath->setObjectName(QStringLiteral("WinAmpPath"));
    DEwapath = new QLineEdit(this);
    DEwapath->setObjectName(QStringLiteral("DEwapath"));
    WinAmpPath->setBuddy(DEwapath);
    DEwapathButton = DEwapath->addAction(
        QIcon::fromTheme(QStringLiteral("folder-open"), style()->standardIcon(QStyle::SP_DirOpenIcon)),
        QLineEdit::TrailingPosition);
    DEwapathButton->setObjectName(QStringLiteral("DEwapathButton"));
    DEwapathButton->setToolTip(QStringLiteral("Browse"));

    Button1 = new QPushButton(QStringLiteral("Apply"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WinAmpPath);
    layout->addWidget(DEwapath);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(DEwapathButton, &QAction::triggered, this, [this] { DEwapathButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// Gives the text as it stands, with no check that the folder exists and no separator added; empty
// text gives an empty string.
std::string TSetForm::FolderName() const
{
    return QFile::encodeName(DEwapath->text()).toStdString();
}

void TSetForm::DEwapathButtonClick()
{
    // The browser starts in the folder typed so far, when there is one.
    const std::string typed = FolderName();
    // A half-typed or missing folder is passed on as an empty string. When no folder comes back,
    // the typed text stays as it was.
    const std::optional<std::string> chosen =
        m_Dialogs.BrowseFolder("WinAmpPath", !typed.empty() && DirectoryExists(typed) ? typed : std::string());
    if (chosen)
        DEwapath->setText(QFile::decodeName(QByteArray::fromStdString(*chosen)));
}

// Accepts whatever was typed, even an empty or missing folder.
void TSetForm::Button1Click()
{
    accept();
}

void TSetForm::Button2Click()
{
    reject();
}
