/*
 * Turns a command's arguments into operands, flags and values, and applies the options that hold
 * for the whole process. ParseArgs first reads the entire line against the command's own options
 * joined with the global ones; only then does it set the worker count, tag choice and ID3v1 code
 * page, add the names from a file and start the analysis cache. The Parse functions check a single
 * value each, and a bad one ends in an EUsageError that names the command. ApplyTagWriteOptions is
 * a separate step that works on the parsed result.
 */
#include "cli/CliArgs.h"

#include <algorithm>

#include "cli/CliCache.h"
#include "cli/CliJson.h"
#include "model/text/CodePage.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "model/WorkerPool.h"
#include "model/text/TextUtils.h"
#include "platform/Errors.h"
#include "platform/File.h"

namespace {

// Never returns, which is why functions with a result, such as ParseTagChoice, can end in a call
// to it.
[[noreturn]] void Usage(std::string_view Command, const std::string &Message)
{
    throw EUsageError(std::string(Command) + ": " + Message);
}

std::string Quoted(std::string_view Text)
{
    return "'" + PrintableText(Text) + "'";
}

// A decimal number, at most 1000 (leading zeros are fine, no overflow); -1 when Text
// is not one.
int SmallNumber(const std::string &Text)
{
    int value = Text.empty() ? -1 : 0;
    for (char c : Text) {
        if (c < '0' || c > '9')
            return -1;
        // The cap keeps value * 10 + 9 at 10,009 or less, however long the text: "99999" goes 9,
        // 99, 999, 1000, 1000. Callers refuse too large a number by their own limit, so that limit
        // has to stay below 1000.
        value = std::min(value * 10 + (c - '0'), 1000);
    }
    return value;
}

// The names of a --files-from file: one a line, or each ended by a NUL byte; the end of
// the last needs no separator. An empty name between two separators stays (and is
// reported as naming no file).
std::vector<std::string> ReadNames(std::string_view Command, const std::string &From, bool Null)
{
    // Standard input may be a pipe or a terminal, hence TKinds::Any in the open below. A file
    // really called "-" can be given as "./-".
    const std::string source = From == "-" ? "/dev/stdin" : From;
    TFile file;
    std::string text;
    int err = file.Open(source, TFile::TAccess::Read, TFile::TKinds::Any);
    if (err == 0)
        err = file.ReadAll(text, SIZE_MAX);
    if (err != 0)
        throw Exception(std::string(Command) + ": --files-from: " +
                        (From == "-" ? std::string("standard input") : From) + ": " + SysErrorMessage(err));
    std::vector<std::string> names;
    const char separator = Null ? '\0' : '\n';
    std::size_t begin = 0;
    // "a\n\nb\n" gives "a", "" and "b": the last separator leaves begin at the text's end, so no
    // fourth name follows. An empty file gives no names.
    while (begin < text.size()) {
        std::size_t end = text.find(separator, begin);
        if (end == std::string::npos)
            end = text.size();
        names.emplace_back(text, begin, end - begin);
        begin = end + 1;
    }
    return names;
}

}  // namespace

// Recognises a global option with or without "=value", and returns null for anything else. It
// checks neither the value nor whether one is needed.
const TOptionDef *FindGlobalOption(std::string_view Arg)
{
    if (Arg.size() < 3 || Arg.substr(0, 2) != "--")
        return nullptr;
    const std::string_view name =
        Arg.substr(2, Arg.find('=') == std::string_view::npos ? std::string_view::npos : Arg.find('=') - 2);
    for (const TOptionDef &option : GlobalOptions())
        if (name == option.Name)
            return &option;
    return nullptr;
}

// An option given as "--name=" yields an empty string, which is not the same as nullopt for one
// not given.
std::optional<std::string> TParsedArgs::Value(const std::string &Name) const
{
    auto it = Values.find(Name);
    if (it == Values.end())
        return std::nullopt;
    return it->second;
}

TParsedArgs ParseArgs(std::string_view Command, const TArgs &Args, const std::vector<TOptionDef> &CommandOptions)
{
    // The command's options come first, so its own definition wins where a global option has the
    // same name.
    std::vector<TOptionDef> Options = CommandOptions;
    Options.insert(Options.end(), GlobalOptions().begin(), GlobalOptions().end());
    TParsedArgs parsed;
    parsed.Raw = Args;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < Args.size(); ++i) {
        const std::string &arg = Args[i];
        // A lone "-" and an empty argument are operands too; the size test also keeps arg[1] below
        // within the text.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.Operands.push_back(arg);
            continue;
        }
        // Only the first "--" is swallowed; a second one is an operand like everything behind it.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes effect as soon as it is reached, so mistakes further on go unreported. As the
        // value of the option before it, "--help" never gets here.
        if (arg == "--help" || arg == "-h")
            throw EHelpRequested(Command);
        if (arg == "--version")
            throw EVersionRequested();
        if (arg[1] != '-')
            Usage(Command, "unknown option " + Quoted(arg));
        const std::size_t equals = arg.find('=');
        // In "--tags=v1" the equals sign is at 6, so the name is the 4 characters from 2 on. Only
        // the first one splits: "--title=a=b" has the value "a=b".
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        auto option = std::find_if(Options.begin(), Options.end(), [&](const TOptionDef &S) { return name == S.Name; });
        if (option == Options.end())
            Usage(Command, "unknown option " + Quoted(arg.substr(0, equals)));
        if (!option->TakesValue) {
            if (equals != std::string::npos)
                Usage(Command, "option '--" + name + "' takes no value");
            parsed.Flags.insert(name);
            continue;
        }
        if (equals != std::string::npos) {
            // A repeated option overwrites its earlier value, so the last one counts.
            parsed.Values[name] = arg.substr(equals + 1);
        } else {
            // The next argument is the value even when it begins with "-": a title
            // may well be "-".
            if (i + 1 >= Args.size())
                Usage(Command, "option '--" + name + "' needs a value");
            parsed.Values[name] = Args[++i];
        }
    }
    // From here on the process's settings change. Waiting for the end of the loop means that an
    // unknown option anywhere on the line leaves them untouched.
    if (auto jobs = parsed.Value("jobs"))
        SetWorkerCount(ParseJobs(Command, *jobs));
    if (auto tags = parsed.Value("tags"))
        SetTagChoice(ParseTagChoice(Command, *tags));
    if (auto page = parsed.Value("id3v1-encoding"))
        if (!CodePage::SetId3v1(*page))
            Usage(Command, "option '--id3v1-encoding' needs a single-byte code page the system's converter knows "
                           "(WINDOWS-1252, ISO-8859-1, WINDOWS-1250, ...), not " +
                               Quoted(*page));
    // A command that defines "null" itself may be given it without --files-from. When both are
    // given, the flag also sets the separator of the names read.
    const bool ownNull = std::any_of(CommandOptions.begin(), CommandOptions.end(),
                                     [](const TOptionDef &O) { return std::string_view(O.Name) == "null"; });
    if (auto from = parsed.Value("files-from")) {
        // The names go behind the operands of the command line and are not parsed again, so one
        // that begins with "-" is still a file.
        for (std::string &name : ReadNames(Command, *from, parsed.Has("null")))
            parsed.Operands.push_back(std::move(name));
        parsed.NamesFromStdin = *from == "-";
    } else if (parsed.Has("null") && !ownNull) {
        Usage(Command, "option '--null' goes with '--files-from'");
    }
    StartAnalysisCache(!parsed.Has("no-cache"));
    return parsed;
}

TTagChoice ParseTagChoice(std::string_view Command, const std::string &Text)
{
    if (Text == "v1")
        return TTagChoice::V1Only;
    if (Text == "v2-fallback")
        return TTagChoice::V2Fallback;
    if (Text == "v2-first")
        return TTagChoice::V2First;
    Usage(Command, "option '--tags' needs v1, v2-fallback or v2-first, not " + Quoted(Text));
}

int ParseJobs(std::string_view Command, const std::string &Text)
{
    const int value = SmallNumber(Text);
    if (value < 1 || value > MaxJobs)
        Usage(Command, "option '--jobs' needs a number from 1 to " + std::to_string(MaxJobs) + ", not " + Quoted(Text));
    return value;
}

std::uint8_t ParseByteOption(std::string_view Command, std::string_view Option, const std::string &Text,
                             bool AllowUnknown)
{
    // Where this is allowed, "Unknown" and "255" give the same byte, and the caller cannot tell
    // them apart.
    if (AllowUnknown && SameTextAZ(Text, "Unknown"))
        return 255;
    const int value = SmallNumber(Text);
    if (value < 0 || value > 255)
        Usage(Command, "option '--" + std::string(Option) + "' needs a number from 0 to 255" +
                           std::string(AllowUnknown ? " or 'Unknown'" : "") + ", not " + Quoted(Text));
    return static_cast<std::uint8_t>(value);
}

const std::vector<TOptionDef> TagWriteOptions = {{"write", true}, {"v1-only", false}};

// Sets the choice on every call, so without either option it goes back to Existing. "--v1-only"
// together with "--write v1" is accepted as saying the same thing twice; with another --write
// value it is a usage error.
void ApplyTagWriteOptions(std::string_view Command, const TParsedArgs &Args)
{
    TTagWrite choice = TTagWrite::Existing;
    if (auto write = Args.Value("write")) {
        if (!ParseTagWrite(*write, choice))
            Usage(Command, "option '--write' needs existing, v1, v2 or both, not " + Quoted(*write));
        if (Args.Has("v1-only") && choice != TTagWrite::V1)
            Usage(Command, "option '--v1-only' is '--write v1', not '--write " + *write + "'");
    } else if (Args.Has("v1-only")) {
        choice = TTagWrite::V1;
    }
    SetTagWrite(choice);
}
