// TMPEGAudioList::Sort of 100,000 entries by the export's template, each run on a freshly
// shuffled list. The entries are made without files: AddFile of a missing name, then the
// fields of a tagged file set directly.

#include <memory>

#include "bench/BenchSupport.h"

namespace {

constexpr int EntryCount = 100000;
constexpr const char *SortTemplate = "%Artist%+%Album%+%Track%+%Title%";

std::unique_ptr<TMPEGAudioList> g_List;

void BuildList()
{
    kb::TempDir dir;  // empty, so every name below it is missing
    kb::TLibraryGenerator gen(4242);
    std::vector<kb::TSong> songs = gen.Make(EntryCount);
    g_List = std::make_unique<TMPEGAudioList>();
    for (int i = 0; i < EntryCount; ++i) {
        int index = g_List->AddFile(dir.File("missing/" + std::to_string(i) + ".mp3"));
        kb::FillInfo(g_List->GetItem(index)->Info, songs[static_cast<std::size_t>(i)], gen.Between(90, 600), 192);
    }
}

// Fisher-Yates over the entries' data; the objects stay where they are.
void Shuffle(std::mt19937 &Rng)
{
    for (int i = g_List->Count() - 1; i > 0; --i) {
        int j = std::uniform_int_distribution<int>(0, i)(Rng);
        std::swap(g_List->GetItem(i)->Info, g_List->GetItem(j)->Info);
    }
}

bool IsSorted()
{
    std::string prev;
    for (int i = 0; i < g_List->Count(); ++i) {
        std::string key = g_List->GetItem(i)->FormatText(SortTemplate);
        if (i > 0 && key < prev)  // std::string compares as unsigned bytes, as Sort does
            return false;
        prev = std::move(key);
    }
    return true;
}

void BM_Sort(benchmark::State &State)
{
    std::mt19937 rng(1);
    g_List->SortMode = 1;
    g_List->Descending = false;
    g_List->SortFormat = SortTemplate;
    for (auto _ : State) {
        State.PauseTiming();
        Shuffle(rng);
        State.ResumeTiming();
        g_List->Sort();
    }
    State.counters["entries"] = g_List->Count();
    State.counters["sorted"] = IsSorted();
}

// The key part of a sort alone: one expansion of the template per entry, in list order.
void BM_Keys(benchmark::State &State)
{
    std::mt19937 rng(1);
    Shuffle(rng);
    for (auto _ : State) {
        for (int i = 0; i < g_List->Count(); ++i) {
            std::string key = g_List->GetItem(i)->FormatText(SortTemplate);
            benchmark::DoNotOptimize(key.data());
        }
    }
    State.counters["per_entry"] = benchmark::Counter(g_List->Count(), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void Register()
{
    BuildList();
    benchmark::RegisterBenchmark("Sort/100000/\"%Artist%+%Album%+%Track%+%Title%\"", BM_Sort)
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("Sort/100000/keys only", BM_Keys)->Unit(benchmark::kMillisecond)->MinTime(0.3);
}

void Targets(const kb::TResults &Results)
{
    if (const kb::TResult *r = Results.Find("Sort/100000/\"%Artist%+%Album%+%Track%+%Title%\"")) {
        double ms = r->CpuNs / 1e6;
        bool sorted = r->Counters.count("sorted") && r->Counters.at("sorted") == 1;
        kb::PrintTarget("Sort of 100,000 entries", kb::Fixed(ms, 1) + " ms" + (sorted ? "" : ", RESULT NOT SORTED"),
                        "< 150 ms", ms < 150 && sorted);
    }
    if (const kb::TResult *r = Results.Find("Sort/100000/keys only"))
        std::cout << "figure: Sort/100000/keys only (FormatText of every entry): " << kb::Fixed(r->CpuNs / 1e6, 1)
                  << " ms" << std::endl;
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    g_List.reset();
    return rc;
}
