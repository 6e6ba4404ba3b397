// A stand-in MPRIS 2 player for the tests: it owns the bus name given on its command line,
// writes every call that a player acts on to a log file, one line each and in the order
// received, and follows play, pause and stop in its play state. The test sets the state
// through org.kelvane.FakePlayer.SetStatus (a song that ended is "Stopped"). With
// --refuse-open it answers OpenUri with the error Audacious's MPRIS plugin gives.
//
//   kelvane-fake-player BUSNAME LOGFILE [--no-tracklist] [--refuse-open]
#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>

namespace {

class TFakePlayer : public QDBusVirtualObject {
public:
    TFakePlayer(const QString &LogFile, bool TrackList, bool RefuseOpen)
        : m_Log(LogFile), m_TrackList(TrackList), m_RefuseOpen(RefuseOpen)
    {
        // Append lets fakes that share a log add to it instead of emptying it. Unbuffered puts
        // each line in the file at once, where a test in another process can read it.
        m_Log.open(QIODevice::Append | QIODevice::Unbuffered);
        // Two tracks from the start give a test something to clear and a last track to add after.
        m_Tracks = {QDBusObjectPath(QStringLiteral("/org/kelvane/Track/1")),
                    QDBusObjectPath(QStringLiteral("/org/kelvane/Track/2"))};
    }

    QString introspect(const QString &) const override
    {
        QString xml = QStringLiteral(
            "<interface name=\"org.mpris.MediaPlayer2\"><property name=\"HasTrackList\" type=\"b\" "
            "access=\"read\"/></interface><interface name=\"org.mpris.MediaPlayer2.Player\">"
            "<method name=\"OpenUri\"><arg type=\"s\" direction=\"in\"/></method><method name=\"Play\"/>"
            "<method name=\"Pause\"/><method name=\"Stop\"/><property name=\"PlaybackStatus\" type=\"s\" "
            "access=\"read\"/></interface>");
        if (m_TrackList)
            xml += QStringLiteral(
                "<interface name=\"org.mpris.MediaPlayer2.TrackList\"><method name=\"RemoveTrack\">"
                "<arg type=\"o\" direction=\"in\"/></method><method name=\"AddTrack\"><arg type=\"s\" "
                "direction=\"in\"/><arg type=\"o\" direction=\"in\"/><arg type=\"b\" "
                "direction=\"in\"/></method><property name=\"Tracks\" type=\"ao\" "
                "access=\"read\"/><property name=\"CanEditTracks\" type=\"b\" access=\"read\"/></interface>");
        return xml;
    }

    bool handleMessage(const QDBusMessage &Message, const QDBusConnection &Connection) override
    {
        const QString member = Message.member();
        const QVariantList args = Message.arguments();
        auto reply = [&](const QVariantList &Out = {}) { Connection.send(Message.createReply(Out)); };
        auto refuse = [&] {
            Connection.send(
                Message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        };
        const QString iface = Message.interface();
        // Answered after every message queued before it: the tests' proof that nothing more came.
        if (iface == QStringLiteral("org.kelvane.FakePlayer") && member == QStringLiteral("Sync")) {
            reply();
            return true;
        }
        if (iface == QStringLiteral("org.kelvane.FakePlayer") && member == QStringLiteral("SetStatus")) {
            m_Status = args.value(0).toString();
            reply();
            return true;
        }
        if (iface == QStringLiteral("org.freedesktop.DBus.Properties") && member == QStringLiteral("Get")) {
            const QVariant value = PropertyValue(args.value(0).toString(), args.value(1).toString());
            if (!value.isValid())
                refuse();
            else
                reply({QVariant::fromValue(QDBusVariant(value))});
            return true;
        }
        if (iface == QStringLiteral("org.mpris.MediaPlayer2.TrackList")) {
            if (member == QStringLiteral("AddTrack"))
                Log(member + QLatin1Char(' ') + args.value(0).toString() + QLatin1Char(' ') +
                    args.value(1).value<QDBusObjectPath>().path() + QLatin1Char(' ') +
                    (args.value(2).toBool() ? QStringLiteral("true") : QStringLiteral("false")));
            else
                Log(member + QLatin1Char(' ') + args.value(0).value<QDBusObjectPath>().path());
            if (!m_TrackList) {
                refuse();
                return true;
            }
            if (member == QStringLiteral("RemoveTrack")) {
                m_Tracks.removeAll(args.value(0).value<QDBusObjectPath>());
            } else if (member == QStringLiteral("AddTrack")) {
                m_Tracks << QDBusObjectPath(QStringLiteral("/org/kelvane/Track/%1").arg(++m_Opened + 2));
                if (args.value(2).toBool())
                    m_Status = QStringLiteral("Playing");
            }
            reply();
            return true;
        }
        if (iface == QStringLiteral("org.mpris.MediaPlayer2.Player")) {
            Log(args.isEmpty() ? member : member + QLatin1Char(' ') + args.value(0).toString());
            if (member == QStringLiteral("OpenUri") && m_RefuseOpen) {
                Connection.send(Message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                         QStringLiteral("No such method \u201cOpenUri\u201d")));
                return true;
            }
            if (member == QStringLiteral("OpenUri")) {
                m_Tracks = {QDBusObjectPath(QStringLiteral("/org/kelvane/Track/%1").arg(++m_Opened + 2))};
                m_Status = QStringLiteral("Playing");
            } else if (member == QStringLiteral("Play")) {
                m_Status = QStringLiteral("Playing");
            } else if (member == QStringLiteral("Pause")) {
                m_Status = QStringLiteral("Paused");
            } else if (member == QStringLiteral("Stop")) {
                m_Status = QStringLiteral("Stopped");
            }
            reply();
            return true;
        }
        return false;
    }

private:
    // The invalid QVariant at the end stands for an unknown property and makes Get answer with an
    // error.
    QVariant PropertyValue(const QString &Interface, const QString &Name) const
    {
        if (Interface == QStringLiteral("org.mpris.MediaPlayer2") && Name == QStringLiteral("HasTrackList"))
            return m_TrackList;
        if (Interface == QStringLiteral("org.mpris.MediaPlayer2.Player") && Name == QStringLiteral("PlaybackStatus"))
            return m_Status;
        // Without a track list its properties are unknown, just as its methods are refused.
        if (m_TrackList && Interface == QStringLiteral("org.mpris.MediaPlayer2.TrackList")) {
            if (Name == QStringLiteral("CanEditTracks"))
                return true;
            if (Name == QStringLiteral("Tracks"))
                return QVariant::fromValue(m_Tracks);
        }
        return {};
    }

    void Log(const QString &Line) { m_Log.write((Line + QLatin1Char('\n')).toUtf8()); }

    QFile m_Log;
    bool m_TrackList;
    bool m_RefuseOpen;
    QString m_Status = QStringLiteral("Stopped");
    QList<QDBusObjectPath> m_Tracks;
    // Files taken so far by AddTrack and OpenUri together; a refused call does not count.
    int m_Opened = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name is args[0], so the two required arguments make three. The options may stand
    // anywhere.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kelvane-fake-player BUSNAME LOGFILE [--no-tracklist] [--refuse-open]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    TFakePlayer player(args[2], !args.contains(QStringLiteral("--no-tracklist")),
                       args.contains(QStringLiteral("--refuse-open")));
    // The object goes first, so that whoever sees the name on the bus finds it ready to answer. If
    // that fails, the name is not asked for.
    if (!bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player) ||
        !bus.registerService(args[1])) {
        std::fprintf(stderr, "kelvane-fake-player: cannot take %s\n", qPrintable(args[1]));
        return 1;
    }
    // Ends with the test's private bus, and after a minute in any case, so that no test
    // leaves one behind.
    QTimer watch;
    // Holding bus by reference works because exec below keeps main, and with it bus, alive while
    // the timer runs.
    QObject::connect(&watch, &QTimer::timeout, &app, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::exit(0);
    });
    watch.start(200);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
