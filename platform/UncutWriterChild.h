#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sys/resource.h>

#include "platform/UncutWrite.h"

// One job of the uncut writer as it lies in the memory the writer shares with Kelvane:
// plain data only, for the writer reads it with no library to help.
struct TUncutWire {
    int Fd = -1;  // the writer's own descriptor of the file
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

// The writer's life: jobs taken from the socket whose descriptor Arg holds as its value
// (the writer reads nothing of Kelvane's to start), one at a time, each done whole and
// answered with one byte; it ends when Kelvane's end is closed (Kelvane ended, however).
int UncutWriterMain(void *Arg);

// The writer started on the stack whose top is Stack, its socket Socket: it shares this
// process's memory and folder (CLONE_VM, CLONE_FS), and nobody is signalled when it ends.
// Its process id, or -errno.
long StartUncutWriter(void *Stack, int Socket);
