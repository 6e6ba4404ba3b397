#pragma once

#include <string>

#include <QDBusConnection>
#include <QString>

#include "player/Players.h"

class QDBusMessage;

// The link to the outside player on the session bus. The player is the owner of one bus
// name; every operation looks it up again first, as the player may come and go. No call
// waits for the player longer than CallTimeout: a player that does not answer in time
// counts as no player. Audacious is reached through its own interface, which takes a file
// into its playlist and plays it; any other player through MPRIS 2: its track list where
// it lets the list be edited, OpenUri otherwise.
class TWAIPC {
public:
    static constexpr int CallTimeout = 250;  // ms
    // How long WAPlayFile waits for Audacious to show the file in its playlist: it adds
    // files on a thread of its own, after its answer.
    static constexpr int AddTimeout = 5000;  // ms

    // An empty BusName stands for the first MPRIS 2 player on the bus.
    explicit TWAIPC(QString BusName, TPlayerKind Kind = TPlayerKind::Mpris,
                    QDBusConnection Connection = QDBusConnection::sessionBus());
    explicit TWAIPC(const TPlayerInfo &Player, QDBusConnection Connection = QDBusConnection::sessionBus());

    const QString &BusName() const { return m_BusName; }
    TPlayerKind Kind() const { return m_Kind; }

    // The unique bus name of the player as last looked up; empty when there is none.
    QString WAHandle;

    // Sets WAHandle to the player that owns the bus name and answers, or empties it.
    void WAFindWindow();
    // Hands the file over to the player (it is not started yet: see WAStartPlay). False
    // when the player answered with an error: ErrorText tells which. No player, or one
    // that did not answer in time, is no error.
    bool WAPlayFile(const std::string &FileName);
    // Empties the player's playlist (Audacious) or its track list where it offers one to edit.
    void WAClearList();
    // 1 playing, 3 paused, 0 stopped or no player.
    int WAIsPlaying();
    // Calls one method of the player (Play, Pause, Stop), not waiting for its reply.
    void WACommand(const char *Method);
    void WAPause() { WACommand("Pause"); }
    void WAStop() { WACommand("Stop"); }
    // Starts playing at the player found last, without looking it up again.
    void WAStartPlay();

    // Looks the player up until it answers on the interface the hand-over uses, or until
    // TimeoutMs have passed; the windows repaint meanwhile but receive no user input. A
    // freshly started player takes its bus name before it takes calls (Audacious loads its
    // plugins and playlists in between), so the name alone is not enough. True when it
    // answered; otherwise WAHandle is empty.
    bool WAWaitForWindow(int TimeoutMs);

    // Why the last WAPlayFile failed: the player's error answer.
    const QString &ErrorText() const { return m_Error; }
    // The well-known bus name of the player found last (for the first MPRIS 2 player on
    // the bus, the one that was found).
    const QString &FoundName() const { return m_FoundName; }

    // The file:// URL of a file name: every byte but unreserved ones and "/" percent-encoded.
    static QString FileUrl(const std::string &FileName);

private:
    QDBusMessage Call(const QString &Interface, const QString &Method, const QVariantList &Args = {});
    void Post(const QString &Interface, const QString &Method, const QVariantList &Args = {});
    // A property of the MPRIS 2 player; invalid when it has none or did not answer.
    QVariant Property(const QString &Interface, const QString &Name);
    // The entries in Audacious's playlist, -1 when it did not tell.
    int AudaciousLength();
    // The hand-over of each kind; an error answer, or an empty message.
    QDBusMessage HandOverToAudacious(const QString &Url);
    QDBusMessage HandOverToMpris(const QString &Url);
    // The well-known name to address: BusName, or the first MPRIS 2 player on the bus.
    QString NameToFind();
    const QString &ObjectPath() const;
    // The interface of Play, Pause and Stop.
    const QString &ControlInterface() const;
    // Waits up to TimeoutMs, repainting windows but taking no user input.
    static void WaitQuietly(int TimeoutMs);
    // True when the player found last answers a question on ControlInterface within
    // CallTimeout; the windows repaint while it is asked.
    bool Answers();

    QString m_BusName;
    TPlayerKind m_Kind;
    QDBusConnection m_Connection;
    QString m_FoundName;
    QString m_Error;
};
