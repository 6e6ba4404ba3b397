#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/text/Cp1252.h"
#include "tests/support/ByteBuilders.h"
#include "model/MPEGAudio.h"
#include "model/text/TextUtils.h"

// Shared pieces of the benchmark programs: file sets made at start in a temporary folder
// from the fixtures' byte builders, realistic tag texts, and the target lines printed after the figures. Each program
// includes this header alone, so everything here is inline.
namespace kb {

using kt::Bytes;
using kt::TempDir;
using kt::WriteBytes;
using kt::WriteText;

// Reads every file once so that the timed runs find them in the page cache.
inline void WarmCache(const std::vector<std::string> &Paths)
{
    std::vector<char> buf(1 << 16);
    for (const auto &p : Paths) {
        int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (read(fd, buf.data(), buf.size()) > 0) {
        }
        close(fd);
    }
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo, no CRC, no padding: 417-byte frames.
constexpr std::uint32_t FrameWord = 0xFFFB9064u;
constexpr std::size_t FrameBytes = 417;

// Frames of the header above with random payload, as encoded audio looks to a reader.
inline void AppendFrames(Bytes &Out, int Count, std::mt19937 &Rng)
{
    for (int f = 0; f < Count; ++f) {
        kt::AppendWord(Out, FrameWord);
        for (std::size_t i = 4; i < FrameBytes; ++i)
            Out.push_back(static_cast<unsigned char>(Rng()));
    }
}

// One library entry: the tag texts (UTF-8) and numbers of one song.
struct TSong {
    std::string Artist;
    std::string Album;
    std::string Title;
    std::string Year;
    std::uint8_t Track = 0;
    std::uint8_t Genre = 255;
    bool Tagged = true;
};

// The 128-byte ID3v1.1 block of Song, texts encoded to Windows-1252.
inline Bytes TagBlock(const TSong &Song)
{
    return kt::TagBlock(Utf8ToCp1252(Song.Title), Utf8ToCp1252(Song.Artist), Utf8ToCp1252(Song.Album), Song.Year, "",
                        Song.Track, Song.Genre);
}

// A small MP3 file: a few frames, then the tag of Song when it has one.
// The body of an APIC frame: Latin-1, "image/jpeg", a front cover (type 3) without a
// description, and Size random bytes from Seed as the picture.
inline Bytes CoverFrameBody(std::size_t Size, unsigned Seed)
{
    Bytes picture{0};
    const std::string mime = "image/jpeg";
    picture.insert(picture.end(), mime.begin(), mime.end());
    picture.insert(picture.end(), {0, 3, 0});
    std::mt19937 rng(Seed);
    for (std::size_t i = 0; i < Size; ++i)
        picture.push_back(static_cast<unsigned char>(rng() >> 24));
    return picture;
}

inline Bytes SmallMp3(const TSong &Song, int Frames, std::mt19937 &Rng)
{
    Bytes out;
    out.reserve(static_cast<std::size_t>(Frames) * FrameBytes + 128);
    AppendFrames(out, Frames, Rng);
    if (Song.Tagged) {
        Bytes tag = TagBlock(Song);
        out.insert(out.end(), tag.begin(), tag.end());
    }
    return out;
}

// Song texts as a music collection has them: artists with a few albums of 8 to 15
// tracks each, names of one to five words, a few accented letters, some untagged files.
class TLibraryGenerator {
public:
    explicit TLibraryGenerator(std::uint32_t Seed) : m_Rng(Seed) {}

    std::vector<TSong> Make(std::size_t Count)
    {
        std::vector<TSong> songs;
        songs.reserve(Count);
        while (songs.size() < Count) {
            std::string artist = Name(1, 3);
            if (Chance(15))
                artist = "The " + artist;
            int albums = Between(1, 6);
            for (int a = 0; a < albums && songs.size() < Count; ++a) {
                std::string album = Name(1, 4);
                std::string year = std::to_string(Between(1960, 2024));
                auto genre = static_cast<std::uint8_t>(Between(0, 79));
                int tracks = Between(8, 15);
                for (int t = 1; t <= tracks && songs.size() < Count; ++t) {
                    TSong s;
                    s.Artist = Cut(artist);
                    s.Album = Cut(album);
                    s.Title = Cut(Name(1, 5));
                    s.Year = year;
                    s.Track = static_cast<std::uint8_t>(t);
                    s.Genre = genre;
                    s.Tagged = !Chance(3);
                    songs.push_back(std::move(s));
                }
            }
        }
        return songs;
    }

    int Between(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(m_Rng); }
    bool Chance(int Percent) { return Between(1, 100) <= Percent; }
    std::mt19937 &Rng() { return m_Rng; }

private:
    std::string Name(int MinWords, int MaxWords)
    {
        static constexpr std::array<std::string_view, 64> words = {
            "love",    "night",  "blue",     "fire",     "river",    "dance",  "heart",   "city",   "gold",   "rain",
            "summer",  "dream",  "shadow",   "light",    "road",     "stone",  "wild",    "silver", "echo",   "velvet",
            "storm",   "ocean",  "midnight", "garden",   "electric", "paper",  "winter",  "black",  "sun",    "moon",
            "highway", "angel",  "crystal",  "thunder",  "forever",  "island", "broken",  "golden", "neon",   "desert",
            "morning", "secret", "ghost",    "radio",    "sweet",    "little", "big",     "modern", "lonely", "happy",
            "café",    "señor",  "über",     "fröhlich", "déjà",     "noël",   "strasse", "mañana", "rock",   "soul",
            "jazz",    "funk",   "time",     "home"};
        int n = Between(MinWords, MaxWords);
        std::string out;
        for (int i = 0; i < n; ++i) {
            std::string_view w = words[static_cast<std::size_t>(Between(0, static_cast<int>(words.size()) - 1))];
            if (!out.empty())
                out += ' ';
            out += w[0] >= 'a' && w[0] <= 'z' ? static_cast<char>(w[0] - 'a' + 'A') : w[0];
            out.append(w.substr(1));
        }
        return out;
    }

    // Fields hold 30 characters.
    static std::string Cut(const std::string &Text) { return Text.substr(0, Utf8PrefixBytes(Text, 30)); }

    std::mt19937 m_Rng;
};

// Info of an entry as an analysed file of Song would have it, without the file.
inline void FillInfo(TMPEGInfo &Info, const TSong &Song, int Seconds, int BitRate)
{
    Info.Header = Song.Tagged ? "TAG" : "BAD";
    Info.SetArtist(Song.Tagged ? Song.Artist : "[notag]");
    Info.SetAlbum(Song.Tagged ? Song.Album : "[notag]");
    Info.SetTitle(Song.Tagged ? Song.Title : "Track" + std::to_string(Song.Track) + ".mp3");
    Info.Year = Song.Tagged ? Song.Year : "    ";
    Info.SetComment(Song.Tagged ? "" : "[notag]");
    Info.Track = Song.Tagged ? Song.Track : 0;
    Info.Genre = Song.Tagged ? Song.Genre : 255;
    Info.Version = 1;
    Info.Layer = 3;
    Info.SampleRate = 44100;
    Info.BitRate = BitRate;
    Info.Mode = 1;
    Info.FileLength = static_cast<std::int64_t>(Seconds) * BitRate * 125 + 128;
    Info.Duration = static_cast<std::uint16_t>(Seconds);
    Info.FrameLength = CalcFrameLength(1, 3, BitRate, 44100, 0);
    Info.FileDate = EncodeFileDate(1700000000);
}

// A set of files in a folder of its own.
struct TFileSet {
    std::string Name;
    std::string Source;  // the fixture copied, shown as the runs' label
    TempDir Dir;
    std::vector<std::string> Paths;
};

// Count copies of a lame-encoded fixture in tests/data that the model accepts, the
// smallest MPEG-1 layer III file with an ID3v1 tag when there is one (the common case),
// else the smallest; none when tests/data holds no such fixture.
inline std::unique_ptr<TFileSet> MakeLameSet(int Count)
{
    std::string best;
    std::pair<bool, std::uintmax_t> bestRank;  // (not the common case, size): lower is better
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(KELVANE_TEST_DATA, ec)) {
        if (e.path().extension() != ".mp3" || !e.is_regular_file() || e.file_size() > 256 * 1024)
            continue;
        TMPEGAudio probe;
        probe.SetFileName(e.path().string());
        if (!probe.IsValid())
            continue;
        bool common = probe.Info.Version == 1 && probe.Info.Layer == 3 && probe.Info.Header == "TAG";
        std::pair<bool, std::uintmax_t> rank{!common, e.file_size()};
        if (best.empty() || rank < bestRank) {
            best = e.path().string();
            bestRank = rank;
        }
    }
    if (best.empty())
        return nullptr;
    auto set = std::make_unique<TFileSet>();
    set->Name = "lame";
    set->Source = std::filesystem::path(best).filename().string();
    for (int i = 0; i < Count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "lame%04d.mp3", i + 1);
        std::string path = set->Dir.File(name);
        std::filesystem::copy_file(best, path);
        set->Paths.push_back(std::move(path));
    }
    return set;
}

// What reading a file takes at the least: stat, open, a 64 KiB read, the last 128 bytes,
// close. Buffer holds 64 KiB + 128 bytes.
inline void BareRead(const std::string &Path, std::vector<unsigned char> &Buffer)
{
    struct stat st;
    if (stat(Path.c_str(), &st) != 0)
        return;
    int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    benchmark::DoNotOptimize(read(fd, Buffer.data(), 65536));
    if (st.st_size > 128)
        benchmark::DoNotOptimize(pread(fd, Buffer.data() + 65536, 128, st.st_size - 128));
    close(fd);
    benchmark::ClobberMemory();
}

// The resident size of this process in bytes.
inline std::int64_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// Figures of the finished runs, by benchmark name, for the target lines.
struct TResult {
    double RealNs = 0;  // real time per iteration
    double CpuNs = 0;
    std::map<std::string, double> Counters;
};

class TResults {
public:
    void Add(const std::string &Name, const TResult &R) { m_Runs[Name] = R; }
    const TResult *Find(const std::string &Name) const
    {
        auto it = m_Runs.find(Name);
        return it == m_Runs.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, TResult> m_Runs;
};

class TCollectingReporter : public benchmark::ConsoleReporter {
public:
    explicit TCollectingReporter(OutputOptions Options) : ConsoleReporter(Options) {}

    void ReportRuns(const std::vector<Run> &Reports) override
    {
        for (const auto &r : Reports) {
            // With --benchmark_repetitions the median stands for the runs; it comes after them.
            if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median"))
                continue;
            TResult res;
            double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            res.RealNs = r.GetAdjustedRealTime() * toNs;
            res.CpuNs = r.GetAdjustedCPUTime() * toNs;
            for (const auto &[name, counter] : r.counters)
                res.Counters[name] = counter.value;
            // The name as registered, without the "min_time:" and "real_time" parts.
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            m_Results.Add(name, res);
        }
        ConsoleReporter::ReportRuns(Reports);
    }

    const TResults &Results() const { return m_Results; }

private:
    TResults m_Results;
};

// One line per target, collected by run.sh into its summary.
inline void PrintTarget(const std::string &What, const std::string &Figure, const std::string &Target, bool Met)
{
    std::cout << "target: " << What << ": " << Figure << " (target " << Target << "): " << (Met ? "met" : "MISSED")
              << std::endl;
}

inline std::string Fixed(double Value, int Decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, Value);
    return buf;
}

// Initialises the library, lets Register make the file sets and register the benchmarks,
// runs them with a console reporter that also keeps the figures, then hands those to
// Targets. With an explicit --benchmark_format the library's own reporter runs and no
// targets are printed.
inline int RunBenchmarks(int argc, char **argv, const std::function<void()> &Register,
                         const std::function<void(const TResults &)> &Targets)
{
    bool ownFormat = false;
    for (int i = 1; i < argc; ++i)
        ownFormat |= std::string_view(argv[i]).starts_with("--benchmark_format");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        Register();
    } catch (const std::exception &e) {
        std::cerr << "benchmark set-up failed: " << e.what() << std::endl;
        return 1;
    }
    if (ownFormat) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        auto options = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                             : benchmark::ConsoleReporter::OO_Tabular;
        TCollectingReporter reporter(options);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::cout.flush();
        Targets(reporter.Results());
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace kb
