/*
 * Turns the raw text of playlist lines into lengths, titles and file names, and prepares the texts
 * that are shown or written back. A line goes through ResolveEntry, which sets Entry.Kind and
 * hands anything that may be a local file to ResolvePath; ShownName and ShownEntryName work from
 * the entry afterwards. Titles split at the first " - " both for display and for writing. ListText
 * is the common step that brings list bytes into UTF-8, while the XML functions decode and escape
 * element text. The functions keep no state between calls: results go into the return value, the
 * reference parameters or the entry.
 */
#include "model/PlaylistText.h"

#include <algorithm>

#include "model/text/CodePage.h"
#include "model/text/Cp1252.h"
#include "model/MPEGAudio.h"
#include "model/text/TextUtils.h"
#include "platform/FileSystem.h"

std::int32_t ParseSeconds(std::string_view Text)
{
    Text = TrimTextView(Text);
    std::size_t digits = 0;
    while (digits < Text.size() && Text[digits] >= '0' && Text[digits] <= '9')
        ++digits;
    // Nine digits give at most 999999999, which fits an int32, so the sum below cannot overflow. A
    // sign is not a digit, so "-1" also ends here.
    if (digits == 0 || digits > 9)
        return -1;
    // "215.7" gives 215, but "215s" gives -1. What follows the point is not looked at.
    if (digits < Text.size() && Text[digits] != '.')
        return -1;
    std::int32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i)
        value = value * 10 + (Text[i] - '0');
    return value;
}

void ParseExtInf(std::string_view Rest, std::string &Title, std::int32_t &Seconds)
{
    // "#EXTINF:<length> [key="value" ...],<title>": the attributes may hold commas only
    // inside their quotes.
    std::size_t comma = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < Rest.size(); ++i) {
        if (Rest[i] == '"')
            quoted = !quoted;
        else if (Rest[i] == ',' && !quoted) {
            comma = i;
            break;
        }
    }
    const std::string_view head = Rest.substr(0, comma);
    // Attributes follow the length after a blank, so only the first word counts: 123
    // tvg-name="a,b",Song has the head 123 tvg-name="a,b" and gives 123. Without a comma the head
    // is the whole rest, and a length alone is still read.
    Seconds = ParseSeconds(head.substr(0, head.find_first_of(" \t")));
    Title = comma == std::string_view::npos ? std::string() : ListText(Rest.substr(comma + 1));
}

std::string ListText(std::string_view Text)
{
    // Lists written on Windows hold the texts in the system's code page, the one its
    // ID3v1 tags used.
    return IsValidUtf8(Text) ? std::string(Text) : CodePage::Id3v1ToUtf8(Text);
}

bool HasUrlScheme(std::string_view Text)
{
    // scheme = letter *( letter / digit / "+" / "-" / "." ); one letter is a drive ("C:\").
    const std::size_t colon = Text.find("://");
    if (colon == std::string_view::npos || colon < 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = Text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

namespace {

bool IsFileScheme(std::string_view Text)
{
    return Text.size() >= 5 && UpperCaseAZ(Text.substr(0, 5)) == "FILE:";
}

// The file a path text from another system names: the text as it is where a file has
// that name, else its Windows reading.
std::string ResolvePath(const std::string &Text, const std::string &Folder)
{
    const bool utf8 = IsValidUtf8(Text);
    if (utf8 && Text.find('\\') == std::string::npos)
        return ExpandFileName(Text, Folder);  // the common line, taken as it stands
    std::string raw = ExpandFileName(Text, Folder);
    // The name with its backslashes comes first because "\" is an ordinary character in a file
    // name here; a file really called "a\b.mp3" must win over b.mp3 in the folder a.
    if (FileExists(raw))
        return raw;
    std::string windows = ListText(Text);
    if (windows.find('\\') != std::string::npos) {
        // Converted text, backslashes still in place. For UTF-8 input ListText changes nothing, so
        // this would only repeat the test above.
        if (!utf8 && FileExists(raw = ExpandFileName(windows, Folder)))
            return raw;
        std::replace(windows.begin(), windows.end(), '\\', '/');
    }
    // Returned without asking whether the file exists: "Rock\a.mp3" ends as Rock/a.mp3 below
    // Folder, even if nothing is there.
    return ExpandFileName(windows, Folder);
}

}  // namespace

std::string ResolveEntry(TPlaylistEntry &Entry, const std::string &Folder)
{
    using TKind = TPlaylistEntry::TKind;
    const std::string_view line = Entry.Line;
    // The Kind left behind whenever a path is returned. It does not say that the file is absent,
    // as the path returned is not reported as found or not found.
    Entry.Kind = TKind::Missing;
    // System calls end a name at the first NUL, so such a line would reach a different, shorter
    // name.
    if (line.find('\0') != std::string_view::npos) {
        Entry.Kind = TKind::NoFile;
        return {};
    }
    if (IsFileScheme(line)) {
        std::string path = FileUrlToPath(line);
        if (path.empty()) {
            // Another host's file, or a name with a NUL: no file here, kept as it is.
            Entry.Kind = TKind::Url;
            return {};
        }
        return ResolvePath(std::move(path), Folder);
    }
    if (HasUrlScheme(line)) {
        Entry.Kind = TKind::Url;
        return {};
    }
    if (Entry.From == TPlaylistFormat::XSPF) {
        // A relative URI: its path percent-encoded.
        std::string path = PercentDecode(line);
        // Looked for again after decoding, since "%00" becomes a NUL only then. Lines of the other
        // formats are not decoded, so a "%20" in an M3U name stays as written.
        if (path.find('\0') != std::string::npos || path.empty()) {
            Entry.Kind = TKind::NoFile;
            return {};
        }
        return ResolvePath(std::move(path), Folder);
    }
    return ResolvePath(Entry.Line, Folder);
}

std::string ShownName(const TPlaylistEntry &Entry)
{
    // An empty Line stands for one that was too long to keep, so there is no text to show but the
    // limit.
    if (Entry.Line.empty())
        return "[line longer than " + std::to_string(MaxPlaylistLine) + " bytes]";
    std::string shown;
    for (char c : Entry.Line) {
        if (c == '\0')
            shown += "\xE2\x90\x80";  // U+2400 SYMBOL FOR NULL: shown, never cut at
        else
            shown += c;
    }
    return shown;
}

void ShowListedTexts(TMPEGAudio &Audio, const TPlaylistEntry &Entry)
{
    if (!Entry.Title.empty()) {
        // The first " - " splits: "A - B - C" gives the artist "A" and the title "B - C". The 3
        // below is the length of the separator.
        const std::size_t dash = Entry.Title.find(" - ");
        if (dash == std::string::npos) {
            Audio.Info.SetTitle(LeftText(Entry.Title, 30));
        } else {
            Audio.Info.SetArtist(LeftText(Entry.Title.substr(0, dash), 30));
            Audio.Info.SetTitle(LeftText(Entry.Title.substr(dash + 3), 30));
        }
    }
    // Duration has 16 bits; uncapped, 70000 seconds would wrap to 4464. An unknown length (-1) or
    // 0 leaves Duration as it was.
    if (Entry.Seconds > 0)
        Audio.Info.Duration = static_cast<std::uint16_t>(std::min<std::int32_t>(Entry.Seconds, 65535));
}

namespace {

// "artist - title" as a playlist title gives them, either alone when it has no " - ".
void SplitListedTitle(const std::string &Title, std::string &Artist, std::string &Song)
{
    const std::size_t dash = Title.find(" - ");
    if (dash == std::string::npos) {
        // Artist is not touched here, so it keeps what the caller put in; WrittenTexts passes an
        // empty one.
        Song = Title;
        return;
    }
    Artist = Title.substr(0, dash);
    Song = Title.substr(dash + 3);
}

}  // namespace

TWrittenTexts WrittenTexts(const TMPEGAudio &Item)
{
    TWrittenTexts texts;
    if (Item.HasOwnTexts()) {
        texts.Artist = Item.Info.Artist();
        texts.Title = Item.Info.Title();
        texts.Album = Item.Info.Album();
    } else if (Item.Listed) {
        SplitListedTitle(Item.Listed->Title, texts.Artist, texts.Title);
    }
    return texts;
}

std::string WrittenTitleLine(const TMPEGAudio &Item)
{
    if (!Item.HasOwnTexts())
        return Item.Listed ? Item.Listed->Title : std::string();
    const std::string artist(Item.Info.Artist());
    const std::string title(Item.Info.Title());
    // At least one of the two is empty, so joining them gives the other one without a stray " - ".
    if (artist.empty() || title.empty())
        return artist + title;
    return artist + " - " + title;
}

bool IsWindowsFullPath(std::string_view Text)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The separator is required: "D:x.mp3" is relative to the drive's current folder and is no
    // full path.
    if (Text.size() >= 3 && letter(Text[0]) && Text[1] == ':' && (Text[2] == '\\' || Text[2] == '/'))
        return true;
    return Text.size() >= 3 && Text[0] == '\\' && Text[1] == '\\' && Text[2] != '\\';
}

std::string ShownEntryName(const TMPEGAudio &Item)
{
    const TPlaylistEntry *listed = Item.Listed.get();
    // An XSPF line is a URI and not a path, so it is never shown this way. Kind alone is not
    // enough, because ResolveEntry sets Missing for every path it returns; Item.IsMissing() has to
    // agree.
    if (listed && listed->Kind == TPlaylistEntry::TKind::Missing && listed->From != TPlaylistFormat::XSPF &&
        IsWindowsFullPath(listed->Line) && Item.IsMissing())
        return ListText(listed->Line);
    return Item.GetFileName();
}

namespace {

// The character of an entity's name ("amp", "#233", "#xE9"), in UTF-8; empty when it is
// none XML knows.
std::string EntityText(std::string_view Name)
{
    if (Name == "amp")
        return "&";
    if (Name == "lt")
        return "<";
    if (Name == "gt")
        return ">";
    if (Name == "quot")
        return "\"";
    if (Name == "apos")
        return "'";
    if (Name.size() < 2 || Name[0] != '#')
        return {};
    const bool hex = Name[1] == 'x' || Name[1] == 'X';
    std::uint32_t code = 0;
    const std::string_view digits = Name.substr(hex ? 2 : 1);
    // Eight digits fit 32 bits in either base (FFFFFFFF at most), so code cannot wrap round into
    // the valid range before it is checked below.
    if (digits.empty() || digits.size() > 8)
        return {};
    for (char c : digits) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            return {};
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    }
    // NUL, the surrogates and anything above U+10FFFF are no characters XML can hold. "#xE9"
    // passes as 14 * 16 + 9 = 233, the same as "#233".
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    std::string out;
    AppendUtf8(out, code);
    return out;
}

}  // namespace

bool XmlElementText(std::string_view Xml, std::string_view Name, std::string &Text)
{
    const std::string open = "<" + std::string(Name);
    std::size_t at = 0;
    for (;;) {
        at = Xml.find(open, at);
        if (at == std::string_view::npos)
            return false;
        const std::size_t after = at + open.size();
        // The name must end here, or a search for "title" would stop at "<titles>". On a mismatch
        // the search goes on behind it.
        if (after < Xml.size() &&
            (Xml[after] == '>' || Xml[after] == ' ' || Xml[after] == '\t' || Xml[after] == '\n' || Xml[after] == '\r'))
            break;
        at = after;
    }
    const std::size_t start = Xml.find('>', at);
    if (start == std::string_view::npos)
        return false;
    const std::size_t end = Xml.find("</" + std::string(Name), start);
    if (end == std::string_view::npos)
        return false;
    const std::string_view raw = Xml.substr(start + 1, end - start - 1);
    // Cleared only once both tags are found, so a false return leaves the caller's Text alone.
    Text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 9, "<![CDATA[") == 0) {
            const std::size_t close = raw.find("]]>", i + 9);
            const std::size_t stop = close == std::string_view::npos ? raw.size() : close;
            Text.append(raw.substr(i + 9, stop - i - 9));
            // The loop's ++i adds the last step, so close + 2 continues right after "]]>". The
            // content was copied as it stands, with no entities decoded; an unclosed section runs
            // to the end of the element.
            i = close == std::string_view::npos ? raw.size() : close + 2;
            continue;
        }
        if (raw[i] == '&') {
            const std::size_t semi = raw.find(';', i);
            // A lone "&" with no ";" near it is ordinary text, and so is an unknown name: both
            // fall through and are copied as written.
            if (semi != std::string_view::npos && semi - i <= 10) {
                const std::string ch = EntityText(raw.substr(i + 1, semi - i - 1));
                if (!ch.empty()) {
                    Text += ch;
                    // Continues behind the ";" and never rereads the output, so "&amp;lt;" gives
                    // "&lt;" and not "<".
                    i = semi;
                    continue;
                }
            }
        }
        Text += raw[i];
    }
    // Leading and trailing blanks are the layout's, not the value's.
    Text = TrimText(Text);
    return true;
}

std::string XmlText(std::string_view Text)
{
    const std::string utf8 = IsValidUtf8(Text) ? std::string(Text) : Cp1252ToUtf8(Text);
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters below, dropping every non-ASCII letter. Going byte by byte is sound because
        // no byte of a multi-byte UTF-8 character equals an ASCII one.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;  // XML 1.0 holds no other control character
        else
            out += ch;
    }
    return out;
}
