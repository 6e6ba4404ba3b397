// kelvane-cli info --frames: every ID3v2 frame of a file as read, in JSON or as lines. Apart
// from the frame edits (cli/CliFrames.cpp), which need the tag writer and its libraries.

#include "cli/CliCommands.h"
#include "cli/CliJson.h"
#include "model/id3/Id3v2Frames.h"

namespace {

// A comma goes in unless the object has just been opened. Looking at the last byte is enough,
// because a finished value here ends in a quote, a digit, a letter or a "]", never in "{". The
// text must not be empty, as back() needs a byte to read.
void Key(std::string &out, const char *name)
{
    if (out.back() != '{')
        out += ',';
    AppendJsonString(out, name);
    out += ':';
}

void JsonText(std::string &out, const char *name, const std::string &value)
{
    Key(out, name);
    AppendJsonString(out, value);
}

void JsonNumberKey(std::string &out, const char *name, std::int64_t value)
{
    Key(out, name);
    out += std::to_string(value);
}

std::string FrameJson(const TId3v2Frame &f)
{
    std::string out = "{";
    JsonText(out, "id", f.Id);
    // A null name leaves the key out altogether, so a reader of the JSON cannot count on "name"
    // being there.
    if (const char *name = FrameName(f.Id, f.Description))
        JsonText(out, "name", name);
    JsonNumberKey(out, "size", f.Size);
    // An opaque frame ends here with its id, perhaps a name, its size and the mark; none of its
    // other fields are written.
    if (f.Opaque) {
        Key(out, "opaque");
        out += "true";
        return out + "}";
    }
    // These kinds get the key even when the description is empty, so its presence depends on the
    // frame and not on the text.
    const bool described = f.Id == "TXXX" || f.Id == "WXXX" || f.Id == "COMM" || f.Id == "USLT" || f.IsPicture();
    if (described)
        JsonText(out, "description", f.Description);
    if (f.Id == "COMM" || f.Id == "USLT")
        JsonText(out, "language", f.Language);
    if (f.IsPicture()) {
        Key(out, "type");
        out += std::to_string(f.PictureType);
        if (const char *type = PictureTypeName(f.PictureType))
            JsonText(out, "typeName", type);
        JsonText(out, "mime", f.MimeType);
        JsonNumberKey(out, "bytes", f.DataSize);
        JsonText(out, "sha256", f.Sha256);
    } else if (f.Id == "POPM") {
        JsonText(out, "email", f.Email);
        JsonNumberKey(out, "rating", f.Rating);
        JsonNumberKey(out, "count", static_cast<std::int64_t>(f.Count));
    } else if (f.Id == "PCNT") {
        JsonNumberKey(out, "count", static_cast<std::int64_t>(f.Count));
    } else if (f.Texts.size() == 1) {
        JsonText(out, "text", f.Texts.front());
    } else {
        // Reached for no text or for several: "a" and "b" give ["a","b"], none gives []. A single
        // one was written above as a plain string.
        Key(out, "text");
        out += '[';
        for (std::size_t k = 0; k < f.Texts.size(); ++k) {
            if (k)
                out += ',';
            AppendJsonString(out, f.Texts[k]);
        }
        out += ']';
    }
    return out + "}";
}

std::string FrameLine(const TId3v2Frame &f)
{
    std::string key = f.Id;
    if (!f.Language.empty())
        key += ":" + f.Language;
    // The two user-defined kinds keep their colon even without a description, as "TXXX:", while a
    // COMM frame in "eng" without one is just "COMM:eng".
    if (!f.Description.empty() || f.Id == "TXXX" || f.Id == "WXXX")
        key += ":" + f.Description;
    std::string value;
    if (f.Opaque)
        value = "(" + std::to_string(f.Size) + " bytes)";
    else if (f.IsPicture())
        value = std::string(PictureTypeName(f.PictureType) ? PictureTypeName(f.PictureType) : "?") + ", " + f.MimeType +
                ", " + std::to_string(f.DataSize) + " bytes, sha256 " + f.Sha256;
    else if (f.Id == "POPM")
        value = f.Email + " rating " + std::to_string(f.Rating) + " count " + std::to_string(f.Count);
    else if (f.Id == "PCNT")
        value = std::to_string(f.Count);
    else
        value = JoinValues(f.Texts);
    return "Frame " + key + ": " + PrintableText(value) + "\n";
}

}  // namespace

std::string FramesRecord(const std::string &FileName, bool Json)
{
    TId3v2Frames frames;
    std::string error;
    // A failed read gives null in JSON and no lines in the text form; the reason in error is
    // dropped here.
    if (!ReadId3v2Frames(FileName, frames, error, true))
        return Json ? "null" : "";
    if (Json) {
        std::string out = "[";
        for (const TId3v2Frame &f : frames.Frames) {
            // Only the opening "[" makes a size of 1, so the first frame gets no comma.
            if (out.size() > 1)
                out += ',';
            out += FrameJson(f);
        }
        return out + "]";
    }
    std::string out;
    for (const TId3v2Frame &f : frames.Frames)
        out += FrameLine(f);
    return out;
}
