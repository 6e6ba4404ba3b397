#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/MPEGAudio.h"
#include "model/text/EntryTexts.h"

namespace {

using TIndex = TEntryTexts::TIndex;

// Every text of the block, in order.
std::vector<std::string> All(const TEntryTexts &Texts)
{
    std::vector<std::string> out;
    for (int i = 0; i < TEntryTexts::Count; ++i)
        out.emplace_back(Texts.Get(static_cast<TIndex>(i)));
    return out;
}

}  // namespace

// Each text is kept apart from the others whatever its length: empty, under the one-byte
// length, at it, past it, and past what 16 bits count.
TEST(EntryTexts, TextsOfAnyLengthKeepTheirNeighbours)
{
    const std::vector<std::string> lengths = {
        "", "x", std::string(254, 'a'), std::string(255, 'b'), std::string(256, 'c'), std::string(70000, 'd')};
    for (const std::string &value : lengths) {
        SCOPED_TRACE(value.size());
        TEntryTexts texts;
        std::vector<std::string> want = {"Title", "", "Album \xC3\xA9", "Comment", "VOL", "song.mp3"};
        for (int i = 0; i < TEntryTexts::Count; ++i)
            texts.Set(static_cast<TIndex>(i), want[static_cast<std::size_t>(i)]);
        for (int i = 0; i < TEntryTexts::Count; ++i) {
            texts.Set(static_cast<TIndex>(i), value);
            want[static_cast<std::size_t>(i)] = value;
            EXPECT_EQ(All(texts), want) << "after text " << i;
        }
    }
}

TEST(EntryTexts, CopiesAreApartAndEmptyHoldsNoBlock)
{
    TEntryTexts texts;
    EXPECT_EQ(texts.Block(), nullptr);
    texts.Set(TEntryTexts::Artist, "Artist");
    TEntryTexts copy = texts;
    copy.Set(TEntryTexts::Artist, "Other");
    EXPECT_EQ(texts.Get(TEntryTexts::Artist), "Artist");
    EXPECT_EQ(copy.Get(TEntryTexts::Artist), "Other");
    texts = copy;
    EXPECT_EQ(texts.Get(TEntryTexts::Artist), "Other");
    TEntryTexts moved = std::move(copy);
    EXPECT_EQ(moved.Get(TEntryTexts::Artist), "Other");
    moved.Set(TEntryTexts::Artist, "");
    EXPECT_EQ(moved.Block(), nullptr);
    // A text set from the block itself.
    texts.Set(TEntryTexts::Title, "Long enough to move the block around");
    texts.Set(TEntryTexts::Album, texts.Get(TEntryTexts::Title));
    EXPECT_EQ(texts.Get(TEntryTexts::Album), "Long enough to move the block around");
    EXPECT_EQ(texts.Get(TEntryTexts::Title), "Long enough to move the block around");
}

// The name comes back as it was given, whatever it holds; entries of one folder share it.
TEST(EntryTexts, FileNamesComeBackWhole)
{
    for (const std::string name : {"/music/a/song.mp3", "/song.mp3", "relative.mp3", "", "/music/folder/",
                                   "http://host/stream?x=/y", "/", "//double//slash.mp3", "/m/\xC3\xA9t\xC3\xA9.mp3"}) {
        SCOPED_TRACE(name);
        TMPEGInfo info;
        info.SetFileName(name);
        EXPECT_EQ(info.FileName(), name);
        EXPECT_EQ(std::string(info.FileFolder()) + std::string(info.FileLeaf()), name);
        const std::size_t slash = name.rfind('/');
        EXPECT_EQ(info.FileLeaf(), slash == std::string::npos ? name : name.substr(slash + 1));
    }
    TMPEGInfo a, b;
    a.SetFileName("/music/shared/one.mp3");
    b.SetFileName("/music/shared/two.mp3");
    EXPECT_EQ(a.FileFolder().data(), b.FileFolder().data());
    EXPECT_EQ(EntryFolders::Name(0), "");
    EXPECT_EQ(EntryFolders::Intern(""), 0u);
}

// Threads giving folders their numbers at once agree on them (run under TSan too).
TEST(EntryTexts, FoldersNumberedFromManyThreads)
{
    constexpr int Threads = 8, Folders = 3000;
    std::vector<std::vector<std::uint32_t>> ids(Threads, std::vector<std::uint32_t>(Folders));
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int f = 0; f < Folders; ++f) {
                // Each thread in another order, so that they meet on new folders.
                const int folder = (f * 7919 + t * 131) % Folders;
                ids[static_cast<std::size_t>(t)][static_cast<std::size_t>(folder)] =
                    EntryFolders::Intern("/threads/" + std::to_string(folder) + "/");
            }
        });
    for (std::thread &w : workers)
        w.join();
    for (int f = 0; f < Folders; ++f) {
        const std::uint32_t id = ids[0][static_cast<std::size_t>(f)];
        EXPECT_EQ(EntryFolders::Name(id), "/threads/" + std::to_string(f) + "/");
        for (int t = 1; t < Threads; ++t)
            EXPECT_EQ(ids[static_cast<std::size_t>(t)][static_cast<std::size_t>(f)], id);
    }
}
