#pragma once

#include <cstddef>
#include <functional>

// The number of worker threads that long work of the model spreads over: as many as the
// machine has, at most 16, unless set. 1 keeps all work on the calling thread.
int WorkerCount();
// 0 restores the default.
void SetWorkerCount(int Count);
// True when a count was set (--jobs), false while the default holds.
bool WorkerCountIsSet();
int DefaultWorkerCount();

// Calls Work(Begin, End) for consecutive slices of [0, Count) on up to Jobs threads (the
// caller's among them) and returns when all are done. Slices hold at least MinSlice
// items, so small counts stay on the calling thread. The first exception a slice throws
// is thrown again here, after every slice has ended.
void ParallelFor(std::size_t Count, int Jobs, std::size_t MinSlice,
                 const std::function<void(std::size_t Begin, std::size_t End)> &Work);
