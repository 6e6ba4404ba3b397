// kelvane-cli player: the window's player link for scripts, with the same hand-over.
#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QProcess>
#include <QStringList>

#include "cli/CliFiles.h"
#include "platform/FileSystem.h"
#include "player/PlayerLink.h"
#include "player/Players.h"

namespace {

// How long launch waits for the player to come on the bus: a first start of Audacious
// reads its plugins and takes a few seconds.
constexpr int LaunchTimeout = 10000;  // ms

const TPlayerInfo &ChosenPlayer(const TParsedArgs &Args)
{
    const std::string name = Args.Value("player").value_or("audacious");
    const TPlayerInfo *player = FindPlayer(name);
    if (!player) {
        std::string names;
        for (const TPlayerInfo &p : KnownPlayers())
            names += std::string(names.empty() ? "" : ", ") + p.Name;
        throw EUsageError("player: unknown player '" + name + "' (" + names + ")");
    }
    return *player;
}

// The name a message gives the player: the well-known bus name it goes by.
std::string Shown(const TWAIPC &Link, const TPlayerInfo &Player)
{
    return Link.FoundName().isEmpty() ? std::string(Player.Name) : Link.FoundName().toStdString();
}

// The messages sent without waiting leave before the answer to a later call comes: one
// more look-up makes sure they have left before the program ends.
void Flush(TWAIPC &Link)
{
    Link.WAFindWindow();
}

int Launch(TWAIPC &Link, const TPlayerInfo &Player)
{
    if (!*Player.Program) {
        ReportError(std::string("player launch: ") + Player.Name + " has no program of its own to start");
        return ExitFailure;
    }
    QStringList arguments;
    for (const char *a : Player.Arguments)
        arguments << QString::fromLatin1(a);
    QProcess process;
    process.setProgram(QString::fromLatin1(Player.Program));
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        ReportError(std::string("player launch: cannot start ") + Player.Program +
                    " (from the PATH): " + process.errorString().toStdString());
        return ExitFailure;
    }
    if (!Link.WAWaitForWindow(LaunchTimeout)) {
        ReportError(std::string("player launch: ") + Player.Program + " did not answer on the session bus within " +
                    std::to_string(LaunchTimeout / 1000) + " s");
        return ExitFailure;
    }
    return ExitOk;
}

int Play(TWAIPC &Link, const TPlayerInfo &Player, const std::string &File)
{
    if (!CheckFileOperand("player play", File))
        return ExitFailure;
    Link.WAFindWindow();
    if (Link.WAHandle.isEmpty()) {
        ReportError(std::string("player play: no player (") + Player.Name + ") on the session bus");
        return ExitFailure;
    }
    Link.WAClearList();
    if (!Link.WAPlayFile(ExpandFileName(File))) {
        ReportError("player play: the player " + Shown(Link, Player) + " did not take " + File + ": " +
                    Link.ErrorText().toStdString());
        return ExitFailure;
    }
    Link.WAStartPlay();
    Flush(Link);
    return ExitOk;
}

int Command(TWAIPC &Link, const TPlayerInfo &Player, const std::string &Action)
{
    Link.WAFindWindow();
    if (Link.WAHandle.isEmpty()) {
        ReportError("player " + Action + ": no player (" + Player.Name + ") on the session bus");
        return ExitFailure;
    }
    if (Action == "pause")
        Link.WAPause();
    else
        Link.WAStop();
    Flush(Link);
    return ExitOk;
}

int Status(TWAIPC &Link)
{
    const int state = Link.WAIsPlaying();
    if (Link.WAHandle.isEmpty()) {
        WriteOut("no player\n");
        return ExitFailure;
    }
    WriteOut(state == 1 ? "Playing\n" : state == 3 ? "Paused\n" : "Stopped\n");
    return ExitOk;
}

}  // namespace

int PlayerCommand(std::string_view Action, const TParsedArgs &Args)
{
    const std::string action(Action);
    const std::size_t operands = action == "play" ? 1 : 0;
    if (Args.Operands.size() < operands)
        throw EUsageError("player play: no FILE given");
    if (Args.Operands.size() > operands)
        throw EUsageError("player " + action + ": too many operands");
    const TPlayerInfo &player = ChosenPlayer(Args);

    // The bus connection and the waits need an application object; no window is shown.
    int argc = 1;
    char name[] = "kelvane-cli";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // The bus library registers its types at first use; done here, before its thread
    // reads the first message, that thread never meets a type not yet known.
    QDBusMetaType::typeToSignature(QMetaType::fromType<QDBusVariant>());
    TWAIPC link(player);
    if (action == "launch")
        return Launch(link, player);
    if (action == "play")
        return Play(link, player, Args.Operands[0]);
    if (action == "status")
        return Status(link);
    return Command(link, player, action);
}
