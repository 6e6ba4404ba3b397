#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// The fuzz targets: each takes arbitrary bytes, drives one reader of outside input with
// them and checks what must hold for every input. A broken property is raised as
// TFuzzFailure; the fuzzer turns it into a crash report, the regression test into a
// failure naming the input.
namespace kf {

class TFuzzFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

using TFuzzTarget = void (*)(const std::uint8_t *Data, std::size_t Size);

// The bytes as an audio file, analysed without and with a pump hook: the same record.
void FuzzAnalysis(const std::uint8_t *Data, std::size_t Size);
// The bytes up to the first NUL as a template, the rest as the fields of a file:
// FormatText equals the template read once.
void FuzzFormatText(const std::uint8_t *Data, std::size_t Size);
// The bytes as a playlist in a folder that holds one valid file: read on worker threads
// and on one thread the same, every line read, the valid entries saved and read again
// give the same names.
void FuzzPlaylist(const std::uint8_t *Data, std::size_t Size);
// The bytes as a settings file: when it reads, its text written again reads to the
// same keys, and writing is stable.
void FuzzSettingsFile(const std::uint8_t *Data, std::size_t Size);
// A tag block and a tag record from the bytes: decoding is stable through a write, and
// writing a record into a file keeps the audio and the file's track number and merges as
// "Not empties" says.
void FuzzTagBlock(const std::uint8_t *Data, std::size_t Size);
// A cell and a formula from the bytes: any text translates, one without R or C stays as
// it is, and a formula put together from references of known target gives their A1 names.
void FuzzR1C1(const std::uint8_t *Data, std::size_t Size);

// The bytes as the start of a file with an ID3v2 tag: the reader asks for no byte past
// the tag's end as its header states it, and every text it gives is valid UTF-8.
void FuzzId3v2(const std::uint8_t *Data, std::size_t Size);

// The bytes as a journal record file: it reads, reads as damaged, or is refused, and a
// record that reads is written again to the same record; the bytes as the fields of a
// record: encoded and decoded, the same record.
void FuzzJournal(const std::uint8_t *Data, std::size_t Size);
// The bytes as a file starting with an ID3v2 tag (or none), its title rewritten: the new
// tag reads with that title, the bytes after the tag are the same, every picture keeps its
// bytes, and the journal's record rebuilds the old tag byte for byte from the new file.
void FuzzId3v2Write(const std::uint8_t *Data, std::size_t Size);

struct TFuzzTargetInfo {
    const char *Name;  // the folder of its seeds and regressions
    TFuzzTarget Run;
};
inline constexpr TFuzzTargetInfo FuzzTargets[] = {
    {"analysis", FuzzAnalysis},     {"formattext", FuzzFormatText}, {"playlist", FuzzPlaylist},
    {"settings", FuzzSettingsFile}, {"tagblock", FuzzTagBlock},     {"r1c1", FuzzR1C1},
    {"id3v2", FuzzId3v2},           {"journal", FuzzJournal},       {"id3v2write", FuzzId3v2Write},
};

}  // namespace kf
