#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/WorkerPool.h"

class TMPEGAudio;
class TMPEGAudioList;

// Analyses files on worker threads, reading ahead of the thread that owns the list, and
// hands each result back on that thread in the order the names were given. With one job
// every file is analysed and handed back at once, on the calling thread.
//
// The workers never call the pump hook: the owning thread pumps while it waits for a
// result. Destroying the queue (after a Cancel, a failure) stops the workers and drops
// every result not yet handed back.
class TAnalysisQueue {
public:
    struct TResult {
        std::string Name;
        std::string Problem;                // Check's objection; the file was not analysed
        std::unique_ptr<TMPEGAudio> Audio;  // the analysed entry, null on a Problem or an Error
        std::exception_ptr Error;           // what the analysis threw
        std::string Text;                   // Prepare's, for the join
    };
    // Runs on a worker before the analysis; a text other than "" stops it. What it
    // throws counts as thrown by the analysis. A file taken from the analysis cache (one
    // that is there, a regular file, unchanged) is not checked.
    using TCheck = std::function<std::string(const std::string &Name)>;
    // Runs on a worker after a successful analysis, to do there what the join would
    // otherwise do on the owning thread (a record's text, say).
    using TPrepare = std::function<void(TResult &Result)>;
    // Runs on the owning thread, once per name, in order. What it throws leaves Add or
    // Finish, and the queue takes nothing more.
    using TJoin = std::function<void(TResult &Result)>;

    explicit TAnalysisQueue(TJoin Join, int Jobs = WorkerCount(), TCheck Check = {}, TPrepare Prepare = {});
    ~TAnalysisQueue();
    TAnalysisQueue(const TAnalysisQueue &) = delete;
    TAnalysisQueue &operator=(const TAnalysisQueue &) = delete;

    // Queues Name; hands back the results that are ready (waiting for the oldest when
    // too many are ahead).
    void Add(std::string Name);
    // Waits for every queued name and hands its result back.
    void Finish();

    // Every file read itself, none taken from the analysis cache (Refresh).
    void ReadFilesThemselves() { m_FromCache = false; }

    // A join that appends each entry to List and throws what an analysis threw.
    static TJoin IntoList(TMPEGAudioList &List);

private:
    // A line of the processor's cache each, so that the worker writing one slot does not
    // take its neighbour away from another.
    struct alignas(64) TSlot {
        TResult Result;
        std::atomic<bool> Done{false};  // Result is complete
    };

    void Analyse(TResult &Result) const;
    void StartWorker();
    void Work();
    // The indexes [Begin, End) of queued names no one has taken yet, taken: a few at once
    // while many wait; false when there is none.
    bool Claim(std::int64_t &Begin, std::int64_t &End);
    // Names put in slots become visible to the workers.
    void Publish();
    void Run(std::int64_t Index);
    void HandBackReady();
    void HandBackOldest();
    TSlot &SlotOf(std::int64_t Index) { return m_Slots[static_cast<std::size_t>(Index) % m_Slots.size()]; }

    void WakeWorkers(std::int64_t Unclaimed);

    TJoin m_Join;
    TCheck m_Check;
    TPrepare m_Prepare;
    int m_Jobs;
    // With the default count, the queue starts with a few workers and adds one while the
    // workers wait on the disk or a mount's answers more than they work (files not in
    // memory, a slow mount), up to four times as many (64 at most): files in memory are
    // read fastest by fewer threads than the machine has, a network mount by many requests
    // in flight.
    int m_MaxJobs;
    std::atomic<bool> m_WantMore{false};
    bool m_Grows = false;
    bool m_FromCache = true;

    // A ring of slots: index i lives in slot i % size. The owner fills slots up to
    // m_Staged, publishes them a few at a time by counting up m_Added, and frees a slot by
    // handing its result back; workers take indexes by counting up m_Claimed. Nothing is
    // locked on the way of a file. What one side writes often stands on a line of the
    // processor's cache of its own: a line both write goes back and forth between cores.
    std::vector<TSlot> m_Slots;
    std::int64_t m_Staged = 0;      // the owner's
    std::int64_t m_HandedBack = 0;  // the owner's
    alignas(64) std::atomic<std::int64_t> m_Added{0};
    alignas(64) std::atomic<std::int64_t> m_Claimed{0};
    alignas(64) std::atomic<int> m_IdleWorkers{0};
    alignas(64) std::atomic<TSlot *> m_OwnerWaitsFor{nullptr};
    std::atomic<bool> m_Stop{false};

    // For sleeping only: idle workers, and the owner waiting for its oldest slot.
    alignas(64) std::mutex m_Lock;
    std::condition_variable m_WorkReady;
    std::condition_variable m_SlotDone;
    std::vector<std::thread> m_Threads;
};

// Queues every file below Folder (no delimiter at its end) whose name ends in ".mp3" in
// any case, each folder's entries in name order, a subfolder's files where it stands;
// links to folders are not followed. Pumps once per folder entry.
void AddFolderFiles(const std::string &Folder, TAnalysisQueue &Queue);
