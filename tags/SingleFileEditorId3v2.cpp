// The single-file editor's ID3v2 side: its fields beside the ID3v1 fields, Copy to and
// Copy from ID3v1, and the frames and cover panels.
#include "tags/SingleFileEditor.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include "model/batch/BatchTags.h"
#include "model/text/CodePage.h"
#include "model/text/EditorText.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "model/StatusText.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/FormKit.h"
#include "platform/Locale.h"
#include "platform/QtPump.h"
#include "platform/Translation.h"
#include "model/id3/Id3v2Frames.h"
#include "tags/CoverPanel.h"
#include "tags/FramesPanel.h"
#include "tags/ListBrowser.h"
#include "tags/SingleFileEditorKit.h"
#include "tags/TagCharWatch.h"

using namespace SinTagEdKit;

// Creates all these widgets even when the choice is ID3v1 only; the group is then merely hidden,
// so the other methods can use the pointers without a null check. Has to run before
// FillId3v2Fields, which relies on m_ShowsId3v2 and on the fields.
void TSinTagEd::CreateId3v2Controls()
{
    // Row for row beside the ID3v1 fields, whose labels name both.
    m_ShowsId3v2 = GetTagChoice() != TTagChoice::V1Only;
    ebArtist2 = NamedLineEdit(this, "ebArtist2");
    ebTitle2 = NamedLineEdit(this, "ebTitle2");
    ebAlbum2 = NamedLineEdit(this, "ebAlbum2");
    ebYear2 = NamedLineEdit(this, "ebYear2");
    // ID3v2 genres are texts: the ID3v1 names to choose from, any other to type.
    cbGenre2 = new QComboBox(this);
    cbGenre2->setObjectName(QStringLiteral("cbGenre2"));
    cbGenre2->setEditable(true);
    // A typed genre stays in the edit line; Qt's default policy would add it to the list on Enter.
    cbGenre2->setInsertPolicy(QComboBox::NoInsert);
    for (const char *name : GenreNames)
        cbGenre2->addItem(QString::fromUtf8(name));
    ebTrack2 = NamedLineEdit(this, "ebTrack2");
    ebComment2 = NamedLineEdit(this, "ebComment2");
    BCopyToV1 = NamedPushButton(this, "BCopyToV1", tr("Copy to ID3v1"),
                                tr("Copy these fields into the ID3v1 fields, cut to what ID3v1 holds"));
    BCopyFromV1 =
        NamedPushButton(this, "BCopyFromV1", tr("Copy from ID3v1"), tr("Copy the ID3v1 fields into these fields"));
    // Buttons in a Qt dialog are auto-default, so Enter pressed in a field could otherwise start a
    // copy.
    for (QPushButton *b : {BCopyToV1, BCopyFromV1})
        b->setAutoDefault(false);

    gbId3v2 = new QGroupBox(tr("ID3v2 Tag"), this);
    gbId3v2->setObjectName(QStringLiteral("gbId3v2"));
    auto *grid = new QGridLayout(gbId3v2);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(3);
    int row = 0;
    // The order of this list sets the rows: the seven fields take rows 0 to 6, the empty row 7
    // takes the spare height, and the two buttons share row 8.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ebArtist2, ebTitle2, ebAlbum2, ebYear2, cbGenre2, ebTrack2, ebComment2})
        grid->addWidget(w, row++, 0, 1, 2);
    grid->setRowStretch(row++, 1);
    grid->addWidget(BCopyToV1, row, 0);
    grid->addWidget(BCopyFromV1, row, 1);
    gbId3v2->setVisible(m_ShowsId3v2);
}

// Loads the fields from the tag TagAudio holds, replacing whatever was typed. Without an ID3v2 tag
// the empty record stands in, so the fields are cleared and do not keep the texts of a file shown
// before.
void TSinTagEd::FillId3v2Fields()
{
    if (!m_ShowsId3v2)
        return;
    const TId3v2Texts *v2 = TagAudio->GetId3v2();
    // t is only a reference, to the tag or to this record, so the record has to live until the
    // last field is set.
    const TId3v2Texts none;
    const TId3v2Texts &t = v2 ? *v2 : none;
    gbId3v2->setTitle(v2 ? tr("ID3v2.%1 Tag").arg(t.Version) : tr("No ID3v2 Tag"));
    ebArtist2->setText(Text(t.Artist));
    ebTitle2->setText(Text(t.Title));
    ebAlbum2->setText(Text(t.Album));
    ebYear2->setText(Text(t.Year));
    cbGenre2->setEditText(Text(t.Genre));
    // Track 0 means no track and shows as an empty edit, not as "0".
    ebTrack2->setText(t.Track != 0 ? QString::number(t.Track) : QString());
    ebComment2->setText(Text(t.Comment));
    // A text longer than its edit shows its beginning.
    for (QLineEdit *edit : {ebArtist2, ebTitle2, ebAlbum2, ebComment2})
        edit->setCursorPosition(0);
}

// Collects what the edits hold now, saved or not. It starts from a copy of the tag's own texts, so
// a member without an edit here, such as Version, keeps its value. GetId3v2() must give a tag when
// this is called.
TId3v2Texts TSinTagEd::Id3v2Fields() const
{
    TId3v2Texts t = *TagAudio->GetId3v2();
    t.Artist = Utf8(ebArtist2->text());
    t.Title = Utf8(ebTitle2->text());
    t.Album = Utf8(ebAlbum2->text());
    t.Year = Utf8(ebYear2->text());
    t.Genre = Utf8(cbGenre2->currentText());
    t.Track = Id3v2::TrackNumber(Utf8(ebTrack2->text()));
    t.Comment = Utf8(ebComment2->text());
    return t;
}

// Fills the ID3v1 widgets from the ID3v2 edits as they stand, unsaved typing included; the file is
// not written here. Id3v1CopyOf makes the cuts and reports them. MarkCut is called for uncut
// fields too, because that is what removes the mark an earlier copy left.
void TSinTagEd::BCopyToV1Click()
{
    const TId3v1Copy copy = Id3v1CopyOf(Id3v2Fields(), true);
    const Id3v1::TFields &f = copy.Fields;
    const QString page = QString::fromStdString(CodePage::Id3v1Name());
    // Each cut field names what it lost: the whole ID3v2 text is in its tool tip.
    auto text = [&](QLineEdit *Edit, const std::string &Value, bool Cut, std::size_t Size, const QLineEdit *From) {
        Edit->setText(Text(Value));
        Edit->setCursorPosition(0);
        MarkCut(Edit, Cut,
                tr("Cut to the %1 bytes ID3v1 holds in %2; ID3v2 has: %3")
                    .arg(static_cast<int>(Size))
                    .arg(page, From->text()));
    };
    text(ebArtist, f.Artist, copy.ArtistCut, Id3v1::Artist.Size, ebArtist2);
    text(ebTitle, f.Title, copy.TitleCut, Id3v1::Title.Size, ebTitle2);
    text(ebAlbum, f.Album, copy.AlbumCut, Id3v1::Album.Size, ebAlbum2);
    text(ebYear, f.Year, copy.YearCut, Id3v1::Year.Size, ebYear2);
    // A track number takes the end of the comment field, so with one the limit named is 28 bytes,
    // without one 30.
    text(ebComment, f.Comment, copy.CommentCut,
         f.Track != 0 ? Id3v1::TrackMarkAt - Id3v1::Comment.At : Id3v1::Comment.Size, ebComment2);
    // Up to 79 the genre number is the list index; a higher one, such as 255 for no genre, selects
    // the last entry.
    cbGenre->setCurrentIndex(f.Genre <= 79 ? f.Genre : cbGenre->count() - 1);
    MarkCut(cbGenre, copy.GenreLost, tr("ID3v1 has no genre \"%1\"").arg(cbGenre2->currentText()));
    ebTrack->setText(QString::number(f.Track));
    MarkCut(ebTrack, copy.TrackLost, tr("ID3v1 holds no track above 255; ID3v2 has: %1").arg(ebTrack2->text()));
}

// Copies between widgets only. An empty ID3v1 field empties its ID3v2 counterpart, and no cut
// marks are needed, as ID3v2 texts have no fixed length.
void TSinTagEd::BCopyFromV1Click()
{
    ebArtist2->setText(ebArtist->text());
    ebTitle2->setText(ebTitle->text());
    ebAlbum2->setText(ebAlbum->text());
    ebYear2->setText(ebYear->text());
    // "Unknown" and a track of 0 are ID3v1's ways of saying none.
    const bool named = cbGenre->currentIndex() >= 0 && cbGenre->currentIndex() < cbGenre->count() - 1;
    cbGenre2->setEditText(named ? cbGenre->currentText() : QString());
    // An ID3v1 track is a single byte, so only the low eight bits count: 300 gives 44, and 256
    // gives 0, which leaves the edit empty.
    const int track = TrackNumber(Utf8(ebTrack->text())) & 0xFF;
    ebTrack2->setText(track != 0 ? QString::number(track) : QString());
    ebComment2->setText(ebComment->text());
}

// Hands the file's frames to the frames panel and its pictures to the cover panel. The two panels
// exist together, so the check of FramesPanel stands for both, here and in PanelEdits.
void TSinTagEd::FillPanels()
{
    if (!FramesPanel)
        return;
    TId3v2Frames frames;
    std::string error;
    // A file without an ID3v2 tag is not read and gives empty panels without a warning. After a
    // failed read the user is warned and the panels are still refilled.
    if (TagAudio->GetId3v2() && !ReadId3v2Frames(m_FileName, frames, error))
        m_List.Dialogs().Warning(FormatUtf8(tr("Cannot read the ID3v2 frames of %1: %2"), {m_FileName, error}));
    FramesPanel->SetFrames(frames);
    std::vector<TShownPicture> pictures;
    std::vector<TId3v2Frame> apic;
    for (const TId3v2Frame &f : frames.Frames)
        if (f.IsPicture()) {
            // Both lists grow together, so a picture's index in the panel is also the index of its
            // frame in apic.
            pictures.push_back({static_cast<std::uint8_t>(f.PictureType), f.MimeType, f.Description,
                                static_cast<std::uint64_t>(f.DataSize)});
            apic.push_back(f);
        }
    CoverPanel->SetStartFolder(ExtractFilePath(m_FileName));
    // A picture's bytes are read only when it is shown or extracted.
    CoverPanel->SetPictures(std::move(pictures), [file = m_FileName, apic](std::size_t Index) {
        // The file name and the frames are captured as copies, since this runs after FillPanels
        // has returned. An index out of range gives empty data.
        std::string data, error;
        if (Index < apic.size())
            ReadPictureData(file, apic[Index], data, error);
        return data;
    });
}

// Gathers the pending edits of both panels as one list, with the cover's change, if there is one,
// after those of the frames panel.
std::vector<TFrameEdit> TSinTagEd::PanelEdits() const
{
    if (!FramesPanel)
        return {};
    std::vector<TFrameEdit> edits = FramesPanel->Edits();
    const TCoverPanel::TEdit &cover = CoverPanel->Edit();
    if (cover.Kind != TCoverPanel::TEdit::TKind::None) {
        TFrameEdit e;
        e.Id = "APIC";
        e.Kind = cover.Kind == TCoverPanel::TEdit::TKind::Replace ? TFrameEdit::SetPicture : TFrameEdit::RemovePicture;
        e.PictureType = cover.Type;
        // Copied, not moved: the panel keeps its pending edit, so PanelEdits can be called again
        // with the same result.
        e.PictureData = cover.Data;
        e.MimeType = cover.Mime;
        e.Description = cover.Description;
        edits.push_back(std::move(e));
    }
    return edits;
}
