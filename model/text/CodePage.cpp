/*
 * Converts tag text between UTF-8 and a single-byte code page that is held as state of the whole
 * process. SetId3v1 picks the page; a null table sends the text functions to the Windows-1252
 * codec, while a table made through iconv serves them with plain lookups. The new table is built
 * and checked before it replaces the old one, so a refused name changes nothing. The state has no
 * lock, so a choice has to be finished before other threads convert.
 */
#include "model/text/CodePage.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>

#include "model/text/Cp1252.h"
#include "model/text/TextUtils.h"

namespace {

// What iconv gave for each byte of a page other than Windows-1252.
struct TTable {
    std::string Name;
    std::array<std::string, 256> Decode;          // UTF-8 of each byte, empty where undefined
    std::map<std::string, unsigned char> Encode;  // back from UTF-8
};

std::string &ChosenName()
{
    static std::string name = CodePage::Default;
    return name;
}

// Null while the page is Windows-1252.
std::shared_ptr<const TTable> &Chosen()
{
    static std::shared_ptr<const TTable> table;
    return table;
}

// Folds ASCII letters in its own copy of the name, so "cp1252" and "Windows-1252" both match
// whatever the locale.
bool IsWindows1252(std::string name)
{
    for (char &c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name == "WINDOWS-1252" || name == "CP1252";
}

std::shared_ptr<const TTable> MakeTable(const std::string &name)
{
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    auto table = std::make_shared<TTable>();
    table->Name = name;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        char *inp = &in, *outp = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        // Puts the converter back in its initial state, so that a byte that failed or shifted the
        // state cannot affect the next one's result.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            continue;
        // The length is passed because byte 0 decodes to a string of one NUL, which must not look
        // empty, the mark of an undefined byte.
        table->Decode[static_cast<std::size_t>(b)].assign(out, static_cast<std::size_t>(outp - out));
    }
    iconv_close(cd);
    // A page for tags holds ASCII as it is, one byte per character, and characters of its
    // own in the upper half (UTF-8 and ASCII itself have none there: no single-byte page).
    for (int b = 0x20; b < 0x7F; ++b)
        if (table->Decode[static_cast<std::size_t>(b)] != std::string(1, static_cast<char>(b)))
            return nullptr;
    int upper = 0;
    for (int b = 0x80; b < 0x100; ++b)
        upper += !table->Decode[static_cast<std::size_t>(b)].empty();
    if (upper == 0)
        return nullptr;
    // Runs downward, so that where two bytes decode to the same text the lower byte is stored last
    // and wins.
    for (int b = 255; b >= 0; --b)
        if (!table->Decode[static_cast<std::size_t>(b)].empty())
            table->Encode[table->Decode[static_cast<std::size_t>(b)]] = static_cast<unsigned char>(b);
    return table;
}

}  // namespace

namespace CodePage {

bool SetId3v1(const std::string &Name)
{
    if (IsWindows1252(Name)) {
        Chosen().reset();
        ChosenName() = Name;
        return true;
    }
    auto table = MakeTable(Name);
    if (!table)
        return false;
    Chosen() = std::move(table);
    ChosenName() = Name;
    return true;
}

const std::string &Id3v1Name()
{
    return ChosenName();
}

std::string Id3v1ToUtf8(std::string_view Bytes)
{
    // This pointer holds no share of the table: replacing the page during the loop could free the
    // table under it.
    const TTable *table = Chosen().get();
    if (!table)
        return Cp1252ToUtf8(Bytes);
    std::string out;
    for (char c : Bytes) {
        const std::string &s = table->Decode[static_cast<unsigned char>(c)];
        if (s.empty())
            AppendUtf8(out, 0xFFFD);
        else
            out += s;
    }
    return out;
}

std::string Utf8ToId3v1(std::string_view Text)
{
    const TTable *table = Chosen().get();
    if (!table)
        return Utf8ToCp1252(Text);
    std::string out;
    for (std::size_t i = 0; i < Text.size();) {
        // An invalid byte has length 1 here and matches no key of Encode, so it comes out as "?"
        // and the loop still moves on.
        const std::size_t n = Utf8CharLength(Text, i);
        const auto it = table->Encode.find(std::string(Text.substr(i, n)));
        out += it == table->Encode.end() ? '?' : static_cast<char>(it->second);
        i += n;
    }
    return out;
}

bool FitsId3v1(std::string_view Text)
{
    const TTable *table = Chosen().get();
    if (!table)
        return FitsCp1252(Text);
    // Steps through the text as Utf8ToId3v1 does, so true means that no "?" would be substituted;
    // empty text fits.
    for (std::size_t i = 0; i < Text.size();) {
        const std::size_t n = Utf8CharLength(Text, i);
        if (!table->Encode.count(std::string(Text.substr(i, n))))
            return false;
        i += n;
    }
    return true;
}

}  // namespace CodePage
