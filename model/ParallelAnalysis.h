#pragma once

#include <condition_variable>
#include <deque>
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
    };
    // Runs on a worker before the analysis; a text other than "" stops it. What it
    // throws counts as thrown by the analysis.
    using TCheck = std::function<std::string(const std::string &Name)>;
    // Runs on the owning thread, once per name, in order. What it throws leaves Add or
    // Finish, and the queue takes nothing more.
    using TJoin = std::function<void(TResult &Result)>;

    explicit TAnalysisQueue(TJoin Join, int Jobs = WorkerCount(), TCheck Check = {});
    ~TAnalysisQueue();
    TAnalysisQueue(const TAnalysisQueue &) = delete;
    TAnalysisQueue &operator=(const TAnalysisQueue &) = delete;

    // Queues Name; hands back the results that are ready (waiting for the oldest when
    // too many are ahead).
    void Add(std::string Name);
    // Waits for every queued name and hands its result back.
    void Finish();

    // A join that appends each entry to List and throws what an analysis threw.
    static TJoin IntoList(TMPEGAudioList &List);

private:
    struct TSlot {
        TResult Result;
        bool Done = false;
    };

    void Analyse(TResult &Result) const;
    void Start();
    void Work();
    void HandBackReady();
    void WaitForOldest();
    void HandBackOldest();

    TJoin m_Join;
    TCheck m_Check;
    int m_Jobs;
    std::size_t m_Window;  // results ahead of the owner at most

    std::mutex m_Lock;
    std::condition_variable m_WorkReady;
    std::condition_variable m_SlotDone;
    std::deque<std::unique_ptr<TSlot>> m_Pending;  // the owner's, oldest first
    std::deque<TSlot *> m_Todo;                    // not yet taken by a worker
    bool m_Stop = false;
    std::vector<std::thread> m_Threads;
};

// Queues every file below Folder (no delimiter at its end) whose name ends in ".mp3" in
// any case, each folder's entries in name order, a subfolder's files where it stands;
// links to folders are not followed. Pumps once per folder entry.
void AddFolderFiles(const std::string &Folder, TAnalysisQueue &Queue);
