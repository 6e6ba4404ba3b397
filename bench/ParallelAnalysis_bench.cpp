// Analysis of 3,000 copies of a lame fixture on worker threads, against the bare cost of
// reading each file once on one thread: stat, open, a 64 KiB read, the last 128 bytes,
// close. Warm cache: kelvane-cli info --json as a user runs it, and the analysis in the
// program. Cold cache: every file's pages dropped (posix_fadvise DONTNEED) before each
// run, the analysis and the bare loop on one thread and on many, side by side.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "bench/BenchSupport.h"
#include "model/ParallelAnalysis.h"

// Times several ways of going through one shared set of files and prints how they compare.
// Register makes the set, has it written to disk, warms the cache and registers the warm runs
// ahead of the cold ones, which empty that cache. The analysis and the bare loop run in this
// process, while two further runs fork children or start kelvane-cli, which gets its cache folder
// through the environment passed on here. Targets then looks the results up by name and argument,
// and skips a comparison whose results are not there.
extern char **environ;

namespace {

// The printed texts in Targets say 3,000 in words of their own, so they have to follow a change
// here.
constexpr int FileCount = 3000;

std::unique_ptr<kb::TFileSet> g_Set;

// The advice drops only pages already written to disk, which is why Register calls sync() first.
// It concerns the data of the files: the kernel may still hold their names and inodes, so a cold
// run is cold for contents only.
void DropCache()
{
    for (const std::string &p : g_Set->Paths) {
        int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Offset 0 with length 0 means the whole file, up to its end.
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// State.range(0) threads, each reading a slice of the files.
void BM_Bare(benchmark::State &State, bool Cold)
{
    const int jobs = static_cast<int>(State.range(0));
    for (auto _ : State) {
        if (Cold) {
            State.PauseTiming();
            DropCache();
            State.ResumeTiming();
        }
        ParallelFor(g_Set->Paths.size(), jobs, 1, [](std::size_t Begin, std::size_t End) {
            // One buffer for each slice, so threads never write into the same one and the
            // allocation is not paid again for each file. It has room for the 64 KiB block and the
            // 128 bytes of the tail.
            std::vector<unsigned char> buffer(65536 + 128);
            for (std::size_t i = Begin; i < End; ++i)
                kb::BareRead(g_Set->Paths[i], buffer);
        });
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
}

// The list filled as Open fills it, on State.range(0) threads.
void BM_Analysis(benchmark::State &State, bool Cold)
{
    const int jobs = static_cast<int>(State.range(0));
    int valid = 0;
    for (auto _ : State) {
        if (Cold) {
            State.PauseTiming();
            DropCache();
            State.ResumeTiming();
        }
        // A new list for every iteration, declared before the queue so that the queue, which fills
        // it, is destroyed first. Freeing the list falls within the measured time.
        TMPEGAudioList list;
        TAnalysisQueue queue(TAnalysisQueue::IntoList(list), jobs);
        for (const std::string &p : g_Set->Paths)
            queue.Add(p);
        // Has to come before the loop below, which reads the list that the workers fill.
        queue.Finish();
        valid = 0;
        for (int i = 0; i < list.Count(); ++i)
            valid += list.GetItem(i)->IsValid();
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
    State.counters["valid"] = valid;
}

// The bare loop as State.range(0) processes, each over its share of the files: what the
// machine gives at most, as no process shares its table of open files with another.
void BM_BareProcesses(benchmark::State &State)
{
    const int n = static_cast<int>(State.range(0));
    for (auto _ : State) {
        std::vector<pid_t> children;
        for (int k = 0; k < n; ++k) {
            const pid_t pid = fork();
            if (pid == 0) {
                std::vector<unsigned char> buffer(65536 + 128);
                const std::size_t count = g_Set->Paths.size();
                // The end of one share is the start of the next, so no file is missed or read
                // twice even when the division leaves a remainder. With 3,000 files and n = 7, the
                // first child takes 0 to 427 and the last 2,571 to 2,999.
                for (std::size_t i = count * k / n; i < count * (k + 1) / n; ++i)
                    kb::BareRead(g_Set->Paths[i], buffer);
                // Ends the child without running the parent's exit handlers and static
                // destructors, g_Set's among them, and without flushing copies of its output
                // buffers.
                _exit(0);
            }
            children.push_back(pid);
        }
        // The iteration lasts until the slowest child is done, and the cost of forking and reaping
        // is included.
        for (pid_t pid : children)
            waitpid(pid, nullptr, 0);
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
}

// kelvane-cli info --json --jobs N over every file, its output thrown away; N = 0: no
// --jobs, the default; Extra: another option (--no-cache). The cache is one of the run's own.
void BM_Cli(benchmark::State &State, const char *Extra)
{
    const std::string jobs = std::to_string(State.range(0));
    std::vector<std::string> args = {KELVANE_CLI, "info", "--json"};
    if (State.range(0) > 0)
        args.insert(args.end(), {"--jobs", jobs});
    // An empty Extra adds nothing, as an empty argument would still reach the command as one.
    if (*Extra)
        args.push_back(Extra);
    args.insert(args.end(), g_Set->Paths.begin(), g_Set->Paths.end());
    // The pointers are taken only once args is complete, since a vector that grows moves its
    // strings and would leave them dangling. The list must end in a null pointer.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Applies to the child only, so this process keeps its own standard output for the results.
    // The same actions serve every start and are destroyed after the loop, also when an error
    // breaks out of it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : State) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            State.SkipWithError("cannot start kelvane-cli");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A run ended by a signal counts as failed too, not only one with a nonzero exit status.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            State.SkipWithError("kelvane-cli failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    State.SetItemsProcessed(State.iterations() * FileCount);
}

// Register and Targets both build names from this value, so it is worked out once and stays fixed.
const int g_Jobs = DefaultWorkerCount();

void Register()
{
    g_Set = kb::MakeLameSet(FileCount);
    // The command line's analysis cache: one of this run's own, filled by its first run.
    setenv("XDG_CACHE_HOME", g_Set->Dir.File("cache").c_str(), 1);
    if (!g_Set)
        throw std::runtime_error("no lame fixture in tests/data");
    // Written back, so that dropping the pages really empties the cache.
    sync();
    kb::WarmCache(g_Set->Paths);
    // Gives a run two variants, on one thread and on g_Jobs. The argument name becomes part of the
    // result's name, as in "/jobs:1", which Jobs() rebuilds for the lookup.
    auto both = [](benchmark::internal::Benchmark *b) {
        b->ArgName("jobs")->Arg(1)->Arg(g_Jobs)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    both(benchmark::RegisterBenchmark("Warm/Bare", BM_Bare, false)->MinTime(0.5));
    both(benchmark::RegisterBenchmark("Warm/Analysis", BM_Analysis, false)->MinTime(0.5));
    both(benchmark::RegisterBenchmark("Warm/kelvane-cli info --json", BM_Cli, "")->MinTime(1.0));
    // The same command at further counts, under the same name, so that Targets can search them for
    // the fastest. The argument 0 leaves --jobs out.
    benchmark::RegisterBenchmark("Warm/kelvane-cli info --json", BM_Cli, "")
        ->ArgName("jobs")
        ->Arg(4)
        ->Arg(8)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("Warm/kelvane-cli info --json --no-cache", BM_Cli, "--no-cache")
        ->ArgName("jobs")
        ->Arg(8)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("Warm/Bare processes", BM_BareProcesses)
        ->ArgName("processes")
        ->Arg(g_Jobs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    // A fixed count of iterations, as each one first drops the pages of all files outside the
    // measured time.
    both(benchmark::RegisterBenchmark("Cold/Bare", BM_Bare, true)->Iterations(5));
    both(benchmark::RegisterBenchmark("Cold/Analysis", BM_Analysis, true)->Iterations(5));
}

std::string Jobs(int N)
{
    return "/jobs:" + std::to_string(N);
}

void Targets(const kb::TResults &Results)
{
    const kb::TResult *procs = Results.Find("Warm/Bare processes/processes:" + std::to_string(g_Jobs));
    const kb::TResult *byDefault = Results.Find("Warm/kelvane-cli info --json" + Jobs(0));
    const kb::TResult *plainDefault = Results.Find("Warm/kelvane-cli info --json --no-cache" + Jobs(0));
    if (procs && byDefault) {
        // A default run of 300 ms against 250 ms for the processes gives 1.20x, which meets the
        // target.
        const double ratio = byDefault->RealNs / procs->RealNs;
        std::string figure = kb::Fixed(byDefault->RealNs / 1e6, 1) + " ms, " + kb::Fixed(ratio, 2) +
                             "x the bare loop as " + std::to_string(g_Jobs) + " processes (" +
                             kb::Fixed(procs->RealNs / 1e6, 1) + " ms)";
        if (plainDefault)
            figure += "; --no-cache " + kb::Fixed(plainDefault->RealNs / 1e6, 1) + " ms, " +
                      kb::Fixed(plainDefault->RealNs / procs->RealNs, 2) + "x";
        kb::PrintTarget("kelvane-cli info --json, 3,000 lame files, default --jobs, against the bare loop as processes",
                        figure, "<= 1.5x", ratio <= 1.5);
        // The search starts from the default and takes only a strictly faster run, so a tie keeps
        // the default and the gain is never below zero. For the same reason it does no harm if
        // g_Jobs is itself 1, 4 or 8.
        double best = byDefault->RealNs;
        std::string bestName = "default";
        for (int n : {1, 4, 8, g_Jobs})
            if (const kb::TResult *r = Results.Find("Warm/kelvane-cli info --json" + Jobs(n)); r && r->RealNs < best) {
                best = r->RealNs;
                bestName = "--jobs " + std::to_string(n);
            }
        // A default of 210 ms with a best of 200 ms gives 210 / 200 - 1, or 5 %, within the limit.
        const double gain = byDefault->RealNs / best - 1;
        kb::PrintTarget("kelvane-cli info --json: the fastest --jobs against the default",
                        bestName + ", " + kb::Fixed(gain * 100, 1) + " % faster than the default", "<= 10 %",
                        gain <= 0.10);
    }
    const kb::TResult *bare = Results.Find("Warm/Bare" + Jobs(1));
    const kb::TResult *cli = Results.Find("Warm/kelvane-cli info --json" + Jobs(g_Jobs));
    const kb::TResult *cliOne = Results.Find("Warm/kelvane-cli info --json" + Jobs(1));
    if (bare && cli) {
        // The command on g_Jobs threads is held against the bare loop on a single one, so the
        // target asks that the threads make up for all the work beyond reading.
        const double ratio = cli->RealNs / bare->RealNs;
        std::string figure = kb::Fixed(cli->RealNs / 1e6, 1) + " ms, " + kb::Fixed(ratio, 2) +
                             "x the bare loop on one thread (" + kb::Fixed(bare->RealNs / 1e6, 1) + " ms)";
        if (cliOne)
            figure += "; --jobs 1: " + kb::Fixed(cliOne->RealNs / bare->RealNs, 2) + "x";
        kb::PrintTarget("Warm kelvane-cli info --json, 3,000 lame files, --jobs " + std::to_string(g_Jobs), figure,
                        "< 1.0x bare", ratio < 1.0);
    }
    const kb::TResult *warm = Results.Find("Warm/Analysis" + Jobs(g_Jobs));
    const kb::TResult *warmOne = Results.Find("Warm/Analysis" + Jobs(1));
    if (bare && warm && warmOne)
        std::cout << "figure: Warm analysis of 3,000 lame files: " << kb::Fixed(warm->RealNs / 1e6, 1) << " ms on "
                  << g_Jobs << " threads, " << kb::Fixed(warmOne->RealNs / 1e6, 1) << " ms on one; "
                  << kb::Fixed(warm->RealNs / bare->RealNs, 2) << "x / " << kb::Fixed(warmOne->RealNs / bare->RealNs, 2)
                  << "x the bare loop on one thread" << std::endl;
    const kb::TResult *coldBare = Results.Find("Cold/Bare" + Jobs(1));
    const kb::TResult *coldBareMany = Results.Find("Cold/Bare" + Jobs(g_Jobs));
    const kb::TResult *cold = Results.Find("Cold/Analysis" + Jobs(g_Jobs));
    const kb::TResult *coldOne = Results.Find("Cold/Analysis" + Jobs(1));
    // The table needs all four results, and it is a figure without a target. The first ratios
    // compare equal thread counts, the last one the analysis on many threads with the bare loop on
    // one.
    if (coldBare && coldBareMany && cold && coldOne) {
        auto ms = [](const kb::TResult *r) { return kb::Fixed(r->RealNs / 1e6, 1) + " ms"; };
        std::cout << "figure: Cold cache, 3,000 lame files  | one thread | " << g_Jobs << " threads\n"
                  << "figure:   analysis                  | " << ms(coldOne) << " | " << ms(cold) << "\n"
                  << "figure:   bare loop                 | " << ms(coldBare) << " | " << ms(coldBareMany) << "\n"
                  << "figure:   analysis / bare, same threads | " << kb::Fixed(coldOne->RealNs / coldBare->RealNs, 2)
                  << "x | " << kb::Fixed(cold->RealNs / coldBareMany->RealNs, 2) << "x\n"
                  << "figure:   analysis on " << g_Jobs
                  << " threads / bare loop on one: " << kb::Fixed(cold->RealNs / coldBare->RealNs, 2) << "x"
                  << std::endl;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    // The command's cache folder lies in the set's directory as well, so the set has to outlive
    // every run.
    g_Set.reset();
    return rc;
}
