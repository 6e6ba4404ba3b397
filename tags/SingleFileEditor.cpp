#include "tags/SingleFileEditor.h"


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
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "model/BatchTags.h"
#include "model/EditorText.h"
#include "model/MPEGAudio.h"
#include "model/StatusText.h"
#include "platform/Dialogs.h"
#include "platform/FormKit.h"
#include "platform/Locale.h"
#include "platform/QtPump.h"
#include "platform/Translation.h"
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
    middle->addWidget(gbInternal, 1);
    top->addLayout(middle, 1);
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
    // Leaving these two fields has a meaning of its own.
    ebFileName->installEventFilter(this);
    ebMacro->installEventFilter(this);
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
    TagAudio->SetMacro(Utf8(ebMacro->text()));
    FillMemo();
    FillFields();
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

void TSinTagEd::EnableEditing(bool On)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ebArtist, ebTitle, ebAlbum, ebYear, cbGenre, ebTrack,
                                                       ebComment, ebMacro, ebMacroResult, Memo1, lbArtist,
                                                       lbTitle, lbAlbum, lbGenre, lbComment, lbYear, lbTrack,
                                                       lbMacro, lbMacroResult, BtnRemove})
        w->setEnabled(On);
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
        result = a.WriteTag();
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
