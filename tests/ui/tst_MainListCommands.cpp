// The list commands of the main window, driven through the scripted dialogs.
#include <filesystem>
#include <functional>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "platform/FileSystem.h"
#include "platform/QtDialogs.h"
#include "settings/SettingObj.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FindDialog.h"
#include "ui/ListModel.h"

namespace {

using Names = std::vector<std::string>;

// Compared word for word with what the dialog records. Label and pattern list alternate between
// the bars, and the patterns spell each playlist extension in both cases.
const char *const PlaylistFilter =
    "Playlists (*.m3u, *.m3u8, *.pls, *.xspf)|*.m3u;*.M3U;*.m3u8;*.M3U8;*.pls;*.PLS;*.xspf;*.XSPF|All files (*.*)|*.*";
// Differs from the playlist filter, so a recorded Open call tells which of the two commands filled
// the shared dialog.
const char *const Mp3Filter = "MP3 Files (*.MP3)|*.MP3;*.mp3|All Files (*.*)|*.*";

// Names of entries that need no file: the list holds them all the same.
void AddMissing(TMainForm &Form, int Count)
{
    // The number in the name is the row the entry starts on, so a test can see where it went. A
    // second call appends another run that starts at 0 again.
    for (int i = 0; i < Count; ++i)
        Form.AudioList->AddFile("/nowhere/" + std::to_string(i) + ".mp3");
    // Adding to AudioList does not tell the model. Without this call the view would go on with the
    // old row count.
    Form.ListModel().SetCount();
}

// Gives the bare numbers in their present order: "/nowhere/3.mp3" loses its folder and its last
// four characters and becomes "3". It fits names with a three-letter extension, as AddMissing
// makes them.
Names Indices(const TMainForm &Form)
{
    Names out;
    for (const std::string &n : kt::FileNames(Form))
        out.push_back(ExtractFileName(n).substr(0, ExtractFileName(n).size() - 4));
    return out;
}

// Panels that a later computation must overwrite.
void MarkStale(TMainForm &Form)
{
    // The labels are found by object name and used without a null check, so renaming one of them
    // in the form breaks this helper at run time.
    for (const char *name : {"StatusPanel1", "StatusPanel2", "StatusPanel3"})
        Form.findChild<QLabel *>(QString::fromLatin1(name))->setText(QStringLiteral("stale"));
}

}  // namespace

// Each test works on a window of its own, opened and closed by the fixture. The usual course is to
// queue answers in m_Dlg in the order the dialogs will ask, trigger an action, then compare the
// list, the model, the status panels and the recorded calls. A dialog that finds no answer queued
// counts as cancelled, which many tests use on purpose. A slot ending in _data feeds the slot of
// the same name, which runs once per row.
class tst_MainListCommands : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again before every data row, so nothing
    // carries over from one row to the next.
    void init()
    {
        // Has to come first: the settings changed below are reached through the window it opens.
        OpenWindow();
        // The plain list of full paths these tests read back; the formats have tests of their own.
        m_Form->SettingObj->PlainM3U = true;
        // With 1 an entry is written with its full path. Tests that need another form set it
        // themselves: 0 allows "../", 2 shortens paths in the playlist's own folder.
        m_Form->SettingObj->PlaylistPaths = 1;
    }
    void cleanup() { CloseWindow(); }

    // The list as the view shows it, an empty one included: a status bar that kept
    // "3 files, 3 selected" over an empty list used to invite a Delete of nothing.
    void newAndDeleteAllEmptyTheListAndItsStatus()
    {
        // Both commands run in the same window. The second round begins with the list the first
        // one emptied, so three files are expected again.
        for (QAction *command : {m_Form->New, m_Form->DeleteAll1}) {
            // These entries go straight into AudioList and not through a command, which is why the
            // list does not count as changed and neither command asks anything.
            AddMissing(*m_Form, 3);
            m_Form->SelectAll1Click();
            // The panels are written when the event loop turns, so the check has to wait. A plain
            // compare could still read the previous text.
            QTRY_COMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("3 selected"));
            command->trigger();
            QCOMPARE(m_Form->AudioList->Count(), 0);
            // The list and the model keep separate counts. A command that emptied the list but not
            // the model would leave the view asking for rows that are gone.
            QCOMPARE(m_Form->ListModel().rowCount(), 0);
            // Waiting for the first panel is enough, as the other two are expected from the same
            // pass.
            QTRY_COMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("0 files"));
            QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("0 selected"));
            QCOMPARE(kt::PanelText(*m_Form, 3), QStringLiteral("Time 00:00:00   Dimension 0 MB"));
        }
        // A list never changed by a command goes without a question.
        QVERIFY(m_Dlg->Calls.empty());
    }

    // Every change of the rows or of the selection shows in the status bar once the
    // event loop turns: the panels are marked stale first, so a command that leaves the
    // counts as they were must still write them.
    void statusBarFollowsEveryChange_data()
    {
        // Holds the object name of an action, except for "find", "Key_Down" and "Key_End", which
        // the test handles in branches of their own.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("selected");
        QTest::newRow("select all") << QStringLiteral("SelectAll1") << QStringLiteral("4 files")
                                    << QStringLiteral("4 selected");
        // Row 1 of four is marked beforehand, so inverting marks rows 0, 2 and 3.
        QTest::newRow("invert") << QStringLiteral("InvertSelection2") << QStringLiteral("4 files")
                                << QStringLiteral("3 selected");
        QTest::newRow("invert, pop-up") << QStringLiteral("InvertSelection") << QStringLiteral("4 files")
                                        << QStringLiteral("3 selected");
        // The file count stays at 4 here, so the first panel changes only because it was
        // overwritten with "stale".
        QTest::newRow("refresh") << QStringLiteral("Refresh") << QStringLiteral("4 files")
                                 << QStringLiteral("0 selected");
        QTest::newRow("sort") << QStringLiteral("SortTitle") << QStringLiteral("4 files")
                              << QStringLiteral("0 selected");
        QTest::newRow("random order") << QStringLiteral("Randomized") << QStringLiteral("4 files")
                                      << QStringLiteral("0 selected");
        QTest::newRow("find") << QStringLiteral("find") << QStringLiteral("4 files") << QStringLiteral("1 selected");
        QTest::newRow("new") << QStringLiteral("New") << QStringLiteral("0 files") << QStringLiteral("0 selected");
        QTest::newRow("delete all") << QStringLiteral("DeleteAll1") << QStringLiteral("0 files")
                                    << QStringLiteral("0 selected");
        // Down leaves row 1 for row 2 and takes the mark along: still one row selected, but
        // another one.
        QTest::newRow("key Down") << QStringLiteral("Key_Down") << QStringLiteral("4 files")
                                  << QStringLiteral("1 selected");
        // Shift+End stretches the selection from the current row 1 to the last row, 3, which makes
        // three rows.
        QTest::newRow("key Shift+End") << QStringLiteral("Key_End") << QStringLiteral("4 files")
                                       << QStringLiteral("3 selected");
    }

    // Starts each row from the same state: four entries, row 1 both marked and current, and panels
    // that hold a text no computation gives.
    void statusBarFollowsEveryChange()
    {
        QFETCH(QString, command);
        QFETCH(QString, files);
        QFETCH(QString, selected);
        m_Form->show();
        AddMissing(*m_Form, 4);
        m_Form->SetSelectedRows({1});
        // Marking rows is not the same as having a current row, and the keys start from the
        // current one. NoUpdate moves it without touching the marks just set.
        m_Form->ListView->selectionModel()->setCurrentIndex(m_Form->ListModel().index(1, 0),
                                                            QItemSelectionModel::NoUpdate);
        // Computes the panels at once, so the starting count can be compared without waiting and
        // before the texts are spoilt.
        m_Form->AggiornaStatusBar();
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("1 selected"));
        MarkStale(*m_Form);
        if (command == QStringLiteral("find")) {
            m_Form->FindBtnClick();
            // The dialog is looked up as a child of the main window, so it has to exist by the
            // time FindBtnClick returns and must not block in there.
            auto *find = m_Form->findChild<TFindForm *>();
            // "3" alone would match every entry, since each name ends in "mp3". With the slash and
            // the extension it fits "/nowhere/3.mp3" and nothing else.
            find->Edit1->setText(QStringLiteral("/3.mp3"));
            find->Next->click();
            QCOMPARE(m_Form->SelectedRows(), std::vector<int>{3});
            find->close();
        } else if (command == QStringLiteral("Key_Down"))
            QTest::keyClick(m_Form->ListView, Qt::Key_Down);
        else if (command == QStringLiteral("Key_End"))
            QTest::keyClick(m_Form->ListView, Qt::Key_End, Qt::ShiftModifier);
        else
            m_Form->findChild<QAction *>(command)->trigger();
        // The panels may be written by a later turn of the event loop, hence the waiting compare
        // for both.
        QTRY_COMPARE(kt::PanelText(*m_Form, 1), files);
        QTRY_COMPARE(kt::PanelText(*m_Form, 2), selected);
    }

    // However many changes one turn of the event loop brings, the status bar is computed
    // once, after them: a Select All on a huge list costs a single pass.
    void statusBarIsComputedOncePerTurn()
    {
        AddMissing(*m_Form, 4);
        // Lets the update caused by AddMissing run first. Left pending, it would mix with the one
        // this test is about.
        QCoreApplication::processEvents();
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("4 files"));
        MarkStale(*m_Form);
        // Four changes without a turn of the event loop between them. The last one marks all the
        // rows, so "4 selected" below also shows that the final state was counted and not one
        // passed on the way.
        m_Form->SelectAll1->trigger();
        m_Form->InvertSelection2->trigger();
        m_Form->SetSelectedRows({0, 2});
        m_Form->SelectAll1->trigger();
        // Still the old text: the changes above only asked for an update and did not compute one
        // on the spot.
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("stale"));
        QCoreApplication::processEvents();
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("4 files"));
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("4 selected"));
        // No second pass is left waiting.
        MarkStale(*m_Form);
        // If each change had queued its own pass, one of them would run here and replace the
        // marker.
        QCoreApplication::processEvents();
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("stale"));
    }

    // Commands that put other entries on the rows leave no row marked: Delete after a
    // Select All and an Open used to remove entries of the new list.
    void commandsThatReplaceTheRowsLeaveNoSelection_data()
    {
        // The object name of the action to trigger. It also serves as the name of the data row.
        QTest::addColumn<QString>("command");
        for (const char *c : {"Open", "New", "DeleteAll1", "Refresh", "SortArtist", "SortTitle", "SortPatName",
                              "AdavSort", "Randomized"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void commandsThatReplaceTheRowsLeaveNoSelection()
    {
        QFETCH(QString, command);
        Names files;
        // Written as c, a, b, an order that is not sorted by name, and kept in that order in the
        // vector.
        for (const char *n : {"c.mp3", "a.mp3", "b.mp3"})
            files.push_back(kt::WriteMp3(m_Dir->File(n)));
        for (const std::string &f : files)
            m_Form->AudioList->AddFile(f);
        m_Form->ListModel().SetCount();
        const std::string playlist = m_Dir->File("other.m3u");
        // The playlist holds the same files the other way round: b, a, c. After Open every file is
        // still there, but the first and the second row hold other entries than before.
        kt::WriteText(playlist, files[2] + "\r\n" + files[1] + "\r\n" + files[0] + "\r\n");
        // Queued for every data row, though only Open asks for a file name. The other commands
        // leave it unused.
        m_Dlg->Answer(Names{playlist});
        // The sort dialog is modal and blocks inside trigger, so what is to be done in it has to
        // be arranged beforehand. The click is what lets trigger return.
        if (command == QStringLiteral("AdavSort"))
            kt::OnModal([](QWidget *W) {
                auto *first = W->findChild<QComboBox *>(QStringLiteral("Index1"));
                first->setCurrentIndex(0);
                W->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
            });
        m_Form->SetSelectedRows({0, 1});
        // Row 1 is also made the current one, so that the last check has something to see cleared.
        m_Form->ListView->selectionModel()->setCurrentIndex(m_Form->ListModel().index(1, 0),
                                                            QItemSelectionModel::NoUpdate);
        m_Form->findChild<QAction *>(command)->trigger();
        QVERIFY(m_Form->SelectedRows().empty());
        // An empty selection is not enough. A current row left over from the old list would be the
        // starting point of the next arrow key or Shift selection.
        QVERIFY(!m_Form->ListView->currentIndex().isValid());
    }

    // A list changed since it was opened, saved or emptied used to go without a
    // question. Yes saves it first and goes on only when it was saved.
    void aChangedListIsNotThrownAwayUnasked_data()
    {
        QTest::addColumn<QString>("command");
        // The enum value travels as an int and is cast back when it is handed to the scripted
        // dialogs.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs");  // the Save dialog's answer; empty: cancelled
        QTest::addColumn<bool>("goesOn");
        const int yes = int(TYesNoCancel::Yes), no = int(TYesNoCancel::No), cancel = int(TYesNoCancel::Cancel);
        QTest::newRow("New, No") << QStringLiteral("New") << no << QString() << true;
        QTest::newRow("New, Cancel") << QStringLiteral("New") << cancel << QString() << false;
        QTest::newRow("New, Yes") << QStringLiteral("New") << yes << QStringLiteral("kept.m3u") << true;
        // Saying Yes and then cancelling the Save dialog must stop the command, or the entries
        // would be lost after the user asked to keep them.
        QTest::newRow("New, Yes, Save cancelled") << QStringLiteral("New") << yes << QString() << false;
        // The folder does not exist, so the name is given but writing fails. That has to hold the
        // command back just as a Cancel does.
        QTest::newRow("New, Yes, not saved")
            << QStringLiteral("New") << yes << QStringLiteral("no/such/dir/x.m3u") << false;
        QTest::newRow("Delete All, Cancel") << QStringLiteral("DeleteAll1") << cancel << QString() << false;
        QTest::newRow("Open, Cancel") << QStringLiteral("Open") << cancel << QString() << false;
        QTest::newRow("Open, Yes") << QStringLiteral("Open") << yes << QStringLiteral("kept.m3u") << true;
        QTest::newRow("Exit, Cancel") << QStringLiteral("Exit2") << cancel << QString() << false;
        QTest::newRow("Exit, No") << QStringLiteral("Exit2") << no << QString() << true;
        // The close box is no action, so this name is recognised by the test and leads to a call
        // of close.
        QTest::newRow("close box, Yes") << QStringLiteral("close") << yes << QStringLiteral("kept.m3u") << true;
        QTest::newRow("close box, Cancel") << QStringLiteral("close") << cancel << QString() << false;
    }

    // One changed list, one question, and then two things worked out separately: whether a file
    // was written and whether the command went on.
    void aChangedListIsNotThrownAwayUnasked()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, goesOn);
        // Exit and close are judged by whether the window is still visible, so it has to be
        // visible before they run.
        m_Form->show();
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        m_Dlg->Answer(Names{a});
        // The file is added through the command, because that marks the list as changed. Adding it
        // to AudioList directly would not, and no question would come.
        m_Form->AddFile->trigger();
        QVERIFY(m_Form->Modified());

        // The order of the answers follows the order of the dialogs: first the question, then the
        // file name if the list is to be saved.
        m_Dlg->Answer(TYesNoCancel(answer));
        if (!saveAs.isEmpty())
            m_Dlg->Answer(m_Dir->File(saveAs.toStdString()));
        if (command == QStringLiteral("close"))
            m_Form->close();
        else
            m_Form->findChild<QAction *>(command)->trigger();

        QCOMPARE(m_Dlg->CallsOf("YesNoCancel").size(), std::size_t(1));
        QCOMPARE(m_Dlg->CallsOf("YesNoCancel")[0].Text, std::string("Save changes to the list?"));
        // Judged by the file on disk and not by what the window reports. An empty name counts as
        // not saved without looking.
        const bool saved =
            !saveAs.isEmpty() && QFile::exists(QString::fromStdString(m_Dir->File(saveAs.toStdString())));
        // The content shows that the list was written before it was emptied: the full path of its
        // one entry and a CR LF.
        if (saved)
            QCOMPARE(kt::ReadText(m_Dir->File(saveAs.toStdString())), a + "\r\n");
        bool wentOn = false;
        // AddFile has already used the Open dialog once, so a second call means that Open got past
        // the question. That second dialog has no answer and ends as cancelled, which is why the
        // entry count says nothing here.
        if (command == QStringLiteral("Open"))
            wentOn = m_Dlg->CallsOf("Open").size() == 2;
        else if (command == QStringLiteral("Exit2") || command == QStringLiteral("close"))
            wentOn = !m_Form->isVisible();
        else
            wentOn = m_Form->AudioList->Count() == 0;
        QCOMPARE(wentOn, goesOn);
        // A file may exist exactly where the answer was Yes and the command went on. With
        // "no/such/dir/x.m3u" both sides are false.
        QCOMPARE(saved, answer == int(TYesNoCancel::Yes) && goesOn);
        // When the command was held back, the entry must still be there.
        if (!goesOn)
            QCOMPARE(m_Form->AudioList->Count(), 1);
    }

    // The title names the list's playlist and marks unsaved changes; an unchanged list
    // goes without a question.
    void theTitleShowsThePlaylistAndItsChanges()
    {
        // Walks one window through adding, saving, moving, emptying and opening, and checks the
        // title after the steps that should change it.
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        const std::string b = kt::WriteMp3(m_Dir->File("b.mp3"));
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("Kelvane"));
        m_Dlg->Answer(Names{a, b});
        m_Form->AddFile->trigger();
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("*Kelvane"));
        // The list has no playlist yet, so Save asks for a name. From here on that name appears in
        // the title and the asterisk goes.
        m_Dlg->Answer(m_Dir->File("list.m3u"));
        m_Form->Save->trigger();
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("list.m3u - Kelvane"));
        QCOMPARE(m_Form->PlaylistName(), m_Dir->File("list.m3u"));
        // Moving row 1 up turns a, b into b, a. The number of entries stays the same, so the
        // change has to be noted by the command itself.
        m_Form->SetSelectedRows({1});
        m_Form->MoveUp->trigger();
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("*list.m3u - Kelvane"));
        // Discards the new order only in the window. The file still holds a, b and is opened again
        // below.
        m_Dlg->Answer(TYesNoCancel::No);
        m_Form->New->trigger();
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("Kelvane"));
        QVERIFY(m_Form->PlaylistName().empty());
        m_Dlg->Answer(Names{m_Dir->File("list.m3u")});
        m_Form->Open->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 2);
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("list.m3u - Kelvane"));
        // Sorting counts as a change, unlike selecting and Refresh further down.
        m_Form->SortTitle->trigger();
        QVERIFY(m_Form->Modified());
        m_Dlg->Answer(TYesNoCancel::No);
        m_Form->New->trigger();
        // Opened and left as it was: no question.
        m_Dlg->Answer(Names{m_Dir->File("list.m3u")});
        m_Form->Open->trigger();
        // Neither a selection nor a Refresh may mark the list as changed, or the New that follows
        // would ask.
        m_Form->SetSelectedRows({0});
        m_Form->Refresh->trigger();
        m_Form->New->trigger();
        // The two questions are those answered with No above. The third New has to pass in
        // silence.
        QCOMPARE(m_Dlg->CallsOf("YesNoCancel").size(), std::size_t(2));
        QVERIFY(m_Dlg->Messages().empty());
    }

    // Home and End used to move along the row; they go to the first and the last row.
    void homeAndEndGoToTheFirstAndLastRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        // Keys and modifiers are passed as plain ints and turned back into Qt types in the test.
        const int none = int(Qt::NoModifier), shift = int(Qt::ShiftModifier), ctrl = int(Qt::ControlModifier);
        QTest::newRow("Home") << int(Qt::Key_Home) << none << QList<int>{0} << 0;
        QTest::newRow("End") << int(Qt::Key_End) << none << QList<int>{4} << 4;
        // The click has put the start of the selection on row 2, so Shift+Home covers rows 2, 1
        // and 0 and makes row 0 the current one.
        QTest::newRow("Shift+Home") << int(Qt::Key_Home) << shift << QList<int>{0, 1, 2} << 0;
        QTest::newRow("Shift+End") << int(Qt::Key_End) << shift << QList<int>{2, 3, 4} << 4;
        // Ctrl moves the current row alone: row 2 stays marked while row 0 becomes current.
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << QList<int>{2} << 0;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << QList<int>{2} << 4;
    }

    void homeAndEndGoToTheFirstAndLastRow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        // The click further down is aimed with the view's geometry, so the window is shown first.
        m_Form->show();
        AddMissing(*m_Form, 5);
        // A real click sets the mark, the current cell and the start of a Shift selection
        // together. Column 3 is chosen so that a key moving along the row would be noticed.
        QTest::mouseClick(m_Form->ListView->viewport(), Qt::LeftButton, {},
                          m_Form->ListView->visualRect(m_Form->ListModel().index(2, 3)).center());
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{2});
        QTest::keyClick(m_Form->ListView, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>(selected.begin(), selected.end()));
        QCOMPARE(m_Form->ListView->currentIndex().row(), current);
        // The column must not change. Moving to the first or last cell of the row would show here
        // even if the row were right.
        QCOMPARE(m_Form->ListView->currentIndex().column(), 3);
    }

    // Two playlists are chosen and one is loaded. The test also follows the folder that the dialog
    // starts in from one call to the next.
    void openLoadsTheFirstChosenPlaylist()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        const std::string b = kt::WriteMp3(m_Dir->File("b.mp3"));
        QDir().mkpath(QString::fromStdString(m_Dir->File("lists")));
        const std::string list = m_Dir->File("lists/one.m3u");
        // One relative and one full path. "../a.mp3" is read from the folder of the playlist,
        // "lists", and so names the file a next to that folder.
        kt::WriteText(list, "../a.mp3\r\n" + b + "\r\n");
        // Holds a alone. Loading this list instead, or as well, would give one or three entries
        // and not the two expected.
        kt::WriteText(m_Dir->File("lists/two.m3u"), "../a.mp3\r\n");
        // Five entries that must be gone afterwards: opening replaces the list and does not add to
        // it.
        AddMissing(*m_Form, 5);
        const std::string startDir = m_Form->SettingObj->M3UPath();

        // Both names are handed over as one answer, the way a dialog with several files ticked
        // returns them.
        m_Dlg->Answer(Names{list, m_Dir->File("lists/two.m3u")});
        m_Form->Open->trigger();
        const auto open = m_Dlg->CallsOf("Open");
        QCOMPARE(open.size(), std::size_t(1));
        QCOMPARE(open[0].Options.Filter, std::string(PlaylistFilter));
        // The extension belongs to what the command passes to the dialog and is compared as it
        // stands, although the filter is the one for playlists.
        QCOMPARE(open[0].Options.DefaultExt, std::string("MP3"));
        QVERIFY(open[0].Options.MultiSelect);
        QCOMPARE(open[0].Options.InitialDir, startDir);
        QCOMPARE(kt::FileNames(*m_Form), (Names{a, b}));
        QCOMPARE(m_Form->ListModel().rowCount(), 2);
        // The folder of the opened playlist is remembered with its final slash, and the second
        // call below starts there.
        QCOMPARE(m_Form->SettingObj->M3UPath(), m_Dir->File("lists/"));
        // Compared without waiting, so the command has to bring the status bar up to date before
        // trigger returns.
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("2 files"));

        // Cancelled: the list stays, the status bar is recomputed.
        m_Form->SelectAll1Click();
        // No answer is queued any more, so this dialog is cancelled.
        m_Form->Open->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 2);
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("2 selected"));
        QCOMPARE(m_Dlg->CallsOf("Open")[1].Options.InitialDir, m_Dir->File("lists/"));
    }

    // The chosen playlist was never written, so reading it fails inside the command.
    void errorEndsTheCommandAndShowsItsMessage()
    {
        AddMissing(*m_Form, 2);
        m_Dlg->Answer(Names{m_Dir->File("missing.m3u")});
        m_Form->Open->trigger();
        const auto errors = m_Dlg->CallsOf("Error");
        QCOMPARE(errors.size(), std::size_t(1));
        // The exact wording is left open. What counts is that the user learns which file could not
        // be read.
        QVERIFY2(errors[0].Text.find("missing.m3u") != std::string::npos, errors[0].Text.c_str());
        // The list was cleared before the read failed; the view follows it.
        QCOMPARE(m_Form->AudioList->Count(), 0);
        QCOMPARE(m_Form->ListModel().rowCount(), 0);
        // The failure must also end the running operation and enable the commands again, or the
        // window would stay locked.
        QVERIFY(!m_Form->OperationRunning());
        QVERIFY(m_Form->New->isEnabled());
        // The program goes on.
        m_Form->AddFile->trigger();
        // Two calls: the failed Open and the AddFile after it. Getting as far as its dialog is
        // proof enough that AddFile works, and without an answer it ends there.
        QCOMPARE(m_Dlg->CallsOf("Open").size(), std::size_t(2));
    }

    // An entry whose file does not exist is written like any other as long as the setting for
    // invalid entries is on, as it is here.
    void saveWritesEveryEntryWithItsFullPath()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        m_Form->AudioList->AddFile(a);
        m_Form->AudioList->AddFile(m_Dir->File("gone.mp3"));
        const std::string target = m_Dir->File("out.m3u");
        m_Dlg->Answer(target);
        m_Form->Save->trigger();
        const auto save = m_Dlg->CallsOf("Save");
        QCOMPARE(save.size(), std::size_t(1));
        QCOMPARE(
            save[0].Options.Filter,
            std::string("M3U playlist (*.m3u)|*.m3u|M3U playlist in UTF-8 (*.m3u8)|*.m3u8|PLS playlist "
                        "(*.pls)|*.pls|XSPF playlist (*.xspf)|*.xspf|Text file (*.TXT)|*.TXT|All files (*.*)|*.*"));
        // A name typed without an extension gets ".m3u", the extension playlists have here.
        QCOMPARE(save[0].Options.DefaultExt, std::string("m3u"));
        // The dialog is told not to ask before overwriting a file.
        QVERIFY(!save[0].Options.OverwritePrompt);
        QCOMPARE(kt::ReadText(target), a + "\r\n" + m_Dir->File("gone.mp3") + "\r\n");
        QCOMPARE(m_Form->SettingObj->M3UPath(), m_Dir->Path() + "/");

        // A name with a line break is one line, as its URL, and reads back as one entry.
        const std::string broken = m_Dir->File("two\nlines.mp3");
        // Only the name matters, so no file is made for it. Written raw, the line break would
        // split the entry into two lines.
        m_Form->AudioList->AddFile(broken);
        // The list now belongs to the target file, so Save writes there without a dialog and needs
        // no second answer.
        m_Form->Save->trigger();
        QCOMPARE(kt::ReadText(target), a + "\r\n" + m_Dir->File("gone.mp3") + "\r\n" + FileUrl(broken) + "\r\n");
        // Read back into a list of its own, without the window, so nothing the form still holds
        // can hide an error in the file.
        TMPEGAudioList back;
        back.LoadFromFile(target);
        QCOMPARE(back.Count(), 3);
        QCOMPARE(back.GetItem(2)->GetFileName(), broken);
    }

    void saveUntickedWritesValidEntriesRelative()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        // The action is ticked at first. Triggering it switches off the keeping of invalid
        // entries.
        m_Form->Savenotvalid1->trigger();
        QVERIFY(!m_Form->SettingObj->SavNotVal());
        m_Form->SettingObj->PlaylistPaths = 2;
        // The missing file comes first, so leaving it out also shows that the order of the rest is
        // kept.
        m_Form->AudioList->AddFile(m_Dir->File("gone.mp3"));
        m_Form->AudioList->AddFile(a);
        // An entry would be left out: the user says whether; No leaves it out.
        m_Dlg->Answer(m_Dir->File("out.m3u"));
        // Save asks for the file name first and then about the entries, and the answers are queued
        // in that order.
        m_Dlg->Answer(TYesNoCancel::No);
        m_Form->SaveExecute();
        const auto asked = m_Dlg->CallsOf("YesNoCancel");
        QCOMPARE(asked.size(), std::size_t(1));
        // Compares only the beginning of the question, with the number of entries concerned:
        // gone.mp3 is the one.
        QVERIFY2(asked[0].Text.find("Entries missing or not MPEG audio files: 1. Keep them") == 0,
                 asked[0].Text.c_str());
        QCOMPARE(kt::ReadText(m_Dir->File("out.m3u")), std::string("a.mp3\r\n"));

        // Yes keeps it; Cancel saves nothing.
        m_Dlg->Answer(m_Dir->File("kept.m3u"));
        m_Dlg->Answer(TYesNoCancel::Yes);
        // Save As is needed from here on. Save would write to out.m3u again without asking for a
        // name.
        m_Form->SaveAsExecute();
        // Both entries are back: the No before left gone.mp3 out of the file but not out of the
        // list.
        QCOMPARE(kt::ReadText(m_Dir->File("kept.m3u")), std::string("gone.mp3\r\na.mp3\r\n"));
        m_Dlg->Answer(m_Dir->File("none.m3u"));
        m_Dlg->Answer(TYesNoCancel::Cancel);
        m_Form->SaveAsExecute();
        QVERIFY(!std::filesystem::exists(m_Dir->File("none.m3u")));

        // A list of invalid entries only, left out, gives a playlist without entries.
        m_Form->AudioList->Delete(1);
        // The old content tells an empty playlist apart from no writing at all: "old" would still
        // be there.
        kt::WriteText(m_Dir->File("out2.m3u"), "old\r\n");
        m_Dlg->Answer(m_Dir->File("out2.m3u"));
        m_Dlg->Answer(TYesNoCancel::No);
        m_Form->SaveAsExecute();
        QCOMPARE(kt::ReadText(m_Dir->File("out2.m3u")), std::string());
    }

    // Find Moved Files: the folder asked for, what was found shown with a tick per entry,
    // only the ticked entries relinked.
    void findMovedFilesRelinksWhatTheUserAccepts()
    {
        // With an empty list the command reports at once and asks for no folder.
        m_Form->FindMoved->trigger();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Information: No entry of the list is missing."});
        m_Form->AudioList->AddFile(m_Dir->File("gone.mp3"));
        m_Form->AudioList->AddFile(m_Dir->File("lost.mp3"));
        std::filesystem::create_directories(m_Dir->File("moved"));
        // The files lie under their old names in another folder, which is how they are found
        // again.
        const std::string gone = kt::WriteMp3(m_Dir->File("moved/gone.mp3"));
        const std::string lost = kt::WriteMp3(m_Dir->File("moved/lost.mp3"));
        // The text shown for each entry, the old path, an arrow and the new path. It is compared
        // exactly, spaces included.
        const std::vector<std::string> rows{m_Dir->File("gone.mp3") + "  →  " + gone,
                                            m_Dir->File("lost.mp3") + "  →  " + lost};

        // Cancelled: nothing changes.
        m_Dlg->Answer(m_Dir->File("moved"));
        m_Form->FindMoved->trigger();
        QCOMPARE(m_Dlg->CheckListItems.size(), std::size_t(1));
        QCOMPARE(m_Dlg->CheckListItems[0], rows);
        QCOMPARE(m_Form->AudioList->GetItem(0)->GetFileName(), m_Dir->File("gone.mp3"));

        // The second refused: the first relinked and read, the second still missing.
        m_Dlg->Answer(m_Dir->File("moved"));
        // One value per row shown, in the order of the rows: relink gone.mp3, leave lost.mp3.
        m_Dlg->Answer(std::vector<bool>{true, false});
        m_Form->FindMoved->trigger();
        const auto asked = m_Dlg->CallsOf("CheckList");
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[1].Text,
                 std::string("Found the files of 2 of the missing entries (2). Relink the ticked entries:"));
        QCOMPARE(m_Form->AudioList->GetItem(0)->GetFileName(), gone);
        // It was invalid while its file was missing, so being valid now means the entry was read
        // again from the new place.
        QVERIFY(m_Form->AudioList->GetItem(0)->IsValid());
        QCOMPARE(m_Form->AudioList->GetItem(1)->GetFileName(), m_Dir->File("lost.mp3"));
        QVERIFY(!m_Form->AudioList->GetItem(1)->IsValid());

        // Asked again, only the refused one is offered.
        m_Dlg->Answer(m_Dir->File("moved"));
        m_Dlg->Answer(std::vector<bool>{true});
        m_Form->FindMoved->trigger();
        // Only entries still missing are searched for. The one relinked before no longer appears,
        // and a single tick is enough as the answer.
        QCOMPARE(m_Dlg->CheckListItems.back(), std::vector<std::string>{rows[1]});
        QCOMPARE(m_Form->AudioList->GetItem(1)->GetFileName(), lost);
        // Every queued answer was used, so no dialog was skipped on the way.
        QVERIFY(m_Dlg->Answers.empty());
    }

    // The desktop's check list that Find Moved Files shows: every row ticked at first, the
    // rows the user unticks come back false; Cancel gives no answer.
    void desktopCheckListGivesTheTicksOfEachRow()
    {
        // The real dialogs are used here in place of the scripted ones, so the test itself has to
        // operate the window that opens.
        TQtDialogs dialogs(m_Form.get());
        for (const bool ok : {true, false}) {
            bool allTicked = false;
            // CheckList blocks until its dialog closes, so the timer is set before the call and
            // fires inside the dialog's own event loop. The locals captured by reference are still
            // alive then.
            QTimer::singleShot(0, this, [&] {
                auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                auto *rows = dlg ? dlg->findChild<QListWidget *>(QStringLiteral("lbChecks")) : nullptr;
                if (!rows)
                    return;
                // Stays false if the dialog was not found, has another name or shows another
                // number of rows, so the check after the call covers these cases too.
                allTicked = dlg->objectName() == QStringLiteral("CheckListDialog") && rows->count() == 3;
                for (int i = 0; i < rows->count(); ++i)
                    allTicked = allTicked && rows->item(i)->checkState() == Qt::Checked;
                // Done before Cancel as well: a refused dialog must give no answer even though a
                // tick was changed in it.
                rows->item(1)->setCheckState(Qt::Unchecked);
                ok ? dlg->accept() : dlg->reject();
            });
            const auto ticks = dialogs.CheckList("Find Moved Files", "Relink:", {"a", "b", "c"});
            QVERIFY(allTicked);
            // Unticking the middle of three rows gives true, false, true. After Cancel the
            // optional is empty, which differs from a list of unticked rows.
            if (ok)
                QCOMPARE(ticks, std::optional<std::vector<bool>>(std::vector<bool>{true, false, true}));
            else
                QVERIFY(!ticks);
        }
    }

    // The Setup menu's playlist choices reach the file: extended M3U, paths with "../".
    void playlistFileChoicesShapeTheSavedList()
    {
        QVERIFY(m_Form->PathsFull1->isChecked() == false || m_Form->SettingObj->PlaylistPaths == 1);
        m_Form->PathsRelative1->trigger();
        // The tick is set first so that the trigger surely removes it. The fixture's start changes
        // the setting directly, so the menu's own state is not relied on.
        m_Form->PlainM3U1->setChecked(true);
        m_Form->PlainM3U1->trigger();  // unticks it
        QCOMPARE(m_Form->SettingObj->PlaylistPaths, std::uint8_t(0));
        QVERIFY(!m_Form->SettingObj->PlainM3U);
        // The playlist goes one folder below the audio file, so its relative path needs a "../".
        std::filesystem::create_directories(m_Dir->File("Lists"));
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        m_Form->AudioList->AddFile(a);
        m_Dlg->Answer(m_Dir->File("Lists/out.m3u"));
        m_Form->SaveAsExecute();
        const std::string text = kt::ReadText(m_Dir->File("Lists/out.m3u"));
        // Finding the text at position 0 with rfind tests the beginning: the header, then the
        // information line of the first entry.
        QVERIFY2(text.rfind("#EXTM3U\n#EXTINF:", 0) == 0, text.c_str());
        // The line breaks on both sides make sure the relative path stands alone on its line.
        QVERIFY2(text.find("\n../a.mp3\n") != std::string::npos, text.c_str());
        m_Form->PathsBelow1->trigger();
        QCOMPARE(m_Form->SettingObj->PlaylistPaths, std::uint8_t(2));
        // The path choices exclude each other, so picking one has to untick the other.
        QVERIFY(!m_Form->PathsRelative1->isChecked());
    }

    // With an empty list both commands end before any dialog, which is why nothing at all is
    // recorded.
    void saveNeedsEntries()
    {
        m_Form->Save->trigger();
        m_Form->SaveAs->trigger();
        QVERIFY(m_Dlg->Calls.empty());
    }

    // Save used to open the dialog, with an empty name, every time. It writes the list
    // back to the playlist it came from or was last saved as; Save As asks, the current
    // playlist filled in.
    void saveWritesBackAndSaveAsAsks()
    {
        QCOMPARE(m_Form->SaveAs->text(), QStringLiteral("Save As…"));
        QCOMPARE(m_Form->SaveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QVERIFY(m_Form->findChild<QMenu *>(QStringLiteral("File1"))->actions().contains(m_Form->SaveAs));
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        const std::string b = kt::WriteMp3(m_Dir->File("b.mp3"));
        m_Dlg->Answer(Names{a, b});
        m_Form->AddFile->trigger();
        const std::string first = m_Dir->File("first.m3u");
        m_Dlg->Answer(first);
        m_Form->Save->trigger();
        QCOMPARE(m_Dlg->CallsOf("Save").size(), std::size_t(1));
        // The list has no playlist yet, so there is no name to fill in.
        QVERIFY(m_Dlg->CallsOf("Save")[0].Options.FileName.empty());

        m_Form->SetSelectedRows({1});
        // Changes the order to b, a, which gives Save something new to write and makes the file's
        // content tell the two saves apart.
        m_Form->MoveUp->trigger();
        m_Form->Save->trigger();
        // Still the one call from before: the second Save knew its file and did not ask.
        QCOMPARE(m_Dlg->CallsOf("Save").size(), std::size_t(1));
        QCOMPARE(kt::ReadText(first), b + "\r\n" + a + "\r\n");
        QVERIFY(!m_Form->Modified());

        const std::string second = m_Dir->File("second.m3u");
        m_Dlg->Answer(second);
        m_Form->SaveAs->trigger();
        QCOMPARE(m_Dlg->CallsOf("Save").size(), std::size_t(2));
        // The proposed name is the playlist in use before this Save As. Only after the dialog is
        // the second one taken over.
        QCOMPARE(m_Dlg->CallsOf("Save")[1].Options.FileName, first);
        QCOMPARE(m_Form->PlaylistName(), second);
        QCOMPARE(kt::ReadText(second), b + "\r\n" + a + "\r\n");
        // Save As cancelled keeps the playlist.
        m_Form->SaveAs->trigger();
        QCOMPARE(m_Form->PlaylistName(), second);

        // An opened playlist is the one Save writes, and the question before New too.
        m_Form->New->trigger();
        m_Dlg->Answer(Names{first});
        m_Form->Open->trigger();
        m_Form->SetSelectedRows({1});
        // The file holds b, a, so moving row 1 up makes a, b, the order expected in it at the end.
        m_Form->MoveUp->trigger();
        m_Dlg->Answer(TYesNoCancel::Yes);
        m_Form->New->trigger();
        // Three calls are the first Save and the two Save As. The Yes before New wrote back to the
        // opened playlist without adding one.
        QCOMPARE(m_Dlg->CallsOf("Save").size(), std::size_t(3));
        QCOMPARE(kt::ReadText(first), a + "\r\n" + b + "\r\n");
        QCOMPARE(m_Form->AudioList->Count(), 0);
        QVERIFY(m_Dlg->Answers.empty());
        QVERIFY(m_Dlg->Messages().empty());
    }

    // A playlist whose reading failed halfway is not written over by Save with the part.
    void aPlaylistReadInPartIsNotSavedOver()
    {
        // An entry from before the failed Open. It shows that the window does not fall back on a
        // usable list with the failed name attached.
        AddMissing(*m_Form, 1);
        m_Dlg->Answer(Names{m_Dir->File("missing.m3u")});
        m_Form->Open->trigger();
        QCOMPARE(m_Dlg->CallsOf("Error").size(), std::size_t(1));
        QVERIFY(m_Form->PlaylistName().empty());
        // Save does nothing with an empty list, and the failed Open has emptied it, so an entry is
        // needed to get any further.
        AddMissing(*m_Form, 1);
        m_Form->Save->trigger();
        // Asking for a name shows that the failed playlist is not taken as the target. The dialog
        // is cancelled, so no file may appear.
        QCOMPARE(m_Dlg->CallsOf("Save").size(), std::size_t(1));
        QVERIFY(!QFile::exists(QString::fromStdString(m_Dir->File("missing.m3u"))));
    }

    // AddFile and Open share one dialog object. AddFile puts in its own filter and folder and has
    // to restore them afterwards.
    void addFileLendsTheOpenDialog()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        const std::string b = kt::WriteMp3(m_Dir->File("b.MP3"));
        const std::string mp3Dir = m_Form->SettingObj->MP3Path();
        // Chosen as b, a and expected in that order: the files are added as the dialog returns
        // them, without sorting.
        m_Dlg->Answer(Names{b, a});
        m_Form->AddFile->trigger();
        auto calls = m_Dlg->CallsOf("Open");
        QCOMPARE(calls[0].Options.Filter, std::string(Mp3Filter));
        QCOMPARE(calls[0].Options.InitialDir, mp3Dir);
        QCOMPARE(kt::FileNames(*m_Form), (Names{b, a}));
        QCOMPARE(m_Form->SettingObj->MP3Path(), m_Dir->Path() + "/");
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("2 files"));
        // Open's filter is back in place right after the command, without Open having run.
        QCOMPARE(m_Form->OpenDlg.Filter, std::string(PlaylistFilter));

        // Cancelled: nothing added, and Open finds its own filter again.
        m_Form->AddFile->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 2);
        // The files added make the list a changed one, so Open asks before it reaches its dialog.
        m_Dlg->Answer(TYesNoCancel::No);
        m_Form->Open->trigger();
        calls = m_Dlg->CallsOf("Open");
        // Call 1 is the cancelled AddFile and call 2 is Open, so the filter is restored after a
        // Cancel too.
        QCOMPARE(calls[1].Options.Filter, std::string(Mp3Filter));
        QCOMPARE(calls[2].Options.Filter, std::string(PlaylistFilter));
    }

    // Each folder in name order, A-Z compared case-blind; a folder's tree comes in at the
    // folder's place, then the folder itself when its name ends in ".mp3".
    void addDirectoryWalksDepthFirst()
    {
        namespace fs = std::filesystem;
        const std::string root = m_Dir->File("music");
        fs::create_directories(root + "/sub/deeper");
        // A folder whose name looks like an audio file. It gives two things: the files inside it
        // and an entry for the folder itself.
        fs::create_directories(root + "/album.mp3");
        // The extension appears as .mp3, .MP3 and .Mp3, and all of them have to be accepted.
        for (const char *name : {"/one.mp3", "/TWO.MP3", "/Banana.mp3", "/sub/three.mp3", "/sub/08.mp3", "/sub/01.mp3",
                                 "/sub/deeper/four.Mp3", "/album.mp3/five.mp3"})
            kt::WriteMp3(root + name);
        // Lies among the audio files and must not appear in the list.
        kt::WriteText(root + "/notes.txt", "x");
        Names expected;
        // Without regard to case the top level runs album.mp3, Banana, one, sub, TWO. In place of
        // "sub" stand its contents, again in name order: 01, 08, the folder deeper, three. A
        // comparison by character code would put Banana and TWO first.
        for (const char *name : {"/album.mp3/five.mp3", "/album.mp3", "/Banana.mp3", "/one.mp3", "/sub/01.mp3",
                                 "/sub/08.mp3", "/sub/deeper/four.Mp3", "/sub/three.mp3", "/TWO.MP3"})
            expected.push_back(root + name);

        const std::string startDir = m_Form->SettingObj->MP3Path();
        // The answer ends in a slash, and the paths expected still have a single one after the
        // folder.
        m_Dlg->Answer(root + "/");
        m_Form->AddDir->trigger();
        const auto browse = m_Dlg->CallsOf("Folder");
        QCOMPARE(browse.size(), std::size_t(1));
        QCOMPARE(browse[0].Text, std::string("Path to MP3 files"));
        QCOMPARE(browse[0].Options.InitialDir, startDir);
        QCOMPARE(kt::FileNames(*m_Form), expected);
        QCOMPARE(m_Form->SettingObj->MP3Path(), root + "/");
        // Eight files and the folder album.mp3 make nine.
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("9 files"));
        // The folder named like an audio file is an entry without a valid header.
        const auto it = std::find(expected.begin(), expected.end(), root + "/album.mp3");
        QVERIFY(it != expected.end());
        QVERIFY(!m_Form->AudioList->GetItem(static_cast<int>(it - expected.begin()))->IsValid());
        QVERIFY(!m_Form->OperationRunning());

        // Cancelled browser: nothing happens.
        m_Form->AddDir->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 9);
    }

    void addDirectoryDoesNotFollowLinkedFolders()
    {
        // A link back to a folder above used to send the walk round for ever.
        namespace fs = std::filesystem;
        const std::string root = m_Dir->File("linked");
        fs::create_directories(root + "/sub");
        kt::WriteMp3(root + "/sub/one.mp3");
        // Leads from inside the tree back to its top, so a walk that followed it would come round
        // to itself.
        fs::create_directory_symlink(root, root + "/sub/loop");
        // A second kind of link: it leads to a folder with a file in it and has a name that passes
        // for an audio file.
        fs::create_directory_symlink(root + "/sub", root + "/again.mp3");

        m_Dlg->Answer(root);
        m_Form->AddDir->trigger();
        Names names = kt::FileNames(*m_Form);
        // The order is the business of another test. Sorting leaves only the question which
        // entries are there.
        std::sort(names.begin(), names.end());
        // The linked folder named like an audio file is still an entry; nothing below a link is read.
        QCOMPARE(names, (Names{root + "/again.mp3", root + "/sub/one.mp3"}));
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("files");
        // Names in the test's folder, in the order expected in the list.
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("messages");
        const QString notSupported = QStringLiteral("Dropped file is not supported");
        const QString mp3Only = QStringLiteral("If you drop more than one file, you must drop mp3 files only.");
        QTest::newRow("one mp3") << QStringList{QStringLiteral("a.mp3")} << QStringList{QStringLiteral("a.mp3")}
                                 << QStringList{};
        QTest::newRow("one MP3") << QStringList{QStringLiteral("B.MP3")} << QStringList{QStringLiteral("B.MP3")}
                                 << QStringList{};
        // A playlist dropped alone is loaded, so its two entries appear and not the playlist
        // itself.
        QTest::newRow("one M3U") << QStringList{QStringLiteral("list.M3U")}
                                 << QStringList{QStringLiteral("a.mp3"), QStringLiteral("B.MP3")} << QStringList{};
        // The content is the same as in the other lists. It is the extension that has it refused.
        QTest::newRow("one TXT playlist")
            << QStringList{QStringLiteral("list.TXT")} << QStringList{} << QStringList{notSupported};
        // One refused file does not stop the rest: both audio files are added, and the message
        // comes once.
        QTest::newRow("three, one not mp3")
            << QStringList{QStringLiteral("a.mp3"), QStringLiteral("list.m3u"), QStringLiteral("B.MP3")}
            << QStringList{QStringLiteral("a.mp3"), QStringLiteral("B.MP3")} << QStringList{mp3Only};
        // The message comes once for each refused file, so two of them give it twice.
        QTest::newRow("two, both refused") << QStringList{QStringLiteral("list.m3u"), QStringLiteral("x.wav")}
                                           << QStringList{} << QStringList{mp3Only, mp3Only};
    }

    void drops()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, added);
        QFETCH(QStringList, messages);
        kt::WriteMp3(m_Dir->File("a.mp3"));
        kt::WriteMp3(m_Dir->File("B.MP3"));
        // All three get the same content, so it makes no difference if the file system takes
        // list.M3U and list.m3u for one file.
        for (const char *name : {"list.M3U", "list.m3u", "list.TXT"})
            kt::WriteText(m_Dir->File(name), "a.mp3\r\nB.MP3\r\n");
        Names names;
        for (const QString &f : files)
            names.push_back(m_Dir->File(f.toStdString()));
        // Hands the names over directly. The way through Qt's drop event has a test of its own.
        m_Form->WMDropFiles(names);

        Names expected;
        for (const QString &f : added)
            expected.push_back(m_Dir->File(f.toStdString()));
        QCOMPARE(kt::FileNames(*m_Form), expected);
        QCOMPARE(m_Form->ListModel().rowCount(), static_cast<int>(expected.size()));
        std::vector<std::string> shown;
        for (const QString &m : messages)
            shown.push_back("Information: " + m.toStdString());
        QCOMPARE(m_Dlg->Messages(), shown);
        // Where nothing was added, the status bar is not looked at.
        if (!expected.empty())
            QCOMPARE(kt::PanelText(*m_Form, 1), QString::number(expected.size()) + QStringLiteral(" files"));
        // Which folder is remembered depends on what was dropped: a single playlist sets the
        // playlist folder, audio files set the MP3 folder.
        const bool playlist = files.size() == 1 && files[0].endsWith(QStringLiteral(".M3U"));
        if (playlist)
            QCOMPARE(m_Form->SettingObj->M3UPath(), m_Dir->Path() + "/");
        else if (!expected.empty())
            QCOMPARE(m_Form->SettingObj->MP3Path(), m_Dir->Path() + "/");
    }

    void dropEventCarriesLocalFiles()
    {
        // The space in the name is there to check that the path survives being turned into a URL
        // and back.
        const std::string a = kt::WriteMp3(m_Dir->File("a b.mp3"));
        QMimeData mime;
        // The second URL ends in .mp3 but names no local file, so it must be passed over without a
        // message.
        mime.setUrls(
            {QUrl::fromLocalFile(QString::fromStdString(a)), QUrl(QStringLiteral("https://example.org/x.mp3"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the events and the mime data can live on the stack and
        // the result can be read on the next line.
        QCoreApplication::sendEvent(m_Form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_Form.get(), &drop);
        // One local name: the single-file rule.
        QCOMPARE(kt::FileNames(*m_Form), Names{a});
        QVERIFY(m_Dlg->Calls.empty());
    }

    void deleteRemovesSelectedRows()
    {
        AddMissing(*m_Form, 6);
        // Rows with a gap between them: once row 1 is gone, row 3 holds what was row 4. Removing
        // by the old numbers from the front would take the wrong entries, and 0, 2, 5 would not be
        // left.
        m_Form->SetSelectedRows({1, 3, 4});
        m_Form->Delete->trigger();
        QCOMPARE(Indices(*m_Form), (Names{"0", "2", "5"}));
        QVERIFY(m_Form->SelectedRows().empty());
        // Read without waiting, so the panels have to be right when trigger returns.
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("3 files"));
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("0 selected"));

        // Every row: the list empties, and the status bar says so.
        m_Form->SelectAll1Click();
        m_Form->Delete->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 0);
        QCOMPARE(m_Form->ListModel().rowCount(), 0);
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("0 files"));
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("0 selected"));
    }

    // The copies go in as one block behind the last marked row, not each behind its original.
    void duplicateCopiesAfterTheLastSelectedRow()
    {
        AddMissing(*m_Form, 10);
        m_Form->SetSelectedRows({2, 5, 7});
        m_Form->Duplicate->trigger();
        // Rows 2, 5 and 7 are copied in that order to rows 8 to 10, and the old entries 8 and 9
        // move down to 11 and 12.
        QCOMPARE(Indices(*m_Form), (Names{"0", "1", "2", "3", "4", "5", "6", "7", "2", "5", "7", "8", "9"}));
        // The marks stay on the originals, whose row numbers do not change because the copies go
        // in below them.
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{2, 5, 7}));
        QCOMPARE(m_Form->ListModel().rowCount(), 13);
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("13 files"));

        // Nothing selected: only the status bar.
        m_Form->ListView->clearSelection();
        m_Form->Duplicate->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 13);
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("0 selected"));
    }

    void moves_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("order");
        // The row expected to be marked after a move, or -1 where no single row is meant. It is
        // used only when no message is expected.
        QTest::addColumn<int>("selected");
        const QString top = QStringLiteral("It's just at Top of the List");
        const QString block = QStringLiteral("It's not possible to move a block of rows");
        QTest::newRow("first") << QStringLiteral("MoveTop") << QList<int>{3} << QString() << QStringLiteral("3 0 1 2 4")
                               << 0;
        QTest::newRow("first at top") << QStringLiteral("MoveTop") << QList<int>{0} << top
                                      << QStringLiteral("0 1 2 3 4") << 0;
        QTest::newRow("up") << QStringLiteral("MoveUp") << QList<int>{3} << QString() << QStringLiteral("0 1 3 2 4")
                            << 2;
        // Both objections apply, a block of rows and a row already at the top. The one about the
        // top is the one reported.
        QTest::newRow("up, rows 0 and 3")
            << QStringLiteral("MoveUp") << QList<int>{0, 3} << top << QStringLiteral("0 1 2 3 4") << -1;
        QTest::newRow("up, rows 2 and 3")
            << QStringLiteral("MoveUp") << QList<int>{2, 3} << block << QStringLiteral("0 1 2 3 4") << -1;
        QTest::newRow("down") << QStringLiteral("MoveDown") << QList<int>{1} << QString() << QStringLiteral("0 2 1 3 4")
                              << 2;
        // The two messages about the end differ in the case of their last word, here "list" and
        // for MoveBottom "List", and are compared exactly.
        QTest::newRow("down at end") << QStringLiteral("MoveDown") << QList<int>{4}
                                     << QStringLiteral("It's just at the End of list") << QStringLiteral("0 1 2 3 4")
                                     << 4;
        // Row 1 goes behind all the others and the rows below it close up: 0 2 3 4 1.
        QTest::newRow("last") << QStringLiteral("MoveBottom") << QList<int>{1} << QString()
                              << QStringLiteral("0 2 3 4 1") << 4;
        QTest::newRow("last at end") << QStringLiteral("MoveBottom") << QList<int>{4}
                                     << QStringLiteral("It's just at the End of List") << QStringLiteral("0 1 2 3 4")
                                     << 4;
        QTest::newRow("last, block") << QStringLiteral("MoveBottom") << QList<int>{1, 2} << block
                                     << QStringLiteral("0 1 2 3 4") << -1;
        // Without a selection the command does nothing and says nothing.
        QTest::newRow("nothing selected")
            << QStringLiteral("MoveDown") << QList<int>{} << QString() << QStringLiteral("0 1 2 3 4") << -1;
    }

    void moves()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, selection);
        QFETCH(QString, message);
        QFETCH(QString, order);
        QFETCH(int, selected);
        AddMissing(*m_Form, 5);
        m_Form->SetSelectedRows(std::vector<int>(selection.begin(), selection.end()));
        m_Form->findChild<QAction *>(command)->trigger();

        QString got;
        // Joins the numbers with single spaces, so that a failure shows the whole order in one
        // line.
        for (const std::string &i : Indices(*m_Form))
            got += (got.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(i);
        QCOMPARE(got, order);
        if (message.isEmpty())
            QVERIFY(m_Dlg->Messages().empty());
        else
            QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Information: " + message.toStdString()});
        // Some refused moves carry a row number as well, such as "first at top" with 0. The
        // message decides, and they are checked in the other branch.
        if (selected >= 0 && message.isEmpty()) {
            QCOMPARE(m_Form->SelectedRows(), std::vector<int>{selected});
            QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("1 selected"));
        } else {
            // No move: the order and the marks stay.
            QCOMPARE(m_Form->SelectedRows(), std::vector<int>(selection.begin(), selection.end()));
        }
    }

    void selectAllAndInvert()
    {
        AddMissing(*m_Form, 5);
        m_Form->SelectAll1->trigger();
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
        m_Form->SetSelectedRows({1, 3});
        m_Form->InvertSelection2->trigger();
        // The complement of 1 and 3 in five rows is 0, 2, 4. The second action then turns it back,
        // so both are shown to do the same.
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{0, 2, 4}));
        m_Form->InvertSelection->trigger();
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{1, 3}));
    }

    void refreshRereadsEveryEntry()
    {
        // Row 0 carries texts of its own, so that a new reading can be told from the old one.
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"), 3, "Old Artist", "Old Title");
        const std::string b = kt::WriteMp3(m_Dir->File("b.mp3"));
        const std::string gone = m_Dir->File("gone.mp3");
        for (const std::string &n : {a, gone, b})
            m_Form->AudioList->AddFile(n);
        m_Form->ListModel().SetCount();
        QCOMPARE(m_Form->ListViewData(0, 1), std::string("Old Artist"));
        // Only the file changes. The list goes on showing what it read before until a Refresh
        // reads the entry again.
        kt::WriteMp3(a, 3, "New Artist", "New Title");
        const std::string fixedName = (std::filesystem::temp_directory_path() / "tmpmp3l.m3u").string();
        // The file may already be there from elsewhere, so its state before is remembered and
        // compared at the end. Refresh must neither create nor remove it.
        const bool fixedBefore = std::filesystem::exists(fixedName);

        // Nothing selected: nothing happens.
        m_Form->Refresh->trigger();
        QCOMPARE(m_Form->ListViewData(0, 1), std::string("Old Artist"));

        // Row 0 is left unmarked on purpose and still has to show the new artist: any selection
        // starts a Refresh of the whole list.
        m_Form->SetSelectedRows({1, 2});
        m_Form->Refresh->trigger();
        QCOMPARE(kt::FileNames(*m_Form), (Names{a, gone, b}));
        QCOMPARE(m_Form->ListViewData(0, 1), std::string("New Artist"));
        QCOMPARE(m_Form->ListModel().index(0, 2).data().toString(), QStringLiteral("New Title"));
        QVERIFY(m_Form->SelectedRows().empty());

        // Unticked: the entries without a valid header are dropped, and no mark is left
        // on an entry that moved up.
        m_Form->Savenotvalid1->trigger();
        // Marks b on row 2. Once the missing entry before it is dropped, b is on row 1.
        m_Form->SetSelectedRows({2});
        m_Form->Refresh->trigger();
        QCOMPARE(kt::FileNames(*m_Form), (Names{a, b}));
        QVERIFY(m_Form->SelectedRows().empty());
        QCOMPARE(std::filesystem::exists(fixedName), fixedBefore);
        QVERIFY(m_Dlg->Calls.empty());
    }

    void cancelStopsTheOperationAndKeepsWhatWasRead()
    {
        m_Form->show();
        std::string text;
        // Enough files for the operation to be still running when the timer below gets its turn.
        for (int i = 0; i < 200; ++i)
            text += kt::WriteMp3(m_Dir->File("f" + std::to_string(i) + ".mp3")) + "\r\n";
        kt::WriteText(m_Dir->File("big.m3u"), text);
        bool sawProgress = false;
        bool newWasHeldBack = false;
        // Set before the command, which blocks until it is finished. The timer can fire because
        // the operation lets the event loop turn while it reads.
        QTimer::singleShot(0, this, [&] {
            auto *cancel = m_Form->findChild<QPushButton *>(QStringLiteral("BCancel"));
            sawProgress = m_Form->OperationRunning() && cancel->isVisible() && !m_Form->New->isEnabled();
            // A command cannot start from inside the operation.
            m_Form->New->trigger();
            newWasHeldBack = m_Form->OperationRunning();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        m_Dlg->Answer(Names{m_Dir->File("big.m3u")});
        m_Form->Open->trigger();
        QVERIFY(sawProgress);
        QVERIFY(newWasHeldBack);
        QVERIFY(!m_Form->OperationRunning());
        // The entries read before the Cancel, from the first line on and in order; the
        // rest never joined.
        QVERIFY(m_Form->AudioList->Count() < 200);
        for (int i = 0; i < m_Form->AudioList->Count(); ++i)
            QCOMPARE(m_Form->AudioList->GetItem(i)->GetFileName(), m_Dir->File("f" + std::to_string(i) + ".mp3"));
        // Ending early must still bring the model in line with what the list holds.
        QCOMPARE(m_Form->ListModel().rowCount(), m_Form->AudioList->Count());
        QVERIFY(m_Dlg->Messages().empty());
        QVERIFY(m_Form->New->isEnabled());
        QVERIFY(!m_Form->findChild<QPushButton *>(QStringLiteral("BCancel"))->isVisible());
    }

    // Closing in the middle of a walk must not pull the list away from under it. The wish to close
    // is kept and carried out at the end.
    void closeDuringAnOperationWaitsForItsEnd()
    {
        m_Form->show();
        const std::string root = m_Dir->File("tree");
        std::filesystem::create_directories(root);
        for (int i = 0; i < 20; ++i)
            kt::WriteMp3(root + "/s" + std::to_string(i) + ".mp3");
        bool stillOpen = false;
        QTimer::singleShot(0, this, [&] {
            // Called from inside the running walk. It returns at once, with the window still open
            // and the list still there.
            m_Form->close();
            stillOpen = m_Form->isVisible() && m_Form->AudioList != nullptr;
        });
        // First the folder for the walk, then the answer to the question that the delayed close
        // asks.
        m_Dlg->Answer(root);
        // The new entries are not saved: the close asks first.
        m_Dlg->Answer(TYesNoCancel::No);
        m_Form->AddDir->trigger();
        QVERIFY(stillOpen);
        // The walk ran to its end, then the window closed and saved the settings.
        QVERIFY(!m_Form->isVisible());
        // The list is given up on closing, so from here on the test may not read entries through
        // the form.
        QVERIFY(!m_Form->AudioList);
        QVERIFY(QFile::exists(QString::fromStdString(m_Config->SettingsFile())));
    }
};

// Supplies main with a QApplication and runs the slots above. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_MainListCommands)
#include "tst_MainListCommands.moc"
