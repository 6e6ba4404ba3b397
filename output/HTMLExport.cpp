/*
 * Builds one HTML page from a sorted playlist and writes it to disk. HTMLPageText walks the list
 * once and fills two line buffers, the index in one and the artist sections with their album
 * tables in the other, then joins them. Lines stay UTF-8 until HTMLPageBytes turns them into
 * single-byte page text at the very end, so data must pass HTMLEscape before it enters a line.
 * Grouping compares neighbouring entries, which is why SortForHTML has to run first with the same
 * group choice.
 */
#include "output/HTMLExport.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "model/text/Collation.h"
#include "model/text/Cp1252.h"
#include "model/MPEGAudio.h"
#include "model/PlaylistText.h"
#include "model/StatusText.h"
#include "model/text/TextUtils.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Translatable.h"

namespace {

using TLines = std::vector<std::string>;

// Without pieces and with indent 0 it adds a blank line. The pieces are copied here, so views of
// temporaries made in the call are fine.
void Add(TLines &Lines, int Indent, std::initializer_list<std::string_view> Pieces = {})
{
    std::string line(static_cast<std::size_t>(Indent), ' ');
    for (std::string_view piece : Pieces)
        line += piece;
    Lines.push_back(std::move(line));
}

// A count or byte sum with the user's thousands separator, no decimals.
std::string Grouped(std::uint64_t Value)
{
    return FormatGrouped(static_cast<long long>(Value));
}

// Kept at three levels, for the album, the artist and the whole list; a new object starts at zero.
struct TSums {
    std::uint64_t Bytes = 0;
    std::uint64_t Seconds = 0;  // playing times add up exactly in whole seconds
    std::uint64_t Titles = 0;

    void Add(const TMPEGInfo &Info)
    {
        // A negative length counts as 0 bytes, since the unsigned cast would turn it into an
        // enormous sum. The title itself is still counted.
        Bytes += static_cast<std::uint64_t>(Info.FileLength < 0 ? 0 : Info.FileLength);
        Seconds += Info.Duration;
        ++Titles;
    }
};

// A fixed text of the page with its data: the text escaped, the data as given (already
// page text).
std::string Fixed(const std::string &Text, const std::string &Data = {})
{
    // Escaping comes before the data is put in, so tags in Data such as "<b>12</b>" survive. Plain
    // text passed as Data has to be escaped by the caller, as HeadStart does with Source.
    return FormatArgs(HTMLEscape(Text), {Data});
}

// Opens the body and the index list and leaves both open: IndexEnd closes the list, Footer the
// body and the page.
void HeadStart(TLines &Head, const std::string &Title, const std::string &Source, const THTMLTexts &T)
{
    const std::string title = HTMLEscape(Title);
    Add(Head, 0, {"<html>"});
    Add(Head, 0);
    Add(Head, 0, {"<head>"});
    // Browsers read this charset name as Windows-1252, which is the encoding HTMLPageBytes writes.
    // The two must change together.
    Add(Head, 0, {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"});
    Add(Head, 0, {"<meta name=\"GENERATOR\" content=\"Kelvane\">"});
    Add(Head, 0, {"<title>", title, "</title>"});
    Add(Head, 0, {"</head>"});
    Add(Head, 0);
    Add(Head, 0, {"<body bgcolor=\"#000040\" text=\"#409FFF\" link=\"#FFBF00\" vlink=\"#BF8F00\" alink=\"#FFFF00\">"});
    Add(Head, 0);
    // A placeholder title, in its fixed or its translated form, stays in the title tag but gets no
    // headline.
    if (Title != "Noname" && Title != T.Noname) {
        Add(Head, 0, {"<p align=\"left\"><font size=\"6\"><b>", title, "</b></font></p>"});
        Add(Head, 0);
    }
    if (!Source.empty()) {
        Add(Head, 0, {"<p><font size=\"3\">", Fixed(T.Source, HTMLEscape(Source)), "</font></p>"});
        Add(Head, 0);
    }
    Add(Head, 0, {"<hr>"});
    Add(Head, 0);
    Add(Head, 0, {"<blockquote>"});
    Add(Head, 2, {"<p><a name=\"Index\"><font size=\"4\"><b>", Fixed(T.Index), "</b></font></a></p>"});
    Add(Head, 0, {"</blockquote>"});
    Add(Head, 0);
    // The three tags opened here enclose the index entries that HTMLPageText adds later.
    Add(Head, 0, {"<b><font size=\"2\"><ul>"});
}

// Writes one table row of seven cells. Their widths add up to 100% and are repeated in
// AlbumSummary, so a change to the columns has to be made in both, and in the column count of the
// table tag.
void TitleRow(TLines &Body, const TMPEGAudio &Audio, const std::string &Title)
{
    const TMPEGInfo &info = Audio.Info;
    // A track number of 0 or less shows as a non-breaking space, because browsers may draw no
    // border around an empty cell.
    const std::string track = info.Track > 0 ? std::to_string(info.Track) : "&nbsp;";
    Add(Body, 6, {"<tr valign=\"top\">"});
    Add(Body, 8, {"<td align=\"right\" width=\"4%\"><font size=\"2\">", track, "</font></td>"});
    // A link without text cannot be clicked: a row without a title shows its file's name.
    const bool untitled = Title.find_first_not_of(' ') == std::string::npos;
    const std::string text = untitled ? ExtractFileName(Audio.GetFileName()) : Title;
    Add(Body, 8,
        {"<td width=\"36%\" bgcolor=\"#800080\"><font size=\"2\">&nbsp;<a href=\"", FileUrl(Audio.GetFileName()), "\">",
         HTMLEscape(text), "</a></font></td>"});
    Add(Body, 8,
        {"<td align=\"right\" width=\"7%\"><font size=\"2\">", HTMLEscape(Audio.FormatText("%DF%")), "</font></td>"});
    Add(Body, 8,
        {"<td align=\"right\" width=\"11%\"><font size=\"2\">", HTMLEscape(Audio.FormatText("%BR%")), "</font></td>"});
    Add(Body, 8,
        {"<td align=\"right\" width=\"12%\"><font size=\"2\">", HTMLEscape(Audio.FormatText("%SR%")), "</font></td>"});
    Add(Body, 8,
        {"<td align=\"right\" width=\"14%\"><font size=\"2\">", HTMLEscape(Audio.GetModeText()), "</font></td>"});
    Add(Body, 8,
        {"<td align=\"right\" width=\"16%\" bgcolor=\"#800080\"><font color=\"#FFBF00\" size=\"2\">",
         HTMLEscape(FormatMegabytes(info.FileLength, FormatSettings) + " MB"), "</font></td>"});
    Add(Body, 6, {"</tr>"});
    Add(Body, 0);
}

// Adds a last row to the album's open table, so it has to run before the closing table tag. Time
// and bytes stand under the columns they sum up; the size is given in full bytes here, not in
// megabytes as in the title rows.
void AlbumSummary(TLines &Body, const TSums &Album, const THTMLTexts &T)
{
    Add(Body, 6, {"<tr valign=\"top\">"});
    Add(Body, 8, {"<td align=\"right\" width=\"4%\"><font size=\"2\">&nbsp;</font></td>"});
    Add(Body, 8, {"<td width=\"36%\"><font size=\"2\">&nbsp;", Fixed(T.AlbumSummary), "</font></td>"});
    Add(Body, 8,
        {"<td align=\"right\" width=\"7%\"><font size=\"2\">", FormatTimeSum(Album.Seconds, FormatSettings),
         "</font></td>"});
    Add(Body, 8, {"<td align=\"right\" width=\"11%\"><font size=\"2\">&nbsp;</font></td>"});
    Add(Body, 8, {"<td align=\"right\" width=\"12%\"><font size=\"2\">&nbsp;</font></td>"});
    Add(Body, 8, {"<td align=\"right\" width=\"14%\"><font size=\"2\">&nbsp;</font></td>"});
    Add(Body, 8, {"<td align=\"right\" width=\"16%\"><font size=\"2\">", Grouped(Album.Bytes), "</font></td>"});
    Add(Body, 6, {"</tr>"});
    Add(Body, 0);
}

void ArtistSummary(TLines &Body, const std::string &Artist, const TSums &Sums, const THTMLTexts &T)
{
    Add(Body, 2, {"<blockquote><p>"});
    Add(Body, 4, {"<font size=\"2\">", Fixed(T.ArtistSummary), "</font><br>"});
    Add(Body, 4, {"<font size=\"3\" color=\"#FFBF00\"><b>", HTMLEscape(Artist), "</b></font><br>"});
    // The font tag opened here is closed after the byte count two lines on, so these three lines
    // belong together.
    Add(Body, 4, {"<font size=\"2\">", Fixed(T.Titles, "<b>" + Grouped(Sums.Titles) + "</b>"), "<br>"});
    Add(Body, 4, {Fixed(T.Time, "<b>" + FormatTimeSum(Sums.Seconds, FormatSettings) + "</b>"), "<br>"});
    Add(Body, 4, {Fixed(T.Bytes, "<b>" + Grouped(Sums.Bytes) + "</b>"), "</font>"});
    Add(Body, 2, {"</p></blockquote>"});
    Add(Body, 0);
}

void BackLink(TLines &Body, const THTMLTexts &T)
{
    Add(Body, 0, {"<blockquote>"});
    // The target is the anchor named Index that HeadStart sets; both names must match.
    Add(Body, 1, {"<a href=\"#Index\"><font size=\"1\"><em>", Fixed(T.Index), "</em></font></a>"});
    Add(Body, 0, {"</blockquote>"});
    Add(Body, 0);
}

// Artists is the number of sections written, which equals the number of artists if the list was
// sorted by them. Closes the body and html tags from HeadStart, so nothing may be added to the
// body afterwards.
void Footer(TLines &Body, std::uint64_t Artists, const TSums &Total, const THTMLTexts &T)
{
    Add(Body, 0, {"<hr>"});
    Add(Body, 0);
    Add(Body, 0, {"<p><b>"});
    Add(Body, 0, {Fixed(T.Artists, Grouped(Artists)), "<br>"});
    Add(Body, 0, {Fixed(T.Titles, Grouped(Total.Titles)), "<br>"});
    Add(Body, 0, {Fixed(T.Bytes, Grouped(Total.Bytes)), "<br>"});
    Add(Body, 0, {Fixed(T.Time, FormatTimeSum(Total.Seconds, FormatSettings))});
    Add(Body, 0, {"</b></p>"});
    Add(Body, 0);
    Add(Body, 0, {"<hr>"});
    Add(Body, 0);
    Add(Body, 0, {"<p><font color=\"#FFBF00\" size=\"1\"><em>", Fixed(T.Footer), "</em></font></p>"});
    Add(Body, 0);
    Add(Body, 0, {"</body>"});
    Add(Body, 0, {"</html>"});
}

// Closes the tags in the reverse order of their opening in HeadStart. Runs after the last index
// entry has been added.
void IndexEnd(TLines &Head)
{
    Add(Head, 0, {"</ul></font></b>"});
    Add(Head, 0);
    Add(Head, 0, {"<hr>"});
    Add(Head, 0);
}

// Does no checking: Pos and Len must come from Utf8CharLength, which makes sure the bytes exist
// and fit together. E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. With Len 1 the raw byte comes
// back, even a malformed one.
std::uint32_t DecodeUtf8(std::string_view Text, std::size_t Pos, std::size_t Len)
{
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(Text[Pos + i])); };
    switch (Len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

}  // namespace

// Brings the entries of one group together, then those of one album, as HTMLPageText starts a new
// section whenever the name changes. The list keeps the new order, sort mode and format
// afterwards.
void SortForHTML(TMPEGAudioList &List, THTMLGroup Group)
{
    List.SortMode = 1;
    List.SortFormat = Group == THTMLGroup::AlbumArtist ? HTMLAlbumArtistSortFormat : HTMLSortFormat;
    List.Sort();
}

std::string DefaultHTMLTitle(std::string_view FileName)
{
    std::string name = ExtractFileName(FileName);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.m3u" becomes "a.b". A name such as ".m3u" leaves an empty
    // title, for which HTMLPageText puts in its Noname text.
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Quotes are replaced too, so the result also fits into a double-quoted attribute. Bytes from 0x80
// on pass unchanged and UTF-8 stays whole. Apply it once: a second pass would turn "&amp;" into
// "&amp;amp;".
std::string HTMLEscape(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Takes a finished line, tags included, and leaves markup alone. It has to follow HTMLEscape,
// which would otherwise break the "&#...;" references made here.
std::string HTMLPageBytes(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (std::size_t pos = 0; pos < Text.size();) {
        const std::size_t len = Utf8CharLength(Text, pos);
        const auto first = static_cast<unsigned char>(Text[pos]);
        const std::uint32_t code = len == 1 ? first : DecodeUtf8(Text, pos, len);
        // A valid character from 0x80 on takes at least two bytes, so length 1 with such a byte
        // marks malformed input.
        if (len == 1 && first >= 0x80) {
            out += "&#65533;";  // not UTF-8: the replacement character
        } else if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)) {
            // HTML allows no controls in text (a line break in a tag is none of the page),
            // and a browser reads "&#128;" .. "&#159;" as Windows-1252 codes; the raw bytes
            // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are no Windows-1252 at all.
            out += "&#65533;";
        } else if (code < 0x80) {
            out += Text[pos];
        } else {
            const std::string_view ch = Text.substr(pos, len);
            // "é" becomes the single byte E9, while "ł" (U+0142), which Windows-1252 lacks,
            // becomes "&#322;".
            if (FitsCp1252(ch))
                out += Utf8ToCp1252(ch);
            else
                out += "&#" + std::to_string(code) + ";";
        }
        pos += len;
    }
    return out;
}

// Makes one pass over the list with three nested levels: artist, album, title. The list is neither
// sorted nor changed here. An empty list gives an empty text, not a page without entries.
std::string HTMLPageText(const TMPEGAudioList &List, const std::string &Title, const std::string &Source,
                         const THTMLTexts &Texts, THTMLGroup Group)
{
    if (List.Count() == 0)
        return {};
    const std::string title = Title.empty() ? Texts.Noname : Title;
    // Index entries and sections are found in the same pass but stand in different places of the
    // page, hence two buffers.
    TLines head, body;
    HeadStart(head, title, Source, Texts);

    // The texts the page shows of each entry: its tags', never the list's stand-ins.
    std::vector<TWrittenTexts> texts;
    texts.reserve(static_cast<std::size_t>(List.Count()));
    for (int i = 0; i < List.Count(); ++i)
        texts.push_back(WrittenTexts(*List.GetItem(i)));
    const auto at = [&](int i) -> const TWrittenTexts & { return texts[static_cast<std::size_t>(i)]; };
    // The name each entry is grouped under: its artist, or its album artist (the artist
    // where it names none).
    std::vector<std::string> groups;
    groups.reserve(static_cast<std::size_t>(List.Count()));
    const TTemplate albumArtist("%AlbumArtist,T%");
    for (int i = 0; i < List.Count(); ++i) {
        const TMPEGAudio &audio = *List.GetItem(i);
        std::string group = Group == THTMLGroup::AlbumArtist ? albumArtist.Format(audio) : at(i).Artist;
        // A result equal to the entry's own artist is replaced by the artist text prepared above,
        // so the group carries the name as the page shows it.
        if (Group == THTMLGroup::AlbumArtist && group == audio.Info.Artist())
            group = at(i).Artist;
        groups.push_back(std::move(group));
    }
    // The sections follow the sort's order: in the natural one "beta Crew" and "Beta Crew"
    // are one artist.
    std::optional<TCollator> collator;
    // Made once for the whole page and lent to each comparison by pointer; in other orders the
    // pointer is null.
    if (GetTextOrder() == TTextOrder::Natural)
        collator.emplace();
    const auto same = [&](const std::string &A, const std::string &B) {
        return SameInOrder(A, B, collator ? &*collator : nullptr);
    };

    TSums total;
    std::uint64_t artists = 0;
    // The header does not advance i; the innermost loop does. Every pass uses up at least one
    // entry because a name matches itself, and the comparison has to keep it so, or the loops
    // would not end.
    for (int i = 0; i < List.Count();) {
        // One artist section: the run of entries with exactly this Artist text.
        const std::string artist = groups[static_cast<std::size_t>(i)];
        // The index of the section's first entry serves as link name. It is unique, since no two
        // sections start at the same entry: sections starting at 0 and 12 become "#0" and "#12".
        const std::string anchor = std::to_string(i);
        // Stands in for an empty name in the index, where a link without text could not be
        // clicked. The section heading keeps the empty name.
        const std::string shownArtist = artist.empty() ? Texts.NoArtist : artist;
        ++artists;
        TSums artistSums;
        Add(head, 2, {"<li><a href=\"#", anchor, "\">", HTMLEscape(shownArtist), "</a></li>"});
        Add(body, 0, {"<p><a name=\"", anchor, "\"><font size=\"4\"><b>", HTMLEscape(artist), "</b></font></a></p>"});
        Add(body, 0);
        while (i < List.Count() && same(groups[static_cast<std::size_t>(i)], artist)) {
            const std::string album = at(i).Album;
            Add(body, 2,
                {"<ul><li><font color=\"#FFBF00\" size=\"2\"><em><b>", HTMLEscape(album),
                 "</b></em></font></li></ul>"});
            Add(body, 0);
            Add(body, 4,
                {"<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
                 "bordercolor=\"#000040\" col=\"7\">"});
            TSums albumSums;
            // The artist is tested again because two neighbouring artists may both have an album
            // of the same name, which must not share a table. The bounds test comes first, as it
            // guards the indexing after it.
            while (i < List.Count() && same(groups[static_cast<std::size_t>(i)], artist) && same(at(i).Album, album)) {
                const TMPEGAudio &audio = *List.GetItem(i);
                TitleRow(body, audio, at(i).Title);
                albumSums.Add(audio.Info);
                artistSums.Add(audio.Info);
                total.Add(audio.Info);
                ++i;
            }
            // A summary of a single title would only repeat its row.
            if (albumSums.Titles > 1)
                AlbumSummary(body, albumSums, Texts);
            Add(body, 4, {"</table>"});
            Add(body, 0);
        }
        // With one title the summary would repeat that title's figures, as with the album summary
        // above.
        if (artistSums.Titles > 1)
            ArtistSummary(body, artist, artistSums, Texts);
        BackLink(body, Texts);
    }
    Footer(body, artists, total, Texts);
    // Possible only now that the loop has added the last index entry to head.
    IndexEnd(head);

    std::string page;
    for (const TLines *part : {&head, &body})
        for (const std::string &line : *part) {
            // The line break is added after the conversion, because HTMLPageBytes replaces control
            // characters, CR and LF among them.
            page += HTMLPageBytes(line);
            page += "\r\n";
        }
    return page;
}

// Returns without creating or touching a file when the list is empty, and the caller gets no
// signal of that.
void SaveToHTMFile(const TMPEGAudioList &List, const std::string &FileName, const std::string &Title,
                   const std::string &Source, const THTMLTexts &Texts, THTMLGroup Group)
{
    if (List.Count() == 0)
        return;
    // Built outside the try block, so an error in composing the page is not reported as a failed
    // save.
    const std::string page = HTMLPageText(List, Title, Source, Texts, Group);
    try {
        TSafeFileWriter out(FileName);
        out.Write(page);
        out.Commit();
    } catch (const std::exception &e) {
        // Passes the failure on with the file name and the reason, so the message can be shown to
        // the user as it is.
        throw Exception(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "TMP3FileList.SaveToHTMFile(): Unable to save to %1: %2"),
                       {FileName, WriteFailureReason(e)}));
    }
}
