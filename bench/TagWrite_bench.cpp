// Text edits of 3,000 files that carry an ID3v2.4 tag with a 300 kB front cover and 1 KiB
// of padding in front of lame's audio, warm cache: WriteTags putting a new title over the
// old tag in place, against a bare loop that opens each file, writes the same number of
// bytes at its start with one pwrite and closes it. The bytes each edit writes come from
// the kernel's count.

#include <fstream>
#include <random>

#include "bench/BenchSupport.h"
#include "model/id3/Id3v2Write.h"
#include "platform/UncutWrite.h"
#include "tests/support/ByteBuilders.h"

namespace {

constexpr int FileCount = 3000;
constexpr std::size_t CoverSize = 300 * 1024;

using kb::TFileSet;

std::unique_ptr<TFileSet> MakeTaggedSet()
{
    const kt::Bytes audio = kt::ReadBytes(std::string(KELVANE_TEST_DATA) + "/cbr-mpeg1-128k-stereo.mp3");
    const kt::Bytes picture = kb::CoverFrameBody(CoverSize, 29);
    auto set = std::make_unique<TFileSet>();
    set->Name = "tagwrite";
    set->Source = "ID3v2.4 with a 300 kB cover + cbr-mpeg1-128k-stereo.mp3";
    kb::TLibraryGenerator gen(20270104);
    const std::vector<kb::TSong> songs = gen.Make(FileCount);
    for (int i = 0; i < FileCount; ++i) {
        const kb::TSong &song = songs[static_cast<std::size_t>(i)];
        const kt::Bytes frames = kt::Concat({
            kt::Id3v2Frame(4, "TIT2", kt::Id3v2TextBody(3, song.Title)),
            kt::Id3v2Frame(4, "TPE1", kt::Id3v2TextBody(3, song.Artist)),
            kt::Id3v2Frame(4, "TALB", kt::Id3v2TextBody(3, song.Album)),
            kt::Id3v2Frame(4, "TRCK", kt::Id3v2TextBody(0, std::to_string(i % 12 + 1) + "/12")),
            kt::Id3v2Frame(4, "APIC", picture),
        });
        char name[32];
        std::snprintf(name, sizeof name, "w-%04d.mp3", i + 1);
        std::string path = set->Dir.File(name);
        kt::WriteBytes(path, kt::Concat({kt::Id3v2Tag(4, 0, frames, 1024), audio}));
        set->Paths.push_back(std::move(path));
    }
    return set;
}

std::unique_ptr<TFileSet> g_Set;
double g_BytesPerEdit = 0;

double WrittenBy(const std::string &Io)
{
    std::ifstream io(Io);
    std::string key;
    double value = 0, bytes = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            bytes = value;
    return bytes;
}

// Bytes written by this process and its uncut writer so far, as the kernel counts them.
double WrittenSoFar()
{
    const int writer = UncutWriterPid();
    return WrittenBy("/proc/self/io") + (writer > 0 ? WrittenBy("/proc/" + std::to_string(writer) + "/io") : 0);
}

// Every file's title changed to a text of another length: the changed frame goes behind
// the cover, which moves towards the start (a later edit writes only the tag's end).
void BM_WriteTags(benchmark::State &State)
{
    int pass = 0;
    double written = 0;
    std::size_t edits = 0;
    for (auto _ : State) {
        TId3v2Change change;
        change.Title = pass++ % 2 ? "An edited title" : "An edited title, edited again";
        const double before = WrittenSoFar();
        for (const auto &p : g_Set->Paths)
            WriteTags(p, change, nullptr);
        written += WrittenSoFar() - before;
        edits += g_Set->Paths.size();
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
    g_BytesPerEdit = written / static_cast<double>(edits);
    State.counters["bytes_written"] = g_BytesPerEdit;
}

// The floor: open, one pwrite of as many bytes as an edit wrote, close.
void BM_BarePwrite(benchmark::State &State)
{
    const std::string bytes(static_cast<std::size_t>(std::max(1.0, g_BytesPerEdit)), 'x');
    std::string head(bytes.size(), '\0');
    for (auto _ : State) {
        for (const auto &p : g_Set->Paths) {
            const int fd = open(p.c_str(), O_RDWR | O_CLOEXEC);
            // The same bytes back: the file stays as it is.
            if (fd < 0 || pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
                pwrite(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())) {
                State.SkipWithError("bare write failed");
                break;
            }
            close(fd);
        }
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
}

void Register()
{
    g_Set = MakeTaggedSet();
    kb::WarmCache(g_Set->Paths);
    auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5); };
    // One pass: the first edit of each file, as a user's run over a folder is.
    benchmark::RegisterBenchmark("TagWrite/WriteTags in place", BM_WriteTags)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    ms(benchmark::RegisterBenchmark("TagWrite/Bare pwrite loop", BM_BarePwrite));
}

void Targets(const kb::TResults &Results)
{
    const kb::TResult *ours = Results.Find("TagWrite/WriteTags in place");
    const kb::TResult *bare = Results.Find("TagWrite/Bare pwrite loop");
    if (!ours || !bare)
        return;
    auto ms = [](const kb::TResult *r) { return kb::Fixed(r->RealNs / 1e6, 1) + " ms"; };
    const double ratio = ours->RealNs / bare->RealNs;
    kb::PrintTarget("3,000 text edits of files with 300 kB covers in place, WriteTags / a bare pwrite loop of the same "
                    "bytes",
                    ms(ours) + " / " + ms(bare) + " = " + kb::Fixed(ratio, 2) + "x", "<= 1.5x", ratio <= 1.5);
    std::cout << "figure: bytes written per file: " << kb::Fixed(ours->Counters.at("bytes_written"), 0)
              << " (the tag region's changed bytes; files of "
              << kb::Fixed(static_cast<double>(std::filesystem::file_size(g_Set->Paths[0])), 0) << " bytes)"
              << std::endl;
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    g_Set.reset();
    return rc;
}
