// The Organize Tape command: the selection's limit, the planner shown in the spreadsheet
// program, and a program that cannot start.
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/QtSpreadsheet.h"
#include "platform/Spreadsheet.h"
#include "tests/support/XlsxSupport.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"

class tst_MakeTape : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_Config = std::make_unique<kt::ScopedConfigHome>();
        FormatSettings = CFormatSettings();
        m_Dir = std::make_unique<QTemporaryDir>();
        m_Form = std::make_unique<TMainForm>(&m_Dialogs);
        m_Program = std::make_unique<kt::RecordingSpreadsheet>();
        m_Form->Spreadsheet = m_Program.get();
        for (int i = 1; i <= 30; ++i) {
            const std::string name = m_Dir->path().toStdString() + "/" + std::to_string(i) + ".mp3";
            m_Form->AudioList->AddFile(
                kt::WriteMp3(name, 3, "Artist " + std::to_string(i), "Title " + std::to_string(i)));
        }
        m_Form->ListModel().SetCount();
    }
    void cleanup()
    {
        m_Form.reset();
        m_Dialogs.Calls.clear();
        m_Program.reset();
        m_Dir.reset();
        m_Config.reset();
    }

    void selectedRowsGoToTheSpreadsheetProgram()
    {
        m_Form->SetSelectedRows({2, 6, 9});
        m_Form->MakeTape->trigger();
        QCOMPARE(m_Dialogs.Messages(), std::vector<std::string>{});
        // QCOMPARE leaves the test when it fails, so Opened[0] below is read only when it exists.
        QCOMPARE(m_Program->Opened.size(), std::size_t(1));
        const kt::XlsxSheet sheet = kt::ReadXlsx(m_Program->Opened[0]);
        // The songs start in row 2 of the sheet, titles in column C and artists in D. List rows 2,
        // 6 and 9 are files 3, 7 and 10, which land in sheet rows 2, 3 and 4.
        QCOMPARE(sheet.Cell("C2").Value, std::string("Title 3"));
        QCOMPARE(sheet.Cell("C3").Value, std::string("Title 7"));
        QCOMPARE(sheet.Cell("D4").Value, std::string("Artist 10"));
        // The tool button runs the same command.
        m_Form->MakeTapeBtn->trigger();
        QCOMPARE(m_Program->Opened.size(), std::size_t(2));
        QVERIFY(m_Program->Opened[0] != m_Program->Opened[1]);
    }

    void moreThanTwentyFourRowsAreRefused()
    {
        std::vector<int> rows;
        for (int i = 0; i < 25; ++i)
            rows.push_back(i);
        m_Form->SetSelectedRows(rows);
        m_Form->MakeTape->trigger();
        QCOMPARE(m_Dialogs.Messages(),
                 std::vector<std::string>{"Information: It's possible organize only 24 sound any time"});
        QVERIFY(m_Program->Opened.empty());
        // Drops row 24 and leaves rows 0 to 23, exactly the 24 allowed. The last of them is "Title
        // 24" and sits in sheet row 25, one below its number.
        rows.pop_back();
        m_Form->SetSelectedRows(rows);
        m_Form->MakeTape->trigger();
        QCOMPARE(m_Program->Opened.size(), std::size_t(1));
        QCOMPARE(kt::ReadXlsx(m_Program->Opened[0]).Cell("C25").Value, std::string("Title 24"));
    }

    // With no program to show it, the workbook used to wait in a private folder without
    // a word. The message names it and offers to save it elsewhere.
    void aWorkbookNotShownIsOfferedForSaving()
    {
        // Even when it fails, the recording program keeps the path it was given. The test needs
        // that path to build the expected message.
        m_Program->Fail = true;
        m_Form->SetSelectedRows({0});
        const std::string target = m_Dir->path().toStdString() + "/planner.xlsx";
        // Answers are used up in the order they are queued: Yes to the question, then the target
        // for the save dialog. The second run below finds none left, which counts as No.
        m_Dialogs.Answer(true);
        m_Dialogs.Answer(target);
        m_Form->MakeTape->trigger();
        const auto asked = m_Dialogs.CallsOf("YesNo");
        QCOMPARE(asked.size(), std::size_t(1));
        const std::string file = m_Program->Opened.at(0);
        QCOMPARE(asked[0].Text, "No spreadsheet program to show " + file + "\n\nThe workbook is at " + file +
                                    ".\nSave it somewhere else?");
        const auto save = m_Dialogs.CallsOf("Save");
        QCOMPARE(save.size(), std::size_t(1));
        QCOMPARE(save[0].Options.DefaultExt, std::string("xlsx"));
        QCOMPARE(kt::ReadXlsx(target).Cell("C2").Value, std::string("Title 1"));
        QVERIFY(m_Dialogs.Messages().empty());
        // No: nothing more is asked.
        m_Form->MakeTape->trigger();
        QCOMPARE(m_Dialogs.CallsOf("YesNo").size(), std::size_t(2));
        QCOMPARE(m_Dialogs.CallsOf("Save").size(), std::size_t(1));
    }

    // A program that ends at once with an error (a build without a window) has not shown
    // the file: the next one is tried, and when none shows it the error says why.
    void aProgramThatEndsAtOnceWithAnErrorHasNotShownTheFile()
    {
        const std::string bin = m_Dir->path().toStdString() + "/bin";
        QDir().mkpath(QString::fromStdString(bin));
        Script(bin + "/fails", "echo 'Unspecified Application Error' >&2; exit 77");
        Script(bin + "/hands-over", "exit 0");
        const QByteArray path = qgetenv("PATH");
        auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        qputenv("PATH", QByteArray::fromStdString(bin));
        const std::string file = PrivateWorkbook();
        {
            TQtSpreadsheet none({"fails", "not-installed"});
            try {
                none.Open(file);
                QFAIL("shown");
            } catch (const ESpreadsheetNotShown &e) {
                QCOMPARE(e.FileName, file);
                QCOMPARE(std::string(e.what()),
                         "The spreadsheet program did not show " + file + " (" + bin + "/fails: exit code 77).");
            }
            TQtSpreadsheet nothing({"not-installed"});
            QVERIFY_THROWS_EXCEPTION(ESpreadsheetNotShown, nothing.Open(file));
            TQtSpreadsheet second({"fails", "hands-over"});
            second.Open(file);
        }
        // The program handed the file over and ended: its private folder goes with the window.
        QVERIFY(!std::filesystem::exists(std::filesystem::path(file).parent_path()));
    }

    // The private folders stayed behind after Quit. Only one whose workbook is still open
    // (a process holds it, or LibreOffice's lock file lies beside it) is kept.
    void aWorkbookStillOpenKeepsItsFolder()
    {
        const std::string file = PrivateWorkbook();
        QVERIFY(!FileInUse(file));
        QProcess holder;
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo held; exec sleep 30"),
                      QString::fromStdString(file)});
        QVERIFY(holder.waitForReadyRead(5000));
        QVERIFY(FileInUse(file));
        {
            TQtSpreadsheet program({"true"});
            program.Open(file);
        }
        QVERIFY(std::filesystem::exists(file));
        holder.kill();
        holder.waitForFinished();
        QVERIFY(!FileInUse(file));
        const std::string lock = std::filesystem::path(file).parent_path() / ".~lock.Tape1.xlsx#";
        kt::WriteText(lock, "user");
        // The lock counts while a LibreOffice runs (its program is soffice.bin) ...
        const std::string office = m_Dir->path().toStdString() + "/soffice.bin";
        std::filesystem::copy_file("/bin/sleep", office);
        QProcess calc;
        calc.start(QString::fromStdString(office), {QStringLiteral("30")});
        QVERIFY(calc.waitForStarted(5000));
        QTRY_VERIFY(LibreOfficeRunning());
        QVERIFY(FileInUse(file));
        calc.kill();
        calc.waitForFinished();
        // ... and not once it has ended, as one that failed leaves it. Other programs of
        // this machine may run a LibreOffice of their own: the process tables here are
        // made for the test, a process of this user each (one of another user's below).
        const std::string proc = m_Dir->path().toStdString() + "/proc";
        ProcessTable(proc, {{"10", "soffice.bin\n", true}, {"11", "bash\n", true}});
        QVERIFY(LibreOfficeRunning(proc));
        ProcessTable(proc, {{"10", "sleep\n", true}, {"self", "soffice.bin\n", true}});
        QVERIFY(!LibreOfficeRunning(proc));
        // With the stale lock and no LibreOffice of this user, the folder goes at Exit.
        if (LibreOfficeRunning()) {
            qInfo("a LibreOffice of this user runs on this machine: the stale lock counts while it does");
            std::filesystem::remove(lock);
        }
        QVERIFY(!FileInUse(file));
        {
            TQtSpreadsheet program({"true"});
            program.Open(file);
        }
        QVERIFY(!std::filesystem::exists(std::filesystem::path(file).parent_path()));
    }

    // Another user's LibreOffice holds none of this user's workbooks.
    void aLibreOfficeOfAnotherUserDoesNotCount()
    {
        if (geteuid() != 0)
            QSKIP("a process table entry of another user is made by root only (chown)");
        const std::string proc = m_Dir->path().toStdString() + "/proc";
        ProcessTable(proc, {{"10", "sleep\n", true}, {"12", "soffice.bin\n", false}});
        QVERIFY(!LibreOfficeRunning(proc));
        ProcessTable(proc, {{"12", "soffice.bin\n", false}, {"13", "soffice.bin\n", true}});
        QVERIFY(LibreOfficeRunning(proc));
    }

    // A folder left by an earlier run, whose workbook was open then, goes at the next start
    // once the workbook is closed; one still in use, and one just made, stay.
    void theNextStartRemovesFoldersLeftBehind()
    {
        const QByteArray tmp = qgetenv("TMPDIR");
        auto restore = qScopeGuard([&] { qputenv("TMPDIR", tmp); });
        qputenv("TMPDIR", m_Dir->path().toUtf8());
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        auto left = [&](const char *Name) {
            const std::filesystem::path folder = m_Dir->path().toStdString() + "/" + Name;
            std::filesystem::create_directory(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            kt::WriteText((folder / "Tape1.xlsx").string(), "workbook");
            std::filesystem::last_write_time(folder, old);
            return folder;
        };
        const auto closed = left("kelvane-tape-closed");
        const auto held = left("kelvane-tape-held");
        const auto other = left("other-folder");
        QProcess holder;
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo held; exec sleep 30"),
                      QString::fromStdString((held / "Tape1.xlsx").string())});
        QVERIFY(holder.waitForReadyRead(5000));
        const std::string fresh = CreatePrivateTempFolder("kelvane-tape-");
        TMainForm form(&m_Dialogs);
        QVERIFY(!std::filesystem::exists(closed));
        QVERIFY(std::filesystem::exists(held));
        QVERIFY(std::filesystem::exists(other));
        QVERIFY(std::filesystem::exists(fresh));
        holder.kill();
        holder.waitForFinished();
    }

private:
    struct TProcess {
        const char *Pid, *Comm;
        bool Ours;  // else nobody's, for a test run by root
    };
    // A process table like /proc's, one folder with its comm for each process.
    static void ProcessTable(const std::string &Proc, std::initializer_list<TProcess> Processes)
    {
        std::filesystem::remove_all(Proc);
        for (const TProcess &p : Processes) {
            const std::string dir = Proc + "/" + p.Pid;
            std::filesystem::create_directories(dir);
            kt::WriteText(dir + "/comm", p.Comm);
            if (!p.Ours)
                QCOMPARE(chown(dir.c_str(), 65534, 65534), 0);
        }
    }
    static void Script(const std::string &Path, const std::string &Body)
    {
        kt::WriteText(Path, "#!/bin/sh\n" + Body + "\n");
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all);
    }
    static std::string PrivateWorkbook()
    {
        const std::string file = CreatePrivateTempFolder("kelvane-test-tape-") + "/Tape1.xlsx";
        kt::WriteText(file, "workbook");
        return file;
    }

    std::unique_ptr<kt::ScopedConfigHome> m_Config;
    std::unique_ptr<QTemporaryDir> m_Dir;
    TScriptedDialogs m_Dialogs;
    std::unique_ptr<kt::RecordingSpreadsheet> m_Program;
    std::unique_ptr<TMainForm> m_Form;
};

QTEST_MAIN(tst_MakeTape)
#include "tst_MakeTape.moc"
