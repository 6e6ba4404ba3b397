// kelvane-cli player: run by kelvane-cli-player, the same command line in a program that
// links the player (cli/CliPlayer.cpp).
#include "cli/CliCommands.h"

int PlayerCommand(std::string_view, const TParsedArgs &)
{
    return RunPlayerProgram();
}
