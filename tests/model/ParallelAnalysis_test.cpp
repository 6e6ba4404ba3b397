// Analysis on worker threads: the same list as on one thread, Cancel and failures.

#include "model/ParallelAnalysis.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"
#include "platform/Errors.h"
#include "platform/MessagePump.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// What an entry's analysis found, in one line.
std::string Describe(const TMPEGAudio &A)
{
    return A.FormatText("%FN%|%T%|%A%|%D%|%L%|%BR%|%SR%|%VD%|%FD% %FT%") + "|" + std::to_string(A.FirstValidHeader) +
           "|" + A.Info.FileName();
}

std::vector<std::string> Describe(const TMPEGAudioList &List)
{
    std::vector<std::string> v;
    for (int i = 0; i < List.Count(); ++i)
        v.push_back(Describe(*List.GetItem(i)));
    return v;
}

// The live threads of the process. A sanitizer may start one of its own with the first
// thread, so a baseline is taken once workers have run and ended. A joined thread may stay
// listed for a moment while the system tears it down, as a zombie or dead task: those do
// not count.
std::size_t TasksListed()
{
    std::size_t n = 0;
    for (const auto &task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
        n += stat && state != 'Z' && state != 'X';
    }
    return n;
}

// The count is read again while it is above Expected, for up to 30 s: a ceiling for a
// loaded machine, not a wait.
std::size_t ThreadsRunning(std::optional<std::size_t> Expected = {})
{
    std::size_t n = TasksListed();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Expected && n > *Expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = TasksListed();
    }
    return n;
}

kt::Bytes Valid(unsigned char Fill, int Frames = 3)
{
    return kt::Frames(kt::HeaderWord({}), 417, Frames, Fill);
}

// A tree with every kind of entry the walk meets: valid, tagged, invalid, empty and
// unreadable files, a file whose frames start after a long search, links to a file, to
// nothing and to a folder, a FIFO, a folder named like a file, and many plain files.
void MakeTree(const std::string &Root)
{
    fs::create_directories(Root + "/sub");
    fs::create_directories(Root + "/x.mp3");
    fs::create_directories(Root + "/many");
    fs::create_directories(Root + "/closed");
    kt::WriteBytes(Root + "/a.mp3", Valid(1));
    kt::WriteBytes(Root + "/B.MP3",
                   kt::Concat({Valid(2), kt::TagBlock("Title", "Artist", "Album", "1999", "", 3, 17)}));
    kt::WriteBytes(Root + "/c.mp3", kt::Bytes(1000, 0xAA));
    kt::WriteBytes(Root + "/empty.mp3", {});
    kt::WriteBytes(Root + "/late.mp3", kt::Concat({kt::Bytes(5000, 0x11), Valid(3)}));
    kt::WriteBytes(Root + "/unreadable.mp3", Valid(4));
    chmod((Root + "/unreadable.mp3").c_str(), 0);
    fs::create_symlink(Root + "/a.mp3", Root + "/link.mp3");
    fs::create_symlink(Root + "/gone.mp3", Root + "/broken.mp3");
    fs::create_directory_symlink(Root + "/sub", Root + "/folderlink");
    ASSERT_EQ(mkfifo((Root + "/fifo.mp3").c_str(), 0644), 0);
    kt::WriteBytes(Root + "/sub/d.mp3", Valid(5));
    kt::WriteBytes(Root + "/sub/notes.txt", Valid(6));
    kt::WriteBytes(Root + "/x.mp3/e.Mp3", Valid(7));
    kt::WriteBytes(Root + "/closed/f.mp3", Valid(8));
    chmod((Root + "/closed").c_str(), 0);
    for (int i = 0; i < 300; ++i)
        kt::WriteBytes(Root + "/many/m" + std::to_string(i) + ".mp3", Valid(static_cast<unsigned char>(i), 2 + i % 3));
}

class ParallelWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = m_Dir.File("tree");
        MakeTree(m_Root);
    }
    void TearDown() override { chmod((m_Root + "/closed").c_str(), 0755); }

    std::vector<std::string> Walk(int Jobs)
    {
        TMPEGAudioList list;
        TAnalysisQueue queue(TAnalysisQueue::IntoList(list), Jobs);
        AddFolderFiles(m_Root, queue);
        queue.Finish();
        return Describe(list);
    }

    kt::TempDir m_Dir;
    std::string m_Root;
};

// Pump calls, with the thread each came from; throws EAbort at call number AbortAt.
std::mutex g_PumpLock;
std::set<std::thread::id> g_PumpThreads;
int g_Pumps = 0;
int g_AbortAt = 0;

void CountingPump()
{
    std::lock_guard<std::mutex> guard(g_PumpLock);
    g_PumpThreads.insert(std::this_thread::get_id());
    if (++g_Pumps == g_AbortAt)
        throw EAbort();
}

class PumpHook {
public:
    explicit PumpHook(int AbortAt)
    {
        g_PumpThreads.clear();
        g_Pumps = 0;
        g_AbortAt = AbortAt;
        SetPumpMessagesHook(CountingPump);
    }
    ~PumpHook() { SetPumpMessagesHook(nullptr); }
};

}  // namespace

TEST_F(ParallelWalk, WorkersGiveTheListOfOneThreadAndNeverPump)
{
    const std::vector<std::string> one = Walk(1);
    // Links to files and the FIFO come in, the folder link is not followed, the text
    // file is left out.
    std::string names;
    for (const auto &entry : one)
        if (entry.find("/many/") == std::string::npos)
            names += entry.substr(entry.rfind('/') + 1) + " ";
    const std::string closed = access((m_Root + "/closed").c_str(), R_OK) == 0 ? "f.mp3 " : "";
    EXPECT_EQ(names, "a.mp3 B.MP3 broken.mp3 c.mp3 " + closed +
                         "empty.mp3 fifo.mp3 late.mp3 link.mp3 d.mp3 unreadable.mp3 e.Mp3 x.mp3 ");
    for (int jobs : {2, 16}) {
        SCOPED_TRACE(jobs);
        PumpHook hook(0);
        EXPECT_EQ(Walk(jobs), one);
        EXPECT_GT(g_Pumps, 0);
        EXPECT_EQ(g_PumpThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST_F(ParallelWalk, CancelLeavesTheEntriesReadSoFarInOrderAndNoWorker)
{
    const std::vector<std::string> full = Walk(1);
    std::string playlist;
    for (const auto &entry : full)
        playlist += entry.substr(entry.rfind('|') + 1) + "\r\n";
    kt::WriteText(m_Dir.File("all.m3u"), playlist);
    Walk(8);
    const std::size_t threadsBefore = ThreadsRunning();

    struct Case {
        const char *What;
        std::function<void(TMPEGAudioList &)> Run;
    };
    const Case cases[] = {
        {"walk",
         [&](TMPEGAudioList &list) {
             TAnalysisQueue queue(TAnalysisQueue::IntoList(list), 8);
             AddFolderFiles(m_Root, queue);
             queue.Finish();
         }},
        {"playlist", [&](TMPEGAudioList &list) { list.LoadFromFile(m_Dir.File("all.m3u")); }},
    };
    for (const Case &c : cases) {
        bool ranThrough = false;
        for (int abortAt = 1; !ranThrough; ++abortAt) {
            SCOPED_TRACE(::testing::Message() << c.What << ", Cancel at pump " << abortAt);
            TMPEGAudioList list;
            PumpHook hook(abortAt);
            try {
                c.Run(list);
                ranThrough = true;
            } catch (const EAbort &) {
            }
            const std::vector<std::string> got = Describe(list);
            ASSERT_LE(got.size(), full.size());
            EXPECT_EQ(got, std::vector<std::string>(full.begin(), full.begin() + static_cast<long>(got.size())));
            EXPECT_EQ(ThreadsRunning(threadsBefore), threadsBefore);
            if (ranThrough) {
                EXPECT_EQ(got, full);
            }
        }
    }
}

TEST(ParallelAnalysis, AFailingAnalysisStopsTheWalkAfterTheEntriesBeforeIt)
{
    kt::TempDir t;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back(t.File("n" + std::to_string(i) + ".mp3"));
        kt::WriteBytes(names.back(), Valid(static_cast<unsigned char>(i)));
    }
    ParallelFor(2, 2, 1, [](std::size_t, std::size_t) {});
    const std::size_t threadsBefore = ThreadsRunning();
    for (int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        TMPEGAudioList list;
        auto failOn = [&](const std::string &Name) -> std::string {
            if (Name == names[37])
                throw EInOutError(5, "Unable to read " + Name);
            return {};
        };
        try {
            TAnalysisQueue queue(TAnalysisQueue::IntoList(list), jobs, failOn);
            for (const std::string &name : names)
                queue.Add(name);
            queue.Finish();
            ADD_FAILURE() << "no error";
        } catch (const EInOutError &e) {
            EXPECT_EQ(std::string(e.what()), "Unable to read " + names[37]);
        }
        ASSERT_EQ(list.Count(), 37);
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.GetItem(i)->GetFileName(), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(ThreadsRunning(threadsBefore), threadsBefore);
    }
}

// Files behind a slow answer (a network mount's, which is no read of the disk): the
// default count adds workers past the eight it starts with, so that many requests are in
// flight at once; every name still comes back in order.
TEST(ParallelAnalysis, TheDefaultCountGrowsWhileEachFileWaitsForAnAnswer)
{
    if (DefaultWorkerCount() < 2)
        GTEST_SKIP() << "one processor: the default count is one worker, which never grows";
    SetWorkerCount(0);
    std::mutex lock;
    int inFlight = 0, most = 0;
    auto slowAnswer = [&](const std::string &) -> std::string {
        {
            std::lock_guard<std::mutex> guard(lock);
            most = std::max(most, ++inFlight);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> guard(lock);
        --inFlight;
        return {};
    };
    kt::TempDir t;
    TMPEGAudioList list;
    {
        TAnalysisQueue queue(TAnalysisQueue::IntoList(list), WorkerCount(), slowAnswer);
        for (int i = 0; i < 3000; ++i)
            queue.Add(t.File("gone" + std::to_string(i) + ".mp3"));
        queue.Finish();
    }
    EXPECT_GT(most, std::min(DefaultWorkerCount(), 8));
    ASSERT_EQ(list.Count(), 3000);
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.GetItem(i)->GetFileName(), t.File("gone" + std::to_string(i) + ".mp3"));
}
