/*
 * Plans and carries out renames of files after a name template. PlanRenames expands the template
 * for each entry, builds the new path below the file's present folder and marks the rows that
 * cannot be renamed, without changing anything on disk. RunRenames takes such a plan only when it
 * has no conflicts, lists the folders and renames as journal entries, commits them and then works
 * through them in that order. The disk may change between the two calls, so the run checks the
 * files again and handles errors at each step.
 */
#include "model/batch/BatchRename.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

#include "model/MPEGAudio.h"
#include "platform/AsciiText.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translatable.h"

namespace {

// Linux: a name part holds at most 255 bytes, a path at most 4,095 and its NUL.
constexpr std::size_t NameMax = 255;
constexpr std::size_t PathMax = 4095;

// Neither '/' nor NUL is in this set; the callers test for both first, since they are refused
// whatever the options say.
bool WindowsReserved(unsigned char c)
{
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '\\':
    case '|':
    case '?':
    case '*': return true;
    default: return c < 0x20;
    }
}

// A replacement that itself holds a forbidden character gives way to "_", or cleaning would put
// back what it takes out. An empty one is accepted and simply drops the characters: "AC/DC"
// becomes "ACDC".
std::string ValidReplacement(const TRenameOptions &Options)
{
    const std::string &r = Options.Replacement;
    for (unsigned char c : r)
        if (c == '/' || c == 0 || (Options.WindowsSafe && WindowsReserved(c)))
            return "_";
    return r;
}

// Runs on the expanded text, so a slash that comes from a field is replaced and cannot open a
// folder; only the template's own slashes do that.
void CleanPart(std::string &Part, const TRenameOptions &Options, const std::string &Replacement)
{
    std::string out;
    out.reserve(Part.size());
    for (unsigned char c : Part) {
        if (c == '/' || c == 0 || (Options.WindowsSafe && WindowsReserved(c)))
            out += Replacement;
        else
            out += static_cast<char>(c);
    }
    Part.swap(out);
}

// What a folder a new name goes into allows, found once per folder.
struct TFolderCheck {
    // Null while the folder can be used; Device matters only then.
    const char *Problem = nullptr;
    std::string Arg;
    dev_t Device = 0;
};

// The folder Folder (ending in "/") or, when it is to be made, the nearest one above it
// that exists.
TFolderCheck CheckFolder(const std::string &Folder)
{
    TFolderCheck check;
    std::string path = Folder;
    while (!path.empty()) {
        // The trailing slash has to go, because lstat on "link/" would follow the link instead of
        // describing it.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            // For a link, stat overwrites st with the target's data, so the device compared later
            // is the one the files would really land on. A link whose target cannot be reached
            // gets mode 0 and is reported as no folder.
            if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0)
                st.st_mode = 0;
            if (!S_ISDIR(st.st_mode)) {
                check.Problem = QT_TRANSLATE_NOOP("Batch", "\"%1\" is not a folder");
                check.Arg = path;
            }
            check.Device = st.st_dev;
            return check;
        }
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            break;
        // One level up: for "/m/new/sub/" with only "/m" there, the loop tries "/m/new/sub",
        // "/m/new" and then "/m".
        path.resize(slash + 1);
        // The root is handled here because nothing lies above it and the loop would come back to
        // the same path.
        if (path == "/") {
            if (lstat("/", &st) == 0)
                check.Device = st.st_dev;
            return check;
        }
    }
    return check;
}

// A name part ends in no blank and no dot: Windows drops them, and a padded field would
// leave them.
void TrimPartEnd(std::string &Part)
{
    while (!Part.empty() && (Part.back() == ' ' || Part.back() == '.'))
        Part.pop_back();
}

// Only the first problem of a row is kept, so the order of the checks decides which one is shown.
void SetProblem(TRenameRow &Row, const char *Problem, std::string Arg)
{
    if (Row.Problem)
        return;
    Row.Problem = Problem;
    Row.ProblemArg = std::move(Arg);
}

}  // namespace

std::vector<std::string> SplitNameTemplate(std::string_view Template)
{
    // Starting with one part means that an empty template gives one empty part, which PlanRenames
    // then reports as an empty name.
    std::vector<std::string> parts(1);
    std::size_t i = 0;
    while (i < Template.size()) {
        const char c = Template[i];
        if (c == '%') {
            const std::size_t end = Template.find('%', i + 1);
            if (end == std::string_view::npos)
                throw Exception(
                    TErrorText(QT_TRANSLATE_NOOP("Exception", "The template has an item without its closing \"%\": %1"),
                               {std::string(Template)}));
            // The item is copied whole with both percent signs, so a slash inside it does not
            // split the name.
            parts.back().append(Template.substr(i, end - i + 1));
            i = end + 1;
        } else if (c == '/') {
            parts.emplace_back();
            ++i;
        } else {
            parts.back() += c;
            ++i;
        }
    }
    return parts;
}

// Returns the first unknown item in template order, or an empty string when there is none. An item
// left open raises the exception of SplitNameTemplate.
std::string UnknownNameItem(std::string_view Template)
{
    for (const std::string &part : SplitNameTemplate(Template)) {
        const TTemplate parsed(part, false);
        if (!parsed.UnknownItem().empty())
            return std::string(parsed.UnknownItem());
    }
    return {};
}

TRenamePlan PlanRenames(const std::vector<const TMPEGAudio *> &Entries, std::string_view Template,
                        const TRenameOptions &Options)
{
    // Each part is parsed once and then used for all entries.
    std::vector<std::unique_ptr<TTemplate>> parts;
    for (const std::string &part : SplitNameTemplate(Template))
        parts.push_back(std::make_unique<TTemplate>(part, false));
    const std::string replacement = ValidReplacement(Options);
    std::string unknown;
    for (const auto &part : parts)
        if (unknown.empty())
            unknown = part->UnknownItem();

    TRenamePlan plan;
    // The rows get their final number here, so references to them stay valid while later rows mark
    // earlier ones.
    plan.Rows.resize(Entries.size());
    std::unordered_map<std::string, std::size_t> byNewName;
    byNewName.reserve(Entries.size());
    std::unordered_map<std::string, TFolderCheck> folders;
    std::string part;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        TRenameRow &row = plan.Rows[i];
        row.OldPath = Entries[i]->GetFileName();
        const std::string folder = ExtractFilePath(row.OldPath);
        // The new path starts from the file's own folder: "/m/a.mp3" with a template giving "X/Y"
        // becomes "/m/X/Y.mp3".
        std::string name = folder;
        if (!unknown.empty())
            SetProblem(row, QT_TRANSLATE_NOOP("Batch", "The template names an unknown item: %1"), unknown);
        for (std::size_t p = 0; p < parts.size(); ++p) {
            part.clear();
            parts[p]->AppendTo(part, *Entries[i]);
            CleanPart(part, Options, replacement);
            TrimPartEnd(part);
            if (part.empty() || part == "." || part == "..")
                SetProblem(row, QT_TRANSLATE_NOOP("Batch", "A part of the new name is empty or \".\" or \"..\""), {});
            // The extension joins the last part only after the test for an empty name, which it
            // would hide, and before the length test, which must include it.
            if (p + 1 == parts.size())
                part += ExtractFileExt(row.OldPath);
            if (part.size() > NameMax)
                SetProblem(row, QT_TRANSLATE_NOOP("Batch", "The name \"%1\" is longer than 255 bytes"), part);
            if (p > 0)
                name += '/';
            name += part;
        }
        if (name.size() > PathMax)
            SetProblem(row, QT_TRANSLATE_NOOP("Batch", "The new path is longer than 4,095 bytes"), {});
        // Such a row keeps an empty NewPath and stays out of byNewName, so its unfinished name
        // cannot collide with another row's.
        if (row.Problem) {
            ++plan.Conflicts;
            continue;
        }
        row.NewPath = std::move(name);

        struct stat old;
        // lstat looks at the entry itself, so a symbolic link counts as present even when its
        // target is gone; the rename moves the link.
        if (lstat(row.OldPath.c_str(), &old) != 0 || !(S_ISREG(old.st_mode) || S_ISLNK(old.st_mode))) {
            SetProblem(row, QT_TRANSLATE_NOOP("Batch", "The file is no longer there"), {});
            ++plan.Conflicts;
            continue;
        }
        // A file that keeps its name is no move and is not entered in byNewName. Another row
        // aiming at that name still finds it taken by the lstat below.
        if (row.NewPath == row.OldPath)
            continue;
        const auto [it, inserted] = byNewName.emplace(row.NewPath, i);
        if (!inserted) {
            TRenameRow &first = plan.Rows[it->second];
            // The first holder of a name is marked and counted once only. Three otherwise good
            // rows with one name make 3 conflicts: two when the second row comes, one more for the
            // third.
            if (!first.Problem) {
                SetProblem(first, QT_TRANSLATE_NOOP("Batch", "The same new name as %1"), row.OldPath);
                first.ProblemRow = static_cast<int>(i);
                ++plan.Conflicts;
            }
            SetProblem(row, QT_TRANSLATE_NOOP("Batch", "The same new name as %1"), first.OldPath);
            row.ProblemRow = static_cast<int>(it->second);
            ++plan.Conflicts;
            continue;
        }
        struct stat there;
        // The same file under a name that differs in case only is no collision (a file system
        // that folds case); under another name it is a second link, which rename(2) would
        // leave as it is, and the old name with it.
        if (lstat(row.NewPath.c_str(), &there) == 0 &&
            !(there.st_dev == old.st_dev && there.st_ino == old.st_ino && SameTextAZ(row.NewPath, row.OldPath))) {
            SetProblem(row, QT_TRANSLATE_NOOP("Batch", "\"%1\" exists already"), row.NewPath);
            ++plan.Conflicts;
            continue;
        }
        const std::string newFolder = ExtractFilePath(row.NewPath);
        if (newFolder != folder) {
            // Many files tend to share a target folder, so the answer is kept per folder and the
            // path is walked once.
            auto found = folders.find(newFolder);
            if (found == folders.end())
                found = folders.emplace(newFolder, CheckFolder(newFolder)).first;
            const TFolderCheck &check = found->second;
            if (check.Problem)
                SetProblem(row, check.Problem, check.Arg);
            else if (check.Device != old.st_dev)
                SetProblem(row,
                           QT_TRANSLATE_NOOP(
                               "Batch", "The new folder is on another file system; files are renamed, never copied"),
                           {});
            if (row.Problem) {
                ++plan.Conflicts;
                continue;
            }
        }
        ++plan.Moves;
    }
    // A row that moves onto the old name of another row waits for nothing: the name is
    // taken while that file is there, and that was found above.
    return plan;
}

TBatchResult RunRenames(TJournal &Journal, const TRenamePlan &Plan, const std::string &Title,
                        const TBatchProgress &Progress)
{
    if (Plan.Conflicts)
        throw Exception(TErrorText(QT_TRANSLATE_NOOP("Exception", "Nothing was renamed: %1 names conflict"),
                                   {std::to_string(Plan.Conflicts)}));
    TJournalOperation operation(Journal, "rename", Title);
    std::vector<const TRenameRow *> moves;
    moves.reserve(Plan.Moves);
    std::unordered_set<std::string> madeFolders;
    std::vector<std::string> gone;
    for (const TRenameRow &row : Plan.Rows) {
        if (row.Unchanged())
            continue;
        TJournalEntry entry;
        entry.Kind = TJournalEntry::Rename;
        if (!ReadFileStamp(row.OldPath, entry.Before, true)) {
            // Missing files are collected rather than reported at the first one, so that the
            // exception below names them all; at that point nothing on disk has changed.
            gone.push_back(row.OldPath);
            continue;
        }
        // Folders to be made, from the top down, each once.
        const std::string oldFolder = ExtractFilePath(row.OldPath);
        const std::string newFolder = ExtractFilePath(row.NewPath);
        if (newFolder != oldFolder) {
            // Relies on the new folder beginning with the old one, as PlanRenames builds it. From
            // "/m/" to "/m/A/B/" the slashes found give "/m/A" and then "/m/A/B", so a parent is
            // listed before its child.
            for (std::size_t at = oldFolder.size(); at < newFolder.size(); ++at) {
                if (newFolder[at] != '/')
                    continue;
                std::string folder = newFolder.substr(0, at);
                // A folder listed for an earlier row does not exist on disk yet, so lstat alone
                // would list it again.
                if (madeFolders.count(folder))
                    continue;
                struct stat st;
                if (lstat(folder.c_str(), &st) == 0)
                    continue;
                madeFolders.insert(folder);
                TJournalEntry made;
                made.Kind = TJournalEntry::Folder;
                made.Path = std::move(folder);
                operation.Add(std::move(made));
            }
        }
        entry.Path = row.OldPath;
        entry.NewPath = row.NewPath;
        operation.Add(std::move(entry));
        moves.push_back(&row);
    }
    if (!gone.empty()) {
        throw Exception(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "Nothing was renamed: these files are no longer there: %1"),
                       {JoinNames(gone)}));
    }

    TBatchResult result;
    // Counts renames only; folders to be made are journal entries but not part of the total.
    result.Total = moves.size();
    if (moves.empty())
        return result;
    // The commit comes before the first mkdir or rename, and Finish after the last one tried.
    operation.Commit();
    std::size_t tried = 0;
    const auto &entries = operation.Record().Entries;
    for (; tried < entries.size(); ++tried) {
        const TJournalEntry &e = entries[tried];
        int err = 0;
        if (e.Kind == TJournalEntry::Folder) {
            // A folder that has appeared since the entries were listed is accepted.
            if (mkdir(e.Path.c_str(), 0777) != 0 && errno != EEXIST)
                err = errno;
        } else {
            err = RenameNoReplace(e.Path, e.NewPath);
            if (!err) {
                result.Renamed.emplace_back(e.Path, e.NewPath);
                ++result.Done;
            }
        }
        if (err) {
            const std::string &name = e.Kind == TJournalEntry::Folder ? e.Path : e.NewPath;
            // EEXIST for a rename means that the new name was taken after the plan had looked.
            result.Error = err == EEXIST  ? "\"" + name + "\" exists already"
                           : err == EXDEV ? name + ": on another file system; files are renamed, never copied"
                                          : name + ": " + SysErrorMessage(err);
            // The failed entry counts as tried, so Finish gets the number of attempts, not of
            // successes. Renames done before it stay done and are listed in the result.
            ++tried;
            break;
        }
        // Asks after every 256th entry, folders included; a run of fewer entries never calls
        // Progress. The entry just handled is complete, so a cancel counts it as tried too.
        if (Progress && (tried & 255) == 255 && !Progress(result.Done, result.Total)) {
            result.Cancelled = true;
            ++tried;
            break;
        }
    }
    operation.Finish(tried);
    return result;
}
