/*
 * Checks how TMPEGAudio turns templates with percent-delimited items into text. The tests fill a
 * TMPEGAudio in memory, expand templates through FormatText or ExpandMacro, and compare the result
 * byte for byte, so blanks and UTF-8 sequences count. Table-driven tests start from SampleAudio
 * and, where a case needs other data, change a fresh copy first. Separators come from the global
 * FormatSettings, which one test replaces. The last test covers the stored macro, whose result is
 * computed ahead and read back later.
 */
#include "model/MPEGAudio.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "model/text/TextUtils.h"
#include "platform/Locale.h"
#include "tests/support/LocaleFixture.h"

using namespace std::string_literals;

namespace {

// Stands in for an item that has no closing percent sign, along with all the text after it.
const std::string NoEnd = "<<<ERROR!!! No end of item definition!>>>";

// 3 February 2001, 04:05:07 as days since 30 December 1899. The time lies just below
// its second in binary, so a decoder that truncates shows 04:05:06.
const double SampleDateTime = 36925 + (4 * 3600 + 5 * 60 + 7) / 86400.0;

// A file that was never opened: the templates read the members only.
TMPEGAudio SampleAudio()
{
    TMPEGAudio a;
    TMPEGInfo &i = a.Info;
    i.Header = "TAG";
    i.SetTitle("Song Title");
    i.SetArtist("Artist Name");
    i.SetAlbum("Album Name");
    i.Year = "1999";
    i.SetComment("Comment");
    i.Genre = 17;  // "Rock"
    i.Track = 5;
    // 3725 s is 1 h, 2 min and 5 s, so the sample exercises the hour form 1:02:05 and also needs a
    // thousands separator.
    i.Duration = 3725;
    i.FileLength = 3670016;  // 3.5 MiB
    i.Version = 1;
    i.Layer = 3;
    i.SampleRate = 44100;
    i.BitRate = 128;
    i.Mode = 1;
    i.Copyright = 0;
    i.Original = 1;
    i.ErrorProt = 1;
    i.Padding = 0;
    // Fits the other values: 144 * 128000 / 44100 is 417.96, cut down to 417 with no padding byte.
    i.FrameLength = 417;
    i.SetFileName("/music/Some Artist/Song.mp3");
    // 981173107 s after the start of 1970 (UTC) is the same moment as SampleDateTime. A FileDate
    // of 0 would make the VALID item say No.
    i.FileDate = EncodeFileDate(981173107);
    i.SetVolumeLabel("MUSIC");
    // Not a flag but a number: SELECTEDNR prints the 2, while SELECTED only tells it from 0.
    i.Selected = 2;
    // FILEDATE and FILETIME are read from this member of the audio object, not from Info.FileDate.
    a.FileDateTime = SampleDateTime;
    return a;
}

std::string Spaces(int N)
{
    // Parentheses pick the constructor that takes a count and a character. N must not be negative,
    // since it would turn into a huge size and throw.
    return std::string(N, ' ');
}

using TemplateTest = kt::CLocaleTest;

// One key in its two spellings, which must both give the same text.
struct KeyCase {
    const char *Long;
    const char *Short;
    std::string Expected;
};

// An item with only a key gets that key's own width and alignment. Text is filled on the right, as
// with ARTIST (11 characters + 19 blanks = 30), and many numbers on the left, as with TRACK, where
// 5 becomes two blanks and a 5. Changing a default width breaks the row here and also templates
// that rely on columns.
TEST_F(TemplateTest, EveryKeyAtItsDefault)
{
    const KeyCase cases[] = {
        {"NEWLINE", "NL", "\r\n"},
        {"SOFTNEWLINE", "#", ""},
        {"TAB", "TB", "\t"},
        {"FILENAME", "FN", "Song.mp3" + Spaces(32)},
        {"FILEPATH", "FP", "/music/Some Artist/" + Spaces(21)},
        {"VOLUMELABEL", "VL", "MUSIC" + Spaces(6)},
        {"TITLE", "T", "Song Title" + Spaces(20)},
        {"ARTIST", "A", "Artist Name" + Spaces(19)},
        {"ALBUM", "ALB", "Album Name" + Spaces(25)},
        {"YEAR", "Y", "1999"},
        {"COMMENT", "CMNT", "Comment" + Spaces(23)},
        {"GENRE", "G", "Rock" + Spaces(21)},
        {"GENRENR", "GNR", " 17"},
        {"TRACK", "TR", "  5"},
        {"DURATION", "D", "3725"},
        {"DURATIONCOMMA", "DC", "3,725"},
        {"DURATIONFORM", "DF", "1:02:05"},
        {"LENGTH", "L", "  3670016"},
        {"FILEDATE", "FD", "03.02.2001"},
        {"FILETIME", "FT", "04:05:07"},
        {"LENGTHCOMMA", "LC", "   3,670,016"},
        {"LENGTHKB", "LK", "  3584"},
        {"LENGTHKBCOMMA", "LKC", "   3,584"},
        {"LENGTHMB", "LM", "  3.5"},
        {"VERSION", "V", "1.0"},
        {"LAYER", "LY", "III"},
        {"LAYERNR", "LYN", "3"},
        {"SAMPLERATE", "SR", "44100"},
        {"SAMPLERATEKB", "SRK", "44.1"},
        {"ERRORPROT", "EP", "Yes"},
        {"ERRORPROT*", "EP*", "*"},
        {"COPYRIGHT", "C", "No "},
        {"COPYRIGHT*", "C*", " "},
        {"ORIGINAL", "O", "Yes"},
        {"ORIGINAL*", "O*", "*"},
        {"MODE", "M", "Joint-Stereo"},
        {"STEREO", "S", "Stereo"},
        {"BITRATE", "BR", "128"},
        {"FRAMELENGTH", "FL", " 417"},
        {"SELECTEDNR", "SLN", "  2"},
        {"SELECTED", "SL", "Yes"},
        {"SELECTED*", "SL*", "*  "},
        {"VALID", "VD", "Yes"},
        {"VALID*", "VD*", "*  "},
    };
    const TMPEGAudio a = SampleAudio();
    // An assertion, not an expectation: the VALID rows make no sense if the sample itself is not
    // valid.
    ASSERT_TRUE(a.IsValid());
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.Long);
        // The s suffix makes the first operand a std::string; two plain character pointers could
        // not be added.
        EXPECT_EQ(a.FormatText("%"s + c.Long + "%"), c.Expected);
        EXPECT_EQ(a.FormatText("%"s + c.Short + "%"), c.Expected);
        std::string lower = c.Long;
        // Only A to Z change, so the # and * in some keys stay as they are.
        for (char &ch : lower)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        EXPECT_EQ(a.FormatText("%" + lower + "%"), c.Expected);
    }
}

// One template with its expected text. Change, if given, alters the sample before the expansion;
// it is a plain function pointer, so the lambdas in the tables cannot capture anything.
struct ItemCase {
    std::string Template;
    std::string Expected;
    void (*Change)(TMPEGAudio &) = nullptr;
};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a count to
// maintain.
template <std::size_t N> void ExpectExpansions(const ItemCase (&Cases)[N])
{
    for (const ItemCase &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(c.Template));
        // Built anew for each case, so that a Change cannot leak into the next row.
        TMPEGAudio a = SampleAudio();
        if (c.Change)
            c.Change(a);
        EXPECT_EQ(a.FormatText(c.Template), c.Expected);
    }
}

// Signs are matched in reading order: the first opens an item and the next closes it. In
// %A,T%%T,T% the two middle signs therefore close one item and open another, and are not an
// escaped percent sign. An empty or blank key gives a single % and ignores the width, so %,R,5% is
// not padded. In %%% the first two make a %, and the third is left open.
TEST_F(TemplateTest, PercentSignsPairFromTheLeft)
{
    const ItemCase cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"%%", "%"},
        {"100%% sure", "100% sure"},
        {"%,R,5%", "%"},
        {"% ,R,5%", "%"},
        {"100%", "100" + NoEnd},
        {"a%T,T%b%c", "aSong Titleb" + NoEnd},
        {"%%%", "%" + NoEnd},
        {"%A,T%%T,T%", "Artist NameSong Title"},
        {"%#%x", "x"},
    };
    ExpectExpansions(cases);
}

// The letter after the key chooses T (trimmed, no width), L, R or C, in either case. Alignment
// starts from the bare value, not the padded default, so %TR,R,2,0% gives 05. Too long a value
// keeps its front even when right-aligned: width 10 leaves Artist Nam. When centring, an odd spare
// character goes to the right: 14 - 11 = 3 puts one star before and two after.
TEST_F(TemplateTest, AlignmentWidthAndFill)
{
    // Widths count characters, not bytes: Ève Müller has 10 characters in 12 bytes, so width 12
    // still adds two dots. Only the first character of the fill is used, and an empty fill means a
    // blank.
    const ItemCase cases[] = {
        {"%a%", "Artist Name" + Spaces(19)},
        {"% a %", "Artist Name" + Spaces(19)},
        {"%A%", "Thirty-five characters of artist"s.substr(0, 30),
         [](TMPEGAudio &a) { a.Info.SetArtist("Thirty-five characters of artist"); }},
        {"%A,T%", "Artist Name"},
        {"%A,L%", "Artist Name"},
        {"%A,t,10%", "Artist Name"},
        {"%A,R,10,.%", "Artist Nam"},
        {"%A,R,10,.%", ".......Abc", [](TMPEGAudio &a) { a.Info.SetArtist("Abc"); }},
        {"%A,R,12,.%", "..Ève Müller", [](TMPEGAudio &a) { a.Info.SetArtist("Ève Müller"); }},
        {"%A,L,12,.%", "Ève Müller..", [](TMPEGAudio &a) { a.Info.SetArtist("Ève Müller"); }},
        {"%A,C,15,*%", "**Artist Name**"},
        {"%A,c,14,*%", "*Artist Name**"},
        {"%A,Right,13%", "  Artist Name"},
        {"%A,R, 13 %", "  Artist Name"},
        // Width 0 means the default width, in the given alignment.
        {"%A,R,0%", Spaces(19) + "Artist Name"},
        // Without a valid letter the default applies and the width is ignored.
        {"%A,,13%", "Artist Name" + Spaces(19)},
        {"%A,X,13%", "Artist Name" + Spaces(19)},
        // A width that is not a number, or a negative one, leaves the value as it is.
        {"%A,R,x%", "Artist Name"},
        {"%A,R,-5%", "Artist Name"},
        // Widths are bounded; a larger one counts as not a number.
        {"%A,R," + std::to_string(MaxItemWidth) + "%", Spaces(MaxItemWidth - 11) + "Artist Name"},
        {"%A,R," + std::to_string(MaxItemWidth + 1) + "%", "Artist Name"},
        {"%A,C,2147483647,*%", "Artist Name"},
        {"%A,,2147483647%", "Artist Name" + Spaces(19)},
        {"%#,L,99999999%", ""},
        {"%TR,R,2,0%", "05"},
        {"%TR,L,4,-%", "5---"},
        {"%TR,R,3,%", "  5"},
        {"%TR,R,3,€%", "€€5"},
        {"%TR,R,3,éx%", "éé5"},
        // The fill is the fourth field at commas only; colons only part letter and width.
        {"%TR,R:5,*%", "    5"},
        {"%TR,R:5,,*%", "****5"},
        {"%T,R:5%", "Song "},
        // The key ends at a comma, so this key is 'T:R:5'.
        {"%T:R:5%", "%T:R:5%"},
        {"%Time%", "%Time%"},
        {"%Time,R,10%", "%Time,R,10%"},
        {"%SOFTNEWLINE%", ""},
        {"%#%", ""},
        {"%#,L,3%", "   "},
        {"%#,R,3,x%", "xxx"},
        {"%NL,L,4,.%", "\r\n.."},
    };
    ExpectExpansions(cases);
}

TEST_F(TemplateTest, TagFieldsAreTrimmed)
{
    // The s suffix keeps the NULs inside the literals; a plain character pointer would end at the
    // first one. The brackets make the edges of a value visible. A NUL in the year shows as a
    // blank, while the comment ends at its first NUL. Trimming takes blanks but leaves a tab.
    const ItemCase cases[] = {
        // Year keeps its raw bytes, NULs included.
        {"%Y%", "99  ", [](TMPEGAudio &a) { a.Info.Year = "99\0\0"s; }},
        {"%Y%", "    ", [](TMPEGAudio &a) { a.Info.Year = "\0\0\0\0"s; }},
        {"[%T,T%]", "[Song]", [](TMPEGAudio &a) { a.Info.SetTitle("  Song  "); }},
        {"[%CMNT,T%]", "[Note]", [](TMPEGAudio &a) { a.Info.SetComment("Note\0junk"s); }},
        {"[%A,T%]", "[\tA]", [](TMPEGAudio &a) { a.Info.SetArtist(" \tA "); }},
    };
    ExpectExpansions(cases);
}

// A key made of digits is a character code, reduced modulo 256, with 0 replaced by 1. So 321 - 256
// = 65 gives A, and 256 becomes 0 and then 1. The result is UTF-8: 128 gives the euro sign, and
// 129, which Windows-1252 leaves undefined, passes through as U+0081. Width and fill work as for
// other items.
TEST_F(TemplateTest, NumericKeysAreWindows1252Characters)
{
    const ItemCase cases[] = {
        {"%13%%10%", "\r\n"},
        {"%0%", "\x01"},
        {"%256%", "\x01"},
        {"%321%", "A"},
        {"%65,R,3%", "  A"},
        {"%233%", "é"},
        {"%128%", "€"},
        {"%129%", "\xC2\x81"},
        {"%159%", "Ÿ"},
        {"%233,C,3,-%", "-é-"},
        // Digits and points that are no integer give code 1.
        {"%1.5%", "\x01"},
        {"%...%", "\x01"},
    };
    ExpectExpansions(cases);

    // Too large for any integer type: still one character and no error.
    const TMPEGAudio a = SampleAudio();
    std::string huge;
    EXPECT_NO_THROW(huge = a.FormatText("%99999999999999999999%"));
    // Only the length is checked; which character comes out is left open.
    EXPECT_EQ(Utf8Length(huge), 1u);
}

TEST_F(TemplateTest, ValuesOfOtherFiles)
{
    // A default width cuts a number that is too long, so 1234567890 loses its last digit in the
    // nine places of LENGTH; the T letter shows it whole. For the two KB forms, 1025000 / 1024 =
    // 1000.98 gives 1000 cut down and 1,001 rounded.
    const ItemCase cases[] = {
        {"%L%", "123456789", [](TMPEGAudio &a) { a.Info.FileLength = 1234567890; }},
        {"%L,T%", "1234567890", [](TMPEGAudio &a) { a.Info.FileLength = 1234567890; }},
        {"%LM% MB", "  3.5 MB"},
        {"%LM%", "  0.0", [](TMPEGAudio &a) { a.Info.FileLength = 0; }},
        {"%LM%", "100.0", [](TMPEGAudio &a) { a.Info.FileLength = 104857600; }},
        {"%LC%", Spaces(11) + "0", [](TMPEGAudio &a) { a.Info.FileLength = 0; }},
        // The KB value is cut down, the KB-with-separators value rounded.
        {"%LK,T%/%LKC,T%", "1000/1,001", [](TMPEGAudio &a) { a.Info.FileLength = 1025000; }},
        // Files of 2 GiB and more.
        {"%L,T% %LC,T% %LK,T% %LKC,T% %LM,T%", "5000000001 5,000,000,001 4882812 4,882,813 4768.4",
         [](TMPEGAudio &a) { a.Info.FileLength = 5000000001; }},
        {"%DF%", "00:00", [](TMPEGAudio &a) { a.Info.Duration = 0; }},
        {"%DF%", "00:59", [](TMPEGAudio &a) { a.Info.Duration = 59; }},
        {"%DF%", "59:59", [](TMPEGAudio &a) { a.Info.Duration = 3599; }},
        {"%DF%", "1:00:00", [](TMPEGAudio &a) { a.Info.Duration = 3600; }},
        {"%DF%", "1:10:00", [](TMPEGAudio &a) { a.Info.Duration = 4200; }},
        {"%DF%", "18:12:15", [](TMPEGAudio &a) { a.Info.Duration = 65535; }},
        // A width the template gives still cuts; the default one widens for the hours.
        {"%DF,R,4%", "1:10", [](TMPEGAudio &a) { a.Info.Duration = 4200; }},
        {"%DF,R,0%", "1:10:00", [](TMPEGAudio &a) { a.Info.Duration = 4200; }},
        {"%DF,R,0%", "04:05", [](TMPEGAudio &a) { a.Info.Duration = 245; }},
        {"%D,T% %DC,T%", "65535 65,535", [](TMPEGAudio &a) { a.Info.Duration = 65535; }},
        {"%DC%", "    0", [](TMPEGAudio &a) { a.Info.Duration = 0; }},
        {"%SRK%", "48.0", [](TMPEGAudio &a) { a.Info.SampleRate = 48000; }},
        {"%SRK%", " 8.0", [](TMPEGAudio &a) { a.Info.SampleRate = 8000; }},
        {"%S%", "Mono  ", [](TMPEGAudio &a) { a.Info.Mode = 3; }},
        {"%S%", "Stereo", [](TMPEGAudio &a) { a.Info.Mode = 2; }},
        {"%M,T%", "Single-Channel", [](TMPEGAudio &a) { a.Info.Mode = 3; }},
        {"%G,T%", "Unknown", [](TMPEGAudio &a) { a.Info.Genre = 255; }},
        {"%G,T%", "Unknown", [](TMPEGAudio &a) { a.Info.Genre = 80; }},
        {"%G,T%|%GNR%", "Hard Rock| 79", [](TMPEGAudio &a) { a.Info.Genre = 79; }},
        {"%V%|%LY%|%LYN%", "2.5|I  |1",
         [](TMPEGAudio &a) {
             // A code, not the version itself: 3 prints as 2.5, and 0 as Unknown.
             a.Info.Version = 3;
             a.Info.Layer = 1;
         }},
        {"%V,T%", "Unknown", [](TMPEGAudio &a) { a.Info.Version = 0; }},
        {"%VD%|%VD*%|%SL%|%SL*%|%SLN%", "No |   |No |   |  0",
         [](TMPEGAudio &a) {
             // This alone switches VALID to No; Selected has no part in it.
             a.Info.FileDate = 0;
             a.Info.Selected = 0;
         }},
        {"%EP%|%EP*%|%C%|%C*%|%O%|%O*%", "No | |Yes|*|No | ",
         [](TMPEGAudio &a) {
             a.Info.ErrorProt = 0;
             a.Info.Copyright = 1;
             a.Info.Original = 0;
         }},
        // A label holding a device path shows its last part.
        {"%VL,T%", "Music", [](TMPEGAudio &a) { a.Info.SetVolumeLabel("\\\\srv\\Music"); }},
        {"%VL,T%", "DATA", [](TMPEGAudio &a) { a.Info.SetVolumeLabel("C:DATA"); }},
        {"%VL,T%", "", [](TMPEGAudio &a) { a.Info.SetVolumeLabel(""); }},
        {"[%FN,T%][%FP,T%]", "[Song.mp3][/]", [](TMPEGAudio &a) { a.Info.SetFileName("/Song.mp3"); }},
        {"%FN%", "Ünïcode name.mp3" + Spaces(24), [](TMPEGAudio &a) { a.Info.SetFileName("/music/Ünïcode name.mp3"); }},
    };
    ExpectExpansions(cases);
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day, so
// 36585.75 is 18:00 on 29 February 2000. The last row, one second before midnight, must not roll
// over into the next day.
TEST_F(TemplateTest, FileDateAndTime)
{
    struct Case {
        double DateTime;
        std::string Expected;
    };
    const Case cases[] = {
        {0, "30.12.1899 00:00:00"},  // not examined
        {1, "31.12.1899 00:00:00"},
        {61, "01.03.1900 00:00:00"},  // 1900 was no leap year
        {36585.75, "29.02.2000 18:00:00"},
        {SampleDateTime, "03.02.2001 04:05:07"},
        {45000 + 86399 / 86400.0, "15.03.2023 23:59:59"},
    };
    for (const Case &c : cases) {
        TMPEGAudio a = SampleAudio();
        a.FileDateTime = c.DateTime;
        EXPECT_EQ(a.FormatText("%FD% %FT%"), c.Expected) << c.DateTime;
    }
}

TEST_F(TemplateTest, SeparatorsComeFromFormatSettings)
{
    struct Case {
        TFormatSettings Settings;
        std::string Template;
        std::string Expected;
    };
    // The thousands, decimal and time separators, then a time pattern. FILETIME takes the
    // separator but not the pattern: it still prints 04.05.07, with two-digit hours, seconds and
    // no AM or PM mark.
    const TFormatSettings german{".", ",", ".", "h:nn AMPM"};
    // A narrow no-break space between thousands and an Arabic decimal separator: one
    // character each in the alignment.
    const TFormatSettings wide{"\u202F", "\u066B", "\u00B7", "hh:nn:ss"};
    // The width of 12 for LENGTHCOMMA holds for both settings: 9 characters and 3 blanks, although
    // the narrow space takes three bytes in UTF-8.
    const Case cases[] = {
        {german, "%DC%|%DF%|%FT%|%FD%", "3.725|1.02.05|04.05.07|03.02.2001"},
        {german, "%LC%|%LKC%|%LM%|%SRK%", "   3.670.016|   3.584|  3,5|44,1"},
        {german, "%LM% MB", "  3,5 MB"},
        // Plain numbers have no separators.
        {german, "%D%|%L%|%SR%|%LK%", "3725|  3670016|44100|  3584"},
        {wide, "%LC%|%LM%", "   3\u202F670\u202F016|  3\u066B5"},
        {wide, "%DF%|%FT%", "1\u00B702\u00B705|04\u00B705\u00B707"},
    };
    const TMPEGAudio a = SampleAudio();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Template);
        // FormatText reads this global when it is called, so one audio object serves all the
        // cases, and the assignment must come before the call.
        FormatSettings = c.Settings;
        EXPECT_EQ(a.FormatText(c.Template), c.Expected);
    }
}

TEST_F(TemplateTest, ExpandMacroTakesOneItem)
{
    const TMPEGAudio a = SampleAudio();
    EXPECT_EQ(a.ExpandMacro("%TR,R,2,0%"), "05");
    EXPECT_EQ(a.ExpandMacro("%%"), "%");
    // An unknown key comes back unchanged, with its percent signs and fields.
    EXPECT_EQ(a.ExpandMacro("%Time,R,5%"), "%Time,R,5%");
    EXPECT_EQ(a.ExpandMacro("%233%"), "é");
}

TEST_F(TemplateTest, MacroResultFollowsTheData)
{
    TMPEGAudio a = SampleAudio();
    EXPECT_EQ(a.MacroText(), "");
    EXPECT_EQ(a.MacroResult(), "");

    // Setting the macro computes its result at once from the current data.
    a.SetMacro("%A,T%/%T,T%/%TR%");
    EXPECT_EQ(a.MacroText(), "%A,T%/%T,T%/%TR%");
    EXPECT_EQ(a.MacroResult(), "Artist Name/Song Title/  5");

    // Assigning Title directly does not recompute; the setters do.
    a.Info.SetTitle("New Title");
    EXPECT_EQ(a.MacroResult(), "Artist Name/Song Title/  5");
    // The whole template is expanded again, not just the artist, which is why the title assigned
    // earlier shows up now.
    a.SetArtist("Other");
    EXPECT_EQ(a.MacroResult(), "Other/New Title/  5");
    a.SetTrack(12);
    EXPECT_EQ(a.MacroResult(), "Other/New Title/ 12");

    // Clears the data but keeps the macro and recomputes it: artist and title become [notag], and
    // the track becomes 0 in its three places.
    a.ResetInfo();
    EXPECT_EQ(a.MacroText(), "%A,T%/%T,T%/%TR%");
    EXPECT_EQ(a.MacroResult(), "[notag]/[notag]/  0");
}

}  // namespace
