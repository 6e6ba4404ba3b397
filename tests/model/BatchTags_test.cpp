#include "model/BatchTags.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "model/MPEGAudio.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(TNamePattern, ReadsFieldsFromNames)
{
    struct Case {
        std::string Pattern, Name;
        bool Matches;
        std::string Artist, Title, Album;
        int Track;  // -1: not set
    } cases[] = {
        {"%A% - %T%", "Band - Song", true, "Band", "Song", "", -1},
        // The first field takes the fewest characters that let the rest match.
        {"%A% - %T%", "AC - DC - Song", true, "AC", "DC - Song", "", -1},
        {"%A% - %T%", "  Band   -  Song ", true, "Band", "Song", "", -1},
        {"%A% - %T%", "Band-Song", false, "", "", "", -1},
        {"%A% - %T%", " - Song", false, "", "", "", -1},
        {"%N%. %T%", "01. Intro", true, "", "Intro", "", 1},
        {"%N%. %T%", "255. Last", true, "", "Last", "", 255},
        {"%N%. %T%", "256. Past", false, "", "", "", -1},
        {"%N%. %T%", "A1. Side", false, "", "", "", -1},
        {"%N%. %T%", "Intro", false, "", "", "", -1},
        // A track must be digits, so the number is found past the dotted artist.
        {"%A%. %N%. %T%", "Mr. X. 07. Hit", true, "Mr. X", "Hit", "", 7},
        {"%a% - %album% - %tr% - %title%", "B - LP - 3 - T", true, "B", "T", "LP", 3},
        {"%*% - %T%", "whatever - Song", true, "", "Song", "", -1},
        {"Track %N%", "Track 12", true, "", "", "", 12},
        {"Track %N%", "track 12", false, "", "", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Pattern + " / " + c.Name);
        TNameFields f;
        ASSERT_EQ(TNamePattern(c.Pattern).Match(c.Name, f), c.Matches);
        if (!c.Matches)
            continue;
        EXPECT_EQ(f.Artist.value_or(""), c.Artist);
        EXPECT_EQ(f.Title.value_or(""), c.Title);
        EXPECT_EQ(f.Album.value_or(""), c.Album);
        EXPECT_EQ(f.Track ? *f.Track : -1, c.Track);
        EXPECT_EQ(f.Artist.has_value(), !c.Artist.empty());
    }
    for (const char *bad : {"%A%%T%", "%Q% - %T%", "%A% - %T", "%A% - %A%", "no field", "%*% - x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TNamePattern{bad}, Exception);
    }
}

class TEntries {
public:
    void Add(const std::string &Path)
    {
        auto e = std::make_unique<TMPEGAudio>();
        e->SetFileName(Path);
        m_Items.push_back(std::move(e));
    }
    std::vector<const TMPEGAudio *> Get() const
    {
        std::vector<const TMPEGAudio *> out;
        for (const auto &e : m_Items)
            out.push_back(e.get());
        return out;
    }

private:
    std::vector<std::unique_ptr<TMPEGAudio>> m_Items;
};

kt::Bytes Audio()
{
    return kt::Frames(kt::HeaderWord({}), 417, 4);
}

TEST(PlanTrackNumbers, CountsInListOrderOrInEachFolder)
{
    kt::TempDir dir;
    TEntries entries;
    // Three folders, the list going back and forth between them.
    const char *names[] = {"a/1.mp3", "b/1.mp3", "a/2.mp3", "c/1.mp3", "b/2.mp3", "a/3.mp3"};
    for (const char *n : names) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(n)).parent_path());
        kt::WriteBytes(dir.File(n), Audio());
        entries.Add(dir.File(n));
    }
    auto tracks = [](const TTagPlan &Plan) {
        std::vector<int> out;
        for (const TTagRow &row : Plan.Rows)
            out.push_back(row.Problem ? -1 : row.Fields.Track);
        return out;
    };
    EXPECT_EQ(tracks(PlanTrackNumbers(entries.Get(), 1, false)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tracks(PlanTrackNumbers(entries.Get(), 1, true)), (std::vector<int>{1, 1, 2, 1, 2, 3}));
    EXPECT_EQ(tracks(PlanTrackNumbers(entries.Get(), 10, true)), (std::vector<int>{10, 10, 11, 10, 11, 12}));
    const TTagPlan past = PlanTrackNumbers(entries.Get(), 252, false);
    EXPECT_EQ(tracks(past), (std::vector<int>{252, 253, 254, 255, -1, -1}));
    EXPECT_EQ(past.Problems, 2u);

    // Written, read back, and undone to the bytes the files had.
    TJournal journal(dir.File("journal"));
    const TBatchResult result = RunTagWrites(journal, PlanTrackNumbers(entries.Get(), 1, true), "number", "number");
    EXPECT_EQ(result.Done, 6u);
    std::vector<int> read;
    for (const char *n : names) {
        TMPEGAudio a;
        a.SetFileName(dir.File(n));
        read.push_back(a.Info.Track);
    }
    EXPECT_EQ(read, (std::vector<int>{1, 1, 2, 1, 2, 3}));
    journal.UndoLast();
    for (const char *n : names)
        EXPECT_EQ(kt::ReadBytes(dir.File(n)), Audio()) << n;
}

TEST(PlanTagsFromNames, KeepsTheOtherFieldsAndListsNamesThatDoNotMatch)
{
    kt::TempDir dir;
    TEntries entries;
    kt::WriteBytes(dir.File("Band - Song.mp3"),
                   kt::Concat({Audio(), kt::TagBlock("Old", "Old", "Album", "1999", "note", 4, 17)}));
    kt::WriteBytes(dir.File("Other - Tune.mp3"), Audio());
    kt::WriteBytes(dir.File("no dash.mp3"), Audio());
    for (const char *n : {"Band - Song.mp3", "Other - Tune.mp3", "no dash.mp3"})
        entries.Add(dir.File(n));
    const TTagPlan plan = PlanTagsFromNames(entries.Get(), TNamePattern("%A% - %T%"));
    ASSERT_EQ(plan.Rows.size(), 3u);
    EXPECT_EQ(plan.Rows[0].Fields.Artist, "Band");
    EXPECT_EQ(plan.Rows[0].Fields.Title, "Song");
    EXPECT_EQ(plan.Rows[0].Fields.Album, "Album");
    EXPECT_EQ(plan.Rows[0].Fields.Track, 4);
    EXPECT_EQ(plan.Rows[0].Fields.Genre, 17);
    // A file without a tag gets blank fields, not the list's placeholders.
    EXPECT_EQ(plan.Rows[1].Fields.Album, "");
    EXPECT_EQ(plan.Rows[1].Fields.Genre, 255);
    ASSERT_NE(plan.Rows[2].Problem, nullptr);
    EXPECT_EQ(plan.Problems, 1u);
}

}  // namespace
