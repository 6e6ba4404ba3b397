// kelvane-cli-full: every subcommand runs here.
#include <string_view>

#include "cli/CliCommands.h"

bool RunsHere(std::string_view)
{
    return true;
}
