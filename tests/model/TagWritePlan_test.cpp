// Which tags a write touches: the decision, and every writer of the model under every
// setting on every kind of file, the files made by lame and mid3v2 and read back by
// mutagen (ID3v2) and from their last 128 bytes (ID3v1).
#include "model/TagWritePlan.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

#include "model/batch/BatchTags.h"
#include "model/journal/JournalStore.h"
#include "model/journal/Undo.h"
#include "model/MPEGAudio.h"
#include "tags/TagObject.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The values double as indexes into KindNames and into the columns of Rule, and the loops below
// count from None to Both. Keep the order the same in all three places.
enum TKind { None, V1, V2, Both };
const char *const KindNames[] = {"none", "v1", "v2", "both"};
const TTagWrite Settings[] = {TTagWrite::Existing, TTagWrite::V1, TTagWrite::V2, TTagWrite::Both};

// Which tags a write of fields puts into a file of each kind, by setting: {ID3v1, ID3v2}.
struct TWritten {
    bool V1, V2;
};
// The expected behaviour as data, a row per setting and a column per TKind. Existing follows the
// file: an ID3v1-only file gives {true, false}, while a file without tags gets both. The other
// three rows ignore what the file holds. The writer tests take their expectations from here too,
// so a changed rule is edited once.
const std::map<TTagWrite, std::array<TWritten, 4>> Rule = {
    //                      none          v1 only        v2 only        both
    {TTagWrite::Existing, {{{true, true}, {true, false}, {false, true}, {true, true}}}},
    {TTagWrite::V1, {{{true, false}, {true, false}, {true, false}, {true, false}}}},
    {TTagWrite::V2, {{{false, true}, {false, true}, {false, true}, {false, true}}}},
    {TTagWrite::Both, {{{true, true}, {true, true}, {true, true}, {true, true}}}},
};

// Checks the bare decision without touching a file: each setting against each kind of file, and
// each pair again with the purpose Id3v1Copy.
TEST(PlanTagWrite, FollowsTheRuleAndFillingId3v1AlwaysWritesId3v1)
{
    for (const auto &[setting, row] : Rule)
        for (int kind = None; kind <= Both; ++kind) {
            const TTagsPresent has{kind == V1 || kind == Both, kind == V2 || kind == Both};
            const TTagWritePlan plan = PlanTagWrite(has, setting);
            SCOPED_TRACE(std::string(TagWriteWord(setting)) + " on " + KindNames[kind]);
            EXPECT_EQ(plan.V1, row[static_cast<std::size_t>(kind)].V1);
            EXPECT_EQ(plan.V2, row[static_cast<std::size_t>(kind)].V2);
            // CreateV2 marks a tag that has to be made rather than changed. Under V2 an ID3v1-only
            // file sets it; under Both a file that already has an ID3v2 tag does not.
            EXPECT_EQ(plan.CreateV2, plan.V2 && !has.V2);
            // The purpose outranks the setting: even under V2, which otherwise leaves ID3v1 alone,
            // the plan is ID3v1 and nothing else.
            const TTagWritePlan fill = PlanTagWrite(has, setting, TTagWriteFor::Id3v1Copy);
            EXPECT_TRUE(fill.V1 && !fill.V2 && !fill.CreateV2);
        }
    // Word and setting must convert both ways without loss. Copy also builds its folder names from
    // these words.
    for (const char *word : {"existing", "v1", "v2", "both"}) {
        TTagWrite choice{};
        ASSERT_TRUE(ParseTagWrite(word, choice));
        EXPECT_STREQ(TagWriteWord(choice), word);
    }
    // The output starts at a known value, so the last check can tell that a refused word leaves
    // the caller's choice as it was.
    TTagWrite choice = TTagWrite::Both;
    EXPECT_FALSE(ParseTagWrite("v1-only", choice));
    EXPECT_EQ(choice, TTagWrite::Both);
}

// What mutagen reads of a file's ID3v2 tag ("-" when it has none), and the ID3v1 artist
// and track from the block's bytes.
struct TReadBack {
    std::string V2;  // "2.3 TPE1=...;TIT2=...;TRCK=..." or "-"
    bool HasV1 = false;
    std::string V1Artist;
    // 0 stands for no track, both in a file without a block and in a block that carries none.
    int V1Track = 0;
};

// Starts Python once for the whole list. The script prints one line per path in argument order,
// and the loop below pairs lines with paths by that order alone. Should the script stop early, the
// status check fails and the remaining V2 texts stay empty, which differs from the "-" of a file
// without a tag.
std::map<std::string, TReadBack> ReadBack(const std::vector<std::string> &Paths)
{
    // load_v1=False keeps mutagen from falling back to the ID3v1 block; without it an ID3v1-only
    // file would not read as "-". A frame the tag lacks prints as empty text, so the expected
    // texts use "" for it.
    std::vector<std::string> args = {"/usr/bin/python3", "-c",
                                     "import sys, mutagen.id3\n"
                                     "for p in sys.argv[1:]:\n"
                                     "    try:\n"
                                     "        t = mutagen.id3.ID3(p, load_v1=False)\n"
                                     "    except mutagen.id3.ID3NoHeaderError:\n"
                                     "        print('-'); continue\n"
                                     "    f = lambda k: str(t[k].text[0]) if k in t else ''\n"
                                     "    print('2.%d TPE1=%s;TIT2=%s;TRCK=%s' % (t.version[1], f('TPE1'), f('TIT2'), "
                                     "f('TRCK')))\n"};
    args.insert(args.end(), Paths.begin(), Paths.end());
    const kt::RunResult r = kt::RunProgram(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::map<std::string, TReadBack> out;
    std::istringstream lines(r.Out);
    for (const std::string &path : Paths) {
        TReadBack &b = out[path];
        std::getline(lines, b.V2);
        const kt::Bytes bytes = kt::ReadBytes(path);
        const std::size_t n = bytes.size();
        // The size test comes first because the indexes count back from the end and would wrap
        // around in a shorter file.
        b.HasV1 = n > 128 && bytes[n - 128] == 'T' && bytes[n - 127] == 'A' && bytes[n - 126] == 'G';
        if (b.HasV1) {
            const kt::Bytes block(bytes.end() - 128, bytes.end());
            // The artist field: 30 bytes after the 3-byte marker and the 30-byte title.
            std::string artist(block.begin() + 33, block.begin() + 63);
            // Drops the padding, NULs or spaces. The set needs its explicit length, as a plain
            // literal would end at the NUL. For a blank field find_last_not_of returns npos, npos
            // + 1 wraps to 0, and erase(0) empties the text.
            artist.erase(artist.find_last_not_of(std::string(" \0", 2)) + 1);
            b.V1Artist = artist;
            // ID3v1.1 keeps the track in byte 126 and marks that with a zero in byte 125. Anything
            // else in byte 125 means the comment runs through both bytes, so there is no track.
            b.V1Track = block[125] == 0 ? block[126] : 0;
        }
    }
    return out;
}

// Makes one file of each kind once for the whole suite, since that takes an outside program. Tests
// work on copies from Copy and must leave the shared files unchanged, or later tests would start
// from something else.
class TagWriters : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Dir = std::make_unique<kt::TempDir>();
        for (int kind = None; kind <= Both; ++kind) {
            const std::string path = s_Dir->File(std::string("fixture-") + KindNames[kind] + ".mp3");
            fs::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
            // mid3v2 writes an ID3v2.4 tag, which is how the tests tell this tag from a new one in
            // v2.3. The track 4/12 carries a total so that a lost total shows.
            if (kind == V2 || kind == Both) {
                const kt::RunResult r = kt::RunProgram(
                    {"/usr/bin/env", "mid3v2", "-a", "Old artist", "-t", "Old title", "-T", "4/12", path});
                ASSERT_EQ(r.Status, 0) << r.Err;
            }
            // Runs after mid3v2, so that the block ends up as the last 128 bytes of the file, the
            // place where ID3v1 is looked for.
            if (kind == V1 || kind == Both)
                kt::WriteBytes(path, kt::Concat({kt::ReadBytes(path),
                                                 kt::TagBlock("Old title", "Old artist", "", "", "", 4, 17)}));
        }
    }
    static void TearDownTestSuite() { s_Dir.reset(); }

    // A copy of the fixture of Kind under a name tags-from-names reads "New artist" from.
    std::string Copy(int Kind, const std::string &Writer, TTagWrite Setting)
    {
        // Writer, setting and kind together must be unique within a test: copy_file throws when
        // its target exists. An example is "number-v1-both".
        const std::string folder = m_Dir.File(Writer + "-" + TagWriteWord(Setting) + "-" + KindNames[Kind]);
        fs::create_directory(folder);
        const std::string path = folder + "/New artist - Song.mp3";
        fs::copy_file(s_Dir->File(std::string("fixture-") + KindNames[Kind] + ".mp3"), path);
        return path;
    }

    // Shared by the suite, whereas m_Dir is new for each test because gtest builds a fixture
    // object per test.
    static inline std::unique_ptr<kt::TempDir> s_Dir;
    kt::TempDir m_Dir;
};

using TWriter = void (*)(const std::string &Path, TJournal &Journal);

TMPEGAudio Analysed(const std::string &Path)
{
    TMPEGAudio a;
    a.SetFileName(Path);
    return a;
}

// Each writer takes the route of one command. The name becomes part of the folder and also selects
// the expectations in the test below. An ASSERT inside a lambda leaves only that lambda, so after
// a failure the test goes on with the next case.
const std::vector<std::pair<std::string, TWriter>> Writers = {
    // The single-file editor: with both tags shown the ID3v2 fields go on their own.
    {"editor",
     [](const std::string &Path, TJournal &Journal) {
         TMPEGAudio a = Analysed(Path);
         TTagWriteJournal record(Journal, "tag", "Edit Tag", {Path});
         if (const TId3v2Texts *v2 = a.GetId3v2()) {
             // A copy, because the tag is only lent as const. The ID3v2 artist travels in this
             // copy while the entry itself carries the ID3v1 one, and WriteBothTags gets both.
             TId3v2Texts texts = *v2;
             texts.Artist = "New artist";
             a.ChooseTags(TTagChoice::V1Only);
             a.SetArtist("New artist");
             ASSERT_EQ(a.WriteBothTags(texts), 0);
         } else {
             a.SetArtist("New artist");
             ASSERT_EQ(a.WriteTag(), 0);
         }
         // Reached only after a successful write; the record was opened before the file changed.
         record.Written(Path);
     }},
    // The multiple-file editor and multitag.
    {"multitag",
     [](const std::string &Path, TJournal &Journal) {
         TTagWriteJournal record(Journal, "multitag", "multitag", {Path});
         TTagObj tag;
         // Only the artist is filled in. The test expects title and track to survive, so a field
         // left empty must not blank the one in the file.
         tag.TagData.Artist = "New artist";
         tag.SetFileName(Path);
         tag.WriteToFile(false);
         record.Written(Path);
     }},
    {"number",
     [](const std::string &Path, TJournal &Journal) {
         const TMPEGAudio a = Analysed(Path);
         // Numbering starts at 3, which differs from the 4 in the fixtures. RunTagWrites is handed
         // the journal itself, so no record is opened here.
         ASSERT_EQ(RunTagWrites(Journal, PlanTrackNumbers({&a}, 3, false), "number", "number").Done, 1u);
     }},
    {"tags-from-names",
     [](const std::string &Path, TJournal &Journal) {
         const TMPEGAudio a = Analysed(Path);
         const TTagPlan plan = PlanTagsFromNames({&a}, TNamePattern("%A% - %T%"));
         ASSERT_EQ(RunTagWrites(Journal, plan, "tags-from-names", "t").Done, 1u);
     }},
};

// Works in two passes: all 64 writes first (4 writers, 4 settings, 4 kinds), then one ReadBack for
// all the files, which saves starting Python for each.
TEST_F(TagWriters, EachWriterTouchesTheTagsTheSettingNamesAndKeepsTheOthers)
{
    const kt::ScopedTagWrite restore(TTagWrite::Existing);
    TJournal journal(m_Dir.File("state"));
    struct TCase {
        std::string Writer;
        TTagWrite Setting;
        int Kind;
        std::string Path;
    };
    std::vector<TCase> cases;
    std::vector<std::string> paths;
    for (const auto &[name, write] : Writers)
        for (TTagWrite setting : Settings)
            for (int kind = None; kind <= Both; ++kind) {
                // The writers take no setting as an argument, so it has to be in force before
                // write runs.
                SetTagWrite(setting);
                const std::string path = Copy(kind, name, setting);
                write(path, journal);
                cases.push_back({name, setting, kind, path});
                paths.push_back(path);
            }
    const std::map<std::string, TReadBack> back = ReadBack(paths);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Writer + " under " + TagWriteWord(c.Setting) + " on " + KindNames[c.Kind]);
        const TReadBack &b = back.at(c.Path);
        const TWritten want = Rule.at(c.Setting)[static_cast<std::size_t>(c.Kind)];
        const bool hadV1 = c.Kind == V1 || c.Kind == Both, hadV2 = c.Kind == V2 || c.Kind == Both;
        // Numbering changes the track alone, so the artist expected from it is the old one or
        // none.
        const bool number = c.Writer == "number";
        // A tag the write leaves alone is as it was; one it writes holds the new field.
        EXPECT_EQ(b.HasV1, hadV1 || want.V1);
        const bool named = c.Writer == "tags-from-names";
        if (want.V1) {
            // A track the block held stays; a new block of an ID3v2-only file takes the
            // tag's texts where the writer fills a whole tag (the batch tools).
            // (not under "v1", where a new block starts blank, as it always did).
            const bool fromV2 = hadV2 && c.Setting != TTagWrite::V1;
            // Numbering gives 3. Otherwise 4 comes from the old block, or from the ID3v2 tag when
            // tags-from-names makes a new block: under Both an ID3v2-only file ends with 4 there,
            // but with 0 after editor or multitag.
            EXPECT_EQ(b.V1Track, number ? 3 : hadV1 || (fromV2 && named) ? 4 : 0);
            EXPECT_EQ(b.V1Artist, number ? (hadV1 || fromV2 ? "Old artist" : "") : "New artist");
        } else if (hadV1) {
            // Only the setting V2 leads here, as the other rows of Rule write ID3v1 wherever a
            // block exists.
            EXPECT_EQ(b.V1Artist, "Old artist");
            EXPECT_EQ(b.V1Track, 4);
        }
        if (want.V2) {
            // A new tag is ID3v2.3 and holds what the ID3v1 tag holds; numbering keeps the
            // total the tag held.
            const std::string version = hadV2 ? "2.4" : "2.3";
            const std::string title = named ? "Song" : hadV1 || hadV2 ? "Old title" : "";
            const std::string artist = number ? (hadV1 || hadV2 ? "Old artist" : "") : "New artist";
            // With both tags present the ID3v2 track counts: "4/12" stays, and numbering makes it
            // "3/12". A tag made from an ID3v1 block has no total to keep, hence "4" or "3".
            const std::string track = number ? (hadV2 ? "3/12" : "3") : hadV2 ? "4/12" : hadV1 ? "4" : "";
            EXPECT_EQ(b.V2, version + " TPE1=" + artist + ";TIT2=" + title + ";TRCK=" + track);
        } else {
            EXPECT_EQ(b.V2, hadV2 ? "2.4 TPE1=Old artist;TIT2=Old title;TRCK=4/12" : "-");
        }
    }
}

TEST_F(TagWriters, FillingId3v1WritesOnlyId3v1WhateverTheSetting)
{
    const kt::ScopedTagWrite restore(TTagWrite::Existing);
    std::vector<std::string> paths;
    for (TTagWrite setting : Settings) {
        SetTagWrite(setting);
        const std::string path = Copy(V2, "fill", setting);
        const kt::Bytes before = kt::ReadBytes(path);
        TMPEGAudio a = Analysed(path);
        // The optional must hold 0, the same success code as WriteTag; an empty optional fails as
        // well.
        ASSERT_EQ(a.FillId3v1FromId3v2(), std::optional<int>(0));
        const kt::Bytes after = kt::ReadBytes(path);
        ASSERT_EQ(after.size(), before.size() + 128);
        // Old content unchanged plus 128 bytes means the block was appended and neither the ID3v2
        // tag nor the audio was rewritten.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        paths.push_back(path);
    }
    for (const auto &[path, b] : ReadBack(paths)) {
        EXPECT_EQ(b.V2, "2.4 TPE1=Old artist;TIT2=Old title;TRCK=4/12") << path;
        EXPECT_EQ(b.V1Artist, "Old artist") << path;
        EXPECT_EQ(b.V1Track, 4) << path;
    }
}

TEST_F(TagWriters, NumberingKeepsCountsOrDropsTheTotal)
{
    const kt::ScopedTagWrite restore(TTagWrite::Existing);
    TJournal journal(m_Dir.File("state"));
    // Two files numbered from 3 become 3 and 4, yet Count gives "3/2": the total is the number of
    // files, not the last track. Keep stands first because the end of the test looks at
    // paths.front().
    const std::pair<TTrackTotal, std::string> totals[] = {
        {TTrackTotal::Keep, "3/12"}, {TTrackTotal::Count, "3/2"}, {TTrackTotal::None, "3"}};
    std::vector<std::string> paths;
    for (const auto &[total, want] : totals) {
        // The number of the total goes into the folder name, since setting and kind are the same
        // in all three rounds.
        const std::string a = Copy(V2, "total" + std::to_string(static_cast<int>(total)), TTagWrite::Existing);
        const std::string b = fs::path(a).parent_path() / "second.mp3";
        fs::copy_file(a, b);
        const TMPEGAudio ea = Analysed(a), eb = Analysed(b);
        const TTagPlan plan = PlanTrackNumbers({&ea, &eb}, 3, false, total);
        ASSERT_EQ(RunTagWrites(journal, plan, "number", "number").Done, 2u);
        paths.push_back(a);
        EXPECT_EQ(ReadBack({a}).at(a).V2, "2.4 TPE1=Old artist;TIT2=Old title;TRCK=" + want);
    }
    // The list shows the ID3v2 texts still, and the track it now holds.
    const TMPEGAudio shown = Analysed(paths.front());
    // Under Existing an ID3v2-only file gains no ID3v1 block from numbering. Info.Track is the
    // bare 3 of "3/12".
    EXPECT_EQ(shown.GetTagsText(), "V2");
    EXPECT_EQ(shown.Info.Artist(), "Old artist");
    EXPECT_EQ(shown.Info.Track, 3);
}

}  // namespace

namespace {

// Undo takes back what each setting wrote: a new ID3v2 tag goes, an ID3v1 block the
// write left alone stays where it was.
TEST_F(TagWriters, UndoBringsBackEveryKindOfFileUnderEverySetting)
{
    const kt::ScopedTagWrite restore(TTagWrite::Existing);
    for (TTagWrite setting : Settings) {
        SCOPED_TRACE(TagWriteWord(setting));
        SetTagWrite(setting);
        // A journal per setting, so that UndoLast finds only the run of this round.
        TJournal journal(m_Dir.File(std::string("state-") + TagWriteWord(setting)));
        std::vector<std::string> paths;
        std::vector<kt::Bytes> before;
        // entries owns the objects and shown points at them. Being on the heap, they stay in place
        // when the vector grows.
        std::vector<std::unique_ptr<TMPEGAudio>> entries;
        std::vector<const TMPEGAudio *> shown;
        for (int kind = None; kind <= Both; ++kind) {
            paths.push_back(Copy(kind, "undo", setting));
            before.push_back(kt::ReadBytes(paths.back()));
            entries.push_back(std::make_unique<TMPEGAudio>(Analysed(paths.back())));
            shown.push_back(entries.back().get());
        }
        const TTagPlan plan = PlanTagsFromNames(shown, TNamePattern("%A% - %T%"));
        ASSERT_EQ(RunTagWrites(journal, plan, "tags-from-names", "t").Done, 4u);
        // Each file must have changed first, or the comparison after the undo would prove nothing.
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_NE(kt::ReadBytes(paths[i]), before[i]) << paths[i];
        // One call takes back all four files, because the run was journaled as a whole.
        UndoLast(journal);
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_TRUE(kt::ReadBytes(paths[i]) == before[i]) << paths[i];
    }
}

}  // namespace
