#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/id3/Id3v2Edit.h"
#include "platform/Errors.h"
#include "tags/TagBlock.h"

// The file could not be opened for writing: the message is "Unable to open file: " and
// the name, ErrorCode the system's reason.
class ETagOpenError : public EFOpenError {
public:
    ETagOpenError(int Code, const std::string &Message) : EFOpenError(Message), ErrorCode(Code) {}
    ETagOpenError(int Code, const TErrorText &Message) : EFOpenError(Message), ErrorCode(Code) {}
    int ErrorCode;
};

class TMPEGAudio;

// The fields of TTagData a form offers for editing; "All fields" writes only these (under
// the "ID3v1 only" write setting every field, as ever).
struct TTagFieldsOffered {
    bool Title = true;
    bool Genre = true;
};

// Writes one set of ID3v1 fields into the tag of one file after another. Every failure
// is raised as an Exception with its message; the file is not analysed afterwards.
class TTagObj {
public:
    TTagObj() { Clear(); }

    std::string FileName;
    TTagData TagData;
    TTagFieldsOffered Offered;
    // What every file's ID3v2 tag gets beyond the ID3v1 fields (a genre of its own, the
    // album artist, a cover, ...): set fields take the place of those TagData gives, and
    // the frame edits follow. Written into files that have an ID3v2 tag, also when it is
    // not kept in step.
    TId3v2Change Id3v2Extra;

    // Every text empty, Genre 255; FileName stays.
    void Clear();
    void SetFileName(const std::string &Name) { FileName = Name; }
    // AllFields true: "All fields" (every field Offered); false: "Not empties" (keep the
    // file's value for every field given empty, and its genre when Genre is 255). In both
    // modes a track number already in the file stays, and the comment is then cut to 28
    // characters. The tags written are those PlanTagWrite names for the file.
    void WriteToFile(bool AllFields);
};

// The record "Not empties" writes: the fields Given, each empty one (and genre 255) taken
// from the file's Current tag.
TTagData MergeNotEmpties(const TTagData &Given, const TTagData &Current);

// A field "All fields" would blank, and on how many of the files it has a value now.
struct TBlankedField {
    const char *Name;  // QT_TRANSLATE_NOOP("TEditTAG", ...)
    std::size_t Files;
};
// The offered fields Given leaves empty that hold a value in some of Entries, in the
// order of the form.
std::vector<TBlankedField> FieldsBlanked(const TTagData &Given, const TTagFieldsOffered &Offered,
                                         const std::vector<const TMPEGAudio *> &Entries);
