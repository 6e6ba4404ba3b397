#include "player/PlayerLink.h"

#include <algorithm>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>

namespace {

const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString PeerInterface = QStringLiteral("org.freedesktop.DBus.Peer");

}  // namespace

TWAIPC::TWAIPC(QString BusName, QDBusConnection Connection)
    : m_BusName(std::move(BusName)), m_Connection(std::move(Connection))
{
}

QDBusMessage TWAIPC::Call(const QString &Interface, const QString &Method, const QVariantList &Args)
{
    if (WAHandle.isEmpty())
        return {};
    QDBusMessage msg = QDBusMessage::createMethodCall(WAHandle, ObjectPath, Interface, Method);
    msg.setArguments(Args);
    // Block, not BlockWithGui: no other command may start while the player is asked.
    QDBusMessage reply = m_Connection.call(msg, QDBus::Block, CallTimeout);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply"))
        WAHandle.clear();
    return reply;
}

void TWAIPC::Post(const QString &Interface, const QString &Method, const QVariantList &Args)
{
    if (WAHandle.isEmpty())
        return;
    QDBusMessage msg = QDBusMessage::createMethodCall(WAHandle, ObjectPath, Interface, Method);
    msg.setArguments(Args);
    // The bus keeps the order of one sender's messages: the player takes them as sent.
    m_Connection.send(msg);
}

QVariant TWAIPC::Property(const QString &Interface, const QString &Name)
{
    const QDBusMessage reply = Call(PropertiesInterface, QStringLiteral("Get"), {Interface, Name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

void TWAIPC::WAFindWindow()
{
    WAHandle.clear();
    if (!m_Connection.isConnected())
        return;
    QDBusMessage ping = QDBusMessage::createMethodCall(m_BusName, ObjectPath, PeerInterface, QStringLiteral("Ping"));
    // A player that is not running is not started by the bus either: Launch does that.
    ping.setAutoStartService(false);
    const QDBusMessage reply = m_Connection.call(ping, QDBus::Block, CallTimeout);
    if (reply.type() == QDBusMessage::ReplyMessage)
        WAHandle = reply.service();
}

QString TWAIPC::FileUrl(const std::string &FileName)
{
    const QByteArray path(FileName.data(), static_cast<qsizetype>(FileName.size()));
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

void TWAIPC::WAPlayFile(const std::string &FileName)
{
    WAFindWindow();
    Post(PlayerInterface, QStringLiteral("OpenUri"), {FileUrl(FileName)});
}

void TWAIPC::WAClearList()
{
    WAFindWindow();
    if (!Property(RootInterface, QStringLiteral("HasTrackList")).toBool())
        return;
    if (!Property(TrackListInterface, QStringLiteral("CanEditTracks")).toBool())
        return;
    const QVariant tracks = Property(TrackListInterface, QStringLiteral("Tracks"));
    if (!tracks.isValid())
        return;
    for (const QDBusObjectPath &track : qdbus_cast<QList<QDBusObjectPath>>(tracks))
        Post(TrackListInterface, QStringLiteral("RemoveTrack"), {QVariant::fromValue(track)});
}

int TWAIPC::WAIsPlaying()
{
    WAFindWindow();
    const QString status = Property(PlayerInterface, QStringLiteral("PlaybackStatus")).toString();
    if (status == QStringLiteral("Playing"))
        return 1;
    if (status == QStringLiteral("Paused"))
        return 3;
    return 0;
}

void TWAIPC::WACommand(const char *Method)
{
    WAFindWindow();
    Post(PlayerInterface, QString::fromLatin1(Method));
}

void TWAIPC::WAStartPlay()
{
    Post(PlayerInterface, QStringLiteral("Play"));
}

bool TWAIPC::WAWaitForWindow(int TimeoutMs)
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        WAFindWindow();
        if (!WAHandle.isEmpty())
            return true;
        const qint64 left = TimeoutMs - since.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(std::min<qint64>(left, 50)), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}
