#pragma once

#include <string>
#include <string_view>

// The code page of ID3v1 texts on disk: Windows-1252 unless chosen otherwise (the ID3v1
// code page setting, the CLI's --id3v1-encoding). Windows-1252 keeps its own codec; any
// other single-byte code page the system's converter (iconv) knows is read through a
// table that iconv fills once, when the page is chosen.
namespace CodePage {

constexpr const char *Default = "WINDOWS-1252";

// Chooses the code page of this process by its iconv name ("ISO-8859-1", "CP1250",
// "KOI8-R"); false, with the choice as it was, when iconv does not know the name or it
// is not a single-byte code page that holds ASCII. Not to be called while files are read.
bool SetId3v1(const std::string &Name);
// The name chosen, as given.
const std::string &Id3v1Name();

// UTF-8 of ID3v1 bytes; a byte the page leaves undefined becomes U+FFFD.
std::string Id3v1ToUtf8(std::string_view Bytes);
// ID3v1 bytes of UTF-8 text, one per character; what the page cannot hold becomes "?".
std::string Utf8ToId3v1(std::string_view Text);
// True when every character of Text has a code in the page.
bool FitsId3v1(std::string_view Text);

}  // namespace CodePage
