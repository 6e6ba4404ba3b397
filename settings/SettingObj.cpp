/*
 * Keeps the user's settings in memory, loads them from the registry and saves them back, and
 * passes some of them on to the model. Load reads value by value; each read runs inside Tolerant,
 * so one unreadable value is noted by name and the rest still arrive. The path, tag, code page and
 * text order values go through their setters, which add the separator or update the model as well
 * as the field. The window placement bypasses Load and Save: it is read and written straight from
 * the registry under a name the caller picks.
 */
#include "settings/SettingObj.h"

#include <array>
#include <utility>

#include "model/text/CodePage.h"
#include "platform/Registry.h"

namespace {

// Directly below the root of HKEY_CURRENT_USER, not below Software.
constexpr const char *KeyPath = "Dorvik\\Kelvane";

constexpr char PathDelim = '/';

// A stored path always ends in the separator. In UTF-8 the byte '/' never belongs to a
// longer character, so the last byte tells.
std::string WithTrailingDelim(const std::string &Path)
{
    // "/music" becomes "/music/" and "/music/" stays as it is, so storing a path twice does not
    // double the separator.
    if (!Path.empty() && Path.back() == PathDelim)
        return Path;
    return Path + PathDelim;
}

constexpr std::size_t WindowPosSize = 8;

// Field order and byte order are the stored format, and WindowPosFromBytes must mirror both.
// Height 400 is 0x0190 and gives the bytes 0x90, 0x01; Left -5 is 0xFFFB and gives 0xFB, 0xFF.
std::array<unsigned char, WindowPosSize> WindowPosBytes(const TWindowPos &Pos)
{
    std::array<unsigned char, WindowPosSize> b{};
    const std::int16_t values[] = {Pos.Height, Pos.Left, Pos.Top, Pos.Width};
    for (std::size_t i = 0; i < 4; ++i) {
        // Made unsigned before the shift, so a negative coordinate yields its plain two's
        // complement bytes.
        const auto v = static_cast<std::uint16_t>(values[i]);
        b[2 * i] = static_cast<unsigned char>(v & 0xFF);
        b[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    return b;
}

TWindowPos WindowPosFromBytes(const std::array<unsigned char, WindowPosSize> &b)
{
    auto at = [&](std::size_t i) {
        // The shift binds tighter than the "|": 0x90 | 0x01 << 8 is 0x0190, 400. The last
        // conversion to a signed type brings negative positions back, 0xFFFB as -5.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[2 * i] | b[2 * i + 1] << 8));
    };
    return TWindowPos{at(0), at(1), at(2), at(3)};
}

}  // namespace

TWindowPos MakeWindowPos(int Height, int Left, int Top, int Width)
{
    // Conversion to a 16-bit integer keeps the low 16 bits.
    return TWindowPos{static_cast<std::int16_t>(Height), static_cast<std::int16_t>(Left),
                      static_cast<std::int16_t>(Top), static_cast<std::int16_t>(Width)};
}

TSettingObj::TSettingObj()
{
    Clear();
}

TSettingObj::~TSettingObj()
{
    Clear();
}

// The cleared paths are really empty here, not "/". Saved like that they are stored as "", and the
// next Load turns them into "/" because it reads through the setters.
void TSettingObj::Clear()
{
    m_MP3Path.clear();
    m_M3UPath.clear();
    m_TmpPath.clear();
    m_SavNotVal = true;
}

void TSettingObj::SetMP3Path(const std::string &Path)
{
    m_MP3Path = WithTrailingDelim(Path);
}

void TSettingObj::SetM3UPath(const std::string &Path)
{
    m_M3UPath = WithTrailingDelim(Path);
}

void TSettingObj::SetTmpPath(const std::string &Path)
{
    m_TmpPath = WithTrailingDelim(Path);
}

void TSettingObj::SetWAmPath(const std::string &Path)
{
    m_WAmPath = WithTrailingDelim(Path);
}

void TSettingObj::SetHTMPath(const std::string &Path)
{
    m_HTMPath = WithTrailingDelim(Path);
}

void TSettingObj::SetSavNotVal(bool Value)
{
    m_SavNotVal = Value;
}

// The field is what Save writes and the second call is what the model follows; assigning m_Tags
// alone would leave the two apart until the next Load.
void TSettingObj::SetTags(TTagChoice Choice)
{
    m_Tags = Choice;
    SetTagChoice(Choice);
}

void TSettingObj::SetWriteTags(TTagWrite Choice)
{
    m_WriteTags = Choice;
    SetTagWrite(Choice);
}

// The converter is asked first and the name kept only when it agrees, so Save never writes a page
// that was refused here.
bool TSettingObj::SetId3v1CodePage(const std::string &Name)
{
    if (!CodePage::SetId3v1(Name))
        return false;
    m_Id3v1CodePage = Name;
    return true;
}

// Read must fetch the value before it assigns anything, since nothing is rolled back here. Only
// registry exceptions are caught; any other passes through to the caller.
void TSettingObj::Tolerant(const char *Name, const std::function<void()> &Read)
{
    // A value of the wrong type keeps what was there before (the default); the others
    // are read all the same.
    try {
        Read();
    } catch (const ERegistryException &) {
        m_Damaged.emplace_back(Name);
    }
}

// Hands the names over and leaves the list empty in one step, so a second call in a row returns
// nothing.
std::vector<std::string> TSettingObj::TakeDamagedValues()
{
    return std::exchange(m_Damaged, {});
}

// The "::" below picks the model's function of the same name; without it this method would call
// itself without end.
void TSettingObj::SetTextOrder(TTextOrder Order)
{
    m_TextOrder = Order;
    ::SetTextOrder(Order);
}

void TSettingObj::Load()
{
    // The order holds from the start, stored or not.
    SetTextOrder(m_TextOrder);
    TRegistry reg;
    // Opened without creating: a first run leaves the registry untouched and keeps the defaults.
    if (!reg.OpenKey(KeyPath, false))
        return;
    // Each value that is there, read as `Read` says.
    const auto read = [&](const char *Name, const std::function<void()> &Read) {
        if (reg.ValueExists(Name))
            Tolerant(Name, Read);
    };
    // Pairs each value name with its setter, so a stored path gets its trailing separator even if
    // it was saved without one.
    struct {
        const char *Name;
        void (TSettingObj::*Set)(const std::string &);
    } static constexpr paths[] = {
        {"MP3Path", &TSettingObj::SetMP3Path}, {"M3UPath", &TSettingObj::SetM3UPath},
        {"TmpPath", &TSettingObj::SetTmpPath}, {"WAmPath", &TSettingObj::SetWAmPath},
        {"HTMPath", &TSettingObj::SetHTMPath},
    };
    for (const auto &p : paths)
        read(p.Name, [&] { (this->*p.Set)(reg.ReadString(p.Name)); });
    read("SavNotVal", [&] { m_SavNotVal = reg.ReadInteger("SavNotVal") != 0; });
    read("LastPlayed", [&] { LastPlayed = reg.ReadInteger("LastPlayed"); });
    read("RenameChar", [&] { RenameChar = reg.ReadString("RenameChar"); });
    read("RenameWindowsSafe", [&] { RenameWindowsSafe = reg.ReadInteger("RenameWindowsSafe") != 0; });
    // 0 ID3v1 only, 1 ID3v2 where there is no ID3v1, 2 ID3v2 first; another value keeps
    // the default.
    read("Tags", [&] {
        // The range is checked before the cast, so no number outside the enumeration reaches the
        // model.
        const int tags = reg.ReadInteger("Tags");
        if (tags >= 0 && tags <= 2)
            SetTags(static_cast<TTagChoice>(tags));
    });
    // "existing", "v1", "v2" or "both"; another word keeps the default. Without it, the
    // older "Keep ID3v2 in step" turned off is "v1".
    if (reg.ValueExists("WriteTags"))
        read("WriteTags", [&] {
            // Only a placeholder for the parser to fill; it is used solely when the word was
            // recognised.
            TTagWrite write = TTagWrite::Existing;
            if (ParseTagWrite(reg.ReadString("WriteTags"), write))
                SetWriteTags(write);
        });
    else
        read("KeepID3v2", [&] {
            // Consulted only while "WriteTags" is absent. Save always writes "WriteTags", so after
            // the first save this branch no longer runs.
            if (reg.ReadInteger("KeepID3v2") == 0)
                SetWriteTags(TTagWrite::V1);
        });
    // A page this system does not know keeps the default.
    read("ID3v1CodePage", [&] { SetId3v1CodePage(reg.ReadString("ID3v1CodePage")); });
    read("Player", [&] { m_Player = reg.ReadString("Player"); });
    read("PlayerProgram", [&] { m_PlayerProgram = reg.ReadString("PlayerProgram"); });
    read("PlaylistPaths", [&] {
        const std::int32_t paths = reg.ReadInteger("PlaylistPaths");
        // Unlike Tags, a number out of range does not keep the current value but selects 0: a
        // stored 5 gives 0.
        PlaylistPaths = paths >= 0 && paths <= 2 ? static_cast<std::uint8_t>(paths) : 0;
    });
    read("PlainM3U", [&] { PlainM3U = reg.ReadInteger("PlainM3U") != 0; });
    read("ListColumns", [&] { ListColumns = reg.ReadString("ListColumns"); });
    read("CoverRowHeight", [&] { CoverRowHeight = reg.ReadInteger("CoverRowHeight"); });
    // 0 byte by byte, 1 natural; another value keeps the default.
    read("Order", [&] {
        const int order = reg.ReadInteger("Order");
        if (order == 0 || order == 1)
            SetTextOrder(static_cast<TTextOrder>(order));
    });
    read("SortKeys", [&] { SortKeys = reg.ReadString("SortKeys"); });
    read("SortDescending", [&] { SortDescending = reg.ReadInteger("SortDescending") != 0; });
    read("ColumnWidths", [&] { ColumnWidths = reg.ReadString("ColumnWidths"); });
    read("AnalysisCache", [&] { AnalysisCache = reg.ReadInteger("AnalysisCache") != 0; });
    // A count of days below one keeps the default.
    read("CacheDays", [&] {
        const std::int32_t days = reg.ReadInteger("CacheDays");
        if (days > 0)
            CacheDays = days;
    });
}

TPlaylistOptions TSettingObj::PlaylistOptions() const
{
    TPlaylistOptions options;
    // Checked again because PlaylistPaths is a public field that can be set without passing
    // through Load.
    options.Paths = static_cast<TPlaylistPaths>(PlaylistPaths <= 2 ? PlaylistPaths : 0);
    options.PlainM3U = PlainM3U;
    options.KeepInvalid = m_SavNotVal;
    return options;
}

void TSettingObj::Save()
{
    TRegistry reg;
    if (!reg.OpenKey(KeyPath, true))
        return;
    reg.WriteString("MP3Path", m_MP3Path);
    reg.WriteString("M3UPath", m_M3UPath);
    reg.WriteString("TmpPath", m_TmpPath);
    reg.WriteString("WAmPath", m_WAmPath);
    reg.WriteString("HTMPath", m_HTMPath);
    reg.WriteInteger("SavNotVal", m_SavNotVal ? 1 : 0);
    reg.WriteInteger("LastPlayed", LastPlayed);
    // Written when it differs from the default or is already stored. The second half matters when
    // the user returns to the default: otherwise the old value would stay and come back at the
    // next Load.
    if (RenameChar != "_" || reg.ValueExists("RenameChar"))
        reg.WriteString("RenameChar", RenameChar);
    if (RenameWindowsSafe || reg.ValueExists("RenameWindowsSafe"))
        reg.WriteInteger("RenameWindowsSafe", RenameWindowsSafe ? 1 : 0);
    reg.WriteInteger("Tags", static_cast<int>(m_Tags));
    reg.WriteString("WriteTags", TagWriteWord(m_WriteTags));
    reg.WriteString("ID3v1CodePage", m_Id3v1CodePage);
    reg.WriteString("Player", m_Player);
    reg.WriteString("PlayerProgram", m_PlayerProgram);
    reg.WriteInteger("PlaylistPaths", PlaylistPaths);
    reg.WriteInteger("PlainM3U", PlainM3U ? 1 : 0);
    // Stored once they differ from the defaults, as Rename Files' options.
    if (!ListColumns.empty() || reg.ValueExists("ListColumns"))
        reg.WriteString("ListColumns", ListColumns);
    if (CoverRowHeight != 0 || reg.ValueExists("CoverRowHeight"))
        reg.WriteInteger("CoverRowHeight", CoverRowHeight);
    reg.WriteInteger("Order", static_cast<int>(m_TextOrder));
    // The direction is stored only along with the keys and follows their condition, not its own.
    if (!SortKeys.empty() || reg.ValueExists("SortKeys")) {
        reg.WriteString("SortKeys", SortKeys);
        reg.WriteInteger("SortDescending", SortDescending ? 1 : 0);
    }
    if (!ColumnWidths.empty() || reg.ValueExists("ColumnWidths"))
        reg.WriteString("ColumnWidths", ColumnWidths);
    if (!AnalysisCache || reg.ValueExists("AnalysisCache"))
        reg.WriteInteger("AnalysisCache", AnalysisCache ? 1 : 0);
    // With 60 stored and CacheDays set back to 30, the value exists and is overwritten by 30; with
    // nothing stored, 30 writes nothing.
    if (CacheDays != 30 || reg.ValueExists("CacheDays"))
        reg.WriteInteger("CacheDays", CacheDays);
}

TWindowPos TSettingObj::ReadWindowPos(const std::string &Name)
{
    // The defaults are turned into bytes first so that a short value can be laid over them: 4
    // stored bytes replace Height and Left, while Top stays 100 and Width 440.
    auto bytes = WindowPosBytes(TWindowPos{400, 100, 100, 440});
    TRegistry reg;
    // A shorter value replaces only the leading bytes; a damaged one leaves the defaults.
    if (reg.OpenKey(KeyPath, false) && reg.ValueExists(Name))
        Tolerant(Name.c_str(), [&] {
            // Read into a copy, so a read that fails halfway cannot leave a mix of defaults and
            // stored bytes.
            auto read = bytes;
            reg.ReadBinaryData(Name, read);
            bytes = read;
        });
    return WindowPosFromBytes(bytes);
}

bool TSettingObj::HasWindowPos(const std::string &Name)
{
    TRegistry reg;
    return reg.OpenKey(KeyPath, false) && reg.ValueExists(Name);
}

void TSettingObj::WriteWindowPos(const std::string &Name, const TWindowPos &Pos)
{
    TRegistry reg;
    if (reg.OpenKey(KeyPath, true))
        reg.WriteBinaryData(Name, WindowPosBytes(Pos));
}

// Flips one bit: option 1 has the mask 0x02, so PlayOptions goes from 0 to 2 and back to 0 on the
// next call. The limit keeps the mask within the eight bits of the field.
void TSettingObj::TogglePlayOption(std::uint8_t Option)
{
    if (Option < 8)
        PlayOptions ^= static_cast<std::uint8_t>(1u << Option);
}

bool TSettingObj::HasPlayOption(std::uint8_t Option) const
{
    // The shift comes before the "&": with PlayOptions 6, option 2 gives 6 >> 2 = 1, true, and
    // option 0 gives 6 & 1 = 0, false.
    return Option < 8 && (PlayOptions >> Option & 1u);
}
