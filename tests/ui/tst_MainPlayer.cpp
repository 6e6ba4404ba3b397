// The player commands against the fake player, which owns the bus name of the chosen
// player (mpv) on the private bus the test runs on: launch, play, pause, stop, continuous
// and random play, a refused file; and continuous play with a real Audacious.
#include <filesystem>

#include <QAction>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "player/PlayerLink.h"
#include "settings/SettingObj.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"
#include "model/StatusText.h"

using namespace kt::literals;

namespace {

const QString FakeBusName = QStringLiteral("org.mpris.MediaPlayer2.mpv");

// A stand-in for the player program in Folder: it notes that it ran in Marker and, with
// a LogFile, becomes the fake player after a moment, as a real player takes a while to
// show up on the bus.
void WriteProgram(const std::string &Folder, const std::string &Marker, const std::string &LogFile = {})
{
    std::string script = "#!/bin/sh\necho \"$0\" > '" + Marker + "'\n";
    if (!LogFile.empty())
        script += "sleep 0.5\nexec '" KELVANE_FAKE_PLAYER "' " + FakeBusName.toStdString() + " '" + LogFile + "'\n";
    const std::string path = Folder + "/mpv";
    kt::WriteText(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

// How long a real Audacious may take to start and take a call on a loaded machine: a
// ceiling that turns a hang into a failure, not a wait.
constexpr int AudaciousCeiling = 60000;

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
        m_Form->SettingObj->SetPlayer("mpv");
        QCOMPARE(m_Form->PlayerBusName(), FakeBusName);
    }

    void cleanup()
    {
        m_Fake.reset();
        kt::EndOwnerOf(FakeBusName);
        if (m_AudaciousLaunched)
            kt::EndOwnerOf(kt::TAudacious::BusName());
        m_AudaciousLaunched = false;
        CloseWindow();
    }

    void launchStartsThePlayerProgram_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("program");  // the settings' program; "$BIN" stands for the folder
        QTest::addColumn<QString>("message");  // "" when it starts; "$DIR" stands for the test's folder
        QTest::newRow("from the player folder") << "folder"_q
                                                << ""_q
                                                << ""_q;
        QTest::newRow("from PATH when the folder is empty") << "PATH"_q
                                                            << ""_q
                                                            << ""_q;
        QTest::newRow("the program of the settings, by its full path") << "missing"_q
                                                                       << "$BIN/mpv"_q
                                                                       << ""_q;
        QTest::newRow("from a folder without it")
            << "missing"_q
            << ""_q
            << "TMain.LaunchExecute(): Unable to execute mpv in the folder $DIR/none/: No such file or directory"_q;
        QTest::newRow("not on PATH")
            << "PATH"_q
            << "no-such-player"_q
            << "TMain.LaunchExecute(): Unable to execute no-such-player from the PATH: No such file or directory"_q;
        QTest::newRow("a full path without it")
            << "folder"_q
            << "$DIR/gone/mpv"_q
            << "TMain.LaunchExecute(): Unable to execute $DIR/gone/mpv: No such file or directory"_q;
    }

    void launchStartsThePlayerProgram()
    {
        QFETCH(QString, where);
        QFETCH(QString, program);
        QFETCH(QString, message);
        const std::string marker = m_Dir->File("ran");
        const std::string bin = m_Dir->File("bin");
        std::filesystem::create_directory(bin);
        WriteProgram(bin, marker);
        const std::string path = bin + ":" + qEnvironmentVariable("PATH").toStdString();
        kt::ScopedEnv env("PATH", path.c_str());
        // An empty folder comes back from the settings as "/".
        m_Form->SettingObj->SetWAmPath(where == "folder"_q ? bin : where == "PATH"_q ? "" : m_Dir->File("none"));
        program.replace("$BIN"_q, kt::Q(bin));
        program.replace("$DIR"_q, kt::Q(m_Dir->Path()));
        message.replace("$DIR"_q, kt::Q(m_Dir->Path()));
        m_Form->SettingObj->SetPlayerProgram(program.toStdString());
        m_Form->Launch->trigger();
        if (message.isEmpty()) {
            QTRY_VERIFY(std::filesystem::exists(marker));
            QVERIFY(m_Dlg->Calls.empty());
        } else {
            // The message names what it tried and why that failed.
            QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Warning: " + message.toStdString()});
            QVERIFY(!std::filesystem::exists(marker));
        }
    }

    void playLaunchesAMissingPlayer_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::newRow("with continuous play") << true;
        QTest::newRow("without continuous play") << false;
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
        // Play waited for the player, which comes on the bus half a second after its start.
        QVERIFY(kt::NameOwned(FakeBusName));
        QCOMPARE(m_Form->SettingObj->LastPlayed, 1);
        QCOMPARE(m_Form->TimerPlay->isActive(), continuous);
        QTRY_COMPARE(Opened(), QStringList{Url(1)});
        QTRY_COMPARE(LastCall(), "Play"_q);
        QVERIFY(m_Dlg->Calls.empty());
    }

    void aLaunchedPlayerThatNeverAnswersIsNoPlayer()
    {
        // Launch starts a program; the player on the bus has hung before it answers.
        const std::string bin = m_Dir->File("bin");
        std::filesystem::create_directory(bin);
        WriteProgram(bin, m_Dir->File("ran"));
        m_Form->SettingObj->SetWAmPath(bin);
        StartFake();
        m_Fake->Hang();
        m_Form->Launch->trigger();
        m_Form->Play->trigger();
        // Play gave up after its wait: nothing told, nothing sent, even once the player
        // takes the calls queued while it hung.
        QVERIFY(m_Dlg->Calls.empty());
        m_Fake->Resume();
        QVERIFY(m_Fake->Sync());
        QCOMPARE(Calls(), QStringList());
    }

    void playWithoutASelectionPlaysTheFirstRowAndSelectsIt()
    {
        StartFake();
        m_Form->Play->trigger();
        QTRY_COMPARE(Calls(), (QStringList{"RemoveTrack /org/kelvane/Track/1"_q, "RemoveTrack /org/kelvane/Track/2"_q,
                                           "AddTrack "_q + Url(0) + " /org/mpris/MediaPlayer2/TrackList/NoTrack true"_q,
                                           "Play"_q}));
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

    // The row that starts is brought into view, far down a long list too.
    void aTickScrollsTheRowItPlaysIntoView()
    {
        const std::string song = kt::WriteMp3(m_Dir->File("many.mp3"));
        for (int i = 0; i < 300; ++i)
            m_Form->AudioList->AddFile(song);
        m_Form->ListModel().SetCount();
        m_Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_Form.get()));
        m_Form->ListView->scrollToTop();
        StartPolling();
        m_Form->SettingObj->LastPlayed = 250;
        m_Fake->SetStatus("Stopped"_q);
        const QModelIndex next = m_Form->ListView->model()->index(251, 0);
        QVERIFY(!m_Form->ListView->viewport()->rect().intersects(m_Form->ListView->visualRect(next)));
        m_Form->TimerPlayTimer();
        QTRY_COMPARE(LastCall(), "Play"_q);
        QCOMPARE(m_Form->SettingObj->LastPlayed, 251);
        QTRY_VERIFY(m_Form->ListView->viewport()->rect().contains(m_Form->ListView->visualRect(next)));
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
        // The bus would wait 25 s for a reply of its own accord; the tick waits a fraction of
        // a second, so 20 s only tells a tick that waits for the bus from a slow machine.
        QVERIFY2(waited.elapsed() < 20000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!m_Form->TimerPlay->isActive());
        QVERIFY(m_Form->ContPlay->isChecked());
        m_Fake->Resume();
        if (cause != "closed"_q)
            QVERIFY(m_Fake->Sync());
        QCOMPARE(Opened(), QStringList());
    }

    void aFileThePlayerRefusesIsToldOnceAndHoldsContinuousPlay()
    {
        m_Fake = std::make_unique<kt::TFakePlayer>(FakeBusName, m_Log, kt::TFakePlayer::RefusesOpen);
        QVERIFY(m_Fake->Started());
        m_Fake->SetStatus("Playing"_q);
        m_Form->ContPlay->trigger();
        QVERIFY(m_Form->TimerPlay->isActive());
        m_Form->SetSelectedRows({1});
        m_Form->Play->trigger();
        const std::string file = m_Form->AudioList->GetItem(1)->GetFileName();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Warning: The player mpv did not take the file " + file +
                                                             ": No such method \u201cOpenUri\u201d"});
        // Not started, and the timer does not try again by itself.
        QVERIFY(!m_Form->TimerPlay->isActive());
        QVERIFY(m_Form->ContPlay->isChecked());
        QVERIFY(m_Fake->Sync());
        QCOMPARE(Calls(), QStringList{"OpenUri "_q + Url(1)});
    }

    void continuousPlayWalksTheListInAudacious()
    {
        if (kt::TAudacious::Program().isEmpty())
            QSKIP("audacious is not installed (scripts/install-deps.sh installs it)");
        UseAudacious();
        m_Form->Launch->trigger();
        QVERIFY(kt::WaitForName(kt::TAudacious::BusName(), true, 30));
        // End it with the test.
        m_AudaciousLaunched = true;
        QVERIFY(kt::TAudacious::UseDummyOutput());

        m_Form->TimerPlay->setInterval(200);
        m_Form->ContPlay->trigger();
        m_Form->SetSelectedRows({0});
        m_Form->Play->trigger();
        QVERIFY(m_Form->TimerPlay->isActive());
        // What Audacious plays, each file once as it comes, until the third has played.
        QStringList played;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && played.size() < 4) {
            // The song may end between the two questions: an empty name is no entry.
            const QString now = kt::TAudacious::Status() == "playing"_q ? kt::TAudacious::CurrentFile() : QString();
            if (!now.isEmpty() && (played.isEmpty() || played.constLast() != now)) {
                played << now;
                QVERIFY(kt::TAudacious::Length() <= 1);
            }
            QTest::qWait(50);
        }
        QVERIFY(m_Dlg->Calls.empty());
        // The three rows in order; the wrap to the first, where a loaded machine let it come
        // in time.
        QCOMPARE(played.mid(0, 3), (QStringList{Url(0), Url(1), Url(2)}));
        if (played.size() > 3)
            QCOMPARE(played.at(3), Url(0));
        m_Form->Stop->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(kt::TAudacious::Status(), "stopped"_q, AudaciousCeiling);
        QVERIFY(!m_Form->TimerPlay->isActive());
        m_Form->TimerPlay->setInterval(3600 * 1000);
    }

    void theFirstPlayAfterALaunchPlaysTheFileInAudacious_data()
    {
        QTest::addColumn<bool>("launch");  // Launch first, then Play at once; else Play starts it
        QTest::newRow("Launch, then Play") << true;
        QTest::newRow("Play starts the player") << false;
    }

    void theFirstPlayAfterALaunchPlaysTheFileInAudacious()
    {
        if (kt::TAudacious::Program().isEmpty())
            QSKIP("audacious is not installed (scripts/install-deps.sh installs it)");
        const QString home = kt::Q(m_Dir->File("audacious-home"));
        {
            // A player that ran before: it plays through SDL from its start, and at its
            // start takes up again the song it played when it ended (row 0).
            kt::TAudacious before(home);
            QVERIFY2(before.Started(), before.Why().c_str());
            kt::TAudacious::Ask("AddUrl"_q, {TWAIPC::FileUrl(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"))});
            QTRY_COMPARE_WITH_TIMEOUT(kt::TAudacious::Length(), 1, AudaciousCeiling);
            kt::TAudacious::Ask("Play"_q);
            QTRY_COMPARE_WITH_TIMEOUT(kt::TAudacious::Status(), "playing"_q, AudaciousCeiling);
            kt::TAudacious::Ask("Quit"_q);
            QVERIFY(kt::WaitForName(kt::TAudacious::BusName(), false));
        }
        QFETCH(bool, launch);
        UseAudacious();
        m_AudaciousLaunched = true;
        if (launch)
            m_Form->Launch->trigger();
        m_Form->SetSelectedRows({2});
        m_Form->Play->trigger();
        QVERIFY(m_Dlg->Calls.empty());
        // Row 2 plays for 3 seconds: long enough to be seen playing.
        QTRY_COMPARE_WITH_TIMEOUT(kt::TAudacious::CurrentFile(), Url(2), AudaciousCeiling);
        // Playing, or already played to its end on a loaded machine; never the old song
        // taken up paused.
        const QString status = kt::TAudacious::Status();
        QVERIFY2(status == "playing"_q || status == "stopped"_q, qPrintable(status));
        QCOMPARE(kt::TAudacious::Length(), 1);
        m_Form->Stop->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(kt::TAudacious::Status(), "stopped"_q, AudaciousCeiling);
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
    // Rows 0 to 2 are fixtures of 1.1, 2.5 and 3 seconds; the player is Audacious, which
    // Launch starts from its folder, as a user's would, with a home of its own.
    void UseAudacious()
    {
        const char *const fixtures[] = {"cbr-mpeg1-128k-stereo.mp3", "cbr-mpeg2-22k-mono.mp3",
                                        "cbr-mpeg25-8k-mono-crc.mp3"};
        m_Form->AudioList->Clear();
        for (const char *f : fixtures)
            m_Form->AudioList->AddFile(kt::DataPath(f));
        m_Form->ListModel().SetCount();
        const std::string bin = m_Dir->File("bin");
        std::filesystem::create_directory(bin);
        kt::TAudacious::WriteLauncher(kt::Q(bin), kt::Q(m_Dir->File("audacious-home")));
        m_Form->SettingObj->SetWAmPath(bin);
        m_Form->SettingObj->SetPlayer("audacious");
        m_Form->ForgetPlayer();
    }

    void StartFake()
    {
        m_Fake = std::make_unique<kt::TFakePlayer>(FakeBusName, m_Log);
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
            if (c.startsWith("OpenUri "_q) || c.startsWith("AddTrack "_q))
                urls << c.section(QLatin1Char(' '), 1, 1);
        return urls;
    }

    QString Url(int Row) const { return TWAIPC::FileUrl(m_Form->AudioList->GetItem(Row)->GetFileName()); }

    QString m_Log;
    std::unique_ptr<kt::TFakePlayer> m_Fake;
    bool m_AudaciousLaunched = false;
};

QTEST_MAIN(tst_MainPlayer)
#include "tst_MainPlayer.moc"
