#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

// The current user's registry hive, kept as a REGEDIT4 text file: a typed key/value store
// with string (REG_SZ), 32-bit integer (REG_DWORD) and byte (REG_BINARY) values. Key paths
// and value names compare without regard to the case of A-Z, as the registry does.

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// A value of the wrong type or a missing one read, or a value that could not be written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// $XDG_CONFIG_HOME/Dorvik/Kelvane.reg; ~/.config stands in for a variable that is unset,
// empty or not an absolute path.
std::string RegistryFileName();

// A hive file that cannot be parsed is renamed aside (Kelvane.reg.bad, or .bad.1, .bad.2
// when taken) and the store starts empty. The message for the error box goes to the hook,
// when one is installed, and is kept until TakeRegistryFileError fetches it.
using TRegistryErrorHook = std::function<void(const std::string &Message)>;
void SetRegistryErrorHook(TRegistryErrorHook Hook);
// The messages of files put aside since the last call (one a line), empty when none.
std::string TakeRegistryFileError();
// The same messages with their fixed texts apart, for the window to translate; either
// call takes them.
std::vector<TErrorText> TakeRegistryFileErrorTexts();

// An accessor rooted at HKEY_CURRENT_USER. OpenKey reads the file; every write replaces
// the file atomically (a temporary file in the same folder, renamed over it).
class TRegistry {
public:
    TRegistry();
    explicit TRegistry(std::string FileName);

    // Key is relative to HKEY_CURRENT_USER, as "Dorvik\Kelvane". False when the key is
    // missing (and CanCreate is false), when the file cannot be read, or when a new key
    // cannot be stored.
    bool OpenKey(const std::string &Key, bool CanCreate);
    void CloseKey();

    bool ValueExists(const std::string &Name) const;

    // Reads raise ERegistryException: "Invalid data type for '<Name>'" for a value of
    // another type, "Failed to get data for '<Name>'" for a missing one.
    std::string ReadString(const std::string &Name) const;
    std::int32_t ReadInteger(const std::string &Name) const;
    // Copies the bytes into the front of Buffer and returns their count; a value longer
    // than Buffer is of the wrong type.
    std::size_t ReadBinaryData(const std::string &Name, std::span<unsigned char> Buffer) const;

    // Writes raise ERegistryException "Failed to set data for '<Name>': <reason>" and
    // leave the file as it was.
    void WriteString(const std::string &Name, const std::string &Value);
    void WriteInteger(const std::string &Name, std::int32_t Value);
    void WriteBinaryData(const std::string &Name, std::span<const unsigned char> Data);

    const std::string &FileName() const { return m_FileName; }

    // One value: its data are the text (without a terminating NUL) for the string types,
    // four little-endian bytes for REG_DWORD, the bytes for every other type.
    struct TValue {
        std::string Name;
        std::uint32_t Type = REG_SZ;
        std::string Data;
    };
    struct TKey {
        std::string Path;  // full, as "HKEY_CURRENT_USER\Dorvik\Kelvane"
        std::vector<TValue> Values;
    };

private:
    const TValue *Find(const std::string &Name) const;
    void WriteValue(const std::string &Name, std::uint32_t Type, std::string Data);
    bool LoadFile();
    void SaveFile() const;

    std::string m_FileName;
    std::vector<TKey> m_Keys;
    std::size_t m_Current = NoKey;
    static constexpr std::size_t NoKey = static_cast<std::size_t>(-1);
};

// The value data's coding, which the text and the store share: the string types, a
// REG_DWORD's four little-endian bytes, a value set by its name (the first spelling stays).
bool IsRegistryTextType(std::uint32_t Type);
std::string RegistryDwordData(std::uint32_t Value);
std::uint32_t RegistryDwordValue(std::string_view Data);
void SetRegistryValue(TRegistry::TKey &Key, TRegistry::TValue Value);

// The hive file's text without the file (RegistryText.cpp): the keys of Text (none on an
// error, which names its line), and the text that stores Keys. A text that reads, written
// again, reads to the same keys.
struct TRegistryParseError {
    std::size_t Line;
    std::string Reason;
};
std::optional<TRegistryParseError> ParseRegistryText(std::string_view Text, std::vector<TRegistry::TKey> &Keys);
std::string RegistryText(const std::vector<TRegistry::TKey> &Keys);
