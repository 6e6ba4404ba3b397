// The batch subcommands: rename, tags-from-names, number, and undo over the journal.

#include <cstdio>
#include <ctime>
#include <optional>
#include <set>

#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "cli/CliJson.h"
#include "model/batch/BatchRename.h"
#include "model/batch/BatchTags.h"
#include "model/journal/Undo.h"
#include "model/MPEGAudio.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"

namespace {

// The FILE operands from First on, analysed, under their full names (the journal names
// every file so, whatever folder an undo runs in). False after a report.
// With ValidOnly a file that is not valid MPEG audio is reported and left out.
bool LoadOperands(std::string_view Command, const std::vector<std::string> &Operands, std::size_t First,
                  TMPEGAudioList &List, bool ValidOnly)
{
    // The callback returns nothing, so a file it rejects is remembered here and joined with
    // AnalyseOperands' own result at the end.
    bool valid = true;
    std::vector<std::string> names(Operands.begin(), Operands.end());
    // Operands before First are a template or pattern, not a path, and must stay as typed. An
    // empty operand is passed on unchanged.
    for (std::size_t i = First; i < names.size(); ++i)
        if (!names[i].empty())
            names[i] = ExpandFileName(names[i]);
    const bool ok = AnalyseOperands(
        Command, names, First, [&](const std::string &name, std::unique_ptr<TMPEGAudio> &audio, const std::string &) {
            // Without ValidOnly an invalid file goes into List like the others and does not make
            // the result false.
            if (ValidOnly && !audio->IsValid()) {
                ReportInvalid(Command, name, *audio, "; its tag is left as it is");
                valid = false;
                return;
            }
            List.Append(std::move(audio));
        });
    return ok && valid;
}

// The pointers are borrowed: List owns the entries, so it must outlive the vector, and an entry
// removed from it would leave a dangling pointer here.
std::vector<const TMPEGAudio *> Entries(const TMPEGAudioList &List)
{
    std::vector<const TMPEGAudio *> entries;
    entries.reserve(static_cast<std::size_t>(List.Count()));
    for (int i = 0; i < List.Count(); ++i)
        entries.push_back(List.GetItem(i));
    return entries;
}

std::string TagPreview(const Id3v1::TFields &F)
{
    return "title=" + F.Title + "; artist=" + F.Artist + "; album=" + F.Album + "; year=" + F.Year +
           "; comment=" + F.Comment + "; track=" + std::to_string(F.Track) + "\n";
}

// A message of the model ("The pattern names ...") inside a line of ours.
std::string LowerFirst(std::string Text)
{
    // Only an ASCII capital changes, "The pattern" to "the pattern"; a text starting with any
    // other byte, or an empty one, comes back as it was.
    if (!Text.empty() && Text[0] >= 'A' && Text[0] <= 'Z')
        Text[0] = static_cast<char>(Text[0] - 'A' + 'a');
    return Text;
}

int ReportRun(std::string_view Command, const TBatchResult &Result)
{
    // An empty Error is the sign that the run reached its end; nothing is printed then.
    if (!Result.Error.empty()) {
        // With Done 3 and Total 10 this reads "stopped; 3 of 10 files done". Those 3 stay changed
        // until an undo, since nothing is rolled back here.
        ReportError(std::string(Command) + ": " + Result.Error + " (stopped; " + std::to_string(Result.Done) + " of " +
                    std::to_string(Result.Total) + " files done; kelvane-cli undo reverts them)");
        return ExitFailure;
    }
    return ExitOk;
}

// Rows with a Problem are not reported here; the callers do that before they call. One such row is
// enough for ExitFailure, in a dry run and after a real one.
int RunTagPlan(std::string_view Command, const TTagPlan &Plan, bool DryRun, const std::string &Kind,
               const std::string &Title)
{
    if (DryRun) {
        for (const TTagRow &row : Plan.Rows)
            if (!row.Problem)
                WriteOut(row.Path + ": " + TagPreview(row.Fields));
        return Plan.Problems ? ExitFailure : ExitOk;
    }
    // The journal is opened only past the dry-run return, so a preview does without it.
    TJournal journal;
    const TBatchResult result = RunTagWrites(journal, Plan, Kind, Title);
    // ReportRun is called before Plan.Problems is looked at, so that a stopped run is told even
    // when the status is a failure anyway.
    const int status = ReportRun(Command, result);
    return Plan.Problems ? ExitFailure : status;
}

}  // namespace

int RenameCommand(const TParsedArgs &Args)
{
    if (Args.Operands.empty())
        throw EUsageError("rename: no TEMPLATE given");
    if (Args.Operands.size() < 2)
        throw EUsageError("rename: no FILE given");
    TRenameOptions options;
    options.WindowsSafe = Args.Has("windows-safe");
    if (auto r = Args.Value("replace"))
        options.Replacement = *r;
    const std::string &pattern = Args.Operands.front();
    // A template can be refused in two ways, by a returned item name or by an exception; both end
    // as a usage error before a file is analysed.
    try {
        if (const std::string unknown = UnknownNameItem(pattern); !unknown.empty())
            throw EUsageError("rename: the template names an unknown item: " + unknown);
    } catch (const Exception &e) {
        throw EUsageError("rename: " + LowerFirst(e.what()));
    }
    TMPEGAudioList list;
    // Invalid audio may be renamed, hence the false. A file that cannot be loaded ends the whole
    // command, as the plan is made over all the names together.
    if (!LoadOperands("rename", Args.Operands, 1, list, false)) {
        ReportError("rename: nothing was renamed");
        return ExitFailure;
    }
    const TRenamePlan plan = PlanRenames(Entries(list), pattern, options);
    // Each problem is told before the dry-run and conflict checks, so both ways out have named the
    // files concerned.
    for (const TRenameRow &row : plan.Rows)
        if (row.Problem)
            ReportError("rename: " + row.OldPath + ": " + FormatArgs(row.Problem, {row.ProblemArg}));
    // The preview leaves out files whose name stays the same, yet conflicts still set the exit
    // status, so a script can test a template this way.
    if (Args.Has("dry-run")) {
        for (const TRenameRow &row : plan.Rows)
            if (!row.Problem && !row.Unchanged())
                WriteOut(row.OldPath + " -> " + row.NewPath + "\n");
        return plan.Conflicts ? ExitFailure : ExitOk;
    }
    // All or nothing: one conflict among 50 rows keeps the other 49 from being renamed too.
    if (plan.Conflicts) {
        ReportError("rename: nothing was renamed: " + std::to_string(plan.Conflicts) + " of " +
                    std::to_string(plan.Rows.size()) + " names conflict");
        return ExitFailure;
    }
    TJournal journal;
    return ReportRun("rename", RunRenames(journal, plan, "rename " + pattern));
}

int TagsFromNamesCommand(const TParsedArgs &Args)
{
    ApplyTagWriteOptions("tags-from-names", Args);
    if (Args.Operands.empty())
        throw EUsageError("tags-from-names: no PATTERN given");
    if (Args.Operands.size() < 2)
        throw EUsageError("tags-from-names: no FILE given");
    // A pattern the reader refuses (an unknown field, one twice) is a wrong command line.
    std::optional<TNamePattern> pattern;
    // The optional lets the pattern be built inside the try and still be used after it.
    try {
        pattern.emplace(Args.Operands.front());
    } catch (const Exception &e) {
        throw EUsageError("tags-from-names: " + LowerFirst(e.what()));
    }
    TMPEGAudioList list;
    // Kept rather than acted on: unlike rename and number, this command goes on with the files
    // that did load.
    const bool loaded = LoadOperands("tags-from-names", Args.Operands, 1, list, true);
    const TTagPlan plan = PlanTagsFromNames(Entries(list), *pattern);
    for (const TTagRow &row : plan.Rows)
        if (row.Problem)
            ReportError("tags-from-names: " + row.Path + ": " + FormatArgs(row.Problem, {row.ProblemArg}) +
                        "; its tag is left as it is");
    const int status = RunTagPlan("tags-from-names", plan, Args.Has("dry-run"), "tags-from-names",
                                  "tags-from-names " + Args.Operands.front());
    // With three files of which one is missing, the other two are still planned and written, but
    // the command ends with ExitFailure.
    return loaded ? status : ExitFailure;
}

int NumberCommand(const TParsedArgs &Args)
{
    ApplyTagWriteOptions("number", Args);
    if (Args.Operands.empty())
        throw EUsageError("number: no FILE given");
    TTrackTotal total = TTrackTotal::Keep;
    // Without --total, or with "keep", total stays Keep; any other word is refused before a file
    // is read.
    if (auto t = Args.Value("total")) {
        if (*t == "count")
            total = TTrackTotal::Count;
        else if (*t == "none")
            total = TTrackTotal::None;
        else if (*t != "keep")
            throw EUsageError("number: option '--total' needs keep, count or none, not '" + PrintableText(*t) + "'");
    }
    // Numbering begins at 1 unless --start gives another byte value, 0 to 255; "Unknown" is not
    // accepted here.
    int start = 1;
    if (auto s = Args.Value("start"))
        start = ParseByteOption("number", "start", *s, false);
    TMPEGAudioList list;
    // The numbers are planned over the whole list, so one operand that fails, or is not valid
    // audio, ends the command before anything is written.
    if (!LoadOperands("number", Args.Operands, 0, list, true)) {
        ReportError("number: no track number was written");
        return ExitFailure;
    }
    const TTagPlan plan = PlanTrackNumbers(Entries(list), start, Args.Has("per-folder"), total);
    // This comes before RunTagPlan, so a plan with a problem gives no preview either, and
    // RunTagPlan gets only plans without problems.
    if (plan.Problems) {
        for (const TTagRow &row : plan.Rows)
            if (row.Problem)
                ReportError("number: " + row.Path + ": " + FormatArgs(row.Problem, {row.ProblemArg}));
        ReportError("number: no track number was written");
        return ExitFailure;
    }
    return RunTagPlan("number", plan, Args.Has("dry-run"), "number",
                      "number from " + std::to_string(start) + (Args.Has("per-folder") ? " per folder" : ""));
}

namespace {

// The folders of an operation as the list and undo name them: a few, then how many more.
std::string FoldersText(const std::vector<std::string> &Folders)
{
    // Five folders a to e give "a, b, c and 2 more folders"; three give "a, b, c" alone.
    constexpr std::size_t Shown = 3;
    std::string text;
    for (std::size_t i = 0; i < Folders.size() && i < Shown; ++i)
        text += (i ? ", " : "") + Folders[i];
    if (Folders.size() > Shown)
        text += " and " + std::to_string(Folders.size() - Shown) + " more folders";
    return text;
}

void ListRecords(const TJournal &Journal)
{
    for (const TJournalRecord &r : Journal.Records()) {
        if (r.Damaged) {
            // Undo stops here until the record is dropped.
            WriteOut(std::to_string(r.Number) + "\tdamaged\t" + r.FileName + (r.Title.empty() ? "" : "\t" + r.Title) +
                     "\n\t(cannot be undone; undo --drop removes it)\n");
            continue;
        }
        // Stays empty when the time cannot be converted; otherwise it is shown in UTC, not local
        // time.
        char when[32] = "";
        const std::time_t t = static_cast<std::time_t>(r.Time);
        std::tm tm{};
        if (gmtime_r(&t, &tm))
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        // A file's ID3v2 tag and its ID3v1 block are two entries.
        std::set<std::string> files;
        // Only the first Done entries were carried out, so a stopped operation counts just those;
        // the second bound keeps the index inside Entries. Folder entries are no files, and a
        // rename counts under its new name.
        for (std::size_t i = 0; i < r.Done && i < r.Entries.size(); ++i)
            if (r.Entries[i].Kind != TJournalEntry::Folder)
                files.insert(r.Entries[i].Kind == TJournalEntry::Rename ? r.Entries[i].NewPath : r.Entries[i].Path);
        WriteOut(std::to_string(r.Number) + "\t" + when + "\t" + std::to_string(files.size()) + " files\t" + r.Title +
                 (r.Finished ? "" : "\t(stopped before its end)") + "\n");
        const std::vector<std::string> folders = OperationFolders(r);
        if (!folders.empty())
            WriteOut("\tin " + FoldersText(folders) + "\n");
    }
}

}  // namespace

int UndoCommand(const TParsedArgs &Args)
{
    if (!Args.Operands.empty())
        throw EUsageError("undo: no operand expected");
    if (Args.Has("list") && Args.Has("drop"))
        throw EUsageError("undo: --list and --drop go alone");
    TJournal journal;
    if (Args.Has("list")) {
        ListRecords(journal);
        return ExitOk;
    }
    if (Args.Has("drop")) {
        WriteOut("dropped: " + DropLast(journal) + "\n");
        return ExitOk;
    }
    // Only a refusal is handled here; other exceptions go on to the caller.
    try {
        const TUndoResult result = UndoLast(journal);
        // Two files renamed and three rewritten are told as "5 files".
        WriteOut("undone: " + result.Title + " (" + std::to_string(result.Renamed.size() + result.Rewritten.size()) +
                 " files)" + (result.Folders.empty() ? "" : " in " + FoldersText(result.Folders)) + "\n");
        // These files were left out of an undo that otherwise succeeded, so the status stays
        // ExitOk.
        for (const std::string &f : result.NotReverted)
            ReportError("undo: " + f + ": its ID3v2 tag was too large to keep; left as it is");
    } catch (const EUndoRefused &e) {
        // A refusal either lists the files that changed since, one line each, or lists none and
        // gives its reason in what().
        if (e.Files.empty())
            ReportError("undo: " + std::string(e.what()));
        for (const std::string &f : e.Files)
            ReportError("undo: " + f + ": changed since the operation");
        ReportError("undo: nothing was undone");
        return ExitFailure;
    }
    return ExitOk;
}
