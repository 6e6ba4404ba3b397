#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMPEGAudio;

// The file checks the subcommands share. Messages name the subcommand and the file as
// the user gave it.

// Why Name is no existing regular file ("file does not exist", "is a directory", "is
// not a regular file", or the system's reason); empty when it is one.
std::string FileOperandProblem(const std::string &Name);

// True when Name is an existing regular file; otherwise reports why not
// (FileOperandProblem) and returns false.
bool CheckFileOperand(std::string_view Command, const std::string &Name);

// Checks and analyses Names[First..] on the worker threads. On this thread, in operand
// order: reports each name that fails the check or whose analysis raised an error, and
// calls Each for every other, which may take the entry. Prepare, when given, makes a text
// of each analysed entry on the worker; Each finds it in Text. With TextOnly, Each gets the
// entry only when it is not valid (null for a valid one): the others are let go on the
// worker that made them, whose heap then serves the next file. False after a report.
using TOperandEach =
    std::function<void(const std::string &Name, std::unique_ptr<TMPEGAudio> &Audio, const std::string &Text)>;
bool AnalyseOperands(std::string_view Command, const std::vector<std::string> &Names, std::size_t First,
                     const TOperandEach &Each, const std::function<std::string(const TMPEGAudio &)> &Prepare = {},
                     bool TextOnly = false);

// Analyses Name into Audio (SetFileName) after CheckFileOperand; false after a report
// when Name is no regular file or the analysis raised an error.
bool AnalyseOperand(std::string_view Command, const std::string &Name, TMPEGAudio &Audio);

// Why an analysed file is not valid MPEG audio, in words ("the file is empty", ...).
std::string InvalidReason(const TMPEGAudio &Audio);

// Reports "<Command>: <Name>: not a valid MPEG audio file (<reason>)<Consequence>".
void ReportInvalid(std::string_view Command, const std::string &Name, const TMPEGAudio &Audio,
                   std::string_view Consequence = {});
