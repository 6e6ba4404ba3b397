#include "platform/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/AsciiText.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translatable.h"

namespace {

constexpr std::string_view RootPrefix = "HKEY_CURRENT_USER\\";

TRegistryErrorHook g_ErrorHook;
std::string g_PendingErrors;
std::vector<TErrorText> g_PendingErrorTexts;  // the same messages, fixed texts apart from data
// Files that could not be put aside: reported once, then treated as unreadable so that
// no write replaces them.
std::set<std::string> g_KeptBadFiles;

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
            throw FileError(TFileAction::CreateFolder, part, errno);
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
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/Dorvik/Kelvane.reg";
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
                            QT_TRANSLATE_NOOP("Exception",
                                              "The settings file %1 could not be read (%2). It was kept as "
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
        if (SameTextAZ(m_Keys[i].Path, path)) {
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
        if (SameTextAZ(v.Name, Name))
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
    if (!IsRegistryTextType(v->Type))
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
    return static_cast<std::int32_t>(RegistryDwordValue(v->Data));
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
    SetRegistryValue(key, TValue{Name, Type, std::move(Data)});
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
    WriteValue(Name, REG_DWORD, RegistryDwordData(static_cast<std::uint32_t>(Value)));
}

void TRegistry::WriteBinaryData(const std::string &Name, std::span<const unsigned char> Data)
{
    WriteValue(Name, REG_BINARY, std::string(Data.begin(), Data.end()));
}
