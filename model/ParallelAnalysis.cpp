#include "model/ParallelAnalysis.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <system_error>

#include "model/MPEGAudio.h"
#include "model/cache/AnalysisCache.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/MessagePump.h"

namespace {

// How long the owner sleeps between two pumps while it waits for a worker.
constexpr auto PumpWait = std::chrono::milliseconds(5);
// Names queued ahead of the owner, per worker.
constexpr std::size_t SlotsPerJob = 256;
// Names waiting before a sleeping worker is woken.
constexpr std::int64_t WakeBatch = 32;
constexpr int IdleSpins = 64;
// The workers the default count starts with, and the most it grows to.
constexpr int StartJobs = 8;
constexpr int MaxGrownJobs = 64;
// A worker looks at how it spent its time after this many files.
constexpr int FilesPerLook = 32;
// Names the owner puts in slots before it publishes them: each publication is a write to
// a line of the processor's cache that every worker reads.
constexpr std::int64_t PublishBatch = 8;
// The most names a worker takes at once, while many more wait than there are workers.
constexpr std::int64_t MaxClaim = 8;

std::int64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// How a thread waited: the reads that went to the disk, and the times it slept (on a
// network mount's answer, say, which is no read of the disk); a busy machine only takes
// the processor away from it, which counts in neither.
struct TWaits {
    std::int64_t BlockReads = 0;
    std::int64_t Sleeps = 0;
};

TWaits ThreadWaits()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_inblock, usage.ru_nvcsw};
}

std::int64_t WallNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TAnalysisQueue::TAnalysisQueue(TJoin Join, int Jobs, TCheck Check, TPrepare Prepare)
    : m_Join(std::move(Join)), m_Check(std::move(Check)), m_Prepare(std::move(Prepare)), m_Jobs(std::max(Jobs, 1)),
      m_MaxJobs(m_Jobs)
{
    if (!WorkerCountIsSet() && Jobs == WorkerCount() && m_Jobs > 1) {
        m_MaxJobs = std::max(m_Jobs, std::min(4 * m_Jobs, MaxGrownJobs));
        m_Jobs = std::min(m_Jobs, StartJobs);
        m_Grows = true;
    }
}

TAnalysisQueue::~TAnalysisQueue()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Stop.store(true);
    }
    m_WorkReady.notify_all();
    for (std::thread &t : m_Threads)
        t.join();
}

void TAnalysisQueue::Analyse(TResult &Result) const
{
    try {
        auto audio = std::make_unique<TMPEGAudio>();
        // A file the cache gives is there and regular: the check has nothing to object to.
        if (!m_FromCache || !audio->TakeFromCache(Result.Name)) {
            if (m_Check) {
                Result.Problem = m_Check(Result.Name);
                if (!Result.Problem.empty())
                    return;
            }
            audio->SetFileName(Result.Name);
        }
        Result.Audio = std::move(audio);
        if (m_Prepare)
            m_Prepare(Result);
    } catch (const EAbort &) {
        throw;  // a Cancel from the pump, on the owning thread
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
    // The ring is sized for the workers there are at the start: those added later find
    // names enough ahead in it, and a short list does not pay for a ring of 32 workers.
    if (m_Slots.empty())
        m_Slots = std::vector<TSlot>(static_cast<std::size_t>(m_Jobs) * SlotsPerJob);
    HandBackReady();
    const std::int64_t index = m_Staged;
    while (index - m_HandedBack >= static_cast<std::int64_t>(m_Slots.size()))
        HandBackOldest();
    TSlot &slot = SlotOf(index);
    slot.Result = TResult{};
    slot.Result.Name = std::move(Name);
    slot.Done.store(false, std::memory_order_relaxed);
    m_Staged = index + 1;
    if (m_Staged - m_Added.load(std::memory_order_relaxed) >= PublishBatch)
        Publish();
}

void TAnalysisQueue::Publish()
{
    if (m_Staged == m_Added.load(std::memory_order_relaxed))
        return;
    m_Added.store(m_Staged);
    StartWorker();
    WakeWorkers(WakeBatch);
}

void TAnalysisQueue::WakeWorkers(std::int64_t Unclaimed)
{
    // Busy workers come back for more by themselves, and a wake-up costs a system call:
    // a sleeping worker is woken for a few names at once.
    if (m_IdleWorkers.load() > 0 && m_Added.load() - m_Claimed.load() >= Unclaimed) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_WorkReady.notify_one();
    }
}

void TAnalysisQueue::Finish()
{
    Publish();
    while (m_HandedBack < m_Added.load())
        HandBackOldest();
    EndCacheRead();
}

void TAnalysisQueue::StartWorker()
{
    // Workers start while names wait for them: one name costs one thread, and none
    // starts only to go to sleep before the first name.
    if (static_cast<int>(m_Threads.size()) >= m_Jobs && m_Jobs < m_MaxJobs &&
        m_WantMore.load(std::memory_order_relaxed) && m_WantMore.exchange(false))
        ++m_Jobs;
    if (static_cast<int>(m_Threads.size()) >= m_Jobs || m_Added.load() <= m_Claimed.load())
        return;
    try {
        m_Threads.emplace_back([this] { Work(); });
    } catch (const std::system_error &) {
        if (m_Threads.empty())
            throw;                                    // not one worker: nothing would ever be analysed
        m_Jobs = static_cast<int>(m_Threads.size());  // the ones there are go on
    }
}

bool TAnalysisQueue::Claim(std::int64_t &Begin, std::int64_t &End)
{
    std::int64_t next = m_Claimed.load();
    for (;;) {
        const std::int64_t waiting = m_Added.load() - next;
        if (waiting <= 0)
            return false;
        // A few at once only while each worker would still have as many: the last names
        // are not left to one worker while the others idle.
        const std::int64_t take = std::clamp<std::int64_t>(waiting / (2 * m_MaxJobs), 1, MaxClaim);
        if (m_Claimed.compare_exchange_weak(next, next + take)) {
            Begin = next;
            End = next + take;
            return true;
        }
    }
}

void TAnalysisQueue::Run(std::int64_t Index)
{
    TSlot &slot = SlotOf(Index);
    Analyse(slot.Result);
    slot.Done.store(true);
    // Only a sleeping owner needs waking; it names the slot it sleeps on before it looks
    // at Done, so one of the two sides sees the other.
    if (m_OwnerWaitsFor.load() == &slot) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_SlotDone.notify_one();
    }
}

void TAnalysisQueue::Work()
{
    // Only the owning thread may run the window's events.
    TPumpBarrier barrier;
    int files = 0;
    std::int64_t lookWall = m_Grows ? WallNs() : 0, lookCpu = m_Grows ? ThreadCpuNs() : 0;
    TWaits waits = m_Grows ? ThreadWaits() : TWaits{};
    while (!m_Stop.load()) {
        std::int64_t begin = 0, end = 0;
        bool claimed = Claim(begin, end);
        // The owner publishes names a few microseconds apart: look again a few times
        // before going to sleep, which would cost it a system call to undo.
        for (int spin = 0; !claimed && spin < IdleSpins && !m_Stop.load(); ++spin) {
            std::this_thread::yield();
            claimed = Claim(begin, end);
        }
        if (claimed) {
            for (std::int64_t index = begin; index < end; ++index)
                Run(index);
            // Every FilesPerLook files in a row (the clocks cost a system call each): less
            // than a third of the time at work, and reads that went to the disk or a sleep
            // for every file (a slow mount's answer to its statx at least), say the rest
            // went waiting on the files. Waits of another kind (a busy machine, files in
            // memory, a lock now and then) want no more threads.
            files += static_cast<int>(end - begin);
            if (m_Grows && files >= FilesPerLook) {
                const std::int64_t wall = WallNs(), cpu = ThreadCpuNs();
                const TWaits now = ThreadWaits();
                if ((cpu - lookCpu) * 3 < wall - lookWall &&
                    (now.BlockReads > waits.BlockReads || now.Sleeps - waits.Sleeps >= files))
                    m_WantMore.store(true);
                files = 0;
                lookWall = wall;
                lookCpu = cpu;
                waits = now;
            }
            continue;
        }
        // Counted as idle before looking again, as the owner publishes before it looks
        // for idle workers: a name published meanwhile is seen by one of the two.
        std::unique_lock<std::mutex> guard(m_Lock);
        m_IdleWorkers.fetch_add(1);
        m_WorkReady.wait(guard, [this] { return m_Stop.load() || m_Claimed.load() < m_Added.load(); });
        m_IdleWorkers.fetch_sub(1);
        guard.unlock();
        // Idle time is no reading time: the next look starts afresh.
        files = 0;
        if (m_Grows) {
            lookWall = WallNs();
            lookCpu = ThreadCpuNs();
            waits = ThreadWaits();
        }
    }
}

void TAnalysisQueue::HandBackReady()
{
    while (m_HandedBack < m_Added.load() && SlotOf(m_HandedBack).Done.load())
        HandBackOldest();
}

void TAnalysisQueue::HandBackOldest()
{
    if (m_HandedBack >= m_Added.load(std::memory_order_relaxed))
        Publish();
    TSlot &oldest = SlotOf(m_HandedBack);
    WakeWorkers(1);
    if (!oldest.Done.load()) {
        // The owner waits: the moment to add the worker the others asked for (at the end
        // of a list no name is added any more).
        if (m_Grows)
            StartWorker();
        std::unique_lock<std::mutex> guard(m_Lock);
        const bool pump = GetPumpMessagesHook() != nullptr;
        auto done = [&oldest] { return oldest.Done.load(); };
        while (!oldest.Done.load()) {
            m_OwnerWaitsFor.store(&oldest);
            // A growing queue looks now and then whether the workers asked for another.
            if (pump || m_Grows)
                m_SlotDone.wait_for(guard, PumpWait, done);
            else
                m_SlotDone.wait(guard, done);
            m_OwnerWaitsFor.store(nullptr);
            if (oldest.Done.load())
                break;
            guard.unlock();
            if (m_Grows)
                StartWorker();
            PumpMessages();  // may throw EAbort: the destructor stops the workers
            guard.lock();
        }
    }
    ++m_HandedBack;
    TResult result = std::move(oldest.Result);
    m_Join(result);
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
