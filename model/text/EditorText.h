#pragma once

#include <cstdint>
#include <string>

// The figures of the single-file editor's memo and its track field.

// A date-time value (days since 30 December 1899) as "d.m.yyyy hh:nn:ss", and its time
// of day as "hh:nn:ss", with the user's time separator.
std::string FormatDayTime(double DateTime);
std::string FormatClockTime(double DateTime);
// Text as an integer the way the track field reads it: leading blanks, a sign, decimal
// digits or "$"/"0x" hexadecimal, within 32 bits; anything else is 0.
int TrackNumber(const std::string &Text);
