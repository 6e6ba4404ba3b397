/*
 * Checks the translation of R1C1 formulas into A1 notation, and the conversion between cell names
 * and row and column numbers. A table of formulas runs through one parameterised test, and a plain
 * test covers the naming and parsing functions.
 */
#include "output/CellNames.h"

#include <gtest/gtest.h>

namespace {

// Row and Column are the 1-based cell that holds the formula; relative references count from it.
struct R1C1Case {
    const char *Formula;
    int Row, Column;
    const char *Want;
};

class R1C1ToA1Test : public testing::TestWithParam<R1C1Case> {};

TEST_P(R1C1ToA1Test, Translates)
{
    const R1C1Case &c = GetParam();
    EXPECT_EQ(R1C1ToA1(c.Formula, c.Row, c.Column), c.Want)
        << c.Formula << " at row " << c.Row << " column " << c.Column;
}

// In the first row the formula sits in row 26, column 1: R[-24] gives 26 - 24 = 2 and R[-1] gives
// 25, hence A2:A25. A range with one end off the sheet becomes a single #REF!, as R1:R[-5] from
// row 2 shows. Malformed references stay as written.
INSTANTIATE_TEST_SUITE_P(
    Table, R1C1ToA1Test,
    testing::Values(
        // the planner's formulas, at the cells that hold them
        R1C1Case{"24-COUNTBLANK(R[-24]C:R[-1]C)", 26, 1, "24-COUNTBLANK(A2:A25)"},
        R1C1Case{"24-COUNTBLANK(R[-24]C:R[-1]C)", 26, 2, "24-COUNTBLANK(B2:B25)"},
        R1C1Case{"SUM(R[-15]C:R[-1]C)", 18, 10, "SUM(J3:J17)"},
        R1C1Case{"IF(ISERROR(VLOOKUP(RC[-1],R2C1:R25C5,3,FALSE)),\"\",VLOOKUP(RC[-1],R2C1:R25C5,3,FALSE))", 17, 8,
                 "IF(ISERROR(VLOOKUP(G17,$A$2:$E$25,3,FALSE)),\"\",VLOOKUP(G17,$A$2:$E$25,3,FALSE))"},
        R1C1Case{"VLOOKUP(RC11,R2C2:R25C5,2,FALSE)", 9, 13, "VLOOKUP($K9,$B$2:$E$25,2,FALSE)"},
        // mixed and relative forms
        R1C1Case{"R[2]C3", 5, 5, "$C7"}, R1C1Case{"R3C[+1]", 1, 1, "B$3"}, R1C1Case{"rc[-1]", 4, 2, "A4"},
        R1C1Case{"RC", 3, 28, "AB3"},
        // whole rows and columns
        R1C1Case{"SUM(R2)", 1, 1, "SUM($2:$2)"}, R1C1Case{"SUM(R[1]:R[3])", 2, 1, "SUM(3:5)"},
        R1C1Case{"SUM(C2:C[1])", 1, 1, "SUM($B:B)"}, R1C1Case{"COUNT(C)", 1, 4, "COUNT(D:D)"},
        // names that hold R or C, texts, sheet names: untouched
        R1C1Case{"ROUND(RC2,0)&\"R1C1\"", 2, 1, "ROUND($B2,0)&\"R1C1\""},
        R1C1Case{"\"say \"\"RC\"\"\"&RC", 1, 1, "\"say \"\"RC\"\"\"&A1"},
        R1C1Case{"'R1C1 sheet'!R1C1+CR1+R1C1X", 1, 1, "'R1C1 sheet'!$A$1+CR1+R1C1X"},
        R1C1Case{"FALSE+TRUE+R1C1.5", 1, 1, "FALSE+TRUE+R1C1.5"}, R1C1Case{"\"unclosed RC", 1, 1, "\"unclosed RC"},
        // off the sheet, or malformed
        R1C1Case{"R[-1]C", 1, 1, "#REF!"}, R1C1Case{"RC[1]", 1, 16384, "#REF!"},
        R1C1Case{"R0C1+R1048577C1+R99999999999C1", 1, 1, "#REF!+#REF!+#REF!"}, R1C1Case{"R1:R[-5]", 2, 1, "#REF!"},
        R1C1Case{"R[1+C[x]", 1, 1, "R[1+C[x]"}, R1C1Case{"", 1, 1, ""}));

TEST(CellNames, NamesAndParsing)
{
    EXPECT_EQ(ColumnName(1), "A");
    EXPECT_EQ(ColumnName(26), "Z");
    EXPECT_EQ(ColumnName(27), "AA");
    // The last column: X, F and D count 24, 6 and 4, and 24 * 676 + 6 * 26 + 4 = 16384.
    EXPECT_EQ(ColumnName(16384), "XFD");
    EXPECT_EQ(CellName({26, 12}), "L26");
    EXPECT_EQ(ParseCellName("$n$17"), (TCellAddress{17, 14}));
    EXPECT_EQ(ParseCellName("XFD1048576"), (TCellAddress{1048576, 16384}));
    // XFE1 and A1048577 lie one step past the last column and the last row; A0 lies before the
    // first row.
    for (const char *bad : {"", "A", "17", "A0", "XFE1", "A1048577", "A1B", "A 1", "AAAA1"})
        EXPECT_FALSE(ParseCellName(bad)) << bad;
}

}  // namespace
