// TMPEGAudioList::Sort of 100,000 entries by the export's template, each run on a freshly
// shuffled list. The entries are made without files: AddFile of a missing name, then the
// fields of a tagged file set directly.

#include <algorithm>
#include <memory>

#include "bench/BenchSupport.h"
#include "model/SortKeys.h"
#include "model/WorkerPool.h"

namespace {

// The benchmark names and the target texts spell this count out as text, so a change here has to
// be made there too.
constexpr int EntryCount = 100000;
constexpr const char *SortTemplate = "%Artist%+%Album%+%Track%+%Title%";

// Shared by every benchmark and left in whatever order the last one gave it. Register fills it
// before anything runs, and the benchmarks use it without a null check.
std::unique_ptr<TMPEGAudioList> g_List;

// The generator's fixed seed gives the same songs in every run, so that figures of different runs
// compare the same work.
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
    // With 3 entries, i = 2 swaps with one of 0..2 and i = 1 with one of 0..1: 3 * 2 = 6 equally
    // likely orders. A list of none or one is left alone, and j may equal i, which keeps the entry
    // in place.
    for (int i = g_List->Count() - 1; i > 0; --i) {
        int j = std::uniform_int_distribution<int>(0, i)(Rng);
        std::swap(g_List->GetItem(i)->Info, g_List->GetItem(j)->Info);
    }
}

// Expands the keys anew through FormatText instead of asking the sort, so the check does not lean
// on the code it checks. Equal neighbours pass, so it says nothing about their order among
// themselves; an empty list counts as sorted.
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

// State.range(0): the worker threads (1: the calling thread alone).
void BM_Sort(benchmark::State &State)
{
    // The count is a setting of the whole process, not of this list, hence the reset to 0 after
    // the loop.
    SetWorkerCount(static_cast<int>(State.range(0)));
    std::mt19937 rng(1);
    g_List->SortMode = 1;
    // IsSorted accepts ascending order only, so the direction is set here and not left to the
    // list's default.
    g_List->Descending = false;
    g_List->SortFormat = SortTemplate;
    for (auto _ : State) {
        // Without a new shuffle, the second iteration would sort a list that is already in order.
        // It stays outside the timing.
        State.PauseTiming();
        Shuffle(rng);
        State.ResumeTiming();
        g_List->Sort();
    }
    SetWorkerCount(0);
    State.counters["entries"] = g_List->Count();
    // Checked once, after the timed loop, on what the last iteration left. The bool is stored as 1
    // or 0, and Targets compares it with 1.
    State.counters["sorted"] = IsSorted();
}

// The rate is entries times iterations per second, and the inversion turns it into seconds per
// entry: 100,000 entries in 20 ms are 5,000,000 a second, shown as 200 ns.
void PerEntry(benchmark::State &State)
{
    State.counters["per_entry"] = benchmark::Counter(g_List->Count(), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

// The key part of a sort alone, as Sort expands them: the template read once, every
// entry's key into one buffer, in list order.
void BM_Keys(benchmark::State &State)
{
    const int jobs = static_cast<int>(State.range(0));
    std::mt19937 rng(1);
    Shuffle(rng);
    // The pointers are gathered once, untimed; they hold because nothing adds or removes entries
    // while the benchmark runs.
    std::vector<TMPEGAudio *> items;
    for (int i = 0; i < g_List->Count(); ++i)
        items.push_back(g_List->GetItem(i));
    const TTemplate sortTemplate(SortTemplate);
    TSortKeys keys;
    for (auto _ : State) {
        keys.Build(sortTemplate, items, items.size(), jobs);
        // Nothing reads the keys afterwards, so this keeps the compiler from dropping the work
        // that makes them.
        benchmark::DoNotOptimize(keys.Keys().data());
    }
    PerEntry(State);
}

// The reference for the keys: FormatText of every entry, which reads the template anew.
void BM_FormatKeys(benchmark::State &State)
{
    std::mt19937 rng(1);
    Shuffle(rng);
    for (auto _ : State) {
        for (int i = 0; i < g_List->Count(); ++i) {
            std::string key = g_List->GetItem(i)->FormatText(SortTemplate);
            benchmark::DoNotOptimize(key.data());
        }
    }
    PerEntry(State);
}

// The ordering alone, over keys built once: the list's sort (State.range(0) threads), or
// std::sort with the same comparison (range 0), each from the same shuffled order.
void BM_Order(benchmark::State &State)
{
    // 0 is no thread count here: it selects the std::sort branch below.
    const int jobs = static_cast<int>(State.range(0));
    std::mt19937 rng(1);
    Shuffle(rng);
    std::vector<TMPEGAudio *> items;
    for (int i = 0; i < g_List->Count(); ++i)
        items.push_back(g_List->GetItem(i));
    const TTemplate sortTemplate(SortTemplate);
    TSortKeys keys;
    keys.Build(sortTemplate, items, items.size(), 1);
    // Both sorts work in place on keys.Keys(), so this copy is what brings the shuffled order back
    // before each iteration. Compare is a member of the same object, which therefore has to stay
    // as built.
    const std::vector<TSortKeys::TKey> built = keys.Keys();
    for (auto _ : State) {
        State.PauseTiming();
        keys.Keys() = built;
        State.ResumeTiming();
        if (jobs == 0)
            std::sort(keys.Keys().begin(), keys.Keys().end(),
                      [&keys](const TSortKeys::TKey &A, const TSortKeys::TKey &B) { return keys.Compare(A, B) < 0; });
        else
            keys.Sort(1, jobs);
        benchmark::DoNotOptimize(keys.Keys().data());
    }
    PerEntry(State);
}

const std::string OrderName = "Sort/100000/ordering over keys built once";

// Targets finds a result by this name plus the argument's suffix, as in "/jobs:1"; registration
// and look-up share the constant so that they cannot drift apart.
const std::string SortName = "Sort/100000/\"%Artist%+%Album%+%Track%+%Title%\"";
const std::string KeysName = "Sort/100000/keys only";

void Register()
{
    BuildList();
    const int jobs = DefaultWorkerCount();
    benchmark::RegisterBenchmark(SortName.c_str(), BM_Sort)
        ->ArgName("jobs")
        ->Arg(1)
        ->Arg(jobs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(KeysName.c_str(), BM_Keys)
        ->ArgName("jobs")
        ->Arg(1)
        ->Arg(jobs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3);
    benchmark::RegisterBenchmark(OrderName.c_str(), BM_Order)
        ->ArgName("jobs")
        ->Arg(0)
        ->Arg(1)
        ->Arg(jobs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    // It takes no argument, so its name has no "/jobs:" part and Targets looks it up as it stands.
    benchmark::RegisterBenchmark("Sort/100000/FormatText of every entry", BM_FormatKeys)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3);
}

// A result may be absent, for instance when a filter picked other benchmarks, so each block tests
// its pointers before it prints.
void Targets(const kb::TResults &Results)
{
    const std::string jobs = "/jobs:" + std::to_string(DefaultWorkerCount());
    const kb::TResult *one = Results.Find(SortName + "/jobs:1");
    if (const kb::TResult *r = Results.Find(SortName + jobs)) {
        double ms = r->RealNs / 1e6;
        // Both runs must have ended in order. If the one-thread run is absent, this is false as
        // well, and the target fails whatever the time.
        bool sorted = r->Counters.count("sorted") && r->Counters.at("sorted") == 1 && one &&
                      one->Counters.count("sorted") && one->Counters.at("sorted") == 1;
        std::string figure = kb::Fixed(ms, 1) + " ms" + (sorted ? "" : ", RESULT NOT SORTED");
        if (one)
            figure += ", " + kb::Fixed(one->RealNs / r->RealNs, 1) + "x one thread (" +
                      kb::Fixed(one->RealNs / 1e6, 1) + " ms)";
        kb::PrintTarget("Sort of 100,000 entries", figure, "< 60 ms", ms < 60 && sorted);
    }
    const kb::TResult *reference = Results.Find(OrderName + "/jobs:0");
    const kb::TResult *order = Results.Find(OrderName + jobs);
    const kb::TResult *orderOne = Results.Find(OrderName + "/jobs:1");
    const kb::TResult *whole = Results.Find(SortName + jobs);
    const kb::TResult *keysOnce = Results.Find(KeysName + "/jobs:1");
    if (reference && order && whole && keysOnce) {
        // The reference: every key built once on one thread, then std::sort over them.
        const double refNs = keysOnce->RealNs + reference->RealNs;
        // Keys in 30 ms and std::sort in 40 ms make a reference of 70 ms; a whole sort of 35 ms
        // then gives 0.50x. The sort may use all its threads, while the reference uses one.
        const double ratio = whole->RealNs / refNs;
        std::string figure = kb::Fixed(whole->RealNs / 1e6, 1) + " ms, " + kb::Fixed(ratio, 2) +
                             "x the keys built once and std::sort over them (" + kb::Fixed(keysOnce->RealNs / 1e6, 1) +
                             " + " + kb::Fixed(reference->RealNs / 1e6, 1) + " ms); the ordering alone " +
                             kb::Fixed(order->RealNs / 1e6, 2) + " ms, " +
                             kb::Fixed(order->RealNs / reference->RealNs, 2) + "x std::sort";
        if (orderOne)
            figure += " (one thread " + kb::Fixed(orderOne->RealNs / reference->RealNs, 2) + "x)";
        kb::PrintTarget("Sort of 100,000 entries against std::sort over keys built once", figure, "<= 1.0x",
                        ratio <= 1.0);
    }
    const kb::TResult *keys = Results.Find(KeysName + jobs);
    const kb::TResult *keysOne = Results.Find(KeysName + "/jobs:1");
    const kb::TResult *format = Results.Find("Sort/100000/FormatText of every entry");
    if (keys) {
        // 25 ms for the whole list is 25,000,000 ns / 100,000 = 250 ns an entry, which meets the
        // target of 300.
        double ns = keys->RealNs / EntryCount;
        std::string figure = kb::Fixed(ns, 0) + " ns/entry";
        if (keysOne)
            figure += ", one thread " + kb::Fixed(keysOne->RealNs / EntryCount, 0) + " ns/entry";
        if (format)
            figure += ", FormatText " + kb::Fixed(format->RealNs / EntryCount, 0) + " ns/entry (" +
                      kb::Fixed(format->RealNs / keys->RealNs, 1) + "x)";
        kb::PrintTarget("Sort key expansion", figure, "< 300 ns/entry", ns < 300);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    // Freed before main returns and not during static destruction, whose order across source files
    // is not fixed.
    g_List.reset();
    return rc;
}
