#include "settings/SettingObj.h"

#include <array>

#include "model/CodePage.h"
#include "platform/Registry.h"

namespace {

// Directly below the root of HKEY_CURRENT_USER, not below Software.
constexpr const char *KeyPath = "Dorvik\\Kelvane";

constexpr char PathDelim = '/';

// A stored path always ends in the separator. In UTF-8 the byte '/' never belongs to a
// longer character, so the last byte tells.
std::string WithTrailingDelim(const std::string &Path)
{
    if (!Path.empty() && Path.back() == PathDelim)
        return Path;
    return Path + PathDelim;
}

constexpr std::size_t WindowPosSize = 8;

std::array<unsigned char, WindowPosSize> WindowPosBytes(const TWindowPos &Pos)
{
    std::array<unsigned char, WindowPosSize> b{};
    const std::int16_t values[] = {Pos.Height, Pos.Left, Pos.Top, Pos.Width};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto v = static_cast<std::uint16_t>(values[i]);
        b[2 * i] = static_cast<unsigned char>(v & 0xFF);
        b[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    return b;
}

TWindowPos WindowPosFromBytes(const std::array<unsigned char, WindowPosSize> &b)
{
    auto at = [&](std::size_t i) {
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

void TSettingObj::SetTags(TTagChoice Choice)
{
    m_Tags = Choice;
    SetTagChoice(Choice);
}

void TSettingObj::SetKeepId3v2InStep(bool On)
{
    m_KeepId3v2InStep = On;
    ::SetKeepId3v2InStep(On);
}

bool TSettingObj::SetId3v1CodePage(const std::string &Name)
{
    if (!CodePage::SetId3v1(Name))
        return false;
    m_Id3v1CodePage = Name;
    return true;
}

void TSettingObj::Load()
{
    TRegistry reg;
    if (!reg.OpenKey(KeyPath, false))
        return;
    struct {
        const char *Name;
        void (TSettingObj::*Set)(const std::string &);
    } static constexpr paths[] = {
        {"MP3Path", &TSettingObj::SetMP3Path}, {"M3UPath", &TSettingObj::SetM3UPath},
        {"TmpPath", &TSettingObj::SetTmpPath}, {"WAmPath", &TSettingObj::SetWAmPath},
        {"HTMPath", &TSettingObj::SetHTMPath},
    };
    for (const auto &p : paths)
        if (reg.ValueExists(p.Name))
            (this->*p.Set)(reg.ReadString(p.Name));
    if (reg.ValueExists("SavNotVal"))
        m_SavNotVal = reg.ReadInteger("SavNotVal") != 0;
    if (reg.ValueExists("LastPlayed"))
        LastPlayed = reg.ReadInteger("LastPlayed");
    if (reg.ValueExists("RenameChar"))
        RenameChar = reg.ReadString("RenameChar");
    if (reg.ValueExists("RenameWindowsSafe"))
        RenameWindowsSafe = reg.ReadInteger("RenameWindowsSafe") != 0;
    // 0 ID3v1 only, 1 ID3v2 where there is no ID3v1, 2 ID3v2 first; another value keeps
    // the default.
    if (reg.ValueExists("Tags")) {
        const int tags = reg.ReadInteger("Tags");
        if (tags >= 0 && tags <= 2)
            SetTags(static_cast<TTagChoice>(tags));
    }
    if (reg.ValueExists("KeepID3v2"))
        SetKeepId3v2InStep(reg.ReadInteger("KeepID3v2") != 0);
    // A page this system does not know keeps the default.
    if (reg.ValueExists("ID3v1CodePage"))
        SetId3v1CodePage(reg.ReadString("ID3v1CodePage"));
    if (reg.ValueExists("Player"))
        m_Player = reg.ReadString("Player");
    if (reg.ValueExists("PlayerProgram"))
        m_PlayerProgram = reg.ReadString("PlayerProgram");
    if (reg.ValueExists("PlaylistPaths")) {
        const std::int32_t paths = reg.ReadInteger("PlaylistPaths");
        PlaylistPaths = paths >= 0 && paths <= 2 ? static_cast<std::uint8_t>(paths) : 0;
    }
    if (reg.ValueExists("PlainM3U"))
        PlainM3U = reg.ReadInteger("PlainM3U") != 0;
    if (reg.ValueExists("AnalysisCache"))
        AnalysisCache = reg.ReadInteger("AnalysisCache") != 0;
    if (reg.ValueExists("CacheDays") && reg.ReadInteger("CacheDays") > 0)
        CacheDays = reg.ReadInteger("CacheDays");
}

TPlaylistOptions TSettingObj::PlaylistOptions() const
{
    TPlaylistOptions options;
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
    if (RenameChar != "_" || reg.ValueExists("RenameChar"))
        reg.WriteString("RenameChar", RenameChar);
    if (RenameWindowsSafe || reg.ValueExists("RenameWindowsSafe"))
        reg.WriteInteger("RenameWindowsSafe", RenameWindowsSafe ? 1 : 0);
    reg.WriteInteger("Tags", static_cast<int>(m_Tags));
    reg.WriteInteger("KeepID3v2", m_KeepId3v2InStep ? 1 : 0);
    reg.WriteString("ID3v1CodePage", m_Id3v1CodePage);
    reg.WriteString("Player", m_Player);
    reg.WriteString("PlayerProgram", m_PlayerProgram);
    reg.WriteInteger("PlaylistPaths", PlaylistPaths);
    reg.WriteInteger("PlainM3U", PlainM3U ? 1 : 0);
    if (!AnalysisCache || reg.ValueExists("AnalysisCache"))
        reg.WriteInteger("AnalysisCache", AnalysisCache ? 1 : 0);
    if (CacheDays != 30 || reg.ValueExists("CacheDays"))
        reg.WriteInteger("CacheDays", CacheDays);
}

TWindowPos TSettingObj::ReadWindowPos(const std::string &Name)
{
    auto bytes = WindowPosBytes(TWindowPos{400, 100, 100, 440});
    TRegistry reg;
    // A shorter value replaces only the leading bytes.
    if (reg.OpenKey(KeyPath, false) && reg.ValueExists(Name))
        reg.ReadBinaryData(Name, bytes);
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

void TSettingObj::TogglePlayOption(std::uint8_t Option)
{
    if (Option < 8)
        PlayOptions ^= static_cast<std::uint8_t>(1u << Option);
}

bool TSettingObj::HasPlayOption(std::uint8_t Option) const
{
    return Option < 8 && (PlayOptions >> Option & 1u);
}
