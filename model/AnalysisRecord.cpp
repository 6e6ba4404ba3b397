// The record the analysis cache keeps of an entry (TMPEGAudio's fields in a fixed layout), and an
// entry taken from it.
#include <cstring>
#include <type_traits>

#include "model/text/CodePage.h"
#include "model/MPEGAudio.h"
#include "model/cache/AnalysisCache.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

// Little-endian fixed fields and texts with their 32-bit lengths.
class TRecordOut {
public:
    explicit TRecordOut(std::string &Out) : m_Out(Out) {}
    // Writes sizeof(T) bytes, lowest first, so the argument's type fixes the field's width: a
    // 32-bit 300 becomes 2C 01 00 00. Negative values keep their two's complement bytes.
    template <typename T> void Number(T Value)
    {
        auto v = static_cast<std::uint64_t>(static_cast<std::int64_t>(Value));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_Out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // The length goes first because the text has no terminator: "abc" takes seven bytes, an empty
    // text four.
    void Text(std::string_view Value)
    {
        Number(static_cast<std::uint32_t>(Value.size()));
        m_Out.append(Value);
    }

private:
    std::string &m_Out;
};

// Takes the fields back in the order TRecordOut wrote them, from a view whose bytes must outlive
// the reader. A short read sets m_Failed, which stays set, so a caller may read every field and
// ask Good() once at the end.
class TRecordIn {
public:
    explicit TRecordIn(std::string_view In) : m_In(In) {}
    template <typename T> T Number()
    {
        if (m_In.size() < sizeof(T)) {
            m_Failed = true;
            return T{};
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_In[i])) << (8 * i);
        m_In.remove_prefix(sizeof(T));
        if constexpr (sizeof(T) < 8 && std::is_signed_v<T>) {
            // Sign from the field's own top bit.
            const std::uint64_t top = std::uint64_t{1} << (8 * sizeof(T) - 1);
            // For a 32-bit FE FF FF FF, v is 0xFFFFFFFE and top 0x80000000; the mask sets the
            // upper 32 bits, giving -2.
            if (v & top)
                v |= ~((top << 1) - 1);
        }
        return static_cast<T>(v);
    }
    std::string Text()
    {
        const auto n = Number<std::uint32_t>();
        // The length is checked against the bytes left before it is used; one too large yields an
        // empty text and a failed record.
        if (m_Failed || m_In.size() < n) {
            m_Failed = true;
            return {};
        }
        std::string t(m_In.substr(0, n));
        m_In.remove_prefix(n);
        return t;
    }
    // Bytes left over count as failure too, since such a record does not fit the fields read.
    bool Good() const { return !m_Failed && m_In.empty(); }

private:
    std::string_view m_In;
    bool m_Failed = false;
};

constexpr std::uint8_t HasSecondTag = 1, SecondShown = 2, SecondTextsRead = 4;

}  // namespace

const std::int64_t AnalysisRecordVersion = TMPEGAudio::RecordVersion;

// The order and widths here are the format itself, with no names between the fields, so LoadRecord
// must mirror any change. The ID3v2 block comes last and only when the flags announce it.
void TMPEGAudio::SaveRecord(std::string &Out) const
{
    Out.clear();
    TRecordOut o(Out);
    const TMPEGInfo &i = Info;
    // With a second tag, Info's texts are the ones shown: the ID3v1 texts are those kept
    // beside it.
    const bool second = Tag2() != nullptr;
    // The ID3v1 texts as the code page of this reading gave them.
    o.Text(CodePage::Id3v1Name());
    // A second tag that was read but is not shown gives 1 + 4 = 5; without a second tag the byte
    // is 0.
    o.Number(static_cast<std::uint8_t>((second ? HasSecondTag : 0) | (second && Tag2()->Shown ? SecondShown : 0) |
                                       (second && Tag2()->TextsRead ? SecondTextsRead : 0)));
    o.Text(second ? std::string_view(Tag2()->V1.Title) : i.Title());
    o.Text(second ? std::string_view(Tag2()->V1.Artist) : i.Artist());
    o.Text(second ? std::string_view(Tag2()->V1.Album) : i.Album());
    o.Text(second ? std::string_view(Tag2()->V1.Comment) : i.Comment());
    o.Text(std::string_view(second ? Tag2()->V1.Year : i.Year));
    // LoadRecord takes one byte each for genre and track, so both branches need the same one-byte
    // type; mixed types would promote to int and write four.
    o.Number(second ? Tag2()->V1.Genre : i.Genre);
    o.Number(second ? Tag2()->V1.Track : i.Track);
    o.Text(i.VolumeLabel());
    o.Number(i.FileLength);
    o.Number(i.FileDate);
    o.Number(i.SampleRate);
    o.Number(i.BitRate);
    o.Number(i.Duration);
    o.Number(i.FrameLength);
    o.Number(i.Version);
    o.Number(i.Layer);
    o.Number(i.Mode);
    o.Number(i.Copyright);
    o.Number(i.Original);
    o.Number(i.ErrorProt);
    o.Number(i.Padding);
    o.Number(static_cast<std::uint8_t>(i.Found));
    o.Text(std::string_view(i.Header));
    o.Number(FirstValidHeader);
    if (second) {
        const TId3v2Texts &v2 = Tag2()->V2;
        o.Text(v2.Title);
        o.Text(v2.Artist);
        o.Text(v2.Album);
        o.Text(v2.Year);
        o.Text(v2.Comment);
        o.Text(v2.Genre);
        o.Number(v2.Track);
        o.Number(v2.Version);
        o.Number(static_cast<std::uint8_t>(v2.HasText));
        o.Text(v2.AlbumArtist);
        o.Text(v2.Disc);
        o.Text(v2.Composer);
        o.Number(static_cast<std::uint8_t>(v2.HasCover));
    }
}

// Fills a temporary entry and moves it into this one after the last check, so a false return
// leaves this object as it was.
bool TMPEGAudio::LoadRecord(std::string_view Record, const std::string &FullName)
{
    TRecordIn in(Record);
    TMPEGAudio e;
    e.ResetInfo();
    TMPEGInfo &i = e.Info;
    // The stored ID3v1 texts are already decoded, so a record made under another code page is
    // refused.
    if (in.Text() != CodePage::Id3v1Name())
        return false;
    const auto flags = in.Number<std::uint8_t>();
    {
        // Declarators are initialised left to right, which keeps the reads in record order; as
        // arguments of one call their order would be unspecified.
        const std::string title = in.Text(), artist = in.Text(), album = in.Text(), comment = in.Text();
        i.SetTexts(title, artist, album, comment);
    }
    i.Year = in.Text();
    i.Genre = in.Number<std::uint8_t>();
    i.Track = in.Number<std::uint8_t>();
    i.SetVolumeLabel(in.Text());
    i.FileLength = in.Number<std::int64_t>();
    i.FileDate = in.Number<std::int64_t>();
    i.SampleRate = in.Number<std::int32_t>();
    i.BitRate = in.Number<std::int32_t>();
    i.Duration = in.Number<std::uint16_t>();
    i.FrameLength = in.Number<std::uint16_t>();
    i.Version = in.Number<std::uint8_t>();
    i.Layer = in.Number<std::uint8_t>();
    i.Mode = in.Number<std::uint8_t>();
    i.Copyright = in.Number<std::uint8_t>();
    i.Original = in.Number<std::uint8_t>();
    i.ErrorProt = in.Number<std::uint8_t>();
    i.Padding = in.Number<std::uint8_t>();
    i.Found = static_cast<TFileFound>(in.Number<std::uint8_t>());
    i.Header = in.Text();
    e.FirstValidHeader = in.Number<std::int64_t>();
    if (flags & HasSecondTag) {
        e.SetTag2(std::make_unique<TSecondTag>());
        TId3v2Texts &v2 = e.Tag2()->V2;
        v2.Title = in.Text();
        v2.Artist = in.Text();
        v2.Album = in.Text();
        v2.Year = in.Text();
        v2.Comment = in.Text();
        v2.Genre = in.Text();
        v2.Track = in.Number<std::uint32_t>();
        v2.Version = in.Number<std::uint8_t>();
        v2.HasText = in.Number<std::uint8_t>() != 0;
        v2.AlbumArtist = in.Text();
        v2.Disc = in.Text();
        v2.Composer = in.Text();
        v2.HasCover = in.Number<std::uint8_t>() != 0;
        e.Tag2()->TextsRead = (flags & SecondTextsRead) != 0;
        // Info still holds the ID3v1 texts here; they are copied before ChooseTags settles what
        // Info shows.
        e.Tag2()->V1 = {std::string(i.Title()),
                        std::string(i.Artist()),
                        std::string(i.Album()),
                        std::string(i.Comment()),
                        i.Year,
                        i.Genre,
                        i.Track};
    }
    if (!in.Good() || i.Found != TFileFound::Read)
        return false;
    // Read under "ID3v1 only", the ID3v2 texts are not there for another choice.
    if (e.Tag2() && !e.Tag2()->TextsRead && GetTagChoice() != TTagChoice::V1Only)
        return false;
    // "ID3v1 only" holds no ID3v2 text, as its own reading gives none.
    if (e.Tag2() && GetTagChoice() == TTagChoice::V1Only) {
        // With TextsRead cleared, saving this entry again marks its record as lacking ID3v2 texts,
        // and the check above then refuses it under other choices.
        TId3v2Texts none;
        none.Version = e.Tag2()->V2.Version;
        e.Tag2()->V2 = std::move(none);
        e.Tag2()->TextsRead = false;
    }
    // The choice is made afresh from the current setting; the stored SecondShown bit is not
    // consulted.
    e.ChooseTags(GetTagChoice());
    i.SetFileName(FullName);
    e.FileDateTime = FileDateToDateTime(i.FileDate);
    Info = std::move(e.Info);
    FirstValidHeader = e.FirstValidHeader;
    FileDateTime = e.FileDateTime;
    SetTag2(e.TakeTag2());
    RefreshMacro();
    return true;
}

// False means the entry is unchanged: no cache, an empty name, no regular file, no match, or a
// record LoadRecord refused.
bool TMPEGAudio::TakeFromCache(const std::string &Name)
{
    TAnalysisCache *cache = AnalysisCache();
    if (!cache || Name.empty())
        return false;
    std::string full = ExpandFileName(Name);
    TFileIdentity stamp;
    if (FileIdentityOf(full, stamp) != 0 || !stamp.Regular)
        return false;
    std::string record;
    return cache->Find(full, stamp, record) && LoadRecord(record, full);
}
