#pragma once

#include <string>
#include <string_view>
#include <vector>

// ID3v1 fields are Windows-1252 on disk. The five codes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the code points of the same value,
// so a field read and written back keeps its bytes.

// UTF-8 text of Windows-1252 bytes.
std::string Cp1252ToUtf8(std::string_view Bytes);
// UTF-8 of one Windows-1252 code.
std::string Cp1252CharToUtf8(unsigned char Code);
// Windows-1252 bytes of UTF-8 text, one byte per character; a character that
// Windows-1252 cannot hold, and an invalid byte, become "?".
std::string Utf8ToCp1252(std::string_view Text);
// True when every character of Text has a Windows-1252 code.
bool FitsCp1252(std::string_view Text);
// The characters of Texts that Windows-1252 cannot hold (an invalid byte among them), each
// once, in the order met, with a blank between two: what the tag editors name as written
// "?". Empty when every character fits.
std::string CharsOutsideCp1252(const std::vector<std::string> &Texts);
// The same for the characters that Fits refuses.
std::string CharsOutside(const std::vector<std::string> &Texts, bool (*Fits)(std::string_view));
