#include "tests/fuzz/FuzzTargets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfile.h>

#include "model/id3/Id3v2.h"
#include "model/id3/Id3v2Frames.h"
#include "model/id3/Id3v2Header.h"
#include "model/id3/Id3v2Write.h"
#include "model/journal/TagRegion.h"
#include "platform/File.h"
#include "model/MPEGAudio.h"
#include "model/WorkerPool.h"
#include "output/CellNames.h"
#include "platform/Registry.h"
#include "tags/TagBlock.h"
#include "model/TagWritePlan.h"
#include "tags/TagObject.h"

namespace kf {
namespace {

// The text for What is built before the call even when the property holds, so the expressions in a
// message must be valid in both cases.
void Check(bool Holds, const std::string &What)
{
    if (!Holds)
        throw TFuzzFailure(What);
}

// One folder for the files of every run of this process, removed at exit.
class TScratch {
public:
    TScratch()
    {
        // Only an absolute TMPDIR is taken. FuzzPlaylist relies on this, since it demands names
        // that begin with a slash from lists stored in this folder.
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kelvane-fuzz-XXXXXX";
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
        // the path is stored only after it succeeds.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder: " + std::string(std::strerror(errno)));
        m_Path = pattern;
    }
    ~TScratch()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    std::string File(const std::string &Name) const { return m_Path + "/" + Name; }
    const std::string &Path() const { return m_Path; }

private:
    std::string m_Path;
};

// Creates the folder on first use and hands out the same one afterwards. The destructor runs at a
// normal exit only: std::abort skips it, so after a broken property the folder and its last files
// stay on disk.
const TScratch &Scratch()
{
    static const TScratch scratch;
    return scratch;
}

void WriteFile(const std::string &Name, const void *Data, std::size_t Size)
{
    // O_TRUNC matters because the runs reuse the same names: without it a short input would keep
    // the tail of a longer one before it.
    int fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + Name);
    const char *p = static_cast<const char *>(Data);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. With a
    // Size of 0 it is skipped and the file is left empty.
    while (Size > 0) {
        ssize_t n = write(fd, p, Size);
        // A result of 0 counts as a failure too, as the loop would otherwise make no progress.
        if (n <= 0) {
            close(fd);
            throw std::runtime_error("cannot write " + Name);
        }
        p += n;
        Size -= static_cast<std::size_t>(n);
    }
    close(fd);
}

// Returns what could be read: a file that cannot be opened gives the same empty string as an empty
// file, and a read error ends the text early without a sign.
std::string ReadFile(const std::string &Name)
{
    std::string out;
    int fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

// Takes the input apart front to back; past its end every read gives zeros.
class TInput {
public:
    // Only a view is kept, so the bytes must outlive this object and the pieces that Take and
    // UpToNul return.
    TInput(const std::uint8_t *Data, std::size_t Size) : m_Rest(reinterpret_cast<const char *>(Data), Size) {}

    // Reads big-endian: the bytes 01 02 give 258. Missing bytes count as zeros at the low end, so
    // a lone 01 read as two bytes gives 256. Eight bytes are the most that fit.
    std::uint64_t Number(std::size_t Bytes)
    {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < Bytes; ++i)
            v = v << 8 | Byte();
        return v;
    }
    std::uint8_t Byte()
    {
        if (m_Rest.empty())
            return 0;
        auto b = static_cast<std::uint8_t>(m_Rest.front());
        m_Rest.remove_prefix(1);
        return b;
    }
    // Gives fewer than Count bytes when less is left, so a caller that needs a fixed length has to
    // look at the size of the result.
    std::string_view Take(std::size_t Count)
    {
        std::string_view part = m_Rest.substr(0, Count);
        m_Rest.remove_prefix(part.size());
        return part;
    }
    bool Empty() const { return m_Rest.empty(); }
    // The bytes up to the next NUL (which is skipped), or all that is left.
    std::string_view UpToNul()
    {
        std::size_t nul = m_Rest.find('\0');
        std::string_view part = m_Rest.substr(0, nul);
        // Without a NUL, nul is npos and nul + 1 would wrap to 0, leaving the text unread; that
        // case therefore removes everything.
        m_Rest.remove_prefix(nul == std::string_view::npos ? m_Rest.size() : nul + 1);
        return part;
    }

private:
    std::string_view m_Rest;
};

// The name of the first field in which the records differ, empty when none does.
std::string DifferentField(const TMPEGAudio &A, const TMPEGAudio &B)
{
    const TMPEGInfo &a = A.Info, &b = B.Info;
#define KF_FIELD(f)                                                                                                    \
    if (a.f != b.f)                                                                                                    \
    return #f
#define KF_TEXT(f)                                                                                                     \
    if (a.f() != b.f())                                                                                                \
    return #f
    KF_FIELD(Header);
    KF_TEXT(Title);
    KF_TEXT(Artist);
    KF_TEXT(Album);
    KF_FIELD(Year);
    KF_TEXT(Comment);
    KF_FIELD(Genre);
    KF_FIELD(Track);
    KF_FIELD(Duration);
    KF_FIELD(FileLength);
    KF_FIELD(Version);
    KF_FIELD(Layer);
    KF_FIELD(SampleRate);
    KF_FIELD(BitRate);
    KF_FIELD(Mode);
    KF_FIELD(Copyright);
    KF_FIELD(Original);
    KF_FIELD(ErrorProt);
    KF_FIELD(Padding);
    KF_FIELD(FrameLength);
    KF_TEXT(FileName);
    KF_FIELD(FileDate);
    KF_TEXT(VolumeLabel);
    KF_FIELD(Selected);
#undef KF_FIELD
#undef KF_TEXT
    if (A.FirstValidHeader != B.FirstValidHeader)
        return "FirstValidHeader";
    if (A.MacroResult() != B.MacroResult())
        return "MacroResult";
    return {};
}

int g_Pumps = 0;
void CountPump()
{
    ++g_Pumps;
}

// Two MPEG-1 layer III frames of 128 kbit/s at 44,100 Hz: the smallest valid file.
std::string ValidAudio()
{
    // A frame is 144 * 128000 / 44100 = 417.96 bytes, cut to 417 as the header sets no padding.
    // The second header must start exactly there, so a change of the header's rates needs a new
    // length.
    std::string frame(417, '\0');
    const unsigned char header[4] = {0xFF, 0xFB, 0x90, 0x00};
    std::memcpy(frame.data(), header, 4);
    return frame + frame;
}

}  // namespace

void FuzzAnalysis(const std::uint8_t *Data, std::size_t Size)
{
    const std::string name = Scratch().File("audio.mp3");
    WriteFile(name, Data, Size);

    SetPumpMessagesHook(nullptr);
    TMPEGAudio plain;
    plain.SetFileName(name);

    g_Pumps = 0;
    SetPumpMessagesHook(CountPump);
    TMPEGAudio pumped;
    try {
        pumped.SetFileName(name);
    } catch (...) {
        SetPumpMessagesHook(nullptr);
        throw;
    }
    SetPumpMessagesHook(nullptr);

    const std::string field = DifferentField(plain, pumped);
    Check(field.empty(), "the pump hook changed " + field);
    Check(plain.Info.FileLength == static_cast<std::int64_t>(Size > 5 ? Size : 0), "FileLength is not the size");
    if (plain.IsValid()) {
        const TMPEGInfo &i = plain.Info;
        Check(i.SampleRate > 0 && i.BitRate > 0 && i.FrameLength > 0, "a valid record without rates");
        Check(plain.FirstValidHeader >= 0 && plain.FirstValidHeader + 4 <= static_cast<std::int64_t>(Size),
              "the first valid header lies outside the file");
    }
}

void FuzzFormatText(const std::uint8_t *Data, std::size_t Size)
{
    TInput in(Data, Size);
    const std::string_view tmpl = in.UpToNul();

    TMPEGAudio audio;
    TMPEGInfo &i = audio.Info;
    // Values a file can have: the fields the analysis fills in, in their ranges.
    i.Genre = in.Byte();
    i.Track = in.Byte();
    i.Duration = static_cast<std::uint16_t>(in.Number(2));
    i.FileLength = static_cast<std::int64_t>(in.Number(6));
    i.Version = in.Byte() & 3;
    i.Layer = in.Byte() & 3;
    i.SampleRate = static_cast<std::int32_t>(in.Number(3));
    i.BitRate = static_cast<std::int32_t>(in.Number(2));
    const std::uint8_t flags = in.Byte();
    i.Mode = flags & 3;
    i.Copyright = flags >> 2 & 1;
    i.Original = flags >> 3 & 1;
    i.ErrorProt = flags >> 4 & 1;
    i.Padding = flags >> 5 & 1;
    i.FrameLength = static_cast<std::uint16_t>(in.Number(2));
    i.Selected = static_cast<std::uint16_t>(in.Number(2));
    i.FileDate = EncodeFileDate(static_cast<std::int32_t>(in.Number(4)));
    audio.FileDateTime = FileDateToDateTime(i.FileDate);
    for (auto set : {&TMPEGInfo::SetTitle, &TMPEGInfo::SetArtist, &TMPEGInfo::SetAlbum})
        (i.*set)(in.UpToNul());
    i.Year = in.UpToNul();
    for (auto set : {&TMPEGInfo::SetComment, &TMPEGInfo::SetFileName, &TMPEGInfo::SetVolumeLabel})
        (i.*set)(in.UpToNul());

    const std::string direct = audio.FormatText(tmpl);
    // Every item, at least two characters of the template, is at most as wide as the widest
    // alignment or as its value, which no field of the input makes longer than the input.
    const std::size_t items = tmpl.size() / 2 + 1;
    Check(direct.size() <= tmpl.size() + items * (MaxItemWidth + Size + 64), "an expansion beyond its bound");
    const TTemplate once(tmpl);
    Check(once.Format(audio) == direct, "the template read once expands otherwise");
    const TMPEGAudio empty;
    Check(once.Format(empty) == empty.FormatText(tmpl), "the template read once expands otherwise for an empty file");
}

// Loads the input as a playlist with two worker settings, checks the entries' names and validity,
// then saves the list in three formats and reads each one back.
void FuzzPlaylist(const std::uint8_t *Data, std::size_t Size)
{
    // The initializer runs once per process and puts a valid audio file next to the list, so that
    // an input can name a file that really is valid.
    static const bool prepared = [] {
        const std::string audio = ValidAudio();
        WriteFile(Scratch().File("valid.mp3"), audio.data(), audio.size());
        return true;
    }();
    (void)prepared;

    const std::string playlist = Scratch().File("list.m3u");
    WriteFile(playlist, Data, Size);
    // Read on two workers and again on the calling thread alone: the same entries. Two
    // keep the threads started for each input cheap.
    struct TWorkers {
        // Runs on every way out, also when a Check throws, so the count of 1 set below does not
        // carry over to the next input.
        ~TWorkers() { SetWorkerCount(0); }
    } restore;
    SetWorkerCount(2);
    TMPEGAudioList list;
    list.LoadFromFile(playlist);
    SetWorkerCount(1);
    TMPEGAudioList alone;
    alone.LoadFromFile(playlist);
    Check(alone.Count() == list.Count(), "the workers read another number of entries");
    for (int k = 0; k < list.Count(); ++k) {
        const std::string field = DifferentField(*list.GetItem(k), *alone.GetItem(k));
        Check(field.empty(), "entry " + std::to_string(k) + " read on the workers has another " + field);
    }

    const std::string_view text(reinterpret_cast<const char *>(Data), Size);
    // An entry is a line, or an XSPF track.
    std::size_t pieces = 1;
    // Starting from 1 covers a last line without a line break. A CR LF pair counts twice, which is
    // harmless since the number serves only as an upper limit.
    for (char c : text)
        pieces += c == '\r' || c == '\n';
    for (std::size_t at = 0; (at = text.find("</track>", at)) != std::string_view::npos; ++at)
        ++pieces;
    Check(static_cast<std::size_t>(list.Count()) <= pieces, "more entries than lines and tracks");

    std::vector<std::string> valid;
    for (int k = 0; k < list.Count(); ++k) {
        const TMPEGAudio *item = list.GetItem(k);
        // An entry without a Listed record, or with one of kind Missing, stands for a file and
        // needs a full path. Any other kind names no file and so must not be valid.
        const bool namesFile = !item->Listed || item->Listed->Kind == TPlaylistEntry::TKind::Missing;
        if (namesFile)
            Check(!item->GetFileName().empty() && item->GetFileName()[0] == '/', "an entry without a full path");
        else
            Check(!item->IsValid(), "an entry that names no file is valid");
        Check(item->GetFileName().find('\0') == std::string::npos, "a name with a NUL, which opens another file");
        if (item->IsValid())
            valid.push_back(item->GetFileName());
    }
    // The round trips below expect a save to succeed because there is something valid to write;
    // without such an entry they are not tried.
    if (valid.empty())
        return;

    // Every format keeps the valid entries, and with every entry kept the names.
    for (const char *name : {"saved.m3u", "saved.pls", "saved.xspf"}) {
        const std::string saved = Scratch().File(name);
        Check(list.SaveToFile(saved) == 0, std::string("a list with valid entries was not saved as ") + name);
        TMPEGAudioList again;
        again.LoadFromFile(saved);
        std::vector<std::string> names;
        for (int k = 0; k < again.Count(); ++k)
            names.push_back(again.GetItem(k)->GetFileName());
        // Comparing the vectors also covers order and duplicates: a file listed twice must come
        // back twice, in the same places.
        Check(names == valid, std::string("the saved list reads back to other entries from ") + name);

        int leftOut = 0;
        // This save overwrites the one just checked. Entries it could not write are counted in
        // leftOut, so of 5 entries with 2 left out exactly 3 must read back.
        Check(list.SaveToFile(saved, {TPlaylistPaths::Relative, false, true}, &leftOut) == 0,
              std::string("the whole list was not saved as ") + name);
        TMPEGAudioList whole;
        whole.LoadFromFile(saved);
        Check(whole.Count() + leftOut == list.Count(), std::string("entries lost in ") + name);
    }
}

// Text the parser rejects ends the run quietly. Text it accepts must survive being written and
// parsed again, with keys and values in the same order, as they are compared by index.
void FuzzSettingsFile(const std::uint8_t *Data, std::size_t Size)
{
    const std::string_view text(reinterpret_cast<const char *>(Data), Size);
    std::vector<TRegistry::TKey> keys;
    if (ParseRegistryText(text, keys))
        return;

    // The written text may differ from the input, so the parsed keys are compared and not the two
    // texts.
    const std::string written = RegistryText(keys);
    std::vector<TRegistry::TKey> again;
    if (auto error = ParseRegistryText(written, again))
        throw TFuzzFailure("the written file does not read: line " + std::to_string(error->Line) + ": " +
                           error->Reason);
    Check(again.size() == keys.size(), "the written file has another number of keys");
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const TRegistry::TKey &a = keys[k], &b = again[k];
        Check(a.Path == b.Path, "key " + a.Path + " reads back as " + b.Path);
        Check(a.Values.size() == b.Values.size(), "key " + a.Path + " reads back with other values");
        for (std::size_t v = 0; v < a.Values.size(); ++v) {
            const TRegistry::TValue &x = a.Values[v], &y = b.Values[v];
            Check(x.Name == y.Name && x.Type == y.Type && x.Data == y.Data,
                  "value \"" + x.Name + "\" of key " + a.Path + " reads back otherwise");
        }
    }
    // The compared members are equal by now, so a difference here would come from the writer
    // depending on something else.
    Check(RegistryText(again) == written, "writing the keys again gives another text");
}

namespace {

bool SameTag(const TTagData &A, const TTagData &B)
{
    return A.Header == B.Header && A.Title == B.Title && A.Artist == B.Artist && A.Album == B.Album &&
           A.Year == B.Year && A.Comment == B.Comment && A.Genre == B.Genre;
}

// A record decoded from a block, through one more write.
void CheckStable(const TTagData &Decoded, const std::string &What)
{
    // Encoding may shorten a record the first time, but a record that came out of a block has been
    // through that already and must pass unchanged.
    Check(SameTag(BufferToTag(TagToBuffer(Decoded)), Decoded), What + " changes when written again");
    Check(Utf8Length(Decoded.Title) <= 30 && Utf8Length(Decoded.Artist) <= 30 && Utf8Length(Decoded.Album) <= 30 &&
              Utf8Length(Decoded.Year) <= 4 && Utf8Length(Decoded.Comment) <= 30,
          What + " holds a field longer than its room");
}

}  // namespace

void FuzzTagBlock(const std::uint8_t *Data, std::size_t Size)
{
    TInput in(Data, Size);
    const std::uint8_t flags = in.Byte();
    const bool allFields = flags & 1;
    const std::string audio(flags >> 1, '\x55');  // 0 to 127 bytes in front of the block
    const std::string_view oldBlock = in.Take(128);
    TTagData given;
    given.Genre = in.Byte();
    for (std::string *text : {&given.Title, &given.Artist, &given.Album, &given.Year, &given.Comment})
        *text = std::string(in.UpToNul());

    TTagBlock block{};
    std::memcpy(block.data(), oldBlock.data(), oldBlock.size());
    const TTagData old = BufferToTag(block);
    const bool hadTag = oldBlock.substr(0, 3) == "TAG";
    Check(hadTag == (old.Header == "TAG"), "the marker was read wrongly");
    if (!hadTag)
        Check(SameTag(old, TTagData{}), "a block without a marker gave fields");
    else
        CheckStable(old, "a decoded block");
    const TTagData written = BufferToTag(TagToBuffer(given));
    CheckStable(written, "a written record");

    // The same record written into a file whose last bytes are the block.
    const std::string name = Scratch().File("tagged.mp3");
    const std::string before = audio + std::string(oldBlock);
    WriteFile(name, before.data(), before.size());
    // The ID3v1 block's target: the block alone is written, as under "ID3v1 only".
    SetTagWrite(TTagWrite::V1);
    TTagObj obj;
    obj.SetFileName(name);
    obj.TagData = given;
    try {
        obj.WriteToFile(allFields);
    } catch (const Exception &e) {
        Check(before.size() < sizeof(TTagBlock), std::string("writing the tag failed: ") + e.what());
        Check(ReadFile(name) == before, "a failed write changed the file");
        return;
    }
    Check(before.size() >= sizeof(TTagBlock), "a file shorter than a tag block was written");
    Check(SameTag(obj.TagData, given), "writing changed the tag object's record");

    const std::string after = ReadFile(name);
    const bool oldTagInFile = before.compare(before.size() - 128, 3, "TAG") == 0;
    const std::size_t kept = oldTagInFile ? before.size() - 128 : before.size();
    Check(after.size() == kept + 128, "the file has a wrong size after the write");
    Check(after.compare(0, kept, before, 0, kept) == 0, "the write changed the audio data");

    // A track number in the file (a zero byte, then a non-zero one, at the end of the
    // comment) stays in both modes and leaves the comment 28 characters.
    const bool hadTrack = oldTagInFile && before[kept + 125] == 0 && before[kept + 126] != 0;
    TTagBlock result{};
    std::memcpy(result.data(), after.data() + kept, 128);
    if (hadTrack) {
        Check(result[125] == 0 && result[126] == static_cast<std::uint8_t>(before[kept + 126]),
              "the file's track number was not kept");
        result[126] = 0;  // the comment alone
    }
    const TTagData got = BufferToTag(result);
    TTagData merged = given;
    if (oldTagInFile && !allFields) {
        TTagBlock oldInFile{};
        std::memcpy(oldInFile.data(), before.data() + kept, 128);
        if (hadTrack)
            oldInFile[126] = 0;
        const TTagData current = BufferToTag(oldInFile);
        // "Not empties": a field given empty keeps the file's value.
        if (given.Title.empty())
            merged.Title = current.Title;
        if (given.Artist.empty())
            merged.Artist = current.Artist;
        if (given.Album.empty())
            merged.Album = current.Album;
        if (given.Year.empty())
            merged.Year = current.Year;
        if (given.Comment.empty())
            merged.Comment = current.Comment;
        if (given.Genre == 255)
            merged.Genre = current.Genre;
    }
    TTagBlock expected = TagToBuffer(merged);
    if (hadTrack)
        expected[125] = expected[126] = 0;  // the track's two bytes end the comment
    const TTagData want = BufferToTag(expected);
    Check(SameTag(got, want), "the written tag is not the merged record");
}

namespace {

// The oracle's own column letters: A to Z, then AA, counting from 1.
std::string Letters(long long Column)
{
    // There is no digit for zero, hence the - 1 in both places: 26 gives Z, and 28 gives B, then
    // (28 - 1) / 26 = 1 gives A, so AB. A column of 0 gives an empty name.
    std::string name;
    for (; Column > 0; Column = (Column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (Column - 1) % 26));
    return name;
}

// One half of a reference put together from the input, with the row or column it must
// name (0 when it leaves the sheet) and whether A1 marks it absolute.
struct TGivenPart {
    std::string Text;
    long long Target = 0;
    bool Absolute = false;
};

// Builds the R or C half of a reference from one byte: bits 0 and 1 pick the form, bit 2 lower
// case, bits 3 and 4 the number of leading zeros, and the upper bits the sign or extra length.
TGivenPart GivenPart(TInput &In, char Letter, long long Own, long long Limit)
{
    const std::uint8_t how = In.Byte();
    TGivenPart part;
    part.Text = how & 4 ? static_cast<char>(Letter - 'A' + 'a') : Letter;
    const std::string zeros(how >> 3 & 3, '0');
    switch (how & 3) {
    case 0:  // the own row or column
        part.Target = Own;
        break;
    case 1: {
        // The remainder runs from 0 to Limit + 2, so the values just outside both ends of the
        // sheet come up too.
        const long long n = static_cast<long long>(In.Number(3) % static_cast<std::uint64_t>(Limit + 3));
        const std::string digits = zeros + std::to_string(n);
        part.Text += digits;
        part.Absolute = true;
        // The length counts the leading zeros: three of them before a seven-digit number make ten
        // digits, and the target is 0 even if the value lies on the sheet.
        part.Target = n >= 1 && n <= Limit && digits.size() < 10 ? n : 0;
        break;
    }
    case 2: {
        // Offsets reach 2 * Limit - 1, enough to leave the sheet from any position. From row 5,
        // [-4] gives row 1 and [-5] gives 0, which is off the sheet.
        const long long m = static_cast<long long>(In.Number(3) % static_cast<std::uint64_t>(2 * Limit));
        const std::uint8_t sign = how >> 5 & 3;
        const std::string digits = zeros + std::to_string(m);
        part.Text += std::string("[") + (sign == 1 ? "-" : sign == 2 ? "+" : "") + digits + "]";
        const long long v = Own + (sign == 1 ? -m : m);
        part.Target = v >= 1 && v <= Limit && digits.size() < 10 ? v : 0;
        break;
    }
    default: {  // a number of ten digits or more leaves the sheet whatever it is
        // Gives 10 to 17 digits. Target keeps its 0, which callers turn into #REF!.
        part.Text += "1" + std::string(9 + (how >> 5), '0');
        part.Absolute = true;
        break;
    }
    }
    return part;
}

// Needs a Target other than 0, which callers test first. An absolute column 28 gives $AB, a
// relative row 5 gives 5.
std::string A1Part(const TGivenPart &Part, bool IsColumn)
{
    return (Part.Absolute ? "$" : "") + (IsColumn ? Letters(Part.Target) : std::to_string(Part.Target));
}

}  // namespace

void FuzzR1C1(const std::uint8_t *Data, std::size_t Size)
{
    TInput in(Data, Size);
    const long long row = 1 + static_cast<long long>(in.Number(3) % MaxSheetRows);
    const long long column = 1 + static_cast<long long>(in.Number(2) % MaxSheetColumns);
    const std::string_view rest = in.Take(Size);

    // Any text: it translates, within a bound ("R" alone, the own row, is the widest), and
    // one without an R or a C comes back as it is.
    const std::string any = R1C1ToA1(rest, static_cast<int>(row), static_cast<int>(column));
    Check(any.size() <= 15 * rest.size(), "a formula grew more than a reference can");
    if (rest.find_first_of("RrCc") == std::string_view::npos)
        Check(any == rest, "a formula without references changed");

    // The same bytes as the recipe of a formula whose A1 form is known piece by piece.
    TInput recipe(reinterpret_cast<const std::uint8_t *>(rest.data()), rest.size());
    static const char *const Names[] = {"ROUND(", "SUM(", "COUNTBLANK(",  "RC2X", "R1C1.5",
                                        "CR1",    "rc_1", "R1C1\xc3\xa9", "TRUE", "RC(",
                                        "R2(",    "C$3",  "R_1",          "12.5", "0"};
    static const char Separators[] = "+-*/,;&=<>^ )!";
    std::string formula, want;
    for (int token = 0; token < 64 && !recipe.Empty(); ++token) {
        const std::uint8_t kind = recipe.Byte();
        std::string text, a1;
        switch (kind % 6) {
        case 0:
        case 1: {
            const TGivenPart r = GivenPart(recipe, 'R', row, MaxSheetRows);
            const TGivenPart c = GivenPart(recipe, 'C', column, MaxSheetColumns);
            text = r.Text + c.Text;
            a1 = r.Target && c.Target ? A1Part(c, true) + A1Part(r, false) : "#REF!";
            break;
        }
        case 2:
        case 3: {  // a whole row or column, alone or as a range
            const bool isColumn = kind % 6 == 3;
            const char letter = isColumn ? 'C' : 'R';
            const long long own = isColumn ? column : row, limit = isColumn ? MaxSheetColumns : MaxSheetRows;
            const TGivenPart first = GivenPart(recipe, letter, own, limit);
            const TGivenPart last = kind & 8 ? GivenPart(recipe, letter, own, limit) : first;
            text = first.Text + (kind & 8 ? ":" + last.Text : "");
            a1 = first.Target && last.Target ? A1Part(first, isColumn) + ":" + A1Part(last, isColumn) : "#REF!";
            break;
        }
        case 4: {  // a text or a sheet name in quotes, references inside it untouched
            const char quote = kind & 8 ? '\'' : '"';
            text = quote;
            for (char ch : recipe.Take(recipe.Byte() % 16)) {
                text += ch;
                if (ch == quote)
                    text += ch;
            }
            text += quote;
            a1 = text;
            break;
        }
        default: text = a1 = Names[recipe.Byte() % std::size(Names)]; break;
        }
        const char separator = Separators[recipe.Byte() % (sizeof Separators - 1)];
        formula += text + separator;
        want += a1 + separator;
    }
    const std::string got = R1C1ToA1(formula, static_cast<int>(row), static_cast<int>(column));
    Check(got == want, "\"" + formula + "\" at R" + std::to_string(row) + "C" + std::to_string(column) + " gave \"" +
                           got + "\", not \"" + want + "\"");
}

}  // namespace kf

namespace kf {
namespace {

// A source over the fuzzer's bytes that fails the run when asked for a byte past End.
class TBoundedSource final : public TId3v2Source {
public:
    TBoundedSource(const std::uint8_t *Data, std::size_t Size, std::int64_t End) : m_Inner(Data, Size), m_End(End) {}
    // Reports the full size and not End, so a reader that goes by the size alone is caught when it
    // runs past the tag.
    std::int64_t Size() const override { return m_Inner.Size(); }
    const unsigned char *At(std::int64_t Pos, std::size_t Count, std::size_t &Available) override
    {
        // Judges the count asked for, not the bytes that exist; a request ending exactly at End is
        // allowed.
        if (Pos < 0 || Pos + static_cast<std::int64_t>(Count) > m_End)
            throw TFuzzFailure("asked for bytes " + std::to_string(Pos) + ".." + std::to_string(Pos + Count) +
                               " past the tag's end at " + std::to_string(m_End));
        return m_Inner.At(Pos, Count, Available);
    }

private:
    TId3v2Bytes m_Inner;
    std::int64_t m_End;
};

// A strict check written out here: it refuses stray continuation bytes, cut sequences, overlong
// forms, surrogates and values above 0x10FFFF. An empty text passes.
bool ValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // C0 and C1 could only start overlong forms, such as C1 81 for the letter A.
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2))
            return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
        // thus gives 2, then 0x82, then 0x20AC.
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n;
    }
    return true;
}

}  // namespace

void FuzzId3v2(const std::uint8_t *Data, std::size_t Size)
{
    // The first ten bytes count as the header and are asked for whatever they hold.
    std::int64_t end = static_cast<std::int64_t>(std::min<std::size_t>(Size, Id3v2::HeaderSize));
    Id3v2Header::THeader header;
    if (Size >= Id3v2Header::Size && Id3v2Header::Parse(Data, header))
        end = std::min<std::int64_t>(static_cast<std::int64_t>(Id3v2Header::Size) + header.TagSize,
                                     static_cast<std::int64_t>(Size));
    TBoundedSource source(Data, Size, std::max<std::int64_t>(end, static_cast<std::int64_t>(Id3v2::HeaderSize)));
    TId3v2Texts texts;
    const bool read = Id3v2::ReadTag(source, texts);
    Check(read == (Size >= Id3v2Header::Size && Id3v2Header::Parse(Data, header)), "read a tag without a header");
    for (const std::string *text : {&texts.Title, &texts.Artist, &texts.Album, &texts.Year, &texts.Comment,
                                    &texts.Genre, &texts.AlbumArtist, &texts.Disc, &texts.Composer})
        Check(ValidUtf8(*text), "a text that is not UTF-8");
    // The full frame list walks the same frames, inside the same bounds.
    TBoundedSource again(Data, Size, std::max<std::int64_t>(end, static_cast<std::int64_t>(Id3v2::HeaderSize)));
    TId3v2Frames frames;
    Check(ReadId3v2Frames(again, frames, true) == read, "the frame list and the texts disagree on the tag");
    for (const TId3v2Frame &f : frames.Frames) {
        Check(f.Offset >= 0 && f.Size >= 0 && f.DataSize >= 0, "a frame outside the tag");
        for (const std::string &t : f.Texts)
            Check(ValidUtf8(t), "a frame text that is not UTF-8");
        Check(ValidUtf8(f.Description), "a description that is not UTF-8");
    }
}

namespace {

// TagLib over the bytes of one tag.
class TTagBytes : public TagLib::File {
public:
    explicit TTagBytes(TagLib::IOStream *Stream) : TagLib::File(Stream) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

// The pictures of the tag at the start of Bytes, as TagLib reads them.
std::vector<std::string> Pictures(const std::string &Bytes)
{
    std::vector<std::string> pictures;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(Bytes.data(), static_cast<unsigned>(Bytes.size())));
    TTagBytes file(&stream);
    TagLib::ID3v2::Tag tag(&file, 0);
    for (TagLib::ID3v2::Frame *f : tag.frameList("APIC"))
        if (auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(f))
            pictures.emplace_back(p->picture().data(), p->picture().size());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// The APIC frames of a v2.3 or v2.4 tag as they stand in its bytes, header and all, in a
// walk from the first frame to the first that is none.
std::vector<std::string> PictureFrames(const std::string &Tag)
{
    std::vector<std::string> frames;
    Id3v2Header::THeader header;
    if (Tag.size() < Id3v2Header::Size ||
        !Id3v2Header::Parse(reinterpret_cast<const unsigned char *>(Tag.data()), header))
        return frames;
    const std::size_t end = std::min<std::size_t>(Tag.size(), Id3v2Header::Size + header.TagSize);
    for (std::size_t at = Id3v2Header::Size; at + 10 <= end;) {
        const auto *b = reinterpret_cast<const unsigned char *>(Tag.data() + at);
        if (!std::all_of(b, b + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
            break;
        // v2.4 sizes are syncsafe; one that is not is read whole, as TagLib does, and its
        // frame is left out.
        const bool syncsafe = header.Major == 4 && !((b[4] | b[5] | b[6] | b[7]) & 0x80);
        std::size_t size = 0;
        for (int i = 4; i < 8; ++i)
            size = syncsafe ? size << 7 | b[i] : size << 8 | b[i];
        if (size > end - at - 10)
            break;
        if (Tag.compare(at, 4, "APIC") == 0 && (syncsafe || header.Major == 3))
            frames.push_back(Tag.substr(at, 10 + size));
        at += 10 + size;
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

class TRecordCapture : public TTagCopyWatcher {
public:
    void BeforeReplace(const TTagCopyChange &Change) override { Last = Change; }
    TTagCopyChange Last;
};

}  // namespace

void FuzzId3v2Write(const std::uint8_t *Data, std::size_t Size)
{
    // Some audio after whatever the input holds, so that a tag's end is never the file's.
    std::string old(reinterpret_cast<const char *>(Data), Size);
    for (int i = 0; i < 64; ++i)
        old += "\xff\xfb\x90\x64"
               "audio-";
    const std::string path = Scratch().File("write.mp3");
    WriteFile(path, old.data(), old.size());
    Id3v2Header::THeader header;
    const bool hasTag = Id3v2Header::Parse(reinterpret_cast<const unsigned char *>(old.data()), header) &&
                        Id3v2Header::TotalLength(header) <= static_cast<std::int64_t>(old.size());
    const std::size_t oldEnd = hasTag ? static_cast<std::size_t>(Id3v2Header::TotalLength(header)) : 0;

    TRecordCapture capture;
    TId3v2Change change;
    change.Title = "Fuzzed title";
    try {
        TTagCopyWatch watch(capture);
        WriteTags(path, change, nullptr, true);
    } catch (const Exception &) {
        Check(ReadFile(path) == old, "a failed write changed the file");
        return;
    }
    const std::string now = ReadFile(path);
    Id3v2Header::THeader written;
    Check(Id3v2Header::Parse(reinterpret_cast<const unsigned char *>(now.data()), written), "no tag header written");
    const auto newEnd = static_cast<std::size_t>(Id3v2Header::TotalLength(written));
    Check(newEnd <= now.size(), "the new tag runs past the file");
    Check(now.substr(newEnd) == old.substr(oldEnd), "the bytes after the tag changed");
    TId3v2Bytes source(reinterpret_cast<const unsigned char *>(now.data()), now.size());
    TId3v2Texts texts;
    Check(Id3v2::ReadTag(source, texts) && texts.Title == "Fuzzed title", "the new tag does not read back");
    // A picture frame of the tag's own version keeps its bytes; one that TagLib converts
    // (v2.2's, or one of a tag unsynchronised whole) keeps its picture as TagLib reads it.
    const bool walkable = header.Major >= 3 && header.Major == written.Major &&
                          !(header.Flags & (Id3v2Header::FlagUnsynchronisation | Id3v2Header::FlagExtendedHeader));
    if (hasTag && walkable) {
        // Every well-formed one is still there as it was; TagLib may add what it made of
        // one whose size it read past the format.
        const std::vector<std::string> was = PictureFrames(old.substr(0, oldEnd));
        const std::vector<std::string> is = PictureFrames(now.substr(0, newEnd));
        Check(std::includes(is.begin(), is.end(), was.begin(), was.end()), "a picture changed");
    } else if (hasTag)
        Check(Pictures(now.substr(0, newEnd)) == Pictures(old.substr(0, oldEnd)), "a picture changed");
    Check(capture.Last.HeadWritten, "the head write was not told");
    TFile file;
    Check(file.Open(path) == 0, "the file cannot be read");
    Check(TagRegion::StateOf(file, capture.Last.RegionRecord) == TagRegion::TState::New, "the record misses the file");
    std::string rebuilt;
    Check(TagRegion::Rebuild(file, capture.Last.RegionRecord, rebuilt) && rebuilt == old.substr(0, oldEnd),
          "the record does not give the old tag back");
    // The common text edit, written without TagLib where it can be, is TagLib's way's bytes.
    const std::string byTagLib = Scratch().File("write-taglib.mp3");
    WriteFile(byTagLib, old.data(), old.size());
    SetTextEditsWithoutTagLib(false);
    bool tagLibWrote = true;
    try {
        WriteTags(byTagLib, change, nullptr, true);
    } catch (const Exception &) {
        tagLibWrote = false;
    }
    SetTextEditsWithoutTagLib(true);
    Check(tagLibWrote && ReadFile(byTagLib) == now, "the direct write differs from TagLib's way");
}

}  // namespace kf
