#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Translatable.h"
#include "platform/Locale.h"

class TMPEGAudioList;

// A time of day (the fraction of Value; whole days drop out) in a long time format of
// the letters h, hh, n, nn, s, ss, am/pm, a/p and ampm; other characters stand as they are.
std::string FormatTimeOfDay(double Value, const TFormatSettings &Settings);
// A sum of playing times in the same format. Below a day it is the time of day it reads
// as; from a day on the hours go on counting (72:47:10) and a 12-hour format's am/pm
// marker is left out.
std::string FormatTimeSum(std::uint64_t Seconds, const TFormatSettings &Settings);

// A size in mebibytes as a person reads it: one decimal below 1,000 ("0.4", "999.9"),
// whole ones with thousands separators from there ("4,096", "31,780"); nothing is "0".
// Halves round up. The list, the status bar, the editor and the outputs all show it.
std::string FormatMegabytes(std::uint64_t Bytes, const TFormatSettings &Settings);
std::string FormatMegabytes(std::int64_t Bytes, const TFormatSettings &Settings);

// The fixed words of the status bar, "%1" and "%2" standing for the figures. The window
// passes them translated.
struct TStatusWords {
    std::string Files = QT_TRANSLATE_NOOP("TStatusWords", "%1 files");
    std::string Selected = QT_TRANSLATE_NOOP("TStatusWords", "%1 selected");
    std::string Summary = QT_TRANSLATE_NOOP("TStatusWords", "Time %1   Dimension %2 MB");
};

// The three texts of the main window's status bar for a list and its selected rows
// (ascending). Entries before the first selected row do not count.
struct TStatusTexts {
    std::string Files;
    std::string Selected;
    std::string Summary;
};
TStatusTexts ComputeStatusTexts(const TMPEGAudioList &List, const std::vector<int> &SelectedRows,
                                const TFormatSettings &Settings, const TStatusWords &Words = {});
