#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class TTagChoice : std::uint8_t;

// A command line kelvane-cli cannot run; main reports it with exit status 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "--help" or "-h" in an option position: main prints the help of Command (the whole
// text when it is empty) and ends with status 0.
class EHelpRequested : public std::exception {
public:
    explicit EHelpRequested(std::string_view Command = {}) : Command(Command) {}
    std::string Command;
    const char *what() const noexcept override { return "help requested"; }
};

// "--version" in an option position: main prints the version and ends with status 0.
class EVersionRequested : public std::exception {
public:
    const char *what() const noexcept override { return "version requested"; }
};

using TArgs = std::vector<std::string>;

struct TOptionDef {
    const char *Name;  // without the leading "--"
    bool TakesValue;
};

// The options every subcommand takes, before its name or after it: --jobs, --tags,
// --id3v1-encoding, --files-from, --null, --no-cache (cli/CliTable.cpp, beside their help).
// ParseArgs applies them.
const std::vector<TOptionDef> &GlobalOptions();
// The global option Arg names ("--tags" or "--tags=v1"), or null.
const TOptionDef *FindGlobalOption(std::string_view Arg);

// One subcommand's arguments, sorted into options and operands.
struct TParsedArgs {
    std::set<std::string> Flags;
    std::map<std::string, std::string> Values;  // the last value given wins
    std::vector<std::string> Operands;          // with the names --files-from gave at the end
    bool NamesFromStdin = false;                // --files-from - read standard input
    TArgs Raw;                                  // the arguments as given, for options taken every time

    bool Has(const std::string &Name) const { return Flags.count(Name) || Values.count(Name); }
    std::optional<std::string> Value(const std::string &Name) const;
};

// Options may stand before, between or after the operands, as "--name value" or
// "--name=value"; "--" ends the options, so that an operand may begin with "-". A lone
// "-" is an operand. Command names the subcommand in error messages. The global options
// are taken too and applied; --files-from FILE ("-": standard input) appends the names
// FILE holds, one a line or, with --null, each ended by a NUL byte.
TParsedArgs ParseArgs(std::string_view Command, const TArgs &Args, const std::vector<TOptionDef> &Options);

// The threads that analyse files, from "--jobs N" (1 to MaxJobs; 1 analyses on the main
// thread alone). Every subcommand takes the option; ParseArgs applies it.
constexpr int MaxJobs = 256;
int ParseJobs(std::string_view Command, const std::string &Text);

// The tag whose texts an entry shows, from "--tags v1|v2-fallback|v2-first"; every
// subcommand takes the option, ParseArgs applies it.
TTagChoice ParseTagChoice(std::string_view Command, const std::string &Text);

// The options of the subcommands that write tags: "--write existing|v1|v2|both", and
// "--v1-only", the older name of "--write v1".
extern const std::vector<TOptionDef> TagWriteOptions;
// Sets which tags the writes touch from those options (the default: "existing").
void ApplyTagWriteOptions(std::string_view Command, const TParsedArgs &Args);

// An option's value as a byte (a decimal number 0..255). With AllowUnknown the genre
// name "Unknown" (any case) stands for 255, the code of no genre.
std::uint8_t ParseByteOption(std::string_view Command, std::string_view Option, const std::string &Text,
                             bool AllowUnknown);
