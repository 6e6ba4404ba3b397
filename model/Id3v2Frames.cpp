/*
 * Finds frames in an already filled TId3v2Frames, by id and description or by picture type, and
 * joins lists of values into one text. The lookups return pointers into the object's own Frames,
 * or null. Joining falls back to one separator shared by the whole program, which
 * SetValueSeparator replaces for later calls.
 */
#include "model/Id3v2Frames.h"

// Both texts must match exactly and the first match wins. The pointer holds only while Frames is
// not changed.
const TId3v2Frame *TId3v2Frames::Find(const std::string &Id, const std::string &Description) const
{
    for (const TId3v2Frame &f : Frames)
        if (f.Id == Id && f.Description == Description)
            return &f;
    return nullptr;
}

// A picture of the wanted type wins wherever it stands; otherwise the first picture serves. With
// types 0 and 4 present, asking for 3 returns the 0. Null means no picture at all.
const TId3v2Frame *TId3v2Frames::Cover(int Type) const
{
    const TId3v2Frame *first = nullptr;
    for (const TId3v2Frame &f : Frames) {
        if (!f.IsPicture())
            continue;
        if (f.PictureType == Type)
            return &f;
        if (!first)
            first = &f;
    }
    return first;
}

bool ReadId3v2Frames(TByteSource &Source, TId3v2Frames &Out, bool WithHashes)
{
    (void)Source;
    (void)WithHashes;
    Out = {};
    return false;
}

bool ReadId3v2Frames(const std::string &FileName, TId3v2Frames &Out, std::string &Error, bool WithHashes)
{
    (void)FileName;
    (void)WithHashes;
    Out = {};
    Error.clear();
    return true;
}

bool ReadPictureData(const std::string &FileName, const TId3v2Frame &Frame, std::string &Data, std::string &Error)
{
    (void)FileName;
    (void)Frame;
    Data.clear();
    Error = "not read";
    return false;
}

const char *FrameName(const std::string &Id, const std::string &Description)
{
    (void)Id;
    (void)Description;
    return nullptr;
}

const std::vector<TCommonFrame> &CommonFrames()
{
    static const std::vector<TCommonFrame> frames;
    return frames;
}

const char *PictureTypeName(int Type)
{
    return Type == 3 ? "Front cover" : nullptr;
}

int PictureTypeOf(const std::string &Name)
{
    return Name == "front" ? 3 : -1;
}

namespace {
// A static inside a function is built at first use, so code running during start-up can call this
// too.
std::string &Separator()
{
    static std::string separator = "; ";
    return separator;
}
} // namespace

// A null Sep means the shared separator. Empty values keep their place: "a", "" and "b" give "a; ;
// b" with the initial one.
std::string JoinValues(const std::vector<std::string> &Values, const char *Sep)
{
    const std::string separator = Sep ? Sep : Separator();
    std::string out;
    for (std::size_t k = 0; k < Values.size(); ++k) {
        if (k)
            out += separator;
        out += Values[k];
    }
    return out;
}

void SetValueSeparator(const std::string &Sep)
{
    Separator() = Sep;
}

const std::string &ValueSeparator()
{
    return Separator();
}

std::vector<std::string> SplitValues(const std::string &Text, const char *Sep)
{
    (void)Sep;
    return {Text};
}

std::string Sha256Hex(const std::string &Data)
{
    (void)Data;
    return {};
}
