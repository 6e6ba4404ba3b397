#include "model/journal/TagRegion.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <openssl/evp.h>
// The hash is compiled in: no library to ship.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileRewrite.h"
#include "platform/UncutWrite.h"

namespace TagRegion {

namespace {

// The kept runs are named by their hash: SHA-256 in the records of older writers (KTR1),
// XXH3's 128 bits in today's (KTR2), which hashes a cover of a few hundred kB in a few
// microseconds where SHA-256 took most of a journalled write. The hash tells whether the
// bytes in the file are still the ones the write left there (the file changed since by
// another program, a write cut short): an accident, which 128 bits miss with a chance of
// 2^-128. It is no seal against a forger: whoever could make a file's bytes match a hash
// of their choosing could as well write those bytes to the file, and undo then gives back
// no byte the file did not hold.
constexpr std::string_view OldMagic = "KTR1";
constexpr std::string_view Magic = "KTR2";
using THash = std::array<unsigned char, 32>;
enum class TDigest { Sha256, Xxh3 };

std::size_t HashSize(TDigest Digest)
{
    return Digest == TDigest::Sha256 ? 32 : 16;
}
// A run of zeros this long is kept as its count.
constexpr std::size_t ZeroRun = 32;
// A write is cut short only between pages.
constexpr std::int64_t Page = 4096;
// How long Revert waits for another writer of the file.
constexpr int LockWaitMs = 2000;

// The hash of a record's kind, of bytes added in parts; a short one fills the first bytes.
class THasher {
public:
    explicit THasher(TDigest Digest) : m_Digest(Digest)
    {
        if (m_Digest == TDigest::Sha256) {
            m_Context = EVP_MD_CTX_new();
            EVP_DigestInit_ex(m_Context, EVP_sha256(), nullptr);
        } else {
            XXH3_128bits_reset(&m_State);
        }
    }
    ~THasher()
    {
        if (m_Context)
            EVP_MD_CTX_free(m_Context);
    }
    THasher(const THasher &) = delete;
    THasher &operator=(const THasher &) = delete;
    void Add(std::string_view Bytes)
    {
        if (m_Context)
            EVP_DigestUpdate(m_Context, Bytes.data(), Bytes.size());
        else
            XXH3_128bits_update(&m_State, Bytes.data(), Bytes.size());
    }
    THash Result()
    {
        THash hash{};
        if (m_Context) {
            unsigned int length = 0;
            EVP_DigestFinal_ex(m_Context, hash.data(), &length);
        } else {
            XXH128_canonical_t canonical;
            XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&m_State));
            static_assert(sizeof canonical.digest == 16);
            std::memcpy(hash.data(), canonical.digest, sizeof canonical.digest);
        }
        return hash;
    }

private:
    TDigest m_Digest;
    EVP_MD_CTX *m_Context = nullptr;
    XXH3_state_t m_State{};
};

THash HashOf(TDigest Digest, std::string_view Bytes)
{
    THasher hasher(Digest);
    hasher.Add(Bytes);
    return hasher.Result();
}

void PutNumber(std::string &Out, std::uint64_t N, int Bytes)
{
    for (int i = 0; i < Bytes; ++i)
        Out += static_cast<char>((N >> (8 * i)) & 0xFF);
}

// The pieces of a record, read back.
struct TPiece {
    char Kind = 0;  // 'L' bytes, 'Z' zeros, 'K' kept
    std::int64_t OldOffset = 0;
    std::int64_t NewOffset = 0;
    std::int64_t Length = 0;
    std::string_view Bytes;
    THash Hash{};
};

struct TRecord {
    std::int64_t OldLength = 0;
    std::int64_t NewLength = 0;
    bool InPlace = false;
    TDigest Digest = TDigest::Xxh3;
    THash Rest{};  // of the new tag's bytes outside the kept runs
    std::vector<TPiece> Pieces;
};

class TReader {
public:
    explicit TReader(std::string_view Text) : m_Text(Text) {}
    bool Ok = true;
    std::uint64_t Number(int Bytes)
    {
        if (m_Text.size() < static_cast<std::size_t>(Bytes)) {
            Ok = false;
            return 0;
        }
        std::uint64_t n = 0;
        for (int i = 0; i < Bytes; ++i)
            n |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_Text[static_cast<std::size_t>(i)])) << (8 * i);
        m_Text.remove_prefix(static_cast<std::size_t>(Bytes));
        return n;
    }
    std::string_view Take(std::size_t Count)
    {
        if (m_Text.size() < Count) {
            Ok = false;
            return {};
        }
        const std::string_view part = m_Text.substr(0, Count);
        m_Text.remove_prefix(Count);
        return part;
    }
    bool AtEnd() const { return m_Text.empty(); }

private:
    std::string_view m_Text;
};

// A tag region is a few megabytes at most: a record saying more is no record.
constexpr std::int64_t MaxRegion = std::int64_t(1) << 30;

bool Decode(std::string_view Text, TRecord &Record)
{
    TReader r(Text);
    const std::string_view magic = r.Take(Magic.size());
    if (magic != Magic && magic != OldMagic)
        return false;
    Record.Digest = magic == Magic ? TDigest::Xxh3 : TDigest::Sha256;
    const std::size_t hashSize = HashSize(Record.Digest);
    Record.OldLength = static_cast<std::int64_t>(r.Number(8));
    Record.NewLength = static_cast<std::int64_t>(r.Number(8));
    Record.InPlace = r.Number(1) != 0;
    const std::string_view rest = r.Take(hashSize);
    const std::uint64_t count = r.Number(4);
    if (!r.Ok || Record.OldLength < 0 || Record.NewLength < 0 || Record.OldLength > MaxRegion ||
        Record.NewLength > MaxRegion || (Record.InPlace && Record.OldLength != Record.NewLength))
        return false;
    std::memcpy(Record.Rest.data(), rest.data(), hashSize);
    std::int64_t at = 0;
    for (std::uint64_t i = 0; i < count && r.Ok; ++i) {
        TPiece piece;
        piece.Kind = static_cast<char>(r.Number(1));
        piece.OldOffset = at;
        if (piece.Kind == 'L') {
            piece.Length = static_cast<std::int64_t>(r.Number(4));
            piece.Bytes = r.Take(static_cast<std::size_t>(piece.Length));
        } else if (piece.Kind == 'Z') {
            piece.Length = static_cast<std::int64_t>(r.Number(4));
        } else if (piece.Kind == 'K') {
            piece.NewOffset = static_cast<std::int64_t>(r.Number(8));
            piece.Length = static_cast<std::int64_t>(r.Number(8));
            const std::string_view hash = r.Take(hashSize);
            if (r.Ok)
                std::memcpy(piece.Hash.data(), hash.data(), hashSize);
            if (piece.NewOffset < 0 || piece.Length < 0 || piece.NewOffset > Record.NewLength ||
                piece.Length > Record.NewLength - piece.NewOffset ||
                (Record.InPlace && piece.NewOffset > piece.OldOffset))
                return false;
        } else {
            return false;
        }
        if (piece.Length < 0 || piece.Length > Record.OldLength - at)
            return false;
        at += piece.Length;
        Record.Pieces.push_back(piece);
    }
    return r.Ok && r.AtEnd() && at == Record.OldLength;
}

// The first Length bytes of the file, fewer where it is shorter.
bool ReadStart(const TFile &File, std::int64_t Length, std::string &Bytes)
{
    Bytes.assign(static_cast<std::size_t>(Length), '\0');
    std::size_t got = 0;
    if (File.ReadAt(Bytes.data(), Bytes.size(), 0, got) != 0)
        return false;
    Bytes.resize(got);
    return true;
}

bool Holds(TDigest Digest, std::string_view Now, std::int64_t At, std::int64_t Length, const THash &Hash)
{
    return At >= 0 && Length >= 0 && static_cast<std::size_t>(At + Length) <= Now.size() &&
           HashOf(Digest, Now.substr(static_cast<std::size_t>(At), static_cast<std::size_t>(Length))) == Hash;
}

// Whether Now starts with the new tag: each kept run in its new place, the rest as written.
bool HoldsNew(const TRecord &Record, std::string_view Now)
{
    if (static_cast<std::int64_t>(Now.size()) < Record.NewLength)
        return false;
    std::vector<const TPiece *> kept;
    for (const TPiece &p : Record.Pieces)
        if (p.Kind == 'K') {
            if (!Holds(Record.Digest, Now, p.NewOffset, p.Length, p.Hash))
                return false;
            kept.push_back(&p);
        }
    std::sort(kept.begin(), kept.end(), [](const TPiece *A, const TPiece *B) { return A->NewOffset < B->NewOffset; });
    THasher rest(Record.Digest);
    std::int64_t at = 0;
    for (const TPiece *p : kept) {
        if (p->NewOffset < at)
            return false;
        rest.Add(Now.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(p->NewOffset - at)));
        at = p->NewOffset + p->Length;
    }
    rest.Add(Now.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(Record.NewLength - at)));
    return rest.Result() == Record.Rest;
}

bool HoldsOld(const TRecord &Record, std::string_view Now)
{
    if (static_cast<std::int64_t>(Now.size()) < Record.OldLength)
        return false;
    for (const TPiece &p : Record.Pieces) {
        const std::string_view here =
            Now.substr(static_cast<std::size_t>(p.OldOffset), static_cast<std::size_t>(p.Length));
        if (p.Kind == 'L' && here != p.Bytes)
            return false;
        if (p.Kind == 'Z' && here.find_first_not_of('\0') != std::string_view::npos)
            return false;
        if (p.Kind == 'K' && HashOf(Record.Digest, here) != p.Hash)
            return false;
    }
    return true;
}

// The bytes of a kept run as they were: in their new place, in their old one, or, after an
// in-place write cut short at a page, the first part in the new place and the rest in the
// old.
bool KeptBytes(const TRecord &Record, const TPiece &P, std::string_view Now, std::string &Out)
{
    auto take = [&](std::int64_t At) {
        Out.append(Now.substr(static_cast<std::size_t>(At), static_cast<std::size_t>(P.Length)));
        return true;
    };
    if (Holds(Record.Digest, Now, P.NewOffset, P.Length, P.Hash))
        return take(P.NewOffset);
    if (!Record.InPlace)
        return false;
    if (Holds(Record.Digest, Now, P.OldOffset, P.Length, P.Hash))
        return take(P.OldOffset);
    if (static_cast<std::int64_t>(Now.size()) < P.OldOffset + P.Length)
        return false;
    for (std::int64_t cut = (P.NewOffset / Page + 1) * Page; cut < P.NewOffset + P.Length; cut += Page) {
        const std::int64_t head = cut - P.NewOffset;
        THasher hasher(Record.Digest);
        hasher.Add(Now.substr(static_cast<std::size_t>(P.NewOffset), static_cast<std::size_t>(head)));
        hasher.Add(Now.substr(static_cast<std::size_t>(P.OldOffset + head), static_cast<std::size_t>(P.Length - head)));
        if (hasher.Result() == P.Hash) {
            Out.append(Now.substr(static_cast<std::size_t>(P.NewOffset), static_cast<std::size_t>(head)));
            Out.append(
                Now.substr(static_cast<std::size_t>(P.OldOffset + head), static_cast<std::size_t>(P.Length - head)));
            return true;
        }
    }
    return false;
}

bool RebuildFrom(const TRecord &Record, std::string_view Now, std::string &Old)
{
    Old.clear();
    Old.reserve(static_cast<std::size_t>(Record.OldLength));
    for (const TPiece &p : Record.Pieces) {
        if (p.Kind == 'L')
            Old.append(p.Bytes);
        else if (p.Kind == 'Z')
            Old.append(static_cast<std::size_t>(p.Length), '\0');
        else if (!KeptBytes(Record, p, Now, Old))
            return false;
    }
    return true;
}

void AddGap(std::string &Out, std::uint32_t &Count, std::string_view Gap)
{
    // Zeros (the padding) as their count, the rest as it stands.
    while (!Gap.empty()) {
        std::size_t zeros = 0;
        while (zeros < Gap.size() && Gap[zeros] == '\0')
            ++zeros;
        if (zeros >= ZeroRun || zeros == Gap.size()) {
            Out += 'Z';
            PutNumber(Out, zeros, 4);
            ++Count;
            Gap.remove_prefix(zeros);
            continue;
        }
        std::size_t end = zeros;
        for (std::size_t run = 0; end < Gap.size(); ++end) {
            run = Gap[end] == '\0' ? run + 1 : 0;
            if (run == ZeroRun) {
                end -= ZeroRun - 1;
                break;
            }
        }
        Out += 'L';
        PutNumber(Out, end, 4);
        Out.append(Gap.substr(0, end));
        ++Count;
        Gap.remove_prefix(end);
    }
}

}  // namespace

std::string Encode(std::string_view Old, std::string_view New, const std::vector<TKept> &Kept, bool InPlace)
{
    std::string pieces;
    std::uint32_t count = 0;
    std::int64_t at = 0;
    THasher rest(TDigest::Xxh3);
    std::vector<TKept> byNew = Kept;
    std::sort(byNew.begin(), byNew.end(), [](const TKept &A, const TKept &B) { return A.NewOffset < B.NewOffset; });
    std::int64_t newAt = 0;
    for (const TKept &k : byNew) {
        rest.Add(New.substr(static_cast<std::size_t>(newAt), static_cast<std::size_t>(k.NewOffset - newAt)));
        newAt = k.NewOffset + k.Length;
    }
    rest.Add(New.substr(static_cast<std::size_t>(newAt)));
    for (const TKept &k : Kept) {
        AddGap(pieces, count, Old.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(k.OldOffset - at)));
        pieces += 'K';
        PutNumber(pieces, static_cast<std::uint64_t>(k.NewOffset), 8);
        PutNumber(pieces, static_cast<std::uint64_t>(k.Length), 8);
        const THash hash = HashOf(
            TDigest::Xxh3, New.substr(static_cast<std::size_t>(k.NewOffset), static_cast<std::size_t>(k.Length)));
        pieces.append(reinterpret_cast<const char *>(hash.data()), HashSize(TDigest::Xxh3));
        ++count;
        at = k.OldOffset + k.Length;
    }
    AddGap(pieces, count, Old.substr(static_cast<std::size_t>(at)));
    std::string out(Magic);
    PutNumber(out, Old.size(), 8);
    PutNumber(out, New.size(), 8);
    PutNumber(out, InPlace ? 1 : 0, 1);
    const THash restHash = rest.Result();
    out.append(reinterpret_cast<const char *>(restHash.data()), HashSize(TDigest::Xxh3));
    PutNumber(out, count, 4);
    out += pieces;
    return out;
}

bool Lengths(std::string_view Record, std::int64_t &OldLength, std::int64_t &NewLength)
{
    TRecord record;
    if (!Decode(Record, record))
        return false;
    OldLength = record.OldLength;
    NewLength = record.NewLength;
    return true;
}

TState StateOf(const TFile &File, std::string_view Record)
{
    TRecord record;
    std::string now, old;
    if (!Decode(Record, record) || !ReadStart(File, std::max(record.OldLength, record.NewLength), now))
        return TState::Other;
    if (HoldsNew(record, now))
        return TState::New;
    if (HoldsOld(record, now))
        return TState::Old;
    return record.InPlace && RebuildFrom(record, now, old) ? TState::Torn : TState::Other;
}

bool Rebuild(const TFile &File, std::string_view Record, std::string &Old)
{
    TRecord record;
    std::string now;
    return Decode(Record, record) && ReadStart(File, std::max(record.OldLength, record.NewLength), now) &&
           RebuildFrom(record, now, Old);
}

void Revert(const std::string &Path, std::string_view Record)
{
    TRecord record;
    if (!Decode(Record, record))
        throw FileError(TFileAction::Write, Path, EINVAL);
    TFile file;
    if (const int err = file.Open(Path, TFile::TAccess::ReadWrite))
        throw FileError(TFileAction::Open, Path, err);
    if (const int err = file.Lock(TFile::TLock::Exclusive, LockWaitMs))
        throw FileError(TFileAction::Write, Path, err);
    std::string now, old;
    if (!ReadStart(file, std::max(record.OldLength, record.NewLength), now))
        throw FileError(TFileAction::Read, Path, EIO);
    if (!HoldsNew(record, now) && HoldsOld(record, now))
        return;
    if (!RebuildFrom(record, now, old))
        throw FileError(TFileAction::Write, Path, ESTALE);
    if (record.InPlace) {
        // One uncut job, as the write was.
        const TWritePiece piece{0, old.data(), old.size()};
        TUncutJob job;
        job.Pieces = {&piece, 1};
        if (const int err = WriteUncut(file, job).Error)
            throw FileError(TFileAction::Write, Path, err);
        return;
    }
    THeadTailEdit edit;
    edit.OldHead = record.NewLength;
    edit.NewHead = old;
    TFileIdentity id;
    if (const int err = file.Identity(id))
        throw FileError(TFileAction::Read, Path, err);
    TFileRewrite rewrite(file, Path, edit, id.MTimeNs);
    rewrite.Prepare();
    rewrite.Commit();
}

}  // namespace TagRegion
