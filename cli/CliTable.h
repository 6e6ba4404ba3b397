#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/CliArgs.h"

// One subcommand of kelvane-cli: its usage line, options, help and code, in one place.
// A subcommand of two words ("playlist show") is looked up by both.
struct TSubcommand {
    const char *Name;      // "info", "playlist show"
    const char *Synopsis;  // what follows the name in the usage line: "[--json] FILE..."
    std::vector<TOptionDef> Options;
    // The description, the options and one example, without indentation: lines of at
    // most 74 characters, the option lines as "--json  text".
    const char *Help;
    int (*Run)(const TParsedArgs &Args);
};

// Every subcommand, in the order of --help.
const std::vector<TSubcommand> &Subcommands();

// The whole usage text of --help.
std::string WholeHelp();
// The help of the subcommands named Words ("playlist" gives those of show, save and
// convert); empty when no subcommand begins so.
std::string SubcommandHelp(std::string_view Words);
