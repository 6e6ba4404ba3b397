#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/AsciiText.h"  // the A-Z case folding the model shares
#include "platform/TextArgs.h"

// Small text operations of the audio model. Texts are UTF-8; where an operation counts,
// cuts or pads characters, a character is one UTF-8 sequence and an invalid byte counts
// as one character. Positions are 1-based, as the template language counts them.

// Length in bytes of the character that starts at byte Pos of Text (1 to 4; 0 at the end).
std::size_t Utf8CharLength(std::string_view Text, std::size_t Pos);
// Length of the valid UTF-8 sequence that starts at byte Pos of Text (1 to 4), 0 when
// the byte there does not start one (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, a cut sequence) or Pos is at the end.
std::size_t ValidUtf8Length(std::string_view Text, std::size_t Pos);
// Appends the UTF-8 sequence of the code point Code (at most U+10FFFF).
void AppendUtf8(std::string &Out, std::uint32_t Code);
// True when all of Text is well-formed UTF-8.
bool IsValidUtf8(std::string_view Text);
// Number of characters of Text.
std::size_t Utf8Length(std::string_view Text);
// The bytes of the first N characters of Text (all of Text when it is shorter).
std::size_t Utf8PrefixBytes(std::string_view Text, std::size_t N);
// The first character of Text, empty when Text is empty.
std::string_view Utf8FirstChar(std::string_view Text);

// Time of day of Seconds (0 to 86,399) as a fraction of a day; EConvertError otherwise.
double SecondsToTime(int Seconds);

// The parts of a date-time value: its whole part counts days from 30 December 1899, the
// magnitude of its fraction is the time of day (also for days before that date); the
// time is rounded to the millisecond.
struct TDateTimeParts {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
};
TDateTimeParts DecodeDateTime(double Value);

// N with at least two digits ("05").
std::string TwoDigits(int N);

// "hh:nn:ss" of the parts, with the given time separator in place of the colons.
std::string ClockText(const TDateTimeParts &T, const std::string &TimeSeparator);

// A playing time of Seconds as the list and the printout show it: "mm:ss" below an hour,
// as "%DF%" writes it, and "h:mm:ss" from one hour on, so no hour is dropped.
std::string PlayingTimeText(int Seconds, const std::string &TimeSeparator);

// Position of the first Sub in Text at Start or later, 0 when there is none.
std::size_t PosFrom(std::string_view Text, std::string_view Sub, std::size_t Start);

std::string BoolToText(bool Flag, const std::string &YesText, const std::string &NoText);

// Cut at the first NUL, then drop trailing NULs and spaces.
std::string TrimRightText(std::string_view Text);
// Drop leading spaces (code 32 only).
std::string TrimLeftText(std::string_view Text);
// TrimRightText, then TrimLeftText.
std::string TrimText(std::string_view Text);
std::string_view TrimTextView(std::string_view Text);

// Field splitting at any of the Delimiters (a set of ASCII characters).
int FieldCount(std::string_view Text, std::string_view Delimiters);
std::string ExtractField(std::string_view Text, int N, std::string_view Delimiters);
std::string_view ExtractFieldView(std::string_view Text, int N, std::string_view Delimiters);
// The first Fields.size() fields at once, in one pass that stops after the last of them;
// a missing field is empty, as ExtractFieldView gives it. Returns how many of them begin
// within Text (FieldCount's, but that a lone delimiter begins one empty field). Inline: the template items split on
// every expansion, and with the delimiters known where it is called the compiler makes the test a compare or two.
inline std::size_t SplitFields(std::string_view Text, std::string_view Delimiters, std::span<std::string_view> Fields)
{
    std::size_t start = 0, found = 0;
    for (std::string_view &field : Fields) {
        std::size_t end = start;
        for (; end < Text.size(); ++end) {
            bool delimiter = false;
            for (char d : Delimiters)
                delimiter |= Text[end] == d;
            if (delimiter)
                break;
        }
        field = start < Text.size() ? Text.substr(start, end - start) : std::string_view{};
        found += start < Text.size();
        start = end + 1;
    }
    return found;
}

// N copies of the character C (one UTF-8 sequence); empty when N <= 0.
std::string RepeatChar(std::string_view C, int N);

// Not empty, and only digits and points.
bool IsNumberText(std::string_view Text);

// The first N characters of Text.
std::string LeftText(std::string_view Text, int N);

// Exactly N characters: the text cut or filled with Fill (one character).
std::string AlignLeft(std::string_view Text, int N, std::string_view Fill);
std::string AlignRight(std::string_view Text, int N, std::string_view Fill);
std::string AlignCenter(std::string_view Text, int N, std::string_view Fill);
