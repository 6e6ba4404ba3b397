// The window under its English translation: every menu, dialog and message box is walked,
// and each text it shows must be an English text of the translation (or data), asked for
// with a translation that exists, and wide enough for its control.
#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTextBrowser>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "output/PrintOptionsDialog.h"
#include "platform/FormKit.h"
#include "settings/SettingObj.h"
#include "tags/MultiFileEditor.h"
#include "tags/SingleFileEditor.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/XlsxSupport.h"
#include "tests/ui/TranslationTable.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListColumns.h"
#include "ui/About.h"
#include "ui/FindDialog.h"
#include "ui/HelpDialog.h"
#include "ui/ListModel.h"
#include "ui/SettingsDialog.h"
#include "ui/SortDialog.h"

namespace {

using namespace kt::literals;

// The English translation, noting every text of the program's own classes asked for
// without a translation. Qt's own classes (Q...) ask for texts of theirs; those are not ours.
class TRecordingTranslator : public QTranslator {
public:
    // The messages are loaded into the inner translator, and false comes back when the file cannot
    // be loaded; initTestCase stops on that.
    bool LoadEnglish() { return m_English.load(QStringLiteral("kelvane_en"), QString::fromUtf8(KELVANE_QM_DIR)); }
    // Passes the question on to m_English and notes the failures. An empty result is handed back
    // unchanged, so Qt goes on to the next translator and in the end shows the source text.
    QString translate(const char *Context, const char *Source, const char *Disambiguation, int N) const override
    {
        const QString t = m_English.translate(Context, Source, Disambiguation, N);
        if (t.isEmpty() && Source && *Source && Context && Context[0] != 'Q')
            Misses.insert(QString::fromUtf8(Context) + QStringLiteral(": ") + QString::fromUtf8(Source));
        return t;
    }
    // The messages sit in m_English, so the base class, which looks at its own, would call this
    // translator empty.
    bool isEmpty() const override { return false; }

    // Mutable because translate is const. Being a set, it holds a text once however often it is
    // asked for; it fills over the whole run and is examined in cleanupTestCase.
    mutable QSet<QString> Misses;

private:
    QTranslator m_English;
};

// Scripted print dialog: one copy, printed on a recording canvas.
class TOneCopySetup : public TPrintSetup {
public:
    // Kept in the setup object, so the test can read the drawn texts after the print command has
    // returned.
    kt::TRecordingCanvas Recorder{2400, 3300};
    bool Execute(int &Copies) override
    {
        // One copy keeps each text from being recorded twice; returning true stands for a dialog
        // that was accepted.
        Copies = 1;
        return true;
    }
    TPrintCanvas &Canvas() override { return Recorder; }
};

// Controls whose texts are data: the product's name, the fixed extension of the files,
// the code pages by the names the system's converter knows, the genre text of an ID3v2 tag
// (the multiple-file editor's genre is one beside the ID3v2 fields).
bool ShowsData(const QObject *O)
{
    // Controls are matched by object name, so renaming one of these in its form brings its texts
    // back under the check.
    static const QSet<QString> names{QStringLiteral("ProductName"), QStringLiteral("LbExtension"),
                                     QStringLiteral("CBCodePage"), QStringLiteral("cbGenre2"),
                                     QStringLiteral("CBGenre")};
    return names.contains(O->objectName());
}

}  // namespace

// Each test drives the window made by init, and the helpers collect what they find in m_Problems
// instead of stopping at the first. ExpectNoProblems at the end of a test reports the whole list
// at once. Texts asked for without a translation are gathered separately by m_Translator and
// reported after the last test.
class tst_EnglishWindow : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private:
    // A member because installTranslator does not take ownership: the object has to live until
    // cleanupTestCase removes it.
    TRecordingTranslator m_Translator;
    // Built once in initTestCase, when the .ts file has been read, and shared by all tests.
    std::unique_ptr<kt::TShownTexts> m_English;
    QStringList m_Problems;

    void Problem(const QString &Where, const QString &What) { m_Problems << Where + QStringLiteral(": ") + What; }

    void Known(const QString &Where, const QString &Text)
    {
        // Empty texts pass, so a caller that needs a text to be present must check that itself.
        if (!Text.isEmpty() && !m_English->Knows(Text))
            Problem(Where, QStringLiteral("not an English text: \"") + Text + QLatin1Char('"'));
    }
    void Known(const QString &Where, const std::string &Text) { Known(Where, kt::Q(Text)); }

    void Fits(const QString &Where, const QWidget *W, const QString &Text, int Room)
    {
        // Measured without the mnemonic marks, which take no room of their own, and in the
        // widget's own font. A text exactly as wide as Room still fits.
        const int need = W->fontMetrics().horizontalAdvance(kt::TShownTexts::Plain(Text));
        if (need > Room)
            Problem(Where, QStringLiteral("\"%1\" needs %2 px, has %3").arg(Text).arg(need).arg(Room));
    }

    // Every text of the window Top and its visible controls.
    void CheckWindow(QWidget *Top)
    {
        QVERIFY(Top);
        const QString where = Top->objectName();
        // The main window's caption is the playlist's name and the product's.
        if (!Top->windowTitle().endsWith(QStringLiteral("Kelvane"))) {
            Known(where + QStringLiteral(" title"), Top->windowTitle());
            // The window manager shows the title, then the program's name, beside its buttons.
            if (TitleBarWidth(Top) > Top->width())
                Problem(where + QStringLiteral(" title bar"), QStringLiteral("\"%1\" needs %2 px, has %3")
                                                                  .arg(Top->windowTitle())
                                                                  .arg(TitleBarWidth(Top))
                                                                  .arg(Top->width()));
        }
        // findChildren goes through all levels but leaves out Top itself, so Top is put in front
        // for its own tips to be checked.
        QList<QWidget *> widgets = Top->findChildren<QWidget *>();
        widgets.prepend(Top);
        for (QWidget *w : widgets) {
            // isVisibleTo asks whether the control would show if Top did. Controls on a tab page
            // that is not current are therefore skipped, and a test has to switch tabs and check
            // again to reach them.
            if (!w->isVisibleTo(Top) && w != Top)
                continue;
            const QString at = where + QLatin1Char('/') + w->objectName();
            // Tips are checked before the branches below, so they count even for controls whose
            // own text is data.
            Known(at + QStringLiteral(" tip"), w->toolTip());
            for (QAction *a : w->actions())
                Known(at + QStringLiteral(" action tip"), a->toolTip());
            const QStyle *style = w->style();
            if (auto *l = qobject_cast<QLabel *>(w)) {
                if (ShowsData(l) || l->text().isEmpty())
                    continue;
                Known(at, l->text());
                // contentsRect already leaves out the frame; the label's margin still has to come
                // off on both sides.
                const int room = l->contentsRect().width() - 2 * l->margin();
                // A wrapping label can break at spaces, so only each single word has to fit its
                // width; any other label has to hold its whole text on one line.
                const QStringList pieces = l->wordWrap() ? l->text().split(QLatin1Char(' ')) : QStringList{l->text()};
                for (const QString &piece : pieces)
                    Fits(at, l, piece, room);
            } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
                if (b->text().isEmpty())
                    continue;
                Known(at, b->text());
                // The full width is the starting point. Radio buttons and check boxes lose their
                // indicator and the gap beside it, and push buttons take the contents area their
                // style reports.
                int room = b->width();
                if (qobject_cast<QRadioButton *>(b))
                    room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                            style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
                else if (qobject_cast<QCheckBox *>(b))
                    room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                            style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
                else if (qobject_cast<QPushButton *>(b)) {
                    QStyleOptionButton opt;
                    opt.initFrom(b);
                    room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
                }
                auto *tool = qobject_cast<QToolButton *>(b);
                // A tool button that shows only its icon never draws its text, so the width does
                // not matter; the wording was still checked above.
                if (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
                    Fits(at, b, b->text(), room);
            } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
                Known(at, g->title());
                Fits(at, g, g->title(), g->width() - 2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, g));
            } else if (auto *c = qobject_cast<QComboBox *>(w)) {
                QStyleOptionComboBox opt;
                opt.initFrom(c);
                // The edit field is what is left of the box beside the arrow, and it is where the
                // chosen item is shown.
                const int room =
                    style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
                // Genre names are ID3 data; only the item after them is the program's.
                const bool genres = c->objectName().contains(QStringLiteral("Genre"), Qt::CaseInsensitive);
                // The start decides which items are checked. A data box starts at count, so the
                // loop does not run; a genre box with 10 items starts at 9 and checks just the
                // last; any other box starts at 0.
                for (int i = ShowsData(c) ? c->count() : genres ? c->count() - 1 : 0; i < c->count(); ++i) {
                    Known(at, c->itemText(i));
                    Fits(at, c, c->itemText(i), room);
                }
            } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
                if (h->orientation() != Qt::Horizontal || !h->model())
                    continue;
                // s is a logical index for the hidden state, the caption and the size alike, so
                // the three belong together even if columns have been moved.
                for (int s = 0; s < h->count(); ++s) {
                    // A column not chosen shows nothing.
                    if (h->isSectionHidden(s))
                        continue;
                    const QString caption = h->model()->headerData(s, Qt::Horizontal).toString();
                    Known(at, caption);
                    Fits(at, h, caption,
                         h->sectionSize(s) - 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h));
                }
            } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
                // Each line is looked up as a text of its own; blank lines between them are
                // dropped.
                for (const QString &line : m->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    Known(at, line);
            } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
                // What is typed in the field is data, so just the hint shown while it is empty is
                // checked.
                Known(at, e->placeholderText());
            }
        }
    }

    void CheckMenu(const QMenu *Menu)
    {
        // Goes down into submenus by calling itself. Only the wording is checked here, not the
        // width.
        const QString where = QStringLiteral("menu ") + Menu->objectName();
        Known(where, Menu->title());
        for (const QAction *a : Menu->actions()) {
            if (a->isSeparator())
                continue;
            Known(where, a->text());
            // An action without a tip of its own answers with its text, so this passes for plain
            // items too.
            Known(where + QStringLiteral(" tip"), a->toolTip());
            if (a->menu())
                CheckMenu(a->menu());
        }
    }

    // The message boxes, file dialogs and prompts the commands asked for.
    void CheckDialogCalls()
    {
        // Calls are checked whether or not the command went on afterwards, so cancelled prompts
        // count as well.
        for (const TScriptedDialogs::TCall &c : m_Dlg->Calls) {
            const QString where = QStringLiteral("dialog ") + kt::Q(c.Kind);
            Known(where, c.Text);
            Known(where + QStringLiteral(" filter"), c.Options.Filter);
            if (c.Kind == "Input")
                Known(where + QStringLiteral(" caption"), c.Options.Title);
        }
        // Emptied so that no call is checked twice. The tests therefore compare their numbers of
        // calls and messages before they come here.
        m_Dlg->Calls.clear();
    }

    void ExpectNoProblems()
    {
        // Copied and cleared before the check, because QVERIFY2 returns from this function when it
        // fails and nothing after it would run.
        const QStringList problems = m_Problems;
        m_Problems.clear();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Two tagged files in the list, the first one selected.
    void FillList()
    {
        // The file name doubles as the title, so the two entries differ in their tags as well as
        // in their paths.
        for (const char *name : {"one.mp3", "two.mp3"})
            m_Form->AudioList->AddFile(kt::WriteMp3(m_Dir->File(name), 3, "Artist", name));
        // The files went straight into AudioList, past the table, so the model's count is brought
        // up to date before a row is selected.
        m_Form->ListModel().SetCount();
        m_Form->SetSelectedRows({0});
    }

    // Runs Command, which opens a modal window; Inside checks and closes that window.
    void WithModal(QAction *Command, const std::function<void(QWidget *)> &Inside)
    {
        bool seen = false;
        // Has to be set up before the trigger below, which does not return while the modal window
        // is open. The window's own event loop runs this action, and the locals captured by
        // reference are still alive then.
        kt::OnModal([&](QWidget *w) {
            seen = true;
            CheckWindow(w);
            Inside(w);
            // Inside may have closed the window with one of its buttons; if not, it is closed
            // here, since otherwise the trigger would go on waiting.
            if (w->isVisible())
                w->close();
        });
        Command->trigger();
        // Without this a command that opens no window would pass with nothing checked.
        QVERIFY2(seen, qPrintable(Command->objectName()));
    }

private slots:
    void initTestCase()
    {
        QString error;
        const QList<kt::TTsMessage> messages = kt::ReadTsFile(QString::fromUtf8(KELVANE_TS_FILE), &error);
        // ReadTsFile sets error only on failure, so an empty one means the file was opened and
        // read to its end.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_English = std::make_unique<kt::TShownTexts>(messages);
        QVERIFY(m_Translator.LoadEnglish());
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Kelvane"));
        // Comes before the first init, so every window of the tests is built with the translator
        // in place.
        QCoreApplication::installTranslator(&m_Translator);
    }

    void cleanupTestCase()
    {
        QCoreApplication::removeTranslator(&m_Translator);
        // Checked after the last test because misses build up over all of them, from whatever
        // window or command asked.
        const QStringList misses(m_Translator.Misses.begin(), m_Translator.Misses.end());
        QVERIFY2(misses.isEmpty(),
                 qPrintable(QStringLiteral("asked for without a translation:\n") + misses.join(QLatin1Char('\n'))));
    }

    void init()
    {
        OpenWindow();
        // The same starting size for each test, since the width checks depend on it.
        m_Form->resize(760, 440);
        m_Form->show();
        // Control sizes are dependable only after the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_Form.get()));
    }

    void cleanup()
    {
        // A test that failed halfway never reached ExpectNoProblems; its findings must not turn up
        // in the next test.
        m_Problems.clear();
        CloseWindow();
    }

    // Items that open a dialog end in "…", the others do not.
    void itemsThatOpenADialogEndInAnEllipsis()
    {
        // The single character U+2026. The second loop also turns down three separate dots, which
        // endsWith(ellipsis) would not notice.
        const QChar ellipsis(0x2026);
        for (QAction *a : {m_Form->Open, m_Form->SaveAs, m_Form->ExportHTML, m_Form->Print, m_Form->AddFile,
                           m_Form->AddDir, m_Form->EditTagA, m_Form->FindString1, m_Form->AdavSort, m_Form->about1,
                           m_Form->findChild<QAction *>(QStringLiteral("Settings1"))})
            QVERIFY2(a->text().endsWith(ellipsis), qPrintable(a->text()));
        for (QAction *a : {m_Form->New, m_Form->Save, m_Form->Delete, m_Form->Refresh, m_Form->Exit2})
            QVERIFY2(!a->text().endsWith(ellipsis) && !a->text().endsWith("..."_q), qPrintable(a->text()));
    }

    // Alt and a letter reach every menu and every item: each has an underlined letter of
    // its own in its menu.
    void everyMenuItemHasItsOwnUnderlinedLetter()
    {
        // A std::function rather than a plain lambda, so that the body can call itself for
        // submenus. Each call has its own set of letters, so an item may share its letter with one
        // in another menu.
        std::function<void(const QMenu *)> check = [&](const QMenu *Menu) {
            QSet<QChar> letters;
            for (const QAction *a : Menu->actions()) {
                if (a->isSeparator())
                    continue;
                const QString text = a->text();
                // Finds a mark followed by something other than a second mark. In "Save &As" it is
                // at position 5 and the letter is "a"; lower case makes "&A" and "&a" clash.
                const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
                if (at < 0) {
                    Problem(Menu->objectName(), QStringLiteral("no underlined letter in ") + text);
                    continue;
                }
                const QChar letter = text[at + 1].toLower();
                if (letters.contains(letter))
                    Problem(Menu->objectName(), QStringLiteral("the letter of %1 is taken").arg(text));
                letters.insert(letter);
                if (a->menu())
                    check(a->menu());
            }
        };
        // The titles in the menu bar share one set, apart from the items beneath them.
        QSet<QChar> tops;
        for (QAction *a : m_Form->menuBar()->actions()) {
            check(a->menu());
            const qsizetype at = a->text().indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && !tops.contains(a->text()[at + 1].toLower()), qPrintable(a->text()));
            tops.insert(a->text()[at + 1].toLower());
        }
        // These two menus do not hang from the menu bar, so the loop above does not reach them.
        check(m_Form->PopupMenu1);
        check(m_Form->SortPopup);
        ExpectNoProblems();
    }

    void menusToolBarListAndStatusBar()
    {
        FillList();
        // Every optional column shown, at its designed width.
        ApplyListColumns(*m_Form->ListView, m_Form->ListModel(), "AlbumArtist,Disc,Genre,Year,Composer,Cover", 0);
        m_Form->resize(m_Form->width() + 520, m_Form->height());
        m_Form->SetSelectedRows({0, 1});
        m_Form->AggiornaStatusBar();
        for (QAction *a : m_Form->menuBar()->actions())
            CheckMenu(a->menu());
        CheckMenu(m_Form->PopupMenu1);
        CheckMenu(m_Form->SortPopup);
        // The header's menu of the optional columns.
        QHeaderView *header = m_Form->ListView->horizontalHeader();
        // Emitted directly in place of a right click on the header. The menu has to open without
        // blocking for the lines after it to run.
        emit header->customContextMenuRequested(QPoint(4, 4));
        const auto columnMenus = header->findChildren<QMenu *>(QStringLiteral("ListColumnMenu"));
        QCOMPARE(columnMenus.size(), 1);
        CheckMenu(columnMenus.front());
        columnMenus.front()->close();
        // Takes in actions that stand in no menu, which CheckMenu cannot reach.
        for (QAction *a : m_Form->findChildren<QAction *>()) {
            Known(QStringLiteral("action ") + a->objectName(), a->text());
            Known(QStringLiteral("action tip ") + a->objectName(), a->toolTip());
        }
        Known(QStringLiteral("tool bar"), m_Form->ToolBar1->windowTitle());
        CheckWindow(m_Form.get());
        QCOMPARE(kt::PanelText(*m_Form, 1), "2 files"_q);
        ExpectNoProblems();
    }

    void messagesOfTheListCommands()
    {
        // Answers are lined up before the command that asks for them, because the command runs to
        // its end inside trigger.
        m_Dlg->Answer(std::vector<std::string>{kt::WriteMp3(m_Dir->File("a.mp3"), 3, "A", "a"),
                                               kt::WriteMp3(m_Dir->File("b.mp3"), 3, "B", "b")});
        m_Form->AddFile->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 2);
        // The list is unsaved: New and Open ask about it, and are cancelled.
        m_Form->New->trigger();
        m_Form->Open->trigger();
        m_Form->SettingObj->SetSavNotVal(false);
        // The folder does not exist, so Save fails and has to report it.
        m_Dlg->Answer(m_Dir->File("no/such/folder/list.m3u"));
        m_Form->Save->trigger();
        m_Form->AddDir->trigger();
        // The three moves have nowhere to go: the first row up, the last row to the bottom, and
        // the whole list down.
        m_Form->SetSelectedRows({0});
        m_Form->MoveUp->trigger();
        m_Form->SetSelectedRows({1});
        m_Form->MoveBottom->trigger();
        m_Form->SetSelectedRows({0, 1});
        m_Form->MoveDown->trigger();
        m_Form->WMDropFiles({m_Dir->File("notes.txt")});
        m_Form->WMDropFiles({m_Dir->File("x.txt"), m_Dir->File("y.txt")});
        m_Form->help->trigger();
        // A player folder without the player in it.
        m_Form->SettingObj->SetWAmPath(m_Dir->File(""));
        m_Form->Launch->trigger();
        // CheckDialogCalls sees only messages that were shown; the count is what catches a command
        // that has fallen silent.
        QCOMPARE(m_Dlg->Messages().size(), 8u);
        // Help is a page of its own now, in English.
        auto *help = m_Form->findChild<THelpForm *>();
        QVERIFY(help);
        CheckWindow(help);
        QVERIFY(help->HelpText->toPlainText().contains("Kelvane keeps lists of MP3 files"_q));
        QCOMPARE(m_Dlg->CallsOf("YesNoCancel").size(), 2u);
        // AddFile used the one file dialog, so the cancelled Open must have stopped at its
        // question.
        QCOMPARE(m_Dlg->CallsOf("Open").size(), 1u);
        CheckDialogCalls();
        ExpectNoProblems();
    }

    // The page takes the English fixed texts; the prompts before it are English too.
    void exportToHTML()
    {
        FillList();
        const std::string page = m_Dir->File("list.html");
        // The page exists already, so the export has to ask before replacing it; the answer true
        // below agrees, and the two texts after it fill the prompts.
        kt::WriteBytes(page, {});
        m_Dlg->Answer(page);
        m_Dlg->Answer(true);
        m_Dlg->Answer(std::string("My list"));
        m_Dlg->Answer(std::string("CD"));
        m_Form->ExportHTML->trigger();
        QCOMPARE(m_Dlg->CallsOf("Input").size(), 2u);
        CheckDialogCalls();
        const std::string text = kt::ReadText(page);
        for (const char *english :
             {"Source: CD", "<b>Contents</b>", "Artist total:", "Songs: <b>2</b>", "List made with Kelvane"})
            QVERIFY2(text.find(english) != std::string::npos, english);
        QVERIFY(text.find("Titles:") == std::string::npos);
        ExpectNoProblems();
    }

    // An error of the model shows its fixed text translated, its data as it is.
    void errorsOfTheModel()
    {
        FillList();
        // The missing folder makes the write fail after both prompts. No answer about replacing is
        // lined up, as there is no page to replace.
        const std::string page = m_Dir->File("no/such/folder/list.html");
        m_Dlg->Answer(page);
        m_Dlg->Answer(std::string("My list"));
        m_Dlg->Answer(std::string(""));
        m_Form->ExportHTML->trigger();
        QCOMPARE(m_Dlg->Messages(),
                 std::vector<std::string>{"Error: Unable to save the page to " + page + ": No such file or directory"});
        CheckDialogCalls();
        ExpectNoProblems();
    }

    // A settings file that cannot be read is reported in English when the window opens.
    void unreadableSettingsFile()
    {
        // The form made by init has already read its settings, so the broken file is written now
        // and a second form is opened on it, with dialogs of its own to record the message.
        QDir().mkpath(QString::fromStdString(m_Config->Path() + "/Dorvik"));
        kt::WriteText(m_Config->SettingsFile(), "this is not a registry file\n[[[\n");
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QCOMPARE(dlg.Messages().size(), 1u);
        const std::string shown = dlg.Messages()[0];
        // rfind with position 0 tests only the start of the text, so this asks whether the message
        // begins with these words.
        QVERIFY2(shown.rfind("Error: The settings file " + m_Config->SettingsFile() + " could not be read", 0) == 0,
                 shown.c_str());
        QVERIFY2(shown.find("It was kept as " + m_Config->SettingsFile() + ".bad, and the default") !=
                     std::string::npos,
                 shown.c_str());
    }

    void printOptionsAndPrintout()
    {
        FillList();
        TOneCopySetup setup;
        SetPrintSetup(&setup);
        // Declared after setup, so it runs first when the function ends, also on a failed check:
        // the global pointer is cleared before the object it points to is gone.
        auto restore = qScopeGuard([] { SetPrintSetup(nullptr); });
        // The printing happens inside the click, so the recorder is filled by the time WithModal
        // returns.
        WithModal(m_Form->Print, [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("Stampa"))->click(); });
        std::vector<std::string> printed;
        // Keeps what is drawn near the top and the bottom of the 3300-high canvas: a text at 150
        // stays, one at 1500 is dropped. The list's rows in between are data and would not be
        // found among the translations.
        for (const auto &t : setup.Recorder.Texts)
            if (t.Y < 300 || t.Y > 3000)
                printed.push_back(t.Text);
        QCOMPARE(printed.front(), std::string("MP3 list"));
        QCOMPARE(printed.back(), std::string("page 1"));
        for (const std::string &t : printed)
            Known(QStringLiteral("printout"), t);
        ExpectNoProblems();
    }

    // The planner's fixed texts are English; so is the message that refuses too many rows.
    void tapePlanner()
    {
        kt::RecordingSpreadsheet program;
        TSpreadsheetProgram *const own = std::exchange(m_Form->Spreadsheet, &program);
        std::vector<int> rows;
        // One more than the 24 the planner takes, so this is the smallest selection it has to
        // refuse.
        for (int i = 0; i < 25; ++i) {
            m_Form->AudioList->AddFile(kt::WriteMp3(m_Dir->File(std::to_string(i) + ".mp3"), 3, "Artist", "Song"));
            rows.push_back(i);
        }
        m_Form->ListModel().SetCount();
        m_Form->SetSelectedRows(rows);
        m_Form->MakeTape->trigger();
        QCOMPARE(m_Dlg->Messages(),
                 std::vector<std::string>{"Information: At most 24 songs can be laid out at a time"});
        CheckDialogCalls();
        m_Form->SetSelectedRows({0, 1});
        m_Form->MakeTape->trigger();
        m_Form->Spreadsheet = own;
        // One file for two commands: the refused attempt must not have opened anything.
        QCOMPARE(program.Opened.size(), std::size_t(1));
        const kt::XlsxSheet sheet = kt::ReadXlsx(program.Opened[0]);
        // The addresses follow the planner's layout, so moving a fixed text in the sheet means
        // changing them here.
        for (const char *cell : {"C1", "D1", "E1", "G2", "K2", "D26", "I18", "M18", "L26"})
            Known(QStringLiteral("planner ") + QLatin1String(cell), sheet.Cell(cell).Value);
        // Known lets an empty cell pass, so two cells are compared with their exact texts as well.
        QCOMPARE(sheet.Cell("G2").Value, std::string("Side A"));
        QCOMPARE(sheet.Cell("D26").Value, std::string("total"));
        ExpectNoProblems();
    }

    void arrangeSettingsAndAbout()
    {
        FillList();
        WithModal(m_Form->AdavSort, [](QWidget *w) {
            auto *first = w->findChild<QComboBox *>(QStringLiteral("Index1"));
            first->setCurrentIndex(0);
        });
        WithModal(m_Form->Settings,
                  [](QWidget *w) { w->findChild<QAction *>(QStringLiteral("DEwapathButton"))->trigger(); });
        // Nothing to do inside: WithModal itself checks the window and closes it.
        WithModal(m_Form->about1, [](QWidget *) {});
        CheckDialogCalls();
        ExpectNoProblems();
    }

    void findDialog()
    {
        FillList();
        // The find window is not modal, so trigger returns at once and the window is looked up
        // among the form's children instead of through WithModal.
        m_Form->FindBtn->trigger();
        auto *find = m_Form->findChild<TFindForm *>();
        QVERIFY(find);
        QVERIFY(QTest::qWaitForWindowExposed(find));
        CheckWindow(find);
        // No entry matches this, so the search must end in exactly one message.
        find->Edit1->setText(QStringLiteral("no such name"));
        find->Next->click();
        QCOMPARE(m_Dlg->Messages().size(), 1u);
        CheckDialogCalls();
        find->close();
        ExpectNoProblems();
    }

    void singleFileEditor()
    {
        FillList();
        // Lined up before the editor opens, because the yes-or-no question comes while WithModal
        // is still waiting for the window to close.
        m_Dlg->Answer(false);
        WithModal(m_Form->EditTagA, [this](QWidget *w) {
            auto *editor = qobject_cast<TSinTagEd *>(w);
            editor->AddOtInf->click();
            editor->ebArtist->setText(QStringLiteral("Ω"));
            // WithModal checked the editor as it opened; this second look covers what the click
            // and the new artist have changed.
            CheckWindow(editor);
            // The frames and the cover, each on its tab.
            for (int tab = 1; tab < editor->tabTags->count(); ++tab) {
                editor->tabTags->setCurrentIndex(tab);
                // The tab bar draws the captions itself; they are not widgets, so CheckWindow does
                // not read them.
                Known(QStringLiteral("tab"), editor->tabTags->tabText(tab));
                CheckWindow(editor);
            }
            editor->tabTags->setCurrentIndex(0);
            editor->Prior->click();
            editor->BtnRemove->click();
        });
        // Both numbers are compared before CheckDialogCalls empties the record.
        QCOMPARE(m_Dlg->Messages().size(), 1u);
        QCOMPARE(m_Dlg->CallsOf("YesNo").size(), 1u);
        CheckDialogCalls();
        ExpectNoProblems();
    }

    void multipleFileEditor()
    {
        FillList();
        // With two rows selected the same command opens the multiple-file editor; with the single
        // row left by FillList it opens the other one.
        m_Form->SetSelectedRows({0, 1});
        WithModal(m_Form->EditTagA, [this](QWidget *w) {
            auto *editor = qobject_cast<TEditTAG *>(w);
            editor->EditArtist->setText(QStringLiteral("Ω"));
            CheckWindow(editor);
        });
        ExpectNoProblems();
    }
};

// Provides main with a QApplication and runs the private slots, each test between init and
// cleanup. The .moc file is included after it because a Q_OBJECT class declared in a .cpp file
// needs its generated code in the same unit.
QTEST_MAIN(tst_EnglishWindow)
#include "tst_EnglishWindow.moc"
