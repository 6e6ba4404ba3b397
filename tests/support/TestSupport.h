#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "tests/support/ByteBuilders.h"

// Shared pieces of the model tests beyond the byte builders: fixture copies, running
// the command-line tool, file-size limits, environment variables, tag comparisons.
namespace kt {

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
// Runs a command line, returning its exit status and what it printed.
struct RunResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};
RunResult RunProgram(const std::vector<std::string> &Args, const std::string &Stdin = {});

// A file of Size bytes, mostly a hole, with Stream at its start and just past each quarter, at
// a whole number of frames of FrameLength bytes (the exact length, padding spread in):
// one stream of one bit rate to an analysis that samples it at a few places. False when
// the folder cannot hold a file of that size.
bool WriteSparseStream(const std::string &Path, const Bytes &Stream, std::int64_t Size, double FrameLength);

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
enum class TTagChoice : std::uint8_t;
enum class TTagWrite : std::uint8_t;

namespace kt {

// The tag choice of the process while it lives (the window's "Tags" setting).
class ScopedTagChoice {
public:
    explicit ScopedTagChoice(TTagChoice Choice);
    ~ScopedTagChoice();
    ScopedTagChoice(const ScopedTagChoice &) = delete;
    ScopedTagChoice &operator=(const ScopedTagChoice &) = delete;

private:
    TTagChoice m_Old;
};

// Which tags the writes of the process touch while it lives ("Write tags").
class ScopedTagWrite {
public:
    explicit ScopedTagWrite(TTagWrite Choice);
    ~ScopedTagWrite();
    ScopedTagWrite(const ScopedTagWrite &) = delete;
    ScopedTagWrite &operator=(const ScopedTagWrite &) = delete;

private:
    TTagWrite m_Old;
};

// The ID3v1 code page of the process while it lives; Set() says whether iconv took it.
class ScopedCodePage {
public:
    explicit ScopedCodePage(const std::string &Name);
    ~ScopedCodePage();
    ScopedCodePage(const ScopedCodePage &) = delete;
    ScopedCodePage &operator=(const ScopedCodePage &) = delete;
    bool Set() const { return m_Set; }

private:
    std::string m_Old;
    bool m_Set = false;
};

}  // namespace kt

namespace kt {

// Text N times over.
std::string Repeat(const std::string &Text, int N);

// The last 128 bytes of a file: its ID3v1 block when it has one.
Bytes LastBlock(const std::string &Path);

// The audio of a file that starts with an ID3v2 tag: the bytes after that tag, up to the
// ID3v1 block if there is one.
Bytes AudioOf(const std::string &Path);

// Expects every field of the tag data, the marker included, to be Want's.
void ExpectSameTag(const TTagData &Got, const TTagData &Want);

}  // namespace kt

namespace kt {

// The permission cases run as an ordinary user: root may write any file, so a test that
// runs as root does the part under test as `nobody` instead of skipping it.
bool RunsAsRoot();
// Body run in a child process as nobody (as the process itself when it is not root);
// its return value, or -1 when the child could not become nobody or died.
// Reaps what is left to this process (a subreaper) once a program it started was killed,
// the writer process that program left among them, within a generous ceiling: false when
// one outlives it.
bool ReapOrphans();

int AsOrdinaryUser(const std::function<int()> &Body);
// Args with what runs them as nobody in front when the process is root.
std::vector<std::string> AsOrdinaryUser(std::vector<std::string> Args);
// Path and every folder above it up to the temporary folder opened to other users, so
// that nobody reaches the fixtures a test made.
void OpenToOthers(const std::string &Path);

}  // namespace kt
