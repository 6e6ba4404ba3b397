#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Format with "%1" .. "%9" replaced by Args in one pass (a "%n" without an argument stays);
// the arguments go in as the bytes they are. Translated texts carry their data this way.
std::string FormatArgs(std::string_view Format, std::initializer_list<std::string> Args);
std::string FormatArgs(std::string_view Format, const std::vector<std::string> &Args);

// Names as one text, ", " between them, for the messages that list files.
std::string JoinNames(const std::vector<std::string> &Names);
