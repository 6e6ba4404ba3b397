// kelvane-cli and every ID3v2 frame: info --frames against mutagen's view of files that
// mutagen and eyeD3 tagged (and a v2.2 tag built byte by byte), frame edits and covers
// read back by mutagen, TagLib and ffprobe with every other frame's bytes kept, undo, and
// images refused.

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include "model/id3/Id3v2Frames.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Tags copies of one MP3 with other programs, lets the command-line program list or edit them, and
// has independent readers judge the result. TFixtures owns the folder, the images and the undo
// journal, so an undo has to run while the fixture that saw the edit is alive. Editing tests keep
// the earlier bytes, as a copy or in memory, and compare against them after the edit, the refusal
// or the undo. RawFrames and AfterTag compare stored bytes, while Delta compares what mutagen
// understands.
const std::string Script = std::string(KELVANE_TEST_DATA) + "/../frames/make_tagged.py";
const char *const Audio = "cbr-mpeg1-128k-stereo.mp3";

kt::RunResult Cli(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    return kt::RunProgram(Args);
}

// The interpreter and the script go in front together, so the caller's first argument is the
// script's subcommand.
kt::RunResult Python(std::vector<std::string> Args)
{
    // Debian's Python, which python3-mutagen belongs to.
    Args.insert(Args.begin(), {"/usr/bin/python3", Script});
    return kt::RunProgram(Args);
}

// The fixtures of one folder: a 600 kB JPEG and a small PNG, and the tags by each tool.
class TFixtures {
public:
    // The checks are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow. The members are ready by now, so both programs already run with the private state
    // folder.
    TFixtures()
    {
        EXPECT_EQ(Python({"jpeg", Jpeg(), "600000"}).Status, 0);
        // The "png:" prefix fixes the output format whatever the file is called.
        EXPECT_EQ(kt::RunProgram({"/usr/bin/env", "convert", "-size", "64x48", "xc:red", "png:" + Png()}).Status, 0);
    }
    std::string Jpeg() const { return m_Dir.File("cover.jpg"); }
    std::string Png() const { return m_Dir.File("back.png"); }
    std::string File(const std::string &Name) const { return m_Dir.File(Name); }

    // "2.2" (built), "2.3" and "2.4" (mutagen), "eyeD3 2.3" and "eyeD3 2.4".
    std::string Tagged(const std::string &Kind)
    {
        // Tests rebuild these names by hand: "2.4" becomes 2.4.mp3 and "eyeD3 2.3" becomes
        // eyeD3-2.3.mp3.
        std::string name = Kind + ".mp3";
        std::replace(name.begin(), name.end(), ' ', '-');
        const std::string path = m_Dir.File(name);
        kt::RunResult r;
        if (Kind == "2.2") {
            r = Python({"write22", kt::DataPath(Audio), path, Jpeg(), Png()});
        } else if (Kind == "2.3" || Kind == "2.4") {
            // The script takes the minor version alone: substr(2) turns "2.3" into "3".
            r = Python({"write", kt::DataPath(Audio), path, Kind.substr(2), Jpeg(), Png()});
        } else {
            // eyeD3 tags a file in place, so it gets a copy. copy_file throws if the target
            // exists, so one fixture can make each eyeD3 kind only once.
            fs::copy_file(kt::DataPath(Audio), path);
            kt::WriteBytes(m_Dir.File("lyrics.txt"), {'L', 'a', ' ', 'l', 'a'});
            // A kind that is not one of the names above also ends up here and is written as v2.4.
            // The doubled colons leave the description empty, so the tag holds a comment with a
            // description and one without.
            r = kt::RunProgram({"/usr/bin/env",
                                "eyeD3",
                                "--quiet",
                                "--no-color",
                                Kind == "eyeD3 2.3" ? "--to-v2.3" : "--to-v2.4",
                                "-t",
                                "Eye title",
                                "-a",
                                "Eye artist",
                                "-b",
                                "Eye album artist",
                                "-d",
                                "1",
                                "-D",
                                "3",
                                "--composer",
                                "Eye composer",
                                "-G",
                                "Trip-Hop",
                                "--user-text-frame",
                                "REPLAYGAIN_TRACK_GAIN:-2.00 dB",
                                "--user-text-frame",
                                "REPLAYGAIN_TRACK_PEAK:0.5",
                                "--add-comment",
                                "English:Desc:eng",
                                "--add-comment",
                                "Deutsch::deu",
                                "--add-lyrics",
                                m_Dir.File("lyrics.txt") + "::eng",
                                "--add-image",
                                Jpeg() + ":FRONT_COVER",
                                "--add-image",
                                Png() + ":BACK_COVER:Back",
                                "--url-frame",
                                "WOAR:https://example.org/a",
                                path});
        }
        EXPECT_EQ(r.Status, 0) << Kind << r.Err;
        return path;
    }

private:
    // Must stay declared before m_State, whose initialiser asks it for a path. Destruction runs
    // the other way round, so the environment variable is dealt with before the folder goes.
    kt::TempDir m_Dir;
    // A journal of its own: the tests of this file undo while the others write.
    kt::ScopedEnv m_State{"XDG_STATE_HOME", m_Dir.File("state").c_str()};
};

// The frames of the tag as stored, by ID: header and body bytes.
std::multimap<std::string, kt::Bytes> RawFrames(const std::string &Path)
{
    TId3v2Frames frames;
    std::string error;
    EXPECT_TRUE(ReadId3v2Frames(Path, frames, error)) << error;
    const kt::Bytes bytes = kt::ReadBytes(Path);
    // A multimap, since an ID such as APIC or COMM can occur more than once. Frames with equal IDs
    // keep the order of the tag, so comparing two of these maps also compares that order.
    std::multimap<std::string, kt::Bytes> out;
    for (const TId3v2Frame &f : frames.Frames)
        out.emplace(f.Id, kt::Bytes(bytes.begin() + f.Offset, bytes.begin() + f.Offset + f.Size));
    return out;
}

// Doubles as the offset of the first byte behind the tag, which is how AfterTag uses it.
std::int64_t TagLength(const std::string &Path)
{
    TId3v2Frames frames;
    std::string error;
    EXPECT_TRUE(ReadId3v2Frames(Path, frames, error)) << error;
    return frames.TagLength;
}

// The audio and what follows it: the bytes after the ID3v2 tag.
kt::Bytes AfterTag(const std::string &Path)
{
    const kt::Bytes b = kt::ReadBytes(Path);
    return kt::Bytes(b.begin() + TagLength(Path), b.end());
}

// The frames mutagen sees removed ("- ") and added ("+ ") between two files.
std::vector<std::string> Delta(const std::string &Before, const std::string &After)
{
    // The order matters: with the files swapped, the added frames would be reported as removed.
    const kt::RunResult r = Python({"delta", Before, After});
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < r.Out.size();) {
        const std::size_t end = r.Out.find('\n', at);
        lines.push_back(r.Out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The marker is 7 characters long, and the four after it are the ID. A three-letter v2.2 ID takes
// its closing quote along: {"id": "XYZ", "size": 9} gives XYZ", which matches no four-letter ID. A
// line without the marker gives an empty string.
std::string Id(const std::string &DeltaLine)
{
    const std::size_t at = DeltaLine.find("\"id\": \"");
    return at == std::string::npos ? "" : DeltaLine.substr(at + 7, 4);
}

}  // namespace

TEST(CliFrames, EveryFrameAsMutagenSeesIt)
{
    TFixtures fx;
    // The script gets the path of the program under test, then the files to compare.
    std::vector<std::string> args = {"compare", KELVANE_CLI};
    for (const char *kind : {"2.2", "2.3", "2.4", "eyeD3 2.3", "eyeD3 2.4"})
        args.push_back(fx.Tagged(kind));
    const kt::RunResult r = Python(args);
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
    // Silence means agreement, so an unexpected line of output fails the test even with status 0.
    EXPECT_EQ(r.Out, "");

    // The list's texts: a list's values joined by the separator, album artist, disc,
    // composer and the cover, TCON's refinement named.
    const kt::RunResult info = Cli({"info", fx.File("2.4.mp3"), fx.File("2.2.mp3")});
    ASSERT_EQ(info.Status, 0) << info.Err;
    // Both files share one output, and the texts tell them apart: disc 1/2 belongs to the v2.4
    // file and 2/2 to the v2.2 one. The newlines at both ends make each text match a whole line,
    // so a longer value does not pass.
    for (const char *line :
         {"\nArtist: Artist A; Artist B\n", "\nID3v2 Genre: Pop; Remix\n", "\nID3v2 AlbumArtist: Various Artists\n",
          "\nID3v2 Disc: 1/2\n", "\nID3v2 Composer: Composer \xCE\xA9\n", "\nID3v2 Cover: Yes\n", "\nID3v2 Disc: 2/2\n",
          "\nID3v2 Version: 2.2\n"})
        EXPECT_NE(info.Out.find(line), std::string::npos) << line << info.Out;
    // A picture's data is never printed: its size and check sum are.
    const kt::RunResult frames = Cli({"info", "--frames", fx.File("2.3.mp3")});
    ASSERT_EQ(frames.Status, 0) << frames.Err;
    EXPECT_NE(frames.Out.find("\nFrame APIC:Front: Front cover, image/jpeg, "), std::string::npos) << frames.Out;
    EXPECT_NE(frames.Out.find("\nFrame TXXX:REPLAYGAIN_TRACK_GAIN: -6.20 dB\n"), std::string::npos) << frames.Out;
    // The tag holds a cover of about 600 kB, so an output below 4000 bytes cannot contain it in
    // any encoding.
    EXPECT_LT(frames.Out.size(), 4000u);
}

TEST(CliFrames, EditsOfManyFilesChangeTheirFramesAloneAndUndoAsOne)
{
    TFixtures fx;
    const std::vector<std::string> kinds = {"2.2", "2.3", "2.4"};
    std::vector<std::string> files;
    std::vector<std::string> before;
    for (const std::string &kind : kinds) {
        files.push_back(fx.Tagged(kind));
        // The copy is taken before the edit and serves as the reference for mutagen, for the raw
        // bytes and for the undo.
        before.push_back(fx.File("before-" + kind + ".mp3"));
        fs::copy_file(files.back(), before.back());
    }
    std::vector<std::string> args = {"tag"};
    args.insert(args.end(), files.begin(), files.end());
    // Both spellings of an option are used, with a blank and with "=". Setting TPE1 twice makes a
    // list of two values instead of letting the last one win, and TCOM with nothing after "=" is
    // expected to remove the frame.
    for (const char *a :
         {"--set", "TPE2=Новый", "--set=TXXX:REPLAYGAIN_TRACK_GAIN=+1.00 dB", "--set", "COMM:deu:Notiz=Neu", "--set",
          "TPE1=X", "--set", "TPE1=Y", "--remove", "WOAR", "--remove", "PCNT", "--set", "TCOM="})
        args.push_back(a);
    // All three files go through one command, because the single undo below has to restore them
    // together.
    const kt::RunResult r = Cli(args);
    ASSERT_EQ(r.Status, 0) << r.Err;

    // Holds IDs only, without descriptions. A TXXX or COMM frame that was not named in the command
    // is therefore let through by the checks that use this set, while other IDs must stay
    // untouched.
    const std::set<std::string> edited = {"TPE1", "TPE2", "TXXX", "COMM", "WOAR", "PCNT", "TCOM"};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k]);
        const std::string &file = files[k];
        // mutagen: the edited frames changed, every other one as it was
        std::vector<std::string> delta = Delta(before[k], file);
        for (const std::string &line : delta)
            // v2.3 has no place for v2.2's frame of an unknown kind, which TagLib drops
            EXPECT_TRUE(edited.count(Id(line)) || (kinds[k] == "2.2" && line == R"(- {"id": "XYZ", "size": 9})"))
                << line;
        // Compares whole lines, so the text must match the script's output exactly, with its keys
        // in alphabetical order and the sign in front.
        const auto has = [&](const std::string &text) {
            return std::find(delta.begin(), delta.end(), text) != delta.end();
        };
        EXPECT_TRUE(has(R"(+ {"id": "TPE2", "text": "Новый"})")) << testing::PrintToString(delta);
        EXPECT_TRUE(has(R"(+ {"description": "REPLAYGAIN_TRACK_GAIN", "id": "TXXX", "text": "+1.00 dB"})"));
        EXPECT_TRUE(kinds[k] == "2.2" ||
                    has(R"(+ {"description": "Notiz", "id": "COMM", "language": "deu", "text": "Neu"})"));
        // TagLib: the version kept (v2.2 becomes v2.3), a list in v2.4, "/" between values in v2.3
        TagLib::MPEG::File tl(file.c_str(), false);
        ASSERT_TRUE(tl.hasID3v2Tag());
        TagLib::ID3v2::Tag &tag = *tl.ID3v2Tag();
        const unsigned version = tag.header()->majorVersion();
        EXPECT_EQ(version, kinds[k] == "2.4" ? 4u : 3u);
        EXPECT_EQ(tag.frameList("TPE2").front()->toString().to8Bit(true), "Новый");
        const TagLib::StringList artists =
            dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(tag.frameList("TPE1").front())->fieldList();
        // Joining with "|" shows how the values are stored. Two separate fields in v2.4 give X|Y,
        // while v2.3 holds the single field X/Y, in which no "|" appears.
        EXPECT_EQ(artists.toString("|").to8Bit(true), version == 4 ? "X|Y" : "X/Y");
        EXPECT_TRUE(tag.frameList("WOAR").isEmpty());
        EXPECT_TRUE(tag.frameList("TCOM").isEmpty());
        // The front and the back cover both survive an edit that did not name them.
        EXPECT_EQ(tag.frameList("APIC").size(), 2u);
        // Texts Latin-1 cannot hold: UTF-16 with a BOM in v2.3, UTF-8 in v2.4.
        const auto raw = RawFrames(file);
        const kt::Bytes &tpe2 = raw.find("TPE2")->second;
        // A v2.3 or v2.4 frame header takes 10 bytes, so index 10 is the text encoding byte: 3
        // stands for UTF-8, 1 for UTF-16 with a byte order mark. In the latter case the mark
        // follows at 11 and 12, FF FE for little endian.
        EXPECT_EQ(tpe2[10], version == 4 ? 3 : 1);
        if (version == 3)
            EXPECT_TRUE(tpe2[11] == 0xFF && tpe2[12] == 0xFE);
        // The bytes of every frame not edited, pictures included (a v2.2 tag is written anew).
        if (kinds[k] != "2.2") {
            auto kept = RawFrames(before[k]);
            auto now = raw;
            // The edited IDs leave both maps, since a frame may have been added, replaced or
            // removed. What remains must be equal in number, order within an ID, and bytes.
            std::erase_if(kept, [&](const auto &f) { return edited.count(f.first); });
            std::erase_if(now, [&](const auto &f) { return edited.count(f.first); });
            EXPECT_EQ(kept, now);
        }
        // The tag may have changed its length, so the comparison starts behind each file's own tag
        // instead of at a shared offset.
        EXPECT_EQ(AfterTag(file), AfterTag(before[k]));
    }

    const kt::RunResult undo = Cli({"undo"});
    ASSERT_EQ(undo.Status, 0) << undo.Err;
    // The whole files are compared, so the undo must also bring back the v2.2 tag that the edit
    // had turned into v2.3.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        EXPECT_EQ(kt::ReadBytes(files[k]), kt::ReadBytes(before[k])) << kinds[k];
}

TEST(CliFrames, CoverAddedShownByFfprobeExtractedRemovedAndUndone)
{
    TFixtures fx;
    // A file whose only picture is the back cover, so that ffprobe's count tells.
    for (const char *kind : {"2.3", "2.4"}) {
        SCOPED_TRACE(kind);
        const std::string file = fx.Tagged(kind);
        // Both kinds start with a front and a back cover; without this step the front cover added
        // below would not be the only one.
        ASSERT_EQ(Cli({"picture", file, "--remove", "front"}).Status, 0);
        const std::string before = fx.File(std::string("before-") + kind + ".mp3");
        // The reference is taken after the removal, so it is the state that two undos, not three,
        // must return to.
        fs::copy_file(file, before, fs::copy_options::overwrite_existing);
        const kt::RunResult add = Cli({"picture", file, "--add", fx.Jpeg(), "--type", "front"});
        ASSERT_EQ(add.Status, 0) << add.Err;
        const std::vector<std::string> delta = Delta(before, file);
        // Exactly one line means that one frame was added and that mutagen saw no other frame
        // removed or altered.
        ASSERT_EQ(delta.size(), 1u) << testing::PrintToString(delta);
        EXPECT_NE(delta[0].find(R"("mime": "image/jpeg")"), std::string::npos) << delta[0];
        // Type 3 is the front cover in ID3v2.
        EXPECT_NE(delta[0].find(R"("type": 3)"), std::string::npos) << delta[0];
        EXPECT_EQ(AfterTag(file), AfterTag(before));
        // With p=0 the section name is left out, so each stream is a line of codec and
        // attached_pic flag. The cover appears as "mjpeg,1" and the back cover as "png,1".
        const kt::RunResult probe =
            kt::RunProgram({"/usr/bin/env", "ffprobe", "-v", "error", "-show_entries",
                            "stream=codec_name:stream_disposition=attached_pic", "-of", "csv=p=0", file});
        ASSERT_EQ(probe.Status, 0) << probe.Err;
        EXPECT_NE(probe.Out.find("mjpeg,1"), std::string::npos) << probe.Out;
        EXPECT_NE(probe.Out.find("png,1"), std::string::npos) << probe.Out;

        const std::string out = fx.File(std::string("out-") + kind + ".jpg");
        // No type is given although the file has two pictures; the front cover is the one
        // expected.
        ASSERT_EQ(Cli({"picture", file, "--extract", out}).Status, 0);
        EXPECT_EQ(kt::ReadBytes(out), kt::ReadBytes(fx.Jpeg()));
        // Without a type the removal takes all the pictures, the back cover included.
        ASSERT_EQ(Cli({"picture", file, "--remove"}).Status, 0);
        TagLib::MPEG::File tl(file.c_str(), false);
        EXPECT_TRUE(tl.ID3v2Tag()->frameList("APIC").isEmpty());
        // The first undo takes back the removal of all pictures, the second the added cover. The
        // extraction in between changed no tag and must not count as a step, or the second undo
        // would stop short.
        ASSERT_EQ(Cli({"undo"}).Status, 0);
        ASSERT_EQ(Cli({"undo"}).Status, 0);
        EXPECT_EQ(kt::ReadBytes(file), kt::ReadBytes(before));
    }
}

// A frame edit of a file without an ID3v2 tag gives it one as "Write tags" says: a file
// without any tag gets ID3v2.3 and an ID3v1 tag of its texts, an ID3v1-only file keeps its
// kind unless --write v2 (or both) asks for the ID3v2 tag; undo takes them away again.
TEST(CliFrames, AFileWithoutAnId3v2TagGetsOneAsWriteTagsSays)
{
    TFixtures fx;
    // Written tells a case that edits the file from one that must be refused. In a refused case
    // the two titles are not looked at.
    struct Case {
        const char *What;
        const char *Source;
        std::vector<std::string> Args;  // before the file
        bool Written;
        std::string Title;    // the ID3v2 title written
        std::string V1Title;  // the ID3v1 title after it ("-": the old block as it was)
    } const cases[] = {
        {"no tag: texts", Audio, {"tag", "--set", "TIT2=Hello", "--set", "TPE1=Someone"}, true, "Hello", "Hello"},
        {"no tag: a picture", Audio, {"picture", "--add", fx.Png(), "--type", "back"}, true, "", ""},
        {"no tag: a removal", Audio, {"picture", "--remove"}, false, "", ""},
        {"ID3v1 only", "id3v1-mpeg1-32k-mono.mp3", {"tag", "--set", "TIT2=Hello"}, false, "", ""},
        {"ID3v1 only, --write v2",
         "id3v1-mpeg1-32k-mono.mp3",
         {"tag", "--write", "v2", "--set", "TIT2=Hello"},
         true,
         "Hello",
         "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case reuses this name, so the copy below must be allowed to overwrite the file of
        // the case before.
        const std::string file = fx.File("new-tag.mp3");
        fs::copy_file(kt::DataPath(c.Source), file, fs::copy_options::overwrite_existing);
        const kt::Bytes was = kt::ReadBytes(file);
        std::vector<std::string> args = c.Args;
        args.push_back(file);
        const kt::RunResult r = Cli(args);
        // A refusal must name its reason and leave the bytes alone. The loop then moves on without
        // an undo, as this case has no edit to take back.
        if (!c.Written) {
            EXPECT_EQ(r.Status, 1);
            EXPECT_NE(r.Err.find("has no ID3v2 tag"), std::string::npos) << r.Err;
            EXPECT_EQ(kt::ReadBytes(file), was);
            continue;
        }
        ASSERT_EQ(r.Status, 0) << r.Err;
        {
            // The inner block closes TagLib's handle before the undo replaces or rewrites the
            // file.
            TagLib::MPEG::File tl(file.c_str(), false);
            ASSERT_TRUE(tl.hasID3v2Tag());
            EXPECT_EQ(tl.ID3v2Tag()->header()->majorVersion(), 3u);
            EXPECT_EQ(tl.ID3v2Tag()->title().to8Bit(true), c.Title);
            // Also holds for the picture case, where the new ID3v1 tag is present but its title is
            // empty.
            ASSERT_TRUE(tl.hasID3v1Tag());
            const kt::Bytes now = kt::ReadBytes(file);
            // An ID3v1 tag is the last 128 bytes of a file, so these ranges compare the old block
            // with the present one.
            if (c.V1Title == "-")
                EXPECT_TRUE(kt::Bytes(now.end() - 128, now.end()) == kt::Bytes(was.end() - 128, was.end()));
            else
                EXPECT_EQ(tl.ID3v1Tag()->title().to8Bit(true), c.V1Title);
            if (c.Args[0] == std::string("picture"))
                EXPECT_EQ(tl.ID3v2Tag()->frameList("APIC").size(), 1u);
        }
        const kt::RunResult undo = Cli({"undo"});
        ASSERT_EQ(undo.Status, 0) << undo.Err;
        // The added tags must disappear completely, with no empty tag or padding left behind.
        EXPECT_EQ(kt::ReadBytes(file), was);
    }
}

TEST(CliFrames, BadImagesAreRefusedWithTheFileUnchanged)
{
    TFixtures fx;
    const std::string file = fx.Tagged("2.4");
    const kt::Bytes was = kt::ReadBytes(file);
    const kt::Bytes jpeg = kt::ReadBytes(fx.Jpeg());
    // The first half still starts like a real JPEG, so a look at the opening bytes alone would
    // accept it.
    kt::WriteBytes(fx.File("cut.jpg"), kt::Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    kt::WriteBytes(fx.File("text.jpg"), {'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e', '\n'});
    kt::Bytes png = kt::ReadBytes(fx.Png());
    // The signature takes 8 bytes, the chunk's length and type 8 more, and the width 4, so byte 20
    // is the top byte of the height. Flipping its lowest bit turns 48 into 16777264 while the
    // stored check sum stays as it was.
    png[20] ^= 1;  // inside the header chunk: its check sum no longer holds
    kt::WriteBytes(fx.File("bad.png"), png);
    kt::Bytes big = jpeg;
    // 50 << 20 is 52428800 bytes, which the message calls 50 MB. The data still begins with the
    // whole JPEG and goes on with zeros, so its start gives no reason to refuse it.
    big.resize(50u << 20);
    kt::WriteBytes(fx.File("big.jpg"), big);
    const struct {
        const char *Image;
        const char *Message;
    } cases[] = {
        {"cut.jpg", "The JPEG image is cut short"},
        {"text.jpg", "not a JPEG or PNG image"},
        {"bad.png", "The PNG image is damaged"},
        {"big.jpg", "The image is 50 MB, more than the 16 MB"},
    };
    for (const auto &c : cases) {
        const kt::RunResult r = Cli({"picture", file, "--add", fx.File(c.Image)});
        EXPECT_EQ(r.Status, 1) << c.Image;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        // The cases share one file, so this check also guarantees the next case its starting
        // state.
        EXPECT_EQ(kt::ReadBytes(file), was) << c.Image;
    }
}

TEST(CliFrames, WrongCommandLinesChangeNothing)
{
    TFixtures fx;
    const std::string file = fx.Tagged("2.3");
    const kt::Bytes was = kt::ReadBytes(file);
    // Each line has one mistake, among them a missing "=", a lower-case ID, a two-letter language,
    // a description on a frame that takes none, no file, no action, and two actions at once.
    const std::vector<std::vector<std::string>> lines = {
        {"tag", file, "--set", "TPE2"},
        {"tag", file, "--set", "tpe2=x"},
        {"tag", file, "--set", "TXXX=no description"},
        {"tag", file, "--set", "COMM:en:d=two letters"},
        {"tag", file, "--set", "APIC=x"},
        {"tag", file, "--set", "TPE2:desc=x"},
        {"tag", "--set", "TPE2=x"},
        {"picture", file},
        {"picture", file, "--add", fx.Jpeg(), "--remove"},
        {"picture", file, "--add", fx.Jpeg(), "--type", "sideways"},
    };
    for (const auto &line : lines) {
        const kt::RunResult r = Cli(line);
        // Status 2 marks a command line that cannot be understood; an image that is refused gives
        // 1.
        EXPECT_EQ(r.Status, 2) << testing::PrintToString(line) << r.Err;
    }
    // One comparison at the end is enough, because a change made by one of the commands would
    // still be there.
    EXPECT_EQ(kt::ReadBytes(file), was);
}

TEST(CliFrames, TemplatesAndThePageKnowAlbumArtistDiscComposerAndGenre)
{
    TFixtures fx;
    const std::string v24 = fx.Tagged("2.4");
    const std::string eye = fx.Tagged("eyeD3 2.3");
    const std::string plain = fx.File("plain.mp3");
    fs::copy_file(kt::DataPath("id3v1-mpeg1-32k-mono.mp3"), plain);
    // AA and ALBUMARTIST give the same value under two names. The L,6 form cuts it to its first
    // six characters, so Various Artists becomes Variou.
    const kt::RunResult r = Cli({"format", "%AA,T%|%DSC,T%|%CMP,T%|%GT,T%|%ALBUMARTIST,L,6,.%", v24, eye, plain});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The disc comes out as the tag stores it: eyeD3 was given 1 and 3 and wrote 01/03, which is
    // not shortened to 1/3.
    EXPECT_EQ(r.Out, "Various Artists|1/2|Composer \xCE\xA9|Pop; Remix|Variou\n"
                     "Eye album artist|01/03|Eye composer|Trip-Hop|Eye al\n"
                     // no ID3v2 tag: the artist stands in for the album artist, ID3v1's genre name
                     "Kelvane Fixtures|||Jazz|Kelvan\n");
    // "ID3v1 only" reads no ID3v2 text
    const kt::RunResult v1 = Cli({"format", "--tags", "v1", "%DSC,T%|%CMP,T%", v24});
    // The v2.4 file has both values in its ID3v2 tag, so two empty fields around the bar show that
    // this tag was not consulted.
    EXPECT_EQ(v1.Out, "|\n");

    // Sorting by album artist, and the page grouped by it
    const kt::RunResult sorted = Cli({"sort", "%AA%", v24, eye});
    // The files were passed in the opposite order, so the output proves a sort: Eye album artist
    // comes before Various Artists.
    EXPECT_EQ(sorted.Out, eye + "\n" + v24 + "\n");
    const std::string page = fx.File("page.html");
    ASSERT_EQ(Cli({"export-html", "--group", "album-artist", page, v24, eye, plain}).Status, 0);
    const kt::Bytes bytes = kt::ReadBytes(page);
    const std::string html(bytes.begin(), bytes.end());
    const std::size_t eyeAt = html.find("<b>Eye album artist</b>");
    const std::size_t variousAt = html.find("<b>Various Artists</b>");
    EXPECT_NE(eyeAt, std::string::npos);
    EXPECT_NE(variousAt, std::string::npos);
    EXPECT_LT(eyeAt, variousAt);
    // This is the track artist of the v2.4 file. As a heading it would mean that the page was
    // grouped by the wrong field.
    EXPECT_EQ(html.find("<b>Artist A; Artist B</b>"), std::string::npos);
    // A group name that is not known counts as a wrong command line, although composer is a valid
    // field in a template.
    EXPECT_EQ(Cli({"export-html", "--group", "composer", page, v24}).Status, 2);
}
