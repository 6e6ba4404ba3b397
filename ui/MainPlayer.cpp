// The player commands: launch the outside player, play the selected row, pause, stop, and
// continuous or random play driven by TimerPlay.
#include "ui/Main.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTableView>
#include <QTimer>

#include "model/MPEGAudio.h"
#include "model/PlayOrder.h"
#include "platform/Translation.h"
#include "player/PlayerLink.h"
#include "player/Players.h"
#include "settings/SettingObj.h"
#include "ui/ListModel.h"

namespace {

constexpr std::uint8_t ContinuousPlay = 1;
constexpr std::uint8_t RandomPlay = 2;
// How long Play waits for a freshly launched player to take calls before it hands over
// the file; a player still silent by then counts as no player.
constexpr int LaunchWait = 5000;  // ms

// Why Program cannot be started, or empty when it looks as if it can: a name without a
// "/" is looked for on PATH, as the process start does.
std::string WhyNotStartable(const std::string &Program)
{
    if (Program.find('/') == std::string::npos)
        return QStandardPaths::findExecutable(QFile::decodeName(QByteArray::fromStdString(Program))).isEmpty()
                   ? std::strerror(ENOENT)
                   : std::string();
    if (::access(Program.c_str(), X_OK) != 0)
        return std::strerror(errno);
    return {};
}

}  // namespace

QString TMainForm::PlayerBusName() const
{
    return QString::fromLatin1(PlayerNamed(SettingObj->Player()).BusName);
}

TWAIPC &TMainForm::Player()
{
    // Made at first use: a window that never plays never connects to the bus.
    if (!m_Player)
        m_Player = std::make_unique<TWAIPC>(PlayerNamed(SettingObj->Player()));
    return *m_Player;
}

void TMainForm::ForgetPlayer()
{
    m_Player.reset();
}

void TMainForm::CreatePlayTimer()
{
    TimerPlay = new QTimer(this);
    TimerPlay->setObjectName(QStringLiteral("TimerPlay"));
    TimerPlay->setInterval(5000);
    connect(TimerPlay, &QTimer::timeout, this, [this] { Guarded([this] { TimerPlayTimer(); }); });
}

void TMainForm::LaunchExecute()
{
    const TPlayerInfo &info = PlayerNamed(SettingObj->Player());
    const std::string program = SettingObj->PlayerProgram().empty() ? info.Program : SettingObj->PlayerProgram();
    if (program.empty()) {
        m_Dialogs->Warning(tr("No player program is set: name one in Setup, Settings.").toStdString());
        return;
    }
    // A folder left empty comes back from the settings as "/": the player is then on PATH.
    // A program named by its full path needs no folder.
    const std::string &folder = SettingObj->WAmPath();
    const bool onPath = folder.empty() || folder == "/";
    const bool fullPath = program.front() == '/';
    const std::string path = onPath || fullPath ? program : folder + program;
    std::string reason = WhyNotStartable(path);
    if (reason.empty()) {
        QProcess process;
        process.setProgram(QFile::decodeName(QByteArray::fromStdString(path)));
        QStringList arguments;
        for (const char *a : info.Arguments)
            arguments << QString::fromLatin1(a);
        process.setArguments(arguments);
        if (process.startDetached()) {
            m_Launched.start();
            return;
        }
        reason = process.errorString().toStdString();
    }
    if (fullPath)
        m_Dialogs->Warning(FormatUtf8(tr("TMain.LaunchExecute(): Unable to execute %1: %2"), {path, reason}));
    else if (onPath)
        m_Dialogs->Warning(
            FormatUtf8(tr("TMain.LaunchExecute(): Unable to execute %1 from the PATH: %2"), {path, reason}));
    else
        m_Dialogs->Warning(FormatUtf8(tr("TMain.LaunchExecute(): Unable to execute %1 in the folder %2: %3"),
                                      {program, folder, reason}));
}

bool TMainForm::HandOver(int Row)
{
    TWAIPC &player = Player();
    player.WAClearList();
    const std::string &file = AudioList->GetItem(Row)->GetFileName();
    if (!player.WAPlayFile(file)) {
        // Telling it again at every tick helps nobody: continuous play waits for Play.
        TimerPlay->stop();
        const TPlayerInfo &info = PlayerNamed(SettingObj->Player());
        // The first MPRIS 2 player on the bus goes by the name it was found under.
        const std::string name = info.BusName[0] ? QCoreApplication::translate("TSetForm", info.Caption).toStdString()
                                                 : player.FoundName().toStdString();
        m_Dialogs->Warning(FormatUtf8(tr("The player %1 did not take the file %2: %3"),
                                      {name, file, player.ErrorText().toStdString()}));
        return false;
    }
    player.WAStartPlay();
    return true;
}

void TMainForm::PlayExecute()
{
    if (AudioList->Count() == 0)
        return;
    const bool continuous = SettingObj->HasPlayOption(ContinuousPlay);
    if (continuous)
        TimerPlay->stop();
    TWAIPC &player = Player();
    // A player just started may own its bus name before it takes a file, or not own it
    // yet: it is waited for, never started twice.
    const auto launching = [this] { return m_Launched.isValid() && !m_Launched.hasExpired(LaunchWait); };
    if (!launching()) {
        player.WAFindWindow();
        if (player.WAHandle.isEmpty())
            LaunchExecute();
    }
    if (launching())
        player.WAWaitForWindow(static_cast<int>(LaunchWait - m_Launched.elapsed()));
    const int first = FirstSelectedRow();
    SettingObj->LastPlayed = first >= 0 ? first : 0;
    if (first < 0)
        ShowPlayedRow(0);
    else
        ListView->scrollTo(ListModel().index(first, 0), QAbstractItemView::EnsureVisible);
    if (HandOver(SettingObj->LastPlayed) && continuous)
        TimerPlay->start();
}

void TMainForm::PauseExecute()
{
    Player().WAPause();
}

void TMainForm::StopExecute()
{
    Player().WAStop();
    TimerPlay->stop();
}

void TMainForm::ContPlayExecute()
{
    SettingObj->TogglePlayOption(ContinuousPlay);
    ContPlay->setChecked(SettingObj->HasPlayOption(ContinuousPlay));
    if (!ContPlay->isChecked()) {
        TimerPlay->stop();
        return;
    }
    const int state = Player().WAIsPlaying();
    if (state == 1 || state == 3)
        TimerPlay->start();
}

void TMainForm::RandPlayExecute()
{
    SettingObj->TogglePlayOption(RandomPlay);
    RandPlay->setChecked(SettingObj->HasPlayOption(RandomPlay));
    if (RandPlay->isChecked())
        m_PlayRandom.seed(
            static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void TMainForm::TimerPlayTimer()
{
    TWAIPC &player = Player();
    player.WAFindWindow();
    // Continuous play needs a list to walk.
    if (player.WAHandle.isEmpty() || !SettingObj->HasPlayOption(ContinuousPlay) || AudioList->Count() == 0) {
        TimerPlay->stop();
        return;
    }
    const int state = player.WAIsPlaying();
    // A player that stopped answering is gone as well.
    if (player.WAHandle.isEmpty()) {
        TimerPlay->stop();
        return;
    }
    if (state != 0)
        return;
    const int k =
        NextPlayIndex(SettingObj->LastPlayed, AudioList->Count(), SettingObj->HasPlayOption(RandomPlay), m_PlayRandom);
    SettingObj->LastPlayed = k;
    // The hand-over may wait for the player, repainting meanwhile: no tick may start
    // another row before it is done.
    TimerPlay->stop();
    if (HandOver(k))
        TimerPlay->start();
    ShowPlayedRow(k);
}

void TMainForm::ShowPlayedRow(int Row)
{
    SetSelectedRows({Row});
    const QModelIndex index = ListModel().index(Row, 0);
    ListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ListView->scrollTo(index, QAbstractItemView::EnsureVisible);
    AggiornaStatusBar();
}
