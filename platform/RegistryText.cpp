#include "platform/Registry.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/AsciiText.h"

bool IsRegistryTextType(std::uint32_t Type)
{
    return Type == REG_SZ || Type == REG_EXPAND_SZ;
}

std::string RegistryDwordData(std::uint32_t v)
{
    // Lowest byte first: 0x12345678 becomes the bytes 78 56 34 12.
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(v >> (8 * i) & 0xFF);
    return b;
}

// Expects at least four bytes in b; AppendValue checks the size before it calls this.
std::uint32_t RegistryDwordValue(std::string_view b)
{
    std::uint32_t v = 0;
    // Goes from the highest byte down. The cast to unsigned char matters: a byte such as 0xFF
    // could otherwise widen to a negative number and overwrite the bits already gathered.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[i]);
    return v;
}

// A value whose name is already there is replaced in its place, so of two lines for one name in a
// file the later one counts.
void SetRegistryValue(TRegistry::TKey &Key, TRegistry::TValue Value)
{
    for (auto &v : Key.Values)
        if (SameTextAZ(v.Name, Value.Name)) {
            // The registry keeps the spelling the value was created with.
            v.Type = Value.Type;
            v.Data = std::move(Value.Data);
            return;
        }
    Key.Values.push_back(std::move(Value));
}

namespace {

constexpr std::string_view FileHeader = "REGEDIT4";
constexpr std::string_view LineEnd = "\r\n";
// The registry editor keeps lines of hex data within 80 columns.
constexpr std::size_t LineWidth = 80;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Lines are split at the line feed, so in a file with CRLF ends the carriage return is still there
// at the back.
std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// 1 to 8 hex digits, nothing else.
std::optional<std::uint32_t> ParseHex32(std::string_view s)
{
    // Eight digits fill the 32 bits exactly; a ninth would push the first one out. An empty text
    // would otherwise pass as 0.
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

using TKeys = std::vector<TRegistry::TKey>;

TRegistry::TKey *FindKey(TKeys &Keys, std::string_view Path)
{
    for (auto &key : Keys)
        if (SameTextAZ(key.Path, Path))
            return &key;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Reading the file

class TParser {
public:
    // m_Lines holds views into Text, which must outlive the parser.
    explicit TParser(std::string_view Text)
    {
        // An editor may have put a UTF-8 byte-order mark in front.
        if (Text.substr(0, 3) == "\xEF\xBB\xBF")
            Text.remove_prefix(3);
        while (!Text.empty()) {
            std::size_t lf = Text.find('\n');
            m_Lines.push_back(Text.substr(0, lf));
            Text = lf == std::string_view::npos ? std::string_view{} : Text.substr(lf + 1);
        }
    }

    std::optional<TRegistryParseError> Parse(TKeys &Keys)
    {
        if (m_Lines.empty() || TrimBlanks(m_Lines[0]) != FileHeader)
            return TRegistryParseError{1, "the first line is not " + std::string(FileHeader)};
        // Points into Keys. Adding a key may move the others, but current is set anew from that
        // same call.
        TRegistry::TKey *current = nullptr;
        // ParseHexList moves m_Line on as well, so this loop goes on after the last line of a
        // continued value.
        for (m_Line = 1; m_Line < m_Lines.size(); ++m_Line) {
            std::string_view line = TrimBlanks(m_Lines[m_Line]);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                if (line.back() != ']')
                    return Error("a key line without its closing bracket");
                // A lone "[" has failed the test above, so the line has two characters or more and
                // size() - 2 cannot wrap.
                std::string_view path = line.substr(1, line.size() - 2);
                if (path.empty() || path.front() == '-')
                    return Error("a key without a name, or one marked for deletion");
                current = FindKey(Keys, path);
                if (!current)
                    current = &Keys.emplace_back(TRegistry::TKey{std::string(path), {}});
                continue;
            }
            if (line.front() != '"' && line.front() != '@')
                return Error("neither a key nor a value");
            if (!current)
                return Error("a value before the first key");
            TRegistry::TValue value;
            if (auto err = ParseValue(line, value))
                return err;
            SetRegistryValue(*current, std::move(value));
        }
        return std::nullopt;
    }

private:
    TRegistryParseError Error(std::string Reason) const { return {m_Line + 1, std::move(Reason)}; }

    // A quoted text at the front of s, with \\ and \" escaped; s is left after the quote.
    std::optional<TRegistryParseError> ParseQuoted(std::string_view &s, std::string &Out) const
    {
        Out.clear();
        // The caller has seen the quote at index 0. From "a\"b"=1 this takes a"b and leaves =1.
        for (std::size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                s.remove_prefix(i + 1);
                return std::nullopt;
            }
            if (c == '\\') {
                if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                    return Error("a backslash that escapes neither \\ nor \"");
                c = s[++i];
            }
            Out += c;
        }
        return Error("a text without its closing quote");
    }

    std::optional<TRegistryParseError> ParseValue(std::string_view s, TRegistry::TValue &Value)
    {
        if (s.front() == '@') {
            s.remove_prefix(1);
        } else if (auto err = ParseQuoted(s, Value.Name)) {
            return err;
        }
        s = TrimBlanks(s);
        if (s.empty() || s.front() != '=')
            return Error("a value name without \"=\"");
        s = TrimBlanks(s.substr(1));
        if (!s.empty() && s.front() == '"') {
            Value.Type = REG_SZ;
            if (auto err = ParseQuoted(s, Value.Data))
                return err;
            if (!TrimBlanks(s).empty())
                return Error("text after the closing quote");
            return std::nullopt;
        }
        if (StartsWithTextAZ(s, "dword:")) {
            auto v = ParseHex32(s.substr(6));
            if (!v)
                return Error("a dword that is not 1 to 8 hex digits");
            Value.Type = REG_DWORD;
            Value.Data = RegistryDwordData(*v);
            return std::nullopt;
        }
        if (StartsWithTextAZ(s, "hex:")) {
            Value.Type = REG_BINARY;
            s.remove_prefix(4);
        } else if (StartsWithTextAZ(s, "hex(")) {
            // For "hex(2):61,00" close is 5: the type is the one digit at index 4, and the data
            // starts at index 7. The search cannot hit before index 4, so close - 4 does not wrap.
            std::size_t close = s.find("):");
            auto type = close == std::string_view::npos ? std::nullopt : ParseHex32(s.substr(4, close - 4));
            if (!type)
                return Error("a hex(type) without a hex type number");
            Value.Type = *type;
            s.remove_prefix(close + 2);
        } else {
            return Error("a value that is not a text, a dword or hex data");
        }
        // The type must be set by now: ParseHexList needs it to decide on the NUL.
        return ParseHexList(s, Value);
    }

    // Bytes as "01,02,ff"; a line ending in a backslash goes on in the next line.
    std::optional<TRegistryParseError> ParseHexList(std::string_view s, TRegistry::TValue &Value)
    {
        std::string list(s);
        // Data that runs off the end of the file is reported at the line the value began on.
        const std::size_t first = m_Line;
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (++m_Line == m_Lines.size()) {
                m_Line = first;
                return Error("hex data continued after the last line");
            }
            // Trimming removes the indent and the carriage return, so the loop can see a further
            // backslash at the back.
            list += TrimBlanks(m_Lines[m_Line]);
        }
        std::string_view rest = TrimBlanks(list);
        // The registry editor leaves no comma at the end, but one is harmless.
        if (!rest.empty() && rest.back() == ',')
            rest.remove_suffix(1);
        std::string bytes;
        while (!rest.empty()) {
            std::size_t comma = rest.find(',');
            std::string_view item = TrimBlanks(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            // Two digits at most keep the value within a byte; an empty item, as in 01,,02, fails
            // too.
            auto b = item.size() <= 2 ? ParseHex32(item) : std::nullopt;
            if (!b)
                return Error("hex data that is not a list of bytes");
            bytes += static_cast<char>(*b);
        }
        // The string types are stored with their terminating NUL.
        if (IsRegistryTextType(Value.Type) && !bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        // One NUL goes at most: hex(1):61,00,00 is kept as "a" and one NUL, and AppendValue puts
        // the other back.
        Value.Data = std::move(bytes);
        return std::nullopt;
    }

    std::vector<std::string_view> m_Lines;
    std::size_t m_Line = 0;
};

// ---------------------------------------------------------------------------------------
// Writing the file

std::string Quoted(std::string_view Text)
{
    std::string out = "\"";
    for (char c : Text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A line break or a NUL cannot stand inside a quoted text of the file.
bool FitsQuoted(std::string_view Text)
{
    // The length is given because the set itself holds a NUL, which would end it early.
    return Text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void AppendValue(std::string &Out, const TRegistry::TValue &Value)
{
    std::string line = Value.Name.empty() ? "@=" : Quoted(Value.Name) + "=";
    if (Value.Type == REG_SZ && FitsQuoted(Value.Data)) {
        Out += line + Quoted(Value.Data) + std::string(LineEnd);
        return;
    }
    char buf[24];
    if (Value.Type == REG_DWORD && Value.Data.size() == 4) {
        std::snprintf(buf, sizeof buf, "dword:%08x", RegistryDwordValue(Value.Data));
        Out += line + buf + std::string(LineEnd);
        return;
    }
    if (Value.Type == REG_BINARY) {
        line += "hex:";
    } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", Value.Type);
        line += buf;
    }
    std::string bytes = Value.Data;
    if (IsRegistryTextType(Value.Type))
        bytes += '\0';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i + 1 < bytes.size() ? "%02x," : "%02x", static_cast<unsigned char>(bytes[i]));
        // Room for the backslash that continues the line.
        if (line.size() + std::char_traits<char>::length(buf) > LineWidth - 1 && line.size() > 2) {
            Out += line + "\\" + std::string(LineEnd);
            line = "  ";
        }
        line += buf;
    }
    Out += line + std::string(LineEnd);
}

}  // namespace

std::string RegistryText(const TKeys &Keys)
{
    std::string out(FileHeader);
    out += LineEnd;
    for (const auto &key : Keys) {
        out += std::string(LineEnd) + "[" + key.Path + "]" + std::string(LineEnd);
        for (const auto &value : key.Values)
            AppendValue(out, value);
    }
    return out + std::string(LineEnd);
}

std::optional<TRegistryParseError> ParseRegistryText(std::string_view Text, TKeys &Keys)
{
    Keys.clear();
    auto error = TParser(Text).Parse(Keys);
    if (error)
        Keys.clear();
    return error;
}
