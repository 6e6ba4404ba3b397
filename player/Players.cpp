#include "player/Players.h"

#include <QtGlobal>

const std::vector<TPlayerInfo> &KnownPlayers()
{
    // mpv without a file to play ends at once and shows no window: --idle keeps it
    // waiting for one, --force-window gives it a window to be seen and closed.
    static const std::vector<TPlayerInfo> players = {
        {"audacious",
         QT_TRANSLATE_NOOP("TSetForm", "Audacious"),
         "audacious",
         {},
         "org.atheme.audacious",
         TPlayerKind::Audacious},
        {"mpv",
         QT_TRANSLATE_NOOP("TSetForm", "mpv"),
         "mpv",
         {"--idle=yes", "--force-window=yes"},
         "org.mpris.MediaPlayer2.mpv",
         TPlayerKind::Mpris},
        {"vlc", QT_TRANSLATE_NOOP("TSetForm", "VLC"), "vlc", {}, "org.mpris.MediaPlayer2.vlc", TPlayerKind::Mpris},
        {"strawberry",
         QT_TRANSLATE_NOOP("TSetForm", "Strawberry"),
         "strawberry",
         {},
         "org.mpris.MediaPlayer2.strawberry",
         TPlayerKind::Mpris},
        {"mpris", QT_TRANSLATE_NOOP("TSetForm", "any MPRIS 2 player on the bus"), "", {}, "", TPlayerKind::Mpris},
    };
    return players;
}

const TPlayerInfo *FindPlayer(const std::string &Name)
{
    for (const TPlayerInfo &p : KnownPlayers())
        if (Name == p.Name)
            return &p;
    return nullptr;
}

const TPlayerInfo &PlayerNamed(const std::string &Name)
{
    const TPlayerInfo *p = FindPlayer(Name);
    return p ? *p : KnownPlayers().front();
}
