// The player link against the fake player and against real ones (Audacious through its
// own interface, mpv with its MPRIS plugin), all on the private bus the test runs on.
#include "player/PlayerLink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include "player/Players.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Built from the running test, so each test has a bus name of its own. It works only inside a
// test: elsewhere current_test_info() is null.
QString FakeName()
{
    return QStringLiteral("org.mpris.MediaPlayer2.kelvane_") +
           QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
}

using kt::Eventually;

class WAIPCFake : public testing::Test {
protected:
    kt::TempDir Dir;
    // Initialised from Dir, so it must stay declared after it.
    QString Log = QString::fromStdString(Dir.File("calls.log"));
};

TEST_F(WAIPCFake, NoPlayerMeansNoHandleStateZeroAndNothingSent)
{
    TWAIPC link(FakeName());
    link.WAFindWindow();
    EXPECT_TRUE(link.WAHandle.isEmpty());
    // Zero also means stopped; only the empty WAHandle tells that there is no player.
    EXPECT_EQ(link.WAIsPlaying(), 0);
    // With nobody on the bus these calls must come back without an error and without making up a
    // handle.
    link.WAClearList();
    link.WAPlayFile("/music/a.mp3");
    link.WAStartPlay();
    link.WAPause();
    link.WAStop();
    EXPECT_TRUE(link.WAHandle.isEmpty());
}

TEST_F(WAIPCFake, PlayStateMapsPlayingToOnePausedToThreeAnythingElseToZero)
{
    kt::TFakePlayer fake(FakeName(), Log);
    ASSERT_TRUE(fake.Started());
    // WAFindWindow is not called here: the handle checked in the loop is there because WAIsPlaying
    // looks for the player itself.
    TWAIPC link(FakeName());
    // "Buffering" is not an MPRIS state and stands for whatever else a player may answer.
    const std::pair<const char *, int> rows[] = {{"Playing", 1}, {"Paused", 3}, {"Stopped", 0}, {"Buffering", 0}};
    for (const auto &[status, want] : rows) {
        fake.SetStatus(QString::fromLatin1(status));
        EXPECT_EQ(link.WAIsPlaying(), want) << status;
        EXPECT_FALSE(link.WAHandle.isEmpty()) << status;
    }
}

TEST_F(WAIPCFake, ClearPlayAndCommandsReachThePlayerInTheOrderSent)
{
    kt::TFakePlayer fake(FakeName(), Log);
    ASSERT_TRUE(fake.Started());
    TWAIPC link(FakeName());
    // The fake starts with tracks 1 and 2, hence two RemoveTrack calls. That leaves no track to
    // add after, so the file goes in with the NoTrack path. In its name the space becomes %20, #
    // becomes %23 and % becomes %25.
    link.WAClearList();
    link.WAPlayFile("/music/My Band/01 #1 100%.mp3");
    link.WAStartPlay();
    link.WAPause();
    link.WAStop();
    // The emptied track list takes the file first.
    const QStringList want{
        QStringLiteral("RemoveTrack /org/kelvane/Track/1"),
        QStringLiteral("RemoveTrack /org/kelvane/Track/2"),
        QStringLiteral("AddTrack file:///music/My%20Band/01%20%231%20100%25.mp3 "
                       "/org/mpris/MediaPlayer2/TrackList/NoTrack true"),
        QStringLiteral("Play"),
        QStringLiteral("Pause"),
        QStringLiteral("Stop"),
    };
    // The last calls may still be on their way when the link returns. After ten seconds the
    // comparison runs anyway and shows which lines are missing.
    QDeadlineTimer deadline(10000);
    while (fake.Calls().size() < want.size() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(fake.Calls(), want);
}

TEST_F(WAIPCFake, AFileGoesAfterTheLastTrackOrThroughOpenUriWithoutTrackList)
{
    {
        // The inner block ends this fake before the second one asks for the same bus name.
        kt::TFakePlayer fake(FakeName(), Log);
        ASSERT_TRUE(fake.Started());
        TWAIPC link(FakeName());
        EXPECT_TRUE(link.WAPlayFile("/a.mp3"));
        EXPECT_TRUE(link.ErrorText().isEmpty());
        // Needs no waiting: the fake logs a call before it answers, and WAPlayFile reports on that
        // answer. The file goes after Track/2, the last of the two the fake starts with.
        EXPECT_EQ(fake.Calls(), QStringList{QStringLiteral("AddTrack file:///a.mp3 /org/kelvane/Track/2 true")});
    }
    // The fake opens its log for appending, so the AddTrack line would still be there for the
    // second check.
    QFile::remove(Log);
    kt::TFakePlayer fake(FakeName(), Log, kt::TFakePlayer::NoTrackList);
    ASSERT_TRUE(fake.Started());
    TWAIPC link(FakeName());
    EXPECT_TRUE(link.WAPlayFile("/a.mp3"));
    EXPECT_EQ(fake.Calls(), QStringList{QStringLiteral("OpenUri file:///a.mp3")});
}

TEST_F(WAIPCFake, AnErrorAnswerToTheHandOverIsAFailureWithItsReason)
{
    kt::TFakePlayer fake(FakeName(), Log, kt::TFakePlayer::RefusesOpen);
    ASSERT_TRUE(fake.Started());
    TWAIPC link(FakeName());
    EXPECT_FALSE(link.WAPlayFile("/a.mp3"));
    EXPECT_EQ(link.ErrorText(), QStringLiteral("No such method \u201cOpenUri\u201d"));
    // A player that refuses a file is still there, so the handle stays.
    EXPECT_FALSE(link.WAHandle.isEmpty());
    // A hung player is no player, not a refusal.
    fake.Hang();
    // True means only that no player refused, not that one took the file. The reason left by the
    // refusal above must be gone too.
    EXPECT_TRUE(link.WAPlayFile("/a.mp3"));
    EXPECT_TRUE(link.ErrorText().isEmpty());
    fake.Resume();
}

TEST_F(WAIPCFake, WithoutABusNameTheFirstMprisPlayerOnTheBusIsTheOne)
{
    TWAIPC link(QString{});
    link.WAFindWindow();
    EXPECT_TRUE(link.WAHandle.isEmpty());
    // Started before aa_first on purpose: the order of arrival and the order of the names differ,
    // so finding aa_first shows that the name decides.
    kt::TFakePlayer second(QStringLiteral("org.mpris.MediaPlayer2.zz_second"), Log);
    kt::TFakePlayer first(QStringLiteral("org.mpris.MediaPlayer2.aa_first"), Log);
    ASSERT_TRUE(first.Started() && second.Started());
    link.WAFindWindow();
    EXPECT_FALSE(link.WAHandle.isEmpty());
    EXPECT_EQ(link.FoundName(), QStringLiteral("org.mpris.MediaPlayer2.aa_first"));
}

TEST_F(WAIPCFake, ClearingAPlayerWithoutTrackListSendsNothing)
{
    kt::TFakePlayer fake(FakeName(), Log, kt::TFakePlayer::NoTrackList);
    ASSERT_TRUE(fake.Started());
    TWAIPC link(FakeName());
    link.WAClearList();
    // Serves as a marker. Calls arrive in the order sent, so once "Stop" is in the log, anything
    // WAClearList had sent would stand before it.
    link.WAStop();
    QDeadlineTimer deadline(10000);
    while (fake.Calls().isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(fake.Calls(), QStringList{QStringLiteral("Stop")});
}

TEST_F(WAIPCFake, AHungPlayerCountsAsNoPlayer)
{
    kt::TFakePlayer fake(FakeName(), Log);
    ASSERT_TRUE(fake.Started());
    fake.SetStatus(QStringLiteral("Playing"));
    TWAIPC link(FakeName());
    // Shows that the link had reached the player, so the empty handle below comes from the hang
    // alone.
    EXPECT_EQ(link.WAIsPlaying(), 1);
    fake.Hang();
    // A hung process keeps its bus name, so an owner for the name is not enough; the player has to
    // answer.
    link.WAFindWindow();
    EXPECT_TRUE(link.WAHandle.isEmpty());
    EXPECT_EQ(link.WAIsPlaying(), 0);
    fake.Resume();
    // The same link must find the player again by itself. It is polled because the player may need
    // a moment to answer.
    EXPECT_EQ(Eventually([&] { return link.WAIsPlaying(); }, 1), 1);
}

TEST(WAIPCFileUrl, PercentEncodesEveryByteButUnreservedOnesAndSlashes)
{
    // Names are raw bytes, not text: the accented letter is two bytes in UTF-8 and becomes %C3%A9,
    // and a lone FF becomes %FF. In new rows, mind that a hex escape swallows any hex digit that
    // follows it; here a dot ends it.
    const std::pair<std::string, const char *> rows[] = {
        {"/music/a-b_c.~d.mp3", "file:///music/a-b_c.~d.mp3"},
        {"/a b/c.mp3", "file:///a%20b/c.mp3"},
        {"/x/#1?&=+;,.mp3", "file:///x/%231%3F%26%3D%2B%3B%2C.mp3"},
        {"/x/100%.mp3", "file:///x/100%25.mp3"},
        {"/x/caf\xC3\xA9.mp3", "file:///x/caf%C3%A9.mp3"},
        // Not UTF-8: the byte as it is on disk.
        {"/x/\xFF.mp3", "file:///x/%FF.mp3"},
    };
    for (const auto &[name, url] : rows)
        EXPECT_EQ(TWAIPC::FileUrl(name).toStdString(), url) << name;
}

// Debian's Audacious as it ships, through its own interface; the checks read what it holds
// through that interface and through its MPRIS 2 plugin.
class WAIPCAudacious : public testing::Test {
protected:
    // Both the skip and a failed ASSERT keep the test body from running, so the body can rely on a
    // started Player.
    void SetUp() override
    {
        if (kt::TAudacious::Program().isEmpty())
            GTEST_SKIP() << "audacious is not installed (scripts/install-deps.sh installs it)";
        Player = std::make_unique<kt::TAudacious>(QString::fromStdString(Dir.Path()));
        ASSERT_TRUE(Player->Started()) << Player->Why() << ", see " << Dir.File("audacious.log");
    }
    static QString Url(const char *Fixture) { return TWAIPC::FileUrl(kt::DataPath(Fixture)); }

    // Members are destroyed in reverse order, so the player goes before the directory it was
    // given.
    kt::TempDir Dir;
    std::unique_ptr<kt::TAudacious> Player;
    // Made before SetUp starts the player, which works because the link looks for the player when
    // it is used.
    TWAIPC Link{PlayerNamed("audacious")};
};

TEST_F(WAIPCAudacious, PlaysExactlyTheChosenFilePausesAndStops)
{
    // Something in its playlist already: the file must replace it, not join it.
    kt::TAudacious::Ask(QStringLiteral("AddUrl"), {Url("cbr-mpeg1-128k-stereo.mp3")});
    // It adds on a thread of its own, after the answer.
    ASSERT_EQ(Eventually([] { return kt::TAudacious::Length(); }, 1), 1);
    // The length is read right after this without polling: the list must be empty by the time the
    // call returns.
    Link.WAClearList();
    EXPECT_EQ(kt::TAudacious::Length(), 0);
    ASSERT_TRUE(Link.WAPlayFile(kt::DataPath("cbr-mpeg25-8k-mono-crc.mp3"))) << Link.ErrorText().toStdString();
    Link.WAStartPlay();
    EXPECT_EQ(Eventually([&] { return Link.WAIsPlaying(); }, 1), 1);
    EXPECT_EQ(Eventually([] { return kt::TAudacious::MprisProperty(QStringLiteral("PlaybackStatus")).toString(); },
                         QStringLiteral("Playing")),
              QStringLiteral("Playing"));
    EXPECT_EQ(Eventually([] { return kt::TAudacious::MprisUrl(); }, Url("cbr-mpeg25-8k-mono-crc.mp3")),
              Url("cbr-mpeg25-8k-mono-crc.mp3"));
    // Read once, without polling, because the wait above has already seen this file as the current
    // one.
    EXPECT_EQ(kt::TAudacious::CurrentFile(), Url("cbr-mpeg25-8k-mono-crc.mp3"));
    EXPECT_EQ(kt::TAudacious::Length(), 1);
    Link.WAPause();
    EXPECT_EQ(Eventually([&] { return Link.WAIsPlaying(); }, 3), 3);
    Link.WAStop();
    EXPECT_EQ(Eventually([&] { return Link.WAIsPlaying(); }, 0), 0);
    // WAIsPlaying also gives 0 for a missing player, so the player's own answer shows that it is
    // there and stopped.
    EXPECT_EQ(kt::TAudacious::Status(), QStringLiteral("stopped"));
    Link.WAClearList();
    EXPECT_EQ(kt::TAudacious::Length(), 0);
}

// mpv's MPRIS plugin, as Debian installs it.
const char *const MpvPlugin = "/usr/lib/mpv-mpris/mpris.so";

// The address of the track a player says it plays (MPRIS 2 Metadata, xesam:url).
QString PlayingUrl(const QString &BusName)
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(BusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    QVariantMap metadata;
    value.value<QDBusArgument>() >> metadata;
    return metadata.value(QStringLiteral("xesam:url")).toString();
}

TEST(WAIPCMpv, PlaysAFileAnswersTheStatePausesAndStops)
{
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty() || !QFile::exists(QString::fromLatin1(MpvPlugin)))
        GTEST_SKIP() << "mpv or its MPRIS plugin (Debian: mpv, mpv-mpris) is not installed";
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.mpv");
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The file loops, so that the state stays "Playing" until the test pauses. The player
    // starts paused: its plugin takes the state from changes of pause, and without one it
    // may go on answering "Stopped" for a file that plays.
    player.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--script=") + QString::fromLatin1(MpvPlugin),
                       QStringLiteral("--idle"), QStringLiteral("--ao=null"), QStringLiteral("--vo=null"),
                       QStringLiteral("--loop-file=inf"), QStringLiteral("--pause"), QStringLiteral("--no-terminal")});
    ASSERT_TRUE(player.waitForStarted());
    ASSERT_TRUE(kt::WaitForName(name, true));

    TWAIPC link(name);
    link.WAFindWindow();
    EXPECT_FALSE(link.WAHandle.isEmpty());
    link.WAClearList();
    const std::string file = kt::DataPath("cbr-mpeg1-128k-stereo.mp3");
    link.WAPlayFile(file);
    link.WAStartPlay();
    EXPECT_EQ(Eventually([&] { return link.WAIsPlaying(); }, 1), 1);
    // The file mpv plays is the one handed over, by its own word.
    const QString want = QUrl::fromLocalFile(QString::fromStdString(file)).toString();
    QString url;
    QDeadlineTimer deadline(30000);
    while ((url = PlayingUrl(name)) != want && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(url.toStdString(), want.toStdString());
    link.WAPause();
    EXPECT_EQ(Eventually([&] { return link.WAIsPlaying(); }, 3), 3);
    link.WAStop();
    EXPECT_EQ(Eventually([&] { return link.WAIsPlaying(); }, 0), 0);

    player.kill();
    player.waitForFinished();
}

}  // namespace

int main(int argc, char **argv)
{
    // The bus connection needs an application object, though no event loop runs.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
