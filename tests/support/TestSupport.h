#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <vector>

// Shared pieces of the model tests: temporary folders, file bytes and synthetic MPEG
// frames.
namespace kt {

using Bytes = std::vector<unsigned char>;

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return m_Path; }
    // Path() + "/" + Name.
    std::string File(const std::string &Name) const;

private:
    std::string m_Path;
};

// A copy of a fixture from tests/data in a temporary folder, removed afterwards.
class ScopedFileCopy {
public:
    explicit ScopedFileCopy(const std::string &FixtureName);
    const std::string &Path() const { return m_Path; }

private:
    TempDir m_Dir;
    std::string m_Path;
};

std::string DataPath(const std::string &FixtureName);
Bytes ReadBytes(const std::string &Path);
void WriteBytes(const std::string &Path, const Bytes &Data);
std::string ReadText(const std::string &Path);
void WriteText(const std::string &Path, const std::string &Text);

// A frame header word from its fields; VersionBits and LayerBits are the raw two-bit
// values (version 3 = MPEG-1, layer 1 = layer III), as are the indexes.
struct HeaderFields {
    unsigned VersionBits = 3;
    unsigned LayerBits = 1;
    bool Protected = false;  // protection bit 0: a CRC follows
    unsigned BitRateIndex = 9;  // 128 kbit/s for MPEG-1 layer III
    unsigned SampleIndex = 0;   // 44100 Hz for MPEG-1
    bool Padding = false;
    unsigned Mode = 0;
    bool Copyright = false;
    bool Original = false;
};
std::uint32_t HeaderWord(const HeaderFields &F);
void AppendWord(Bytes &Out, std::uint32_t W);
// A frame of Length bytes starting with header W, the rest filled with Fill.
void AppendFrame(Bytes &Out, std::uint32_t W, std::size_t Length, unsigned char Fill = 0);
// A 128-byte ID3v1.1 block from raw Windows-1252 field bytes.
Bytes TagBlock(const std::string &Title, const std::string &Artist, const std::string &Album,
               const std::string &Year, const std::string &Comment, unsigned char Track,
               unsigned char Genre);

// Runs a command line, returning its exit status and what it printed.
struct RunResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};
RunResult RunProgram(const std::vector<std::string> &Args, const std::string &Stdin = {});

// Caps the size of files this process may write while it lives; a write past the cap is
// cut short or refused with EFBIG instead of raising SIGXFSZ. Root ignores permission
// bits, so this is how the tests make a write fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t Max);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool Set() const { return m_Set; }

private:
    rlimit m_Old{};
    void (*m_OldSignal)(int) = nullptr;
    bool m_Set = false;
};

}  // namespace kt

namespace kt {

// Sets (or, with no value, unsets) an environment variable while it lives and restores
// the old state afterwards; the settings tests aim XDG_CONFIG_HOME at a TempDir with it.
class ScopedEnv {
public:
    ScopedEnv(const std::string &Name, const char *Value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string m_Name;
    std::string m_Old;
    bool m_HadOld = false;
};

}  // namespace kt

struct TTagData;

namespace kt {

// Count frames of Length bytes with header W, each filled after its header with Fill.
Bytes Frames(std::uint32_t W, std::size_t Length, int Count, unsigned char Fill = 0);

// The parts one after the other.
Bytes Concat(std::initializer_list<Bytes> Parts);

// Text N times over.
std::string Repeat(const std::string &Text, int N);

// The last 128 bytes of a file: its ID3v1 block when it has one.
Bytes LastBlock(const std::string &Path);

// The ID3v1.0 block with blank-padded fields, as the tag object writes it, from raw
// Windows-1252 field bytes; a field longer than its room is cut.
Bytes BlankTagBlock(const std::string &Title, const std::string &Artist, const std::string &Album,
                    const std::string &Year, const std::string &Comment, unsigned char Genre);

// Expects every field of the tag data, the marker included, to be Want's.
void ExpectSameTag(const TTagData &Got, const TTagData &Want);

}  // namespace kt
