/*
 * Builds the records that info prints and the lines that format prints, as text or as JSON. Record
 * takes the fields of an analysed TMPEGAudio in a fixed order and hands each to a TRecordWriter,
 * which keeps the two output forms apart and gives up the finished string in Finish. InfoCommand
 * and FormatCommand check their operands, then give AnalyseOperands two callbacks: one makes the
 * text of a file, the other writes that text and notes a file that is not valid. Such a file still
 * has its text written, but the command then returns ExitFailure.
 */
#include "cli/CliCommands.h"

#include <cstdint>
#include <functional>

#include "cli/CliFiles.h"
#include "cli/CliJson.h"
#include "model/MPEGAudio.h"

namespace {

// Builds one record in either form; the fields come in the order --help lists them, the
// tag's first, then the frame's and the file's, then the members of TMPEGAudio that
// scripts ask for.
class TRecordWriter {
public:
    explicit TRecordWriter(bool Json) : m_Json(Json)
    {
        m_Out.reserve(768);  // a record of a file with both tags, grown once at most
        m_Out = Json ? "{" : "";
    }

    void Text(const char *Name, const std::string &Value)
    {
        if (m_Json) {
            Key(Name);
            AppendJsonString(m_Out, Value);
        } else {
            Line(Name, PrintableText(Value));
        }
    }

    // Label is for people alone: JSON drops it, and an empty one leaves no parentheses on the
    // line.
    void Number(const char *Name, std::int64_t Value, const std::string &Label = {})
    {
        if (m_Json) {
            Key(Name);
            m_Out += std::to_string(Value);
        } else {
            Line(Name, std::to_string(Value) + (Label.empty() ? "" : " (" + Label + ")"));
        }
    }

    void Real(const char *Name, double Value, const std::string &Label)
    {
        if (m_Json) {
            Key(Name);
            m_Out += JsonNumber(Value);
        } else {
            Line(Name, JsonNumber(Value) + " (" + Label + ")");
        }
    }

    void Flag(const char *Name, bool Value)
    {
        if (m_Json) {
            Key(Name);
            m_Out += Value ? "true" : "false";
        } else {
            Line(Name, Value ? "Yes" : "No");
        }
    }

    // A record of its own under Name: an object in JSON (null when Fill is empty), in
    // the text form lines "Name Key: value".
    void Nested(const char *Name, const std::function<void(TRecordWriter &)> &Fill)
    {
        // In JSON the inner record starts with a "{" of its own. Its closing brace is added below
        // and not by Finish, which would also put a line break into the middle of the outer
        // object.
        TRecordWriter inner(m_Json);
        if (Fill)
            Fill(inner);
        if (m_Json) {
            Key(Name);
            m_Out += Fill ? inner.m_Out + "}" : "null";
        } else if (Fill) {
            std::string text = inner.m_Out;
            // Puts Name before each line, so "Title: x" becomes "ID3v2 Title: x". The inner text
            // has to end in a line break: without one find gives npos, npos + 1 wraps to 0, and
            // the loop would start over.
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t end = text.find('\n', at);
                m_Out += std::string(Name) + " " + text.substr(at, end - at + 1);
                at = end + 1;
            }
        }
    }

    // Name with JSON text already made.
    void Raw(const char *Name, const std::string &Json)
    {
        // Does not look at m_Json, so the caller must be writing JSON.
        Key(Name);
        m_Out += Json;
    }

    // Lines of the text form as they are.
    void Lines(const std::string &Text)
    {
        if (!m_Json)
            m_Out += Text;
    }

    // Moves the text out, so a writer is finished once and not used again. JSON gets its brace and
    // line break here; the text lines already have theirs.
    std::string Finish()
    {
        if (m_Json)
            m_Out += "}\n";
        return std::move(m_Out);
    }

private:
    void Key(const char *Name)
    {
        // The opening "{" is one character, so anything longer already holds a key and needs the
        // comma.
        if (m_Out.size() > 1)
            m_Out += ',';
        AppendJsonString(m_Out, Name);
        m_Out += ':';
    }

    void Line(const char *Name, const std::string &Value)
    {
        m_Out += Name;
        m_Out += ": ";
        m_Out += Value;
        m_Out += '\n';
    }

    bool m_Json;
    std::string m_Out;
};

// N comes from the table itself, so an index at or past its end gives "?" without reading the
// table.
template <std::size_t N> std::string Label(const std::array<const char *, N> &Table, unsigned Index)
{
    return Index < N ? Table[Index] : "?";
}

// Frames is true only when InfoCommand asks for it, so InfoJson and InfoText leave the frames out.
std::string Record(const TMPEGAudio &Audio, bool Json, bool Frames = false)
{
    const TMPEGInfo &i = Audio.Info;
    TRecordWriter w(Json);
    w.Text("Header", i.Header);
    w.Text("Title", i.Title());
    w.Text("Artist", i.Artist());
    w.Text("Album", i.Album());
    w.Text("Year", i.Year);
    w.Text("Comment", i.Comment());
    w.Number("Genre", i.Genre, Audio.GetGenreText());
    w.Number("Track", i.Track);
    w.Number("Duration", i.Duration, Audio.FormatText("%DF,T%"));
    w.Number("FileLength", i.FileLength);
    w.Number("Version", i.Version, Label(VersionNames, i.Version));
    w.Number("Layer", i.Layer, Label(LayerNames, i.Layer));
    w.Number("SampleRate", i.SampleRate);
    w.Number("BitRate", i.BitRate);
    w.Number("Mode", i.Mode, Label(ModeNames, i.Mode));
    w.Number("Copyright", i.Copyright);
    w.Number("Original", i.Original);
    w.Number("ErrorProt", i.ErrorProt);
    w.Number("Padding", i.Padding);
    w.Number("FrameLength", i.FrameLength);
    w.Text("FileName", i.FileName());
    w.Number("FileDate", i.FileDate);
    w.Text("VolumeLabel", i.VolumeLabel());
    w.Number("Selected", i.Selected);
    w.Number("FirstValidHeader", Audio.FirstValidHeader);
    w.Real("FileDateTime", Audio.FileDateTime, Audio.FormatText("%FD,T% %FT,T%"));
    w.Flag("IsValid", Audio.IsValid());
    // The ID3v1 choice gives the record as it always was; the others add what tags the
    // file carries and the texts of its ID3v2 tag.
    if (GetTagChoice() != TTagChoice::V1Only) {
        w.Text("Tags", Audio.GetTagsText());
        std::function<void(TRecordWriter &)> v2;
        // Without an ID3v2 tag v2 stays empty, which Nested writes as null in JSON and as nothing
        // in the text form. The lambda keeps only the pointer, so it must run while Audio is
        // alive; Nested calls it at once.
        if (const TId3v2Texts *t = Audio.GetId3v2()) {
            v2 = [t](TRecordWriter &n) {
                n.Text("Version", "2." + std::to_string(t->Version));
                n.Text("Title", t->Title);
                n.Text("Artist", t->Artist);
                n.Text("Album", t->Album);
                n.Text("Year", t->Year);
                n.Text("Comment", t->Comment);
                n.Text("Genre", t->Genre);
                n.Number("Track", t->Track);
                n.Text("AlbumArtist", t->AlbumArtist);
                n.Text("Disc", t->Disc);
                n.Text("Composer", t->Composer);
                n.Flag("Cover", t->HasCover);
            };
        }
        w.Nested("ID3v2", v2);
    }
    if (Frames) {
        if (Json)
            w.Raw("Frames", FramesRecord(Audio.GetFileName(), true));
        else
            w.Lines(FramesRecord(Audio.GetFileName(), false));
    }
    return w.Finish();
}

}  // namespace

std::string InfoJson(const TMPEGAudio &Audio)
{
    return Record(Audio, true);
}

std::string InfoText(const TMPEGAudio &Audio)
{
    return Record(Audio, false);
}

int InfoCommand(const TParsedArgs &Args)
{
    const bool frames = Args.Has("frames");
    if (Args.Operands.empty())
        throw EUsageError("info: no FILE given");
    const bool json = Args.Has("json");
    bool valid = true;
    bool first = true;
    auto each = [&](const std::string &name, std::unique_ptr<TMPEGAudio> &audio, const std::string &record) {
        // The empty line goes before each text record but the first, so none trails the last one.
        if (!json && !first)
            WriteOut("\n");
        first = false;
        WriteOut(record);
        if (audio) {  // only an entry that is not valid comes back (TextOnly)
            ReportInvalid("info", name, *audio);
            valid = false;
        }
    };
    const bool ok = AnalyseOperands(
        "info", Args.Operands, 0, each, [json, frames](const TMPEGAudio &audio) { return Record(audio, json, frames); },
        true);
    // An invalid file is noted by the callback in valid, so either sign alone is enough for
    // ExitFailure.
    return ok && valid ? ExitOk : ExitFailure;
}

int FormatCommand(const TParsedArgs &Args)
{
    // Two checks, so that the message names what is lacking: no operand at all means no TEMPLATE,
    // a single one means no FILE.
    if (Args.Operands.empty())
        throw EUsageError("format: no TEMPLATE given");
    if (Args.Operands.size() < 2)
        throw EUsageError("format: no FILE given");
    const bool json = Args.Has("json");
    const std::string &pattern = Args.Operands.front();
    const TTemplate expansion(pattern);
    bool valid = true;
    auto each = [&](const std::string &name, std::unique_ptr<TMPEGAudio> &audio, const std::string &line) {
        WriteOut(line);
        if (audio) {  // only an entry that is not valid comes back
            ReportInvalid("format", name, *audio);
            valid = false;
        }
    };
    // The files start at operand 1, as operand 0 is the TEMPLATE; info passes 0 in this place.
    const bool ok = AnalyseOperands(
        "format", Args.Operands, 1, each,
        [&](const TMPEGAudio &audio) {
            const std::string text = expansion.Format(audio);
            return json ? JsonString(text) + "\n" : text + "\n";
        },
        true);
    return ok && valid ? ExitOk : ExitFailure;
}
