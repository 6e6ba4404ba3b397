#pragma once

#include <string>
#include <vector>

// How the link hands a file to a player: Audacious through its own bus interface, any
// other player through MPRIS 2.
enum class TPlayerKind { Audacious, Mpris };

// One player the program can drive: what Launch starts and which bus name the link
// addresses.
struct TPlayerInfo {
    const char *Name;     // stored in the settings and given to kelvane-cli --player
    const char *Caption;  // shown in the settings dialog (translated there)
    const char *Program;  // what Launch starts; empty when the user must name one
    std::vector<const char *> Arguments;
    const char *BusName;  // empty: the first MPRIS 2 player on the bus
    TPlayerKind Kind;
};

// Audacious first: it is the player when nothing else is chosen.
const std::vector<TPlayerInfo> &KnownPlayers();
// The player of that name; Audacious for a name that is none of them (an old or
// damaged settings file).
const TPlayerInfo &PlayerNamed(const std::string &Name);
// The player of that name, or nullptr.
const TPlayerInfo *FindPlayer(const std::string &Name);
