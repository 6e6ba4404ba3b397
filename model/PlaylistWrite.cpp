// Writing the list as a playlist: extended M3U, the plain list, PLS or XSPF, by the
// file's extension; paths relative to the playlist's folder, with "/".
#include "model/MPEGAudio.h"
#include "model/PlaylistText.h"
#include "platform/FileSystem.h"

#include <optional>

// The extension alone decides, in upper or lower case; any other one, or none, gives M3U.
TPlaylistFormat PlaylistFormatOfName(std::string_view FileName)
{
    const std::string ext = UpperCaseAZ(ExtractFileExt(FileName));
    if (ext == ".PLS")
        return TPlaylistFormat::PLS;
    if (ext == ".XSPF")
        return TPlaylistFormat::XSPF;
    return TPlaylistFormat::M3U;
}

bool LeftOutOfPlainSave(const TMPEGAudio &Item)
{
    return !Item.IsValid();
}

// Folder must end with "/", or its last name is not counted as a level. From "/music/b/" the path
// "/music/a/x.mp3" shares "/music/", so common is 7; the one "/" left in Folder gives one "../"
// and the result is "../a/x.mp3".
std::string RelativePath(std::string_view Path, std::string_view Folder)
{
    // The folders both names lie in, whole names only ("/a/bc" is not in "/a/b").
    std::size_t common = 0;
    for (std::size_t i = 0; i < Path.size() && i < Folder.size() && Path[i] == Folder[i]; ++i)
        if (Path[i] == '/')
            common = i + 1;
    if (common <= 1)
        return std::string(Path);  // only the root: a full name says it better
    std::string out;
    for (std::size_t i = common; i < Folder.size(); ++i)
        if (Folder[i] == '/')
            out += "../";
    out.append(Path.substr(common));
    return out;
}

namespace {

std::string PathText(std::string_view Path, std::string_view Folder, TPlaylistPaths Paths)
{
    switch (Paths) {
    case TPlaylistPaths::Absolute: return std::string(Path);
    case TPlaylistPaths::BelowFolder:
        // Names are case-sensitive here: only the very same folder gives a relative line.
        if (!Folder.empty() && Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0)
            return std::string(Path.substr(Folder.size()));
        return std::string(Path);
    case TPlaylistPaths::Relative: break;
    }
    return RelativePath(Path, Folder);
}

// A line the reader would take apart or read as something else: a line break, a URL's
// beginning, a directive's "#".
bool NeedsUrl(std::string_view Line)
{
    return Line.empty() || Line.find_first_of("\r\n") != std::string_view::npos || Line[0] == '#' ||
           !FileUrlToPath(Line).empty() || HasUrlScheme(Line);
}

std::string LineFor(std::string_view Path, std::string_view Folder, TPlaylistPaths Paths)
{
    std::string line = PathText(Path, Folder, Paths);
    // The URL is built from the full Path, not from the line, since a file URL has no relative
    // form: "#1.mp3" in "/m/" becomes the file URL of "/m/#1.mp3".
    if (NeedsUrl(line))
        return FileUrl(ExpandFileName(std::string(Path)));
    return line;
}

std::string UriFor(std::string_view Path, std::string_view Folder, TPlaylistPaths Paths)
{
    const std::string text = PathText(Path, Folder, Paths);
    if (!text.empty() && text[0] == '/')
        return FileUrl(text);
    // "a:b.mp3" would read as a URI with the scheme "a".
    const std::string encoded = PercentEncodePath(text);
    return encoded.find(':') == std::string::npos ? encoded : "./" + encoded;
}

// What a save writes of one entry.
struct TWritten {
    std::string Where;               // the line, PLS value or XSPF location
    std::string Title;               // "artist - title", or the playlist's title
    std::string Artist, TrackTitle;  // for XSPF, when the entry's own texts are known
    // -1 means unknown: "#EXTINF:" and PLS lines carry the -1, XSPF leaves the duration out.
    std::int32_t Seconds = -1;
    // Points into the item's Listed entry and is not owned, so it must be used before that entry
    // changes or goes.
    const std::string *ExtInf = nullptr;  // a missing entry's own "#EXTINF:" rest
};

// False when the entry cannot be written in Format at all.
bool DescribeEntry(const TMPEGAudio &Item, TPlaylistFormat Format, const std::string &Folder,
                   const TPlaylistOptions &Options, TWritten &Out)
{
    using TKind = TPlaylistEntry::TKind;
    const TPlaylistEntry *listed = Item.Listed.get();
    const bool missing =
        listed && !Item.IsValid() && (listed->Kind != TKind::Missing || !FileExists(Item.GetFileName()));
    if (missing) {
        if (listed->Kind == TKind::NoFile && listed->Line.empty())
            return false;  // a line too long to keep
        const bool sameKind = (listed->From == TPlaylistFormat::XSPF) == (Format == TPlaylistFormat::XSPF);
        // A relative text means the same only in its own folder.
        // An entry whose file was there at the reading kept no line: its name says it.
        if (!listed->Line.empty() && (listed->Kind != TKind::Missing || (sameKind && listed->Folder == Folder)))
            Out.Where = listed->Line;
        else if (Format == TPlaylistFormat::XSPF)
            Out.Where = UriFor(Item.GetFileName(), Folder, Options.Paths);
        else
            Out.Where = LineFor(Item.GetFileName(), Folder, Options.Paths);
        if (Format != TPlaylistFormat::XSPF && Out.Where.find_first_of("\r\n") != std::string::npos)
            return false;  // an XSPF location no line can hold
        Out.Title = listed->Title;
        Out.Seconds = listed->Seconds;
        if (!listed->ExtInf.empty())
            Out.ExtInf = &listed->ExtInf;
        return true;
    }
    Out.Where = Format == TPlaylistFormat::XSPF ? UriFor(Item.GetFileName(), Folder, Options.Paths)
                                                : LineFor(Item.GetFileName(), Folder, Options.Paths);
    // The file's own texts, else the title its playlist gave, else none: "#EXTINF:3," and
    // the player shows the file's name.
    if (Item.HasOwnTexts()) {
        Out.Artist = Item.Info.Artist();
        Out.TrackTitle = Item.Info.Title();
    }
    Out.Title = WrittenTitleLine(Item);
    Out.Seconds = Item.Info.Duration;
    return true;
}

// Lines end in LF, as the players of this system write them; the plain list keeps CR LF.
class TPlaylistWriter {
public:
    TPlaylistWriter(const TPlaylistSink &Out, TPlaylistFormat Format, bool Extended)
        : m_Out(Out), m_Format(Format), m_Extended(Extended),
          m_End(Format == TPlaylistFormat::M3U && !Extended ? "\r\n" : "\n")
    {
        if (m_Format == TPlaylistFormat::M3U && m_Extended)
            m_Out("#EXTM3U" + m_End);
        else if (m_Format == TPlaylistFormat::PLS)
            m_Out("[playlist]" + m_End);
        else if (m_Format == TPlaylistFormat::XSPF)
            m_Out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
                  "  <trackList>\n");
    }

    void Entry(const TWritten &W)
    {
        ++m_Count;
        switch (m_Format) {
        case TPlaylistFormat::M3U:
            if (m_Extended && W.ExtInf)
                m_Out("#EXTINF:" + *W.ExtInf + m_End);
            else if (m_Extended && (W.Seconds >= 0 || !W.Title.empty()))
                m_Out("#EXTINF:" + std::to_string(W.Seconds) + "," + OneLine(W.Title) + m_End);
            m_Out(W.Where + m_End);
            break;
        case TPlaylistFormat::PLS: {
            const std::string n = std::to_string(m_Count);
            m_Out("File" + n + "=" + W.Where + m_End);
            if (!W.Title.empty())
                m_Out("Title" + n + "=" + OneLine(W.Title) + m_End);
            m_Out("Length" + n + "=" + std::to_string(W.Seconds) + m_End);
            break;
        }
        case TPlaylistFormat::XSPF:
            m_Out("    <track>\n      <location>" + XmlText(W.Where) + "</location>\n");
            if (!W.TrackTitle.empty() || !W.Artist.empty()) {
                m_Out("      <title>" + XmlText(W.TrackTitle) + "</title>\n");
                m_Out("      <creator>" + XmlText(W.Artist) + "</creator>\n");
            } else if (!W.Title.empty()) {
                m_Out("      <title>" + XmlText(W.Title) + "</title>\n");
            }
            if (W.Seconds >= 0)
                m_Out("      <duration>" + std::to_string(std::int64_t{W.Seconds} * 1000) + "</duration>\n");
            m_Out("    </track>\n");
            break;
        }
    }

    void End()
    {
        if (m_Format == TPlaylistFormat::PLS)
            m_Out("NumberOfEntries=" + std::to_string(m_Count) + m_End + "Version=2" + m_End);
        else if (m_Format == TPlaylistFormat::XSPF)
            m_Out("  </trackList>\n</playlist>\n");
    }

private:
    // A line break in a title would start a new line, which a reader could take for an entry of
    // its own.
    static std::string OneLine(std::string Text)
    {
        for (char &c : Text)
            if (c == '\r' || c == '\n')
                c = ' ';
        return Text;
    }

    const TPlaylistSink &m_Out;
    TPlaylistFormat m_Format;
    bool m_Extended;
    std::string m_End;
    int m_Count = 0;
};

}  // namespace

std::string PlaylistLine(std::string_view Path, std::string_view Folder)
{
    return LineFor(Path, Folder, TPlaylistPaths::BelowFolder);
}

void TMPEGAudioList::WritePlaylist(const TPlaylistSink &Out, const std::string &Folder, TPlaylistFormat Format,
                                   bool Extended, const TPlaylistOptions &Options, int *LeftOut) const
{
    TPlaylistOut out(Out, Folder, Format, Extended, Options);
    for (const auto &item : m_Items)
        if (!out.Add(*item) && LeftOut)
            ++*LeftOut;
    out.Commit();
}

struct TPlaylistOut::TState {
    std::string Folder;
    TPlaylistFormat Format;
    TPlaylistOptions Options;
    std::optional<TSafeFileWriter> File;  // none when written to a sink
    TPlaylistSink Sink;
    TPlaylistWriter Writer;
    std::size_t Count = 0;

    TState(const std::string &Target, const TPlaylistOptions &Opts)
        : Folder(ExtractFilePath(Target)), Format(PlaylistFormatOfName(Target)), Options(Opts),
          File(std::in_place, Target), Sink([this](std::string_view Text) { File->Write(Text); }),
          Writer(Sink, Format, !(Opts.PlainM3U && UpperCaseAZ(ExtractFileExt(Target)) == ".M3U"))
    {
    }

    TState(const TPlaylistSink &Out, const std::string &InFolder, TPlaylistFormat As, bool Extended,
           const TPlaylistOptions &Opts)
        : Folder(InFolder), Format(As), Options(Opts), Sink(Out), Writer(Sink, Format, Extended)
    {
    }
};

TPlaylistOut::TPlaylistOut(const std::string &FileName, const TPlaylistOptions &Options)
    : m_State(std::make_unique<TState>(ExpandFileName(FileName), Options))
{
}

TPlaylistOut::TPlaylistOut(const TPlaylistSink &Out, const std::string &Folder, TPlaylistFormat Format, bool Extended,
                           const TPlaylistOptions &Options)
    : m_State(std::make_unique<TState>(Out, Folder, Format, Extended, Options))
{
}

TPlaylistOut::~TPlaylistOut() = default;

bool TPlaylistOut::Add(const TMPEGAudio &Item)
{
    TState &s = *m_State;
    if (s.Count++ % 10 == 0)
        PumpMessages();
    TWritten written;
    if ((!s.Options.KeepInvalid && LeftOutOfPlainSave(Item)) ||
        !DescribeEntry(Item, s.Format, s.Folder, s.Options, written))
        return false;
    s.Writer.Entry(written);
    return true;
}

void TPlaylistOut::Commit()
{
    m_State->Writer.End();
    if (m_State->File)
        m_State->File->Commit();
}

int TMPEGAudioList::SaveToFile(const std::string &FileName, const TPlaylistOptions &Options, int *LeftOut,
                               std::string *Why)
{
    if (LeftOut)
        *LeftOut = 0;
    if (m_Items.empty())
        return -1;
    try {
        TPlaylistOut out(FileName, Options);
        for (const auto &item : m_Items)
            if (!out.Add(*item) && LeftOut)
                ++*LeftOut;
        out.Commit();
        return 0;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        if (Why)
            *Why = WriteFailureReason(e);
        return -1;
    }
}
