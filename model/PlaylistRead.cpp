// Reading a playlist of any kind, whatever system wrote it: the file is read in bounded
// pieces (a line, an XSPF track), each entry's file analysed on the workers, and every
// entry kept, also those whose file is missing or that name no file.
#include <algorithm>
#include <map>

#include "model/MPEGAudio.h"
#include "model/ParallelAnalysis.h"
#include "model/PlaylistText.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

// An XSPF track larger than this names no file (its location alone is one line's worth).
constexpr std::size_t MaxXspfTrack = 4 * MaxPlaylistLine;

// The playlist file read in pieces, never more than twice the largest piece in memory.
class TPieceReader {
public:
    // Never a FIFO or a device unless Stream: the read would wait, or never end.
    explicit TPieceReader(const std::string &Name, bool Stream = false)
    {
        if (const int err =
                m_File.Open(Name, TFile::TAccess::Read, Stream ? TFile::TKinds::Any : TFile::TKinds::Regular))
            throw EFOpenError(FileErrorText(TFileAction::Open, Name, SysErrorMessage(err)));
    }
    TPieceReader(const TPieceReader &) = delete;
    TPieceReader &operator=(const TPieceReader &) = delete;

    // The first bytes of the file (up to 4 KiB), for telling its kind.
    std::string_view Head()
    {
        Reserve(MaxPlaylistLine);
        while (!m_Eof && m_End - m_Begin < 4096)
            Fill();
        return Available().substr(0, 4096);
    }

    // The next line without its ending (CR LF, LF or CR; the last line needs none); false
    // at the end. A line longer than MaxPlaylistLine comes back empty with Overlong set.
    bool NextLine(std::string_view &Line, bool &Overlong)
    {
        return Next(MaxPlaylistLine, 0, Line, Overlong,
                    [this](std::string_view Text) -> std::pair<std::size_t, std::size_t> {
                        // One pass over the bytes: find_first_of would search the set at every byte.
                        std::size_t end = 0;
                        while (end < Text.size() && Text[end] != '\r' && Text[end] != '\n')
                            ++end;
                        if (end == Text.size())
                            end = std::string_view::npos;
                        if (end == std::string_view::npos)
                            return {m_Eof && !Text.empty() ? Text.size() : end, Text.size()};
                        if (Text[end] == '\n')
                            return {end, end + 1};
                        if (end + 1 < Text.size())
                            return {end, end + 1 + (Text[end + 1] == '\n')};
                        return {m_Eof ? end : std::string_view::npos, end + 1};  // a CR LF may be split
                    });
    }

    // The text up to and with the next Close; false at the end (text after the last Close
    // counts for nothing). A piece longer than Max comes back empty with Overlong set.
    bool NextUntil(std::string_view Close, std::size_t Max, std::string_view &Piece, bool &Overlong)
    {
        return Next(Max, Close.size() - 1, Piece, Overlong,
                    [Close](std::string_view Text) -> std::pair<std::size_t, std::size_t> {
                        const std::size_t at = Text.find(Close);
                        if (at == std::string_view::npos)
                            return {at, 0};
                        return {at + Close.size(), at + Close.size()};
                    });
    }

private:
    std::string_view Available() const { return {m_Buffer.data() + m_Begin, m_End - m_Begin}; }

    void Reserve(std::size_t Max)
    {
        if (m_Buffer.size() < 2 * Max)
            m_Buffer.resize(2 * Max);
    }

    void Fill()
    {
        if (m_Begin > 0) {
            std::copy(m_Buffer.begin() + static_cast<std::ptrdiff_t>(m_Begin),
                      m_Buffer.begin() + static_cast<std::ptrdiff_t>(m_End), m_Buffer.begin());
            m_End -= m_Begin;
            m_Begin = 0;
        }
        std::size_t got = 0;
        if (const int err = m_File.Read(m_Buffer.data() + m_End, m_Buffer.size() - m_End, got))
            throw FileError(TFileAction::Read, m_File.Name(), err);
        m_Eof = got == 0;
        m_End += got;
    }

    // Find gives the end of the piece in the text at hand and how much of it the piece
    // and its delimiter take, or npos for its end when more text is needed.
    template <class TFind>
    bool Next(std::size_t Max, std::size_t Keep, std::string_view &Piece, bool &Overlong, TFind Find)
    {
        Reserve(Max);
        Overlong = false;
        for (;;) {
            const std::string_view text = Available();
            const auto [end, used] = Find(text);
            if (end != std::string_view::npos) {
                Overlong = Overlong || end > Max;
                Piece = Overlong ? std::string_view() : text.substr(0, end);
                m_Begin += used;
                return true;
            }
            if (m_Eof) {
                m_Begin = m_End;
                Piece = {};
                return Overlong;  // a piece cut short by the end still counts once
            }
            if (text.size() > Max) {
                // Too long to be an entry: drop it but for the bytes that may begin its end.
                Overlong = true;
                m_Begin = m_End - std::min(Keep, text.size());
            }
            Fill();
        }
    }

    TFile m_File;
    std::vector<char> m_Buffer;
    std::size_t m_Begin = 0, m_End = 0;
    bool m_Eof = false;
};

TPlaylistFormat FormatOfContent(std::string_view Head)
{
    if (Head.substr(0, 3) == "\xEF\xBB\xBF")
        Head.remove_prefix(3);
    const std::size_t start = Head.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return TPlaylistFormat::M3U;
    Head.remove_prefix(start);
    if (UpperCaseAZ(std::string(Head.substr(0, 10))) == "[PLAYLIST]")
        return TPlaylistFormat::PLS;
    if (Head[0] == '<' &&
        (Head.find("xspf.org/ns/0") != std::string_view::npos || Head.find("<playlist") != std::string_view::npos))
        return TPlaylistFormat::XSPF;
    return TPlaylistFormat::M3U;
}

// Hands the entries to the analysis in order and joins each to the list with what the
// playlist said of it, where the list must keep that.
class TEntrySink {
public:
    TEntrySink(const TPlaylistEach &Each, std::string Folder, TPlaylistFormat From)
        : m_Each(Each), m_Folder(std::move(Folder)), m_From(From),
          m_Queue([this](TAnalysisQueue::TResult &Result) { Join(Result); }, WorkerCount(),
                  [](const std::string &Name) { return Name.empty() ? std::string("no file") : std::string(); })
    {
    }

    // An entry as its text stood in the playlist (Entry.Line), with what was said of it.
    void Add(TPlaylistEntry &&Entry, bool Overlong = false)
    {
        Next() = std::move(Entry);
        Commit(Overlong);
    }

    // The entry to fill before Commit: empty, but for the room its texts had, which the
    // next line takes without asking for memory again.
    TPlaylistEntry &Next()
    {
        if (m_Size == m_Ring.size())
            Grow();
        TPlaylistEntry &e = m_Ring[(m_Head + m_Size) % m_Ring.size()];
        if (!m_NextCleared) {
            e.Kind = TPlaylistEntry::TKind::Missing;
            e.Line.clear();
            e.Folder.clear();
            e.ExtInf.clear();
            e.Title.clear();
            e.Seconds = -1;
            m_NextCleared = true;
        }
        return e;
    }

    // The entry Next gave, filled, is handed to the analysis.
    void Commit(bool Overlong = false)
    {
        TPlaylistEntry &entry = Next();
        std::string path;
        entry.From = m_From;
        if (Overlong)
            entry.Kind = TPlaylistEntry::TKind::NoFile;
        else
            path = ResolveEntry(entry, m_Folder);
        ++m_Size;
        m_NextCleared = false;
        m_Queue.Add(std::move(path));  // may join those before it, never this one's slot again
        if (m_Count++ % 30 == 0)
            PumpMessages();
    }

    void Finish() { m_Queue.Finish(); }

private:
    // What an entry whose file is there keeps: its line goes, as the file's own name
    // says it better.
    static TPlaylistEntry KeptOfPresent(TPlaylistEntry &&Entry)
    {
        TPlaylistEntry kept;
        kept.Kind = TPlaylistEntry::TKind::Missing;
        kept.From = Entry.From;
        kept.Title = std::move(Entry.Title);
        kept.Seconds = Entry.Seconds;
        return kept;
    }

    // Twice the room, the entries in their order from the start.
    void Grow()
    {
        std::vector<TPlaylistEntry> ring(std::max<std::size_t>(2 * m_Ring.size(), 1024));
        for (std::size_t i = 0; i < m_Size; ++i)
            ring[i] = std::move(m_Ring[(m_Head + i) % m_Ring.size()]);
        m_Ring.swap(ring);
        m_Head = 0;
        m_NextCleared = false;
    }

    void Join(TAnalysisQueue::TResult &Result)
    {
        // The slot is free once this returns; what the entry keeps is moved out of it.
        TPlaylistEntry &entry = m_Ring[m_Head];
        m_Head = (m_Head + 1) % m_Ring.size();
        --m_Size;
        if (Result.Error)
            std::rethrow_exception(Result.Error);
        std::unique_ptr<TMPEGAudio> audio = std::move(Result.Audio);
        if (audio) {
            // A file that is there speaks for itself; it keeps only the title and length
            // the playlist gave, for a save while it has no tag and for a Refresh after it
            // has gone.
            if (!audio->IsMissing()) {
                if (!entry.Title.empty() || entry.Seconds >= 0)
                    audio->Listed = std::make_unique<TPlaylistEntry>(KeptOfPresent(std::move(entry)));
                return m_Each(std::move(audio));
            }
            entry.Kind = TPlaylistEntry::TKind::Missing;
        } else {
            audio = std::make_unique<TMPEGAudio>();
            audio->ResetInfo();
            audio->Info.SetFileName(ShownName(entry));
            // A stream is named by its URL; a line that names no file as a missing file is.
            audio->Info.SetTitle(entry.Kind == TPlaylistEntry::TKind::Url
                                     ? LeftText(entry.Line, 30)
                                     : LeftText("[not found: " + std::string(audio->Info.FileLeaf()) + "]", 30));
            audio->Info.Found = TFileFound::Missing;
        }
        entry.Folder = m_Folder;
        ShowListedTexts(*audio, entry);
        audio->Listed = std::make_unique<TPlaylistEntry>(std::move(entry));
        m_Each(std::move(audio));
    }

    const TPlaylistEach &m_Each;
    std::string m_Folder;
    TPlaylistFormat m_From;
    // The entries queued and not yet joined, in order: a ring whose slots keep their texts'
    // room, as a list of a million entries would otherwise ask for and free two texts each.
    std::vector<TPlaylistEntry> m_Ring;
    std::size_t m_Head = 0, m_Size = 0;
    bool m_NextCleared = false;  // the slot after the last is cleared for Next
    TAnalysisQueue m_Queue;
    std::size_t m_Count = 0;
};

bool StartsWithCaseBlind(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() && UpperCaseAZ(std::string(Text.substr(0, Prefix.size()))) == Prefix;
}

void ReadM3U(TPieceReader &Reader, TEntrySink &Sink, const std::string &Folder)
{
    std::string_view line;
    bool overlong = false;
    for (bool first = true; Reader.NextLine(line, overlong); first = false) {
        if (first && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);  // a UTF-8 byte-order mark
        if (!overlong && line.empty())
            continue;
        if (!overlong && line[0] == '#') {
            if (StartsWithCaseBlind(line, "#EXTINF:")) {
                TPlaylistEntry &next = Sink.Next();
                next.ExtInf.assign(line.substr(8));
                ParseExtInf(next.ExtInf, next.Title, next.Seconds);
                continue;
            }
            // "#EXTM3U" and the other directives, unless a file has that very name.
            if (!FileExists(ExpandFileName(std::string(line), Folder)))
                continue;
        }
        Sink.Next().Line.assign(line);
        Sink.Commit(overlong);
    }
}

void ReadPLS(TPieceReader &Reader, TEntrySink &Sink)
{
    // The keys of one entry need not stand together: every entry is known at the end.
    struct TPlsEntry {
        TPlaylistEntry Entry;
        bool HasFile = false;
        bool Overlong = false;
    };
    std::map<long, TPlsEntry> entries;
    std::vector<TPlsEntry> unnumbered;  // lines too long to tell their number
    std::string_view line;
    bool overlong = false;
    while (Reader.NextLine(line, overlong)) {
        if (overlong) {
            unnumbered.push_back({{}, true, true});
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string key = UpperCaseAZ(std::string(TrimText(line.substr(0, eq))));
        const std::string_view value = line.substr(eq + 1);
        std::size_t digits = key.find_first_of("0123456789");
        if (digits == std::string::npos || digits == 0 || key.size() - digits > 9)
            continue;
        const std::string name = key.substr(0, digits);
        long number = 0;
        for (std::size_t i = digits; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9')
                number = -1;
            if (number >= 0)
                number = number * 10 + (key[i] - '0');
        }
        if (number < 0)
            continue;
        if (name == "FILE") {
            TPlsEntry &e = entries[number];
            e.Entry.Line = std::string(value);
            e.HasFile = true;
        } else if (name == "TITLE") {
            entries[number].Entry.Title = ListText(value);
        } else if (name == "LENGTH") {
            entries[number].Entry.Seconds = ParseSeconds(value);
        }
    }
    for (auto &[number, e] : entries)
        if (e.HasFile)
            Sink.Add(std::move(e.Entry));
    for (TPlsEntry &e : unnumbered)
        Sink.Add(std::move(e.Entry), true);
}

void ReadXSPF(TPieceReader &Reader, TEntrySink &Sink)
{
    std::string_view piece;
    bool overlong = false;
    while (Reader.NextUntil("</track>", MaxXspfTrack, piece, overlong)) {
        if (overlong) {
            Sink.Add({}, true);
            continue;
        }
        // "<trackList>" begins like a track: the track is the last "<track" that is one.
        std::size_t open = piece.size();
        while ((open = piece.rfind("<track", open == 0 ? 0 : open - 1)) != std::string_view::npos) {
            const char after = open + 6 < piece.size() ? piece[open + 6] : '>';
            if (after == '>' || after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '/')
                break;
            if (open == 0) {
                open = std::string_view::npos;
                break;
            }
        }
        if (open == std::string_view::npos)
            continue;
        const std::string_view track = piece.substr(open);
        TPlaylistEntry entry;
        if (!XmlElementText(track, "location", entry.Line))
            continue;
        std::string title, creator, duration;
        XmlElementText(track, "title", title);
        XmlElementText(track, "creator", creator);
        entry.Title = creator.empty() ? title : title.empty() ? creator : creator + " - " + title;
        if (XmlElementText(track, "duration", duration)) {
            const std::int32_t ms = ParseSeconds(duration);
            entry.Seconds = ms < 0 ? -1 : (ms + 500) / 1000;
        }
        Sink.Add(std::move(entry));
    }
}

}  // namespace

namespace {

void ReadPlaylist(TPieceReader &Reader, const std::string &Folder, const TPlaylistEach &Each)
{
    const TPlaylistFormat format = FormatOfContent(Reader.Head());
    TEntrySink sink(Each, Folder, format);
    switch (format) {
    case TPlaylistFormat::PLS: ReadPLS(Reader, sink); break;
    case TPlaylistFormat::XSPF: ReadXSPF(Reader, sink); break;
    case TPlaylistFormat::M3U: ReadM3U(Reader, sink, Folder); break;
    }
    sink.Finish();
}

}  // namespace

void ReadPlaylistEntries(const std::string &FileName, const TPlaylistEach &Each)
{
    const std::string playlist = ExpandFileName(FileName);
    TPieceReader reader(playlist);
    ReadPlaylist(reader, ExtractFilePath(playlist), Each);
}

void ReadPlaylistStreamEntries(const std::string &Name, const std::string &Folder, const TPlaylistEach &Each)
{
    TPieceReader reader(Name, true);
    ReadPlaylist(reader, Folder, Each);
}

void TMPEGAudioList::LoadFromFile(const std::string &FileName)
{
    ReadPlaylistEntries(FileName, [this](std::unique_ptr<TMPEGAudio> Entry) { Append(std::move(Entry)); });
}

void TMPEGAudioList::LoadFromStream(const std::string &Name, const std::string &Folder)
{
    ReadPlaylistStreamEntries(Name, Folder, [this](std::unique_ptr<TMPEGAudio> Entry) { Append(std::move(Entry)); });
}
