// The names given on the command line, as the desktop entry's %F passes them.
#include "ui/Main.h"

#include <optional>

#include "model/MPEGAudio.h"
#include "model/ParallelAnalysis.h"
#include "platform/FileSystem.h"
#include "platform/Translation.h"
#include "settings/SettingObj.h"

namespace {

// The playlist kinds the desktop entry offers the program for.
bool IsPlaylistName(const std::string &Name)
{
    // Only the name decides, in any letter case: list.m3u8 and LIST.M3U8 both count. Whether the
    // file exists is for the caller to check.
    const std::string ext = UpperCaseAZ(ExtractFileExt(Name));
    return ext == ".M3U" || ext == ".M3U8" || ext == ".PLS" || ext == ".XSPF";
}

// A launcher may hand over file: URLs in place of paths.
std::string LocalName(const std::string &Name)
{
    // An empty result means there was no path to take from a URL, so the name is then used as a
    // path itself.
    const std::string path = FileUrlToPath(Name);
    return ExpandFileName(path.empty() ? Name : path);
}

}  // namespace

// Names that are not found are collected and reported in one warning at the end, so one bad name
// does not keep the others out.
void TMainForm::OpenStartNames(const std::vector<std::string> &Names)
{
    if (Names.empty())
        return;
    Guarded([&] {
        // A lone playlist that exists goes through LoadPlaylist. With a second name beside it, its
        // entries are added by the loop below instead.
        if (Names.size() == 1 && IsPlaylistName(Names.front()) && FileExists(LocalName(Names.front()))) {
            const std::string playlist = LocalName(Names.front());
            SettingObj->SetM3UPath(ExtractFilePath(playlist));
            LoadPlaylist(playlist);
            SetListCount();
            AggiornaStatusBar();
            return;
        }
        std::vector<std::string> missing;
        const int before = AudioList->Count();
        RunLong(
            [&] {
                // Files and trees go through one queue; a playlist's entries come in
                // their place, after what was queued before it.
                std::optional<TAnalysisQueue> queue;
                auto files = [&]() -> TAnalysisQueue & {
                    // Made at the first file or folder, and again at the first one after a
                    // playlist has closed the queue before it.
                    if (!queue)
                        queue.emplace(TAnalysisQueue::IntoList(*AudioList));
                    return *queue;
                };
                for (const std::string &given : Names) {
                    std::string name = LocalName(given);
                    if (DirectoryExists(name)) {
                        // /music// becomes /music, while the root / stays, as the last character
                        // left is never removed.
                        while (name.size() > 1 && name.back() == '/')
                            name.pop_back();
                        SettingObj->SetMP3Path(name);
                        AddFolderFiles(name, files());
                    } else if (!FileExists(name)) {
                        missing.push_back(given);
                    } else if (IsPlaylistName(name)) {
                        // For a.mp3 b.m3u c.mp3, a.mp3 must be in the list before b.m3u is loaded;
                        // the reset then makes c.mp3 open a new queue behind the playlist's
                        // entries.
                        if (queue)
                            queue->Finish();
                        queue.reset();
                        SettingObj->SetM3UPath(ExtractFilePath(name));
                        AudioList->LoadFromFile(name);
                    } else {
                        SettingObj->SetMP3Path(ExtractFilePath(name));
                        files().Add(name);
                    }
                }
                if (queue)
                    queue->Finish();
            },
            AudioList.get(), 0);
        if (AudioList->Count() != before)
            ListChanged();
        SetListCount();
        AggiornaStatusBar();
        if (!missing.empty()) {
            std::string list;
            for (const std::string &name : missing)
                list += (list.empty() ? "" : "\n") + name;
            m_Dialogs->Warning(FormatUtf8(tr("Not found, so not added:\n%1"), {list}));
        }
    });
}
