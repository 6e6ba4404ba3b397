#include "platform/FileRewrite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/UncutWrite.h"

namespace {

constexpr std::string_view CopyMark = ".kelvane-";
constexpr std::size_t SuffixLength = 6;
constexpr std::size_t Chunk = 1 << 20;

std::string RandomSuffix()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string suffix(SuffixLength, 'a');
    for (char &c : suffix)
        c = Letters[random() % (sizeof Letters - 1)];
    return suffix;
}

// A name of the copies' pattern: "." NAME ".kelvane-" and six letters or digits.
bool IsCopyName(std::string_view Name)
{
    if (Name.size() < 1 + CopyMark.size() + SuffixLength || Name[0] != '.')
        return false;
    const std::string_view mark = Name.substr(Name.size() - SuffixLength - CopyMark.size(), CopyMark.size());
    if (mark != CopyMark)
        return false;
    const std::string_view suffix = Name.substr(Name.size() - SuffixLength);
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string CopyNameFor(const std::string &Path)
{
    return ExtractFilePath(Path) + "." + ExtractFileName(Path) + std::string(CopyMark) + RandomSuffix();
}

void Fail(const std::string &Path, int Err)
{
    throw FileError(TFileAction::Write, Path, Err);
}

// Count bytes from At in From to To in Into, in chunks.
int CopyRange(const TFile &From, std::int64_t At, std::int64_t Count, TFile &Into, std::int64_t To)
{
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(Count, Chunk)));
    for (std::int64_t done = 0; done < Count;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(Count - done, Chunk));
        std::size_t got = 0;
        if (const int err = From.ReadAt(buffer.data(), n, At + done, got))
            return err;
        if (got != n)
            return EIO;  // cut while we read it
        if (const int err = Into.WriteAt(buffer.data(), n, To + done))
            return err;
        done += static_cast<std::int64_t>(n);
    }
    return 0;
}

// Whether Folder is due a sweep for stale copies: once in a while, not at every write, for
// the sweep lists the whole folder and a run over a folder of N files would list it N times.
// Such a copy is only ever a killed writer's leftover, never a file's bytes.
bool SweepDue(const std::string &Folder)
{
    constexpr auto Interval = std::chrono::seconds(30);
    static std::mutex mutex;
    static std::unordered_map<std::string, std::chrono::steady_clock::time_point> swept;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(mutex);
    auto [it, added] = swept.try_emplace(Folder, now);
    if (!added && now - it->second < Interval)
        return false;
    it->second = now;
    return true;
}

}  // namespace

TFileRewrite::TFileRewrite(TFile &File, std::string Path, const THeadTailEdit &Edit, std::int64_t MTimeNs)
    : m_File(File), m_Path(std::move(Path)), m_Edit(Edit), m_MTimeNs(MTimeNs)
{
}

TFileRewrite::~TFileRewrite()
{
    // A named copy that was not renamed into place goes; an unnamed one goes by itself.
    if (!m_CopyName.empty())
        unlink(m_CopyName.c_str());
}

void TFileRewrite::Prepare()
{
    if (const int err = m_File.Status(m_Status))
        Fail(m_Path, err);
    const std::int64_t middle = m_Status.st_size - m_Edit.OldHead - m_Edit.OldTail;
    if (m_Edit.OldHead < 0 || m_Edit.OldTail < 0 || middle < 0)
        Fail(m_Path, EINVAL);
    m_Expected = FileIdentityOf(m_Status);
    m_Expected.MTimeNs = m_MTimeNs;
    m_Expected.Size =
        static_cast<std::int64_t>(m_Edit.NewHead.size()) + middle + static_cast<std::int64_t>(m_Edit.NewTail.size());
    m_Way = m_Status.st_nlink == 1 && TryCopy() ? TWay::Copy : TWay::InPlace;
}

bool TFileRewrite::TryCopy()
{
    const std::string folder = ExtractFilePath(m_Path);
    // A copy named a moment before its rename, left by a writer killed in that moment.
    if (SweepDue(folder))
        RemoveStaleCopies(folder);
    int err = m_Copy.CreateUnnamed(folder.empty() ? "." : folder, 0600);
    m_CopyUnnamed = err == 0;
    if (err == EOPNOTSUPP || err == EINVAL) {
        for (int tries = 0; tries < 100; ++tries) {
            const std::string name = CopyNameFor(m_Path);
            err = m_Copy.CreateExclusive(name, 0600);
            if (err == 0)
                m_CopyName = name;
            if (err != EEXIST)
                break;
        }
    }
    if (err)
        return false;  // a folder that takes no new file: the file is written in place
    // Locked while it is written, so that no writer in this folder takes it for stale.
    if ((err = m_Copy.Lock(TFile::TLock::Exclusive, 0)))
        Fail(m_Path, err);
    const std::int64_t middle = m_Status.st_size - m_Edit.OldHead - m_Edit.OldTail;
    const auto newHead = static_cast<std::int64_t>(m_Edit.NewHead.size());
    err = m_Copy.WriteAt(m_Edit.NewHead.data(), m_Edit.NewHead.size(), 0);
    if (!err)
        err = CopyRange(m_File, m_Edit.OldHead, middle, m_Copy, newHead);
    if (!err)
        err = m_Copy.WriteAt(m_Edit.NewTail.data(), m_Edit.NewTail.size(), newHead + middle);
    if (err)
        Fail(m_Path, err);
    // The time first, while the copy is still this user's.
    if ((err = m_Copy.SetModified(m_MTimeNs)))
        Fail(m_Path, err);
    // All that the file is, or no copy: an owner this user cannot give, or an attribute
    // it cannot set, and the file is written in place instead.
    if (m_Copy.SetOwner(m_Status.st_uid, m_Status.st_gid) != 0 || m_Copy.SetMode(m_Status.st_mode) != 0 ||
        m_Copy.CopyExtendedAttributes(m_File) != 0) {
        m_Copy = TFile();
        if (!m_CopyName.empty())
            unlink(m_CopyName.c_str());
        m_CopyName.clear();
        return false;
    }
    if ((err = m_Copy.Sync()) || (err = m_Copy.Identity(m_Expected)))
        Fail(m_Path, err);
    m_Expected.Links = 1;
    return true;
}

void TFileRewrite::Commit()
{
    if (m_Way == TWay::InPlace) {
        Shift();
        return;
    }
    // The copy's name and its rename over the file in one uncut job: no kill of Kelvane
    // leaves the copy named beside the file.
    TUncutJob job;
    job.RenameTo = m_Path.c_str();
    TUncutOutcome outcome;
    if (m_CopyUnnamed) {
        outcome.Error = EEXIST;
        outcome.FailedAt = TUncutStep::Link;
        for (int tries = 0; tries < 100 && outcome.Error == EEXIST && outcome.FailedAt == TUncutStep::Link; ++tries) {
            const std::string name = CopyNameFor(m_Path);
            job.LinkAs = name.c_str();
            outcome = WriteUncut(m_Copy, job);
        }
        if (outcome.Error && outcome.FailedAt == TUncutStep::Link)
            throw FileError(TFileAction::CreateFileIn, ExtractFilePath(m_Path), outcome.Error);
    } else {
        job.RenameFrom = m_CopyName.c_str();
        outcome = WriteUncut(m_Copy, job);
    }
    if (outcome.Error)
        throw FileError(TFileAction::Replace, m_Path, outcome.Error);
    m_CopyName.clear();
    SyncFolder(ExtractFilePath(m_Path));
    // The copy is the file now, locked as the old one was.
    m_File = std::move(m_Copy);
}

void TFileRewrite::Shift()
{
    // The move, the new head and tail, the cut, the time and the sync in one uncut job: a
    // kill of Kelvane cannot stop the audio halfway.
    const std::int64_t middle = m_Status.st_size - m_Edit.OldHead - m_Edit.OldTail;
    const auto newHead = static_cast<std::int64_t>(m_Edit.NewHead.size());
    const TWritePiece pieces[] = {{0, m_Edit.NewHead.data(), m_Edit.NewHead.size()},
                                  {newHead + middle, m_Edit.NewTail.data(), m_Edit.NewTail.size()}};
    TUncutJob job;
    job.MoveFrom = m_Edit.OldHead;
    job.MoveCount = middle;
    job.MoveBy = newHead - m_Edit.OldHead;
    job.Pieces = pieces;
    job.TruncateTo = m_Expected.Size;
    job.MTimeNs = m_MTimeNs;
    job.Sync = true;
    const TUncutOutcome outcome = WriteUncut(m_File, job);
    if (outcome.Error)
        Fail(m_Path, outcome.Error);
    // Only the owner may give a file a time of its choosing: another writer's file keeps
    // the system's.
    if (outcome.TimeError == 0)
        m_Expected.MTimeNs = m_MTimeNs;
}

void RemoveStaleCopies(const std::string &Folder)
{
    TFolder folder;
    if (folder.Open(Folder.empty() ? "." : Folder) != 0)
        return;
    for (const TFolderEntry &entry : ListFolder(Folder.empty() ? "." : Folder)) {
        if (entry.IsDir || !IsCopyName(entry.Name))
            continue;
        TFile copy;
        bool locked = true;
        if (copy.OpenAt(folder, entry.Name) == 0 && copy.IsLockedElsewhere(locked) == 0 && !locked)
            unlinkat(folder.Descriptor(), entry.Name.c_str(), 0);
    }
}
