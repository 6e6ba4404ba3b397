// The list commands of the main window, driven through the scripted dialogs.
#include <filesystem>
#include <functional>

#include <QAction>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "model/MPGTools.h"
#include "platform/FileSystem.h"
#include "settings/SettingObj.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"

namespace {

using Names = std::vector<std::string>;

const char *const PlaylistFilter = "M3U files (*.M3U)|*.M3U;*.m3u|All files (*.*)|*.*";
const char *const Mp3Filter = "MP3 Files (*.MP3)|*.MP3;*.mp3|All Files (*.*)|*.*";

// Names of entries that need no file: the list holds them all the same.
void AddMissing(TMainForm &Form, int Count)
{
    for (int i = 0; i < Count; ++i)
        Form.AudioList->AddFile("/nowhere/" + std::to_string(i) + ".mp3");
    Form.ListModel().SetCount();
}

Names Indices(const TMainForm &Form)
{
    Names out;
    for (const std::string &n : kt::FileNames(Form))
        out.push_back(ExtractFileName(n).substr(0, ExtractFileName(n).size() - 4));
    return out;
}

}  // namespace

class tst_MainListCommands : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void newAndDeleteAllAskNothingAndKeepStatus()
    {
        for (QAction *command : {m_Form->New, m_Form->DeleteAll1}) {
            AddMissing(*m_Form, 3);
            m_Form->SelectAll1Click();
            m_Form->AggiornaStatusBar();
            command->trigger();
            QCOMPARE(m_Form->AudioList->Count(), 0);
            QCOMPARE(m_Form->ListModel().rowCount(), 0);
            QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("3 files"));
            QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("3 selected"));
        }
        QVERIFY(m_Dlg->Calls.empty());
    }

    void openLoadsTheFirstChosenPlaylist()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        const std::string b = kt::WriteMp3(m_Dir->File("b.mp3"));
        QDir().mkpath(QString::fromStdString(m_Dir->File("lists")));
        const std::string list = m_Dir->File("lists/one.m3u");
        kt::WriteText(list, "../a.mp3\r\n" + b + "\r\n");
        kt::WriteText(m_Dir->File("lists/two.m3u"), "../a.mp3\r\n");
        AddMissing(*m_Form, 5);
        const std::string startDir = m_Form->SettingObj->M3UPath();

        m_Dlg->Answer(Names{list, m_Dir->File("lists/two.m3u")});
        m_Form->Open->trigger();
        const auto open = m_Dlg->CallsOf("Open");
        QCOMPARE(open.size(), std::size_t(1));
        QCOMPARE(open[0].Options.Filter, std::string(PlaylistFilter));
        QCOMPARE(open[0].Options.DefaultExt, std::string("MP3"));
        QVERIFY(open[0].Options.MultiSelect);
        QCOMPARE(open[0].Options.InitialDir, startDir);
        QCOMPARE(kt::FileNames(*m_Form), (Names{a, b}));
        QCOMPARE(m_Form->ListModel().rowCount(), 2);
        QCOMPARE(m_Form->SettingObj->M3UPath(), m_Dir->File("lists/"));
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("2 files"));

        // Cancelled: the list stays, the status bar is recomputed.
        m_Form->SelectAll1Click();
        m_Form->Open->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 2);
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("2 selected"));
        QCOMPARE(m_Dlg->CallsOf("Open")[1].Options.InitialDir, m_Dir->File("lists/"));
    }

    void errorEndsTheCommandAndShowsItsMessage()
    {
        AddMissing(*m_Form, 2);
        m_Dlg->Answer(Names{m_Dir->File("missing.m3u")});
        m_Form->Open->trigger();
        const auto errors = m_Dlg->CallsOf("Error");
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY2(errors[0].Text.find("missing.m3u") != std::string::npos, errors[0].Text.c_str());
        // The list was cleared before the read failed; the view follows it.
        QCOMPARE(m_Form->AudioList->Count(), 0);
        QCOMPARE(m_Form->ListModel().rowCount(), 0);
        QVERIFY(!m_Form->OperationRunning());
        QVERIFY(m_Form->New->isEnabled());
        // The program goes on.
        m_Form->AddFile->trigger();
        QCOMPARE(m_Dlg->CallsOf("Open").size(), std::size_t(2));
    }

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
        QCOMPARE(save[0].Options.Filter,
                 std::string("WinAmp PlayList (*.M3U)|*.M3U|Text file (*.TXT)|*.TXT|All files (*.*)|*.*"));
        QCOMPARE(save[0].Options.DefaultExt, std::string("M3U"));
        QVERIFY(!save[0].Options.OverwritePrompt);
        QCOMPARE(kt::ReadText(target), a + "\r\n" + m_Dir->File("gone.mp3") + "\r\n");
        QCOMPARE(m_Form->SettingObj->M3UPath(), m_Dir->Path() + "/");
    }

    void saveUntickedWritesValidEntriesRelative()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        m_Form->Savenotvalid1->trigger();
        QVERIFY(!m_Form->SettingObj->SavNotVal());
        m_Form->AudioList->AddFile(m_Dir->File("gone.mp3"));
        m_Form->AudioList->AddFile(a);
        m_Dlg->Answer(m_Dir->File("out.m3u"));
        m_Form->SaveExecute();
        QCOMPARE(kt::ReadText(m_Dir->File("out.m3u")), std::string("a.mp3\r\n"));

        // A list of invalid entries only gives a playlist without entries.
        m_Form->AudioList->Delete(1);
        kt::WriteText(m_Dir->File("out2.m3u"), "old\r\n");
        m_Dlg->Answer(m_Dir->File("out2.m3u"));
        m_Form->SaveExecute();
        QCOMPARE(kt::ReadText(m_Dir->File("out2.m3u")), std::string());
    }

    void saveNeedsEntries()
    {
        m_Form->Save->trigger();
        QVERIFY(m_Dlg->Calls.empty());
    }

    void addFileLendsTheOpenDialog()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"));
        const std::string b = kt::WriteMp3(m_Dir->File("b.MP3"));
        const std::string mp3Dir = m_Form->SettingObj->MP3Path();
        m_Dlg->Answer(Names{b, a});
        m_Form->AddFile->trigger();
        auto calls = m_Dlg->CallsOf("Open");
        QCOMPARE(calls[0].Options.Filter, std::string(Mp3Filter));
        QCOMPARE(calls[0].Options.InitialDir, mp3Dir);
        QCOMPARE(kt::FileNames(*m_Form), (Names{b, a}));
        QCOMPARE(m_Form->SettingObj->MP3Path(), m_Dir->Path() + "/");
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("2 files"));
        QCOMPARE(m_Form->OpenDlg.Filter, std::string(PlaylistFilter));

        // Cancelled: nothing added, and Open finds its own filter again.
        m_Form->AddFile->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 2);
        m_Form->Open->trigger();
        calls = m_Dlg->CallsOf("Open");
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
        fs::create_directories(root + "/album.mp3");
        for (const char *name : {"/one.mp3", "/TWO.MP3", "/Banana.mp3", "/sub/three.mp3", "/sub/08.mp3",
                                 "/sub/01.mp3", "/sub/deeper/four.Mp3", "/album.mp3/five.mp3"})
            kt::WriteMp3(root + name);
        kt::WriteText(root + "/notes.txt", "x");
        Names expected;
        for (const char *name : {"/album.mp3/five.mp3", "/album.mp3", "/Banana.mp3", "/one.mp3", "/sub/01.mp3",
                                 "/sub/08.mp3", "/sub/deeper/four.Mp3", "/sub/three.mp3", "/TWO.MP3"})
            expected.push_back(root + name);

        const std::string startDir = m_Form->SettingObj->MP3Path();
        m_Dlg->Answer(root + "/");
        m_Form->AddDir->trigger();
        const auto browse = m_Dlg->CallsOf("Folder");
        QCOMPARE(browse.size(), std::size_t(1));
        QCOMPARE(browse[0].Text, std::string("Path to MP3 files"));
        QCOMPARE(browse[0].Options.InitialDir, startDir);
        QCOMPARE(kt::FileNames(*m_Form), expected);
        QCOMPARE(m_Form->SettingObj->MP3Path(), root + "/");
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
        fs::create_directory_symlink(root, root + "/sub/loop");
        fs::create_directory_symlink(root + "/sub", root + "/again.mp3");

        m_Dlg->Answer(root);
        m_Form->AddDir->trigger();
        Names names = kt::FileNames(*m_Form);
        std::sort(names.begin(), names.end());
        // The linked folder named like an audio file is still an entry; nothing below a link is read.
        QCOMPARE(names, (Names{root + "/again.mp3", root + "/sub/one.mp3"}));
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("messages");
        const QString notSupported = QStringLiteral("Dropped file is not supported");
        const QString mp3Only = QStringLiteral("If you drop more than one file, you must drop mp3 files only.");
        QTest::newRow("one mp3") << QStringList{QStringLiteral("a.mp3")} << QStringList{QStringLiteral("a.mp3")}
                                 << QStringList{};
        QTest::newRow("one MP3") << QStringList{QStringLiteral("B.MP3")} << QStringList{QStringLiteral("B.MP3")}
                                 << QStringList{};
        QTest::newRow("one M3U") << QStringList{QStringLiteral("list.M3U")}
                                 << QStringList{QStringLiteral("a.mp3"), QStringLiteral("B.MP3")} << QStringList{};
        QTest::newRow("one TXT playlist") << QStringList{QStringLiteral("list.TXT")} << QStringList{}
                                          << QStringList{notSupported};
        QTest::newRow("three, one not mp3")
            << QStringList{QStringLiteral("a.mp3"), QStringLiteral("list.m3u"), QStringLiteral("B.MP3")}
            << QStringList{QStringLiteral("a.mp3"), QStringLiteral("B.MP3")} << QStringList{mp3Only};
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
        for (const char *name : {"list.M3U", "list.m3u", "list.TXT"})
            kt::WriteText(m_Dir->File(name), "a.mp3\r\nB.MP3\r\n");
        Names names;
        for (const QString &f : files)
            names.push_back(m_Dir->File(f.toStdString()));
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
        if (!expected.empty())
            QCOMPARE(kt::PanelText(*m_Form, 1), QString::number(expected.size()) + QStringLiteral(" files"));
        const bool playlist = files.size() == 1 && files[0].endsWith(QStringLiteral(".M3U"));
        if (playlist)
            QCOMPARE(m_Form->SettingObj->M3UPath(), m_Dir->Path() + "/");
        else if (!expected.empty())
            QCOMPARE(m_Form->SettingObj->MP3Path(), m_Dir->Path() + "/");
    }

    void dropEventCarriesLocalFiles()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a b.mp3"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl(QStringLiteral("https://example.org/x.mp3"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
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
        m_Form->SetSelectedRows({1, 3, 4});
        m_Form->Delete->trigger();
        QCOMPARE(Indices(*m_Form), (Names{"0", "2", "5"}));
        QVERIFY(m_Form->SelectedRows().empty());
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("3 files"));
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("0 selected"));

        // Every row: the list empties, the status bar keeps its texts.
        m_Form->SelectAll1Click();
        m_Form->AggiornaStatusBar();
        m_Form->Delete->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 0);
        QCOMPARE(m_Form->ListModel().rowCount(), 0);
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("3 files"));
        QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("3 selected"));
    }

    void duplicateCopiesAfterTheLastSelectedRow()
    {
        AddMissing(*m_Form, 10);
        m_Form->SetSelectedRows({2, 5, 7});
        m_Form->Duplicate->trigger();
        QCOMPARE(Indices(*m_Form), (Names{"0", "1", "2", "3", "4", "5", "6", "7", "2", "5", "7", "8", "9"}));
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
        QTest::addColumn<int>("selected");
        const QString top = QStringLiteral("It's just at Top of the List");
        const QString block = QStringLiteral("It's not possible to move a block of rows");
        QTest::newRow("first") << QStringLiteral("MoveTop") << QList<int>{3} << QString() << QStringLiteral("3 0 1 2 4") << 0;
        QTest::newRow("first at top") << QStringLiteral("MoveTop") << QList<int>{0} << top << QStringLiteral("0 1 2 3 4") << 0;
        QTest::newRow("up") << QStringLiteral("MoveUp") << QList<int>{3} << QString() << QStringLiteral("0 1 3 2 4") << 2;
        QTest::newRow("up, rows 0 and 3") << QStringLiteral("MoveUp") << QList<int>{0, 3} << top << QStringLiteral("0 1 2 3 4") << -1;
        QTest::newRow("up, rows 2 and 3") << QStringLiteral("MoveUp") << QList<int>{2, 3} << block << QStringLiteral("0 1 2 3 4") << -1;
        QTest::newRow("down") << QStringLiteral("MoveDown") << QList<int>{1} << QString() << QStringLiteral("0 2 1 3 4") << 2;
        QTest::newRow("down at end") << QStringLiteral("MoveDown") << QList<int>{4} << QStringLiteral("It's just at the End of list")
                                     << QStringLiteral("0 1 2 3 4") << 4;
        QTest::newRow("last") << QStringLiteral("MoveBottom") << QList<int>{1} << QString() << QStringLiteral("0 2 3 4 1") << 4;
        QTest::newRow("last at end") << QStringLiteral("MoveBottom") << QList<int>{4} << QStringLiteral("It's just at the End of List")
                                     << QStringLiteral("0 1 2 3 4") << 4;
        QTest::newRow("last, block") << QStringLiteral("MoveBottom") << QList<int>{1, 2} << block << QStringLiteral("0 1 2 3 4") << -1;
        QTest::newRow("nothing selected") << QStringLiteral("MoveDown") << QList<int>{} << QString() << QStringLiteral("0 1 2 3 4") << -1;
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
        for (const std::string &i : Indices(*m_Form))
            got += (got.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(i);
        QCOMPARE(got, order);
        if (message.isEmpty())
            QVERIFY(m_Dlg->Messages().empty());
        else
            QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Information: " + message.toStdString()});
        if (selected >= 0 && message.isEmpty()) {
            QCOMPARE(m_Form->SelectedRows(), std::vector<int>{selected});
            QCOMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("1 selected"));
        } else {
            // No move: the status bar was not touched.
            QCOMPARE(kt::PanelText(*m_Form, 1), QString());
        }
    }

    void selectAllAndInvertLeaveTheStatusBar()
    {
        AddMissing(*m_Form, 5);
        m_Form->SelectAll1->trigger();
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
        m_Form->SetSelectedRows({1, 3});
        m_Form->InvertSelection2->trigger();
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{0, 2, 4}));
        m_Form->InvertSelection->trigger();
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{1, 3}));
        QCOMPARE(kt::PanelText(*m_Form, 1), QString());
    }

    void refreshRereadsEveryEntry()
    {
        const std::string a = kt::WriteMp3(m_Dir->File("a.mp3"), 3, "Old Artist", "Old Title");
        const std::string b = kt::WriteMp3(m_Dir->File("b.mp3"));
        const std::string gone = m_Dir->File("gone.mp3");
        for (const std::string &n : {a, gone, b})
            m_Form->AudioList->AddFile(n);
        m_Form->ListModel().SetCount();
        QCOMPARE(m_Form->ListViewData(0, 1), std::string("Old Artist"));
        kt::WriteMp3(a, 3, "New Artist", "New Title");
        const std::string fixedName = (std::filesystem::temp_directory_path() / "tmpmp3l.m3u").string();
        const bool fixedBefore = std::filesystem::exists(fixedName);

        // Nothing selected: nothing happens.
        m_Form->Refresh->trigger();
        QCOMPARE(m_Form->ListViewData(0, 1), std::string("Old Artist"));

        m_Form->SetSelectedRows({1, 2});
        m_Form->Refresh->trigger();
        QCOMPARE(kt::FileNames(*m_Form), (Names{a, gone, b}));
        QCOMPARE(m_Form->ListViewData(0, 1), std::string("New Artist"));
        QCOMPARE(m_Form->ListModel().index(0, 2).data().toString(), QStringLiteral("New Title"));
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{1, 2}));
        QCOMPARE(kt::PanelText(*m_Form, 1), QString());

        // Unticked: the entries without a valid header are dropped; the marks stay on
        // the same row numbers.
        m_Form->Savenotvalid1->trigger();
        m_Form->Refresh->trigger();
        QCOMPARE(kt::FileNames(*m_Form), (Names{a, b}));
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{1}));
        QCOMPARE(std::filesystem::exists(fixedName), fixedBefore);
        QVERIFY(m_Dlg->Calls.empty());
    }

    void cancelStopsTheOperationAndKeepsWhatWasRead()
    {
        m_Form->show();
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += kt::WriteMp3(m_Dir->File("f" + std::to_string(i) + ".mp3")) + "\r\n";
        kt::WriteText(m_Dir->File("big.m3u"), text);
        bool sawProgress = false;
        bool newWasHeldBack = false;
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
        // The first line was read before the first pump; the rest never was.
        QVERIFY(m_Form->AudioList->Count() >= 1);
        QVERIFY(m_Form->AudioList->Count() < 200);
        QCOMPARE(m_Form->ListModel().rowCount(), m_Form->AudioList->Count());
        QVERIFY(m_Dlg->Messages().empty());
        QVERIFY(m_Form->New->isEnabled());
        QVERIFY(!m_Form->findChild<QPushButton *>(QStringLiteral("BCancel"))->isVisible());
    }

    void closeDuringAnOperationWaitsForItsEnd()
    {
        m_Form->show();
        const std::string root = m_Dir->File("tree");
        std::filesystem::create_directories(root);
        for (int i = 0; i < 20; ++i)
            kt::WriteMp3(root + "/s" + std::to_string(i) + ".mp3");
        bool stillOpen = false;
        QTimer::singleShot(0, this, [&] {
            m_Form->close();
            stillOpen = m_Form->isVisible() && m_Form->AudioList != nullptr;
        });
        m_Dlg->Answer(root);
        m_Form->AddDir->trigger();
        QVERIFY(stillOpen);
        // The walk ran to its end, then the window closed and saved the settings.
        QVERIFY(!m_Form->isVisible());
        QVERIFY(!m_Form->AudioList);
        QVERIFY(QFile::exists(QString::fromStdString(m_Config->SettingsFile())));
    }
};

QTEST_MAIN(tst_MainListCommands)
#include "tst_MainListCommands.moc"
