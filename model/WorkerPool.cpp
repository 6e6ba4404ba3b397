/*
 * Keeps the process-wide worker count and splits an index range over short-lived threads.
 * ParallelFor starts its threads anew for each call, works on the first slice itself and joins
 * them all before it returns, so Work may refer to the caller's locals. It takes its thread limit
 * from Jobs and does not read the stored count.
 */
#include "model/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_WorkerCount{0};

}  // namespace

int DefaultWorkerCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; the lower bound turns that
    // into 1.
    return static_cast<int>(std::clamp(cores, 1u, 16u));
}

int WorkerCount()
{
    const int n = g_WorkerCount.load(std::memory_order_relaxed);
    return n > 0 ? n : DefaultWorkerCount();
}

bool WorkerCountIsSet()
{
    return g_WorkerCount.load(std::memory_order_relaxed) > 0;
}

void SetWorkerCount(int Count)
{
    g_WorkerCount.store(std::max(Count, 0), std::memory_order_relaxed);
}

void ParallelFor(std::size_t Count, int Jobs, std::size_t MinSlice,
                 const std::function<void(std::size_t Begin, std::size_t End)> &Work)
{
    if (Count == 0)
        return;
    const std::size_t slices = std::clamp<std::size_t>(Count / std::max<std::size_t>(MinSlice, 1), 1,
                                                       static_cast<std::size_t>(std::max(Jobs, 1)));
    if (slices == 1) {
        Work(0, Count);
        return;
    }
    std::mutex lock;
    std::exception_ptr failure;
    auto run = [&](std::size_t k) {
        try {
            // With Count 1000 and 3 slices the bounds are 0, 333, 666 and 1000: no gap and no
            // overlap.
            Work(Count * k / slices, Count * (k + 1) / slices);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept for
            // the caller.
            std::lock_guard<std::mutex> guard(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(slices - 1);
    std::size_t handed = 1;
    try {
        for (; handed < slices; ++handed)
            threads.emplace_back(run, handed);
    } catch (const std::system_error &) {
        // No thread to be had: the caller takes the slices left.
    }
    run(0);
    for (std::size_t k = handed; k < slices; ++k)
        run(k);
    for (std::thread &t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
