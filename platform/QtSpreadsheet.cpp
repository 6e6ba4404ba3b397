#include "platform/QtSpreadsheet.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>

#include "platform/FileSystem.h"
#include "platform/Translatable.h"

extern char **environ;

namespace {

struct TCandidate {
    std::string Program;
    std::vector<std::string> Arguments;
};

// "-n" opens the file as a template: the user gets a new, untitled workbook, which Save
// does not write back into the temporary folder.
std::vector<TCandidate> Candidates(const std::vector<std::string> &Programs, const std::string &File)
{
    std::vector<TCandidate> out;
    for (const std::string &p : Programs) {
        if (p == "libreoffice")
            out.push_back({p, {"--calc", "-n", File}});
        else if (p == "localc")
            out.push_back({p, {"-n", File}});
        else
            out.push_back({p, {File}});
    }
    return out;
}

// The outcome of a start: under way, or why not.
struct TStart {
    // -1 without a Failure means the program has already ended well and been collected, so no
    // process is left to follow.
    pid_t Pid = -1;
    std::string Failure;  // empty: under way
};

TStart Start(const std::string &Program, const std::vector<std::string> &Arguments, std::chrono::milliseconds Grace)
{
    std::vector<std::string> args{Program};
    args.insert(args.end(), Arguments.begin(), Arguments.end());
    std::vector<char *> argv;
    // The pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Descriptor 0 is standard input: the program finds it empty instead of sharing this program's
    // terminal.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: it outlives this program and its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, Program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (err != 0)
        return {-1, Program + ": " + SysErrorMessage(err)};

    // A program that ends at once with an error (a build without a window, no program for
    // the file type) has not shown the file; one that ends well has handed it over.
    const auto until = std::chrono::steady_clock::now() + Grace;
    // Polls every 20 ms without blocking on the child; with a Grace of 3000 ms, a program that
    // keeps running holds the caller for about 3 seconds.
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return {-1, {}};
            if (WIFEXITED(status))
                return {-1, Program + ": exit code " + std::to_string(WEXITSTATUS(status))};
            return {-1, Program + ": signal " + std::to_string(WTERMSIG(status))};
        }
        // A child that cannot be waited for gives no sign of failure, so it counts as under way.
        if (done < 0 && errno != EINTR)
            return {pid, {}};
        if (std::chrono::steady_clock::now() >= until)
            return {pid, {}};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The first line of a small file of /proc, with its line break; false when it cannot be read.
bool ReadSmallText(const std::string &Path, std::string &Text)
{
    std::ifstream in(Path);
    if (!std::getline(in, Text))
        return false;
    Text += '\n';
    return true;
}

}  // namespace

bool LibreOfficeRunning(const std::string &Proc)
{
    // LibreOffice's program is soffice.bin, whatever started it; /proc shows the comm of
    // every process, ours among them by their owner.
    DIR *proc = opendir(Proc.c_str());
    if (!proc)
        return true;  // cannot tell: the lock counts
    bool running = false;
    while (const dirent *e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        const std::string dir = Proc + "/" + e->d_name;
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || st.st_uid != getuid())
            continue;
        std::string comm;
        if (ReadSmallText(dir + "/comm", comm) && (comm == "soffice.bin\n" || comm == "soffice\n")) {
            running = true;
            break;
        }
    }
    closedir(proc);
    return running;
}

bool FileInUse(const std::string &File)
{
    namespace fs = std::filesystem;
    const fs::path path(File);
    std::error_code ec;
    // The lock of a LibreOffice that has ended (one that failed, or was killed) holds
    // nothing: it counts while LibreOffice runs.
    if (fs::exists(path.parent_path() / (".~lock." + path.filename().string() + "#"), ec) && LibreOfficeRunning())
        return true;
    struct stat target;
    if (stat(File.c_str(), &target) != 0)
        return false;
    DIR *proc = opendir("/proc");
    if (!proc)
        return false;
    bool used = false;
    while (!used) {
        const dirent *e = readdir(proc);
        if (!e)
            break;
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        const std::string fds = std::string("/proc/") + e->d_name + "/fd";
        DIR *d = opendir(fds.c_str());  // only this user's processes let us in
        if (!d)
            continue;
        while (const dirent *f = readdir(d)) {
            struct stat st;
            if (f->d_name[0] != '.' && stat((fds + "/" + f->d_name).c_str(), &st) == 0 && st.st_dev == target.st_dev &&
                st.st_ino == target.st_ino) {
                used = true;
                break;
            }
        }
        closedir(d);
    }
    closedir(proc);
    return used;
}

void RemoveLeftWorkbookFolders(const std::string &Prefix, std::chrono::seconds Age)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
        return;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry &folder : fs::directory_iterator(base, ec)) {
        const std::string name = folder.path().filename().string();
        struct stat st;
        // Only this user's private folders of that name, and none a window may be
        // filling at this moment.
        if (name.compare(0, Prefix.size(), Prefix) != 0 || lstat(folder.path().c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
            continue;
        std::error_code timeError;
        if (now - fs::last_write_time(folder.path(), timeError) < Age || timeError)
            continue;
        bool inUse = false;
        for (const fs::directory_entry &file : fs::directory_iterator(folder.path(), ec))
            if (file.path().extension() == ".xlsx" && FileInUse(file.path().string()))
                inUse = true;
        if (!inUse)
            fs::remove_all(folder.path(), ec);
    }
}

TQtSpreadsheet::TQtSpreadsheet(std::vector<std::string> Programs) : m_Programs(std::move(Programs))
{
    if (m_Programs.empty())
        m_Programs = {"libreoffice", "localc", "xdg-open"};
}

TQtSpreadsheet::~TQtSpreadsheet()
{
    // Ended children must be collected first: kill with signal 0 still succeeds on a zombie, which
    // would pass for a program that is starting.
    Reap();
    const auto now = std::chrono::steady_clock::now();
    for (const TShown &s : m_Shown) {
        // A program just started may not have read the file yet.
        const bool starting = s.Pid > 0 && now - s.At < std::chrono::seconds(20) && kill(s.Pid, 0) == 0;
        if (starting || FileInUse(s.FileName))
            continue;
        std::error_code ec;
        // The whole parent folder goes, so each FileName must lie in a folder of its own. The
        // error code keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(std::filesystem::path(s.FileName).parent_path(), ec);
    }
}

void TQtSpreadsheet::Reap()
{
    // A collected id is forgotten at once, as the system may give the number to another process.
    for (TShown &s : m_Shown)
        if (s.Pid > 0 && waitpid(s.Pid, nullptr, WNOHANG) == s.Pid)
            s.Pid = -1;
}

void TQtSpreadsheet::Open(const std::string &FileName)
{
    Reap();
    m_Shown.push_back({FileName, -1, std::chrono::steady_clock::now()});
    std::string failures;
    for (const TCandidate &c : Candidates(m_Programs, FileName)) {
        const QString found = QStandardPaths::findExecutable(QString::fromStdString(c.Program));
        if (found.isEmpty())
            continue;
        const TStart s = Start(QFile::encodeName(found).toStdString(), c.Arguments, Grace);
        if (s.Failure.empty()) {
            m_Shown.back().Pid = s.Pid;
            return;
        }
        failures += (failures.empty() ? "" : "; ") + s.Failure;
    }
    if (failures.empty())
        throw ESpreadsheetNotShown(
            FileName, TErrorText(QT_TRANSLATE_NOOP("Exception", "No spreadsheet program (LibreOffice Calc or xdg-open) "
                                                                "is installed to show %1."),
                                 {FileName}));
    throw ESpreadsheetNotShown(
        FileName, TErrorText(QT_TRANSLATE_NOOP("Exception", "The spreadsheet program did not show %1 (%2)."),
                             {FileName, failures}));
}
