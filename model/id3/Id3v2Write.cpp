#include "model/id3/Id3v2Write.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <taglib/id3v2tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include "model/id3/Id3v2Frames.h"
#include "model/id3/Id3v2Header.h"
#include "model/id3/Id3v2TextEdit.h"
#include "model/journal/TagRegion.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Translatable.h"
#include "platform/UncutWrite.h"

namespace {

// The watcher of this thread's tag writes.
thread_local TTagCopyWatcher *CurrentWatcher = nullptr;
std::atomic<bool> KeepModified{false};
std::atomic<bool> TextEditsWithoutTagLib{true};

// How long a write waits for another writer of the same file.
constexpr int LockWaitMs = 2000;
// The padding a tag that outgrew its old size gets, at the least.
constexpr std::int64_t MinPadding = 1024;

std::int64_t HeadLength(const TFile &File, std::int64_t Size)
{
    return Id3v2Header::TagsEnd(Size, [&](std::int64_t Pos, unsigned char *Bytes) {
        std::size_t got = 0;
        return File.ReadAt(Bytes, Id3v2Header::Size, Pos, got) == 0 && got == Id3v2Header::Size;
    });
}

// The file a link points at: the link itself stays.
std::string RealTarget(const std::string &name)
{
    char buffer[PATH_MAX];
    return realpath(name.c_str(), buffer) ? std::string(buffer) : name;
}

TFileStamp StampOf(const TFileIdentity &Id)
{
    TFileStamp stamp;
    stamp.Size = Id.Size;
    stamp.MTimeNs = Id.MTimeNs;
    stamp.Device = Id.Device;
    stamp.Inode = Id.Inode;
    return stamp;
}

// The file open for writing and locked against other writers, or the reason it may not
// be written: the user's permissions (mode, ACL, a read-only mount, an immutable file) all
// read "Permission denied", before anything changes.
TFile OpenForWriting(const std::string &Target, const std::string &Shown, TFileIdentity *Identity = nullptr)
{
    for (int tries = 0;; ++tries) {
        TFile file;
        int err = file.Open(Target, TFile::TAccess::ReadWrite);
        if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY)
            err = EACCES;
        if (err == 0 && file.WriteRefusal() != 0)
            err = EACCES;
        if (err)
            throw FileError(TFileAction::Write, Shown, err);
        if ((err = file.Lock(TFile::TLock::Exclusive, LockWaitMs))) {
            if (err == EWOULDBLOCK)
                throw EInOutError(err, TErrorText(QT_TRANSLATE_NOOP("Exception", "%1 is being written by another "
                                                                                 "program; its tags were not written"),
                                                  {Shown}));
            throw FileError(TFileAction::Write, Shown, err);
        }
        // The writer before us may have replaced the file by a copy: the name's file is
        // the one to write.
        struct stat st;
        TFileIdentity id;
        if (file.Identity(id) == 0 && stat(Target.c_str(), &st) == 0 && id.SameFile(FileIdentityOf(st))) {
            if (Identity)
                *Identity = id;
            return file;
        }
        if (tries == 10)
            throw FileError(TFileAction::Write, Shown, ESTALE);
    }
}

}  // namespace

struct TTagWriteBatch::TState {
    bool Rehearsing = true;
    // The time each file rehearsed was told, by the file written.
    std::unordered_map<std::string, std::int64_t> Times;
};

struct TTagWriteLock::THeld {
    std::string Target;
    TFile File;
};

namespace {

thread_local TTagWriteLock::THeld *CurrentLock = nullptr;
thread_local TTagWriteBatch::TState *CurrentBatch = nullptr;

// A TagLib file over the bytes of one tag, so that the tag is read from memory.
class TRegionFile : public TagLib::File {
public:
    explicit TRegionFile(TagLib::IOStream *Stream) : TagLib::File(Stream) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

// One frame of a tag: where it starts (its header) and its whole length.
struct TFrameSpan {
    std::int64_t Offset = 0;
    std::int64_t Length = 0;
    std::string_view Id;
    // False for a v2.4 frame whose size is no syncsafe number: a reader that keeps to the
    // format stops there, so it is never written back as it was.
    bool WellFormed = true;
};

std::uint32_t BigEndian(const unsigned char *B, int Count)
{
    std::uint32_t n = 0;
    for (int i = 0; i < Count; ++i)
        n = n << 8 | B[i];
    return n;
}

bool Syncsafe(const unsigned char *B, std::uint32_t &N)
{
    N = 0;
    for (int i = 0; i < 4; ++i) {
        if (B[i] & 0x80)
            return false;
        N = N << 7 | B[i];
    }
    return true;
}

// The frames of the tag Region, one after another from the first; End where they end (the
// padding or what cannot be read as a frame begins). A tag unsynchronised whole (before
// v2.4) has no frames to tell here.
void FrameSpans(std::string_view Region, const Id3v2Header::THeader &Header, std::vector<TFrameSpan> &Frames,
                std::int64_t &End)
{
    Frames.clear();
    const auto *bytes = reinterpret_cast<const unsigned char *>(Region.data());
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(Region.size()),
                                                    Id3v2Header::Size + static_cast<std::int64_t>(Header.TagSize));
    std::int64_t at = Id3v2Header::Size;
    End = at;
    if (Header.Major < 4 && (Header.Flags & Id3v2Header::FlagUnsynchronisation))
        return;
    if (Header.Flags & Id3v2Header::FlagExtendedHeader) {
        if (Header.Major == 2 || at + 4 > end)
            return;
        std::uint32_t size = 0;
        if (Header.Major == 3)
            size = BigEndian(bytes + at, 4) + 4;
        else if (!Syncsafe(bytes + at, size))
            return;
        at += size;
        End = at;
    }
    const int idLength = Header.Major == 2 ? 3 : 4;
    const int headLength = Header.Major == 2 ? 6 : 10;
    while (at + headLength <= end) {
        const unsigned char *h = bytes + at;
        const bool idOk = std::all_of(h, h + idLength,
                                      [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
        if (!idOk)
            break;
        // A v2.4 size that is no syncsafe number is read whole, as TagLib reads it.
        std::uint32_t size = 0;
        bool wellFormed = true;
        if (Header.Major == 2)
            size = BigEndian(h + 3, 3);
        else if (Header.Major == 3 || !(wellFormed = Syncsafe(h + 4, size)))
            size = BigEndian(h + 4, 4);
        if (size > static_cast<std::uint64_t>(end - at - headLength))
            break;
        const std::int64_t length = headLength + static_cast<std::int64_t>(size);
        Frames.push_back(
            {at, length, Region.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(idLength)), wellFormed});
        at += length;
        End = at;
    }
}

void PutSyncsafe(std::string &Out, std::size_t At, std::uint32_t N)
{
    for (int i = 3; i >= 0; --i) {
        Out[At + static_cast<std::size_t>(i)] = static_cast<char>(N & 0x7F);
        N >>= 7;
    }
}

// The new tag laid out: header, frames, zeros to Total bytes.
struct TLayout {
    std::string Bytes;
    std::vector<TagRegion::TKept> Kept;
};

// The rendered frames of Rendered in an order that keeps the old tag's bytes where they
// can stay: the frames kept byte for byte in the old order, each changed frame of its old
// length in its old place, the other changed and new frames after them. No kept frame
// then lies nearer the end than it did, which lets a cut-short write over the old tag be
// taken back.
// What TagLib, reading and writing the tag unchanged, does to the old frames other than
// giving them back as they were: each frame it renders differently (a field it normalises,
// an encoding byte it cannot read), with that rendering, and each frame it leaves out
// though it is of the tag's version (one flagged to be dropped when the tag is altered).
struct TTagLibDeparture {
    std::vector<std::pair<std::string, std::size_t>> Rendered;
    std::vector<bool> Dropped;  // by old frame
};

TLayout Arrange(std::string_view Old, const std::vector<TFrameSpan> &OldFrames, std::string_view Rendered,
                unsigned Major, const TTagLibDeparture &Departure)
{
    Id3v2Header::THeader header;
    std::vector<TFrameSpan> frames;
    std::int64_t end = 0;
    Id3v2Header::Parse(reinterpret_cast<const unsigned char *>(Rendered.data()), header);
    FrameSpans(Rendered, header, frames, end);
    auto bytesOf = [](std::string_view Tag, const TFrameSpan &F) {
        return Tag.substr(static_cast<std::size_t>(F.Offset), static_cast<std::size_t>(F.Length));
    };
    // What each new frame is written as: TagLib's bytes, or the old frame's own where the
    // change left it and TagLib only rendered it differently.
    std::vector<std::string_view> out(frames.size());
    std::vector<int> keptAs(OldFrames.size(), -1);
    std::vector<bool> isKept(frames.size(), false), placed(frames.size(), false);
    for (std::size_t n = 0; n < frames.size(); ++n) {
        out[n] = bytesOf(Rendered, frames[n]);
        for (std::size_t o = 0; o < OldFrames.size() && !isKept[n]; ++o)
            if (keptAs[o] < 0 && OldFrames[o].Length == frames[n].Length && bytesOf(Old, OldFrames[o]) == out[n]) {
                keptAs[o] = static_cast<int>(n);
                isKept[n] = true;
            }
        for (const auto &[rendered, o] : Departure.Rendered)
            if (!isKept[n] && keptAs[o] < 0 && rendered == out[n]) {
                keptAs[o] = static_cast<int>(n);
                isKept[n] = true;
                out[n] = bytesOf(Old, OldFrames[o]);
            }
    }
    TLayout layout;
    layout.Bytes.assign(Rendered.substr(0, Id3v2Header::Size));
    layout.Bytes[3] = static_cast<char>(Major);
    layout.Bytes[4] = 0;
    layout.Bytes[5] = 0;
    auto put = [&](std::size_t n) {
        placed[n] = true;
        layout.Bytes.append(out[n]);
    };
    for (std::size_t o = 0; o < OldFrames.size(); ++o) {
        if (o < Departure.Dropped.size() && Departure.Dropped[o]) {
            // Left out by TagLib alone, not by the change: it stays as it was.
            layout.Kept.push_back(
                {OldFrames[o].Offset, static_cast<std::int64_t>(layout.Bytes.size()), OldFrames[o].Length});
            layout.Bytes.append(Old.substr(static_cast<std::size_t>(OldFrames[o].Offset),
                                           static_cast<std::size_t>(OldFrames[o].Length)));
            continue;
        }
        if (keptAs[o] >= 0) {
            const auto n = static_cast<std::size_t>(keptAs[o]);
            layout.Kept.push_back({OldFrames[o].Offset, static_cast<std::int64_t>(layout.Bytes.size()),
                                   static_cast<std::int64_t>(out[n].size())});
            put(n);
            continue;
        }
        for (std::size_t n = 0; n < frames.size(); ++n)
            if (!isKept[n] && !placed[n] && frames[n].Id == OldFrames[o].Id &&
                frames[n].Length == OldFrames[o].Length) {
                put(n);
                break;
            }
    }
    for (std::size_t n = 0; n < frames.size(); ++n)
        if (!placed[n])
            put(n);
    return layout;
}

// Whether Change sets the field that frame Id holds.
bool ChangeSets(const TId3v2Change &Change, std::string_view Id)
{
    if (Id == "TIT2" || Id == "TT2")
        return Change.Title.has_value();
    if (Id == "TPE1" || Id == "TP1")
        return Change.Artist.has_value();
    if (Id == "TALB" || Id == "TAL")
        return Change.Album.has_value();
    if (Id == "TDRC" || Id == "TYER" || Id == "TYE" || Id == "TDAT" || Id == "TIME")
        return Change.Year.has_value();
    if (Id == "COMM" || Id == "COM")
        return Change.Comment.has_value();
    if (Id == "TCON" || Id == "TCO")
        return Change.Genre.has_value();
    if (Id == "TRCK" || Id == "TRK")
        return Change.Track.has_value();
    return false;
}

TTagLibDeparture RenderedDifferently(std::string_view Old, const std::vector<TFrameSpan> &OldFrames,
                                     const Id3v2Header::THeader &OldHeader, unsigned Major)
{
    TTagLibDeparture departure;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(Old.data(), static_cast<unsigned>(Old.size())));
    TRegionFile region(&stream);
    TagLib::ID3v2::Tag tag(&region, 0);
    const TagLib::ByteVector bytes = tag.render(Major == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3);
    const std::string_view rendered(bytes.data(), bytes.size());
    Id3v2Header::THeader header;
    std::vector<TFrameSpan> frames;
    std::int64_t end = 0;
    if (!Id3v2Header::Parse(reinterpret_cast<const unsigned char *>(rendered.data()), header))
        return departure;
    FrameSpans(rendered, header, frames, end);
    // Frames of another version (v2.2's) are TagLib's to convert: none of them is put back.
    const bool sameVersion = OldHeader.Major == Major;
    departure.Dropped.assign(OldFrames.size(), false);
    auto bytesOf = [](std::string_view Tag, const TFrameSpan &F) {
        return Tag.substr(static_cast<std::size_t>(F.Offset), static_cast<std::size_t>(F.Length));
    };
    // TagLib keeps the order of most frames but puts those it converts for v2.3 (TCON,
    // TYER's date) after the others: an old frame pairs with one rendered as it was
    // wherever it lies, else with the first rendered frame of its ID left over; one with
    // neither TagLib left out. A frame that is not well formed is never put back as it was.
    std::vector<int> pairedWith(OldFrames.size(), -1);
    std::vector<bool> used(frames.size(), false);
    if (sameVersion) {
        for (std::size_t o = 0; o < OldFrames.size(); ++o)
            for (std::size_t n = 0; n < frames.size() && pairedWith[o] < 0; ++n)
                if (!used[n] && bytesOf(rendered, frames[n]) == bytesOf(Old, OldFrames[o])) {
                    used[n] = true;
                    pairedWith[o] = static_cast<int>(n);
                }
        for (std::size_t o = 0; o < OldFrames.size(); ++o)
            for (std::size_t n = 0; n < frames.size() && pairedWith[o] < 0; ++n)
                if (!used[n] && frames[n].Id == OldFrames[o].Id) {
                    used[n] = true;
                    pairedWith[o] = static_cast<int>(n);
                    if (OldFrames[o].WellFormed)
                        departure.Rendered.emplace_back(std::string(bytesOf(rendered, frames[n])), o);
                }
    }
    for (std::size_t o = 0; o < OldFrames.size(); ++o)
        departure.Dropped[o] = pairedWith[o] < 0 && sameVersion && OldFrames[o].WellFormed;
    return departure;
}

// The bytes of the tag with its size set, padded with zeros to Total bytes.
void Pad(std::string &Tag, std::int64_t Total)
{
    Tag.resize(static_cast<std::size_t>(Total), '\0');
    PutSyncsafe(Tag, 6, static_cast<std::uint32_t>(Total - static_cast<std::int64_t>(Id3v2Header::Size)));
}

// The ID3v1 block of a file of Size bytes whose head ends at HeadEnd: whether it ends in one.
bool EndsInV1(const TFile &File, std::int64_t Size, std::int64_t HeadEnd)
{
    const auto block = static_cast<std::int64_t>(Id3v1::BlockSize);
    if (Size - block < HeadEnd || Size <= block)
        return false;
    unsigned char marker[Id3v1::Marker.Size];
    std::size_t got = 0;
    return File.ReadAt(marker, sizeof marker, Size - block, got) == 0 && got == sizeof marker &&
           Id3v1::HasMarker(marker);
}

std::int64_t NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void Tell(const TTagCopyChange &Change)
{
    if (CurrentWatcher)
        CurrentWatcher->BeforeReplace(Change);
}

}  // namespace

TTagWriteLock::TTagWriteLock(const std::string &FileName)
    : m_Held(new THeld{RealTarget(FileName), {}}), m_Previous(CurrentLock)
{
    try {
        m_Held->File = OpenForWriting(m_Held->Target, FileName);
    } catch (...) {
        delete m_Held;
        throw;
    }
    CurrentLock = m_Held;
}

TTagWriteLock::~TTagWriteLock()
{
    CurrentLock = m_Previous;
    delete m_Held;
}

TTagWriteBatch::TTagWriteBatch() : m_State(new TState), m_Previous(CurrentBatch)
{
    CurrentBatch = m_State;
}

TTagWriteBatch::~TTagWriteBatch()
{
    CurrentBatch = m_Previous;
    delete m_State;
}

void TTagWriteBatch::Rehearsed()
{
    m_State->Rehearsing = false;
}

bool RehearsingTagWrites()
{
    return CurrentBatch && CurrentBatch->Rehearsing;
}

TTagCopyWatch::TTagCopyWatch(TTagCopyWatcher &Watcher) : m_Previous(CurrentWatcher)
{
    CurrentWatcher = &Watcher;
}

TTagCopyWatch::~TTagCopyWatch()
{
    CurrentWatcher = m_Previous;
}

void SetKeepModificationTime(bool On)
{
    KeepModified = On;
}

bool GetKeepModificationTime()
{
    return KeepModified;
}

void SetTextEditsWithoutTagLib(bool On)
{
    TextEditsWithoutTagLib = On;
}

std::int64_t Id3v2HeadLength(const std::string &FileName)
{
    TFile file;
    std::int64_t size = 0;
    if (file.Open(FileName) != 0 || file.Size(size) != 0)
        return -1;
    return HeadLength(file, size);
}

void WriteTags(const std::string &FileName, const TId3v2Change &Change, const TId3v1Block *V1Block, bool CreateV2)
{
    // A tag with a cover makes buffers of a few hundred kB, several per write: kept in
    // the heap for the next file instead of mapped, zeroed and unmapped for each one, which
    // took two thirds of a run over many files.
    static std::once_flag heap;
    std::call_once(heap, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
    });
    const std::string target = RealTarget(FileName);
    // The lock this thread holds on the file already, or one for this write alone.
    TFile own;
    const bool holding = CurrentLock && CurrentLock->Target == target;
    TFileIdentity before;
    if (!holding)
        own = OpenForWriting(target, FileName, &before);
    TFile &file = holding ? CurrentLock->File : own;
    if (holding)
        if (const int err = file.Identity(before))
            throw FileError(TFileAction::Read, FileName, err);
    auto fail = [&](int Err) { throw FileError(TFileAction::Write, FileName, Err); };
    // The time the file will have once written, set by the writer itself so that the
    // journal can note the stamp before the first byte.
    std::int64_t mtime = KeepModified ? before.MTimeNs : NowNs();
    // A batch told first: the time told then is the one the file gets.
    const bool rehearsing = CurrentBatch && CurrentBatch->Rehearsing;
    if (CurrentBatch && !KeepModified) {
        if (rehearsing) {
            CurrentBatch->Times[target] = mtime;
        } else if (const auto told = CurrentBatch->Times.find(target); told != CurrentBatch->Times.end()) {
            mtime = told->second;
            CurrentBatch->Times.erase(told);
        }
    }

    // The first tag, read whole: the frames the change keeps are compared byte for byte.
    // Its header with the first frame headers, in one read.
    Id3v2Header::THeader header;
    thread_local std::string start;
    start.resize(Id3v2TextEdit::StartRead);
    std::size_t startGot = 0;
    if (const int err = file.ReadAt(start.data(), start.size(), 0, startGot))
        throw FileError(TFileAction::Read, FileName, err);
    const std::string_view startBytes(start.data(), startGot);
    bool hasTag = startGot >= Id3v2Header::Size &&
                  Id3v2Header::Parse(reinterpret_cast<const unsigned char *>(start.data()), header);
    hasTag = hasTag && Id3v2Header::TotalLength(header) <= before.Size;
    const std::int64_t oldLength = hasTag ? Id3v2Header::TotalLength(header) : 0;

    TTagCopyChange change;
    change.Path = target;
    change.Before = StampOf(before);
    change.OldHeadLength = oldLength;
    change.NewHeadLength = oldLength;
    change.V1Written = V1Block != nullptr;
    if (V1Block)
        change.V1Bytes.assign(reinterpret_cast<const char *>(V1Block->data()), V1Block->size());
    const bool replaceV1 = V1Block && EndsInV1(file, before.Size, oldLength);

    const std::int64_t v1Growth = V1Block && !replaceV1 ? static_cast<std::int64_t>(Id3v1::BlockSize) : 0;
    // The file's change in place as one uncut job (WriteUncut), which a kill of Kelvane
    // cannot stop between its steps: the ID3v1 block first (an append the file cannot take
    // fails, and is cut away again, before the tag moves), then the tag's Count bytes at At,
    // then the time. Only the owner may give a file a time of its choosing: another
    // writer's file keeps the system's, and the journal notes it after the write.
    auto writeUncut = [&](std::int64_t At, const char *Bytes, std::size_t Count) {
        TWritePiece pieces[2];
        std::size_t count = 0;
        if (V1Block)
            pieces[count++] = {replaceV1 ? before.Size - static_cast<std::int64_t>(Id3v1::BlockSize) : before.Size,
                               V1Block->data(), V1Block->size()};
        if (Count > 0)
            pieces[count++] = {At, Bytes, Count};
        TUncutJob job;
        job.Pieces = {pieces, count};
        job.CutBackTo = v1Growth > 0 ? before.Size : -1;
        job.MTimeNs = mtime;
        const TUncutOutcome outcome = WriteUncut(file, job);
        if (outcome.Error)
            fail(outcome.Error);
        if (outcome.TimeError && outcome.TimeError != EPERM)
            fail(outcome.TimeError);
    };

    if (Change.Empty() || (!hasTag && !CreateV2)) {
        // The ID3v1 block alone, in place.
        if (!V1Block)
            return;
        change.HasAfter = true;
        change.After = {before.Size + v1Growth, mtime};
        Tell(change);
        if (rehearsing)
            return;
        writeUncut(0, nullptr, 0);
        return;
    }

    // The tag's in-place write, once the watcher knows it: the tag's bytes [First, Last),
    // which are all that differ from the old tag's, with the ID3v1 block in one uncut job.
    auto writeInPlace = [&](const char *Tag, std::size_t First, std::size_t Last) {
        change.HeadWritten = true;
        change.InPlace = true;
        change.NewHeadLength = oldLength;
        change.HasAfter = true;
        change.After = {before.Size + v1Growth, mtime};
        Tell(change);
        if (rehearsing)
            return;
        writeUncut(static_cast<std::int64_t>(First), Tag + First, Last > First ? Last - First : 0);
    };

    // The common text edit of a tag it fits in, without TagLib: the frame headers walked,
    // the changed frames built, the kept ones read once, straight into their new place; the
    // journal's record made only when a journal listens. The buffers stay for the next file.
    thread_local Id3v2TextEdit::TPlan plan;
    if (hasTag && TextEditsWithoutTagLib && Id3v2TextEdit::Plan(file, header, oldLength, Change, plan, startBytes)) {
        thread_local std::string oldTag, newTag;
        const auto length = static_cast<std::size_t>(oldLength);
        const bool journal = CurrentWatcher != nullptr;
        if (newTag.size() < length)
            newTag.resize(length);
        auto readInto = [&](std::string &Into, std::int64_t From, std::int64_t To) {
            if (To <= From)
                return;
            const auto count = static_cast<std::size_t>(To - From);
            std::size_t got = 0;
            if (const int err = file.ReadAt(Into.data() + From, count, From, got))
                throw FileError(TFileAction::Read, FileName, err);
            if (got != count)
                throw FileError(TFileAction::Read, FileName, EIO);
        };
        std::vector<TagRegion::TKept> kept;
        if (journal) {
            // The record reads of the old tag what the write does not keep (its header, the
            // changed frames, the padding) and names the kept frames by the new tag's bytes,
            // which outside [First, End) are the old tag's: its first frames and zeros.
            if (oldTag.size() < length)
                oldTag.resize(length);
            std::int64_t at = 0;
            for (const Id3v2TextEdit::TItem &item : plan.Items)
                if (item.Built < 0) {
                    readInto(oldTag, at, item.OldOffset);
                    at = item.OldOffset + item.Length;
                    kept.push_back({item.OldOffset, item.NewOffset, item.Length});
                }
            readInto(oldTag, at, oldLength);
            readInto(newTag, 0, plan.First);
            std::memset(newTag.data() + plan.End, 0, length - static_cast<std::size_t>(plan.End));
        }
        if (!Id3v2TextEdit::Fill(file, plan, newTag))
            throw FileError(TFileAction::Read, FileName, EIO);
        if (journal)
            change.RegionRecord = TagRegion::Encode(std::string_view(oldTag.data(), length),
                                                    std::string_view(newTag.data(), length), kept, true);
        writeInPlace(newTag.data(), static_cast<std::size_t>(plan.First), static_cast<std::size_t>(plan.End));
        // A tag of many megabytes is not held on to.
        constexpr std::size_t Held = 8 << 20;
        if (newTag.size() > Held || oldTag.size() > Held) {
            std::string().swap(newTag);
            std::string().swap(oldTag);
        }
        return;
    }

    std::string old(static_cast<std::size_t>(oldLength), '\0');
    std::size_t got = 0;
    if (const int err = file.ReadAt(old.data(), old.size(), 0, got))
        throw FileError(TFileAction::Read, FileName, err);
    if (got != old.size())
        throw FileError(TFileAction::Read, FileName, EIO);
    unsigned major = 3;
    TagLib::ByteVector rendered;
    {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(old.data(), static_cast<unsigned>(old.size())));
        TRegionFile region(&stream);
        TagLib::ID3v2::Tag tag;
        TagLib::ID3v2::Tag parsed(&region, 0);
        TagLib::ID3v2::Tag &edited = hasTag ? parsed : tag;
        if (hasTag)
            major = header.Major >= 4 ? 4 : 3;
        // A frame of a field the change sets that TagLib holds undecoded (compressed or
        // encrypted) would take no text, and one whose encoding byte names no encoding
        // would be written without it: the first gives way to the new frame, the second
        // gets an encoding that holds any text.
        // A second frame of the field (TagLib sets the first) would keep the old text beside
        // the new one: it goes. The first is made fit to take the new text.
        for (const char *id : {"TIT2", "TPE1", "TALB", "TDRC", "TYER", "TCON", "TRCK"})
            if (ChangeSets(Change, id)) {
                bool first = true;
                for (TagLib::ID3v2::Frame *f : TagLib::ID3v2::FrameList(edited.frameList(id))) {
                    auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(f);
                    if (!text || !first) {
                        edited.removeFrame(f);
                        continue;
                    }
                    if (const int encoding = text->textEncoding();
                        encoding < TagLib::String::Latin1 || encoding > TagLib::String::UTF8)
                        text->setTextEncoding(major == 4 ? TagLib::String::UTF8 : TagLib::String::UTF16);
                    first = false;
                }
            }
        ApplyId3v2Change(edited, Change);
        rendered = edited.render(major == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3);
        // A frame flagged to be dropped once the tag is altered takes the new text with it
        // when TagLib writes the tag: such a field is set again in a frame of its own.
        const std::pair<const char *, const std::optional<std::string> *> texts[] = {
            {"TIT2", &Change.Title}, {"TPE1", &Change.Artist}, {"TALB", &Change.Album}, {"TCON", &Change.Genre}};
        bool again = false;
        for (const auto &[id, value] : texts)
            if (*value && !(*value)->empty() && rendered.find(TagLib::ByteVector(id, 4)) < 0) {
                edited.removeFrames(id);
                again = true;
            }
        if (again) {
            ApplyId3v2Change(edited, Change);
            rendered = edited.render(major == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3);
        }
    }
    std::vector<TFrameSpan> oldFrames;
    std::int64_t framesEnd = Id3v2Header::Size;
    if (hasTag)
        FrameSpans(old, header, oldFrames, framesEnd);
    const std::string_view newTag(rendered.data(), rendered.size());
    // Read and written again only when an old frame the change had no reason to touch is
    // not among the new ones as it was.
    TTagLibDeparture departure;
    if (hasTag) {
        Id3v2Header::THeader newHeader;
        std::vector<TFrameSpan> newFrames;
        std::int64_t newEnd = 0;
        Id3v2Header::Parse(reinterpret_cast<const unsigned char *>(newTag.data()), newHeader);
        FrameSpans(newTag, newHeader, newFrames, newEnd);
        const std::string_view oldTag(old);
        auto bytesOf = [](std::string_view Tag, const TFrameSpan &F) {
            return Tag.substr(static_cast<std::size_t>(F.Offset), static_cast<std::size_t>(F.Length));
        };
        const bool lost = std::any_of(oldFrames.begin(), oldFrames.end(), [&](const TFrameSpan &F) {
            if (ChangeSets(Change, F.Id))
                return false;
            return std::none_of(newFrames.begin(), newFrames.end(), [&](const TFrameSpan &N) {
                return N.Length == F.Length && bytesOf(newTag, N) == bytesOf(oldTag, F);
            });
        });
        if (lost) {
            departure = RenderedDifferently(old, oldFrames, header, major);
            // A frame of a field the change sets is the change's, whatever TagLib did to it.
            for (std::size_t o = 0; o < departure.Dropped.size(); ++o)
                departure.Dropped[o] = departure.Dropped[o] && !ChangeSets(Change, oldFrames[o].Id);
        }
    }
    TLayout layout = Arrange(old, oldFrames, newTag, major, departure);
    const auto content = static_cast<std::int64_t>(layout.Bytes.size());
    const bool inPlace = hasTag && content <= oldLength;
    if (inPlace) {
        Pad(layout.Bytes, oldLength);
    } else {
        // Room for the next edit: what the old tag had, and 1 KiB at the least.
        const std::int64_t oldPadding = hasTag ? std::max<std::int64_t>(0, oldLength - framesEnd) : 0;
        Pad(layout.Bytes, content + std::max(MinPadding, oldPadding));
    }
    change.HeadWritten = true;
    change.InPlace = inPlace;
    change.NewHeadLength = static_cast<std::int64_t>(layout.Bytes.size());
    // The record that brings the old tag back, for the journal alone.
    if (CurrentWatcher)
        change.RegionRecord = TagRegion::Encode(old, layout.Bytes, layout.Kept, inPlace);

    if (inPlace) {
        // One write of the bytes that differ, after the journal holds what brings them back.
        std::size_t first = 0;
        while (first < old.size() && old[first] == layout.Bytes[first])
            ++first;
        std::size_t last = old.size();
        while (last > first && old[last - 1] == layout.Bytes[last - 1])
            --last;
        writeInPlace(layout.Bytes.data(), first, last);
        return;
    }

    // A rewrite is told once its copy is made: not in a rehearsal.
    if (rehearsing)
        return;
    THeadTailEdit edit;
    edit.OldHead = oldLength;
    edit.NewHead = layout.Bytes;
    if (V1Block) {
        edit.OldTail = replaceV1 ? static_cast<std::int64_t>(Id3v1::BlockSize) : 0;
        edit.NewTail = std::string_view(reinterpret_cast<const char *>(V1Block->data()), V1Block->size());
    }
    TFileRewrite rewrite(file, target, edit, mtime);
    rewrite.Prepare();
    change.InPlace = rewrite.Way() == TFileRewrite::TWay::InPlace;
    change.HasAfter = true;
    change.After = StampOf(rewrite.Expected());
    Tell(change);
    rewrite.Commit();
}
