// One cover set on 1,000 files of a folder, warm cache: the steps `kelvane-cli picture
// --add IMAGE FILE...` takes (the image loaded and checked once, every file checked, the
// journal's plan, then WriteTags of a front cover under the journal, each file's write noted),
// against a bare loop that writes the same resulting bytes of each file. Each file holds a
// small ID3v2.3 tag with 1 KiB of padding in front of lame's audio, so the ~300 kB picture
// does not fit and the writer rewrites the file: a copy beside it, synced, renamed over it,
// the folder synced. The bare loop does the same with no tag work and no journal: open a new
// file beside it, one write() of the rewritten file's bytes, fsync, rename, fsync of the
// folder. A third run adds to the bare loop what the journal's order costs by itself: an
// 800-byte note appended to a file and synced before each rename.

#include <cstdlib>
#include <fstream>

#include "bench/BenchSupport.h"
#include "model/MPEGAudio.h"
#include "model/batch/BatchTags.h"
#include "model/id3/CoverImage.h"
#include "model/id3/Id3v2Edit.h"
#include "model/id3/Id3v2Write.h"
#include "model/journal/JournalStore.h"
#include "tests/support/ByteBuilders.h"

namespace {

constexpr int FileCount = 1000;
constexpr std::size_t CoverSize = 300 * 1000;

struct TCoverSet {
    kt::TempDir Dir;
    std::string Image;
    std::string Folder;
    std::vector<std::string> Paths;
    std::vector<kt::Bytes> Originals;
};

std::unique_ptr<TCoverSet> g_Set;
double g_BytesPerFile = 0;

// A JPEG of about CoverSize bytes made by ImageMagick through the fixtures' script.
std::string MakeJpeg(const std::string &Path)
{
    const std::string script = std::string(KELVANE_TEST_DATA) + "/../frames/make_tagged.py";
    const std::string command =
        "/usr/bin/python3 '" + script + "' jpeg '" + Path + "' " + std::to_string(CoverSize) + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot make the JPEG cover (python3-mutagen and imagemagick are needed)");
    return Path;
}

std::unique_ptr<TCoverSet> MakeCoverSet()
{
    const kt::Bytes audio = kt::ReadBytes(std::string(KELVANE_TEST_DATA) + "/cbr-mpeg1-128k-stereo.mp3");
    auto set = std::make_unique<TCoverSet>();
    set->Image = MakeJpeg(set->Dir.File("cover.jpg"));
    set->Folder = set->Dir.File("album");
    std::filesystem::create_directory(set->Folder);
    kb::TLibraryGenerator gen(20270131);
    const std::vector<kb::TSong> songs = gen.Make(FileCount);
    for (int i = 0; i < FileCount; ++i) {
        const kb::TSong &song = songs[static_cast<std::size_t>(i)];
        const kt::Bytes frames = kt::Concat({
            kt::Id3v2Frame(3, "TIT2", kt::Id3v2TextBody(0, Utf8ToCp1252(song.Title))),
            kt::Id3v2Frame(3, "TPE1", kt::Id3v2TextBody(0, Utf8ToCp1252(song.Artist))),
            kt::Id3v2Frame(3, "TALB", kt::Id3v2TextBody(0, Utf8ToCp1252(song.Album))),
            kt::Id3v2Frame(3, "TRCK", kt::Id3v2TextBody(0, std::to_string(i % 12 + 1) + "/12")),
        });
        char name[32];
        std::snprintf(name, sizeof name, "%04d.mp3", i + 1);
        std::string path = set->Folder + "/" + name;
        set->Originals.push_back(kt::Concat({kt::Id3v2Tag(3, 0, frames, 1024), audio}));
        kt::WriteBytes(path, set->Originals.back());
        set->Paths.push_back(std::move(path));
    }
    return set;
}

// Bytes written by this process so far, as the kernel counts them.
double WrittenSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0, bytes = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            bytes = value;
    return bytes;
}

// What the command does after reading its arguments.
bool SetCover(const std::string &Image, const std::vector<std::string> &Names, TJournal &Journal)
{
    TId3v2Change change;
    TFrameEdit edit;
    const TCoverImage checked = LoadCoverImage(Image, edit.PictureData);
    if (!checked.Ok)
        return false;
    edit.Kind = TFrameEdit::SetPicture;
    edit.MimeType = checked.MimeType;
    edit.PictureType = 3;
    change.Frames.push_back(std::move(edit));
    for (const std::string &name : Names) {
        TMPEGAudio audio;
        audio.SetFileName(name);
        if (!audio.IsValid() || !audio.GetId3v2())
            return false;
    }
    benchmark::DoNotOptimize(TagWritesBeyondUndo(Names));
    TTagWriteJournal record(Journal, "picture", "picture 1000 files", Names, false, TTagWriteFor::Fields, nullptr,
                            true);
    for (const std::string &name : Names) {
        WriteTagsByCopy(name, change, nullptr);
        record.Written(name);
    }
    return true;
}

// Each run on the files as made: the first cover of each, as a user's run over a folder is.
void BM_SetCover(benchmark::State &State)
{
    TJournal journal(g_Set->Dir.File("journal"));
    double written = 0;
    std::size_t files = 0;
    for (auto _ : State) {
        State.PauseTiming();
        for (std::size_t i = 0; i < g_Set->Paths.size(); ++i)
            kt::WriteBytes(g_Set->Paths[i], g_Set->Originals[i]);
        sync();
        State.ResumeTiming();
        const double before = WrittenSoFar();
        if (!SetCover(g_Set->Image, g_Set->Paths, journal)) {
            State.SkipWithError("setting the cover failed");
            break;
        }
        written += WrittenSoFar() - before;
        files += g_Set->Paths.size();
    }
    State.SetItemsProcessed(State.iterations() * FileCount);
    g_BytesPerFile = written / static_cast<double>(std::max<std::size_t>(1, files));
    State.counters["bytes_written"] = g_BytesPerFile;
}

// The floor: the rewritten files written again, each as the writer does it, without the tag
// work and the journal.
void BM_BareRewrite(benchmark::State &State, bool Journal)
{
    std::vector<char> bytes;
    const std::string note(800, 'j');
    const std::string journalPath = g_Set->Dir.File("bare-journal");
    const int journal = open(journalPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    const int folder = open(g_Set->Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        State.SkipWithError("cannot open the folder");
        return;
    }
    for (auto _ : State) {
        for (const std::string &p : g_Set->Paths) {
            State.PauseTiming();
            // The bytes to write: each file with its cover set.
            bytes.resize(std::filesystem::file_size(p));
            const int in = open(p.c_str(), O_RDONLY | O_CLOEXEC);
            const bool read = in >= 0 && ::read(in, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (in >= 0)
                close(in);
            State.ResumeTiming();
            const std::string temp = p + ".new";
            const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (Journal && (write(journal, note.data(), note.size()) != static_cast<ssize_t>(note.size()) ||
                            fsync(journal) != 0)) {
                State.SkipWithError("bare journal write failed");
                break;
            }
            if (!read || out < 0 || write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
                fsync(out) != 0 || close(out) != 0 || rename(temp.c_str(), p.c_str()) != 0 || fsync(folder) != 0) {
                State.SkipWithError("bare write failed");
                break;
            }
        }
    }
    close(folder);
    close(journal);
    State.SetItemsProcessed(State.iterations() * FileCount);
}

void Register()
{
    g_Set = MakeCoverSet();
    // The files with their cover from the start, so that the bare loops find the bytes to
    // write in whichever order the runs come.
    TJournal journal(g_Set->Dir.File("set-up journal"));
    if (!SetCover(g_Set->Image, g_Set->Paths, journal))
        throw std::runtime_error("setting the cover failed");
    benchmark::RegisterBenchmark("Cover/Set one cover, WriteTags under the journal", BM_SetCover)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("Cover/Bare rewrite loop", BM_BareRewrite, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("Cover/Bare rewrite loop, a synced note before each rename", BM_BareRewrite, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
}

void Targets(const kb::TResults &Results)
{
    const kb::TResult *ours = Results.Find("Cover/Set one cover, WriteTags under the journal");
    const kb::TResult *bare = Results.Find("Cover/Bare rewrite loop");
    if (!ours || !bare)
        return;
    auto ms = [](const kb::TResult *r) { return kb::Fixed(r->RealNs / 1e6, 1) + " ms"; };
    const double ratio = ours->RealNs / bare->RealNs;
    kb::PrintTarget("one 300 kB cover set on 1,000 files of a folder, kelvane-cli picture's path / a bare loop "
                    "writing each rewritten file (write of a new file, fsync, rename, fsync of the folder)",
                    ms(ours) + " / " + ms(bare) + " = " + kb::Fixed(ratio, 2) + "x", "<= 2.0x", ratio <= 2.0);
    std::cout << "figure: bytes written per file: " << kb::Fixed(ours->Counters.at("bytes_written"), 0)
              << " (the rewritten file and the journal; files of "
              << kb::Fixed(static_cast<double>(std::filesystem::file_size(g_Set->Paths[0])), 0) << " bytes after)"
              << std::endl;
    if (const kb::TResult *noted = Results.Find("Cover/Bare rewrite loop, a synced note before each rename"))
        std::cout << "figure: the bare loop with an 800-byte note appended and synced before each rename, as the "
                     "journal does: "
                  << ms(noted) << " (" << kb::Fixed(ours->RealNs / noted->RealNs, 2) << "x)" << std::endl;
}

}  // namespace

int main(int argc, char **argv)
{
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    g_Set.reset();
    return rc;
}
