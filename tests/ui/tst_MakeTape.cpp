// The Organize Tape command: the selection's limit, the planner shown in the spreadsheet
// program, and a program that cannot start.
#include <filesystem>

#include <QAction>
#include <QtTest>

#include "platform/Errors.h"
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
            m_Form->AudioList->AddFile(kt::WriteMp3(name, 3, "Artist " + std::to_string(i), "Title " + std::to_string(i)));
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
        QCOMPARE(m_Program->Opened.size(), std::size_t(1));
        const kt::XlsxSheet sheet = kt::ReadXlsx(m_Program->Opened[0]);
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
        rows.pop_back();
        m_Form->SetSelectedRows(rows);
        m_Form->MakeTape->trigger();
        QCOMPARE(m_Program->Opened.size(), std::size_t(1));
        QCOMPARE(kt::ReadXlsx(m_Program->Opened[0]).Cell("C25").Value, std::string("Title 24"));
    }

    void aProgramThatCannotStartGoesToTheErrorBox()
    {
        m_Program->Fail = true;
        m_Form->SetSelectedRows({0});
        m_Form->MakeTape->trigger();
        QCOMPARE(m_Dialogs.Messages(), std::vector<std::string>{"Error: Unable to start a spreadsheet program"});
    }

private:
    std::unique_ptr<kt::ScopedConfigHome> m_Config;
    std::unique_ptr<QTemporaryDir> m_Dir;
    TScriptedDialogs m_Dialogs;
    std::unique_ptr<kt::RecordingSpreadsheet> m_Program;
    std::unique_ptr<TMainForm> m_Form;
};

QTEST_MAIN(tst_MakeTape)
#include "tst_MakeTape.moc"
