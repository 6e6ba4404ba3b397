#include "output/CellNames.h"

#include <cctype>

namespace {

bool IsLetter(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// Characters that continue a name: a reference never starts or ends next to one.
bool IsNameChar(char C)
{
    return IsLetter(C) || IsDigit(C) || C == '_' || C == '.' || C == '$' || static_cast<unsigned char>(C) >= 0x80;
}

// One half of an R1C1 reference: R, R5, R[-2] (likewise with C).
struct TPart {
    bool Present = false;
    bool Absolute = false;
    long long Value = 0;  // the number, or the offset when relative
};

// Reads "R", "R<n>" or "R[<signed n>]" at Pos when Text[Pos] is Letter (either case).
// Digit runs longer than nine make the value unusable, which the caller sees as off the sheet.
bool ReadPart(std::string_view Text, std::size_t &Pos, char Letter, TPart &Part)
{
    if (Pos >= Text.size() || std::toupper(static_cast<unsigned char>(Text[Pos])) != Letter)
        return true;
    std::size_t p = Pos + 1;
    Part = TPart{true, false, 0};
    auto number = [&](long long &Out) {
        std::size_t start = p;
        long long v = 0;
        while (p < Text.size() && IsDigit(Text[p])) {
            if (p - start < 10)
                v = v * 10 + (Text[p] - '0');
            ++p;
        }
        Out = p - start >= 10 ? -1 - static_cast<long long>(MaxSheetRows) * 4 : v;
        return p > start;
    };
    if (p < Text.size() && Text[p] == '[') {
        ++p;
        bool negative = false;
        if (p < Text.size() && (Text[p] == '-' || Text[p] == '+'))
            negative = Text[p++] == '-';
        long long v = 0;
        if (!number(v) || p >= Text.size() || Text[p] != ']')
            return false;
        ++p;
        Part.Value = negative ? -v : v;
    } else if (p < Text.size() && IsDigit(Text[p])) {
        number(Part.Value);
        Part.Absolute = true;
        if (Part.Value == 0)
            Part.Value = -1;  // R0 and C0 name nothing
    }
    Pos = p;
    return true;
}

struct TRef {
    TPart Row, Column;
    std::size_t End = 0;
};

// A reference that starts at Pos and is not part of a longer name.
std::optional<TRef> ReadRef(std::string_view Text, std::size_t Pos)
{
    if (Pos > 0 && IsNameChar(Text[Pos - 1]))
        return std::nullopt;
    TRef ref;
    std::size_t p = Pos;
    if (!ReadPart(Text, p, 'R', ref.Row) || !ReadPart(Text, p, 'C', ref.Column))
        return std::nullopt;
    if (!ref.Row.Present && !ref.Column.Present)
        return std::nullopt;
    // A name goes on, or a function is called: "RC(" and "ROUND" are no references.
    if (p < Text.size() && (IsNameChar(Text[p]) || Text[p] == '('))
        return std::nullopt;
    ref.End = p;
    return ref;
}

// The part's row or column number for the cell at Own, 0 when it is off the sheet.
long long Resolve(const TPart &Part, long long Own, long long Limit)
{
    long long v = Part.Absolute ? Part.Value : Own + Part.Value;
    return v >= 1 && v <= Limit ? v : 0;
}

std::string Dollar(const TPart &Part)
{
    return Part.Absolute ? "$" : "";
}

}  // namespace

std::string ColumnName(int Column)
{
    std::string name;
    for (int c = Column; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

std::string CellName(TCellAddress Cell)
{
    return ColumnName(Cell.Column) + std::to_string(Cell.Row);
}

std::optional<TCellAddress> ParseCellName(std::string_view Name)
{
    std::size_t p = 0;
    if (p < Name.size() && Name[p] == '$')
        ++p;
    long long column = 0;
    std::size_t start = p;
    while (p < Name.size() && IsLetter(Name[p]) && p - start < 3)
        column = column * 26 + (std::toupper(static_cast<unsigned char>(Name[p++])) - 'A' + 1);
    if (p == start)
        return std::nullopt;
    if (p < Name.size() && Name[p] == '$')
        ++p;
    long long row = 0;
    start = p;
    while (p < Name.size() && IsDigit(Name[p]) && p - start < 8)
        row = row * 10 + (Name[p++] - '0');
    if (p == start || p != Name.size() || row < 1 || row > MaxSheetRows || column > MaxSheetColumns)
        return std::nullopt;
    return TCellAddress{static_cast<int>(row), static_cast<int>(column)};
}

std::string R1C1ToA1(std::string_view Formula, int Row, int Column)
{
    std::string out;
    out.reserve(Formula.size() + 8);
    std::size_t i = 0;
    while (i < Formula.size()) {
        const char ch = Formula[i];
        // Texts in double quotes and sheet names in single quotes are copied as they stand;
        // a doubled quote stays inside.
        if (ch == '"' || ch == '\'') {
            std::size_t j = i + 1;
            while (j < Formula.size()) {
                if (Formula[j] == ch) {
                    if (j + 1 < Formula.size() && Formula[j + 1] == ch) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.append(Formula.substr(i, j - i));
            i = j;
            continue;
        }
        const std::optional<TRef> ref =
            (ch == 'R' || ch == 'r' || ch == 'C' || ch == 'c') ? ReadRef(Formula, i) : std::nullopt;
        if (!ref) {
            // The rest of a name is copied whole, so no reference is found inside it.
            std::size_t j = i + 1;
            if (IsNameChar(ch))
                while (j < Formula.size() && IsNameChar(Formula[j]))
                    ++j;
            out.append(Formula.substr(i, j - i));
            i = j;
            continue;
        }
        const long long row = Resolve(ref->Row, Row, MaxSheetRows);
        const long long column = Resolve(ref->Column, Column, MaxSheetColumns);
        if (ref->Row.Present && ref->Column.Present) {
            if (row == 0 || column == 0)
                out += "#REF!";
            else
                out +=
                    Dollar(ref->Column) + ColumnName(static_cast<int>(column)) + Dollar(ref->Row) + std::to_string(row);
            i = ref->End;
            continue;
        }
        // A whole row or column is a range in A1 notation: R2:R5 is $2:$5, a lone R2 is $2:$2.
        const bool isRow = ref->Row.Present;
        const TPart &first = isRow ? ref->Row : ref->Column;
        long long firstValue = isRow ? row : column;
        TPart last = first;
        long long lastValue = firstValue;
        std::size_t end = ref->End;
        if (end < Formula.size() && Formula[end] == ':') {
            const std::optional<TRef> second = ReadRef(Formula, end + 1);
            if (second && second->Row.Present == isRow && second->Column.Present != isRow) {
                last = isRow ? second->Row : second->Column;
                lastValue = isRow ? Resolve(last, Row, MaxSheetRows) : Resolve(last, Column, MaxSheetColumns);
                end = second->End;
            }
        }
        auto text = [isRow](const TPart &Part, long long Value) {
            return Dollar(Part) + (isRow ? std::to_string(Value) : ColumnName(static_cast<int>(Value)));
        };
        if (firstValue == 0 || lastValue == 0)
            out += "#REF!";
        else
            out += text(first, firstValue) + ":" + text(last, lastValue);
        i = end;
    }
    return out;
}
