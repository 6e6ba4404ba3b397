#include "model/journal/JournalRecord.h"

#include <charconv>

namespace {

constexpr std::string_view Magic = "kelvane-journal 1";

// A text as one field of a line: bytes that would end the field or the line, and "%",
// as %XX; "=" in front, so that an empty text is a field too.
void AppendText(std::string &Out, std::string_view Text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    Out += ' ';
    Out += '=';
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
        if (ec != std::errc() || end != w.data() + w.size())
            Ok = false;
        return v;
    }
    bool AtEnd() const { return m_Pos == m_Line.size(); }

private:
    std::string_view m_Line;
    std::size_t m_Pos = 0;
};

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
    return r.Ok && r.AtEnd();
}

bool Decode(std::string_view text, TJournalRecord &Record)
{
    std::size_t pos = 0;
    auto nextLine = [&](std::string_view &line) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            return false;
        line = text.substr(pos, end - pos);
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
    if (!planEnded)
        return false;
    while (nextLine(line)) {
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
    if (!Record.Finished)
        Record.Done = Record.Entries.size();
    return true;
}

} // namespace

std::string EncodeAfter(const std::vector<std::pair<std::size_t, TFileStamp>> &After)
{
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

std::string EncodePlan(const TJournalRecord &Record)
{
    std::string text(Magic);
    text += "\nop ";
    text += Record.Kind;
    AppendNumber(text, Record.Time);
    AppendText(text, Record.Title);
    text += '\n';
    for (const TJournalEntry &e : Record.Entries)
        text += EntryLine(e);
    text += "plan-end\n";
    return text;
}

std::string EncodeAppended(const TJournalEntry &Entry)
{
    return "e " + EntryLine(Entry);
}

std::string EncodeEnd(std::size_t Done)
{
    std::string text = "end";
    AppendNumber(text, static_cast<std::int64_t>(Done));
    text += '\n';
    return text;
}

bool DecodeRecord(std::string_view Text, TJournalRecord &Record)
{
    return Decode(Text, Record);
}
