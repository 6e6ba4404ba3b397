// kelvane-cli: the audio model on the command line, for scripting, inspection and
// benchmarks.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "platform/Errors.h"
#include "platform/Locale.h"

namespace {

constexpr const char HelpText[] = R"(Usage: kelvane-cli SUBCOMMAND [OPTION...] ARGUMENT...

Analyses MP3 files (the first valid pair of MPEG audio frame headers, the playing
time, the 128-byte ID3v1 tag), expands text templates, sorts, reads and writes
playlists, writes ID3v1 tags and drives the outside player.

Subcommands:
  info [--json] FILE...
      Analyses each FILE and prints its record: one block of "Name: value" lines
      per file, a blank line between blocks. Texts show control characters as
      \xHH; Genre, Duration, Version, Layer, Mode and FileDateTime are followed by
      their meaning in parentheses.
      --json  one JSON object per line instead, with the keys Header, Title,
              Artist, Album, Year, Comment, Genre, Track, Duration, FileLength,
              Version, Layer, SampleRate, BitRate, Mode, Copyright, Original,
              ErrorProt, Padding, FrameLength, FileName, FileDate, VolumeLabel,
              Selected, FirstValidHeader, FileDateTime, IsValid in this order.
              Texts are UTF-8 JSON strings: NUL and the other control characters
              are written as \u00XX, and a byte that is not part of valid UTF-8
              (possible in file names) becomes U+FFFD, so such a name cannot be
              recovered exactly from the JSON. Numbers are JSON numbers
              (FileDateTime: days since 30 December 1899, local time, with all
              the digits needed to read it back exactly); IsValid is true or false.

  format [--json] TEMPLATE FILE...
      Expands TEMPLATE for each FILE, one result per line; items such as
      %Artist%, %T,R,10% or %DF% stand for the file's fields.
      --json  each result as a JSON string.

  sort [--descending] TEMPLATE FILE...
      Sorts the files by the expansion of TEMPLATE (compared byte by byte; the
      sort is not stable) and prints their full paths in the new order. A
      TEMPLATE without "%" leaves the order as given.
      --descending  the largest key first.

  playlist show PLAYLIST
      Reads PLAYLIST (one path per line, full or relative to the playlist's
      folder) and prints the full path of every entry, one per line.

  playlist save PLAYLIST FILE...
      Writes the files to PLAYLIST, one per line, relative to the playlist's
      folder where they lie below it; a name holding a line break is written
      as its file:// URL. Files that are not valid MPEG audio are left out.
      PLAYLIST is replaced only once it was written completely.

  tag FILE [--title T] [--artist A] [--album B] [--year Y] [--comment C]
           [--genre N] [--track N]
      Writes an ID3v1.1 tag into FILE, which must be valid MPEG audio: the
      fields given take the new values, the others keep what the file holds
      (a file without a tag keeps its name as title and "[notag]" elsewhere).
      Texts are cut to 30 characters (the year to 4) and stored in
      Windows-1252, "?" for a character it cannot hold. At least one field
      must be given.
      --genre N  genre number 0..255 (255 or "Unknown": no genre)
      --track N  track number 0..255 (0: none)

  untag FILE
      Removes the ID3v1 tag from the end of FILE, which must be valid MPEG audio.

  multitag [--all-fields] [--title T] [--artist A] [--album B] [--year Y]
           [--comment C] [--genre N] FILE...
      Writes one set of fields into the ID3v1 tag of each FILE in turn (fields
      padded with blanks; a track number already in the file stays, and the
      comment then holds 28 characters); FILE is not analysed. By default ("Not empties") a field not given keeps the file's
      value, and so does the genre when --genre is not given or is 255. Stops at
      the first file that fails; the files before it keep their new tags, the
      files after it are not touched.
      --all-fields  ("All fields") every field is written: a field not given
                    becomes blank, the genre 255.
      --genre N     genre number 0..255 (255 or "Unknown": no genre)

  export-html [--title T] [--source S] OUT.html FILE...
      Writes the files as one HTML page, grouped by artist and album and ordered
      by artist, album, track number and title: an index of the artists, a
      table per album (each title linked to its file by a file:// URL), sums
      for every album and artist of more than one title, and totals. It is in
      Windows-1252 (declared as iso-8859-1); a character outside it becomes a
      numeric character reference, and a control character, U+0080 to U+009F
      or a byte that is not UTF-8 becomes U+FFFD. OUT.html is replaced without
      asking, and only once the page was written completely. A missing FILE is
      reported and left out; a file that is not valid MPEG audio is reported
      and listed with what could be read.
      --title T   the page title (default: the name of OUT.html without its
                  extension); an empty one or "Noname" gives "Noname" and no
                  heading.
      --source S  a line "Source: S" under the heading.

  tape OUT.xlsx FILE...
      Writes a tape planner for up to 24 files into OUT.xlsx: a song table of
      their titles, artists and times, in the order given, and the panels of
      the two sides, "Lato A" and "Lato B", of 15 positions each. Typing a
      position (1 to 15) next to a song in column A (side A) or B (side B)
      places it in that side's panel, which sums the side's time. OUT.xlsx is
      replaced without asking, and only once it was written completely. A
      missing FILE is reported and left out; a file that is not valid MPEG
      audio is reported and listed with what could be read. More than 24
      files are a wrong command line.

  rename [--dry-run] [--windows-safe] [--replace C] TEMPLATE FILE...
      Renames each FILE to the expansion of TEMPLATE (the items of format) in
      its folder, keeping its extension; a "/" of TEMPLATE makes folders below
      the file's folder. A "/" or NUL that a field brings is written as C ("_"
      by default). Names that two files would share, names of existing files,
      name parts of more than 255 bytes or empty ones, and folders on another
      file system are reported, and then nothing is renamed. Files are renamed
      (never copied, never over another file) after the journal noted every
      change; playlists that name the files are not changed.
      --dry-run       prints "OLD -> NEW" for every file that would move.
      --windows-safe  also replaces the characters Windows refuses: <>:"\|?*
                      and the control characters.
      --replace C     the text that takes the place of such a character.

  tags-from-names [--dry-run] PATTERN FILE...
      Reads fields from each FILE's name (without folder and extension) by
      PATTERN, such as "%A% - %T%" or "%N%. %T%" (%T% title, %A% artist, %ALB%
      album, %Y% year, %CMNT% comment, %N% or %TR% track, %*% any text), and
      writes them into its ID3v1 tag; the other fields stay. A name that does
      not match is reported and its file left as it is.
      --dry-run  prints the tag each file would get.

  number [--dry-run] [--start N] [--per-folder] FILE...
      Sets the track numbers of the files to N, N+1, ... (N is 1 by default)
      in the order given; with --per-folder the count starts again at N in
      each folder. A number past 255 is refused before anything is written.
      --dry-run  prints the tag each file would get.

  undo [--list]
      Reverts the last rename, tags-from-names, number or tag write (of
      kelvane-cli or the window) as a whole, from the journal in $XDG_STATE_HOME/kelvane
      (~/.local/state/kelvane), which keeps the last 20 operations. A file that
      changed since (its size or time) is named, and then nothing is undone.
      --list  lists the operations of the journal, the last one last.
  player launch|play FILE|pause|stop|status [--player NAME]
      Drives the outside player on the session bus as the window does. launch
      starts the player's program (from the PATH) and waits until it answers;
      play FILE empties the player's playlist, hands it FILE and starts it;
      pause and stop do what they say; status prints Playing, Paused or
      Stopped, or "no player" with exit status 1. Without a player on the bus
      (or one that does not answer within 250 ms) every action fails; so does
      play when the player answers the hand-over with an error, which is shown.
      --player NAME  audacious (the default: through its own interface), mpv,
                     vlc, strawberry, or mpris (the first MPRIS 2 player on the
                     bus)

  --help, -h
      Shows this text.

  --jobs N
      With every subcommand: analyses the files on N threads (1 to 256) ahead
      of the output, which keeps the files' order and every message; 1 analyses
      them one after the other. Without it: as many threads as the machine has
      cores, at most 16.

Options may stand before or after the operands, as "--name value" or
"--name=value"; "--" ends the options, so that a following FILE may begin with
"-". When an option is repeated, its last value counts.

Exit status: 0 success; 1 when an operation failed or a FILE is missing, not a
regular file or not valid MPEG audio (info and format still print the record
of an invalid file, sort still lists it); 2 for a wrong command line. Every
failure is reported as one line on standard error.
)";

int RunCommand(const TArgs &Args)
{
    if (Args.empty())
        throw EUsageError("no subcommand given");
    const std::string &command = Args.front();
    const TArgs rest(Args.begin() + 1, Args.end());
    if (command == "--help" || command == "-h" || command == "help")
        throw EHelpRequested();
    if (command == "info")
        return InfoCommand(rest);
    if (command == "format")
        return FormatCommand(rest);
    if (command == "sort")
        return SortCommand(rest);
    if (command == "playlist")
        return PlaylistCommand(rest);
    if (command == "tag")
        return TagCommand(rest);
    if (command == "untag")
        return UntagCommand(rest);
    if (command == "multitag")
        return MultiTagCommand(rest);
    if (command == "export-html")
        return ExportHtmlCommand(rest);
    if (command == "tape")
        return TapeCommand(rest);
    if (command == "rename")
        return RenameCommand(rest);
    if (command == "tags-from-names")
        return TagsFromNamesCommand(rest);
    if (command == "number")
        return NumberCommand(rest);
    if (command == "undo")
        return UndoCommand(rest);
    if (command == "player")
        return PlayerCommand(rest);
    if (!command.empty() && command[0] == '-')
        throw EUsageError("unknown option '" + command + "'");
    throw EUsageError("unknown subcommand '" + command + "'");
}

// Output that could not be written is a failure too (a full disk, a closed pipe).
int FinishOutput(int Status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        ReportError(std::string("cannot write to standard output: ") + std::strerror(error));
        return Status == ExitOk ? ExitFailure : Status;
    }
    return Status;
}

}  // namespace

int main(int argc, char **argv)
{
    int status = ExitFailure;
    // Past the file-size limit a write then fails with EFBIG, which the tag writers
    // report and undo, instead of the signal ending the program with half a tag.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        LoadFormatSettings();
        status = RunCommand(TArgs(argv + 1, argv + argc));
    } catch (const EHelpRequested &) {
        std::fputs(HelpText, stdout);
        status = ExitOk;
    } catch (const EUsageError &e) {
        ReportError(std::string(e.what()) + " (see kelvane-cli --help)");
        status = ExitUsage;
    } catch (const Exception &e) {
        ReportError(e.what());
    } catch (const std::exception &e) {
        ReportError(e.what());
    } catch (...) {
        ReportError("unexpected error");
    }
    return FinishOutput(status);
}
