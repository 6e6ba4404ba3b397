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
#include "tags/TagCharWatch.h"

namespace {

QString Text(const std::string &Utf8)
{
    return QString::fromStdString(Utf8);
}

std::string Utf8(const QString &Text)
{
    return Text.toStdString();
}

QString FileNameText(const std::string &Name)
{
    return QFile::decodeName(QByteArray::fromStdString(Name));
}

// The text an edit control shows of a field: a NUL ends it, as it ends a window text.
QString FieldText(const std::string &Value)
{
    return Text(Value.substr(0, Value.find('\0')));
}

// The mark of a field that Copy to ID3v1 filled with less than the ID3v2 tag holds: a
// warning sign at the edit's end and a tool tip that says what was lost. Not a colour:
// the character watch recolours the edits as they change.
void MarkCut(QLineEdit *Edit, bool Cut, const QString &Why = QString())
{
    auto *mark = Edit->findChild<QAction *>(QStringLiteral("CutMark"), Qt::FindDirectChildrenOnly);
    if (!mark) {
        if (!Cut)
            return;
        mark = Edit->addAction(Edit->style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
        mark->setObjectName(QStringLiteral("CutMark"));
    }
    mark->setVisible(Cut);
    mark->setToolTip(Why);
    Edit->setToolTip(Cut ? Why : QString());
}

// The genre list has no room for a sign: its background is tinted.
void MarkCut(QComboBox *Box, bool Cut, const QString &Why = QString())
{
    QPalette pal = QApplication::palette(Box);
    if (Cut)
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::Button, QColor(255, 228, 160));
    Box->setPalette(pal);
    Box->setToolTip(Cut ? Why : QString());
}

void CentreOnScreen(QWidget *Window)
{
    if (QScreen *screen = Window->screen())
        Window->move(screen->availableGeometry().center() - Window->rect().center());
}

}  // namespace

TSinTagEd::TSinTagEd(TListBrowser &List, QWidget *Parent) : QDialog(Parent), m_List(List)
{
    setObjectName(QStringLiteral("SinTagEd"));
    setWindowTitle(tr("Single File TAG Editor"));
    // A fixed border with the system menu (close) as the only title-bar button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    CreateControls();
    FormCreate();
}

TSinTagEd::~TSinTagEd()
{
    ebFileName->removeEventFilter(this);
    ebMacro->removeEventFilter(this);
}

void TSinTagEd::CreateControls()
{
    ebFileName = NamedLineEdit(this, "ebFileName");
    ebFileName->setReadOnly(true);
    // No tab stop: reached by a click only.
    ebFileName->setFocusPolicy(Qt::ClickFocus);
    auto *lbFileName = BuddyLabel(this, "lbFileName", tr("File Name and path"), ebFileName);

    ebArtist = NamedLineEdit(this, "ebArtist");
    ebTitle = NamedLineEdit(this, "ebTitle");
    ebAlbum = NamedLineEdit(this, "ebAlbum");
    ebYear = NamedLineEdit(this, "ebYear");
    cbGenre = new QComboBox(this);
    cbGenre->setObjectName(QStringLiteral("cbGenre"));
    cbGenre->setEditable(false);
    ebTrack = NamedLineEdit(this, "ebTrack");
    ebComment = NamedLineEdit(this, "ebComment");
    lbArtist = BuddyLabel(this, "lbArtist", tr("Artist::"), ebArtist);
    lbTitle = BuddyLabel(this, "lbTitle", tr("Title:"), ebTitle);
    lbAlbum = BuddyLabel(this, "lbAlbum", tr("Album:"), ebAlbum);
    lbYear = BuddyLabel(this, "lbYear", tr("Year:"), ebYear);
    lbGenre = BuddyLabel(this, "lbGenre", tr("Genre:"), cbGenre);
    lbTrack = BuddyLabel(this, "lbTrack", tr("Track:"), ebTrack);
    lbComment = BuddyLabel(this, "lbComment", tr("Comment:"), ebComment);

    gbEditable = new QGroupBox(tr("Editable Information"), this);
    gbEditable->setObjectName(QStringLiteral("gbEditable"));
    auto *fields = new QGridLayout(gbEditable);
    fields->setContentsMargins(6, 4, 6, 6);
    fields->setVerticalSpacing(3);
    AddLabelledRows(fields, {{lbArtist, ebArtist},
                             {lbTitle, ebTitle},
                             {lbAlbum, ebAlbum},
                             {lbYear, ebYear},
                             {lbGenre, cbGenre},
                             {lbTrack, ebTrack},
                             {lbComment, ebComment}});

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    AddOtInf = NamedPushButton(this, "AddOtInf", tr("Click to Obtain Other Information"));
    AddOtInf->setFocusPolicy(Qt::ClickFocus);
    AddOtInf->setAutoDefault(false);
    gbInternal = new QGroupBox(tr("Internal File Information"), this);
    gbInternal->setObjectName(QStringLiteral("gbInternal"));
    auto *internal = new QVBoxLayout(gbInternal);
    internal->setContentsMargins(6, 4, 6, 6);
    internal->setSpacing(3);
    internal->addWidget(Memo1);
    internal->addWidget(AddOtInf);

    ebMacro = NamedLineEdit(this, "ebMacro");
    ebMacro->setText(QStringLiteral("%A,T% - %T,T% - %DF,T%  - %LM,T%MB"));
    ebMacroResult = NamedLineEdit(this, "ebMacroResult");
    ebMacroResult->setReadOnly(true);
    lbMacro = BuddyLabel(this, "lbMacro", tr("Macro definition:"), ebMacro);
    lbMacroResult = BuddyLabel(this, "lbMacroResult", tr("Converted macro:"), ebMacroResult);
    lbCharNote = new QLabel(this);
    lbCharNote->setObjectName(QStringLiteral("lbCharNote"));

    Ok = NamedPushButton(this, "Ok", tr("&Apply"), tr("Apply modifi to TAG"));
    BtnClose = NamedPushButton(this, "BtnClose", tr("&Cancel"), tr("Ignore Modify"));
    BtnReload = NamedPushButton(this, "BtnReload", tr("&Reload"), tr("Reload TAG"));
    BtnRemove = NamedPushButton(this, "BtnRemove", tr("Clear"), tr("Remove TAG"));
    Prior = NamedPushButton(this, "Prior", tr("Prior"), tr("Move Prior File"));
    Next = NamedPushButton(this, "Next", tr("Next"), tr("Move next file"));
    // Enter in any edit applies; a focused button still answers Enter itself.
    Ok->setDefault(true);

    CreateId3v2Controls();

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 8);
    top->setSpacing(4);
    auto *fileRow = new QVBoxLayout;
    fileRow->setSpacing(1);
    fileRow->addWidget(lbFileName);
    fileRow->addWidget(ebFileName);
    top->addLayout(fileRow);
    auto *middle = new QHBoxLayout;
    middle->addWidget(gbEditable, 1);
    middle->addWidget(gbId3v2, 1);
    middle->addWidget(gbInternal, 1);
    if (m_ShowsId3v2) {
        gbEditable->setTitle(tr("ID3v1 Tag"));
        // The rows of both tags stay side by side at the top of their groups.
        fields->setRowStretch(fields->rowCount(), 1);
        // The fields on the first tab, every frame and the cover on the next two.
        tabTags = new QTabWidget(this);
        tabTags->setObjectName(QStringLiteral("tabTags"));
        auto *page = new QWidget(tabTags);
        middle->setContentsMargins(4, 4, 4, 4);
        page->setLayout(middle);
        tabTags->addTab(page, tr("Tags"));
        FramesPanel = new TFramesPanel(m_List.Dialogs(), tabTags);
        tabTags->addTab(FramesPanel, tr("All Frames"));
        CoverPanel = new TCoverPanel(m_List.Dialogs(), tabTags);
        // The tab names it.
        CoverPanel->setTitle(QString());
        CoverPanel->setFlat(true);
        tabTags->addTab(CoverPanel, tr("Cover"));
        top->addWidget(tabTags, 1);
    } else {
        top->addLayout(middle, 1);
    }
    auto *macro = new QGridLayout;
    macro->setVerticalSpacing(3);
    macro->addWidget(lbMacro, 0, 0);
    macro->addWidget(ebMacro, 0, 1);
    macro->addWidget(lbMacroResult, 1, 0);
    macro->addWidget(ebMacroResult, 1, 1);
    top->addLayout(macro);
    top->addWidget(lbCharNote);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Ok, BtnClose, BtnReload, BtnRemove, Prior, Next})
        buttons->addWidget(b);
    top->addLayout(buttons);

    lbCharNote->setMinimumHeight(lbCharNote->fontMetrics().height());
    setFixedSize(sizeHint().expandedTo(QSize(518, 362)));

    WatchTagCharacters(lbCharNote, {ebArtist, ebTitle, ebAlbum, ebYear, ebComment});

    Connect(Ok, &TSinTagEd::OkClick);
    Connect(BtnClose, &TSinTagEd::btnCloseClick);
    Connect(BtnReload, &TSinTagEd::btnReloadClick);
    Connect(BtnRemove, &TSinTagEd::btnRemoveClick);
    Connect(Prior, &TSinTagEd::PriorClick);
    Connect(Next, &TSinTagEd::NextClick);
    Connect(AddOtInf, &TSinTagEd::AddOtInfClick);
    Connect(BCopyToV1, &TSinTagEd::BCopyToV1Click);
    Connect(BCopyFromV1, &TSinTagEd::BCopyFromV1Click);
    // A field typed into is the user's own again, no longer a cut copy.
    for (QLineEdit *edit : {ebArtist, ebTitle, ebAlbum, ebYear, ebTrack, ebComment})
        connect(edit, &QLineEdit::textEdited, this, [edit] { MarkCut(edit, false); });
    connect(cbGenre, &QComboBox::activated, this, [this] { MarkCut(cbGenre, false); });
    // Leaving these two fields has a meaning of its own.
    ebFileName->installEventFilter(this);
    ebMacro->installEventFilter(this);
}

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
    cbGenre2->setInsertPolicy(QComboBox::NoInsert);
    for (const char *name : GenreNames)
        cbGenre2->addItem(QString::fromUtf8(name));
    ebTrack2 = NamedLineEdit(this, "ebTrack2");
    ebComment2 = NamedLineEdit(this, "ebComment2");
    BCopyToV1 = NamedPushButton(this, "BCopyToV1", tr("Copy to ID3v1"),
                                tr("Copy these fields into the ID3v1 fields, cut to what ID3v1 holds"));
    BCopyFromV1 = NamedPushButton(this, "BCopyFromV1", tr("Copy from ID3v1"),
                                  tr("Copy the ID3v1 fields into these fields"));
    for (QPushButton *b : {BCopyToV1, BCopyFromV1})
        b->setAutoDefault(false);

    gbId3v2 = new QGroupBox(tr("ID3v2 Tag"), this);
    gbId3v2->setObjectName(QStringLiteral("gbId3v2"));
    auto *grid = new QGridLayout(gbId3v2);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(3);
    int row = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{ebArtist2, ebTitle2, ebAlbum2, ebYear2, cbGenre2, ebTrack2,
                                                       ebComment2})
        grid->addWidget(w, row++, 0, 1, 2);
    grid->setRowStretch(row++, 1);
    grid->addWidget(BCopyToV1, row, 0);
    grid->addWidget(BCopyFromV1, row, 1);
    gbId3v2->setVisible(m_ShowsId3v2);
}

void TSinTagEd::Connect(QPushButton *Button, void (TSinTagEd::*Handler)())
{
    connect(Button, &QPushButton::clicked, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
}

void TSinTagEd::Guarded(const std::function<void()> &Handler)
{
    // A click that arrives while the analysis pumps messages waits for nothing: it is
    // dropped, so that TagAudio is never used by two handlers at once.
    if (m_Busy)
        return;
    m_Busy = true;
    QPointer<TSinTagEd> self(this);
    try {
        Handler();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        m_List.Dialogs().Error(ShownErrorText(e));
    }
    if (!self)
        return;
    m_Busy = false;
    if (m_CloseRequested) {
        m_CloseRequested = false;
        close();
    }
}

void TSinTagEd::FormCreate()
{
    TagAudio = std::make_unique<TMPEGAudio>();
    cbGenre->clear();
    for (const char *name : GenreNames)
        cbGenre->addItem(QString::fromUtf8(name));
    cbGenre->addItem(tr("Unknown"));
}

void TSinTagEd::SetFileName(const std::string &Name)
{
    m_FileName = Name;
    ebFileName->setText(FileNameText(Name));
}

void TSinTagEd::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (Event->spontaneous() || m_Shown)
        return;
    m_Shown = true;
    CentreOnScreen(this);
    Guarded([this] { FormShow(); });
}

void TSinTagEd::FormShow()
{
    if (!m_FileName.empty())
        Reload();
}

void TSinTagEd::closeEvent(QCloseEvent *Event)
{
    if (m_Busy) {
        // TagAudio is in use: close once the running handler is done.
        m_CloseRequested = true;
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void TSinTagEd::reject()
{
    if (m_Busy) {
        m_CloseRequested = true;
        return;
    }
    QDialog::reject();
}

bool TSinTagEd::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window leaves the field; another window
        // taking the focus (a message box, say) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(Event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (Watched == ebFileName)
                Guarded([this] { btnReloadClick(); });
            else if (Watched == ebMacro)
                Guarded([this] { ebMacroExit(); });
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TSinTagEd::Reload()
{
    {
        // The analysis pumps messages while it searches: the window repaints, input waits.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TQtPump pump(nullptr, {});
        TagAudio->SetFileName(m_FileName);
    }
    // With both tags shown, the ID3v1 fields hold the ID3v1 tag even where the list
    // shows the ID3v2 texts.
    if (m_ShowsId3v2)
        TagAudio->ChooseTags(TTagChoice::V1Only);
    TagAudio->SetMacro(Utf8(ebMacro->text()));
    FillMemo();
    FillFields();
    FillId3v2Fields();
    FillPanels();
    ClearCutMarks();
    EnableEditing(TagAudio->IsValid());
}

void TSinTagEd::FillMemo()
{
    const TMPEGAudio &a = *TagAudio;
    const TMPEGInfo &i = a.Info;
    const std::string yes = tr("Yes").toStdString();
    const std::string no = tr("No").toStdString();
    const std::string lines[] = {
        FormatUtf8(tr("Length: %1 (%2MB)"), {FormatGrouped(i.FileLength), FormatMegabytes(i.FileLength, FormatSettings)}),
        FormatUtf8(tr("Duration: %1 (%2 sec)"), {FormatClockTime(a.GetDurationTime()), std::to_string(i.Duration)}),
        FormatUtf8(tr("Sample rate: %1Hz"), {std::to_string(i.SampleRate)}),
        FormatUtf8(tr("Bit rate: %1kbps"), {std::to_string(i.BitRate)}),
        FormatUtf8(tr("Mode: %1"), {TranslatedUtf8("TMPEGAudio", a.GetModeText())}),
        FormatUtf8(tr("Copyrighted: %1"), {a.GetCopyrightText(yes, no)}),
        FormatUtf8(tr("Original: %1"), {a.GetOriginalText(yes, no)}),
        FormatUtf8(tr("ErrorProtection: %1"), {a.GetErrorProtText(yes, no)}),
        FormatUtf8(tr("Modified: %1"), {FormatDayTime(a.FileDateTime)}),
        FormatUtf8(tr("Valid: %1"), {a.GetValidText(yes, no)}),
    };
    Memo1->clear();
    for (const std::string &line : lines)
        Memo1->appendPlainText(Text(line));
}

void TSinTagEd::FillFields()
{
    // Beside an ID3v2 tag, a file without an ID3v1 tag shows empty ID3v1 fields: the
    // list's stand-ins ("[notag]", the file's name) are no texts to write into it.
    if (m_ShowsId3v2 && !TagAudio->HasId3v1() && TagAudio->GetId3v2() && TagAudio->IsValid()) {
        TMPEGInfo &i = TagAudio->Info;
        i.Title.clear();
        i.Artist.clear();
        i.Album.clear();
        i.Comment.clear();
        i.Year = "";
        i.Genre = 255;
        i.Track = 0;
        TagAudio->SetMacro(Utf8(ebMacro->text()));
    }
    const TMPEGInfo &i = TagAudio->Info;
    ebArtist->setText(FieldText(i.Artist));
    ebTitle->setText(FieldText(i.Title));
    ebAlbum->setText(FieldText(i.Album));
    ebYear->setText(FieldText(i.Year));
    // Genres without a name all show the last item.
    cbGenre->setCurrentIndex(i.Genre <= 79 ? i.Genre : cbGenre->count() - 1);
    ebTrack->setText(QString::number(i.Track));
    ebComment->setText(FieldText(i.Comment));
    ebMacroResult->setText(Text(TagAudio->MacroResult()));
}

void TSinTagEd::FillId3v2Fields()
{
    if (!m_ShowsId3v2)
        return;
    const TId3v2Texts *v2 = TagAudio->GetId3v2();
    const TId3v2Texts none;
    const TId3v2Texts &t = v2 ? *v2 : none;
    gbId3v2->setTitle(v2 ? tr("ID3v2.%1 Tag").arg(t.Version) : tr("No ID3v2 Tag"));
    ebArtist2->setText(Text(t.Artist));
    ebTitle2->setText(Text(t.Title));
    ebAlbum2->setText(Text(t.Album));
    ebYear2->setText(Text(t.Year));
    cbGenre2->setEditText(Text(t.Genre));
    ebTrack2->setText(t.Track != 0 ? QString::number(t.Track) : QString());
    ebComment2->setText(Text(t.Comment));
    // A text longer than its edit shows its beginning.
    for (QLineEdit *edit : {ebArtist2, ebTitle2, ebAlbum2, ebComment2})
        edit->setCursorPosition(0);
}

void TSinTagEd::ClearCutMarks()
{
    for (QLineEdit *edit : {ebArtist, ebTitle, ebAlbum, ebYear, ebTrack, ebComment})
        MarkCut(edit, false);
    MarkCut(cbGenre, false);
}

void TSinTagEd::EnableEditing(bool On)
{
    // A file without an ID3v2 tag gets none from this editor.
    const bool v2 = On && TagAudio->GetId3v2();
    for (QWidget *w : std::initializer_list<QWidget *>{ebArtist2, ebTitle2, ebAlbum2, ebYear2, cbGenre2, ebTrack2,
                                                       ebComment2, BCopyToV1, BCopyFromV1})
        w->setEnabled(v2);
    for (QWidget *w : std::initializer_list<QWidget *>{FramesPanel, CoverPanel})
        if (w)
            w->setEnabled(v2);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ebMacro, ebMacroResult, Memo1, lbMacro, lbMacroResult, BtnRemove})
        w->setEnabled(On);
    // With both tags shown, the ID3v1 fields of a file whose write leaves its ID3v1 tag
    // alone ("Write tags") are not offered: what they held would go nowhere.
    const bool v1 = On && !(v2 && !TagAudio->HasId3v1() && !PlanTagWrite({false, true}).V1);
    const QString why =
        v1 ? QString() : tr("This file has only an ID3v2 tag, and \"Write tags\" leaves it without an ID3v1 tag");
    for (QWidget *w :
         std::initializer_list<QWidget *>{ebArtist, ebTitle, ebAlbum, ebYear, cbGenre, ebTrack, ebComment, lbArtist,
                                          lbTitle, lbAlbum, lbGenre, lbComment, lbYear, lbTrack}) {
        w->setEnabled(On && (v1 || !m_ShowsId3v2));
        w->setToolTip(m_ShowsId3v2 ? why : QString());
    }
    if (m_ShowsId3v2 && !v1)
        BCopyToV1->setEnabled(false);
}

void TSinTagEd::btnReloadClick()
{
    Reload();
}

void TSinTagEd::OkClick()
{
    TMPEGAudio &a = *TagAudio;
    a.SetArtist(Utf8(ebArtist->text()));
    a.SetTitle(Utf8(ebTitle->text()));
    a.SetAlbum(Utf8(ebAlbum->text()));
    a.SetYear(Utf8(ebYear->text()));
    // The last item, after the named genres, is "Unknown".
    if (cbGenre->currentIndex() == cbGenre->count() - 1)
        a.SetGenre(255);
    else
        a.SetGenre(static_cast<std::uint8_t>(cbGenre->currentIndex()));
    a.SetTrack(static_cast<std::uint8_t>(TrackNumber(Utf8(ebTrack->text())) & 0xFF));
    a.SetComment(Utf8(ebComment->text()));
    if (!ConfirmTagWrite(m_List.Dialogs(), {a.GetFileName()}))
        return;
    int result = 0;
    {
        TJournal journal;
        TTagWriteJournal record(journal, "tag", "Edit Tag", {a.GetFileName()});
        // Both tags shown: each set of fields goes into its own tag.
        result = m_ShowsId3v2 && a.GetId3v2() ? a.WriteBothTags(Id3v2Fields(), PanelEdits()) : a.WriteTag();
        record.Written(a.GetFileName());
    }
    if (result != 0)
        m_List.Dialogs().Warning(FormatUtf8(tr("Error writing tag to file: %1"), {a.GetFileName()}));
    // The list's rows of this file show what it holds now.
    m_List.RereadFile(a.GetFileName());
    Reload();
}

void TSinTagEd::btnCloseClick()
{
    // From a button the close waits until the handler is done.
    if (m_Busy)
        m_CloseRequested = true;
    else
        close();
}

void TSinTagEd::btnRemoveClick()
{
    if (!m_List.Dialogs().ConfirmYesNo(tr("Are you sure you want to remove tag from this file?").toStdString()))
        return;
    int result = 0;
    {
        TJournal journal;
        TTagWriteJournal record(journal, "untag", "Remove Tag", {TagAudio->GetFileName()}, true);
        result = TagAudio->RemoveTag();
        record.Written(TagAudio->GetFileName());
    }
    if (result != 0)
        m_List.Dialogs().Warning(FormatUtf8(tr("Error removing tag to file: %1"), {TagAudio->GetFileName()}));
    m_List.RereadFile(TagAudio->GetFileName());
    Reload();
}

void TSinTagEd::StepTo(int From, int To)
{
    QItemSelectionModel &selection = m_List.BrowsedSelection();
    const QAbstractItemModel &rows = m_List.BrowsedRows();
    const auto wholeRow = QItemSelectionModel::Rows;
    if (From >= 0)
        selection.select(rows.index(From, 0), QItemSelectionModel::Deselect | wholeRow);
    selection.select(rows.index(To, 0), QItemSelectionModel::Select | wholeRow);
    m_List.ShowRow(To);
    SetFileName(m_List.BrowsedList()->GetItem(To)->GetFileName());
    Reload();
}

void TSinTagEd::PriorClick()
{
    const int index = FirstSelectedRow(m_List.BrowsedSelection());
    if (index <= 0) {
        m_List.Dialogs().Information(tr("This is First File in the List").toStdString());
        return;
    }
    StepTo(index, index - 1);
}

void TSinTagEd::NextClick()
{
    const int index = FirstSelectedRow(m_List.BrowsedSelection());
    if (index + 1 == m_List.BrowsedRows().rowCount()) {
        m_List.Dialogs().Information(tr("This is Last File in the List").toStdString());
        return;
    }
    StepTo(index, index + 1);
}

void TSinTagEd::ebMacroExit()
{
    TagAudio->SetMacro(Utf8(ebMacro->text()));
    ebMacroResult->setText(Text(TagAudio->MacroResult()));
}

void TSinTagEd::AddOtInfClick()
{
    const TMPEGAudio &a = *TagAudio;
    const TMPEGInfo &i = a.Info;
    const std::string lines[] = {
        FormatUtf8(tr("Version: %1"), {TranslatedUtf8("TMPEGAudio", VersionNames[i.Version & 3])}),
        FormatUtf8(tr("Layer: %1"), {TranslatedUtf8("TMPEGAudio", a.GetLayerText())}),
        FormatUtf8(tr("Volume: %1"), {i.VolumeLabel}),
        FormatUtf8(tr("Padding: %1"), {std::to_string(i.Padding)}),
        FormatUtf8(tr("Selected: %1"), {std::to_string(i.Selected)}),
        FormatUtf8(tr("FirstValidHeader: %1"), {std::to_string(a.FirstValidHeader)}),
        FormatUtf8(tr("Frame size: %1"), {std::to_string(i.FrameLength)}),
    };
    for (const std::string &line : lines)
        Memo1->appendPlainText(Text(line));
}

void ShowSingleFileEditor(TListBrowser &List, QWidget *Parent, const std::string &FileName)
{
    auto *editor = new TSinTagEd(List, Parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->SetFileName(FileName);
    editor->exec();
}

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

void TSinTagEd::BCopyToV1Click()
{
    const TId3v1Copy copy = Id3v1CopyOf(Id3v2Fields(), true);
    const Id3v1::TFields &f = copy.Fields;
    const QString page = QString::fromStdString(CodePage::Id3v1Name());
    // Each cut field names what it lost: the whole ID3v2 text is in its tool tip.
    auto text = [&](QLineEdit *Edit, const std::string &Value, bool Cut, std::size_t Size, const QLineEdit *From) {
        Edit->setText(Text(Value));
        Edit->setCursorPosition(0);
        MarkCut(Edit, Cut, tr("Cut to the %1 bytes ID3v1 holds in %2; ID3v2 has: %3").arg(static_cast<int>(Size)).arg(page, From->text()));
    };
    text(ebArtist, f.Artist, copy.ArtistCut, Id3v1::Artist.Size, ebArtist2);
    text(ebTitle, f.Title, copy.TitleCut, Id3v1::Title.Size, ebTitle2);
    text(ebAlbum, f.Album, copy.AlbumCut, Id3v1::Album.Size, ebAlbum2);
    text(ebYear, f.Year, copy.YearCut, Id3v1::Year.Size, ebYear2);
    text(ebComment, f.Comment, copy.CommentCut, f.Track != 0 ? Id3v1::TrackMarkAt - Id3v1::Comment.At : Id3v1::Comment.Size,
         ebComment2);
    cbGenre->setCurrentIndex(f.Genre <= 79 ? f.Genre : cbGenre->count() - 1);
    MarkCut(cbGenre, copy.GenreLost, tr("ID3v1 has no genre \"%1\"").arg(cbGenre2->currentText()));
    ebTrack->setText(QString::number(f.Track));
    MarkCut(ebTrack, copy.TrackLost, tr("ID3v1 holds no track above 255; ID3v2 has: %1").arg(ebTrack2->text()));
}

void TSinTagEd::BCopyFromV1Click()
{
    ebArtist2->setText(ebArtist->text());
    ebTitle2->setText(ebTitle->text());
    ebAlbum2->setText(ebAlbum->text());
    ebYear2->setText(ebYear->text());
    // "Unknown" and a track of 0 are ID3v1's ways of saying none.
    const bool named = cbGenre->currentIndex() >= 0 && cbGenre->currentIndex() < cbGenre->count() - 1;
    cbGenre2->setEditText(named ? cbGenre->currentText() : QString());
    const int track = TrackNumber(Utf8(ebTrack->text())) & 0xFF;
    ebTrack2->setText(track != 0 ? QString::number(track) : QString());
    ebComment2->setText(ebComment->text());
}

void TSinTagEd::FillPanels()
{
    if (!FramesPanel)
        return;
    TId3v2Frames frames;
    std::string error;
    if (TagAudio->GetId3v2() && !ReadId3v2Frames(m_FileName, frames, error))
        m_List.Dialogs().Warning(FormatUtf8(tr("Cannot read the ID3v2 frames of %1: %2"), {m_FileName, error}));
    FramesPanel->SetFrames(frames);
    std::vector<TShownPicture> pictures;
    std::vector<TId3v2Frame> apic;
    for (const TId3v2Frame &f : frames.Frames)
        if (f.IsPicture()) {
            pictures.push_back({static_cast<std::uint8_t>(f.PictureType), f.MimeType, f.Description,
                                static_cast<std::uint64_t>(f.DataSize)});
            apic.push_back(f);
        }
    CoverPanel->SetStartFolder(ExtractFilePath(m_FileName));
    // A picture's bytes are read only when it is shown or extracted.
    CoverPanel->SetPictures(std::move(pictures), [file = m_FileName, apic](std::size_t Index) {
        std::string data, error;
        if (Index < apic.size())
            ReadPictureData(file, apic[Index], data, error);
        return data;
    });
}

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
        e.PictureData = cover.Data;
        e.MimeType = cover.Mime;
        e.Description = cover.Description;
        edits.push_back(std::move(e));
    }
    return edits;
}
