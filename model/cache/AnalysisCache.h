#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/File.h"

struct sqlite3;

// The analysis cache: for each file read, its analysis record (TMPEGAudio::SaveRecord),
// keyed by its full path and kept with the file's stamp (device, inode, size and the times
// of its last change, in nanoseconds). A file whose stamp is as the cache saw it is taken
// from the cache without being opened; any other is read and stored again.
//
// It is only a cache: a database that cannot be used (missing folder rights, locked,
// corrupt, of another layout) is set aside under the name ".bad", said in one line, and a
// new one is built; when even that fails the cache is off for the run. Lookups run on any
// thread, each with a connection of its own; what is stored goes to one writer thread,
// which writes whatever has gathered in one transaction.
class TAnalysisCache {
public:
    // One line for the user: the status bar, or standard error.
    using TNotice = std::function<void(const std::string &Line)>;
    // The layout of the tables; a database of another is set aside.
    static constexpr int SchemaVersion = 1;
    static constexpr int DefaultDays = 30;

    // $XDG_CACHE_HOME/kelvane/analysis.db (~/.cache when the variable is unset or not absolute).
    static std::string DefaultPath();

    TAnalysisCache(std::string Path, TNotice Notice);
    ~TAnalysisCache();  // writes what waits
    TAnalysisCache(const TAnalysisCache &) = delete;
    TAnalysisCache &operator=(const TAnalysisCache &) = delete;

    bool Usable() const { return m_Usable; }
    const std::string &Path() const { return m_Path; }

    // The record stored for FullName when it was stored with this stamp and the record
    // layout of this build; false otherwise.
    bool Find(const std::string &FullName, const TFileIdentity &Stamp, std::string &Record);
    void Store(const std::string &FullName, const TFileIdentity &Stamp, std::string Record);
    // The entry of FullName goes: the file changed in a way its stamp may not show.
    void Forget(const std::string &FullName);
    // Returns once everything stored so far is written.
    void Flush();

    // Entries unseen for this many days go when a cache is opened (kept in the database,
    // so that every program prunes alike).
    int Days();
    void SetDays(int Days);

    struct TStats {
        std::int64_t Entries = 0;
        std::int64_t Bytes = 0;      // the database with its write-ahead log
        std::int64_t OldestDay = 0;  // days since 1970 an entry was last seen; 0 for none
        int Days = DefaultDays;
    };
    TStats Stats();
    // Every entry goes.
    void Clear();
    // Unseen entries go and the file gives its free pages back.
    void Vacuum();

private:
    struct TOp {
        enum class TKind : std::uint8_t { Put, Seen, Forget, Prune } Kind;
        std::string Path;
        TFileIdentity Stamp;
        std::string Record;
    };
    friend struct TCacheReader;

    bool Setup(std::string &Why);
    void SetAside(const std::string &Why);
    void Queue(TOp Op);
    void Write();
    void WriteBatch(std::vector<TOp> &Ops);
    void Broken(const std::string &Why);

    std::string m_Path;
    TNotice m_Notice;
    sqlite3 *m_Db = nullptr;  // the writer's connection; the owner's for the commands
    std::atomic<bool> m_Usable{false};
    std::uint64_t m_Generation = 0;
    std::int64_t m_Today = 0;

    std::mutex m_DbLock;  // m_Db: the writer's batches and the commands take turns
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Written;
    std::vector<TOp> m_Pending;
    std::uint64_t m_Queued = 0, m_Done = 0;
    bool m_Stop = false;
    bool m_BrokenSaid = false;
    int m_SetupFailure = 0;  // the result code of the last Setup that failed
    bool m_SetAsideAtEnd = false;
    std::thread m_Writer;
};

// The version of the records' layout (TMPEGAudio::RecordVersion, given by the record's
// writer, model/AnalysisRecord.cpp): a record of another version is not taken.
extern const std::int64_t AnalysisRecordVersion;

// The cache of this process; null when it is off.
TAnalysisCache *AnalysisCache();
// Opens the process's cache at Path (DefaultPath when empty); Notice hears of a database
// set aside. Another call replaces the cache, CloseAnalysisCache ends it.
void OpenAnalysisCache(const std::string &Path, TAnalysisCache::TNotice Notice);
void CloseAnalysisCache();

// Ends the read of the calling thread's lookups, so that the log behind it can be folded
// into the database; the next lookup starts another (the end of a batch of lookups).
void EndCacheRead();

// A file written through the program: its entry goes, so that the next look reads it.
// The analysis after a write (ReadInfo) stores the new entry itself; a writer that does
// not read the file again calls this.
void CacheForget(const std::string &FullName);
