#include "model/MPGTools.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/ParallelAnalysis.h"
#include "model/SortKeys.h"
#include "model/WorkerPool.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

int TMPEGAudioList::AddFile(const std::string &FileName)
{
    auto item = std::make_unique<TMPEGAudio>();
    item->SetFileName(FileName);
    return Append(std::move(item));
}

int TMPEGAudioList::Append(std::unique_ptr<TMPEGAudio> Item)
{
    m_Items.push_back(std::move(Item));
    return Count() - 1;
}

namespace {

std::string ReadWholeFile(const std::string &name)
{
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = fd < 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (fd >= 0)
            close(fd);
        throw EFOpenError(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "Cannot open file \"%1\". %2"), {name, SysErrorMessage(err)}));
    }
    std::string data;
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == data.size())
            data.resize(data.size() + 65536);  // the file may have grown
        ssize_t n = read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            throw EInOutError(
                err, TErrorText(QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"), {name, SysErrorMessage(err)}));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    data.resize(done);
    return data;
}

}  // namespace

std::string PlaylistLinePath(std::string_view Line, const std::string &Folder)
{
    if (Line.empty())
        return {};
    std::string fromUrl = FileUrlToPath(Line);
    if (!fromUrl.empty())
        return fromUrl;
    std::string path = ExpandFileName(std::string(Line), Folder);
    // "#EXTM3U", "#EXTINF:..." are directives, unless a file has that very name.
    if (Line[0] == '#' && !FileExists(path))
        return {};
    return path;
}

std::string RefreshName(const TMPEGAudio &Item, bool KeepInvalid, const std::string &Folder)
{
    if (!KeepInvalid && !Item.IsValid())
        return {};
    return PlaylistLinePath(Item.GetFileName(), Folder);
}

void TMPEGAudioList::LoadFromFile(const std::string &FileName)
{
    const std::string playlist = ExpandFileName(FileName);
    const std::string data = ReadWholeFile(playlist);
    const std::string folder = ExtractFilePath(playlist);

    TAnalysisQueue queue(TAnalysisQueue::IntoList(*this));
    std::string_view rest(data);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);  // a UTF-8 byte-order mark
    for (std::size_t i = 0; !rest.empty(); ++i) {
        std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        if (end == std::string_view::npos) {
            rest = {};
        } else {
            std::size_t next = end + 1;
            if (rest[end] == '\r' && next < rest.size() && rest[next] == '\n')
                ++next;
            rest.remove_prefix(next);
        }

        std::string path = PlaylistLinePath(line, folder);
        if (!path.empty())
            queue.Add(std::move(path));
        if (i % 30 == 0)
            PumpMessages();
    }
    queue.Finish();
}

std::string PlaylistLine(std::string_view Path, std::string_view Folder)
{
    std::string_view line = Path;
    // Names are case-sensitive here: only the very same folder gives a relative line.
    if (!Folder.empty() && line.size() > Folder.size() && line.compare(0, Folder.size(), Folder) == 0)
        line.remove_prefix(Folder.size());
    if (line.find_first_of("\r\n") != std::string_view::npos || !FileUrlToPath(line).empty())
        return FileUrl(ExpandFileName(std::string(Path)));
    return std::string(line);
}

int TMPEGAudioList::SaveToFile(const std::string &FileName, std::string *Why)
{
    if (m_Items.empty())
        return -1;
    try {
        const std::string target = ExpandFileName(FileName);
        const std::string folder = ExtractFilePath(target);
        TSafeFileWriter out(target);
        for (std::size_t i = 0; i < m_Items.size(); ++i) {
            if (i % 10 == 0)
                PumpMessages();
            const TMPEGAudio &item = *m_Items[i];
            if (!item.IsValid())
                continue;
            out.Write(PlaylistLine(item.GetFileName(), folder));
            out.Write("\r\n");
        }
        out.Commit();
        return 0;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        if (Why)
            *Why = WriteFailureReason(e);
        return -1;
    }
}

TMPEGAudio *TMPEGAudioList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "List index out of bounds (%1)"), {std::to_string(Index)}));
    return m_Items[static_cast<std::size_t>(Index)].get();
}

void TMPEGAudioList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "TMPEGAudioList.Delete(): Index is out of bound"), {}));
    m_Items.erase(m_Items.begin() + Index);
}

void TMPEGAudioList::Clear()
{
    m_Items.clear();
}

void TMPEGAudioList::Move(int From, int To)
{
    if (From < 0 || From >= Count() || To < 0 || To >= Count())
        throw EListError(TErrorText(QT_TRANSLATE_NOOP("Exception", "List index out of bounds (%1)"),
                                    {std::to_string(From < 0 || From >= Count() ? From : To)}));
    if (From == To)
        return;
    auto item = std::move(m_Items[static_cast<std::size_t>(From)]);
    m_Items.erase(m_Items.begin() + From);
    m_Items.insert(m_Items.begin() + To, std::move(item));
}

void TMPEGAudioList::Sort()
{
    if (SortMode == 0 || SortFormat.find('%') == std::string::npos || m_Items.empty())
        return;
    // Each entry's key once: the expansion does not change while the list is sorted, so
    // the order is the one that expanding at every comparison gives.
    const std::size_t n = m_Items.size();
    const TTemplate sortTemplate(SortFormat);
    TSortKeys keys;
    keys.Build(sortTemplate, m_Items, n, WorkerCount());
    keys.Sort(Descending ? -1 : 1, WorkerCount());
    const std::vector<TSortKeys::TKey> &order = keys.Keys();
    std::vector<std::unique_ptr<TMPEGAudio>> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = std::move(m_Items[order[i].Index]);
    m_Items = std::move(sorted);
}
