#pragma once

#include <csignal>
#include <string>

#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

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

// Asks again until Want comes or Seconds have passed; returns the last answer. A player
// tells some things a moment after others (Audacious its MPRIS metadata after its state).
template <class TAsk, class TWant>
auto Eventually(const TAsk &Ask, const TWant &Want, int Seconds = 10) -> decltype(Ask())
{
    QDeadlineTimer deadline(Seconds * 1000);
    auto got = Ask();
    while (!(got == Want) && !deadline.hasExpired()) {
        QThread::msleep(50);
        got = Ask();
    }
    return got;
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
    // A player that refuses OpenUri has no track list either, as Audacious's MPRIS plugin.
    enum TKind { WithTrackList, NoTrackList, RefusesOpen };
    TFakePlayer(QString BusName, QString LogFile, TKind Kind = WithTrackList)
        : m_BusName(std::move(BusName)), m_LogFile(std::move(LogFile))
    {
        QStringList args{m_BusName, m_LogFile};
        if (Kind != WithTrackList)
            args << QStringLiteral("--no-tracklist");
        if (Kind == RefusesOpen)
            args << QStringLiteral("--refuse-open");
        m_Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Process.start(QStringLiteral(KELVANE_FAKE_PLAYER), args);
        m_Started = m_Process.waitForStarted() && WaitForName(m_BusName, true);
    }
    ~TFakePlayer() { End(); }
    TFakePlayer(const TFakePlayer &) = delete;
    TFakePlayer &operator=(const TFakePlayer &) = delete;

    bool Started() const { return m_Started; }

    // The calls received so far, one line each: "OpenUri file:///...", "Play", "RemoveTrack /...",
    // "AddTrack file:///... /after/track true".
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
        QDBusMessage m =
            QDBusMessage::createMethodCall(m_BusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.kelvane.FakePlayer"), QStringLiteral("SetStatus"));
        m << Status;
        QDBusConnection::sessionBus().call(m);
    }

    // A round trip to the player over this process's bus connection: once it is answered,
    // every call this process sent before it has been received and logged.
    bool Sync()
    {
        const QDBusMessage m =
            QDBusMessage::createMethodCall(m_BusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.kelvane.FakePlayer"), QStringLiteral("Sync"));
        return QDBusConnection::sessionBus().call(m, QDBus::Block, 60000).type() == QDBusMessage::ReplyMessage;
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
                continue;  // a thread that ended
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

// Debian's Audacious, headless (-H), with a home, settings and runtime folder of its own
// under Home, so that nothing of the user's player is read or changed. It plays through
// SDL's dummy driver, which takes the sound in real time without a sound card.
class TAudacious {
public:
    static QString BusName() { return QStringLiteral("org.atheme.audacious"); }
    static QString Program() { return QStandardPaths::findExecutable(QStringLiteral("audacious")); }

    // Home's folders and the dummy driver, as the player's environment or as a shell line.
    static QStringList Variables(const QString &Home)
    {
        return {QStringLiteral("HOME=") + Home,
                QStringLiteral("XDG_CONFIG_HOME=") + Home + QStringLiteral("/config"),
                QStringLiteral("XDG_CACHE_HOME=") + Home + QStringLiteral("/cache"),
                QStringLiteral("XDG_DATA_HOME=") + Home + QStringLiteral("/data"),
                QStringLiteral("XDG_RUNTIME_DIR=") + Home + QStringLiteral("/run"),
                QStringLiteral("SDL_AUDIODRIVER=dummy")};
    }
    static void MakeHome(const QString &Home)
    {
        QDir().mkpath(Home + QStringLiteral("/run"));
        QFile::setPermissions(Home + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A program that starts the player as above, for Launch to find in Folder under Name.
    static void WriteLauncher(const QString &Folder, const QString &Home,
                              const QString &Name = QStringLiteral("audacious"))
    {
        MakeHome(Home);
        QString script = QStringLiteral("#!/bin/sh\nexec env");
        for (const QString &v : Variables(Home))
            script += QStringLiteral(" '") + v + QLatin1Char('\'');
        script += QStringLiteral(" '") + Program() + QStringLiteral("' -H \"$@\"\n");
        QFile f(Folder + QLatin1Char('/') + Name);
        f.open(QIODevice::WriteOnly);
        f.write(script.toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The player's first output plugin that starts is a sound server's or a card's; once
    // it is on the bus, SDL's takes over. It takes the name before it answers on it.
    static bool UseDummyOutput()
    {
        QDeadlineTimer deadline(10000);
        while (Ask(QStringLiteral("PluginEnable"), {QStringLiteral("sdlout"), true}).type() !=
               QDBusMessage::ReplyMessage) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    explicit TAudacious(const QString &Home)
    {
        MakeHome(Home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &v : Variables(Home))
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        m_Process.setProcessEnvironment(env);
        // Its complaints about the missing sound card would only fill the log.
        m_Process.setStandardOutputFile(QProcess::nullDevice());
        m_Process.setStandardErrorFile(Home + QStringLiteral("/audacious.log"));
        m_Process.start(Program(), {QStringLiteral("-H")});
        if (!m_Process.waitForStarted())
            m_Why = m_Process.errorString().toStdString();
        else if (!WaitForName(BusName(), true, 30))
            m_Why = "not on the bus within 30 s";
        else if (!UseDummyOutput())
            m_Why = "no SDL output plugin";
        m_Started = m_Why.empty();
    }
    ~TAudacious()
    {
        if (m_Process.state() == QProcess::NotRunning)
            return;
        m_Process.kill();
        m_Process.waitForFinished();
        WaitForName(BusName(), false);
    }
    TAudacious(const TAudacious &) = delete;
    TAudacious &operator=(const TAudacious &) = delete;

    bool Started() const { return m_Started; }
    // Why it did not start.
    const std::string &Why() const { return m_Why; }

    // A call of Audacious's own interface.
    static QDBusMessage Ask(const QString &Method, const QVariantList &Args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(BusName(), QStringLiteral("/org/atheme/audacious"),
                                                        QStringLiteral("org.atheme.audacious"), Method);
        m.setArguments(Args);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
    }
    static QVariant Answer(const QString &Method, const QVariantList &Args = {})
    {
        const QDBusMessage reply = Ask(Method, Args);
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst();
    }
    // The entries of its playlist.
    static int Length() { return Answer(QStringLiteral("Length")).toInt(); }
    // "playing", "paused" or "stopped".
    static QString Status() { return Answer(QStringLiteral("Status")).toString(); }
    // The URL of the entry at the playlist's position.
    static QString CurrentFile()
    {
        return Answer(QStringLiteral("SongFilename"), {Answer(QStringLiteral("Position"))}).toString();
    }

    // What its MPRIS 2 plugin tells: PlaybackStatus and the current track's xesam:url.
    static QVariant MprisProperty(const QString &Name)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.audacious"), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        m << QStringLiteral("org.mpris.MediaPlayer2.Player") << Name;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
        return reply.arguments().isEmpty() ? QVariant()
                                           : reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    static QString MprisUrl()
    {
        const QDBusArgument arg = MprisProperty(QStringLiteral("Metadata")).value<QDBusArgument>();
        QVariantMap map;
        arg >> map;
        return map.value(QStringLiteral("xesam:url")).toString();
    }

private:
    QProcess m_Process;
    bool m_Started = false;
    std::string m_Why;
};

}  // namespace kt
