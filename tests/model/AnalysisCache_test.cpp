// The analysis cache: an unchanged file taken without an open, every kind of change read
// again, and every database it cannot use set aside and built anew.

#include "model/cache/AnalysisCache.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"
#include "model/ParallelAnalysis.h"
#include "platform/File.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char *const Fixtures[] = {"cbr-mpeg1-128k-stereo.mp3", "id3v1-mpeg1-32k-mono.mp3", "id3v2-mpeg2-24k-dual.mp3",
                                "vbr-mpeg1-stereo.mp3"};

// Flattens an entry into one string, so that two analyses compare with EXPECT_EQ and any field the
// cache lost, mixed up or kept from an older state shows as a difference.
std::string Describe(const TMPEGAudio &A)
{
    std::string d = A.FormatText("%FN%|%T%|%A%|%ALB%|%Y%|%D%|%L%|%BR%|%SR%|%VD%|%FD% %FT%|%G%|%TR%") + "|" +
                    std::to_string(A.FirstValidHeader) + "|" + A.GetTagsText() + "|" + A.Info.FileName() + "|" +
                    std::to_string(A.Info.FileDate) + "|" + std::to_string(A.FileDateTime);
    if (const TId3v2Texts *v2 = A.GetId3v2())
        d += "|" + v2->Title + "|" + v2->Artist + "|" + v2->Genre + "|" + std::to_string(v2->Track) + "|" +
             v2->AlbumArtist + "|" + v2->Disc + "|" + v2->Composer + "|" + (v2->HasCover ? "cover" : "");
    return d;
}

// The files analysed as a folder is added; Opens gets how many files were opened.
std::vector<std::string> Analyse(const std::vector<std::string> &Paths, std::uint64_t &Opens, int Jobs = 4)
{
    TMPEGAudioList list;
    const std::uint64_t before = FileOpenCount();
    {
        // The inner scope ends the queue before the count and the list are read, so no worker is
        // still opening files or adding entries by then.
        TAnalysisQueue queue(TAnalysisQueue::IntoList(list), Jobs);
        for (const std::string &p : Paths)
            queue.Add(p);
        queue.Finish();
    }
    Opens = FileOpenCount() - before;
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(Describe(*list.GetItem(i)));
    // The pointer is null while no cache is open. The flush comes after the count was taken, and
    // lets the next call find what this one stored.
    if (TAnalysisCache *cache = AnalysisCache())
        cache->Flush();
    return out;
}

// The reference result, made one entry after the other without the queue. It does not close the
// cache itself; Truth does that first.
std::vector<std::string> Uncached(const std::vector<std::string> &Paths)
{
    std::vector<std::string> out;
    for (const std::string &p : Paths) {
        TMPEGAudio a;
        a.SetFileName(p);
        out.push_back(Describe(a));
    }
    return out;
}

// Each test gets a folder of its own with copies of the fixtures, so it may change them. SetUp
// leaves the cache closed; a test calls Open when it wants one, and may close and reopen it over
// the same Db path to see what lasted.
struct CacheRules : ::testing::Test {
    kt::TempDir Dir;
    std::string Db = Dir.File("cache/kelvane/analysis.db");
    std::vector<std::string> Paths;
    std::vector<std::string> Notices;

    void SetUp() override
    {
        fs::create_directories(Dir.File("music"));
        for (const char *f : Fixtures) {
            Paths.push_back(Dir.File(std::string("music/") + f));
            fs::copy_file(kt::DataPath(f), Paths.back());
        }
    }
    // Runs before the members are destroyed: the callback given in Open holds this fixture and
    // writes to Notices, and the database lies in Dir.
    void TearDown() override { CloseAnalysisCache(); }
    void Open()
    {
        OpenAnalysisCache(Db, [this](const std::string &Line) { Notices.push_back(Line); });
    }
    // Uncached results for Paths, with the cache closed meanwhile.
    std::vector<std::string> Truth()
    {
        CloseAnalysisCache();
        std::vector<std::string> t = Uncached(Paths);
        Open();
        return t;
    }
};

void SetTimes(const std::string &Path, const timespec &M)
{
    const timespec times[2] = {M, M};
    ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), times, 0), 0);
}

timespec MTime(const std::string &Path)
{
    struct stat st {};
    stat(Path.c_str(), &st);
    return st.st_mtim;
}

TEST_F(CacheRules, UnchangedFilesAreTakenWithoutAnOpenAndEveryChangeIsReadAgain)
{
    // Each change to the second file; the others stay as they were.
    struct Case {
        const char *Name;
        std::function<void(CacheRules &, std::string &)> Change;
        std::uint64_t Opens;
    };
    const Case cases[] = {
        {"unchanged", [](CacheRules &, std::string &) {}, 0},
        {"touched",
         [](CacheRules &, std::string &P) {
             timespec m = MTime(P);
             // The remainder keeps tv_nsec below one second: 999,999,999 becomes 0, an earlier
             // time but still a different one.
             m.tv_nsec = (m.tv_nsec + 1) % 1000000000;  // one nanosecond is a change
             SetTimes(P, m);
         },
         1},
        {"replaced by a copy of the same size and time",
         [](CacheRules &F, std::string &P) {
             const timespec m = MTime(P);
             const std::string other = F.Dir.File("other.mp3");
             kt::Bytes b = kt::ReadBytes(P);
             // An XOR with a nonzero value changes the byte whatever it was. It lies at offset 128
             // - 100 = 28 of the tag, and the title takes offsets 3 to 32.
             b[b.size() - 100] ^= 0x55;  // in the title of its ID3v1 tag
             kt::WriteBytes(other, b);
             // The other file now has the old one's size and modification time, and the rename
             // keeps both, so a check of these two alone would miss the swap.
             SetTimes(other, m);
             fs::rename(other, P);
         },
         1},
        {"edited in place, its time put back",
         [](CacheRules &, std::string &P) {
             const timespec m = MTime(P);
             kt::Bytes b = kt::ReadBytes(P);
             b[b.size() - 120] = 'Z';
             kt::WriteBytes(P, b);
             SetTimes(P, m);
         },
         1},
        {"grown, its time put back",
         [](CacheRules &, std::string &P) {
             const timespec m = MTime(P);
             kt::Bytes b = kt::ReadBytes(P);
             // The zeros go in before the last 128 bytes, so that the ID3v1 tag still ends the
             // file and is still found; the size is what differs.
             b.insert(b.end() - 128, 417, 0);
             kt::WriteBytes(P, b);
             SetTimes(P, m);
         },
         1},
        {"renamed",
         [](CacheRules &, std::string &P) {
             const std::string to = P + ".moved.mp3";
             fs::rename(P, to);
             P = to;
         },
         1},
    };
    // The cases share the music folder, so their edits to the second file add up. Each case is
    // measured against a truth taken after its own change, so it does not depend on the edits
    // before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Dir.File("cache"));
        Notices.clear();
        Open();
        std::uint64_t opens = 0;
        // The two arguments may be evaluated in either order: Truth ends with the cache open
        // again, and Analyse counts only its own opens.
        EXPECT_EQ(Analyse(Paths, opens), Truth());
        EXPECT_EQ(opens, Paths.size());
        c.Change(*this, Paths[1]);
        const std::vector<std::string> truth = Truth();
        EXPECT_EQ(Analyse(Paths, opens), truth);
        EXPECT_EQ(opens, c.Opens);
        // What was read again is kept again.
        EXPECT_EQ(Analyse(Paths, opens), truth);
        EXPECT_EQ(opens, 0u);
        EXPECT_TRUE(Notices.empty());
        CloseAnalysisCache();
        if (std::string(c.Name) == "renamed")
            fs::rename(Paths[1], Dir.File("music/") + Fixtures[1]), Paths[1] = Dir.File("music/") + Fixtures[1];
    }
}

TEST_F(CacheRules, TheTagChoiceAndRefreshReadWhatTheCacheCannotGive)
{
    Open();
    std::uint64_t opens = 0;
    SetTagChoice(TTagChoice::V1Only);
    Analyse(Paths, opens);
    // Under "ID3v1 only" the ID3v2 texts were never read: another choice reads them.
    SetTagChoice(TTagChoice::V2First);
    EXPECT_EQ(Analyse(Paths, opens), Truth());
    EXPECT_EQ(opens, 1u);  // the one file with an ID3v2 tag
    // The entries now hold the ID3v2 texts as well, so the narrower choice, and the fallback after
    // it, are served without an open.
    SetTagChoice(TTagChoice::V1Only);
    EXPECT_EQ(Analyse(Paths, opens), Truth());
    EXPECT_EQ(opens, 0u);
    SetTagChoice(TTagChoice::V2Fallback);
    EXPECT_EQ(Analyse(Paths, opens), Truth());
    EXPECT_EQ(opens, 0u);

    // Refresh reads every file itself.
    TMPEGAudioList list, again;
    for (const std::string &p : Paths)
        list.AddFile(p);
    const std::uint64_t before = FileOpenCount();
    RefreshInto(list, again, true);
    EXPECT_EQ(FileOpenCount() - before, Paths.size());
    // With the cache closed, nothing is taken from it.
    CloseAnalysisCache();
    Analyse(Paths, opens);
    EXPECT_EQ(opens, Paths.size());
}

// A database the cache cannot use, made by Spoil with the cache's file in place.
struct BadDatabase {
    const char *Name;
    std::function<void(const std::string &Db)> Spoil;
};

// Works on the database past the cache, through a connection of its own. SQLite would create a
// missing file, so the cache must have made the database first.
void Exec(const std::string &Db, const char *Sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(Db.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(CacheRules, ADatabaseItCannotUseIsSetAsideAndBuiltAnew)
{
    const BadDatabase cases[] = {
        {"not a database",
         [](const std::string &Db) {
             // Moves what a write-ahead log still holds into the main file and empties the log;
             // otherwise SQLite could read good pages from the log in place of the overwritten
             // ones.
             Exec(Db, "PRAGMA wal_checkpoint(TRUNCATE)");
             kt::WriteBytes(Db, kt::Bytes(5000, 'x'));
         }},
        {"truncated",
         [](const std::string &Db) {
             Exec(Db, "PRAGMA wal_checkpoint(TRUNCATE)");
             ASSERT_EQ(truncate(Db.c_str(), 1000), 0);
         }},
        {"damaged pages",
         [](const std::string &Db) {
             Exec(Db, "PRAGMA wal_checkpoint(TRUNCATE)");
             kt::Bytes b = kt::ReadBytes(Db);
             // The start of the file with its header stays, so it still looks like a database.
             // Byte 4096 becomes 0, since 4096 * 7 is a multiple of 256, then come 7, 14 and so
             // on.
             for (std::size_t i = 4096; i < b.size(); ++i)
                 b[i] = static_cast<unsigned char>(i * 7);
             kt::WriteBytes(Db, b);
         }},
        {"of another layout", [](const std::string &Db) { Exec(Db, "PRAGMA user_version=99"); }},
    };
    for (const BadDatabase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Also removes the .bad file of the case before, so the check for it below speaks of this
        // case.
        fs::remove_all(Dir.File("cache"));
        Open();
        std::uint64_t opens = 0;
        const std::vector<std::string> truth = Analyse(Paths, opens);
        CloseAnalysisCache();
        c.Spoil(Db);
        Notices.clear();
        Open();
        // Never an error: the files are read, the database set aside once, then rebuilt.
        EXPECT_EQ(Analyse(Paths, opens), truth);
        EXPECT_EQ(opens, Paths.size());
        CloseAnalysisCache();
        ASSERT_EQ(Notices.size(), 1u);
        EXPECT_NE(Notices[0].find("set aside as " + Db + ".bad"), std::string::npos) << Notices[0];
        EXPECT_TRUE(fs::exists(Db + ".bad"));
        Open();
        EXPECT_EQ(Analyse(Paths, opens), truth);
        EXPECT_EQ(opens, 0u);
        EXPECT_EQ(Notices.size(), 1u);
        CloseAnalysisCache();
    }
}

TEST_F(CacheRules, ALockedDatabaseIsSetAsideNotWaitedForever)
{
    Open();
    std::uint64_t opens = 0;
    const std::vector<std::string> truth = Analyse(Paths, opens);
    CloseAnalysisCache();
    // Another program holds the database for itself.
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(Db.c_str(), &holder), SQLITE_OK);
    // The transaction stays open until holder is closed, so the lock lasts through the whole pass
    // below. A cache that waited for it without a limit would hang the test.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM entry;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    Open();
    EXPECT_EQ(Analyse(Paths, opens), truth);
    CloseAnalysisCache();
    sqlite3_close(holder);
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_NE(Notices[0].find("set aside"), std::string::npos) << Notices[0];
    Open();
    EXPECT_EQ(Analyse(Paths, opens), truth);
    // The old database was held during the pass before, so no opens now means that pass already
    // stored its results in a new one.
    EXPECT_EQ(opens, 0u);
}

TEST_F(CacheRules, EntriesUnseenForTheirDaysGoAndTheCommandsSayWhatTheyDid)
{
    Open();
    std::uint64_t opens = 0;
    Analyse(Paths, opens);
    TAnalysisCache *cache = AnalysisCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Stats().Entries, static_cast<std::int64_t>(Paths.size()));
    cache->SetDays(7);
    EXPECT_EQ(cache->Days(), 7);
    CloseAnalysisCache();
    // Two entries last seen eight days ago, one six days ago.
    Exec(Db, "UPDATE entry SET seen = seen - 8 WHERE path IN (SELECT path FROM entry ORDER BY path LIMIT 2)");
    // With a limit of 7 days the two entries at 8 days go and the one at 6 stays, next to the
    // fourth, which was seen today: two of four remain.
    Exec(Db, "UPDATE entry SET seen = seen - 6 WHERE path IN (SELECT path FROM entry ORDER BY path DESC LIMIT 1)");
    // The entries go at the first opening of a day.
    Exec(Db, "UPDATE meta SET value = value - 1 WHERE key = 'pruned'");
    Open();
    cache = AnalysisCache();
    cache->Flush();
    EXPECT_EQ(cache->Stats().Entries, static_cast<std::int64_t>(Paths.size()) - 2);
    // A look at an entry marks it seen today.
    Analyse(Paths, opens);
    EXPECT_EQ(opens, 2u);
    cache->Vacuum();
    EXPECT_EQ(cache->Stats().Entries, static_cast<std::int64_t>(Paths.size()));
    cache->Clear();
    EXPECT_EQ(cache->Stats().Entries, 0);
    Analyse(Paths, opens);
    EXPECT_EQ(opens, Paths.size());
}

TEST_F(CacheRules, AForgottenEntryIsReadAgain)
{
    Open();
    std::uint64_t opens = 0;
    Analyse(Paths, opens);
    CacheForget(Paths[2]);
    AnalysisCache()->Flush();
    Analyse(Paths, opens);
    EXPECT_EQ(opens, 1u);
}

TEST_F(CacheRules, ATagWriteStoresTheEntryItReadsBack)
{
    Open();
    std::uint64_t opens = 0;
    Analyse(Paths, opens);
    TMPEGAudio entry;
    ASSERT_TRUE(entry.TakeFromCache(Paths[1]));
    entry.SetTitle("Written Here");
    // The write changes the file, so the entry stored before no longer fits it. No opens in the
    // next pass then means the write stored a fresh entry; its own opens come before that count
    // starts.
    ASSERT_EQ(entry.WriteTag(), 0);
    AnalysisCache()->Flush();
    const std::vector<std::string> after = Analyse(Paths, opens);
    EXPECT_EQ(opens, 0u);
    EXPECT_NE(after[1].find("|Written Here"), std::string::npos) << after[1];
    EXPECT_EQ(after, Truth());
}

TEST(AnalysisCachePath, FollowsXdgCacheHomeWhenItIsAbsolute)
{
    {
        kt::ScopedEnv cache("XDG_CACHE_HOME", "/somewhere/cache");
        EXPECT_EQ(TAnalysisCache::DefaultPath(), "/somewhere/cache/kelvane/analysis.db");
    }
    // HOME is fixed for the rest of the test, so the fallback path does not depend on who runs it.
    // A relative or empty XDG_CACHE_HOME counts as unset.
    kt::ScopedEnv home("HOME", "/home/someone");
    for (const char *value : {"relative/cache", ""}) {
        kt::ScopedEnv cache("XDG_CACHE_HOME", value);
        EXPECT_EQ(TAnalysisCache::DefaultPath(), "/home/someone/.cache/kelvane/analysis.db");
    }
    kt::ScopedEnv unset("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(TAnalysisCache::DefaultPath(), "/home/someone/.cache/kelvane/analysis.db");
}

}  // namespace
