#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

// A text of at most Capacity bytes kept inside its owner, for fields that never grow:
// a million entries carry it without a heap block or a pointer each. A longer text is
// cut at the last whole UTF-8 character that fits.
template <std::size_t Capacity> class TShortText {
    static_assert(Capacity < 256);

public:
    TShortText() = default;
    TShortText(std::string_view Text) { Assign(Text); }
    TShortText(const char *Text) { Assign(Text); }
    TShortText(const std::string &Text) { Assign(Text); }
    TShortText &operator=(std::string_view Text) { return Assign(Text); }
    TShortText &operator=(const char *Text) { return Assign(Text); }
    TShortText &operator=(const std::string &Text) { return Assign(Text); }

    operator std::string_view() const { return {m_Data, m_Size}; }
    operator std::string() const { return std::string(m_Data, m_Size); }
    std::string str() const { return std::string(m_Data, m_Size); }
    const char *data() const { return m_Data; }
    std::size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    friend bool operator==(const TShortText &A, const TShortText &B)
    {
        return std::string_view(A) == std::string_view(B);
    }
    friend bool operator==(const TShortText &A, std::string_view B) { return std::string_view(A) == B; }
    friend bool operator==(const TShortText &A, const char *B) { return std::string_view(A) == B; }
    friend bool operator==(const TShortText &A, const std::string &B) { return std::string_view(A) == B; }
    friend std::string operator+(const std::string &A, const TShortText &B) { return A + B.str(); }
    friend std::string operator+(const TShortText &A, const std::string &B) { return A.str() + B; }
    friend std::ostream &operator<<(std::ostream &Out, const TShortText &Text) { return Out << std::string_view(Text); }

private:
    TShortText &Assign(std::string_view Text)
    {
        std::size_t n = Text.size();
        if (n > Capacity) {
            n = Capacity;
            // Back to the first byte of the character that would be cut.
            while (n > 0 && (static_cast<unsigned char>(Text[n]) & 0xC0) == 0x80)
                --n;
        }
        std::memcpy(m_Data, Text.data(), n);
        m_Size = static_cast<std::uint8_t>(n);
        return *this;
    }

    char m_Data[Capacity]{};
    std::uint8_t m_Size = 0;
};
