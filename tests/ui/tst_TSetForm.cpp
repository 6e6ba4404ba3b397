// The settings dialog with the command that stores its values, the About box and Help.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "model/text/Collation.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "platform/Registry.h"
#include "settings/SettingObj.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/About.h"
#include "ui/HelpDialog.h"
#include "ui/SettingsDialog.h"

namespace {

// Runs Drive on the modal dialog of type T once a command has shown it; *Shown tells
// whether one came.
template <class T> void WhenShown(const std::function<void(T &)> &Drive, bool *Shown)
{
    *Shown = false;
    // The timer fires once an event loop runs, which is the dialog's own loop inside the command,
    // so call this right before the trigger. Drive is captured by copy because the std::function
    // made from the caller's lambda is gone by then. The variable behind Shown must still be
    // alive.
    QTimer::singleShot(0, [Drive, Shown] {
        // Without a modal dialog of type T nothing is driven and *Shown stays false, which the
        // callers check after the trigger.
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            *Shown = true;
            Drive(*w);
            // A check that failed halfway must not leave the command waiting.
            if (w->isVisible())
                w->reject();
        }
    });
}

}  // namespace

// The settings tests open the dialog with the window's own command, drive it through WhenShown and
// then compare what SettingObj holds. The command blocks until the dialog closes, so the checks
// after trigger() see the final state.
class tst_TSetForm : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    // A known folder, which the tests expect back as "/old/player/" because the stored path ends
    // in a delimiter. Apply refuses a folder that does not exist, so a test that applies other
    // settings clears this one first.
    void init()
    {
        OpenWindow();
        m_Form->SettingObj->SetWAmPath("/old/player");
    }
    void cleanup() { CloseWindow(); }

    void dialogShowsTheStoredValues()
    {
        TSetForm form(*m_Dlg, m_Form.get());
        QCOMPARE(form.windowTitle(), QStringLiteral("SetForm"));
        QCOMPARE(form.size(), QSize(329, 223));
        QCOMPARE(form.WinAmpPath->text(), QStringLiteral("WinAmpPath"));
        QCOMPARE(form.Button1->text(), QStringLiteral("Apply"));
        QCOMPARE(form.Button2->text(), QStringLiteral("Cancel"));
        QStringList players;
        // The item data is the key that is stored, the item text what the user reads: "vlc" is
        // shown as "VLC". The order of the players is part of the check.
        for (int i = 0; i < form.cbPlayer->count(); ++i)
            players << form.cbPlayer->itemData(i).toString();
        QCOMPARE(players, (QStringList{QStringLiteral("audacious"), QStringLiteral("mpv"), QStringLiteral("vlc"),
                                       QStringLiteral("strawberry"), QStringLiteral("mpris")}));

        form.ShowValues("/old/player/", "vlc", "/opt/vlc/bin/vlc");
        QCOMPARE(form.DEwapath->text(), QStringLiteral("/old/player/"));
        QCOMPARE(form.cbPlayer->currentText(), QStringLiteral("VLC"));
        QCOMPARE(form.ebPlayerProgram->text(), QStringLiteral("/opt/vlc/bin/vlc"));
        QCOMPARE(form.ebPlayerProgram->placeholderText(), QStringLiteral("vlc (the player's own)"));
        // No folder is kept as "/"; a name the link does not know shows Audacious.
        form.ShowValues("/", "winamp", "");
        QCOMPARE(form.DEwapath->text(), QString());
        QCOMPARE(form.PlayerName(), std::string("audacious"));
        QCOMPARE(form.ebPlayerProgram->placeholderText(), QStringLiteral("audacious (the player's own)"));

        // The button opens the folder browser, at the folder typed when there is one.
        m_Dlg->Answer(std::string("/chosen/folder"));
        // The field is empty here, so the browser gets no start folder. The second trigger finds a
        // folder typed in and passes it on; no answer is queued for that one, and the field keeps
        // its text.
        form.DEwapathButton->trigger();
        QCOMPARE(form.DEwapath->text(), QStringLiteral("/chosen/folder"));
        form.DEwapath->setText(QString::fromStdString(m_Dir->Path()));
        form.DEwapathButton->trigger();
        QCOMPARE(form.DEwapath->text(), QString::fromStdString(m_Dir->Path()));
        const auto browsed = m_Dlg->CallsOf("Folder");
        QCOMPARE(browsed.size(), std::size_t(2));
        QCOMPARE(browsed[0].Options.InitialDir, std::string());
        QCOMPARE(browsed[1].Options.InitialDir, m_Dir->Path());
    }

    // Each row gives the text typed, the way the dialog is left and what must be stored. A refused
    // or cancelled row must leave "/old/player/", the value from init().
    void settingsStoresOnlyAnExistingFolder_data()
    {
        QTest::addColumn<QString>("text");    // "$DIR" stands for an existing folder
        QTest::addColumn<QString>("close");   // "Apply", "Cancel", "close box", "browse" (then Apply)
        QTest::addColumn<bool>("refused");    // Apply said that the folder does not exist
        QTest::addColumn<QString>("stored");  // "$DIR/" or the old value
        QTest::newRow("empty: the PATH") << ""
                                         << "Apply" << false << "/";
        QTest::newRow("missing folder") << "$DIR/nope"
                                        << "Apply" << true << "/old/player/";
        // The test creates this file itself, so the path exists and is refused for not being a
        // folder.
        QTest::newRow("a file") << "$DIR/file.mp3"
                                << "Apply" << true << "/old/player/";
        QTest::newRow("existing folder") << "$DIR"
                                         << "Apply" << false << "$DIR/";
        // The delimiter is not doubled: "$DIR" and "$DIR/" are stored alike.
        QTest::newRow("with its delimiter") << "$DIR/"
                                            << "Apply" << false << "$DIR/";
        // The field starts empty, so "$DIR/" can come only from the browser's answer.
        QTest::newRow("chosen in the browser") << ""
                                               << "browse" << false << "$DIR/";
        QTest::newRow("Cancel") << "$DIR"
                                << "Cancel" << false << "/old/player/";
        QTest::newRow("close box") << "$DIR"
                                   << "close box" << false << "/old/player/";
    }
    void settingsStoresOnlyAnExistingFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, close);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        const QString dir = QString::fromStdString(m_Dir->Path());
        kt::WriteText(m_Dir->File("file.mp3"), "x");
        // The rows are built before init() runs for them, so they carry "$DIR" and the real path
        // is put in here. QFETCH made local copies, which may be changed.
        text.replace(QStringLiteral("$DIR"), dir);
        stored.replace(QStringLiteral("$DIR"), dir);
        if (close == QStringLiteral("browse"))
            m_Dlg->Answer(m_Dir->Path());

        bool shown = false;
        bool stayed = false;
        WhenShown<TSetForm>(
            [&](TSetForm &F) {
                QCOMPARE(F.DEwapath->text(), QStringLiteral("/old/player/"));
                F.DEwapath->setText(text);
                if (close == QStringLiteral("browse"))
                    F.DEwapathButton->trigger();
                if (close == QStringLiteral("Cancel"))
                    F.Button2->click();
                else if (close == QStringLiteral("close box"))
                    F.close();
                else
                    F.Button1->click();
                // A refused folder keeps the dialog open with what was typed.
                stayed = F.isVisible() && F.DEwapath->text() == text;
                // stayed is read before this Cancel, which closes the refused dialog so that the
                // command can return.
                if (stayed)
                    F.Button2->click();
            },
            &shown);
        m_Form->Settings->trigger();
        QVERIFY(shown);
        QCOMPARE(stayed, refused);
        QCOMPARE(QString::fromStdString(m_Form->SettingObj->WAmPath()), stored);
        // The warning names the folder as it was typed, so the "missing folder" row expects a path
        // ending in "/nope". The other rows must pass without any message.
        if (refused)
            QCOMPARE(m_Dlg->Messages(),
                     std::vector<std::string>{"Warning: The folder " + text.toStdString() + " does not exist."});
        else
            QVERIFY(m_Dlg->Messages().empty());
        QVERIFY(m_Form->findChildren<TSetForm *>().isEmpty());

        // Opened again, the field shows what is stored.
        WhenShown<TSetForm>(
            [&](TSetForm &F) {
                // The second opening reads the setting anew: after a refusal or a Cancel that is
                // the old value, and a stored "/" comes back as an empty field.
                QCOMPARE(F.DEwapath->text(), stored == QStringLiteral("/") ? QString() : stored);
                F.Button2->click();
            },
            &shown);
        m_Form->Settings->trigger();
        QVERIFY(shown);
    }

    void settingsStoresThePlayerAndItsProgram()
    {
        QCOMPARE(m_Form->SettingObj->Player(), std::string("audacious"));
        QCOMPARE(m_Form->PlayerBusName(), QStringLiteral("org.atheme.audacious"));
        bool shown = false;
        WhenShown<TSetForm>(
            [&](TSetForm &F) {
                QCOMPARE(F.cbPlayer->currentText(), QStringLiteral("Audacious"));
                F.cbPlayer->setCurrentIndex(F.cbPlayer->findData(QStringLiteral("mpv")));
                F.ebPlayerProgram->setText(QStringLiteral("/opt/mpv/mpv"));
                // The stored folder is gone: Apply would refuse it.
                F.DEwapath->clear();
                F.Button1->click();
            },
            &shown);
        m_Form->Settings->trigger();
        QVERIFY(shown);
        QCOMPARE(m_Form->SettingObj->Player(), std::string("mpv"));
        QCOMPARE(m_Form->SettingObj->PlayerProgram(), std::string("/opt/mpv/mpv"));
        // The window must follow the new player at once, without being opened again.
        QCOMPARE(m_Form->PlayerBusName(), QStringLiteral("org.mpris.MediaPlayer2.mpv"));
    }

    void settingsStoresWhichTagsAWriteTouches()
    {
        // The guard is a named object so that it lives until the test ends, past the change to V2
        // below. A bare temporary would be gone after this line.
        const kt::ScopedTagWrite restore(TTagWrite::Existing);
        QCOMPARE(m_Form->SettingObj->WriteTags(), TTagWrite::Existing);
        bool shown = false;
        WhenShown<TSetForm>(
            [&](TSetForm &F) {
                QCOMPARE(F.CBWriteTags->currentText(), QStringLiteral("The tags each file carries"));
                QCOMPARE(F.CBWriteTags->count(), 4);
                QVERIFY(!F.CBWriteTags->toolTip().isEmpty());
                F.CBWriteTags->setCurrentIndex(2);
                F.DEwapath->clear();
                F.Button1->click();
            },
            &shown);
        m_Form->Settings->trigger();
        QVERIFY(shown);
        QCOMPARE(m_Form->SettingObj->WriteTags(), TTagWrite::V2);
        // GetTagWrite() is read apart from the setting object; Apply has to change both.
        QCOMPARE(GetTagWrite(), TTagWrite::V2);
    }

    // "Order": natural unless chosen otherwise; the choice reaches the sorts at once.
    void settingsChoosesTheOrderOfTexts()
    {
        QCOMPARE(m_Form->SettingObj->TextOrder(), TTextOrder::Natural);
        QCOMPARE(GetTextOrder(), TTextOrder::Natural);
        bool shown = false;
        WhenShown<TSetForm>(
            [&](TSetForm &F) {
                // Natural is selected although it is not the first entry, so choosing index 0 is a
                // real change. It must show both in the setting and in GetTextOrder().
                QCOMPARE(F.CBOrder->currentText(), QStringLiteral("Natural"));
                QCOMPARE(F.CBOrder->count(), 2);
                F.CBOrder->setCurrentIndex(0);  // "As stored (byte by byte)"
                F.DEwapath->clear();
                F.Button1->click();
            },
            &shown);
        m_Form->Settings->trigger();
        QVERIFY(shown);
        QCOMPARE(m_Form->SettingObj->TextOrder(), TTextOrder::Bytes);
        QCOMPARE(GetTextOrder(), TTextOrder::Bytes);
    }

    void aboutShowsTheProgramAndCloses()
    {
        bool shown = false;
        // -1 is neither Accepted nor Rejected, so the check at the end cannot pass unless the
        // callback has read a result.
        int result = -1;
        WhenShown<TAboutBox>(
            [&](TAboutBox &B) {
                QCOMPARE(B.windowTitle(), QStringLiteral("About"));
                QCOMPARE(B.size(), QSize(370, 242));
                QCOMPARE(B.ProductName->text(), QStringLiteral("Kelvane"));
                QVERIFY(B.ProductName->font().bold());
                QCOMPARE(B.Version->text(), QStringLiteral("Version 2.0"));
                QVERIFY(!B.Copyright->text().isEmpty());
                QCOMPARE(B.Comments->text(), QStringLiteral("Free software under the MIT licence."));
                QVERIFY(!B.ProgramIcon->pixmap().isNull());
                QCOMPARE(B.OKButton->text(), QStringLiteral("OK"));
                QVERIFY(B.OKButton->isDefault());
                // Return is sent to the dialog, not to the button, so it works through the default
                // button. The result is read here because the box no longer exists once the
                // command has returned.
                QTest::keyClick(&B, Qt::Key_Return);
                result = B.result();
            },
            &shown);
        m_Form->about1->trigger();
        QVERIFY(shown);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(m_Form->findChildren<TAboutBox *>().isEmpty());
    }

    // Tab goes down the dialog as it is laid out, from the player folder to the buttons.
    void tabFollowsTheLayout()
    {
        TSetForm f(*m_Dlg);
        // Shown without exec(), so the test goes on. The walk below skips widgets that are not
        // visible, so the form has to be shown first.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QList<QWidget *> wanted{static_cast<QWidget *>(f.DEwapath),    f.cbPlayer,   f.ebPlayerProgram, f.CBTags,
                                      static_cast<QWidget *>(f.CBWriteTags), f.CBCodePage, f.CBOrder};
        QWidget *w = f.DEwapath;
        for (int i = 1; i < wanted.size(); ++i) {
            // Steps past what Tab would not stop at: widgets without tab focus, hidden ones and
            // children of a wanted widget. Each walk starts from the last match, so the order is
            // checked too, and a tab stop in between that is not in the list fails the comparison.
            do
                w = w->nextInFocusChain();
            // The line of an editable box is the box's own part of the chain.
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || wanted.contains(w->parentWidget()));
            QCOMPARE(w, wanted[i]);
        }
    }

    // Help said there is no help. It shows a page: what the program does, the main
    // commands with the keys that work, and where the settings are kept.
    void helpShowsItsPage()
    {
        // Help is not modal, so trigger() returns with the page still open and WhenShown is not
        // needed.
        m_Form->help->trigger();
        QVERIFY(m_Dlg->Messages().empty());
        auto *page = m_Form->findChild<THelpForm *>();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QVERIFY(!page->isModal());
        const QString text = page->HelpText->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Kelvane keeps lists of MP3 files")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("File → Save As")), qPrintable(text));
        QVERIFY2(text.contains(m_Form->SaveAs->shortcut().toString(QKeySequence::NativeText)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Add → Directory")), qPrintable(text));
        QVERIFY2(text.contains(m_Form->FindString1->shortcut().toString(QKeySequence::NativeText)), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(RegistryFileName())), qPrintable(text));
        // Every command of every menu, submenus too, is on the page: it is made from them.
        for (const char *command : {"Edit → Undo", "Selected → Rename Files", "Selected → Tags from File Names",
                                    "Selected → Number Tracks", "Selected → Find Moved Files", "Player → ContPlay",
                                    "Player → RandPlay", "Setup → Playlist Files → Full Paths", "? → About"})
            QVERIFY2(text.contains(QString::fromUtf8(command)), command);
        // Counts the commands that stand directly in the top menus. Separators and submenus are
        // left out; the list above covers a submenu command by its full path.
        int commands = 0;
        for (QAction *top : m_Form->menuBar()->actions())
            for (QAction *a : top->menu()->actions())
                if (!a->isSeparator() && !a->menu()) {
                    // The mnemonic mark and the trailing dots are dropped before the search, so
                    // "&Find..." would be looked up as "Find". The ellipsis can be one character
                    // or three dots, hence chop(1) or chop(3).
                    ++commands;
                    QString caption = a->text();
                    caption.remove(QLatin1Char('&'));
                    if (caption.endsWith(QChar(0x2026)))
                        caption.chop(1);
                    else if (caption.endsWith(QStringLiteral("...")))
                        caption.chop(3);
                    QVERIFY2(text.contains(caption), qPrintable(caption));
                }
        // Guards against an empty walk, in which the check inside the loop would pass without
        // having run.
        QVERIFY(commands > 30);
        QVERIFY2(text.contains(m_Form->Undo->shortcut().toString(QKeySequence::NativeText)), qPrintable(text));
        // Help again brings the one page to the front.
        m_Form->help->trigger();
        QCOMPARE(m_Form->findChildren<THelpForm *>().size(), 1);
        page->BClose->click();
        // The page may be deleted only when the event loop runs again, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(m_Form->findChildren<THelpForm *>().isEmpty());
    }
};

QTEST_MAIN(tst_TSetForm)
#include "tst_TSetForm.moc"
