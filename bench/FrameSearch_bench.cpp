// The frame search over a 64 MB file that holds no frame pair, so ReadInfo reads it to
// its end: once with bytes that never start a sync (no 0xFF at all), once with random
// bytes, whose many false candidates each cost a look at their successor.

#include <memory>

#include "bench/BenchSupport.h"

namespace {

constexpr std::size_t FileBytes = 64u << 20;

struct TSearchFile {
    std::string Name;
    std::string Path;
    std::size_t Candidates = 0;  // positions whose word decodes as a valid header
    std::string Problem;         // why the file does not measure what it should
};

std::unique_ptr<kb::TempDir> g_Dir;
std::vector<TSearchFile> g_Files;

// Valid headers of Data for a file of its size, as the search's own decode sees them.
template <typename F> void ForEachCandidate(const kb::Bytes &Data, F &&Visit)
{
    TMPEGInfo info;
    info.FileLength = static_cast<std::int64_t>(Data.size());
    info.FileDate = EncodeFileDate(1700000000);
    for (std::size_t i = 0; i + 4 <= Data.size(); ++i) {
        if (Data[i] != 0xFF || (Data[i + 1] & 0xE0) != 0xE0)
            continue;
        std::uint32_t w = (std::uint32_t{Data[i]} << 24) | (std::uint32_t{Data[i + 1]} << 16) |
                          (std::uint32_t{Data[i + 2]} << 8) | Data[i + 3];
        if (DecodeHeader(w, info))
            Visit(i, info.FrameLength);
    }
}

// Random bytes in which no candidate has a valid successor: the first byte of each
// successor is cleared, which can only spoil headers, never make one.
kb::Bytes RandomWithoutPairs(std::size_t &Candidates)
{
    std::mt19937 rng(7);
    kb::Bytes data(FileBytes);
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t r = rng();
        std::memcpy(&data[i], &r, 4);
    }
    TMPEGInfo info;
    info.FileLength = static_cast<std::int64_t>(data.size());
    info.FileDate = EncodeFileDate(1700000000);
    ForEachCandidate(data, [&](std::size_t At, std::uint16_t Length) {
        std::size_t next = At + Length;
        if (Length == 0 || next + 4 > data.size() || data[next] != 0xFF)
            return;
        std::uint32_t w = (std::uint32_t{data[next]} << 24) | (std::uint32_t{data[next + 1]} << 16) |
                          (std::uint32_t{data[next + 2]} << 8) | data[next + 3];
        if (DecodeHeader(w, info))
            data[next] = 0;
    });
    Candidates = 0;
    ForEachCandidate(data, [&](std::size_t, std::uint16_t) { ++Candidates; });
    return data;
}

kb::Bytes WithoutSync()
{
    std::mt19937 rng(11);
    kb::Bytes data(FileBytes);
    for (auto &b : data)
        b = static_cast<unsigned char>(rng() % 255);  // 0..254: never 0xFF
    return data;
}

void AddFile(const std::string &Name, const kb::Bytes &Data, std::size_t Candidates)
{
    TSearchFile f;
    f.Name = Name;
    f.Path = g_Dir->File(Name + ".mp3");
    f.Candidates = Candidates;
    kb::WriteBytes(f.Path, Data);
    TMPEGAudio probe;
    probe.SetFileName(f.Path);
    if (probe.IsValid() || probe.FirstValidHeader != static_cast<std::int64_t>(Data.size()) + 1)
        f.Problem = "the model found a frame pair at " + std::to_string(probe.FirstValidHeader);
    g_Files.push_back(std::move(f));
}

void NoOpPump() {}

void BM_Search(benchmark::State &State, const TSearchFile *File, bool WithHook)
{
    if (!File->Problem.empty()) {
        State.SkipWithError(File->Problem.c_str());
        return;
    }
    if (WithHook)
        SetPumpMessagesHook(NoOpPump);
    for (auto _ : State) {
        TMPEGAudio a;
        a.SetFileName(File->Path);
        benchmark::DoNotOptimize(a.FirstValidHeader);
    }
    SetPumpMessagesHook(nullptr);
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(FileBytes));
    State.counters["candidates"] = static_cast<double>(File->Candidates);
}

void Register()
{
    g_Dir = std::make_unique<kb::TempDir>();
    AddFile("nosync", WithoutSync(), 0);
    std::size_t candidates = 0;
    kb::Bytes random = RandomWithoutPairs(candidates);
    AddFile("random", random, candidates);
    for (const auto &f : g_Files)
        kb::WarmCache({f.Path});
    const TSearchFile *noSync = &g_Files[0];
    const TSearchFile *rnd = &g_Files[1];
    benchmark::RegisterBenchmark("FrameSearch/64MB/nosync", BM_Search, noSync, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("FrameSearch/64MB/nosync/pumphook", BM_Search, noSync, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("FrameSearch/64MB/random", BM_Search, rnd, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
}

void Targets(const kb::TResults &Results)
{
    for (const char *name :
         {"FrameSearch/64MB/nosync", "FrameSearch/64MB/nosync/pumphook", "FrameSearch/64MB/random"}) {
        const kb::TResult *r = Results.Find(name);
        if (!r)
            continue;
        double mbps = static_cast<double>(FileBytes) / 1e6 / (r->RealNs / 1e9);
        kb::PrintTarget(name, kb::Fixed(mbps, 0) + " MB/s (" + kb::Fixed(r->RealNs / 1e6, 1) + " ms per 64 MiB)",
                        ">= 1000 MB/s", mbps >= 1000);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    g_Files.clear();
    g_Dir.reset();
    return rc;
}
