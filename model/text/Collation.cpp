#include "model/text/Collation.h"

#include <atomic>
#include <string>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace {

std::atomic<TTextOrder> TextOrder{TTextOrder::Bytes};

// Text as UTF-16, invalid bytes as U+FFFD.
std::vector<UChar> Utf16(std::string_view Text)
{
    std::vector<UChar> out(Text.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, Text.data(),
                         static_cast<int32_t>(Text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

}  // namespace

void SetTextOrder(TTextOrder Order)
{
    TextOrder = Order;
}

TTextOrder GetTextOrder()
{
    return TextOrder;
}

TCollator::TCollator()
{
    // The locale's rules (the default locale follows LC_ALL, LC_COLLATE and LANG); the
    // root collation where it has none. The C locale reads as "en_US_POSIX", whose rules
    // put every capital first: the root ones are what "natural" means there.
    const std::string locale = uloc_getDefault();
    UErrorCode status = U_ZERO_ERROR;
    m_Collator = ucol_open(locale == "en_US_POSIX" ? "" : locale.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_Collator = ucol_open("", &status);
    }
    if (!m_Collator)
        return;
    // Secondary strength: accents count, after the letters; case does not.
    ucol_setAttribute(m_Collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_Collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
}

TCollator::~TCollator()
{
    if (m_Collator)
        ucol_close(m_Collator);
}

void TCollator::AppendKey(std::string_view Text, std::string &Out) const
{
    if (!m_Collator) {
        Out.append(Text);
        return;
    }
    const std::vector<UChar> text = Utf16(Text);
    const std::size_t start = Out.size();
    std::size_t room = text.size() * 4 + 16;
    for (;;) {
        Out.resize(start + room);
        const int32_t needed =
            ucol_getSortKey(m_Collator, text.data(), static_cast<int32_t>(text.size()),
                            reinterpret_cast<uint8_t *>(Out.data() + start), static_cast<int32_t>(room));
        if (needed > 0 && static_cast<std::size_t>(needed) <= room) {
            // The key ends in a NUL, which a byte comparison needs no more than the length.
            Out.resize(start + static_cast<std::size_t>(needed) - 1);
            return;
        }
        if (needed <= 0) {
            Out.resize(start);
            return;
        }
        room = static_cast<std::size_t>(needed);
    }
}

bool TCollator::Equal(std::string_view A, std::string_view B) const
{
    if (!m_Collator)
        return A == B;
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_Collator, A.data(), static_cast<int32_t>(A.size()), B.data(),
                            static_cast<int32_t>(B.size()), &status) == UCOL_EQUAL;
}

bool SameInOrder(std::string_view A, std::string_view B, const TCollator *Collator)
{
    return Collator ? Collator->Equal(A, B) : A == B;
}
