#include "cli/CliCommands.h"

#include <cstring>
#include <functional>
#include <optional>

#include "cli/CliFiles.h"
#include "cli/CliJson.h"
#include "model/batch/BatchTags.h"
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
    {"title", true}, {"artist", true}, {"album", true}, {"year", true}, {"comment", true}, {"genre", true},
};

// Has looks at whether an option was given, not at its text, so "--title=" counts as a field. The
// track is asked for separately because multitag, which shares the table, has no such option.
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
bool AddOperands(std::string_view Command, const std::vector<std::string> &Operands, std::size_t First,
                 TMPEGAudioList &List, std::string_view InvalidConsequence)
{
    bool valid = true;
    const bool ok =
        AnalyseOperands(Command, Operands, First,
                        [&](const std::string &name, std::unique_ptr<TMPEGAudio> &audio, const std::string &) {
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
    // -1 stands for a missing file and is no system error number, so it must not reach
    // SysErrorMessage.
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
        case TPlaylistEntry::TKind::Url: return "url";
        case TPlaylistEntry::TKind::NoFile: return "nofile";
        case TPlaylistEntry::TKind::Missing: break;
        }
        if (!FileExists(Item.GetFileName()))
            return "missing";
    }
    if (!Item.IsValid())
        return FileExists(Item.GetFileName()) ? "invalid" : "missing";
    return "file";
}

// The folder a playlist on a stream is taken to lie in, with its "/".
std::string CurrentFolder()
{
    std::string folder = GetCurrentDir();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Whether PLAYLIST may be read: "-" is standard input, unless --files-from takes it; false
// (said so) for a file that is not there.
bool CheckPlaylistOperand(std::string_view Command, const std::string &Playlist, const TParsedArgs &Args)
{
    if (Playlist == "-") {
        if (Args.NamesFromStdin)
            throw EUsageError(std::string(Command) + ": standard input cannot hold both the playlist and --files-from");
        return true;
    }
    return CheckFileOperand(Command, Playlist);
}

// The entries of PLAYLIST ("-": standard input, its entries relative to the current folder),
// each handed to Each as soon as it and those before it are ready.
void ReadPlaylistOperand(const std::string &Playlist, const TPlaylistEach &Each)
{
    if (Playlist == "-")
        ReadPlaylistStreamEntries("/dev/stdin", CurrentFolder(), Each);
    else
        ReadPlaylistEntries(Playlist, Each);
}

// The name PLAYLIST is told by in messages.
std::string PlaylistShownName(const std::string &Playlist)
{
    return Playlist == "-" ? std::string("standard input") : Playlist;
}

// Reads PLAYLIST as ReadPlaylistOperand does; false (said so) when it cannot be read.
bool ReadPlaylist(std::string_view Command, const std::string &Playlist, const TPlaylistEach &Each,
                  const TParsedArgs &Args)
{
    const bool stream = Playlist == "-";
    if (!CheckPlaylistOperand(Command, Playlist, Args))
        return false;
    try {
        ReadPlaylistOperand(Playlist, Each);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        ReportError(std::string(Command) + ": " + (stream ? std::string("standard input") : Playlist) + ": " +
                    e.what());
        return false;
    }
    return true;
}

// Writes List to the playlist Out, or as extended M3U to standard output for "-"
// (relative to the current folder); false after a report.
bool WritePlaylistTo(std::string_view Command, const std::string &Out, TMPEGAudioList &List,
                     const TPlaylistOptions &Options, int *LeftOut)
{
    if (Out == "-") {
        List.WritePlaylist([](std::string_view Text) { WriteOut(Text); }, CurrentFolder(), TPlaylistFormat::M3U, true,
                           Options, LeftOut);
        return true;
    }
    std::string why;
    if (List.SaveToFile(Out, Options, LeftOut, &why) != 0) {
        ReportError(std::string(Command) + ": " + Out + ": cannot write the playlist (" + why +
                    "); the old file, if any, is left as it was");
        return false;
    }
    return true;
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
            throw EUsageError(std::string(Command) + ": --paths takes relative, absolute or below, not '" + *paths +
                              "'");
    }
    return options;
}

}  // namespace

int PlaylistShowCommand(const TParsedArgs &Args)
{
    if (Args.Operands.size() != 1)
        throw EUsageError(Args.Operands.empty() ? "playlist show: no PLAYLIST given"
                                                : "playlist show: only one PLAYLIST is shown at a time");
    if (Args.Has("null") && Args.Has("json"))
        throw EUsageError("playlist show: --null and --json exclude each other");
    const std::string &playlist = Args.Operands[0];
    const bool null = Args.Has("null"), json = Args.Has("json");
    // Each entry is written as it comes: a playlist of millions costs no more memory than a short one.
    auto each = [&](std::unique_ptr<TMPEGAudio> Entry) {
        const TMPEGAudio &item = *Entry;
        if (null) {
            WriteOut(item.GetFileName());
            WriteOut(std::string_view("\0", 1));
        } else if (json) {
            std::string line = "{\"name\": " + JsonString(item.GetFileName()) + ", \"kind\": \"" + EntryKind(item) +
                               "\", \"artist\": " + JsonString(item.Info.Artist()) +
                               ", \"title\": " + JsonString(item.Info.Title()) +
                               ", \"seconds\": " + std::to_string(item.Info.Duration) + "}\n";
            WriteOut(line);
        } else {
            WriteOut(item.GetFileName());
            WriteOut("\n");
        }
    };
    return ReadPlaylist("playlist show", playlist, each, Args) ? ExitOk : ExitFailure;
}

int PlaylistSaveCommand(const TParsedArgs &Args)
{
    if (Args.Operands.empty())
        throw EUsageError("playlist save: no PLAYLIST given");
    if (Args.Operands.size() < 2)
        throw EUsageError("playlist save: no FILE given");
    const TPlaylistOptions options = SaveOptions(Args, "playlist save");
    const std::string &playlist = Args.Operands[0];
    TMPEGAudioList list;
    const bool ok = AddOperands("playlist save", Args.Operands, 1, list, "; left out of the playlist");
    if (list.Count() == 0) {
        ReportError("playlist save: no file to save; " +
                    (playlist == "-" ? std::string("nothing written") : playlist + " is left as it was"));
        return ExitFailure;
    }
    if (!WritePlaylistTo("playlist save", playlist, list, options, nullptr))
        return ExitFailure;
    return ok ? ExitOk : ExitFailure;
}

int PlaylistConvertCommand(const TParsedArgs &Args)
{
    if (Args.Operands.size() != 2)
        throw EUsageError(Args.Operands.size() < 2 ? "playlist convert: IN and OUT are needed"
                                                   : "playlist convert: one IN and one OUT");
    TPlaylistOptions options = SaveOptions(Args, "playlist convert");
    options.KeepInvalid = true;  // every entry, missing ones too
    const std::string &in = Args.Operands[0], &out = Args.Operands[1];
    if (!CheckPlaylistOperand("playlist convert", in, Args))
        return ExitFailure;
    // Entries are written as they are read; OUT is replaced only once it is complete, and
    // standard output gets the extended M3U of the current folder once there is an entry.
    const bool toStream = out == "-";
    std::unique_ptr<TPlaylistOut> writer;
    const TPlaylistSink toOut = [](std::string_view Text) { WriteOut(Text); };
    std::size_t entries = 0, leftOut = 0;
    bool readFailed = false, writing = false;
    try {
        if (!toStream)
            writer = std::make_unique<TPlaylistOut>(out, options);
        try {
            ReadPlaylistOperand(in, [&](std::unique_ptr<TMPEGAudio> Entry) {
                ++entries;
                writing = true;
                if (!writer)
                    writer =
                        std::make_unique<TPlaylistOut>(toOut, CurrentFolder(), TPlaylistFormat::M3U, true, options);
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
            ReportError("playlist convert: " + PlaylistShownName(in) + ": " + e.what());
            readFailed = true;
        }
        if (readFailed)
            return ExitFailure;
        if (entries == 0) {
            ReportError("playlist convert: " + PlaylistShownName(in) + " holds no entry; " +
                        (toStream ? std::string("nothing written") : out + " is left as it was"));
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
        ReportError("playlist convert: " + std::to_string(leftOut) +
                    " entries longer than any line could not be written");
        return ExitFailure;
    }
    return ExitOk;
}

int SortCommand(const TParsedArgs &Args)
{
    if (Args.Operands.empty())
        throw EUsageError("sort: no TEMPLATE given");
    if (Args.Operands.size() < 2)
        throw EUsageError("sort: no FILE given");
    TMPEGAudioList list;
    const bool ok = AddOperands("sort", Args.Operands, 1, list, {});
    list.SortMode = 1;
    list.SortFormat = Args.Operands.front();
    list.Descending = Args.Has("descending");
    list.Sort();
    for (int i = 0; i < list.Count(); ++i)
        WriteOut(list.GetItem(i)->GetFileName() + "\n");
    return ok ? ExitOk : ExitFailure;
}

namespace {

// One file's tag write by Write (a TMPEGAudio write: 0, or the open error), journalled
// first as the one operation of the command line; its failure reported as one line.
int JournalledWrite(std::string_view Command, const std::string &Name, bool Remove, const char *Failure,
                    const std::function<int()> &Write)
{
    const std::string command(Command);
    int result = 0;
    try {
        TJournal journal;
        TTagWriteJournal record(journal, command, command + " " + Name, {Name}, Remove);
        result = Write();
        record.Written(Name);
    } catch (const Exception &e) {
        ReportError(command + ": " + Name + ": " + e.what());
        return ExitFailure;
    }
    if (result != 0) {
        ReportError(command + ": " + Name + ": " + Failure + ": " + FileResultText(result));
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

int TagCommand(const TParsedArgs &Args)
{
    if (HasFrameEdits(Args))
        return TagFramesCommand(Args);
    ApplyTagWriteOptions("tag", Args);
    if (Args.Operands.empty())
        throw EUsageError("tag: no FILE given");
    if (Args.Operands.size() > 1)
        throw EUsageError("tag: only one FILE at a time (multitag writes many)");
    if (!HasAnyField(Args))
        throw EUsageError("tag: no field given to write");
    // Read the numbers before touching the file, so a bad one changes nothing.
    const auto genre = Args.Value("genre");
    const auto track = Args.Value("track");
    const std::uint8_t genreValue = genre ? ParseByteOption("tag", "genre", *genre, true) : 0;
    const std::uint8_t trackValue = track ? ParseByteOption("tag", "track", *track, false) : 0;

    const std::string &name = Args.Operands.front();
    // One writer at a time, from the read of the tags to the last byte.
    std::optional<TTagWriteLock> lock;
    try {
        if (FileExists(name))
            lock.emplace(name);
    } catch (const Exception &e) {
        ReportError("tag: " + name + ": " + e.what());
        return ExitFailure;
    }
    TMPEGAudio audio;
    if (!AnalyseOperand("tag", name, audio))
        return ExitFailure;
    // The tag of a file that is not audio would not even be read back.
    if (!audio.IsValid()) {
        ReportInvalid("tag", name, audio, "; no tag written");
        return ExitFailure;
    }
    if (auto v = Args.Value("title"))
        audio.SetTitle(*v);
    if (auto v = Args.Value("artist"))
        audio.SetArtist(*v);
    if (auto v = Args.Value("album"))
        audio.SetAlbum(*v);
    if (auto v = Args.Value("year"))
        audio.SetYear(*v);
    if (auto v = Args.Value("comment"))
        audio.SetComment(*v);
    if (genre)
        audio.SetGenre(genreValue);
    if (track)
        audio.SetTrack(trackValue);
    WarnBeyondUndo("tag", {name});
    return JournalledWrite("tag", name, false, "cannot write the tag", [&] { return audio.WriteTag(); });
}

int UntagCommand(const TParsedArgs &Args)
{
    if (Args.Operands.empty())
        throw EUsageError("untag: no FILE given");
    if (Args.Operands.size() > 1)
        throw EUsageError("untag: only one FILE at a time");
    const std::string &name = Args.Operands.front();
    TMPEGAudio audio;
    if (!AnalyseOperand("untag", name, audio))
        return ExitFailure;
    if (!audio.IsValid()) {
        ReportInvalid("untag", name, audio, "; nothing removed");
        return ExitFailure;
    }
    return JournalledWrite("untag", name, true, "cannot remove the tag", [&] { return audio.RemoveTag(); });
}

int MultiTagCommand(const TParsedArgs &Args)
{
    ApplyTagWriteOptions("multitag", Args);
    if (Args.Operands.empty())
        throw EUsageError("multitag: no FILE given");

    TTagObj tag;
    TTagData &data = tag.TagData;
    data.Title = Args.Value("title").value_or("");
    data.Artist = Args.Value("artist").value_or("");
    data.Album = Args.Value("album").value_or("");
    data.Year = Args.Value("year").value_or("");
    data.Comment = Args.Value("comment").value_or("");
    if (auto genre = Args.Value("genre"))
        data.Genre = ParseByteOption("multitag", "genre", *genre, true);
    const bool allFields = Args.Has("all-fields");

    const std::size_t total = Args.Operands.size();
    TJournal journal;
    std::unique_ptr<TTagWriteJournal> record;
    try {
        WarnBeyondUndo("multitag", Args.Operands);
        record = std::make_unique<TTagWriteJournal>(journal, "multitag", "multitag", Args.Operands);
    } catch (const Exception &e) {
        ReportError("multitag: " + std::string(e.what()) + "; no tag written");
        return ExitFailure;
    }
    auto stopped = [&](const std::string &Name, const std::string &Problem, std::size_t Written) {
        ReportError("multitag: " + Name + ": " + Problem + " (stopped; " + std::to_string(Written) + " of " +
                    std::to_string(total) + " files written)");
        return ExitFailure;
    };
    // A batch of files journalled in one synced write before the first of them is written
    // (TTagWriteBatch); a write that fails in the rehearsal ends it, and says why when the
    // batch's writes come to it.
    constexpr std::size_t Batch = 256;
    for (std::size_t start = 0; start < total; start += Batch) {
        const std::size_t end = std::min(total, start + Batch);
        TTagWriteBatch batch;
        record->Rehearse();
        for (std::size_t n = start; n < end; ++n) {
            const std::string &name = Args.Operands[n];
            if (name.empty() || !FileOperandProblem(name).empty())
                break;
            tag.SetFileName(name);
            try {
                tag.WriteToFile(allFields);
            } catch (const std::exception &) {
                break;
            }
        }
        try {
            record->Rehearsed();
        } catch (const std::exception &e) {
            return stopped(Args.Operands[start], e.what(), start);
        }
        batch.Rehearsed();
        for (std::size_t n = start; n < end; ++n) {
            const std::string &name = Args.Operands[n];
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
            if (!problem.empty())
                return stopped(name, problem, n);
        }
    }
    return ExitOk;
}

int SyncV1Command(const TParsedArgs &Args)
{
    // Filling ID3v1 writes the ID3v1 tag whatever --write says; the option is taken so
    // that one --write can go with every tag-writing subcommand.
    ApplyTagWriteOptions("sync-v1", Args);
    if (Args.Operands.empty())
        throw EUsageError("sync-v1: no FILE given");
    bool ok = true;
    std::vector<std::unique_ptr<TMPEGAudio>> files;
    std::vector<std::string> names;
    for (const std::string &name : Args.Operands) {
        auto audio = std::make_unique<TMPEGAudio>();
        if (!AnalyseOperand("sync-v1", name, *audio)) {
            ok = false;
            continue;
        }
        if (!audio->IsValid()) {
            ReportInvalid("sync-v1", name, *audio, "; no tag written");
            ok = false;
            continue;
        }
        files.push_back(std::move(audio));
        names.push_back(name);
    }
    if (files.empty())
        return ExitFailure;
    // One operation, which one undo reverts whole.
    TJournal journal;
    std::unique_ptr<TTagWriteJournal> record;
    try {
        WarnBeyondUndo("sync-v1", names);
        record = std::make_unique<TTagWriteJournal>(journal, "sync-v1",
                                                    names.size() == 1 ? "sync-v1 " + names.front() : "sync-v1", names,
                                                    false, TTagWriteFor::Id3v1Copy);
    } catch (const Exception &e) {
        ReportError("sync-v1: " + std::string(e.what()) + "; no tag written");
        return ExitFailure;
    }
    for (std::size_t n = 0; n < files.size(); ++n) {
        const std::string &name = names[n];
        try {
            // The ID3v2 texts go (cut) into ID3v1; the ID3v2 tag is not touched.
            const std::optional<int> result = files[n]->FillId3v1FromId3v2();
            record->Written(name);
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

int ExportHtmlCommand(const TParsedArgs &Args)
{
    const std::string group = Args.Value("group").value_or("artist");
    if (group != "artist" && group != "album-artist")
        throw EUsageError("export-html: --group " + group + ": artist or album-artist");
    const THTMLGroup by = group == "album-artist" ? THTMLGroup::AlbumArtist : THTMLGroup::Artist;
    if (Args.Operands.empty())
        throw EUsageError("export-html: no OUT.html given");
    if (Args.Operands.size() < 2)
        throw EUsageError("export-html: no FILE given");
    const std::string &page = Args.Operands.front();
    TMPEGAudioList list;
    const bool ok = AddOperands("export-html", Args.Operands, 1, list, "; listed with what could be read");
    if (list.Count() == 0) {
        ReportError("export-html: no file to export; " +
                    (page == "-" ? std::string("nothing written") : page + " is left as it was"));
        return ExitFailure;
    }
    SortForHTML(list, by);
    if (page == "-") {
        // A page on a stream has no file name to take the title from.
        WriteOut(HTMLPageText(list, Args.Value("title").value_or(""), Args.Value("source").value_or(""), {}, by));
        return ok ? ExitOk : ExitFailure;
    }
    try {
        SaveToHTMFile(list, page, Args.Value("title").value_or(DefaultHTMLTitle(page)),
                      Args.Value("source").value_or(""), {}, by);
    } catch (const Exception &e) {
        ReportError(std::string("export-html: ") + e.what() + "; the old file, if any, is left as it was");
        return ExitFailure;
    }
    return ok ? ExitOk : ExitFailure;
}

int TapeCommand(const TParsedArgs &Args)
{
    if (Args.Operands.empty())
        throw EUsageError("tape: no OUT.xlsx given");
    if (Args.Operands.size() < 2)
        throw EUsageError("tape: no FILE given");
    if (Args.Operands.size() - 1 > MaxTapeSongs)
        throw EUsageError(std::string("tape: ") + TooManySongsMessage);
    const std::string &out = Args.Operands.front();
    TMPEGAudioList list;
    const bool ok = AddOperands("tape", Args.Operands, 1, list, "; listed with what could be read");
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
