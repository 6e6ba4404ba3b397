#include "model/ParallelAnalysis.h"

#include <chrono>
#include <system_error>

#include "model/MPGTools.h"
#include "platform/FileSystem.h"
#include "platform/MessagePump.h"

namespace {

// How long the owner sleeps between two pumps while it waits for a worker.
constexpr auto PumpWait = std::chrono::milliseconds(5);

}  // namespace

TAnalysisQueue::TAnalysisQueue(TJoin Join, int Jobs, TCheck Check)
    : m_Join(std::move(Join)), m_Check(std::move(Check)), m_Jobs(std::max(Jobs, 1)),
      m_Window(static_cast<std::size_t>(m_Jobs) * 64)
{
}

TAnalysisQueue::~TAnalysisQueue()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Stop = true;
        m_Todo.clear();
    }
    m_WorkReady.notify_all();
    for (std::thread &t : m_Threads)
        t.join();
}

TAnalysisQueue::TJoin TAnalysisQueue::IntoList(TMPEGAudioList &List)
{
    return [&List](TResult &Result) {
        if (Result.Error)
            std::rethrow_exception(Result.Error);
        if (Result.Audio)
            List.Append(std::move(Result.Audio));
    };
}

void TAnalysisQueue::Analyse(TResult &Result) const
{
    try {
        if (m_Check) {
            Result.Problem = m_Check(Result.Name);
            if (!Result.Problem.empty())
                return;
        }
        auto audio = std::make_unique<TMPEGAudio>();
        audio->SetFileName(Result.Name);
        Result.Audio = std::move(audio);
    } catch (...) {
        Result.Error = std::current_exception();
    }
}

void TAnalysisQueue::Add(std::string Name)
{
    if (m_Jobs == 1) {
        TResult result;
        result.Name = std::move(Name);
        Analyse(result);
        m_Join(result);
        return;
    }
    if (m_Threads.empty())
        Start();
    HandBackReady();
    while (m_Pending.size() >= m_Window)
        HandBackOldest();
    auto slot = std::make_unique<TSlot>();
    slot->Result.Name = std::move(Name);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Todo.push_back(slot.get());
        m_Pending.push_back(std::move(slot));
    }
    m_WorkReady.notify_one();
}

void TAnalysisQueue::Finish()
{
    while (!m_Pending.empty())
        HandBackOldest();
}

void TAnalysisQueue::Start()
{
    try {
        for (int i = 0; i < m_Jobs; ++i)
            m_Threads.emplace_back([this] { Work(); });
    } catch (const std::system_error &) {
        if (m_Threads.empty())
            throw;  // not one worker: nothing would ever be analysed
    }
}

void TAnalysisQueue::Work()
{
    // Only the owning thread may run the window's events.
    TPumpBarrier barrier;
    std::unique_lock<std::mutex> guard(m_Lock);
    for (;;) {
        m_WorkReady.wait(guard, [this] { return m_Stop || !m_Todo.empty(); });
        if (m_Stop)
            return;
        TSlot *slot = m_Todo.front();
        m_Todo.pop_front();
        guard.unlock();
        Analyse(slot->Result);
        guard.lock();
        slot->Done = true;
        m_SlotDone.notify_one();
    }
}

void TAnalysisQueue::HandBackReady()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (m_Pending.empty() || !m_Pending.front()->Done)
                return;
        }
        HandBackOldest();
    }
}

void TAnalysisQueue::WaitForOldest()
{
    std::unique_lock<std::mutex> guard(m_Lock);
    TSlot *oldest = m_Pending.front().get();
    while (!oldest->Done) {
        if (!GetPumpMessagesHook()) {
            m_SlotDone.wait(guard, [oldest] { return oldest->Done; });
            break;
        }
        if (m_SlotDone.wait_for(guard, PumpWait, [oldest] { return oldest->Done; }))
            break;
        guard.unlock();
        PumpMessages();  // may throw EAbort: the destructor stops the workers
        guard.lock();
    }
}

void TAnalysisQueue::HandBackOldest()
{
    WaitForOldest();
    std::unique_ptr<TSlot> slot = std::move(m_Pending.front());
    m_Pending.pop_front();
    m_Join(slot->Result);
}

void AddFolderFiles(const std::string &Folder, TAnalysisQueue &Queue)
{
    // The root folder arrives as "" once its delimiter is gone. Every kind is tested for
    // the extension, so a folder named "x.mp3" is walked and then added as well.
    for (const TFolderEntry &entry : ListFolder(Folder.empty() ? "/" : Folder)) {
        PumpMessages();
        std::string full = Folder + "/" + entry.Name;
        if (entry.IsDir)
            AddFolderFiles(full, Queue);
        if (UpperCaseAZ(ExtractFileExt(full)) == ".MP3")
            Queue.Add(std::move(full));
    }
}
