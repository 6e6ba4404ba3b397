// kelvane-cli: the audio model on the command line, for scripting, inspection and
// benchmarks.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/CliArgs.h"
#include "cli/CliCache.h"
#include "cli/CliCommands.h"
#include "platform/Errors.h"
#include "platform/Locale.h"

namespace {

constexpr const char HelpText[] = R"(Usage: kelvane-cli SUBCOMMAND [OPTION...] ARGUMENT...

Analyses MP3 files (the first valid pair of MPEG audio frame headers, the playing
time, the 128-byte ID3v1 tag and the ID3v2 tag in front), expands text templates,
sorts, reads and writes playlists, writes tags and drives the outside player.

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
              Unless --tags v1, two more keys follow: Tags ("V1", "V2", "V1 V2"
              or "") and ID3v2, an object with the keys Version, Title, Artist,
              Album, Year, Comment, Genre, Track of the file's ID3v2 tag, or
              null when it has none; the text form has "Tags:" and
              "ID3v2 Title:" ... lines.

  format [--json] TEMPLATE FILE...
      Expands TEMPLATE for each FILE, one result per line; items such as
      %Artist%, %T,R,10% or %DF% stand for the file's fields.
      --json  each result as a JSON string.

  sort [--descending] TEMPLATE FILE...
      Sorts the files by the expansion of TEMPLATE (compared byte by byte; the
      sort is not stable) and prints their full paths in the new order. A
      TEMPLATE without "%" leaves the order as given.
      --descending  the largest key first.

  playlist show [--null | --json] PLAYLIST
      Reads PLAYLIST, whatever wrote it (extended M3U, a plain list, PLS or
      XSPF, told by what it holds; Windows lists with "\" and Windows-1252
      lines; file:// URLs), and prints the full path of every entry, one per
      line. Missing files and entries that name no file (a stream's URL) are
      entries too.
      --null  each name followed by a NUL byte instead of a line break, so
              that any name reads back.
      --json  one JSON object per entry: name, kind (file, invalid, missing,
              url, nofile), artist, title, seconds.

  playlist save [--plain] [--paths MODE] PLAYLIST FILE...
      Writes the files to PLAYLIST in the kind its extension names: ".pls"
      PLS version 2, ".xspf" XSPF, any other extended M3U ("#EXTM3U", an
      "#EXTINF" line before each entry; UTF-8). Paths are relative to the
      playlist's folder ("../" too) with "/"; a name holding a line break is
      written as its file:// URL. Files that are not valid MPEG audio are left
      out. PLAYLIST is replaced only once it was written completely.
      --plain       ".m3u" as one path per line, without "#EXTM3U".
      --paths MODE  relative (the default), absolute, or below (relative only
                    for files in the playlist's folder or below it).

  playlist convert [--plain] [--paths MODE] IN OUT
      Reads the playlist IN and writes every entry, missing ones too, to OUT
      in the kind OUT's extension names; the options are those of save.

  tag FILE [--title T] [--artist A] [--album B] [--year Y] [--comment C]
           [--genre N] [--track N] [--v1-only]
      Writes an ID3v1.1 tag into FILE, which must be valid MPEG audio: the
      fields given take the new values, the others keep what the file holds
      (a file without a tag keeps its name as title and "[notag]" elsewhere).
      Texts are cut to 30 characters (the year to 4) and stored in
      Windows-1252, "?" for a character it cannot hold. At least one field
      must be given. A file with an ID3v2 tag gets the fields given written
      there too, whole, in the tag's version, every other frame kept; the
      file is then replaced by a finished copy.
      --v1-only  leave the ID3v2 tag as it is
      --genre N  genre number 0..255 (255 or "Unknown": no genre)
      --track N  track number 0..255 (0: none)

  untag FILE
      Removes the ID3v1 tag from the end of FILE, which must be valid MPEG audio.

  multitag [--all-fields] [--v1-only] [--title T] [--artist A] [--album B] [--year Y]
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
      --v1-only     leave the files' ID3v2 tags as they are (by default the
                    fields written go into an ID3v2 tag too, as with tag)

  sync-v1 FILE...
      Fills the ID3v1 tag of each FILE from its ID3v2 tag (texts cut to the
      ID3v1 fields); the ID3v2 tag stays as it is. A file without ID3v2 texts
      is reported and left as it was.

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

  cache stats|clear|vacuum
      The analysis cache in $XDG_CACHE_HOME/kelvane/analysis.db
      (~/.cache/kelvane/analysis.db), which every subcommand reads files
      through: a file whose device, inode, size and change times are as the
      cache saw them is taken from it without being opened. stats prints its
      path, entries, size in bytes, the oldest day an entry was last seen and
      the days an unseen entry is kept (30 unless the window's setting says
      otherwise); clear removes every entry; vacuum removes the entries unseen
      for longer and gives the file's free pages back. Each prints the stats
      after its work.

  --help, -h
      Shows this text.

  --tags v1|v2-fallback|v2-first
      With every subcommand: whose texts a file's record shows (Title, Artist,
      ... and so the templates, sorts, pages and planners): v1 the ID3v1 tag
      alone, exactly as before; v2-fallback (the default) the ID3v2 tag where
      the file has no ID3v1 tag; v2-first the ID3v2 tag wherever it has texts.

  --id3v1-encoding NAME
      With every subcommand: the code page of ID3v1 texts, for reading and
      writing, and of playlist lines that are not UTF-8, by the name the
      system's converter (iconv) knows it: WINDOWS-1252 (the default),
      ISO-8859-1, WINDOWS-1250, WINDOWS-1251, ISO-8859-2, KOI8-R and the other
      single-byte code pages.

  --jobs N
      With every subcommand: analyses the files on N threads (1 to 256) ahead
      of the output, which keeps the files' order and every message; 1 analyses
      them one after the other. Without it: eight threads to begin with, one
      more while they wait on the disk more than they work, up to twice the
      machine's cores (at most 32).

  --no-cache
      With every subcommand: reads every file itself, neither taking nor
      storing an entry of the analysis cache.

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
    if (command == "sync-v1")
        return SyncV1Command(rest);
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
    if (command == "cache")
        return CacheCommand(rest);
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
    EndAnalysisCache();
    return FinishOutput(status);
}
