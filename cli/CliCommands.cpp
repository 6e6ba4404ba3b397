#include "cli/CliCommands.h"

#include <cstring>

#include "cli/CliFiles.h"
#include "cli/CliJson.h"
#include "model/BatchTags.h"
#include "model/MPEGAudio.h"
#include "output/HTMLExport.h"
#include "output/TapeOrganizer.h"
#include "output/Workbook.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "tags/TagObject.h"

namespace {

// The ID3v1 field options shared by tag and multitag.
const std::vector<TOptionDef> TagFieldOptions = {
    {"title", true}, {"artist", true}, {"album", true},
    {"year", true},  {"comment", true}, {"genre", true},
};

bool HasAnyField(const TParsedArgs &Args)
{
    for (const TOptionDef &option : TagFieldOptions)
        if (Args.Has(option.Name))
            return true;
    return Args.Has("track");
}

// Adds every FILE operand from First on to List; a file that is missing or fails is
// reported and left out, an invalid one reported and kept. False when anything was
// reported.
bool AddOperands(std::string_view Command, const std::vector<std::string> &Operands,
                 std::size_t First, TMPEGAudioList &List, std::string_view InvalidConsequence)
{
    bool valid = true;
    const bool ok = AnalyseOperands(Command, Operands, First, [&](const std::string &name, std::unique_ptr<TMPEGAudio> &audio, const std::string &) {
        const TMPEGAudio &entry = *List.GetItem(List.Append(std::move(audio)));
        if (!entry.IsValid()) {
            ReportInvalid(Command, name, entry, InvalidConsequence);
            valid = false;
        }
    });
    return ok && valid;
}

// The message of a file operation's result code.
std::string FileResultText(int Code)
{
    return Code == -1 ? "file does not exist" : SysErrorMessage(Code);
}

// Said before the write: files whose ID3v2 tag is too large to keep in the journal are
// written all the same, and Undo leaves them.
void WarnBeyondUndo(std::string_view Command, const std::vector<std::string> &Files)
{
    for (const std::string &f : TagWritesBeyondUndo(Files))
        ReportError(std::string(Command) + ": " + f +
                    ": its ID3v2 tag is larger than 1 MiB, too large to keep; this write cannot be undone");
}

// What a playlist entry is, for playlist show --json.
const char *EntryKind(const TMPEGAudio &Item)
{
    if (Item.Listed) {
        switch (Item.Listed->Kind) {
        case TPlaylistEntry::TKind::Url:
            return "url";
        case TPlaylistEntry::TKind::NoFile:
            return "nofile";
        case TPlaylistEntry::TKind::Missing:
            break;
        }
        if (!FileExists(Item.GetFileName()))
            return "missing";
    }
    if (!Item.IsValid())
        return FileExists(Item.GetFileName()) ? "invalid" : "missing";
    return "file";
}

// Reads PLAYLIST, handing each entry to Each as soon as it is ready; false (said so)
// when it cannot be read.
bool ReadPlaylist(std::string_view Command, const std::string &Playlist, const TPlaylistEach &Each)
{
    if (!CheckFileOperand(Command, Playlist))
        return false;
    try {
        ReadPlaylistEntries(Playlist, Each);
    } catch (const Exception &e) {
        ReportError(std::string(Command) + ": " + Playlist + ": " + e.what());
        return false;
    }
    return true;
}

int PlaylistShow(const TParsedArgs &Args)
{
    if (Args.Operands.size() != 2)
        throw EUsageError(Args.Operands.size() < 2 ? "playlist show: no PLAYLIST given"
                                                   : "playlist show: only one PLAYLIST is shown at a time");
    if (Args.Has("null") && Args.Has("json"))
        throw EUsageError("playlist show: --null and --json exclude each other");
    const std::string &playlist = Args.Operands[1];
    const bool null = Args.Has("null"), json = Args.Has("json");
    // Each entry is written as it comes: a playlist of millions costs no more memory than a short one.
    auto each = [&](std::unique_ptr<TMPEGAudio> Entry) {
        const TMPEGAudio &item = *Entry;
        if (null) {
            WriteOut(item.GetFileName());
            WriteOut(std::string_view("\0", 1));
        } else if (json) {
            std::string line = "{\"name\": " + JsonString(item.GetFileName()) + ", \"kind\": \"" + EntryKind(item) +
                               "\", \"artist\": " + JsonString(item.Info.Artist) +
                               ", \"title\": " + JsonString(item.Info.Title) +
                               ", \"seconds\": " + std::to_string(item.Info.Duration) + "}\n";
            WriteOut(line);
        } else {
            WriteOut(item.GetFileName());
            WriteOut("\n");
        }
    };
    return ReadPlaylist("playlist show", playlist, each) ? ExitOk : ExitFailure;
}

TPlaylistOptions SaveOptions(const TParsedArgs &Args, std::string_view Command)
{
    TPlaylistOptions options;
    options.PlainM3U = Args.Has("plain");
    if (const auto paths = Args.Value("paths")) {
        if (*paths == "relative")
            options.Paths = TPlaylistPaths::Relative;
        else if (*paths == "absolute")
            options.Paths = TPlaylistPaths::Absolute;
        else if (*paths == "below")
            options.Paths = TPlaylistPaths::BelowFolder;
        else
            throw EUsageError(std::string(Command) + ": --paths takes relative, absolute or below, not '" + *paths + "'");
    }
    return options;
}

int PlaylistSave(const TParsedArgs &Args)
{
    if (Args.Operands.size() < 2)
        throw EUsageError("playlist save: no PLAYLIST given");
    if (Args.Operands.size() < 3)
        throw EUsageError("playlist save: no FILE given");
    const TPlaylistOptions options = SaveOptions(Args, "playlist save");
    const std::string &playlist = Args.Operands[1];
    TMPEGAudioList list;
    const bool ok = AddOperands("playlist save", Args.Operands, 2, list, "; left out of the playlist");
    if (list.Count() == 0) {
        ReportError("playlist save: no file to save; " + playlist + " is left as it was");
        return ExitFailure;
    }
    std::string why;
    if (list.SaveToFile(playlist, options, nullptr, &why) != 0) {
        ReportError("playlist save: " + playlist + ": cannot write the playlist (" + why +
                    "); the old file, if any, is left as it was");
        return ExitFailure;
    }
    return ok ? ExitOk : ExitFailure;
}

int PlaylistConvert(const TParsedArgs &Args)
{
    if (Args.Operands.size() != 3)
        throw EUsageError(Args.Operands.size() < 3 ? "playlist convert: IN and OUT are needed"
                                                   : "playlist convert: one IN and one OUT");
    TPlaylistOptions options = SaveOptions(Args, "playlist convert");
    options.KeepInvalid = true;  // every entry, missing ones too
    const std::string &in = Args.Operands[1], &out = Args.Operands[2];
    if (!CheckFileOperand("playlist convert", in))
        return ExitFailure;
    // Entries are written as they are read; OUT is replaced only once it is complete.
    std::unique_ptr<TPlaylistOut> writer;
    std::size_t entries = 0, leftOut = 0;
    bool readFailed = false, writing = false;
    try {
        writer = std::make_unique<TPlaylistOut>(out, options);
        try {
            ReadPlaylistEntries(in, [&](std::unique_ptr<TMPEGAudio> Entry) {
                ++entries;
                writing = true;
                if (!writer->Add(*Entry))
                    ++leftOut;
                writing = false;
            });
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            // A failed write of OUT is told below; what else fails is IN's.
            if (writing)
                throw;
            ReportError("playlist convert: " + in + ": " + e.what());
            readFailed = true;
        }
        if (readFailed)
            return ExitFailure;
        if (entries == 0) {
            ReportError("playlist convert: " + in + " holds no entry; " + out + " is left as it was");
            return ExitFailure;
        }
        writer->Commit();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        ReportError("playlist convert: " + out + ": cannot write the playlist (" + WriteFailureReason(e) +
                    "); the old file, if any, is left as it was");
        return ExitFailure;
    }
    if (leftOut > 0) {
        ReportError("playlist convert: " + std::to_string(leftOut) + " entries longer than any line could not be written");
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

int SortCommand(const TArgs &Args)
{
    const TParsedArgs args = ParseArgs("sort", Args, {{"descending", false}});
    if (args.Operands.empty())
        throw EUsageError("sort: no TEMPLATE given");
    if (args.Operands.size() < 2)
        throw EUsageError("sort: no FILE given");
    TMPEGAudioList list;
    const bool ok = AddOperands("sort", args.Operands, 1, list, {});
    list.SortMode = 1;
    list.SortFormat = args.Operands.front();
    list.Descending = args.Has("descending");
    list.Sort();
    for (int i = 0; i < list.Count(); ++i)
        WriteOut(list.GetItem(i)->GetFileName() + "\n");
    return ok ? ExitOk : ExitFailure;
}

int PlaylistCommand(const TArgs &Args)
{
    const TParsedArgs args =
        ParseArgs("playlist", Args, {{"null", false}, {"json", false}, {"plain", false}, {"paths", true}});
    if (args.Operands.empty())
        throw EUsageError("playlist: no action given (show, save or convert)");
    const std::string &action = args.Operands.front();
    if (action != "show" && (args.Has("null") || args.Has("json")))
        throw EUsageError("playlist " + action + ": --null and --json are options of playlist show");
    if (action == "show" && (args.Has("plain") || args.Has("paths")))
        throw EUsageError("playlist show: --plain and --paths are options of save and convert");
    if (action == "show")
        return PlaylistShow(args);
    if (action == "save")
        return PlaylistSave(args);
    if (action == "convert")
        return PlaylistConvert(args);
    throw EUsageError("playlist: unknown action '" + action + "' (show, save or convert)");
}

int TagCommand(const TArgs &Args)
{
    std::vector<TOptionDef> options = TagFieldOptions;
    options.push_back({"track", true});
    options.push_back({"v1-only", false});
    const TParsedArgs args = ParseArgs("tag", Args, options);
    SetKeepId3v2InStep(!args.Has("v1-only"));
    if (args.Operands.empty())
        throw EUsageError("tag: no FILE given");
    if (args.Operands.size() > 1)
        throw EUsageError("tag: only one FILE at a time (multitag writes many)");
    if (!HasAnyField(args))
        throw EUsageError("tag: no field given to write");
    // Read the numbers before touching the file, so a bad one changes nothing.
    const auto genre = args.Value("genre");
    const auto track = args.Value("track");
    const std::uint8_t genreValue = genre ? ParseByteOption("tag", "genre", *genre, true) : 0;
    const std::uint8_t trackValue = track ? ParseByteOption("tag", "track", *track, false) : 0;

    const std::string &name = args.Operands.front();
    TMPEGAudio audio;
    if (!AnalyseOperand("tag", name, audio))
        return ExitFailure;
    // The tag of a file that is not audio would not even be read back.
    if (!audio.IsValid()) {
        ReportInvalid("tag", name, audio, "; no tag written");
        return ExitFailure;
    }
    if (auto v = args.Value("title"))
        audio.SetTitle(*v);
    if (auto v = args.Value("artist"))
        audio.SetArtist(*v);
    if (auto v = args.Value("album"))
        audio.SetAlbum(*v);
    if (auto v = args.Value("year"))
        audio.SetYear(*v);
    if (auto v = args.Value("comment"))
        audio.SetComment(*v);
    if (genre)
        audio.SetGenre(genreValue);
    if (track)
        audio.SetTrack(trackValue);
    int result = 0;
    try {
        WarnBeyondUndo("tag", {name});
        TJournal journal;
        TTagWriteJournal record(journal, "tag", "tag " + name, {name});
        result = audio.WriteTag();
        record.Written(name);
    } catch (const Exception &e) {
        ReportError("tag: " + name + ": " + e.what());
        return ExitFailure;
    }
    if (result != 0) {
        ReportError("tag: " + name + ": cannot write the tag: " + FileResultText(result));
        return ExitFailure;
    }
    return ExitOk;
}

int UntagCommand(const TArgs &Args)
{
    const TParsedArgs args = ParseArgs("untag", Args, {});
    if (args.Operands.empty())
        throw EUsageError("untag: no FILE given");
    if (args.Operands.size() > 1)
        throw EUsageError("untag: only one FILE at a time");
    const std::string &name = args.Operands.front();
    TMPEGAudio audio;
    if (!AnalyseOperand("untag", name, audio))
        return ExitFailure;
    if (!audio.IsValid()) {
        ReportInvalid("untag", name, audio, "; nothing removed");
        return ExitFailure;
    }
    int result = 0;
    try {
        TJournal journal;
        TTagWriteJournal record(journal, "untag", "untag " + name, {name}, true);
        result = audio.RemoveTag();
        record.Written(name);
    } catch (const Exception &e) {
        ReportError("untag: " + name + ": " + e.what());
        return ExitFailure;
    }
    if (result != 0) {
        ReportError("untag: " + name + ": cannot remove the tag: " + FileResultText(result));
        return ExitFailure;
    }
    return ExitOk;
}

int MultiTagCommand(const TArgs &Args)
{
    std::vector<TOptionDef> options = TagFieldOptions;
    options.push_back({"all-fields", false});
    options.push_back({"v1-only", false});
    const TParsedArgs args = ParseArgs("multitag", Args, options);
    SetKeepId3v2InStep(!args.Has("v1-only"));
    if (args.Operands.empty())
        throw EUsageError("multitag: no FILE given");

    TTagObj tag;
    TTagData &data = tag.TagData;
    data.Title = args.Value("title").value_or("");
    data.Artist = args.Value("artist").value_or("");
    data.Album = args.Value("album").value_or("");
    data.Year = args.Value("year").value_or("");
    data.Comment = args.Value("comment").value_or("");
    if (auto genre = args.Value("genre"))
        data.Genre = ParseByteOption("multitag", "genre", *genre, true);
    const bool allFields = args.Has("all-fields");

    const std::size_t total = args.Operands.size();
    TJournal journal;
    std::unique_ptr<TTagWriteJournal> record;
    try {
        WarnBeyondUndo("multitag", args.Operands);
        record = std::make_unique<TTagWriteJournal>(journal, "multitag", "multitag", args.Operands);
    } catch (const Exception &e) {
        ReportError("multitag: " + std::string(e.what()) + "; no tag written");
        return ExitFailure;
    }
    for (std::size_t n = 0; n < total; ++n) {
        const std::string &name = args.Operands[n];
        // The reasons name the system's cause, as tag gives them.
        std::string problem = name.empty() ? "an empty file name names no file" : FileOperandProblem(name);
        if (problem.empty()) {
            tag.SetFileName(name);
            try {
                tag.WriteToFile(allFields);
                record->Written(name);
            } catch (const ETagOpenError &e) {
                problem = "cannot write the tag: " + SysErrorMessage(e.ErrorCode);
            } catch (const std::exception &e) {
                problem = e.what();
            }
        }
        if (!problem.empty()) {
            ReportError("multitag: " + name + ": " + problem + " (stopped; " + std::to_string(n) + " of " +
                        std::to_string(total) + " files written)");
            return ExitFailure;
        }
    }
    return ExitOk;
}

int SyncV1Command(const TArgs &Args)
{
    const TParsedArgs args = ParseArgs("sync-v1", Args, {});
    if (args.Operands.empty())
        throw EUsageError("sync-v1: no FILE given");
    bool ok = true;
    for (const std::string &name : args.Operands) {
        TMPEGAudio audio;
        if (!AnalyseOperand("sync-v1", name, audio)) {
            ok = false;
            continue;
        }
        if (!audio.IsValid()) {
            ReportInvalid("sync-v1", name, audio, "; no tag written");
            ok = false;
            continue;
        }
        try {
            // The ID3v2 texts go (cut) into ID3v1; the ID3v2 tag is not touched.
            WarnBeyondUndo("sync-v1", {name});
            TJournal journal;
            TTagWriteJournal record(journal, "sync-v1", "sync-v1 " + name, {name});
            const std::optional<int> result = audio.FillId3v1FromId3v2();
            record.Written(name);
            if (!result) {
                ReportError("sync-v1: " + name + ": no ID3v2 tag with texts; left as it was");
                ok = false;
            } else if (*result != 0) {
                ReportError("sync-v1: " + name + ": cannot write the tag: " + FileResultText(*result));
                ok = false;
            }
        } catch (const Exception &e) {
            ReportError("sync-v1: " + name + ": " + e.what());
            ok = false;
        }
    }
    return ok ? ExitOk : ExitFailure;
}

int ExportHtmlCommand(const TArgs &Args)
{
    const TParsedArgs args = ParseArgs("export-html", Args, {{"title", true}, {"source", true}});
    if (args.Operands.empty())
        throw EUsageError("export-html: no OUT.html given");
    if (args.Operands.size() < 2)
        throw EUsageError("export-html: no FILE given");
    const std::string &page = args.Operands.front();
    TMPEGAudioList list;
    const bool ok = AddOperands("export-html", args.Operands, 1, list, "; listed with what could be read");
    if (list.Count() == 0) {
        ReportError("export-html: no file to export; " + page + " is left as it was");
        return ExitFailure;
    }
    SortForHTML(list);
    try {
        SaveToHTMFile(list, page, args.Value("title").value_or(DefaultHTMLTitle(page)),
                      args.Value("source").value_or(""));
    } catch (const Exception &e) {
        ReportError(std::string("export-html: ") + e.what() + "; the old file, if any, is left as it was");
        return ExitFailure;
    }
    return ok ? ExitOk : ExitFailure;
}

int TapeCommand(const TArgs &Args)
{
    const TParsedArgs args = ParseArgs("tape", Args, {});
    if (args.Operands.empty())
        throw EUsageError("tape: no OUT.xlsx given");
    if (args.Operands.size() < 2)
        throw EUsageError("tape: no FILE given");
    if (args.Operands.size() - 1 > MaxTapeSongs)
        throw EUsageError(std::string("tape: ") + TooManySongsMessage);
    const std::string &out = args.Operands.front();
    TMPEGAudioList list;
    const bool ok = AddOperands("tape", args.Operands, 1, list, "; listed with what could be read");
    if (list.Count() == 0) {
        ReportError("tape: no file to list; " + out + " is left as it was");
        return ExitFailure;
    }
    TTapeListView view{list, {}};
    for (int i = 0; i < list.Count(); ++i)
        view.SelectedRows.push_back(i);
    try {
        OrganizeTape(view, nullptr);
        ExcelApp->ActiveWorkbook().SaveAs(out);
    } catch (const Exception &e) {
        ReportError(std::string("tape: ") + e.what() + "; the old file, if any, is left as it was");
        return ExitFailure;
    }
    return ok ? ExitOk : ExitFailure;
}
