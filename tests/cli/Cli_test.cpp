// kelvane-cli run as a program: its output on real lame files and synthetic frames, its
// file changes, and its errors on bad input.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <memory>

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"
#include "tests/support/TestSupport.h"

namespace {

using kt::Bytes;

// Runs the command-line program as a child process and checks its exit status, both output streams
// and the files it leaves on disk. Inputs are lame-made fixtures, four-frame synthetic files and
// deliberately bad ones, placed in temporary folders where a test changes them. JSON output passes
// through Lines and TJsonReader into records, which Field searches by key and
// ExpectRecordMatchesModel compares with a TMPEGAudio on the same path. The key list here fixes
// the record's order for the JSON and text tests alike. ExpectOneLineError checks failures: status
// 1 for a file that cannot be used, 2 for a wrong command line.
const std::vector<std::string> RecordKeys = {
    "Header",           "Title",        "Artist",  "Album",       "Year",       "Comment",  "Genre",       "Track",
    "Duration",         "FileLength",   "Version", "Layer",       "SampleRate", "BitRate",  "Mode",        "Copyright",
    "Original",         "ErrorProt",    "Padding", "FrameLength", "FileName",   "FileDate", "VolumeLabel", "Selected",
    "FirstValidHeader", "FileDateTime", "IsValid",
};

// Args is taken by value, so the program's path can be put in front without changing the caller's
// list. Callers therefore begin with the subcommand.
kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// Puts quotes around each argument so that an empty one, or one with spaces, can still be seen in
// a failure message: the list tag, f, --genre and an empty string ends in ''.
std::string Describe(const std::vector<std::string> &Args)
{
    std::string out = "kelvane-cli";
    for (const auto &a : Args)
        out += " '" + a + "'";
    return out;
}

// A failure is exactly one line on standard error, with the program's name in front.
void ExpectOneLineError(const kt::RunResult &R, int Status, const std::string &Context)
{
    // These checks are EXPECT, not ASSERT, so a caller looping over many cases goes on to the next
    // one after a failure. Context says which case it was.
    EXPECT_EQ(R.Status, Status) << Context << "\nstderr: " << R.Err;
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_EQ(R.Err.rfind("kelvane-cli: ", 0), 0u) << Context << "\nstderr: " << R.Err;
    // One newline in all, together with the next check that the last character is a newline, means
    // exactly one complete line.
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << Context << "\nstderr: " << R.Err;
    EXPECT_TRUE(!R.Err.empty() && R.Err.back() == '\n') << Context;
}

// Takes the length of each sequence from its lead byte, then asks for that many continuation
// bytes. For 0xC3 0xA9, 0xC3 >> 5 is 6, so n is 2, and 0xA9 & 0xC0 gives 0x80 as required. Empty
// text passes.
bool IsValidUtf8(const std::string &Text)
{
    for (std::size_t i = 0; i < Text.size();) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        // Zero marks a byte that cannot start a character, such as a stray continuation byte 0x80
        // to 0xBF or anything from 0xF8 up.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test must come before the inner loop, which reads up to Text[i + n - 1]. Lead
        // bytes 0xC0 and 0xC1 are refused because they could only spell values below 0x80, which
        // have a one-byte form.
        if (n == 0 || i + n > Text.size() || (n == 2 && c < 0xC2))
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// A JSON object as kelvane-cli writes one: keys in order, each value either a decoded
// string ('s'), the text of a number ('n'), true/false ('b'), null ('z') or an object
// ('o', in Members).
struct TJsonValue {
    // Zero means no value at all. Field returns such a value for a key that is not there, so a
    // check on Kind tells a missing key from an empty string.
    char Kind = 0;
    std::string Text;
    // Set only for kind 'o' and null otherwise, so check Kind before dereferencing. The pointer is
    // needed because TJsonValue is still incomplete here and contains itself; copies of a value
    // share the same members.
    std::shared_ptr<std::vector<std::pair<std::string, TJsonValue>>> Members;
};
using TJsonObject = std::vector<std::pair<std::string, TJsonValue>>;

// A recursive descent over one line with a single cursor: Object calls String and Value, and Value
// calls Object again for a nested object. Each returns an empty optional at the first mismatch and
// does not rewind, so a reader that has failed is not to be used again. Spaces between tokens and
// arrays are refused, which holds the program to its compact form.
class TJsonReader {
public:
    // Only a reference is kept, so the text must outlive the reader. ParseRecords meets this by
    // reading a line that lives until the end of the loop step.
    explicit TJsonReader(const std::string &Text) : m_Text(Text) {}

    // Whole demands that nothing follows the closing brace. Value passes false for a nested
    // object, since the outer one continues after it. Members are stored in the order met and
    // repeated keys are kept, which lets ParseRecords check the key order exactly.
    std::optional<TJsonObject> Object(bool Whole = true)
    {
        TJsonObject object;
        if (!Take('{'))
            return std::nullopt;
        // The empty object has to be settled here, because the loop below insists on at least one
        // key.
        if (Take('}'))
            return !Whole || m_Pos == m_Text.size() ? std::optional(object) : std::nullopt;
        // After a comma another key must follow, so a trailing comma as in {"a":1,} fails when
        // String meets the brace.
        do {
            auto key = String();
            if (!key || !Take(':'))
                return std::nullopt;
            auto value = Value();
            if (!value)
                return std::nullopt;
            object.emplace_back(*key, *value);
        } while (Take(','));
        if (!Take('}') || (Whole && m_Pos != m_Text.size()))
            return std::nullopt;
        return object;
    }

    // Returns the decoded text without its quotes. Reaching the end of the text before a closing
    // quote is a failure, as is an escape JSON does not know.
    std::optional<std::string> String()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string out;
        while (m_Pos < m_Text.size()) {
            const char c = m_Text[m_Pos++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;  // raw control characters are not JSON
            // Bytes of 0x80 and above are copied as they are; ParseRecords checks the whole output
            // for UTF-8 separately.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_Pos >= m_Text.size())
                return std::nullopt;
            const char e = m_Text[m_Pos++];
            switch (e) {
            // These three escapes stand for the character itself.
            case '"':
            case '\\':
            case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto cp = Hex4();
                if (!cp)
                    return std::nullopt;
                char32_t code = *cp;
                // Characters above U+FFFF are written as two escapes, a high surrogate and then a
                // low one. The high half alone is no character, so the second escape is required
                // and its range checked.
                if (code >= 0xD800 && code < 0xDC00) {
                    if (!Take('\\') || !Take('u'))
                        return std::nullopt;
                    auto low = Hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF)
                        return std::nullopt;
                    code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                }
                AppendUtf8(out, code);
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    // The cursor moves only on a match, so a caller can try one character and then another from
    // the same place. At the end of the text it returns false.
    bool Take(char C)
    {
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == C) {
            ++m_Pos;
            return true;
        }
        return false;
    }

    // The first character decides: a quote starts a string, a brace an object; then come the three
    // fixed words, and what is left must be a number.
    std::optional<TJsonValue> Value()
    {
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '"') {
            auto s = String();
            return s ? std::optional(TJsonValue{'s', *s}) : std::nullopt;
        }
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '{') {
            // Members share this reader's cursor, so on return it stands just behind the nested
            // closing brace.
            auto members = Object(false);
            if (!members)
                return std::nullopt;
            return TJsonValue{'o', {}, std::make_shared<TJsonObject>(std::move(*members))};
        }
        // compare stops at the end of the text, so a word that is cut short simply does not match.
        for (const char *word : {"true", "false", "null"}) {
            if (m_Text.compare(m_Pos, std::strlen(word), word) == 0) {
                m_Pos += std::strlen(word);
                // Only null begins with 'n', so the first letter is enough to tell 'z' from 'b'.
                return TJsonValue{word[0] == 'n' ? 'z' : 'b', word, {}};
            }
        }
        // Gathers number characters without checking their grammar. The text is kept as printed,
        // so tests can compare it digit for digit instead of after a conversion that would hide
        // differences in form.
        const std::size_t start = m_Pos;
        while (m_Pos < m_Text.size() && std::strchr("-+.eE0123456789", m_Text[m_Pos]))
            ++m_Pos;
        if (m_Pos == start)
            return std::nullopt;
        return TJsonValue{'n', m_Text.substr(start, m_Pos - start)};
    }

    // Reads exactly four hex digits, most significant first, in either case. For 00e9 the value
    // runs 0, 0, 14 and then 14 * 16 + 9 = 0xE9.
    std::optional<char32_t> Hex4()
    {
        // Checked once for all four digits, so the loop can read without a test of its own.
        if (m_Pos + 4 > m_Text.size())
            return std::nullopt;
        char32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_Text[m_Pos++];
            const char *digits = "0123456789abcdef0123456789ABCDEF";
            const char *p = std::strchr(digits, c);
            // strchr also finds the terminating NUL of digits, so a NUL byte in the text must be
            // ruled out separately.
            if (!c || !p)
                return std::nullopt;
            // The digit table holds both cases, 16 entries each, so the remainder gives the value:
            // 'A' is at index 26, and 26 % 16 is 10.
            v = v * 16 + static_cast<char32_t>((p - digits) % 16);
        }
        return v;
    }

    // Picks the shortest UTF-8 form for the code point and writes six bits in each continuation
    // byte. U+00E9 takes the second branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9.
    static void AppendUtf8(std::string &Out, char32_t C)
    {
        if (C < 0x80) {
            Out += static_cast<char>(C);
        } else if (C < 0x800) {
            Out += static_cast<char>(0xC0 | (C >> 6));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            Out += static_cast<char>(0xE0 | (C >> 12));
            Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        } else {
            Out += static_cast<char>(0xF0 | (C >> 18));
            Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        }
    }

    const std::string &m_Text;
    // Index of the next unread byte; it never passes the end of m_Text, so the compare in Value
    // stays within its allowed range.
    std::size_t m_Pos = 0;
};

// Splits at newlines and drops them. A final newline adds no empty line, while an empty line in
// the middle is kept: "a\n\nb\n" gives "a", "" and "b". A last line without a newline is still
// returned.
std::vector<std::string> Lines(const std::string &Text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < Text.size()) {
        std::size_t end = Text.find('\n', start);
        if (end == std::string::npos)
            end = Text.size();
        lines.push_back(Text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Parses every line of an info --json run; fails the test on anything that is not
// one JSON object with the record's keys in order.
std::vector<TJsonObject> ParseRecords(const std::string &Out)
{
    std::vector<TJsonObject> records;
    EXPECT_TRUE(IsValidUtf8(Out)) << Out;
    for (const std::string &line : Lines(Out)) {
        auto object = TJsonReader(line).Object();
        EXPECT_TRUE(object.has_value()) << "not a JSON object: " << line;
        // EXPECT only notes the failure, so an empty optional must be skipped before it is
        // dereferenced below. The caller then gets fewer records than lines, which its own size
        // check reports.
        if (!object)
            continue;
        std::vector<std::string> keys;
        for (const auto &[key, value] : *object)
            keys.push_back(key);
        // The tag keys follow unless --tags v1 gave the record as it always was.
        std::vector<std::string> withTags = RecordKeys;
        withTags.insert(withTags.end(), {"Tags", "ID3v2"});
        EXPECT_TRUE(keys == RecordKeys || keys == withTags) << line;
        records.push_back(*object);
    }
    return records;
}

// Returns the first match by reference, so the object must live as long as the result is used.
// Passing a temporary, as with InfoOf inside an EXPECT, works only within that one expression.
const TJsonValue &Field(const TJsonObject &Object, const std::string &Key)
{
    // Static, so that the reference returned for a missing key stays valid after the call.
    static const TJsonValue none;
    for (const auto &[key, value] : Object)
        if (key == Key)
            return value;
    return none;
}

// Every value of the record equals what the model finds in the same file.
void ExpectRecordMatchesModel(const TJsonObject &Record, const std::string &Path)
{
    // The model reads the same file in this process, so the file must not change between the
    // program's run and this check. A mistake shared by program and model would go unnoticed here;
    // the literal values in the tests are there for that.
    TMPEGAudio a;
    a.SetFileName(Path);
    const TMPEGInfo &i = a.Info;
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Header", i.Header}, {"Title", i.Title()},     {"Artist", i.Artist()},     {"Album", i.Album()},
        {"Year", i.Year},     {"Comment", i.Comment()}, {"FileName", i.FileName()}, {"VolumeLabel", i.VolumeLabel()},
    };
    for (const auto &[key, value] : texts) {
        // The kind is checked apart from the text, since a number printed in quotes would have the
        // same text.
        EXPECT_EQ(Field(Record, key).Kind, 's') << key;
        EXPECT_EQ(Field(Record, key).Text, value) << key;
    }
    const std::vector<std::pair<std::string, std::int64_t>> numbers = {
        {"Genre", i.Genre},
        {"Track", i.Track},
        {"Duration", i.Duration},
        {"FileLength", i.FileLength},
        {"Version", i.Version},
        {"Layer", i.Layer},
        {"SampleRate", i.SampleRate},
        {"BitRate", i.BitRate},
        {"Mode", i.Mode},
        {"Copyright", i.Copyright},
        {"Original", i.Original},
        {"ErrorProt", i.ErrorProt},
        {"Padding", i.Padding},
        {"FrameLength", i.FrameLength},
        {"FileDate", i.FileDate},
        {"Selected", i.Selected},
        {"FirstValidHeader", a.FirstValidHeader},
    };
    for (const auto &[key, value] : numbers) {
        EXPECT_EQ(Field(Record, key).Kind, 'n') << key;
        // Compared as text, so a value printed as 07 or 7.0 would fail although it is numerically
        // equal.
        EXPECT_EQ(Field(Record, key).Text, std::to_string(value)) << key;
    }
    EXPECT_EQ(Field(Record, "FileDateTime").Kind, 'n');
    // The comparison is exact, with no tolerance, so the program must print enough digits for the
    // double to survive the round trip. Seventeen significant digits are enough for a double.
    EXPECT_EQ(std::strtod(Field(Record, "FileDateTime").Text.c_str(), nullptr), a.FileDateTime)
        << "FileDateTime must read back exactly: " << Field(Record, "FileDateTime").Text;
    EXPECT_EQ(Field(Record, "IsValid").Text, a.IsValid() ? "true" : "false");
}

// Four MPEG-1 layer III frames of 417 bytes (128 kbit/s, 44.1 kHz), then Tail.
Bytes SyntheticMp3(const Bytes &Tail = {})
{
    // The frame size follows from the header: 144 * 128000 / 44100 is 417.96, cut to 417 without
    // padding. Tail therefore begins at offset 4 * 417 = 1668.
    Bytes b = kt::Frames(kt::HeaderWord({}), 417, 4, 0x55);
    b.insert(b.end(), Tail.begin(), Tail.end());
    return b;
}

// Tail usually is an ID3v1 block, which belongs at the end of the file. Without it the file is
// valid audio with no tag.
std::string WriteSynthetic(const kt::TempDir &Dir, const std::string &Name, const Bytes &Tail = {})
{
    const std::string path = Dir.File(Name);
    kt::WriteBytes(path, SyntheticMp3(Tail));
    return path;
}

// Tests that change a file work on a copy, so the shared fixture stays as it is. Name may contain
// a subfolder, which must exist already, and copy_file throws if the target is already there.
std::string CopyFixture(const kt::TempDir &Dir, const std::string &Fixture, const std::string &Name = {})
{
    const std::string path = Dir.File(Name.empty() ? Fixture : Name);
    std::filesystem::copy_file(kt::DataPath(Fixture), path);
    return path;
}

// Reads a file back through the program itself, so tests of tag changes see what a later run would
// see. If no record comes back the result is an empty object, and Field then yields empty values
// instead of the test crashing on front().
TJsonObject InfoOf(const std::string &Path)
{
    const auto r = Cli({"info", "--json", Path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    auto records = ParseRecords(r.Out);
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? TJsonObject{} : records.front();
}

TEST(CliInfo, JsonOfLameFilesMatchesTheModelKeyByKey)
{
    // The order matters: the literal checks below take records[0] as the ID3v1 file and records[1]
    // as the ID3v2 file.
    const std::vector<std::string> fixtures = {
        "id3v1-mpeg1-32k-mono.mp3",
        "id3v2-mpeg2-24k-dual.mp3",
        "cbr-mpeg25-8k-mono-crc.mp3",
        "vbr-mpeg1-stereo.mp3",
    };
    std::vector<std::string> args = {"info", "--json"};
    for (const auto &f : fixtures)
        args.push_back(kt::DataPath(f));
    const auto r = Cli(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const auto records = ParseRecords(r.Out);
    // ASSERT, because the loop and the checks after it index records by fixture number.
    ASSERT_EQ(records.size(), fixtures.size());
    for (std::size_t n = 0; n < fixtures.size(); ++n) {
        SCOPED_TRACE(fixtures[n]);
        ExpectRecordMatchesModel(records[n], kt::DataPath(fixtures[n]));
    }

    // What lame wrote, independent of the model: the tagged mono file.
    const TJsonObject &tagged = records[0];
    EXPECT_EQ(Field(tagged, "Header").Text, "TAG");
    EXPECT_EQ(Field(tagged, "Title").Text, "Caf\xC3\xA9 Tone");
    EXPECT_EQ(Field(tagged, "Artist").Text, "Kelvane Fixtures");
    EXPECT_EQ(Field(tagged, "Year").Text, "2024");
    EXPECT_EQ(Field(tagged, "Track").Text, "7");
    EXPECT_EQ(Field(tagged, "Genre").Text, "8");
    EXPECT_EQ(Field(tagged, "Version").Text, "1");
    EXPECT_EQ(Field(tagged, "Layer").Text, "3");
    EXPECT_EQ(Field(tagged, "SampleRate").Text, "32000");
    EXPECT_EQ(Field(tagged, "BitRate").Text, "32");
    EXPECT_EQ(Field(tagged, "Mode").Text, "3");
    EXPECT_EQ(Field(tagged, "Copyright").Text, "1");
    EXPECT_EQ(Field(tagged, "FileName").Text, kt::DataPath(fixtures[0]));
    EXPECT_EQ(Field(tagged, "IsValid").Text, "true");
    // The ID3v2 block in front of the first frame.
    EXPECT_EQ(Field(records[1], "FirstValidHeader").Text, "143");
    // With no ID3v1 tag the ID3v2 texts stand in; the record tells where they came from.
    EXPECT_EQ(Field(records[1], "Title").Text, "Front Tag");
    EXPECT_EQ(Field(records[1], "Tags").Text, "V2");
    // This must stop the test on failure, since the next lines dereference Members, which is null
    // for any other kind.
    ASSERT_EQ(Field(records[1], "ID3v2").Kind, 'o');
    EXPECT_EQ(Field(*Field(records[1], "ID3v2").Members, "Artist").Text, "Kelvane Fixtures");
    EXPECT_EQ(Field(*Field(records[1], "ID3v2").Members, "Version").Text, "2.3");
    EXPECT_EQ(Field(tagged, "Tags").Text, "V1");
    EXPECT_EQ(Field(tagged, "ID3v2").Kind, 'z');
    EXPECT_EQ(Field(records[1], "Mode").Text, "2");
}

TEST(CliInfo, JsonEscapesControlCharactersNulQuotesAndBackslashes)
{
    kt::TempDir dir;
    // Raw Windows-1252 bytes: TAB, 0x01, quotes, a backslash, DEL, 0xE9 ("é"), a line
    // feed; the year is four NULs, which the model keeps as they are.
    const std::string path = WriteSynthetic(dir, "ctl.mp3",
                                            kt::TagBlock("Tab\there \"q\" back\\slash\x01", "del\x7F", "caf\xE9",
                                                         std::string(4, '\0'), "line\nbreak", 3, 17));
    const auto r = Cli({"info", "--json", path});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The last character is left out because it is the newline that ends the record; any other
    // byte below 0x20 would be a missing escape.
    for (unsigned char c : r.Out.substr(0, r.Out.size() - 1))
        ASSERT_GE(c, 0x20) << "raw control character in " << r.Out;
    EXPECT_NE(r.Out.find(R"("Title":"Tab\u0009here \"q\" back\\slash\u0001")"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(R"("Artist":"del\u007f")"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\"Album\":\"caf\xC3\xA9\""), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(R"("Year":"\u0000\u0000\u0000\u0000")"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(R"("Comment":"line\u000abreak")"), std::string::npos) << r.Out;
    const auto records = ParseRecords(r.Out);
    ASSERT_EQ(records.size(), 1u);
    // The same values once more after decoding, which shows that the escapes lead back to what the
    // model holds.
    ExpectRecordMatchesModel(records[0], path);
}

TEST(CliInfo, JsonReplacesBytesThatAreNotUtf8InFileNamesWithU_FFFD)
{
    kt::TempDir dir;
    // 0xFF never occurs in UTF-8; 0xC3 followed by "-" is a cut sequence; "é" is valid.
    const std::string path = WriteSynthetic(dir, "bad\xFF\xC3-\xC3\xA9.mp3");
    const auto r = Cli({"info", "--json", path});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto records = ParseRecords(r.Out);
    ASSERT_EQ(records.size(), 1u);
    // Two replacement characters, each EF BF BD, stand for two bad bytes: 0xFF and the cut 0xC3
    // are not merged into one, and the "-" behind them is kept.
    const std::string shown = "bad\xEF\xBF\xBD\xEF\xBF\xBD-\xC3\xA9.mp3";
    EXPECT_EQ(Field(records[0], "Title").Text, shown);  // no tag: the name is the title
    EXPECT_EQ(Field(records[0], "FileName").Text, dir.Path() + "/" + shown);
}

TEST(CliInfo, TextShowsNameValueLinesOneBlockPerFile)
{
    kt::TempDir dir;
    // The year is built with a count because a literal would end at its first NUL. Genre 200 is
    // chosen as a number without a name.
    const std::string nuls =
        WriteSynthetic(dir, "nul.mp3", kt::TagBlock("T", "A", "B", std::string(4, '\0'), "C", 0, 200));
    // --tags v1: the record as it always was, no tag lines after it.
    const auto r = Cli({"info", "--tags", "v1", kt::DataPath("id3v1-mpeg1-32k-mono.mp3"), nuls});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = Lines(r.Out);
    // Two blocks of 27 lines and one empty line between them make 55. ASSERT guards the indexing
    // below.
    ASSERT_EQ(lines.size(), 2 * RecordKeys.size() + 1) << r.Out;
    EXPECT_EQ(lines[RecordKeys.size()], "");
    for (std::size_t n = 0; n < RecordKeys.size(); ++n) {
        EXPECT_EQ(lines[n].rfind(RecordKeys[n] + ": ", 0), 0u) << lines[n];
        // The second block starts behind the empty line, at index 28, hence the extra 1.
        EXPECT_EQ(lines[RecordKeys.size() + 1 + n].rfind(RecordKeys[n] + ": ", 0), 0u);
    }
    const std::vector<std::string> expected = {
        "Header: TAG",
        "Title: Caf\xC3\xA9 Tone",
        "Genre: 8 (Jazz)",
        "Track: 7",
        "Layer: 3 (III)",
        "Mode: 3 (Single-Channel)",
        "IsValid: Yes",
        // the second file: NULs shown, an unnamed genre
        "Year: \\x00\\x00\\x00\\x00",
        "Genre: 200 (Unknown)",
        "FileName: " + nuls,
    };
    for (const auto &line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << r.Out;
}

TEST(CliFormat, ExpandsTheTemplateForEachFile)
{
    const std::string tagged = kt::DataPath("id3v1-mpeg1-32k-mono.mp3");
    const std::string untagged = kt::DataPath("cbr-mpeg1-128k-stereo.mp3");
    // The third item pads the track on the left with zeros to two places, so 7 becomes 07 and a
    // file without a track gives 00. The untagged file shows what stands in for a missing artist
    // and title.
    auto r = Cli({"format", "%A,T%|%T,T%|%TR,R,2,0%|%SR%|%VD%", tagged, untagged});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "Kelvane Fixtures|Caf\xC3\xA9 Tone|07|32000|Yes\n"
                     "[notag]|cbr-mpeg1-128k-stereo.mp3|00|44100|Yes\n");

    // A NEWLINE item stays inside its JSON string.
    r = Cli({"format", "--json", "%T,T%%NL%\"", tagged});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The line break item is CR LF. Written as escapes, it leaves one output line per file, and
    // the quote at the end of the template is escaped as well.
    EXPECT_EQ(r.Out, "\"Caf\xC3\xA9 Tone\\u000d\\u000a\\\"\"\n");
}

// The file names run 1, 2, 3 while the artists run b, C, a, so sorting by path and sorting by
// artist give different results.
TEST(CliSort, PrintsFullPathsInTemplateOrder)
{
    kt::TempDir dir;
    // By byte value "C" < "a" < "b".
    const std::string b = WriteSynthetic(dir, "1.mp3", kt::TagBlock("", "b", "", "", "", 0, 0));
    const std::string c = WriteSynthetic(dir, "2.mp3", kt::TagBlock("", "C", "", "", "", 0, 0));
    const std::string a = WriteSynthetic(dir, "3.mp3", kt::TagBlock("", "a", "", "", "", 0, 0));
    auto r = Cli({"sort", "%A%", b, c, a});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, c + "\n" + a + "\n" + b + "\n");
    r = Cli({"sort", "--descending", "%A%", b, c, a});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, b + "\n" + a + "\n" + c + "\n");
    // A template without items gives every file the same key, so the files must come out in the
    // order given.
    r = Cli({"sort", "no items", b, c, a});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, b + "\n" + c + "\n" + a + "\n");
}

TEST(CliPlaylist, SaveWritesPathsRelativeToItsFolderAndShowReadsThemBack)
{
    // Two separate folders, so that one song lies below the playlist's folder and the other
    // outside it.
    kt::TempDir dir, other;
    std::filesystem::create_directory(dir.File("sub"));
    const std::string inside = CopyFixture(dir, "cbr-mpeg2-22k-mono.mp3", "sub/x.mp3");
    const std::string outside = CopyFixture(other, "vbr-mpeg1-stereo.mp3", "y.mp3");
    const std::string list = dir.File("list.m3u");
    auto r = Cli({"playlist", "save", "--plain", "--paths", "below", list, inside, outside});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // Only the song below the list's folder becomes relative; the other keeps its full path. Lines
    // end in CR LF.
    EXPECT_EQ(kt::ReadText(list), "sub/x.mp3\r\n" + outside + "\r\n");

    r = Cli({"playlist", "show", list});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Showing the list puts its folder back in front of the relative entry and drops the carriage
    // returns, so the paths are those that were saved.
    EXPECT_EQ(r.Out, inside + "\n" + outside + "\n");
}

TEST(CliPlaylist, SaveReportsWhatItLeavesOutAndFailsWithoutTouchingTheOldList)
{
    kt::TempDir dir;
    const std::string good = CopyFixture(dir, "cbr-mpeg2-22k-mono.mp3");
    const std::string junk = dir.File("junk.mp3");
    // A frame header begins with the byte 0xFF, so 600 times 'x' can hold no frame.
    kt::WriteText(junk, std::string(600, 'x'));
    const std::string list = dir.File("list.m3u");

    // The invalid file is left out of the list, and said so.
    auto r = Cli({"playlist", "save", "--plain", list, good, junk});
    // Status 1 here does not mean that nothing was done: the list is still written with the good
    // file, as the check below shows.
    ExpectOneLineError(r, 1, "invalid file");
    EXPECT_NE(r.Err.find("junk.mp3"), std::string::npos) << r.Err;
    EXPECT_EQ(kt::ReadText(list), "cbr-mpeg2-22k-mono.mp3\r\n");

    // Nothing to save: the old list stays.
    r = Cli({"playlist", "save", list, dir.File("missing.mp3")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(kt::ReadText(list), "cbr-mpeg2-22k-mono.mp3\r\n");

    // The song is good here, so the missing folder is the only cause of the failure.
    r = Cli({"playlist", "save", dir.File("no-such-folder/list.m3u"), good});
    ExpectOneLineError(r, 1, "unwritable playlist");

    // The second path exists but is a folder, so showing it has to fail on reading, not on a
    // missing name.
    for (const std::string &bad : {dir.File("missing.m3u"), dir.Path()}) {
        r = Cli({"playlist", "show", bad});
        ExpectOneLineError(r, 1, "show " + bad);
        EXPECT_EQ(r.Out, "");
    }
}

TEST(CliTag, WritesTheGivenFieldsAndUntagRestoresTheFile)
{
    kt::TempDir dir;
    const std::string path = CopyFixture(dir, "cbr-mpeg1-128k-stereo.mp3");
    const Bytes original = kt::ReadBytes(path);
    const std::string longTitle = "A title that runs on past thirty characters";
    // The ID3v1 block alone, as ever.
    auto r = Cli({"tag", "--write", "v1", path, "--title", longTitle, "--artist", "\xC3\x84rtist", "--album=Album",
                  "--year", "1999", "--comment", "Comment", "--genre", "17", "--track", "5"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // An ID3v1 block is 128 bytes, so this size means one block was added and nothing else.
    EXPECT_EQ(kt::ReadBytes(path).size(), original.size() + 128);
    auto info = InfoOf(path);
    EXPECT_EQ(Field(info, "Header").Text, "TAG");
    // ID3v1 has 30 bytes for a title, so the text is cut to "A title that runs on past thir".
    EXPECT_EQ(Field(info, "Title").Text, longTitle.substr(0, 30));
    // The Ä goes in as two UTF-8 bytes and comes back as the same two.
    EXPECT_EQ(Field(info, "Artist").Text, "\xC3\x84rtist");
    EXPECT_EQ(Field(info, "Album").Text, "Album");
    EXPECT_EQ(Field(info, "Year").Text, "1999");
    EXPECT_EQ(Field(info, "Comment").Text, "Comment");
    EXPECT_EQ(Field(info, "Genre").Text, "17");
    EXPECT_EQ(Field(info, "Track").Text, "5");

    // One field again: the others stay, the block is replaced, not stacked.
    r = Cli({"tag", "--v1-only", "--genre", "unknown", "--artist", "Other", path});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(kt::ReadBytes(path).size(), original.size() + 128);
    info = InfoOf(path);
    EXPECT_EQ(Field(info, "Artist").Text, "Other");
    // The word "unknown" is accepted for the genre and stored as 255.
    EXPECT_EQ(Field(info, "Genre").Text, "255");
    EXPECT_EQ(Field(info, "Title").Text, longTitle.substr(0, 30));
    EXPECT_EQ(Field(info, "Track").Text, "5");

    r = Cli({"untag", path});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A comparison of all bytes, not just the size, shows that the audio came through both tag
    // runs and the removal unchanged.
    EXPECT_EQ(kt::ReadBytes(path), original);
    info = InfoOf(path);
    EXPECT_EQ(Field(info, "Header").Text, "BAD");
    EXPECT_EQ(Field(info, "Artist").Text, "[notag]");
}

// Run as an ordinary user, with a journal folder and a cache folder of its own that the
// user may write (else the cache set aside would be a second line).
TEST(CliTag, AFileThatCannotBeOpenedForWritingIsReportedWithTheSystemsReason)
{
    kt::TempDir dir, state, cache;
    const std::string path = CopyFixture(dir, "id3v1-mpeg1-32k-mono.mp3");
    // Mode 0444 alone would not stop root, who passes over permission bits, so the command is also
    // run through AsOrdinaryUser.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    kt::OpenToOthers(path);
    ASSERT_EQ(chmod(state.Path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(cache.Path().c_str(), 0777), 0);
    const Bytes before = kt::ReadBytes(path);
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"tag", path, "--artist", "x"}, {"untag", path}}) {
        // env sets both folders for the child alone and then starts the program, so the test's own
        // environment stays as it was.
        std::vector<std::string> line = {"/usr/bin/env", "XDG_STATE_HOME=" + state.Path(),
                                         "XDG_CACHE_HOME=" + cache.Path(), KELVANE_CLI};
        line.insert(line.end(), args.begin(), args.end());
        const auto r = kt::RunProgram(kt::AsOrdinaryUser(line));
        ExpectOneLineError(r, 1, Describe(args));
        // The reason is taken from strerror, so the test does not depend on how the C library
        // words it.
        EXPECT_NE(r.Err.find(std::strerror(EACCES)), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find(path), std::string::npos) << r.Err;
        EXPECT_EQ(kt::ReadBytes(path), before);
    }
}

// Under a file-size limit the append fails with the limit as its reason and is undone,
// instead of the signal ending the program with half a tag in the file.
TEST(CliTag, AnAppendBeyondTheFileSizeLimitFailsAndLeavesNoHalfTag)
{
    for (const char *command : {"tag", "multitag"}) {
        // With room 0 not one byte of the tag fits. With room 50 only part of the 128-byte block
        // does, which is the case where a half-written tag would have to be taken back.
        for (int room : {0, 50}) {
            SCOPED_TRACE(std::string(command) + " with room for " + std::to_string(room));
            kt::TempDir dir;
            const std::string path = CopyFixture(dir, "cbr-mpeg1-128k-stereo.mp3");
            const Bytes before = kt::ReadBytes(path);
            // prlimit sets the limit and then starts the program under it. The limit is an
            // absolute file size, hence the present size plus room.
            const std::vector<std::string> args = {"/usr/bin/prlimit",
                                                   "--fsize=" + std::to_string(before.size() + room),
                                                   KELVANE_CLI,
                                                   command,
                                                   "--write",
                                                   "v1",
                                                   "--title",
                                                   "x",
                                                   path};
            const auto r = kt::RunProgram(args);
            ExpectOneLineError(r, 1, Describe(args));
            EXPECT_NE(r.Err.find(std::strerror(EFBIG)), std::string::npos) << r.Err;
            EXPECT_EQ(kt::ReadBytes(path), before);
        }
    }
}

TEST(CliMultiTag, NotEmptiesKeepsTheFilesValuesAndAllFieldsReplacesThem)
{
    kt::TempDir dir;
    const std::string tagged = CopyFixture(dir, "id3v1-mpeg1-32k-mono.mp3");
    const std::string untagged = CopyFixture(dir, "cbr-mpeg1-128k-stereo.mp3");
    const auto untaggedSize = kt::ReadBytes(untagged).size();

    // One run over a tagged and an untagged file shows both behaviours: fields not given keep
    // their values in the first and are blank in the second.
    auto r = Cli({"multitag", "--write", "v1", "--artist", "New", "--year", "1987", tagged, untagged});
    ASSERT_EQ(r.Status, 0) << r.Err;
    auto info = InfoOf(tagged);
    EXPECT_EQ(Field(info, "Title").Text, "Caf\xC3\xA9 Tone");
    EXPECT_EQ(Field(info, "Artist").Text, "New");
    EXPECT_EQ(Field(info, "Album").Text, "Encoder Samples");
    EXPECT_EQ(Field(info, "Year").Text, "1987");
    EXPECT_EQ(Field(info, "Genre").Text, "8");
    EXPECT_EQ(Field(info, "Track").Text, "7");
    // A file without a tag gets a new block with the fields given, blanks elsewhere.
    EXPECT_EQ(kt::ReadBytes(untagged).size(), untaggedSize + 128);
    info = InfoOf(untagged);
    EXPECT_EQ(Field(info, "Artist").Text, "New");
    // The title is empty, not the file name that stands in when there is no tag, because the file
    // now has a tag block with a blank title.
    EXPECT_EQ(Field(info, "Title").Text, "");
    EXPECT_EQ(Field(info, "Genre").Text, "255");

    // With --all-fields the fields not given are blanked too, so title and artist set before this
    // run must be gone.
    r = Cli({"multitag", "--all-fields", "--album", "Only", "--genre", "3", tagged});
    ASSERT_EQ(r.Status, 0) << r.Err;
    info = InfoOf(tagged);
    EXPECT_EQ(Field(info, "Title").Text, "");
    EXPECT_EQ(Field(info, "Artist").Text, "");
    EXPECT_EQ(Field(info, "Album").Text, "Only");
    // A blank year reads back as four spaces, while blank texts read back as empty strings.
    EXPECT_EQ(Field(info, "Year").Text, "    ");
    EXPECT_EQ(Field(info, "Genre").Text, "3");
    // The track survives even here. multitag has no option for it, and giving --track is a usage
    // error in the tests below.
    EXPECT_EQ(Field(info, "Track").Text, "7");
    // The same size as the fixture means the block was replaced in place and no other tag was
    // added.
    EXPECT_EQ(kt::ReadBytes(tagged).size(), kt::ReadBytes(kt::DataPath("id3v1-mpeg1-32k-mono.mp3")).size());
}

// The order of the files is the point: a good one before the missing one shows that work already
// done stays, and a good one after it shows that the run stops.
TEST(CliMultiTag, StopsAtTheFirstFailingFileAndLeavesTheRestUntouched)
{
    kt::TempDir dir;
    const std::string first = CopyFixture(dir, "cbr-mpeg1-128k-stereo.mp3", "first.mp3");
    const std::string missing = dir.File("missing.mp3");
    const std::string last = CopyFixture(dir, "cbr-mpeg2-22k-mono.mp3", "last.mp3");
    const Bytes lastBefore = kt::ReadBytes(last);
    const auto r = Cli({"multitag", "--artist", "Stop", first, missing, last});
    ExpectOneLineError(r, 1, "missing file in the middle");
    // The count names files finished before the stop, so one of three here.
    EXPECT_NE(r.Err.find("multitag: " + missing + ": file does not exist (stopped; 1 of 3 files written)"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(Field(InfoOf(first), "Artist").Text, "Stop");
    EXPECT_EQ(kt::ReadBytes(last), lastBefore);
}

// Files no subcommand can use, each made in a fresh folder.
struct TBadFile {
    const char *Name;
    Bytes Content;
    // For a directory or a missing file Content is not used, and tests must not try to read the
    // path back.
    bool Directory;
    bool Missing;
};

// One file for each way to fail: absent, a folder, no bytes, too few bytes for a 128-byte block,
// and plenty of bytes without audio.
std::vector<TBadFile> BadFiles()
{
    // The seed is fixed and the generator's sequence is laid down by the standard, so the noise is
    // the same on every run and platform.
    std::mt19937 random(20241222);
    Bytes noise(3000);
    for (auto &b : noise)
        b = static_cast<unsigned char>(random());
    return {
        {"missing.mp3", {}, false, true},   {"folder.mp3", {}, true, false},
        {"empty.mp3", {}, false, false},    {"three.mp3", {'I', 'D', '3'}, false, false},
        {"noise.mp3", noise, false, false},
    };
}

// For a missing file nothing is created and only the path is returned, so the command is given a
// name that does not exist.
std::string MakeBadFile(const kt::TempDir &Dir, const TBadFile &F)
{
    const std::string path = Dir.File(F.Name);
    if (F.Directory)
        std::filesystem::create_directory(path);
    else if (!F.Missing)
        kt::WriteBytes(path, F.Content);
    return path;
}

TEST(CliBadInput, EveryFileSubcommandReportsABadFileInOneLine)
{
    // Each command is its words before the file and after it.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> commands = {
        {{"info"}, {}},
        {{"info", "--json"}, {}},
        {{"format", "%T%"}, {}},
        {{"sort", "%T%"}, {}},
        {{"tag"}, {"--title", "x", "--track", "1"}},
        {{"untag"}, {}},
    };
    // Each bad file gets its own folder, but the commands share it. The content check after each
    // command therefore also makes sure the next one starts from the same file.
    for (const TBadFile &bad : BadFiles()) {
        kt::TempDir dir;
        const std::string path = MakeBadFile(dir, bad);
        if (!bad.Missing && !bad.Directory) {
            TMPEGAudio probe;
            probe.SetFileName(path);
            // Noise could by chance contain something that looks like a frame. The probe stops the
            // test in that case, because the commands would then rightly accept the file.
            ASSERT_FALSE(probe.IsValid()) << bad.Name << " must not hold MPEG frames";
        }
        for (const auto &[before, after] : commands) {
            std::vector<std::string> args = before;
            args.push_back(path);
            args.insert(args.end(), after.begin(), after.end());
            const auto r = Cli(args);
            ExpectOneLineError(r, 1, Describe(args));
            // The message has to name the file, so that a user who gave many can tell which one
            // failed.
            EXPECT_NE(r.Err.find(bad.Name), std::string::npos) << r.Err;
            if (!bad.Missing && !bad.Directory) {
                EXPECT_EQ(kt::ReadBytes(path), bad.Content) << Describe(args);
            }
        }
    }
}

TEST(CliBadInput, MultiTagReportsFilesItCannotTagWithTheReasonAndWritesNothing)
{
    // Keyed by the names in BadFiles. A new bad file needs an entry here or must be skipped like
    // the noise, since at() throws for an unknown name.
    const std::map<std::string, std::string> reasons = {
        {"missing.mp3", "file does not exist"},
        {"folder.mp3", "is a directory"},
        {"empty.mp3", "The file is empty"},
        {"three.mp3", "Stream read error"},
    };
    for (const TBadFile &bad : BadFiles()) {
        if (std::string(bad.Name) == "noise.mp3")
            continue;  // long enough to take a tag block: multitag does not analyse audio
        kt::TempDir dir;
        const std::string path = MakeBadFile(dir, bad);
        const auto r = Cli({"multitag", "--artist", "x", path});
        ExpectOneLineError(r, 1, bad.Name);
        EXPECT_NE(r.Err.find(path + ": " + reasons.at(bad.Name) + " (stopped; 0 of 1"), std::string::npos) << r.Err;
        if (!bad.Missing && !bad.Directory) {
            EXPECT_EQ(kt::ReadBytes(path), bad.Content) << bad.Name;
        }
    }
    kt::TempDir dir;
    // A FIFO exists and is not a folder, so neither of those reasons fits it. Opening one for
    // reading can also wait until a writer comes, so its type has to be checked before that.
    const std::string fifo = dir.File("pipe.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto r = Cli({"multitag", "--artist", "x", fifo});
    ExpectOneLineError(r, 1, "pipe");
    EXPECT_NE(r.Err.find(fifo + ": is not a regular file"), std::string::npos) << r.Err;
}

// A read-only file system stops even root; a private mount namespace makes one from a
// bind mount of the test's folder.
TEST(CliBadInput, TagAndMultiTagOnAReadOnlyFileSystemGiveTheSystemsReason)
{
    kt::TempDir dir;
    const std::string path = CopyFixture(dir, "id3v1-mpeg1-32k-mono.mp3");
    const Bytes before = kt::ReadBytes(path);
    // With sh -c the first argument after the script is $0, here the folder, and the rest are
    // "$@", the program and its arguments. The && chain gives a non-zero status if a mount fails,
    // and exec makes the program's status that of the shell.
    const std::string readOnly = "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"";
    auto inReadOnly = [&](std::vector<std::string> Args) {
        // unshare -r maps the user to root inside a new namespace, which allows mounting without
        // real root rights, and -m keeps the mounts from the rest of the system.
        Args.insert(Args.begin(), {"/usr/bin/unshare", "-rm", "/bin/sh", "-c", readOnly, dir.Path(), KELVANE_CLI});
        return kt::RunProgram(Args);
    };
    // A harmless command tries the set-up first. Where namespaces or mounts are not permitted, the
    // test is skipped instead of failing for a reason outside the program.
    if (inReadOnly({"--help"}).Status != 0)
        GTEST_SKIP() << "no private mount namespace here";
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"tag", path, "--artist", "x"}, {"multitag", "--artist", "x", path}}) {
        const auto r = inReadOnly(args);
        ExpectOneLineError(r, 1, Describe(args));
        // tag asks first whether the file may be written, and a read-only mount is refused
        // as the user's permission is.
        const std::string reason = args[0] == "tag" ? path + ": Unable to write " + path + ": " + std::strerror(EACCES)
                                                    : path + ": cannot write the tag: " + std::strerror(EROFS);
        EXPECT_NE(r.Err.find(reason), std::string::npos) << r.Err;
        EXPECT_EQ(kt::ReadBytes(path), before);
    }
}

TEST(CliBadInput, AWrongCommandLineIsAUsageErrorAndChangesNothing)
{
    kt::TempDir dir;
    const std::string f = CopyFixture(dir, "id3v1-mpeg1-32k-mono.mp3");
    const Bytes before = kt::ReadBytes(f);
    // Besides missing and unknown words the cases test the limits of values: a genre of 256 does
    // not fit in the tag's single byte, an empty genre is no number, and "Unknown" is refused for
    // a track though the genre accepts the word.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--frobnicate"},
        {"info"},
        {"info", "--bogus", f},
        {"info", "--json=yes", f},
        {"format"},
        {"format", "%T%"},
        {"sort"},
        {"sort", "%T%"},
        {"playlist"},
        {"playlist", "frob", f},
        {"playlist", "show"},
        {"playlist", "show", f, f},
        {"playlist", "save", f},
        {"tag"},
        {"tag", f},
        {"tag", f, f, "--title", "x"},
        {"tag", f, "--title"},
        {"tag", f, "--genre", "Rock"},
        {"tag", f, "--genre", "256"},
        {"tag", f, "--genre", ""},
        {"tag", f, "--track", "-1"},
        {"tag", f, "--track", "Unknown"},
        {"tag", f, "-t", "x"},
        {"untag"},
        {"untag", f, f},
        {"multitag"},
        {"multitag", "--artist", "x"},
        {"multitag", "--track", "3", f},
        {"multitag", "--genre", "x1", f},
    };
    for (const auto &args : cases) {
        const auto r = Cli(args);
        // Status 2 sets a wrong command line apart from a file that fails, which gives 1.
        ExpectOneLineError(r, 2, Describe(args));
        EXPECT_EQ(r.Out, "") << Describe(args);
    }
    // One check after all cases is enough, because a change made by any of them would still be
    // there.
    EXPECT_EQ(kt::ReadBytes(f), before);
}

TEST(CliHelp, DescribesEverySubcommandAndOption)
{
    // The three spellings must act alike: help on standard output, nothing on standard error and
    // status 0.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const auto r = Cli(args);
        EXPECT_EQ(r.Status, 0) << Describe(args);
        EXPECT_EQ(r.Err, "");
        // Pieces of the text are searched for, not the whole, so wording around them can change. A
        // renamed option or a new argument order has to be followed here.
        for (const char *word : {"info [--json] [--frames] FILE",
                                 "format [--json] TEMPLATE FILE",
                                 "sort [--descending] TEMPLATE",
                                 "playlist show [--null | --json] PLAYLIST",
                                 "playlist save [--plain] [--paths MODE] PLAYLIST FILE",
                                 "playlist convert [--plain] [--paths MODE] IN OUT",
                                 "tag FILE",
                                 "untag FILE",
                                 "multitag [--all-fields]",
                                 "--title",
                                 "--artist",
                                 "--album",
                                 "--year",
                                 "--comment",
                                 "--genre",
                                 "--track",
                                 "U+FFFD",
                                 "Exit status",
                                 "picture [--add IMAGE",
                                 "--set KEY=TEXT",
                                 "--remove KEY"})
            EXPECT_NE(r.Out.find(word), std::string::npos) << word;
    }
    // A subcommand's --help is its own part.
    const auto tag = Cli({"tag", "--help"});
    EXPECT_EQ(tag.Status, 0);
    // Position 0 means the usage line comes first, with no general help before it.
    EXPECT_EQ(tag.Out.rfind("Usage: kelvane-cli tag FILE... [--title T]", 0), 0u) << tag.Out;
    for (const char *word : {"--genre N", "--track N", "--v1-only"})
        EXPECT_NE(tag.Out.find(word), std::string::npos) << word;
    // Shows that the tag help stops at its own part and does not run on into the text for
    // multitag.
    EXPECT_EQ(tag.Out.find("multitag"), std::string::npos);
}

}  // namespace
