// TMPEGAudioList::LoadFromFile of a 10,000-entry playlist of small MP3 files, warm cache:
// one analysis per line. The plain list has relative paths with CR LF endings, as
// SaveToFile writes them; the extended one has the directive lines other players write.

#include <memory>

#include "bench/BenchSupport.h"

namespace {

constexpr int EntryCount = 10000;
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
        if (i % FolderSize == 0)
            std::filesystem::create_directories(g_Dir->File(folder));
        char num[16];
        std::snprintf(num, sizeof num, "%02d ", s.Track);
        std::string rel = folder + "/" + num + s.Title + ".mp3";
        int frames = gen.Between(3, 8);
        kb::WriteBytes(g_Dir->File(rel), kb::SmallMp3(s, frames, gen.Rng()));
        paths.push_back(g_Dir->File(rel));
        plain += rel + "\r\n";
        extended += "#EXTINF:" + std::to_string(frames * 26 / 1000) + "," + s.Artist + " - " + s.Title + "\r\n";
        extended += rel + "\r\n";
    }
    kb::WriteText(g_Dir->File("plain.m3u"), plain);
    kb::WriteText(g_Dir->File("extended.m3u"), extended);
    paths.push_back(g_Dir->File("plain.m3u"));
    paths.push_back(g_Dir->File("extended.m3u"));
    kb::WarmCache(paths);
}

void BM_Load(benchmark::State &State, const char *Playlist)
{
    std::string path = g_Dir->File(Playlist);
    TMPEGAudioList list;
    int valid = 0;
    for (auto _ : State) {
        State.PauseTiming();
        list.Clear();
        State.ResumeTiming();
        list.LoadFromFile(path);
    }
    for (int i = 0; i < list.Count(); ++i)
        valid += list.GetItem(i)->IsValid();
    State.SetItemsProcessed(State.iterations() * list.Count());
    State.counters["entries"] = list.Count();
    State.counters["valid"] = valid;
}

void Register()
{
    MakeFiles();
    benchmark::RegisterBenchmark("LoadFromFile/10000/plain", BM_Load, "plain.m3u")
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
    benchmark::RegisterBenchmark("LoadFromFile/10000/extended", BM_Load, "extended.m3u")
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

// No target of its own: one analysis per line, so it follows the analysis figures.
void Targets(const kb::TResults &Results)
{
    for (const char *name : {"LoadFromFile/10000/plain", "LoadFromFile/10000/extended"}) {
        if (const kb::TResult *r = Results.Find(name))
            std::cout << "figure: " << name << ": " << kb::Fixed(r->RealNs / 1e6, 1) << " ms ("
                      << kb::Fixed(r->RealNs / EntryCount / 1000, 2) << " us per entry)" << std::endl;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    g_Dir.reset();
    return rc;
}
