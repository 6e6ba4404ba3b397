#pragma once

#include <string>
#include <string_view>

// Rules of plain ASCII for names and keys: case folding of A-Z only (the registry, file
// names in a folder listing, template keys) and hex digits. Bytes outside ASCII never
// change or match across case.

char UpperCharAZ(char C);
std::string UpperCaseAZ(std::string_view Text);
bool SameTextAZ(std::string_view A, std::string_view B);
bool StartsWithTextAZ(std::string_view Text, std::string_view Prefix);

// The value of a hex digit (0-9, a-f, A-F); -1 for any other character.
int HexDigitValue(char C);
