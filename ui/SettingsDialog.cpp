/*
 * Lays out the settings form, fills its player fields and gives back what they hold. The
 * constructor builds the widgets, and ShowValues then loads the stored folder, player and program.
 * The getters turn the fields back into file-name bytes or the player's untranslated name. Nothing
 * is written to the settings here: Apply only checks the folder before it accepts, and Cancel just
 * closes.
 */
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
#include "platform/Translation.h"
#include "player/Players.h"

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
    // These items carry no data, so a choice is known by its position: the order here is part of
    // the meaning.
    CBTags->addItems({tr("ID3v1 only"), tr("ID3v2 where there is no ID3v1"), tr("ID3v2 first")});
    LTags = BuddyLabel(this, "LTags", tr("Tags"), CBTags);
    // In the order of TTagWrite.
    CBWriteTags = new QComboBox(this);
    CBWriteTags->setObjectName(QStringLiteral("CBWriteTags"));
    CBWriteTags->addItems(
        {tr("The tags each file carries"), tr("ID3v1 only"), tr("ID3v2 only"), tr("ID3v1 and ID3v2")});
    CBWriteTags->setToolTip(tr("A file without a tag gets both; a file with only an ID3v2 tag gets no ID3v1 tag"));
    LWriteTags = BuddyLabel(this, "LWriteTags", tr("Write tags"), CBWriteTags);

    CBCodePage = new QComboBox(this);
    CBCodePage->setObjectName(QStringLiteral("CBCodePage"));
    CBCodePage->setEditable(true);
    CBCodePage->addItems({QStringLiteral("WINDOWS-1252"), QStringLiteral("ISO-8859-1"), QStringLiteral("ISO-8859-15"),
                          QStringLiteral("WINDOWS-1250"), QStringLiteral("WINDOWS-1251"),
                          QStringLiteral("WINDOWS-1253"), QStringLiteral("WINDOWS-1254"),
                          QStringLiteral("WINDOWS-1257"), QStringLiteral("ISO-8859-2"), QStringLiteral("ISO-8859-5"),
                          QStringLiteral("ISO-8859-7"), QStringLiteral("KOI8-R"), QStringLiteral("KOI8-U"),
                          QStringLiteral("CP437"), QStringLiteral("CP850"), QStringLiteral("CP866")});
    LCodePage = BuddyLabel(this, "LCodePage", tr("ID3v1 code page"), CBCodePage);
    CBOrder = new QComboBox(this);
    CBOrder->setObjectName(QStringLiteral("CBOrder"));
    CBOrder->addItems({tr("As stored (byte by byte)"), tr("Natural")});
    CBOrder->setToolTip(tr("Natural: case-blind, accented letters beside their plain ones, numbers by their value, "
                           "in the collation of the system's language"));
    LOrder = BuddyLabel(this, "LOrder", tr("Order"), CBOrder);
    cbPlayer = new QComboBox(this);
    cbPlayer->setObjectName(QStringLiteral("cbPlayer"));
    // Row n of the box is entry n of KnownPlayers(), which showOwnProgram and ShowValues both
    // count on; sorting the box or adding a row of its own would break them.
    for (const TPlayerInfo &p : KnownPlayers())
        cbPlayer->addItem(tr(p.Caption), QString::fromLatin1(p.Name));
    PlayerLabel = BuddyLabel(this, "PlayerLabel", tr("Player"), cbPlayer);
    ebPlayerProgram = NamedLineEdit(this, "ebPlayerProgram");
    ProgramLabel = BuddyLabel(this, "ProgramLabel", tr("Program"), ebPlayerProgram);
    // Left empty, the field stands for the player's own program, which it shows greyed.
    auto showOwnProgram = [this] {
        // The cast needs a row that exists: -1, no choice, would become a huge index.
        const char *own = KnownPlayers()[static_cast<std::size_t>(cbPlayer->currentIndex())].Program;
        // An empty Program has its terminator as first character, so the test fails and the
        // neutral prompt is shown.
        ebPlayerProgram->setPlaceholderText(*own ? tr("%1 (the player's own)").arg(QString::fromLatin1(own))
                                                 : tr("(the program to start)"));
    };
    connect(cbPlayer, &QComboBox::currentIndexChanged, this, showOwnProgram);
    // The box took its first row while it was filled, before the connection existed, so the first
    // placeholder needs this direct call.
    showOwnProgram();

    Button1 = NamedPushButton(this, "Button1", tr("Apply"));
    Button2 = NamedPushButton(this, "Button2", tr("Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WinAmpPath);
    layout->addWidget(DEwapath);
    layout->addWidget(PlayerLabel);
    layout->addWidget(cbPlayer);
    layout->addWidget(ProgramLabel);
    layout->addWidget(ebPlayerProgram);
    layout->addWidget(LTags);
    layout->addWidget(CBTags);
    layout->addWidget(LWriteTags);
    layout->addWidget(CBWriteTags);
    layout->addWidget(LCodePage);
    layout->addWidget(CBCodePage);
    layout->addWidget(LOrder);
    layout->addWidget(CBOrder);
    layout->addStretch();
    layout->addLayout(AcceptCancelRow(Button1, Button2));
    TabOrderOfLayout(layout);

    connect(DEwapathButton, &QAction::triggered, this, [this] { DEwapathButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TSetForm::ShowValues(const std::string &Folder, const std::string &Player, const std::string &Program)
{
    // The settings keep "no folder" as a lone separator.
    DEwapath->setText(Folder == "/" ? QString() : QFile::decodeName(QByteArray::fromStdString(Folder)));
    // PlayerNamed gives a reference into the KnownPlayers() array, so the distance from the
    // array's start is the row: the third entry gives 2. A copy of the entry would make the
    // subtraction meaningless. Moving to another row also refreshes the program placeholder
    // through the signal.
    cbPlayer->setCurrentIndex(static_cast<int>(&PlayerNamed(Player) - KnownPlayers().data()));
    ebPlayerProgram->setText(QFile::decodeName(QByteArray::fromStdString(Program)));
}

// Reads the item's data rather than its caption, so the name is the same in every interface
// language.
std::string TSetForm::PlayerName() const
{
    return cbPlayer->currentData().toString().toStdString();
}

// Undoes the decoding of ShowValues. Empty stays empty and is not replaced by the program in the
// placeholder.
std::string TSetForm::ProgramName() const
{
    return QFile::encodeName(ebPlayerProgram->text()).toStdString();
}

// An empty field gives an empty string, not the "/" that ShowValues also takes for no folder: "/"
// shown and applied untouched comes back as "".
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
    // A folder that is not there would only make Launch fail later, with less said.
    const std::string folder = FolderName();
    // An empty folder passes, since it stands for a player found on PATH.
    if (!folder.empty() && !DirectoryExists(folder)) {
        m_Dialogs.Warning(FormatUtf8(tr("The folder %1 does not exist."), {folder}));
        // The form stays open, with the focus on the field to correct.
        DEwapath->setFocus();
        return;
    }
    accept();
}

// No field is read or restored: the edits lived only in the widgets.
void TSetForm::Button2Click()
{
    reject();
}
