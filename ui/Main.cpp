/*
 * Builds the main window and keeps list view, caption, status bar and progress display in step
 * with the playlist it owns. Commands from actions, drops and mouse clicks pass through Guarded,
 * which lets one run at a time and shows its errors. Long work goes through RunLong, and while its
 * pump is set further commands are refused and a wish to close is only noted. The list and the
 * settings live from FormCreate, which needs the widgets already made, until FormClose, after
 * which m_Closed holds back the handlers.
 */
#include "ui/Main.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "model/MPEGAudio.h"
#include "model/cache/AnalysisCache.h"
#include "model/StatusText.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/QtDialogs.h"
#include "platform/QtPump.h"
#include "platform/QtSpreadsheet.h"
#include "platform/Registry.h"
#include "platform/Translation.h"
#include "player/PlayerLink.h"
#include "settings/SettingObj.h"
#include "ui/About.h"
#include "ui/FindDialog.h"
#include "ui/HelpDialog.h"
#include "ui/ListModel.h"
#include "ui/ListColumns.h"
#include "ui/ListView.h"

// The icons live in the static library, whose resource initialiser no one else calls.
static void InitIcons()
{
    // The macro cannot be used inside a namespace, so the call stands in a function at file scope.
    Q_INIT_RESOURCE(icons);
}

TMainForm::TMainForm(TDialogs *Dialogs, QWidget *Parent) : QMainWindow(Parent), m_Dialogs(Dialogs)
{
    InitIcons();
    if (!m_Dialogs) {
        m_OwnDialogs = std::make_unique<TQtDialogs>(this);
        m_Dialogs = m_OwnDialogs.get();
    }
    m_OwnSpreadsheet = std::make_unique<TQtSpreadsheet>();
    RemoveLeftWorkbookFolders();
    Spreadsheet = m_OwnSpreadsheet.get();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kelvane"));

    OpenDlg.Filter = tr("Playlists (*.m3u, *.m3u8, *.pls, *.xspf)|*.m3u;*.M3U;*.m3u8;*.M3U8;*.pls;*.PLS;*.xspf;*.XSPF|"
                        "All files (*.*)|*.*")
                         .toStdString();
    OpenDlg.DefaultExt = "MP3";
    OpenDlg.MultiSelect = true;
    // The formats Save As offers, in one list; a name typed without an extension gets the first.
    SaveDlg.Filter = tr("M3U playlist (*.m3u)|*.m3u|M3U playlist in UTF-8 (*.m3u8)|*.m3u8|PLS playlist (*.pls)|*.pls|"
                        "XSPF playlist (*.xspf)|*.xspf|Text file (*.TXT)|*.TXT|All files (*.*)|*.*")
                         .toStdString();
    SaveDlg.DefaultExt = "m3u";
    SaveDlg.OverwritePrompt = false;

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateListView();
    CreateStatusBar();
    CreatePlayTimer();
    // Last, because it uses what the calls above made: the model, the tool bar's size and the
    // option actions.
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The base class deletes the child widgets only after this body, so the model lets go of the
    // list before the list is destroyed. After a normal close both pointers below are already
    // empty and the resets do nothing.
    m_Model->SetList(nullptr);
    SettingObj.reset();
    AudioList.reset();
}

void TMainForm::Bind(QAction *Action, void (TMainForm::*Handler)())
{
    // The window is the context object, so the connection ends with it. The checked flag of
    // triggered is dropped, as the handlers take no argument.
    connect(Action, &QAction::triggered, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
}

void TMainForm::Guarded(const std::function<void()> &Handler)
{
    // One command at a time: nothing starts while a long operation pumps, or after close.
    if (m_Closed || OperationRunning())
        return;
    try {
        Handler();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The command ended halfway: show what the list holds now.
        if (AudioList) {
            // Compared before SetListCount makes the two counts equal. With 10 rows shown and 13
            // entries after an add that failed halfway, the list is marked as changed.
            if (AudioList->Count() != m_Model->rowCount())
                ListChanged();
            SetListCount();
        }
        m_Dialogs->Error(ShownErrorText(e));
    }
    // By now RunLong has returned and cleared the pump, so a close put off by closeEvent can go
    // ahead. The flag is cleared first: if the user then answers Cancel, the next command does not
    // ask again.
    if (m_CloseRequested && !OperationRunning()) {
        m_CloseRequested = false;
        close();
    }
}

void TMainForm::FormCreate()
{
    // The list exists before the model is pointed at it, and the defaults below are set before
    // Load so that stored values can replace them.
    AudioList = std::make_unique<TMPEGAudioList>();
    SettingObj = std::make_unique<TSettingObj>();
    m_Model->SetList(AudioList.get());

    // Until a folder is stored the dialogs start at home, where the user's files are.
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    SettingObj->SetMP3Path(home);
    SettingObj->SetM3UPath(home);
    std::error_code ec;
    // With the error code given, a missing temporary folder yields an empty path instead of an
    // exception.
    SettingObj->SetTmpPath(std::filesystem::temp_directory_path(ec).string());
    SettingObj->SetSavNotVal(true);

    // A damaged value keeps its default; the others are read. One message for all of
    // it, naming the file and the values.
    SettingObj->Load();
    // At first start the window takes two thirds of the screen it opens on, enough for a
    // useful list (440 by 400 left about 220 pixels for the paths), and at least the
    // whole tool bar.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    // A screen 1920 wide gives 1280. One 600 wide would give 400, so there the larger of 440 and
    // the tool bar's width plus 8 counts.
    const int width = std::max({440, ToolBar1->sizeHint().width() + 8, screen.width() * 2 / 3});
    const int height = std::max(400, screen.height() * 2 / 3);
    // The order is height, left, top, width, as in FormClose; a swapped pair would still compile.
    TWindowPos pos = MakeWindowPos(height, screen.x() + 100, screen.y() + 100, width);
    if (SettingObj->HasWindowPos("Main"))
        pos = SettingObj->ReadWindowPos("Main");
    ReportDamagedSettings();
    ApplyColumnWidths();
    m_StartTime = static_cast<std::int64_t>(std::time(nullptr));
    resize(pos.Width, pos.Height);
    move(pos.Left, pos.Top);

    StartAnalysisCache();
    Savenotvalid1->setChecked(SettingObj->SavNotVal());
    ApplyListColumns(*ListView, *m_Model, SettingObj->ListColumns, SettingObj->CoverRowHeight);
    PlainM3U1->setChecked(SettingObj->PlainM3U);
    QAction *const paths[] = {PathsRelative1, PathsFull1, PathsBelow1};
    // The setting is an index into the three actions; a number above 2, such as 7, ticks the first
    // one, PathsRelative1.
    paths[SettingObj->PlaylistPaths <= 2 ? SettingObj->PlaylistPaths : 0]->setChecked(true);
    setAcceptDrops(true);
    AggiornaStatusBar();
}

void TMainForm::ReportDamagedSettings()
{
    // Both kinds of trouble are gathered in one text, so at most one message appears, and none
    // when the text stays empty.
    std::string text;
    const std::vector<std::string> damaged = SettingObj->TakeDamagedValues();
    if (!damaged.empty()) {
        std::string names;
        // The first name brings only its opening quote, the later ones a comma before it: Left and
        // Top become "Left", "Top".
        for (const std::string &name : damaged)
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
        text = FormatUtf8(tr("The settings file %1 holds values that cannot be read: %2. They have their defaults "
                             "until the settings are saved again."),
                          {RegistryFileName(), names});
    }
    for (const TErrorText &message : TakeRegistryFileErrorTexts())
        text += (text.empty() ? "" : "\n") + ShownErrorText(message);
    if (!text.empty())
        m_Dialogs->Error(text);
}

void TMainForm::StartAnalysisCache()
{
    if (!SettingObj->AnalysisCache)
        return;
    // The notice may come from a worker thread: the status bar hears of it on this one.
    QPointer<TMainForm> self(this);
    // The callback can outlive the window, so it holds a QPointer instead of this. The call is
    // posted to the application object, and whether the window still exists is tested only there,
    // on the main thread.
    OpenAnalysisCache({}, [self](const std::string &Line) {
        QMetaObject::invokeMethod(
            qApp,
            [self, Line] {
                if (self)
                    self->statusBar()->showMessage(tr("Analysis cache: %1").arg(QString::fromStdString(Line)), 15000);
            },
            Qt::QueuedConnection);
    });
    // There may be no cache even after the call above, hence the test before the days are set.
    if (TAnalysisCache *cache = AnalysisCache())
        cache->SetDays(SettingObj->CacheDays);
}

void TMainForm::FormClose()
{
    // A guard, so that the release also happens when writing the settings throws. The model drops
    // the list before the list is destroyed.
    auto release = qScopeGuard([this] {
        CloseAnalysisCache();
        m_Closed = true;
        m_Model->SetList(nullptr);
        SettingObj.reset();
        AudioList.reset();
    });
    // Without the tick on Options1 nothing is written. Position and column widths must be in
    // SettingObj before Save.
    if (Options1->isChecked() && SettingObj) {
        SettingObj->WriteWindowPos("Main", MakeWindowPos(height(), x(), y(), width()));
        KeepColumnWidths();
        SettingObj->Save();
    }
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    // The running operation still uses the list, so it must not be released here. Guarded calls
    // close() again later.
    if (OperationRunning()) {
        // Carried out when the operation ends.
        m_CloseRequested = true;
        Event->ignore();
        return;
    }
    // Once FormClose has run, a further close event is accepted without asking again.
    if (!m_Closed) {
        try {
            // This may save the list. If that throws, the window stays open and the list is kept,
            // unlike a failure in FormClose below.
            if (!ListMayGo()) {
                Event->ignore();
                return;
            }
        } catch (const std::exception &e) {
            m_Dialogs->Error(ShownErrorText(e));
            Event->ignore();
            return;
        }
        try {
            // An error here is shown but does not stop the closing, because the list and the
            // settings are already released by then.
            FormClose();
        } catch (const std::exception &e) {
            m_Dialogs->Error(ShownErrorText(e));
        }
    }
    Event->accept();
}

std::string TMainForm::ListViewData(int Row, int Column) const
{
    // The leading :: is needed, since the plain name would find this method itself. The list must
    // exist, so call it only between FormCreate and FormClose.
    return ::ListViewData(*AudioList, Row, Column);
}

void TMainForm::AggiornaStatusBar()
{
    // Cleared first, so that an update still waiting in ScheduleStatusBar finds nothing left to
    // do.
    m_StatusDue = false;
    if (!AudioList)
        return;
    // The texts tell the list as the view shows it, an empty one included.
    TStatusWords words;
    TranslateTexts("TStatusWords", {&words.Files, &words.Selected, &words.Summary});
    const TStatusTexts t = ComputeStatusTexts(*AudioList, SelectedRows(), FormatSettings, words);
    auto show = [](QLabel *Panel, const std::string &Text, int Width) {
        Panel->setText(QString::fromStdString(Text));
        // Wide enough for the text: a large list's count is not cut.
        Panel->setFixedWidth(std::max(Width, Panel->sizeHint().width()));
    };
    // The numbers are least widths in pixels; a longer text widens its panel.
    show(StatusPanel1, t.Files, 70);
    show(StatusPanel2, t.Selected, 80);
    StatusPanel3->setText(QString::fromStdString(t.Summary));
}

void TMainForm::ListChanged()
{
    m_Modified = true;
    UpdateCaption();
}

void TMainForm::ListIsFile(const std::string &FileName)
{
    m_PlaylistName = FileName;
    m_Modified = false;
    UpdateCaption();
}

void TMainForm::UpdateCaption()
{
    // The name is kept as the file system's bytes, so it is decoded for display. A changed list
    // from /music/a.m3u shows "*a.m3u - " before the program's name.
    QString title = QStringLiteral("Kelvane");
    if (!m_PlaylistName.empty())
        title = QFile::decodeName(QByteArray::fromStdString(ExtractFileName(m_PlaylistName))) + QStringLiteral(" - ") +
                title;
    setWindowTitle((m_Modified ? QStringLiteral("*") : QString()) + title);
}

bool TMainForm::ListMayGo()
{
    // An empty list goes without a question, even when it counts as modified.
    if (!m_Modified || !AudioList || AudioList->Count() == 0)
        return true;
    switch (m_Dialogs->ConfirmYesNoCancel(tr("Save changes to the list?").toStdString())) {
    // The result of the save is passed on: when nothing was written, the caller must keep the
    // list.
    case TYesNoCancel::Yes: return SaveToPlaylist();
    case TYesNoCancel::No: return true;
    case TYesNoCancel::Cancel: break;
    }
    return false;
}

void TMainForm::ForgetSelection()
{
    // clear() also drops the current index, which clearSelection() would leave.
    ListView->selectionModel()->clear();
}

void TMainForm::ScheduleStatusBar()
{
    // Two flags: m_StatusQueued allows one waiting timer, m_StatusDue tells whether there is still
    // something to show. A hundred calls in one turn of the event loop lead to one recomputation,
    // or none if AggiornaStatusBar ran directly in between.
    m_StatusDue = true;
    if (m_StatusQueued)
        return;
    m_StatusQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_StatusQueued = false;
        // A long operation shows its own progress; its end changes the list view again.
        if (m_StatusDue && !m_Closed && !OperationRunning())
            AggiornaStatusBar();
    });
}

std::vector<int> TMainForm::SelectedRows() const
{
    // The ranges in order, overlaps joined, then their rows: a million selected rows
    // are written once and never sorted.
    std::vector<std::pair<int, int>> ranges;
    const QItemSelection sel = ListView->selectionModel()->selection();
    for (const QItemSelectionRange &r : sel)
        ranges.emplace_back(r.top(), r.bottom());
    std::sort(ranges.begin(), ranges.end());
    std::vector<int> rows;
    for (const auto &[top, bottom] : ranges) {
        // Rows already written are skipped. Ranges 2 to 5 and 4 to 8 write 2 to 5, then start at 6
        // and add 6, 7 and 8; a range inside an earlier one adds nothing.
        const int from = rows.empty() ? top : std::max(top, rows.back() + 1);
        for (int row = from; row <= bottom; ++row)
            rows.push_back(row);
    }
    return rows;
}

int TMainForm::FirstSelectedRow() const
{
    return ::FirstSelectedRow(*ListView->selectionModel());
}

const QAbstractItemModel &TMainForm::BrowsedRows() const
{
    return *m_Model;
}

QItemSelectionModel &TMainForm::BrowsedSelection() const
{
    return *ListView->selectionModel();
}

void TMainForm::ShowRow(int Row)
{
    const QModelIndex index = m_Model->index(Row, 0);
    // NoUpdate moves the current row and leaves the selection as it is.
    ListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ListView->scrollTo(index);
    ListView->viewport()->update();
}

void TMainForm::SetSelectedRows(const std::vector<int> &Rows)
{
    std::vector<int> rows = Rows;
    std::sort(rows.begin(), rows.end());
    const int count = m_Model->rowCount();
    const int last = ListColumnCount - 1;
    QItemSelection sel;
    // Each turn turns one run of neighbouring rows into one range, which keeps the selection
    // small. Rows 3, 4, 4, 5, 9 give the runs 3 to 5 and 9 to 9, as the test with <= also takes in
    // duplicates.
    for (std::size_t i = 0; i < rows.size();) {
        const int start = rows[i];
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
            ++j;
        // Cuts a run at the list's end. With 8 rows, the run 9 to 9 gets the end 7, lies behind it
        // and is left out.
        const int end = std::min(rows[j], count - 1);
        if (start >= 0 && start <= end)
            sel.append(QItemSelectionRange(m_Model->index(start, 0), m_Model->index(end, last)));
        i = j + 1;
    }
    if (sel.isEmpty())
        ListView->selectionModel()->clearSelection();
    else
        ListView->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void TMainForm::SetListCount()
{
    // Selection and current row are read before the count changes and put back afterwards. If rows
    // 2 and 9 were selected and 5 rows remain, only row 2 is selected again.
    const std::vector<int> rows = SelectedRows();
    const QModelIndex current = ListView->currentIndex();
    m_Model->SetCount();
    SetSelectedRows(rows);
    if (current.isValid() && current.row() < m_Model->rowCount())
        ListView->selectionModel()->setCurrentIndex(m_Model->index(current.row(), 0), QItemSelectionModel::NoUpdate);
}

void TMainForm::RunLong(const std::function<void()> &Work, const TMPEGAudioList *Progress, int Total)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QAction *> disabled;
    // Only the actions enabled now are noted, so that those already disabled stay disabled at the
    // end.
    for (QAction *a : findChildren<QAction *>())
        if (a->isEnabled()) {
            a->setEnabled(false);
            disabled.append(a);
        }
    // A tool button, not an action, so the loop above does not reach it.
    BSort->setEnabled(false);
    m_ProgressList = Progress;
    m_ProgressTotal = Total;
    // A Total of 0 or less gives the range 0 to 0, which Qt shows as a busy bar without a
    // percentage.
    ProgressBar->setRange(0, std::max(Total, 0));
    ProgressBar->setValue(0);
    ProgressCount->show();
    ProgressBar->show();
    BCancel->show();
    UpdateProgress();

    // Runs on every way out. An exception other than EAbort leaves through here to Guarded, with
    // the controls restored before its message appears.
    auto restore = qScopeGuard([&] {
        m_Pump = nullptr;
        m_ProgressList = nullptr;
        ProgressCount->hide();
        ProgressBar->hide();
        BCancel->hide();
        for (QAction *a : disabled)
            a->setEnabled(true);
        BSort->setEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    TQtPump pump(BCancel, [this] { UpdateProgress(); });
    // From here on OperationRunning is true and CancelOperation has something to stop.
    m_Pump = &pump;
    try {
        Work();
    } catch (const EAbort &) {
    }
}

void TMainForm::RunLong(const std::function<void()> &Work, const std::size_t *Done, int Total)
{
    // Set before the other RunLong is called, as that one reads the progress at once. The counter
    // belongs to the caller and must last until Work ends.
    m_ProgressDone = Done;
    auto forget = qScopeGuard([this] { m_ProgressDone = nullptr; });
    // The cast picks the overload; a bare nullptr would fit both pointer types and not compile.
    RunLong(Work, static_cast<const TMPEGAudioList *>(nullptr), Total);
}

void TMainForm::UpdateProgress()
{
    // The list's count comes first, then the counter, else 0. With a total of 200 and 250 done,
    // the label says 250 while the bar stays at 200.
    const int n = m_ProgressList ? m_ProgressList->Count() : m_ProgressDone ? static_cast<int>(*m_ProgressDone) : 0;
    ProgressCount->setText(QCoreApplication::translate("TStatusWords", "%1 files").arg(n));
    if (m_ProgressTotal > 0)
        ProgressBar->setValue(std::min(n, m_ProgressTotal));
}

void TMainForm::CancelOperation()
{
    if (m_Pump)
        m_Pump->Cancel();
}

void TMainForm::dragEnterEvent(QDragEnterEvent *Event)
{
    // One local file among the URLs is enough to accept the drag; dropEvent leaves out the others.
    const QMimeData *mime = Event->mimeData();
    if (!m_Closed && mime && mime->hasUrls())
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile()) {
                Event->acceptProposedAction();
                return;
            }
    Event->ignore();
}

void TMainForm::dropEvent(QDropEvent *Event)
{
    std::vector<std::string> names;
    if (const QMimeData *mime = Event->mimeData())
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                names.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    Event->acceptProposedAction();
    // Guarded runs the handler before it returns, so taking names by reference is sound.
    Guarded([this, &names] { WMDropFiles(names); });
}

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // After the view has handled the release: a click on one of several selected rows
    // narrows the selection only then.
    if (Watched == ListView->viewport() && Event->type() == QEvent::MouseButtonRelease && !m_Closed)
        QTimer::singleShot(0, this, [this] { Guarded([this] { ListViewMouseUp(); }); });
    // A right click opens the pop-up on the press here, and the pop-up takes the release.
    if (Watched == ListView->viewport() && Event->type() == QEvent::ContextMenu && !m_Closed &&
        static_cast<QContextMenuEvent *>(Event)->reason() == QContextMenuEvent::Mouse)
        Guarded([this] { ListViewMouseUp(); });
    // Key presses go to the view itself, mouse events to its viewport, hence the two objects
    // compared. Only a key that ListKeyPress takes is stopped here; everything else goes on.
    if (Watched == ListView && Event->type() == QEvent::KeyPress && !m_Closed &&
        ListKeyPress(*static_cast<QKeyEvent *>(Event)))
        return true;
    return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::ListViewMouseUp()
{
    if (FirstSelectedRow() >= 0)
        AggiornaStatusBar();
}

void TMainForm::Exit2Click()
{
    // Goes through closeEvent, so unsaved changes are asked about and the window may stay open.
    close();
}

void TMainForm::BExitClick()
{
    close();
}

void TMainForm::helpClick()
{
    // One help window: a second Help brings it to the front.
    if (auto *open = findChild<THelpForm *>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // This window is passed as the parent, which is how findChild above finds the page next time.
    auto *page =
        new THelpForm(MenuCommands(*menuBar()), QFile::decodeName(QByteArray::fromStdString(RegistryFileName())), this);
    page->show();
}

void TMainForm::about1Click()
{
    TAboutBox box(this);
    box.exec();
}

void TMainForm::FindBtnClick()
{
    // With fewer than two entries no window opens.
    if (AudioList->Count() < 2)
        return;
    // One more window at each use; each deletes itself when closed.
    auto *find = new TFindForm(*this, this);
    find->show();
}
