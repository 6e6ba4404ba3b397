#pragma once

#include <optional>
#include <string>
#include <string_view>

// Cell addresses of a worksheet. Rows and columns count from 1; a sheet has 1,048,576
// rows and 16,384 columns (A to XFD).
constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;

struct TCellAddress {
    int Row = 1;
    int Column = 1;
    friend bool operator==(const TCellAddress &, const TCellAddress &) = default;
};

// "A", "Z", "AA", ... for columns 1, 26, 27, ...
std::string ColumnName(int Column);
// "B7" for row 7, column 2.
std::string CellName(TCellAddress Cell);
// The cell an A1 name denotes ("b7" and "$B$7" too); none for anything else.
std::optional<TCellAddress> ParseCellName(std::string_view Name);

// Formula in R1C1 notation as the cell at Row, Column would hold it in A1 notation:
// R2C1 is $A$2, R[-1]C[2] the cell one row up and two columns right, RC11 column K of the
// cell's own row, a lone R5 or C3 the whole row or column. Texts in quotes and names
// that merely contain R or C stay as they are; a reference that leaves the sheet becomes
// #REF!. Any text is accepted.
std::string R1C1ToA1(std::string_view Formula, int Row, int Column);
