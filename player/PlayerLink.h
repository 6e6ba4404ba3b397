#pragma once

#include <string>

#include <QDBusConnection>
#include <QString>

class QDBusMessage;

// The link to the outside player over MPRIS 2 on the session bus. The player is the owner
// of one bus name; every operation looks it up again first, as the player may come and go.
// No call waits for the player longer than CallTimeout: a player that does not answer in
// time counts as no player.
class TWAIPC {
public:
    static constexpr int CallTimeout = 250;  // ms

    explicit TWAIPC(QString BusName, QDBusConnection Connection = QDBusConnection::sessionBus());

    const QString &BusName() const { return m_BusName; }

    // The unique bus name of the player as last looked up; empty when there is none.
    QString WAHandle;

    // Sets WAHandle to the player that owns the bus name and answers, or empties it.
    void WAFindWindow();
    // Hands the file over to the player (it is not started yet: see WAStartPlay).
    void WAPlayFile(const std::string &FileName);
    // Empties the player's track list where it offers one to edit.
    void WAClearList();
    // 1 playing, 3 paused, 0 stopped or no player.
    int WAIsPlaying();
    // Calls one method of the player's Player interface, not waiting for its reply.
    void WACommand(const char *Method);
    void WAPause() { WACommand("Pause"); }
    void WAStop() { WACommand("Stop"); }
    // Starts playing at the player found last, without looking it up again.
    void WAStartPlay();

    // Looks the player up until it answers or TimeoutMs have passed; the windows repaint
    // meanwhile but receive no user input. True when it was found.
    bool WAWaitForWindow(int TimeoutMs);

    // The file:// URL of a file name: every byte but unreserved ones and "/" percent-encoded.
    static QString FileUrl(const std::string &FileName);

private:
    QDBusMessage Call(const QString &Interface, const QString &Method, const QVariantList &Args = {});
    void Post(const QString &Interface, const QString &Method, const QVariantList &Args = {});
    // A property of the player; invalid when it has none or did not answer.
    QVariant Property(const QString &Interface, const QString &Name);

    QString m_BusName;
    QDBusConnection m_Connection;
};
