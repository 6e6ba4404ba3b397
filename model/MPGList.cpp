#include "model/MPEGAudio.h"

#include <optional>

#include "model/text/Collation.h"
#include "model/ParallelAnalysis.h"
#include "model/PlaylistText.h"
#include "model/SortKeys.h"
#include "model/cache/AnalysisCache.h"
#include "model/WorkerPool.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"

// Here, beside the list, and not with the queue: a program that analyses without a list
// (kelvane-cli info) then links neither the list nor the collation its sorting needs.
TAnalysisQueue::TJoin TAnalysisQueue::IntoList(TMPEGAudioList &List)
{
    return [&List](TResult &Result) {
        if (Result.Error)
            std::rethrow_exception(Result.Error);
        if (Result.Audio)
            List.Append(std::move(Result.Audio));
    };
}

int TMPEGAudioList::AddFile(const std::string &FileName)
{
    auto item = std::make_unique<TMPEGAudio>();
    const bool cached = item->TakeFromCache(FileName);
    EndCacheRead();
    if (!cached)
        item->SetFileName(FileName);
    return Append(std::move(item));
}

int TMPEGAudioList::Append(std::unique_ptr<TMPEGAudio> Item)
{
    m_Items.push_back(std::move(Item));
    return Count() - 1;
}

// An empty result has two meanings: a playlist entry to keep as it is, or an invalid one to drop.
// RefreshInto tells them apart.
std::string RefreshName(const TMPEGAudio &Item, bool KeepInvalid)
{
    // An entry that names no file has nothing to read again; a missing one is looked
    // for again, as it may be back.
    if (Item.Listed && Item.Listed->Kind != TPlaylistEntry::TKind::Missing)
        return {};
    if (!KeepInvalid && !Item.IsValid() && !Item.Listed)
        return {};
    return Item.GetFileName();
}

void RefreshInto(const TMPEGAudioList &From, TMPEGAudioList &Into, bool KeepInvalid)
{
    // The entries that come back, in order: each either read again or kept as it is.
    std::vector<int> back;
    std::size_t joined = 0;
    TAnalysisQueue queue(
        [&](TAnalysisQueue::TResult &Result) {
            const TMPEGAudio &old = *From.GetItem(back[joined++]);
            if (Result.Error)
                std::rethrow_exception(Result.Error);
            if (!Result.Audio) {
                Into.Append(std::make_unique<TMPEGAudio>(old));
                return;
            }
            // What its playlist said of it stays; a file missing now shows it, whether it
            // was there at the reading or not.
            if (old.Listed) {
                Result.Audio->Listed = std::make_unique<TPlaylistEntry>(*old.Listed);
                if (!Result.Audio->IsValid() && !FileExists(Result.Audio->GetFileName()))
                    ShowListedTexts(*Result.Audio, *old.Listed);
            }
            Into.Append(std::move(Result.Audio));
        },
        WorkerCount(), [](const std::string &Name) { return Name.empty() ? std::string("no file") : std::string(); });
    queue.ReadFilesThemselves();
    for (int i = 0; i < From.Count(); ++i) {
        const TMPEGAudio &item = *From.GetItem(i);
        std::string name = RefreshName(item, KeepInvalid);
        const bool kept = item.Listed && item.Listed->Kind != TPlaylistEntry::TKind::Missing;
        if (!name.empty() || kept) {
            back.push_back(i);
            queue.Add(std::move(name));
        }
        PumpMessages();
    }
    queue.Finish();
}

// The list keeps ownership: the pointer outlives Move and Sort, but not Delete or Clear of its
// entry.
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
    // To is the index in the finished list. With A B C D, Move(0, 2) erases to B C D and inserts
    // to B C A D.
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
    // "Natural": the locale's collation, and equal texts keep their order.
    std::optional<TCollator> collator;
    if (GetTextOrder() == TTextOrder::Natural)
        collator.emplace();
    keys.Build(sortTemplate, m_Items, n, WorkerCount(), collator ? &*collator : nullptr);
    keys.Sort(Descending ? -1 : 1, WorkerCount(), collator.has_value());
    const std::vector<TSortKeys::TKey> &order = keys.Keys();
    std::vector<std::unique_ptr<TMPEGAudio>> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = std::move(m_Items[order[i].Index]);
    m_Items = std::move(sorted);
}
