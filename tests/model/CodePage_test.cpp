/*
 * Converts ID3v1 text between UTF-8 and a selectable one-byte code page, first by direct calls and
 * then through reading and writing a tag. The conversion calls take no page argument: they use the
 * page currently set, so each test puts a kt::ScopedCodePage in place before it converts anything.
 */
#include "model/text/CodePage.h"

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"
#include "tests/support/TestSupport.h"

TEST(CodePage, PagesOfTheSystemsConverterReadAndWriteTheirBytes)
{
    const struct {
        const char *Page;
        std::string Bytes, Text;
    } cases[] = {
        {"WINDOWS-1252", "caf\xE9 \x80", "café €"},
        {"ISO-8859-1", "caf\xE9 \x80", "café \xC2\x80"},
        {"WINDOWS-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"WINDOWS-1250", "\xC1rv\xEDzt\xFBr\xF5", "Árvíztűrő"},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Page);
        const kt::ScopedCodePage page(c.Page);
        ASSERT_TRUE(page.Set());
        EXPECT_EQ(CodePage::Id3v1ToUtf8(c.Bytes), c.Text);
        EXPECT_EQ(CodePage::Utf8ToId3v1(c.Text), c.Bytes);
        EXPECT_TRUE(CodePage::FitsId3v1(c.Text));
    }
    // Ü and ï have no code in Windows-1251. Each takes two bytes in UTF-8 but becomes a single
    // "?", while the n between them is kept.
    const kt::ScopedCodePage cyrillic("WINDOWS-1251");
    EXPECT_EQ(CodePage::Utf8ToId3v1("Ünï"), "?n?");
    EXPECT_FALSE(CodePage::FitsId3v1("Ünï"));
    // 0x98 is the one byte Windows-1251 leaves undefined.
    EXPECT_EQ(CodePage::Id3v1ToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(CodePage, UnknownAndMultiByteNamesAreRefused)
{
    // A known page is set first, so the name read at the end shows that a refused name leaves the
    // current page as it was.
    const kt::ScopedCodePage latin("ISO-8859-1");
    for (const char *name : {"NO-SUCH-PAGE", "UTF-8", "UTF-16", ""})
        EXPECT_FALSE(CodePage::SetId3v1(name)) << name;
    EXPECT_EQ(CodePage::Id3v1Name(), "ISO-8859-1");
}

TEST(CodePage, TheAnalysisAndTheTagWriteUseIt)
{
    kt::TempDir dir;
    const std::string path = dir.File("ru.mp3");
    const std::uint32_t w = kt::HeaderWord({});
    kt::WriteBytes(path, kt::Concat({kt::Frames(w, 417, 2),
                                     kt::TagBlock("Title", "\xCF\xF0\xE8\xE2\xE5\xF2", "", "", "", 0, 255)}));
    const kt::ScopedCodePage page("WINDOWS-1251");
    const kt::ScopedTagChoice v1(TTagChoice::V1Only);
    TMPEGAudio a;
    a.SetFileName(path);
    EXPECT_EQ(a.Info.Artist(), "Привет");
    a.SetArtist("Мир");
    ASSERT_EQ(a.WriteTag(), 0);
    // In an ID3v1 block the artist follows "TAG" (3 bytes) and the title (30 bytes), so it starts
    // at offset 33. Мир is three bytes in Windows-1251, at 33 to 35.
    const kt::Bytes block = kt::LastBlock(path);
    EXPECT_EQ(std::string(block.begin() + 33, block.begin() + 36), "\xCC\xE8\xF0");
}
