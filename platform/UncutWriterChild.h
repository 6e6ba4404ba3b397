#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sys/resource.h>

#include "platform/UncutWrite.h"

// One job of the uncut writer as it lies in the memory the writer shares with Kelvane:
// plain data only, for the writer reads it with no library to help.
struct TUncutWire {
    int Fd = -1;  // the file's descriptor, in the table the writer shares
    const TWritePiece *Pieces = nullptr;
    std::size_t PieceCount = 0;
    std::int64_t MoveFrom = 0;
    std::int64_t MoveCount = 0;
    std::int64_t MoveBy = 0;
    unsigned char *Buffer = nullptr;
    std::size_t BufferSize = 0;
    std::int64_t TruncateTo = -1;
    std::int64_t CutBackTo = -1;
    bool SetTime = false;
    timespec Times[2] = {};
    bool Sync = false;
    const char *LinkAs = nullptr;
    const char *RenameFrom = nullptr;
    const char *RenameTo = nullptr;
    // Kelvane's file size limit (soft, hard), which the writer, a process of its own, takes
    // on before the job: a write that Kelvane could not make fails in the writer too.
    rlimit SizeLimit = {RLIM_INFINITY, RLIM_INFINITY};
    // What came of it.
    TUncutOutcome Outcome;
};

// Performs Job with the system's calls alone: no errno, no thread-local data, no heap, no
// lock, so that it runs as well in the writer, which shares Kelvane's memory but not its
// threads, as in Kelvane itself.
void RunUncutJob(TUncutWire &Job);

// A job Kelvane does itself, left to the writer should Kelvane end within it: one that
// comes out the same when done again (pieces, a cut, the time, a sync; no move, no
// name), so that the writer, which sees the same memory and descriptors, just does it
// whole once Kelvane is gone.
struct TUncutWill {
    std::atomic<TUncutWire *> Job{nullptr};
};

// What the writer starts from: its end of the socket, a descriptor that turns readable
// once Kelvane has ended (a pidfd), and the will.
struct TUncutStart {
    int Socket = -1;
    int Kelvane = -1;
    TUncutWill *Will = nullptr;
};

// The writer's life: jobs taken from the socket, one at a time, each done whole and
// answered with one byte; it ends when Kelvane has ended (however), after doing the job
// of the will, if Kelvane left one.
int UncutWriterMain(void *Arg);

// The writer started on the stack whose top is Stack: it shares this process's memory,
// folder and descriptor table (CLONE_VM, CLONE_FS, CLONE_FILES), and nobody is signalled
// when it ends. Start must outlive its first instructions. Its process id, or -errno.
long StartUncutWriter(void *Stack, TUncutStart *Start);
