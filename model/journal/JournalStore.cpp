#include "model/journal/JournalStore.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace {

constexpr std::string_view Suffix = ".journal";

// A record file is a few lines unless it holds whole tags; past this it is no record.
constexpr std::size_t MaxRecordBytes = std::size_t(1) << 32;

// The record number of a name "0000000012.journal"; 0 for any other name.
std::uint64_t RecordNumber(std::string_view Name)
{
    if (Name.size() <= Suffix.size() || Name.substr(Name.size() - Suffix.size()) != Suffix)
        return 0;
    const std::string_view digits = Name.substr(0, Name.size() - Suffix.size());
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

std::string RecordName(std::uint64_t Number)
{
    std::string digits = std::to_string(Number);
    return std::string(std::max<std::size_t>(10, digits.size()) - digits.size(), '0') + digits + std::string(Suffix);
}

void MakeFolders(const std::string &Folder)
{
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = Folder.find('/', pos + 1);
        path = Folder.substr(0, pos);
        if (path.empty())
            continue;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            throw FileError(TFileAction::CreateFolderIn, path, errno);
    }
}

// Data written whole at the end of File and on the disk.
void AppendSynced(TFile &File, const std::string &Data)
{
    std::int64_t size = 0;
    int err = File.Size(size);
    if (!err)
        err = File.WriteAt(Data.data(), Data.size(), size);
    if (!err)
        err = File.Sync();
    if (err)
        throw FileError(TFileAction::Write, File.Name(), err);
}

// Lines added at the end of the record file Name.
void AppendSynced(const std::string &Name, const std::string &Data)
{
    TFile file;
    if (const int err = file.Open(Name, TFile::TAccess::ReadWrite, TFile::TKinds::RegularNoLink))
        throw FileError(TFileAction::Write, Name, err);
    AppendSynced(file, Data);
    if (const int err = file.Close())
        throw FileError(TFileAction::Write, Name, err);
}

// A new file of a name no other has, "<Folder>/.record.XXXXXX".
TFile CreateTemporary(const std::string &Folder)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937 random(device() ^ static_cast<unsigned>(getpid()));
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    TFile file;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        std::string name = Folder + "/.record.";
        for (int i = 0; i < 6; ++i)
            name += Letters[letter(random)];
        err = file.Create(name, true);
    }
    if (err)
        throw FileError(TFileAction::CreateFileIn, Folder, err);
    return file;
}

} // namespace

TJournal::TJournal(std::string Folder) : m_Folder(Folder.empty() ? DefaultFolder() : std::move(Folder)) {}

std::string TJournal::DefaultFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state && *state)
        return std::string(state) + "/kelvane";
    const char *home = std::getenv("HOME");
    std::string base = home && *home ? home : "";
    if (base.empty())
        if (const passwd *pw = getpwuid(getuid()))
            base = pw->pw_dir;
    return base + "/.local/state/kelvane";
}

std::vector<std::pair<std::uint64_t, std::string>> TJournal::RecordFiles() const
{
    std::vector<std::pair<std::uint64_t, std::string>> files;
    for (const TFolderEntry &e : ListFolder(m_Folder))
        if (!e.IsDir)
            if (const std::uint64_t n = RecordNumber(e.Name))
                files.emplace_back(n, m_Folder + "/" + e.Name);
    std::sort(files.begin(), files.end());
    return files;
}

bool TJournal::ReadRecord(const std::string &Path, TJournalRecord &Record) const
{
    TFile file;
    std::string text;
    if (file.Open(Path, TFile::TAccess::Read, TFile::TKinds::RegularNoLink) || file.ReadAll(text, MaxRecordBytes))
        return false;
    return DecodeRecord(text, Record);
}

std::vector<TJournalRecord> TJournal::Records() const
{
    std::vector<TJournalRecord> records;
    for (const auto &[number, path] : RecordFiles()) {
        TJournalRecord record;
        if (!ReadRecord(path, record))
            continue;
        record.Number = number;
        record.FileName = path;
        records.push_back(std::move(record));
    }
    return records;
}

void TJournal::Remove(const TJournalRecord &Record) const
{
    if (unlink(Record.FileName.c_str()) != 0)
        throw FileError(TFileAction::Remove, Record.FileName, errno);
    SyncFolder(m_Folder);
}

TJournalLock::TJournalLock(const TJournal &Journal)
{
    MakeFolders(Journal.Folder());
    // Without the lock file (a folder others may not write) the journal goes unlocked,
    // as it always did.
    if (m_File.Create(Journal.Folder() + "/lock", false) == 0)
        m_File.LockExclusive();
}

TJournalOperation::TJournalOperation(TJournal &Journal, std::string Kind, std::string Title) : m_Journal(Journal)
{
    m_Record.Kind = std::move(Kind);
    m_Record.Title = std::move(Title);
    m_Record.Time = static_cast<std::int64_t>(std::time(nullptr));
}

TJournalOperation::~TJournalOperation() = default;

std::size_t TJournalOperation::Add(TJournalEntry Entry)
{
    m_Record.Entries.push_back(std::move(Entry));
    return m_Record.Entries.size() - 1;
}

void TJournalOperation::Commit()
{
    const std::string &folder = m_Journal.Folder();
    TJournalLock lock(m_Journal);
    TFile temp = CreateTemporary(folder);
    try {
        AppendSynced(temp, EncodePlan(m_Record));
        if (const int err = temp.Close())
            throw FileError(TFileAction::Write, temp.Name(), err);
    } catch (...) {
        unlink(temp.Name().c_str());
        throw;
    }
    const auto files = m_Journal.RecordFiles();
    std::uint64_t number = files.empty() ? 1 : files.back().first + 1;
    for (;; ++number) {
        const std::string name = folder + "/" + RecordName(number);
        const int err = RenameNoReplace(temp.Name(), name);
        if (err == EEXIST)
            continue;
        if (err) {
            unlink(temp.Name().c_str());
            throw FileError(TFileAction::Write, name, err);
        }
        m_Record.Number = number;
        m_Record.FileName = name;
        break;
    }
    SyncFolder(folder);
    m_Committed = true;
    // The newest KeepCount stay, this one among them.
    auto all = m_Journal.RecordFiles();
    if (all.size() > TJournal::KeepCount)
        for (std::size_t i = 0; i < all.size() - TJournal::KeepCount; ++i)
            unlink(all[i].second.c_str());
}

std::size_t TJournalOperation::Append(TJournalEntry Entry)
{
    if (!m_Committed)
        return Add(std::move(Entry));
    // Under the lock: an undo running meanwhile has the record read whole, or it is gone
    // and the change is refused.
    TJournalLock lock(m_Journal);
    const std::size_t index = m_Record.Entries.size();
    std::string text = EncodeAppended(Entry);
    auto after = m_After;
    if (Entry.HasAfter)
        after.emplace_back(index, Entry.After);
    text += EncodeAfter(after);
    AppendSynced(m_Record.FileName, text);
    m_After.clear();
    m_Record.Entries.push_back(std::move(Entry));
    return index;
}

void TJournalOperation::SetAfter(std::size_t Index, const TFileStamp &After)
{
    if (Index < m_Record.Entries.size()) {
        m_Record.Entries[Index].HasAfter = true;
        m_Record.Entries[Index].After = After;
        m_After.emplace_back(Index, After);
    }
}

void TJournalOperation::Finish(std::size_t Done)
{
    if (!m_Committed)
        return;
    m_Record.Done = std::min(Done, m_Record.Entries.size());
    m_Record.Finished = true;
    std::string text = EncodeAfter(m_After) + EncodeEnd(m_Record.Done);
    m_After.clear();
    AppendSynced(m_Record.FileName, text);
}
