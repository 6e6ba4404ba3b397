#include "platform/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translatable.h"

namespace {

constexpr std::string_view RootPrefix = "HKEY_CURRENT_USER\\";
constexpr std::string_view FileHeader = "REGEDIT4";
constexpr std::string_view LineEnd = "\r\n";
// The registry editor keeps lines of hex data within 80 columns.
constexpr std::size_t LineWidth = 80;

TRegistryErrorHook g_ErrorHook;
std::string g_PendingErrors;
std::vector<TErrorText> g_PendingErrorTexts; // the same messages, fixed texts apart from data
// Files that could not be put aside: reported once, then treated as unreadable so that
// no write replaces them.
std::set<std::string> g_KeptBadFiles;

char FoldAZ(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameAZ(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (FoldAZ(A[i]) != FoldAZ(B[i]))
            return false;
    return true;
}

bool StartsWithAZ(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() && SameAZ(Text.substr(0, Prefix.size()), Prefix);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits, nothing else.
std::optional<std::uint32_t> ParseHex32(std::string_view s)
{
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

bool IsTextType(std::uint32_t Type)
{
    return Type == REG_SZ || Type == REG_EXPAND_SZ;
}

std::string DwordBytes(std::uint32_t v)
{
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(v >> (8 * i) & 0xFF);
    return b;
}

std::uint32_t DwordValue(std::string_view b)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[i]);
    return v;
}

using TKeys = std::vector<TRegistry::TKey>;

TRegistry::TKey *FindKey(TKeys &Keys, std::string_view Path)
{
    for (auto &key : Keys)
        if (SameAZ(key.Path, Path))
            return &key;
    return nullptr;
}

void SetValue(TRegistry::TKey &Key, TRegistry::TValue Value)
{
    for (auto &v : Key.Values)
        if (SameAZ(v.Name, Value.Name)) {
            // The registry keeps the spelling the value was created with.
            v.Type = Value.Type;
            v.Data = std::move(Value.Data);
            return;
        }
    Key.Values.push_back(std::move(Value));
}

// ---------------------------------------------------------------------------------------
// Reading the file

class TParser {
public:
    explicit TParser(std::string_view Text)
    {
        // An editor may have put a UTF-8 byte-order mark in front.
        if (Text.substr(0, 3) == "\xEF\xBB\xBF")
            Text.remove_prefix(3);
        while (!Text.empty()) {
            std::size_t lf = Text.find('\n');
            m_Lines.push_back(Text.substr(0, lf));
            Text = lf == std::string_view::npos ? std::string_view{} : Text.substr(lf + 1);
        }
    }

    std::optional<TRegistryParseError> Parse(TKeys &Keys)
    {
        if (m_Lines.empty() || TrimBlanks(m_Lines[0]) != FileHeader)
            return TRegistryParseError{1, "the first line is not " + std::string(FileHeader)};
        TRegistry::TKey *current = nullptr;
        for (m_Line = 1; m_Line < m_Lines.size(); ++m_Line) {
            std::string_view line = TrimBlanks(m_Lines[m_Line]);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                if (line.back() != ']')
                    return Error("a key line without its closing bracket");
                std::string_view path = line.substr(1, line.size() - 2);
                if (path.empty() || path.front() == '-')
                    return Error("a key without a name, or one marked for deletion");
                current = FindKey(Keys, path);
                if (!current)
                    current = &Keys.emplace_back(TRegistry::TKey{std::string(path), {}});
                continue;
            }
            if (line.front() != '"' && line.front() != '@')
                return Error("neither a key nor a value");
            if (!current)
                return Error("a value before the first key");
            TRegistry::TValue value;
            if (auto err = ParseValue(line, value))
                return err;
            SetValue(*current, std::move(value));
        }
        return std::nullopt;
    }

private:
    TRegistryParseError Error(std::string Reason) const { return {m_Line + 1, std::move(Reason)}; }

    // A quoted text at the front of s, with \\ and \" escaped; s is left after the quote.
    std::optional<TRegistryParseError> ParseQuoted(std::string_view &s, std::string &Out) const
    {
        Out.clear();
        for (std::size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                s.remove_prefix(i + 1);
                return std::nullopt;
            }
            if (c == '\\') {
                if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                    return Error("a backslash that escapes neither \\ nor \"");
                c = s[++i];
            }
            Out += c;
        }
        return Error("a text without its closing quote");
    }

    std::optional<TRegistryParseError> ParseValue(std::string_view s, TRegistry::TValue &Value)
    {
        if (s.front() == '@') {
            s.remove_prefix(1);
        } else if (auto err = ParseQuoted(s, Value.Name)) {
            return err;
        }
        s = TrimBlanks(s);
        if (s.empty() || s.front() != '=')
            return Error("a value name without \"=\"");
        s = TrimBlanks(s.substr(1));
        if (!s.empty() && s.front() == '"') {
            Value.Type = REG_SZ;
            if (auto err = ParseQuoted(s, Value.Data))
                return err;
            if (!TrimBlanks(s).empty())
                return Error("text after the closing quote");
            return std::nullopt;
        }
        if (StartsWithAZ(s, "dword:")) {
            auto v = ParseHex32(s.substr(6));
            if (!v)
                return Error("a dword that is not 1 to 8 hex digits");
            Value.Type = REG_DWORD;
            Value.Data = DwordBytes(*v);
            return std::nullopt;
        }
        if (StartsWithAZ(s, "hex:")) {
            Value.Type = REG_BINARY;
            s.remove_prefix(4);
        } else if (StartsWithAZ(s, "hex(")) {
            std::size_t close = s.find("):");
            auto type = close == std::string_view::npos ? std::nullopt : ParseHex32(s.substr(4, close - 4));
            if (!type)
                return Error("a hex(type) without a hex type number");
            Value.Type = *type;
            s.remove_prefix(close + 2);
        } else {
            return Error("a value that is not a text, a dword or hex data");
        }
        return ParseHexList(s, Value);
    }

    // Bytes as "01,02,ff"; a line ending in a backslash goes on in the next line.
    std::optional<TRegistryParseError> ParseHexList(std::string_view s, TRegistry::TValue &Value)
    {
        std::string list(s);
        const std::size_t first = m_Line;
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (++m_Line == m_Lines.size()) {
                m_Line = first;
                return Error("hex data continued after the last line");
            }
            list += TrimBlanks(m_Lines[m_Line]);
        }
        std::string_view rest = TrimBlanks(list);
        // The registry editor leaves no comma at the end, but one is harmless.
        if (!rest.empty() && rest.back() == ',')
            rest.remove_suffix(1);
        std::string bytes;
        while (!rest.empty()) {
            std::size_t comma = rest.find(',');
            std::string_view item = TrimBlanks(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            auto b = item.size() <= 2 ? ParseHex32(item) : std::nullopt;
            if (!b)
                return Error("hex data that is not a list of bytes");
            bytes += static_cast<char>(*b);
        }
        // The string types are stored with their terminating NUL.
        if (IsTextType(Value.Type) && !bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        Value.Data = std::move(bytes);
        return std::nullopt;
    }

    std::vector<std::string_view> m_Lines;
    std::size_t m_Line = 0;
};

// ---------------------------------------------------------------------------------------
// Writing the file

std::string Quoted(std::string_view Text)
{
    std::string out = "\"";
    for (char c : Text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A line break or a NUL cannot stand inside a quoted text of the file.
bool FitsQuoted(std::string_view Text)
{
    return Text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void AppendValue(std::string &Out, const TRegistry::TValue &Value)
{
    std::string line = Value.Name.empty() ? "@=" : Quoted(Value.Name) + "=";
    if (Value.Type == REG_SZ && FitsQuoted(Value.Data)) {
        Out += line + Quoted(Value.Data) + std::string(LineEnd);
        return;
    }
    char buf[24];
    if (Value.Type == REG_DWORD && Value.Data.size() == 4) {
        std::snprintf(buf, sizeof buf, "dword:%08x", DwordValue(Value.Data));
        Out += line + buf + std::string(LineEnd);
        return;
    }
    if (Value.Type == REG_BINARY) {
        line += "hex:";
    } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", Value.Type);
        line += buf;
    }
    std::string bytes = Value.Data;
    if (IsTextType(Value.Type))
        bytes += '\0';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i + 1 < bytes.size() ? "%02x," : "%02x",
                      static_cast<unsigned char>(bytes[i]));
        // Room for the backslash that continues the line.
        if (line.size() + std::char_traits<char>::length(buf) > LineWidth - 1 && line.size() > 2) {
            Out += line + "\\" + std::string(LineEnd);
            line = "  ";
        }
        line += buf;
    }
    Out += line + std::string(LineEnd);
}

}  // namespace

std::string RegistryText(const TKeys &Keys)
{
    std::string out(FileHeader);
    out += LineEnd;
    for (const auto &key : Keys) {
        out += std::string(LineEnd) + "[" + key.Path + "]" + std::string(LineEnd);
        for (const auto &value : key.Values)
            AppendValue(out, value);
    }
    return out + std::string(LineEnd);
}

std::optional<TRegistryParseError> ParseRegistryText(std::string_view Text, TKeys &Keys)
{
    Keys.clear();
    auto error = TParser(Text).Parse(Keys);
    if (error)
        Keys.clear();
    return error;
}

namespace {

// ---------------------------------------------------------------------------------------
// The file itself

// A settings file is a few kilobytes; one past this is no settings file.
constexpr std::size_t MaxFileSize = 1 << 20;

// The whole file into Text: 0, or the errno that kept it from being read. Only a regular
// file is read, so a FIFO cannot hold the start and a device cannot be read without end.
int ReadFileText(const std::string &Name, std::string &Text)
{
    TFile file;
    if (const int err = file.Open(Name))
        return err;
    return file.ReadAll(Text, MaxFileSize);
}

// Creates the missing folders of Folder, each readable by the user only.
void MakeFolders(const std::string &Folder)
{
    for (std::size_t slash = Folder.find('/', 1);; slash = Folder.find('/', slash + 1)) {
        std::string part = Folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            int err = errno;
            throw EInOutError(err, "Unable to create the folder " + part + ": " + SysErrorMessage(err));
        }
        if (slash == std::string::npos || slash + 1 == Folder.size())
            return;
    }
}

// Renames Name to Name.bad (or .bad.1, .bad.2, ...) without replacing an older one.
std::optional<std::string> RenameAside(const std::string &Name, int &Err)
{
    for (int n = 0; n < 100000; ++n) {
        std::string aside = Name + ".bad" + (n ? "." + std::to_string(n) : std::string());
        if (renameat2(AT_FDCWD, Name.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without RENAME_NOREPLACE: a hard link also refuses a taken name.
            if (link(Name.c_str(), aside.c_str()) == 0) {
                unlink(Name.c_str());
                return aside;
            }
        }
        if (errno != EEXIST) {
            Err = errno;
            return std::nullopt;
        }
    }
    Err = EEXIST;
    return std::nullopt;
}

void ReportBadFile(const TErrorText &Text)
{
    const std::string message = FormatArgs(Text.Text, Text.Args);
    if (!g_PendingErrors.empty())
        g_PendingErrors += '\n';
    g_PendingErrors += message;
    g_PendingErrorTexts.push_back(Text);
    if (g_ErrorHook)
        g_ErrorHook(message);
}

// Renames a bad file aside and reports it with the text Aside, whose last datum is the
// new name; a file that cannot be renamed is reported with Kept, whose last datum is the
// reason, and kept from every write. False when the file had to stay.
bool PutAside(const std::string &Name, const char *Aside, const char *Kept, std::vector<std::string> Args)
{
    int err = 0;
    const std::optional<std::string> aside = RenameAside(Name, err);
    if (!aside)
        g_KeptBadFiles.insert(Name);
    Args.push_back(aside ? *aside : SysErrorMessage(err));
    TErrorText message(aside ? Aside : Kept, {});
    message.Args = std::move(Args);
    ReportBadFile(message);
    return aside.has_value();
}

}  // namespace

std::string RegistryFileName()
{
    std::string base;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd *pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? pw->pw_dir : "";
        }
        base = std::string(home);
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        base += "/.config";
    }
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/Dorvik/Kelvane.reg";
}

void SetRegistryErrorHook(TRegistryErrorHook Hook)
{
    g_ErrorHook = std::move(Hook);
}

std::string TakeRegistryFileError()
{
    g_PendingErrorTexts.clear();
    return std::exchange(g_PendingErrors, std::string());
}

std::vector<TErrorText> TakeRegistryFileErrorTexts()
{
    g_PendingErrors.clear();
    return std::exchange(g_PendingErrorTexts, {});
}

TRegistry::TRegistry() : TRegistry(RegistryFileName()) {}

TRegistry::TRegistry(std::string FileName) : m_FileName(std::move(FileName)) {}

bool TRegistry::LoadFile()
{
    m_Keys.clear();
    if (g_KeptBadFiles.count(m_FileName))
        return false;
    std::string text;
    if (const int err = ReadFileText(m_FileName, text)) {
        if (err == EFBIG)
            return PutAside(m_FileName,
                            QT_TRANSLATE_NOOP("Exception", "The settings file %1 could not be read (%2). It was kept as "
                                                           "%3 and the default settings apply."),
                            QT_TRANSLATE_NOOP("Exception", "The settings file %1 could not be read (%2) and could not "
                                                           "be renamed aside (%3). The default settings apply, and no "
                                                           "settings are saved until it is moved."),
                            {m_FileName, SysErrorMessage(err)});
        // No file yet is an empty hive. A file that cannot be read, a FIFO or a device
        // leaves the defaults, and no write replaces it.
        return err == ENOENT;
    }
    if (text.empty())
        return true;
    auto error = ParseRegistryText(text, m_Keys);
    if (!error)
        return true;
    return PutAside(m_FileName,
                    QT_TRANSLATE_NOOP("Exception", "The settings file %1 could not be read (line %2: %3). "
                                                   "It was kept as %4 and the default settings apply."),
                    QT_TRANSLATE_NOOP("Exception", "The settings file %1 could not be read (line %2: %3) and "
                                                   "could not be renamed aside (%4). The default settings "
                                                   "apply, and no settings are saved until it is moved."),
                    {m_FileName, std::to_string(error->Line), error->Reason});
}

void TRegistry::SaveFile() const
{
    MakeFolders(ExtractFilePath(m_FileName));
    TSafeFileWriter writer(m_FileName);
    writer.Write(RegistryText(m_Keys));
    writer.Commit();
}

bool TRegistry::OpenKey(const std::string &Key, bool CanCreate)
{
    CloseKey();
    std::string_view relative(Key);
    while (!relative.empty() && relative.front() == '\\')
        relative.remove_prefix(1);
    const std::string path = std::string(RootPrefix) + std::string(relative);
    // A name that would break its key line cannot be stored.
    if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return false;
    if (!LoadFile())
        return false;
    for (std::size_t i = 0; i < m_Keys.size(); ++i)
        if (SameAZ(m_Keys[i].Path, path)) {
            m_Current = i;
            return true;
        }
    if (!CanCreate)
        return false;
    m_Keys.push_back(TKey{path, {}});
    try {
        SaveFile();
    } catch (const Exception &) {
        m_Keys.pop_back();
        return false;
    }
    m_Current = m_Keys.size() - 1;
    return true;
}

void TRegistry::CloseKey()
{
    m_Current = NoKey;
    m_Keys.clear();
}

const TRegistry::TValue *TRegistry::Find(const std::string &Name) const
{
    if (m_Current == NoKey)
        return nullptr;
    for (const auto &v : m_Keys[m_Current].Values)
        if (SameAZ(v.Name, Name))
            return &v;
    return nullptr;
}

bool TRegistry::ValueExists(const std::string &Name) const
{
    return Find(Name) != nullptr;
}

std::string TRegistry::ReadString(const std::string &Name) const
{
    const TValue *v = Find(Name);
    if (!v)
        throw ERegistryException(TErrorText(QT_TRANSLATE_NOOP("Exception", "Failed to get data for '%1'"), {Name}));
    if (!IsTextType(v->Type))
        throw ERegistryException(TErrorText(QT_TRANSLATE_NOOP("Exception", "Invalid data type for '%1'"), {Name}));
    return v->Data;
}

std::int32_t TRegistry::ReadInteger(const std::string &Name) const
{
    const TValue *v = Find(Name);
    if (!v)
        throw ERegistryException(TErrorText(QT_TRANSLATE_NOOP("Exception", "Failed to get data for '%1'"), {Name}));
    if (v->Type != REG_DWORD || v->Data.size() != 4)
        throw ERegistryException(TErrorText(QT_TRANSLATE_NOOP("Exception", "Invalid data type for '%1'"), {Name}));
    return static_cast<std::int32_t>(DwordValue(v->Data));
}

std::size_t TRegistry::ReadBinaryData(const std::string &Name, std::span<unsigned char> Buffer) const
{
    const TValue *v = Find(Name);
    if (!v)
        throw ERegistryException(TErrorText(QT_TRANSLATE_NOOP("Exception", "Failed to get data for '%1'"), {Name}));
    if (v->Type != REG_BINARY || v->Data.size() > Buffer.size())
        throw ERegistryException(TErrorText(QT_TRANSLATE_NOOP("Exception", "Invalid data type for '%1'"), {Name}));
    std::copy(v->Data.begin(), v->Data.end(), Buffer.begin());
    return v->Data.size();
}

void TRegistry::WriteValue(const std::string &Name, std::uint32_t Type, std::string Data)
{
    auto fail = [&](const char *Text, const std::string &Reason) {
        throw ERegistryException(TErrorText(Text, {Name, Reason}));
    };
    if (m_Current == NoKey)
        fail(QT_TRANSLATE_NOOP("Exception", "Failed to set data for '%1': no key is open"), {});
    if (Name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        fail(QT_TRANSLATE_NOOP("Exception", "Failed to set data for '%1': the name holds a line break"), {});
    TKey &key = m_Keys[m_Current];
    const std::vector<TValue> before = key.Values;
    SetValue(key, TValue{Name, Type, std::move(Data)});
    try {
        SaveFile();
    } catch (const Exception &e) {
        key.Values = before;
        fail(QT_TRANSLATE_NOOP("Exception", "Failed to set data for '%1': %2"), e.what());
    }
}

void TRegistry::WriteString(const std::string &Name, const std::string &Value)
{
    WriteValue(Name, REG_SZ, Value);
}

void TRegistry::WriteInteger(const std::string &Name, std::int32_t Value)
{
    WriteValue(Name, REG_DWORD, DwordBytes(static_cast<std::uint32_t>(Value)));
}

void TRegistry::WriteBinaryData(const std::string &Name, std::span<const unsigned char> Data)
{
    WriteValue(Name, REG_BINARY, std::string(Data.begin(), Data.end()));
}
