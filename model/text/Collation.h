#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How texts are ordered: byte by byte (the list's order as it always was) or naturally,
// in the locale's collation: case-blind, accented letters beside their plain ones,
// numbers by their value ("Track 2" before "Track 10").
enum class TTextOrder : std::uint8_t { Bytes, Natural };
// The order of this process (the window's "Order" setting); sorts and the HTML page's
// grouping follow it. Bytes until set.
void SetTextOrder(TTextOrder Order);
TTextOrder GetTextOrder();

struct UCollator;

// The locale's collation for the natural order, through ICU. Its const members may be
// called from several threads at once.
class TCollator {
public:
    TCollator();
    ~TCollator();
    TCollator(const TCollator &) = delete;
    TCollator &operator=(const TCollator &) = delete;

    // Appends the sort key of Text (UTF-8; a byte that is not reads as U+FFFD) to Out:
    // two keys compare byte by byte as their texts compare in the collation.
    void AppendKey(std::string_view Text, std::string &Out) const;
    // True when the collation tells the two texts apart by nothing ("beta crew" and
    // "Beta Crew").
    bool Equal(std::string_view A, std::string_view B) const;

private:
    UCollator *m_Collator = nullptr;
};

// Whether A and B are the same text in the process's order: the same bytes, or equal in
// the natural collation.
bool SameInOrder(std::string_view A, std::string_view B, const TCollator *Collator);
