#include "model/StatusText.h"

#include <string>

#include <gtest/gtest.h>

#include "model/MPEGAudio.h"

namespace {

TFormatSettings WithTimeFormat(const std::string &Format)
{
    TFormatSettings s = CFormatSettings();
    s.LongTimeFormat = Format;
    return s;
}

// Sums of playing times keep their hours: 72:47:10 used to show as 00:47:10.
TEST(FormatTimeSum, CountsHoursBeyondADay)
{
    struct Case {
        std::uint64_t Seconds;
        const char *Format;
        const char *Expected;
    } const cases[] = {
        {0, "hh:nn:ss", "00:00:00"},
        {3725, "hh:nn:ss", "01:02:05"},
        {86399, "hh:nn:ss", "23:59:59"},
        {86400, "hh:nn:ss", "24:00:00"},
        {72 * 3600 + 47 * 60 + 10, "hh:nn:ss", "72:47:10"},
        {72 * 3600 + 47 * 60 + 10, "h.nn.ss", "72.47.10"},
        {1000 * 3600 + 5, "hh:nn:ss", "1000:00:05"},
        // Below a day a 12-hour format reads as a clock; from a day on the marker, which
        // would call 36 hours an afternoon, is left out.
        {13 * 3600 + 5 * 60 + 9, "h.nn.ss am/pm", "1.05.09 pm"},
        {131070, "h.nn.ss am/pm", "36.24.30"},
        {131070, "AMPM h:nn", "36:24"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatTimeSum(c.Seconds, WithTimeFormat(c.Format)), c.Expected) << c.Seconds << " " << c.Format;
}

// "3.178E04" for 100,000 rows and "0.4282" for a row the list showed as 0.4 MB: sizes
// read the same way in every place, at every size.
TEST(FormatMegabytes, OneDecimalBelowAThousandWholeMegabytesGroupedAbove)
{
    constexpr std::uint64_t MiB = 1048576;
    const struct {
        std::uint64_t Bytes;
        const char *Want;
    } cases[] = {
        {0, "0"},
        {1, "0.0"},
        {MiB / 20 - 1, "0.0"},
        {(MiB + 19) / 20, "0.1"},  // halves round up (MiB / 20 is cut below the half)
        {449000, "0.4"},
        {MiB / 2, "0.5"},
        {3 * MiB + MiB / 2, "3.5"},
        {999 * MiB + MiB * 9 / 10, "999.9"},
        {999 * MiB + (MiB * 95 + 99) / 100, "1,000"},
        {4096 * MiB, "4,096"},
        {std::uint64_t(33323581440), "31,780"},
        {std::uint64_t(1) << 62, "4,398,046,511,104"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatMegabytes(c.Bytes, CFormatSettings()), c.Want) << c.Bytes;
    EXPECT_EQ(FormatMegabytes(std::int64_t(-5), CFormatSettings()), "0");
    TFormatSettings de = CFormatSettings();
    de.DecimalSeparator = ",";
    de.ThousandSeparator = ".";
    EXPECT_EQ(FormatMegabytes(std::uint64_t(449000), de), "0,4");
    EXPECT_EQ(FormatMegabytes(4096 * MiB, de), "4.096");
}

// 100,000 rows of a third of a megabyte: the sum in whole megabytes, grouped.
TEST(ComputeStatusTexts, ALargeSelectionsSizeReadsAsMegabytes)
{
    TMPEGAudioList list;
    std::vector<int> rows;
    for (int i = 0; i < 100000; ++i) {
        list.AddFile("/nowhere/f.mp3");
        list.GetItem(i)->Info.FileLength = 333235;
        rows.push_back(i);
    }
    EXPECT_EQ(ComputeStatusTexts(list, rows, CFormatSettings()).Summary, "Time 00:00:00   Dimension 31,780 MB");
    EXPECT_EQ(ComputeStatusTexts(list, {0}, CFormatSettings()).Summary, "Time 00:00:00   Dimension 0.3 MB");
}

TEST(ComputeStatusTexts, TheTimeOfTheSelectionKeepsItsHours)
{
    TMPEGAudioList list;
    for (int i = 0; i < 7; ++i)
        list.AddFile("/nowhere/f" + std::to_string(i) + ".mp3");
    // Six files of 12:07:51 and one left out of the selection.
    for (int i = 0; i < 7; ++i)
        list.GetItem(i)->Info.Duration = 12 * 3600 + 7 * 60 + 51;
    const TStatusTexts t = ComputeStatusTexts(list, {1, 2, 3, 4, 5, 6}, CFormatSettings());
    EXPECT_EQ(t.Files, "7 files");
    EXPECT_EQ(t.Selected, "6 selected");
    EXPECT_EQ(t.Summary, "Time 72:47:06   Dimension 0 MB");
}

}  // namespace
