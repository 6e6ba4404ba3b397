// The single-file tag editor, on copies of the lame fixtures and on small files made
// here, with the main window's list around it and scripted message boxes.
#include <ctime>
#include <filesystem>
#include <memory>
#include <utime.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "model/StatusText.h"
#include "platform/Locale.h"
#include "tags/SingleFileEditor.h"
#include "tests/ui/BareBrowser.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"

namespace {

using kt::Bytes;
using namespace kt::literals;

// Last change 5 March 2024 07:08:09 UTC; the tests run with TZ=UTC.
constexpr std::time_t Stamp = 1709622489;

// Gives the file a known modification time, so that the memo's "Modified" line can be compared as
// text. Writing to the file afterwards would move the time again, so call this last. A failing
// QCOMPARE in a helper is recorded but leaves only the helper; the calling test goes on.
void SetStamp(const std::string &Path)
{
    // The two values are the access time and the modification time.
    utimbuf times{Stamp, Stamp};
    QCOMPARE(utime(Path.c_str(), &times), 0);
}

// Cuts a fixed-width text out of an ID3v1 block and ends it at the first zero byte. A field filled
// to its full width has no zero; find then gives npos and substr keeps all Size characters. Block
// must hold at least At + Size bytes. Padding by spaces would stay in the result.
std::string Field(const Bytes &Block, std::size_t At, std::size_t Size)
{
    std::string s(Block.begin() + static_cast<long>(At), Block.begin() + static_cast<long>(At + Size));
    return s.substr(0, s.find('\0'));
}

// Three frames and, when Genre is given, a tag with that genre and track 1.
std::string WriteTagged(const std::string &Path, const std::string &Artist, int Genre = -1)
{
    // Three frames of 417 bytes make 1251 bytes; with the 128 bytes of a tag the file has 1379.
    // Tests that check the size after an Apply count on these numbers.
    Bytes data = kt::Frames(kt::HeaderWord({}), 417, 3);
    if (Genre >= 0) {
        // Title, artist, album, year, comment, track, genre. Every tag made here has the title
        // "Song", which the macro tests expect. Genre 0 (Blues) is a real genre, hence the test
        // for >= 0 and -1 as the mark for no tag.
        const Bytes tag = kt::TagBlock("Song", Artist, "Album", "2001", "Note", 1, static_cast<unsigned char>(Genre));
        data.insert(data.end(), tag.begin(), tag.end());
    }
    kt::WriteBytes(Path, data);
    // Handing the path back lets a call stand directly inside Open() or a list of names.
    return Path;
}

// Bytes in which no frame header can be found.
std::string WriteJunk(const std::string &Path, std::size_t Size)
{
    // An MPEG frame header starts with eleven set bits, so its first byte is 0xFF. A run of 0x11
    // has no such byte at any offset.
    kt::WriteBytes(Path, Bytes(Size, 0x11));
    return Path;
}

// The four accented letters take two bytes each in UTF-8 and one in Windows-1252, and they stand
// within the first thirty characters. A cut by characters gives "A title with ünïcödé, far long";
// a cut at thirty UTF-8 bytes would stop four characters earlier, so the two can be told apart.
const std::string LongTitle = "A title with ünïcödé, far longer than ID3v1's thirty";
// 29 characters: one more than ID3v1.1 leaves the comment beside a track.
const std::string LongComment = "Twenty-nine characters, here.";

// Makes 307200 bytes that are the same on every call: one call fills the cover file, a later one
// gives the bytes to compare with. They are no real JPEG; the tests need only that they survive a
// rewrite of the tag unchanged.
std::string Picture()
{
    std::string picture(300 * 1024, '\0');
    // Each byte is bits 13 to 20 of the product: for i = 1 the product 2654435761 shifted by 13 is
    // 324027, whose low eight bits are 187. Neighbouring bytes differ, so shifted or lost data
    // shows in a comparison.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 2654435761u) >> 13);
    return picture;
}

// Runs an outside tag tool and fails with its error output when it ends with another status than
// 0. As in SetStamp, a failure leaves only this helper.
void Run(std::vector<std::string> Args)
{
    // env looks the tool up on the PATH, so it need not have a fixed place. A tool that is not
    // installed makes env itself end with an error status. Args is taken by value because it is
    // changed here.
    Args.insert(Args.begin(), "/usr/bin/env");
    const kt::RunResult r = kt::RunProgram(Args);
    QVERIFY2(r.Status == 0, r.Err.c_str());
}

// lame's audio with an ID3v2.4 tag by mid3v2 (long texts, a picture, a frame of its own)
// and an ID3v1.1 tag by eyeD3.
std::string WriteBothTags(const std::string &Path, const std::string &Cover)
{
    // copy_file throws when the target exists, so each call needs a path not used before in the
    // test's directory.
    std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), Path);
    const std::string picture = Picture();
    kt::WriteBytes(Cover, Bytes(picture.begin(), picture.end()));
    // The two tags get different texts, so a test can tell which one a field came from. Some
    // values are there to be lost by a careless rewrite: the full date, the "/12" of the track,
    // the picture and the TXXX frame. The picture argument is split at colons, so the cover's path
    // must not contain one. Genre 13 is Pop.
    Run({"mid3v2",
         "-t",
         LongTitle,
         "-a",
         "V2 artist",
         "-A",
         "V2 album",
         "-y",
         "2004-05-06",
         "-g",
         "13",
         "-T",
         "3/12",
         "-c",
         LongComment,
         "-p",
         Cover + ":Cover:3:image/jpeg",
         "--TXXX",
         "mood:calm",
         Path});
    // -1 confines eyeD3 to the ID3v1 tag. Year and comment are not given, so those ID3v1 fields
    // show up empty beside the filled ID3v2 ones.
    Run({"eyeD3", "--quiet", "--no-color", "-1", "-t", "V1 title", "-a", "V1 artist", "-A", "V1 album", "-n", "7",
         Path});
    return Path;
}

// What TagLib reads of a file's ID3v2 tag.
struct TTagLibView {
    // Texts are kept as the frames hold them, so Year can be "2004-05-06" and Track "3/12", where
    // the editor shows "2004" and "3".
    QString Title, Artist, Album, Comment, Year, Track;
    std::string Picture;
    bool HasMood = false;
};

// Reads the tag through a library of its own rather than through the program's reader, so that an
// error made alike in the program's writing and reading still shows. A file without an ID3v2 tag
// gives an empty view.
TTagLibView ReadWithTagLib(const std::string &Path)
{
    TTagLibView v;
    // The false leaves the audio properties unread; only the tag is wanted.
    TagLib::MPEG::File f(Path.c_str(), false);
    // The false asks TagLib not to create a tag, so a null pointer can tell that the file has
    // none.
    TagLib::ID3v2::Tag *tag = f.ID3v2Tag(false);
    if (!tag)
        return v;
    // Takes the first frame with this identifier, as UTF-8; no such frame gives a null QString.
    auto text = [&](const char *Id) {
        const auto &frames = tag->frameListMap()[Id];
        return frames.isEmpty() ? QString() : QString::fromStdString(frames.front()->toString().to8Bit(true));
    };
    v.Title = text("TIT2");
    v.Artist = text("TPE1");
    v.Album = text("TALB");
    v.Year = text("TDRC");
    v.Track = text("TRCK");
    v.Comment = QString::fromStdString(tag->comment().to8Bit(true));
    // The frames belong to the tag and the tag to f, so the picture is copied out before f goes.
    // With several APIC frames the last one would remain.
    for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"])
        if (auto *pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
            v.Picture.assign(pic->picture().data(), pic->picture().size());
    // Any TXXX frame counts; its description and value are not looked at.
    v.HasMood = !tag->frameListMap()["TXXX"].isEmpty();
    return v;
}

// A line break at the end of the memo would give one more, empty, entry, so a comparison with ten
// lines also proves that there is none. An empty memo gives one empty string.
QStringList MemoLines(const TSinTagEd &Editor)
{
    return Editor.Memo1->toPlainText().split(QLatin1Char('\n'));
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot it is named after. init and cleanup run around each row of such a table, so no row
// sees the window or the files of another. QObject has to be the first base for moc. The helpers
// at the end are not slots, or they would be run as tests.
class tst_TSinTagEd : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    void init() { OpenWindow(); }

    // Runs after a failed test too. The tag choice and FormatSettings are shared by the whole
    // process, so a test may change them without restoring them; they are put back here for the
    // next one.
    void cleanup()
    {
        CloseWindow();
        SetTagChoice(TTagChoice::V2Fallback);
        FormatSettings = CFormatSettings();
    }

    // Holds captions, hints, read-only states and label links to the design word for word. The odd
    // spellings in the tables are the expected texts.
    void controlsAsDesigned()
    {
        auto e = Open(WriteTagged(File("a.mp3"), "Artist", 1));
        QCOMPARE(e->windowTitle(), QStringLiteral("Single File TAG Editor"));
        QVERIFY(e->width() >= 518 && e->height() >= 362);
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(e->minimumSize(), e->maximumSize());
        QCOMPARE(e->ebMacro->text(), QStringLiteral("%A,T% - %T,T% - %DF,T%  - %LM,T%MB"));
        QVERIFY(e->ebFileName->isReadOnly());
        // The field can be clicked, to select and copy the path, but Tab passes it by.
        QCOMPARE(e->ebFileName->focusPolicy(), Qt::ClickFocus);
        QVERIFY(e->ebMacroResult->isReadOnly());
        QVERIFY(e->Memo1->isReadOnly());
        QVERIFY(!e->cbGenre->isEditable());
        // Items 0 to 79 are genre names at the index of their ID3v1 code; item 80 is "Unknown" and
        // stands for every other code.
        QCOMPARE(e->cbGenre->count(), 81);
        QCOMPARE(e->cbGenre->itemText(0), QStringLiteral("Blues"));
        QCOMPARE(e->cbGenre->itemText(79), QString::fromUtf8(GenreNames[79]));
        QCOMPARE(e->cbGenre->itemText(80), QStringLiteral("Unknown"));
        // The default button is the one Enter presses, which enterInAnEditApplies relies on.
        QVERIFY(e->Ok->isDefault());
        // Beside the ID3v2 fields (the list's default shows both) the group names its tag.
        QCOMPARE(e->gbEditable->title(), QStringLiteral("ID3v1 Tag"));
        QCOMPARE(e->gbInternal->title(), QStringLiteral("Internal File Information"));

        const struct {
            const char *Name, *Caption, *Hint;
        } buttons[] = {
            {"Ok", "&Apply", "Apply modifi to TAG"},
            {"BtnClose", "&Cancel", "Ignore Modify"},
            {"BtnReload", "&Reload", "Reload TAG"},
            {"BtnRemove", "Clear", "Remove TAG"},
            {"Prior", "Prior", "Move Prior File"},
            {"Next", "Next", "Move next file"},
            {"AddOtInf", "Click to Obtain Other Information", ""},
        };
        // Buttons are found by object name, so renaming one in the window breaks this test. The
        // pointer is checked before it is used, with the name as the message.
        for (const auto &b : buttons) {
            auto *button = e->findChild<QPushButton *>(QString::fromUtf8(b.Name));
            QVERIFY2(button, b.Name);
            QCOMPARE(button->text(), QString::fromUtf8(b.Caption));
            QCOMPARE(button->toolTip(), QString::fromUtf8(b.Hint));
        }
        const struct {
            const char *Edit, *Label;
        } labels[] = {
            {"ebFileName", "File Name and path"},
            {"ebArtist", "Artist::"},
            {"ebTitle", "Title:"},
            {"ebAlbum", "Album:"},
            {"ebYear", "Year:"},
            {"cbGenre", "Genre:"},
            {"ebTrack", "Track:"},
            {"ebComment", "Comment:"},
            {"ebMacro", "Macro definition:"},
            {"ebMacroResult", "Converted macro:"},
        };
        // Each label is found by its buddy, the field it names, so the test covers both the
        // caption and the link that leads the keyboard and screen readers to the field.
        for (const auto &l : labels) {
            QLabel *found = nullptr;
            for (QLabel *label : e->findChildren<QLabel *>())
                if (label->buddy() && label->buddy()->objectName() == QString::fromUtf8(l.Edit))
                    found = label;
            QVERIFY2(found, l.Edit);
            QCOMPARE(found->text(), QString::fromUtf8(l.Label));
        }
    }

    // The rows stand on both sides of the border: 79 is the last code with a name of its own, 80
    // the first shown as "Unknown". For 80 the item number and the code are equal by coincidence;
    // 147 and 255 also land on item 80.
    void genreShown_data()
    {
        QTest::addColumn<int>("genre");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("12") << 12 << 12 << QString::fromUtf8(GenreNames[12]);
        QTest::newRow("0") << 0 << 0 << QStringLiteral("Blues");
        QTest::newRow("79") << 79 << 79 << QString::fromUtf8(GenreNames[79]);
        QTest::newRow("80") << 80 << 80 << QStringLiteral("Unknown");
        QTest::newRow("147") << 147 << 80 << QStringLiteral("Unknown");
        QTest::newRow("255") << 255 << 80 << QStringLiteral("Unknown");
    }

    void genreShown()
    {
        QFETCH(int, genre);
        QFETCH(int, item);
        QFETCH(QString, text);
        auto e = Open(WriteTagged(File("g.mp3"), "Artist", genre));
        QCOMPARE(e->cbGenre->currentIndex(), item);
        QCOMPARE(e->cbGenre->currentText(), text);
    }

    // Each row gives what is typed and selected, then the bytes expected in the block. The byte
    // columns are QByteArray because the file holds Windows-1252 and not UTF-8.
    void applyStoresFields_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("track");
        QTest::addColumn<int>("genreItem");
        QTest::addColumn<QByteArray>("titleBytes");
        QTest::addColumn<QByteArray>("artistBytes");
        QTest::addColumn<int>("trackByte");
        QTest::addColumn<int>("genreByte");
        // Ten digits and three times ten letters, so the place of a cut can be read off: thirty
        // characters end with the small "j".
        const QString forty = QStringLiteral("0123456789ABCDEFGHIJabcdefghijKLMNOPQRST");
        QTest::newRow("plain") << "Title"_q
                               << "Artist"_q
                               << "9"_q << 12 << QByteArray("Title") << QByteArray("Artist") << 9 << 12;
        QTest::newRow("title of 40 characters")
            << forty << forty << "1"_q << 0 << QByteArray("0123456789ABCDEFGHIJabcdefghij")
            << QByteArray("0123456789ABCDEFGHIJabcdefghij") << 1 << 0;
        // The track is one byte in the file, so 300 is stored as 300 - 256 = 44.
        QTest::newRow("track 300") << "T"_q
                                   << "A"_q
                                   << "300"_q << 1 << QByteArray("T") << QByteArray("A") << 44 << 1;
        // A text that is not wholly a number counts as 0; the leading 7 is not used.
        QTest::newRow("track not a number") << "T"_q
                                            << "A"_q
                                            << "7th"_q << 1 << QByteArray("T") << QByteArray("A") << 0 << 1;
        // -1 in one byte is 255.
        QTest::newRow("track -1") << "T"_q
                                  << "A"_q
                                  << "-1"_q << 1 << QByteArray("T") << QByteArray("A") << 255 << 1;
        // Item 80 is not written as genre 80: "Unknown" is stored as 255, the ID3v1 value for no
        // genre. No selection at all, index -1, gives the same byte.
        QTest::newRow("Unknown selected") << "T"_q
                                          << "A"_q
                                          << "2"_q << 80 << QByteArray("T") << QByteArray("A") << 2 << 255;
        QTest::newRow("no genre selected") << "T"_q
                                           << "A"_q
                                           << "2"_q << -1 << QByteArray("T") << QByteArray("A") << 2 << 255;
        // UTF-8 in the window, Windows-1252 in the file; "?" for what it cannot hold.
        QTest::newRow("Windows-1252") << QString::fromUtf8("Café ☃ €") << QString::fromUtf8("Ærø") << "3"_q << 5
                                      << QByteArray("Caf\xE9 ? \x80") << QByteArray("\xC6r\xF8") << 3 << 5;
        // Thirty characters, not thirty bytes, of a title in UTF-8.
        QTest::newRow("30 characters of two bytes")
            << QString(40, QChar(0xE9)) << "A"_q
            << "1"_q << 0 << QByteArray(30, '\xE9') << QByteArray("A") << 1 << 0;
    }

    // Types one row's values, applies them and reads the last 128 bytes of the file directly. The
    // offsets are those of ID3v1.1: title at 3, artist at 33, album at 63, year at 93, comment at
    // 97, track at 126, genre at 127.
    void applyStoresFields()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, track);
        QFETCH(int, genreItem);
        QFETCH(QByteArray, titleBytes);
        QFETCH(QByteArray, artistBytes);
        QFETCH(int, trackByte);
        QFETCH(int, genreByte);
        const std::string path = WriteTagged(File("w.mp3"), "Old", 3);
        auto e = Open(path);
        e->ebTitle->setText(title);
        e->ebArtist->setText(artist);
        e->ebAlbum->setText(QStringLiteral("Album"));
        // One digit too many: the year has four bytes, so "1999" is expected in the file.
        e->ebYear->setText(QStringLiteral("19999"));
        e->ebComment->setText(QStringLiteral("Comment"));
        e->ebTrack->setText(track);
        e->cbGenre->setCurrentIndex(genreItem);
        e->Ok->click();
        QVERIFY(m_Dlg->Calls.empty());
        const Bytes b = kt::LastBlock(path);
        // Still one tag of 128 bytes behind 1251 bytes of frames. A second block appended behind
        // the old one would make the file longer.
        QCOMPARE(kt::ReadBytes(path).size(), std::size_t(3 * 417 + 128));
        QCOMPARE(Field(b, 0, 3), std::string("TAG"));
        QCOMPARE(QByteArray::fromStdString(Field(b, 3, 30)), titleBytes);
        QCOMPARE(QByteArray::fromStdString(Field(b, 33, 30)), artistBytes);
        QCOMPARE(Field(b, 63, 30), std::string("Album"));
        QCOMPARE(Field(b, 93, 4), std::string("1999"));
        // Only 28 of the comment's 30 bytes belong to the text; the zero at 125 and the track at
        // 126 take the other two.
        QCOMPARE(Field(b, 97, 28), std::string("Comment"));
        QCOMPARE(int(b[126]), trackByte);
        QCOMPARE(int(b[127]), genreByte);
        // The window shows the file again as it now is.
        QCOMPARE(e->ebArtist->text(), QString::fromStdString(Cp1252ToUtf8(artistBytes.toStdString())));
        QCOMPARE(e->ebTrack->text(), QString::number(trackByte));
    }

    // Return in a line edit reaches the default button, Apply, and the window stays open.
    void enterInAnEditApplies()
    {
        const std::string path = WriteTagged(File("enter.mp3"), "Old", 3);
        auto e = Open(path);
        e->ebArtist->setText(QStringLiteral("Typed"));
        QTest::keyClick(e->ebArtist, Qt::Key_Return);
        QCOMPARE(Field(kt::LastBlock(path), 33, 30), std::string("Typed"));
        QVERIFY(e->isVisible());
    }

    // Each foreign character is listed once, in order of appearance: the snowman stands in title
    // and comment, yet the note ends in just two signs. "é" exists in Windows-1252 and is not
    // listed.
    void foreignCharactersAreMarked()
    {
        auto e = Open(WriteTagged(File("c.mp3"), "Old", 3));
        QCOMPARE(e->lbCharNote->text(), QString());
        // The normal colour is read from the field and not written down, because it depends on the
        // style and theme.
        const QColor normal = e->ebTitle->palette().color(QPalette::Text);
        e->ebTitle->setText(QString::fromUtf8("Snow ☃ and ★, café"));
        e->ebComment->setText(QString::fromUtf8("☃ again"));
        QVERIFY(e->lbCharNote->text().endsWith(QString::fromUtf8(": ☃ ★")));
        QCOMPARE(e->ebTitle->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(e->ebArtist->palette().color(QPalette::Text), normal);
        // With both fields free of foreign characters, the note and the red colour must go without
        // a Reload.
        e->ebTitle->setText(QString::fromUtf8("café"));
        e->ebComment->clear();
        QCOMPARE(e->lbCharNote->text(), QString());
        QCOMPARE(e->ebTitle->palette().color(QPalette::Text), normal);
    }

    void memoShowsTenLines_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mono, copyright") << "id3v1-mpeg1-32k-mono.mp3"_q
                                         << QStringList{"Length: 4,304 (0.0MB)"_q,
                                                        "Duration: 00:00:01 (1 sec)"_q,
                                                        "Sample rate: 32000Hz"_q,
                                                        "Bit rate: 32kbps"_q,
                                                        "Mode: Single-Channel"_q,
                                                        "Copyrighted: Yes"_q,
                                                        "Original: Yes"_q,
                                                        "ErrorProtection: No"_q,
                                                        "Modified: 5.3.2024 07:08:09"_q,
                                                        "Valid: Yes"_q};
        // 8 kbps are 1000 bytes a second, so 3168 bytes last a little over three seconds; the memo
        // shows the whole seconds.
        QTest::newRow("MPEG 2.5 with CRC") << "cbr-mpeg25-8k-mono-crc.mp3"_q
                                           << QStringList{"Length: 3,168 (0.0MB)"_q,
                                                          "Duration: 00:00:03 (3 sec)"_q,
                                                          "Sample rate: 8000Hz"_q,
                                                          "Bit rate: 8kbps"_q,
                                                          "Mode: Single-Channel"_q,
                                                          "Copyrighted: No"_q,
                                                          "Original: Yes"_q,
                                                          "ErrorProtection: Yes"_q,
                                                          "Modified: 5.3.2024 07:08:09"_q,
                                                          "Valid: Yes"_q};
        QTest::newRow("dual channel, not original") << "id3v2-mpeg2-24k-dual.mp3"_q
                                                    << QStringList{"Length: 8,783 (0.0MB)"_q,
                                                                   "Duration: 00:00:01 (1 sec)"_q,
                                                                   "Sample rate: 24000Hz"_q,
                                                                   "Bit rate: 64kbps"_q,
                                                                   "Mode: Dual-Channel"_q,
                                                                   "Copyrighted: No"_q,
                                                                   "Original: No"_q,
                                                                   "ErrorProtection: No"_q,
                                                                   "Modified: 5.3.2024 07:08:09"_q,
                                                                   "Valid: Yes"_q};
    }

    void memoShowsTenLines()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, lines);
        kt::ScopedFileCopy copy(fixture.toStdString());
        // Must come before Open, which reads the file's time for the memo.
        SetStamp(copy.Path());
        auto e = Open(copy.Path());
        QCOMPARE(MemoLines(*e), lines);
    }

    void memoFollowsTheLocale()
    {
        const std::string path = WriteTagged(File("l.mp3"), "A", 1);
        // Stretches the file to 524288 bytes, exactly half a megabyte, without writing them all
        // out. Its old contents are read first, as an argument of the call that rewrites it.
        QVERIFY(kt::WriteSparseStream(path, kt::ReadBytes(path), 524288, 417));
        // After WriteSparseStream, since that write sets the time to now.
        SetStamp(path);
        // The separators are put in place before the editor opens, because the memo's lines are
        // made when the file is loaded. cleanup restores them. The date's own separator is left as
        // it was, so the date reads as in the other tests.
        FormatSettings.DecimalSeparator = ",";
        FormatSettings.ThousandSeparator = ".";
        FormatSettings.TimeSeparator = ".";
        auto e = Open(path);
        const QStringList lines = MemoLines(*e);
        QCOMPARE(lines.size(), 10);
        // The size as the list shows it: ".5" used to lose its leading zero.
        QCOMPARE(lines[0], QStringLiteral("Length: 524.288 (0,5MB)"));
        QCOMPARE(lines[1], QStringLiteral("Duration: 00.00.32 (32 sec)"));
        QCOMPARE(lines[8], QStringLiteral("Modified: 5.3.2024 07.08.09"));
    }

    void otherInformationAppendsSeven_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("lines");  // without the volume line
        // The six lines that do not depend on the machine. 418 is a frame of 417 bytes plus its
        // padding byte, in keeping with "Padding: 1".
        QTest::newRow("padded second frame")
            << "cbr-mpeg1-128k-stereo.mp3"_q
            << QStringList{"Version: 1.0"_q, "Layer: III"_q,          "Padding: 1"_q,
                           "Selected: 0"_q,  "FirstValidHeader: 0"_q, "Frame size: 418"_q};
        // The first header stands behind the ID3v2 block, at offset 143. An MPEG 2 Layer III frame
        // has 72 * bit rate / sample rate bytes: 72 * 64000 / 24000 = 192.
        QTest::newRow("behind an ID3v2 block")
            << "id3v2-mpeg2-24k-dual.mp3"_q
            << QStringList{"Version: 2.0"_q,          "Layer: III"_q,     "Padding: 0"_q, "Selected: 0"_q,
                           "FirstValidHeader: 143"_q, "Frame size: 192"_q};
        // By the same formula, 72 * 8000 / 8000 = 72 bytes.
        QTest::newRow("MPEG 2.5") << "cbr-mpeg25-8k-mono-crc.mp3"_q
                                  << QStringList{"Version: 2.5"_q, "Layer: III"_q,          "Padding: 0"_q,
                                                 "Selected: 0"_q,  "FirstValidHeader: 0"_q, "Frame size: 72"_q};
    }

    // The button adds its lines to what the memo holds, so two clicks give them twice; Reload
    // builds the memo anew with the first ten.
    void otherInformationAppendsSeven()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, lines);
        kt::ScopedFileCopy copy(fixture.toStdString());
        auto e = Open(copy.Path());
        // The volume's label depends on the machine, so it is asked of the editor's own file
        // object. Index 2 puts the line between "Layer" and "Padding" and makes seven of the six.
        lines.insert(2, QStringLiteral("Volume: ") + kt::Q(e->TagAudio->Info.VolumeLabel()));
        const QStringList ten = MemoLines(*e);
        e->AddOtInf->click();
        e->AddOtInf->click();
        QCOMPARE(MemoLines(*e), ten + lines + lines);
        e->BtnReload->click();
        QCOMPARE(MemoLines(*e), ten);
    }

    // In a file with no audio frames the fields are greyed out, but they still hold texts, and
    // Apply writes them.
    void fileWithoutFramePair()
    {
        // The defaults reach a new ID3v1 block under "ID3v1 only", as they always did.
        const kt::ScopedTagWrite v1(TTagWrite::V1);
        const std::string path = WriteJunk(File("junk.mp3"), 1000);
        SetStamp(path);
        auto e = Open(path);
        const QStringList memo = MemoLines(*e);
        QCOMPARE(memo.size(), 10);
        QCOMPARE(memo[0], QStringLiteral("Length: 1,000 (0.0MB)"));
        QCOMPARE(memo[9], QStringLiteral("Valid: No"));
        // The title is "[notag]" here as well. A valid file without a tag shows its file name as
        // the title instead, see clearAsksFirst.
        QCOMPARE(e->ebTitle->text(), QStringLiteral("[notag]"));
        QCOMPARE(e->ebArtist->text(), QStringLiteral("[notag]"));
        QCOMPARE(e->cbGenre->currentText(), QStringLiteral("Unknown"));
        // Everything that shows or edits the tag and the audio data is disabled, labels included,
        // and Clear with it.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 e->ebArtist, e->ebTitle,       e->ebAlbum,   e->ebYear,   e->cbGenre,       e->ebTrack,  e->ebComment,
                 e->ebMacro,  e->ebMacroResult, e->Memo1,     e->lbArtist, e->lbTitle,       e->lbAlbum,  e->lbYear,
                 e->lbGenre,  e->lbTrack,       e->lbComment, e->lbMacro,  e->lbMacroResult, e->BtnRemove})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The file can still be left, reloaded, applied or closed, and its path can still be
        // copied.
        for (QWidget *w : std::initializer_list<QWidget *>{e->Ok, e->BtnClose, e->BtnReload, e->Prior, e->Next,
                                                           e->AddOtInf, e->ebFileName})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        e->AddOtInf->click();
        // Entries 10 and 11 are the first two that the button added behind the ten.
        QCOMPARE(MemoLines(*e).mid(10, 2), (QStringList{"Version: Unknown"_q, "Layer: Unknown"_q}));
        // Entry 15 is the sixth added line. With no header found the value is 1001, one more than
        // the size of the file. value() gives an empty string when the line is missing, so the
        // comparison fails in place of an assertion.
        QCOMPARE(MemoLines(*e).value(15), QStringLiteral("FirstValidHeader: 1001"));

        // Apply still writes: the defaults go into a new block, and the file stays invalid.
        e->Ok->click();
        QVERIFY(m_Dlg->Calls.empty());
        // 1000 bytes of junk plus the new block of 128.
        QCOMPARE(kt::ReadBytes(path).size(), std::size_t(1128));
        const Bytes b = kt::LastBlock(path);
        QCOMPARE(Field(b, 0, 3), std::string("TAG"));
        QCOMPARE(Field(b, 3, 30), std::string("[notag]"));
        QCOMPARE(Field(b, 33, 30), std::string("[notag]"));
        // "Unknown" in the genre list is written as 255.
        QCOMPARE(int(b[127]), 255);
        QCOMPARE(MemoLines(*e).size(), 10);
        QCOMPARE(MemoLines(*e).value(9), QStringLiteral("Valid: No"));
        QVERIFY(!e->ebArtist->isEnabled());
    }

    // The disabled state belongs to the file and not to the window: the same editor goes from a
    // junk file to a valid one and must offer everything again.
    void validFileEnablesEditing()
    {
        auto e = Open(WriteJunk(File("first.mp3"), 100));
        QVERIFY(!e->ebArtist->isEnabled());
        // On a window that is already open, a new name is followed by a click on Reload to bring
        // the fields up to date.
        e->SetFileName(WriteTagged(File("second.mp3"), "A", 1));
        e->BtnReload->click();
        for (QWidget *w : std::initializer_list<QWidget *>{e->ebArtist, e->cbGenre, e->ebMacro, e->Memo1, e->lbComment,
                                                           e->lbMacroResult, e->BtnRemove})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    // The file vanishes while it is being edited. Apply must warn and must not create it again.
    void missingFileWarns()
    {
        const std::string path = WriteTagged(File("gone.mp3"), "A", 1);
        auto e = Open(path);
        std::filesystem::remove(path);
        e->Ok->click();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Warning: Error writing tag to file: " + path});
        QVERIFY(!std::filesystem::exists(path));
        // The failed Apply loads the file again, and the title then tells that it is gone.
        QCOMPARE(e->ebTitle->text(), QStringLiteral("[not found: gone.mp3]"));
        QCOMPARE(MemoLines(*e).value(9), QStringLiteral("Valid: No"));

        // Empties the record, so the next comparison sees only the messages that follow, and
        // queues a "Yes" for the question Clear asks.
        m_Dlg->Calls.clear();
        m_Dlg->Answer(true);
        // Clear is disabled for an invalid file. It is switched on by hand here to reach the path
        // on which the removal fails.
        e->BtnRemove->setEnabled(true);
        e->BtnRemove->click();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Warning: Error removing tag to file: " + path});
    }

    // "No" is tried twice, first with the fields as loaded and then with typed text, and "Yes"
    // last.
    void clearAsksFirst()
    {
        const std::string path = WriteTagged(File("clear.mp3"), "Artist", 4);
        auto e = Open(path);
        const Bytes before = kt::ReadBytes(path);
        e->BtnRemove->click();  // no answer queued: "No"
        QCOMPARE(m_Dlg->CallsOf("YesNo").size(), std::size_t(1));
        QCOMPARE(m_Dlg->CallsOf("YesNo")[0].Text, std::string("Are you sure you want to remove tag from this file?"));
        QCOMPARE(kt::ReadBytes(path), before);
        QCOMPARE(e->ebArtist->text(), QStringLiteral("Artist"));
        // "No" stops before the Reload: what was typed stays in the field.
        e->ebArtist->setText(QStringLiteral("Typed"));
        e->BtnRemove->click();
        QCOMPARE(e->ebArtist->text(), QStringLiteral("Typed"));
        QCOMPARE(kt::ReadBytes(path), before);

        // The scripted answer is used up by the next question; without one queued the reply is
        // "No".
        m_Dlg->Answer(true);
        e->BtnRemove->click();
        // Exactly the 128 bytes of the tag are gone; the frames are still there.
        QCOMPARE(kt::ReadBytes(path).size(), before.size() - 128);
        // The frames make the file valid, so without a tag the title falls back to the file name,
        // while the artist becomes "[notag]".
        QCOMPARE(e->ebTitle->text(), QStringLiteral("clear.mp3"));
        QCOMPARE(e->ebArtist->text(), QStringLiteral("[notag]"));
        // Messages() leaves out the yes/no questions asked above; empty means neither a warning
        // nor an information box was shown.
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{});
    }

    // The window is hidden without a question about the typed changes, and they are lost. The
    // editor object itself lives on until the end of the test.
    void cancelClosesWithoutWriting()
    {
        const std::string path = WriteTagged(File("cancel.mp3"), "Artist", 4);
        auto e = Open(path);
        const Bytes before = kt::ReadBytes(path);
        e->ebArtist->setText(QStringLiteral("Typed"));
        e->ebTrack->setText(QStringLiteral("9"));
        e->BtnClose->click();
        QVERIFY(!e->isVisible());
        QCOMPARE(kt::ReadBytes(path), before);
        QVERIFY(m_Dlg->Calls.empty());
    }

    // Walks the list from end to end. The editor and the main window share the selection, so each
    // step is checked on both sides: the selected row, and the file and artist shown.
    void priorAndNextMoveTheSelection()
    {
        const std::vector<std::string> names = {WriteTagged(File("0.mp3"), "Zero", 1),
                                                WriteTagged(File("1.mp3"), "One", 1),
                                                WriteTagged(File("2.mp3"), "Two", 1)};
        AddRows(names);
        m_Form->SetSelectedRows({0});
        auto e = Open(names[0]);
        e->ebArtist->setText(QStringLiteral("not applied"));

        // At the first row the step is refused before anything changes, so the typed text is still
        // there, unlike after a step that succeeds.
        e->Prior->click();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Information: This is First File in the List"});
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{0});
        QCOMPARE(e->ebArtist->text(), QStringLiteral("not applied"));

        e->Next->click();
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{1});
        QCOMPARE(e->FileName(), names[1]);
        QCOMPARE(e->ebFileName->text(), kt::Q(names[1]));
        QCOMPARE(e->ebArtist->text(), QStringLiteral("One"));
        e->Next->click();
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{2});
        // The message from the refused Prior is still in the record and would spoil the next
        // comparison.
        m_Dlg->Calls.clear();
        e->Next->click();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Information: This is Last File in the List"});
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{2});
        QCOMPARE(e->ebArtist->text(), QStringLiteral("Two"));
        // The rows look alike: a stale text shows whether the step computed the panels.
        QTRY_COMPARE(kt::PanelText(*m_Form, 2), QStringLiteral("1 selected"));
        // Planted once the panels have settled for row 2. If the step back did not compute the
        // panel, "stale" would remain and the comparison further down would fail.
        m_Form->findChild<QLabel *>(QStringLiteral("StatusPanel3"))->setText(QStringLiteral("stale"));
        e->Prior->click();
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{1});
        QCOMPARE(e->ebArtist->text(), QStringLiteral("One"));
        // The status bar follows the step.
        const QString one = QString::fromStdString(ComputeStatusTexts(*m_Form->AudioList, {1}, FormatSettings).Summary);
        QTRY_COMPARE(kt::PanelText(*m_Form, 3), one);
        // Edits not applied are dropped by the step; the file was never written.
        QCOMPARE(Field(kt::LastBlock(names[0]), 33, 30), std::string("Zero"));
    }

    // With rows 0 and 2 selected, Next moves the first selected row on from 0 to 1 and leaves 2
    // selected. The editor follows the moved row and shows "B", not the last row.
    void nextFromABlockStartsAtItsFirstRow()
    {
        const std::vector<std::string> names = {WriteTagged(File("a.mp3"), "A", 1), WriteTagged(File("b.mp3"), "B", 1),
                                                WriteTagged(File("c.mp3"), "C", 1)};
        AddRows(names);
        m_Form->SetSelectedRows({0, 2});
        auto e = Open(names[0]);
        e->Next->click();
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{1, 2}));
        QCOMPARE(e->ebArtist->text(), QStringLiteral("B"));
    }

    void macroPreviewOnLeave()
    {
        auto e = Open(WriteTagged(File("macro.mp3"), "Macro Artist", 1));
        QCOMPARE(e->ebMacroResult->text(), QStringLiteral("Macro Artist - Song - 00:00  - 0.0MB"));
        // Focus events reach widgets of the active window only, so the test waits for activation
        // before it moves the focus.
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.get()));
        e->ebMacro->setFocus();
        e->ebMacro->setText(QStringLiteral("[%A,T%|%T,T%]"));
        // Typing alone does not touch the preview; it still shows the result of the default macro.
        QCOMPARE(e->ebMacroResult->text(), QStringLiteral("Macro Artist - Song - 00:00  - 0.0MB"));
        // Moving on to another field is what makes the preview anew.
        e->ebTitle->setFocus();
        QCOMPARE(e->ebMacroResult->text(), QStringLiteral("[Macro Artist|Song]"));
        // A message box taking the focus is no leaving of the field.
        e->ebMacro->setFocus();
        e->ebMacro->setText(QStringLiteral("%T%"));
        // The event is sent by hand with the reason Qt gives when a whole window loses activation.
        // The preview must keep the old result although the macro has changed.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(e->ebMacro, &away);
        QCOMPARE(e->ebMacroResult->text(), QStringLiteral("[Macro Artist|Song]"));
        // A fresh editor starts with the default macro again: what was typed is not carried over
        // from one window to the next.
        e.reset();
        auto again = Open(WriteTagged(File("macro2.mp3"), "A", 1));
        QCOMPARE(again->ebMacro->text(), QStringLiteral("%A,T% - %T,T% - %DF,T%  - %LM,T%MB"));
    }

    // The list's rows of the file used to keep the old tag until a Refresh; every
    // entry of the file shows the new one at once.
    void mainListShowsTheWrittenTag()
    {
        const std::string path = WriteTagged(File("list.mp3"), "Before", 1);
        const std::string other = WriteTagged(File("other.mp3"), "Other", 1);
        // The same path stands in rows 0 and 2, with another file between them. Both entries must
        // change and the middle one must not.
        AddRows({path, other, path});
        m_Form->SetSelectedRows({0});
        auto e = Open(path);
        // Set up after Open, so only signals from the Apply onwards are counted.
        QSignalSpy repaints(&m_Form->ListModel(), &QAbstractItemModel::dataChanged);
        e->ebArtist->setText(QStringLiteral("After"));
        e->Ok->click();
        QCOMPARE(m_Form->ListViewData(0, colArtist), std::string("After"));
        QCOMPARE(m_Form->ListViewData(1, colArtist), std::string("Other"));
        QCOMPARE(m_Form->ListViewData(2, colArtist), std::string("After"));
        // At least one signal for each of the two rows that changed.
        QVERIFY(repaints.size() >= 2);
        // Removing the tag shows as well.
        m_Dlg->Answer(true);
        e->BtnRemove->click();
        // A new object reads the file afresh and so gives the text an untagged file should show in
        // the list. The check against "After" makes sure that the tag is really gone; otherwise
        // both sides could agree on the old artist.
        TMPEGAudio untagged;
        untagged.SetFileName(path);
        QVERIFY(untagged.Info.Artist() != "After");
        QCOMPARE(m_Form->ListViewData(0, colArtist), untagged.Info.Artist());
        e->close();
    }

    // While a file is being analysed, events are still handled, so a click can arrive in the
    // middle of a load. Apply, Next and Cancel must then do nothing, and closing the window has to
    // wait for the load to end.
    void buttonsWaitForTheAnalysis()
    {
        // Junk in front of the frames: the search pumps messages on its way to them.
        const std::string path = File("slow.mp3");
        // 20000 zero bytes give the search a stretch to cross before the first of the three
        // frames.
        Bytes data(20000, 0);
        for (int i = 0; i < 3; ++i)
            kt::AppendFrame(data, kt::HeaderWord({}), 417);
        const Bytes tag = kt::TagBlock("Song", "Slow", "", "", "", 0, 1);
        data.insert(data.end(), tag.begin(), tag.end());
        kt::WriteBytes(path, data);
        AddRows({path, WriteTagged(File("other.mp3"), "Other", 1)});
        m_Form->SetSelectedRows({0});
        auto e = Open(path);
        const Bytes before = kt::ReadBytes(path);

        bool ran = false, busy = false;
        // Queued before the click and run by the message handling inside the analysis. The lambda
        // holds references to locals, which is sound as it runs within the click below. Given the
        // editor as context, the timer is dropped if the editor goes first.
        QTimer::singleShot(0, e.get(), [&] {
            ran = true;
            busy = e->Busy();
            // The load fills the fields afterwards, so this text is overwritten and "Slow" is back
            // at the end.
            e->ebArtist->setText(QStringLiteral("Changed"));
            e->Ok->click();
            e->Next->click();
            e->BtnClose->click();
            e->close();
        });
        e->BtnReload->click();
        // Without this check the test would pass unnoticed if the analysis stopped handling events
        // and the lambda ran too late or not at all.
        QVERIFY(ran);
        QVERIFY(busy);
        QCOMPARE(kt::ReadBytes(path), before);
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{0});
        QVERIFY(m_Dlg->Calls.empty());
        QCOMPARE(e->ebArtist->text(), QStringLiteral("Slow"));
        // The title bar's close was held back and carried out after the analysis.
        QVERIFY(!e->isVisible());
    }

    // The editor opened from the list is modal, so the double click does not return until it is
    // closed. What the window shows is therefore read in a callback set up beforehand.
    void doubleClickOpensTheEditor()
    {
        const std::vector<std::string> names = {WriteTagged(File("d0.mp3"), "Zero", 1),
                                                WriteTagged(File("d1.mp3"), "One", 1)};
        AddRows(names);
        m_Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_Form.get()));
        QString shownName, shownArtist, caption;
        // The strings are copied out because the editor no longer exists afterwards. Any modal
        // window is closed, even an unexpected one; the strings then stay empty and the
        // comparisons fail, but the test does not hang.
        kt::OnModal([&](QWidget *w) {
            if (auto *e = dynamic_cast<TSinTagEd *>(w)) {
                caption = e->windowTitle();
                shownName = e->ebFileName->text();
                shownArtist = e->ebArtist->text();
                // Steps from row 1 to row 0 while the editor is open, so the selection checked at
                // the end is not the one the double click made.
                e->Prior->click();
            }
            w->close();
        });
        QTableView *view = m_Form->ListView;
        const QRect cell = view->visualRect(m_Form->ListModel().index(1, 1));
        // What a double click delivers: press and release, then the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(caption, QStringLiteral("Single File TAG Editor"));
        QCOMPARE(shownName, kt::Q(names[1]));
        QCOMPARE(shownArtist, QStringLiteral("One"));
        // Prior moved the list's selection, which stays moved; the editor is gone.
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{0});
        // The main window must not keep closed editors as children, or one more would gather with
        // each double click.
        QVERIFY(m_Form->findChildren<TSinTagEd *>().isEmpty());
    }

    // The keyboard reaches what the mouse does: Enter on a row opens its editor, Shift+F10
    // the row commands at the current row.
    void enterOpensTheEditorAndShiftF10TheRowCommands()
    {
        const std::vector<std::string> names = {WriteTagged(File("k0.mp3"), "Zero", 1),
                                                WriteTagged(File("k1.mp3"), "One", 1)};
        AddRows(names);
        m_Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_Form.get()));
        m_Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Form.get()));
        QTableView *view = m_Form->ListView;
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), view);
        m_Form->SetSelectedRows({1});
        // The row commands open at the current row, which is something other than the selected
        // rows, so it is set as well.
        view->setCurrentIndex(m_Form->ListModel().index(1, 0));
        // Qt tells the main Return key from the Enter key of the number pad, and both must work.
        // shownName is new in each round, so the first key's result cannot pass for the second's.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QString shownName;
            kt::OnModal([&](QWidget *w) {
                if (auto *e = dynamic_cast<TSinTagEd *>(w))
                    shownName = e->ebFileName->text();
                w->close();
            });
            QTest::keyClick(view, key);
            QTRY_COMPARE(shownName, kt::Q(names[1]));
        }
        QVERIFY(!m_Form->PopupMenu1->isVisible());
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(m_Form->PopupMenu1->isVisible());
        // visualRect is in viewport coordinates while a menu's geometry is in screen coordinates,
        // hence the mapping. The menu must cover the point just below the row's lower left corner;
        // one pixel each way keeps clear of the menu's edge.
        const QRect row = view->visualRect(m_Form->ListModel().index(1, 0));
        QVERIFY(
            m_Form->PopupMenu1->geometry().contains(view->viewport()->mapToGlobal(row.bottomLeft()) + QPoint(1, 1)));
        // An open popup grabs the mouse and keyboard, so it is closed before the test ends.
        m_Form->PopupMenu1->close();
    }

    // The editor needs the list, its rows, their selection and the dialogs, not the main
    // window: a bare list stands in for it.
    void editsABareListWithoutTheMainWindow()
    {
        const std::string a = WriteTagged(File("a.mp3"), "First", 1);
        const std::string b = WriteTagged(File("b.mp3"), "Second", 1);
        kt::TBareBrowser list({a, b});
        list.Select(0);
        TSinTagEd e(list, nullptr);
        e.SetFileName(a);
        e.show();
        e.Next->click();
        QCOMPARE(list.SelectedRows(), std::vector<int>{1});
        QCOMPARE(list.Shown, std::vector<int>{1});
        QCOMPARE(e.ebArtist->text(), QStringLiteral("Second"));
        e.ebArtist->setText(QStringLiteral("Changed"));
        e.Ok->click();
        // Apply reports just the file it wrote, so the list reads that one again and leaves the
        // first alone.
        QCOMPARE(list.Reread, std::vector<std::string>{b});
        TMPEGAudio written;
        written.SetFileName(b);
        QCOMPARE(written.Info.Artist(), std::string("Changed"));
        e.Next->click();
        QCOMPARE(list.Scripted().Messages(), std::vector<std::string>{"Information: This is Last File in the List"});
    }

    // The two tags hold different texts, so a field filled from the wrong one fails.
    void bothTagsShown()
    {
        auto e = Open(WriteBothTags(File("both.mp3"), File("cover.jpg")));
        QVERIFY(e->gbId3v2->isVisible());
        QCOMPARE(e->gbId3v2->title(), QStringLiteral("ID3v2.4 Tag"));
        QVERIFY(e->ebTitle2->isEnabled() && e->BCopyToV1->isEnabled());
        // ID3v1 on the left even though the list would show the ID3v2 texts first.
        const struct {
            QLineEdit *V1, *V2;
            const char *Text1, *Text2;
        } rows[] = {
            {e->ebTitle, e->ebTitle2, "V1 title", LongTitle.c_str()},
            {e->ebArtist, e->ebArtist2, "V1 artist", "V2 artist"},
            {e->ebAlbum, e->ebAlbum2, "V1 album", "V2 album"},
            {e->ebYear, e->ebYear2, "", "2004"},
            {e->ebTrack, e->ebTrack2, "7", "3"},
            {e->ebComment, e->ebComment2, "", LongComment.c_str()},
        };
        for (const auto &r : rows) {
            QCOMPARE(r.V1->text(), QString::fromUtf8(r.Text1));
            QCOMPARE(r.V2->text(), QString::fromUtf8(r.Text2));
        }
        QCOMPARE(e->cbGenre2->currentText(), QStringLiteral("Pop"));
        // Row for row: each ID3v2 field stands level with its ID3v1 field.
        QCOMPARE(e->ebTitle2->mapTo(e.get(), QPoint()).y(), e->ebTitle->mapTo(e.get(), QPoint()).y());
        QCOMPARE(e->ebComment2->mapTo(e.get(), QPoint()).y(), e->ebComment->mapTo(e.get(), QPoint()).y());
    }

    // What does not fit into ID3v1 is cut and the field marked, with the whole text in the hint,
    // so the loss is seen before Apply.
    void copyToId3v1CutsAndMarks()
    {
        auto e = Open(WriteBothTags(File("cut.mp3"), File("cover.jpg")));
        e->BCopyToV1->click();
        // Thirty characters, each one byte in Windows-1252; the comment leaves two to the track.
        QCOMPARE(e->ebTitle->text(), QString::fromUtf8(LongTitle.c_str()).left(30));
        // 28 of the 29 characters fit: just the full stop is lost, and even that must be marked.
        QCOMPARE(e->ebComment->text(), QString::fromStdString(LongComment).left(28));
        QCOMPARE(e->ebArtist->text(), QStringLiteral("V2 artist"));
        QCOMPARE(e->ebYear->text(), QStringLiteral("2004"));
        QCOMPARE(e->ebTrack->text(), QStringLiteral("3"));
        QCOMPARE(e->cbGenre->currentText(), QStringLiteral("Pop"));
        // A mark is a visible action named "CutMark" inside the edit together with a hint; either
        // one missing counts as unmarked.
        auto marked = [](QLineEdit *Edit) {
            auto *mark = Edit->findChild<QAction *>(QStringLiteral("CutMark"));
            return mark && mark->isVisible() && !Edit->toolTip().isEmpty();
        };
        QVERIFY(marked(e->ebTitle) && marked(e->ebComment));
        QVERIFY(e->ebTitle->toolTip().contains(QStringLiteral("WINDOWS-1252")));
        QVERIFY(e->ebTitle->toolTip().contains(QString::fromUtf8(LongTitle.c_str())));
        for (QLineEdit *whole : {e->ebArtist, e->ebAlbum, e->ebYear, e->ebTrack})
            QVERIFY(!marked(whole));
        QCOMPARE(e->cbGenre->toolTip(), QString());
        // Typing into a cut field makes it the user's own; a Reload takes every mark off.
        QTest::keyClick(e->ebTitle, Qt::Key_End);
        QTest::keyClick(e->ebTitle, Qt::Key_Backspace);
        QVERIFY(!marked(e->ebTitle));
        QVERIFY(marked(e->ebComment));
        e->BtnReload->click();
        QVERIFY(!marked(e->ebComment));
        QCOMPARE(e->ebTitle->text(), QStringLiteral("V1 title"));
        // A genre ID3v1 has no code for is marked too.
        e->cbGenre2->setEditText(QStringLiteral("Shoegaze"));
        e->BCopyToV1->click();
        QCOMPARE(e->cbGenre->currentText(), QStringLiteral("Unknown"));
        QVERIFY(e->cbGenre->toolTip().contains(QStringLiteral("Shoegaze")));
    }

    // The copy takes what stands in the fields, not what the file holds: the year typed here,
    // never saved, arrives on the other side.
    void copyFromId3v1Fills()
    {
        auto e = Open(WriteBothTags(File("from.mp3"), File("cover.jpg")));
        e->ebYear->setText(QStringLiteral("1999"));
        e->BCopyFromV1->click();
        QCOMPARE(e->ebTitle2->text(), QStringLiteral("V1 title"));
        QCOMPARE(e->ebArtist2->text(), QStringLiteral("V1 artist"));
        QCOMPARE(e->ebAlbum2->text(), QStringLiteral("V1 album"));
        QCOMPARE(e->ebYear2->text(), QStringLiteral("1999"));
        QCOMPARE(e->ebTrack2->text(), QStringLiteral("7"));
        // An empty ID3v1 comment replaces the longer ID3v2 one; empty fields are copied too and
        // not passed over.
        QCOMPARE(e->ebComment2->text(), QString());
        QCOMPARE(e->cbGenre2->currentText(), e->cbGenre->currentText());
        // ID3v1's "Unknown" is no genre at all in ID3v2.
        e->cbGenre->setCurrentIndex(80);
        e->BCopyFromV1->click();
        QCOMPARE(e->cbGenre2->currentText(), QString());
    }

    // Edits one tag in some fields and the other in another field, then checks the file with two
    // outside readers. Apply must change just what was edited and keep the rest of each tag.
    void applyWritesBothTags()
    {
        const std::string path = WriteBothTags(File("apply.mp3"), File("cover.jpg"));
        auto e = Open(path);
        // Longer than thirty characters and with a snowman that Windows-1252 lacks. ID3v2 must
        // hold it whole, and no warning may come.
        const QString newTitle = QString::fromUtf8("Ein neuer Titel, länger als dreißig Zeichen ☃");
        e->ebTitle2->setText(newTitle);
        e->cbGenre2->setEditText(QStringLiteral("Trip-Hop"));
        e->ebArtist->setText(QStringLiteral("New V1 artist"));
        e->Ok->click();
        QVERIFY(m_Dlg->Calls.empty());
        const TTagLibView after = ReadWithTagLib(path);
        QCOMPARE(after.Title, newTitle);
        // What was not edited stays as the tag held it: the date, "3/12", the other frames.
        QCOMPARE(after.Artist, QStringLiteral("V2 artist"));
        // The field shows "2004" only, so writing each field back would shorten the date. The full
        // date proves that an untouched field leaves its frame alone, and the same goes for
        // "3/12".
        QCOMPARE(after.Year, QStringLiteral("2004-05-06"));
        QCOMPARE(after.Track, QStringLiteral("3/12"));
        QCOMPARE(after.Comment, QString::fromStdString(LongComment));
        QVERIFY(after.HasMood);
        QVERIFY(after.Picture == Picture());
        const Bytes b = kt::LastBlock(path);
        // The new ID3v2 title must not spill over into ID3v1, where the old title stays.
        QCOMPARE(Field(b, 3, 30), std::string("V1 title"));
        QCOMPARE(Field(b, 33, 30), std::string("New V1 artist"));
        QCOMPARE(int(b[126]), 7);
        // mutagen reads the same.
        const kt::RunResult m = kt::RunProgram({"/usr/bin/env", "mid3v2", "-l", path});
        QVERIFY(QString::fromStdString(m.Out).contains(QStringLiteral("TCON=Trip-Hop")));
        QVERIFY(QString::fromStdString(m.Out).contains(QStringLiteral("TIT2=") + newTitle));
        QCOMPARE(e->ebTitle2->text(), newTitle);
    }

    void applyWithoutId3v2WritesNone()
    {
        const std::string path = WriteTagged(File("v1.mp3"), "Old", 3);
        auto e = Open(path);
        QCOMPARE(e->gbId3v2->title(), QStringLiteral("No ID3v2 Tag"));
        // Without an ID3v2 tag there is nothing to copy from or into, so both copy buttons are off
        // with the fields.
        QVERIFY(!e->ebTitle2->isEnabled() && !e->BCopyToV1->isEnabled() && !e->BCopyFromV1->isEnabled());
        e->ebArtist->setText(QStringLiteral("New"));
        e->Ok->click();
        QCOMPARE(kt::ReadBytes(path).size(), std::size_t(3 * 417 + 128));
        // The file still starts with the first byte of a frame header. An ID3v2 tag put in front
        // would start with the letter "I".
        QCOMPARE(int(kt::ReadBytes(path)[0]), 0xFF);
        QCOMPARE(Field(kt::LastBlock(path), 33, 30), std::string("New"));
    }

    // A file with only an ID3v2 tag: its write leaves it without an ID3v1 tag, so the ID3v1
    // fields are not offered and say why; under "both" they are, and Apply adds the tag.
    void anId3v2OnlyFileOffersNoId3v1FieldsUnderTheDefault()
    {
        const std::string path = File("v2only.mp3");
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
        Run({"mid3v2", "-t", "V2 title", "-a", "V2 artist", path});
        {
            // The inner block destroys this editor before the setting is changed for the second
            // one.
            auto e = Open(path);
            QVERIFY(e->ebTitle2->isEnabled() && e->Ok->isEnabled());
            QVERIFY(!e->ebArtist->isEnabled() && !e->ebTitle->isEnabled() && !e->BCopyToV1->isEnabled());
            QVERIFY2(e->ebArtist->toolTip().contains("Write tags"_q), qPrintable(e->ebArtist->toolTip()));
            e->ebArtist2->setText("New V2 artist"_q);
            e->Ok->click();
            QCOMPARE(ReadWithTagLib(path).Artist, "New V2 artist"_q);
            // Looks at the last 128 bytes directly: without "TAG" at their start the file has no
            // ID3v1 tag.
            const Bytes bytes = kt::ReadBytes(path);
            QVERIFY(Field(Bytes(bytes.end() - 128, bytes.end()), 0, 3) != "TAG");
        }
        // In force before the editor is opened and until the end of the test, so it covers the
        // load as well as the Apply.
        const kt::ScopedTagWrite both(TTagWrite::Both);
        auto e = Open(path);
        QVERIFY(e->ebArtist->isEnabled() && e->BCopyToV1->isEnabled());
        QVERIFY(e->ebArtist->toolTip().isEmpty());
        e->BCopyToV1->click();
        e->Ok->click();
        // This is the artist saved in the first half, taken over from the ID3v2 field by the copy
        // button.
        QCOMPARE(Field(kt::LastBlock(path), 33, 30), std::string("New V2 artist"));
    }

    void id3v1OnlyShowsNoId3v2Fields()
    {
        // Set before Open, since the choice decides how the window is laid out. The file has both
        // tags, so the ID3v2 group is hidden by the choice and not for want of a tag.
        SetTagChoice(TTagChoice::V1Only);
        const std::string path = WriteBothTags(File("v1only.mp3"), File("cover.jpg"));
        auto e = Open(path);
        QVERIFY(!e->gbId3v2->isVisibleTo(e.get()));
        QCOMPARE(e->gbEditable->title(), QStringLiteral("Editable Information"));
        QCOMPARE(e->ebTitle->text(), QStringLiteral("V1 title"));
        // The window as it was: the ID3v2 group takes no room while it is hidden.
        SetTagChoice(TTagChoice::V2Fallback);
        // This second editor gets no file and is not shown; its width is already settled once it
        // is built, so the two can be compared.
        TSinTagEd both(*m_Form, m_Form.get());
        QVERIFY(both.width() > e->width());
    }

private:
    std::string File(const std::string &Name) const { return m_Dir->File(Name); }

    // Adds one row per name, so a path given twice makes two entries. SetCount comes after the
    // loop, to let the model take over the new number of rows.
    void AddRows(const std::vector<std::string> &Names)
    {
        for (const std::string &n : Names)
            m_Form->AudioList->AddFile(n);
        m_Form->ListModel().SetCount();
    }

    // Shows the editor without waiting for it to close, so the test keeps control. The main window
    // is its parent, but the unique_ptr deletes it first, at the end of the test and so before
    // cleanup closes the main window; a deleted child leaves its parent's list, so it is not
    // deleted twice.
    std::unique_ptr<TSinTagEd> Open(const std::string &Path)
    {
        auto e = std::make_unique<TSinTagEd>(*m_Form, m_Form.get());
        e->SetFileName(Path);
        e->show();
        return e;
    }
};

// Builds the QApplication that widgets need and runs the tests. As the class is declared in a
// source file, the moc output has to be included below it.
QTEST_MAIN(tst_TSinTagEd)
#include "tst_TSinTagEd.moc"
