// The find dialog: the rows a search step tests, matching, and the window around it.
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "tests/ui/BareBrowser.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FindDialog.h"
#include "ui/ListModel.h"

namespace {

using Rows = std::vector<int>;
// Shown when no row contains the text, the selected one included; there is a different message
// when only the selected row does.
const char *const NoMatch = "No matches found for this string";

// The rows a step asks about when nothing matches.
Rows Visited(int Count, int First, bool Down)
{
    // The predicate notes each row and refuses it, so SearchRows() goes through its complete pass
    // and the order can be read from the list.
    Rows asked;
    const int found = SearchRows(Count, First, Down, [&](int Row) {
        asked.push_back(Row);
        return false;
    });
    // With nothing accepted the result must be -1. Any other value adds -100, which is in no
    // expected list, so the comparison fails.
    if (found != -1)
        asked.push_back(-100);
    return asked;
}

}  // namespace

// Lets a list of rows be a test data column, since addColumn and QFETCH pass values through
// QVariant.
Q_DECLARE_METATYPE(Rows)

class tst_TFindForm : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    // Called before each data row too, so searches always start from a newly opened window.
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void stepTestsTheRowsInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");  // first selected row, -1 for none
        QTest::addColumn<bool>("down");
        QTest::addColumn<Rows>("visited");
        // From row 4 of 10 the pass asks 5 to 9, wraps, and asks 0 to 3. Row 4 itself is not
        // asked, so a pass covers at most Count - 1 rows.
        QTest::newRow("row 4, down") << 10 << 4 << true << Rows{5, 6, 7, 8, 9, 0, 1, 2, 3};
        QTest::newRow("row 4, up") << 10 << 4 << false << Rows{3, 2, 1, 0, 9, 8, 7, 6, 5};
        // Without a selection the pass starts at row 0 and still stops after nine rows, so row 9
        // is not asked. Upwards it starts at 9 and leaves out row 0.
        // theRowThePassStopsShortOfIsTestedLast() covers what happens to that row.
        QTest::newRow("none, down") << 10 << -1 << true << Rows{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("none, up") << 10 << -1 << false << Rows{9, 8, 7, 6, 5, 4, 3, 2, 1};
        QTest::newRow("last row, down") << 10 << 9 << true << Rows{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("first row, up") << 10 << 0 << false << Rows{9, 8, 7, 6, 5, 4, 3, 2, 1};
        // Count - 1 is 0 here, so the predicate is not called at all.
        QTest::newRow("one row") << 1 << 0 << true << Rows{};
        QTest::newRow("one row, none") << 1 << -1 << false << Rows{};
        QTest::newRow("empty") << 0 << -1 << true << Rows{};
        // A selection past a list that shrank counts as none.
        QTest::newRow("stale selection") << 3 << 7 << true << Rows{0, 1};
    }
    void stepTestsTheRowsInOrder()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(bool, down);
        QFETCH(Rows, visited);
        QCOMPARE(Visited(count, first, down), visited);
    }

    void matchFoldsOnlyAToZ_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("matches");
        QTest::newRow("folded") << "/music/ABC/x.mp3"
                                << "abc" << false << true;
        QTest::newRow("exact") << "/music/ABC/x.mp3"
                               << "abc" << true << false;
        QTest::newRow("exact hit") << "/music/ABC/x.mp3"
                                   << "ABC" << true << true;
        // Only the letters A to Z are folded. É and é stay different, so "café" is not found in
        // "CAFÉ" even with case ignored.
        QTest::newRow("accented capital") << "/music/CAFÉ.mp3"
                                          << "café" << false << false;
        // The same name matches once the É is typed as a capital; c, a and f are folded as usual.
        QTest::newRow("accent kept") << "/music/CAFÉ.mp3"
                                     << "cafÉ" << false << true;
        // An empty search text matches no row, although as a substring it would be found in every
        // name.
        QTest::newRow("empty text") << "/music/x.mp3"
                                    << "" << false << false;
    }
    void matchFoldsOnlyAToZ()
    {
        QFETCH(QString, row);
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, matches);
        QCOMPARE(FindMatches(row.toStdString(), text.toStdString(), caseSensitive), matches);
    }

    void findCommandOpensANewWindowEachTime()
    {
        // One entry: nothing to search.
        m_Form->AudioList->AddFile("/nowhere/a.mp3");
        // The command looks at the number of rows, so the model must be told of the new entry
        // before it is triggered.
        m_Form->ListModel().SetCount();
        m_Form->FindBtn->trigger();
        QVERIFY(m_Form->findChildren<TFindForm *>().isEmpty());

        m_Form->AudioList->AddFile("/nowhere/b.mp3");
        m_Form->ListModel().SetCount();
        m_Form->FindBtn->trigger();
        // The button and the menu command each open a window of their own; neither reuses the one
        // already open.
        m_Form->FindString1->trigger();
        const QList<TFindForm *> windows = m_Form->findChildren<TFindForm *>();
        QCOMPARE(windows.size(), 2);
        for (TFindForm *f : windows) {
            QVERIFY(f->isVisible());
            QVERIFY(!f->isModal());
            QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(f->windowTitle(), QStringLiteral("FindForm"));
            // Index 1 is Down and 0 is Up, the values other tests pass to SetDirectionItemIndex().
            QCOMPARE(f->DirectionItemIndex(), 1);
            QVERIFY(f->findChild<QRadioButton *>(QStringLiteral("Down"))->isChecked());
            QVERIFY(!f->CaseSen->isChecked());
            QCOMPARE(f->CaseSen->text(), QStringLiteral("Case Sensitive"));
            QCOMPARE(f->Next->text(), QStringLiteral("Next"));
            QCOMPARE(f->Cancel->text(), QStringLiteral("Cancel"));
        }
        // Escape and Cancel close a window, which then goes away.
        QPointer<TFindForm> first = windows[0], second = windows[1];
        QTest::keyClick(first->Edit1, Qt::Key_Escape);
        second->Cancel->click();
        // Deferred deletion normally waits for the event loop. Sending these events by hand makes
        // it happen now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(!second);
    }

    void nextSelectsTheFoundRowAndGoesOnFromIt()
    {
        AddSongs(10);
        TFindForm *find = OpenFind();
        find->Edit1->setText(QStringLiteral("SONG"));
        // With several rows selected the search goes on from the first, row 4, and the row found
        // replaces the whole selection.
        m_Form->SetSelectedRows({4, 6, 7});
        // Enter acts as Next, once.
        QTest::keyClick(find->Edit1, Qt::Key_Return);
        // Row 5 also shows that Enter searched once: a second step from the same key press would
        // have ended on row 6.
        QCOMPARE(m_Form->SelectedRows(), Rows{5});
        find->Next->click();
        QCOMPARE(m_Form->SelectedRows(), Rows{6});

        // Up from row 0 wraps to the last row.
        m_Form->SetSelectedRows({0});
        find->findChild<QRadioButton *>(QStringLiteral("Up"))->click();
        find->Next->click();
        QCOMPARE(m_Form->SelectedRows(), Rows{9});
        QVERIFY(m_Dlg->Calls.empty());
    }

    // After the last match "No file name contains this text." used to show although the
    // selected row contained it, and without a selection the row the pass stops short
    // of was never found. The selected row is the last match now; the other is searched.
    void theRowThePassStopsShortOfIsTestedLast_data()
    {
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");  // -1: the message
        QTest::addColumn<QString>("message");
        const QString other = QStringLiteral("No other file name contains this text.");
        const QString none = QString::fromLatin1(NoMatch);
        // The other nine rows are asked first and do not match. Row 4 is tested last and does
        // contain "song4", so the message speaks of other file names and the selection stays.
        QTest::newRow("own row") << Rows{4} << true << "song4" << -1 << other;
        QTest::newRow("own row, up") << Rows{4} << false << "song4" << -1 << other;
        QTest::newRow("own row of several") << Rows{4, 6} << true << "song4" << -1 << other;
        // Row 4 is "song4.mp3" and does not contain "song44", so the plain message is right even
        // with a row selected.
        QTest::newRow("nowhere") << Rows{4} << true << "song44" << -1 << none;
        QTest::newRow("nowhere, none selected") << Rows{} << true << "song44" << -1 << none;
        // The pass asks rows 0 to 8 without success, and the row left over, 9, is then tested and
        // selected.
        QTest::newRow("none, down finds the last") << Rows{} << true << "song9" << 9 << QString();
        QTest::newRow("none, up finds the first") << Rows{} << false << "song0" << 0 << QString();
        QTest::newRow("none, down") << Rows{} << true << "song0" << 0 << QString();
        QTest::newRow("none, up") << Rows{} << false << "song9" << 9 << QString();
        QTest::newRow("wraps down") << Rows{8} << true << "song2" << 2 << QString();
    }
    void theRowThePassStopsShortOfIsTestedLast()
    {
        QFETCH(Rows, selected);
        QFETCH(bool, down);
        QFETCH(QString, text);
        QFETCH(int, found);
        QFETCH(QString, message);
        AddSongs(10);
        TFindForm *find = OpenFind();
        m_Form->SetSelectedRows(selected);
        find->SetDirectionItemIndex(down ? 1 : 0);
        find->Edit1->setText(text);
        find->Next->click();
        if (found < 0) {
            // The whole list of messages is compared, so a second box would fail the test as well.
            QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Information: " + message.toStdString()});
            // A search that finds nothing leaves the selection as it was, with all its rows.
            QCOMPARE(m_Form->SelectedRows(), selected);
        } else {
            QVERIFY(m_Dlg->Calls.empty());
            QCOMPARE(m_Form->SelectedRows(), Rows{found});
        }
    }

    // The label was bold and larger than the rest, and nothing said what is searched.
    void theDialogSaysItSearchesFileNamesInItsOwnType()
    {
        AddSongs(2);
        TFindForm *find = OpenFind();
        QCOMPARE(find->Edit1->placeholderText(), QStringLiteral("Part of a file name or folder"));
        QCOMPARE(find->Label1->font(), find->Edit1->font());
        QVERIFY(!find->Label1->font().bold());
    }

    void caseSensitiveMatchesTheNamesOwnCapitals()
    {
        AddSongs(5);
        TFindForm *find = OpenFind();
        find->Edit1->setText(QStringLiteral("SONG3"));
        find->Next->click();
        QCOMPARE(m_Form->SelectedRows(), Rows{3});
        find->CaseSen->setChecked(true);
        // Row 3 is selected from the first search. Clearing it makes the last step find "song3" as
        // a new match; with row 3 still selected that step would report that no other name
        // contains the text.
        m_Form->SetSelectedRows({});
        find->Next->click();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{std::string("Information: ") + NoMatch});
        find->Edit1->setText(QStringLiteral("song3"));
        find->Next->click();
        QCOMPARE(m_Form->SelectedRows(), Rows{3});
    }

    void foundRowIsScrolledIntoView()
    {
        // The target is row 300, behind 300 fillers, and one more filler follows it. So it is far
        // below the visible part and is not the last row, which is tested apart from the pass.
        for (int i = 0; i < 301; ++i)
            m_Form->AudioList->AddFile(i == 300 ? "/nowhere/target.mp3" : "/nowhere/filler.mp3");
        m_Form->AudioList->AddFile("/nowhere/filler.mp3");
        m_Form->ListModel().SetCount();
        // The visible area is compared below, and a view has its real size only once it is shown.
        m_Form->show();
        TFindForm *find = OpenFind();
        find->Edit1->setText(QStringLiteral("target"));
        find->Next->click();
        QCOMPARE(m_Form->SelectedRows(), Rows{300});
        const QRect row = m_Form->ListView->visualRect(m_Form->ListModel().index(300, 0));
        QVERIFY(m_Form->ListView->viewport()->rect().intersects(row));
    }

    void searchInAListEmptiedMeanwhileDoesNothing()
    {
        AddSongs(3);
        TFindForm *find = OpenFind();
        // The find window is not modal, so the list can be emptied while it stays open. Next must
        // then cope with zero rows, without a message and without a selection.
        m_Form->New->trigger();
        find->Edit1->setText(QStringLiteral("song"));
        find->Next->click();
        QVERIFY(m_Dlg->Calls.empty());
        QVERIFY(m_Form->SelectedRows().empty());
    }

    // The box used to open behind the find dialog, which stays on top, and the program
    // looked frozen. It opens above it now, also with the desktop's own dialogs.
    void noMatchMessageOpensAboveTheFindDialog()
    {
        // A window of its own is used because the fixture's m_Form has its dialogs scripted, and
        // no real message box would appear.
        TMainForm form;  // the desktop's dialogs
        for (int i = 0; i < 3; ++i)
            form.AudioList->AddFile("/nowhere/" + std::to_string(i) + ".mp3");
        form.ListModel().SetCount();
        form.show();
        form.FindBtnClick();
        auto *find = form.findChild<TFindForm *>();
        QVERIFY(find);
        QVERIFY(find->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        find->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(find));
        find->Edit1->setText(QStringLiteral("no such text"));
        QString text;
        QWidget *owner = nullptr;
        bool onTop = false;
        // Reads everything while the box exists and then closes it. Next->click() below returns
        // only after that, so the values can be compared right after the click.
        kt::OnModal([&](QWidget *Box) {
            // The object name Qt itself gives to the text label of a message box.
            text = Box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
            owner = Box->parentWidget();
            onTop = Box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            Box->close();
        });
        find->Next->click();
        QCOMPARE(text, QString::fromLatin1(NoMatch));
        // With the find dialog as its parent and the same stay-on-top flag, the box is stacked
        // above it.
        QCOMPARE(owner, find);
        QVERIFY(onTop);
        find->close();
    }

    // The dialog needs the list, its rows, their selection and the dialogs, not the main
    // window: a bare list stands in for it.
    void searchesABareListWithoutTheMainWindow()
    {
        kt::TBareBrowser list({"/nowhere/a.mp3", "/nowhere/song.mp3", "/nowhere/c.mp3"});
        // Declared after the list, so it is destroyed first and takes the find dialog, its child,
        // with it while the list still exists.
        QWidget owner;
        auto *find = new TFindForm(list, &owner);
        find->show();
        find->Edit1->setText(QStringLiteral("SONG"));
        find->Next->click();
        QCOMPARE(list.SelectedRows(), Rows{1});
        QCOMPARE(list.Shown, Rows{1});
        find->Edit1->setText(QStringLiteral("nothing"));
        find->Next->click();
        QCOMPARE(list.Scripted().Messages(), std::vector<std::string>{std::string("Information: ") + NoMatch});
        // The failed search leaves the row found before selected.
        QCOMPARE(list.SelectedRows(), Rows{1});
    }

private:
    // Rows 0..Count-1 named "/nowhere/song<i>.mp3": no file is needed to be searched.
    void AddSongs(int Count)
    {
        for (int i = 0; i < Count; ++i)
            m_Form->AudioList->AddFile("/nowhere/song" + std::to_string(i) + ".mp3");
        // One call after the loop is enough for the model to take over all the new rows.
        m_Form->ListModel().SetCount();
    }
    // Opens a new window and returns the last one among the children, which is the newest. The
    // result is null if the list has fewer than two entries, because no window opens then.
    TFindForm *OpenFind()
    {
        m_Form->FindBtnClick();
        const QList<TFindForm *> windows = m_Form->findChildren<TFindForm *>();
        return windows.isEmpty() ? nullptr : windows.back();
    }
};

QTEST_MAIN(tst_TFindForm)
#include "tst_TFindForm.moc"
