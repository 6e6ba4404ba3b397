#pragma once

#include <string>
#include <vector>

class TMPEGAudio;
class TMPEGAudioList;

// A missing entry of the list and the file found for it.
struct TMovedFile {
    int Index = -1;
    std::string Found;  // full path
};

// True when Item names a file that is not there (a stream or a line that names no file
// is not missing: there is nothing to look for).
bool IsMissingEntry(const TMPEGAudio &Item);

// For each missing entry of List, the first file below Folder (each folder's entries in
// name order, links to folders not followed) with the entry's file name and, where the
// entry knew its file's size, that size. Pumps once per folder entry.
std::vector<TMovedFile> FindMovedFiles(const TMPEGAudioList &List, const std::string &Folder);

// Points each entry at its found file and reads it there.
void RelinkMovedFiles(TMPEGAudioList &List, const std::vector<TMovedFile> &Moved);
