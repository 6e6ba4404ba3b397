// The multiple-file editor's ID3v2 fields and cover: one album artist and one cover set on
// twenty files tagged by mid3v2, read back by mutagen and ffprobe, the preview's counts.
#include <filesystem>
#include <numeric>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "tags/MultiFileEditor.h"
#include "tags/MultiFileFrames.h"
#include "tests/ui/FrameDump.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"

namespace {

using namespace kt::literals;

// env goes in front of the tool's name so that the tool is found through PATH. A status other than
// 0 fails the test with the tool's error output, but the check returns from Run alone: the caller
// goes on to its next line.
void Run(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), "/usr/bin/env");
    const kt::RunResult r = kt::RunProgram(Args);
    QVERIFY2(r.Status == 0, r.Err.c_str());
}

}  // namespace

// The tests that write add copies of one audio file as rows, select them and trigger the tag
// command, which returns only once its dialog has closed. The dialog is therefore driven from a
// callback set beforehand, and the files are read afterwards.
class tst_TMultiFrameFields : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    void init() { OpenWindow(); }

    // cleanup() runs after a failed test too, so the V1Only choice made by
    // id3v1OnlyHasNoFrameFields cannot reach a later test.
    void cleanup()
    {
        CloseWindow();
        SetTagChoice(TTagChoice::V2Fallback);
    }

    void albumArtistAndCoverOnTwentyFiles()
    {
        // Twenty songs of one album, each with its own title; five name the album artist already.
        std::vector<std::string> files;
        for (int i = 0; i < 20; ++i) {
            const std::string path = File("song" + std::to_string(i) + ".mp3");
            std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
            std::vector<std::string> args{
                "mid3v2", "-t",       "Song " + std::to_string(i), "-a", "Artist " + std::to_string(i), "-A", "Album",
                "--TXXX", "mood:calm"};
            // Files 0 to 4 already hold the value set later, so the preview must count 20 - 5 = 15
            // files for it.
            if (i < 5)
                args.insert(args.end(), {"--TPE2", "The Band"});
            args.push_back(path);
            Run(args);
            files.push_back(path);
        }
        // Taken after the tagging and before the edit: the undo check and the byte comparison at
        // the end both rest on it.
        std::vector<QStringList> before;
        for (const std::string &f : files)
            before.push_back(kt::DumpFrames(f));
        const std::string cover = kt::WriteImage(File("cover.jpg"), 500, 500);
        AddRows(files);
        std::vector<int> all(20);
        std::iota(all.begin(), all.end(), 0);
        m_Form->SetSelectedRows(all);

        QString preview, previewBefore, genreTip;
        bool found = false;
        // Set before the trigger, which returns only after the dialog has closed. The callback
        // just collects texts and the checks follow outside: a failed check in here would return
        // from the lambda before BOK is clicked and leave the dialog open.
        kt::OnModal([&](QWidget *w) {
            auto *dialog = dynamic_cast<TEditTAG *>(w);
            // A wrong dialog is closed so that the command can end; found stays false and the test
            // fails on it.
            if (!dialog || !dialog->FrameFields) {
                w->close();
                return;
            }
            found = true;
            TMultiFrameFields &f = *dialog->FrameFields;
            previewBefore = f.LbPreview->text();
            f.EditAlbumArtist->setText(QStringLiteral("The Band"));
            m_Dlg->Answer(std::vector<std::string>{cover});
            f.BCoverChoose->click();
            preview = f.LbPreview->text();
            genreTip = dialog->CBGenre->isEnabled() && dialog->CBGenre->isEditable() ? "free"_q : QString();
            dialog->BOK->click();
        });
        m_Form->EditTagA->trigger();
        QVERIFY(found);
        QCOMPARE(previewBefore, "No field changes any of the 20 selected files."_q);
        QVERIFY2(preview.contains("Album artist: 15 of 20"_q) && preview.contains("Cover: 20 of 20"_q),
                 qPrintable(preview));
        // contains() minds the case, so "Album artist: " matches neither "Artist: " nor "Album: ";
        // a hit would mean that an untouched field counts as a change.
        QVERIFY2(!preview.contains("Artist: "_q) && !preview.contains("Album: "_q), qPrintable(preview));
        QCOMPARE(genreTip, "free"_q);
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{});

        // 3 is the front cover among ID3v2's picture types. The check looks at the end of the line
        // only, which leaves the picture's description out and compares the image by its hash.
        const QString picture = QStringLiteral("=3 image/jpeg ") + QString::fromStdString(kt::Sha256OfFile(cover));
        std::vector<QStringList> after;
        for (int i = 0; i < 20; ++i) {
            after.push_back(kt::DumpFrames(files[static_cast<std::size_t>(i)]));
            const QStringList &a = after.back();
            QVERIFY2(a.contains("M TPE2=The Band"_q), qPrintable(a.join(QLatin1Char('\n'))));
            QCOMPARE(kt::Starting(a, "M APIC"_q).size(), 1);
            QVERIFY(kt::Starting(a, "M APIC"_q).front().endsWith(picture));
            // Each file keeps its own title and artist: the "Not empties" rule.
            QVERIFY(a.contains(QStringLiteral("M TIT2=Song %1").arg(i)));
            QVERIFY(a.contains(QStringLiteral("M TPE1=Artist %1").arg(i)));
            QVERIFY(a.contains("M TXXX:mood=calm"_q));
        }
        const kt::RunResult probe =
            kt::RunProgram({"/usr/bin/env", "ffprobe", "-v", "error", "-show_entries",
                            "stream=codec_name:stream_disposition=attached_pic", "-of", "csv", files.back()});
        QVERIFY2(QString::fromStdString(probe.Out).contains("mjpeg,1"_q), probe.Out.c_str());
        // The list shows what the files hold now; a file without an ID3v1 tag got none, which
        // would have hidden its ID3v2 title.
        QCOMPARE(m_Form->AudioList->GetItem(7)->GetId3v2()->AlbumArtist, std::string("The Band"));
        // Row 7 is one of the files tagged without an album artist, so the name found there came
        // from the edit.
        QCOMPARE(m_Form->AudioList->GetItem(7)->GetTagsText(), std::string("V2"));
        QCOMPARE(m_Form->AudioList->GetItem(7)->Info.Title(), std::string("Song 7"));
        QVERIFY(m_Form->AudioList->GetItem(7)->GetId3v2()->HasCover);
        // Undo gives all twenty files back as they were.
        m_Form->Undo->trigger();
        for (int i = 0; i < 20; ++i)
            QCOMPARE(kt::DumpFrames(files[static_cast<std::size_t>(i)]), before[static_cast<std::size_t>(i)]);
        // Every frame but the album artist byte for byte.
        for (int i = 0; i < 20; ++i) {
            // Minus leaves the "R " lines that were there before and are missing after. A new
            // cover only adds a line, and files 0 to 4 alone had a TPE2 to lose. The saved dumps
            // are compared because the undo has already changed the files back.
            const QStringList gone = kt::Minus(kt::Starting(before[static_cast<std::size_t>(i)], "R "_q),
                                               kt::Starting(after[static_cast<std::size_t>(i)], "R "_q));
            QVERIFY2(gone.isEmpty() || (gone.size() == 1 && gone.front().startsWith("R TPE2"_q)),
                     qPrintable(gone.join(QLatin1Char(','))));
        }
    }

    void genreTextAndCounts()
    {
        const std::string a = File("a.mp3"), b = File("b.mp3");
        for (const std::string &p : {a, b})
            std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), p);
        // Trip-Hop would change only b, hence 1 of 2; Shoegaze is in neither file, hence 2 of 2.
        // The preview is read straight after each text, so it has to follow the typing.
        Run({"mid3v2", "-t", "A", "-g", "Trip-Hop", a});
        Run({"mid3v2", "-t", "B", "-g", "Pop", b});
        AddRows({a, b});
        m_Form->SetSelectedRows({0, 1});
        QString typed, named;
        kt::OnModal([&](QWidget *w) {
            auto *dialog = dynamic_cast<TEditTAG *>(w);
            if (!dialog || !dialog->FrameFields) {
                w->close();
                return;
            }
            dialog->CBGenre->setEditText(QStringLiteral("Trip-Hop"));
            typed = dialog->FrameFields->LbPreview->text();
            dialog->CBGenre->setEditText(QStringLiteral("Shoegaze"));
            named = dialog->FrameFields->LbPreview->text();
            dialog->BOK->click();
        });
        m_Form->EditTagA->trigger();
        QVERIFY2(typed.contains("Genre: 1 of 2"_q), qPrintable(typed));
        QVERIFY2(named.contains("Genre: 2 of 2"_q), qPrintable(named));
        // A genre ID3v1 has no name for goes into TCON as typed, the ID3v1 byte says none.
        for (const std::string &p : {a, b})
            QVERIFY(kt::DumpFrames(p).contains("M TCON=Shoegaze"_q));
    }

    void id3v1OnlyHasNoFrameFields()
    {
        SetTagChoice(TTagChoice::V1Only);
        TEditTAG dialog(m_Form.get());
        // Called on a dialog built without the window's command: under V1Only it must create no
        // fields and leave the genre box disabled.
        dialog.AddFrameFields(*m_Dlg, {});
        QVERIFY(!dialog.FrameFields);
        QVERIFY(!dialog.CBGenre->isEnabled());
    }

private:
    std::string File(const std::string &Name) const { return m_Dir->File(Name); }

    void AddRows(const std::vector<std::string> &Names)
    {
        for (const std::string &n : Names)
            m_Form->AudioList->AddFile(n);
        // The model takes the new count once, after the last file. Rows can be selected only after
        // this.
        m_Form->ListModel().SetCount();
    }
};

QTEST_MAIN(tst_TMultiFrameFields)
#include "tst_TMultiFrameFields.moc"
