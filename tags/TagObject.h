#pragma once

#include <string>

#include "model/Id3v2Edit.h"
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

// Writes one set of ID3v1 fields into the tag of one file after another. Every failure
// is raised as an Exception with its message; the file is not analysed afterwards.
class TTagObj {
public:
    TTagObj() { Clear(); }

    std::string FileName;
    TTagData TagData;
    // What every file's ID3v2 tag gets beyond the ID3v1 fields (a genre of its own, the
    // album artist, a cover, ...): set fields take the place of those TagData gives, and
    // the frame edits follow. Written into files that have an ID3v2 tag, also when it is
    // not kept in step.
    TId3v2Change Id3v2Extra;

    // Every text empty, Genre 255; FileName stays.
    void Clear();
    void SetFileName(const std::string &Name) { FileName = Name; }
    // AllFields true: "All fields"; false: "Not empties" (keep the file's value for every
    // field given empty, and its genre when Genre is 255). In both modes a track number
    // already in the file stays, and the comment is then cut to 28 characters.
    void WriteToFile(bool AllFields);
};

// The record "Not empties" writes: the fields Given, each empty one (and genre 255) taken
// from the file's Current tag.
TTagData MergeNotEmpties(const TTagData &Given, const TTagData &Current);
