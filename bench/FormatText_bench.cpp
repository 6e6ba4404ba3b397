// FormatText of the main list's column templates, as the list view asks for each
// visible cell, and of the sort template that Sort and the HTML export expand.

#include "bench/BenchSupport.h"

namespace {

// Entries with the data of analysed files, without files: FormatText reads members only.
std::vector<TMPEGAudio> &Entries()
{
    static std::vector<TMPEGAudio> entries = [] {
        kb::TLibraryGenerator gen(99);
        std::vector<kb::TSong> songs = gen.Make(1024);
        std::vector<TMPEGAudio> out(songs.size());
        static constexpr std::array<int, 5> rates = {128, 160, 192, 256, 320};
        for (std::size_t i = 0; i < songs.size(); ++i) {
            kb::FillInfo(out[i].Info, songs[i], gen.Between(90, 600),
                         rates[static_cast<std::size_t>(gen.Between(0, static_cast<int>(rates.size()) - 1))]);
            out[i].Info.FileName() =
                "/home/user/Music/" + songs[i].Artist + "/" + songs[i].Album + "/" + songs[i].Title + ".mp3";
        }
        return out;
    }();
    return entries;
}

void BM_FormatText(benchmark::State &State, const char *Template)
{
    const std::vector<TMPEGAudio> &entries = Entries();
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : State) {
        std::string s = entries[i].FormatText(Template);
        bytes += s.size();
        benchmark::DoNotOptimize(s.data());
        i = (i + 1) & (entries.size() - 1);
    }
    benchmark::DoNotOptimize(bytes);
}

void Register()
{
    for (const char *t : {"%DF%", "%BR%", "%LM% MB", "%Artist%+%Album%+%Track%+%Title%"})
        benchmark::RegisterBenchmark(("FormatText/\"" + std::string(t) + "\"").c_str(), BM_FormatText, t)->MinTime(0.3);
}

// No target of its own: the figures feed the sort's and the list view's budgets.
void Targets(const kb::TResults &Results)
{
    for (const char *t : {"%DF%", "%BR%", "%LM% MB", "%Artist%+%Album%+%Track%+%Title%"}) {
        std::string name = "FormatText/\"" + std::string(t) + "\"";
        if (const kb::TResult *r = Results.Find(name))
            std::cout << "figure: " << name << ": " << kb::Fixed(r->CpuNs, 1) << " ns per call" << std::endl;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    return kb::RunBenchmarks(argc, argv, Register, Targets);
}
