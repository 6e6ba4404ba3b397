// The player commands: launch the outside player, play the selected row, pause, stop, and
// continuous or random play driven by TimerPlay.
#include "ui/Main.h"

#include <chrono>
#include <random>

#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include "model/MPEGAudio.h"
#include "player/WAIPC.h"
#include "settings/SettingObj.h"
#include "ui/ListModel.h"

namespace {

constexpr std::uint8_t ContinuousPlay = 1;
constexpr std::uint8_t RandomPlay = 2;
// How long Play waits for a freshly launched player before it hands over the file.
constexpr int LaunchWait = 2000;  // ms

const char *const PlayerProgram = "audacious";

// The entry after Last, wrapping to the first; with Random any entry but Last, when
// there is another. A LastPlayed left from a longer list counts from its remainder.
int NextPlayIndex(int Last, int Count, bool Random, std::mt19937 &Generator)
{
    if (!Random)
        return static_cast<int>(((static_cast<long long>(Last) + 1) % Count + Count) % Count);
    if (Count == 1)
        return 0;
    std::uniform_int_distribution<int> pick(0, Count - 1);
    int k = pick(Generator);
    while (k == Last)
        k = pick(Generator);
    return k;
}

}  // namespace

QString TMainForm::PlayerBusName()
{
    return QStringLiteral("org.mpris.MediaPlayer2.") + QString::fromLatin1(PlayerProgram);
}

TWAIPC &TMainForm::Player()
{
    // Made at first use: a window that never plays never connects to the bus.
    if (!m_Player)
        m_Player = std::make_unique<TWAIPC>(PlayerBusName());
    return *m_Player;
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
    // A folder left empty comes back from the settings as "/": the player is then on PATH.
    const std::string &folder = SettingObj->WAmPath();
    const std::string program = (folder.empty() || folder == "/") ? PlayerProgram : folder + PlayerProgram;
    if (!QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(program)), {}))
        m_Dialogs->Warning(tr("TMain.LaunchExecute(): Unable to execute WinAmp").toStdString());
}

void TMainForm::PlayExecute()
{
    if (AudioList->Count() == 0)
        return;
    const bool continuous = SettingObj->HasPlayOption(ContinuousPlay);
    if (continuous)
        TimerPlay->stop();
    TWAIPC &player = Player();
    player.WAFindWindow();
    if (player.WAHandle.isEmpty()) {
        LaunchExecute();
        if (continuous)
            player.WAWaitForWindow(LaunchWait);
    }
    const int first = FirstSelectedRow();
    SettingObj->LastPlayed = first >= 0 ? first : 0;
    if (first < 0)
        ShowPlayedRow(0);
    else
        ListView->scrollTo(ListModel().index(first, 0), QAbstractItemView::EnsureVisible);
    player.WAClearList();
    player.WAPlayFile(AudioList->GetItem(SettingObj->LastPlayed)->GetFileName());
    player.WAStartPlay();
    if (continuous)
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
        m_PlayRandom.seed(static_cast<std::mt19937::result_type>(
            std::chrono::system_clock::now().time_since_epoch().count()));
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
    const int k = NextPlayIndex(SettingObj->LastPlayed, AudioList->Count(), SettingObj->HasPlayOption(RandomPlay),
                                m_PlayRandom);
    SettingObj->LastPlayed = k;
    player.WAClearList();
    player.WAPlayFile(AudioList->GetItem(k)->GetFileName());
    player.WAStartPlay();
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
