// The batch rename: its preview over 100,000 entries of files that exist, and the run
// over 20,000 files (journal written, then rename(2) one after the other) next to a bare
// loop of rename(2) over the same files in the same run.

#include <cstdio>

#include "bench/BenchSupport.h"
#include "model/batch/BatchRename.h"

namespace {

constexpr int PreviewCount = 100000;
constexpr int RenameCount = 20000;
constexpr const char *NameTemplate = "%A,T%/%ALB,T%/%TR,R,2,0% %T,T%";

struct TSet {
    kb::TempDir Dir;
    std::vector<std::unique_ptr<TMPEGAudio>> Items;
    std::vector<const TMPEGAudio *> Entries;
};

std::unique_ptr<TSet> g_Preview, g_Rename;

// Count empty files with the fields of generated songs: the preview looks at the files,
// never into them.
std::unique_ptr<TSet> MakeSet(int Count, std::uint32_t Seed)
{
    auto set = std::make_unique<TSet>();
    kb::TLibraryGenerator gen(Seed);
    const std::vector<kb::TSong> songs = gen.Make(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        auto item = std::make_unique<TMPEGAudio>();
        item->Info.SetFileName(set->Dir.File("f" + std::to_string(i) + ".mp3"));
        const int fd = open(item->Info.FileName().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + item->Info.FileName());
        close(fd);
        kb::FillInfo(item->Info, songs[static_cast<std::size_t>(i)], 200, 192);
        // Numbered by the list, so no two share a name.
        item->Info.Track = static_cast<std::uint8_t>(1 + i % 255);
        item->Info.SetTitle(item->Info.Title() + " " + std::to_string(i));
        set->Entries.push_back(item.get());
        set->Items.push_back(std::move(item));
    }
    return set;
}

void BM_Preview(benchmark::State &State)
{
    std::size_t conflicts = 0;
    for (auto _ : State) {
        const TRenamePlan plan = PlanRenames(g_Preview->Entries, NameTemplate, {});
        conflicts = plan.Conflicts;
        benchmark::DoNotOptimize(plan.Rows.data());
    }
    State.counters["conflicts"] = static_cast<double>(conflicts);
}

// The names of the plan's rows, both ways; flat names in the same folder, so that the
// bare loop and the run do the same renames.
std::vector<std::pair<std::string, std::string>> g_Names;

void RenameBack()
{
    for (const auto &[from, to] : g_Names)
        if (std::rename(to.c_str(), from.c_str()) != 0)
            throw std::runtime_error("cannot rename back " + to);
}

void BM_RunRenames(benchmark::State &State)
{
    const TRenamePlan plan = PlanRenames(g_Rename->Entries, "%A,T% - %TR,R,2,0% %T,T%", {});
    TJournal journal(g_Rename->Dir.File("journal"));
    for (auto _ : State) {
        const TBatchResult result = RunRenames(journal, plan, "bench");
        State.PauseTiming();
        if (result.Done != plan.Moves)
            State.SkipWithError("not every file was renamed");
        g_Names = result.Renamed;
        RenameBack();
        State.ResumeTiming();
    }
    State.counters["files"] = static_cast<double>(plan.Moves);
}

void BM_BareRenames(benchmark::State &State)
{
    for (auto _ : State) {
        for (const auto &[from, to] : g_Names)
            if (std::rename(from.c_str(), to.c_str()) != 0)
                State.SkipWithError("rename failed");
        State.PauseTiming();
        RenameBack();
        State.ResumeTiming();
    }
}

const std::string PreviewName = "Batch/rename preview/100000";
const std::string RunName = "Batch/rename/20000";
const std::string BareName = "Batch/bare rename(2) loop/20000";

void Register()
{
    g_Preview = MakeSet(PreviewCount, 77);
    g_Rename = MakeSet(RenameCount, 78);
    benchmark::RegisterBenchmark(PreviewName.c_str(), BM_Preview)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    // The run first: it leaves the pairs of names the bare loop renames.
    benchmark::RegisterBenchmark(RunName.c_str(), BM_RunRenames)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(8);
    benchmark::RegisterBenchmark(BareName.c_str(), BM_BareRenames)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(8);
}

void Targets(const kb::TResults &Results)
{
    if (const kb::TResult *p = Results.Find(PreviewName)) {
        const double ms = p->RealNs / 1e6;
        kb::PrintTarget("rename preview of 100,000 entries", kb::Fixed(ms, 1) + " ms", "< 1000 ms", ms < 1000);
    }
    const kb::TResult *run = Results.Find(RunName);
    const kb::TResult *bare = Results.Find(BareName);
    if (run && bare) {
        const double ratio = run->RealNs / bare->RealNs;
        kb::PrintTarget("renaming 20,000 files, journalled",
                        kb::Fixed(run->RealNs / 1e6, 1) + " ms, " + kb::Fixed(ratio, 2) +
                            "x the bare rename(2) loop (" + kb::Fixed(bare->RealNs / 1e6, 1) + " ms)",
                        "within 2x", ratio <= 2.0);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    return kb::RunBenchmarks(argc, argv, Register, Targets);
}
