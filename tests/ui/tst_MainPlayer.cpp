// The player commands against the fake player, which owns the player's bus name on the
// private bus the test runs on: launch, play, pause, stop, continuous and random play.
#include <filesystem>

#include <QAction>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "player/WAIPC.h"
#include "settings/SettingObj.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"
#include "model/StatusText.h"

using namespace kt::literals;

namespace {

// A stand-in for the player program in Folder: it notes that it ran in Marker and, with
// a LogFile, becomes the fake player after a moment, as a real player takes a while to
// show up on the bus.
void WriteProgram(const std::string &Folder, const std::string &Marker, const std::string &LogFile = {})
{
    std::string script = "#!/bin/sh\necho \"$0\" > '" + Marker + "'\n";
    if (!LogFile.empty())
        script += "sleep 0.5\nexec '" KELVANE_FAKE_PLAYER "' " + TMainForm::PlayerBusName().toStdString() + " '" +
                  LogFile + "'\n";
    const std::string path = Folder + "/audacious";
    kt::WriteText(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

class tst_MainPlayer : public QObject, kt::TWindowFixture {
    Q_OBJECT

private slots:
    void init()
    {
        OpenWindow();
        m_Log = kt::Q(m_Dir->File("calls.log"));
        for (int i = 0; i < 3; ++i)
            m_Form->AudioList->AddFile(kt::WriteMp3(m_Dir->File("song " + std::to_string(i) + ".mp3")));
        m_Form->ListModel().SetCount();
        // Nothing but the test ticks the timer.
        QCOMPARE(m_Form->TimerPlay->interval(), 5000);
        m_Form->TimerPlay->setInterval(3600 * 1000);
        // Launch finds no player program unless a test provides one.
        m_Form->SettingObj->SetWAmPath(m_Dir->File("no-player"));
    }

    void cleanup()
    {
        m_Fake.reset();
        kt::EndOwnerOf(TMainForm::PlayerBusName());
        CloseWindow();
    }

    void launchStartsThePlayerProgram_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("starts");
        QTest::newRow("from the player folder") << "folder"_q << true;
        QTest::newRow("from PATH when the folder is empty") << "PATH"_q << true;
        QTest::newRow("from a folder without it") << "missing"_q << false;
    }

    void launchStartsThePlayerProgram()
    {
        QFETCH(QString, where);
        QFETCH(bool, starts);
        const std::string marker = m_Dir->File("ran");
        const std::string bin = m_Dir->File("bin");
        std::filesystem::create_directory(bin);
        WriteProgram(bin, marker);
        const std::string path = bin + ":" + qEnvironmentVariable("PATH").toStdString();
        kt::ScopedEnv env("PATH", path.c_str());
        // An empty folder comes back from the settings as "/".
        m_Form->SettingObj->SetWAmPath(where == "folder"_q ? bin : where == "PATH"_q ? "" : m_Dir->File("none"));
        m_Form->Launch->trigger();
        if (starts) {
            QTRY_VERIFY(std::filesystem::exists(marker));
            QVERIFY(m_Dlg->Calls.empty());
        } else {
            QCOMPARE(m_Dlg->Messages(),
                     std::vector<std::string>{"Warning: TMain.LaunchExecute(): Unable to execute WinAmp"});
            QVERIFY(!std::filesystem::exists(marker));
        }
    }

    void playLaunchesAMissingPlayer_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::newRow("continuous play waits for the player") << true;
        QTest::newRow("otherwise the file is sent at once") << false;
    }

    void playLaunchesAMissingPlayer()
    {
        QFETCH(bool, continuous);
        const std::string bin = m_Dir->File("bin");
        std::filesystem::create_directory(bin);
        WriteProgram(bin, m_Dir->File("ran"), m_Log.toStdString());
        m_Form->SettingObj->SetWAmPath(bin);
        if (continuous) {
            m_Form->ContPlay->trigger();
            // No player yet: armed, not polling.
            QVERIFY(!m_Form->TimerPlay->isActive());
        }
        m_Form->SetSelectedRows({1});
        m_Form->Play->trigger();
        QVERIFY(kt::WaitForName(TMainForm::PlayerBusName(), true));
        QCOMPARE(m_Form->SettingObj->LastPlayed, 1);
        QCOMPARE(m_Form->TimerPlay->isActive(), continuous);
        if (continuous) {
            QTRY_COMPARE(Opened(), QStringList{Url(1)});
            QTRY_COMPARE(LastCall(), "Play"_q);
        } else {
            // Sent before the player was there: it got nothing.
            QTest::qWait(200);
            QCOMPARE(kt::TFakePlayer::Calls(m_Log), QStringList());
        }
        QVERIFY(m_Dlg->Calls.empty());
    }

    void playWithoutASelectionPlaysTheFirstRowAndSelectsIt()
    {
        StartFake();
        m_Form->Play->trigger();
        QTRY_COMPARE(Calls(), (QStringList{"RemoveTrack /org/kelvane/Track/1"_q, "RemoveTrack /org/kelvane/Track/2"_q,
                                           "OpenUri "_q + Url(0), "Play"_q}));
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{0});
        QCOMPARE(m_Form->SettingObj->LastPlayed, 0);
        // Continuous play is off: the timer stays off.
        QVERIFY(!m_Form->TimerPlay->isActive());
    }

    void playWithAnEmptyListDoesNothing()
    {
        StartFake();
        m_Form->AudioList->Clear();
        m_Form->ListModel().SetCount();
        m_Form->Play->trigger();
        m_Form->Stop->trigger();
        // The stop comes after anything Play would have sent.
        QTRY_COMPARE(Calls(), QStringList{"Stop"_q});
        QVERIFY(m_Dlg->Calls.empty());
    }

    void pauseHoldsContinuousPlayAndStopEndsIt()
    {
        StartFake();
        m_Form->ContPlay->trigger();
        m_Form->Play->trigger();
        QVERIFY(m_Form->TimerPlay->isActive());
        m_Form->Pause->trigger();
        QTRY_COMPARE(LastCall(), "Pause"_q);
        m_Form->TimerPlayTimer();
        QVERIFY(m_Form->TimerPlay->isActive());
        QCOMPARE(m_Form->SettingObj->LastPlayed, 0);

        m_Form->Stop->trigger();
        QTRY_COMPARE(LastCall(), "Stop"_q);
        QVERIFY(!m_Form->TimerPlay->isActive());
        QVERIFY(m_Form->ContPlay->isChecked());
        QCOMPARE(Opened(), QStringList{Url(0)});
    }

    void contPlayPollsOnlyWhileThePlayerPlaysOrPauses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("polls");
        QTest::newRow("playing") << "Playing"_q << true;
        QTest::newRow("paused") << "Paused"_q << true;
        QTest::newRow("stopped") << "Stopped"_q << false;
        QTest::newRow("no player") << QString() << false;
    }

    void contPlayPollsOnlyWhileThePlayerPlaysOrPauses()
    {
        QFETCH(QString, status);
        QFETCH(bool, polls);
        if (!status.isEmpty()) {
            StartFake();
            m_Fake->SetStatus(status);
        }
        m_Form->ContPlay->trigger();
        QVERIFY(m_Form->ContPlay->isChecked());
        QVERIFY(m_Form->SettingObj->HasPlayOption(1));
        QCOMPARE(m_Form->TimerPlay->isActive(), polls);
        m_Form->ContPlay->trigger();
        QVERIFY(!m_Form->ContPlay->isChecked());
        QVERIFY(!m_Form->SettingObj->HasPlayOption(1));
        QVERIFY(!m_Form->TimerPlay->isActive());
    }

    void aTickWithThePlayerStoppedPlaysTheNextRow_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("next");
        QTest::newRow("first to second") << 0 << 1;
        QTest::newRow("last wraps to first") << 2 << 0;
        QTest::newRow("a row beyond a list that shrank") << 7 << 2;
    }

    void aTickWithThePlayerStoppedPlaysTheNextRow()
    {
        QFETCH(int, last);
        QFETCH(int, next);
        StartPolling();
        m_Form->SetSelectedRows({0, 1, 2});
        m_Form->SettingObj->LastPlayed = last;
        m_Fake->SetStatus("Stopped"_q);
        m_Form->TimerPlayTimer();
        QTRY_COMPARE(Opened(), QStringList{Url(next)});
        QTRY_COMPARE(LastCall(), "Play"_q);
        QCOMPARE(m_Form->SettingObj->LastPlayed, next);
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{next});
        QCOMPARE(m_Form->ListView->currentIndex().row(), next);
        QVERIFY(m_Form->TimerPlay->isActive());
        const TStatusTexts texts = ComputeStatusTexts(*m_Form->AudioList, {next}, FormatSettings);
        QCOMPARE(kt::PanelText(*m_Form, 2), kt::Q(texts.Selected));
        QCOMPARE(kt::PanelText(*m_Form, 3), kt::Q(texts.Summary));
    }

    void randomPlayNeverRepeatsTheRowJustPlayed()
    {
        StartPolling();
        m_Form->RandPlay->trigger();
        QVERIFY(m_Form->RandPlay->isChecked());
        int last = m_Form->SettingObj->LastPlayed;
        QSet<int> seen;
        for (int i = 0; i < 30; ++i) {
            m_Fake->SetStatus("Stopped"_q);
            m_Form->TimerPlayTimer();
            const int k = m_Form->SettingObj->LastPlayed;
            QVERIFY2(k != last && k >= 0 && k < 3, qPrintable(QString::number(k)));
            QCOMPARE(m_Form->SelectedRows(), std::vector<int>{k});
            seen.insert(k);
            last = k;
        }
        QCOMPARE(seen.size(), 3);
        QTRY_COMPARE(Opened().size(), 30);
    }

    void randomPlayOfASingleEntryPlaysItAgain()
    {
        m_Form->AudioList->Delete(2);
        m_Form->AudioList->Delete(1);
        m_Form->ListModel().SetCount();
        StartPolling();
        m_Form->RandPlay->trigger();
        m_Fake->SetStatus("Stopped"_q);
        m_Form->TimerPlayTimer();
        QTRY_COMPARE(Opened(), QStringList{Url(0)});
        QVERIFY(m_Form->TimerPlay->isActive());
    }

    void aTickSwitchesTheTimerOff_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("player closed") << "closed"_q;
        QTest::newRow("player hung") << "hung"_q;
        QTest::newRow("list emptied") << "emptied"_q;
    }

    void aTickSwitchesTheTimerOff()
    {
        QFETCH(QString, cause);
        StartPolling();
        m_Fake->SetStatus("Stopped"_q);
        if (cause == "closed"_q)
            m_Fake->End();
        else if (cause == "hung"_q)
            m_Fake->Hang();
        else {
            m_Form->AudioList->Clear();
            m_Form->ListModel().SetCount();
        }
        QElapsedTimer waited;
        waited.start();
        m_Form->TimerPlayTimer();
        // The bus would wait 25 s for a reply of its own accord.
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!m_Form->TimerPlay->isActive());
        QVERIFY(m_Form->ContPlay->isChecked());
        m_Fake->Resume();
        QTest::qWait(100);
        QCOMPARE(Opened(), QStringList());
    }

    void lastPlayedIsStoredAtClose()
    {
        StartFake();
        m_Form->SetSelectedRows({2});
        m_Form->Play->trigger();
        m_Form->close();
        QVERIFY(kt::ReadText(m_Config->SettingsFile()).find("\"LastPlayed\"=dword:00000002") != std::string::npos);
    }

private:
    void StartFake()
    {
        m_Fake = std::make_unique<kt::TFakePlayer>(TMainForm::PlayerBusName(), m_Log);
        QVERIFY(m_Fake->Started());
    }

    // Continuous play with the player playing: the timer polls.
    void StartPolling()
    {
        StartFake();
        m_Fake->SetStatus("Playing"_q);
        m_Form->ContPlay->trigger();
        QVERIFY(m_Form->TimerPlay->isActive());
    }

    QStringList Calls() const { return kt::TFakePlayer::Calls(m_Log); }
    // Empty while the player has had no call yet: a retried comparison then waits.
    QString LastCall() const
    {
        const QStringList calls = Calls();
        return calls.isEmpty() ? QString() : calls.constLast();
    }

    // The URLs the player was handed, in order.
    QStringList Opened() const
    {
        QStringList urls;
        for (const QString &c : Calls())
            if (c.startsWith("OpenUri "_q))
                urls << c.mid(8);
        return urls;
    }

    QString Url(int Row) const { return TWAIPC::FileUrl(m_Form->AudioList->GetItem(Row)->GetFileName()); }

    QString m_Log;
    std::unique_ptr<kt::TFakePlayer> m_Fake;
};

QTEST_MAIN(tst_MainPlayer)
#include "tst_MainPlayer.moc"
