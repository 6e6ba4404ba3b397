/*
 * Shows one audio file's tags and technical data in a modal dialog and writes the edited texts
 * back. Reload is the hub: it analyses the file into TagAudio, fills the memo, the fields and the
 * panels from it and sets the enabling last; the first show, a step to another row and a finished
 * write or removal all end there. Button clicks, the first show and the loss of focus of two edits
 * pass through Guarded, which lets one handler run at a time, because the analysis pumps messages,
 * and carries out a postponed close afterwards. Writes and removals happen inside a journal scope,
 * then the list rereads the file.
 */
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

namespace {

// Names are kept as the file system's bytes, so they go through QFile::decodeName and not through
// Text, which serves the tag fields.
QString FileNameText(const std::string &Name)
{
    return QFile::decodeName(QByteArray::fromStdString(Name));
}

// The text an edit control shows of a field: a NUL ends it, as it ends a window text.
QString FieldText(const std::string &Value)
{
    // Without a NUL, find returns npos and substr takes the whole value; with one, "Abba", NUL,
    // "xyz" shows as "Abba".
    return Text(Value.substr(0, Value.find('\0')));
}

// Works in the screen's available area, which leaves out task bars. On an area 1920 wide starting
// at 0, a window 518 wide gets its left edge at 959 - 258 = 701.
void CentreOnScreen(QWidget *Window)
{
    if (QScreen *screen = Window->screen())
        Window->move(screen->availableGeometry().center() - Window->rect().center());
}

}  // namespace

// The controls must exist before FormCreate, which fills the genre list. No file is read here: the
// name arrives through SetFileName, and the first show loads it.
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

// The two edits are children, which QWidget deletes only after this class's own members are gone,
// TagAudio among them. Taking the filter off first keeps a focus change during that teardown from
// being sent to this object.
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
    // With autoDefault off, Enter pressed while this button has the focus goes on to the dialog's
    // default button, Ok.
    AddOtInf->setAutoDefault(false);
    gbInternal = new QGroupBox(tr("Internal File Information"), this);
    gbInternal->setObjectName(QStringLiteral("gbInternal"));
    auto *internal = new QVBoxLayout(gbInternal);
    internal->setContentsMargins(6, 4, 6, 6);
    internal->setSpacing(3);
    internal->addWidget(Memo1);
    internal->addWidget(AddOtInf);

    ebMacro = NamedLineEdit(this, "ebMacro");
    // The starting template; it is expanded only when a file is loaded or the edit is left.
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

    // Has to run before the layouts below, which place gbId3v2 and branch on m_ShowsId3v2.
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
        // The three groups were made as children of the dialog; setting the layout on the page
        // makes them children of the page, so they show and hide with its tab.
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

    // The window gets its fixed size on the next line, while the note is still empty, so the
    // height of one text line is reserved first.
    lbCharNote->setMinimumHeight(lbCharNote->fontMetrics().height());
    // The larger value wins in each direction: a hint of 700 by 340 gives 700 by 362, so longer
    // translated texts widen the window and are not cut to the minimum.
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
    // Like textEdited above, activated comes only from the user's own action, so the values set by
    // FillFields do not pass through here.
    connect(cbGenre, &QComboBox::activated, this, [this] { MarkCut(cbGenre, false); });
    // Leaving these two fields has a meaning of its own.
    ebFileName->installEventFilter(this);
    ebMacro->installEventFilter(this);
}

// Wraps the handler in Guarded, so a button connected this way gets the busy check, the error box
// and the postponed close. With this as the context object, the connection ends when the editor is
// destroyed.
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
    // The handler may run events in which the editor is destroyed; the pointer is then null, and
    // no member may be touched after the call.
    QPointer<TSinTagEd> self(this);
    try {
        Handler();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // EAbort is caught ahead of this and ends the handler without a message. Either way
        // control goes on below, so m_Busy is reset after an error too.
        m_List.Dialogs().Error(ShownErrorText(e));
    }
    if (!self)
        return;
    // Must be reset before close(), since closeEvent would otherwise find the editor busy and
    // postpone the close again.
    m_Busy = false;
    if (m_CloseRequested) {
        m_CloseRequested = false;
        close();
    }
}

// Items are added in the order of GenreNames, so a row number is the genre number: genre 17 is row
// 17. "Unknown" has to stay the last item, as FillFields and OkClick find it by count() - 1 and
// treat it as 255.
void TSinTagEd::FormCreate()
{
    TagAudio = std::make_unique<TMPEGAudio>();
    cbGenre->clear();
    for (const char *name : GenreNames)
        cbGenre->addItem(QString::fromUtf8(name));
    cbGenre->addItem(tr("Unknown"));
}

// Only records and shows the name; TagAudio keeps the previous file until Reload runs, as StepTo
// does right afterwards.
void TSinTagEd::SetFileName(const std::string &Name)
{
    m_FileName = Name;
    ebFileName->setText(FileNameText(Name));
}

void TSinTagEd::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They and any later show must neither move the window nor load the file again,
    // which would replace texts not yet applied.
    if (Event->spontaneous() || m_Shown)
        return;
    m_Shown = true;
    CentreOnScreen(this);
    Guarded([this] { FormShow(); });
}

void TSinTagEd::FormShow()
{
    // Without a name there is nothing to analyse, and the fields stay as they were created.
    if (!m_FileName.empty())
        Reload();
}

void TSinTagEd::closeEvent(QCloseEvent *Event)
{
    if (m_Busy) {
        // TagAudio is in use: close once the running handler is done.
        m_CloseRequested = true;
        // Keeps the window open for now; Guarded calls close() again, and this method then finds
        // m_Busy reset.
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

// Escape calls reject() without a close event before it, so the busy check of closeEvent is needed
// here as well.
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
    // The event is passed on in every case, so the edit still handles its own loss of focus.
    return QDialog::eventFilter(Watched, Event);
}

// Replaces everything in the fields with what the file holds, so texts not yet applied are lost.
// Callers that write must do so before calling it.
void TSinTagEd::Reload()
{
    {
        // The analysis pumps messages while it searches: the window repaints, input waits.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors stack, so each one set needs one restore; the guard does it even when
        // the analysis throws. The block ends before the filling, which therefore runs with the
        // normal cursor and without the pump.
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TQtPump pump(nullptr, {});
        // If this throws, the rest of Reload is skipped: the controls keep the earlier contents
        // and Guarded shows the error.
        TagAudio->SetFileName(m_FileName);
    }
    // With both tags shown, the ID3v1 fields hold the ID3v1 tag even where the list
    // shows the ID3v2 texts.
    if (m_ShowsId3v2)
        TagAudio->ChooseTags(TTagChoice::V1Only);
    // Comes after ChooseTags, so that the template is expanded over the same texts the fields are
    // about to show.
    TagAudio->SetMacro(Utf8(ebMacro->text()));
    FillMemo();
    FillFields();
    FillId3v2Fields();
    FillPanels();
    ClearCutMarks();
    EnableEditing(TagAudio->IsValid());
}

// Starts the memo afresh, so the lines AddOtInfClick appended for the previous load disappear. All
// ten texts are formatted before the memo is cleared, and an exception on the way leaves the old
// ones standing.
void TSinTagEd::FillMemo()
{
    const TMPEGAudio &a = *TagAudio;
    const TMPEGInfo &i = a.Info;
    const std::string yes = tr("Yes").toStdString();
    const std::string no = tr("No").toStdString();
    const std::string lines[] = {
        FormatUtf8(tr("Length: %1 (%2MB)"),
                   {FormatGrouped(i.FileLength), FormatMegabytes(i.FileLength, FormatSettings)}),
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
        // This empties the data in TagAudio itself and not just the edits, so the template sees
        // the empty texts too. Genre 255 lies above 79 and therefore selects "Unknown" below.
        TMPEGInfo &i = TagAudio->Info;
        i.SetTexts("", "", "", "");
        i.Year = "";
        i.Genre = 255;
        i.Track = 0;
        // Reload expanded the template over the texts just emptied, so it is expanded again.
        TagAudio->SetMacro(Utf8(ebMacro->text()));
    }
    const TMPEGInfo &i = TagAudio->Info;
    ebArtist->setText(FieldText(i.Artist()));
    ebTitle->setText(FieldText(i.Title()));
    ebAlbum->setText(FieldText(i.Album()));
    ebYear->setText(FieldText(i.Year));
    // Genres without a name all show the last item.
    cbGenre->setCurrentIndex(i.Genre <= 79 ? i.Genre : cbGenre->count() - 1);
    ebTrack->setText(QString::number(i.Track));
    ebComment->setText(FieldText(i.Comment()));
    ebMacroResult->setText(Text(TagAudio->MacroResult()));
}

// Freshly loaded fields hold the file's own texts. The list must match the edits connected to
// MarkCut in CreateControls; a field missing here would keep its mark after a reload.
void TSinTagEd::ClearCutMarks()
{
    for (QLineEdit *edit : {ebArtist, ebTitle, ebAlbum, ebYear, ebTrack, ebComment})
        MarkCut(edit, false);
    MarkCut(cbGenre, false);
}

// On says whether the file is valid; v2 adds that it has an ID3v2 tag, and v1 that its ID3v1
// fields can be written. Reload, Prior and Next are not touched, so the user can move on from an
// invalid file.
void TSinTagEd::EnableEditing(bool On)
{
    // A file without an ID3v2 tag gets none from this editor.
    const bool v2 = On && TagAudio->GetId3v2();
    for (QWidget *w : std::initializer_list<QWidget *>{ebArtist2, ebTitle2, ebAlbum2, ebYear2, cbGenre2, ebTrack2,
                                                       ebComment2, BCopyToV1, BCopyFromV1})
        w->setEnabled(v2);
    // Both panels are null when the list shows ID3v1 only.
    for (QWidget *w : std::initializer_list<QWidget *>{FramesPanel, CoverPanel})
        if (w)
            w->setEnabled(v2);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ebMacro, ebMacroResult, Memo1, lbMacro, lbMacroResult, BtnRemove})
        w->setEnabled(On);
    // With both tags shown, the ID3v1 fields of a file whose write leaves its ID3v1 tag
    // alone ("Write tags") are not offered: what they held would go nowhere.
    const bool v1 = On && !(v2 && !TagAudio->HasId3v1() && !PlanTagWrite({false, true}).V1);
    // A valid file that has an ID3v1 tag always gives v1 true. With an ID3v2 tag alone, v1 depends
    // on the plan for such a file: if that plan writes no ID3v1 tag, v1 is false and the tooltip
    // gives the reason.
    const QString why =
        v1 ? QString() : tr("This file has only an ID3v2 tag, and \"Write tags\" leaves it without an ID3v1 tag");
    for (QWidget *w :
         std::initializer_list<QWidget *>{ebArtist, ebTitle, ebAlbum, ebYear, cbGenre, ebTrack, ebComment, lbArtist,
                                          lbTitle, lbAlbum, lbGenre, lbComment, lbYear, lbTrack}) {
        // When only ID3v1 is shown, v1 is disregarded and the file's validity alone decides.
        w->setEnabled(On && (v1 || !m_ShowsId3v2));
        w->setToolTip(m_ShowsId3v2 ? why : QString());
    }
    // Must follow the first loop, which enables this button whenever there is an ID3v2 tag.
    // Copying the other way stays possible.
    if (m_ShowsId3v2 && !v1)
        BCopyToV1->setEnabled(false);
}

void TSinTagEd::btnReloadClick()
{
    Reload();
}

// Moves the fields into TagAudio first, then asks, then writes. If the user declines, the file is
// untouched, while TagAudio and the fields keep the new texts.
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
    // The track is kept in one byte, so only the low eight bits survive: a number of 300 becomes
    // 300 - 256 = 44.
    a.SetTrack(static_cast<std::uint8_t>(TrackNumber(Utf8(ebTrack->text())) & 0xFF));
    a.SetComment(Utf8(ebComment->text()));
    if (!ConfirmTagWrite(m_List.Dialogs(), {a.GetFileName()}))
        return;
    int result = 0;
    {
        // The record is declared after the journal it refers to and so is destroyed before it.
        // Both are gone at the closing brace, before a warning box can open or the list rereads
        // the file.
        TJournal journal;
        TTagWriteJournal record(journal, "tag", "Edit Tag", {a.GetFileName()});
        // Both tags shown: each set of fields goes into its own tag.
        result = m_ShowsId3v2 && a.GetId3v2() ? a.WriteBothTags(Id3v2Fields(), PanelEdits()) : a.WriteTag();
        // Reached whatever the result is; only an exception from the write skips it.
        record.Written(a.GetFileName());
    }
    // A failed write does not return here: the list and the editor still read the file again, so
    // both show what it really holds and not what was typed.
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

// Follows the same course as OkClick: question, journalled change, warning on a nonzero result,
// then the list and the editor are read again. Answering no leaves everything as it was.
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

// From is below 0 when no row was selected, and then there is nothing to deselect. To must be a
// valid row; the callers check the ends of the list.
void TSinTagEd::StepTo(int From, int To)
{
    QItemSelectionModel &selection = m_List.BrowsedSelection();
    const QAbstractItemModel &rows = m_List.BrowsedRows();
    const auto wholeRow = QItemSelectionModel::Rows;
    if (From >= 0)
        selection.select(rows.index(From, 0), QItemSelectionModel::Deselect | wholeRow);
    // Other selected rows stay selected: with rows 2 and 5 selected, a step forward leaves 3 and
    // 5, and the next step starts from 3, the first selected row.
    selection.select(rows.index(To, 0), QItemSelectionModel::Select | wholeRow);
    m_List.ShowRow(To);
    // The row number also indexes the browsed list, so the row model and that list must be in the
    // same order.
    SetFileName(m_List.BrowsedList()->GetItem(To)->GetFileName());
    Reload();
}

void TSinTagEd::PriorClick()
{
    const int index = FirstSelectedRow(m_List.BrowsedSelection());
    // Covers the first row and also an index below 0, when no row is selected.
    if (index <= 0) {
        m_List.Dialogs().Information(tr("This is First File in the List").toStdString());
        return;
    }
    StepTo(index, index - 1);
}

void TSinTagEd::NextClick()
{
    const int index = FirstSelectedRow(m_List.BrowsedSelection());
    // In a list of 5 rows, index 4 is the end, as 4 + 1 = 5. An index of -1 leads to row 0, except
    // in an empty list, where 0 equals the row count and the message appears.
    if (index + 1 == m_List.BrowsedRows().rowCount()) {
        m_List.Dialogs().Information(tr("This is Last File in the List").toStdString());
        return;
    }
    StepTo(index, index + 1);
}

// Expands the template over TagAudio, so texts typed into the fields count only once OkClick has
// passed them on.
void TSinTagEd::ebMacroExit()
{
    TagAudio->SetMacro(Utf8(ebMacro->text()));
    ebMacroResult->setText(Text(TagAudio->MacroResult()));
}

// Appends to the memo without clearing it, so a second click adds the seven lines again; the next
// reload removes them.
void TSinTagEd::AddOtInfClick()
{
    const TMPEGAudio &a = *TagAudio;
    const TMPEGInfo &i = a.Info;
    // The mask keeps the index into VersionNames within 0 to 3; a Version of 5 would read entry 1.
    const std::string lines[] = {
        FormatUtf8(tr("Version: %1"), {TranslatedUtf8("TMPEGAudio", VersionNames[i.Version & 3])}),
        FormatUtf8(tr("Layer: %1"), {TranslatedUtf8("TMPEGAudio", a.GetLayerText())}),
        FormatUtf8(tr("Volume: %1"), {i.VolumeLabel()}),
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
    // Created with new because WA_DeleteOnClose makes Qt delete it on closing. The name is set
    // before exec(), whose first show loads the file, and the pointer must not be used once exec()
    // has returned.
    auto *editor = new TSinTagEd(List, Parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->SetFileName(FileName);
    editor->exec();
}
