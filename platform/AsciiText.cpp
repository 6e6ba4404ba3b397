/*
 * Compares and converts text by folding only a to z, byte by byte and independent of the locale,
 * so UTF-8 sequences pass through untouched.
 */
#include "platform/AsciiText.h"

char UpperCharAZ(char C)
{
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

std::string UpperCaseAZ(std::string_view Text)
{
    std::string out(Text);
    for (char &c : out)
        c = UpperCharAZ(c);
    return out;
}

bool SameTextAZ(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (UpperCharAZ(A[i]) != UpperCharAZ(B[i]))
            return false;
    return true;
}

bool StartsWithTextAZ(std::string_view Text, std::string_view Prefix)
{
    // The length test comes first, so a Text shorter than Prefix is simply no match; an empty
    // Prefix matches every Text.
    return Text.size() >= Prefix.size() && SameTextAZ(Text.substr(0, Prefix.size()), Prefix);
}

int HexDigitValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}
