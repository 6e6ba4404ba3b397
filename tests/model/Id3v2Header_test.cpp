/*
 * Checks how ID3v2 headers are parsed and how a run of tags at the start of a file is measured.
 * Small builders make headers and whole tags as byte vectors. Parse and TotalLength are tested on
 * single headers, TagsEnd on whole files through a callback that stands in for file reads.
 */
#include "model/id3/Id3v2Header.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

// A tag header of Major.Revision with Flags and the four size bytes as given.
Bytes Header(unsigned char Major, unsigned char Revision, unsigned char Flags, std::vector<unsigned char> SizeBytes)
{
    Bytes b = {'I', 'D', '3', Major, Revision, Flags};
    b.insert(b.end(), SizeBytes.begin(), SizeBytes.end());
    return b;
}

// The size bytes of a syncsafe Size.
std::vector<unsigned char> Syncsafe(std::uint32_t Size)
{
    // Each byte carries seven bits, highest first, with its top bit clear: 300 is 2 * 128 + 44 and
    // gives 0, 0, 2, 44. Bits of Size above the 28th are lost.
    return {static_cast<unsigned char>(Size >> 21 & 0x7F), static_cast<unsigned char>(Size >> 14 & 0x7F),
            static_cast<unsigned char>(Size >> 7 & 0x7F), static_cast<unsigned char>(Size & 0x7F)};
}

// A whole tag: header, TagSize bytes of body, and a footer when version 4 flags one.
Bytes Tag(unsigned char Major, std::uint32_t TagSize, unsigned char Flags = 0)
{
    Bytes b = Header(Major, 0, Flags, Syncsafe(TagSize));
    b.resize(b.size() + TagSize, 0);
    // The size field counts neither header nor footer, so a version 4 tag of size 300 with a
    // footer takes 10 + 300 + 10 = 320 bytes.
    if (Major == 4 && (Flags & Id3v2Header::FlagFooter)) {
        Bytes footer = Header(Major, 0, Flags, Syncsafe(TagSize));
        // The footer repeats the header's fields; only its marker is turned round.
        std::memcpy(footer.data(), "3DI", 3);
        b.insert(b.end(), footer.begin(), footer.end());
    }
    return b;
}

std::int64_t TagsEndOf(const Bytes &File)
{
    return Id3v2Header::TagsEnd(static_cast<std::int64_t>(File.size()), [&](std::int64_t Pos, unsigned char *Out) {
        // The copy has no bounds check: it relies on TagsEnd asking only for positions where a
        // whole header fits in the size it was given.
        std::memcpy(Out, File.data() + Pos, Id3v2Header::Size);
        return true;
    });
}

TEST(Id3v2Header, TellsATagHeaderFieldByField)
{
    struct Case {
        const char *Name;
        Bytes Header;
        bool IsTag;
        std::int64_t Length;
    };
    // The sizes are syncsafe: 0, 0, 2, 1 is 2 * 128 + 1 = 257, and four bytes of 0x7F give the
    // largest size, 0x0FFFFFFF.
    const Case cases[] = {
        {"version 2", Header(2, 0, 0, {0, 0, 0, 0}), true, 10},
        {"version 3, size 0x7F7F7F7F", Header(3, 0, 0, {0x7F, 0x7F, 0x7F, 0x7F}), true, 10 + 0x0FFFFFFF},
        {"version 4 with a footer", Header(4, 0, Id3v2Header::FlagFooter, {0, 0, 2, 1}), true, 10 + 257 + 10},
        {"the footer flag counts only in version 4", Header(3, 0, Id3v2Header::FlagFooter, {0, 0, 2, 1}), true, 267},
        {"revision 0xFE", Header(3, 0xFE, 0, {0, 0, 0, 5}), true, 15},
        {"revision 0xFF", Header(3, 0xFF, 0, {0, 0, 0, 5}), false, 0},
        {"version 1", Header(1, 0, 0, {0, 0, 0, 5}), false, 0},
        {"version 5", Header(5, 0, 0, {0, 0, 0, 5}), false, 0},
        {"a size byte of 0x80", Header(3, 0, 0, {0, 0x80, 0, 5}), false, 0},
        {"a size byte of 0xFF", Header(3, 0, 0, {0, 0, 0, 0xFF}), false, 0},
        {"lower-case marker", Bytes{'i', 'd', '3', 3, 0, 0, 0, 0, 0, 5}, false, 0},
        {"a footer is no header", Bytes{'3', 'D', 'I', 4, 0, 0, 0, 0, 0, 5}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Id3v2Header::THeader h;
        ASSERT_EQ(Id3v2Header::Parse(c.Header.data(), h), c.IsTag);
        // Fields and length are compared only for an accepted header; Length is a mere filler in
        // the refused cases.
        if (c.IsTag) {
            EXPECT_EQ(h.Major, c.Header[3]);
            EXPECT_EQ(h.Revision, c.Header[4]);
            EXPECT_EQ(h.Flags, c.Header[5]);
            EXPECT_EQ(Id3v2Header::TotalLength(h), c.Length);
        }
    }
}

TEST(Id3v2Header, TagsEndJumpsOverEveryTagInARow)
{
    auto cat = [](std::initializer_list<Bytes> Parts) {
        Bytes b;
        for (const auto &p : Parts)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    // Bytes of 0xFF cannot match the "ID3" marker, so the run of tags ends where the audio begins.
    const Bytes audio(100, 0xFF);
    struct Case {
        const char *Name;
        Bytes File;
        std::int64_t End;
    };
    // End is the offset behind the last tag: 310 + 30 = 340 for two tags. A size that leads past
    // the end gives 0 for the whole run, even where a good tag of 40 bytes came first.
    const Case cases[] = {
        {"no tag", audio, 0},
        {"one tag", cat({Tag(3, 300), audio}), 310},
        {"a version 4 tag with its footer", cat({Tag(4, 300, Id3v2Header::FlagFooter), audio}), 320},
        {"two tags", cat({Tag(3, 300), Tag(4, 20), audio}), 340},
        {"a tag that is the whole file", Tag(3, 300), 310},
        {"a size past the end of the file", cat({Header(3, 0, 0, Syncsafe(5000)), audio}), 0},
        {"a second tag past the end distrusts the run", cat({Tag(3, 30), Header(3, 0, 0, Syncsafe(5000)), audio}), 0},
        {"a file shorter than a header", Bytes{'I', 'D', '3', 3}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TagsEndOf(c.File), c.End);
    }
}

TEST(Id3v2Header, TagsEndStopsWhereTheReadFails)
{
    const Bytes file = Tag(3, 50);
    Bytes twice = file;
    twice.insert(twice.end(), file.begin(), file.end());
    std::vector<std::int64_t> asked;
    // The size passed in is 100 more than the 120 bytes held, so the second header at 60 lies well
    // inside the file and only the callback's refusal can end the run.
    auto end =
        Id3v2Header::TagsEnd(static_cast<std::int64_t>(twice.size() + 100), [&](std::int64_t Pos, unsigned char *Out) {
            // Recorded before the refusal, so that the failed request shows up in the list as
            // well.
            asked.push_back(Pos);
            if (Pos > 0)
                return false;
            std::memcpy(Out, twice.data(), Id3v2Header::Size);
            return true;
        });
    // A failed read keeps the end reached so far, 10 + 50 = 60, unlike a size past the end, which
    // resets it to 0.
    EXPECT_EQ(end, 60);
    // Only the headers are read, never the tags' bodies.
    EXPECT_EQ(asked, (std::vector<std::int64_t>{0, 60}));
}

}  // namespace
