#include "ui/Main.h"

#include <algorithm>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "model/MPEGAudio.h"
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
#include "ui/ListModel.h"
#include "ui/ListView.h"

// The icons live in the static library, whose resource initialiser no one else calls.
static void InitIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

QString Latin(const char *Text)
{
    return QString::fromUtf8(Text);
}

// The desktop theme's icon where it has one, ours otherwise.
QIcon ThemeIcon(const char *Name)
{
    const QString name = Latin(Name);
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg")));
}

}  // namespace

TMainForm::TMainForm(TDialogs *Dialogs, QWidget *Parent) : QMainWindow(Parent), m_Dialogs(Dialogs)
{
    InitIcons();
    if (!m_Dialogs) {
        m_OwnDialogs = std::make_unique<TQtDialogs>(this);
        m_Dialogs = m_OwnDialogs.get();
    }
    m_OwnSpreadsheet = std::make_unique<TQtSpreadsheet>();
    Spreadsheet = m_OwnSpreadsheet.get();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kelvane"));

    OpenDlg.Filter = tr("M3U files (*.M3U)|*.M3U;*.m3u|All files (*.*)|*.*").toStdString();
    OpenDlg.DefaultExt = "MP3";
    OpenDlg.MultiSelect = true;
    SaveDlg.Filter = tr("WinAmp PlayList (*.M3U)|*.M3U|Text file (*.TXT)|*.TXT|All files (*.*)|*.*").toStdString();
    SaveDlg.DefaultExt = "M3U";
    SaveDlg.OverwritePrompt = false;

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateListView();
    CreateStatusBar();
    CreatePlayTimer();
    FormCreate();
}

TMainForm::~TMainForm()
{
    m_Model->SetList(nullptr);
    SettingObj.reset();
    AudioList.reset();
}

void TMainForm::Bind(QAction *Action, void (TMainForm::*Handler)())
{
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
            if (AudioList->Count() != m_Model->rowCount())
                ListChanged();
            SetListCount();
        }
        m_Dialogs->Error(ShownErrorText(e));
    }
    if (m_CloseRequested && !OperationRunning()) {
        m_CloseRequested = false;
        close();
    }
}

void TMainForm::CreateActions()
{
    // One row per action. A category marks a command of the command table; the menu items
    // and tool buttons below them have none. A null handler is connected after the loop.
    struct TActionRow {
        QAction *TMainForm::*Action;
        const char *Name, *Category, *Caption, *Hint, *Icon;
        QKeySequence Shortcut;
        void (TMainForm::*Handler)();
    };
    const TActionRow rows[] = {
        {&TMainForm::MoveTop, "MoveTop", "Move", QT_TR_NOOP("Move First"), "", "go-top", {},
         &TMainForm::MoveTopExecute},
        {&TMainForm::MoveUp, "MoveUp", "Move", QT_TR_NOOP("Move Up"), "", "go-up", {}, &TMainForm::MoveUpExecute},
        {&TMainForm::MoveDown, "MoveDown", "Move", QT_TR_NOOP("Move Down"), "", "go-down", {},
         &TMainForm::MoveDownExecute},
        {&TMainForm::MoveBottom, "MoveBottom", "Move", QT_TR_NOOP("Move Last"), "", "go-bottom", {},
         &TMainForm::MoveBottomExecute},
        {&TMainForm::Delete, "Delete", "Items", QT_TR_NOOP("Delete"), QT_TR_NOOP("Delete Items"), "edit-delete",
         QKeySequence::Delete, &TMainForm::DeleteExecute},
        {&TMainForm::Duplicate, "Duplicate", "Items", QT_TR_NOOP("Duplicate"), QT_TR_NOOP("Duplicate Item"),
         "edit-copy", {}, &TMainForm::DuplicateExecute},
        {&TMainForm::EditTagA, "EditTagA", "Items", QT_TR_NOOP("Edit Tag"), QT_TR_NOOP("Edit Tag"),
         "document-properties", {}, &TMainForm::EditTagAExecute},
        {&TMainForm::MakeTape, "MakeTape", "Items", QT_TR_NOOP("Organize Tape in Excel"),
         QT_TR_NOOP("Organiza Tape in Excel"), "x-office-spreadsheet", {}, &TMainForm::MakeTapeExecute},
        {&TMainForm::AddFile, "AddFile", "Add", QT_TR_NOOP("File"), QT_TR_NOOP("Add file to list"), "list-add", {},
         &TMainForm::AddFileExecute},
        {&TMainForm::AddDir, "AddDir", "Add", QT_TR_NOOP("Directory"), QT_TR_NOOP("Add files from directory"),
         "folder-open", {}, &TMainForm::AddDirExecute},
        {&TMainForm::New, "New", "File", QT_TR_NOOP("New"), QT_TR_NOOP("New List"), "document-new", QKeySequence::New,
         &TMainForm::NewExecute},
        {&TMainForm::Open, "Open", "File", QT_TR_NOOP("Open"), QT_TR_NOOP("Open"), "document-open", QKeySequence::Open,
         &TMainForm::OpenExecute},
        {&TMainForm::Save, "Save", "File", QT_TR_NOOP("Save"), QT_TR_NOOP("Save list"), "document-save",
         QKeySequence::Save, &TMainForm::SaveExecute},
        {&TMainForm::ExportHTML, "ExportHTML", "File", QT_TR_NOOP("Export List to HTML Format"),
         QT_TR_NOOP("Export List to HTML Format"), "text-html", {}, &TMainForm::ExportHTMLExecute},
        {&TMainForm::Print, "Print", "File", QT_TR_NOOP("Print"), QT_TR_NOOP("Print List"), "document-print", {},
         &TMainForm::PrintExecute},
        // Select All, Delete All and Find run through the menu items below.
        {&TMainForm::SelectAll, "SelectAll", "Edit", QT_TR_NOOP("Select All"), "", nullptr, {}, nullptr},
        // The pop-up menu's item: it inverts the selection as the Edit menu's does.
        {&TMainForm::InvertSelection, "InvertSelection", "Edit", QT_TR_NOOP("Invert Selection"), "", nullptr, {},
         &TMainForm::InvertSelection2Click},
        {&TMainForm::DeleteAll, "DeleteAll", "Edit", QT_TR_NOOP("Delete All"), "", nullptr, {}, nullptr},
        {&TMainForm::Find, "Find", "Edit", QT_TR_NOOP("Find String"), "", nullptr, {}, nullptr},
        {&TMainForm::Refresh, "Refresh", "Items", QT_TR_NOOP("Refresh"), "", "view-refresh", QKeySequence(Qt::Key_F5),
         &TMainForm::RefreshExecute},
        {&TMainForm::SortArtist, "SortArtist", "Arrange", QT_TR_NOOP("Sort by Artist"), "", nullptr, {}, nullptr},
        {&TMainForm::SortTitle, "SortTitle", "Arrange", QT_TR_NOOP("Sort by Title"), "", nullptr, {}, nullptr},
        {&TMainForm::SortPatName, "SortPatName", "Arrange", QT_TR_NOOP("Sort by Path/FileName"), "", nullptr, {},
         nullptr},
        {&TMainForm::AdavSort, "AdavSort", "Arrange", QT_TR_NOOP("Adavanced Sort"), "", nullptr, {},
         &TMainForm::AdavSortExecute},
        {&TMainForm::Randomized, "Randomized", "Arrange", QT_TR_NOOP("Randomized"), "", nullptr, {},
         &TMainForm::RandomizedExecute},
        {&TMainForm::Launch, "Launch", "Winamp", QT_TR_NOOP("Launch"), "", "system-run", {}, &TMainForm::LaunchExecute},
        {&TMainForm::Play, "Play", "Winamp", QT_TR_NOOP("Play"), "", "media-playback-start", {},
         &TMainForm::PlayExecute},
        {&TMainForm::Pause, "Pause", "Winamp", QT_TR_NOOP("Pause"), "", "media-playback-pause", {},
         &TMainForm::PauseExecute},
        {&TMainForm::Stop, "Stop", "Winamp", QT_TR_NOOP("Stop"), "", "media-playback-stop", {},
         &TMainForm::StopExecute},
        {&TMainForm::ContPlay, "ContPlay", "Winamp", QT_TR_NOOP("ContPlay"), "", nullptr, {},
         &TMainForm::ContPlayExecute},
        {&TMainForm::RandPlay, "RandPlay", "Winamp", QT_TR_NOOP("RandPlay"), "", nullptr, {},
         &TMainForm::RandPlayExecute},
        {&TMainForm::Settings, "Settings", "Setup", QT_TR_NOOP("Settings"), "", nullptr, {},
         &TMainForm::SettingsExecute},

        {&TMainForm::Exit2, "Exit2", nullptr, QT_TR_NOOP("&Exit"), "", "application-exit",
         QKeySequence(Qt::CTRL | Qt::Key_Q), &TMainForm::Exit2Click},
        {&TMainForm::SelectAll1, "SelectAll1", nullptr, QT_TR_NOOP("Select &All"), "", nullptr, QKeySequence::SelectAll,
         &TMainForm::SelectAll1Click},
        {&TMainForm::InvertSelection2, "InvertSelection2", nullptr, QT_TR_NOOP("&Invert Selection"), "", nullptr, {},
         &TMainForm::InvertSelection2Click},
        {&TMainForm::DeleteAll1, "DeleteAll1", nullptr, QT_TR_NOOP("&Delete All"), "", nullptr, {},
         &TMainForm::DeleteAll1Click},
        {&TMainForm::FindString1, "FindString1", nullptr, QT_TR_NOOP("&Find String"), "", nullptr, QKeySequence::Find,
         &TMainForm::FindBtnClick},
        {&TMainForm::Options1, "Options1", nullptr, QT_TR_NOOP("Save Settings"), "", nullptr, {}, nullptr},
        {&TMainForm::Savenotvalid1, "Savenotvalid1", nullptr, QT_TR_NOOP("Save tag not valid in list"), "", nullptr, {},
         &TMainForm::Savenotvalid1Click},
        {&TMainForm::help, "help", nullptr, QT_TR_NOOP("Help"), "", nullptr, {}, &TMainForm::helpClick},
        {&TMainForm::about1, "about1", nullptr, QT_TR_NOOP("About"), "", nullptr, {}, &TMainForm::about1Click},
        {&TMainForm::FindBtn, "FindBtn", nullptr, QT_TR_NOOP("Find"), QT_TR_NOOP("find song or title"), "edit-find", {},
         &TMainForm::FindBtnClick},
        // The tool button of the tape command has a hint of its own; it triggers MakeTape.
        {&TMainForm::MakeTapeBtn, "MakeTapeBtn", nullptr, QT_TR_NOOP("Organize Tape in Excel"),
         QT_TR_NOOP("Organize Tape in Excel"), "x-office-spreadsheet", {}, nullptr},
        {&TMainForm::BExit, "BExit", nullptr, QT_TR_NOOP("Exit"), QT_TR_NOOP("Exit"), "application-exit", {},
         &TMainForm::BExitClick},
    };
    for (const TActionRow &r : rows) {
        auto *a = new QAction(tr(r.Caption), this);
        a->setObjectName(Latin(r.Name));
        if (r.Category)
            a->setProperty("category", Latin(r.Category));
        // The hint is a tool tip only: a status tip would cover the three panels while a menu
        // item is hovered.
        if (*r.Hint)
            a->setToolTip(tr(r.Hint));
        if (r.Icon)
            a->setIcon(ThemeIcon(r.Icon));
        if (!r.Shortcut.isEmpty())
            a->setShortcut(r.Shortcut);
        if (r.Handler)
            Bind(a, r.Handler);
        this->*r.Action = a;
    }

    ContPlay->setCheckable(true);
    RandPlay->setCheckable(true);
    Options1->setCheckable(true);
    Options1->setChecked(true);
    Savenotvalid1->setCheckable(true);
    for (QAction *sort : {SortArtist, SortTitle, SortPatName})
        connect(sort, &QAction::triggered, this, [this, sort] { Guarded([this, sort] { SortExecute(sort); }); });
    connect(MakeTapeBtn, &QAction::triggered, MakeTape, &QAction::trigger);
    connect(MakeTape, &QAction::enabledChanged, MakeTapeBtn, &QAction::setEnabled);
}

void TMainForm::CreateMenus()
{
    auto menu = [this](const char *Name, const char *Title) {
        QMenu *m = menuBar()->addMenu(tr(Title));
        m->setObjectName(Latin(Name));
        return m;
    };
    QMenu *file = menu("File1", QT_TR_NOOP("&File"));
    file->addActions({New, Open, Save});
    file->addSeparator();
    file->addActions({ExportHTML, Print});
    file->addSeparator();
    file->addAction(Exit2);

    QMenu *edit = menu("Edit1", QT_TR_NOOP("&Edit"));
    edit->addActions({SelectAll1, InvertSelection2, DeleteAll1});
    edit->addSeparator();
    edit->addAction(FindString1);

    QMenu *add = menu("Add1", QT_TR_NOOP("&Add"));
    add->addActions({AddFile, AddDir});

    QMenu *selected = menu("Selected1", QT_TR_NOOP("&Selected"));
    selected->addActions({EditTagA, Refresh});
    selected->addSeparator();
    selected->addActions({MoveTop, MoveUp, MoveDown, MoveBottom});
    selected->addSeparator();
    selected->addAction(Duplicate);
    selected->addSeparator();
    selected->addAction(Delete);
    selected->addSeparator();
    selected->addAction(MakeTape);

    QMenu *arrange = menu("ArrangeList1", QT_TR_NOOP("A&rrange List"));
    arrange->addActions({SortArtist, SortTitle, SortPatName, AdavSort, Randomized});

    QMenu *player = menu("Player1", QT_TR_NOOP("&Player"));
    player->addActions({Launch, Play, Pause, Stop});
    player->addSeparator();
    player->addActions({ContPlay, RandPlay});

    QMenu *setup = menu("Setup1", QT_TR_NOOP("Se&tup"));
    setup->addActions({Options1, Savenotvalid1});
    // The Settings command under the caption of its menu item.
    QAction *settings1 = setup->addAction(tr("Settings..."));
    settings1->setObjectName(QStringLiteral("Settings1"));
    connect(settings1, &QAction::triggered, Settings, &QAction::trigger);
    connect(Settings, &QAction::enabledChanged, settings1, &QAction::setEnabled);

    QMenu *helpMenu = menu("N1", QT_TR_NOOP("&?"));
    helpMenu->addAction(help);
    helpMenu->addSeparator();
    helpMenu->addAction(about1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({EditTagA, Refresh});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(InvertSelection);
    PopupMenu1->addSeparator();
    QMenu *move = PopupMenu1->addMenu(tr("&Move"));
    move->setObjectName(QStringLiteral("Move1"));
    move->addActions({MoveTop, MoveUp, MoveDown, MoveBottom});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Duplicate);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Delete);

    SortPopup = new QMenu(this);
    SortPopup->setObjectName(QStringLiteral("SortPopup"));
    SortPopup->addActions({SortArtist, SortTitle, SortPatName, AdavSort, Randomized});
}

void TMainForm::CreateToolBar()
{
    ToolBar1 = addToolBar(tr("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addActions({New, Open, Save});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ExportHTML, Print});
    ToolBar1->addSeparator();
    ToolBar1->addAction(FindBtn);
    ToolBar1->addSeparator();
    ToolBar1->addActions({AddFile, AddDir});
    ToolBar1->addSeparator();
    ToolBar1->addActions({EditTagA, Duplicate, Delete, MakeTapeBtn});
    ToolBar1->addSeparator();
    ToolBar1->addAction(Refresh);
    ToolBar1->addSeparator();
    ToolBar1->addActions({Launch, Play, Pause, Stop});
    ToolBar1->addSeparator();
    BSort = new QToolButton(ToolBar1);
    BSort->setObjectName(QStringLiteral("BSort"));
    BSort->setText(tr("Sort"));
    BSort->setToolTip(tr("Sort"));
    BSort->setIcon(ThemeIcon("view-sort-ascending"));
    BSort->setMenu(SortPopup);
    // A click on the button itself opens the menu too.
    BSort->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(BSort);
    ToolBar1->addSeparator();
    ToolBar1->addAction(BExit);
}

void TMainForm::CreateListView()
{
    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    m_Model = new TListModel(this);
    ListView->setModel(m_Model);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(false);
    ListView->setWordWrap(false);
    ListView->setTextElideMode(Qt::ElideRight);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows of one height: the view never measures a row's contents.
    QHeaderView *rows = ListView->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(ListView->fontMetrics().height() + 4);
    QHeaderView *columns = ListView->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // The path column takes the rest of the width, to the window's edge.
    columns->setStretchLastSection(true);
    columns->setHighlightSections(false);
    // The captions never show the selection, yet a header that watches it asks of every
    // row whether its column is whole, at each paint: one of its own that stays empty.
    columns->setSelectionModel(new QItemSelectionModel(m_Model, columns));
    for (int c = 0; c + 1 < ListColumnCount; ++c)
        columns->resizeSection(c, TListModel::ColumnWidth(c));
    // Selected rows keep their highlight while another control has the focus.
    QPalette pal = ListView->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    ListView->setPalette(pal);
    setCentralWidget(ListView);

    // Every change of the rows or the selection, from a command or the keyboard alike.
    connect(m_Model, &QAbstractItemModel::modelReset, this, &TMainForm::ScheduleStatusBar);
    connect(m_Model, &QAbstractItemModel::dataChanged, this, &TMainForm::ScheduleStatusBar);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::ScheduleStatusBar);
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { PopupMenu1->popup(ListView->viewport()->mapToGlobal(Pos)); });
    connect(ListView, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded([this] { ListViewDblClick(); }); });
    ListView->viewport()->installEventFilter(this);
}

void TMainForm::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto panel = [bar](const char *Name, int Width) {
        auto *l = new QLabel(bar);
        l->setObjectName(Latin(Name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        if (Width > 0)
            l->setFixedWidth(Width);
        bar->addWidget(l, Width > 0 ? 0 : 1);
        return l;
    };
    StatusPanel1 = panel("StatusPanel1", 70);
    StatusPanel2 = panel("StatusPanel2", 80);
    StatusPanel3 = panel("StatusPanel3", 0);

    ProgressCount = new QLabel(bar);
    ProgressCount->setObjectName(QStringLiteral("ProgressCount"));
    ProgressBar = new QProgressBar(bar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setMaximumWidth(160);
    BCancel = new QPushButton(tr("Cancel"), bar);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(BCancel, &QPushButton::clicked, this, &TMainForm::CancelOperation);
    bar->addPermanentWidget(ProgressCount);
    bar->addPermanentWidget(ProgressBar);
    bar->addPermanentWidget(BCancel);
    ProgressCount->hide();
    ProgressBar->hide();
    BCancel->hide();
}

void TMainForm::FormCreate()
{
    AudioList = std::make_unique<TMPEGAudioList>();
    SettingObj = std::make_unique<TSettingObj>();
    m_Model->SetList(AudioList.get());

    // Until a folder is stored the dialogs start at home, where the user's files are.
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    SettingObj->SetMP3Path(home);
    SettingObj->SetM3UPath(home);
    std::error_code ec;
    SettingObj->SetTmpPath(std::filesystem::temp_directory_path(ec).string());
    SettingObj->SetSavNotVal(true);

    // A stored value of the wrong type ends the reading; the defaults stay for the rest.
    try {
        SettingObj->Load();
    } catch (const Exception &e) {
        m_Dialogs->Error(ShownErrorText(e));
    }
    // At first start the window is wide enough for the whole tool bar.
    TWindowPos pos{400, 100, 100, static_cast<std::int16_t>(std::max(440, ToolBar1->sizeHint().width() + 8))};
    try {
        if (SettingObj->HasWindowPos("Main"))
            pos = SettingObj->ReadWindowPos("Main");
    } catch (const Exception &e) {
        m_Dialogs->Error(ShownErrorText(e));
    }
    std::string broken;
    for (const TErrorText &message : TakeRegistryFileErrorTexts())
        broken += (broken.empty() ? "" : "\n") + ShownErrorText(message);
    if (!broken.empty())
        m_Dialogs->Error(broken);
    resize(pos.Width, pos.Height);
    move(pos.Left, pos.Top);

    Savenotvalid1->setChecked(SettingObj->SavNotVal());
    setAcceptDrops(true);
    AggiornaStatusBar();
}

void TMainForm::FormClose()
{
    auto release = qScopeGuard([this] {
        m_Closed = true;
        m_Model->SetList(nullptr);
        SettingObj.reset();
        AudioList.reset();
    });
    if (Options1->isChecked() && SettingObj) {
        SettingObj->WriteWindowPos("Main", MakeWindowPos(height(), x(), y(), width()));
        SettingObj->Save();
    }
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    if (OperationRunning()) {
        // Carried out when the operation ends.
        m_CloseRequested = true;
        Event->ignore();
        return;
    }
    if (!m_Closed) {
        try {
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
            FormClose();
        } catch (const std::exception &e) {
            m_Dialogs->Error(ShownErrorText(e));
        }
    }
    Event->accept();
}

std::string TMainForm::ListViewData(int Row, int Column) const
{
    return ::ListViewData(*AudioList, Row, Column);
}

void TMainForm::AggiornaStatusBar()
{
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
    QString title = QStringLiteral("Kelvane");
    if (!m_PlaylistName.empty())
        title = QFile::decodeName(QByteArray::fromStdString(ExtractFileName(m_PlaylistName))) +
                QStringLiteral(" - ") + title;
    setWindowTitle((m_Modified ? QStringLiteral("*") : QString()) + title);
}

bool TMainForm::ListMayGo()
{
    if (!m_Modified || !AudioList || AudioList->Count() == 0)
        return true;
    switch (m_Dialogs->ConfirmYesNoCancel(tr("Save changes to the list?").toStdString())) {
    case TYesNoCancel::Yes: return SaveAs();
    case TYesNoCancel::No: return true;
    case TYesNoCancel::Cancel: break;
    }
    return false;
}

void TMainForm::ForgetSelection()
{
    ListView->selectionModel()->clear();
}

void TMainForm::ScheduleStatusBar()
{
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
    for (std::size_t i = 0; i < rows.size();) {
        const int start = rows[i];
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
            ++j;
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
    for (QAction *a : findChildren<QAction *>())
        if (a->isEnabled()) {
            a->setEnabled(false);
            disabled.append(a);
        }
    BSort->setEnabled(false);
    m_ProgressList = Progress;
    m_ProgressTotal = Total;
    ProgressBar->setRange(0, std::max(Total, 0));
    ProgressBar->setValue(0);
    ProgressCount->show();
    ProgressBar->show();
    BCancel->show();
    UpdateProgress();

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
    m_Pump = &pump;
    try {
        Work();
    } catch (const EAbort &) {
    }
}

void TMainForm::UpdateProgress()
{
    const int n = m_ProgressList ? m_ProgressList->Count() : 0;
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
    return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::ListViewMouseUp()
{
    if (FirstSelectedRow() >= 0)
        AggiornaStatusBar();
}

void TMainForm::Exit2Click()
{
    close();
}

void TMainForm::BExitClick()
{
    close();
}

void TMainForm::helpClick()
{
    m_Dialogs->Information(tr("There is no help to use this very simple program.").toStdString());
}

void TMainForm::about1Click()
{
    TAboutBox box(this);
    box.exec();
}

void TMainForm::FindBtnClick()
{
    if (AudioList->Count() < 2)
        return;
    // One more window at each use; each deletes itself when closed.
    auto *find = new TFindForm(*this, this);
    find->show();
}
