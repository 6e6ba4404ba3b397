#pragma once

#include <string>

#include "tags/TagBlock.h"

// Writes one set of ID3v1 fields into the tag of one file after another. Every failure
// is raised as an Exception with its message; the file is not analysed afterwards.
class TTagObj {
public:
    TTagObj() { Clear(); }

    std::string FileName;
    TTagData TagData;

    // Every text empty, Genre 255; FileName stays.
    void Clear();
    void SetFileName(const std::string &Name) { FileName = Name; }
    // AllFields true: "All fields"; false: "Not empties" (keep the file's value for every
    // field given empty, and its genre when Genre is 255).
    void WriteToFile(bool AllFields);
};
