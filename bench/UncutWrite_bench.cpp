// The uncut writer's cost alone: 3,000 small files, each opened, given a 200-byte piece at
// its start, a 128-byte one at its end and its modification time (a write in place of
// both tags), and closed; the job done with the writer process holding it (a write in
// place is left to it as a will) against the same calls made in this process alone. The
// difference per file is what a write pays for not being cut by a kill.

#include <fcntl.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "platform/File.h"
#include "platform/UncutWrite.h"

namespace {

constexpr int FileCount = 3000;

std::unique_ptr<kb::TFileSet> g_Set;

void WriteAll(benchmark::State &State)
{
    const std::string head(200, 'x'), tail(128, 'y');
    const TWritePiece pieces[] = {{0, head.data(), head.size()}, {4096 - 128, tail.data(), tail.size()}};
    TUncutJob job;
    job.Pieces = pieces;
    job.MTimeNs = 1700000000000000000;
    for (auto _ : State) {
        for (const auto &p : g_Set->Paths) {
            TFile file;
            if (file.Open(p, TFile::TAccess::ReadWrite) != 0 || WriteUncut(file, job).Error != 0) {
                State.SkipWithError("write failed");
                return;
            }
        }
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
}

void BM_ByTheWriter(benchmark::State &State)
{
    SetUncutWriter(true);
    WriteAll(State);
}

void BM_Here(benchmark::State &State)
{
    SetUncutWriter(false);
    WriteAll(State);
    SetUncutWriter(true);
}

void Register()
{
    g_Set = std::make_unique<kb::TFileSet>();
    g_Set->Name = "uncutwrite";
    g_Set->Source = "4 kB files";
    for (int i = 0; i < FileCount; ++i) {
        std::string path = g_Set->Dir.File("u-" + std::to_string(i) + ".mp3");
        kt::WriteText(path, std::string(4096, 'a'));
        g_Set->Paths.push_back(std::move(path));
    }
    kb::WarmCache(g_Set->Paths);
    auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5); };
    ms(benchmark::RegisterBenchmark("UncutWrite/3,000 jobs by the writer", BM_ByTheWriter));
    ms(benchmark::RegisterBenchmark("UncutWrite/3,000 jobs here", BM_Here));
}

void Targets(const kb::TResults &Results)
{
    const kb::TResult *writer = Results.Find("UncutWrite/3,000 jobs by the writer");
    const kb::TResult *here = Results.Find("UncutWrite/3,000 jobs here");
    if (!writer || !here)
        return;
    std::cout << "figure: the uncut writer's cost per file: "
              << kb::Fixed((writer->RealNs - here->RealNs) / FileCount / 1e3, 1) << " us ("
              << kb::Fixed(writer->RealNs / FileCount / 1e3, 1) << " us a file by the writer, "
              << kb::Fixed(here->RealNs / FileCount / 1e3, 1) << " us here)" << std::endl;
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    g_Set.reset();
    return rc;
}
