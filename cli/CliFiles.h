#pragma once

#include <string>
#include <string_view>

class TMPEGAudio;

// The file checks the subcommands share. Messages name the subcommand and the file as
// the user gave it.

// True when Name is an existing regular file; otherwise reports why not
// ("file does not exist", "is a directory", ...) and returns false.
bool CheckFileOperand(std::string_view Command, const std::string &Name);

// Analyses Name into Audio (SetFileName) after CheckFileOperand; false after a report
// when Name is no regular file or the analysis raised an error.
bool AnalyseOperand(std::string_view Command, const std::string &Name, TMPEGAudio &Audio);

// Why an analysed file is not valid MPEG audio, in words ("the file is empty", ...).
std::string InvalidReason(const TMPEGAudio &Audio);

// Reports "<Command>: <Name>: not a valid MPEG audio file (<reason>)<Consequence>".
void ReportInvalid(std::string_view Command, const std::string &Name, const TMPEGAudio &Audio,
                   std::string_view Consequence = {});
