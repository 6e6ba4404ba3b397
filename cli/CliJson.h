#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/text/TextUtils.h"

// Texts for kelvane-cli's output. JSON strings must be UTF-8, while file names and the
// tool's arguments are whatever bytes the system hands over, so every writer here
// copes with bytes that are not UTF-8.

// Appends Text as a quoted JSON string: '"' and '\' escaped, NUL, the other control
// characters and DEL as \u00XX, every byte outside a valid UTF-8 sequence as U+FFFD.
void AppendJsonString(std::string &Out, std::string_view Text);
std::string JsonString(std::string_view Text);

// The shortest decimal form that reads back as the same double; "null" for a value
// JSON cannot hold (infinity, NaN).
std::string JsonNumber(double Value);

// Text with NUL, the other control characters and DEL written as \xHH, so that it stays
// on one line of a terminal.
std::string PrintableText(std::string_view Text);
