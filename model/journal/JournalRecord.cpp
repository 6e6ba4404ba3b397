/*
 * Turns a journal record into text and back, and judges whether a decoded one may be undone. The
 * text is a version line, a head line, the plan's entries and plan-end, then the lines appended
 * during the run: added entries, stamps and the end with its count. The Append functions build
 * fields and EndLine closes a line with its checksum; TLines takes the lines off again and
 * TLineReader their fields, so writers and readers must agree on the order. A last line cut short
 * in the run is forgiven; damage before it marks a version 2 record, which RecordProblem then
 * refuses.
 */
#include "model/journal/JournalRecord.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "platform/Translatable.h"

namespace {

// The first line of a record, and of the records the first version wrote.
constexpr std::string_view Magic = "kelvane-journal 2";
constexpr std::string_view MagicV1 = "kelvane-journal 1";

// A line of this version ends in " #" and the CRC-32 of what stands before, as 8 hex
// digits.
constexpr std::size_t CheckLength = 10;

// Entry n is what the low byte n turns into after eight one-bit shifts, worked out at compile
// time, so that Crc32 takes a whole byte in one step.
constexpr std::array<std::uint32_t, 256> CrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Starts from all ones, so that zero bytes in front change the result too; an empty text gives 0.
std::uint32_t Crc32(std::string_view Bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : Bytes)
        c = CrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The line ended: its checksum and the line break.
void EndLine(std::string &Out, std::size_t LineStart)
{
    static constexpr char Hex[] = "0123456789abcdef";
    // Taken before the mark is appended and from LineStart on, which is just what TLines::Next
    // checks once it has cut the last ten characters off.
    const std::uint32_t crc = Crc32(std::string_view(Out).substr(LineStart));
    Out += " #";
    // Highest four bits first, with leading zeros: the reader counts on eight digits, so 0x1F is
    // written 0000001f.
    for (int shift = 28; shift >= 0; shift -= 4)
        Out += Hex[(crc >> shift) & 15];
    Out += '\n';
}

// A text as one field of a line: bytes that would end the field or the line, and "%",
// as %XX; "=" in front, so that an empty text is a field too.
void AppendText(std::string &Out, std::string_view Text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    Out += ' ';
    Out += '=';
    // Unsigned, so that a byte from 0x80 up is neither taken for a control character nor a
    // negative index into Hex; it goes out as it is. The text "a b%" becomes =a%20b%25.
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
    // A dash stands for no bytes, since an empty field would read back as a missing one.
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

void AppendUnsigned(std::string &Out, std::uint64_t N)
{
    Out += ' ';
    Out += std::to_string(N);
}

// Takes both cases, as AppendText writes capitals and AppendBytes small letters; -1 for anything
// else.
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
    // No reader sets it back to true, so one look after the last field covers the whole line.
    bool Ok = true;

    // An empty word means that the line had already ended, which counts as a failure.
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
        if (w.empty() || w[0] != '=') {
            Ok = false;
            return out;
        }
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (w[i] != '%') {
                out += w[i];
                continue;
            }
            // Both digits must lie in the word: in =%20, of size 4, the % stands at 1 and 1 + 2 <
            // 4, while =%2 fails. A bad first digit leaves the second unread.
            const int hi = i + 2 < w.size() ? HexValue(w[i + 1]) : -1;
            const int lo = hi >= 0 ? HexValue(w[i + 2]) : -1;
            if (lo < 0) {
                Ok = false;
                return out;
            }
            out += static_cast<char>(hi * 16 + lo);
            // The loop's own step goes past the %, this one past its two digits.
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
        // Two digits make a byte; the loop below also relies on an even count when it reads w[i +
        // 1].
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
        // The whole word must be the number: 12x stops from_chars early, and a value too large for
        // 64 bits gives an error.
        if (ec != std::errc() || end != w.data() + w.size())
            Ok = false;
        return v;
    }
    // For device and inode, which may lie above the signed range that Number reads.
    std::uint64_t Unsigned()
    {
        const std::string_view w = Word();
        std::uint64_t v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size())
            Ok = false;
        return v;
    }
    // False when a space or a further field is left, so that callers refuse a line holding more
    // than they asked for.
    bool AtEnd() const { return m_Pos == m_Line.size(); }

private:
    // A view: the line's text must outlive the reader.
    std::string_view m_Line;
    std::size_t m_Pos = 0;
};

// Size and time, and in this version the file's device, inode and owner.
void AppendStamp(std::string &Out, const TFileStamp &S, bool WithOwner)
{
    AppendNumber(Out, S.Size);
    AppendNumber(Out, S.MTimeNs);
    AppendUnsigned(Out, S.Device);
    AppendUnsigned(Out, S.Inode);
    if (WithOwner) {
        AppendNumber(Out, S.Uid);
        AppendNumber(Out, S.Gid);
    }
}

// WithOwner must be what the line was written with: true for entries, false for the stamps after a
// write. Version 1 has size and time alone, so the other fields keep their defaults, 0 and -1.
TFileStamp ReadStamp(TLineReader &R, int Version, bool WithOwner)
{
    TFileStamp s;
    s.Size = R.Number();
    s.MTimeNs = R.Number();
    if (Version >= 2) {
        s.Device = R.Unsigned();
        s.Inode = R.Unsigned();
        if (WithOwner) {
            s.Uid = R.Number();
            s.Gid = R.Number();
        }
    }
    return s;
}

// An entry's fields, without the line's end.
void AppendEntry(std::string &Out, const TJournalEntry &E)
{
    // The kind, a single character, decides which fields follow; ReadEntry must ask for the same
    // ones in the same order.
    Out += static_cast<char>(E.Kind);
    AppendText(Out, E.Path);
    if (E.Kind == TJournalEntry::Rename)
        AppendText(Out, E.NewPath);
    if (E.Kind != TJournalEntry::Folder)
        AppendStamp(Out, E.Before, true);
    if (E.Kind == TJournalEntry::Content || E.Kind == TJournalEntry::TagRegion) {
        AppendNumber(Out, E.Offset);
        AppendNumber(Out, E.NewLength);
        AppendBytes(Out, E.OldBytes);
        AppendBytes(Out, E.NewBytes);
    }
}

// E may be partly filled when this returns false; both callers drop it then.
bool ReadEntry(std::string_view Line, int Version, TJournalEntry &E)
{
    TLineReader r(Line);
    const std::string_view kind = r.Word();
    if (kind.size() != 1)
        return false;
    // Any character can be cast to the kind, so the switch lets only the known ones through before
    // the fields are chosen by it.
    E.Kind = static_cast<TJournalEntry::TKind>(kind[0]);
    switch (E.Kind) {
    case TJournalEntry::Rename:
    case TJournalEntry::Content:
    case TJournalEntry::Folder:
    case TJournalEntry::Unkept: break;
    case TJournalEntry::TagRegion: break;
    default: return false;
    }
    E.Path = r.Text();
    if (E.Kind == TJournalEntry::Rename)
        E.NewPath = r.Text();
    if (E.Kind != TJournalEntry::Folder)
        E.Before = ReadStamp(r, Version, true);
    if (E.Kind == TJournalEntry::Content || E.Kind == TJournalEntry::TagRegion) {
        E.Offset = r.Number();
        E.NewLength = r.Number();
        E.OldBytes = r.Bytes();
        E.NewBytes = r.Bytes();
    }
    return r.Ok && r.AtEnd();
}

// The lines of a record's text, each checked: in this version a line's checksum is
// taken off, and a line whose checksum does not match is no line.
class TLines {
public:
    TLines(std::string_view Text, int Version) : m_Text(Text), m_Version(Version) {}
    // Torn is a rest without a line break, Bad a whole line whose checksum is missing or wrong.
    enum class TGot { Line, End, Torn, Bad };

    // Moves past the line whatever it returns, so that AtEnd afterwards tells whether that line
    // was the last.
    TGot Next(std::string_view &Line)
    {
        if (m_Pos == m_Text.size())
            return TGot::End;
        const std::size_t end = m_Text.find('\n', m_Pos);
        if (end == std::string_view::npos) {
            m_Pos = m_Text.size();
            return TGot::Torn;
        }
        Line = m_Text.substr(m_Pos, end - m_Pos);
        m_Pos = end + 1;
        // Without checksums, damage in a version 1 line shows only where a field does not read.
        if (m_Version < 2)
            return TGot::Line;
        // The length is tested first, as the subtraction would wrap for a shorter line. A written
        // plan-end is 8 + 10 = 18 characters, with the mark at 8.
        if (Line.size() < CheckLength || Line.substr(Line.size() - CheckLength, 2) != " #")
            return TGot::Bad;
        const std::string_view digits = Line.substr(Line.size() - 8);
        std::uint32_t crc = 0;
        for (char c : digits) {
            const int v = HexValue(c);
            // EndLine writes small letters, so a capital shows a changed byte even though its
            // value is the same.
            if (v < 0 || (c >= 'A' && c <= 'F'))
                return TGot::Bad;
            crc = crc << 4 | static_cast<std::uint32_t>(v);
        }
        Line = Line.substr(0, Line.size() - CheckLength);
        return Crc32(Line) == crc ? TGot::Line : TGot::Bad;
    }
    bool AtEnd() const { return m_Pos == m_Text.size(); }

private:
    std::string_view m_Text;
    std::size_t m_Pos = 0;
    int m_Version;
};

bool ReadHead(std::string_view Line, TJournalRecord &Record)
{
    TLineReader r(Line);
    if (r.Word() != "op")
        return false;
    Record.Kind = std::string(r.Word());
    Record.Time = r.Number();
    Record.Title = r.Text();
    return r.Ok && r.AtEnd();
}

// The lines after the plan, up to the end line. False when one of them does not read
// and is not the torn last one.
bool ReadRun(TLines &Lines, TJournalRecord &Record)
{
    std::string_view line;
    for (;;) {
        const TLines::TGot got = Lines.Next(line);
        // A run that was cut off has no end line; what was read up to there still counts, and
        // Finished is not set.
        if (got == TLines::TGot::End || got == TLines::TGot::Torn)
            return true;
        // A line past the last one written whole is the one being written when the
        // program stopped: only the last line of the file may be so.
        if (got == TLines::TGot::Bad)
            return Lines.AtEnd();
        TLineReader r(line);
        const std::string_view word = r.Word();
        bool ok = false;
        if (word == "e") {
            // An entry appended during the run.
            TJournalEntry entry;
            // Behind "e " stands an entry as in the plan. The length test keeps substr from
            // throwing on a lone e.
            ok = line.size() > 2 && ReadEntry(line.substr(2), Record.Version, entry);
            if (ok)
                Record.Entries.push_back(std::move(entry));
        } else if (word == "a") {
            const std::int64_t index = r.Number();
            const TFileStamp after = ReadStamp(r, Record.Version, false);
            // Plan and appended entries are counted together, in the order read, so the entry must
            // stand before this line: with three read so far, 0 to 2 are taken.
            ok = r.Ok && r.AtEnd() && index >= 0 && static_cast<std::size_t>(index) < Record.Entries.size();
            if (ok) {
                Record.Entries[static_cast<std::size_t>(index)].HasAfter = true;
                Record.Entries[static_cast<std::size_t>(index)].After = after;
            }
        } else if (word == "end") {
            const std::int64_t done = r.Number();
            // A count, not an index, so it may equal the number of entries: with three of them, 0
            // to 3 are taken.
            ok = r.Ok && r.AtEnd() && done >= 0 && static_cast<std::size_t>(done) <= Record.Entries.size();
            if (ok) {
                Record.Done = static_cast<std::size_t>(done);
                Record.Finished = true;
                // The end line closes the record; lines behind it are not read.
                return true;
            }
        }
        if (!ok)
            // The first version ended its reading at such a line; this one calls the
            // record damaged unless the line is the file's last.
            return Record.Version < 2 || Lines.AtEnd();
    }
}

// FolderOf and Within compare paths as text and would be misled by a ".." part or a doubled slash.
// The root itself and a path ending in a slash are refused too.
bool IsCleanFullPath(std::string_view Path)
{
    if (Path.size() < 2 || Path[0] != '/' || Path.back() == '/')
        return false;
    std::size_t at = 1;
    // For /a/b the parts start at 1 and 3; then at is 5, past the size of 4, and the loop ends.
    while (at <= Path.size()) {
        std::size_t end = Path.find('/', at);
        if (end == std::string_view::npos)
            end = Path.size();
        const std::string_view part = Path.substr(at, end - at);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return false;
        at = end + 1;
    }
    return true;
}

std::string_view FolderOf(std::string_view Path)
{
    const std::size_t slash = Path.rfind('/');
    // Cutting /a.mp3 at its slash would leave nothing, so the root is named outright.
    return slash == 0 ? std::string_view("/") : Path.substr(0, slash);
}

// Path is Folder or lies below it.
bool Within(std::string_view Path, std::string_view Folder)
{
    // The root's name already ends in the slash that the test below looks for behind the folder,
    // so /a would fail there.
    if (Folder == "/")
        return true;
    // The slash must follow the folder's name: /music2/a begins with /music but does not lie in
    // it.
    return Path.substr(0, Folder.size()) == Folder && (Path.size() == Folder.size() || Path[Folder.size()] == '/');
}

}  // namespace

std::string EncodeHead(const TJournalRecord &Record)
{
    std::string text(Magic);
    text += '\n';
    // The first line gets no checksum: the version it names decides whether lines have one at all.
    const std::size_t start = text.size();
    text += "op ";
    // Written without escapes, so the kind must be neither empty nor hold a space or line break,
    // or ReadHead fails.
    text += Record.Kind;
    AppendNumber(text, Record.Time);
    AppendText(text, Record.Title);
    EndLine(text, start);
    return text;
}

std::string EncodeEntry(const TJournalEntry &Entry)
{
    std::string line;
    AppendEntry(line, Entry);
    EndLine(line, 0);
    return line;
}

std::string EncodePlanEnd()
{
    std::string line = "plan-end";
    EndLine(line, 0);
    return line;
}

std::string EncodeAppended(const TJournalEntry &Entry)
{
    std::string line = "e ";
    AppendEntry(line, Entry);
    EndLine(line, 0);
    return line;
}

// Each line is closed on its own, so those written whole still read when the last is cut off. An
// empty list gives an empty text.
std::string EncodeAfter(const std::vector<std::pair<std::size_t, TFileStamp>> &After)
{
    std::string text;
    for (const auto &[index, stamp] : After) {
        const std::size_t start = text.size();
        text += 'a';
        AppendNumber(text, static_cast<std::int64_t>(index));
        AppendStamp(text, stamp, false);
        EndLine(text, start);
    }
    return text;
}

// Done must not exceed the entries written by then, or ReadRun does not accept the line.
std::string EncodeEnd(std::size_t Done)
{
    std::string line = "end";
    AppendNumber(line, static_cast<std::int64_t>(Done));
    EndLine(line, 0);
    return line;
}

std::string EncodePlan(const TJournalRecord &Record)
{
    std::string text = EncodeHead(Record);
    for (const TJournalEntry &e : Record.Entries)
        text += EncodeEntry(e);
    // Without this line DecodeRecord calls the record damaged, so a plan written in part is not
    // taken for a whole one.
    text += EncodePlanEnd();
    return text;
}

// False means that the first line names no known version; true says nothing about the rest, which
// Damaged tells. Entries are added to those Record already holds, so it should come in empty.
bool DecodeRecord(std::string_view Text, TJournalRecord &Record)
{
    const std::size_t first = Text.find('\n');
    const std::string_view magic = Text.substr(0, first);
    if (magic == Magic)
        Record.Version = 2;
    else if (magic == MagicV1)
        Record.Version = 1;
    else
        return false;
    // Set before the reading, so that each early return below leaves the mark, along with what was
    // read so far.
    Record.Damaged = true;
    // Without any line break first + 1 wraps to 0, and the version line itself is then read and
    // found torn.
    TLines lines(Text.substr(first + 1), Record.Version);
    std::string_view line;
    if (lines.Next(line) != TLines::TGot::Line || !ReadHead(line, Record))
        return true;
    for (;;) {
        // Within the plan even a torn last line is damage, unlike in the run.
        if (lines.Next(line) != TLines::TGot::Line)
            return true;
        if (line == "plan-end")
            break;
        TJournalEntry entry;
        if (!ReadEntry(line, Record.Version, entry))
            return true;
        Record.Entries.push_back(std::move(entry));
    }
    if (!ReadRun(lines, Record))
        return true;
    // Nothing tells how far an unfinished run got, so all its entries are counted.
    if (!Record.Finished)
        Record.Done = Record.Entries.size();
    Record.Damaged = false;
    return true;
}

// Gives the first reason found against an undo, or none. It judges the record alone and looks at
// no file.
std::optional<TErrorText> RecordProblem(const TJournalRecord &Record)
{
    auto problem = [&](const char *Text, const std::string &Name) {
        return std::optional<TErrorText>(std::in_place, Text, std::initializer_list<std::string>{Record.Title, Name});
    };
    if (Record.Damaged)
        return problem(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: its record %2 is damaged"),
                       Record.FileName);
    // Views into the entries' paths, good while Record stays unchanged. Folder entries are left
    // out, so that they cannot vouch for themselves.
    std::set<std::string_view> folders;
    for (const TJournalEntry &e : Record.Entries)
        if (e.Kind != TJournalEntry::Folder)
            folders.insert(FolderOf(e.Path));
    const char *const notFull = QT_TRANSLATE_NOOP(
        "Exception",
        "\"%1\" cannot be undone: its record names %2, which is not a full path without \".\" or \"..\" parts");
    std::set<std::string_view> from, to;
    for (const TJournalEntry &e : Record.Entries) {
        if (!IsCleanFullPath(e.Path))
            return problem(notFull, e.Path);
        if (e.Kind == TJournalEntry::Folder) {
            // With files in /m alone, the folder /m/x passes, while /m itself and /n do not.
            const bool below = std::any_of(folders.begin(), folders.end(),
                                           [&](std::string_view f) { return e.Path != f && Within(e.Path, f); });
            if (!below)
                return problem(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: its record names the folder "
                                                              "%2, which is not below a folder of the operation"),
                               e.Path);
            continue;
        }
        // With inode 0 SameFile would accept any file. Version 1 records never kept one, so they
        // are let through.
        if (Record.Version >= 2 && e.Before.Inode == 0)
            return problem(
                QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: its record does not say which file %2 is"),
                e.Path);
        if (e.Kind != TJournalEntry::Rename)
            continue;
        if (!IsCleanFullPath(e.NewPath))
            return problem(notFull, e.NewPath);
        // /m/a.mp3 may become /m/b.mp3 or /m/x/a.mp3, but not /n/a.mp3.
        if (e.NewPath == e.Path || !Within(e.NewPath, FolderOf(e.Path)))
            return problem(QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: its record renames %2 into "
                                                          "another folder than its own or one below"),
                           e.Path);
        const char *const twice =
            QT_TRANSLATE_NOOP("Exception", "\"%1\" cannot be undone: its record renames two files from or to %2");
        // Sources and targets have a set each, so a chain such as a to b and b to c passes, while
        // a to c with b to c is refused.
        if (!from.insert(e.Path).second)
            return problem(twice, e.Path);
        if (!to.insert(e.NewPath).second)
            return problem(twice, e.NewPath);
    }
    return std::nullopt;
}

// Gives the topmost folders only: files in /m, /m/x and /n give /m and /n. A rename counts by its
// old path.
std::vector<std::string> OperationFolders(const TJournalRecord &Record)
{
    std::set<std::string> all;
    for (const TJournalEntry &e : Record.Entries)
        if (e.Kind != TJournalEntry::Folder && !e.Path.empty())
            all.insert(std::string(FolderOf(e.Path)));
    std::vector<std::string> top;
    // In name order a folder comes after the one it is in.
    for (const std::string &f : all)
        if (std::none_of(top.begin(), top.end(), [&](const std::string &t) { return Within(f, t); }))
            top.push_back(f);
    return top;
}
