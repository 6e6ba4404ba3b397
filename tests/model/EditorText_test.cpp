#include "model/text/EditorText.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "tests/support/LocaleFixture.h"

namespace {

using EditorText = kt::CLocaleTest;

TEST_F(EditorText, TrackNumberReadsDecimalAndHexadecimalWithin32Bits)
{
    struct Case {
        std::string Text;
        int Want;
    } cases[] = {
        {"9", 9},
        {"  12", 12},  // leading blanks
        {"+7", 7},
        {"-1", -1},
        {" -0x10", -16},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X10", 16},
        {"-$1", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},  // decimal must fit a signed integer
        {"$FFFFFFFF", -1},  // hexadecimal takes the 32 bits as they stand
        {"0x80000000", INT_MIN},
        {"$100000000", 0},  // more than 32 bits
        {"99999999999999999999", 0},
        {"", 0},
        {"   ", 0},
        {"$", 0},
        {"0x", 0},
        {"-", 0},
        {"7th", 0},
        {"1 ", 0},  // a trailing blank is not a digit
        {"1 2", 0},
        {"$g", 0},
        {"1f", 0},  // hexadecimal digits only after "$" or "0x"
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrackNumber(c.Text), c.Want) << '"' << c.Text << '"';
}

}  // namespace
