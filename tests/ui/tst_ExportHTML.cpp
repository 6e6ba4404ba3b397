// The Export to HTML command: its four dialogs, the re-read and sorted copy, the
// remembered folder, and what a cancel or a failed save leaves.
#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "model/text/Cp1252.h"
#include "model/MPEGAudio.h"
#include "output/HTMLExport.h"
#include "platform/Locale.h"
#include "settings/SettingObj.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Appends the tag block to a sample MP3's bytes and writes the result to Path. Calling it again
// for the same path is how a test changes a file behind the window's back. Path is returned so
// that init() can fill m_Files in one expression.
std::string WriteTagged(const std::string &Path, const std::string &Artist, const std::string &Album,
                        const std::string &Title, unsigned char Track)
{
    kt::Bytes data = kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"));
    const kt::Bytes tag =
        kt::TagBlock(Utf8ToCp1252(Title), Utf8ToCp1252(Artist), Utf8ToCp1252(Album), "", "", Track, 255);
    data.insert(data.end(), tag.begin(), tag.end());
    kt::WriteBytes(Path, data);
    return Path;
}

}  // namespace

// Each test queues its answers in a TScriptedDialogs, triggers the ExportHTML action of a real
// TMainForm, then checks the recorded calls, the page on disk and HTMPath(). The answers must be
// queued first, because trigger() returns only after the command has ended.
class tst_ExportHTML : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_Config = std::make_unique<kt::ScopedConfigHome>();
        // The format settings are global, so they are reset here to keep one test from affecting
        // the next.
        FormatSettings = CFormatSettings();
        m_Dir = std::make_unique<QTemporaryDir>();
        m_Base = m_Dir->path().toStdString();
        // The order is wrong on purpose: sorting by artist, album, title or track would move
        // something, so an unsorted page cannot match the sorted one.
        m_Files = {
            WriteTagged(m_Base + "/1.mp3", "Zed", "Z", "Last", 1),
            WriteTagged(m_Base + "/2.mp3", "Abe", "A", "Second", 2),
            WriteTagged(m_Base + "/3.mp3", "Abe", "A", "First", 1),
        };
        // Only "pages" is created. The failed save test relies on "missing" not being there.
        QDir().mkpath(QString::fromStdString(m_Base + "/pages"));
    }
    void cleanup()
    {
        m_Dir.reset();
        m_Config.reset();
    }

    void theDialogsInOrderThenThePage()
    {
        // Declared before the form, which holds a pointer to it, so that it is destroyed after the
        // form.
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        for (const std::string &f : m_Files)
            form.AudioList->AddFile(f);
        form.SettingObj->SetHTMPath(m_Base + "/");
        // Changed on disk after it was added: the page reads it again.
        WriteTagged(m_Files[0], "Zed", "Z", "Renamed", 1);
        // Two dots in the name: the proposed title must be "My.Songs", with only the last
        // extension dropped.
        const std::string page = m_Base + "/pages/My.Songs.HTML";
        dlg.Answer(page);
        dlg.Answer(std::string("The Title"));
        dlg.Answer(std::string("Radio"));
        form.ExportHTML->trigger();

        QCOMPARE(dlg.Calls.size(), std::size_t(3));
        const TScriptedDialogs::TCall &save = dlg.Calls[0];
        QCOMPARE(save.Kind, std::string("Save"));
        QCOMPARE(save.Options.Title, std::string("Save as HTML file..."));
        QCOMPARE(save.Options.Filter, std::string("HTML files (*.HTML)|*.HTML|All files (*.*)|*.*"));
        QCOMPARE(save.Options.DefaultExt, std::string("HTML"));
        QCOMPARE(save.Options.InitialDir, m_Base + "/");
        const TScriptedDialogs::TCall &title = dlg.Calls[1];
        // For an Input call the recorded InitialDir is compared with the proposed text, not with a
        // folder. The source dialog below proposes nothing, hence the empty end of its string.
        QCOMPARE(title.Kind + "|" + title.Options.Title + "|" + title.Text + "|" + title.Options.InitialDir,
                 std::string("Input|Title|HTML document title?|My.Songs"));
        const TScriptedDialogs::TCall &source = dlg.Calls[2];
        QCOMPARE(source.Kind + "|" + source.Options.Title + "|" + source.Text + "|" + source.Options.InitialDir,
                 std::string("Input|Source|Common source for all files?|"));

        // Built from the files as they are now, so it includes the renamed title. The comparison
        // checks which entries, order and texts reach the page, not the HTML wording itself.
        TMPEGAudioList expected;
        for (const std::string &f : m_Files)
            expected.AddFile(f);
        SortForHTML(expected);
        QCOMPARE(kt::ReadText(page), HTMLPageText(expected, "The Title", "Radio"));
        QVERIFY(kt::ReadText(page).find(">Renamed</a>") != std::string::npos);
        QCOMPARE(form.SettingObj->HTMPath(), m_Base + "/pages/");
        // The window's list keeps its order and its old texts.
        QCOMPARE(kt::FileNames(form), m_Files);
        // Still "Last", although the file now says "Renamed": the second reading must not touch
        // the window's own entries.
        QCOMPARE(form.AudioList->GetItem(0)->Info.Title(), std::string("Last"));
    }

    void anExistingPageIsReplacedOnlyAfterOk_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void anExistingPageIsReplacedOnlyAfterOk()
    {
        QFETCH(bool, ok);
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.AudioList->AddFile(m_Files[0]);
        form.SettingObj->SetHTMPath(m_Base + "/");
        const std::string page = m_Base + "/pages/old.html";
        // The page has to exist before the command runs, or no overwrite question would come
        // between the file and title dialogs.
        kt::WriteText(page, "old page");
        dlg.Answer(page);
        // Answers the overwrite question. When it is false the two texts queued after it must stay
        // unused.
        dlg.Answer(ok);
        dlg.Answer(std::string("t"));
        dlg.Answer(std::string(""));
        form.ExportHTML->trigger();
        std::string kinds;
        for (const TScriptedDialogs::TCall &c : dlg.Calls)
            kinds += c.Kind + " ";
        QCOMPARE(kinds, std::string(ok ? "Save OkCancel Input Input " : "Save OkCancel "));
        QCOMPARE(dlg.CallsOf("OkCancel")[0].Text, "Overwrite " + page + "?");
        QCOMPARE(dlg.CallsOf("Input").size(), std::size_t(ok ? 2 : 0));
        // Compares two truth values: the old text must survive exactly when the question was
        // cancelled.
        QCOMPARE(kt::ReadText(page) == "old page", !ok);
        QCOMPARE(form.SettingObj->HTMPath(), ok ? m_Base + "/pages/" : m_Base + "/");
    }

    void aCancelledDialogEndsTheCommand_data()
    {
        QTest::addColumn<int>("answered");  // dialogs answered before the one cancelled
        QTest::newRow("file") << 0;
        QTest::newRow("title") << 1;
        QTest::newRow("source") << 2;
    }
    void aCancelledDialogEndsTheCommand()
    {
        QFETCH(int, answered);
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.AudioList->AddFile(m_Files[0]);
        form.SettingObj->SetHTMPath(m_Base + "/");
        const std::string page = m_Base + "/pages/new.html";
        const std::vector<std::string> answers = {page, "title", "source"};
        // Queues only the first answers; the dialog that finds none left counts as cancelled. With
        // answered = 1 the file is chosen and the title dialog is cancelled.
        for (int i = 0; i < answered; ++i)
            dlg.Answer(answers[static_cast<std::size_t>(i)]);
        form.ExportHTML->trigger();
        // The cancelled dialog is recorded too, hence the one more, and no dialog may follow it.
        QCOMPARE(dlg.Calls.size(), std::size_t(answered + 1));
        QVERIFY(!QFile::exists(QString::fromStdString(page)));
        QCOMPARE(form.SettingObj->HTMPath(), m_Base + "/");
        QVERIFY(dlg.Messages().empty());
    }

    void aFailedSaveShowsItsMessageAndKeepsTheFolder()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.AudioList->AddFile(m_Files[0]);
        form.SettingObj->SetHTMPath(m_Base + "/");
        const std::string page = m_Base + "/missing/page.html";
        dlg.Answer(page);
        dlg.Answer(std::string("t"));
        dlg.Answer(std::string(""));
        form.ExportHTML->trigger();
        // Comparing the whole vector also proves that the message is shown once and nothing else
        // with it.
        QCOMPARE(dlg.Messages(), std::vector<std::string>{"Error: TMP3FileList.SaveToHTMFile(): Unable to save to " +
                                                          page + ": No such file or directory"});
        QCOMPARE(form.SettingObj->HTMPath(), m_Base + "/");
        QCOMPARE(form.AudioList->Count(), 1);
    }

    void anEmptyListAsksEverythingWritesNothingAndKeepsTheFolder()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        const std::string page = m_Base + "/pages/empty.html";
        dlg.Answer(page);
        dlg.Answer(std::string("t"));
        dlg.Answer(std::string("s"));
        form.ExportHTML->trigger();
        QCOMPARE(dlg.Calls.size(), std::size_t(3));
        QVERIFY(!QFile::exists(QString::fromStdString(page)));
        // Unlike after a failed save, the folder chosen in the dialog is remembered here, although
        // no page was written.
        QCOMPARE(form.SettingObj->HTMPath(), m_Base + "/pages/");
    }

    void cancellingTheCopyWritesNothing()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        form.SettingObj->SetHTMPath(m_Base + "/");
        // Enough files that the copy is still being made when the click on Cancel arrives.
        for (int i = 0; i < 200; ++i)
            form.AudioList->AddFile(kt::WriteMp3(m_Base + "/f" + std::to_string(i) + ".mp3"));
        const std::string page = m_Base + "/pages/cancelled.html";
        dlg.Answer(page);
        dlg.Answer(std::string("t"));
        dlg.Answer(std::string(""));
        bool running = false;
        // Set before trigger(), which blocks until the command ends, so the click can only come
        // while the command handles events. The flag records that an operation was running at that
        // moment; without it, a click at the wrong time could go unnoticed.
        QTimer::singleShot(0, &form, [&] {
            running = form.OperationRunning();
            QTest::mouseClick(form.BCancel, Qt::LeftButton);
        });
        form.ExportHTML->trigger();
        QVERIFY(running);
        QVERIFY(!QFile::exists(QString::fromStdString(page)));
        QCOMPARE(form.SettingObj->HTMPath(), m_Base + "/");
        QCOMPARE(form.AudioList->Count(), 200);
        // A cancel is not an error, so no message may appear.
        QVERIFY(dlg.Messages().empty());
    }

private:
    std::unique_ptr<kt::ScopedConfigHome> m_Config;
    std::unique_ptr<QTemporaryDir> m_Dir;
    std::string m_Base;
    std::vector<std::string> m_Files;
};

// The class is declared in this .cpp, so its moc output has to be included below.
QTEST_MAIN(tst_ExportHTML)
#include "tst_ExportHTML.moc"
