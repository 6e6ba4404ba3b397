// The analysis of 3,000 files that carry an ID3v2.4 tag (seven text frames, one of them
// UTF-16, and a 300 kB front cover) in front of lame's audio and no ID3v1 tag, warm
// cache: read for ID3v1 only, and with the ID3v2 texts read as well, against TagLib
// reading the same texts and the audio's properties. The bytes each file costs come from
// the kernel's count.

#include <fstream>
#include <random>

#include "bench/BenchSupport.h"
#include "tests/support/ByteBuilders.h"

#ifdef KELVANE_HAVE_TAGLIB
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#endif

namespace {

// Builds tagged files once, times the same pass over them with two tag choices and with TagLib,
// and turns the times into ratios. Register makes the set and warms the cache before it registers
// a run, and all runs read the one set in g_Set. BM_Analysis switches the process-wide tag choice
// for its run and puts V2Fallback back at its end. Targets finds the results by the names given in
// Register, so a name has to change in both places.
constexpr int FileCount = 3000;
constexpr std::size_t CoverSize = 300 * 1024;

using kb::TFileSet;

std::unique_ptr<TFileSet> MakeTaggedSet()
{
    const kt::Bytes audio = kt::ReadBytes(std::string(KELVANE_TEST_DATA) + "/cbr-mpeg1-128k-stereo.mp3");
    const kt::Bytes picture = kb::CoverFrameBody(CoverSize, 11);
    // The lengths are given because the text holds zero bytes, at which a plain C string would
    // end. FF FE is the little-endian byte order mark, and the ten bytes after it are the five
    // letters of "Albüm".
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("A\0l\0b\0\xFC\0m\0", 10);
    auto set = std::make_unique<TFileSet>();
    set->Name = "id3v2";
    set->Source = "ID3v2.4 with a 300 kB cover + cbr-mpeg1-128k-stereo.mp3";
    kb::TLibraryGenerator gen(20261225);
    const std::vector<kb::TSong> songs = gen.Make(FileCount);
    for (int i = 0; i < FileCount; ++i) {
        const kb::TSong &song = songs[static_cast<std::size_t>(i)];
        // The comment frame comes after the cover, so a reader that wants its text has to get past
        // the 300 KiB picture first. Track numbers run from 1/12 to 12/12 and start over: i = 11
        // gives 12/12, i = 12 gives 1/12.
        const kt::Bytes frames = kt::Concat({
            kt::Id3v2Frame(4, "TIT2", kt::Id3v2TextBody(3, song.Title)),
            kt::Id3v2Frame(4, "TPE1", kt::Id3v2TextBody(3, song.Artist)),
            kt::Id3v2Frame(4, "TALB", kt::Id3v2TextBody(1, utf16)),
            kt::Id3v2Frame(4, "TDRC", kt::Id3v2TextBody(0, "2004-05-06")),
            kt::Id3v2Frame(4, "TCON", kt::Id3v2TextBody(0, "17")),
            kt::Id3v2Frame(4, "TRCK", kt::Id3v2TextBody(0, std::to_string(i % 12 + 1) + "/12")),
            kt::Id3v2Frame(4, "APIC", picture),
            kt::Id3v2Frame(4, "COMM", kt::Concat({{0, 'e', 'n', 'g', 0}, kt::Id3v2TextBody(0, "after the cover")})),
        });
        char name[32];
        std::snprintf(name, sizeof name, "v2-%04d.mp3", i + 1);
        std::string path = set->Dir.File(name);
        kt::WriteBytes(path, kt::Concat({kt::Id3v2Tag(4, 0, frames, 1024), audio}));
        set->Paths.push_back(std::move(path));
    }
    return set;
}

std::unique_ptr<TFileSet> g_Set;

// Bytes read by this process so far, as the kernel counts them.
double BytesSoFar()
{
    // The file holds pairs of a name and a number, and rchar counts what read calls return, from
    // the page cache too, so a warm cache does not hide any reads. If the file cannot be opened
    // the result is 0.
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0, bytes = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            bytes = value;
    return bytes;
}

void BM_Analysis(benchmark::State &State, TTagChoice Choice)
{
    SetTagChoice(Choice);
    std::size_t shown = 0;
    for (auto _ : State) {
        // Set back for each pass, so that the counter tells the files of one pass and does not
        // grow with the number of iterations.
        shown = 0;
        for (const auto &p : g_Set->Paths) {
            TMPEGAudio a;
            a.SetFileName(p);
            shown += a.ShowsId3v2();
            benchmark::DoNotOptimize(a.Info.Title().data());
        }
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
    State.counters["shows_v2"] = static_cast<double>(shown);
    // One more pass, not timed, to count what the analysis reads of each file; the look
    // at the count is a read too, and is taken off.
    const double look = BytesSoFar();
    const double before = BytesSoFar();
    for (const auto &p : g_Set->Paths) {
        TMPEGAudio a;
        a.SetFileName(p);
    }
    const double after = BytesSoFar();
    // With look = 1,000, before = 1,100 and after = 6,001,200, one look costs 100 bytes, and
    // (6,000,100 - 100) / 3,000 gives 2,000 bytes a file.
    State.counters["bytes_read"] = (after - before - (before - look)) / FileCount;
    SetTagChoice(TTagChoice::V2Fallback);
}

#ifdef KELVANE_HAVE_TAGLIB
void BM_TagLib(benchmark::State &State)
{
    std::size_t titled = 0;
    for (auto _ : State) {
        titled = 0;
        for (const auto &p : g_Set->Paths) {
            TagLib::MPEG::File f(p.c_str(), true, TagLib::AudioProperties::Average);
            if (const auto *props = f.audioProperties())
                benchmark::DoNotOptimize(props->lengthInSeconds());
            if (TagLib::ID3v2::Tag *tag = f.ID3v2Tag()) {
                for (const TagLib::String &s :
                     {tag->title(), tag->artist(), tag->album(), tag->comment(), tag->genre()}) {
                    // The conversion to UTF-8 is part of the timed work, and DoNotOptimize keeps
                    // the compiler from dropping the unused text.
                    const std::string text = s.to8Bit(true);
                    benchmark::DoNotOptimize(text.data());
                }
                benchmark::DoNotOptimize(tag->year());
                benchmark::DoNotOptimize(tag->track());
                titled += !tag->title().isEmpty();
            }
        }
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
    State.counters["titled"] = static_cast<double>(titled);
}
#endif

void Register()
{
    g_Set = MakeTaggedSet();
    kb::WarmCache(g_Set->Paths);
    auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5); };
    ms(benchmark::RegisterBenchmark("Id3v2/Analysis, ID3v1 only", BM_Analysis, TTagChoice::V1Only));
    ms(benchmark::RegisterBenchmark("Id3v2/Analysis, ID3v2 read", BM_Analysis, TTagChoice::V2Fallback));
#ifdef KELVANE_HAVE_TAGLIB
    ms(benchmark::RegisterBenchmark("Id3v2/TagLib", BM_TagLib));
#endif
}

void Targets(const kb::TResults &Results)
{
    const kb::TResult *v1 = Results.Find("Id3v2/Analysis, ID3v1 only");
    const kb::TResult *v2 = Results.Find("Id3v2/Analysis, ID3v2 read");
    if (!v1 || !v2)
        return;
    auto ms = [](const kb::TResult *r) { return kb::Fixed(r->RealNs / 1e6, 1) + " ms"; };
    const double ratio = v2->RealNs / v1->RealNs;
    kb::PrintTarget("Analysis of 3,000 files with ID3v2 tags and 300 kB covers, ID3v2 read / ID3v1 only",
                    ms(v2) + " / " + ms(v1) + " = " + kb::Fixed(ratio, 2) + "x", "<= 1.3x", ratio <= 1.3);
    // Without TagLib in the build its run is not registered, so the lookup finds nothing and this
    // target is left out.
    if (const kb::TResult *taglib = Results.Find("Id3v2/TagLib")) {
        const double vsTagLib = v2->RealNs / taglib->RealNs;
        kb::PrintTarget("The same analysis with ID3v2 read / TagLib reading the same texts and properties",
                        ms(v2) + " / " + ms(taglib) + " = " + kb::Fixed(vsTagLib, 2) + "x", "< 1.0x", vsTagLib < 1.0);
    }
    std::cout << "figure: bytes read per file: " << kb::Fixed(v2->Counters.at("bytes_read"), 0) << " with ID3v2 read, "
              << kb::Fixed(v1->Counters.at("bytes_read"), 0) << " for ID3v1 only (files of "
              << kb::Fixed(static_cast<double>(std::filesystem::file_size(g_Set->Paths[0])), 0) << " bytes)"
              << std::endl;
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    // Only now, as Targets still asks for the size of the first file.
    g_Set.reset();
    return rc;
}
