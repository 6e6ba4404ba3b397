// The names of /dev/disk/by-label decoded into the labels they stand for.

#include "platform/VolumeLabel.h"

#include <gtest/gtest.h>

namespace {

TEST(VolumeLabel, LinkNamesDecodeToTheirLabels)
{
    const struct {
        const char *Name, *Label;
    } cases[] = {
        {"MUSIC", "MUSIC"},
        {"My\\x20Disk", "My Disk"},        // blanks are written as escapes
        {"A\\x2fB", "A/B"},                // so is the separator
        {"Caf\\xc3\\xa9", "Caf\xc3\xa9"},  // UTF-8 bytes one by one
        {"\\x5cx41", "\\x41"},             // an escaped backslash is not read again
        {"end\\x4", "end\\x4"},            // cut short
        {"bad\\x4G", "bad\\x4G"},          // not two hex digits
        {"tail\\x", "tail\\x"},
        {"lower\\x2F", "lower/"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeLabelName(c.Name), c.Label) << c.Name;
}

TEST(VolumeLabel, APathThatCannotBeExaminedHasNoLabel)
{
    EXPECT_EQ(GetVolumeLabel("/nonexistent/kelvane/file.mp3"), "");
}

}  // namespace
