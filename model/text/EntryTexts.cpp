/*
 * Packs the texts of a list entry into one heap block and gives folder names shared numbers. A
 * block is immutable in practice: SetFrom gathers views of the old texts, lays the new values over
 * them, writes a fresh block and then frees the old one. Folder numbers come from Intern, which
 * looks up and adds names under a mutex, helped by a per-thread memory of the last folder. Name
 * turns a number back into text without the lock, relying on names that stay put and are published
 * by atomic pointers.
 */
#include "model/text/EntryTexts.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Doubles as the marker byte, so a text of exactly 255 bytes already takes the long form: length
// 254 costs one byte, 255 costs five.
constexpr unsigned char LongMark = 255;

std::size_t HeaderBytes(std::size_t Length)
{
    return Length < LongMark ? 1 : 5;
}

// The lengths of the texts of Block, and where the first text starts.
std::size_t ReadLengths(const unsigned char *Block, std::array<std::size_t, TEntryTexts::Count> &Lengths)
{
    std::size_t at = 0;
    for (std::size_t &length : Lengths) {
        if (Block[at] != LongMark) {
            length = Block[at++];
        } else {
            std::uint32_t n = 0;
            // Copied bytewise because the number may lie at an unaligned address; it is in the
            // machine's own byte order, which is enough for a block that stays in memory.
            std::memcpy(&n, Block + at + 1, sizeof n);
            length = n;
            at += 5;
        }
    }
    return at;
}

// The block stores no total, so the size is summed from the lengths: a Title "One" with the other
// texts empty gives 6 + 3 = 9 bytes.
std::size_t BlockBytes(const unsigned char *Block)
{
    if (!Block)
        return 0;
    std::array<std::size_t, TEntryTexts::Count> lengths{};
    std::size_t bytes = ReadLengths(Block, lengths);
    for (std::size_t length : lengths)
        bytes += length;
    return bytes;
}

unsigned char *CopyBlock(const unsigned char *Block)
{
    if (!Block)
        return nullptr;
    const std::size_t bytes = BlockBytes(Block);
    auto *copy = static_cast<unsigned char *>(::operator new(bytes));
    std::memcpy(copy, Block, bytes);
    return copy;
}

}  // namespace

TEntryTexts::TEntryTexts(const TEntryTexts &Other) : m_Block(CopyBlock(Other.m_Block)) {}

TEntryTexts &TEntryTexts::operator=(const TEntryTexts &Other)
{
    if (this != &Other) {
        // Copied before the old block is freed, so a failed allocation leaves this entry as it
        // was.
        unsigned char *copy = CopyBlock(Other.m_Block);
        ::operator delete(m_Block);
        m_Block = copy;
    }
    return *this;
}

TEntryTexts &TEntryTexts::operator=(TEntryTexts &&Other) noexcept
{
    // Without this test a self-move would free the block and lose the texts.
    if (this != &Other) {
        ::operator delete(m_Block);
        m_Block = Other.m_Block;
        Other.m_Block = nullptr;
    }
    return *this;
}

TEntryTexts::~TEntryTexts()
{
    ::operator delete(m_Block);
}

// The view points into the block, so it lasts only until that block is replaced or freed. Index
// must be below Count; it is not checked here.
std::string_view TEntryTexts::Get(TIndex Index) const
{
    if (!m_Block)
        return {};
    std::array<std::size_t, Count> lengths{};
    std::size_t at = ReadLengths(m_Block, lengths);
    for (std::size_t i = 0; i < Index; ++i)
        at += lengths[i];
    return {reinterpret_cast<const char *>(m_Block) + at, lengths[Index]};
}

namespace {

// Every text of Block, read in one pass.
std::array<std::string_view, TEntryTexts::Count> AllTexts(const unsigned char *Block)
{
    std::array<std::string_view, TEntryTexts::Count> texts{};
    if (!Block)
        return texts;
    std::array<std::size_t, TEntryTexts::Count> lengths{};
    std::size_t at = ReadLengths(Block, lengths);
    for (std::size_t i = 0; i < TEntryTexts::Count; ++i) {
        texts[i] = {reinterpret_cast<const char *>(Block) + at, lengths[i]};
        at += lengths[i];
    }
    return texts;
}

}  // namespace

void TEntryTexts::Set(TIndex Index, std::string_view Value)
{
    SetFrom(Index, {Value});
}

void TEntryTexts::SetFrom(TIndex First, std::initializer_list<std::string_view> Values)
{
    // The texts that stay are views into the old block, which therefore has to live until the new
    // one is filled.
    std::array<std::string_view, Count> texts = AllTexts(m_Block);
    bool same = true;
    std::size_t at = First;
    // Values are checked and gathered before anything is allocated or freed, so a throw here
    // leaves the entry unchanged.
    for (std::string_view value : Values) {
        if (at >= Count)
            throw std::out_of_range("no such text of an entry");
        if (value.size() > UINT32_MAX)
            throw std::length_error("text too long for an entry");
        same = same && texts[at] == value;
        texts[at++] = value;
    }
    if (same)
        return;
    std::size_t bytes = 0;
    // Stays false when every text is empty, and the entry then goes back to having no block.
    bool any = false;
    for (std::string_view t : texts) {
        bytes += HeaderBytes(t.size()) + t.size();
        any = any || !t.empty();
    }
    unsigned char *block = nullptr;
    if (any) {
        block = static_cast<unsigned char *>(::operator new(bytes));
        std::size_t put = 0;
        for (std::string_view t : texts) {
            if (t.size() < LongMark) {
                block[put++] = static_cast<unsigned char>(t.size());
            } else {
                const auto n = static_cast<std::uint32_t>(t.size());
                block[put] = LongMark;
                std::memcpy(block + put + 1, &n, sizeof n);
                put += 5;
            }
        }
        for (std::string_view t : texts) {
            if (!t.empty())
                std::memcpy(block + put, t.data(), t.size());
            put += t.size();
        }
    }
    ::operator delete(m_Block);  // after the copy: a value may lie in it
    m_Block = block;
}

namespace {

// Readers find a folder's text by its number without a lock: the texts sit in pages that
// are filled in place and never move. Each text is one allocation, its length ahead of its
// bytes; the numbers are found again by an open table of numbers, hashed by the texts.
constexpr std::uint32_t PageBits = 12;
// Number 5000, for example, lies in page 1 at place 904: the high bits choose the page, the low
// twelve the place.
constexpr std::uint32_t PageSize = 1u << PageBits;
constexpr std::uint32_t PageCount = 1u << 12;

struct TFolderPage {
    std::array<std::atomic<const char *>, PageSize> Names{};
};

std::string_view NameText(const char *Name)
{
    std::uint32_t length = 0;
    std::memcpy(&length, Name, sizeof length);
    return {Name + sizeof length, length};
}

struct TFolderTable {
    std::mutex Lock;
    // The size must stay a power of two, because SlotOf masks the hash with size - 1.
    std::vector<std::uint32_t> Slots = std::vector<std::uint32_t>(1024);  // numbers; 0 for a free slot
    // Numbers begin at 1, as 0 marks both a free slot and the empty folder.
    std::uint32_t Next = 1;
    std::array<std::atomic<TFolderPage *>, PageCount> Pages{};

    // Relaxed loads are enough because the callers hold Lock. Id must already have a name: a null
    // page is not tested for.
    const char *NameOf(std::uint32_t Id) const
    {
        return Pages[Id >> PageBits]
            .load(std::memory_order_relaxed)
            ->Names[Id & (PageSize - 1)]
            .load(std::memory_order_relaxed);
    }
    // The slot of Folder, or the free one where it would go.
    std::uint32_t &SlotOf(std::string_view Folder)
    {
        const std::size_t mask = Slots.size() - 1;
        // Probes slot by slot, wrapping at the end; the search stops because Intern keeps free
        // slots in the table.
        for (std::size_t at = std::hash<std::string_view>{}(Folder)&mask;; at = (at + 1) & mask)
            if (Slots[at] == 0 || NameText(NameOf(Slots[at])) == Folder)
                return Slots[at];
    }
    // Each number is placed anew since the mask has changed. Names and pages stay where they are,
    // so readers without the lock are not disturbed.
    void Grow()
    {
        std::vector<std::uint32_t> old(Slots.size() * 2);
        old.swap(Slots);
        for (std::uint32_t id : old)
            if (id != 0)
                SlotOf(NameText(NameOf(id))) = id;
    }
};

TFolderTable &Table()
{
    // Never destroyed: entries of static lists may still read it at exit.
    static TFolderTable *table = new TFolderTable;
    return *table;
}

// The last folder this thread asked for: a list's entries come folder by folder.
thread_local std::string_view t_LastName;
// 0 means that this thread has no folder remembered yet.
thread_local std::uint32_t t_LastId = 0;

}  // namespace

std::uint32_t EntryFolders::Intern(std::string_view Folder)
{
    if (Folder.empty())
        return 0;
    // A repeated folder is answered here without hashing or taking the lock.
    if (t_LastId != 0 && t_LastName == Folder)
        return t_LastId;
    if (Folder.size() > UINT32_MAX)
        throw std::length_error("folder name too long");
    TFolderTable &table = Table();
    std::lock_guard lock(table.Lock);
    std::uint32_t &slot = table.SlotOf(Folder);
    std::uint32_t id = slot;
    if (id == 0) {
        // Tested before anything is changed, so the table stays whole when this throws.
        if (table.Next >= PageSize * PageCount)
            throw std::length_error("too many folders");
        id = table.Next;
        std::atomic<TFolderPage *> &page = table.Pages[id >> PageBits];
        if (!page.load(std::memory_order_relaxed))
            page.store(new TFolderPage, std::memory_order_release);
        const auto length = static_cast<std::uint32_t>(Folder.size());
        char *name = new char[sizeof length + Folder.size()];
        std::memcpy(name, &length, sizeof length);
        std::memcpy(name + sizeof length, Folder.data(), Folder.size());
        // Stored with release once the bytes are written, to pair with the acquire load in Name: a
        // reader that sees the pointer also sees the text.
        page.load(std::memory_order_relaxed)->Names[id & (PageSize - 1)].store(name, std::memory_order_release);
        // Counted only after the name is in place, so a failed allocation uses up no number.
        ++table.Next;
        // The last use of slot, since Grow replaces the vector it refers into. With 1024 slots
        // that happens at the 512th name, as 2 * 513 exceeds 1024.
        slot = id;
        // At most half the slots taken, so that a search ends soon (the slot moves).
        if (2 * static_cast<std::size_t>(table.Next) > table.Slots.size())
            table.Grow();
    }
    t_LastId = id;
    // Remembers the table's own copy, because the bytes of Folder belong to the caller and may be
    // gone by the next call.
    t_LastName = NameText(table.NameOf(id));
    return id;
}

std::string_view EntryFolders::Name(std::uint32_t Id)
{
    if (Id == 0)
        return {};
    // Id must be one that Intern gave, as the page index is not range-checked; a place still
    // unfilled gives an empty view.
    const TFolderPage *page = Table().Pages[Id >> PageBits].load(std::memory_order_acquire);
    const char *name = page ? page->Names[Id & (PageSize - 1)].load(std::memory_order_acquire) : nullptr;
    return name ? NameText(name) : std::string_view();
}
