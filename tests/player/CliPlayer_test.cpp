// kelvane-cli player: the window's link on the command line, against a real Audacious that
// the command launches and against the fake player, on the private bus the test runs on.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "player/PlayerLink.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Takes the list by value so that the program and "player" can go in front of it: Cli({"stop"})
// runs KELVANE_CLI with the arguments player and stop.
kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), {KELVANE_CLI, "player"});
    return kt::RunProgram(Args);
}

// What status prints once it prints Want, or after Seconds.
std::string StatusBecomes(const std::string &Want, int Seconds = 10)
{
    // Runs the command anew on each try. A timeout shows in the caller's EXPECT_EQ as the last
    // text printed.
    return kt::Eventually([] { return Cli({"status"}).Out; }, Want, Seconds);
}

TEST(CliPlayer, LaunchPlayPauseStopAndStatusWithAudacious)
{
    if (kt::TAudacious::Program().isEmpty())
        GTEST_SKIP() << "audacious is not installed (scripts/install-deps.sh installs it)";
    kt::TempDir dir;
    const std::string bin = dir.File("bin");
    std::filesystem::create_directory(bin);
    kt::TAudacious::WriteLauncher(QString::fromStdString(bin), QString::fromStdString(dir.File("home")));
    // The launcher's directory comes first, so a program looked up by name is found there before
    // the rest of the inherited PATH.
    const std::string path = bin + ":" + qEnvironmentVariable("PATH").toStdString();
    kt::ScopedEnv env("PATH", path.c_str());

    // Also proves that the bus starts without a player, so the later states come from the one
    // launched here.
    EXPECT_EQ(Cli({"status"}).Out, "no player\n");
    const kt::RunResult launched = Cli({"launch"});
    ASSERT_EQ(launched.Status, 0) << launched.Err;
    ASSERT_TRUE(kt::TAudacious::UseDummyOutput());
    EXPECT_EQ(Cli({"status", "--player", "audacious"}).Out, "Stopped\n");

    const std::string file = kt::DataPath("cbr-mpeg25-8k-mono-crc.mp3");
    const kt::RunResult played = Cli({"play", file});
    EXPECT_EQ(played.Status, 0) << played.Err;
    // The exit status of play tells that the file was handed over; the state may follow later, so
    // it is polled.
    EXPECT_EQ(StatusBecomes("Playing\n"), "Playing\n");
    // Asks the player itself, past the command, so that an error in the command's own reading of
    // the state cannot hide.
    EXPECT_EQ(kt::Eventually([] { return kt::TAudacious::MprisProperty(QStringLiteral("PlaybackStatus")).toString(); },
                             QStringLiteral("Playing")),
              QStringLiteral("Playing"));
    EXPECT_EQ(kt::Eventually([] { return kt::TAudacious::MprisUrl(); }, TWAIPC::FileUrl(file)), TWAIPC::FileUrl(file));
    EXPECT_EQ(Cli({"pause"}).Status, 0);
    EXPECT_EQ(StatusBecomes("Paused\n"), "Paused\n");
    EXPECT_EQ(Cli({"stop"}).Status, 0);
    EXPECT_EQ(StatusBecomes("Stopped\n"), "Stopped\n");
    // The command started the player, so the test has no process object for it and goes by the
    // owner of the bus name. Left running, it would break the next test, which expects "no
    // player".
    kt::EndOwnerOf(kt::TAudacious::BusName());
}

TEST(CliPlayer, NoPlayerARefusedFileAndWrongCommandLines)
{
    EXPECT_EQ(Cli({"status"}).Out, "no player\n");
    EXPECT_EQ(Cli({"status"}).Status, 1);
    const kt::RunResult none = Cli({"pause", "--player", "mpv"});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Err, "kelvane-cli: player pause: no player (mpv) on the session bus\n");

    kt::TempDir dir;
    kt::TFakePlayer fake(QStringLiteral("org.mpris.MediaPlayer2.kelvane_refusing"),
                         QString::fromStdString(dir.File("calls.log")), kt::TFakePlayer::RefusesOpen);
    ASSERT_TRUE(fake.Started());
    const std::string file = kt::DataPath("cbr-mpeg1-128k-stereo.mp3");
    const kt::RunResult refused = Cli({"play", "--player", "mpris", file});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err, "kelvane-cli: player play: the player org.mpris.MediaPlayer2.kelvane_refusing did not "
                           "take " +
                               file + ": No such method \u201cOpenUri\u201d\n");
    EXPECT_EQ(Cli({"status", "--player", "mpris"}).Out, "Stopped\n");

    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {}, {"rewind"}, {"play"}, {"stop", "extra"}, {"status", "--player", "winamp"}})
        EXPECT_EQ(Cli(args).Status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(Cli({"play", dir.File("missing.mp3")}).Status, 1);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
