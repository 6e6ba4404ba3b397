#include "model/id3/Id3v2TextEdit.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include "model/id3/Id3v2.h"
#include "model/id3/Id3v2Write.h"
#include "platform/File.h"
#include "tests/support/ByteBuilders.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// An APIC body: Latin-1, image/jpeg, front cover, no description, 10 kB of picture (more
// than one read of the frame headers).
kt::Bytes Cover()
{
    const std::string head = std::string("\0image/jpeg\0\3\0", 14);
    return kt::Concat({kt::Bytes(head.begin(), head.end()), kt::PictureBytes(10 * 1024, true)});
}

// ASCII Text as UTF-16 with a byte order mark (little-endian) or big-endian without one.
std::string Utf16(const std::string &Text, bool BigEndian = false)
{
    std::string out = BigEndian ? "" : "\xFF\xFE";
    for (const char c : Text) {
        out += BigEndian ? '\0' : c;
        out += BigEndian ? c : '\0';
    }
    return out;
}

kt::Bytes Text(int Version, const char *Id, unsigned char Encoding, const std::string &Body, unsigned Flags = 0)
{
    return kt::Id3v2Frame(Version, Id, kt::Id3v2TextBody(Encoding, Body), Flags);
}

kt::Bytes Raw(const std::string &Bytes)
{
    return kt::Bytes(Bytes.begin(), Bytes.end());
}

kt::Bytes WithAudio(const kt::Bytes &Tag)
{
    return kt::Concat({Tag, kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"))});
}

// Whether the edit of the file's tag is laid out without TagLib.
bool Direct(const std::string &Path, const TId3v2Change &Change)
{
    TFile file;
    EXPECT_EQ(file.Open(Path), 0);
    Id3v2Header::THeader header;
    bool has = false;
    EXPECT_EQ(Id3v2Header::ReadFileStart(file, header, has), 0);
    Id3v2TextEdit::TPlan plan;
    return has && Id3v2TextEdit::Plan(file, header, Id3v2Header::TotalLength(header), Change, plan);
}

// The file written by WriteTags both ways: without TagLib where it can, and by TagLib.
struct TBoth {
    kt::Bytes Direct, ByTagLib;
};

TBoth WriteBoth(const kt::TempDir &Dir, const std::string &Source, const TId3v2Change &Change)
{
    const std::string a = Dir.File("direct.mp3"), b = Dir.File("taglib.mp3");
    fs::copy_file(Source, a, fs::copy_options::overwrite_existing);
    fs::copy_file(Source, b, fs::copy_options::overwrite_existing);
    WriteTags(a, Change, nullptr);
    SetTextEditsWithoutTagLib(false);
    WriteTags(b, Change, nullptr);
    SetTextEditsWithoutTagLib(true);
    return {kt::ReadBytes(a), kt::ReadBytes(b)};
}

TId3v2Change Titled(const std::string &Title)
{
    TId3v2Change change;
    change.Title = Title;
    return change;
}

// The edits of the table: each field the direct way takes, in each way a text can change.
std::vector<std::pair<const char *, TId3v2Change>> Changes()
{
    std::vector<std::pair<const char *, TId3v2Change>> out;
    out.emplace_back("a shorter title", Titled("New"));
    out.emplace_back("a longer title, in the padding", Titled("A title that is longer than the old one"));
    out.emplace_back("the title it had", Titled("Old title"));
    out.emplace_back("no title", Titled(""));
    TId3v2Change wide;
    wide.Artist = "\xC5\x81\xC3\xB3"
                  "d\xC5\xBA \xF0\x9F\x8E\xB5";  // beyond Latin-1, and beyond 16 bits
    wide.Album = "Caf\xC3\xA9";                  // Latin-1 holds it
    out.emplace_back("texts Latin-1 cannot hold", wide);
    TId3v2Change track;
    track.Track = 7;
    out.emplace_back("a track, its total kept", track);
    track.TrackTotal = 0;
    out.emplace_back("a track, its total dropped", track);
    track.TrackTotal = 10;
    track.Title = "Both";
    out.emplace_back("a track with a total, and a title", track);
    TId3v2Change none;
    none.Track = 0;
    out.emplace_back("no track", none);
    return out;
}

// Tags of each version and encoding, with the oddities TagLib has rules for: a field set
// twice, an encoding byte that names none, UTF-8 and UTF-16BE where v2.3 has neither, a
// field missing, a revision byte, bytes after the frames that are no padding.
std::vector<std::pair<const char *, kt::Bytes>> Tags()
{
    std::vector<std::pair<const char *, kt::Bytes>> out;
    out.emplace_back(
        "v2.4, UTF-8, Latin-1 and UTF-16",
        kt::Id3v2Tag(4, 0,
                     kt::Concat({Text(4, "TIT2", 3, "Old title"), Text(4, "TPE1", 0, "Old artist"),
                                 Text(4, "TALB", 1, Utf16("Old album")), Text(4, "TRCK", 0, "3/12"),
                                 kt::Id3v2Frame(4, "APIC", Cover()), Text(4, "TXXX", 3, std::string("mood\0calm", 9))}),
                     512));
    out.emplace_back("v2.3, UTF-16 and Latin-1",
                     kt::Id3v2Tag(3, 0,
                                  kt::Concat({Text(3, "TIT2", 1, Utf16("Old title")), Text(3, "TPE1", 0, "Old artist"),
                                              Text(3, "TYER", 0, "2020"), Text(3, "TRCK", 0, "3"),
                                              kt::Id3v2Frame(3, "APIC", Cover()),
                                              Text(3, "TALB", 0, std::string("Old album\0", 10))}),
                                  512));
    out.emplace_back(
        "v2.3 with UTF-8 and UTF-16BE",
        kt::Id3v2Tag(3, 0,
                     kt::Concat({Text(3, "TIT2", 3, "Old title"), Text(3, "TPE1", 2, Utf16("Artist", true)),
                                 kt::Id3v2Frame(3, "APIC", Cover()), Text(3, "TRCK", 3, "4/9")}),
                     300));
    out.emplace_back("v2.4, a title and a track twice",
                     kt::Id3v2Tag(4, 0,
                                  kt::Concat({Text(4, "TIT2", 0, "Old title"), kt::Id3v2Frame(4, "APIC", Cover()),
                                              Text(4, "TRCK", 0, "1/2"), Text(4, "TIT2", 0, "Another title"),
                                              Text(4, "TRCK", 0, "2/2")}),
                                  400));
    out.emplace_back(
        "v2.4, an encoding byte that names none",
        kt::Id3v2Tag(4, 0, kt::Concat({Text(4, "TIT2", 7, "Old title"), kt::Id3v2Frame(4, "APIC", Cover())}), 200));
    out.emplace_back("v2.3, a title of its encoding byte alone",
                     kt::Id3v2Tag(3, 0, kt::Concat({Text(3, "TIT2", 1, ""), kt::Id3v2Frame(3, "APIC", Cover())}), 200));
    out.emplace_back(
        "v2.4 without title, artist, album or track",
        kt::Id3v2Tag(4, 0, kt::Concat({kt::Id3v2Frame(4, "APIC", Cover()), Text(4, "TCON", 0, "Jazz")}), 600));
    kt::Bytes revised = kt::Id3v2Tag(3, 0, kt::Concat({Text(3, "TIT2", 0, "Old title"), Text(3, "TPE1", 0, "A")}), 300);
    revised[4] = 1;
    out.emplace_back("v2.3 of revision 1", revised);
    kt::Bytes tail =
        kt::Id3v2Tag(4, 0, kt::Concat({kt::Id3v2Frame(4, "APIC", Cover()), Text(4, "TIT2", 0, "Old title")}), 300);
    tail[tail.size() - 100] = 'x';
    out.emplace_back("v2.4, a byte in the padding", tail);
    return out;
}

// The title as our reader of the tag reads it.
std::string TitleOf(const kt::Bytes &File)
{
    TId3v2Bytes source(File.data(), File.size());
    TId3v2Texts texts;
    return Id3v2::ReadTag(source, texts) ? texts.Title : std::string("(no tag)");
}

// Every edit of the table gives the bytes TagLib's way gives, byte for byte, without it.
TEST(Id3v2TextEdit, WritesWhatTheTagLibWayWrites)
{
    kt::TempDir dir;
    const std::string source = dir.File("source.mp3");
    for (const auto &[tagName, tag] : Tags())
        for (const auto &[changeName, change] : Changes()) {
            SCOPED_TRACE(std::string(tagName) + ": " + changeName);
            kt::WriteBytes(source, WithAudio(tag));
            EXPECT_TRUE(Direct(source, change));
            const TBoth both = WriteBoth(dir, source, change);
            // Where TagLib renders another frame anew (v2.3's UTF-16BE), its way keeps the old
            // bytes of a text set to what it was; the direct way writes it in v2.3's UTF-16
            // as it does without such a frame.
            if (std::string(tagName) == "v2.3 with UTF-8 and UTF-16BE" && std::string(changeName) == "the title it had")
                EXPECT_EQ(TitleOf(both.Direct), TitleOf(both.ByTagLib));
            else
                EXPECT_TRUE(both.Direct == both.ByTagLib);
            // Written in place: the tag kept its length and the audio its bytes.
            EXPECT_EQ(both.Direct.size(), tag.size() + kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")).size());
        }
}

// What the direct way leaves to TagLib: it then writes as before.
TEST(Id3v2TextEdit, LeavesToTagLibWhatItCannotTell)
{
    const kt::Bytes plain = kt::Concat({Text(4, "TIT2", 0, "Old title"), kt::Id3v2Frame(4, "APIC", Cover())});
    TId3v2Change genre;
    genre.Genre = "Jazz";
    TId3v2Change year;
    year.Year = "1999";
    TId3v2Change frame = Titled("T");
    frame.Frames.push_back({TFrameEdit::SetText, "TIT3", "", "", {"Sub"}, "", "", 3, false});
    struct Case {
        const char *What;
        kt::Bytes Tag;
        TId3v2Change Change;
    };
    std::vector<Case> cases = {
        {"a genre", kt::Id3v2Tag(4, 0, plain, 100), genre},
        {"a year", kt::Id3v2Tag(4, 0, plain, 100), year},
        {"another frame's edit", kt::Id3v2Tag(4, 0, plain, 100), frame},
        {"a tag unsynchronised whole", kt::Id3v2Tag(4, 0x80, plain, 100), Titled("T")},
        {"an extended header", kt::Id3v2Tag(4, 0x40, kt::Concat({kt::Bytes{0, 0, 0, 6, 1, 0}, plain}), 100),
         Titled("T")},
        {"v2.2", kt::Id3v2Tag(2, 0, kt::Id3v2Frame(2, "TT2", kt::Id3v2TextBody(0, "Old title")), 100), Titled("T")},
        {"a title frame with a data length indicator",
         kt::Id3v2Tag(4, 0, kt::Id3v2Frame(4, "TIT2", Raw(std::string("\0\0\0\x0A\0Old title", 14)), 0x0001), 100),
         Titled("T")},
        {"a title to be dropped once the tag is altered",
         kt::Id3v2Tag(3, 0, Text(3, "TIT2", 0, "Old title", 0x8000), 100), Titled("T")},
        {"a date TagLib converts in v2.3",
         kt::Id3v2Tag(3, 0, kt::Concat({Text(3, "TDRC", 0, "2020-01-02"), plain}), 100), Titled("T")},
        {"a total in UTF-16 without its byte order mark",
         kt::Id3v2Tag(4, 0, Text(4, "TRCK", 1, Utf16("3/12", true)), 100),
         [] {
             TId3v2Change c;
             c.Track = 4;
             return c;
         }()},
        {"a text that is no UTF-8", kt::Id3v2Tag(4, 0, plain, 100), Titled("Caf\xE9")},
        {"a tag it does not fit in", kt::Id3v2Tag(4, 0, plain, 2), Titled("A title that is longer than the old one")},
    };
    // A 200-byte frame followed by padding, where its size read as a plain number (328)
    // leads to what looks like a frame: TagLib's guess at a v2.4 size.
    kt::Bytes guessed = kt::Id3v2Tag(
        4, 0, kt::Concat({Text(4, "TIT2", 0, "Old title"), Text(4, "TXXX", 0, std::string(199, 'x'))}), 300);
    const std::size_t plainEnd = 10 + 20 + 10 + 328;
    const std::string planted = "TPE1\0\0\0\x02\0\0\0A";
    std::copy(planted.begin(), planted.end(), guessed.begin() + static_cast<std::ptrdiff_t>(plainEnd));
    cases.push_back({"a v2.4 size TagLib may read as a plain number", guessed, Titled("T")});
    kt::TempDir dir;
    const std::string source = dir.File("source.mp3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        kt::WriteBytes(source, WithAudio(c.Tag));
        EXPECT_FALSE(Direct(source, c.Change));
        const TBoth both = WriteBoth(dir, source, c.Change);
        EXPECT_TRUE(both.Direct == both.ByTagLib);
    }
}

// lame's audio with a tag by mid3v2 (v2.4) or eyeD3 (v2.3): texts, a comment, a picture.
std::string Tagged(const kt::TempDir &Dir, const std::string &Name, bool ByEyeD3)
{
    const std::string path = Dir.File(Name);
    fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
    const std::string cover = Dir.File(Name + ".jpg");
    kt::WriteBytes(cover, kt::PictureBytes(300 * 1024, true));
    const kt::RunResult r =
        ByEyeD3
            ? kt::RunProgram({"/usr/bin/eyeD3", "--quiet", "--no-color", "--to-v2.3", "-t", "Old title", "-a",
                              "Old artist", "-A", "Old album", "-n", "3", "-N", "12", "-c", "A comment", "--add-image",
                              cover + ":FRONT_COVER", path})
            : kt::RunProgram({"/usr/bin/mid3v2", "-t", "Old title", "-a", "Old artist", "-A", "Old album", "-T", "3/12",
                              "-c", "A comment", "-p", cover + ":Cover:3:image/jpeg", "--TXXX", "mood:calm", path});
    EXPECT_EQ(r.Status, 0) << r.Err;
    fs::remove(cover);
    return path;
}

std::string TagLibText(const TagLib::ID3v2::Tag &Tag, const char *Id)
{
    const TagLib::ID3v2::FrameList frames = Tag.frameList(Id);
    return frames.isEmpty() ? std::string() : frames.front()->toString().to8Bit(true);
}

// Tags of other taggers edited without TagLib read back, by mutagen and by TagLib, as
// what was set, with every other frame as it was.
TEST(Id3v2TextEdit, OtherTaggersTagsReadBackByMutagenAndTagLib)
{
    for (const bool eyeD3 : {false, true}) {
        SCOPED_TRACE(eyeD3 ? "eyeD3" : "mid3v2");
        kt::TempDir dir;
        const std::string source = Tagged(dir, "source.mp3", eyeD3);
        TId3v2Change change;
        change.Title = "Ein neuer Titel \xE2\x80\x94 mit Strich";
        change.Artist = "New artist";
        change.Track = 5;
        ASSERT_TRUE(Direct(source, change));
        const TBoth both = WriteBoth(dir, source, change);
        EXPECT_TRUE(both.Direct == both.ByTagLib);
        const std::string path = dir.File("direct.mp3");

        const char *script = "import sys, hashlib, mutagen.id3\n"
                             "t = mutagen.id3.ID3(sys.argv[1])\n"
                             "print(t.version[1], t['TIT2'], t['TPE1'], t['TALB'], t['TRCK'], sep='|')\n"
                             "print(hashlib.sha256(t.getall('APIC')[0].data).hexdigest())\n"
                             "print(sorted(k for k in t.keys()))\n";
        const kt::RunResult now = kt::RunProgram({"/usr/bin/python3", "-c", script, path});
        const kt::RunResult was = kt::RunProgram({"/usr/bin/python3", "-c", script, source});
        ASSERT_EQ(now.Status, 0) << now.Err;
        const std::string version = eyeD3 ? "3" : "4";
        EXPECT_EQ(now.Out.substr(0, now.Out.find('\n')),
                  version + "|Ein neuer Titel \xE2\x80\x94 mit Strich|New artist|Old album|5/12");
        // The same picture and the same frames.
        EXPECT_EQ(now.Out.substr(now.Out.find('\n')), was.Out.substr(was.Out.find('\n')));

        TagLib::MPEG::File file(path.c_str(), false);
        ASSERT_TRUE(file.hasID3v2Tag());
        const TagLib::ID3v2::Tag &tag = *file.ID3v2Tag();
        EXPECT_EQ(TagLibText(tag, "TIT2"), "Ein neuer Titel \xE2\x80\x94 mit Strich");
        EXPECT_EQ(TagLibText(tag, "TPE1"), "New artist");
        EXPECT_EQ(TagLibText(tag, "TALB"), "Old album");
        EXPECT_EQ(TagLibText(tag, "TRCK"), "5/12");
        const TagLib::ID3v2::FrameList pictures = tag.frameList("APIC");
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(pictures.front())->picture().size(), 300u * 1024);
    }
}

}  // namespace
