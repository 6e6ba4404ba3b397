/*
 * Keeps undo records of operations on files, one text file per operation, and reverts the newest.
 * A TJournalOperation gathers entries in memory; Commit writes them as a plan under the next
 * number, and Append, SetAfter and Finish then add what happened during the run. UndoLast reads
 * the newest record that parses, judges its entries against the disk, and either refuses before
 * touching anything or reverts them from last to first and deletes the record. Commit, Append and
 * UndoLast take the lock file in the journal's folder. The functions that write lines and those
 * that read them must agree field by field.
 */
#include "model/Journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

namespace {

// ReadRecord wants exactly this as the first line, so changing it makes the records already on
// disk unreadable.
constexpr std::string_view Magic = "kelvane-journal 1";
constexpr std::string_view Suffix = ".journal";

// What is a message with two places: %1 takes Name and %2 the system's text for Err.
[[noreturn]] void FailIo(const char *What, const std::string &Name, int Err)
{
    throw EInOutError(Err, TErrorText(What, {Name, SysErrorMessage(Err)}));
}

// A text as one field of a line: bytes that would end the field or the line, and "%",
// as %XX; "=" in front, so that an empty text is a field too.
void AppendText(std::string &Out, std::string_view Text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    Out += ' ';
    Out += '=';
    // "My Song" becomes "=My%20Song" and "100%" becomes "=100%25". Bytes from 0x80 up, as in UTF-8
    // names, pass unchanged; unsigned char keeps them above the control range and the index into
    // Hex positive.
    for (unsigned char c : Text) {
        if (c <= 0x20 || c == 0x7F || c == '%') {
            Out += '%';
            Out += Hex[c >> 4];
            Out += Hex[c & 15];
        } else {
            Out += static_cast<char>(c);
        }
    }
}

void AppendBytes(std::string &Out, std::string_view Bytes)
{
    static constexpr char Hex[] = "0123456789abcdef";
    Out += ' ';
    // An empty field would vanish between the spaces, so "-" stands for it. Other bytes take two
    // digits each: "ID3" becomes "494433".
    if (Bytes.empty()) {
        Out += '-';
        return;
    }
    // An ID3v2 tag may be a megabyte: the room is made once.
    const std::size_t at = Out.size();
    Out.resize(at + 2 * Bytes.size());
    char *to = Out.data() + at;
    for (unsigned char c : Bytes) {
        *to++ = Hex[c >> 4];
        *to++ = Hex[c & 15];
    }
}

void AppendNumber(std::string &Out, std::int64_t N)
{
    Out += ' ';
    Out += std::to_string(N);
}

// Both cases are accepted, since AppendText writes capitals and AppendBytes small letters.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The fields of one line, read back; Ok turns false at the first that does not read.
class TLineReader {
public:
    explicit TLineReader(std::string_view Line) : m_Line(Line) {}
    bool Ok = true;

    // Skips spaces, then takes everything up to the next one. The view points into the line, so
    // the text behind it must outlive it. At the end of the line the word is empty and Ok turns
    // false, which is how a missing field is noticed.
    std::string_view Word()
    {
        while (m_Pos < m_Line.size() && m_Line[m_Pos] == ' ')
            ++m_Pos;
        const std::size_t start = m_Pos;
        while (m_Pos < m_Line.size() && m_Line[m_Pos] != ' ')
            ++m_Pos;
        if (start == m_Pos)
            Ok = false;
        return m_Line.substr(start, m_Pos - start);
    }
    std::string Text()
    {
        const std::string_view w = Word();
        std::string out;
        // The "=" tells an empty text, written as "=" alone, from a missing field.
        if (w.empty() || w[0] != '=') {
            Ok = false;
            return out;
        }
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (w[i] != '%') {
                out += w[i];
                continue;
            }
            // Two characters must follow the "%". In "=%2" the size is 3 and i is 1, so 3 < 3
            // fails and nothing past the end is read; the second digit is looked at only when the
            // first was valid.
            const int hi = i + 2 < w.size() ? HexValue(w[i + 1]) : -1;
            const int lo = hi >= 0 ? HexValue(w[i + 2]) : -1;
            if (lo < 0) {
                Ok = false;
                return out;
            }
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        return out;
    }
    std::string Bytes()
    {
        const std::string_view w = Word();
        std::string out;
        if (w == "-")
            return out;
        // An odd count means that a digit is missing.
        if (w.size() % 2) {
            Ok = false;
            return out;
        }
        out.reserve(w.size() / 2);
        for (std::size_t i = 0; i < w.size(); i += 2) {
            const int hi = HexValue(w[i]), lo = HexValue(w[i + 1]);
            if (hi < 0 || lo < 0) {
                Ok = false;
                return out;
            }
            out += static_cast<char>(hi * 16 + lo);
        }
        return out;
    }
    std::int64_t Number()
    {
        const std::string_view w = Word();
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The whole word must be the number: in "12x" the parse stops at the x and Ok turns false.
        // An empty word or a value beyond 64 bits gives an error code.
        if (ec != std::errc() || end != w.data() + w.size())
            Ok = false;
        return v;
    }
    bool AtEnd() const { return m_Pos == m_Line.size(); }

private:
    std::string_view m_Line;
    std::size_t m_Pos = 0;
};

// A record file whole; false when it cannot be read or is no regular file.
bool ReadSmallFile(const std::string &Path, std::string &Text)
{
    // O_NONBLOCK keeps the open from waiting on a pipe that has the record's name, before fstat
    // can turn it down; O_NOFOLLOW refuses a symbolic link.
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero is the end of the file. A negative result is a failure, and Text may then hold
            // a part of it, so callers must go by the result.
            ok = n == 0;
            break;
        }
        Text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return ok;
}

// The kind's own character comes first and decides which fields follow. ReadEntry must read them
// in the same order and under the same conditions, as the line carries no field names.
std::string EntryLine(const TJournalEntry &E)
{
    std::string line(1, static_cast<char>(E.Kind));
    AppendText(line, E.Path);
    if (E.Kind == TJournalEntry::Rename)
        AppendText(line, E.NewPath);
    if (E.Kind != TJournalEntry::Folder) {
        AppendNumber(line, E.Before.Size);
        AppendNumber(line, E.Before.MTimeNs);
    }
    if (E.Kind == TJournalEntry::Content) {
        AppendNumber(line, E.Offset);
        AppendNumber(line, E.NewLength);
        AppendBytes(line, E.OldBytes);
        AppendBytes(line, E.NewBytes);
    }
    line += '\n';
    return line;
}

bool ReadEntry(std::string_view Line, TJournalEntry &E)
{
    TLineReader r(Line);
    const std::string_view kind = r.Word();
    if (kind.size() != 1)
        return false;
    // The cast takes any character, so the kinds are checked before the value decides which fields
    // to read.
    E.Kind = static_cast<TJournalEntry::TKind>(kind[0]);
    if (E.Kind != TJournalEntry::Rename && E.Kind != TJournalEntry::Content && E.Kind != TJournalEntry::Folder &&
        E.Kind != TJournalEntry::Unkept)
        return false;
    E.Path = r.Text();
    if (E.Kind == TJournalEntry::Rename)
        E.NewPath = r.Text();
    if (E.Kind != TJournalEntry::Folder) {
        E.Before.Size = r.Number();
        E.Before.MTimeNs = r.Number();
    }
    if (E.Kind == TJournalEntry::Content) {
        E.Offset = r.Number();
        E.NewLength = r.Number();
        E.OldBytes = r.Bytes();
        E.NewBytes = r.Bytes();
    }
    // Ok is tested once, after the last field, because a failed read leaves it false for good.
    // AtEnd turns down a line with more fields than its kind has. On false, E may be partly
    // filled.
    return r.Ok && r.AtEnd();
}

// The stamps after the changes, one line each.
std::string AfterLines(const std::vector<std::pair<std::size_t, TFileStamp>> &After)
{
    // Index 3 with size 5120 and time 7 gives "a 3 5120 7"; the index counts the record's entries
    // from 0.
    std::string text;
    for (const auto &[index, stamp] : After) {
        text += 'a';
        AppendNumber(text, static_cast<std::int64_t>(index));
        AppendNumber(text, stamp.Size);
        AppendNumber(text, stamp.MTimeNs);
        text += '\n';
    }
    return text;
}

// Reads a record; false when the file is not one (a torn last line of the stamps
// appended after the plan is ignored: the plan itself was written whole).
bool ReadRecord(const std::string &Path, TJournalRecord &Record)
{
    std::string text;
    if (!ReadSmallFile(Path, text))
        return false;
    std::size_t pos = 0;
    // A last line without its newline is not handed out, so a write that was cut off is dropped
    // here. The lines are views into text, which must not change while they are used.
    auto nextLine = [&](std::string_view &line) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            return false;
        line = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != Magic || !nextLine(line))
        return false;
    {
        TLineReader r(line);
        if (r.Word() != "op")
            return false;
        Record.Kind = std::string(r.Word());
        Record.Time = r.Number();
        Record.Title = r.Text();
        if (!r.Ok)
            return false;
    }
    bool planEnded = false;
    while (nextLine(line)) {
        if (line == "plan-end") {
            planEnded = true;
            break;
        }
        TJournalEntry entry;
        if (!ReadEntry(line, entry))
            return false;
        Record.Entries.push_back(std::move(entry));
    }
    // Without its closing line the plan may lack entries, and undoing a part of it would be wrong.
    if (!planEnded)
        return false;
    while (nextLine(line)) {
        // From here a line that does not read ends the loop but not the record: the plan and the
        // lines before it still count.
        TLineReader r(line);
        const std::string_view word = r.Word();
        if (word == "e") {
            // An entry appended during the run; a torn one was never acted on.
            TJournalEntry entry;
            if (!ReadEntry(line.substr(2), entry))
                break;
            Record.Entries.push_back(std::move(entry));
        } else if (word == "a") {
            const std::int64_t index = r.Number();
            TFileStamp after;
            after.Size = r.Number();
            after.MTimeNs = r.Number();
            // The index must name an entry already read, so an "e" line has to come before the "a"
            // line that refers to it.
            if (!r.Ok || index < 0 || static_cast<std::size_t>(index) >= Record.Entries.size())
                break;
            Record.Entries[static_cast<std::size_t>(index)].HasAfter = true;
            Record.Entries[static_cast<std::size_t>(index)].After = after;
        } else if (word == "end") {
            const std::int64_t done = r.Number();
            if (r.Ok && done >= 0 && static_cast<std::size_t>(done) <= Record.Entries.size()) {
                Record.Done = static_cast<std::size_t>(done);
                Record.Finished = true;
            }
            break;
        } else {
            break;
        }
    }
    // The run did not note how far it came, so every entry counts as perhaps done and StateOf
    // finds out which were.
    if (!Record.Finished)
        Record.Done = Record.Entries.size();
    return true;
}

// The record number of a name "0000000012.journal"; 0 for any other name.
std::uint64_t RecordNumber(std::string_view Name)
{
    if (Name.size() <= Suffix.size() || Name.substr(Name.size() - Suffix.size()) != Suffix)
        return 0;
    const std::string_view digits = Name.substr(0, Name.size() - Suffix.size());
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // 0 means "no record", so real numbers start at 1. Other characters before the suffix and a
    // number too large for 64 bits give 0 as well.
    return ec == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

std::string RecordName(std::uint64_t Number)
{
    // 12 becomes "0000000012.journal". The max keeps the subtraction from wrapping when a number
    // has more than ten digits.
    std::string digits = std::to_string(Number);
    return std::string(std::max<std::size_t>(10, digits.size()) - digits.size(), '0') + digits + std::string(Suffix);
}

void MakeFolders(const std::string &Folder)
{
    std::string path;
    std::size_t pos = 0;
    // "/home/u/state" makes "/home", "/home/u" and then the whole path. The search starts at pos +
    // 1, which passes the leading slash; a folder that already exists is fine.
    while (pos != std::string::npos) {
        pos = Folder.find('/', pos + 1);
        path = Folder.substr(0, pos);
        if (path.empty())
            continue;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to create a folder in %1: %2"), path, errno);
    }
}

// Held while a process writes or reverts records, so that two never interleave.
class TJournalLock {
public:
    // flock waits until the other holder closes its descriptor. It also keeps out a second lock
    // taken in the same process, so code that holds one must not make another for the same folder.
    explicit TJournalLock(const std::string &Folder)
    {
        MakeFolders(Folder);
        m_Fd = open((Folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_Fd >= 0)
            while (flock(m_Fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~TJournalLock()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    TJournalLock(const TJournalLock &) = delete;
    TJournalLock &operator=(const TJournalLock &) = delete;

private:
    int m_Fd = -1;
};

std::vector<std::pair<std::uint64_t, std::string>> RecordFiles(const std::string &Folder)
{
    // The lock file and the temporary ".record." files have names for which RecordNumber gives 0,
    // so they are left out.
    std::vector<std::pair<std::uint64_t, std::string>> files;
    for (const TFolderEntry &e : ListFolder(Folder))
        if (!e.IsDir)
            if (const std::uint64_t n = RecordNumber(e.Name))
                files.emplace_back(n, Folder + "/" + e.Name);
    // Oldest first, by number. UndoLast walks the list from its end, and Commit deletes from its
    // front.
    std::sort(files.begin(), files.end());
    return files;
}

void WriteAllOrFail(int Fd, const std::string &Data, const std::string &Name)
{
    std::size_t done = 0;
    // write may take just a part of the data, so the loop goes on from where it stopped. A result
    // of 0 counts as an error, or the loop might never end.
    while (done < Data.size()) {
        const ssize_t n = write(Fd, Data.data() + done, Data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), Name, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

// Data written whole and on the disk.
void WriteSynced(int Fd, const std::string &Data, const std::string &Name)
{
    WriteAllOrFail(Fd, Data, Name);
    if (fsync(Fd) != 0)
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), Name, errno);
}

// Lines added at the end of a record, on the disk before the call returns.
void AppendSynced(const std::string &Name, const std::string &Text)
{
    // No O_CREAT: if an Undo has deleted the record, the open fails and the caller gets the
    // exception instead of a new file without a plan.
    const int fd = open(Name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), Name, errno);
    try {
        WriteSynced(fd, Text, Name);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
}

// --- Undo ---

void AddOnce(std::vector<std::string> &Names, const std::string &Name)
{
    if (std::find(Names.begin(), Names.end(), Name) == Names.end())
        Names.push_back(Name);
}

// Revert: the change is in place and can be taken back. Skip: there is nothing to take back.
// Changed: the file is no longer as the operation left it, which makes UndoLast refuse the whole
// record.
enum class TState { Revert, Skip, Changed };

bool RegionHolds(const std::string &Path, std::int64_t Offset, const std::string &Bytes)
{
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    std::string got(Bytes.size(), '\0');
    const ssize_t n = pread(fd, got.data(), got.size(), Offset);
    close(fd);
    // A file that ends inside the region gives a short read, which counts as no match.
    return n == static_cast<ssize_t>(got.size()) && got == Bytes;
}

TState StateOf(const TJournalEntry &E)
{
    TFileStamp now;
    switch (E.Kind) {
    case TJournalEntry::Folder:
        // Nothing to compare: the rmdir in UndoLast fails by itself when the folder has gone or is
        // not empty.
        return TState::Revert;
    case TJournalEntry::Unkept:
        return TState::Skip;
    case TJournalEntry::Rename: {
        // The file should be at NewPath and the old name free. If NewPath is missing while the old
        // name exists, the rename never happened or was already undone. With neither or both
        // there, the files were changed by something else.
        const bool atNew = ReadFileStamp(E.NewPath, now, true);
        struct stat st;
        const bool oldTaken = lstat(E.Path.c_str(), &st) == 0;
        if (!atNew)
            return oldTaken ? TState::Skip : TState::Changed;
        if (oldTaken)
            return TState::Changed;
        // A rename keeps size and modification time, so the stamp from before it must still hold.
        return now == E.Before ? TState::Revert : TState::Changed;
    }
    case TJournalEntry::Content:
        if (!ReadFileStamp(E.Path, now))
            return TState::Changed;
        // With a noted stamp three cases remain: equal to After is the operation's own result,
        // equal to Before means it was not applied, and anything else is a later change. Without
        // one the size is worked out: 128 bytes added to a file of 5,000 with no old bytes must
        // give 5,128, and the region must hold NewBytes.
        if (E.HasAfter) {
            if (now == E.After)
                return TState::Revert;
            return now == E.Before ? TState::Skip : TState::Changed;
        }
        // The program stopped before it noted the stamp: the bytes tell.
        if (!E.NewBytes.empty() && now.Size == E.Before.Size - static_cast<std::int64_t>(E.OldBytes.size()) + E.NewLength &&
            RegionHolds(E.Path, E.Offset, E.NewBytes))
            return TState::Revert;
        return now == E.Before ? TState::Skip : TState::Changed;
    }
    return TState::Changed;
}

// The file's modification time put back; FollowLink sets it on the file a link names.
void SetModified(const std::string &Path, std::int64_t MTimeNs, bool FollowLink)
{
    timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time alone.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(MTimeNs / 1000000000);
    times[1].tv_nsec = static_cast<long>(MTimeNs % 1000000000);
    // Division rounds toward zero, but utimensat wants nanoseconds from 0 to 999,999,999. A time
    // of -1 ns gives 0 s and -1 ns, which becomes -1 s and 999,999,999 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        --times[1].tv_sec;
    }
    if (utimensat(AT_FDCWD, Path.c_str(), times, FollowLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), Path, errno);
}

void RevertContent(const TJournalEntry &E)
{
    TFile file;
    if (const int err = file.Open(E.Path, TFile::TAccess::ReadWrite))
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to open %1: %2"), E.Path, err);
    struct stat st;
    if (const int err = file.Status(st))
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"), E.Path, err);
    const auto oldLength = static_cast<std::int64_t>(E.OldBytes.size());
    // For a block of 128 bytes added at 5,000 the file ends at 5,128 and OldBytes is empty:
    // nothing is written and the file is cut back to 5,000. In both cases no byte after the region
    // has to move.
    if (E.Offset + E.NewLength == st.st_size || E.NewLength == oldLength) {
        // At the end (an ID3v1 block) or of the same length: in place.
        int err = file.WriteAt(E.OldBytes.data(), E.OldBytes.size(), E.Offset);
        if (!err && E.Offset + E.NewLength == st.st_size)
            err = file.Truncate(E.Offset + oldLength);
        // Closed after a failure too, but the first error is the one reported.
        const int closeError = file.Close();
        if (!err)
            err = closeError;
        if (err)
            FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), E.Path, err);
        // Set after the close, so that no write of this function can move the time again. With
        // size and time back, the file matches Before.
        SetModified(E.Path, E.Before.MTimeNs, true);
        return;
    }
    // A region of another length inside the file (a tag at its start): the file is
    // written anew beside it and renamed over it.
    if (E.Offset < 0 || E.NewLength < 0 || E.Offset + E.NewLength > st.st_size)
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), E.Path, EINVAL);
    // Example: Offset 0 and NewLength 4,096 in a file of 5,002,096 bytes give an empty head and a
    // tail of 4,998,000; with 2,000 old bytes the file has 5,000,000 again. Head and tail are held
    // in memory.
    std::string head(static_cast<std::size_t>(E.Offset), '\0');
    std::string tail(static_cast<std::size_t>(st.st_size - E.Offset - E.NewLength), '\0');
    std::size_t gotHead = 0, gotTail = 0;
    int err = file.ReadAt(head.data(), head.size(), 0, gotHead);
    if (!err)
        err = file.ReadAt(tail.data(), tail.size(), E.Offset + E.NewLength, gotTail);
    // A short read must stop here, or the file would be replaced by a cut one.
    if (!err && (gotHead != head.size() || gotTail != tail.size()))
        err = EIO;
    file.Close();
    if (err)
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"), E.Path, err);
    TSafeFileWriter writer(E.Path);
    writer.Write(head);
    writer.Write(E.OldBytes);
    writer.Write(tail);
    writer.Commit();
    SetModified(E.Path, E.Before.MTimeNs, false);
}

}  // namespace

std::string JoinNames(const std::vector<std::string> &Names)
{
    std::string out;
    for (const std::string &n : Names) {
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}

// lstat looks at the name itself, so a link is refused, or with AllowLink gets its own stamp and
// not its target's. On false, Stamp is unchanged.
bool ReadFileStamp(const std::string &Path, TFileStamp &Stamp, bool AllowLink)
{
    struct stat st;
    if (lstat(Path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || (AllowLink && S_ISLNK(st.st_mode))))
        return false;
    Stamp = FileStampOf(st);
    return true;
}

TFileStamp FileStampOf(const struct stat &St)
{
    TFileStamp s;
    s.Size = St.st_size;
    // Widened to 64 bits before the multiplication: 2 s and 5 ns give 2,000,000,005.
    s.MTimeNs = static_cast<std::int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
    return s;
}

TJournal::TJournal(std::string Folder) : m_Folder(Folder.empty() ? DefaultFolder() : std::move(Folder)) {}

std::string TJournal::DefaultFolder()
{
    return XdgBaseFolder("XDG_STATE_HOME", ".local/state") + "/kelvane";
}

std::vector<TJournalRecord> TJournal::Records() const
{
    std::vector<TJournalRecord> records;
    for (const auto &[number, path] : RecordFiles(m_Folder)) {
        TJournalRecord record;
        // A file that does not parse is passed over, so one damaged record does not hide the
        // others.
        if (!ReadRecord(path, record))
            continue;
        record.Number = number;
        record.FileName = path;
        records.push_back(std::move(record));
    }
    return records;
}

TUndoResult TJournal::UndoLast()
{
    // Held until the function returns, so no Commit or Append comes between judging the files and
    // deleting the record.
    TJournalLock lock(m_Folder);
    // The newest record that reads; the older ones, which may hold whole ID3v2 tags, are
    // not read.
    TJournalRecord record;
    bool found = false;
    const auto files = RecordFiles(m_Folder);
    for (auto it = files.rbegin(); it != files.rend() && !found; ++it) {
        // A failed read may leave entries behind, so each try starts from an empty record.
        record = TJournalRecord{};
        found = ReadRecord(it->second, record);
        record.Number = it->first;
        record.FileName = it->second;
    }
    if (!found)
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "There is nothing to undo"), {}));

    // States are worked out for the whole record before the first change, so a refusal leaves the
    // files alone. Entries from Done on were not carried out and are not looked at.
    const std::size_t count = std::min(record.Done, record.Entries.size());
    std::vector<TState> states(count);
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < count; ++i) {
        states[i] = StateOf(record.Entries[i]);
        if (states[i] == TState::Changed) {
            const TJournalEntry &e = record.Entries[i];
            AddOnce(changed, e.Kind == TJournalEntry::Rename ? e.NewPath : e.Path);
        }
    }
    if (!changed.empty())
        throw EUndoRefused(TErrorText(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: these files changed since: %2"),
                                      {record.Title, JoinNames(changed)}),
                           changed);

    TUndoResult result;
    result.Title = record.Title;
    // The last change first: a folder is removed only once its files have gone back.
    for (std::size_t i = count; i-- > 0;) {
        // An Unkept entry has the state Skip but must pass this test, so that its path is reported
        // in NotReverted.
        const TJournalEntry &e = record.Entries[i];
        if (states[i] != TState::Revert && e.Kind != TJournalEntry::Unkept)
            continue;
        if (e.Kind == TJournalEntry::Rename) {
            // Never overwrites: if something took the old name since StateOf looked, this fails
            // instead.
            if (const int err = RenameNoReplace(e.NewPath, e.Path))
                FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to rename %1: %2"), e.NewPath, err);
            result.Renamed.emplace_back(e.NewPath, e.Path);
        } else if (e.Kind == TJournalEntry::Content) {
            // A file's ID3v2 tag and ID3v1 block are two entries, the later one first.
            RevertContent(e);
            AddOnce(result.Rewritten, e.Path);
        } else if (e.Kind == TJournalEntry::Unkept) {
            AddOnce(result.NotReverted, e.Path);
        } else {
            // Only while empty: a file put there since stays, and so does its folder.
            rmdir(e.Path.c_str());
        }
    }
    // The lists were filled from last to first; reversing them gives the order of the operation.
    std::reverse(result.Renamed.begin(), result.Renamed.end());
    std::reverse(result.Rewritten.begin(), result.Rewritten.end());
    std::reverse(result.NotReverted.begin(), result.NotReverted.end());
    // Deleted last, so an error above leaves the record in place for another try.
    if (unlink(record.FileName.c_str()) != 0)
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to remove %1: %2"), record.FileName, errno);
    SyncFolder(m_Folder);
    return result;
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
    // Kept in memory alone. The index returned is the one SetAfter takes.
    m_Record.Entries.push_back(std::move(Entry));
    return m_Record.Entries.size() - 1;
}

void TJournalOperation::Commit()
{
    const std::string &folder = m_Journal.Folder();
    // Taken first also because the lock creates the folder, which the temporary file needs.
    TJournalLock lock(folder);
    std::string text(Magic);
    text += "\nop ";
    // Written without escaping and read back as one word, so Kind must not be empty or contain
    // spaces or line breaks.
    text += m_Record.Kind;
    AppendNumber(text, m_Record.Time);
    AppendText(text, m_Record.Title);
    text += '\n';
    for (const TJournalEntry &e : m_Record.Entries)
        text += EntryLine(e);
    text += "plan-end\n";

    // Written under a temporary name and renamed when complete, so a reader does not meet half a
    // plan under a record's name.
    std::string temp = folder + "/.record.XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to create a file in %1: %2"), folder, errno);
    try {
        WriteSynced(fd, text, temp);
    } catch (...) {
        close(fd);
        unlink(temp.c_str());
        throw;
    }
    close(fd);
    const auto files = RecordFiles(folder);
    std::uint64_t number = files.empty() ? 1 : files.back().first + 1;
    for (;; ++number) {
        const std::string name = folder + "/" + RecordName(number);
        const int err = RenameNoReplace(temp, name);
        // The name can be taken by something RecordFiles leaves out, such as a folder; the next
        // number is tried.
        if (err == EEXIST)
            continue;
        if (err) {
            unlink(temp.c_str());
            FailIo(QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"), name, err);
        }
        m_Record.Number = number;
        m_Record.FileName = name;
        break;
    }
    SyncFolder(folder);
    m_Committed = true;
    // The newest KeepCount stay, this one among them.
    auto all = RecordFiles(folder);
    // The test keeps the unsigned subtraction from wrapping. With KeepCount + 1 records, just the
    // first and oldest goes.
    if (all.size() > TJournal::KeepCount)
        for (std::size_t i = 0; i < all.size() - TJournal::KeepCount; ++i)
            unlink(all[i].second.c_str());
}

std::size_t TJournalOperation::Append(TJournalEntry Entry)
{
    if (!m_Committed)
        return Add(std::move(Entry));
    // Under the lock: an Undo running meanwhile has the record read whole, or it is gone
    // and the change is refused.
    TJournalLock lock(m_Journal.Folder());
    const std::size_t index = m_Record.Entries.size();
    std::string text = "e ";
    text += EntryLine(Entry);
    // Works on a copy: if AppendSynced throws, m_After and the entries in memory stay as they
    // were. The new entry's stamp goes in too, and the "a" lines follow the "e" line they may
    // refer to.
    auto after = m_After;
    if (Entry.HasAfter)
        after.emplace_back(index, Entry.After);
    text += AfterLines(after);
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
        // The stamp waits here until the next Append or Finish writes it. If the program stops
        // before that, StateOf has to judge by the bytes.
        m_After.emplace_back(Index, After);
    }
}

void TJournalOperation::Finish(std::size_t Done)
{
    if (!m_Committed)
        return;
    // Done counts entries from the start: with 5 entries and Done 3, the last two are ignored by
    // UndoLast. It is capped because ReadRecord does not accept a larger count.
    m_Record.Done = std::min(Done, m_Record.Entries.size());
    m_Record.Finished = true;
    // The waiting stamps go before "end", where ReadRecord stops; for the same reason no Append
    // should follow Finish.
    std::string text = AfterLines(m_After);
    text += "end";
    AppendNumber(text, static_cast<std::int64_t>(m_Record.Done));
    text += '\n';
    m_After.clear();
    AppendSynced(m_Record.FileName, text);
}
