#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Told how far a long run is every few files; returning false cancels the run, which
// then ends as a finished operation of the files done so far.
using TBatchProgress = std::function<bool(std::size_t Done, std::size_t Total)>;

// How a run over many files ended.
struct TBatchResult {
    std::size_t Total = 0;
    std::size_t Done = 0;  // files changed
    bool Cancelled = false;
    std::string Error;  // the failure that stopped the run; empty when none did
    // Files renamed (old name, new name) or whose tags were written, in list order.
    std::vector<std::pair<std::string, std::string>> Renamed;
    std::vector<std::string> Written;
};
