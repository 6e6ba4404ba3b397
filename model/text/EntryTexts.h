#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A view of an entry's text that also gives itself as a string, where a caller keeps or
// joins it, as the entry's texts did when each was a string of its own.
class TTextView : public std::string_view {
public:
    TTextView() = default;
    TTextView(std::string_view Text) : std::string_view(Text) {}
    operator std::string() const { return std::string(data(), size()); }
    std::string str() const { return std::string(data(), size()); }

    friend std::string operator+(const std::string &A, TTextView B) { return A + B.str(); }
    friend std::string operator+(TTextView A, const std::string &B) { return A.str() + B; }
    friend std::string operator+(const char *A, TTextView B) { return A + B.str(); }
    friend std::string operator+(TTextView A, const char *B) { return A.str() + B; }
    friend std::string operator+(TTextView A, char B) { return A.str() + B; }
};

// The texts of one list entry in a single block of memory: a million entries hold each
// text where a string apiece would cost its own header and, past its inline room, an
// allocation of its own. Each text is stored as its length (one byte under 255, else
// 255 and four bytes) ahead of all the bytes; no block at all while every text is empty.
class TEntryTexts {
public:
    enum TIndex : std::uint8_t { Title, Artist, Album, Comment, VolumeLabel, Leaf, Count };

    TEntryTexts() = default;
    TEntryTexts(const TEntryTexts &Other);
    TEntryTexts &operator=(const TEntryTexts &Other);
    TEntryTexts(TEntryTexts &&Other) noexcept : m_Block(Other.m_Block) { Other.m_Block = nullptr; }
    TEntryTexts &operator=(TEntryTexts &&Other) noexcept;
    ~TEntryTexts();

    std::string_view Get(TIndex Index) const;
    // Value may be one of the block's own texts.
    void Set(TIndex Index, std::string_view Value);
    // Texts First, First + 1, ... set at once, the block made once.
    void SetFrom(TIndex First, std::initializer_list<std::string_view> Values);
    // Where the texts lie, for a prefetch; null while all are empty.
    const void *Block() const { return m_Block; }

private:
    unsigned char *m_Block = nullptr;
};

// The folders of the entries' file names, each held once for the run: an entry keeps the
// number of its folder and the name within it. Number 0 is the empty folder (a name with
// no "/"). Safe from any thread; a folder's text stays where it is until the program ends.
// Past 16,777,215 folders Intern throws std::length_error.
namespace EntryFolders {
// The number of Folder (which ends in "/", or is empty), given it the first time.
std::uint32_t Intern(std::string_view Folder);
std::string_view Name(std::uint32_t Id);
}  // namespace EntryFolders
