/*
 * Checks file operands, analyses them singly or through a worker queue, and words the messages
 * about those that fail. A name passes FileOperandProblem before analysis, so missing files,
 * directories and devices are turned away without being read. Failures reach standard error
 * through ReportError and come back as false, which lets a batch go on to its next file.
 * InvalidReason works on an entry already analysed, and looks at the file again to explain why it
 * was not valid.
 */
#include "cli/CliFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "cli/CliCommands.h"
#include "cli/CliJson.h"
#include "model/MPEGAudio.h"
#include "model/ParallelAnalysis.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

void ReportError(std::string_view Message)
{
    // The newline is added after PrintableText, so it stays a real line end while one inside
    // Message is made visible.
    const std::string line = "kelvane-cli: " + PrintableText(Message) + "\n";
    std::fflush(stdout);  // keep the order of output and errors on a shared terminal
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void WriteOut(std::string_view Text)
{
    // Written by length, not as a C string, so binary data with zero bytes, such as an extracted
    // picture, comes out whole.
    std::fwrite(Text.data(), 1, Text.size(), stdout);
}

namespace {

void ReportFile(std::string_view Command, const std::string &Name, std::string_view Problem)
{
    ReportError(std::string(Command) + ": " + Name + ": " + std::string(Problem));
}

}  // namespace

std::string FileOperandProblem(const std::string &Name)
{
    // The model expands names as text; check the very name it will open.
    const std::string path = ExpandFileName(Name);
    if (FileExists(path))
        return {};
    struct stat st {};
    // stat follows symbolic links, so a link whose target is gone also counts as a file that does
    // not exist.
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "file does not exist" : std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "is a directory";
    // A pipe or a device: reading one could block or never end.
    return "is not a regular file";
}

bool CheckFileOperand(std::string_view Command, const std::string &Name)
{
    // Handled apart because ReportFile would leave a blank between two colons where the name
    // belongs.
    if (Name.empty()) {
        ReportError(std::string(Command) + ": an empty file name names no file");
        return false;
    }
    const std::string problem = FileOperandProblem(Name);
    if (problem.empty())
        return true;
    ReportFile(Command, Name, problem);
    return false;
}

bool AnalyseOperands(std::string_view Command, const std::vector<std::string> &Names, std::size_t First,
                     const TOperandEach &Each, const std::function<std::string(const TMPEGAudio &)> &Prepare,
                     bool TextOnly)
{
    bool ok = true;
    auto join = [&](TAnalysisQueue::TResult &r) {
        // Problem already holds the file name, so it goes straight to ReportError; ReportFile
        // would print the name twice.
        if (!r.Problem.empty()) {
            ReportError(std::string(Command) + ": " + r.Problem);
            ok = false;
            return;
        }
        if (r.Error) {
            try {
                std::rethrow_exception(r.Error);
            } catch (const Exception &e) {
                ReportFile(Command, r.Name, e.what());
                ok = false;
                return;
            }
        }
        Each(r.Name, r.Audio, r.Text);
    };
    TAnalysisQueue::TPrepare prepare;
    if (Prepare)
        prepare = [&Prepare, TextOnly](TAnalysisQueue::TResult &r) {
            // The text must be made before the entry is let go. An invalid entry is kept because
            // Each may need it for ReportInvalid.
            r.Text = Prepare(*r.Audio);
            if (TextOnly && r.Audio->IsValid())
                r.Audio.reset();
        };
    // The check's text is the whole message after the subcommand, as CheckFileOperand words it.
    auto check = [](const std::string &Name) -> std::string {
        if (Name.empty())
            return "an empty file name names no file";
        const std::string problem = FileOperandProblem(Name);
        return problem.empty() ? problem : Name + ": " + problem;
    };
    TAnalysisQueue queue(join, WorkerCount(), check, prepare);
    for (std::size_t n = First; n < Names.size(); ++n)
        queue.Add(Names[n]);
    // The lambdas refer to locals and parameters of this function, and join sets ok, so the queue
    // has to finish before ok is returned.
    queue.Finish();
    return ok;
}

bool AnalyseOperand(std::string_view Command, const std::string &Name, TMPEGAudio &Audio)
{
    if (!CheckFileOperand(Command, Name))
        return false;
    try {
        Audio.SetFileName(Name);
    } catch (const Exception &e) {
        ReportFile(Command, Name, e.what());
        return false;
    }
    return true;
}

std::string InvalidReason(const TMPEGAudio &Audio)
{
    const std::string &path = Audio.GetFileName();
    struct stat st {};
    // Sees the file as it is now, which may differ from what the analysis met, for example when it
    // was deleted since.
    if (stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (st.st_size == 0)
        return "the file is empty";
    // A file of 5 bytes is reported as too short; one of 6 goes on to the checks below.
    if (st.st_size <= 5)
        return "the file is too short: " + std::to_string(st.st_size) + " bytes";
    if (Audio.Info.FileDate == 0) {
        // The analysis stops before recording the date only when the open failed.
        TFile file;
        // Opening again recovers the system's reason; if it succeeds this time, only the general
        // wording is left.
        if (const int err = file.Open(path))
            return SysErrorMessage(err);
        return "the file cannot be read";
    }
    return "no valid pair of MPEG audio frame headers found";
}

void ReportInvalid(std::string_view Command, const std::string &Name, const TMPEGAudio &Audio,
                   std::string_view Consequence)
{
    ReportFile(Command, Name, "not a valid MPEG audio file (" + InvalidReason(Audio) + ")" + std::string(Consequence));
}
