// The single-file editor's "All Frames" and "Cover" tabs on lame's audio tagged by mid3v2
// and eyeD3; every write read back by mutagen, with the frames not touched byte for byte.
#include <filesystem>
#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "tags/CoverPanel.h"
#include "tags/FramesPanel.h"
#include "tags/SingleFileEditor.h"
#include "tests/ui/FrameDump.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"

namespace {

using namespace kt::literals;

void Run(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), "/usr/bin/env");
    const kt::RunResult r = kt::RunProgram(Args);
    QVERIFY2(r.Status == 0, r.Err.c_str());
}

// lame's audio with an ID3v2.4 tag by mid3v2 (two TXXX, a composer, lyrics, a comment
// with a description, a front cover) and an ID3v1.1 tag by eyeD3.
std::string WriteTagged(const std::string &Path, const std::string &Cover)
{
    std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), Path);
    Run({"mid3v2",
         "-t",
         "Title",
         "-a",
         "Artist",
         "-A",
         "Album",
         "--TXXX",
         "REPLAYGAIN_TRACK_GAIN:-6.50 dB",
         "--TXXX",
         "mood:calm",
         "--TCOM",
         "Bach",
         "--USLT",
         "verse:Some lyrics:eng",
         "-c",
         "note:A comment:eng",
         "-p",
         Cover + ":Front:3:image/jpeg",
         Path});
    Run({"eyeD3", "--quiet", "--no-color", "-1", "-t", "V1 title", "-a", "V1 artist", Path});
    return Path;
}

int RowWithName(const TFramesPanel &Panel, const QString &Name)
{
    for (int r = 0; r < Panel.twFrames->rowCount(); ++r)
        if (Panel.twFrames->item(r, 0)->text() == Name)
            return r;
    return -1;
}

}  // namespace

class tst_TFramesPanel : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    void init() { OpenWindow(); }

    void cleanup()
    {
        CloseWindow();
        SetTagChoice(TTagChoice::V2Fallback);
    }

    void framesListedByTheirNames()
    {
        auto e = Open(WriteTagged(File("a.mp3"), kt::WriteImage(File("c.jpg"), 300, 200)));
        QVERIFY(e->tabTags && e->FramesPanel && e->CoverPanel);
        QCOMPARE(e->tabTags->count(), 3);
        const TFramesPanel &p = *e->FramesPanel;
        const struct {
            const char *Name, *Id, *Value;
            bool Editable;
        } rows[] = {
            {"ReplayGain track gain", "TXXX", "-6.50 dB", true},
            {"Composer", "TCOM", "Bach", true},
            {"Title", "TIT2", "Title", true},
        };
        for (const auto &r : rows) {
            const int row = RowWithName(p, QString::fromUtf8(r.Name));
            QVERIFY2(row >= 0, r.Name);
            QCOMPARE(p.twFrames->item(row, 1)->text(), QString::fromUtf8(r.Id));
            QCOMPARE(p.twFrames->item(row, 2)->text(), QString::fromUtf8(r.Value));
            QCOMPARE(bool(p.twFrames->item(row, 2)->flags() & Qt::ItemIsEditable), r.Editable);
        }
        // A picture is listed, not edited as a text.
        const int apic = p.RowOf("APIC", "Front");
        QVERIFY(apic >= 0);
        QVERIFY(!(p.twFrames->item(apic, 2)->flags() & Qt::ItemIsEditable));
        QVERIFY(p.Edits().empty());
    }

    void editAddAndRemoveFrames()
    {
        const std::string path = WriteTagged(File("e.mp3"), kt::WriteImage(File("c.jpg"), 300, 200));
        const QStringList before = kt::DumpFrames(path);
        auto e = Open(path);
        TFramesPanel &p = *e->FramesPanel;
        // A TXXX value edited in its row.
        const int gain = p.RowOf("TXXX", "REPLAYGAIN_TRACK_GAIN");
        QVERIFY(gain >= 0);
        p.twFrames->item(gain, 2)->setText(QStringLiteral("-3.20 dB"));
        // The album artist added from the list of common frames.
        const int tpe2 = p.cbAddFrame->findData(QStringList{QStringLiteral("TPE2"), QString()});
        QVERIFY(tpe2 >= 0);
        p.cbAddFrame->setCurrentIndex(tpe2);
        p.BAddFrame->click();
        const int added = p.RowOf("TPE2");
        QVERIFY(added >= 0);
        QCOMPARE(p.twFrames->item(added, 0)->text(), "Album artist"_q);
        p.twFrames->item(added, 2)->setText(QString::fromUtf8("Various Ärtists"));
        // A TXXX of a description typed in.
        m_Dlg->Answer(std::string("MusicBrainz Album Type"));
        p.cbAddFrame->setCurrentIndex(p.cbAddFrame->findData(QStringList{QStringLiteral("TXXX"), QString()}));
        p.BAddFrame->click();
        QCOMPARE(m_Dlg->CallsOf("Input").size(), std::size_t(1));
        p.twFrames->item(p.RowOf("TXXX", "MusicBrainz Album Type"), 2)->setText(QStringLiteral("album"));
        // Lyrics of two lines, typed into the box below the rows.
        p.twFrames->setCurrentCell(p.RowOf("USLT", "verse"), 2);
        QVERIFY(p.teFrameValue->isEnabled());
        QCOMPARE(p.teFrameValue->toPlainText(), "Some lyrics"_q);
        p.teFrameValue->setPlainText(QStringLiteral("First line\nSecond line"));
        QCOMPARE(p.twFrames->item(p.RowOf("USLT", "verse"), 2)->text(), "First line\nSecond line"_q);
        // The composer removed.
        p.twFrames->setCurrentCell(p.RowOf("TCOM"), 2);
        p.BRemoveFrame->click();
        QCOMPARE(p.RowOf("TCOM"), -1);
        e->Ok->click();
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{});

        const QStringList after = kt::DumpFrames(path);
        const QStringList seen = kt::Starting(after, "M "_q);
        QVERIFY2(seen.contains("M TXXX:REPLAYGAIN_TRACK_GAIN=-3.20 dB"_q), qPrintable(seen.join(QLatin1Char('\n'))));
        QVERIFY(seen.contains(QString::fromUtf8("M TPE2=Various Ärtists")));
        QVERIFY(seen.contains("M TXXX:MusicBrainz Album Type=album"_q));
        QVERIFY(kt::Starting(seen, "M TCOM"_q).isEmpty());
        QVERIFY(seen.contains("M TXXX:mood=calm"_q));
        QVERIFY2(seen.contains("M USLT:verse:eng=First line\\nSecond line"_q),
                 qPrintable(seen.join(QLatin1Char('\n'))));
        // The editor shows the file as it is now.
        QVERIFY(e->FramesPanel->RowOf("TPE2") >= 0);
        QVERIFY(e->FramesPanel->Edits().empty());
        // Every other frame byte for byte: three frames went, four came.
        const QStringList gone = kt::Minus(kt::Starting(before, "R "_q), kt::Starting(after, "R "_q));
        const QStringList came = kt::Minus(kt::Starting(after, "R "_q), kt::Starting(before, "R "_q));
        QCOMPARE(gone.size(), 3);
        QVERIFY(gone[0].startsWith("R TCOM"_q) || gone[1].startsWith("R TCOM"_q));
        QCOMPARE(came.size(), 4);
        QCOMPARE(kt::Starting(came, "R USLT"_q).size(), 1);
        QCOMPARE(kt::Starting(came, "R TXXX"_q).size(), 2);
        QCOMPARE(kt::Starting(came, "R TPE2"_q).size(), 1);
    }

    void coverShownReplacedAndExtracted()
    {
        const std::string cover = kt::WriteImage(File("c.jpg"), 300, 200);
        const std::string path = WriteTagged(File("c.mp3"), cover);
        const QStringList before = kt::DumpFrames(path);
        auto e = Open(path);
        TCoverPanel &c = *e->CoverPanel;
        QVERIFY(!c.lbCover->pixmap().isNull());
        const QString info = c.lbCoverInfo->text();
        QVERIFY2(info.contains("Front cover"_q) && info.contains("300 x 200 pixels"_q), qPrintable(info));
        QVERIFY(info.contains(QLocale::c().toString(static_cast<qulonglong>(kt::ReadBytes(cover).size()))));

        // Extract writes the picture's bytes exactly.
        m_Dlg->Answer(File("out.jpg"));
        c.BCoverExtract->click();
        QCOMPARE(kt::ReadBytes(File("out.jpg")), kt::ReadBytes(cover));

        // Replaced from a file, as a back cover, kept until Apply.
        const std::string png = kt::WriteImage(File("new.png"), 64, 48, "PNG");
        m_Dlg->Answer(std::vector<std::string>{png});
        c.cbPictureType->setCurrentIndex(4);
        c.BCoverReplace->click();
        QVERIFY(c.lbCoverInfo->text().contains("64 x 48 pixels"_q));
        QCOMPARE(kt::DumpFrames(path), before);
        e->Ok->click();
        const QStringList after = kt::DumpFrames(path);
        QVERIFY2(after.contains(QStringLiteral("M APIC:=4 image/png ") + QString::fromStdString(kt::Sha256OfFile(png))),
                 qPrintable(after.join(QLatin1Char('\n'))));
        // Both pictures are listed; the front cover is the one shown.
        QCOMPARE(c.lwPictures->count(), 2);
        QVERIFY(!c.lwPictures->isHidden());
        QVERIFY(c.lbCoverInfo->text().contains("Front cover"_q));
        // The front cover stays beside it, and every other frame as it was.
        QVERIFY(after.contains(QStringLiteral("M APIC:Front=3 image/jpeg ") +
                               QString::fromStdString(kt::Sha256OfFile(cover))));
        // ffprobe sees the pictures as attached pictures.
        const kt::RunResult probe =
            kt::RunProgram({"/usr/bin/env", "ffprobe", "-v", "error", "-show_entries",
                            "stream=codec_name:stream_disposition=attached_pic", "-of", "csv", path});
        QVERIFY2(QString::fromStdString(probe.Out).contains("png,1"_q), probe.Out.c_str());
        QCOMPARE(kt::Minus(kt::Starting(before, "R "_q), kt::Starting(after, "R "_q)).size(), 0);
        QCOMPARE(kt::Minus(kt::Starting(after, "R "_q), kt::Starting(before, "R "_q)).size(), 1);
    }

    void droppedImageReplacesTheCover()
    {
        const std::string path = WriteTagged(File("d.mp3"), kt::WriteImage(File("c.jpg"), 300, 200));
        const QStringList before = kt::DumpFrames(path);
        // The editor opens on an entry of the list, as the window opens it.
        m_Form->AudioList->AddFile(path);
        m_Form->ListModel().SetCount();
        auto e = Open(path);
        const std::string dropped = kt::WriteImage(File("dropped.jpg"), 90, 90);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(kt::Q(dropped))});
        TCoverPanel &c = *e->CoverPanel;
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &drop);
        QVERIFY(c.lbCoverInfo->text().contains("90 x 90 pixels"_q));
        e->Ok->click();
        const QStringList pictures = kt::Starting(kt::DumpFrames(path), "M APIC"_q);
        // Written as the front cover, in the place of the one the file had.
        QCOMPARE(pictures.size(), 1);
        QVERIFY(pictures.front().endsWith(QStringLiteral("=3 image/jpeg ") +
                                          QString::fromStdString(kt::Sha256OfFile(dropped))));
        // Undo gives the file back as it was: the window's own write on a file of its list,
        // taken back without a question.
        m_Form->Undo->trigger();
        QCOMPARE(kt::DumpFrames(path), before);
        QVERIFY(m_Dlg->CallsOf("YesNo").empty());
    }

    void badImagesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("text named .jpg") << QByteArray("this is no picture\n") << "not.jpg"_q;
        QByteArray jpeg;
        {
            QBuffer b(&jpeg);
            b.open(QIODevice::WriteOnly);
            QImage(200, 200, QImage::Format_RGB32).save(&b, "JPG");
        }
        QTest::newRow("truncated JPEG") << jpeg.left(jpeg.size() / 2) << "not.jpg"_q;
    }

    void badImagesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        const std::string path = WriteTagged(File("b.mp3"), kt::WriteImage(File("c.jpg"), 300, 200));
        const kt::Bytes was = kt::ReadBytes(path);
        kt::WriteBytes(File("not.jpg"), kt::Bytes(bytes.begin(), bytes.end()));
        auto e = Open(path);
        m_Dlg->Answer(std::vector<std::string>{File("not.jpg")});
        e->CoverPanel->BCoverReplace->click();
        const auto warnings = m_Dlg->CallsOf("Warning");
        QCOMPARE(warnings.size(), std::size_t(1));
        QVERIFY2(kt::Q(warnings[0].Text).contains(says), warnings[0].Text.c_str());
        QVERIFY(e->CoverPanel->Edit().Kind == TCoverPanel::TEdit::TKind::None);
        e->Ok->click();
        // The tags' fields were as the file held them: not a byte of it changed.
        QVERIFY(kt::ReadBytes(path) == was);
    }

    void tooLargeImageRefused()
    {
        // 50 MB that start as a JPEG: refused by its size before anything else.
        const std::string big = File("big.jpg");
        kt::Bytes head = kt::ReadBytes(kt::WriteImage(File("small.jpg"), 8, 8));
        head.resize(50u << 20, 0);
        kt::WriteBytes(big, head);
        const TCheckedImage c = CheckImageFile(big);
        QVERIFY(!c.Problem.isEmpty());
        QVERIFY2(c.Problem.contains("big.jpg"_q), qPrintable(c.Problem));
    }

    void coverRemoved()
    {
        const std::string path = WriteTagged(File("r.mp3"), kt::WriteImage(File("c.jpg"), 300, 200));
        auto e = Open(path);
        e->CoverPanel->BCoverRemove->click();
        QCOMPARE(e->CoverPanel->lbCover->text(), "(removed by Apply)"_q);
        e->Ok->click();
        QVERIFY(kt::Starting(kt::DumpFrames(path), "M APIC"_q).isEmpty());
        QCOMPARE(e->CoverPanel->lbCover->text(), "No cover"_q);
        QVERIFY(!e->CoverPanel->BCoverExtract->isEnabled());
    }

    // A file with an ID3v2 tag alone used to show the list's stand-ins in its ID3v1 fields
    // ("[notag]", the file's name), and Apply wrote them into a new ID3v1 tag.
    void noStandInReachesTheFile()
    {
        const std::string path = File("v2.mp3");
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
        Run({"mid3v2", "-t", "Title", "-a", "Artist", path});
        auto e = Open(path);
        for (QLineEdit *edit : {e->ebArtist, e->ebTitle, e->ebAlbum, e->ebComment})
            QCOMPARE(edit->text(), QString());
        m_Dlg->Answer(std::vector<std::string>{kt::WriteImage(File("c.jpg"), 40, 40)});
        e->CoverPanel->BCoverReplace->click();
        e->Ok->click();
        const kt::Bytes bytes = kt::ReadBytes(path);
        const std::string text(bytes.begin(), bytes.end());
        QCOMPARE(text.find("[notag]"), std::string::npos);
        QCOMPARE(text.find("v2.mp3"), std::string::npos);
        QVERIFY(text.compare(text.size() - 128, 3, "TAG") != 0);
        QCOMPARE(kt::Starting(kt::DumpFrames(path), "M APIC"_q).size(), 1);
        QCOMPARE(e->TagAudio->GetTagsText(), std::string("V2"));
    }

    void id3v1OnlyHasNoPanels()
    {
        SetTagChoice(TTagChoice::V1Only);
        auto e = Open(WriteTagged(File("v1.mp3"), kt::WriteImage(File("c.jpg"), 30, 20)));
        QVERIFY(!e->tabTags && !e->FramesPanel && !e->CoverPanel);
        QVERIFY(!e->findChild<QTabWidget *>());
    }

private:
    std::string File(const std::string &Name) const { return m_Dir->File(Name); }

    std::unique_ptr<TSinTagEd> Open(const std::string &Path)
    {
        auto e = std::make_unique<TSinTagEd>(*m_Form, m_Form.get());
        e->SetFileName(Path);
        e->show();
        return e;
    }
};

QTEST_MAIN(tst_TFramesPanel)
#include "tst_TFramesPanel.moc"
