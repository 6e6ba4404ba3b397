/*
 * Shows the cover pictures of one file's tag and holds the user's change to them as a pending
 * edit, which the owner reads through Edit(). SetPictures starts a file and drops any earlier
 * edit; replacing by dialog or by drop meets in ReplaceFrom, which checks the image before it
 * touches the edit. Refresh then redraws everything from the picture list and the edit, and
 * Changed tells the owner. Apart from the panel, a cache shared by the whole process holds scaled
 * covers for lists; it has to be told when a file's tag was written, or it goes on returning the
 * old picture.
 */
#include "tags/CoverPanel.h"

#include <map>
#include <optional>

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "model/id3/CoverImage.h"
#include "model/id3/Id3v2Frames.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/FormKit.h"

namespace {

constexpr int CoverSide = 160;  // the shown cover's box, in pixels

// Names are kept as the bytes the file system uses and decoded only for display; dropEvent
// converts the other way with encodeName.
QString FileNameText(const std::string &Name)
{
    return QFile::decodeName(QByteArray::fromStdString(Name));
}

// JPEG starts with the SOI marker and another marker; PNG with its eight-byte signature.
const char *MimeOfBytes(const std::string &Data)
{
    if (Data.size() >= 3 && static_cast<unsigned char>(Data[0]) == 0xFF &&
        static_cast<unsigned char>(Data[1]) == 0xD8 && static_cast<unsigned char>(Data[2]) == 0xFF)
        return "image/jpeg";
    // compare takes at most the bytes there are, so data shorter than the signature is simply
    // unequal.
    if (Data.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0)
        return "image/png";
    // Callers must test for null before building a std::string from the result.
    return nullptr;
}

// The format is found from the data itself, as none is passed. Data that cannot be decoded gives a
// null image, which callers test with isNull.
QImage Decoded(const std::string &Data)
{
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar *>(Data.data()), static_cast<int>(Data.size()));
    return image;
}

// Uses the class name as translation context, so texts of the free functions are looked up beside
// those the class passes to tr().
QString Tr(const char *Text)
{
    return QCoreApplication::translate("TCoverPanel", Text);
}

}  // namespace

// Data may already be filled when Problem is set, so callers must look at Problem before using
// anything else.
TCheckedImage CheckImageFile(const std::string &Path)
{
    TCheckedImage c;
    const QString name = FileNameText(Path);
    const TCoverImage checked = LoadCoverImage(Path, c.Data, MaxCoverBytes);
    if (!checked.Ok) {
        c.Problem = Tr("%1 cannot be written as a picture: %2").arg(name, QString::fromStdString(checked.Error));
        return c;
    }
    c.Mime = checked.MimeType;
    // Whole by its structure, and decodable too: what the editor shows is what players show.
    c.Image = Decoded(c.Data);
    if (c.Image.isNull())
        c.Problem = Tr("%1 cannot be written as a picture: it cannot be decoded as an image.").arg(name);
    return c;
}

QString PictureTypeText(int Type)
{
    // A number without a name still gets a text: if 21 has none, it shows as "Type 21".
    if (const char *name = PictureTypeName(Type))
        return QCoreApplication::translate("TId3v2Frame", name);
    return Tr("Type %1").arg(Type);
}

// Every widget has the panel as parent and is deleted with it. Refresh comes last because it uses
// the labels, the list and the buttons.
TCoverPanel::TCoverPanel(TDialogs &Dialogs, QWidget *Parent) : QGroupBox(Parent), m_Dialogs(Dialogs)
{
    setObjectName(QStringLiteral("CoverPanel"));
    setTitle(tr("Cover"));
    setAcceptDrops(true);
    lbCover = new QLabel(this);
    lbCover->setObjectName(QStringLiteral("lbCover"));
    lbCover->setFixedSize(CoverSide, CoverSide);
    lbCover->setAlignment(Qt::AlignCenter);
    lbCover->setFrameShape(QFrame::StyledPanel);
    lbCover->setToolTip(tr("Drop a JPEG or PNG image here to replace the cover"));
    lbCoverInfo = new QLabel(this);
    lbCoverInfo->setObjectName(QStringLiteral("lbCoverInfo"));
    lbCoverInfo->setWordWrap(true);
    lbCoverInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lwPictures = new QListWidget(this);
    lwPictures->setObjectName(QStringLiteral("lwPictures"));
    lwPictures->setMaximumHeight(60);
    cbPictureType = new QComboBox(this);
    cbPictureType->setObjectName(QStringLiteral("cbPictureType"));
    // Types are added in order from 0, so index and type agree and index 3 selects type 3. The
    // number is stored as item data too, and ReplaceFrom reads it from there.
    for (int t = 0; t <= 20; ++t)
        cbPictureType->addItem(PictureTypeText(t), t);
    cbPictureType->setCurrentIndex(3);
    cbPictureType->setToolTip(tr("The type a new picture is written as"));
    BCoverReplace = NamedPushButton(this, "BCoverReplace", tr("Replace..."), tr("Replace the cover by an image file"));
    BCoverExtract = NamedPushButton(this, "BCoverExtract", tr("Extract..."), tr("Save the cover to a file"));
    BCoverRemove = NamedPushButton(this, "BCoverRemove", tr("Remove"), tr("Remove the cover from the tag"));
    // Inside a dialog a push button becomes a candidate for the Enter key by default; this keeps
    // Enter from opening a file dialog or removing the cover.
    for (QPushButton *b : {BCoverReplace, BCoverExtract, BCoverRemove})
        b->setAutoDefault(false);
    connect(BCoverReplace, &QPushButton::clicked, this, &TCoverPanel::BCoverReplaceClick);
    connect(BCoverExtract, &QPushButton::clicked, this, &TCoverPanel::BCoverExtractClick);
    connect(BCoverRemove, &QPushButton::clicked, this, &TCoverPanel::BCoverRemoveClick);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(3);
    // The cover spans the five rows of the info text, the type box and the buttons, and the
    // picture list lies below across both columns.
    grid->addWidget(lbCover, 0, 0, 5, 1);
    grid->addWidget(lbCoverInfo, 0, 1);
    grid->addWidget(cbPictureType, 1, 1);
    grid->addWidget(BCoverReplace, 2, 1);
    grid->addWidget(BCoverExtract, 3, 1);
    grid->addWidget(BCoverRemove, 4, 1);
    grid->addWidget(lwPictures, 5, 0, 1, 2);
    grid->setRowStretch(4, 1);
    // The buttons keep their own width; the room left stays at the right.
    grid->setColumnStretch(2, 1);
    Refresh();
}

// Load gets an index into Pictures, so both must use the same order. It is kept and called later,
// on redraws and on extracting, so whatever it captures must live until the next SetPictures.
// Changed is not emitted, since loading a file is no edit.
void TCoverPanel::SetPictures(std::vector<TShownPicture> Pictures, std::function<std::string(std::size_t)> Load)
{
    m_Pictures = std::move(Pictures);
    m_Load = std::move(Load);
    m_Edit = {};
    m_NewImage = {};
    cbPictureType->setCurrentIndex(3);
    Refresh();
}

// Types 4, 3, 3 give index 1; types 0, 4 give index 0 because no front cover is among them.
int TCoverPanel::ShownIndex() const
{
    for (std::size_t i = 0; i < m_Pictures.size(); ++i)
        if (m_Pictures[i].Type == 3)
            return static_cast<int>(i);
    return m_Pictures.empty() ? -1 : 0;
}

// Bytes is the size of the encoded data, not of the decoded image. A null image still gets its
// info text, with 0 x 0 pixels.
void TCoverPanel::ShowImage(const QImage &Image, int Type, std::uint64_t Bytes, const QString &Note)
{
    if (Image.isNull()) {
        lbCover->setPixmap({});
        lbCover->setText(tr("(cannot be shown)"));
    } else {
        lbCover->setText({});
        // Fits the image into 156 x 156 with its proportions kept: 600 x 300 becomes 156 x 78.
        // Smaller images are enlarged the same way.
        lbCover->setPixmap(QPixmap::fromImage(
            Image.scaled(CoverSide - 4, CoverSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    QString info = tr("%1\n%2 x %3 pixels\n%4 bytes")
                       .arg(PictureTypeText(Type))
                       .arg(Image.width())
                       .arg(Image.height())
                       .arg(QLocale::c().toString(static_cast<qulonglong>(Bytes)));
    if (!Note.isEmpty())
        info += QLatin1Char('\n') + Note;
    lbCoverInfo->setText(info);
}

// A pending replacement is shown before anything in the file, then a pending removal or an empty
// tag, and only then the file's own picture. Call it after every change to m_Edit or m_Pictures,
// as the buttons are enabled here too.
void TCoverPanel::Refresh()
{
    lwPictures->clear();
    for (const TShownPicture &p : m_Pictures) {
        QString line = tr("%1, %2, %3 bytes").arg(PictureTypeText(p.Type), QString::fromStdString(p.Mime)).arg(p.Size);
        if (!p.Description.empty())
            line += QStringLiteral(": ") + QString::fromStdString(p.Description);
        lwPictures->addItem(line);
    }
    // One picture is already described beside the cover, so the list appears from two on.
    lwPictures->setVisible(m_Pictures.size() > 1);
    const int shown = ShownIndex();
    if (m_Edit.Kind == TEdit::TKind::Replace) {
        ShowImage(m_NewImage, m_Edit.Type, m_Edit.Data.size(), tr("(new, written by Apply)"));
    } else if (m_Edit.Kind == TEdit::TKind::Remove || shown < 0) {
        lbCover->setPixmap({});
        lbCover->setText(m_Edit.Kind == TEdit::TKind::Remove ? tr("(removed by Apply)") : tr("No cover"));
        lbCoverInfo->setText({});
    } else {
        const TShownPicture &p = m_Pictures[static_cast<std::size_t>(shown)];
        // The data is read only now, when it is shown.
        ShowImage(m_Load ? Decoded(m_Load(static_cast<std::size_t>(shown))) : QImage(), p.Type, p.Size);
    }
    // After a removal both buttons are off. With a replacement they are on even if the file has no
    // picture, so that the new one can be extracted or taken back.
    const bool has = m_Edit.Kind == TEdit::TKind::Replace || (m_Edit.Kind == TEdit::TKind::None && shown >= 0);
    BCoverExtract->setEnabled(has);
    BCoverRemove->setEnabled(has);
}

// A refused file leaves an earlier pending edit as it was, because m_Edit is changed only after
// the check.
bool TCoverPanel::ReplaceFrom(const std::string &Path)
{
    TCheckedImage image = CheckImageFile(Path);
    if (!image.Problem.isEmpty()) {
        m_Dialogs.Warning(image.Problem.toStdString());
        return false;
    }
    m_Edit.Kind = TEdit::TKind::Replace;
    m_Edit.Data = std::move(image.Data);
    m_Edit.Mime = image.Mime;
    // The type is taken at this moment; choosing another in the box afterwards does not alter the
    // pending edit here.
    m_Edit.Type = static_cast<std::uint8_t>(cbPictureType->currentData().toInt());
    m_NewImage = image.Image;
    Refresh();
    emit Changed();
    return true;
}

void TCoverPanel::BCoverReplaceClick()
{
    TFileDialogOptions o;
    o.Title = tr("Replace the cover").toStdString();
    o.Filter = tr("Images (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG|All files|*").toStdString();
    o.InitialDir = m_LastFolder;
    const std::vector<std::string> files = m_Dialogs.OpenFiles(o);
    if (files.empty())
        return;
    // Remembered before the check, so the next dialog opens in this folder even if the image is
    // refused.
    m_LastFolder = ExtractFilePath(files.front());
    ReplaceFrom(files.front());
}

void TCoverPanel::BCoverExtractClick()
{
    std::string data, mime;
    // The pending picture goes first, so what is saved is what the panel shows. After a pending
    // removal the button is off, but a direct call would still take the file's picture.
    if (m_Edit.Kind == TEdit::TKind::Replace) {
        data = m_Edit.Data;
        mime = m_Edit.Mime;
    } else if (const int shown = ShownIndex(); shown >= 0 && m_Load) {
        data = m_Load(static_cast<std::size_t>(shown));
        mime = m_Pictures[static_cast<std::size_t>(shown)].Mime;
    } else {
        return;
    }
    // Either the MIME text or the first bytes can make it PNG, so PNG data under another MIME text
    // is still offered as cover.png. Everything else gets the JPEG filter and name.
    const bool png = mime == "image/png" || (MimeOfBytes(data) && std::string(MimeOfBytes(data)) == "image/png");
    TFileDialogOptions o;
    o.Title = tr("Extract the cover").toStdString();
    o.Filter = png ? tr("PNG image (*.png)|*.png").toStdString() : tr("JPEG image (*.jpg)|*.jpg").toStdString();
    o.DefaultExt = png ? "png" : "jpg";
    o.OverwritePrompt = true;
    o.InitialDir = m_LastFolder;
    o.FileName = png ? "cover.png" : "cover.jpg";
    const std::optional<std::string> target = m_Dialogs.SaveFile(o);
    if (!target)
        return;
    m_LastFolder = ExtractFilePath(*target);
    try {
        // Writing and committing are both inside the try, so a failure in either ends in the same
        // warning.
        TSafeFileWriter out(*target);
        out.Write(data);
        out.Commit();
    } catch (const std::exception &e) {
        m_Dialogs.Warning(tr("Cannot write %1: %2")
                              .arg(FileNameText(*target), QString::fromStdString(WriteFailureReason(e)))
                              .toStdString());
    }
}

void TCoverPanel::BCoverRemoveClick()
{
    // With a replacement pending, the first click only withdraws it; the file's own cover then
    // shows, and a second click marks that one for removal.
    if (m_Edit.Kind == TEdit::TKind::Replace) {
        // Taking back a replacement leaves the file's own cover.
        m_Edit = {};
        m_NewImage = {};
    } else if (const int shown = ShownIndex(); shown >= 0) {
        m_Edit = {};
        m_Edit.Kind = TEdit::TKind::Remove;
        // The edit names a type, not an index: with types 4 and 0 in the file, index 0 is shown
        // and type 4 is to be removed.
        m_Edit.Type = m_Pictures[static_cast<std::size_t>(shown)].Type;
    }
    Refresh();
    emit Changed();
}

// Qt delivers the drop only if the drag was accepted here. Whether the file is a usable image is
// left to ReplaceFrom, which can explain a refusal.
void TCoverPanel::dragEnterEvent(QDragEnterEvent *Event)
{
    if (Event->mimeData()->hasUrls() && Event->mimeData()->urls().size() == 1 &&
        Event->mimeData()->urls().front().isLocalFile())
        Event->acceptProposedAction();
}

void TCoverPanel::dropEvent(QDropEvent *Event)
{
    const QList<QUrl> urls = Event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    Event->acceptProposedAction();
    ReplaceFrom(QFile::encodeName(urls.front().toLocalFile()).toStdString());
}

// The list's thumbnails, by file and height; a write forgets a file's.
namespace {
// Created at the first call and kept until the program ends. There is no lock, so all uses must
// come from one thread. Height is part of the key, so one file can have several entries.
std::map<std::pair<std::string, int>, QImage> &Thumbnails()
{
    static std::map<std::pair<std::string, int>, QImage> cache;
    return cache;
}
}  // namespace

QImage CoverThumbnail(const std::string &File, int Height)
{
    auto &cache = Thumbnails();
    const auto key = std::make_pair(File, Height);
    // A stored null image counts as found too, so a file without a cover is not read again at each
    // paint.
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    // Stays null if the frames cannot be read, there is no cover, or its data cannot be read; the
    // error text is dropped, as a list cell has no place for it.
    QImage thumb;
    TId3v2Frames frames;
    std::string error, data;
    if (ReadId3v2Frames(File, frames, error))
        if (const TId3v2Frame *cover = frames.Cover(); cover && ReadPictureData(File, *cover, data, error))
            thumb = Decoded(data).scaledToHeight(Height, Qt::SmoothTransformation);
    // Many files in a list share few covers: a few thousand thumbnails at most are kept.
    if (cache.size() > 4000)
        cache.clear();
    // The size is tested before this insertion, so the map holds 4001 entries at most; the next
    // new one empties it and starts again at 1.
    cache[key] = thumb;
    return thumb;
}

// Removes the entries of every height. The name must be spelled exactly as it was given to
// CoverThumbnail, since the strings are compared as they are.
void ForgetCoverThumbnail(const std::string &File)
{
    auto &cache = Thumbnails();
    for (auto it = cache.begin(); it != cache.end();)
        it = it->first.first == File ? cache.erase(it) : std::next(it);
}
