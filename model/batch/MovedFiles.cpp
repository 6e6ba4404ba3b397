/*
 * Finds the files of missing list entries again by name below a folder and points the entries at
 * them. FindMovedFiles indexes the missing entries by file name, so one walk of the tree serves
 * them all. RelinkMovedFiles takes its result, whose indexes hold only while the list keeps its
 * order.
 */
#include "model/batch/MovedFiles.h"

#include <algorithm>
#include <map>
#include <sys/stat.h>

#include "model/MPEGAudio.h"
#include "platform/FileSystem.h"
#include "platform/MessagePump.h"

bool IsMissingEntry(const TMPEGAudio &Item)
{
    if (Item.Listed && Item.Listed->Kind != TPlaylistEntry::TKind::Missing)
        return false;
    return !Item.IsValid() && !FileExists(Item.GetFileName());
}

namespace {

struct TWanted {
    int Index;
    std::int64_t Size;  // 0: not known
    bool Found = false;
};

void Search(const std::string &Folder, std::multimap<std::string, TWanted> &Wanted, std::vector<TMovedFile> &Out,
            std::size_t &Left)
{
    for (const TFolderEntry &entry : ListFolder(Folder.empty() ? "/" : Folder)) {
        if (Left == 0)
            return;
        PumpMessages();
        const std::string full = Folder + "/" + entry.Name;
        if (entry.IsDir) {
            Search(full, Wanted, Out, Left);
            continue;
        }
        // Entries may share a name, and one file can serve several: with 500 bytes it matches both
        // an entry of size 500 and one of size 0.
        auto [first, last] = Wanted.equal_range(entry.Name);
        for (auto it = first; it != last; ++it) {
            TWanted &w = it->second;
            if (w.Found)
                continue;
            struct stat st;
            // stat follows links, so a link to a regular file counts, while one to a folder does
            // not.
            if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (w.Size > 0 && st.st_size != w.Size))
                continue;
            w.Found = true;
            // The count is shared by the whole recursion, so reaching 0 ends the walk at every
            // level.
            --Left;
            Out.push_back({w.Index, full});
        }
    }
}

}  // namespace

std::vector<TMovedFile> FindMovedFiles(const TMPEGAudioList &List, const std::string &Folder)
{
    std::multimap<std::string, TWanted> wanted;
    for (int i = 0; i < List.Count(); ++i) {
        const TMPEGAudio &item = *List.GetItem(i);
        if (IsMissingEntry(item) && !ExtractFileName(item.GetFileName()).empty())
            wanted.emplace(ExtractFileName(item.GetFileName()), TWanted{i, item.Info.FileLength});
    }
    std::vector<TMovedFile> found;
    std::size_t left = wanted.size();
    std::string root = Folder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // Search joins with a slash: an empty root gives "/a.mp3", where "/" would give "//a.mp3".
    if (root == "/")
        root.clear();
    if (left > 0)
        Search(root, wanted, found, left);
    // Matches come in the order of the walk, not of the list.
    std::sort(found.begin(), found.end(), [](const TMovedFile &A, const TMovedFile &B) { return A.Index < B.Index; });
    return found;
}

void RelinkMovedFiles(TMPEGAudioList &List, const std::vector<TMovedFile> &Moved)
{
    for (const TMovedFile &m : Moved) {
        TMPEGAudio &item = *List.GetItem(m.Index);
        item.Listed.reset();
        item.SetFileName(m.Found);
    }
}
