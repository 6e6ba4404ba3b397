/*
 * Turns a text template into the line written for one MPEG file: text outside percent signs is
 * copied, and what stands between two of them is an item such as %TR,R,3,0%, naming a key with its
 * alignment, width and fill. ParseItem reads an item into a TTemplateItem with the help of the
 * sorted key names and the default widths. AppendItem then asks KeyValue for the file's value and
 * aligns it. FormatText and ExpandMacro parse on every call, while TTemplate parses once in its
 * constructor and replays its pieces for any number of files. Parsed items hold views of the
 * template's text, so that text has to outlive them.
 */
#include "model/MPEGAudio.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/FileSystem.h"
#include "platform/Locale.h"

namespace {

// The values index KeyDefaults, so the order here and the order of its rows must agree. A new key
// needs a row at the same place there, its names in KeyNames and a case in KeyValue.
enum class TKey {
    NewLine,
    SoftNewLine,
    Tab,
    FileName,
    FilePath,
    VolumeLabel,
    Title,
    Artist,
    Album,
    Year,
    Comment,
    Genre,
    GenreNr,
    Track,
    Duration,
    DurationComma,
    DurationForm,
    Length,
    FileDate,
    FileTime,
    LengthComma,
    LengthKB,
    LengthKBComma,
    LengthMB,
    Version,
    Layer,
    LayerNr,
    SampleRate,
    SampleRateKB,
    ErrorProt,
    ErrorProtStar,
    Copyright,
    CopyrightStar,
    Original,
    OriginalStar,
    Mode,
    Stereo,
    BitRate,
    FrameLength,
    SelectedNr,
    Selected,
    SelectedStar,
    Valid,
    ValidStar,
    AlbumArtist,
    Disc,
    Composer,
    GenreText,
};

struct TKeyName {
    std::string_view Name;
    TKey Key;
};

// Every key under its long and its short name, sorted by name for the lookup.
constexpr std::array<TKeyName, 96> KeyNames = [] {
    // The size must match the list: more entries do not compile, and fewer would leave blank names
    // that sort to the front.
    std::array<TKeyName, 96> names = {{
        {"NEWLINE", TKey::NewLine},
        {"NL", TKey::NewLine},
        {"SOFTNEWLINE", TKey::SoftNewLine},
        {"#", TKey::SoftNewLine},
        {"TAB", TKey::Tab},
        {"TB", TKey::Tab},
        {"FILENAME", TKey::FileName},
        {"FN", TKey::FileName},
        {"FILEPATH", TKey::FilePath},
        {"FP", TKey::FilePath},
        {"VOLUMELABEL", TKey::VolumeLabel},
        {"VL", TKey::VolumeLabel},
        {"TITLE", TKey::Title},
        {"T", TKey::Title},
        {"ARTIST", TKey::Artist},
        {"A", TKey::Artist},
        {"ALBUM", TKey::Album},
        {"ALB", TKey::Album},
        {"YEAR", TKey::Year},
        {"Y", TKey::Year},
        {"COMMENT", TKey::Comment},
        {"CMNT", TKey::Comment},
        {"GENRE", TKey::Genre},
        {"G", TKey::Genre},
        {"GENRENR", TKey::GenreNr},
        {"GNR", TKey::GenreNr},
        {"TRACK", TKey::Track},
        {"TR", TKey::Track},
        {"DURATION", TKey::Duration},
        {"D", TKey::Duration},
        {"DURATIONCOMMA", TKey::DurationComma},
        {"DC", TKey::DurationComma},
        {"DURATIONFORM", TKey::DurationForm},
        {"DF", TKey::DurationForm},
        {"LENGTH", TKey::Length},
        {"L", TKey::Length},
        {"FILEDATE", TKey::FileDate},
        {"FD", TKey::FileDate},
        {"FILETIME", TKey::FileTime},
        {"FT", TKey::FileTime},
        {"LENGTHCOMMA", TKey::LengthComma},
        {"LC", TKey::LengthComma},
        {"LENGTHKB", TKey::LengthKB},
        {"LK", TKey::LengthKB},
        {"LENGTHKBCOMMA", TKey::LengthKBComma},
        {"LKC", TKey::LengthKBComma},
        {"LENGTHMB", TKey::LengthMB},
        {"LM", TKey::LengthMB},
        {"VERSION", TKey::Version},
        {"V", TKey::Version},
        {"LAYER", TKey::Layer},
        {"LY", TKey::Layer},
        {"LAYERNR", TKey::LayerNr},
        {"LYN", TKey::LayerNr},
        {"SAMPLERATE", TKey::SampleRate},
        {"SR", TKey::SampleRate},
        {"SAMPLERATEKB", TKey::SampleRateKB},
        {"SRK", TKey::SampleRateKB},
        {"ERRORPROT", TKey::ErrorProt},
        {"EP", TKey::ErrorProt},
        {"ERRORPROT*", TKey::ErrorProtStar},
        {"EP*", TKey::ErrorProtStar},
        {"COPYRIGHT", TKey::Copyright},
        {"C", TKey::Copyright},
        {"COPYRIGHT*", TKey::CopyrightStar},
        {"C*", TKey::CopyrightStar},
        {"ORIGINAL", TKey::Original},
        {"O", TKey::Original},
        {"ORIGINAL*", TKey::OriginalStar},
        {"O*", TKey::OriginalStar},
        {"MODE", TKey::Mode},
        {"M", TKey::Mode},
        {"STEREO", TKey::Stereo},
        {"S", TKey::Stereo},
        {"BITRATE", TKey::BitRate},
        {"BR", TKey::BitRate},
        {"FRAMELENGTH", TKey::FrameLength},
        {"FL", TKey::FrameLength},
        {"SELECTEDNR", TKey::SelectedNr},
        {"SLN", TKey::SelectedNr},
        {"SELECTED", TKey::Selected},
        {"SL", TKey::Selected},
        {"SELECTED*", TKey::SelectedStar},
        {"SL*", TKey::SelectedStar},
        {"VALID", TKey::Valid},
        {"VD", TKey::Valid},
        {"VALID*", TKey::ValidStar},
        {"VD*", TKey::ValidStar},
        {"ALBUMARTIST", TKey::AlbumArtist},
        {"AA", TKey::AlbumArtist},
        {"DISC", TKey::Disc},
        {"DSC", TKey::Disc},
        {"COMPOSER", TKey::Composer},
        {"CMP", TKey::Composer},
        {"GENRETEXT", TKey::GenreText},
        {"GT", TKey::GenreText},
    }};
    // Sorted while compiling, by byte value, so "C" comes before "C*" and that before "CMNT".
    // FindKey searches with the same comparison and depends on this order.
    std::sort(names.begin(), names.end(), [](const TKeyName &a, const TKeyName &b) { return a.Name < b.Name; });
    return names;
}();

// The length of DURATIONCOMMA and LENGTHKBCOMMA. A longer name in KeyNames needs a higher value
// here, or ParseItem turns it away before the lookup.
constexpr std::size_t LongestKey = 13;

// The name must already be in upper case. The key is left as it was when nothing is found.
bool FindKey(std::string_view upper, TKey &key)
{
    auto it = std::lower_bound(KeyNames.begin(), KeyNames.end(), upper,
                               [](const TKeyName &k, std::string_view name) { return k.Name < name; });
    // The search gives the first name not less than the one sought, which need not be equal: "TI"
    // lands on "TITLE" and is refused here.
    if (it == KeyNames.end() || it->Name != upper)
        return false;
    key = it->Key;
    return true;
}

// A decimal integer with an optional sign; false when Text is not one or does not fit.
bool ParseInt(std::string_view text, int &value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Refuses an empty text and a sign with no digit after it.
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        // Lets 2147483648 through for the moment, since with a minus sign it is the lowest int.
        // Stopping here also keeps a long row of digits from overflowing the long long.
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    v = negative ? -v : v;
    // Now the sign counts: -2147483648 passes and 2147483648 does not. The caller's value is
    // written after this test, so a failure leaves it unchanged.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

// Tenths as "w.t" with the user's decimal separator.
std::string OneDecimal(std::int64_t tenths)
{
    // Expects zero or more: 48 becomes 4 and 8 with the separator between them.
    return std::to_string(tenths / 10) + FormatSettings.DecimalSeparator + std::to_string(tenths % 10);
}

}  // namespace

// One item of a template, read once: what it stands for and how it is aligned.
struct TTemplateItem {
    // Percent writes a percent sign, Verbatim the item as it was typed, Char one fixed character
    // and Field a value looked up for the file. ParseItem relies on Verbatim being the initial
    // kind when it returns early.
    enum TKind { Percent, Verbatim, Char, Field } Kind = Verbatim;
    TKey Key = TKey::NewLine;
    std::string_view Item;  // the whole item, for Verbatim
    std::string CharValue;  // for Char
    int Width = -1;         // -1: the value as it is
    // Set when Width came from the defaults and not from a number in the item. TTemplate can then
    // drop the width, and AppendItem can widen it for a playing time.
    bool WidthIsDefault = false;
    // C, L or R; an item with T gets the width -1 instead and never uses this.
    char Letter = 'L';
    // One character, which may take several bytes in UTF-8. Like Item it can be a view of the
    // template's text.
    std::string_view Fill = " ";
};

namespace {

struct TKeyDefault {
    int Width;
    char Align;
};

// Default width and alignment of each key, in the order of TKey.
constexpr std::array<TKeyDefault, 48> KeyDefaults = {{
    {2, 'L'},  {0, 'L'},  {1, 'L'},  {40, 'L'}, {40, 'L'}, {11, 'L'},  // NewLine .. VolumeLabel
    {30, 'L'}, {30, 'L'}, {35, 'L'}, {4, 'L'},  {30, 'L'},             // Title .. Comment
    {25, 'L'}, {3, 'R'},  {3, 'R'},  {4, 'R'},  {5, 'R'},  {5, 'R'},   // Genre .. DurationForm
    {9, 'R'},  {10, 'L'}, {8, 'L'},                                    // Length, FileDate, FileTime
    {12, 'R'}, {6, 'R'},  {8, 'R'},  {5, 'R'},                         // LengthComma .. LengthMB
    {3, 'L'},  {3, 'L'},  {1, 'L'},  {5, 'R'},  {4, 'R'},              // Version .. SampleRateKB
    {3, 'L'},  {1, 'L'},  {3, 'L'},  {1, 'L'},  {3, 'L'},  {1, 'L'},   // ErrorProt .. OriginalStar
    {12, 'L'}, {6, 'L'},  {3, 'R'},  {4, 'R'},                         // Mode .. FrameLength
    {3, 'R'},  {3, 'L'},  {3, 'L'},  {3, 'L'},  {3, 'L'},              // SelectedNr .. ValidStar
    {30, 'L'}, {5, 'L'},  {30, 'L'}, {25, 'L'},                        // AlbumArtist .. GenreText
}};
// Catches a missing or surplus row, but not two rows that changed places.
static_assert(static_cast<std::size_t>(TKey::GenreText) + 1 == KeyDefaults.size());

// Reads Item (with its two percent signs).
void ParseItem(std::string_view item, TTemplateItem &parsed)
{
    // FormatText uses one object for all its items, so nothing of the item before may remain.
    parsed = TTemplateItem{};
    parsed.Item = item;
    std::string_view inner = item.size() >= 2 ? item.substr(1, item.size() - 2) : std::string_view{};
    // The key ends at the first comma; a colon belongs to it.
    std::string_view keyText = TrimTextView(inner.substr(0, inner.find(',')));
    // This is how "%%" writes a percent sign. Options after an empty key are ignored.
    if (keyText.empty()) {
        parsed.Kind = TTemplateItem::Percent;
        return;
    }

    TKeyDefault defaults{1, 'L'};
    if (IsNumberText(keyText)) {
        // One character: the key's code modulo 256, code 1 for 0 and for a non-integer.
        int code = 1;
        if (!ParseInt(keyText, code))
            code = 1;
        // 321 gives 65, the letter A. A negative remainder stays negative here and is brought into
        // range by the cast below: -191 becomes 65 too.
        code %= 256;
        if (code == 0)
            code = 1;
        parsed.Kind = TTemplateItem::Char;
        parsed.CharValue = Cp1252CharToUtf8(static_cast<unsigned char>(code));
    } else {
        char upper[LongestKey];
        // Must come before the loop, which writes into a buffer of exactly this length.
        if (keyText.size() > LongestKey)
            return;  // Verbatim
        for (std::size_t k = 0; k < keyText.size(); ++k) {
            char c = keyText[k];
            // Changes ASCII letters and nothing else; other bytes stay and simply match no name.
            upper[k] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (!FindKey(std::string_view(upper, keyText.size()), parsed.Key))
            return;  // Verbatim: the user sees which item was not expanded
        parsed.Kind = TTemplateItem::Field;
        defaults = KeyDefaults[static_cast<std::size_t>(parsed.Key)];
    }

    // Options: alignment letter (field 2) and width (field 3) split at commas and
    // colons, the fill character (field 4) at commas only. A missing field is empty.
    std::array<std::string_view, 3> fields;  // the key, the alignment, the width
    // Without a delimiter the item has no fill either.
    const bool options = SplitFields(inner, ",:", fields) > 1;
    const std::string_view alignField = TrimTextView(fields[1]);
    // The first letter decides, so "right" works like "R". A missing field becomes a zero
    // character, which the test below treats as no valid letter.
    char letter = alignField.empty() ? '\0' : alignField[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    // A missing or unreadable width, or one above MaxItemWidth, ends as -1: with a valid letter
    // the value is then written whole.
    int width = -1;
    if (!ParseInt(TrimTextView(fields[2]), width) || width > MaxItemWidth)
        width = -1;
    // Without a valid letter a given width is dropped as well: %T,,10% comes out like %T%, 30
    // characters aligned left.
    if (letter != 'C' && letter != 'L' && letter != 'R' && letter != 'T') {
        width = 0;
        letter = defaults.Align;
    }
    // Here %T,L% leaves with the title uncut, while %T% and %T,L,0% go on with a width of 0, which
    // stands for the default of 30.
    if (width < 0 || letter == 'T') {
        parsed.Width = -1;
        return;
    }
    parsed.Width = width == 0 ? defaults.Width : width;
    parsed.WidthIsDefault = width == 0;
    parsed.Letter = letter;
    std::array<std::string_view, 4> byComma;  // the fill is the fourth field at commas only
    if (options)
        SplitFields(inner, ",", byComma);
    // Taken as a whole UTF-8 character, not as a byte. With %TR,R,3,0% track 7 becomes 007. A fill
    // of blanks is trimmed to nothing and falls back to the space.
    std::string_view fill = Utf8FirstChar(TrimTextView(byComma[3]));
    parsed.Fill = fill.empty() ? std::string_view(" ") : fill;
}

void AppendFill(std::string &out, std::string_view fill, int count)
{
    // The count is missing characters; zero is usual when a value fills its width.
    if (count <= 0)
        return;
    if (fill.size() == 1) {
        out.append(static_cast<std::size_t>(count), fill[0]);
        return;
    }
    for (int k = 0; k < count; ++k)
        out += fill;
}

// Value aligned in exactly Width characters, appended to Out.
void AppendAligned(std::string &out, std::string_view value, int width, std::string_view fill, char how)
{
    // The default width of SoftNewLine is 0, so that item writes nothing.
    if (width <= 0)
        return;
    // Width counts characters while the cut needs bytes, so both are kept. Two characters of two
    // bytes and one of a single byte make 3 characters but 5 bytes, and the cut falls between
    // characters.
    std::size_t bytes = 0;
    int chars = 0;
    while (chars < width && bytes < value.size()) {
        bytes += static_cast<unsigned char>(value[bytes]) < 0x80 ? 1 : Utf8CharLength(value, bytes);
        ++chars;
    }
    std::string_view cut = value.substr(0, bytes);
    // Zero when the value was cut or fits exactly.
    int missing = width - chars;
    switch (how) {
    case 'L':
        out += cut;
        AppendFill(out, fill, missing);
        break;
    case 'R':
        AppendFill(out, fill, missing);
        out += cut;
        break;
    default:  // 'C': an odd surplus puts the extra fill character on the right
        // "abc" in a width of 8 lacks 5 characters: two go in front and three behind.
        AppendFill(out, fill, missing / 2);
        out += cut;
        AppendFill(out, fill, missing - missing / 2);
        break;
    }
}

}  // namespace

// The value of Key for the file; Storage holds it when it is computed.
std::string_view TMPEGAudio::KeyValue(int KeyIndex, std::string &Storage) const
{
    const TMPEGInfo &I = Info;
    // The view returned by this points into Storage, so the caller must use it before Storage
    // changes or goes out of scope. Other keys return views of literals or of data the file object
    // holds.
    auto own = [&](std::string v) -> std::string_view {
        Storage = std::move(v);
        return Storage;
    };
    switch (static_cast<TKey>(KeyIndex)) {
    case TKey::NewLine: return "\r\n";
    case TKey::SoftNewLine: return "";
    case TKey::Tab: return "\t";
    case TKey::FileName: return I.FileLeaf();
    case TKey::FilePath: return I.FileFolder();
    case TKey::VolumeLabel: {
        std::string_view label(I.VolumeLabel());
        // Keeps what follows the last backslash or colon: "C:MUSIC" gives "MUSIC", and a label
        // without either stays whole.
        std::size_t cut = label.find_last_of("\\:");
        return cut == std::string_view::npos ? label : label.substr(cut + 1);
    }
    case TKey::Title: return TrimTextView(I.Title());
    case TKey::Artist: return TrimTextView(I.Artist());
    case TKey::Album: return TrimTextView(I.Album());
    case TKey::Year: return TrimTextView(I.Year);
    case TKey::Comment: return TrimTextView(I.Comment());
    // The genre number may lie beyond the table, so it is checked first. GenreText gives an empty
    // text in that case, not "Unknown".
    case TKey::Genre: return I.Genre < GenreNames.size() ? GenreNames[I.Genre] : "Unknown";
    case TKey::GenreNr: return own(std::to_string(I.Genre));
    case TKey::Track: return own(std::to_string(I.Track));
    case TKey::Duration: return own(std::to_string(I.Duration));
    case TKey::DurationComma: return own(FormatGrouped(I.Duration));
    // "mm:ss", and "h:mm:ss" from one hour on.
    case TKey::DurationForm: return own(PlayingTimeText(I.Duration, FormatSettings.TimeSeparator));
    case TKey::Length: return own(std::to_string(I.FileLength));
    case TKey::FileDate: {
        TDateTimeParts t = DecodeDateTime(FileDateTime);
        std::string year = std::to_string(t.Year);
        // Day, month and year are joined by dots whatever the user's date settings are. A year
        // below 1000 gets leading zeros: 800 becomes 0800.
        return own(TwoDigits(t.Day) + "." + TwoDigits(t.Month) + "." +
                   std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year);
    }
    case TKey::FileTime: {
        return own(ClockText(DecodeDateTime(FileDateTime), FormatSettings.TimeSeparator));
    }
    case TKey::LengthComma: return own(FormatGrouped(I.FileLength));
    // Whole kilobytes, rounded down: 1536 bytes give 1 here but 2 under LengthKBComma.
    case TKey::LengthKB: return own(std::to_string(I.FileLength / 1024));
    // Halves round away from zero, as the user's number format does.
    case TKey::LengthKBComma: return own(FormatGrouped((I.FileLength + 512) / 1024));
    // Works in tenths, with half a megabyte added for rounding: 5000000 bytes give 50524288 /
    // 1048576 = 48, shown as 4.8 with a point as separator.
    case TKey::LengthMB: return own(OneDecimal((I.FileLength * 10 + 524288) / 1048576));
    // The mask keeps the index between 0 and 3, here as for the layer and mode names.
    case TKey::Version: return VersionNames[I.Version & 3];
    case TKey::Layer: return LayerNames[I.Layer & 3];
    case TKey::LayerNr: return own(std::to_string(I.Layer));
    case TKey::SampleRate: return own(std::to_string(I.SampleRate));
    // 22050 Hz gives 221000 / 1000 = 221 tenths, shown as 22.1.
    case TKey::SampleRateKB: return own(OneDecimal((static_cast<std::int64_t>(I.SampleRate) * 10 + 500) / 1000));
    case TKey::ErrorProt: return I.ErrorProt ? "Yes" : "No";
    case TKey::ErrorProtStar: return I.ErrorProt ? "*" : " ";
    case TKey::Copyright: return I.Copyright ? "Yes" : "No";
    case TKey::CopyrightStar: return I.Copyright ? "*" : " ";
    case TKey::Original: return I.Original ? "Yes" : "No";
    case TKey::OriginalStar: return I.Original ? "*" : " ";
    case TKey::Mode: return ModeNames[I.Mode & 3];
    case TKey::Stereo: return I.Mode == 3 ? "Mono" : "Stereo";
    case TKey::BitRate: return own(std::to_string(I.BitRate));
    case TKey::FrameLength: return own(std::to_string(I.FrameLength));
    case TKey::SelectedNr: return own(std::to_string(I.Selected));
    // Selected is a number, which SelectedNr prints; above zero it counts as selected.
    case TKey::Selected: return I.Selected > 0 ? "Yes" : "No";
    case TKey::SelectedStar: return I.Selected > 0 ? "*" : " ";
    case TKey::Valid: return IsValid() ? "Yes" : "No";
    case TKey::ValidStar: return IsValid() ? "*" : " ";
    // The ID3v2 tag's further texts: empty where its texts were not read ("ID3v1 only").
    // The album artist is the artist where the file names none, as players group.
    case TKey::AlbumArtist: {
        // Null both without a tag and with one whose texts were not read, so one test below covers
        // the two.
        const TId3v2Texts *v2 = Tag2() && Tag2()->TextsRead ? &Tag2()->V2 : nullptr;
        return TrimTextView(v2 && !v2->AlbumArtist.empty() ? std::string_view(v2->AlbumArtist) : I.Artist());
    }
    case TKey::Disc: return Tag2() && Tag2()->TextsRead ? TrimTextView(Tag2()->V2.Disc) : "";
    case TKey::Composer: return Tag2() && Tag2()->TextsRead ? TrimTextView(Tag2()->V2.Composer) : "";
    // The genre as text: the ID3v2 tag's own where it is shown, otherwise the ID3v1 name.
    case TKey::GenreText:
        if (ShowsId3v2() && !Tag2()->V2.Genre.empty())
            return Tag2()->V2.Genre;
        return I.Genre < GenreNames.size() ? GenreNames[I.Genre] : "";
    }
    // Reached when KeyIndex is no value of TKey, since each case above returns.
    return {};
}

void TMPEGAudio::AppendItem(std::string &Out, const TTemplateItem &Parsed) const
{
    // The value may be a view of this string, so it has to live until the value has been appended.
    std::string storage;
    std::string_view value;
    switch (Parsed.Kind) {
    // This kind and Verbatim return before any alignment: width and fill do not apply to them.
    case TTemplateItem::Percent: Out += '%'; return;
    case TTemplateItem::Verbatim: Out += Parsed.Item; return;
    case TTemplateItem::Char: value = Parsed.CharValue; break;
    case TTemplateItem::Field: value = KeyValue(static_cast<int>(Parsed.Key), storage); break;
    }
    // For a playing time of 3661 seconds the text has 7 characters, as in 1:01:01, against a
    // default width of 5; cut to that it would read 1:01: and lose its end.
    int width = Parsed.Width;
    // The default width of a playing time is that of "mm:ss"; from one hour on it widens
    // so that the hours stay. A width the template gives is kept.
    if (Parsed.WidthIsDefault && Parsed.Kind == TTemplateItem::Field && Parsed.Key == TKey::DurationForm)
        width = std::max(width, static_cast<int>(Utf8Length(value)));
    if (width < 0)
        Out += value;
    else
        AppendAligned(Out, value, width, Parsed.Fill, Parsed.Letter);
}

std::string TMPEGAudio::FormatText(std::string_view Template) const
{
    std::string out;
    out.reserve(Template.size() + 32);
    TTemplateItem parsed;
    std::size_t i = 0;  // 0-based here
    while (i < Template.size()) {
        std::size_t p = Template.find('%', i);
        if (p == std::string_view::npos) {
            out.append(Template.substr(i));
            break;
        }
        out.append(Template.substr(i, p - i));
        // The search starts behind the opening sign, so in "100%%" the two signs form one empty
        // item and the result is "100%".
        std::size_t q = Template.find('%', p + 1);
        // A percent sign without a partner ends the output: the message replaces it and all the
        // text behind it.
        if (q == std::string_view::npos) {
            out += "<<<ERROR!!! No end of item definition!>>>";
            break;
        }
        ParseItem(Template.substr(p, q - p + 1), parsed);
        AppendItem(out, parsed);
        i = q + 1;
    }
    return out;
}

// The item must come with both percent signs, because ParseItem drops its first and last character
// unseen. A bare "TR" would leave nothing between them and give "%".
std::string TMPEGAudio::ExpandMacro(std::string_view Item) const
{
    std::string out;
    TTemplateItem parsed;
    ParseItem(Item, parsed);
    AppendItem(out, parsed);
    return out;
}

// With DefaultWidths false, an item that names no width of its own is written at its natural
// length, neither cut nor filled.
TTemplate::TTemplate(std::string_view Template, bool DefaultWidths) : m_Text(Template)
{
    // Pieces and items keep views of m_Text, not of the argument, so m_Text must stay unchanged as
    // long as they are used.
    std::string_view t(m_Text);
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t p = t.find('%', i);
        if (p == std::string_view::npos) {
            m_Pieces.push_back({t.substr(i), nullptr});
            break;
        }
        // Two items side by side, or one at the very start, leave no text between, and no empty
        // piece is stored.
        if (p > i)
            m_Pieces.push_back({t.substr(i, p - i), nullptr});
        std::size_t q = t.find('%', p + 1);
        if (q == std::string_view::npos) {
            // Same message and same end as in FormatText, but stored as a text piece, so it
            // appears in the output for every file.
            m_Pieces.push_back({"<<<ERROR!!! No end of item definition!>>>", nullptr});
            break;
        }
        auto parsed = std::make_unique<TTemplateItem>();
        ParseItem(t.substr(p, q - p + 1), *parsed);
        // WidthIsDefault stays set, which does no harm for a playing time: AppendItem raises the
        // -1 to the length of the text, and that writes it whole.
        if (!DefaultWidths && parsed->WidthIsDefault)
            parsed->Width = -1;
        // The pointer has to be taken before the move below empties parsed. The item itself stays
        // at its address when m_Items grows, since only the owning pointers move.
        m_Pieces.push_back({{}, parsed.get()});
        m_Items.push_back(std::move(parsed));
        i = q + 1;
    }
}

// Defined here because deleting the items through unique_ptr needs the complete TTemplateItem,
// which this file defines.
TTemplate::~TTemplate() = default;

// Gives the first item whose key was not recognised, with its percent signs, or an empty view if
// there is none. An unclosed percent sign is a text piece and is not found here.
std::string_view TTemplate::UnknownItem() const
{
    for (const auto &item : m_Items)
        if (item->Kind == TTemplateItem::Verbatim)
            return item->Item;
    return {};
}

std::string TTemplate::Format(const TMPEGAudio &Audio) const
{
    std::string out;
    out.reserve(m_Text.size() + 32);
    AppendTo(out, Audio);
    return out;
}

// Adds to what Out already holds, so the lines of many files can be gathered in one string.
void TTemplate::AppendTo(std::string &Out, const TMPEGAudio &Audio) const
{
    for (const auto &piece : m_Pieces) {
        // A piece with a null Parsed is plain text; otherwise its Text is empty and the item
        // supplies the output.
        if (piece.Parsed)
            Audio.AppendItem(Out, *piece.Parsed);
        else
            Out += piece.Text;
    }
}
