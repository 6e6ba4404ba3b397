#include "tags/MultiFileFrames.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "model/MPEGAudio.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/FormKit.h"
#include "tags/CoverPanel.h"
#include "tags/MultiFileEditor.h"

namespace {

std::string Typed(const QLineEdit *Edit)
{
    return Edit->text().trimmed().toStdString();
}

std::string Typed(const QComboBox *Box)
{
    return Box->currentText().trimmed().toStdString();
}

// The text a file holds now for a field both tags have: its ID3v2 tag's where it has one.
std::string Current(const TMPEGAudio &Entry, std::string TId3v2Texts::*V2, const std::string &V1)
{
    const TId3v2Texts *t = Entry.GetId3v2();
    return t && Entry.Id3v2TextsRead() ? t->*V2 : V1;
}

std::string NulCut(const std::string &Text)
{
    return Text.substr(0, Text.find('\0'));
}

}  // namespace

void TEditTAG::AddFrameFields(TDialogs &Dialogs, std::vector<const TMPEGAudio *> Entries)
{
    if (FrameFields || GetTagChoice() == TTagChoice::V1Only)
        return;
    // ID3v2 genres are texts: the ID3v1 names to choose from, any other to type; left
    // empty, each file keeps its own.
    CBGenre->clear();
    CBGenre->setEditable(true);
    CBGenre->setInsertPolicy(QComboBox::NoInsert);
    for (const char *name : GenreNames)
        CBGenre->addItem(QString::fromUtf8(name));
    CBGenre->setCurrentIndex(-1);
    CBGenre->setPalette(QPalette());
    CBGenre->setEnabled(true);
    LbGenre->setEnabled(true);
    CBGenre->setToolTip(tr("One of the ID3v1 genres, or any text for the ID3v2 tag"));
    FrameFields = new TMultiFrameFields(*this, Dialogs, std::move(Entries));
    if (auto *top = qobject_cast<QVBoxLayout *>(layout()))
        top->insertWidget(1, FrameFields);
    setFixedSize(sizeHint().expandedTo(QSize(400, 200)));
}

TMultiFrameFields::TMultiFrameFields(TEditTAG &Editor, TDialogs &Dialogs, std::vector<const TMPEGAudio *> Entries)
    : QGroupBox(&Editor), m_Editor(Editor), m_Dialogs(Dialogs), m_Entries(std::move(Entries))
{
    setObjectName(QStringLiteral("GBFrameFields"));
    setTitle(tr("ID3v2 only"));
    EditAlbumArtist = NamedLineEdit(this, "EditAlbumArtist");
    EditDisc = NamedLineEdit(this, "EditDisc", 7);
    EditDisc->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}(/\\d{0,3})?")), EditDisc));
    EditDisc->setToolTip(tr("The disc's number, or its number and the count: 1/2"));
    EditComposer = NamedLineEdit(this, "EditComposer");
    CBCover = new QComboBox(this);
    CBCover->setObjectName(QStringLiteral("CBCover"));
    CBCover->addItems({tr("Keep each file's cover"), tr("One image for all files"), tr("Remove the front cover")});
    BCoverChoose = NamedPushButton(this, "BCoverChoose", tr("Image..."), tr("Choose the cover image for all files"));
    BCoverChoose->setAutoDefault(false);
    LbCoverFile = new QLabel(this);
    LbCoverFile->setObjectName(QStringLiteral("LbCoverFile"));
    LbPreview = new QLabel(this);
    LbPreview->setObjectName(QStringLiteral("LbPreview"));
    LbPreview->setWordWrap(true);
    LbPreview->setMinimumHeight(LbPreview->fontMetrics().height() * 3);
    LbPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(3);
    AddLabelledRows(grid, {{BuddyLabel(this, "LbAlbumArtist", tr("Album artist:"), EditAlbumArtist), EditAlbumArtist},
                           {BuddyLabel(this, "LbDisc", tr("Disc:"), EditDisc), EditDisc},
                           {BuddyLabel(this, "LbComposer", tr("Composer:"), EditComposer), EditComposer},
                           {BuddyLabel(this, "LbCover", tr("Cover:"), CBCover), CBCover}});
    grid->addWidget(BCoverChoose, 3, 2);
    grid->addWidget(LbCoverFile, 4, 1, 1, 2);
    grid->addWidget(LbPreview, 5, 0, 1, 3);

    connect(BCoverChoose, &QPushButton::clicked, this, &TMultiFrameFields::BCoverChooseClick);
    connect(CBCover, &QComboBox::activated, this, [this](int Index) {
        // "One image for all" needs its image first.
        if (Index == 1 && m_CoverData.empty())
            BCoverChooseClick();
        UpdatePreview();
    });
    for (QLineEdit *e : {EditAlbumArtist, EditDisc, EditComposer, Editor.EditArtist, Editor.EditAlbum, Editor.EditYear,
                         Editor.EditComment})
        connect(e, &QLineEdit::textChanged, this, &TMultiFrameFields::UpdatePreview);
    connect(Editor.CBGenre, &QComboBox::currentTextChanged, this, &TMultiFrameFields::UpdatePreview);
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(Editor.rbAllFields), static_cast<QAbstractButton *>(Editor.rbNotEmpties)})
        connect(b, &QAbstractButton::toggled, this, &TMultiFrameFields::UpdatePreview);
    UpdatePreview();
}

void TMultiFrameFields::BCoverChooseClick()
{
    TFileDialogOptions o;
    o.Title = tr("Cover for all files").toStdString();
    if (!m_Entries.empty())
        o.InitialDir = ExtractFilePath(m_Entries.front()->GetFileName());
    o.Filter = tr("Images (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG|All files|*").toStdString();
    const std::vector<std::string> files = m_Dialogs.OpenFiles(o);
    if (files.empty() || !SetCoverFile(files.front())) {
        if (m_CoverData.empty())
            CBCover->setCurrentIndex(0);
        UpdatePreview();
    }
}

bool TMultiFrameFields::SetCoverFile(const std::string &Path)
{
    TCheckedImage image = CheckImageFile(Path);
    if (!image.Problem.isEmpty()) {
        m_Dialogs.Warning(image.Problem.toStdString());
        return false;
    }
    m_CoverData = std::move(image.Data);
    m_CoverMime = image.Mime;
    LbCoverFile->setText(tr("%1: %2 x %3 pixels, %4 bytes")
                             .arg(QFile::decodeName(QByteArray::fromStdString(ExtractFileName(Path))))
                             .arg(image.Image.width())
                             .arg(image.Image.height())
                             .arg(static_cast<qulonglong>(m_CoverData.size())));
    CBCover->setCurrentIndex(1);
    UpdatePreview();
    return true;
}

TId3v2Change TMultiFrameFields::Change(bool AllFields) const
{
    TId3v2Change change;
    // A genre typed that ID3v1 has no name for goes into TCON as it is.
    const std::string genre = Typed(m_Editor.CBGenre);
    if (!genre.empty() && GenreCode(genre) == 255)
        change.Genre = genre;
    auto text = [&](const char *Id, const QLineEdit *Edit) {
        const std::string value = Typed(Edit);
        if (value.empty() && !AllFields)
            return;
        TFrameEdit e;
        e.Id = Id;
        e.Kind = value.empty() ? TFrameEdit::Remove : TFrameEdit::SetText;
        if (!value.empty())
            e.Texts = {value};
        change.Frames.push_back(std::move(e));
    };
    text("TPE2", EditAlbumArtist);
    text("TPOS", EditDisc);
    text("TCOM", EditComposer);
    if (CBCover->currentIndex() == 1 && !m_CoverData.empty()) {
        TFrameEdit e;
        e.Id = "APIC";
        e.Kind = TFrameEdit::SetPicture;
        e.PictureType = 3;
        e.PictureData = m_CoverData;
        e.MimeType = m_CoverMime;
        change.Frames.push_back(std::move(e));
    } else if (CBCover->currentIndex() == 2) {
        TFrameEdit e;
        e.Id = "APIC";
        e.Kind = TFrameEdit::RemovePicture;
        e.PictureType = 3;
        change.Frames.push_back(std::move(e));
    }
    return change;
}

std::vector<std::pair<QString, int>> TMultiFrameFields::ChangedCounts() const
{
    const bool all = m_Editor.ApplyToAll();
    std::vector<std::pair<QString, int>> counts;
    // A field counts the files whose value it changes; an empty one only with "All fields".
    auto count = [&](const QString &Name, const std::string &Given, auto CurrentOf, bool OnlyId3v2) {
        if (Given.empty() && !all)
            return;
        int n = 0;
        for (const TMPEGAudio *e : m_Entries)
            if ((!OnlyId3v2 || (e->GetId3v2() && e->Id3v2TextsRead())) && CurrentOf(*e) != Given)
                ++n;
        if (n > 0)
            counts.emplace_back(Name, n);
    };
    count(
        tr("Artist"), Typed(m_Editor.EditArtist),
        [](const TMPEGAudio &e) { return Current(e, &TId3v2Texts::Artist, NulCut(e.Info.Artist())); }, false);
    count(
        tr("Album"), Typed(m_Editor.EditAlbum),
        [](const TMPEGAudio &e) { return Current(e, &TId3v2Texts::Album, NulCut(e.Info.Album())); }, false);
    count(
        tr("Year"), Typed(m_Editor.EditYear),
        [](const TMPEGAudio &e) { return Current(e, &TId3v2Texts::Year, NulCut(e.Info.Year.str())); }, false);
    count(
        tr("Genre"), Typed(m_Editor.CBGenre),
        [](const TMPEGAudio &e) {
            return e.Info.Genre < GenreNames.size() || e.GetId3v2() ? e.GetGenreText() : std::string();
        },
        false);
    count(
        tr("Comment"), Typed(m_Editor.EditComment),
        [](const TMPEGAudio &e) { return Current(e, &TId3v2Texts::Comment, NulCut(e.Info.Comment())); }, false);
    count(
        tr("Album artist"), Typed(EditAlbumArtist), [](const TMPEGAudio &e) { return e.GetId3v2()->AlbumArtist; },
        true);
    count(
        tr("Disc"), Typed(EditDisc), [](const TMPEGAudio &e) { return e.GetId3v2()->Disc; }, true);
    count(
        tr("Composer"), Typed(EditComposer), [](const TMPEGAudio &e) { return e.GetId3v2()->Composer; }, true);
    // A cover cannot be compared without reading every picture: each file with an ID3v2
    // tag gets the image, each with a picture loses it.
    if (CBCover->currentIndex() != 0 && (CBCover->currentIndex() == 2 || !m_CoverData.empty())) {
        int n = 0;
        for (const TMPEGAudio *e : m_Entries)
            if (const TId3v2Texts *t = e->GetId3v2(); t && (CBCover->currentIndex() == 1 || t->HasCover))
                ++n;
        if (n > 0)
            counts.emplace_back(tr("Cover"), n);
    }
    return counts;
}

void TMultiFrameFields::UpdatePreview()
{
    const auto counts = ChangedCounts();
    const int files = static_cast<int>(m_Entries.size());
    if (counts.empty()) {
        LbPreview->setText(tr("No field changes any of the %1 selected files.").arg(files));
        return;
    }
    QStringList parts;
    for (const auto &[name, n] : counts)
        parts << tr("%1: %2 of %3").arg(name).arg(n).arg(files);
    LbPreview->setText(tr("Files changed by each field: %1.").arg(parts.join(QStringLiteral(", "))));
}
