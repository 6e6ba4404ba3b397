// Analysis of a folder of small MP3 files, warm cache: TMPEGAudio::SetFileName per file,
// against the bare cost of the system calls any reader needs (stat, open, the first 4
// bytes, the last 128, close) and against TagLib reading the same files. The "cover" set
// is the lame file behind an ID3v2 tag with a 300 kB picture, as taggers write them: the
// analysis jumps over the tag, so it reads no more bytes than without one.

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sys/stat.h>

#include "bench/BenchSupport.h"

#ifdef KELVANE_HAVE_TAGLIB
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#endif

namespace {

// Builds up to three sets of MP3 files, times passes over them with different readers and compares
// the figures with targets. Register fills g_Sets and hands the timed functions raw pointers to
// its sets, so the sets must outlive the runs. Times and counters are kept under names such as
// "Analysis/Kelvane/cover", and Targets looks them up by the same text: a name changed in one
// place alone drops its target line without an error. One iteration is a pass over a whole set, so
// figures per file divide by the number of paths.
constexpr int FileCount = 3000;

using kb::TFileSet;

// Files of 3 to 8 frames with an ID3v1.1 tag (3% without), named as a ripper names them.
std::unique_ptr<TFileSet> MakeSyntheticSet()
{
    auto set = std::make_unique<TFileSet>();
    set->Name = "synthetic";
    // The fixed seed gives the same songs and frame counts on each run, so that figures of two
    // runs can be compared.
    kb::TLibraryGenerator gen(20240601);
    std::vector<kb::TSong> songs = gen.Make(FileCount);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        char num[32];
        // The number keeps the names apart when artist and title repeat; without it a later song
        // could overwrite an earlier file.
        std::snprintf(num, sizeof num, "%04zu", i + 1);
        std::string path = set->Dir.File(std::string(num) + " " + songs[i].Artist + " - " + songs[i].Title + ".mp3");
        // With 417-byte frames and a 128-byte tag, a tagged file has 1379 bytes (3 frames) to 3464
        // (8 frames).
        kb::WriteBytes(path, kb::SmallMp3(songs[i], gen.Between(3, 8), gen.Rng()));
        set->Paths.push_back(std::move(path));
    }
    return set;
}

// Each file carries a tag of 307,250 bytes, so 500 of them already take about 154 MB of disk and
// page cache.
constexpr int CoverFileCount = 500;
constexpr std::size_t CoverSize = 300 * 1024;

// An ID3v2.3 tag with a title and a front cover of Size bytes that look like a picture's.
std::string CoverTag(std::size_t Size)
{
    // A frame is its four-letter id, the size of the data, two zero flag bytes and the data.
    // ID3v2.3 writes this size as a plain big-endian number, unlike the tag's own size below:
    // 307,214 bytes of picture data give 00 04 B0 0E.
    auto frame = [](const char *Id, const std::string &Data) {
        std::string f(Id, 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            f += static_cast<char>(Data.size() >> shift);
        return f + std::string(2, '\0') + Data;
    };
    // Text encoding 0 (Latin-1), the MIME type with its closing zero, picture type 3 (front
    // cover), and the zero that ends an empty description. The picture's bytes follow directly.
    std::string picture = std::string(1, '\0') + "image/jpeg" + std::string(1, '\0') + '\3' + std::string(1, '\0');
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < Size; ++i)
        picture += static_cast<char>(rng() >> 24);
    const std::string body = frame("TIT2", std::string(1, '\0') + "Cover") + frame("APIC", picture);
    // The size in the header leaves out the header's own 10 bytes. It is stored in four bytes of 7
    // bits each: 307,240 becomes 0, 18, 96, 40, as 18 * 16384 + 96 * 128 + 40. A reader that took
    // 8 bits per byte would jump to the wrong place.
    const std::size_t n = body.size();
    std::string tag = "ID3";
    tag += {'\3',
            '\0',
            '\0',
            static_cast<char>(n >> 21 & 127),
            static_cast<char>(n >> 14 & 127),
            static_cast<char>(n >> 7 & 127),
            static_cast<char>(n & 127)};
    return tag + body;
}

// Puts the same tag before the first file of Lame. One file is enough, since MakeLameSet fills its
// set with copies of a single fixture. An empty set makes at() throw, which RunBenchmarks reports
// as a failed set-up.
std::unique_ptr<TFileSet> MakeCoverSet(const TFileSet &Lame)
{
    auto set = std::make_unique<TFileSet>();
    set->Name = "cover";
    set->Source = "300 kB ID3v2 + " + Lame.Source;
    const std::string tag = CoverTag(CoverSize);
    std::ifstream in(Lame.Paths.at(0), std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 0; i < CoverFileCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cover%04d.mp3", i + 1);
        std::string path = set->Dir.File(name);
        // The temporary stream closes at the end of this statement, so the file is written out
        // before the cache is warmed.
        std::ofstream(path, std::ios::binary) << tag << stream;
        set->Paths.push_back(std::move(path));
    }
    return set;
}

// Bytes and read calls of this process so far, as the kernel counts them.
std::pair<double, double> ReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0, bytes = 0, calls = 0;
    // Lines have the form "key: value", so the colon stays part of the key. If the file cannot be
    // opened, the loop does not run and both figures are 0.
    while (io >> key >> value) {
        if (key == "rchar:")
            bytes = value;
        else if (key == "syscr:")
            calls = value;
    }
    return {bytes, calls};
}

// Call it after the timed loop, when iterations() holds the real count. The inverted rate is time
// per file: a pass of 6 ms over 3000 files shows as 2 us.
void SetFileCounters(benchmark::State &State, const TFileSet &Set)
{
    auto files = static_cast<double>(Set.Paths.size());
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Set.Paths.size()));
    State.counters["per_file"] =
        benchmark::Counter(files, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Kelvane(benchmark::State &State, const TFileSet *Set)
{
    int valid = 0;
    for (auto _ : State) {
        // Reset on each pass, so the counter shows the files accepted in one pass, whatever the
        // number of iterations.
        valid = 0;
        for (const auto &p : Set->Paths) {
            TMPEGAudio a;
            a.SetFileName(p);
            valid += a.IsValid();
            benchmark::DoNotOptimize(a.Info.Duration);
        }
    }
    SetFileCounters(State, *Set);
    State.SetLabel(Set->Source);
    // A model that rejects the fixture would be measured on the wrong path.
    State.counters["valid"] = valid;
    // More passes, not timed, to count what the analysis reads of each file: as it runs,
    // and with the ID3v1 tag alone shown, where it reads no ID3v2 texts and what it reads
    // is the search's. Reading /proc/self/io is a read too: the cost of one look is taken off.
    const auto files = static_cast<double>(Set->Paths.size());
    // The difference of the first two looks is the cost of one look. Byte counts of 1000, 1100 and
    // 6,001,200 over 3000 files give (6,000,100 - 100) / 3000 = 2000 bytes per file.
    auto count = [&](const char *Bytes, const char *Reads) {
        const auto look = ReadSoFar();
        const auto before = ReadSoFar();
        for (const auto &p : Set->Paths) {
            TMPEGAudio a;
            a.SetFileName(p);
        }
        const auto after = ReadSoFar();
        State.counters[Bytes] = (after.first - before.first - (before.first - look.first)) / files;
        State.counters[Reads] = (after.second - before.second - (before.second - look.second)) / files;
    };
    count("bytes_read", "reads");
    // The choice belongs to no single object and outlasts this function. It is put back at the end
    // because the library may call the function again with more iterations, and later sets are
    // timed too.
    const TTagChoice choice = GetTagChoice();
    SetTagChoice(TTagChoice::V1Only);
    count("v1_bytes", "v1_reads");
    SetTagChoice(choice);
}

void BM_Bare(benchmark::State &State, const TFileSet *Set)
{
    unsigned char head[4];
    unsigned char tail[128];
    for (auto _ : State) {
        for (const auto &p : Set->Paths) {
            struct stat st;
            if (stat(p.c_str(), &st) != 0)
                continue;
            int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            benchmark::DoNotOptimize(pread(fd, head, sizeof head, 0));
            // Reads where an ID3v1 tag would lie. The offset needs a file of at least 128 bytes;
            // the smallest synthetic one has 1251.
            benchmark::DoNotOptimize(pread(fd, tail, sizeof tail, st.st_size - 128));
            close(fd);
            benchmark::ClobberMemory();
        }
    }
    SetFileCounters(State, *Set);
    State.SetLabel(Set->Source);
}

#ifdef KELVANE_HAVE_TAGLIB
void BM_TagLib(benchmark::State &State, const TFileSet *Set)
{
    int valid = 0;
    for (auto _ : State) {
        valid = 0;
        for (const auto &p : Set->Paths) {
            TagLib::MPEG::File f(p.c_str(), true, TagLib::AudioProperties::Average);
            // Both pointers may be null, for a file without readable properties or without an
            // ID3v1 tag; such a file still counts in the time.
            if (const auto *props = f.audioProperties()) {
                valid += props->bitrate() > 0;
                benchmark::DoNotOptimize(props->lengthInSeconds());
            }
            if (const auto *tag = f.ID3v1Tag()) {
                // Converting the texts to UTF-8 strings makes TagLib deliver usable fields, not
                // just a parsed tag.
                std::string title = tag->title().to8Bit(true);
                std::string artist = tag->artist().to8Bit(true);
                std::string album = tag->album().to8Bit(true);
                benchmark::DoNotOptimize(title.data());
                benchmark::DoNotOptimize(artist.data());
                benchmark::DoNotOptimize(album.data());
                benchmark::DoNotOptimize(tag->track());
            }
        }
    }
    SetFileCounters(State, *Set);
    State.SetLabel(Set->Source);
    State.counters["valid"] = valid;
}
#endif

// Held by pointer, so a set keeps its address when the vector grows or the set is moved in.
std::vector<std::unique_ptr<TFileSet>> g_Sets;

void Register()
{
    g_Sets.push_back(MakeSyntheticSet());
    // Without a usable fixture both the lame and the cover set are left out, and only the
    // synthetic one is measured.
    if (auto lame = kb::MakeLameSet(FileCount)) {
        // Must come before the move below, which leaves lame empty.
        auto cover = MakeCoverSet(*lame);
        g_Sets.push_back(std::move(lame));
        g_Sets.push_back(std::move(cover));
    }
    for (const auto &set : g_Sets) {
        kb::WarmCache(set->Paths);
        const TFileSet *s = set.get();
        benchmark::RegisterBenchmark(("Analysis/Kelvane/" + s->Name).c_str(), BM_Kelvane, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
        benchmark::RegisterBenchmark(("Analysis/Bare/" + s->Name).c_str(), BM_Bare, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
#ifdef KELVANE_HAVE_TAGLIB
        benchmark::RegisterBenchmark(("Analysis/TagLib/" + s->Name).c_str(), BM_TagLib, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
#endif
    }
}

void Targets(const kb::TResults &Results)
{
    for (const auto &set : g_Sets) {
        const kb::TResult *own = Results.Find("Analysis/Kelvane/" + set->Name);
        const kb::TResult *bare = Results.Find("Analysis/Bare/" + set->Name);
        const kb::TResult *tl = Results.Find("Analysis/TagLib/" + set->Name);
        // A run is missing when a filter left it out or it ended with an error; its target lines
        // are then skipped.
        if (!own)
            continue;
        double files = static_cast<double>(set->Paths.size());
        // RealNs covers a whole pass: 6,000,000 ns over 3000 files is 2 us per file, or 500,000
        // files/s.
        double ownUs = own->RealNs / files / 1000;
        std::string figure = kb::Fixed(files * 1e9 / own->RealNs, 0) + " files/s, " + kb::Fixed(ownUs, 2) + " us/file";
        if (bare) {
            double ratio = own->RealNs / bare->RealNs;
            kb::PrintTarget("Analysis/" + set->Name + " vs bare I/O",
                            figure + ", " + kb::Fixed(ratio, 2) + "x bare (" +
                                kb::Fixed(bare->RealNs / files / 1000, 2) + " us/file)",
                            "<= 2x bare", ratio <= 2.0);
        }
        // The cover files hold the same audio stream as the lame files, so a difference in bytes
        // read comes from the tag in front.
        const kb::TResult *plain = Results.Find("Analysis/Kelvane/lame");
        if (set->Name == "cover" && plain) {
            const double withCover = own->Counters.at("v1_bytes"), without = plain->Counters.at("v1_bytes");
            kb::PrintTarget("Analysis/cover bytes read, ID3v1 alone shown",
                            kb::Fixed(withCover, 0) + " bytes in " + kb::Fixed(own->Counters.at("v1_reads"), 1) +
                                " reads per file with a 300 kB ID3v2 cover, " + kb::Fixed(without, 0) + " in " +
                                kb::Fixed(plain->Counters.at("v1_reads"), 1) + " without; with the ID3v2 texts read " +
                                kb::Fixed(own->Counters.at("bytes_read"), 0) + " in " +
                                kb::Fixed(own->Counters.at("reads"), 1),
                            "no more than without the cover but the tag's 10-byte header", withCover <= without + 10);
        }
        if (tl) {
            // The other way up from the ratio to bare I/O: here above 1 means TagLib takes longer,
            // so 12 ms against 6 ms prints 2.00x.
            double ratio = tl->RealNs / own->RealNs;
            kb::PrintTarget("Analysis/" + set->Name + " vs TagLib",
                            figure + ", TagLib " + kb::Fixed(tl->RealNs / files / 1000, 2) + " us/file (" +
                                kb::Fixed(ratio, 2) + "x slower)",
                            "faster than TagLib", own->RealNs < tl->RealNs);
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    // Only after the runs, which use pointers to the sets, and still inside main rather than
    // during the destruction of globals.
    g_Sets.clear();
    return rc;
}
