// The journal reader's fuzz target: records read back from any bytes.
#include <string>
#include <string_view>

#include "model/journal/JournalRecord.h"
#include "tests/fuzz/FuzzTargets.h"

namespace kf {

namespace {

void Check(bool Holds, const std::string &What)
{
    if (!Holds)
        throw TFuzzFailure(What);
}

bool SameStamp(const TFileStamp &A, const TFileStamp &B)
{
    return A == B && A.Device == B.Device && A.Inode == B.Inode && A.Uid == B.Uid && A.Gid == B.Gid;
}

bool SameRecord(const TJournalRecord &A, const TJournalRecord &B)
{
    if (A.Kind != B.Kind || A.Title != B.Title || A.Time != B.Time || A.Done != B.Done || A.Finished != B.Finished ||
        A.Damaged != B.Damaged || A.Entries != B.Entries)
        return false;
    for (std::size_t i = 0; i < A.Entries.size(); ++i)
        if (!SameStamp(A.Entries[i].Before, B.Entries[i].Before) || !SameStamp(A.Entries[i].After, B.Entries[i].After))
            return false;
    return true;
}

// The text this version writes for a record: its entries as the plan, the stamps after,
// the end when it has one.
std::string Encoded(const TJournalRecord &Record)
{
    std::string text = EncodePlan(Record);
    for (std::size_t i = 0; i < Record.Entries.size(); ++i)
        if (Record.Entries[i].HasAfter)
            text += EncodeAfter({{i, Record.Entries[i].After}});
    if (Record.Finished)
        text += EncodeEnd(Record.Done);
    return text;
}

// The bytes cut into fields at each NUL, the last one running to the end.
class TFields {
public:
    TFields(const std::uint8_t *Data, std::size_t Size) : m_Text(reinterpret_cast<const char *>(Data), Size) {}
    std::string Next()
    {
        const std::size_t end = std::min(m_Text.find('\0', m_Pos), m_Text.size());
        std::string field(m_Text.substr(std::min(m_Pos, m_Text.size()), end - std::min(m_Pos, m_Text.size())));
        m_Pos = end + 1;
        return field;
    }
    std::int64_t Number()
    {
        // Any 64-bit value, negative ones too: the text wraps as unsigned arithmetic does.
        std::uint64_t n = 0;
        for (unsigned char c : Next())
            n = n * 131 + c;
        return static_cast<std::int64_t>(n);
    }
    bool More() const { return m_Pos < m_Text.size(); }

private:
    std::string_view m_Text;
    std::size_t m_Pos = 0;
};

// A record made of the bytes' fields, every kind of entry and stamp.
TJournalRecord RecordFrom(const std::uint8_t *Data, std::size_t Size)
{
    TFields f(Data, Size);
    TJournalRecord r;
    r.Kind = f.Next();
    // A kind is one word of the head line.
    for (char &c : r.Kind)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            c = '_';
    if (r.Kind.empty())
        r.Kind = "tag";
    r.Title = f.Next();
    r.Time = f.Number();
    static constexpr TJournalEntry::TKind Kinds[] = {TJournalEntry::Rename, TJournalEntry::Content,
                                                     TJournalEntry::Folder, TJournalEntry::Unkept,
                                                     TJournalEntry::TagRegion};
    for (int n = 0; f.More() && n < 64; ++n) {
        TJournalEntry e;
        const std::string kind = f.Next();
        e.Kind = Kinds[(kind.empty() ? 0 : static_cast<unsigned char>(kind[0])) % 5];
        e.Path = f.Next();
        if (e.Kind == TJournalEntry::Rename)
            e.NewPath = f.Next();
        if (e.Kind != TJournalEntry::Folder) {
            e.Before = {
                f.Number(), f.Number(), static_cast<std::uint64_t>(f.Number()), static_cast<std::uint64_t>(f.Number()),
                f.Number(), f.Number()};
            e.HasAfter = !kind.empty() && kind[0] & 0x80;
            if (e.HasAfter)
                e.After = {f.Number(),
                           f.Number(),
                           static_cast<std::uint64_t>(f.Number()),
                           static_cast<std::uint64_t>(f.Number()),
                           -1,
                           -1};
        }
        if (e.Kind == TJournalEntry::Content || e.Kind == TJournalEntry::TagRegion) {
            e.Offset = f.Number();
            e.NewLength = f.Number();
            e.OldBytes = f.Next();
            e.NewBytes = f.Next();
        }
        r.Entries.push_back(std::move(e));
    }
    r.Finished = Size % 2;
    r.Done = r.Finished ? Size % (r.Entries.size() + 1) : r.Entries.size();
    return r;
}

}  // namespace

void FuzzJournal(const std::uint8_t *Data, std::size_t Size)
{
    // The bytes as a record file: it reads, is damaged or is no record, and a record
    // that reads is written again to the same record.
    const std::string_view text(reinterpret_cast<const char *>(Data), Size);
    TJournalRecord read;
    if (DecodeRecord(text, read)) {
        const auto problem = RecordProblem(read);
        Check(!read.Damaged || problem.has_value(), "a damaged record without a problem");
        if (!read.Damaged) {
            TJournalRecord again;
            Check(DecodeRecord(Encoded(read), again), "a record written again is no record");
            Check(SameRecord(read, again), "a record written again reads otherwise");
            OperationFolders(read);
        }
    }
    // The bytes as the fields of a record: decode(encode(x)) == x.
    const TJournalRecord made = RecordFrom(Data, Size);
    TJournalRecord back;
    Check(DecodeRecord(Encoded(made), back), "an encoded record is no record");
    Check(SameRecord(made, back), "an encoded record reads otherwise");
}

}  // namespace kf
