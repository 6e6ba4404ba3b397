#include "model/journal/JournalRecord.h"

#include <gtest/gtest.h>

namespace {

TJournalEntry Entry(TJournalEntry::TKind Kind, std::string Path, std::string NewPath = {})
{
    TJournalEntry e;
    e.Kind = Kind;
    e.Path = std::move(Path);
    e.NewPath = std::move(NewPath);
    if (Kind != TJournalEntry::Folder)
        e.Before = {1234, 1700000000123456789};
    return e;
}

TJournalRecord Record(std::vector<TJournalEntry> Entries)
{
    TJournalRecord r;
    r.Kind = "rename";
    r.Title = "Rename Files (3 files)";
    r.Time = 1700000000;
    r.Entries = std::move(Entries);
    return r;
}

TJournalEntry Content()
{
    TJournalEntry e = Entry(TJournalEntry::Content, "/music/a b%c.mp3");
    e.Offset = 1106;
    e.NewLength = 128;
    e.OldBytes = std::string("TAG\0\xff old", 10);
    e.NewBytes = std::string(128, '\x01');
    return e;
}

// The fields a decoded record is compared on.
void ExpectSame(const TJournalRecord &Want, const TJournalRecord &Got)
{
    EXPECT_EQ(Want.Kind, Got.Kind);
    EXPECT_EQ(Want.Title, Got.Title);
    EXPECT_EQ(Want.Time, Got.Time);
    EXPECT_EQ(Want.Entries, Got.Entries);
    EXPECT_EQ(Want.Done, Got.Done);
    EXPECT_EQ(Want.Finished, Got.Finished);
}

struct TRoundTrip {
    const char *Name;
    TJournalRecord Record;
};

TEST(JournalRecord, DecodeGivesBackWhatWasEncoded)
{
    TJournalEntry spaced = Entry(TJournalEntry::Rename, "/music/old name\n.mp3", "/music/new\t%20=name.mp3");
    TJournalEntry empty = Entry(TJournalEntry::Content, "/music/x.mp3"); // no bytes on either side
    const TRoundTrip rows[] = {
        {"no entries", Record({})},
        {"every kind", Record({Entry(TJournalEntry::Folder, "/music/new"), spaced, Content(),
                               Entry(TJournalEntry::Unkept, "/music/big.mp3")})},
        {"empty texts and bytes", Record({empty})},
    };
    for (const TRoundTrip &row : rows) {
        SCOPED_TRACE(row.Name);
        TJournalRecord record = row.Record;
        std::string text = EncodePlan(record);
        TJournalRecord got;
        ASSERT_TRUE(DecodeRecord(text, got));
        // A record whose run never ended counts every entry as tried.
        record.Done = record.Entries.size();
        ExpectSame(record, got);

        // Appended entries, stamps after and the end.
        TJournalEntry late = Content();
        late.Path = "/music/late.mp3";
        text += EncodeAppended(late);
        record.Entries.push_back(late);
        if (record.Entries.size() > 1) {
            text += EncodeAfter({{0, TFileStamp{99, 5}}});
            record.Entries[0].HasAfter = true;
            record.Entries[0].After = {99, 5};
        }
        text += EncodeEnd(1);
        record.Done = 1;
        record.Finished = true;
        got = {};
        ASSERT_TRUE(DecodeRecord(text, got));
        ExpectSame(record, got);
    }
}

struct TDecodeCase {
    const char *Name;
    std::string Text;
    bool Reads;
    std::size_t Entries;
    bool Finished;
};

TEST(JournalRecord, TextsThatAreNoRecordAreRefused)
{
    const std::string plan = EncodePlan(Record({Content()}));
    const TDecodeCase rows[] = {
        {"empty", "", false, 0, false},
        {"another magic", "kelvane-journal 9\nop rename 1 =t\nplan-end\n", false, 0, false},
        {"no op line", "kelvane-journal 1\nplan-end\n", false, 0, false},
        {"plan without its end", plan.substr(0, plan.size() - 9), false, 0, false},
        {"unknown entry kind", "kelvane-journal 1\nop rename 1 =t\nx =/a 1 2\nplan-end\n", false, 0, false},
        {"bad percent escape", "kelvane-journal 1\nop rename 1 =t\nu =/a%4 1 2\nplan-end\n", false, 0, false},
        {"odd hex bytes", "kelvane-journal 1\nop rename 1 =t\nc =/a 1 2 0 1 abc -\nplan-end\n", false, 0, false},
        {"number with trailing text", "kelvane-journal 1\nop rename 1x =t\nplan-end\n", false, 0, false},
        {"a whole plan", plan, true, 1, false},
        {"torn stamp line after the plan", plan + "a 0 12", true, 1, false},
        {"stamp of no entry", plan + "a 7 1 2\nend 1\n", true, 1, false},
        {"end past the entries", plan + "end 5\n", true, 1, false},
        {"finished", plan + "end 1\n", true, 1, true},
    };
    for (const TDecodeCase &row : rows) {
        SCOPED_TRACE(row.Name);
        TJournalRecord got;
        ASSERT_EQ(DecodeRecord(row.Text, got), row.Reads);
        if (row.Reads) {
            EXPECT_EQ(got.Entries.size(), row.Entries);
            EXPECT_EQ(got.Finished, row.Finished);
        }
    }
}

} // namespace
