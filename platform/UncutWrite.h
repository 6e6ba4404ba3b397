#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class TFile;

// Count bytes at Data, written at offset At.
struct TWritePiece {
    std::int64_t At = 0;
    const void *Data = nullptr;
    std::size_t Count = 0;
};

// Everything one file's change does, in this order: the bytes [MoveFrom, MoveFrom +
// MoveCount) moved by MoveBy (either way, no byte overwritten before it moved), the pieces
// written, the file cut to TruncateTo, its modification time set, its data synced, and
// the (unnamed) file given the name LinkAs, and that name (or RenameFrom, a named file's)
// renamed over RenameTo; a failed rename takes the name LinkAs gave away again.
struct TUncutJob {
    std::int64_t MoveFrom = 0;
    std::int64_t MoveCount = 0;
    std::int64_t MoveBy = 0;
    std::span<const TWritePiece> Pieces;
    std::int64_t TruncateTo = -1;
    // Where a piece fails, the file is cut back to this size (an appended block taken away).
    std::int64_t CutBackTo = -1;
    std::optional<std::int64_t> MTimeNs;  // nanoseconds since 1970
    bool Sync = false;
    const char *LinkAs = nullptr;
    const char *RenameFrom = nullptr;
    const char *RenameTo = nullptr;
};

// The step a job failed at.
enum class TUncutStep { None, Move, Write, Truncate, Sync, Link, Rename, Writer };

struct TUncutOutcome {
    int Error = 0;  // errno of the first step that failed; the steps after it are not done
    TUncutStep FailedAt = TUncutStep::None;
    int CutError = 0;   // of cutting back after a failed piece
    int TimeError = 0;  // of setting the time (EPERM: not the owner), which stops nothing
};

// Performs Job on File so that no kill of Kelvane stops it midway: a writer process that
// shares Kelvane's memory but is none of its threads does it, started with the first job
// and waiting for the next one; it is not stopped by a signal to Kelvane, finishes a job
// Kelvane dies during and then ends. Where no such writer can be made (the system refuses
// it), the job is done here, as one run of calls all the same; so is a job that is one
// write within one page, which the system never stops midway. Jobs of several threads
// are done one after the other.
TUncutOutcome WriteUncut(TFile &File, const TUncutJob &Job);

// Whether jobs go to the writer (on unless set); off, they are done in this process. For
// the benchmarks, which time the writer against the bare calls.
void SetUncutWriter(bool On);
// The writer's process id, -1 while there is none.
int UncutWriterPid();
