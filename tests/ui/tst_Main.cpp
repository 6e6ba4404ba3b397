// The main window: start and close with the stored settings, the command table, menus
// and tool bar, the status bar texts.
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QScreen>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "model/StatusText.h"
#include "platform/FormKit.h"
#include "platform/Locale.h"
#include "platform/QtDialogs.h"
#include "platform/Registry.h"
#include "settings/SettingObj.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"

namespace {

// The height of the window at first start: two thirds of its screen, at least 400.
int FirstHeight(const QWidget &Form)
{
    // Multiplying before dividing keeps the remainder: a screen 800 high gives 533, where dividing
    // first would give 532, and the tests compare the height exactly. A screen 500 high gives 333,
    // so 400 is taken.
    return std::max(400, Form.screen()->availableGeometry().height() * 2 / 3);
}

// Encodes the home folder as file name bytes, because the settings hold paths as std::string.
// There is no trailing slash, so tests that expect a stored folder append one themselves.
std::string HomeDir()
{
    return QFile::encodeName(QDir::homePath()).toStdString();
}

// The tool bar shows every button: none waits behind its extension arrow.
bool WholeToolBarShown(TMainForm &Form)
{
    // The window must be on screen before the buttons are looked at: a child of a hidden window is
    // never visible, and the tool bar's layout decides which buttons fit only when it is laid out.
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form))
        return false;
    // A button that does not fit is hidden by the tool bar's layout, so isVisible finds it.
    // Separators and actions without a widget are passed over.
    for (QAction *a : Form.ToolBar1->actions())
        if (QWidget *w = Form.ToolBar1->widgetForAction(a); w && !a->isSeparator() && !w->isVisible())
            return false;
    return true;
}

// Writes values into the settings key before a test builds its form. QVERIFY leaves just this
// function, which therefore has to return void; the calling test goes on after a failure here.
void StoreSettings(const std::function<void(TRegistry &)> &Write)
{
    TRegistry reg;
    QVERIFY(reg.OpenKey("Dorvik\\Kelvane", true));
    Write(reg);
}

// The captions of a menu's items, "-" for a separator.
QStringList Captions(const QList<QAction *> &Actions)
{
    // The text is taken with its ampersands, so a comparison also fixes which letter is the
    // mnemonic, as in "&Invert Selection".
    QStringList out;
    for (QAction *a : Actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The texts the list view hands to the style for its cells.
class TCellTexts : public QProxyStyle {
public:
    // Mutable because drawControl is const in QStyle and still has to record what it sees. The
    // texts pile up over repeated paints and are not cleared.
    mutable QStringList Texts;
    void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                     const QWidget *Widget) const override
    {
        // The cast gives null for other kinds of option. The text is taken before the base style
        // draws, and so before that style's own shortening: an ellipsis found here was put in by
        // the code that filled the option.
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(Option);
            item && Element == CE_ItemViewItem)
            Texts.append(item->text);
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }
};

}  // namespace

// Qt Test runs init before and cleanup after each test function, and for each data row too. Every
// test builds its own form or dialogs, so no window is carried from one test to the next.
class tst_Main : public QObject {
    Q_OBJECT

private slots:
    // The fresh configuration folder has to be in place before a test stores settings or builds a
    // form. FormatSettings is global, so it is set back to fixed separators here; expected texts
    // such as "3.5 MB" depend on that.
    void init()
    {
        m_Config = std::make_unique<kt::ScopedConfigHome>();
        FormatSettings = CFormatSettings();
    }
    // Resetting here ends the old configuration folder before init makes the next one. Assigning
    // alone would construct the new object first and destroy the old one afterwards.
    void cleanup() { m_Config.reset(); }

    void firstStartUsesDefaults()
    {
        // The dialogs are declared before the form that gets their address, so they are destroyed
        // after it. The other tests with scripted dialogs keep the same order.
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QCOMPARE(form.windowTitle(), QStringLiteral("Kelvane"));
        QCOMPARE(form.x(), 100);
        QCOMPARE(form.y(), 100);
        // Two thirds of the screen (440 by 400 left about 220 pixels for the paths), at
        // least 440 by 400 and wide enough for the whole tool bar.
        const QRect screen = form.screen()->availableGeometry();
        // On a screen with 1920 by 1080 available, the width must be 1280 or more and the height
        // exactly 720. The width is a lower bound because the tool bar may need more.
        QVERIFY(form.width() >= std::max(440, screen.width() * 2 / 3));
        QCOMPARE(form.height(), std::max(400, screen.height() * 2 / 3));
        QVERIFY(form.SettingObj);
        QCOMPARE(form.SettingObj->MP3Path(), HomeDir() + "/");
        QCOMPARE(form.SettingObj->M3UPath(), HomeDir() + "/");
        QVERIFY(form.SettingObj->TmpPath().back() == '/');
        QVERIFY(form.Savenotvalid1->isChecked());
        QVERIFY(form.Options1->isChecked());
        QCOMPARE(form.AudioList->Count(), 0);
        // The status bar tells the empty list from the start.
        QCOMPARE(kt::PanelText(form, 1), QStringLiteral("0 files"));
        QCOMPARE(kt::PanelText(form, 2), QStringLiteral("0 selected"));
        QVERIFY(WholeToolBarShown(form));
        // Starting without a settings file is the normal first start, so no dialog may have been
        // asked for, not even an error message.
        QVERIFY(dlg.Calls.empty());
    }

    void startReadsStoredSettings()
    {
        // One folder is stored without its closing slash and one with it. Both must come back with
        // exactly one, so reading adds a slash where it is needed and does not double it.
        StoreSettings([](TRegistry &r) {
            r.WriteString("MP3Path", "/music/rock");
            r.WriteString("M3UPath", "/lists/");
            r.WriteInteger("SavNotVal", 0);
            // Four signed 16-bit numbers, low byte first, in the order height, left, top, width.
            // The bytes f8 ff give 0xfff8, which is -8: a window partly off the screen's left edge
            // keeps its position.
            const unsigned char pos[8] = {0x2c, 0x01, 0xf8, 0xff, 0x32, 0x00, 0x20, 0x03};  // 300, -8, 50, 800
            r.WriteBinaryData("Main", pos);
        });
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QCOMPARE(form.SettingObj->MP3Path(), std::string("/music/rock/"));
        QCOMPARE(form.SettingObj->M3UPath(), std::string("/lists/"));
        QVERIFY(!form.SettingObj->SavNotVal());
        QVERIFY(!form.Savenotvalid1->isChecked());
        QCOMPARE(form.height(), 300);
        QCOMPARE(form.x(), -8);
        QCOMPARE(form.y(), 50);
        QCOMPARE(form.width(), 800);
        // "Save Settings" is never stored: ticked at every start.
        QVERIFY(form.Options1->isChecked());
        QVERIFY(dlg.Calls.empty());
    }

    void wrongTypedValueIsShownAndDefaultsStay()
    {
        // Two values are stored with the wrong type: a number where a path belongs and a string
        // where the binary placement belongs. The good values before and after them show that
        // reading goes on past a damaged one.
        StoreSettings([](TRegistry &r) {
            r.WriteString("MP3Path", "/music");
            r.WriteInteger("M3UPath", 7);
            r.WriteString("Main", "wide");
            r.WriteInteger("SavNotVal", 0);
        });
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QCOMPARE(form.SettingObj->MP3Path(), std::string("/music/"));
        QCOMPARE(form.SettingObj->M3UPath(), HomeDir() + "/");
        QVERIFY(!form.SettingObj->SavNotVal());
        // With the placement unreadable the window falls back to its first-start size, whose width
        // is at least 440.
        QVERIFY(form.width() >= 440);
        // One message naming the file and the values; the values after the damaged one
        // are read.
        QCOMPARE(dlg.Messages(),
                 (std::vector<std::string>{"Error: The settings file " + m_Config->SettingsFile() +
                                           " holds values that cannot be read: \"M3UPath\", \"Main\". They have "
                                           "their defaults until the settings are saved again."}));
    }

    void unreadableSettingsFileIsReportedOnce()
    {
        // The configuration folder is new for this test, so the subfolder that holds the settings
        // file is made before the file is written.
        QDir().mkpath(QString::fromStdString(m_Config->Path() + "/Dorvik"));
        kt::WriteText(m_Config->SettingsFile(), "this is not a registry file\n[[[\n");
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        // The file is damaged as a whole, so there must be one error, not one for each value that
        // could not be read. The form still opens, at its default height.
        QCOMPARE(dlg.CallsOf("Error").size(), std::size_t(1));
        QCOMPARE(form.height(), FirstHeight(form));
        // The unreadable content must be found under the added ".bad" ending, so that it is not
        // lost when settings are saved again.
        QVERIFY(QFile::exists(QString::fromStdString(m_Config->SettingsFile() + ".bad")));
    }

    void closeSavesPlacementAndSettings()
    {
        {
            // The inner block destroys the first form before the second is built, so the second
            // can get these values only from the stored settings.
            TScriptedDialogs dlg;
            TMainForm form(&dlg);
            // Position, size, path and check mark are all set to something other than their
            // defaults. Otherwise a start that ignored the stored settings could pass.
            form.move(120, 130);
            form.resize(640, 480);
            form.SettingObj->SetMP3Path("/somewhere");
            form.Savenotvalid1->trigger();
            QVERIFY(form.close());
            // Closing releases the list and the settings object. After close() a test may look at
            // these pointers but must not go through them.
            QVERIFY(!form.AudioList);
            QVERIFY(!form.SettingObj);
        }
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QCOMPARE(form.x(), 120);
        QCOMPARE(form.y(), 130);
        QCOMPARE(form.width(), 640);
        QCOMPARE(form.height(), 480);
        QCOMPARE(form.SettingObj->MP3Path(), std::string("/somewhere/"));
        QVERIFY(!form.Savenotvalid1->isChecked());
    }

    void closeWithoutSaveSettingsWritesNothing()
    {
        {
            // The first form saves a known state, x 150 and the default height. The last form must
            // show that state again, which tells "nothing written" apart from "settings erased".
            TScriptedDialogs dlg;
            TMainForm form(&dlg);
            form.move(150, 150);
            form.close();
        }
        {
            TScriptedDialogs dlg;
            TMainForm form(&dlg);
            // The option starts ticked, so one trigger turns it off. What is changed from here on,
            // the position, the size and the list folder, must be gone at the next start.
            form.Options1->trigger();
            QVERIFY(!form.Options1->isChecked());
            form.move(10, 20);
            form.resize(700, 500);
            form.SettingObj->SetM3UPath("/other");
            form.close();
        }
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QCOMPARE(form.x(), 150);
        QCOMPARE(form.height(), FirstHeight(form));
        QCOMPARE(form.SettingObj->M3UPath(), HomeDir() + "/");
        QVERIFY(form.Options1->isChecked());
    }

    // Qt Test pairs this function with commandTable by the _data ending and runs that test once
    // for each row added here.
    void commandTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        struct Row {
            const char *Name, *Category, *Caption, *Hint;
        };
        // The texts are compared letter for letter with those of the form, so a new wording there
        // needs the same change here. An empty hint means that the tool tip is not checked.
        static const Row rows[] = {
            {"MoveTop", "Move", "Move First", ""},
            {"MoveUp", "Move", "Move Up", ""},
            {"MoveDown", "Move", "Move Down", ""},
            {"MoveBottom", "Move", "Move Last", ""},
            {"Delete", "Items", "Delete", "Delete Items"},
            {"Duplicate", "Items", "Duplicate", "Duplicate Item"},
            {"EditTagA", "Items", "Edit Tag", "Edit Tag"},
            {"MakeTape", "Items", "Organize Tape in Excel", "Organiza Tape in Excel"},
            {"AddFile", "Add", "File", "Add file to list"},
            {"AddDir", "Add", "Directory", "Add files from directory"},
            {"New", "File", "New", "New List"},
            {"Open", "File", "Open", "Open"},
            {"Save", "File", "Save", "Save list"},
            {"ExportHTML", "File", "Export List to HTML Format", "Export List to HTML Format"},
            {"Print", "File", "Print", "Print List"},
            {"SelectAll", "Edit", "Select All", ""},
            {"InvertSelection", "Edit", "Invert Selection", ""},
            {"DeleteAll", "Edit", "Delete All", ""},
            {"Find", "Edit", "Find String", ""},
            {"Refresh", "Items", "Refresh", ""},
            {"SortArtist", "Arrange", "Sort by Artist", ""},
            {"SortTitle", "Arrange", "Sort by Title", ""},
            {"SortPatName", "Arrange", "Sort by Path/FileName", ""},
            {"AdavSort", "Arrange", "Adavanced Sort", ""},
            {"Randomized", "Arrange", "Randomized", ""},
            {"Launch", "Winamp", "Launch", ""},
            {"Play", "Winamp", "Play", ""},
            {"Pause", "Winamp", "Pause", ""},
            {"Stop", "Winamp", "Stop", ""},
            {"ContPlay", "Winamp", "ContPlay", ""},
            {"RandPlay", "Winamp", "RandPlay", ""},
            {"Settings", "Setup", "Settings", ""},
            {"RenameFiles", "Items", "Rename Files…", "Rename the selected files from their tags"},
            {"TagsFromNames", "Items", "Tags from File Names…", "Fill the tags of the selected files from their names"},
            {"NumberTracks", "Items", "Number Tracks…", "Number the selected files in list order"},
            {"Undo", "Edit", "Undo", "Undo the last edit of the list, rename or tag write"},
            {"Redo", "Edit", "Redo", "Do again what Undo took back: a list edit, rename or tag write"},
        };
        // The name serves as the row's label in the test output too. Captions are read as UTF-8
        // because several hold the one-character ellipsis, which Latin-1 decoding would turn into
        // three wrong characters.
        for (const Row &r : rows)
            QTest::newRow(r.Name) << QString::fromLatin1(r.Name) << QString::fromLatin1(r.Category)
                                  << QString::fromUtf8(r.Caption) << QString::fromLatin1(r.Hint);
    }

    void commandTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        auto *a = form.findChild<QAction *>(name);
        // Stops the row here when no action has this object name; the lines below go through the
        // pointer.
        QVERIFY(a);
        QCOMPARE(a->property("category").toString(), category);
        QCOMPARE(a->text(), caption);
        // An action without a tool tip of its own reports one made from its caption, so comparing
        // with an empty hint would fail.
        if (!hint.isEmpty())
            QCOMPARE(a->toolTip(), hint);
        // Nothing but AggiornaStatusBar writes to the status bar.
        QVERIFY(a->statusTip().isEmpty());
    }

    void menusInOrder()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        const QList<QAction *> top = form.menuBar()->actions();
        QCOMPARE(Captions(top),
                 (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Add"),
                              QStringLiteral("&Selected"), QStringLiteral("A&rrange List"), QStringLiteral("&Player"),
                              QStringLiteral("Se&tup"), QStringLiteral("&?")}));
        // One string for each top menu, in menu bar order. The comparison of the eight titles
        // above comes first, so the index in the loop cannot run past this array.
        const char *expected[] = {
            "New|Open|Save|Save As…|-|Export List to HTML Format|Print|-|&Exit",
            "Undo|Redo|-|Select &All|&Invert Selection|&Delete All|-|&Find String",
            "File|Directory",
            "Edit Tag|Refresh|Find Moved Files…|-|Move First|Move Up|Move Down|Move "
            "Last|-|Duplicate|-|Delete|-|Organize Tape in Excel|-|"
            "Rename Files…|Tags from File Names…|Number Tracks…",
            "Sort by Artist|Sort by Title|Sort by Path/FileName|Adavanced Sort|Randomized",
            "Launch|Play|Pause|Stop|-|ContPlay|RandPlay",
            "Save Settings|Save tag not valid in list|Playlist &Files|Settings...",
            "Help|-|About",
        };
        for (int i = 0; i < top.size(); ++i)
            QCOMPARE(Captions(top[i]->menu()->actions()).join(QLatin1Char('|')), QString::fromUtf8(expected[i]));
        // The pop-up lists its submenu by title alone, "&Move". The items inside it are checked
        // separately through the Move1 menu.
        QCOMPARE(Captions(form.PopupMenu1->actions()).join(QLatin1Char('|')),
                 QStringLiteral("Edit Tag|Refresh|-|Invert Selection|-|&Move|-|Duplicate|-|Delete"));
        QMenu *move = form.findChild<QMenu *>(QStringLiteral("Move1"));
        QVERIFY(move);
        QCOMPARE(Captions(move->actions()).join(QLatin1Char('|')),
                 QStringLiteral("Move First|Move Up|Move Down|Move Last"));
        QCOMPARE(Captions(form.SortPopup->actions()).join(QLatin1Char('|')),
                 QStringLiteral("Sort by Artist|Sort by Title|Sort by Path/FileName|Adavanced Sort|Randomized"));
    }

    // Alt and a letter open a menu; no two titles share a letter.
    void menuTitlesHaveMnemonics()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        // Key presses reach the menu bar's mnemonics only in an active window, so being exposed is
        // not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QSet<QChar> keys;
        for (QAction *title : form.menuBar()->actions()) {
            const QString text = title->text();
            // The character after the first ampersand is the key: "&Add" takes A, so "A&rrange
            // List" takes R, and "Se&tup" takes T because "&Selected" has S. The check that
            // follows also makes sure a character comes after the ampersand.
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            // Alt with a letter ignores case, so the keys are compared in upper case: "&e" and
            // "&E" would clash.
            const QChar key = text[amp + 1].toUpper();
            QVERIFY2(!keys.contains(key), qPrintable(text));
            keys.insert(key);
        }
        QMenu *file = form.findChild<QMenu *>(QStringLiteral("File1"));
        QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
        // The menu may open only after further events have run, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(file->isVisible());
        file->close();
    }

    void toolBarInOrderWithHints()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QStringList items;
        for (QAction *a : form.ToolBar1->actions()) {
            if (a->isSeparator()) {
                items << QStringLiteral("|");
                continue;
            }
            QWidget *w = form.ToolBar1->widgetForAction(a);
            QVERIFY(w);
            // Object name and hint are joined by a colon. A button without a name gives ":New
            // List", which loses its colon below, while the named sort button stays "BSort:Sort".
            items << w->objectName() + QLatin1Char(':') + w->toolTip();
        }
        // Tool buttons made for actions carry no object name; the sort button does.
        for (QString &s : items)
            if (s.startsWith(QLatin1Char(':')))
                s.remove(0, 1);
        QCOMPARE(items.join(QLatin1Char(',')),
                 QStringLiteral("New List,Open,Save list,|,Export List to HTML Format,Print List,|,"
                                "find song or title,|,Add file to list,Add files from directory,|,"
                                "Edit Tag,Duplicate Item,Delete Items,Organize Tape in Excel,|,Refresh,|,"
                                "Launch,Play,Pause,Stop,|,BSort:Sort,|,Exit"));
        // With this mode a press opens the menu at once; the button has no action of its own. Its
        // menu is the same object whose items menusInOrder checks.
        QCOMPARE(form.BSort->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(form.BSort->menu(), form.SortPopup);
    }

    void shortcuts()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        // Standard keys differ between desktops, so the expected value is asked of Qt and not
        // written out. Refresh and Exit have fixed keys and are compared with those.
        QCOMPARE(form.New->shortcut(), QKeySequence(QKeySequence::New));
        QCOMPARE(form.Open->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(form.Save->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(form.Delete->shortcut(), QKeySequence(QKeySequence::Delete));
        QCOMPARE(form.SelectAll1->shortcut(), QKeySequence(QKeySequence::SelectAll));
        QCOMPARE(form.FindString1->shortcut(), QKeySequence(QKeySequence::Find));
        QCOMPARE(form.Refresh->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(form.Exit2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void columnsAndListSettings()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        const char *captions[] = {"Pos", "Artist", "Title", "Time", "Bps", "Length", "Tags", "File Name & Path"};
        // The three arrays run in step with the first eight columns. The last width, 350, is not
        // compared, because that column stretches.
        const int widths[] = {30, 130, 130, 60, 40, 60, 50, 350};
        const Qt::Alignment aligns[] = {Qt::AlignLeft,    Qt::AlignLeft,    Qt::AlignLeft,    Qt::AlignHCenter,
                                        Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft};
        QHeaderView *header = form.ListView->horizontalHeader();
        // The eight always shown, then the optional ones, hidden until chosen.
        QCOMPARE(form.ListModel().columnCount(), 14);
        for (int c = 8; c < 14; ++c)
            QVERIFY(header->isSectionHidden(c));
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(form.ListModel().headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(captions[c]));
            // The path column stretches to the window's edge.
            if (c < 7)
                QCOMPARE(header->sectionSize(c), widths[c]);
            QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);
        }
        // Alignment is asked of cells in row 0, and the row header's mode further down is asked of
        // section 0, so one row has to exist. The file itself need not.
        form.AudioList->AddFile("/nowhere/a.mp3");
        // AddFile puts the entry in the list, and SetCount then brings the model to the list's new
        // length. The other tests that look at rows use the same order.
        form.ListModel().SetCount();
        for (int c = 0; c < 8; ++c) {
            // The value may carry a vertical flag as well, so the horizontal part is masked out
            // before comparing.
            const auto align = Qt::Alignment(form.ListModel().index(0, c).data(Qt::TextAlignmentRole).toInt());
            QCOMPARE(align & Qt::AlignHorizontal_Mask, aligns[c]);
        }
        QVERIFY(header->stretchLastSection());
        // Shown, the path column ends at the view's edge, with nothing to scroll to.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The column is stretched when the shown window is laid out, so the comparison waits for
        // the header and the view to agree.
        QTRY_COMPARE(header->length(), form.ListView->viewport()->width());
        QVERIFY(!form.ListView->horizontalScrollBar()->isVisible());
        QCOMPARE(form.ListView->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(form.ListView->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(form.ListView->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(form.ListView->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // These are the panel widths with small counts; largeCountsFitTheirPanelAndColumn checks
        // that they are wide enough for six digits.
        QCOMPARE(form.statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel1"))->width(), 70);
        QCOMPARE(form.statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel2"))->width(), 80);
    }

    // A long path used to lose its file name off the column's right edge; the cell shows
    // the start of the folder, an ellipsis and the whole file name.
    void thePathColumnKeepsTheFileNameInSight()
    {
        // A widget does not own the style set on it, so the recorder is declared first and
        // outlives the form and its view.
        TCellTexts cells;
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.ListView->setStyle(&cells);
        // A folder name of 120 letters cannot fit in a window 700 wide, so the path has to be
        // shortened.
        const std::string path = "/nowhere/" + std::string(120, 'f') + "/07 The Song.mp3";
        form.AudioList->AddFile(path);
        form.ListModel().SetCount();
        form.resize(700, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Grabbing paints the viewport at once, so the cell texts are recorded by the time the
        // next line looks for them.
        form.ListView->viewport()->grab();
        const QString ellipsis(QChar(0x2026));
        const auto shown = std::find_if(cells.Texts.begin(), cells.Texts.end(), [](const QString &Text) {
            return Text.startsWith(QStringLiteral("/nowhere/"));
        });
        // Guards the use of the iterator below, and fails the test when no path cell was painted.
        QVERIFY(shown != cells.Texts.end());
        QVERIFY2(shown->endsWith(ellipsis + QStringLiteral("/07 The Song.mp3")), qPrintable(*shown));
        // The shortened text must fit the column by itself; otherwise the style would cut it again
        // and could take the file name's end.
        QVERIFY(form.ListView->fontMetrics().horizontalAdvance(*shown) <=
                form.ListView->horizontalHeader()->sectionSize(colFileName));
        form.ListView->setStyle(nullptr);
    }

    void statusBarTexts()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        for (int i = 0; i < 4; ++i)
            form.AudioList->AddFile("/nowhere/f" + std::to_string(i) + ".mp3");
        // 45,000 s twice: 25 hours, not one o'clock.
        form.AudioList->GetItem(1)->Info.Duration = 45000;
        // Each duration is 12.5 hours. Rows 1 and 3 add up to 90,000 s, shown as 25:00:00, and to
        // 3 MB plus half a MB, shown as 3.5. The 999 MB of row 0 would show at once if the sum
        // took in an unselected row.
        form.AudioList->GetItem(3)->Info.Duration = 45000;
        form.AudioList->GetItem(0)->Info.FileLength = 999 * 1024 * 1024;  // before the first selected row
        form.AudioList->GetItem(1)->Info.FileLength = 3 * 1024 * 1024;
        form.AudioList->GetItem(3)->Info.FileLength = 1024 * 1024 / 2;
        form.ListModel().SetCount();

        // With nothing selected, time and size are zero: panel 3 sums the selected rows, not the
        // whole list. The bar is refreshed by hand so that the result does not hang on pending
        // events.
        form.AggiornaStatusBar();
        QCOMPARE(kt::PanelText(form, 1), QStringLiteral("4 files"));
        QCOMPARE(kt::PanelText(form, 2), QStringLiteral("0 selected"));
        QCOMPARE(kt::PanelText(form, 3), QStringLiteral("Time 00:00:00   Dimension 0 MB"));

        form.SetSelectedRows({1, 3});
        form.AggiornaStatusBar();
        QCOMPARE(kt::PanelText(form, 2), QStringLiteral("2 selected"));
        QCOMPARE(kt::PanelText(form, 3), QStringLiteral("Time 25:00:00   Dimension 3.5 MB"));

        // An empty list says so.
        form.NewExecute();
        form.AggiornaStatusBar();
        QCOMPARE(kt::PanelText(form, 1), QStringLiteral("0 files"));
        QCOMPARE(kt::PanelText(form, 2), QStringLiteral("0 selected"));
        QCOMPARE(kt::PanelText(form, 3), QStringLiteral("Time 00:00:00   Dimension 0 MB"));
    }

    // "100000 files" used to show as "100000 file"; the Pos column was as narrow.
    void largeCountsFitTheirPanelAndColumn()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        for (int i = 0; i < 100000; ++i)
            form.AudioList->AddFile("/nowhere/" + std::to_string(i) + ".mp3");
        form.ListModel().SetCount();
        form.SelectAll1->trigger();
        // The panel follows the selection with some delay, so the first comparison is retried.
        // Once it holds, the file count is compared directly.
        QTRY_COMPARE(kt::PanelText(form, 2), QStringLiteral("100000 selected"));
        QCOMPARE(kt::PanelText(form, 1), QStringLiteral("100000 files"));
        for (const char *name : {"StatusPanel1", "StatusPanel2"}) {
            auto *panel = form.findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()), name);
        }
        // Item views leave the focus frame margin plus one pixel on either side of a cell's text.
        // The column therefore needs the width of the text and twice this amount.
        const int margin =
            form.ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, form.ListView) + 1;
        QVERIFY(form.ListView->horizontalHeader()->sectionSize(colPos) >=
                form.ListView->fontMetrics().horizontalAdvance(QStringLiteral("100000")) + 2 * margin);
    }

    // A 4 GB file showed "4097. …" in its column, and the sum of large lists read as
    // "3.178E04 MB": sizes read as a person reads them, and the column is as wide as its
    // widest text.
    void sizesReadTheSameInTheColumnAndTheStatusBar()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.AudioList->AddFile("/nowhere/small.mp3");
        form.AudioList->AddFile("/nowhere/huge.mp3");
        // 449,000 bytes are about 0.43 MB of 1,048,576 bytes and read as 0.4. The other file,
        // 4,295,000,000 bytes, is just over 4,096 MB and is shown without decimals but with a
        // thousands separator.
        form.AudioList->GetItem(0)->Info.FileLength = 449000;
        // The first factor is 64 bits wide because the product does not fit in 32.
        form.AudioList->GetItem(1)->Info.FileLength = std::int64_t(4295) * 1000 * 1000;
        form.ListModel().SetCount();
        QCOMPARE(form.ListModel().index(0, colLength).data().toString(), QStringLiteral("0.4 MB"));
        QCOMPARE(form.ListModel().index(1, colLength).data().toString(), QStringLiteral("4,096 MB"));
        const int margin =
            form.ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, form.ListView) + 1;
        QVERIFY(form.ListView->horizontalHeader()->sectionSize(colLength) >=
                form.ListView->fontMetrics().horizontalAdvance(QStringLiteral("4,096 MB")) + 2 * margin);
        form.SetSelectedRows({0});
        form.AggiornaStatusBar();
        QCOMPARE(kt::PanelText(form, 3), QStringLiteral("Time 00:00:00   Dimension 0.4 MB"));
        form.SetSelectedRows({0, 1});
        form.AggiornaStatusBar();
        QCOMPARE(kt::PanelText(form, 3), QStringLiteral("Time 00:00:00   Dimension 4,097 MB"));
    }

    void mouseClickUpdatesStatusBar()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        for (int i = 0; i < 3; ++i)
            form.AudioList->AddFile("/nowhere/f" + std::to_string(i) + ".mp3");
        form.ListModel().SetCount();
        // Mouse events go to the viewport, not to the view around it, and visualRect gives its
        // positions in the viewport's coordinates.
        QWidget *vp = form.ListView->viewport();
        // The last row's rectangle moved 40 pixels down, which lands in the empty area under the
        // rows.
        const QRect below = form.ListView->visualRect(form.ListModel().index(2, 0)).translated(0, 40);
        QTest::mouseClick(vp, Qt::LeftButton, {}, below.center());  // below the rows: nothing selected
        QVERIFY(form.SelectedRows().empty());
        QTRY_COMPARE(kt::PanelText(form, 1), QStringLiteral("3 files"));
        QCOMPARE(kt::PanelText(form, 2), QStringLiteral("0 selected"));
        const QRect r = form.ListView->visualRect(form.ListModel().index(1, 1));
        QTest::mouseClick(vp, Qt::LeftButton, {}, r.center());
        QCOMPARE(form.SelectedRows(), std::vector<int>{1});
        QTRY_COMPARE(kt::PanelText(form, 2), QStringLiteral("1 selected"));
    }

    // The panels count the selection as the click left it: a plain click on one of several
    // selected rows narrows the selection only when the view handles the release.
    void mouseReleaseCountsTheSelectionAfterTheClick()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        for (int i = 0; i < 4; ++i)
            form.AudioList->AddFile("/nowhere/f" + std::to_string(i) + ".mp3");
        form.ListModel().SetCount();
        QWidget *vp = form.ListView->viewport();
        const QPoint row2 = form.ListView->visualRect(form.ListModel().index(2, 1)).center();
        form.SetSelectedRows({1, 2, 3});
        // A click with Ctrl on a selected row takes that row out and leaves the others: {1, 2, 3}
        // becomes {1, 3}.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, row2);
        QCOMPARE(form.SelectedRows(), (std::vector<int>{1, 3}));
        QTRY_COMPARE(kt::PanelText(form, 2), QStringLiteral("2 selected"));
        form.SetSelectedRows({1, 2, 3});
        // The same selection with a plain click shrinks to row 2 alone. A count taken at the press
        // would still say 3.
        QTest::mouseClick(vp, Qt::LeftButton, {}, row2);
        QCOMPARE(form.SelectedRows(), std::vector<int>{2});
        QTRY_COMPARE(kt::PanelText(form, 2), QStringLiteral("1 selected"));

        // A right click: the pop-up opens on the press and takes the release.
        form.SetSelectedRows({0, 3});
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, row2, vp->mapToGlobal(row2));
        QCoreApplication::sendEvent(vp, &byKey);
        form.PopupMenu1->close();
        QCOMPARE(kt::PanelText(form, 2), QStringLiteral("1 selected"));
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, row2, vp->mapToGlobal(row2));
        QCoreApplication::sendEvent(vp, &byMouse);
        form.PopupMenu1->close();
        QCOMPARE(kt::PanelText(form, 2), QStringLiteral("2 selected"));
    }

    // With no stored folder the dialogs used to open in the program's working folder.
    void dialogsStartAtHomeOrInTheStoredFolder()
    {
        TMainForm form;  // the desktop's dialogs
        // Triggers a command and returns the folder its file dialog opens in. The handler is set
        // up before the trigger, because the command does not return while its dialog is open.
        auto startFolder = [&](QAction *Command) {
            QString dir;
            kt::OnModal([&](QWidget *W) {
                // For any other kind of dialog the folder stays empty and the caller's comparison
                // fails. absolutePath has no trailing slash, which is also the form homePath
                // gives.
                if (auto *fd = qobject_cast<QFileDialog *>(W))
                    dir = fd->directory().absolutePath();
                // Closes whatever dialog came up, so that the command can return.
                W->close();
            });
            Command->trigger();
            return dir;
        };
        QCOMPARE(startFolder(form.Open), QDir::homePath());
        QCOMPARE(startFolder(form.AddFile), QDir::homePath());
        QCOMPARE(startFolder(form.AddDir), QDir::homePath());
        form.AudioList->AddFile("/nowhere/a.mp3");
        QCOMPARE(startFolder(form.Save), QDir::homePath());
        QCOMPARE(startFolder(form.ExportHTML), QDir::homePath());
        const QString stored = QString::fromStdString(m_Config->Path());
        form.SettingObj->SetM3UPath(m_Config->Path());
        QCOMPARE(startFolder(form.Open), stored);
    }

    // A name typed without an extension used to be saved as "name.M3U"; Save As opened
    // with an empty name.
    void saveAsAddsM3uAndOffersTheCurrentName()
    {
        TMainForm form;  // the desktop's dialogs
        form.AudioList->AddFile("/nowhere/a.mp3");
        const QString dir = QString::fromStdString(m_Config->Path());
        form.SettingObj->SetM3UPath(m_Config->Path());
        QString offered;
        // Runs a command, notes the name its dialog offers and then answers: a typed name is
        // accepted, and an empty one means cancel.
        auto answer = [&](QAction *Command, const QString &Typed) {
            kt::OnModal([&, Typed](QWidget *W) {
                auto *fd = qobject_cast<QFileDialog *>(W);
                // Looks up the name box by the object name it has in Qt's own file dialog. Without
                // it the dialog is closed and "offered" keeps its earlier value.
                auto *name = fd ? fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
                if (!name) {
                    W->close();
                    return;
                }
                // Read before the box is changed, since this is the name the program proposed.
                offered = name->text();
                if (Typed.isEmpty()) {
                    fd->reject();
                    return;
                }
                name->setText(Typed);
                // accept is protected in QFileDialog but public in QDialog. It is virtual, so the
                // call through the base class still runs the file dialog's version.
                static_cast<QDialog *>(fd)->accept();  // QFileDialog::accept reads the name box
            });
            Command->trigger();
        };
        answer(form.Save, QStringLiteral("saved"));
        QCOMPARE(offered, QString());
        QCOMPARE(QString::fromStdString(form.PlaylistName()), dir + QStringLiteral("/saved.m3u"));
        QVERIFY(QFile::exists(dir + QStringLiteral("/saved.m3u")));
        // Cancelled on purpose: just the offered name matters, which must be that of the list
        // saved a moment ago, without its folder.
        answer(form.SaveAs, QString());
        QCOMPARE(offered, QStringLiteral("saved.m3u"));
    }

    // The HTML title's input box was narrower than its caption and the title it holds.
    void anInputBoxIsWideEnoughForItsTitleAndText()
    {
        TQtDialogs dialogs(nullptr);
        int width = 0, needed = 0;
        bool seen = false;
        const QString text = QStringLiteral("A rather long default title of a page of songs");
        // The box exists only while InputBox runs, so its widths are measured inside the handler
        // and compared afterwards.
        kt::OnModal([&](QWidget *W) {
            seen = true;
            width = W->width();
            needed = std::max(TitleBarWidth(W), W->fontMetrics().horizontalAdvance(text));
            W->close();
        });
        dialogs.InputBox("Title of the exported page", "HTML document title?", text.toStdString());
        // Both widths start at 0, so without this check the comparison below would pass even if no
        // box had appeared.
        QVERIFY(seen);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void dialogFiltersInQtForm()
    {
        // The input alternates label and patterns, split by bars. In the result the patterns in
        // the label's brackets are replaced by the real ones, semicolons become spaces, *.*
        // becomes * so that names without a dot match, and ";;" joins the entries.
        QCOMPARE(QtFilter("M3U files (*.M3U)|*.M3U;*.m3u|All files (*.*)|*.*"),
                 QStringLiteral("M3U files (*.M3U *.m3u);;All files (*)"));
        QCOMPARE(QtFilter("WinAmp PlayList (*.M3U)|*.M3U|Text file (*.TXT)|*.TXT"),
                 QStringLiteral("WinAmp PlayList (*.M3U);;Text file (*.TXT)"));
        QCOMPARE(QtFilter(""), QString());
    }

    void localeSeparatorsAndTimeFormat()
    {
        // A local copy is changed and passed along, so the global settings stay as init left them.
        TFormatSettings fs = CFormatSettings();
        fs.DecimalSeparator = ",";
        fs.LongTimeFormat = "h.nn.ss ampm";
        fs.ThousandSeparator = ".";
        // 4500 MB has no decimals, so the point here is the thousands separator. The next value,
        // 2,359,296 bytes, is exactly 2.25 MB: one decimal is kept, the half goes up, and the
        // comma is the decimal sign.
        QCOMPARE(FormatMegabytes(std::uint64_t(4500) * 1048576, fs), std::string("4.500"));
        QCOMPARE(FormatMegabytes(std::uint64_t(2359296), fs), std::string("2,3"));
        // 13:05:09 in a twelve-hour format: the single h gives 1 without a leading zero, nn the
        // minutes in two digits, and ampm the PM.
        QCOMPARE(FormatTimeOfDay(SecondsToTime(13 * 3600 + 5 * 60 + 9), fs), std::string("1.05.09 PM"));
        // Times are counted in days, so adding 1.0 adds a whole day. As a time of day that part is
        // dropped, unlike the status bar's total, which goes past 24 hours.
        QCOMPARE(FormatTimeOfDay(1.0 + SecondsToTime(59), CFormatSettings()), std::string("00:00:59"));
    }

private:
    // Set from init to cleanup and null in between; tests use it to find the settings file and as
    // a folder that exists.
    std::unique_ptr<kt::ScopedConfigHome> m_Config;
};

// Makes the main function with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_Main)
#include "tst_Main.moc"
