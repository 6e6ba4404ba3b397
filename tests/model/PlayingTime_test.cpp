// Playing times and bit rates of files made the way people have them: a real lame stream
// with tags around it, each measured against the length ffmpeg decodes from the file.

#include "model/MPEGAudio.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// A stream lame made from a tone with noise that comes and goes, so that a VBR encoder
// changes its bit rate from second to second.
struct Stream {
    kt::Bytes Data;
    int SampleRate;  // of the stream, which lame may have resampled
    std::string Path;
};

constexpr int StreamSeconds = 20;

kt::Bytes Pcm(int Rate, int Channels)
{
    kt::Bytes out;
    std::uint32_t seed = 12345;
    for (int i = 0; i < Rate * StreamSeconds; ++i) {
        const int second = i / Rate;
        double v = 0.3 * std::sin(2 * M_PI * 440 * i / Rate);
        seed = seed * 1103515245u + 12345u;
        if (second % 3 != 0)
            v += 0.1 * (second % 4) * ((seed >> 8) / double(1u << 24) - 0.5);
        if (second % 5 == 4)
            v *= 0.01;
        const auto s = static_cast<std::int16_t>(std::lround(std::max(-1.0, std::min(1.0, v)) * 32767));
        for (int c = 0; c < Channels; ++c) {
            out.push_back(static_cast<unsigned char>(s & 0xFF));
            out.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
        }
    }
    return out;
}

Stream Encode(const kt::TempDir &Dir, const std::string &Name, int Rate, int Channels, int OutRate,
              std::vector<std::string> Options)
{
    const std::string pcm = Dir.File(Name + ".pcm"), mp3 = Dir.File(Name + ".mp3");
    kt::WriteBytes(pcm, Pcm(Rate, Channels));
    std::vector<std::string> args = {"/usr/bin/lame",
                                     "-r",
                                     "--bitwidth",
                                     "16",
                                     "--signed",
                                     "--little-endian",
                                     "--quiet",
                                     "-s",
                                     Rate == 44100 ? "44.1" : "22.05",
                                     "-m",
                                     Channels == 1 ? "m" : "j"};
    args.insert(args.end(), Options.begin(), Options.end());
    args.push_back(pcm);
    args.push_back(mp3);
    const kt::RunResult r = kt::RunProgram(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return {kt::ReadBytes(mp3), OutRate, mp3};
}

// Seconds of sound ffmpeg decodes from the file at Path.
double DecodedSeconds(const std::string &Path, int SampleRate)
{
    const kt::RunResult r =
        kt::RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", Path, "-f", "s16le", "-ac", "1", "-"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    return static_cast<double>(r.Out.size()) / 2.0 / SampleRate;
}

void Append(kt::Bytes &Out, const kt::Bytes &Part)
{
    Out.insert(Out.end(), Part.begin(), Part.end());
}

void AppendBigEndian(kt::Bytes &Out, std::uint32_t V, bool Syncsafe)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        Out.push_back(static_cast<unsigned char>(Syncsafe ? (V >> (shift / 8 * 7)) & 0x7F : V >> shift));
}

void AppendLittleEndian(kt::Bytes &Out, std::uint32_t V)
{
    for (int shift = 0; shift < 32; shift += 8)
        Out.push_back(static_cast<unsigned char>(V >> shift));
}

// Cover bytes as a picture holds them: every value, 0xFF and sync patterns included.
kt::Bytes Picture(std::size_t Size, std::uint32_t Seed)
{
    kt::Bytes b(Size);
    for (auto &c : b) {
        Seed = Seed * 1664525u + 1013904223u;
        c = static_cast<unsigned char>(Seed >> 24);
    }
    return b;
}

// An ID3v2 frame: four-letter id, size (syncsafe in version 4), two flag bytes, data.
kt::Bytes Id3Frame(int Major, const char *Id, const kt::Bytes &Data)
{
    kt::Bytes b(Id, Id + 4);
    AppendBigEndian(b, static_cast<std::uint32_t>(Data.size()), Major == 4);
    b.push_back(0);
    b.push_back(0);
    Append(b, Data);
    return b;
}

kt::Bytes Text(const std::string &S)
{
    kt::Bytes b = {0};  // Latin-1
    b.insert(b.end(), S.begin(), S.end());
    return b;
}

// A picture frame whose image data is Image.
kt::Bytes PictureFrame(int Major, const kt::Bytes &Image)
{
    kt::Bytes data = {0};
    for (char c : std::string("image/jpeg"))
        data.push_back(static_cast<unsigned char>(c));
    data.insert(data.end(), {0, 3, 0});  // no description, front cover
    Append(data, Image);
    return Id3Frame(Major, "APIC", data);
}

// A whole ID3v2 tag of Frames and Padding zero bytes; SizeField overrides the stated size.
kt::Bytes Id3Tag(int Major, const kt::Bytes &Frames, std::size_t Padding = 0, bool Footer = false,
                 std::int64_t SizeField = -1)
{
    const auto size = static_cast<std::uint32_t>(SizeField >= 0 ? SizeField : Frames.size() + Padding);
    kt::Bytes header = {
        'I', 'D', '3', static_cast<unsigned char>(Major), 0, static_cast<unsigned char>(Footer ? 0x10 : 0)};
    AppendBigEndian(header, size, true);
    kt::Bytes b = header;
    Append(b, Frames);
    b.resize(b.size() + Padding, 0);
    if (Footer) {
        std::memcpy(header.data(), "3DI", 3);
        Append(b, header);
    }
    return b;
}

kt::Bytes CoverTag(int Major, std::size_t CoverSize, bool Footer = false)
{
    kt::Bytes frames = Id3Frame(Major, "TIT2", Text("Tone"));
    Append(frames, PictureFrame(Major, Picture(CoverSize, static_cast<std::uint32_t>(CoverSize))));
    return Id3Tag(Major, frames, 1024, Footer);
}

// An APEv2 tag with a title and a cover item; with Header a 32-byte header leads it.
kt::Bytes ApeTag(std::size_t CoverSize, bool Header)
{
    kt::Bytes items;
    auto item = [&](const std::string &Key, const kt::Bytes &Value, std::uint32_t Flags) {
        AppendLittleEndian(items, static_cast<std::uint32_t>(Value.size()));
        AppendLittleEndian(items, Flags);
        items.insert(items.end(), Key.begin(), Key.end());
        items.push_back(0);
        Append(items, Value);
    };
    item("Title", kt::Bytes{'T', 'o', 'n', 'e'}, 0);
    item("Cover Art (Front)", Picture(CoverSize, 7), 1u << 1);  // binary
    auto block = [&](bool IsHeader) {
        kt::Bytes b = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'};
        AppendLittleEndian(b, 2000);
        AppendLittleEndian(b, static_cast<std::uint32_t>(items.size() + 32));
        AppendLittleEndian(b, 2);
        AppendLittleEndian(b, (Header ? 0x80000000u : 0) | (IsHeader ? 0x20000000u : 0));
        b.resize(b.size() + 8, 0);
        return b;
    };
    kt::Bytes tag;
    if (Header)
        Append(tag, block(true));
    Append(tag, items);
    Append(tag, block(false));
    return tag;
}

kt::Bytes Id3v1()
{
    return kt::TagBlock("Tone", "Kelvane", "Fixtures", "2026", "", 1, 8);
}

class PlayingTime : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Dir = new kt::TempDir;
        auto &st = *(s_Streams = new std::map<std::string, Stream>);
        st["cbr-info"] = Encode(*s_Dir, "cbr-info", 44100, 2, 44100, {"-b", "128", "--cbr"});
        st["cbr"] = Encode(*s_Dir, "cbr", 44100, 2, 44100, {"-b", "128", "--cbr", "-t"});
        st["vbr-xing"] = Encode(*s_Dir, "vbr-xing", 44100, 2, 44100, {"-V", "4"});
        st["vbr"] = Encode(*s_Dir, "vbr", 44100, 2, 44100, {"-V", "4", "-t"});
        // At so low an average lame resamples to 16 kHz: MPEG-2.
        st["abr"] = Encode(*s_Dir, "abr", 44100, 2, 16000, {"--abr", "40"});
        st["vbr-mpeg2"] = Encode(*s_Dir, "vbr-mpeg2", 22050, 1, 22050, {"-V", "6", "-t"});
    }
    static void TearDownTestSuite()
    {
        delete s_Streams;
        delete s_Dir;
    }
    static inline kt::TempDir *s_Dir = nullptr;
    static inline std::map<std::string, Stream> *s_Streams = nullptr;
};

// Two MPEG-2 layer III headers of 8 kbit/s at 22,050 Hz, mono, 26 bytes apart: a pair
// that would decide the file's rate, mode and time if the search looked inside the tag.
kt::Bytes FalsePair()
{
    const std::uint32_t w = kt::HeaderWord({.VersionBits = 2, .BitRateIndex = 1, .SampleIndex = 0, .Mode = 3});
    kt::Bytes b = kt::Frames(w, 26, 2, 0x11);
    b.resize(200, 0x11);
    return b;
}

TEST_F(PlayingTime, FilesWithTagsAroundARealStream)
{
    struct Case {
        const char *Name;
        const char *Stream;
        std::vector<kt::Bytes> Before, After;
        bool Cbr;
        // ffmpeg gives up on a tag whose size runs past the end; the stream alone is then
        // the measure.
        bool DecodeStream = false;
    };
    const kt::Bytes falsePairFrame = PictureFrame(3, FalsePair());
    const Case cases[] = {
        {"CBR with Info, no tags", "cbr-info", {}, {}, true},
        {"CBR with Info, a 250 kB cover", "cbr-info", {CoverTag(3, 250'000)}, {Id3v1()}, true},
        {"CBR with Info, a 600 kB cover in version 4 with a footer",
         "cbr-info",
         {CoverTag(4, 600'000, true)},
         {},
         true},
        {"CBR without Info, a 30 kB cover", "cbr", {CoverTag(3, 30'000)}, {Id3v1()}, true},
        {"CBR without Info, two tags in a row",
         "cbr",
         {Id3Tag(3, Id3Frame(3, "TIT2", Text("One"))), CoverTag(4, 300'000)},
         {},
         true},
        {"CBR without Info, a tag whose size runs past the end",
         "cbr",
         {Id3Tag(3, Id3Frame(3, "TIT2", Text("Cut")), 2000, false, 50'000'000)},
         {Id3v1()},
         true,
         true},
        {"CBR without Info, a false pair inside a tag frame", "cbr", {Id3Tag(3, falsePairFrame, 100)}, {}, true},
        {"CBR with Info, APEv2 with its header before ID3v1", "cbr-info", {}, {ApeTag(100'000, true), Id3v1()}, true},
        {"CBR without Info, APEv2 without a header before ID3v1", "cbr", {}, {ApeTag(100'000, false), Id3v1()}, true},
        {"CBR without Info, APEv2 at the end", "cbr", {CoverTag(3, 20'000)}, {ApeTag(50'000, true)}, true},
        {"VBR with Xing, a 300 kB cover", "vbr-xing", {CoverTag(3, 300'000)}, {Id3v1()}, false},
        {"VBR with no header, a 300 kB cover", "vbr", {CoverTag(3, 300'000)}, {Id3v1()}, false},
        {"VBR with no header, a false pair in the tag and APEv2",
         "vbr",
         {Id3Tag(4, falsePairFrame)},
         {ApeTag(40'000, false)},
         false},
        {"ABR with Xing, a 100 kB cover", "abr", {CoverTag(3, 100'000)}, {}, false},
        {"MPEG-2 VBR with no header, a cover", "vbr-mpeg2", {CoverTag(3, 200'000)}, {Id3v1()}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const Stream &stream = s_Streams->at(c.Stream);
        kt::Bytes file;
        for (const auto &b : c.Before)
            Append(file, b);
        Append(file, stream.Data);
        for (const auto &b : c.After)
            Append(file, b);
        const std::string path = s_Dir->File("file.mp3");
        kt::WriteBytes(path, file);

        TMPEGAudio a;
        a.SetFileName(path);
        ASSERT_TRUE(a.IsValid());
        EXPECT_EQ(a.Info.SampleRate, stream.SampleRate);
        const double decoded = DecodedSeconds(c.DecodeStream ? stream.Path : path, stream.SampleRate);
        EXPECT_NEAR(a.Info.Duration, decoded, 1.0);
        EXPECT_NEAR(decoded, StreamSeconds, 1.0) << "ffmpeg did not decode the whole stream";
        const double average = stream.Data.size() * 8.0 / decoded / 1000.0;
        EXPECT_NEAR(a.Info.BitRate, average, average * 0.03);
        if (c.Cbr)
            EXPECT_EQ(a.Info.BitRate, 128);
        EXPECT_EQ(a.Info.Version, stream.SampleRate >= 32000 ? 1 : 2);
    }
}

}  // namespace
