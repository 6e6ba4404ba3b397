// kelvane-cli hands the subcommands that write, sort, export or drive the player to
// kelvane-cli-full: those need TagLib, OpenSSL, ICU, libxlsxwriter, Qt Core and D-Bus,
// which the reading ones (info, format, cache) do not, and each start of the program would
// otherwise load them all.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cli/CliCommands.h"

namespace {

char **g_Argv = nullptr;

// The folder this program was started from, read from the kernel (the name it was called
// by may be a link or a bare name found on the PATH).
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/'));
}

}  // namespace

void SetCommandLine(char **Argv)
{
    g_Argv = Argv;
}

int RunFullProgram()
{
    const std::string folder = ProgramFolder();
    // Installed: below libexec; in the build tree: beside this program.
    const std::string candidates[] = {folder + "/" KELVANE_HELPER_FOLDER "/kelvane-cli-full",
                                      folder + "/kelvane-cli-full"};
    int error = ENOENT;
    std::fflush(stdout);
    for (const std::string &program : candidates) {
        ::execv(program.c_str(), g_Argv);
        if (errno != ENOENT)
            error = errno;
    }
    ReportError(std::string("cannot start kelvane-cli-full (installed with kelvane-cli in ") + folder +
                "/" KELVANE_HELPER_FOLDER "): " + std::strerror(error));
    return ExitFailure;
}
