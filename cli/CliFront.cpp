// kelvane-cli itself: the subcommands that only read files run here, on the model and
// SQLite alone; every other runs in kelvane-cli-full (cli/CliHandOver.cpp), which the
// stand-ins below hand the command line to.
#include <string_view>

#include "cli/CliCommands.h"

// The whole name must match, both words of a two-word one: "cache stats" is found, "cache" alone
// is not. The names are spelled as in the table of cli/CliTable.cpp and have to change with it.
bool RunsHere(std::string_view Subcommand)
{
    for (std::string_view here : {"info", "format", "cache stats", "cache clear", "cache vacuum", "help"})
        if (Subcommand == here)
            return true;
    return false;
}

namespace {

// The parsed arguments go unused, since RunFullProgram passes on the command line kept by
// SetCommandLine, which must have been called before. It returns only when the other program could
// not be started, and then with ExitFailure.
int Elsewhere(const TParsedArgs &)
{
    return RunFullProgram();
}

}  // namespace

// Defined, like those below, so that the subcommand table finds a handler of this name without the
// libraries the real command needs.
int SortCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int PlaylistShowCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int PlaylistSaveCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int PlaylistConvertCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int TagCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int UntagCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int MultiTagCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int SyncV1Command(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int ExportHtmlCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int TapeCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int RenameCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int TagsFromNamesCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int NumberCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int UndoCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

int PictureCommand(const TParsedArgs &Args)
{
    return Elsewhere(Args);
}

// The action is not passed on either, as the kept command line already holds it.
int PlayerCommand(std::string_view, const TParsedArgs &Args)
{
    return Elsewhere(Args);
}
