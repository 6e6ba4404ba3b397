#pragma once

#include <string>
#include <string_view>

#include "cli/CliArgs.h"

class TMPEGAudio;

// Exit statuses of kelvane-cli.
constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;  // an operation failed (a file missing, a write refused)
constexpr int ExitUsage = 2;    // the command line was wrong

// Writes "kelvane-cli: " and Message (control characters made visible, so it stays one
// line) to standard error.
void ReportError(std::string_view Message);
// Writes Text to standard output.
void WriteOut(std::string_view Text);

// The subcommands (cli/CliTable.cpp names them, with their options). Each gets its
// arguments sorted by ParseArgs, raises EUsageError for a wrong command line, reports the
// failure of a single file itself and returns the exit status.
int InfoCommand(const TParsedArgs &Args);
int FormatCommand(const TParsedArgs &Args);
int SortCommand(const TParsedArgs &Args);
int PlaylistShowCommand(const TParsedArgs &Args);
int PlaylistSaveCommand(const TParsedArgs &Args);
int PlaylistConvertCommand(const TParsedArgs &Args);
int TagCommand(const TParsedArgs &Args);
int UntagCommand(const TParsedArgs &Args);
int MultiTagCommand(const TParsedArgs &Args);
int SyncV1Command(const TParsedArgs &Args);
int ExportHtmlCommand(const TParsedArgs &Args);
int TapeCommand(const TParsedArgs &Args);
int RenameCommand(const TParsedArgs &Args);
int TagsFromNamesCommand(const TParsedArgs &Args);
int NumberCommand(const TParsedArgs &Args);
int UndoCommand(const TParsedArgs &Args);
// cli/CliFrames.cpp: every ID3v2 frame. TagCommand hands a command line with --set or
// --remove (HasFrameEdits) to TagFramesCommand.
int PictureCommand(const TParsedArgs &Args);
bool HasFrameEdits(const TParsedArgs &Args);
int TagFramesCommand(const TParsedArgs &Args);
// The frames of FileName's ID3v2 tag: a JSON array ("null" without a tag), or "Frame ID:
// text" lines.
std::string FramesRecord(const std::string &FileName, bool Json);
// cli/CliPlayer.cpp: the player link; the only subcommand that uses the session bus.
// Action is launch, play, pause, stop or status.
int PlayerCommand(std::string_view Action, const TParsedArgs &Args);

// kelvane-cli runs the subcommands that only read files itself and hands every other to
// kelvane-cli-full, the same command line in a program that links all the libraries
// (cli/CliFront.cpp, cli/CliFull.cpp): whether Subcommand ("playlist show") runs in this
// program.
bool RunsHere(std::string_view Subcommand);
// The command line of the program (main's argv), for RunFullProgram.
void SetCommandLine(char **Argv);
// Runs the command line again in kelvane-cli-full, in place of this process; returns only
// when that cannot be started, with the failure reported.
int RunFullProgram();

// The record of one analysed file: one JSON object, and "Name: value" lines.
std::string InfoJson(const TMPEGAudio &Audio);
std::string InfoText(const TMPEGAudio &Audio);
