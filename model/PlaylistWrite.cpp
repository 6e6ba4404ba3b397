// Writing the list as a playlist: extended M3U, the plain list, PLS or XSPF, by the
// file's extension; paths relative to the playlist's folder, with "/".
#include "model/MPEGAudio.h"
#include "model/PlaylistText.h"
#include "platform/FileSystem.h"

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
    case TPlaylistPaths::Absolute:
        return std::string(Path);
    case TPlaylistPaths::BelowFolder:
        // Names are case-sensitive here: only the very same folder gives a relative line.
        if (!Folder.empty() && Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0)
            return std::string(Path.substr(Folder.size()));
        return std::string(Path);
    case TPlaylistPaths::Relative:
        break;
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
    std::string Where;  // the line, PLS value or XSPF location
    std::string Title;  // "artist - title", or the playlist's title
    std::string Artist, TrackTitle;  // for XSPF, when the entry's own texts are known
    std::int32_t Seconds = -1;
    const std::string *ExtInf = nullptr;  // a missing entry's own "#EXTINF:" rest
};

// False when the entry cannot be written in Format at all.
bool DescribeEntry(const TMPEGAudio &Item, TPlaylistFormat Format, const std::string &Folder,
                   const TPlaylistOptions &Options, TWritten &Out)
{
    using TKind = TPlaylistEntry::TKind;
    const TPlaylistEntry *listed = Item.Listed.get();
    const bool missing = listed && !Item.IsValid() &&
                         (listed->Kind != TKind::Missing || !FileExists(Item.GetFileName()));
    if (missing) {
        if (listed->Kind == TKind::NoFile && listed->Line.empty())
            return false;  // a line too long to keep
        const bool sameKind = (listed->From == TPlaylistFormat::XSPF) == (Format == TPlaylistFormat::XSPF);
        // A relative text means the same only in its own folder.
        if (listed->Kind != TKind::Missing || (sameKind && listed->Folder == Folder))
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
    Out.Artist = Item.Info.Artist;
    Out.TrackTitle = Item.Info.Title;
    Out.Title = Item.Info.Artist + " - " + Item.Info.Title;
    Out.Seconds = Item.Info.Duration;
    return true;
}

class TPlaylistWriter {
public:
    TPlaylistWriter(TSafeFileWriter &Out, TPlaylistFormat Format, bool Extended)
        : m_Out(Out), m_Format(Format), m_Extended(Extended)
    {
        if (m_Format == TPlaylistFormat::M3U && m_Extended)
            m_Out.Write("#EXTM3U\r\n");
        else if (m_Format == TPlaylistFormat::PLS)
            m_Out.Write("[playlist]\r\n");
        else if (m_Format == TPlaylistFormat::XSPF)
            m_Out.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
                        "  <trackList>\n");
    }

    void Entry(const TWritten &W)
    {
        ++m_Count;
        switch (m_Format) {
        case TPlaylistFormat::M3U:
            if (m_Extended && W.ExtInf)
                m_Out.Write("#EXTINF:" + *W.ExtInf + "\r\n");
            else if (m_Extended && (W.Seconds >= 0 || !W.Title.empty()))
                m_Out.Write("#EXTINF:" + std::to_string(W.Seconds) + "," + OneLine(W.Title) + "\r\n");
            m_Out.Write(W.Where + "\r\n");
            break;
        case TPlaylistFormat::PLS: {
            const std::string n = std::to_string(m_Count);
            m_Out.Write("File" + n + "=" + W.Where + "\r\n");
            if (!W.Title.empty())
                m_Out.Write("Title" + n + "=" + OneLine(W.Title) + "\r\n");
            m_Out.Write("Length" + n + "=" + std::to_string(W.Seconds) + "\r\n");
            break;
        }
        case TPlaylistFormat::XSPF:
            m_Out.Write("    <track>\n      <location>" + XmlText(W.Where) + "</location>\n");
            if (!W.TrackTitle.empty() || !W.Artist.empty()) {
                m_Out.Write("      <title>" + XmlText(W.TrackTitle) + "</title>\n");
                m_Out.Write("      <creator>" + XmlText(W.Artist) + "</creator>\n");
            } else if (!W.Title.empty()) {
                m_Out.Write("      <title>" + XmlText(W.Title) + "</title>\n");
            }
            if (W.Seconds >= 0)
                m_Out.Write("      <duration>" + std::to_string(std::int64_t{W.Seconds} * 1000) + "</duration>\n");
            m_Out.Write("    </track>\n");
            break;
        }
    }

    void End()
    {
        if (m_Format == TPlaylistFormat::PLS)
            m_Out.Write("NumberOfEntries=" + std::to_string(m_Count) + "\r\nVersion=2\r\n");
        else if (m_Format == TPlaylistFormat::XSPF)
            m_Out.Write("  </trackList>\n</playlist>\n");
    }

private:
    static std::string OneLine(std::string Text)
    {
        for (char &c : Text)
            if (c == '\r' || c == '\n')
                c = ' ';
        return Text;
    }

    TSafeFileWriter &m_Out;
    TPlaylistFormat m_Format;
    bool m_Extended;
    int m_Count = 0;
};

}  // namespace

std::string PlaylistLine(std::string_view Path, std::string_view Folder)
{
    return LineFor(Path, Folder, TPlaylistPaths::BelowFolder);
}

struct TPlaylistOut::TState {
    std::string Folder;
    TPlaylistFormat Format;
    TPlaylistOptions Options;
    TSafeFileWriter Out;
    TPlaylistWriter Writer;
    std::size_t Count = 0;

    TState(const std::string &Target, const TPlaylistOptions &Opts)
        : Folder(ExtractFilePath(Target)), Format(PlaylistFormatOfName(Target)), Options(Opts), Out(Target),
          Writer(Out, Format, !(Opts.PlainM3U && UpperCaseAZ(ExtractFileExt(Target)) == ".M3U"))
    {
    }
};

TPlaylistOut::TPlaylistOut(const std::string &FileName, const TPlaylistOptions &Options)
    : m_State(std::make_unique<TState>(ExpandFileName(FileName), Options))
{
}

TPlaylistOut::~TPlaylistOut() = default;

bool TPlaylistOut::Add(const TMPEGAudio &Item)
{
    TState &s = *m_State;
    if (s.Count++ % 10 == 0)
        PumpMessages();
    TWritten written;
    if ((!s.Options.KeepInvalid && LeftOutOfPlainSave(Item)) || !DescribeEntry(Item, s.Format, s.Folder, s.Options, written))
        return false;
    s.Writer.Entry(written);
    return true;
}

void TPlaylistOut::Commit()
{
    m_State->Writer.End();
    m_State->Out.Commit();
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
