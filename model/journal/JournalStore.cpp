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

// Lines written at the end of File and synced; on failure what was written of them is
// cut away again, so the file holds whole lines only and no room is lost.
void AppendSynced(TFile &File, const std::string &Data)
{
    std::int64_t size = 0;
    int err = File.Size(size);
    if (err)
        throw FileError(TFileAction::Write, File.Name(), err);
    err = File.WriteAt(Data.data(), Data.size(), size);
    if (!err)
        err = File.Sync();
    if (err) {
        if (File.Truncate(size) == 0)
            File.Sync();
        throw FileError(TFileAction::Write, File.Name(), err);
    }
}

// Whole lines gathered and written a piece at a time, so that a plan of many files is
// never one text in memory.
class TPlanWriter {
public:
    explicit TPlanWriter(TFile &File) : m_File(File) {}
    void Add(const std::string &Lines)
    {
        m_Buffer += Lines;
        if (m_Buffer.size() >= (1 << 16))
            Flush();
    }
    void Flush()
    {
        if (const int err = m_File.WriteAt(m_Buffer.data(), m_Buffer.size(), m_At))
            throw FileError(TFileAction::Write, m_File.Name(), err);
        m_At += static_cast<std::int64_t>(m_Buffer.size());
        m_Buffer.clear();
    }

private:
    TFile &m_File;
    std::string m_Buffer;
    std::int64_t m_At = 0;
};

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
        err = file.CreateExclusive(name, 0600);
    }
    if (err)
        throw FileError(TFileAction::CreateFileIn, Folder, err);
    return file;
}

}  // namespace

TJournal::TJournal(std::string Folder) : m_Folder(Folder.empty() ? DefaultFolder() : std::move(Folder)) {}

std::string TJournal::DefaultFolder()
{
    return XdgBaseFolder("XDG_STATE_HOME", ".local/state") + "/kelvane";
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

TJournalRecord TJournal::ReadRecord(std::uint64_t Number, const std::string &Path) const
{
    TJournalRecord record;
    TFile file;
    std::string text;
    if (file.Open(Path, TFile::TAccess::Read, TFile::TKinds::RegularNoLink) || file.ReadAll(text, MaxRecordBytes) ||
        !DecodeRecord(text, record))
        record.Damaged = true;
    record.Number = Number;
    record.FileName = Path;
    return record;
}

std::vector<TJournalRecord> TJournal::Records() const
{
    std::vector<TJournalRecord> records;
    for (const auto &[number, path] : RecordFiles())
        records.push_back(ReadRecord(number, path));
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
    m_Held = m_File.OpenOrCreate(Journal.Folder() + "/lock") == 0 && m_File.LockExclusive() == 0;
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
    // The plan has no name until it is whole: an unnamed file linked in at the end, or
    // where the file system has none, a temporary renamed into place. A temporary left by
    // a program stopped in the middle is removed here, while no other can be writing one.
    if (lock.Held())
        for (const TFolderEntry &e : ListFolder(folder))
            if (!e.IsDir && e.Name.rfind(".record.", 0) == 0)
                unlink((folder + "/" + e.Name).c_str());
    TFile temp;
    const bool unnamed = temp.CreateUnnamed(folder) == 0;
    if (!unnamed)
        temp = CreateTemporary(folder);
    auto discard = [&] {
        if (!unnamed)
            unlink(temp.Name().c_str());
    };
    try {
        TPlanWriter writer(temp);
        writer.Add(EncodeHead(m_Record));
        for (const TJournalEntry &e : m_Record.Entries)
            writer.Add(EncodeEntry(e));
        writer.Add(EncodePlanEnd());
        writer.Flush();
        if (const int err = temp.Sync())
            throw FileError(TFileAction::Write, temp.Name(), err);
    } catch (...) {
        discard();
        throw;
    }
    const auto files = m_Journal.RecordFiles();
    std::uint64_t number = files.empty() ? 1 : files.back().first + 1;
    for (;; ++number) {
        const std::string name = folder + "/" + RecordName(number);
        const int err = unnamed ? temp.LinkAs(name) : RenameNoReplace(temp.Name(), name);
        if (err == EEXIST)
            continue;
        if (err) {
            discard();
            throw FileError(TFileAction::Write, name, err);
        }
        m_Record.Number = number;
        m_Record.FileName = name;
        break;
    }
    // Kept open for the lines the run adds: a record of the same number made after an undo
    // removed this one is another file.
    m_File = std::move(temp);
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
    std::vector<TJournalEntry> entries;
    entries.push_back(std::move(Entry));
    return Append(std::move(entries));
}

std::size_t TJournalOperation::Append(std::vector<TJournalEntry> Entries)
{
    const std::size_t first = m_Record.Entries.size();
    if (!m_Committed) {
        for (TJournalEntry &e : Entries)
            Add(std::move(e));
        return first;
    }
    // Under the lock: an undo running meanwhile has the record read whole, or it is gone
    // and the change is refused.
    TJournalLock lock(m_Journal);
    std::string text;
    auto after = m_After;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        text += EncodeAppended(Entries[i]);
        if (Entries[i].HasAfter)
            after.emplace_back(first + i, Entries[i].After);
    }
    text += EncodeAfter(after);
    AppendLines(text);
    m_After.clear();
    // What reverts the changes is on the disk; the run needs only the entries' places.
    for (TJournalEntry &e : Entries) {
        e.OldBytes = std::string();
        e.NewBytes = std::string();
        m_Record.Entries.push_back(std::move(e));
    }
    return first;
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
    TJournalLock lock(m_Journal);
    m_Record.Done = std::min(Done, m_Record.Entries.size());
    m_Record.Finished = true;
    const std::string text = EncodeAfter(m_After) + EncodeEnd(m_Record.Done);
    m_After.clear();
    AppendLines(text);
}

void TJournalOperation::AppendLines(const std::string &Text)
{
    // Called under the lock: a record an undo has removed meanwhile takes no more lines,
    // and the change they were for is not made.
    struct stat st;
    int err = m_File.Status(st);
    if (!err && st.st_nlink == 0)
        err = ENOENT;
    if (err)
        throw FileError(TFileAction::Write, m_Record.FileName, err);
    AppendSynced(m_File, Text);
}
