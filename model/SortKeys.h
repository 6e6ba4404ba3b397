#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMPEGAudio;
class TTemplate;
class TCollator;

// The keys of a sort: every entry's expansion of the template once. A key carries its
// first eight bytes as a number, so that most comparisons never touch the text.
class TSortKeys {
public:
    struct TKey {
        std::uint64_t Prefix;  // the first eight bytes, big-endian, zero-padded
        std::uint32_t Index;   // the entry's position before the sort
        std::uint32_t Length;
    };

    // Expands Template for Items[0..Count) on up to Jobs threads; Items holds entry
    // pointers or smart pointers. With a Collator the key is the expansion's collation
    // key, which compares byte by byte as the texts compare naturally.
    template <typename TItems>
    void Build(const TTemplate &Template, const TItems &Items, std::size_t Count, int Jobs,
               const TCollator *Collator = nullptr)
    {
        std::vector<const TMPEGAudio *> entries(Count);
        for (std::size_t i = 0; i < Count; ++i)
            entries[i] = &*Items[i];
        BuildFrom(Template, entries, Jobs, Collator);
    }

    std::vector<TKey> &Keys() { return m_Keys; }
    std::string_view Text(const TKey &Key) const { return {m_Start[Key.Index], Key.Length}; }

    // -1, 0 or 1 as the keys' texts compare byte by byte (unsigned), a shorter prefix first.
    int Compare(const TKey &A, const TKey &B) const
    {
        if (A.Prefix != B.Prefix)
            return A.Prefix < B.Prefix ? -1 : 1;
        return CompareTail(A, B);
    }

    // Orders Keys() by the list's quicksort (middle element as pivot, Sign -1 for the
    // largest first). Disjoint partitions are sorted on up to Jobs threads; the order is
    // the same as on one. Stable: equal keys keep their order (their positions before the
    // sort decide, in either direction).
    void Sort(int Sign, int Jobs, bool Stable = false);

private:
    void BuildFrom(const TTemplate &Template, const std::vector<const TMPEGAudio *> &Entries, int Jobs,
                   const TCollator *Collator);
    int CompareTail(const TKey &A, const TKey &B) const;

    std::vector<std::string> m_Text;  // one buffer per slice of the entries
    std::vector<const char *> m_Start;
    std::vector<TKey> m_Keys;
};
