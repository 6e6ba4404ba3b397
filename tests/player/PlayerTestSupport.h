#pragma once

#include <csignal>
#include <string>

#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

// The tests run on a private session bus of their own (dbus-run-session, see
// tests/CMakeLists.txt); these helpers start players on it and end them again.
namespace kt {

inline bool NameOwned(const QString &BusName)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(BusName).value();
}

// Waits until the bus name is taken (Owned) or free; false when that did not happen in
// Seconds.
inline bool WaitForName(const QString &BusName, bool Owned, int Seconds = 10)
{
    QDeadlineTimer deadline(Seconds * 1000);
    while (NameOwned(BusName) != Owned) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Ends whatever process owns the bus name, such as a player that Launch started.
inline void EndOwnerOf(const QString &BusName)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> pid = bus->servicePid(BusName);
    if (!pid.isValid())
        return;
    ::kill(static_cast<pid_t>(pid.value()), SIGCONT);
    ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
    WaitForName(BusName, false);
}

// The fake player of tests/player/FakePlayer.cpp under a bus name, with its call log.
class TFakePlayer {
public:
    TFakePlayer(QString BusName, QString LogFile, bool TrackList = true)
        : m_BusName(std::move(BusName)), m_LogFile(std::move(LogFile))
    {
        QStringList args{m_BusName, m_LogFile};
        if (!TrackList)
            args << QStringLiteral("--no-tracklist");
        m_Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Process.start(QStringLiteral(KELVANE_FAKE_PLAYER), args);
        m_Started = m_Process.waitForStarted() && WaitForName(m_BusName, true);
    }
    ~TFakePlayer() { End(); }
    TFakePlayer(const TFakePlayer &) = delete;
    TFakePlayer &operator=(const TFakePlayer &) = delete;

    bool Started() const { return m_Started; }

    // The calls received so far, one line each: "OpenUri file:///...", "Play", "RemoveTrack /...".
    QStringList Calls() const { return Calls(m_LogFile); }
    static QStringList Calls(const QString &LogFile)
    {
        QFile f(LogFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // "Playing", "Paused", "Stopped" or any other text.
    void SetStatus(const QString &Status)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(m_BusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                        QStringLiteral("org.kelvane.FakePlayer"),
                                                        QStringLiteral("SetStatus"));
        m << Status;
        QDBusConnection::sessionBus().call(m);
    }

    // A hung player: the process is stopped, its bus name stays taken. kill() only queues
    // the stop, so wait until every thread of the player is seen stopped: a call sent
    // earlier would still be answered.
    void Hang()
    {
        Signal(SIGSTOP);
        QDeadlineTimer deadline(10000);
        while (!Stopped() && !deadline.hasExpired())
            QThread::msleep(5);
    }
    void Resume() { Signal(SIGCONT); }

    void End()
    {
        if (m_Process.state() == QProcess::NotRunning)
            return;
        Resume();
        m_Process.kill();
        m_Process.waitForFinished();
        WaitForName(m_BusName, false);
    }

private:
    bool Stopped() const
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_Process.processId());
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString &tid : threads) {
            QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // a thread that ended
            // "pid (name) S ...": the state follows the last closing parenthesis.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close < 0 || close + 2 >= line.size())
                return false;
            const char state = line.at(close + 2);
            if (state != 'T' && state != 't')
                return false;
        }
        return true;
    }

    void Signal(int Number)
    {
        if (m_Process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(m_Process.processId()), Number);
    }

    QString m_BusName;
    QString m_LogFile;
    QProcess m_Process;
    bool m_Started = false;
};

}  // namespace kt
