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

// The subcommands. Each gets the arguments after its name, raises EUsageError for a
// wrong command line, reports the failure of a single file itself and returns the exit
// status.
int InfoCommand(const TArgs &Args);
int FormatCommand(const TArgs &Args);
int SortCommand(const TArgs &Args);
int PlaylistCommand(const TArgs &Args);
int TagCommand(const TArgs &Args);
int UntagCommand(const TArgs &Args);
int MultiTagCommand(const TArgs &Args);
int SyncV1Command(const TArgs &Args);
int ExportHtmlCommand(const TArgs &Args);
int TapeCommand(const TArgs &Args);
int RenameCommand(const TArgs &Args);
int TagsFromNamesCommand(const TArgs &Args);
int NumberCommand(const TArgs &Args);
int UndoCommand(const TArgs &Args);
// cli/CliFrames.cpp: every ID3v2 frame. TagCommand hands a command line with --set or
// --remove (HasFrameEdits) to TagFramesCommand.
int PictureCommand(const TArgs &Args);
bool HasFrameEdits(const TArgs &Args);
int TagFramesCommand(const TArgs &Args);
// The frames of FileName's ID3v2 tag: a JSON array ("null" without a tag), or "Frame ID:
// text" lines.
std::string FramesRecord(const std::string &FileName, bool Json);
// cli/CliPlayer.cpp: the player link; the only subcommand that uses the session bus.
int PlayerCommand(const TArgs &Args);

// The record of one analysed file: one JSON object, and "Name: value" lines.
std::string InfoJson(const TMPEGAudio &Audio);
std::string InfoText(const TMPEGAudio &Audio);
