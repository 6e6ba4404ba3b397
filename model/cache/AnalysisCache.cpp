#include "model/cache/AnalysisCache.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace {

// How long a connection waits for another's lock before it gives up.
constexpr int BusyMs = 5000;
// The most operations one transaction holds, so that other processes wait little.
constexpr std::size_t MaxBatch = 20000;
// The most operations that wait for the writer.
constexpr std::size_t MaxPending = 16384;

std::atomic<std::uint64_t> g_Generations{0};
std::mutex g_CacheLock;
std::unique_ptr<TAnalysisCache> g_Cache;
std::atomic<TAnalysisCache *> g_Current{nullptr};

std::int64_t Today()
{
    using namespace std::chrono;
    return duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24;
}

// Folders of Path made as needed; false when one cannot be.
bool MakeFolders(const std::string &Folder)
{
    std::string part;
    for (std::size_t at = 1; at <= Folder.size(); ++at) {
        if (at == Folder.size() || Folder[at] == '/') {
            part = Folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

std::string ErrorOf(sqlite3 *Db, int Rc)
{
    return Db ? sqlite3_errmsg(Db) : sqlite3_errstr(Rc);
}

// The database itself is damaged: it is set aside at the end. Other failures (a full disk,
// a file-size limit, a lock held too long) cost only the batch.
bool IsBroken(int Rc)
{
    const int primary = Rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Exec(sqlite3 *Db, const char *Sql, std::string &Why)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(Db, Sql, nullptr, nullptr, &error);
    if (rc == SQLITE_OK)
        return true;
    Why = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    return false;
}

// The first column of the first row of Sql; false on an error.
bool Scalar(sqlite3 *Db, const char *Sql, std::int64_t &Value, std::string &Why)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            Value = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE || rc == SQLITE_OK)
        return true;
    Why = ErrorOf(Db, rc);
    return false;
}

sqlite3 *Connect(const std::string &Path, bool Write, int &Rc)
{
    // SQLite counts its allocations under one lock of the process, which every lookup
    // thread would wait for.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3 *db = nullptr;
    const int flags = (Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    Rc = sqlite3_open_v2(Path.c_str(), &db, flags, nullptr);
    if (Rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BusyMs);
    sqlite3_extended_result_codes(db, 1);
    // The log is folded in as it grows (every thousand pages written), not at every
    // program's end, which would cost each short run a write and a sync.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

const char *const FindSql = "SELECT dev, ino, size, mtime, ctime, version, seen, record FROM entry WHERE path = ?";

}  // namespace

// A lookup thread's own connection to the cache, opened at its first lookup. Its lookups
// share one read transaction, a few hundred at a time: each transaction of its own would
// lock and unlock the log's shared memory, two system calls that every thread of the
// process waits for in turn.
struct TCacheReader {
    static constexpr int LookupsPerRead = 512;
    std::uint64_t Generation = 0;
    sqlite3 *Db = nullptr;
    sqlite3_stmt *Find = nullptr;
    bool Failed = false;
    int Lookups = 0;  // in the open read transaction; 0 when none is open

    ~TCacheReader() { Close(); }
    void EndRead()
    {
        if (Lookups > 0 && Db)
            sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
        Lookups = 0;
    }
    void BeginRead()
    {
        if (Lookups >= LookupsPerRead)
            EndRead();
        if (Lookups++ == 0)
            sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
    }
    void Close()
    {
        EndRead();
        sqlite3_finalize(Find);
        sqlite3_close(Db);
        Find = nullptr;
        Db = nullptr;
        Failed = false;
    }
    bool For(const TAnalysisCache &Cache)
    {
        if (Generation != Cache.m_Generation) {
            Close();
            Generation = Cache.m_Generation;
            int rc = SQLITE_OK;
            Db = Connect(Cache.m_Path, false, rc);
            Failed = !Db || sqlite3_prepare_v2(Db, FindSql, -1, &Find, nullptr) != SQLITE_OK;
            if (Db)
                sqlite3_exec(Db, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr);
        }
        return !Failed;
    }
};

namespace {

TCacheReader &ThreadReader()
{
    thread_local TCacheReader reader;
    return reader;
}

}  // namespace

void EndCacheRead()
{
    ThreadReader().EndRead();
}

std::string TAnalysisCache::DefaultPath()
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/kelvane/analysis.db";
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.cache/kelvane/analysis.db";
}

TAnalysisCache::TAnalysisCache(std::string Path, TNotice Notice)
    : m_Path(std::move(Path)), m_Notice(std::move(Notice)), m_Generation(++g_Generations), m_Today(Today())
{
    std::string why;
    if (!MakeFolders(ExtractFilePath(m_Path))) {
        if (m_Notice)
            m_Notice("analysis cache off: cannot make the folder of " + m_Path);
        return;
    }
    // Another program making or opening the database at this moment: a little patience.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyMs);
    while (!Setup(why) && (m_SetupFailure & 0xFF) == SQLITE_BUSY && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!m_Db) {
        // A file system that fails the database's writes (no room, a size limit) is no
        // fault of the database: the cache is off for the run, without a word.
        const int primary = m_SetupFailure & 0xFF;
        if (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)
            return;
        SetAside(why);
        std::string again;
        if (!Setup(again))
            return;
    }
    m_Usable = true;
    // Once a day the entries unseen for too long go.
    std::int64_t pruned = 0;
    if (Scalar(m_Db, "SELECT coalesce((SELECT value FROM meta WHERE key = 'pruned'), 0)", pruned, why) &&
        pruned < m_Today)
        Queue({TOp::TKind::Prune, {}, {}, {}});
}

TAnalysisCache::~TAnalysisCache()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Written.notify_all();
    if (m_Writer.joinable())
        m_Writer.join();
    // What this run wrote is folded into the database and the log emptied, unless another
    // connection reads or writes just now (no waiting for it): the first connection of
    // every later run would otherwise read the whole log again to index its pages.
    if (m_Db && m_Done > 0 && !m_SetAsideAtEnd) {
        sqlite3_busy_timeout(m_Db, 0);
        sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_close(m_Db);
    m_Db = nullptr;
    if (m_SetAsideAtEnd)
        SetAside(m_BrokenSaid ? "damaged" : "");
}

bool TAnalysisCache::Setup(std::string &Why)
{
    sqlite3_close(m_Db);
    m_SetupFailure = SQLITE_OK;
    int rc = SQLITE_OK;
    m_Db = Connect(m_Path, true, rc);
    if (!m_Db) {
        Why = sqlite3_errstr(rc);
        m_SetupFailure = rc;
        return false;
    }
    auto fail = [&](std::string What) {
        Why = std::move(What);
        m_SetupFailure = sqlite3_extended_errcode(m_Db);
        sqlite3_close(m_Db);
        m_Db = nullptr;
        return false;
    };
    if (sqlite3_db_readonly(m_Db, "main") == 1)
        return fail("the database is read-only");
    // The header tells a file that is no database, or a foreign one, before anything is written.
    // Both read in one transaction: another program may be making the tables just now, and
    // its tables without its version would look like a foreign layout.
    std::int64_t version = 0, tables = 0;
    if (!Exec(m_Db, "BEGIN", Why) || !Scalar(m_Db, "PRAGMA user_version", version, Why) ||
        !Scalar(m_Db, "SELECT count(*) FROM sqlite_master", tables, Why) || !Exec(m_Db, "COMMIT", Why))
        return fail(Why);
    if (tables > 0 && version != SchemaVersion)
        return fail("a database of another layout (" + std::to_string(version) + ")");
    std::int64_t dummy = 0;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_Db, "PRAGMA journal_mode=WAL", -1, &st, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(m_Db));
    rc = sqlite3_step(st);
    const std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char *>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    if (mode != "wal")
        return fail(rc == SQLITE_ROW ? "no write-ahead log" : ErrorOf(m_Db, rc));
    if (!Exec(m_Db, "PRAGMA synchronous=NORMAL", Why))
        return fail(Why);
    if (tables == 0 &&
        !Exec(m_Db,
              "BEGIN IMMEDIATE;"
              "CREATE TABLE IF NOT EXISTS entry(path BLOB PRIMARY KEY, dev INTEGER, ino INTEGER, size INTEGER,"
              " mtime INTEGER, ctime INTEGER, version INTEGER, seen INTEGER, record BLOB) WITHOUT ROWID;"
              "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER);"
              "PRAGMA user_version=1;"
              "COMMIT;",
              Why))
        return fail(Why);
    // The tables as this build reads them: a damaged schema fails here.
    if (sqlite3_prepare_v2(m_Db, FindSql, -1, &st, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(m_Db));
    sqlite3_finalize(st);
    if (!Scalar(m_Db, "SELECT count(*) FROM meta", dummy, Why))
        return fail(Why);
    return true;
}

void TAnalysisCache::SetAside(const std::string &Why)
{
    const std::string aside = m_Path + ".bad";
    const bool moved = ::rename(m_Path.c_str(), aside.c_str()) == 0;
    if (!moved && m_Notice && !Why.empty())
        m_Notice("analysis cache off: " + m_Path + ": " + Why);
    for (const char *suffix : {"-wal", "-shm"}) {
        const std::string from = m_Path + suffix;
        if (moved)
            ::rename(from.c_str(), (aside + suffix).c_str());
        else
            ::unlink(from.c_str());
    }
    if (moved && m_Notice)
        m_Notice("analysis cache " + m_Path + " set aside as " + aside + (Why.empty() ? "" : " (" + Why + ")") +
                 "; a new one is built");
    // A reader connection of this process must not keep the old file.
    m_Generation = ++g_Generations;
}

void TAnalysisCache::Broken(const std::string &Why)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Usable = false;
    m_SetAsideAtEnd = true;
    if (!m_BrokenSaid && m_Notice)
        m_Notice("analysis cache " + m_Path + ": " + Why + "; files are read themselves");
    m_BrokenSaid = true;
}

bool TAnalysisCache::Find(const std::string &FullName, const TFileIdentity &Stamp, std::string &Record)
{
    if (!m_Usable)
        return false;
    TCacheReader &reader = ThreadReader();
    if (!reader.For(*this))
        return false;
    reader.BeginRead();
    sqlite3_stmt *st = reader.Find;
    sqlite3_bind_blob(st, 1, FullName.data(), static_cast<int>(FullName.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    bool hit = false;
    std::int64_t seen = m_Today;
    if (rc == SQLITE_ROW) {
        hit = static_cast<std::uint64_t>(sqlite3_column_int64(st, 0)) == Stamp.Device &&
              static_cast<std::uint64_t>(sqlite3_column_int64(st, 1)) == Stamp.Inode &&
              sqlite3_column_int64(st, 2) == Stamp.Size && sqlite3_column_int64(st, 3) == Stamp.MTimeNs &&
              sqlite3_column_int64(st, 4) == Stamp.CTimeNs && sqlite3_column_int64(st, 5) == AnalysisRecordVersion;
        if (hit) {
            seen = sqlite3_column_int64(st, 6);
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, 7));
            Record.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 7)));
        }
    } else if (rc != SQLITE_DONE && IsBroken(rc)) {
        const std::string why = sqlite3_errmsg(reader.Db);
        sqlite3_reset(st);
        Broken(why);
        return false;
    }
    sqlite3_reset(st);
    if (hit && seen < m_Today)
        Queue({TOp::TKind::Seen, FullName, {}, {}});
    return hit;
}

void TAnalysisCache::Store(const std::string &FullName, const TFileIdentity &Stamp, std::string Record)
{
    if (m_Usable)
        Queue({TOp::TKind::Put, FullName, Stamp, std::move(Record)});
}

void TAnalysisCache::Forget(const std::string &FullName)
{
    if (m_Usable)
        Queue({TOp::TKind::Forget, FullName, {}, {}});
}

void TAnalysisCache::Queue(TOp Op)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    // What waits for the writer is bounded: a list of millions of new files waits for it
    // instead of holding all their records, and a mark of an entry seen today, only a hint
    // that the next look gives again, is let go.
    if (m_Pending.size() >= MaxPending && !m_Stop) {
        if (Op.Kind == TOp::TKind::Seen)
            return;
        m_Wake.notify_one();
        m_Written.wait(guard, [this] { return m_Pending.size() < MaxPending || m_Stop || !m_Writer.joinable(); });
    }
    // The writer starts with the first thing to write: a run that only looks writes nothing.
    if (!m_Writer.joinable() && !m_Stop)
        m_Writer = std::thread([this] { Write(); });
    m_Pending.push_back(std::move(Op));
    ++m_Queued;
    // The writer is woken for a batch, not for each entry; Flush and the end wake it too.
    if (m_Pending.size() == 1 || m_Pending.size() % 1024 == 0)
        m_Wake.notify_one();
}

void TAnalysisCache::Flush()
{
    std::unique_lock<std::mutex> guard(m_Lock);
    const std::uint64_t target = m_Queued;
    m_Wake.notify_one();
    m_Written.wait(guard, [&] { return m_Done >= target || !m_Writer.joinable(); });
}

void TAnalysisCache::Write()
{
    std::unique_lock<std::mutex> guard(m_Lock);
    for (;;) {
        m_Wake.wait(guard, [this] { return m_Stop || !m_Pending.empty(); });
        if (m_Pending.empty() && m_Stop)
            break;
        // A moment for more to gather: one transaction per batch, not per file.
        if (!m_Stop && m_Pending.size() < 1024)
            m_Wake.wait_for(guard, std::chrono::milliseconds(20),
                            [this] { return m_Stop || m_Pending.size() >= 1024; });
        std::vector<TOp> ops;
        ops.swap(m_Pending);
        m_Written.notify_all();  // room for those waiting to queue
        guard.unlock();
        std::unique_lock<std::mutex> db(m_DbLock);
        for (std::size_t at = 0; at < ops.size(); at += MaxBatch) {
            std::vector<TOp> part(std::make_move_iterator(ops.begin() + static_cast<std::ptrdiff_t>(at)),
                                  std::make_move_iterator(
                                      ops.begin() + static_cast<std::ptrdiff_t>(std::min(ops.size(), at + MaxBatch))));
            WriteBatch(part);
        }
        db.unlock();
        guard.lock();
        m_Done += ops.size();
        m_Written.notify_all();
    }
}

void TAnalysisCache::WriteBatch(std::vector<TOp> &Ops)
{
    if (!m_Usable || !m_Db)
        return;
    std::string why;
    if (!Exec(m_Db, "BEGIN IMMEDIATE", why)) {
        // Another process holds the write lock past the wait: this batch is dropped, the
        // files are read again another time.
        if (IsBroken(sqlite3_extended_errcode(m_Db)))
            Broken(why);
        return;
    }
    sqlite3_stmt *put = nullptr, *seen = nullptr, *forget = nullptr;
    sqlite3_prepare_v2(m_Db,
                       "INSERT OR REPLACE INTO entry(path, dev, ino, size, mtime, ctime, version, seen, record)"
                       " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &put, nullptr);
    sqlite3_prepare_v2(m_Db, "UPDATE entry SET seen = ? WHERE path = ?", -1, &seen, nullptr);
    sqlite3_prepare_v2(m_Db, "DELETE FROM entry WHERE path = ?", -1, &forget, nullptr);
    int failed = SQLITE_OK;
    for (const TOp &op : Ops) {
        sqlite3_stmt *st = nullptr;
        switch (op.Kind) {
        case TOp::TKind::Put:
            st = put;
            if (!st)
                break;
            sqlite3_bind_blob(st, 1, op.Path.data(), static_cast<int>(op.Path.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(op.Stamp.Device));
            sqlite3_bind_int64(st, 3, static_cast<sqlite3_int64>(op.Stamp.Inode));
            sqlite3_bind_int64(st, 4, op.Stamp.Size);
            sqlite3_bind_int64(st, 5, op.Stamp.MTimeNs);
            sqlite3_bind_int64(st, 6, op.Stamp.CTimeNs);
            sqlite3_bind_int64(st, 7, AnalysisRecordVersion);
            sqlite3_bind_int64(st, 8, m_Today);
            sqlite3_bind_blob(st, 9, op.Record.data(), static_cast<int>(op.Record.size()), SQLITE_STATIC);
            break;
        case TOp::TKind::Seen:
            st = seen;
            if (!st)
                break;
            sqlite3_bind_int64(st, 1, m_Today);
            sqlite3_bind_blob(st, 2, op.Path.data(), static_cast<int>(op.Path.size()), SQLITE_STATIC);
            break;
        case TOp::TKind::Forget:
            st = forget;
            if (!st)
                break;
            sqlite3_bind_blob(st, 1, op.Path.data(), static_cast<int>(op.Path.size()), SQLITE_STATIC);
            break;
        case TOp::TKind::Prune: {
            sqlite3_stmt *prune = nullptr;
            if (sqlite3_prepare_v2(m_Db,
                                   "DELETE FROM entry WHERE seen < ? - coalesce((SELECT value FROM meta WHERE key = "
                                   "'days'), ?)",
                                   -1, &prune, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(prune, 1, m_Today);
                sqlite3_bind_int64(prune, 2, DefaultDays);
                const int rc = sqlite3_step(prune);
                if (rc != SQLITE_DONE)
                    failed = rc;
            }
            sqlite3_finalize(prune);
            std::string why;
            Exec(m_Db,
                 ("INSERT OR REPLACE INTO meta(key, value) VALUES('pruned', " + std::to_string(m_Today) + ")").c_str(),
                 why);
            break;
        }
        }
        if (st) {
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE)
                failed = rc;
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        if (failed != SQLITE_OK)
            break;
    }
    sqlite3_finalize(put);
    sqlite3_finalize(seen);
    sqlite3_finalize(forget);
    if (failed != SQLITE_OK) {
        const std::string reason = sqlite3_errmsg(m_Db);
        Exec(m_Db, "ROLLBACK", why);
        if (IsBroken(failed))
            Broken(reason);
        return;
    }
    if (!Exec(m_Db, "COMMIT", why)) {
        const int rc = sqlite3_extended_errcode(m_Db);
        Exec(m_Db, "ROLLBACK", why);
        if (IsBroken(rc))
            Broken(why);
    }
}

int TAnalysisCache::Days()
{
    std::int64_t days = DefaultDays;
    std::string why;
    if (m_Db) {
        Flush();
        std::lock_guard<std::mutex> guard(m_DbLock);
        Scalar(m_Db, "SELECT coalesce((SELECT value FROM meta WHERE key = 'days'), 30)", days, why);
    }
    return static_cast<int>(days);
}

void TAnalysisCache::SetDays(int Days)
{
    if (!m_Db || Days < 1)
        return;
    Flush();
    std::lock_guard<std::mutex> guard(m_DbLock);
    std::string why;
    Exec(m_Db, ("INSERT OR REPLACE INTO meta(key, value) VALUES('days', " + std::to_string(Days) + ")").c_str(), why);
}

TAnalysisCache::TStats TAnalysisCache::Stats()
{
    TStats s;
    s.Days = Days();
    if (!m_Db)
        return s;
    std::lock_guard<std::mutex> guard(m_DbLock);
    std::string why;
    Scalar(m_Db, "SELECT count(*) FROM entry", s.Entries, why);
    Scalar(m_Db, "SELECT coalesce(min(seen), 0) FROM entry", s.OldestDay, why);
    for (const char *suffix : {"", "-wal"}) {
        struct stat st {};
        if (::stat((m_Path + suffix).c_str(), &st) == 0)
            s.Bytes += st.st_size;
    }
    return s;
}

void TAnalysisCache::Clear()
{
    if (!m_Db)
        return;
    Flush();
    std::lock_guard<std::mutex> guard(m_DbLock);
    std::string why;
    Exec(m_Db, "DELETE FROM entry", why);
    Exec(m_Db, "PRAGMA wal_checkpoint(TRUNCATE)", why);
}

void TAnalysisCache::Vacuum()
{
    if (!m_Db)
        return;
    Flush();
    {
        std::vector<TOp> prune;
        prune.push_back({TOp::TKind::Prune, {}, {}, {}});
        std::lock_guard<std::mutex> guard(m_DbLock);
        WriteBatch(prune);
    }
    std::lock_guard<std::mutex> guard(m_DbLock);
    std::string why;
    Exec(m_Db, "VACUUM", why);
    Exec(m_Db, "PRAGMA wal_checkpoint(TRUNCATE)", why);
}

TAnalysisCache *AnalysisCache()
{
    TAnalysisCache *cache = g_Current.load(std::memory_order_acquire);
    return cache && cache->Usable() ? cache : nullptr;
}

void OpenAnalysisCache(const std::string &Path, TAnalysisCache::TNotice Notice)
{
    std::lock_guard<std::mutex> guard(g_CacheLock);
    g_Current.store(nullptr);
    g_Cache.reset();
    g_Cache = std::make_unique<TAnalysisCache>(Path.empty() ? TAnalysisCache::DefaultPath() : Path, std::move(Notice));
    g_Current.store(g_Cache.get(), std::memory_order_release);
}

void CloseAnalysisCache()
{
    std::lock_guard<std::mutex> guard(g_CacheLock);
    g_Current.store(nullptr);
    g_Cache.reset();
}

void CacheForget(const std::string &FullName)
{
    if (TAnalysisCache *cache = AnalysisCache())
        cache->Forget(FullName);
}
