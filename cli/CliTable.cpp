// The table of kelvane-cli's subcommands and the usage text made from it. A new option
// goes into its subcommand's entry: the usage line, the option list and the help.
#include "cli/CliTable.h"

#include "cli/CliCache.h"
#include "cli/CliCommands.h"

namespace {

// The ID3v1 field options shared by tag and multitag.
#define KELVANE_TAG_FIELDS                                                                                             \
    {"title", true}, {"artist", true}, {"album", true}, {"year", true}, {"comment", true},                             \
    {                                                                                                                  \
        "genre", true                                                                                                  \
    }

// Has no line break at either end: Part puts one in front and inserts the note before the break
// that starts the "Example:" line. The second and third lines begin with 15 blanks to stand under
// the text after "--player NAME"; Indented then moves the whole note further right.
constexpr const char PlayerNote[] = R"(--player NAME  audacious (the default: through its own interface), mpv,
               vlc, strawberry, or mpris (the first MPRIS 2 player on the
               bus))";

// WholeHelp puts the first subcommand's block straight after this, so it has to end in a line
// break; without it the first usage line would run on from "Subcommands:".
constexpr const char Header[] = R"(Usage: kelvane-cli [OPTION...] SUBCOMMAND [OPTION...] ARGUMENT...

Analyses MP3 files (the first valid pair of MPEG audio frame headers, the playing
time, the 128-byte ID3v1 tag and the ID3v2 tag in front), expands text templates,
sorts, reads and writes playlists, writes tags and drives the outside player.
"kelvane-cli SUBCOMMAND --help" or "kelvane-cli help SUBCOMMAND" shows the part
of one subcommand.

Subcommands:
)";

// Goes out as it stands, not through Indented, so the indentation is typed here: two blanks before
// an option and six before its text, the columns Part uses for the subcommands in the whole text.
// --help and --version are described here but are not in the list of GlobalOptions.
constexpr const char GlobalHelp[] = R"(  --help, -h
      Shows this text; after a subcommand, that subcommand's part alone.

  --version
      Shows the name and version of kelvane-cli.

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
      more while they wait on the disk or on a mount's answers more than they
      work, up to four times the machine's cores (at most 64).

  --no-cache
      With every subcommand: reads every file itself, neither taking nor
      storing an entry of the analysis cache.

  --files-from FILE
      With every subcommand: the names FILE holds, one a line, follow the
      operands of the command line ("-": read them from standard input), so
      that a subcommand takes any number of files.

  --null
      With --files-from: each name of FILE is ended by a NUL byte instead of a
      line break (as "find -print0" writes them), so that any name reads back.

Options may stand before or after the operands, as "--name value" or
"--name=value", and the options of every subcommand before the subcommand too;
"--" ends the options, so that a following FILE may begin with "-". When an
option is repeated, its last value counts. A PLAYLIST, IN, OUT or OUT.html
given as "-" is standard input or output, as each subcommand says.

Exit status: 0 success; 1 when an operation failed or a FILE is missing, not a
regular file or not valid MPEG audio (info and format still print the record
of an invalid file, sort still lists it); 2 for a wrong command line. Every
failure is reported as one line on standard error.
)";

// The --write of the subcommands that write tags.
constexpr const char WhichTags[] = R"(Which tags a write touches (--write): existing (the default) the tags the file
carries, and both (ID3v2.3 and ID3v1) for a file without any, so that a file
with only an ID3v2 tag never gets an ID3v1 tag; v1 the ID3v1 tag alone, written
in place, the ID3v2 tag left as it is, exactly as before (--v1-only is the
same); v2 the ID3v2 tag alone, a new one where the file has none; both the two
tags, each made where it is missing. sync-v1 writes the ID3v1 tag whatever it
says.
)";

// Declared ahead because the table and this handler need each other: the last entry names the
// function, and its body reaches the table again through WholeHelp and SubcommandHelp.
int HelpCommand(const TParsedArgs &Args);

// Each entry holds the name, the synopsis, the options (true where a value follows), the help and
// the handler. The order here is the order of the whole help text. A two-word name has a single
// blank between its words, which IsPlayer and SubcommandHelp rely on. A help text ends in its
// "Example:" line without a line break, as Part looks for that line and Indented adds the last
// break. It must not hold a closing parenthesis followed by a double quote, which would end the
// raw string.
const std::vector<TSubcommand> Table = {
    {"info",
     "[--json] [--frames] FILE...",
     {{"json", false}, {"frames", false}},
     R"(Analyses each FILE and prints its record: one block of "Name: value" lines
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
        Album, Year, Comment, Genre, Track, AlbumArtist (TPE2), Disc
        (TPOS), Composer (TCOM) and Cover (true when a picture is there)
        of the file's ID3v2 tag, or null when it has none; the text form
        has "Tags:" and "ID3v2 Title:" ... lines. A frame's several values
        (a v2.4 list) are joined by "; ".
--frames  every frame of the ID3v2 tag besides: in JSON the key Frames, an
        array of objects with id, name (for people: "Album artist"), size
        (header and body in bytes), description (TXXX, WXXX, COMM, USLT,
        APIC), language (COMM, USLT) and text (a string, or an array for
        a list); a picture has type, typeName, mime, bytes and sha256 in
        place of a text, never its data; POPM email, rating and count;
        PCNT count; a frame of another kind, or compressed or encrypted,
        only "opaque": true. Null when the file has no ID3v2 tag. The
        text form has "Frame ID[:LANGUAGE][:DESCRIPTION]: text" lines.
Example: kelvane-cli info --json song.mp3)",
     InfoCommand},

    {"format",
     "[--json] TEMPLATE FILE...",
     {{"json", false}},
     R"(Expands TEMPLATE for each FILE, one result per line; items such as
%Artist%, %T,R,10% or %DF% stand for the file's fields; of the ID3v2
tag %AA% (%ALBUMARTIST%: the artist where the file names none), %DSC%
(%DISC%), %CMP% (%COMPOSER%) and %GT% (%GENRETEXT%, the genre's text).
--json  each result as a JSON string.
Example: kelvane-cli format '%A% - %T%' *.mp3)",
     FormatCommand},

    {"sort",
     "[--descending] TEMPLATE FILE...",
     {{"descending", false}},
     R"(Sorts the files by the expansion of TEMPLATE (compared byte by byte; the
sort is not stable) and prints their full paths in the new order. A
TEMPLATE without "%" leaves the order as given.
--descending  the largest key first.
Example: kelvane-cli sort --descending '%Year%' *.mp3)",
     SortCommand},

    {"playlist show",
     "[--null | --json] PLAYLIST",
     {{"null", false}, {"json", false}},
     R"(Reads PLAYLIST, whatever wrote it (extended M3U, a plain list, PLS or
XSPF, told by what it holds; Windows lists with "\" and Windows-1252
lines; file:// URLs), and prints the full path of every entry, one per
line. Missing files and entries that name no file (a stream's URL) are
entries too. PLAYLIST "-" reads standard input, its relative entries
taken from the current folder.
--null  each name followed by a NUL byte instead of a line break, so
        that any name reads back.
--json  one JSON object per entry: name, kind (file, invalid, missing,
        url, nofile), artist, title, seconds.
Example: kelvane-cli playlist show --json - < mix.m3u8)",
     PlaylistShowCommand},

    {"playlist save",
     "[--plain] [--paths MODE] PLAYLIST FILE...",
     {{"plain", false}, {"paths", true}},
     R"(Writes the files to PLAYLIST in the kind its extension names: ".pls"
PLS version 2, ".xspf" XSPF, any other extended M3U ("#EXTM3U", an
"#EXTINF" line before each entry; UTF-8). Lines end in LF; the plain
".m3u" list ends them in CR LF. Paths are relative to the playlist's
folder ("../" too) with "/"; a name holding a line break is written as
its file:// URL. Files that are not valid MPEG audio are left out.
PLAYLIST is replaced only once it was written completely. PLAYLIST "-"
writes extended M3U to standard output, relative to the current folder.
--plain       ".m3u" as one path per line, without "#EXTM3U".
--paths MODE  relative (the default), absolute, or below (relative only
              for files in the playlist's folder or below it).
Example: kelvane-cli playlist save --paths absolute all.m3u8 *.mp3)",
     PlaylistSaveCommand},

    {"playlist convert",
     "[--plain] [--paths MODE] IN OUT",
     {{"plain", false}, {"paths", true}},
     R"(Reads the playlist IN and writes every entry, missing ones too, to OUT
in the kind OUT's extension names; the options are those of save. IN "-"
reads standard input, OUT "-" writes extended M3U to standard output.
Example: kelvane-cli playlist convert old.pls new.xspf)",
     PlaylistConvertCommand},

    {"tag",
     "FILE... [--title T] [--artist A] [--album B] [--year Y] [--comment C] [--genre N] [--track N] [--write W] "
     "[--set KEY=TEXT] [--remove KEY]",
     {KELVANE_TAG_FIELDS, {"track", true}, {"write", true}, {"v1-only", false}, {"set", true}, {"remove", true}},
     R"(Writes the fields given into the tags of FILE that --write names (see
"Which tags"); FILE must be valid MPEG audio, and the other fields keep what
the file holds. In the ID3v1.1 tag texts are cut to 30 characters (the
year to 4) and stored in Windows-1252, "?" for a character it cannot
hold; under --write v1 a file without a tag keeps its name as title and
"[notag]" elsewhere, as ever. The ID3v2 tag gets the fields given whole,
in the tag's version (a new tag is ID3v2.3), every other frame kept. At
least one field must be given.
--write W  which tags are written (see "Which tags"); --v1-only is --write v1
--genre N  genre number 0..255 (255 or "Unknown": no genre)
--track N  track number 0..255 (0: none)
--set KEY=TEXT  (repeated; not with the options above) sets a frame of
           the ID3v2 tag of each FILE, one or many: KEY is a frame ID
           (TPE2, TPOS, TCOM, TCON, TBPM, WOAR, ...), TXXX:DESCRIPTION,
           WXXX:DESCRIPTION, COMM[:LANGUAGE[:DESCRIPTION]] or
           USLT[:LANGUAGE[:DESCRIPTION]] (LANGUAGE three letters, "eng"
           when not given). The same text frame set again adds a value to
           its list (a v2.4 list, "/" between the values in v2.3); an
           empty TEXT removes the frame. The tag keeps its version (v2.2
           becomes v2.3); a text Latin-1 cannot hold is written as UTF-16
           in v2.3, UTF-8 in v2.4; every other frame keeps its bytes, and
           the ID3v1 tag stays as it is. A file without an ID3v2 tag gets
           one (v2.3) as --write says: a file with no tag at all an ID3v1
           tag of its texts too, one with only an ID3v1 tag none unless
           --write is v2 or both. The files are checked first: each must
           be valid MPEG audio with an ID3v2 tag or one to get. Journalled
           as one operation, which undo takes back.
--remove KEY  (repeated) removes the frames KEY names; a frame ID alone
           removes every frame of that ID, whatever its description.
Example: kelvane-cli tag song.mp3 --artist 'The Band' --track 3)",
     TagCommand},

    {"picture",
     "[--add IMAGE | --extract OUT | --remove] [--type TYPE] [--description D] FILE...",
     {{"add", true}, {"extract", true}, {"remove", false}, {"type", true}, {"description", true}},
     R"(The pictures (APIC) of the ID3v2 tag. --add IMAGE puts the image into
each FILE as the picture of TYPE (front by default), in place of one of
that type; the image must be a whole JPEG or PNG (told by its first
bytes, checked to its end) of at most 16 MB, otherwise it is refused and
no file changes. --extract OUT writes the front cover (or the picture of
TYPE; the first picture when there is no front cover) of the one FILE to
OUT ("-": standard output). --remove removes the pictures of the TYPE
that follows it, or every picture. Writes go as with tag --set,
journalled as one operation.
--type TYPE         front, back, other, icon, leaflet, media, artist,
                    band, composer, ... or the number 0..20
--description D     the picture's description (--add)
Example: kelvane-cli picture --add cover.jpg *.mp3)",
     PictureCommand},

    {"untag",
     "FILE",
     {},
     R"(Removes the ID3v1 tag from the end of FILE, which must be valid MPEG audio.
Example: kelvane-cli untag song.mp3)",
     UntagCommand},

    {"multitag",
     "[--all-fields] [--title T] [--artist A] [--album B] [--year Y] [--comment C] [--genre N] [--write W] FILE...",
     {KELVANE_TAG_FIELDS, {"all-fields", false}, {"write", true}, {"v1-only", false}},
     R"(Writes one set of fields into the tags --write names of each FILE in
turn (in the ID3v1 tag padded with blanks; a track number already in
the file stays, and the comment then holds 28 characters); FILE is not
analysed. By default ("Not
empties") a field not given keeps the file's value, and so does the genre
when --genre is not given or is 255. Stops at the first file that fails;
the files before it keep their new tags, the files after it are not
touched.
--all-fields  ("All fields") every field is written: a field not given
              becomes blank, the genre 255.
--genre N     genre number 0..255 (255 or "Unknown": no genre)
--write W     which tags are written (see "Which tags"); --v1-only is
              --write v1
Example: kelvane-cli multitag --album 'Live' --year 1999 *.mp3)",
     MultiTagCommand},

    {"sync-v1",
     "[--write W] FILE...",
     {{"write", true}, {"v1-only", false}},
     R"(Fills the ID3v1 tag of each FILE from its ID3v2 tag (texts cut to the
ID3v1 fields); the ID3v2 tag stays as it is. A file without ID3v2 texts
is reported and left as it was. The ID3v1 tag is written whatever
--write says; all the files are one operation of the journal.
Example: kelvane-cli sync-v1 *.mp3)",
     SyncV1Command},

    {"export-html",
     "[--title T] [--source S] [--group BY] OUT.html FILE...",
     {{"title", true}, {"source", true}, {"group", true}},
     R"(Writes the files as one HTML page, grouped by artist and album and ordered
by artist, album, track number and title: an index of the artists, a
table per album (each title linked to its file by a file:// URL), sums
for every album and artist of more than one title, and totals. It is in
Windows-1252 (declared as iso-8859-1); a character outside it becomes a
numeric character reference, and a control character, U+0080 to U+009F
or a byte that is not UTF-8 becomes U+FFFD. OUT.html is replaced without
asking, and only once the page was written completely; "-" writes the
page to standard output. A missing FILE is reported and left out; a file
that is not valid MPEG audio is reported and listed with what could be
read.
--title T   the page title (default: the name of OUT.html without its
            extension); an empty one or "Noname" gives "Noname" and no
            heading.
--source S  a line "Source: S" under the heading.
--group BY  artist (the default) or album-artist: the sections go by
            the album artist (TPE2; the artist where a file has none).
Example: kelvane-cli export-html --title 'My records' list.html *.mp3)",
     ExportHtmlCommand},

    {"tape",
     "OUT.xlsx FILE...",
     {},
     R"(Writes a tape planner for up to 24 files into OUT.xlsx: a song table of
their titles, artists and times, in the order given, and the panels of
the two sides, "Lato A" and "Lato B", of 15 positions each. Typing a
position (1 to 15) next to a song in column A (side A) or B (side B)
places it in that side's panel, which sums the side's time. OUT.xlsx is
replaced without asking, and only once it was written completely. A
missing FILE is reported and left out; a file that is not valid MPEG
audio is reported and listed with what could be read. More than 24
files are a wrong command line.
Example: kelvane-cli tape side.xlsx *.mp3)",
     TapeCommand},

    {"rename",
     "[--dry-run] [--windows-safe] [--replace C] TEMPLATE FILE...",
     {{"dry-run", false}, {"windows-safe", false}, {"replace", true}},
     R"(Renames each FILE to the expansion of TEMPLATE (the items of format) in
its folder, keeping its extension; a "/" of TEMPLATE makes folders below
the file's folder. An item takes its text without padding unless it
gives a width of its own (%T,L,10%), and no part of a name ends in blanks
or dots; an item the templates do not know is a wrong command line. A
"/" or NUL that a field brings is written as C ("_" by default). Names
that two files would share, names of existing files, name parts of more
than 255 bytes or empty ones, and folders on another file system are
reported, and then nothing is renamed. Files are renamed (never copied,
never over another file) after the journal noted every change; playlists
that name the files are not changed.
--dry-run       prints "OLD -> NEW" for every file that would move.
--windows-safe  also replaces the characters Windows refuses: <>:"\|?*
                and the control characters.
--replace C     the text that takes the place of such a character.
Example: kelvane-cli rename --dry-run '%A% - %T%' *.mp3)",
     RenameCommand},

    {"tags-from-names",
     "[--dry-run] [--write W] PATTERN FILE...",
     {{"dry-run", false}, {"write", true}, {"v1-only", false}},
     R"(Reads fields from each FILE's name (without folder and extension) by
PATTERN, such as "%A% - %T%" or "%N%. %T%" (%T% title, %A% artist, %ALB%
album, %Y% year, %CMNT% comment, %N% or %TR% track, %*% any text), and
writes them into its tags (those --write names); the other fields stay.
A name that does not match is reported and its file left as it is; a
field the pattern names that is none of these is a wrong command line.
--dry-run  prints the tag each file would get.
--write W  which tags are written (see "Which tags")
Example: kelvane-cli tags-from-names '%N%. %A% - %T%' *.mp3)",
     TagsFromNamesCommand},

    {"number",
     "[--dry-run] [--start N] [--per-folder] [--total T] [--write W] FILE...",
     {{"dry-run", false}, {"start", true}, {"per-folder", false}, {"total", true}, {"write", true}, {"v1-only", false}},
     R"(Sets the track numbers of the files to N, N+1, ... (N is 1 by default)
in the order given; with --per-folder the count starts again at N in
each folder. A number past 255 is refused before anything is written.
The ID3v2 tag's TRCK becomes "N", or "N/TOTAL" where it held a total.
--dry-run  prints the tag each file would get.
--total T  keep (the default: the total the tag holds stays), count (the
           number of files numbered, in each folder with --per-folder)
           or none (no total)
--write W  which tags are written (see "Which tags")
Example: kelvane-cli number --per-folder */*.mp3)",
     NumberCommand},

    {"undo",
     "[--list | --drop]",
     {{"list", false}, {"drop", false}},
     R"(Reverts the last rename, tags-from-names, number or tag write (of
kelvane-cli or the window) as a whole, from the journal in
$XDG_STATE_HOME/kelvane (~/.local/state/kelvane), which keeps the last 20
operations, and names its folders. A file that changed since (its size or
time, or another file under its name) is named, and then nothing is
undone; so is a record that names what the operation could not have done,
and a damaged one, past which no older operation is undone.
--list  lists the operations of the journal, the last one last, each
        with its folders; a damaged record is listed as damaged.
--drop  removes the last operation's record without undoing it.
Example: kelvane-cli undo --list)",
     UndoCommand},

    {"player launch",
     "[--player NAME]",
     {{"player", true}},
     R"(Starts the player's program (from the PATH) and waits until it answers on
the session bus; the window drives the player the same way.
Example: kelvane-cli player launch --player mpv)",
     [](const TParsedArgs &A) { return PlayerCommand("launch", A); }},

    {"player play",
     "[--player NAME] FILE",
     {{"player", true}},
     R"(Empties the player's playlist, hands it FILE and starts it. Fails without
a player on the bus (or one that does not answer within 250 ms), and when
the player answers the hand-over with an error, which is shown.
Example: kelvane-cli player play song.mp3)",
     [](const TParsedArgs &A) { return PlayerCommand("play", A); }},

    {"player pause",
     "[--player NAME]",
     {{"player", true}},
     R"(Pauses the player; fails without a player on the bus (or one that does
not answer within 250 ms).
Example: kelvane-cli player pause)",
     [](const TParsedArgs &A) { return PlayerCommand("pause", A); }},

    {"player stop",
     "[--player NAME]",
     {{"player", true}},
     R"(Stops the player; fails without a player on the bus (or one that does
not answer within 250 ms).
Example: kelvane-cli player stop --player vlc)",
     [](const TParsedArgs &A) { return PlayerCommand("stop", A); }},

    {"player status",
     "[--player NAME]",
     {{"player", true}},
     R"(Prints Playing, Paused or Stopped, or "no player" with exit status 1
when no player answers on the bus within 250 ms.
Example: kelvane-cli player status)",
     [](const TParsedArgs &A) { return PlayerCommand("status", A); }},

    {"cache stats",
     "",
     {},
     R"(Prints what the analysis cache holds: its path, entries, size in bytes,
the oldest day an entry was last seen and the days an unseen entry is kept
(30 unless the window's setting says otherwise). The cache is
$XDG_CACHE_HOME/kelvane/analysis.db (~/.cache/kelvane/analysis.db); every
subcommand reads files through it: a file whose device, inode, size and
change times are as the cache saw them is taken from it without being
opened.
Example: kelvane-cli cache stats)",
     [](const TParsedArgs &A) { return CacheCommand("stats", A); }},

    {"cache clear",
     "",
     {},
     R"(Removes every entry of the analysis cache, then prints its stats.
Example: kelvane-cli cache clear)",
     [](const TParsedArgs &A) { return CacheCommand("clear", A); }},

    {"cache vacuum",
     "",
     {},
     R"(Removes the entries of the analysis cache unseen for longer than its days
and gives the file's free pages back, then prints its stats.
Example: kelvane-cli cache vacuum)",
     [](const TParsedArgs &A) { return CacheCommand("vacuum", A); }},

    {"help",
     "[SUBCOMMAND...]",
     {},
     R"(Shows the part of the usage text about SUBCOMMAND ("playlist" those of
its three actions), or the whole text.
Example: kelvane-cli help playlist save)",
     HelpCommand},
};

// The player subcommands share the note about the bus and the option.
bool IsPlayer(const TSubcommand &S)
{
    // The blank belongs to the test, so that it takes only names with an action after "player". A
    // name shorter than seven characters simply fails, as substr gives what there is; "playlist
    // show" gives "playlis" and fails too.
    return std::string_view(S.Name).substr(0, 7) == "player ";
}

// The usage line: Lead, "NAME SYNOPSIS", broken before a "[" where it grows past 80
// columns, the following lines indented under the first option.
std::string UsageLine(const TSubcommand &S, std::string_view Lead)
{
    // The synopsis is cut only at a blank before a "[", so a break never parts an option from its
    // value or splits the choices inside one pair of brackets.
    const std::string_view synopsis = S.Synopsis;
    // An empty synopsis leaves out the blank after the name, so "cache stats" gets a line without
    // a trailing blank; the loop below then has nothing to do.
    const std::string head = std::string(Lead) + S.Name + (synopsis.empty() ? "" : " ");
    const std::size_t bracket = synopsis.find('[');
    // Operands ahead of the first option push the indent to the right. For tag, whose synopsis
    // begins "FILE... [", the bracket is at 8 and the head "Usage: kelvane-cli tag " is 23 long,
    // so the following lines start after 31 blanks. Without a bracket there is a single piece, and
    // the indent is never used.
    const std::string indent(head.size() + (bracket == std::string_view::npos ? 0 : bracket), ' ');
    // The first collects the whole result, the second only the output line being filled, so that
    // its size is the column reached so far.
    std::string out = head, line = head;
    std::size_t at = 0;
    // Here at stands on the first character of the next piece, not on the blank before it. Each
    // round moves it past one piece, until the synopsis is used up.
    while (at < synopsis.size()) {
        // The next piece: up to the blank before the next "[" after this one.
        std::size_t end = synopsis.find(" [", at + 1);
        // The last piece takes everything that is left, so operands after the last option stay on
        // its line: "[--json] TEMPLATE FILE..." is one piece.
        if (end == std::string_view::npos)
            end = synopsis.size();
        std::string piece(synopsis.substr(at, end - at));
        // The 1 is the blank that would join the piece to the line. In picture's own help the head
        // is 27 long and the first piece 40, so the line stands at 67; "[--type TYPE]" makes 67 +
        // 13 + 1 = 81 and goes to a new line. The last piece, 25 long, then makes 40 + 25 + 1 = 66
        // and stays there. The second condition keeps the first piece beside the name however long
        // it is, since a break there would gain no room.
        if (line.size() + piece.size() + 1 > 80 && line.size() > head.size()) {
            out += "\n" + indent;
            // The count starts again at the indent just written. The piece follows it directly,
            // without a joining blank, or the lines would not stand under the first option.
            line = indent;
        } else if (line.size() > head.size()) {
            // Only a piece that joins others on its line needs back the blank that the cut took
            // away; the first piece has the one at the end of the head.
            piece.insert(0, " ");
        }
        out += piece;
        line += piece;
        // One more than end passes over the blank, so the next piece begins with its "["; at the
        // end of the synopsis there is no blank to pass over, and at becomes its size.
        at = end < synopsis.size() ? end + 1 : end;
    }
    return out + "\n";
}

// Puts By blanks before each line that has text and ends every line, the last one too, in a line
// break: the lines "a" and "b" with By 2 become "  a" and "  b", each ended. Part counts on that
// last break, as it adds nothing after the body.
std::string Indented(std::string_view Text, std::size_t By)
{
    std::string out;
    std::size_t at = 0;
    // The test is <= so that an empty text still gives one empty line. For the same reason a text
    // that ends in a line break gets an empty line at its end: at then equals the size, where
    // substr still allows an empty piece.
    while (at <= Text.size()) {
        std::size_t end = Text.find('\n', at);
        // With no further break the line runs to the end of the text, and the step below then
        // takes at one past the size, which ends the loop.
        if (end == std::string_view::npos)
            end = Text.size();
        const std::string_view line = Text.substr(at, end - at);
        // An empty line stays empty, so the help has no lines made of blanks alone.
        if (!line.empty())
            out += std::string(By, ' ');
        out += std::string(line) + "\n";
        at = end + 1;
    }
    return out;
}

// The whole text's block of S (Whole), or its own help.
std::string Part(const TSubcommand &S, bool Whole)
{
    // Works on a copy: the entry is const, and the note for the player is put in anew on each
    // call.
    std::string body = S.Help;
    // The five player entries share one note, so their own help texts leave --player out and a
    // change to the known players' names is made in one place.
    if (IsPlayer(S)) {
        // The note goes before the example.
        const std::size_t example = body.rfind("\nExample:");
        // The break in front starts the note on a line of its own, and the break already standing
        // before "Example:" ends it. A help text without an example would get the note at its end.
        body.insert(example == std::string::npos ? body.size() : example, std::string("\n") + PlayerNote);
    }
    // No empty line parts the usage line from the body here; the deeper indent of the body sets
    // them apart, and WholeHelp adds the empty line between blocks.
    if (Whole)
        return UsageLine(S, "  ") + Indented(body, 6);
    // The lead here is 17 columns longer than in the whole text, so the same synopsis may break at
    // another option: picture breaks before "[--type TYPE]" here and before "[--description D]"
    // there. The extra line break puts an empty line between usage and body.
    return UsageLine(S, "Usage: kelvane-cli ") + "\n" + Indented(body, 2);
}

// An ordinary handler of the table, whose operands are the words of the subcommand asked for. It
// writes either the whole text or the matching parts and returns ExitOk; a name that matches
// nothing throws EUsageError before anything is written.
int HelpCommand(const TParsedArgs &Args)
{
    if (Args.Operands.empty()) {
        WriteOut(WholeHelp());
        return ExitOk;
    }
    // The words are joined by single blanks, as the table spells its names, so the two operands
    // "playlist" and "save" ask for the same part as the one operand "playlist save".
    std::string words;
    for (const std::string &w : Args.Operands)
        words += (words.empty() ? "" : " ") + w;
    const std::string help = SubcommandHelp(words);
    // SubcommandHelp answers an unknown name with an empty string, which a known one cannot give,
    // since each part holds at least its usage line. An empty operand on its own ends here too.
    if (help.empty())
        throw EUsageError("help: unknown subcommand '" + words + "'");
    WriteOut(help);
    return ExitOk;
}

}  // namespace

// The options of every subcommand; their help is GlobalHelp above.
const std::vector<TOptionDef> &GlobalOptions()
{
    // Built at the first call and kept, so the reference given out stays good for later callers.
    // The closing lines of SubcommandHelp name these six options by hand and GlobalHelp describes
    // them, so a new one has to go into all three places. The entry of "playlist show" has a
    // "null" of its own, which is about the names it prints and not about those read through
    // --files-from.
    static const std::vector<TOptionDef> options = {
        {"jobs", true},       {"tags", true},  {"id3v1-encoding", true},
        {"files-from", true}, {"null", false}, {"no-cache", false},
    };
    return options;
}

// Gives out the table itself, not a copy. It is filled during start-up, in no fixed order against
// the globals of other source files, so an initialiser of such a global must not call this; code
// that runs from main on can.
const std::vector<TSubcommand> &Subcommands()
{
    return Table;
}

// Puts the text together anew on each call: the header, a block for each entry, the common options
// and, last, the note on --write.
std::string WholeHelp()
{
    std::string out = Header;
    // Each block already ends in a line break, so the one added here leaves an empty line after
    // it, also between the last block and GlobalHelp.
    for (const TSubcommand &s : Table)
        out += Part(s, true) + "\n";
    // GlobalHelp ends in a line break as well, so the one between makes an empty line. The note on
    // --write comes once, and the entries point to it by "Which tags".
    return out + GlobalHelp + "\n" + WhichTags;
}

// Words is a full name or the leading word of several: "playlist save" gives one part, "playlist"
// its three in the table's order. Nothing is thrown for an unknown name; the result is then empty,
// and the caller has to look.
std::string SubcommandHelp(std::string_view Words)
{
    std::string out;
    // Set by any matching entry and kept through the loop, so the note on --write comes once after
    // the last part and not behind each of them.
    bool Writes = false;
    for (const TSubcommand &s : Table) {
        const std::string_view name = s.Name;
        // A leading word counts only when a blank follows it in the name: "tag" finds tag alone,
        // as "tags-from-names" has an "s" in that place, while "cache" finds its three entries.
        // The sizes are compared first, which keeps the index name[Words.size()] inside the name;
        // a name no longer than Words can match only by being equal to it.
        if (name != Words &&
            !(name.size() > Words.size() && name.substr(0, Words.size()) == Words && name[Words.size()] == ' '))
            continue;
        // A part ends in a line break, so one more before the second and each later part gives an
        // empty line between them.
        out += (out.empty() ? "" : "\n") + Part(s, false);
        // Asks the list of options, not the help text: picture speaks of its writes in its help
        // but has no --write option, and so goes without the note.
        for (const TOptionDef &o : s.Options)
            Writes = Writes || std::string_view(o.Name) == "write";
    }
    if (!out.empty() && Writes)
        out += std::string("\n") + WhichTags;
    // The closing lines come only after a match. Added to an empty result, they would make an
    // unknown name look like a known one to HelpCommand.
    if (!out.empty())
        out += "\nEvery subcommand also takes --tags, --id3v1-encoding, --jobs, --files-from,\n"
               "--null and --no-cache, before or after its name; \"kelvane-cli --help\" describes\n"
               "them.\n";
    return out;
}
