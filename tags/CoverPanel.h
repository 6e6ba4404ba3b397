#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QGroupBox>
#include <QImage>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TDialogs;

// One picture (APIC frame) of a tag as the cover panel lists it; the data is read apart.
struct TShownPicture {
    std::uint8_t Type = 3;  // the APIC picture type; 3 is the front cover
    std::string Mime, Description;
    std::uint64_t Size = 0;  // bytes of image data
};

// The largest image the editors write into a tag.
constexpr std::size_t MaxCoverBytes = 16u << 20;

// An image file's bytes checked to be written as a picture: JPEG or PNG by their first
// bytes, under MaxCoverBytes, and decodable. Empty Problem when it may be written; otherwise
// a text for the user, naming the file.
struct TCheckedImage {
    std::string Data, Mime;
    QImage Image;
    QString Problem;
};
TCheckedImage CheckImageFile(const std::string &Path);

// The name of an APIC picture type, translated ("Front cover").
QString PictureTypeText(int Type);

// The front cover of File (its first type-3 picture, else its first picture), scaled to
// Height pixels, for the list's Cover column; kept for the next paint. Null when none.
QImage CoverThumbnail(const std::string &File, int Height);
// Forgets File's thumbnails: its tag was written.
void ForgetCoverThumbnail(const std::string &File);

// The single-file editor's cover: the front cover shown with its pixel size, type and
// bytes, the other pictures listed; Replace (from a file, or an image dropped on the
// panel), Extract (to a file) and Remove. Nothing is written here: Edit() says what Apply
// writes.
class TCoverPanel : public QGroupBox {
    Q_OBJECT

public:
    TCoverPanel(TDialogs &Dialogs, QWidget *Parent);

    // What Apply writes: nothing, a new picture of Type (replacing the file's pictures of
    // that type), or the removal of the shown picture's type.
    struct TEdit {
        enum class TKind { None, Replace, Remove } Kind = TKind::None;
        std::string Data, Mime, Description;
        std::uint8_t Type = 3;
    };
    const TEdit &Edit() const { return m_Edit; }

    // The pictures of the file being edited; Load(i) reads picture i's data. Forgets an edit.
    void SetPictures(std::vector<TShownPicture> Pictures, std::function<std::string(std::size_t)> Load);

    // Takes the image file Path as the new picture, after its check; a refused file is
    // named in a warning and changes nothing. True when taken.
    bool ReplaceFrom(const std::string &Path);
    // Where the file dialogs open until one was confirmed: the edited file's folder.
    void SetStartFolder(const std::string &Folder)
    {
        if (m_LastFolder.empty())
            m_LastFolder = Folder;
    }
    void BCoverReplaceClick();
    void BCoverExtractClick();
    void BCoverRemoveClick();

    QLabel *lbCover, *lbCoverInfo;
    QListWidget *lwPictures;
    // The type a replacing picture is written as; "Front cover" unless chosen.
    QComboBox *cbPictureType;
    QPushButton *BCoverReplace, *BCoverExtract, *BCoverRemove;

signals:
    void Changed();

protected:
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    // The index of the picture shown: the first front cover, else the first; -1 for none.
    int ShownIndex() const;
    void ShowImage(const QImage &Image, int Type, std::uint64_t Bytes, const QString &Note = QString());
    void Refresh();

    TDialogs &m_Dialogs;
    std::vector<TShownPicture> m_Pictures;
    std::function<std::string(std::size_t)> m_Load;
    TEdit m_Edit;
    QImage m_NewImage;
    std::string m_LastFolder;
};
