/*
 * Compares the ID3v2 code of the model with TagLib and with results worked out by hand. Most
 * fixtures are made at run time: an MP3 without a tag is copied into a temporary folder, an
 * external tagger tags it, and ExpectAsTagLib holds what TMPEGAudio read against what TagLib reads
 * from the same file. Layouts those tools do not write are put together in memory, and the text,
 * genre and track decoders are also called on their own. The last tests cover the choice between
 * ID3v1 and ID3v2 and the writing of both. The tag choice and the write mode are scoped objects
 * that must be alive before a file is analysed or written.
 */
#include "model/id3/Id3v2.h"
#include "model/id3/Id3v2Frames.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/mpegfile.h>

#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "tests/support/TestSupport.h"

namespace {

// The audio the tags are put in front of: lame's, with no tag of its own.
const char *const Audio = "cbr-mpeg1-128k-stereo.mp3";

// SetFileName does the reading, so the tag choice in force at this call decides which texts Info
// shows.
TMPEGAudio Analyse(const std::string &Path)
{
    TMPEGAudio a;
    a.SetFileName(Path);
    return a;
}

// The argument asks TagLib for UTF-8. Without it the result is Latin-1, and a Greek or Japanese
// title could not match.
std::string Utf8(const TagLib::String &s)
{
    return s.to8Bit(true);
}

// Uses the separator the model puts between values by default, so a list of two artists compares
// as one string.
std::string Joined(const TagLib::StringList &Values)
{
    return Utf8(Values.toString("; "));
}

// Every text the entry shows from the file's ID3v2 tag is TagLib's.
void ExpectAsTagLib(const std::string &Path)
{
    // With ID3v2 first, Info must repeat the tag's own texts, which the end of this function
    // relies on.
    const kt::ScopedTagChoice first(TTagChoice::V2First);
    const TMPEGAudio a = Analyse(Path);
    ASSERT_NE(a.GetId3v2(), nullptr);
    const TId3v2Texts &v2 = *a.GetId3v2();
    // The second argument skips the audio properties, as just the tag is compared.
    TagLib::MPEG::File file(Path.c_str(), false);
    // Asked separately because ID3v2Tag() can hand out an empty tag object for a file that has
    // none, and the comparisons would then pass or fail for the wrong reason.
    ASSERT_TRUE(file.hasID3v2Tag());
    const TagLib::ID3v2::Tag &tag = *file.ID3v2Tag();
    EXPECT_EQ(v2.Version, tag.header()->majorVersion());
    EXPECT_EQ(v2.Title, Utf8(tag.title()));
    EXPECT_EQ(v2.Artist, Utf8(tag.artist()));
    EXPECT_EQ(v2.Album, Utf8(tag.album()));
    EXPECT_EQ(v2.Comment, Utf8(tag.comment()));
    // The values of a list are joined by the separator, where TagLib's genre() has a space.
    std::string genre = v2.Genre;
    // "Jazz; Lo-Fi" becomes "Jazz Lo-Fi". The loop ends because the single space put in cannot
    // form a new separator.
    for (std::size_t at; (at = genre.find("; ")) != std::string::npos;)
        genre.replace(at, 2, " ");
    EXPECT_EQ(genre, Utf8(tag.genre()));
    // The artist is checked a second time through the property map, which keeps the values of a
    // list apart until Joined puts them together.
    EXPECT_EQ(v2.Artist, Joined(tag.properties()["ARTIST"]));
    // TagLib gives 0 for a missing year where the entry holds an empty text, so 0 must turn into
    // "" and not into "0".
    EXPECT_EQ(v2.Year, tag.year() ? std::to_string(tag.year()) : "");
    EXPECT_EQ(v2.Track, tag.track());
    // A tag without any text leaves Info on the file's name instead, which
    // ATagWithoutTextsShowsTheFileName checks.
    if (v2.HasText) {
        EXPECT_EQ(a.Info.Title(), v2.Title);
        EXPECT_EQ(a.Info.Artist(), v2.Artist);
    }
}

// Copies the audio and lets a tagger change the copy in place. The command is given without its
// path, which is added last, and it runs through env so that the tool is found on the PATH. With
// env inserted at the front, Command[1] is the tool's name for the message. A tool that fails is
// recorded as a failure, but the path is returned all the same, and the caller goes on with
// whatever the tool left there.
std::string Tagged(const kt::TempDir &Dir, const std::string &Name, std::vector<std::string> Command)
{
    const std::string path = Dir.File(Name);
    std::filesystem::copy_file(kt::DataPath(Audio), path);
    Command.insert(Command.begin(), "/usr/bin/env");
    Command.push_back(path);
    const kt::RunResult r = kt::RunProgram(Command);
    EXPECT_EQ(r.Status, 0) << Command[1] << ": " << r.Err;
    return path;
}

// ffmpeg writes a new file from the old one.
std::string FfmpegTagged(const kt::TempDir &Dir, const std::string &Name, std::vector<std::string> Options)
{
    const std::string path = Dir.File(Name);
    std::vector<std::string> command = {"/usr/bin/env",      "ffmpeg", "-nostdin", "-loglevel", "error", "-i",
                                        kt::DataPath(Audio), "-c",     "copy"};
    // ffmpeg applies options to the file named after them, so these must stand between the input
    // and the output path. "-c copy" keeps the audio as it is.
    command.insert(command.end(), Options.begin(), Options.end());
    command.push_back(path);
    const kt::RunResult r = kt::RunProgram(command);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return path;
}

// Greek and Japanese are missing from Windows-1252 while ü, ï, ö and é are in it. A title that
// went through ID3v1 therefore shows both the cut and the question marks.
const std::string LongTitle = "Ωμέγα, ünïcödé and 日本語: a title far longer than thirty bytes";

// Name is the file's name in the temporary folder as well as the trace shown on a failure. Command
// leaves out what Tagged adds.
struct ToolCase {
    const char *Name;
    std::vector<std::string> Command;
};

}  // namespace

TEST(Id3v2Fixtures, TextsOfRealTaggersAreTagLibs)
{
    kt::TempDir dir;
    // The same texts for each call, so that a difference between two cases comes from the version
    // or the encoding alone.
    auto eyed3 = [](const char *version, const char *encoding) {
        return std::vector<std::string>{
            "eyeD3", "--quiet", "--no-color", version, "--encoding", encoding, "-t", LongTitle,
            "-a",    "Artïst",  "-A",         "Albüm", "-Y",         "1999",   "-c", "Ein Kommentar",
            "-G",    "Jazz",    "-n",         "3",     "-N",         "12"};
    };
    // The Latin-1 case has texts of its own because LongTitle cannot be stored in that encoding.
    // The names must differ from each other: the files share one folder, and copy_file throws when
    // its target exists.
    const ToolCase cases[] = {
        // the four encodings of v2.4
        {"eyed3-24-latin1.mp3",
         {"eyeD3", "--quiet", "--no-color", "--to-v2.4", "--encoding", "latin1", "-t", "Café au lait", "-a", "Artïst",
          "-c", "Ç", "-G", "Pop", "-n", "7"}},
        {"eyed3-24-utf8.mp3", eyed3("--to-v2.4", "utf8")},
        {"eyed3-24-utf16.mp3", eyed3("--to-v2.4", "utf16")},
        {"eyed3-24-utf16be.mp3", eyed3("--to-v2.4", "utf16-be")},
        // v2.3: TYER, UTF-16 with byte-order marks
        {"eyed3-23-utf16.mp3", eyed3("--to-v2.3", "utf16")},
        // mutagen: a date, a numeric genre, a track with a total, a described comment first
        {"mid3v2-24.mp3",
         {"mid3v2", "-t", LongTitle, "-a", "A", "-y", "2004-05-06", "-g", "13", "-T", "3/12", "--COMM",
          "iTunNORM:00000001:eng", "-c", ":Plain comment:eng"}},
        {"mid3v2-24-reference.mp3", {"mid3v2", "-t", "T", "--TCON", "(17)"}},
    };
    for (const ToolCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectAsTagLib(Tagged(dir, c.Name, c.Command));
    }
    // The digit serves twice, as ffmpeg's option and in the file's name: "3" gives ffmpeg-23.mp3.
    for (const char *version : {"3", "4"}) {
        SCOPED_TRACE(std::string("ffmpeg v2.") + version);
        ExpectAsTagLib(FfmpegTagged(dir, std::string("ffmpeg-2") + version + ".mp3",
                                    {"-id3v2_version", version, "-metadata", "title=" + LongTitle, "-metadata",
                                     "artist=Ärtist", "-metadata", "album=Älbum", "-metadata", "date=2001", "-metadata",
                                     "genre=Rock", "-metadata", "track=5/9", "-metadata", "comment=ffmpeg's comment"}));
    }
}

TEST(Id3v2Fixtures, LongTextsAreShownWholeAndGenreNumbersByName)
{
    kt::TempDir dir;
    // The file gets no ID3v1 tag, so the fallback is what brings the ID3v2 texts into Info. The
    // genre "13" must arrive both as the number and as its name, and "3/12" as track 3 without the
    // total.
    const kt::ScopedTagChoice fallback(TTagChoice::V2Fallback);
    const TMPEGAudio a = Analyse(Tagged(dir, "m.mp3", {"mid3v2", "-t", LongTitle, "-g", "13", "-T", "3/12"}));
    EXPECT_EQ(a.Info.Title(), LongTitle);
    EXPECT_EQ(a.GetGenreText(), "Pop");
    EXPECT_EQ(a.Info.Genre, 13);
    EXPECT_EQ(a.Info.Track, 3);
    EXPECT_EQ(a.GetTagsText(), "V2");
}

namespace {

// The positions a reader asked for, over bytes in memory.
class TRecordingSource final : public TId3v2Source {
public:
    // m_Inner is built from m_Data's pointer, and members are initialised in the order they are
    // declared, so m_Data has to stay declared first. The parameter itself is already moved from
    // by then.
    explicit TRecordingSource(kt::Bytes data) : m_Data(std::move(data)), m_Inner(m_Data.data(), m_Data.size()) {}
    std::int64_t Size() const override { return m_Inner.Size(); }
    const unsigned char *At(std::int64_t Pos, std::size_t Count, std::size_t &Available) override
    {
        // Keeps the range as it was asked for, end excluded, before the inner source can shorten
        // it. A request that runs into the picture is noticed even when fewer bytes come back.
        Asked.emplace_back(Pos, Pos + static_cast<std::int64_t>(Count));
        return m_Inner.At(Pos, Count, Available);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> Asked;

private:
    kt::Bytes m_Data;
    TId3v2Bytes m_Inner;
};

}  // namespace

TEST(Id3v2Fixtures, APictureIsPassedOverByItsSize)
{
    kt::TempDir dir;
    kt::Bytes picture(300 * 1024);
    // Gives varied bytes, 0x00 then 0xDD (7919 >> 3 is 989, and 989 - 768 is 221), so that the
    // first 64 make a pattern that can be searched for in the tagged file.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<unsigned char>(i * 7919 >> 3);
    kt::WriteBytes(dir.File("cover.jpg"), picture);
    const std::string path = Tagged(
        dir, "p.mp3",
        {"mid3v2", "-p", dir.File("cover.jpg") + ":Cover:3:image/jpeg", "-t", "With a picture", "-a", "After it"});
    // mutagen writes the picture before the texts.
    ExpectAsTagLib(path);
    const kt::Bytes bytes = kt::ReadBytes(path);
    const auto apic = std::search(bytes.begin(), bytes.end(), picture.begin(), picture.begin() + 64);
    ASSERT_NE(apic, bytes.end());
    // Where the picture's own bytes begin, past the frame's header and the description, which the
    // reader is free to ask for.
    const std::int64_t from = apic - bytes.begin();
    TRecordingSource source(bytes);
    TId3v2Texts texts;
    ASSERT_TRUE(Id3v2::ReadTag(source, texts));
    // The artist lies behind the picture, so this shows that the reader got past it. A reader that
    // gave up at the picture would pass the range check below without it.
    EXPECT_EQ(texts.Artist, "After it");
    // Each range must end at or before the picture's first byte or begin at or after its end. For
    // a picture at 1000, which ends at 308200, a request for 900..1000 passes and one for
    // 990..1010 fails.
    for (const auto &[begin, end] : source.Asked)
        EXPECT_TRUE(end <= from || begin >= from + static_cast<std::int64_t>(picture.size()))
            << "asked for " << begin << ".." << end << ", the picture is at " << from;
}

TEST(Id3v2Fixtures, ATagWithoutTextsShowsTheFileName)
{
    kt::TempDir dir;
    // The content is plain filler, not an image: what matters is a tag whose one frame is not a
    // text.
    kt::WriteBytes(dir.File("cover.png"), kt::Bytes(2000, 0x42));
    const std::string path =
        Tagged(dir, "only-picture.mp3", {"mid3v2", "-p", dir.File("cover.png") + ":c:3:image/png"});
    ExpectAsTagLib(path);
    // Even with ID3v2 asked for first, a tag without texts gives nothing to show. GetTagsText
    // still reports that the tag is there, while ShowsId3v2 reports that it was not the one
    // picked.
    const kt::ScopedTagChoice first(TTagChoice::V2First);
    const TMPEGAudio a = Analyse(path);
    EXPECT_EQ(a.Info.Title(), "only-picture.mp3");
    EXPECT_EQ(a.Info.Artist(), "[notag]");
    EXPECT_EQ(a.GetTagsText(), "V2");
    EXPECT_FALSE(a.ShowsId3v2());
}

TEST(Id3v2Fixtures, AFrameSizePastTheTagEndsTheFramesAsTagLibDoes)
{
    kt::TempDir dir;
    const std::string path = Tagged(dir, "d.mp3", {"mid3v2", "-t", "Before", "-a", "Damaged", "-A", "After"});
    kt::Bytes bytes = kt::ReadBytes(path);
    // The artist frame's size grows past the tag's end.
    const std::string id = "TPE1";
    const auto at = std::search(bytes.begin(), bytes.end(), id.begin(), id.end()) - bytes.begin();
    // The four size bytes follow the four letters of the id. 0x7F in the topmost keeps its high
    // bit clear, so the field is still well formed at seven bits a byte, and the size becomes at
    // least 127 << 21, or 266338304 bytes, far more than the tag holds.
    bytes[static_cast<std::size_t>(at) + 4] = 0x7F;
    kt::WriteBytes(path, bytes);
    ExpectAsTagLib(path);
}

// Tags no tool here writes (v2.2, unsynchronisation, extended headers, a footer), built
// byte by byte and read by TagLib as well.
TEST(Id3v2Built, VersionsAndLayoutsReadAsTagLibReadsThem)
{
    using kt::Id3v2Frame;
    using kt::Id3v2TextBody;
    const kt::Bytes audio = kt::ReadBytes(kt::DataPath(Audio));
    // Reads "Penny ÿ" after the byte-order mark. The lengths are given because the text is full of
    // zero bytes, at which a plain literal would end. Both the mark (FF FE) and the last letter
    // (FF 00) are pairs that unsynchronisation has to split.
    const std::string utf16le = std::string("\xFF\xFE", 2) + std::string("P\0e\0n\0n\0y\0 \0\xFF\0", 14);
    // One byte for the encoding, three for the language, a zero that ends an empty description,
    // then the text.
    const kt::Bytes comment22 = kt::Concat({{0, 'e', 'n', 'g', 0}, {'t', 'w', 'o', ' ', '.', '2'}});
    const kt::Bytes frames22 = kt::Concat({
        Id3v2Frame(2, "TT2", Id3v2TextBody(0, "Three letters")),
        Id3v2Frame(2, "TP1", Id3v2TextBody(1, utf16le)),
        Id3v2Frame(2, "COM", comment22),
        Id3v2Frame(2, "TCO", Id3v2TextBody(0, "(13)")),
        Id3v2Frame(2, "TYE", Id3v2TextBody(0, "1987")),
        Id3v2Frame(2, "TRK", Id3v2TextBody(0, "3/12")),
    });
    // 0xFF before 0xE0 and before a zero byte: both get a zero put after them.
    const kt::Bytes frames23 = kt::Concat({
        Id3v2Frame(3, "TIT2", Id3v2TextBody(0, "\xFF\xE0 sync-like \xFF")),
        Id3v2Frame(3, "TPE1", Id3v2TextBody(1, utf16le)),
        Id3v2Frame(3, "TYER", Id3v2TextBody(0, "1995")),
        Id3v2Frame(3, "TCON", Id3v2TextBody(0, "(17)Rock")),
    });
    // The size of 6 leaves out its own four bytes, so this header is 10 bytes long.
    const kt::Bytes extended23 = {0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
    // Here the size of 6 covers the whole header: four size bytes, the number of flag bytes and
    // one byte of flags.
    const kt::Bytes extended24 = {0, 0, 0, 6, 1, 0};
    const kt::Bytes trackBody = Id3v2TextBody(3, "9/10");
    // In the artist frame, flags 0x03 say unsynchronised (0x02) and with a data length (0x01).
    // That length, 9, is the body's before the extra zeros go in: one encoding byte and eight of
    // text.
    const kt::Bytes frames24 = kt::Concat({
        Id3v2Frame(4, "TIT2", Id3v2TextBody(3, "Vier \xE2\x82\xAC")),
        // unsynchronised, with a data length indicator before the body
        Id3v2Frame(4, "TPE1", kt::Concat({{0, 0, 0, 9}, kt::Unsynchronise(Id3v2TextBody(0, "Art\xFF\xE2st\xFF"))}),
                   0x03),
        Id3v2Frame(4, "TDRC", Id3v2TextBody(3, "2011-02-03")),
        Id3v2Frame(4, "TCON", Id3v2TextBody(3, std::string("8\0Lo-Fi\0Jazz", 12))),
        Id3v2Frame(4, "TRCK", trackBody),
    });
    // Among the flags, 0x80 marks the whole tag as unsynchronised, and 0x50 is 0x40 for the
    // extended header plus 0x10 for the footer. In the unsynchronised tags the zeros are put into
    // the frames after their sizes were written.
    const struct {
        const char *Name;
        kt::Bytes Tag;
    } cases[] = {
        {"v2.2", kt::Id3v2Tag(2, 0, frames22, 20)},
        {"v2.2 unsynchronised", kt::Id3v2Tag(2, 0x80, kt::Unsynchronise(frames22), 20)},
        {"v2.3", kt::Id3v2Tag(3, 0, frames23, 100)},
        {"v2.3 unsynchronised", kt::Id3v2Tag(3, 0x80, kt::Unsynchronise(frames23), 100)},
        // TagLib takes the extended header's size and the footer off the end of the
        // frames as well: the padding keeps that cut away from the last frame.
        {"v2.4 extended header and footer", kt::Id3v2Tag(4, 0x50, kt::Concat({extended24, frames24}), 30, true)},
        {"v2.4 padding", kt::Id3v2Tag(4, 0, frames24, 1000)},
    };
    kt::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.File(std::string(c.Name) + ".mp3");
        kt::WriteBytes(path, kt::Concat({c.Tag, audio}));
        ExpectAsTagLib(path);
        // The full frame list walks the same frames: TagLib's count, the texts shown.
        TId3v2Frames frames;
        std::string error;
        ASSERT_TRUE(ReadId3v2Frames(path, frames, error)) << error;
        TagLib::MPEG::File file(path.c_str(), false);
        EXPECT_EQ(frames.Frames.size(), file.ID3v2Tag()->frameList().size());
        // The v2.2 tags hold this frame as TT2, so the list has to answer to the four-letter name
        // for them too.
        const TId3v2Frame *title = frames.Find("TIT2");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(JoinValues(title->Texts, " "), Analyse(path).GetId3v2()->Title);
        for (const TId3v2Frame &f : frames.Frames)
            EXPECT_FALSE(f.Opaque) << f.Id;
    }
    // v2.3 counts its extended header's size without the size field (TagLib takes the
    // v2.4 meaning and lands 4 bytes short, in the header): the texts are the plain tag's.
    const auto texts = [&](const kt::Bytes &tag) {
        TId3v2Texts t;
        TId3v2Bytes source(tag.data(), tag.size());
        EXPECT_TRUE(Id3v2::ReadTag(source, t));
        return std::make_tuple(t.Title, t.Artist, t.Year, t.Genre, t.Track);
    };
    const auto plain = texts(kt::Id3v2Tag(3, 0, frames23, 100));
    // In Latin-1 the bytes FF and E0 are ÿ and à. No extra zero may show up in the text.
    EXPECT_EQ(std::get<0>(plain), "ÿà sync-like ÿ");
    // A reader that took the size of 6 for the whole header would start on its last four bytes,
    // which are zeros and look like padding, and would find no frames.
    EXPECT_EQ(texts(kt::Id3v2Tag(3, 0x40, kt::Concat({extended23, frames23}), 100)), plain);
}

TEST(Id3v2Texts, EncodingsBecomeUtf8)
{
    // The first byte of a body picks the encoding: 0 Latin-1, 1 UTF-16 with a byte-order mark, 2
    // big-endian UTF-16 without one, 3 UTF-8. Any other value, as the 4 in the last row, gives an
    // empty text. D83D DE00 is a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 is U+1F600. The DC
    // 00 row is half a pair, and ED A0 80 is a surrogate written as UTF-8, replaced byte by byte.
    // A zero between two values becomes a space.
    const struct {
        std::string Body;
        std::string Want;
    } cases[] = {
        {std::string("\0caf\xE9", 5), "café"},
        {std::string("\x01\xFF\xFE\xE9\0", 5), "é"},
        {std::string("\x01\xFE\xFF\0\xE9", 5), "é"},
        {std::string("\x02\xD8\x3D\xDE\x00", 5), "😀"},
        {std::string("\x03\xE2\x82\xAC", 4), "€"},
        // what is not the encoding it says becomes U+FFFD, never bytes that are no UTF-8
        {std::string("\x03\xC3", 2), "\xEF\xBF\xBD"},
        {std::string("\x03\xED\xA0\x80", 4), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("\x02\xDC\x00", 3), "\xEF\xBF\xBD"},
        {std::string("\x03one\0two", 8), "one two"},
        {std::string("\x04text", 5), ""},
    };
    for (const auto &c : cases) {
        const auto *p = reinterpret_cast<const unsigned char *>(c.Body.data());
        EXPECT_EQ(Id3v2::DecodeText(p, c.Body.size()), c.Want);
    }
}

TEST(Id3v2Texts, GenresAndTracks)
{
    // A number in parentheses stands for its name, and a text behind it is a second value unless
    // it repeats that name: (8)Bebop gives two, (17)Rock one. A number without a name, 250, is
    // shown bare, and parentheses around something else stay. RX and CR count as refinements in
    // v2.3 when in parentheses, so a plain RX is left alone.
    const std::pair<std::string, std::string> genres[] = {
        {"(13)", "Pop"},
        {"13", "Pop"},
        {"(17)Rock", "Rock"},
        {"(8)Bebop", "Jazz; Bebop"},
        {"Trip-Hop", "Trip-Hop"},
        {std::string("8\0Jazz\0Lo-Fi", 12), "Jazz; Lo-Fi"},
        {"(250)", "250"},
        {"(abc)", "(abc)"},
        {"", ""},
        {"(RX)(CR)", "Remix; Cover"},
        {"(13)(RX)", "Pop; Remix"},
        {"(RX)Dub", "Remix; Dub"},
        {"RX", "RX"},
    };
    for (const auto &[tcon, want] : genres)
        EXPECT_EQ(Id3v2::GenreText(tcon, 3), want) << tcon;
    // v2.4 gives the refinements as values of their own
    EXPECT_EQ(Id3v2::GenreText(std::string("RX\0CR\0Dub", 9), 4), "Remix; Cover; Dub");
    {
        // The separator is shared by the whole program, and ExpectAsTagLib counts on its usual
        // value, so it is put back. The check in between is an EXPECT, which goes on after a
        // failure and so cannot skip that.
        const std::string was = ValueSeparator();
        SetValueSeparator(" / ");
        EXPECT_EQ(Id3v2::GenreText("(8)Bebop", 3), "Jazz / Bebop");
        SetValueSeparator(was);
    }
    // The digits before the slash count, read as decimal, so "07" is 7. Zero stands for no number.
    const std::pair<std::string, std::uint32_t> tracks[] = {{"3/12", 3}, {"07", 7}, {"/12", 0}, {"x", 0}, {"", 0}};
    for (const auto &[trck, want] : tracks)
        EXPECT_EQ(Id3v2::TrackNumber(trck), want) << trck;
}

TEST(Id3v2Choice, TheSettingPicksTheTagAndV1OnlyIsTheOldRead)
{
    kt::TempDir dir;
    const std::string both = Tagged(dir, "both.mp3", {"mid3v2", "-t", LongTitle, "-a", "Long Artist"});
    // An ID3v1 tag is the last 128 bytes of a file, so it is appended behind the audio.
    kt::WriteBytes(both, kt::Concat({kt::ReadBytes(both), kt::TagBlock("One title", "One", "", "", "", 0, 255)}));
    const std::string onlyV2 = Tagged(dir, "v2.mp3", {"mid3v2", "-t", "Only two", "-a", "Two"});
    // The second file has no ID3v1 tag, so V1Only leaves it with its file name. V2Fallback differs
    // from V2First just where both tags are there. The list of tags found must be the same under
    // each choice.
    const struct {
        TTagChoice Choice;
        std::string BothTitle, OnlyV2Title;
    } cases[] = {
        {TTagChoice::V1Only, "One title", "v2.mp3"},
        {TTagChoice::V2Fallback, "One title", "Only two"},
        {TTagChoice::V2First, LongTitle, "Only two"},
    };
    for (const auto &c : cases) {
        const kt::ScopedTagChoice choice(c.Choice);
        const TMPEGAudio b = Analyse(both);
        const TMPEGAudio v2 = Analyse(onlyV2);
        EXPECT_EQ(b.Info.Title(), c.BothTitle);
        EXPECT_EQ(b.GetTagsText(), "V1 V2");
        EXPECT_EQ(v2.Info.Title(), c.OnlyV2Title);
        EXPECT_EQ(v2.GetTagsText(), "V2");
    }
    // The choice changes without a read, and comes back to what ID3v1 gave.
    const kt::ScopedTagChoice fallback(TTagChoice::V2Fallback);
    TMPEGAudio v2 = Analyse(onlyV2);
    v2.ChooseTags(TTagChoice::V1Only);
    EXPECT_EQ(v2.Info.Title(), "v2.mp3");
    EXPECT_EQ(v2.Info.Artist(), "[notag]");
    v2.ChooseTags(TTagChoice::V2First);
    EXPECT_EQ(v2.Info.Artist(), "Two");
    // A copy has to carry the ID3v2 texts along with the entry.
    const TMPEGAudio copy(v2);
    EXPECT_EQ(copy.GetId3v2()->Artist, "Two");
    // The macro and the second tag are kept together: either goes without the other.
    v2.SetMacro("%A,T%");
    TMPEGAudio withMacro(v2);
    EXPECT_EQ(withMacro.MacroResult(), "Two");
    // Clearing the copy's macro must leave its ID3v2 texts in place and must not reach the entry
    // it was copied from, which still gives "Two" below.
    withMacro.SetMacro("");
    EXPECT_EQ(withMacro.MacroResult(), "");
    ASSERT_NE(withMacro.GetId3v2(), nullptr);
    EXPECT_EQ(withMacro.GetId3v2()->Artist, "Two");
    EXPECT_EQ(v2.MacroResult(), "Two");
    // A file that is not there: the old ID3v2 texts must go, while the macro stays and is worked
    // out again from the artist now shown.
    v2.SetFileName(dir.File("gone.mp3"));
    EXPECT_EQ(v2.GetId3v2(), nullptr);
    EXPECT_EQ(v2.MacroText(), "%A,T%");
    EXPECT_EQ(v2.MacroResult(), v2.Info.Artist());
}

TEST(Id3v2Write, AFailedWriteLeavesTheFileAsItWasAndSaysWhy)
{
    kt::TempDir dir;
    const std::string path = Tagged(dir, "w.mp3", {"mid3v2", "-t", "Before", "-a", "Artist"});
    const kt::Bytes before = kt::ReadBytes(path);
    // Both tags written, so that the ID3v2-only file gets an ID3v1 tag as well.
    const kt::ScopedTagWrite both(TTagWrite::Both);
    TMPEGAudio a = Analyse(path);
    a.SetTitle(LongTitle);
    {
        // Room for half the copy.
        kt::FileSizeLimit cap(before.size() / 2);
        ASSERT_TRUE(cap.Set());
        try {
            a.WriteTag();
            ADD_FAILURE() << "no error raised";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.ErrorCode, EFBIG);
            EXPECT_EQ(std::string(e.what()), "Unable to write " + path + ": " + SysErrorMessage(EFBIG));
        }
    }
    EXPECT_TRUE(kt::ReadBytes(path) == before);
    // The folder holds w.mp3 and nothing else, so the half-written copy was removed as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
    // The write that can finish keeps the title whole in ID3v2; the new ID3v1 tag, which
    // the entry now shows, holds it cut, in Windows-1252.
    a.WriteTag();
    EXPECT_EQ(a.GetId3v2()->Title, LongTitle);
    EXPECT_EQ(a.GetTagsText(), "V1 V2");
    // Thirty characters: five question marks for the Greek letters, three for the Japanese, and
    // the cut falls inside "title".
    EXPECT_EQ(a.Info.Title(), "?????, ünïcödé and ???: a titl");
}

TEST(Id3v2Write, FillId3v1FromId3v2CutsTheTextsAndLeavesId3v2)
{
    kt::TempDir dir;
    const std::string path = Tagged(dir, "f.mp3", {"mid3v2", "-t", LongTitle, "-a", "Artist", "-T", "7/9", "-g", "8"});
    const kt::Bytes before = kt::ReadBytes(path);
    // The filling must not depend on which tag is shown, so it runs under V1Only too. The file is
    // put back first, as the round before has added a tag to it.
    for (TTagChoice choice : {TTagChoice::V1Only, TTagChoice::V2Fallback}) {
        kt::WriteBytes(path, before);
        const kt::ScopedTagChoice scoped(choice);
        TMPEGAudio a = Analyse(path);
        // An empty result means that there is no ID3v2 tag to take texts from, as with the plain
        // file below. A fill that was written gives 0.
        const std::optional<int> result = a.FillId3v1FromId3v2();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, 0);
        const kt::Bytes after = kt::ReadBytes(path);
        ASSERT_EQ(after.size(), before.size() + 128);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        const kt::Bytes block = kt::LastBlock(path);
        // The artist follows "TAG" and the 30 bytes of the title, at offset 33. The last two bytes
        // of the block are the track, 7 out of "7/9", and the genre.
        EXPECT_EQ(std::string(block.begin() + 33, block.begin() + 39), "Artist");
        EXPECT_EQ(block[126], 7);
        EXPECT_EQ(block[127], 8);
    }
    const std::string plain = dir.File("plain.mp3");
    std::filesystem::copy_file(kt::DataPath(Audio), plain);
    TMPEGAudio none = Analyse(plain);
    EXPECT_FALSE(none.FillId3v1FromId3v2().has_value());
}
