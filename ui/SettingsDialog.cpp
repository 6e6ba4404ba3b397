#include "ui/SettingsDialog.h"

#include <optional>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/FormKit.h"

TSetForm::TSetForm(TDialogs &Dialogs, QWidget *Parent) : QDialog(Parent), m_Dialogs(Dialogs)
{
    setObjectName(QStringLiteral("SetForm"));
    setWindowTitle(tr("SetForm"));
    resize(329, 223);

    DEwapath = NamedLineEdit(this, "DEwapath");
    WinAmpPath = BuddyLabel(this, "WinAmpPath", tr("WinAmpPath"), DEwapath);
    DEwapathButton = DEwapath->addAction(
        QIcon::fromTheme(QStringLiteral("folder-open"), style()->standardIcon(QStyle::SP_DirOpenIcon)),
        QLineEdit::TrailingPosition);
    DEwapathButton->setObjectName(QStringLiteral("DEwapathButton"));
    DEwapathButton->setToolTip(tr("Browse"));

    CBTags = new QComboBox(this);
    CBTags->setObjectName(QStringLiteral("CBTags"));
    CBTags->addItems({tr("ID3v1 only"), tr("ID3v2 where there is no ID3v1"), tr("ID3v2 first")});
    LTags = BuddyLabel(this, "LTags", tr("Tags"), CBTags);
    CBKeepV2 = new QCheckBox(tr("Keep ID3v2 in step"), this);
    CBKeepV2->setObjectName(QStringLiteral("CBKeepV2"));

    CBCodePage = new QComboBox(this);
    CBCodePage->setObjectName(QStringLiteral("CBCodePage"));
    CBCodePage->setEditable(true);
    CBCodePage->addItems({QStringLiteral("WINDOWS-1252"), QStringLiteral("ISO-8859-1"), QStringLiteral("ISO-8859-15"),
                          QStringLiteral("WINDOWS-1250"), QStringLiteral("WINDOWS-1251"), QStringLiteral("WINDOWS-1253"),
                          QStringLiteral("WINDOWS-1254"), QStringLiteral("WINDOWS-1257"), QStringLiteral("ISO-8859-2"),
                          QStringLiteral("ISO-8859-5"), QStringLiteral("ISO-8859-7"), QStringLiteral("KOI8-R"),
                          QStringLiteral("KOI8-U"), QStringLiteral("CP437"), QStringLiteral("CP850"),
                          QStringLiteral("CP866")});
    LCodePage = BuddyLabel(this, "LCodePage", tr("ID3v1 code page"), CBCodePage);

    Button1 = NamedPushButton(this, "Button1", tr("Apply"));
    Button2 = NamedPushButton(this, "Button2", tr("Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WinAmpPath);
    layout->addWidget(DEwapath);
    layout->addWidget(LTags);
    layout->addWidget(CBTags);
    layout->addWidget(CBKeepV2);
    layout->addWidget(LCodePage);
    layout->addWidget(CBCodePage);
    layout->addStretch();
    layout->addLayout(AcceptCancelRow(Button1, Button2));

    connect(DEwapathButton, &QAction::triggered, this, [this] { DEwapathButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

std::string TSetForm::FolderName() const
{
    return QFile::encodeName(DEwapath->text()).toStdString();
}

void TSetForm::DEwapathButtonClick()
{
    // The browser starts in the folder typed so far, when there is one.
    const std::string typed = FolderName();
    const std::optional<std::string> chosen = m_Dialogs.BrowseFolder(
        tr("WinAmpPath").toStdString(), !typed.empty() && DirectoryExists(typed) ? typed : std::string());
    if (chosen)
        DEwapath->setText(QFile::decodeName(QByteArray::fromStdString(*chosen)));
}

void TSetForm::Button1Click()
{
    accept();
}

void TSetForm::Button2Click()
{
    reject();
}
