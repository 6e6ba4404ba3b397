// TMPEGAudioList::LoadFromFile of a 10,000-entry playlist of small MP3 files, warm cache:
// one analysis per line. The plain list has relative paths with CR LF endings, as
// SaveToFile writes them; the extended one has the directive lines other players write.
// Then a playlist of 1,000,000 entries (3,000 lame files over and over, in a tree of artist
// and album folders), plain and extended: its load time against the bare reading of as many
// files on one thread, and the memory per entry, once loaded and at the peak of the load, in
// this program and in the window's. Then 100,000 entries on a slow mount (a FUSE view with a
// round trip's delay on each request), reopened from the analysis cache and analysed without
// it. Last a playlist of one 1 GiB line.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

#include "bench/BenchSupport.h"
#include "model/WorkerPool.h"
#include "model/cache/AnalysisCache.h"

extern char **environ;

namespace {

// Makes playlists and times TMPEGAudioList::LoadFromFile on them, with a bare read of the files as
// the yardstick. Register writes everything first: g_Dir holds the 10,000 small files and their
// two lists, g_Lame the lame copies and the lists of a million entries. For memory and the
// one-line playlist, Targets starts this same program again through ChildFigures with an option
// that main handles before any benchmark, and reads the numbers the child prints. Both directories
// must therefore last until Targets is done.
constexpr int EntryCount = 10000;
// 10,000 entries make 100 folders: entry 250 lies in music/2.
constexpr int FolderSize = 100;

std::unique_ptr<kb::TempDir> g_Dir;

void MakeFiles()
{
    g_Dir = std::make_unique<kb::TempDir>();
    kb::TLibraryGenerator gen(777);
    std::vector<kb::TSong> songs = gen.Make(EntryCount);
    std::string plain;
    std::string extended = "#EXTM3U\r\n";
    std::vector<std::string> paths;
    for (int i = 0; i < EntryCount; ++i) {
        const kb::TSong &s = songs[static_cast<std::size_t>(i)];
        std::string folder = "music/" + std::to_string(i / FolderSize);
        // The first entry of each hundred makes the folder, before any file is written into it.
        if (i % FolderSize == 0)
            std::filesystem::create_directories(g_Dir->File(folder));
        char num[16];
        // Two digits at least, as in "07 ". Even the longest int with the space and the final zero
        // needs 13 of the 16 bytes.
        std::snprintf(num, sizeof num, "%02d ", s.Track);
        std::string rel = folder + "/" + num + s.Title + ".mp3";
        int frames = gen.Between(3, 8);
        kb::WriteBytes(g_Dir->File(rel), kb::SmallMp3(s, frames, gen.Rng()));
        paths.push_back(g_Dir->File(rel));
        plain += rel + "\r\n";
        // Whole-number division: 8 frames give 208 / 1000 = 0, so these short files are listed
        // with 0 seconds.
        extended += "#EXTINF:" + std::to_string(frames * 26 / 1000) + "," + s.Artist + " - " + s.Title + "\r\n";
        extended += rel + "\r\n";
    }
    kb::WriteText(g_Dir->File("plain.m3u"), plain);
    kb::WriteText(g_Dir->File("extended.m3u"), extended);
    // The playlists are warmed too, since the load reads them as well as the files they name.
    paths.push_back(g_Dir->File("plain.m3u"));
    paths.push_back(g_Dir->File("extended.m3u"));
    kb::WarmCache(paths);
}

constexpr int BigCount = 1000000;
constexpr int LameCount = 3000;
std::unique_ptr<kb::TFileSet> g_Lame;

// The lame files moved into a tree as a music collection has it, artist, album and title
// in the names: paths of about 96 bytes.
void MakeTree(kb::TFileSet &Set)
{
    kb::TLibraryGenerator gen(4242);
    const std::vector<kb::TSong> songs = gen.Make(Set.Paths.size());
    for (std::size_t i = 0; i < Set.Paths.size(); ++i) {
        const kb::TSong &s = songs[i];
        const std::string folder = Set.Dir.File("Music/Rips/" + s.Artist + "/" + s.Year + " - " + s.Album);
        std::filesystem::create_directories(folder);
        char num[16];
        std::snprintf(num, sizeof num, "%02d ", s.Track);
        std::string path = folder + "/" + num + s.Title + ".mp3";
        if (std::filesystem::exists(path))
            path = folder + "/" + num + s.Title + " (" + std::to_string(i) + ").mp3";
        std::filesystem::rename(Set.Paths[i], path);
        Set.Paths[i] = std::move(path);
    }
}

double MeanPathBytes(const std::vector<std::string> &Paths)
{
    double sum = 0;
    for (const std::string &p : Paths)
        sum += static_cast<double>(p.size());
    return Paths.empty() ? 0 : sum / static_cast<double>(Paths.size());
}

std::size_t FolderCount(const std::vector<std::string> &Paths)
{
    std::set<std::string> folders;
    for (const std::string &p : Paths)
        folders.insert(p.substr(0, p.rfind('/') + 1));
    return folders.size();
}

void MakeBigPlaylist()
{
    g_Lame = kb::MakeLameSet(LameCount);
    if (!g_Lame)
        throw std::runtime_error("no lame fixture in tests/data");
    MakeTree(*g_Lame);
    std::string text;
    std::string extended = "#EXTM3U\r\n";
    for (int i = 0; i < BigCount; ++i) {
        const std::string &path = g_Lame->Paths[static_cast<std::size_t>(i % LameCount)];
        text += path + "\r\n";
        extended += "#EXTINF:" + std::to_string(180 + i % 120) + ",Artist " + std::to_string(i % 977) + " - Title " +
                    std::to_string(i) + "\r\n" + path + "\r\n";
    }
    kb::WriteText(g_Lame->Dir.File("big.m3u"), text);
    kb::WriteText(g_Lame->Dir.File("big-extended.m3u"), extended);
    std::vector<std::string> warm = g_Lame->Paths;
    warm.push_back(g_Lame->Dir.File("big.m3u"));
    warm.push_back(g_Lame->Dir.File("big-extended.m3u"));
    kb::WarmCache(warm);
}

// The bare reading of the 3,000 files once on one thread: stat, open, 64 KiB, the last
// 128 bytes, close.
void BM_Bare(benchmark::State &State)
{
    // One buffer for all the files, made outside the loop so that its allocation is not timed.
    std::vector<unsigned char> buffer(65536 + 128);
    for (auto _ : State) {
        for (const std::string &p : g_Lame->Paths)
            kb::BareRead(p, buffer);
    }
}

// Resident bytes per entry of Playlist once loaded, and at the peak of the load, less
// those of the program before.
int PrintBytesPerEntry(const std::string &Playlist)
{
    // Taken before the list exists, so the program's own memory is not charged to the entries.
    const std::int64_t before = kb::ResidentBytes();
    TMPEGAudioList list;
    list.LoadFromFile(Playlist);
    struct rusage usage {};
    // The maximum of a process never falls. In the benchmark process it would already include the
    // earlier loads, which is why this runs in a child.
    getrusage(RUSAGE_SELF, &usage);
    // At least 1, so that a list that stayed empty does not divide by zero.
    const double count = std::max(list.Count(), 1);
    // ChildFigures reads these by position: resident bytes per entry first, then the peak. The
    // list must still be alive here. Linux gives ru_maxrss in KiB, hence the factor 1024. A growth
    // of 300,000,000 bytes over a million entries prints as 300.
    std::cout << static_cast<double>(kb::ResidentBytes() - before) / count << " "
              << (static_cast<double>(usage.ru_maxrss) * 1024 - static_cast<double>(before)) / count << std::endl;
    return 0;
}

// Resident bytes per folder of the file names' folder table, over 100,000 folders of
// about 68 bytes: the tree above has a few hundred, a collection of a million files a
// hundred thousand or so.
int PrintFolderBytes()
{
    constexpr int Folders = 100000;
    const std::int64_t before = kb::ResidentBytes();
    for (int i = 0; i < Folders; ++i)
        EntryFolders::Intern("/home/user/Music/Rips/Artist Name " + std::to_string(10000 + i / 5) + "/2019 - Album " +
                             std::to_string(100000 + i) + "/");
    std::cout << static_cast<double>(kb::ResidentBytes() - before) / Folders << std::endl;
    return 0;
}

// The load of a playlist of one line of Size bytes: seconds, entries, and the peak
// resident size in MB.
int PrintOneLine(const std::string &Playlist)
{
    const auto start = std::chrono::steady_clock::now();
    TMPEGAudioList list;
    list.LoadFromFile(Playlist);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Three numbers in the order Targets uses them: seconds, entries, peak. KiB divided by 1024
    // gives MiB.
    std::cout << seconds << " " << list.Count() << " " << static_cast<double>(usage.ru_maxrss) / 1024 << std::endl;
    return 0;
}

// A figure line of a child run of this program with Option and Playlist; empty on failure.
std::vector<double> ChildFigures(const char *Option, const std::string &Playlist, int Count)
{
    std::error_code ec;
    // The link leads to the running program wherever it was started from. With the error code a
    // failure does not throw; it leaves an empty path, which the shell cannot run, so the result
    // is empty.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    // popen hands this to a shell; the quotes keep a path with spaces in one piece.
    const std::string command = "'" + self + "' " + Option + " '" + Playlist + "'";
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return {};
    std::vector<double> figures(static_cast<std::size_t>(Count));
    bool ok = true;
    for (double &f : figures)
        ok = ok && std::fscanf(child, "%lf", &f) == 1;
    // pclose stands first so that it runs in either case and collects the child. The figures count
    // only if the child returned 0 and all the numbers were read.
    return pclose(child) == 0 && ok ? figures : std::vector<double>{};
}

// The peak resident size in MB of the program Argv (null-ended) run with Envp, its output
// (and with QuietErrors its errors) thrown away; -1 when it fails or ends in failure.
double PeakMbOf(std::vector<char *> &Argv, char *const *Envp, bool QuietErrors)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (QuietErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, Argv[0], &actions, nullptr, Argv.data(), Envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// The peak resident size in MB of the window (the real program, on the offscreen platform)
// opening Args and ending once they are open, with its settings and cache under Home;
// -1 on failure.
double WindowPeakMb(const std::vector<std::string> &Args, const std::string &Home)
{
    std::vector<std::string> args{KELVANE_APP};
    args.insert(args.end(), Args.begin(), Args.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> vars{"QT_QPA_PLATFORM=offscreen",
                                  "KELVANE_QUIT_AFTER_OPEN=1",
                                  "HOME=" + Home,
                                  "XDG_CONFIG_HOME=" + Home + "/config",
                                  "XDG_CACHE_HOME=" + Home + "/cache",
                                  "XDG_DATA_HOME=" + Home + "/data",
                                  "XDG_RUNTIME_DIR=" + Home};
    for (char **e = environ; *e; ++e) {
        const std::string_view var = *e;
        if (!var.starts_with("QT_QPA_PLATFORM=") && !var.starts_with("HOME=") && !var.starts_with("XDG_") &&
            !var.starts_with("KELVANE_") && !var.starts_with("DISPLAY=") && !var.starts_with("WAYLAND_"))
            vars.emplace_back(var);
    }
    std::vector<char *> envp;
    for (std::string &v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    return PeakMbOf(argv, envp.data(), true);
}

// The window's bytes per entry of Playlist (Count entries) at its peak, less the empty
// window's peak: the cache filling, then from the cache; -1 on failure.
std::pair<double, double> WindowBytesPerEntry(const std::string &Playlist, int Count)
{
    kb::TempDir home;
    const double empty = WindowPeakMb({}, home.Path());
    const double filling = WindowPeakMb({Playlist}, home.Path());
    const double cached = WindowPeakMb({Playlist}, home.Path());
    auto perEntry = [&](double Mb) { return empty < 0 || Mb < 0 ? -1 : (Mb - empty) * 1024 * 1024 / Count; };
    return {perEntry(filling), perEntry(cached)};
}

// One line of 1 GiB, no line break: the reader must not hold it.
std::string MakeOneLine()
{
    const std::string path = g_Lame->Dir.File("one-line.m3u");
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return {};
    // 1,024 pieces of 1 MiB make the 1 GiB, so this process never holds the whole line either.
    const std::string chunk(1 << 20, 'a');
    for (int i = 0; i < 1024; ++i)
        std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
    return path;
}

void BM_Load(benchmark::State &State, const char *Playlist)
{
    std::string path = g_Dir->File(Playlist);
    TMPEGAudioList list;
    int valid = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // The same list serves all iterations. Emptying it with the timer stopped keeps the
        // freeing out of the time.
        list.Clear();
        State.ResumeTiming();
        list.LoadFromFile(path);
    }
    // The list still holds the last load, as Clear runs only before a load, so the entries are
    // checked without being timed.
    for (int i = 0; i < list.Count(); ++i)
        valid += list.GetItem(i)->IsValid();
    State.SetItemsProcessed(State.iterations() * list.Count());
    State.counters["entries"] = list.Count();
    State.counters["valid"] = valid;
}

void BM_LoadBig(benchmark::State &State, const char *Playlist)
{
    // This setting outlives the function, so it is set to 0 after the loop and the count chosen
    // here does not reach later benchmarks.
    SetWorkerCount(static_cast<int>(State.range(0)));
    int count = 0;
    for (auto _ : State) {
        TMPEGAudioList list;
        list.LoadFromFile(g_Lame->Dir.File(Playlist));
        // Read before Clear empties the list.
        count = list.Count();
        State.PauseTiming();  // not the freeing
        list.Clear();
        State.ResumeTiming();
    }
    SetWorkerCount(0);
    State.counters["entries"] = count;
}

// The pages of the 3,000 files dropped from memory; the cache's own stay.
void DropFiles()
{
    for (const std::string &p : g_Lame->Paths) {
        const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// The 1,000,000 entries through the analysis cache (filled by a first load), warm, or with
// the files' pages dropped before each load; without the cache, the cold analysis.
void BM_LoadCached(benchmark::State &State, bool Cached, bool Cold)
{
    if (Cached) {
        OpenAnalysisCache(g_Lame->Dir.File("cache/analysis.db"), {});
        TMPEGAudioList fill;
        fill.LoadFromFile(g_Lame->Dir.File("big.m3u"));
        AnalysisCache()->Flush();
    }
    int count = 0;
    for (auto _ : State) {
        if (Cold) {
            State.PauseTiming();
            sync();
            DropFiles();
            State.ResumeTiming();
        }
        TMPEGAudioList list;
        list.LoadFromFile(g_Lame->Dir.File("big.m3u"));
        count = list.Count();
        State.PauseTiming();
        list.Clear();
        State.ResumeTiming();
    }
    CloseAnalysisCache();
    State.counters["entries"] = count;
}

constexpr int SlowCount = 100000;
constexpr int SlowDelayUs = 1000;

// 100,000 entries on a slow mount: a FUSE view (bench/slowfs) of 100 folders of 1,000
// links to the 3,000 files, each request answered after SlowDelayUs. Mounted at the first
// use; why not when it cannot be.
class TSlowMount {
public:
    TSlowMount()
    {
#ifdef KELVANE_SLOWFS
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_Why = "no /dev/fuse";
            return;
        }
        const std::string source = g_Lame->Dir.File("slow-source");
        m_Mount = g_Lame->Dir.File("slow-mount");
        std::filesystem::create_directories(m_Mount);
        std::string text;
        for (int i = 0; i < SlowCount; ++i) {
            char rel[64];
            std::snprintf(rel, sizeof rel, "/%03d/song%04d.mp3", i / 1000, i % 1000);
            if (i % 1000 == 0)
                std::filesystem::create_directories(source + std::string(rel, 4));
            if (::link(g_Lame->Paths[static_cast<std::size_t>(i % LameCount)].c_str(), (source + rel).c_str()) != 0) {
                m_Why = "cannot link the files";
                return;
            }
            text += m_Mount + rel + "\n";
        }
        m_Playlist = g_Lame->Dir.File("slow.m3u");
        kb::WriteText(m_Playlist, text);
        const std::string delay = std::to_string(SlowDelayUs);
        std::vector<std::string> args = {KELVANE_SLOWFS, source, m_Mount, delay, "-f"};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            m_Pid = -1;
            m_Why = "cannot start slowfs";
            return;
        }
        struct stat folder {
        }, parent{};
        ::stat(g_Lame->Dir.Path().c_str(), &parent);
        for (int wait = 0; wait < 200; ++wait) {
            if (::stat(m_Mount.c_str(), &folder) == 0 && folder.st_dev != parent.st_dev) {
                m_Mounted = true;
                return;
            }
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                m_Why = "slowfs could not mount (FUSE refused here)";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_Why = "slowfs did not mount within 10 s";
#else
        m_Why = "slowfs not built (no libfuse3)";
#endif
    }
    ~TSlowMount()
    {
        if (m_Mounted && ::umount2(m_Mount.c_str(), 0) != 0)
            ::umount2(m_Mount.c_str(), MNT_DETACH);
        if (m_Pid > 0) {
            if (!m_Mounted)
                ::kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
        }
    }
    TSlowMount(const TSlowMount &) = delete;
    TSlowMount &operator=(const TSlowMount &) = delete;

    bool Mounted() const
    {
        return m_Mounted;
    }
    const std::string &Why() const
    {
        return m_Why;
    }
    const std::string &Playlist() const
    {
        return m_Playlist;
    }

private:
    std::string m_Mount, m_Playlist, m_Why;
    pid_t m_Pid = -1;
    bool m_Mounted = false;
};

std::unique_ptr<TSlowMount> g_Slow;

// The 100,000 entries on the slow mount, through the analysis cache (filled by a first
// load, not timed) or without it.
void BM_LoadSlow(benchmark::State &State, bool Cached)
{
    if (!g_Slow)
        g_Slow = std::make_unique<TSlowMount>();
    if (!g_Slow->Mounted()) {
        State.SkipWithError(g_Slow->Why().c_str());
        for (auto _ : State) {
        }
        return;
    }
    if (Cached) {
        OpenAnalysisCache(g_Lame->Dir.File("slow-cache/analysis.db"), {});
        TMPEGAudioList fill;
        fill.LoadFromFile(g_Slow->Playlist());
        AnalysisCache()->Flush();
    }
    int count = 0, valid = 0;
    for (auto _ : State) {
        TMPEGAudioList list;
        list.LoadFromFile(g_Slow->Playlist());
        State.PauseTiming();
        count = list.Count();
        valid = 0;
        for (int i = 0; i < count; ++i)
            valid += list.GetItem(i)->IsValid();
        list.Clear();
        State.ResumeTiming();
    }
    CloseAnalysisCache();
    State.counters["entries"] = count;
    State.counters["valid"] = valid;
}

// The peak resident size in MB of kelvane-cli Args, its output thrown away; -1 on failure.
double CliPeakMb(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), KELVANE_CLI);
    std::vector<char *> argv;
    for (std::string &a : Args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return PeakMbOf(argv, environ, false);
}

void Register()
{
    MakeFiles();
    MakeBigPlaylist();
    benchmark::RegisterBenchmark("LoadFromFile/10000/plain", BM_Load, "plain.m3u")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("LoadFromFile/10000/extended", BM_Load, "extended.m3u")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("LoadFromFile/1000000/plain", BM_LoadBig, "big.m3u")
        ->ArgName("jobs")
        ->Arg(DefaultWorkerCount())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("LoadFromFile/1000000/extended", BM_LoadBig, "big-extended.m3u")
        ->ArgName("jobs")
        ->Arg(DefaultWorkerCount())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("Cache/LoadFromFile/1000000/warm", BM_LoadCached, true, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("Cache/LoadFromFile/1000000/cold", BM_LoadCached, true, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("Cold/LoadFromFile/1000000", BM_LoadCached, false, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("Slow/LoadFromFile/100000/cache", BM_LoadSlow, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark("Slow/LoadFromFile/100000/nocache", BM_LoadSlow, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("Bare/3000", BM_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

// No target of its own: one analysis per line, so it follows the analysis figures.
void Targets(const kb::TResults &Results)
{
    for (const char *name : {"LoadFromFile/10000/plain", "LoadFromFile/10000/extended"}) {
        if (const kb::TResult *r = Results.Find(name))
            std::cout << "figure: " << name << ": " << kb::Fixed(r->RealNs / 1e6, 1) << " ms ("
                      << kb::Fixed(r->RealNs / EntryCount / 1000, 2) << " us per entry)" << std::endl;
    }
    const std::string jobs = "/jobs:" + std::to_string(DefaultWorkerCount());
    const kb::TResult *big = Results.Find("LoadFromFile/1000000/plain" + jobs);
    const kb::TResult *ext = Results.Find("LoadFromFile/1000000/extended" + jobs);
    const kb::TResult *bare = Results.Find("Bare/3000");
    if (big) {
        const double s = big->RealNs / 1e9;
        std::string figure = kb::Fixed(s, 2) + " s on " + std::to_string(DefaultWorkerCount()) + " threads";
        if (bare) {
            const double bareAll = bare->RealNs / LameCount * BigCount / 1e9;
            const double ratio = s / bareAll;
            // Every entry analysed again: the 0.18x of a reopen is the analysis cache's row.
            std::cout << "figure: LoadFromFile of 1,000,000 entries, warm, every file analysed (no analysis cache): "
                      << figure << ", " << kb::Fixed(ratio, 2)
                      << "x the bare reading of 1,000,000 files on one thread (" << kb::Fixed(bareAll, 2)
                      << " s, from 3,000)" << std::endl;
        }
        kb::PrintTarget("LoadFromFile of 1,000,000 entries, warm", figure, "< 2 s", s < 2.0);
        if (ext) {
            const double ratio = ext->RealNs / big->RealNs;
            kb::PrintTarget("LoadFromFile of 1,000,000 entries in extended M3U",
                            kb::Fixed(ext->RealNs / 1e9, 2) + " s, " + kb::Fixed(ratio, 2) + "x the plain list (" +
                                kb::Fixed(s, 2) + " s)",
                            "<= 1.2x", ratio <= 1.2);
        }
        const std::vector<double> bytes = ChildFigures("--entry-bytes", g_Lame->Dir.File("big.m3u"), 2);
        const double after = bytes.empty() ? -1 : bytes[0], peak = bytes.empty() ? -1 : bytes[1];
        kb::PrintTarget("Memory of 1,000,000 entries",
                        kb::Fixed(after, 0) + " bytes per entry resident, paths included", "<= 240 bytes",
                        after > 0 && after <= 240);
        kb::PrintTarget("Peak memory of loading 1,000,000 entries",
                        kb::Fixed(peak, 0) + " bytes per entry at the maximum resident size, paths included",
                        "<= 240 bytes", peak > 0 && peak <= 240);
        // In a small child, as the peak of playlist show below.
        const std::vector<double> window = ChildFigures("--window-bytes", g_Lame->Dir.File("big.m3u"), 2);
        const double filling = window.empty() ? -1 : window[0], cached = window.empty() ? -1 : window[1];
        const std::vector<double> folder = ChildFigures("--folder-bytes", "", 1);
        if (!folder.empty())
            std::cout << "figure: the folders of the file names, 100,000 of about 68 bytes: " << kb::Fixed(folder[0], 0)
                      << " bytes per folder held (this tree has " << FolderCount(g_Lame->Paths) << ")" << std::endl;
        kb::PrintTarget("The window holding 1,000,000 entries, peak resident size less the empty window's",
                        kb::Fixed(filling, 0) + " bytes per entry the cache filling, " + kb::Fixed(cached, 0) +
                            " from the cache, paths of " + kb::Fixed(MeanPathBytes(g_Lame->Paths), 1) +
                            " bytes on average included",
                        "<= 250 bytes", filling > 0 && filling <= 250 && cached > 0 && cached <= 250);
    }
    const kb::TResult *warmCache = Results.Find("Cache/LoadFromFile/1000000/warm");
    const kb::TResult *coldCache = Results.Find("Cache/LoadFromFile/1000000/cold");
    const kb::TResult *cold = Results.Find("Cold/LoadFromFile/1000000");
    if (warmCache && bare) {
        const double bareAll = bare->RealNs / LameCount * BigCount / 1e9;
        const double ratio = warmCache->RealNs / 1e9 / bareAll;
        kb::PrintTarget("Reopening 1,000,000 unchanged entries from the analysis cache, warm",
                        kb::Fixed(warmCache->RealNs / 1e9, 2) + " s, " + kb::Fixed(ratio, 2) +
                            "x the bare reading of 1,000,000 files on one thread (" + kb::Fixed(bareAll, 2) + " s)",
                        "<= 0.18x", ratio <= 0.18);
    }
    if (coldCache && cold)
        std::cout << "figure: 1,000,000 entries, the files' pages dropped: from the cache "
                  << kb::Fixed(coldCache->RealNs / 1e9, 2) << " s, analysed without it "
                  << kb::Fixed(cold->RealNs / 1e9, 2) << " s (" << kb::Fixed(coldCache->RealNs / cold->RealNs, 2)
                  << "x)" << std::endl;
    const kb::TResult *slowCache = Results.Find("Slow/LoadFromFile/100000/cache");
    const kb::TResult *slowRead = Results.Find("Slow/LoadFromFile/100000/nocache");
    if (g_Slow && !g_Slow->Mounted())
        std::cout << "figure: 100,000 entries on a slow mount: not measured: " << g_Slow->Why() << std::endl;
    else if (slowCache && slowRead)
        kb::PrintTarget("Reopening 100,000 unchanged entries on a slow mount (" + std::to_string(SlowDelayUs) +
                            " us a request) from the analysis cache",
                        kb::Fixed(slowCache->RealNs / 1e9, 2) + " s, analysed without the cache " +
                            kb::Fixed(slowRead->RealNs / 1e9, 2) + " s (" +
                            kb::Fixed(slowCache->RealNs / slowRead->RealNs, 2) + "x)",
                        "seconds: < 10 s", slowCache->RealNs < 10e9);
    {
        // Measured by a small child of its own: a child of this large process would count
        // the pages it shares with it before its exec.
        kb::TempDir cacheHome;
        setenv("XDG_CACHE_HOME", cacheHome.Path().c_str(), 1);
        const std::vector<double> first = ChildFigures("--show-peak", g_Lame->Dir.File("big.m3u"), 1);
        const std::vector<double> second = ChildFigures("--show-peak", g_Lame->Dir.File("big.m3u"), 1);
        unsetenv("XDG_CACHE_HOME");
        const double peak = first.empty() ? -1 : first[0], peakWarm = second.empty() ? -1 : second[0];
        kb::PrintTarget("kelvane-cli playlist show of 1,000,000 entries, peak resident size",
                        kb::Fixed(peak, 1) + " MB (the cache filled), " + kb::Fixed(peakWarm, 1) +
                            " MB (from the cache)",
                        "< 64 MB", peak > 0 && peak < 64 && peakWarm > 0 && peakWarm < 64);
    }
    const std::string oneLine = MakeOneLine();
    const std::vector<double> line = oneLine.empty() ? std::vector<double>{} : ChildFigures("--one-line", oneLine, 3);
    std::filesystem::remove(oneLine);
    if (!line.empty())
        kb::PrintTarget("A playlist of one 1 GiB line",
                        kb::Fixed(line[0], 2) + " s, " + kb::Fixed(line[1], 0) +
                            " entry naming no file, peak resident " + kb::Fixed(line[2], 0) + " MB",
                        "bounded: under 100 MB, within seconds", line[2] < 100 && line[0] < 10);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--entry-bytes")
        return PrintBytesPerEntry(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--window-bytes") {
        const auto [filling, cached] = WindowBytesPerEntry(argv[2], BigCount);
        std::cout << filling << " " << cached << std::endl;
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--folder-bytes")
        return PrintFolderBytes();
    if (argc == 3 && std::string_view(argv[1]) == "--one-line")
        return PrintOneLine(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--show-peak") {
        std::cout << CliPeakMb({"playlist", "show", argv[2]}) << std::endl;
        return 0;
    }
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    g_Slow.reset();  // before the files it shows go
    g_Dir.reset();
    g_Lame.reset();
    return rc;
}
