#include "model/MPGTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/FileSystem.h"
#include "platform/Locale.h"

namespace {

enum class TKey {
    NewLine, SoftNewLine, Tab, FileName, FilePath, VolumeLabel, Title, Artist, Album, Year, Comment,
    Genre, GenreNr, Track, Duration, DurationComma, DurationForm, Length, FileDate, FileTime,
    LengthComma, LengthKB, LengthKBComma, LengthMB, Version, Layer, LayerNr, SampleRate, SampleRateKB,
    ErrorProt, ErrorProtStar, Copyright, CopyrightStar, Original, OriginalStar, Mode, Stereo, BitRate,
    FrameLength, SelectedNr, Selected, SelectedStar, Valid, ValidStar,
};

struct TKeyName {
    std::string_view Name;
    TKey Key;
};

// Every key under its long and its short name, sorted by name for the lookup.
constexpr std::array<TKeyName, 88> KeyNames = [] {
    std::array<TKeyName, 88> names = {{
        {"NEWLINE", TKey::NewLine}, {"NL", TKey::NewLine},
        {"SOFTNEWLINE", TKey::SoftNewLine}, {"#", TKey::SoftNewLine},
        {"TAB", TKey::Tab}, {"TB", TKey::Tab},
        {"FILENAME", TKey::FileName}, {"FN", TKey::FileName},
        {"FILEPATH", TKey::FilePath}, {"FP", TKey::FilePath},
        {"VOLUMELABEL", TKey::VolumeLabel}, {"VL", TKey::VolumeLabel},
        {"TITLE", TKey::Title}, {"T", TKey::Title},
        {"ARTIST", TKey::Artist}, {"A", TKey::Artist},
        {"ALBUM", TKey::Album}, {"ALB", TKey::Album},
        {"YEAR", TKey::Year}, {"Y", TKey::Year},
        {"COMMENT", TKey::Comment}, {"CMNT", TKey::Comment},
        {"GENRE", TKey::Genre}, {"G", TKey::Genre},
        {"GENRENR", TKey::GenreNr}, {"GNR", TKey::GenreNr},
        {"TRACK", TKey::Track}, {"TR", TKey::Track},
        {"DURATION", TKey::Duration}, {"D", TKey::Duration},
        {"DURATIONCOMMA", TKey::DurationComma}, {"DC", TKey::DurationComma},
        {"DURATIONFORM", TKey::DurationForm}, {"DF", TKey::DurationForm},
        {"LENGTH", TKey::Length}, {"L", TKey::Length},
        {"FILEDATE", TKey::FileDate}, {"FD", TKey::FileDate},
        {"FILETIME", TKey::FileTime}, {"FT", TKey::FileTime},
        {"LENGTHCOMMA", TKey::LengthComma}, {"LC", TKey::LengthComma},
        {"LENGTHKB", TKey::LengthKB}, {"LK", TKey::LengthKB},
        {"LENGTHKBCOMMA", TKey::LengthKBComma}, {"LKC", TKey::LengthKBComma},
        {"LENGTHMB", TKey::LengthMB}, {"LM", TKey::LengthMB},
        {"VERSION", TKey::Version}, {"V", TKey::Version},
        {"LAYER", TKey::Layer}, {"LY", TKey::Layer},
        {"LAYERNR", TKey::LayerNr}, {"LYN", TKey::LayerNr},
        {"SAMPLERATE", TKey::SampleRate}, {"SR", TKey::SampleRate},
        {"SAMPLERATEKB", TKey::SampleRateKB}, {"SRK", TKey::SampleRateKB},
        {"ERRORPROT", TKey::ErrorProt}, {"EP", TKey::ErrorProt},
        {"ERRORPROT*", TKey::ErrorProtStar}, {"EP*", TKey::ErrorProtStar},
        {"COPYRIGHT", TKey::Copyright}, {"C", TKey::Copyright},
        {"COPYRIGHT*", TKey::CopyrightStar}, {"C*", TKey::CopyrightStar},
        {"ORIGINAL", TKey::Original}, {"O", TKey::Original},
        {"ORIGINAL*", TKey::OriginalStar}, {"O*", TKey::OriginalStar},
        {"MODE", TKey::Mode}, {"M", TKey::Mode},
        {"STEREO", TKey::Stereo}, {"S", TKey::Stereo},
        {"BITRATE", TKey::BitRate}, {"BR", TKey::BitRate},
        {"FRAMELENGTH", TKey::FrameLength}, {"FL", TKey::FrameLength},
        {"SELECTEDNR", TKey::SelectedNr}, {"SLN", TKey::SelectedNr},
        {"SELECTED", TKey::Selected}, {"SL", TKey::Selected},
        {"SELECTED*", TKey::SelectedStar}, {"SL*", TKey::SelectedStar},
        {"VALID", TKey::Valid}, {"VD", TKey::Valid},
        {"VALID*", TKey::ValidStar}, {"VD*", TKey::ValidStar},
    }};
    std::sort(names.begin(), names.end(), [](const TKeyName &a, const TKeyName &b) { return a.Name < b.Name; });
    return names;
}();

constexpr std::size_t LongestKey = 13;

bool FindKey(std::string_view upper, TKey &key)
{
    auto it = std::lower_bound(KeyNames.begin(), KeyNames.end(), upper,
                               [](const TKeyName &k, std::string_view name) { return k.Name < name; });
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
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

// The user's thousands separator between groups of three digits.
std::string Grouped(std::int64_t n)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += FormatSettings.ThousandSeparator;
        out += digits[i];
    }
    return out;
}

// Tenths as "w.t" with the user's decimal separator.
std::string OneDecimal(std::int64_t tenths)
{
    return std::to_string(tenths / 10) + FormatSettings.DecimalSeparator + std::to_string(tenths % 10);
}

std::string TwoDigits(int n)
{
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

struct TDateTimeParts {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
};

TDateTimeParts DecodeDateTime(double value)
{
    double days = std::floor(value);
    std::int64_t ms = std::llround((value - days) * 86400000.0);
    std::int64_t day = static_cast<std::int64_t>(days);
    if (ms >= 86400000) {
        ++day;
        ms -= 86400000;
    }
    // Civil date of day number Day since 30 December 1899 (1970-01-01 is day 25,569).
    std::int64_t z = day - 25569 + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    TDateTimeParts t;
    t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.Year = static_cast<int>(yoe + era * 400 + (t.Month <= 2));
    std::int64_t seconds = ms / 1000;
    t.Hour = static_cast<int>(seconds / 3600);
    t.Minute = static_cast<int>(seconds / 60 % 60);
    t.Second = static_cast<int>(seconds % 60);
    return t;
}

}  // namespace

std::string TMPEGAudio::FormatText(std::string_view Template) const
{
    std::string out;
    out.reserve(Template.size() + 32);
    std::size_t i = 0;  // 0-based here
    while (i < Template.size()) {
        std::size_t p = Template.find('%', i);
        if (p == std::string_view::npos) {
            out.append(Template.substr(i));
            break;
        }
        out.append(Template.substr(i, p - i));
        std::size_t q = Template.find('%', p + 1);
        if (q == std::string_view::npos) {
            out += "<<<ERROR!!! No end of item definition!>>>";
            break;
        }
        AppendMacro(out, Template.substr(p, q - p + 1));
        i = q + 1;
    }
    return out;
}

std::string TMPEGAudio::ExpandMacro(std::string_view Item) const
{
    std::string out;
    AppendMacro(out, Item);
    return out;
}

void TMPEGAudio::AppendMacro(std::string &Out, std::string_view Item) const
{
    std::string_view inner = Item.size() >= 2 ? Item.substr(1, Item.size() - 2) : std::string_view{};
    std::string_view keyText = TrimTextView(ExtractFieldView(inner, 1, ","));
    if (keyText.empty()) {
        Out += '%';
        return;
    }

    std::string value;
    int width = 0;
    char align = 'L';
    if (IsNumberText(keyText)) {
        // One character: the key's code modulo 256, code 1 for 0 and for a non-integer.
        int code = 1;
        if (!ParseInt(keyText, code))
            code = 1;
        code %= 256;
        if (code == 0)
            code = 1;
        value = Cp1252CharToUtf8(static_cast<unsigned char>(code));
        width = 1;
    } else {
        TKey key;
        char upper[LongestKey];
        if (keyText.size() > LongestKey) {
            Out += Item;
            return;
        }
        for (std::size_t k = 0; k < keyText.size(); ++k) {
            char c = keyText[k];
            upper[k] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (!FindKey(std::string_view(upper, keyText.size()), key)) {
            Out += Item;
            return;
        }
        auto set = [&](std::string v, int w, char a) {
            value = std::move(v);
            width = w;
            align = a;
        };
        const TMPEGInfo &I = Info;
        switch (key) {
        case TKey::NewLine: set("\r\n", 2, 'L'); break;
        case TKey::SoftNewLine: set("", 0, 'L'); break;
        case TKey::Tab: set("\t", 1, 'L'); break;
        case TKey::FileName: set(ExtractFileName(I.FileName), 40, 'L'); break;
        case TKey::FilePath: set(ExtractFilePath(I.FileName), 40, 'L'); break;
        case TKey::VolumeLabel: {
            std::size_t cut = I.VolumeLabel.find_last_of("\\:");
            set(cut == std::string::npos ? I.VolumeLabel : I.VolumeLabel.substr(cut + 1), 11, 'L');
            break;
        }
        case TKey::Title: set(TrimText(I.Title), 30, 'L'); break;
        case TKey::Artist: set(TrimText(I.Artist), 30, 'L'); break;
        case TKey::Album: set(TrimText(I.Album), 35, 'L'); break;
        case TKey::Year: set(TrimText(I.Year), 4, 'L'); break;
        case TKey::Comment: set(TrimText(I.Comment), 30, 'L'); break;
        case TKey::Genre: set(GetGenreText(), 25, 'L'); break;
        case TKey::GenreNr: set(std::to_string(I.Genre), 3, 'R'); break;
        case TKey::Track: set(std::to_string(I.Track), 3, 'R'); break;
        case TKey::Duration: set(std::to_string(I.Duration), 4, 'R'); break;
        case TKey::DurationComma: set(Grouped(I.Duration), 5, 'R'); break;
        case TKey::DurationForm: {
            TDateTimeParts t = DecodeDateTime(SecondsToTime(I.Duration));
            set(TwoDigits(t.Minute) + FormatSettings.TimeSeparator + TwoDigits(t.Second), 5, 'R');
            break;
        }
        case TKey::Length: set(std::to_string(I.FileLength), 9, 'R'); break;
        case TKey::FileDate: {
            TDateTimeParts t = DecodeDateTime(FileDateTime);
            std::string year = std::to_string(t.Year);
            set(TwoDigits(t.Day) + "." + TwoDigits(t.Month) + "." + std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year,
                10, 'L');
            break;
        }
        case TKey::FileTime: {
            TDateTimeParts t = DecodeDateTime(FileDateTime);
            const std::string &sep = FormatSettings.TimeSeparator;
            set(TwoDigits(t.Hour) + sep + TwoDigits(t.Minute) + sep + TwoDigits(t.Second), 8, 'L');
            break;
        }
        case TKey::LengthComma: set(Grouped(I.FileLength), 12, 'R'); break;
        case TKey::LengthKB: set(std::to_string(I.FileLength / 1024), 6, 'R'); break;
        // Halves round away from zero, as the user's number format does.
        case TKey::LengthKBComma: set(Grouped((I.FileLength + 512) / 1024), 8, 'R'); break;
        case TKey::LengthMB: set(OneDecimal((I.FileLength * 10 + 524288) / 1048576), 5, 'R'); break;
        case TKey::Version: set(VersionNames[I.Version & 3], 3, 'L'); break;
        case TKey::Layer: set(GetLayerText(), 3, 'L'); break;
        case TKey::LayerNr: set(std::to_string(I.Layer), 1, 'L'); break;
        case TKey::SampleRate: set(std::to_string(I.SampleRate), 5, 'R'); break;
        case TKey::SampleRateKB: set(OneDecimal((static_cast<std::int64_t>(I.SampleRate) * 10 + 500) / 1000), 4, 'R'); break;
        case TKey::ErrorProt: set(GetErrorProtText("Yes", "No"), 3, 'L'); break;
        case TKey::ErrorProtStar: set(GetErrorProtText("*", " "), 1, 'L'); break;
        case TKey::Copyright: set(GetCopyrightText("Yes", "No"), 3, 'L'); break;
        case TKey::CopyrightStar: set(GetCopyrightText("*", " "), 1, 'L'); break;
        case TKey::Original: set(GetOriginalText("Yes", "No"), 3, 'L'); break;
        case TKey::OriginalStar: set(GetOriginalText("*", " "), 1, 'L'); break;
        case TKey::Mode: set(GetModeText(), 12, 'L'); break;
        case TKey::Stereo: set(I.Mode == 3 ? "Mono" : "Stereo", 6, 'L'); break;
        case TKey::BitRate: set(std::to_string(I.BitRate), 3, 'R'); break;
        case TKey::FrameLength: set(std::to_string(I.FrameLength), 4, 'R'); break;
        case TKey::SelectedNr: set(std::to_string(I.Selected), 3, 'R'); break;
        case TKey::Selected: set(GetSelectedText("Yes", "No"), 3, 'L'); break;
        case TKey::SelectedStar: set(GetSelectedText("*", " "), 3, 'L'); break;
        case TKey::Valid: set(GetValidText("Yes", "No"), 3, 'L'); break;
        case TKey::ValidStar: set(GetValidText("*", " "), 3, 'L'); break;
        }
    }

    // Options: alignment letter and width split at commas and colons, fill at commas only.
    std::string_view alignField = TrimTextView(ExtractFieldView(inner, 2, ",:"));
    char letter = alignField.empty() ? '\0' : alignField[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    int itemWidth = -1;
    if (!ParseInt(TrimTextView(ExtractFieldView(inner, 3, ",:")), itemWidth))
        itemWidth = -1;
    if (letter != 'C' && letter != 'L' && letter != 'R' && letter != 'T') {
        itemWidth = 0;
        letter = align;
    }
    if (itemWidth < 0) {
        Out += value;
        return;
    }
    if (itemWidth == 0)
        itemWidth = width;
    std::string_view fill = Utf8FirstChar(TrimTextView(ExtractFieldView(inner, 4, ",")));
    if (fill.empty())
        fill = " ";
    switch (letter) {
    case 'C': Out += AlignCenter(value, itemWidth, fill); break;
    case 'L': Out += AlignLeft(value, itemWidth, fill); break;
    case 'R': Out += AlignRight(value, itemWidth, fill); break;
    default: Out += value; break;
    }
}
