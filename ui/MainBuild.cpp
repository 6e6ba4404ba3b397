// The building of the main window: its actions, menus, tool bar, list view and status bar.
#include "ui/Main.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "ui/ListModel.h"
#include "settings/SettingObj.h"
#include "ui/ListColumns.h"
#include "ui/ListView.h"

namespace {

// Builds the contents of the main window: the actions from one table, then the menus, tool bar,
// list view and status bar around them. CreateActions has to run before CreateMenus and
// CreateToolBar, which add the action pointers it stores in the form, and CreateMenus before
// CreateToolBar, whose Sort button takes SortPopup. One action often stands in several places, so
// its enabled or checked state shows in all of them at once. Changes of the rows or the selection
// lead to ScheduleStatusBar, while keys and clicks in the list lead to the form's handlers under
// Guarded.
QString Latin(const char *Text)
{
    return QString::fromUtf8(Text);
}

// The desktop theme's icon where it has one, ours otherwise.
QIcon ThemeIcon(const char *Name)
{
    // The same name serves both sources: "edit-find" is asked of the theme first and falls back to
    // ":/icons/edit-find.svg" in the resources.
    const QString name = Latin(Name);
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg")));
}

// The desktop's standard keys are known only once the application runs: a shortcut is
// kept as its name here and made a key sequence when the action is built.
struct TShortcut {
    // The constructors are implicit, so that a table row can write a standard key, a combination,
    // a plain key or {} in the same place. They are constexpr because the whole table is.
    constexpr TShortcut() = default;
    constexpr TShortcut(QKeySequence::StandardKey Key) : Standard(Key) {}
    constexpr TShortcut(QKeyCombination Key) : Own(Key), HasOwn(true) {}
    // A plain key such as Qt::Key_F5 needs this constructor: going through QKeyCombination would
    // take two user-defined conversions, which the language does not do implicitly.
    constexpr TShortcut(Qt::Key Key) : Own(Key), HasOwn(true) {}
    QKeySequence Sequence() const
    {
        // A standard key comes first and is resolved for the running platform. With neither a
        // standard nor an own key the sequence is empty, which CreateActions takes as no shortcut.
        if (Standard != QKeySequence::UnknownKey)
            return QKeySequence(Standard);
        return HasOwn ? QKeySequence(Own) : QKeySequence();
    }
    QKeySequence::StandardKey Standard = QKeySequence::UnknownKey;
    QKeyCombination Own;
    // A default QKeyCombination still holds a key value, Qt::Key_unknown, so this flag tells
    // whether a key was really given.
    bool HasOwn = false;
};

// One row per action. A category marks a command of the command table; the menu items
// and tool buttons below them have none. A null handler is connected after the loop.
struct TActionRow {
    // A pointer to the form's member, through which the loop in CreateActions stores the action it
    // has built. A new action needs a member of TMainForm as well as a row.
    QAction *TMainForm::*Action;
    // Category and Icon may be null, but Hint has to be "" when there is none, because the loop
    // reads its first character. Caption and Hint are only marked for translation here and are
    // translated when the action is built.
    const char *Name, *Category, *Caption, *Hint, *Icon;
    TShortcut Shortcut;
    // Takes a handler without parameters. SortExecute wants to know its sender, so the three sort
    // rows leave this null and are connected by hand.
    void (TMainForm::*Handler)();
};
// clang-format off
constexpr TActionRow ActionRows[] = {
    {&TMainForm::MoveTop, "MoveTop", "Move", QT_TRANSLATE_NOOP("TMainForm", "Move First"), "", "go-top",
     Qt::ALT | Qt::Key_Home, &TMainForm::MoveTopExecute},
    {&TMainForm::MoveUp, "MoveUp", "Move", QT_TRANSLATE_NOOP("TMainForm", "Move Up"), "", "go-up", Qt::ALT | Qt::Key_Up,
     &TMainForm::MoveUpExecute},
    {&TMainForm::MoveDown, "MoveDown", "Move", QT_TRANSLATE_NOOP("TMainForm", "Move Down"), "", "go-down",
     Qt::ALT | Qt::Key_Down, &TMainForm::MoveDownExecute},
    {&TMainForm::MoveBottom, "MoveBottom", "Move", QT_TRANSLATE_NOOP("TMainForm", "Move Last"), "", "go-bottom",
     Qt::ALT | Qt::Key_End, &TMainForm::MoveBottomExecute},
    {&TMainForm::Delete, "Delete", "Items", QT_TRANSLATE_NOOP("TMainForm", "Delete"),
     QT_TRANSLATE_NOOP("TMainForm", "Delete Items"), "edit-delete", QKeySequence::Delete, &TMainForm::DeleteExecute},
    {&TMainForm::Duplicate, "Duplicate", "Items", QT_TRANSLATE_NOOP("TMainForm", "Duplicate"),
     QT_TRANSLATE_NOOP("TMainForm", "Duplicate Item"), "edit-copy", Qt::CTRL | Qt::Key_D,
     &TMainForm::DuplicateExecute},
    {&TMainForm::EditTagA, "EditTagA", "Items", QT_TRANSLATE_NOOP("TMainForm", "Edit Tag"),
     QT_TRANSLATE_NOOP("TMainForm", "Edit Tag"), "document-properties", Qt::ALT | Qt::Key_Return,
     &TMainForm::EditTagAExecute},
    {&TMainForm::MakeTape, "MakeTape", "Items", QT_TRANSLATE_NOOP("TMainForm", "Organize Tape in Excel"),
     QT_TRANSLATE_NOOP("TMainForm", "Organiza Tape in Excel"), "x-office-spreadsheet", {}, &TMainForm::MakeTapeExecute},
    {&TMainForm::AddFile, "AddFile", "Add", QT_TRANSLATE_NOOP("TMainForm", "File"),
     QT_TRANSLATE_NOOP("TMainForm", "Add file to list"), "list-add", Qt::Key_Insert, &TMainForm::AddFileExecute},
    {&TMainForm::AddDir, "AddDir", "Add", QT_TRANSLATE_NOOP("TMainForm", "Directory"),
     QT_TRANSLATE_NOOP("TMainForm", "Add files from directory"), "folder-open", Qt::CTRL | Qt::Key_Insert,
     &TMainForm::AddDirExecute},
    {&TMainForm::New, "New", "File", QT_TRANSLATE_NOOP("TMainForm", "New"), QT_TRANSLATE_NOOP("TMainForm", "New List"),
     "document-new", QKeySequence::New, &TMainForm::NewExecute},
    {&TMainForm::Open, "Open", "File", QT_TRANSLATE_NOOP("TMainForm", "Open"), QT_TRANSLATE_NOOP("TMainForm", "Open"),
     "document-open", QKeySequence::Open, &TMainForm::OpenExecute},
    {&TMainForm::Save, "Save", "File", QT_TRANSLATE_NOOP("TMainForm", "Save"),
     QT_TRANSLATE_NOOP("TMainForm", "Save list"), "document-save", QKeySequence::Save, &TMainForm::SaveExecute},
    {&TMainForm::SaveAs, "SaveAs", "File", QT_TRANSLATE_NOOP("TMainForm", "Save As…"), "", nullptr,
     Qt::CTRL | Qt::SHIFT | Qt::Key_S, &TMainForm::SaveAsExecute},
    {&TMainForm::ExportHTML, "ExportHTML", "File", QT_TRANSLATE_NOOP("TMainForm", "Export List to HTML Format"),
     QT_TRANSLATE_NOOP("TMainForm", "Export List to HTML Format"), "text-html", Qt::CTRL | Qt::Key_E,
     &TMainForm::ExportHTMLExecute},
    {&TMainForm::Print, "Print", "File", QT_TRANSLATE_NOOP("TMainForm", "Print"),
     QT_TRANSLATE_NOOP("TMainForm", "Print List"), "document-print", QKeySequence::Print, &TMainForm::PrintExecute},
    // Select All, Delete All and Find run through the menu items below.
    {&TMainForm::SelectAll, "SelectAll", "Edit", QT_TRANSLATE_NOOP("TMainForm", "Select All"), "", nullptr, {},
     nullptr},
    // The pop-up menu's item: it inverts the selection as the Edit menu's does.
    {&TMainForm::InvertSelection, "InvertSelection", "Edit", QT_TRANSLATE_NOOP("TMainForm", "Invert Selection"), "",
     nullptr, {}, &TMainForm::InvertSelection2Click},
    {&TMainForm::DeleteAll, "DeleteAll", "Edit", QT_TRANSLATE_NOOP("TMainForm", "Delete All"), "", nullptr, {},
     nullptr},
    {&TMainForm::Find, "Find", "Edit", QT_TRANSLATE_NOOP("TMainForm", "Find String"), "", nullptr, {}, nullptr},
    {&TMainForm::Refresh, "Refresh", "Items", QT_TRANSLATE_NOOP("TMainForm", "Refresh"), "", "view-refresh", Qt::Key_F5,
     &TMainForm::RefreshExecute},
    {&TMainForm::FindMoved, "FindMoved", "Items", QT_TRANSLATE_NOOP("TMainForm", "Find Moved Files…"),
     QT_TRANSLATE_NOOP("TMainForm", "Look for the files of missing entries in a folder tree"), nullptr, {},
     &TMainForm::FindMovedExecute},
    {&TMainForm::SortArtist, "SortArtist", "Arrange", QT_TRANSLATE_NOOP("TMainForm", "Sort by Artist"), "", nullptr, {},
     nullptr},
    {&TMainForm::SortTitle, "SortTitle", "Arrange", QT_TRANSLATE_NOOP("TMainForm", "Sort by Title"), "", nullptr, {},
     nullptr},
    {&TMainForm::SortPatName, "SortPatName", "Arrange", QT_TRANSLATE_NOOP("TMainForm", "Sort by Path/FileName"), "",
     nullptr, {}, nullptr},
    {&TMainForm::AdavSort, "AdavSort", "Arrange", QT_TRANSLATE_NOOP("TMainForm", "Adavanced Sort"), "", nullptr, {},
     &TMainForm::AdavSortExecute},
    {&TMainForm::Randomized, "Randomized", "Arrange", QT_TRANSLATE_NOOP("TMainForm", "Randomized"), "", nullptr, {},
     &TMainForm::RandomizedExecute},
    {&TMainForm::Launch, "Launch", "Winamp", QT_TRANSLATE_NOOP("TMainForm", "Launch"), "", "system-run", {},
     &TMainForm::LaunchExecute},
    {&TMainForm::Play, "Play", "Winamp", QT_TRANSLATE_NOOP("TMainForm", "Play"), "", "media-playback-start",
     Qt::CTRL | Qt::Key_Return, &TMainForm::PlayExecute},
    {&TMainForm::Pause, "Pause", "Winamp", QT_TRANSLATE_NOOP("TMainForm", "Pause"), "", "media-playback-pause", {},
     &TMainForm::PauseExecute},
    {&TMainForm::Stop, "Stop", "Winamp", QT_TRANSLATE_NOOP("TMainForm", "Stop"), "", "media-playback-stop",
     Qt::CTRL | Qt::Key_Period, &TMainForm::StopExecute},
    {&TMainForm::ContPlay, "ContPlay", "Winamp", QT_TRANSLATE_NOOP("TMainForm", "ContPlay"), "", nullptr, {},
     &TMainForm::ContPlayExecute},
    {&TMainForm::RandPlay, "RandPlay", "Winamp", QT_TRANSLATE_NOOP("TMainForm", "RandPlay"), "", nullptr, {},
     &TMainForm::RandPlayExecute},
    {&TMainForm::Settings, "Settings", "Setup", QT_TRANSLATE_NOOP("TMainForm", "Settings"), "", nullptr,
     Qt::CTRL | Qt::Key_Comma, &TMainForm::SettingsExecute},
    {&TMainForm::RenameFiles, "RenameFiles", "Items", QT_TRANSLATE_NOOP("TMainForm", "Rename Files…"),
     QT_TRANSLATE_NOOP("TMainForm", "Rename the selected files from their tags"), nullptr, Qt::Key_F2,
     &TMainForm::RenameFilesExecute},
    {&TMainForm::TagsFromNames, "TagsFromNames", "Items", QT_TRANSLATE_NOOP("TMainForm", "Tags from File Names…"),
     QT_TRANSLATE_NOOP("TMainForm", "Fill the tags of the selected files from their names"), nullptr, {},
     &TMainForm::TagsFromNamesExecute},
    {&TMainForm::NumberTracks, "NumberTracks", "Items", QT_TRANSLATE_NOOP("TMainForm", "Number Tracks…"),
     QT_TRANSLATE_NOOP("TMainForm", "Number the selected files in list order"), nullptr, {},
     &TMainForm::NumberTracksExecute},
    {&TMainForm::Undo, "Undo", "Edit", QT_TRANSLATE_NOOP("TMainForm", "Undo"),
     QT_TRANSLATE_NOOP("TMainForm", "Undo the last edit of the list, rename or tag write"), "edit-undo",
     QKeySequence::Undo, &TMainForm::UndoExecute},
    {&TMainForm::Redo, "Redo", "Edit", QT_TRANSLATE_NOOP("TMainForm", "Redo"),
     QT_TRANSLATE_NOOP("TMainForm", "Do again what Undo took back: a list edit, rename or tag write"), "edit-redo",
     Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &TMainForm::RedoExecute},

    {&TMainForm::Exit2, "Exit2", nullptr, QT_TRANSLATE_NOOP("TMainForm", "&Exit"), "", "application-exit",
     Qt::CTRL | Qt::Key_Q, &TMainForm::Exit2Click},
    {&TMainForm::SelectAll1, "SelectAll1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Select &All"), "", nullptr,
     QKeySequence::SelectAll, &TMainForm::SelectAll1Click},
    {&TMainForm::InvertSelection2, "InvertSelection2", nullptr, QT_TRANSLATE_NOOP("TMainForm", "&Invert Selection"), "",
     nullptr, {}, &TMainForm::InvertSelection2Click},
    {&TMainForm::DeleteAll1, "DeleteAll1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "&Delete All"), "", nullptr, {},
     &TMainForm::DeleteAll1Click},
    {&TMainForm::FindString1, "FindString1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "&Find String"), "", nullptr,
     QKeySequence::Find, &TMainForm::FindBtnClick},
    {&TMainForm::Options1, "Options1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Save Settings"), "", nullptr, {},
     nullptr},
    {&TMainForm::Savenotvalid1, "Savenotvalid1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Save tag not valid in list"),
     "", nullptr, {}, &TMainForm::Savenotvalid1Click},
    {&TMainForm::PlainM3U1, "PlainM3U1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Plain M3U List (no #EXTM3U)"), "",
     nullptr, {}, &TMainForm::PlainM3U1Click},
    {&TMainForm::PathsRelative1, "PathsRelative1", nullptr,
     QT_TRANSLATE_NOOP("TMainForm", "Paths Relative to the Playlist"), "", nullptr, {}, &TMainForm::PathsClick},
    {&TMainForm::PathsFull1, "PathsFull1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Full Paths"), "", nullptr, {},
     &TMainForm::PathsClick},
    {&TMainForm::PathsBelow1, "PathsBelow1", nullptr,
     QT_TRANSLATE_NOOP("TMainForm", "Relative Only Below the Playlist's Folder"), "", nullptr, {},
     &TMainForm::PathsClick},
    {&TMainForm::help, "help", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Help"), "", nullptr, QKeySequence::HelpContents,
     &TMainForm::helpClick},
    {&TMainForm::about1, "about1", nullptr, QT_TRANSLATE_NOOP("TMainForm", "About"), "", nullptr, {},
     &TMainForm::about1Click},
    {&TMainForm::FindBtn, "FindBtn", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Find"),
     QT_TRANSLATE_NOOP("TMainForm", "find song or title"), "edit-find", {}, &TMainForm::FindBtnClick},
    // The tool button of the tape command has a hint of its own; it triggers MakeTape.
    {&TMainForm::MakeTapeBtn, "MakeTapeBtn", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Organize Tape in Excel"),
     QT_TRANSLATE_NOOP("TMainForm", "Organize Tape in Excel"), "x-office-spreadsheet", {}, nullptr},
    {&TMainForm::BExit, "BExit", nullptr, QT_TRANSLATE_NOOP("TMainForm", "Exit"),
     QT_TRANSLATE_NOOP("TMainForm", "Exit"), "application-exit", {}, &TMainForm::BExitClick},
};
// clang-format on

}  // namespace

// Turns each table row into an action, then adds what a row cannot express: check marks, the
// exclusive group, and connections that need an argument or a second action. The actions are
// children of the form, so Qt deletes them with it and the menus and tool bar only refer to them.
void TMainForm::CreateActions()
{
    for (const TActionRow &r : ActionRows) {
        // The caption is translated at this moment, so a translator has to be installed before the
        // form builds its actions.
        auto *a = new QAction(tr(r.Caption), this);
        a->setObjectName(Latin(r.Name));
        // Without a category the property is not set at all, so reading it gives an invalid
        // QVariant rather than an empty text.
        if (r.Category)
            a->setProperty("category", Latin(r.Category));
        // The hint is a tool tip only: a status tip would cover the three panels while a menu
        // item is hovered.
        if (*r.Hint)
            a->setToolTip(tr(r.Hint));
        if (r.Icon)
            a->setIcon(ThemeIcon(r.Icon));
        // Also empty for a standard key that the platform does not bind; the action then goes
        // without a shortcut.
        const QKeySequence shortcut = r.Shortcut.Sequence();
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        if (r.Handler)
            Bind(a, r.Handler);
        // The member is valid only from here on, so links between two actions have to wait until
        // the loop is over.
        this->*r.Action = a;
    }

    Redo->setEnabled(false);  // until Undo has taken something back
    ContPlay->setCheckable(true);
    RandPlay->setCheckable(true);
    Options1->setCheckable(true);
    Options1->setChecked(true);
    Savenotvalid1->setCheckable(true);
    PlainM3U1->setCheckable(true);
    // A QActionGroup is exclusive by default: checking one of the three path choices unchecks the
    // other two. None is checked here, so the group has no choice until something sets one.
    auto *paths = new QActionGroup(this);
    for (QAction *a : {PathsRelative1, PathsFull1, PathsBelow1}) {
        a->setCheckable(true);
        paths->addAction(a);
    }
    // SortExecute finds the format by comparing this pointer with the form's members. The lambda
    // captures it by value, as the loop variable is gone when the signal comes.
    for (QAction *sort : {SortArtist, SortTitle, SortPatName})
        connect(sort, &QAction::triggered, this, [this, sort] { Guarded([this, sort] { SortExecute(sort); }); });
    // trigger() does nothing on a disabled action, so the button cannot start the command while
    // MakeTape is off.
    connect(MakeTapeBtn, &QAction::triggered, MakeTape, &QAction::trigger);
    // The state goes one way, from MakeTape to its button, and only when it changes. Both start
    // enabled, so they agree from the beginning; code that switches the command off has to do it
    // on MakeTape.
    connect(MakeTape, &QAction::enabledChanged, MakeTapeBtn, &QAction::setEnabled);
}

// Only arranges actions that exist already. Adding an action to a menu does not hand over its
// ownership, so the same pointer may go into the menu bar, the pop-up menu and the sort menu.
void TMainForm::CreateMenus()
{
    // The titles are marked with QT_TR_NOOP where they are written, because the translation tools
    // cannot collect a text that reaches tr() through a variable.
    auto menu = [this](const char *Name, const char *Title) {
        QMenu *m = menuBar()->addMenu(tr(Title));
        m->setObjectName(Latin(Name));
        return m;
    };
    QMenu *file = menu("File1", QT_TR_NOOP("&File"));
    file->addActions({New, Open, Save, SaveAs});
    file->addSeparator();
    file->addActions({ExportHTML, Print});
    file->addSeparator();
    file->addAction(Exit2);

    QMenu *edit = menu("Edit1", QT_TR_NOOP("&Edit"));
    edit->addActions({Undo, Redo});
    // Redo's tool tip says why it is off.
    edit->setToolTipsVisible(true);
    // aboutToShow comes before the menu is painted, so the captions are updated each time it
    // opens.
    connect(edit, &QMenu::aboutToShow, this, [this] { Guarded([this] { UpdateUndoCaptions(); }); });
    edit->addSeparator();
    // These are the menu's own items, not SelectAll and DeleteAll with a category from the same
    // table. InvertSelection2 shares its handler with InvertSelection, which the pop-up menu uses.
    edit->addActions({SelectAll1, InvertSelection2, DeleteAll1});
    edit->addSeparator();
    edit->addAction(FindString1);

    QMenu *add = menu("Add1", QT_TR_NOOP("&Add"));
    add->addActions({AddFile, AddDir});

    QMenu *selected = menu("Selected1", QT_TR_NOOP("&Selected"));
    selected->addActions({EditTagA, Refresh, FindMoved});
    selected->addSeparator();
    selected->addActions({MoveTop, MoveUp, MoveDown, MoveBottom});
    selected->addSeparator();
    selected->addAction(Duplicate);
    selected->addSeparator();
    selected->addAction(Delete);
    selected->addSeparator();
    selected->addAction(MakeTape);
    selected->addSeparator();
    selected->addActions({RenameFiles, TagsFromNames, NumberTracks});

    QMenu *arrange = menu("ArrangeList1", QT_TR_NOOP("A&rrange List"));
    arrange->addActions({SortArtist, SortTitle, SortPatName, AdavSort, Randomized});

    QMenu *player = menu("Player1", QT_TR_NOOP("&Player"));
    player->addActions({Launch, Play, Pause, Stop});
    player->addSeparator();
    player->addActions({ContPlay, RandPlay});

    QMenu *setup = menu("Setup1", QT_TR_NOOP("Se&tup"));
    setup->addActions({Options1, Savenotvalid1});
    QMenu *playlists = setup->addMenu(tr("Playlist &Files"));
    playlists->setObjectName(QStringLiteral("PlaylistFiles1"));
    playlists->addAction(PlainM3U1);
    playlists->addSeparator();
    playlists->addActions({PathsRelative1, PathsFull1, PathsBelow1});
    // The Settings command under the caption of its menu item.
    QAction *settings1 = setup->addAction(tr("Settings..."));
    settings1->setObjectName(QStringLiteral("Settings1"));
    // A second action with a caption of its own, which only passes its trigger on. The next
    // connection carries later changes of the enabled state over, so the item turns grey together
    // with the command.
    connect(settings1, &QAction::triggered, Settings, &QAction::trigger);
    connect(Settings, &QAction::enabledChanged, settings1, &QAction::setEnabled);

    QMenu *helpMenu = menu("N1", QT_TR_NOOP("&?"));
    helpMenu->addAction(help);
    helpMenu->addSeparator();
    helpMenu->addAction(about1);

    // Opened from two places: the context menu request of the list and Shift+F10 in ListKeyPress.
    // Both read the member when they fire, so the menu has to exist before the user can reach the
    // list.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({EditTagA, Refresh});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(InvertSelection);
    PopupMenu1->addSeparator();
    // The submenu holds the same four actions as the Selected menu, so their shortcuts and enabled
    // states need no care here.
    QMenu *move = PopupMenu1->addMenu(tr("&Move"));
    move->setObjectName(QStringLiteral("Move1"));
    move->addActions({MoveTop, MoveUp, MoveDown, MoveBottom});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Duplicate);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Delete);

    // The form is the parent because QToolButton::setMenu does not take ownership. The menu offers
    // the same commands as Arrange List in the menu bar.
    SortPopup = new QMenu(this);
    SortPopup->setObjectName(QStringLiteral("SortPopup"));
    SortPopup->addActions({SortArtist, SortTitle, SortPatName, AdavSort, Randomized});
}

void TMainForm::CreateToolBar()
{
    ToolBar1 = addToolBar(tr("ToolBar1"));
    // QMainWindow tells its tool bars apart by object name when it saves or restores their state,
    // so the name has to stay unique and unchanged.
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addActions({New, Open, Save});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ExportHTML, Print});
    ToolBar1->addSeparator();
    // FindBtn and the Edit menu's FindString1 are two actions with one handler; the button has its
    // own icon and hint, the menu item has the shortcut.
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
    // A widget rather than an action, as it has no command of its own: it only opens SortPopup,
    // which CreateMenus has built by now.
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

// Builds the view in an order that matters: first the model, then the header settings that need
// its columns, then the connections. The rows themselves come later, when the model is given a
// list.
void TMainForm::CreateListView()
{
    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    m_Model = new TListModel(this);
    // Has to come before the column widths and the connections below. The header has no sections
    // without a model, and setModel gives the view a new selection model, so a connection made to
    // an earlier one would never fire for this list.
    ListView->setModel(m_Model);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With no editor in the cells, a double click is free for ListViewDblClick.
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(false);
    ListView->setWordWrap(false);
    ListView->setTextElideMode(Qt::ElideRight);
    // Without this policy the view does not emit customContextMenuRequested, which opens the
    // pop-up menu below.
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows of one height: the view never measures a row's contents.
    QHeaderView *rows = ListView->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the view's font: a font 17 pixels high gives rows of 21.
    rows->setDefaultSectionSize(ListView->fontMetrics().height() + 4);
    QHeaderView *columns = ListView->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // The path column takes the rest of the width, to the window's edge.
    columns->setStretchLastSection(true);
    columns->setHighlightSections(false);
    // The captions never show the selection, yet a header that watches it asks of every
    // row whether its column is whole, at each paint: one of its own that stays empty.
    columns->setSelectionModel(new QItemSelectionModel(m_Model, columns));
    // Stops before colFileName, the column that stretches and so gets its width from the window.
    // ApplyColumnWidths and KeepColumnWidths leave out the last section in the same way: of six
    // columns they handle 0 to 4.
    for (int c = 0; c < colFileName; ++c)
        columns->resizeSection(c, TListModel::ColumnWidth(c));
    // The column menu reports the chosen columns and the cover height together, and both go into
    // the settings at once.
    AddListColumnMenu(*ListView, *m_Model, [this](const std::string &Names, int CoverHeight) {
        // The settings object may be absent when the callback runs; the choice is then not stored.
        if (SettingObj) {
            SettingObj->ListColumns = Names;
            SettingObj->CoverRowHeight = CoverHeight;
        }
    });
    // Selected rows keep their highlight while another control has the focus.
    QPalette pal = ListView->palette();
    // Both colours are copied from the active group. With the highlight alone, the text would keep
    // its inactive colour on the active background and could become hard to read.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    ListView->setPalette(pal);
    setCentralWidget(ListView);

    // Every change of the rows or the selection, from a command or the keyboard alike.
    connect(m_Model, &QAbstractItemModel::modelReset, this, &TMainForm::ScheduleStatusBar);
    // Only resets and data changes are listened to. A change of the model announced through
    // rowsInserted or rowsRemoved would need a connection of its own.
    connect(m_Model, &QAbstractItemModel::dataChanged, this, &TMainForm::ScheduleStatusBar);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TMainForm::ScheduleStatusBar);
    // For a scroll area the position is given in the viewport's coordinates, so the viewport has
    // to map it; mapped from the view itself, the menu would be off by the height of the header.
    // popup() returns at once and does not wait for a choice.
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { PopupMenu1->popup(ListView->viewport()->mapToGlobal(Pos)); });
    // The index that the signal carries is dropped, so the handler has to find its row by itself.
    // Enter in ListKeyPress calls the same handler in the same way.
    connect(ListView, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { ListViewDblClick(); }); });
    // Mouse and drop events arrive at the viewport, key events at the view. The form therefore
    // filters both, the view through CreateListKeys.
    ListView->viewport()->installEventFilter(this);
    CreateListKeys();
    // A header emits sectionClicked only while its sections are clickable.
    columns->setSectionsClickable(true);
    // The signal gives the logical column, not its place on the screen, so HeaderClick can compare
    // it with the column constants directly.
    connect(columns, &QHeaderView::sectionClicked, this,
            [this](int Column) { Guarded([this, Column] { HeaderClick(Column); }); });
}

void TMainForm::CreateListKeys()
{
    // Enter on a row is the double click; Shift+F10, as the Menu key, opens the row
    // commands at the current row (ListKeyPress, through the event filter).
    ListView->installEventFilter(this);
}

// Returns true for a key it has dealt with, the value by which an event filter keeps an event from
// its target. With false the view can handle the key as usual, so arrows and paging go on working.
bool TMainForm::ListKeyPress(const QKeyEvent &Key)
{
    // Enter on the numeric keypad arrives with KeypadModifier set and would fail the test for no
    // modifiers. Other modifiers still count: Ctrl+Return belongs to Play and Alt+Return to
    // EditTagA, so neither is taken as a plain Enter.
    const Qt::KeyboardModifiers mods = Key.modifiers() & ~Qt::KeypadModifier;
    if ((Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        Guarded([this] { ListViewDblClick(); });
        return true;
    }
    if (Key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        // Without a current row the rectangle is not valid, and the menu opens at the top left of
        // the rows. Otherwise it opens at the cell's lower edge, so that the row it applies to
        // stays visible.
        const QRect cell = ListView->visualRect(ListView->currentIndex());
        PopupMenu1->popup(ListView->viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint(0, 0)));
        return true;
    }
    return false;
}

// Puts three text panels on the left and the progress display with its Cancel button on the right.
// All of them are children of the bar, which deletes them.
void TMainForm::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // A width above 0 is fixed and gets no stretch; 0 means that the panel takes what is left.
    // With 70, 80 and 0, the first two keep their size and the third grows with the window.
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
    // Set after the text, because setting a button's text replaces its shortcut. A hidden button
    // does not react to its shortcut, so Escape keeps its usual meaning until the button is shown.
    BCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // During a long operation the click gets through only when the operation pumps messages, so a
    // cancel takes effect at the next PumpMessages and not in the middle of a file.
    connect(BCancel, &QPushButton::clicked, this, &TMainForm::CancelOperation);
    // Permanent widgets sit at the right end and are not covered by temporary messages, unlike the
    // panels added with addWidget.
    bar->addPermanentWidget(ProgressCount);
    bar->addPermanentWidget(ProgressBar);
    bar->addPermanentWidget(BCancel);
    // Hidden widgets take no room in the bar, so the third panel reaches further to the right
    // until these are shown.
    ProgressCount->hide();
    ProgressBar->hide();
    BCancel->hide();
}
