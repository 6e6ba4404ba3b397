// kelvane-cli's edits of every ID3v2 frame: tag --set/--remove, picture (info --frames is
// cli/CliFramesRecord.cpp).

#include <algorithm>
#include <cstring>

#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "cli/CliJson.h"
#include "model/batch/BatchTags.h"
#include "model/id3/CoverImage.h"
#include "model/id3/Id3v2.h"
#include "model/id3/Id3v2Edit.h"
#include "model/id3/Id3v2Frames.h"
#include "model/id3/Id3v2Write.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

// Which frame a key of --set or --remove names: ID, TXXX:DESC, WXXX:DESC,
// COMM:LANG:DESC (COMM alone: English, no description; COMM:LANG no description).
TFrameEdit ParseKey(std::string_view command, const std::string &key, const std::string &option)
{
    TFrameEdit edit;
    const std::size_t colon = key.find(':');
    edit.Id = key.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : key.substr(colon + 1);
    const bool wellFormed = edit.Id.size() == 4 && std::all_of(edit.Id.begin(), edit.Id.end(), [](char c) {
                                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                            });
    if (!wellFormed)
        throw EUsageError(std::string(command) + ": --" + option + " " + key +
                          ": not a frame ID (four capitals or digits)");
    if (edit.Id == "COMM" || edit.Id == "USLT") {
        if (colon != std::string::npos) {
            const std::size_t second = rest.find(':');
            edit.Language = rest.substr(0, second);
            if (edit.Language.size() != 3)
                throw EUsageError(std::string(command) + ": --" + option + " " + key +
                                  ": the language is three letters (COMM:eng:DESCRIPTION)");
            if (second != std::string::npos)
                edit.Description = rest.substr(second + 1);
        } else if (option == "set") {
            edit.Language = "eng";
        }
    } else if (edit.Id == "TXXX" || edit.Id == "WXXX") {
        if (colon == std::string::npos && option == "set")
            throw EUsageError(std::string(command) + ": --set " + key + ": give a description (" + edit.Id +
                              ":DESCRIPTION=TEXT)");
        edit.Description = rest;
    } else if (colon != std::string::npos) {
        throw EUsageError(std::string(command) + ": --" + option + " " + key + ": " + edit.Id + " has no description");
    }
    edit.Every = option == "remove" && colon == std::string::npos;
    return edit;
}

bool SameFrame(const TFrameEdit &a, const TFrameEdit &b)
{
    return a.Kind == b.Kind && a.Id == b.Id && a.Description == b.Description && a.Language == b.Language;
}

// The values of Option (repeated) taken out of Args, which keeps the rest. With
// OptionalValue the option may also stand alone; its value is then taken only where
// Accept says the next argument is one.
std::vector<std::string> TakeRepeated(TArgs &args, const std::string &option, bool optionalValue = false,
                                      bool (*accept)(const std::string &) = nullptr)
{
    std::vector<std::string> values;
    const std::string flag = "--" + option;
    TArgs rest;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string &a = args[k];
        if (a == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(k), args.end());
            break;
        }
        if (a.rfind(flag + "=", 0) == 0) {
            values.push_back(a.substr(flag.size() + 1));
        } else if (a == flag) {
            if (optionalValue) {
                if (k + 1 < args.size() && accept && accept(args[k + 1]))
                    values.push_back(args[++k]);
                else
                    values.emplace_back();
            } else if (k + 1 < args.size()) {
                values.push_back(args[++k]);
            } else {
                throw EUsageError("option '" + flag + "' needs a value");
            }
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return values;
}

bool IsPictureType(const std::string &text)
{
    return PictureTypeOf(text) >= 0 && FileOperandProblem(text) != "";
}

// Whether Change sets a frame (a frame edit that only removes has nothing to put into a
// tag the file does not have).
bool SetsAFrame(const TId3v2Change &change)
{
    return std::any_of(change.Frames.begin(), change.Frames.end(), [](const TFrameEdit &e) {
        return e.Kind == TFrameEdit::SetText || e.Kind == TFrameEdit::SetPicture;
    });
}

// The file a frame write goes to must be MPEG audio with a tag TagLib can write, or one
// that "Write tags" gives an ID3v2 tag.
std::string WriteProblem(const std::string &name, const TId3v2Change &change)
{
    std::string problem = name.empty() ? "an empty file name names no file" : FileOperandProblem(name);
    if (!problem.empty())
        return problem;
    TMPEGAudio audio;
    try {
        audio.SetFileName(name);
    } catch (const std::exception &e) {
        return e.what();
    }
    if (!audio.IsValid())
        return "not a valid MPEG audio file (" + InvalidReason(audio) + ")";
    if (!audio.GetId3v2()) {
        const TTagsPresent has = TagsPresent(name);
        if (!SetsAFrame(change) || !PlanTagWrite(has).CreateV2)
            return has.V1 ? "has no ID3v2 tag (--write v2 or both gives it one)" : "has no ID3v2 tag";
    }
    return {};
}

// The ID3v1 fields of a new ID3v1 tag beside the ID3v2 tag once Change is written: the
// texts the tag has (those of the list), those its frame edits set over them, cut as Copy
// to ID3v1 cuts them.
Id3v1::TFields FieldsOf(const std::string &name, const TId3v2Change &change)
{
    TId3v2Texts texts;
    const std::int64_t length = Id3v2HeadLength(name);
    TFile file;
    std::string tag(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)), '\0');
    std::size_t got = 0;
    if (length > 0 && file.Open(name) == 0 && file.ReadAt(tag.data(), tag.size(), 0, got) == 0 && got == tag.size()) {
        TId3v2Bytes source(reinterpret_cast<const unsigned char *>(tag.data()), tag.size());
        Id3v2::ReadTag(source, texts);
    }
    for (const TFrameEdit &e : change.Frames) {
        if (e.Kind != TFrameEdit::SetText || e.Texts.empty())
            continue;
        std::string text = e.Texts.front();
        for (std::size_t i = 1; i < e.Texts.size(); ++i)
            text += "/" + e.Texts[i];
        if (e.Id == "TIT2")
            texts.Title = text;
        else if (e.Id == "TPE1")
            texts.Artist = text;
        else if (e.Id == "TALB")
            texts.Album = text;
        else if (e.Id == "TYER" || e.Id == "TDRC")
            texts.Year = text.substr(0, 4);
        else if (e.Id == "COMM" && e.Description.empty())
            texts.Comment = text;
        else if (e.Id == "TCON")
            texts.Genre = text;
        else if (e.Id == "TRCK")
            texts.Track = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    }
    return Id3v1CopyOf(texts, true).Fields;
}

// The ID3v1 block a frame write puts at the file's end where "Write tags" has it write one:
// the file's own (its ID3v1 tag stays as it is), else one of the ID3v2 tag's texts (a file
// with no tag at all gets both tags).
TId3v1Block V1BlockOf(const std::string &name, const TTagsPresent &has, const TId3v2Change &change)
{
    TId3v1Block block{};
    TFile file;
    std::int64_t size = 0;
    std::size_t got = 0;
    if (has.V1 && file.Open(name) == 0 && file.Size(size) == 0 &&
        file.ReadAt(block.data(), block.size(), size - static_cast<std::int64_t>(block.size()), got) == 0 &&
        got == block.size())
        return block;
    return Id3v1::WriteFields(FieldsOf(name, change), Id3v1::TPad::Nul, true);
}

// Change written into every file of Names, journalled as one operation named Title; the
// files are checked first, and one that fails the check stops the run before any write.
int WriteFrames(std::string_view command, const std::vector<std::string> &names, const TId3v2Change &change,
                const std::string &title)
{
    for (const std::string &name : names)
        if (const std::string problem = WriteProblem(name, change); !problem.empty()) {
            ReportError(std::string(command) + ": " + name + ": " + problem + "; nothing written");
            return ExitFailure;
        }
    // Which tags each file's write touches: its ID3v2 tag, made anew where it has none;
    // where "Write tags" has the ID3v1 tag written too, the block it has (a file without
    // any tag gets both, the pair the most players read).
    std::vector<TTagWritePlan> plans;
    std::vector<TId3v1Block> blocks;
    for (const std::string &name : names) {
        const TTagsPresent has = TagsPresent(name);
        plans.push_back(PlanTagWrite(has));
        blocks.push_back(V1BlockOf(name, has, change));
    }
    for (const std::string &f : TagWritesBeyondUndo(names))
        ReportError(std::string(command) + ": " + f +
                    ": its ID3v2 tag is too large to keep in the journal; undo will leave it");
    TJournal journal;
    std::unique_ptr<TTagWriteJournal> record;
    try {
        record = std::make_unique<TTagWriteJournal>(journal, std::string(command), title, names, false,
                                                    TTagWriteFor::Fields, &blocks);
    } catch (const Exception &e) {
        ReportError(std::string(command) + ": " + e.what() + "; nothing written");
        return ExitFailure;
    }
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string &name = names[n];
        try {
            WriteTags(name, change, plans[n].V1 ? &blocks[n] : nullptr, plans[n].CreateV2);
            record->Written(name);
        } catch (const std::exception &e) {
            ReportError(std::string(command) + ": " + name + ": " + e.what() + " (stopped; " + std::to_string(n) +
                        " of " + std::to_string(names.size()) + " files written)");
            return ExitFailure;
        }
    }
    return ExitOk;
}

std::string TitleOf(std::string_view command, const std::vector<std::string> &names)
{
    return std::string(command) + " " + (names.size() == 1 ? names.front() : std::to_string(names.size()) + " files");
}

}  // namespace

bool HasFrameEdits(const TParsedArgs &Args)
{
    return Args.Has("set") || Args.Has("remove");
}

int TagFramesCommand(const TParsedArgs &Args)
{
    // The table keeps an option's last value; --set and --remove are taken every time.
    TArgs rest = Args.Raw;
    const std::vector<std::string> sets = TakeRepeated(rest, "set");
    const std::vector<std::string> removes = TakeRepeated(rest, "remove");
    for (const char *field : {"title", "artist", "album", "year", "comment", "genre", "track"})
        if (Args.Has(field))
            throw EUsageError(std::string("tag: --set and --remove do not go with --") + field);
    const TParsedArgs &args = Args;
    if (args.Operands.empty())
        throw EUsageError("tag: no FILE given");
    TId3v2Change change;
    for (const std::string &s : sets) {
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos)
            throw EUsageError("tag: --set " + s + ": give ID=TEXT");
        TFrameEdit edit = ParseKey("tag", s.substr(0, eq), "set");
        if (edit.Id == "APIC" || (edit.Id[0] != 'T' && edit.Id[0] != 'W' && edit.Id != "COMM" && edit.Id != "USLT"))
            throw EUsageError(
                "tag: --set " + edit.Id +
                ": only text, URL, comment and lyrics frames take a text (pictures: the picture subcommand)");
        const std::string text = s.substr(eq + 1);
        // The same frame again adds a value to its list.
        auto same = std::find_if(change.Frames.begin(), change.Frames.end(),
                                 [&](const TFrameEdit &e) { return SameFrame(e, edit); });
        if (same != change.Frames.end() && edit.Id[0] == 'T') {
            same->Texts.push_back(text);
            continue;
        }
        edit.Texts = {text};
        change.Frames.push_back(std::move(edit));
    }
    for (const std::string &r : removes) {
        if (r.empty())
            throw EUsageError("tag: --remove needs a frame ID");
        TFrameEdit edit = ParseKey("tag", r, "remove");
        edit.Kind = edit.Id == "APIC" ? TFrameEdit::RemovePicture : TFrameEdit::Remove;
        edit.PictureType = -1;
        change.Frames.push_back(std::move(edit));
    }
    ApplyTagWriteOptions("tag", Args);
    return WriteFrames("tag", args.Operands, change, TitleOf("tag", args.Operands));
}

int PictureCommand(const TParsedArgs &Args)
{
    // --remove may stand alone or name a type; the table took a type after it for a FILE.
    TArgs rest = Args.Raw;
    const std::vector<std::string> removes = TakeRepeated(rest, "remove", true, IsPictureType);
    TParsedArgs args = Args;
    if (!removes.empty() && !removes.front().empty()) {
        const auto named = std::find(args.Operands.begin(), args.Operands.end(), removes.front());
        if (named != args.Operands.end())
            args.Operands.erase(named);
    }
    if (args.Operands.empty())
        throw EUsageError("picture: no FILE given");
    const int actions = (args.Has("add") ? 1 : 0) + (args.Has("extract") ? 1 : 0) + (removes.empty() ? 0 : 1);
    if (actions != 1)
        throw EUsageError("picture: give one of --add IMAGE, --extract OUT or --remove [TYPE]");
    int type = 3;
    if (auto t = args.Value("type")) {
        type = PictureTypeOf(*t);
        if (type < 0)
            throw EUsageError("picture: --type " + *t + ": not a picture type (front, back, other, 0..20)");
    }
    if (auto out = args.Value("extract")) {
        if (args.Operands.size() > 1)
            throw EUsageError("picture: --extract takes one FILE");
        const std::string &name = args.Operands.front();
        if (!CheckFileOperand("picture", name))
            return ExitFailure;
        TId3v2Frames frames;
        std::string error, data;
        if (!ReadId3v2Frames(name, frames, error)) {
            ReportError("picture: " + name + ": " + error);
            return ExitFailure;
        }
        const TId3v2Frame *picture = args.Has("type") ? nullptr : frames.Cover();
        if (args.Has("type"))
            for (const TId3v2Frame &f : frames.Frames)
                if (f.IsPicture() && f.PictureType == type && !picture)
                    picture = &f;
        if (!picture) {
            ReportError("picture: " + name + ": no such picture in its ID3v2 tag");
            return ExitFailure;
        }
        if (!ReadPictureData(name, *picture, data, error)) {
            ReportError("picture: " + name + ": " + error);
            return ExitFailure;
        }
        if (*out == "-") {
            WriteOut(data);
            return ExitOk;
        }
        try {
            TSafeFileWriter writer(*out);
            writer.Write(data);
            writer.Commit();
        } catch (const std::exception &e) {
            ReportError("picture: " + *out + ": " + WriteFailureReason(e));
            return ExitFailure;
        }
        return ExitOk;
    }
    TId3v2Change change;
    TFrameEdit edit;
    if (auto image = args.Value("add")) {
        const TCoverImage checked = LoadCoverImage(*image, edit.PictureData);
        if (!checked.Ok) {
            ReportError("picture: " + *image + ": " + checked.Error + " No file was changed.");
            return ExitFailure;
        }
        edit.Kind = TFrameEdit::SetPicture;
        edit.MimeType = checked.MimeType;
        edit.PictureType = type;
        edit.Description = args.Value("description").value_or("");
    } else {
        edit.Kind = TFrameEdit::RemovePicture;
        edit.PictureType = removes.front().empty() ? -1 : PictureTypeOf(removes.front());
        if (!removes.front().empty() && edit.PictureType < 0)
            throw EUsageError("picture: --remove " + removes.front() + ": not a picture type");
    }
    change.Frames.push_back(std::move(edit));
    return WriteFrames("picture", args.Operands, change, TitleOf("picture", args.Operands));
}
