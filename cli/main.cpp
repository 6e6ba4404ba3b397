// kelvane-cli: the audio model on the command line, for scripting, inspection and
// benchmarks.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "cli/CliArgs.h"
#include "cli/CliCache.h"
#include "cli/CliCommands.h"
#include "cli/CliTable.h"
#include "platform/Errors.h"
#include "platform/Locale.h"

namespace {

// Where a usage error points: the help of the subcommand once it is known.
std::string HelpPointer = "kelvane-cli --help";

// The actions of a subcommand of two words: "show, save or convert".
std::string Actions(std::string_view Group)
{
    std::vector<std::string> names;
    for (const TSubcommand &s : Subcommands()) {
        const std::string_view name = s.Name;
        if (name.size() > Group.size() && name.substr(0, Group.size()) == Group && name[Group.size()] == ' ')
            names.emplace_back(name.substr(Group.size() + 1));
    }
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return out;
}

// The subcommand Args name, past the global options before it; the arguments it gets
// are those options and everything after its name. "--help" (or "help") names the help
// of the words before it, "--version" the version.
int RunCommand(const TArgs &Args)
{
    std::string words;
    TArgs global;
    for (std::size_t i = 0; i < Args.size(); ++i) {
        const std::string &arg = Args[i];
        if (arg == "--help" || arg == "-h") {
            if (words.empty())
                throw EHelpRequested();
            WriteOut(SubcommandHelp(words));
            return ExitOk;
        }
        if (arg == "--version")
            throw EVersionRequested();
        if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
            const TOptionDef *option = FindGlobalOption(arg);
            if (!option) {
                if (!words.empty())
                    throw EUsageError(words + ": the option '" + arg + "' comes after the action (" + Actions(words) +
                                      ")");
                throw EUsageError("unknown option '" + arg + "'");
            }
            global.push_back(arg);
            if (option->TakesValue && arg.find('=') == std::string::npos) {
                if (i + 1 >= Args.size())
                    throw EUsageError("option '" + arg + "' needs a value");
                global.push_back(Args[++i]);
            }
            continue;
        }
        words += (words.empty() ? "" : " ") + arg;
        for (const TSubcommand &s : Subcommands())
            if (words == s.Name) {
                // Before its options are read: --files-from - reads standard input.
                if (!RunsHere(s.Name))
                    return RunFullProgram();
                global.insert(global.end(), Args.begin() + static_cast<std::ptrdiff_t>(i) + 1, Args.end());
                HelpPointer = std::string("kelvane-cli ") + s.Name + " --help";
                return s.Run(ParseArgs(s.Name, global, s.Options));
            }
        if (SubcommandHelp(words).empty()) {
            const std::size_t blank = words.rfind(' ');
            if (blank == std::string::npos)
                throw EUsageError("unknown subcommand '" + arg + "'");
            throw EUsageError(words.substr(0, blank) + ": unknown action '" + arg + "' (" +
                              Actions(words.substr(0, blank)) + ")");
        }
    }
    if (words.empty())
        throw EUsageError("no subcommand given");
    throw EUsageError(words + ": no action given (" + Actions(words) + ")");
}

// Output that could not be written is a failure too (a full disk, a closed pipe).
int FinishOutput(int Status)
{
    // Short output can sit in the buffer until now, so a full disk may first show in this flush.
    // The second test catches the opposite case: a write that failed earlier, when the buffer
    // filled, leaves the stream's error mark set even if the last flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Copied at once, because building the message may allocate memory and so change errno
        // before strerror reads it.
        const int error = errno;
        ReportError(std::string("cannot write to standard output: ") + std::strerror(error));
        // Only a success is turned into a failure. A status that already tells of a problem is
        // kept, so a wrong command line still ends with its own status even if standard output
        // fails as well.
        return Status == ExitOk ? ExitFailure : Status;
    }
    return Status;
}

}  // namespace

int main(int argc, char **argv)
{
    int status = ExitFailure;
    SetCommandLine(argv);
    // Each worker thread's heap grows by a system call that holds up the page faults of
    // every other thread meanwhile: grown a few megabytes at once, it grows a few times a
    // run instead of every few files, and is not given back between two of them.
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Output goes in large writes; a terminal still sees each line as it comes.
    if (!isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // Past the file-size limit a write then fails with EFBIG, which the tag writers
    // report and undo, instead of the signal ending the program with half a tag.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        LoadFormatSettings();
        status = RunCommand(TArgs(argv + 1, argv + argc));
    } catch (const EHelpRequested &e) {
        WriteOut(e.Command.empty() ? WholeHelp() : SubcommandHelp(e.Command));
        status = ExitOk;
    } catch (const EVersionRequested &) {
        WriteOut("kelvane-cli " KELVANE_VERSION "\n");
        status = ExitOk;
    } catch (const EUsageError &e) {
        ReportError(std::string(e.what()) + " (see " + HelpPointer + ")");
        status = ExitUsage;
    } catch (const Exception &e) {
        ReportError(e.what());
    } catch (const std::exception &e) {
        ReportError(e.what());
    } catch (...) {
        ReportError("unexpected error");
    }
    EndAnalysisCache();
    status = FinishOutput(status);
#if !defined(KELVANE_COVERAGE) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Everything is written and the cache closed: the lists and names of the run need not
    // be taken apart one by one (the counters of a coverage build and the sanitizers'
    // leak check want the ordinary end).
    _exit(status);
#endif
    return status;
}
