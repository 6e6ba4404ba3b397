#include "tags/MultiFileEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "model/MPEGAudio.h"
#include "model/text/TextUtils.h"
#include "platform/FileSystem.h"
#include "platform/FormKit.h"
#include "tags/TagCharWatch.h"
#include "tags/TagObject.h"

namespace {

// A control that shows no editable value takes the colour of a button's face.
void ButtonFace(QWidget *W)
{
    // The colour is read from the active group and set for all three, so the control looks the
    // same whether its window is active or not. LoadFromTag undoes this for the title with an
    // empty palette.
    QPalette pal = W->palette();
    const QColor face = pal.color(QPalette::Active, QPalette::Button);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, face);
    W->setPalette(pal);
}

std::string Field(const QLineEdit *Edit, int Capacity)
{
    return LeftText(Edit->text().toStdString(), Capacity);
}

}  // namespace

TEditTAG::TEditTAG(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("EditTAG"));
    setWindowTitle(tr("Multiple File Edit TAG"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    EditTitle = NamedLineEdit(this, "EditTitle", 30);
    EditArtist = NamedLineEdit(this, "EditArtist", 30);
    EditAlbum = NamedLineEdit(this, "EditAlbum", 30);
    EditYear = NamedLineEdit(this, "EditYear", 4);
    CBGenre = new QComboBox(this);
    CBGenre->setObjectName(QStringLiteral("CBGenre"));
    EditComment = NamedLineEdit(this, "EditComment", 30);
    LbTitle = BuddyLabel(this, "LbTitle", tr("Title:"), EditTitle);
    LbArtist = BuddyLabel(this, "LbArtist", tr("Artist:"), EditArtist);
    LbAlbum = BuddyLabel(this, "LbAlbum", tr("Album:"), EditAlbum);
    LbYear = BuddyLabel(this, "LbYear", tr("Year:"), EditYear);
    LbGenre = BuddyLabel(this, "LbGenre", tr("Genre:"), CBGenre);
    LbComment = BuddyLabel(this, "LbComment", tr("Comment:"), EditComment);

    // This dialog never offers a title or a genre: the one would be the same for every
    // file, the other is kept unless it is chosen.
    EditTitle->setEnabled(false);
    ButtonFace(EditTitle);
    CBGenre->setEnabled(false);
    ButtonFace(CBGenre);
    LbGenre->setEnabled(false);

    RGChangeAll = new QGroupBox(tr("Apply to..."), this);
    RGChangeAll->setObjectName(QStringLiteral("RGChangeAll"));
    rbAllFields = new QRadioButton(tr("All fields"), RGChangeAll);
    rbAllFields->setObjectName(QStringLiteral("rbAllFields"));
    rbNotEmpties = new QRadioButton(tr("Not empties"), RGChangeAll);
    rbNotEmpties->setObjectName(QStringLiteral("rbNotEmpties"));
    m_ChangeAll = new QButtonGroup(this);
    m_ChangeAll->addButton(rbAllFields, 0);
    m_ChangeAll->addButton(rbNotEmpties, 1);
    auto *choice = new QVBoxLayout(RGChangeAll);
    choice->setContentsMargins(6, 4, 6, 4);
    choice->addWidget(rbAllFields);
    choice->addWidget(rbNotEmpties);
    SetItemIndex(1);

    EditPath = NamedLineEdit(this, "EditPath");
    EditPath->setReadOnly(true);
    EditPath->setFocusPolicy(Qt::ClickFocus);
    LbPath = BuddyLabel(this, "LbPath", tr("Path (1°):"), EditPath);
    EditFileName = NamedLineEdit(this, "EditFileName");
    EditFileName->setReadOnly(true);
    EditFileName->setFocusPolicy(Qt::ClickFocus);
    LbFileName = BuddyLabel(this, "LbFileName", tr("Filename:"), EditFileName);
    auto *extension = new QLabel(QStringLiteral(".MP3"), this);
    extension->setObjectName(QStringLiteral("LbExtension"));

    lbCharNote = new QLabel(this);
    lbCharNote->setObjectName(QStringLiteral("lbCharNote"));
    lbCharNote->setWordWrap(true);

    BOK = NamedPushButton(this, "BOK", tr("OK"));
    BOK->setDefault(true);
    BCancel = NamedPushButton(this, "BCancel", tr("Cancel"));
    connect(BOK, &QPushButton::clicked, this, [this] {
        BOKClick();
        accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    BFillV1 = NamedPushButton(this, "BFillV1", tr("Fill ID3v1 from ID3v2"));
    BFillV1->setToolTip(tr("Each selected file's ID3v1 tag gets the texts of its ID3v2 tag"));
    // The whole caption with room on both sides, whatever the language.
    BFillV1->setMinimumWidth(BFillV1->fontMetrics().horizontalAdvance(BFillV1->text()) +
                             4 * BFillV1->fontMetrics().averageCharWidth());
    connect(BFillV1, &QPushButton::clicked, this, [this] {
        m_FillV1 = true;
        accept();
    });

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    AddLabelledRows(fields, {{LbTitle, EditTitle},
                             {LbArtist, EditArtist},
                             {LbAlbum, EditAlbum},
                             {LbYear, EditYear},
                             {LbGenre, CBGenre},
                             {LbComment, EditComment}});
    auto *side = new QVBoxLayout;
    side->addWidget(RGChangeAll);
    side->addStretch(1);
    side->addWidget(BFillV1);
    side->addWidget(BOK);
    side->addWidget(BCancel);
    auto *upper = new QHBoxLayout;
    upper->addLayout(fields, 1);
    upper->addLayout(side);
    auto *where = new QGridLayout;
    where->setVerticalSpacing(3);
    where->addWidget(LbPath, 0, 0);
    where->addWidget(EditPath, 0, 1, 1, 2);
    where->addWidget(LbFileName, 1, 0);
    where->addWidget(EditFileName, 1, 1);
    where->addWidget(extension, 1, 2);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 8);
    top->setSpacing(4);
    top->addLayout(upper);
    top->addLayout(where);
    top->addWidget(lbCharNote);

    WatchTagCharacters(lbCharNote, {EditArtist, EditAlbum, EditYear, EditComment});
    lbCharNote->setMinimumHeight(lbCharNote->fontMetrics().height());
    setFixedSize(sizeHint().expandedTo(QSize(400, 200)));
    BCancel->setFocus();
}

void TEditTAG::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, as when a minimized window is restored. Only
    // the first show of the program's own centres the dialog, so later ones leave it where the
    // user moved it.
    if (Event->spontaneous() || m_Shown)
        return;
    m_Shown = true;
    // On a free area of 1920 by 1080 at the origin, a 400 by 200 dialog goes to (959, 539) - (199,
    // 99) = (760, 440).
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    BCancel->setFocus();
}

void TEditTAG::LoadFromTag(TTagObj &Tag)
{
    m_Tag = &Tag;
    const TTagData &t = Tag.TagData;
    EditTitle->setText(QString::fromStdString(t.Title));
    EditArtist->setText(QString::fromStdString(t.Artist));
    EditAlbum->setText(QString::fromStdString(t.Album));
    EditYear->setText(QString::fromStdString(t.Year));
    EditComment->setText(QString::fromStdString(t.Comment));
    // With no items in the box, no genre ends up selected.
    CBGenre->setCurrentIndex(t.Genre < CBGenre->count() ? t.Genre : -1);
    if (Tag.FileName.empty()) {
        ButtonFace(EditTitle);
        EditTitle->setEnabled(false);
        LbTitle->setEnabled(false);
        const QString why = tr("One title for many files is rarely wanted: edit each file's title on its own "
                               "(Edit Tag on one row)");
        EditTitle->setToolTip(why);
        LbTitle->setToolTip(why);
        EditFileName->setText(tr("More than one file selected"));
    } else {
        EditTitle->setPalette(QPalette());
        EditTitle->setEnabled(true);
        LbTitle->setEnabled(true);
        EditTitle->setToolTip(QString());
        LbTitle->setToolTip(QString());
        std::string name = ExtractFileName(Tag.FileName);
        const std::string ext = ExtractFileExt(name);
        name.resize(name.size() - ext.size());
        EditFileName->setText(QFile::decodeName(QByteArray::fromStdString(name)));
    }
}

void TEditTAG::BOKClick()
{
    if (!m_Tag)
        return;
    // As typed: not trimmed, only cut to what the field holds.
    TTagData &t = m_Tag->TagData;
    t.Title = Field(EditTitle, 30);
    t.Artist = Field(EditArtist, 30);
    t.Album = Field(EditAlbum, 30);
    t.Year = Field(EditYear, 4);
    t.Comment = Field(EditComment, 30);
    // No selection, index -1, is 255 as a byte: no genre. A genre typed (with the ID3v2
    // fields) is its ID3v1 code where it is one of the names.
    t.Genre = CBGenre->isEditable() ? GenreCode(CBGenre->currentText().trimmed().toStdString())
                                    : static_cast<std::uint8_t>(CBGenre->currentIndex());
}

TTagFieldsOffered TEditTAG::Offered() const
{
    TTagFieldsOffered offered;
    offered.Title = EditTitle->isEnabled();
    offered.Genre = CBGenre->isEnabled();
    return offered;
}

bool TEditTAG::ApplyToAll() const
{
    return ItemIndex() == 0;
}

// The id of the checked button, or -1 when none is checked; the constructor starts with 1.
int TEditTAG::ItemIndex() const
{
    return m_ChangeAll->checkedId();
}

void TEditTAG::SetItemIndex(int Index)
{
    // An index without a button yields null and leaves the choice as it was. Checking one button
    // unchecks the other, as the group is exclusive by default.
    if (QAbstractButton *b = m_ChangeAll->button(Index))
        b->setChecked(true);
}
