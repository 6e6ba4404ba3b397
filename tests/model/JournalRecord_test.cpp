/*
 * Tests the text form of a journal record and the checks made on one that was read. EncodePlan
 * gives the head, the planned entries and an end line; EncodeAppended, EncodeAfter and EncodeEnd
 * give the lines that follow during a run, and DecodeRecord turns the joined text back into a
 * record. One test goes round through both directions, the next cuts and changes texts to see what
 * is refused, damaged, unfinished or finished. The remaining ones cover the first version of the
 * format, RecordProblem and OperationFolders.
 */
#include "model/journal/JournalRecord.h"

#include <gtest/gtest.h>

namespace {

// Each field has a value of its own, so two that were swapped on the way through the text would
// show.
TFileStamp Stamp(std::uint64_t Inode = 77)
{
    return {1234, 1700000000123456789, 2049, Inode, 1000, 100};
}

// A folder entry gets no stamp of an earlier state, because the folder is what the operation
// makes.
TJournalEntry Entry(TJournalEntry::TKind Kind, std::string Path, std::string NewPath = {})
{
    TJournalEntry e;
    e.Kind = Kind;
    e.Path = std::move(Path);
    e.NewPath = std::move(NewPath);
    if (Kind != TJournalEntry::Folder)
        e.Before = Stamp();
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

// The path has a space and a percent sign, and the old bytes have zeros, 0xFF and a space, none of
// which can stand as they are in a line split at spaces. The 128 new bytes at 1106 end at 1234,
// the size in Stamp().
TJournalEntry Content()
{
    TJournalEntry e = Entry(TJournalEntry::Content, "/music/a b%c.mp3");
    e.Offset = 1106;
    e.NewLength = 128;
    e.OldBytes = std::string("TAG\0\xff old", 10);
    e.NewBytes = std::string(128, '\x01');
    return e;
}

// Owner is false for stamps taken after a change, whose text leaves out the user and the group.
void ExpectSameStamp(const TFileStamp &Want, const TFileStamp &Got, bool Owner)
{
    EXPECT_EQ(Want.Size, Got.Size);
    EXPECT_EQ(Want.MTimeNs, Got.MTimeNs);
    EXPECT_EQ(Want.Device, Got.Device);
    EXPECT_EQ(Want.Inode, Got.Inode);
    if (Owner) {
        EXPECT_EQ(Want.Uid, Got.Uid);
        EXPECT_EQ(Want.Gid, Got.Gid);
    }
}

// Every field a decoded record is compared on.
void ExpectSame(const TJournalRecord &Want, const TJournalRecord &Got)
{
    EXPECT_FALSE(Got.Damaged);
    EXPECT_EQ(Want.Kind, Got.Kind);
    EXPECT_EQ(Want.Title, Got.Title);
    EXPECT_EQ(Want.Time, Got.Time);
    EXPECT_EQ(Want.Entries, Got.Entries);
    EXPECT_EQ(Want.Done, Got.Done);
    EXPECT_EQ(Want.Finished, Got.Finished);
    // Bounded by both sizes, because a difference in the number of entries is reported above
    // without ending the function.
    for (std::size_t i = 0; i < Want.Entries.size() && i < Got.Entries.size(); ++i) {
        ExpectSameStamp(Want.Entries[i].Before, Got.Entries[i].Before, true);
        ExpectSameStamp(Want.Entries[i].After, Got.Entries[i].After, false);
    }
}

TEST(JournalRecord, DecodeGivesBackWhatWasEncoded)
{
    // Newline, tab, space, % and = each mean something in the text form: the end of a line, a gap,
    // an escape, the start of a text.
    TJournalEntry spaced = Entry(TJournalEntry::Rename, "/music/old name\n.mp3", "/music/new\t%20=name.mp3");
    TJournalEntry empty = Entry(TJournalEntry::Content, "/music/x.mp3");  // no bytes on either side
    TJournalEntry region = Entry(TJournalEntry::TagRegion, "/music/p.mp3");
    region.NewLength = 4096;
    region.OldBytes = std::string("\0\x01\x02 \n", 5);
    const struct {
        const char *Name;
        TJournalRecord Record;
    } rows[] = {
        {"no entries", Record({})},
        {"every kind", Record({Entry(TJournalEntry::Folder, "/music/new"), spaced, Content(),
                               Entry(TJournalEntry::Unkept, "/music/big.mp3"), region})},
        {"empty texts and bytes", Record({empty})},
    };
    for (const auto &row : rows) {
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
        text += EncodeAfter({{0, Stamp(99)}});
        // Entry 0 exists in every row: in the one without entries it is the one just appended.
        record.Entries[0].HasAfter = true;
        record.Entries[0].After = Stamp(99);
        record.Entries[0].After.Uid = record.Entries[0].After.Gid = -1;  // an after stamp keeps no owner
        text += EncodeEnd(1);
        // The end line's count replaces the guess that every entry was tried.
        record.Done = 1;
        record.Finished = true;
        // Emptied so that nothing left over from the first decoding can make the comparison pass.
        got = {};
        ASSERT_TRUE(DecodeRecord(text, got));
        ExpectSame(record, got);
    }
}

// A text with the byte at Pos replaced.
std::string Flipped(std::string Text, std::size_t Pos)
{
    // Takes 'y' when the byte already is 'x', so the result differs from the text in any case.
    Text[Pos] = Text[Pos] == 'x' ? 'y' : 'x';
    return Text;
}

TEST(JournalRecord, TextsThatCannotBeReadWholeAreDamaged)
{
    TJournalRecord planned = Record({Content(), Entry(TJournalEntry::Rename, "/music/a.mp3", "/music/b.mp3")});
    const std::string plan = EncodePlan(planned);
    // The plan begins with this head and ends with what EncodePlanEnd gives. The rows use the two
    // lengths to find the first entry and the last line.
    const std::string head = EncodeHead(planned);
    const std::string run = plan + EncodeAppended(Content()) + EncodeAfter({{0, Stamp()}});
    // The first version has no checksums at the ends of its lines, so it has rules of its own for
    // lines that do not read.
    const std::string v1Plan = "kelvane-journal 1\nop rename 5 =Old%20one\nr =/m/a.mp3 =/m/b.mp3 10 20\nplan-end\n";
    enum TWant { NoRecord, Damaged, Unfinished, Finished };
    // A plan must be whole, so a cut or a changed byte in it damages the record. Behind the plan,
    // a bad last line is taken for a write that was torn and is dropped, while a bad line with
    // others after it is damage. So a stamp for entry 7 of two, followed by an end line, damages
    // the record, and an end line counting 5 of two, being last, is left out. In the first version
    // a line that does not read ends the reading: the "end 1" after "zz" does not count.
    const struct {
        const char *Name;
        std::string Text;
        TWant Want;
        std::size_t Entries;
    } rows[] = {
        {"empty", "", NoRecord, 0},
        {"another magic", "kelvane-journal 9\n", NoRecord, 0},
        {"a head only", head, Damaged, 0},
        {"no op line", "kelvane-journal 2\n" + plan.substr(head.size()), Damaged, 0},
        {"plan cut inside a line", plan.substr(0, head.size() + 40), Damaged, 0},
        {"plan cut at a line's end", plan.substr(0, plan.size() - EncodePlanEnd().size()), Damaged, 0},
        {"a byte of an entry changed", Flipped(plan, head.size() + 5), Damaged, 0},
        {"a checksum digit changed", Flipped(plan, plan.size() - EncodePlanEnd().size() - 2), Damaged, 0},
        {"a line without its checksum", head + "plan-end\n", Damaged, 0},
        {"a bad line before the last", Flipped(run, plan.size() + 3), Damaged, 0},
        {"a whole plan", plan, Unfinished, 2},
        {"checksums made by zlib's CRC-32",
         "kelvane-journal 2\nop rename 1700000000 =Rename%20Files #92aebc80\nplan-end #cd2be0fb\n", Unfinished, 0},
        {"a run", run, Unfinished, 3},
        {"torn last line", run + "a 0 12", Unfinished, 3},
        {"garbled last line", Flipped(run, run.size() - 4), Unfinished, 3},
        {"stamp of no entry", plan + EncodeAfter({{7, Stamp()}}) + EncodeEnd(1), Damaged, 0},
        {"end past the entries", plan + EncodeEnd(5), Unfinished, 2},
        {"finished", run + EncodeEnd(3), Finished, 3},
        {"first version, finished", v1Plan + "a 0 11 21\nend 1\n", Finished, 1},
        {"first version, cut in its plan", v1Plan.substr(0, v1Plan.size() - 9), Damaged, 0},
        {"first version, a line that does not read ends it", v1Plan + "zz\nend 1\n", Unfinished, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TJournalRecord got;
        ASSERT_EQ(DecodeRecord(row.Text, got), row.Want != NoRecord);
        if (row.Want == NoRecord)
            continue;
        // Of a damaged record just the flag is checked, not how many entries were read before the
        // damage.
        EXPECT_EQ(got.Damaged, row.Want == Damaged);
        if (row.Want == Damaged)
            continue;
        EXPECT_EQ(got.Entries.size(), row.Entries);
        EXPECT_EQ(got.Finished, row.Want == Finished);
        // An unfinished run counts every entry as tried; the finished ones here say how many.
        if (row.Want == Unfinished)
            EXPECT_EQ(got.Done, row.Entries);
        else
            EXPECT_EQ(got.Done, row.Entries == 3 ? 3u : 1u);
    }
}

TEST(JournalRecord, AFirstVersionRecordReadsAsItWasWritten)
{
    TJournalRecord got;
    // "%20" stands for the space in the title, and "aa" is one old byte in hexadecimal, with "-"
    // for no bytes. The "a" line gives entry 0 its later size, 130, and time.
    ASSERT_TRUE(DecodeRecord("kelvane-journal 1\nop tag 1700000000 =tag%20x\nc =/m/x.mp3 10 20 2 128 aa -\n"
                             "plan-end\na 0 130 30\nend 1\n",
                             got));
    ASSERT_FALSE(got.Damaged);
    EXPECT_EQ(got.Version, 1);
    EXPECT_EQ(got.Title, "tag x");
    ASSERT_EQ(got.Entries.size(), 1u);
    EXPECT_EQ(got.Entries[0].OldBytes, "\xaa");
    EXPECT_EQ(got.Entries[0].Before.Inode, 0u);
    EXPECT_TRUE(got.Entries[0].HasAfter);
    EXPECT_EQ(got.Entries[0].After.Size, 130);
    // An inode of 0 is refused in a record of the present version, as the next test shows, so the
    // check has to look at the version too.
    EXPECT_FALSE(RecordProblem(got));  // no inode to check in that version
}

TEST(JournalRecord, ARecordNamingWhatNoOperationDoesIsRefused)
{
    using E = TJournalEntry;
    auto noInode = Entry(E::Content, "/music/a.mp3");
    noInode.Before.Inode = 0;
    // Paths must be absolute, with no ".", "..", doubled or final slash. A rename stays in its
    // folder or goes into folders the same record makes, and no name may be the source or the
    // target of two renames. The refusal names the path that is itself wrong, or the old name when
    // both read well but the move is not allowed. Two tag writes to one file are no conflict.
    const struct {
        const char *Name;
        std::vector<TJournalEntry> Entries;
        const char *Names;  // the name the refusal gives; null: none
    } rows[] = {
        {"a rename in its folder", {Entry(E::Rename, "/music/a.mp3", "/music/b.mp3")}, nullptr},
        {"a rename into folders made below",
         {Entry(E::Folder, "/music/x"), Entry(E::Folder, "/music/x/y"),
          Entry(E::Rename, "/music/a.mp3", "/music/x/y/a.mp3")},
         nullptr},
        {"a rename to another folder", {Entry(E::Rename, "/music/a/s.mp3", "/music/b/s.mp3")}, "/music/a/s.mp3"},
        {"a rename up", {Entry(E::Rename, "/music/a/s.mp3", "/music/s.mp3")}, "/music/a/s.mp3"},
        {"a rename out of the tree", {Entry(E::Rename, "/music/a.mp3", "/etc/a.mp3")}, "/music/a.mp3"},
        {"a rename through ..", {Entry(E::Rename, "/music/a.mp3", "/music/../etc/a")}, "/music/../etc/a"},
        {"a rename through .", {Entry(E::Rename, "/music/./a.mp3", "/music/b.mp3")}, "/music/./a.mp3"},
        {"a relative old name", {Entry(E::Rename, "music/a.mp3", "music/b.mp3")}, "music/a.mp3"},
        {"a relative new name", {Entry(E::Rename, "/music/a.mp3", "b.mp3")}, "b.mp3"},
        {"a doubled slash", {Entry(E::Rename, "/music//a.mp3", "/music/b.mp3")}, "/music//a.mp3"},
        {"a name ending in a slash", {Entry(E::Content, "/music/")}, "/music/"},
        {"a rename onto itself", {Entry(E::Rename, "/music/a.mp3", "/music/a.mp3")}, "/music/a.mp3"},
        {"two renames from one name",
         {Entry(E::Rename, "/music/a.mp3", "/music/b.mp3"), Entry(E::Rename, "/music/a.mp3", "/music/c.mp3")},
         "/music/a.mp3"},
        {"two renames to one name",
         {Entry(E::Rename, "/music/a.mp3", "/music/c.mp3"), Entry(E::Rename, "/music/b.mp3", "/music/c.mp3")},
         "/music/c.mp3"},
        {"a folder outside the operation", {Entry(E::Folder, "/tmp/x"), Entry(E::Content, "/music/a.mp3")}, "/tmp/x"},
        {"a folder that is the operation's own",
         {Entry(E::Folder, "/music"), Entry(E::Content, "/music/a.mp3")},
         "/music"},
        {"an entry that does not say which file", {noInode}, "/music/a.mp3"},
        {"tags written twice to one file", {Content(), Content()}, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TJournalRecord record = Record(row.Entries);
        const auto problem = RecordProblem(record);
        ASSERT_EQ(problem.has_value(), row.Names != nullptr);
        if (problem) {
            // The message takes the record's title first and the refused path second.
            ASSERT_EQ(problem->Args.size(), 2u);
            EXPECT_EQ(problem->Args[0], record.Title);
            EXPECT_EQ(problem->Args[1], row.Names);
        }
    }
}

TEST(JournalRecord, TheFoldersOfAnOperationAreTheTopmostOfItsFiles)
{
    using E = TJournalEntry;
    const TJournalRecord record = Record({Entry(E::Folder, "/m/a/new"), Entry(E::Content, "/m/a/1.mp3"),
                                          Entry(E::Rename, "/m/a/sub/2.mp3", "/m/a/sub/3.mp3"),
                                          Entry(E::Content, "/m/a b/4.mp3"), Entry(E::Content, "/x.mp3")});
    // The file /x.mp3 lies in the root, and every other folder is below that, so one folder is
    // left.
    EXPECT_EQ(OperationFolders(record), (std::vector<std::string>{"/"}));
    // Without that file, /m/a/sub falls under /m/a. "/m/a b" stays although it begins with the
    // same letters: one folder is inside another only when a slash follows.
    EXPECT_EQ(OperationFolders(Record({record.Entries.begin(), record.Entries.end() - 1})),
              (std::vector<std::string>{"/m/a", "/m/a b"}));
}

}  // namespace
