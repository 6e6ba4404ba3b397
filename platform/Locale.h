#pragma once

#include <string>

// The user's number and time conventions, read once from the system locale at start.
struct TFormatSettings {
    std::string ThousandSeparator = ",";
    std::string DecimalSeparator = ".";
    std::string TimeSeparator = ":";
    std::string LongTimeFormat = "hh:nn:ss";
};

extern TFormatSettings FormatSettings;

// The conventions of the C/POSIX locale: ",", ".", ":" and "hh:nn:ss".
TFormatSettings CFormatSettings();

// Reads the conventions of the locale the environment names (LC_ALL, LC_NUMERIC,
// LC_TIME, LANG); the C/POSIX locale, or one that cannot be loaded, gives CFormatSettings().
TFormatSettings FormatSettingsFromLocale();

// Value with the thousands separator of FormatSettings (or Separator) between groups of
// three digits.
std::string FormatGrouped(long long Value);
std::string FormatGrouped(long long Value, const std::string &Separator);

// FormatSettings := FormatSettingsFromLocale().
void LoadFormatSettings();
