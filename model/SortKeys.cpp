#include "model/SortKeys.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "model/text/Collation.h"
#include "model/MPEGAudio.h"
#include "model/WorkerPool.h"

namespace {

// Below this many entries a slice of keys or a partition is not worth a thread.
constexpr std::size_t MinParallel = 8192;
constexpr std::size_t PrefetchAhead = 8;

}  // namespace

void TSortKeys::BuildFrom(const TTemplate &Template, const std::vector<const TMPEGAudio *> &Entries, int Jobs,
                          const TCollator *Collator)
{
    const std::size_t n = Entries.size();
    m_Keys.assign(n, TKey{});
    m_Start.assign(n, nullptr);
    const std::size_t slices = std::clamp<std::size_t>(n / MinParallel, 1, static_cast<std::size_t>(std::max(Jobs, 1)));
    m_Text.assign(slices, std::string());
    std::vector<std::size_t> firstOfSlice(slices + 1);
    for (std::size_t k = 0; k <= slices; ++k)
        firstOfSlice[k] = n * k / slices;
    ParallelFor(slices, static_cast<int>(slices), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            std::string &text = m_Text[k];
            const std::size_t first = firstOfSlice[k], last = firstOfSlice[k + 1];
            text.reserve((last - first) * 48);
            std::vector<std::size_t> offsets(last - first);
            std::string expanded;  // an entry's text before its collation key
            for (std::size_t i = first; i < last; ++i) {
                // The texts of an entry lie anywhere on the heap: ask for those of an
                // entry a few ahead, so that their reads overlap.
                if (i + PrefetchAhead < last) {
                    const TMPEGInfo &ahead = Entries[i + PrefetchAhead]->Info;
                    __builtin_prefetch(ahead.TextBlock());
                }
                if (i + 2 * PrefetchAhead < last)
                    __builtin_prefetch(Entries[i + 2 * PrefetchAhead]);
                offsets[i - first] = text.size();
                if (Collator) {
                    expanded.clear();
                    Template.AppendTo(expanded, *Entries[i]);
                    Collator->AppendKey(expanded, text);
                } else {
                    Template.AppendTo(text, *Entries[i]);
                }
            }
            // Pointers only once the buffer has stopped growing.
            for (std::size_t i = first; i < last; ++i) {
                const std::size_t start = offsets[i - first];
                const std::size_t end = i + 1 < last ? offsets[i + 1 - first] : text.size();
                const std::size_t length = end - start;
                const auto *p = reinterpret_cast<const unsigned char *>(text.data() + start);
                std::uint64_t prefix = 0;
                for (std::size_t b = 0; b < 8; ++b)
                    prefix = (prefix << 8) | (b < length ? p[b] : 0u);
                m_Start[i] = text.data() + start;
                m_Keys[i] = {prefix, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(length)};
            }
        }
    });
}

int TSortKeys::CompareTail(const TKey &A, const TKey &B) const
{
    // Equal prefixes: the first eight bytes agree, or a key shorter than eight bytes is
    // padded with NULs where the other holds them; comparing the whole texts settles both.
    const std::size_t n = std::min(A.Length, B.Length);
    const int c = n == 0 ? 0 : std::memcmp(m_Start[A.Index], m_Start[B.Index], n);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return A.Length == B.Length ? 0 : (A.Length < B.Length ? -1 : 1);
}

void TSortKeys::Sort(int Sign, int Jobs, bool Stable)
{
    using TRange = std::pair<std::int64_t, std::int64_t>;
    std::vector<TKey> &order = m_Keys;
    if (order.empty())
        return;
    // Stable: the positions before the sort break ties, so no two keys are equal and the
    // quicksort gives the one order a stable sort gives.
    auto compare = [&](const TKey &a, const TKey &b) {
        const int c = Sign * Compare(a, b);
        if (c != 0 || !Stable)
            return c;
        return a.Index < b.Index ? -1 : (a.Index > b.Index ? 1 : 0);
    };

    // Shared work: partitions large enough for another thread.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TRange> shared;
    int busy = 0;
    const bool parallel = Jobs > 1 && order.size() >= 2 * MinParallel;

    // One range to the end, as the recursive quicksort does it; the partitions of one
    // pass are disjoint, so working through them in any order gives the same result.
    auto sortRange = [&](TRange first) {
        std::vector<TRange> ranges{first};
        while (!ranges.empty()) {
            auto [l, r] = ranges.back();
            ranges.pop_back();
            do {
                std::int64_t i = l, j = r;
                const TKey pivot = order[static_cast<std::size_t>((l + r) >> 1)];
                do {
                    while (compare(order[static_cast<std::size_t>(i)], pivot) < 0)
                        ++i;
                    while (compare(order[static_cast<std::size_t>(j)], pivot) > 0)
                        --j;
                    if (i <= j) {
                        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
                        ++i;
                        --j;
                    }
                } while (i <= j);
                if (l < j) {
                    if (parallel && static_cast<std::size_t>(j - l) >= MinParallel) {
                        std::lock_guard<std::mutex> guard(lock);
                        shared.emplace_back(l, j);
                        changed.notify_one();
                    } else {
                        ranges.emplace_back(l, j);
                    }
                }
                l = i;
            } while (l < r);
        }
    };
    const TRange whole{0, static_cast<std::int64_t>(order.size()) - 1};
    if (!parallel) {
        sortRange(whole);
        return;
    }
    shared.push_back(whole);
    auto worker = [&](std::size_t, std::size_t) {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            if (!shared.empty()) {
                const TRange range = shared.back();
                shared.pop_back();
                ++busy;
                guard.unlock();
                sortRange(range);
                guard.lock();
                if (--busy == 0 && shared.empty())
                    changed.notify_all();
            } else if (busy == 0) {
                return;
            } else {
                changed.wait(guard);
            }
        }
    };
    ParallelFor(static_cast<std::size_t>(Jobs), Jobs, 1, worker);
}
