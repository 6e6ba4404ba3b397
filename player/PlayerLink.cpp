/*
 * Drives an outside music player over D-Bus, in Audacious's own interface or in MPRIS 2. Most
 * operations first run WAFindWindow, which resolves the well-known name to the unique name in
 * WAHandle; Call, which waits for a reply, and Post, which does not, then send to that name. An
 * empty WAHandle is the shared sign for "no player": both turn into no-ops, so the callers need
 * few checks of their own. WAStartPlay makes no lookup and relies on an earlier one, such as that
 * of WAPlayFile or WAWaitForWindow.
 */
#include "player/PlayerLink.h"

#include <algorithm>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>

namespace {

const QString MprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
// AddTrack after this track inserts at the start of the track list.
const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
const QString AudaciousPath = QStringLiteral("/org/atheme/audacious");
const QString AudaciousInterface = QStringLiteral("org.atheme.audacious");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString PeerInterface = QStringLiteral("org.freedesktop.DBus.Peer");

// True for an error answer only. The empty message that Call returns without a player is of the
// invalid type, so it does not count as an error here; WAPlayFile relies on that.
bool IsError(const QDBusMessage &Reply)
{
    return Reply.type() == QDBusMessage::ErrorMessage;
}

}  // namespace

TWAIPC::TWAIPC(QString BusName, TPlayerKind Kind, QDBusConnection Connection)
    : m_BusName(std::move(BusName)), m_Kind(Kind), m_Connection(std::move(Connection))
{
}

// An empty BusName, as in the "mpris" entry of KnownPlayers, stays empty here and makes NameToFind
// search the bus.
TWAIPC::TWAIPC(const TPlayerInfo &Player, QDBusConnection Connection)
    : TWAIPC(QString::fromLatin1(Player.BusName), Player.Kind, std::move(Connection))
{
}

const QString &TWAIPC::ObjectPath() const
{
    return m_Kind == TPlayerKind::Audacious ? AudaciousPath : MprisPath;
}

const QString &TWAIPC::ControlInterface() const
{
    return m_Kind == TPlayerKind::Audacious ? AudaciousInterface : PlayerInterface;
}

QDBusMessage TWAIPC::Call(const QString &Interface, const QString &Method, const QVariantList &Args)
{
    if (WAHandle.isEmpty())
        return {};
    QDBusMessage msg = QDBusMessage::createMethodCall(WAHandle, ObjectPath(), Interface, Method);
    msg.setArguments(Args);
    // Block, not BlockWithGui: no other command may start while the player is asked.
    QDBusMessage reply = m_Connection.call(msg, QDBus::Block, CallTimeout);
    // A player that let one call time out is dropped, so the remaining calls of the same operation
    // return at once instead of waiting 250 ms each. Other errors keep WAHandle, since the player
    // did answer.
    if (IsError(reply) && reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply"))
        WAHandle.clear();
    return reply;
}

void TWAIPC::Post(const QString &Interface, const QString &Method, const QVariantList &Args)
{
    if (WAHandle.isEmpty())
        return;
    QDBusMessage msg = QDBusMessage::createMethodCall(WAHandle, ObjectPath(), Interface, Method);
    msg.setArguments(Args);
    // The bus keeps the order of one sender's messages: the player takes them as sent.
    m_Connection.send(msg);
}

QVariant TWAIPC::Property(const QString &Interface, const QString &Name)
{
    const QDBusMessage reply = Call(PropertiesInterface, QStringLiteral("Get"), {Interface, Name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the value in a D-Bus variant, so it is unwrapped twice: first to QDBusVariant,
    // then to the value inside.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString TWAIPC::NameToFind()
{
    if (!m_BusName.isEmpty())
        return m_BusName;
    // The bus itself answers this; the names come in no order, so take the first by name.
    const QDBusReply<QStringList> names = m_Connection.interface()->registeredServiceNames();
    if (!names.isValid())
        return {};
    QStringList players;
    for (const QString &name : names.value())
        if (name.startsWith(MprisPrefix))
            players << name;
    // Sorting makes repeated lookups settle on the same player while the same ones run: with mpv
    // and vlc both present, mpv is taken each time.
    players.sort();
    return players.isEmpty() ? QString() : players.constFirst();
}

void TWAIPC::WAFindWindow()
{
    // Emptied first, so that each early return below leaves "no player" rather than the result of
    // an older lookup.
    WAHandle.clear();
    m_FoundName.clear();
    if (!m_Connection.isConnected())
        return;
    const QString name = NameToFind();
    if (name.isEmpty())
        return;
    QDBusMessage ping = QDBusMessage::createMethodCall(name, ObjectPath(), PeerInterface, QStringLiteral("Ping"));
    // A player that is not running is not started by the bus either: Launch does that.
    ping.setAutoStartService(false);
    const QDBusMessage reply = m_Connection.call(ping, QDBus::Block, CallTimeout);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        // The sender of the reply is a unique name such as ":1.42". Later calls go to that very
        // connection, even if another process takes over the well-known name meanwhile.
        WAHandle = reply.service();
        m_FoundName = name;
    }
}

QString TWAIPC::FileUrl(const std::string &FileName)
{
    const QByteArray path(FileName.data(), static_cast<qsizetype>(FileName.size()));
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

void TWAIPC::WaitQuietly(int TimeoutMs)
{
    QEventLoop loop;
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int TWAIPC::AudaciousLength()
{
    const QDBusMessage reply = Call(AudaciousInterface, QStringLiteral("Length"));
    // -1 keeps "did not tell" apart from 0, an empty playlist.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    return reply.arguments().constFirst().toInt();
}

QDBusMessage TWAIPC::HandOverToAudacious(const QString &Url)
{
    // The new entry goes at the end: jump to where it lands, once it is there.
    const int before = AudaciousLength();
    QDBusMessage reply = Call(AudaciousInterface, QStringLiteral("AddUrl"), {Url});
    // Without a count from before there is no telling where the entry lands, so the file is added
    // but not jumped to.
    if (reply.type() != QDBusMessage::ReplyMessage || before < 0)
        return reply;
    QElapsedTimer since;
    since.start();
    // Positions count from 0: with 3 entries before, the new one lands at 3, and the loop ends
    // once the length reaches 4. An error answer gives -1 and so counts as "not there yet".
    while (AudaciousLength() <= before) {
        // AudaciousLength timed out and Call emptied WAHandle; the empty message lets WAPlayFile
        // treat this as no player.
        if (WAHandle.isEmpty())
            return {};
        if (since.elapsed() >= AddTimeout)
            return QDBusMessage::createError(QStringLiteral("org.kelvane.Error.NotAdded"),
                                             QStringLiteral("the file did not show in its playlist"));
        WaitQuietly(20);
    }
    // The QVariant's type decides the D-Bus signature: uint is sent as "u", a plain int would go
    // as "i".
    return Call(AudaciousInterface, QStringLiteral("Jump"), {QVariant::fromValue(static_cast<uint>(before))});
}

QDBusMessage TWAIPC::HandOverToMpris(const QString &Url)
{
    // A property that cannot be read is an invalid QVariant and converts to false, so a player
    // without a track list falls through to OpenUri.
    if (Property(RootInterface, QStringLiteral("HasTrackList")).toBool() &&
        Property(TrackListInterface, QStringLiteral("CanEditTracks")).toBool()) {
        const auto tracks = qdbus_cast<QList<QDBusObjectPath>>(Property(TrackListInterface, QStringLiteral("Tracks")));
        const QDBusObjectPath after = tracks.isEmpty() ? QDBusObjectPath(NoTrack) : tracks.constLast();
        // The file goes behind the last track, and the closing true makes it the current one.
        return Call(TrackListInterface, QStringLiteral("AddTrack"), {Url, QVariant::fromValue(after), true});
    }
    return Call(PlayerInterface, QStringLiteral("OpenUri"), {Url});
}

bool TWAIPC::WAPlayFile(const std::string &FileName)
{
    m_Error.clear();
    WAFindWindow();
    if (WAHandle.isEmpty())
        return true;
    const QString url = FileUrl(FileName);
    const QDBusMessage reply = m_Kind == TPlayerKind::Audacious ? HandOverToAudacious(url) : HandOverToMpris(url);
    // Silence past the timeout has emptied WAHandle: no player, nothing to tell.
    if (!IsError(reply) || WAHandle.isEmpty())
        return true;
    // An error may come without a text; its name then stands in.
    m_Error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}

void TWAIPC::WAClearList()
{
    WAFindWindow();
    if (m_Kind == TPlayerKind::Audacious) {
        Call(AudaciousInterface, QStringLiteral("Clear"));
        return;
    }
    if (!Property(RootInterface, QStringLiteral("HasTrackList")).toBool())
        return;
    if (!Property(TrackListInterface, QStringLiteral("CanEditTracks")).toBool())
        return;
    const QVariant tracks = Property(TrackListInterface, QStringLiteral("Tracks"));
    if (!tracks.isValid())
        return;
    // Posted rather than called, so a long list does not cost a round trip for each track.
    for (const QDBusObjectPath &track : qdbus_cast<QList<QDBusObjectPath>>(tracks))
        Post(TrackListInterface, QStringLiteral("RemoveTrack"), {QVariant::fromValue(track)});
}

int TWAIPC::WAIsPlaying()
{
    WAFindWindow();
    // Stays empty when there is no player or no usable answer, which ends in 0 below.
    QString status;
    if (m_Kind == TPlayerKind::Audacious) {
        const QDBusMessage reply = Call(AudaciousInterface, QStringLiteral("Status"));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            status = reply.arguments().constFirst().toString();
    } else {
        status = Property(PlayerInterface, QStringLiteral("PlaybackStatus")).toString();
    }
    // Audacious answers in lower case, MPRIS 2 capitalised.
    if (status.compare(QStringLiteral("Playing"), Qt::CaseInsensitive) == 0)
        return 1;
    if (status.compare(QStringLiteral("Paused"), Qt::CaseInsensitive) == 0)
        return 3;
    return 0;
}

void TWAIPC::WACommand(const char *Method)
{
    WAFindWindow();
    Post(ControlInterface(), QString::fromLatin1(Method));
}

void TWAIPC::WAStartPlay()
{
    // Does nothing if a timeout during the hand-over has emptied WAHandle.
    Post(ControlInterface(), QStringLiteral("Play"));
}

bool TWAIPC::Answers()
{
    if (WAHandle.isEmpty())
        return false;
    // Audacious's own question, or the MPRIS 2 player's state: the interface of the hand-over.
    QDBusMessage msg =
        m_Kind == TPlayerKind::Audacious
            ? QDBusMessage::createMethodCall(WAHandle, AudaciousPath, AudaciousInterface, QStringLiteral("Status"))
            : QDBusMessage::createMethodCall(WAHandle, MprisPath, PropertiesInterface, QStringLiteral("Get"));
    if (m_Kind != TPlayerKind::Audacious)
        msg << PlayerInterface << QStringLiteral("PlaybackStatus");
    // Asked asynchronously so that windows can repaint, unlike in Call. On a timeout the watcher
    // finishes with an error, so the loop below ends in any case; WAHandle is left as it is.
    QDBusPendingCallWatcher watcher(m_Connection.asyncCall(msg, CallTimeout));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // An error reply, as from a player that has not set up this interface yet, counts as no
    // answer.
    return watcher.reply().type() == QDBusMessage::ReplyMessage;
}

bool TWAIPC::WAWaitForWindow(int TimeoutMs)
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        // Looked up anew in each round, since the player may take its name only later. At least
        // one round runs, even with a TimeoutMs of 0, and the last may overrun the limit by the
        // time its calls take.
        WAFindWindow();
        if (Answers())
            return true;
        const qint64 left = TimeoutMs - since.elapsed();
        if (left <= 0) {
            // The ping may have found a player that then failed to answer the real question, so
            // WAHandle can still be set here.
            WAHandle.clear();
            return false;
        }
        // Never sleeps past the limit: with 20 ms left it waits 20, not 50.
        WaitQuietly(static_cast<int>(std::min<qint64>(left, 50)));
    }
}
