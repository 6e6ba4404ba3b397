// The list's optional columns: chosen from the header's context menu, filled from the
// ID3v2 tags mid3v2 wrote, the Cover column's mark and thumbnails, kept in the settings.
#include <filesystem>

#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QTableView>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "model/cache/AnalysisCache.h"
#include "platform/File.h"
#include "tests/ui/FrameDump.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListColumns.h"
#include "ui/ListModel.h"

namespace {

using namespace kt::literals;

// The header's context menu, as a right click opens it.
QMenu *OpenColumnMenu(TMainForm &Form)
{
    // Emits the signal directly instead of sending a mouse event, so the result does not depend on
    // where the header lies on the screen.
    QHeaderView *header = Form.ListView->horizontalHeader();
    emit header->customContextMenuRequested(QPoint(4, 4));
    // Menus opened earlier may still be children of the header, so only a visible one counts. The
    // result is null if none opened.
    QMenu *menu = nullptr;
    for (QMenu *m : header->findChildren<QMenu *>(QStringLiteral("ListColumnMenu")))
        if (m->isVisible())
            menu = m;
    return menu;
}

// Finds the action by its object name, not its caption. A failed QVERIFY in here leaves only this
// helper: the failure is recorded, but the calling test runs on.
void Choose(TMainForm &Form, const char *Action)
{
    QMenu *menu = OpenColumnMenu(Form);
    QVERIFY(menu);
    auto *a = menu->findChild<QAction *>(QString::fromLatin1(Action));
    QVERIFY2(a, Action);
    a->trigger();
    // trigger() does not close the menu. Left open, it could be taken for the new one by the next
    // OpenColumnMenu().
    menu->close();
}

}  // namespace

// The first test goes through the window, from the header menu to the settings file and a second
// window. The others need no window: they read the columns through ListViewData(), once to compare
// a cached entry with a fresh one and once for single tag frames.
class tst_ListColumns : public QObject {
    Q_OBJECT

private slots:
    void chosenShownAndKept()
    {
        // Outlives both forms below: the first leaves its settings here and the second starts from
        // them.
        kt::ScopedConfigHome config;
        kt::TempDir dir;
        const std::string tagged = dir.File("tagged.mp3"), plain = dir.File("plain.mp3");
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), tagged);
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), plain);
        const std::string cover = kt::WriteImage(dir.File("c.jpg"), 120, 80);
        // The full date is given on purpose, as the Year column must show only "2004". The file
        // named plain gets no ID3v2 tag and serves as the empty row.
        const kt::RunResult r =
            kt::RunProgram({"/usr/bin/env", "mid3v2", "-t", "T", "--TPE2", "The Band", "--TPOS", "1/2", "--TCOM",
                            "Bach", "-g", "Trip-Hop", "-y", "2004-05-06", "-p", cover + ":Front:3:image/jpeg", tagged});
        QVERIFY2(r.Status == 0, r.Err.c_str());
        {
            TScriptedDialogs dlg;
            TMainForm form(&dlg);
            QHeaderView *header = form.ListView->horizontalHeader();
            for (int c = FirstOptionalColumn; c < ListColumnCount; ++c)
                QVERIFY(header->isSectionHidden(c));
            form.AudioList->AddFile(tagged);
            form.AudioList->AddFile(plain);
            // The model's row count does not follow the list by itself; without this call the
            // added rows would not exist for the view.
            form.ListModel().SetCount();

            // Each action is a toggle: the first choice shows the column, and choosing "Disc"
            // again further down hides it.
            for (const char *name : {"AlbumArtist", "Disc", "Genre", "Year", "Composer", "Cover"})
                Choose(form, name);
            const TListModel &m = form.ListModel();
            const struct {
                int Column;
                const char *Caption, *Text;
            } shown[] = {
                {colAlbumArtist, "Album Artist", "The Band"},
                {colDisc, "Disc", "1/2"},
                {colGenre, "Genre", "Trip-Hop"},
                {colYear, "Year", "2004"},
                {colComposer, "Composer", "Bach"},
            };
            for (const auto &s : shown) {
                QVERIFY(!header->isSectionHidden(s.Column));
                QCOMPARE(m.headerData(s.Column, Qt::Horizontal).toString(), QString::fromLatin1(s.Caption));
                QCOMPARE(m.index(0, s.Column).data().toString(), QString::fromUtf8(s.Text));
                QCOMPARE(m.index(1, s.Column).data().toString(), QString());
                QCOMPARE(header->sectionResizeMode(s.Column), QHeaderView::Interactive);
                // Before the path, which stays last and takes the rest of the width.
                QVERIFY(header->visualIndex(s.Column) < header->visualIndex(colFileName));
            }
            // A mark for the file with a cover, none for the other.
            QVERIFY(!m.index(0, colCover).data(Qt::DecorationRole).value<QPixmap>().isNull());
            // The row without a cover must give no value at all, not merely an empty picture.
            QVERIFY(m.index(1, colCover).data(Qt::DecorationRole).isNull());
            // Thumbnails: the rows grow to them.
            Choose(form, "CoverHeight48");
            QCOMPARE(form.ListModel().CoverHeight(), 48);
            // At least the 48 pixels of the thumbnail and 2 more.
            QVERIFY(form.ListView->verticalHeader()->defaultSectionSize() >= 50);
            // With a cover height set, the decoration is a QImage instead of the mark's QPixmap.
            // The 120 x 80 cover keeps its proportions: 48 high gives 120 * 48 / 80 = 72 wide.
            const QImage thumb = m.index(0, colCover).data(Qt::DecorationRole).value<QImage>();
            QCOMPARE(thumb.height(), 48);
            QCOMPARE(thumb.width(), 72);
            // Taken away again.
            Choose(form, "Disc");
            QVERIFY(header->isSectionHidden(colDisc));
            form.AudioList->Clear();
            form.ListModel().SetCount();
            // The first window has to close before the settings file is read below.
            QVERIFY(form.close());
        }
        const std::string stored = kt::ReadText(config.SettingsFile());
        // "Disc" is missing because it was chosen twice.
        QVERIFY2(QString::fromStdString(stored).contains("\"ListColumns\"=\"AlbumArtist,Genre,Year,Composer,Cover\""_q),
                 stored.c_str());
        // The value is stored in hexadecimal: 0x30 is 48.
        QVERIFY(QString::fromStdString(stored).contains("\"CoverRowHeight\"=dword:00000030"_q));
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QHeaderView *header = form.ListView->horizontalHeader();
        QVERIFY(!header->isSectionHidden(colAlbumArtist) && !header->isSectionHidden(colCover));
        QVERIFY(header->isSectionHidden(colDisc));
        QCOMPARE(form.ListModel().CoverHeight(), 48);
        QVERIFY(header->visualIndex(colCover) < header->visualIndex(colFileName));
    }

    // An entry the analysis cache gives shows in every optional column what the file's
    // own reading shows: the record carries the ID3v2 texts of the columns and the cover's mark.
    void shownAlikeFromTheCache()
    {
        kt::TempDir dir;
        const std::string tagged = dir.File("tagged.mp3");
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), tagged);
        const std::string cover = kt::WriteImage(dir.File("c.jpg"), 40, 40);
        const kt::RunResult r =
            kt::RunProgram({"/usr/bin/env", "mid3v2", "--TPE2", "The Band", "--TPOS", "1/2", "--TCOM", "Bach", "-g",
                            "Trip-Hop", "-y", "2004", "-p", cover + ":Front:3:image/jpeg", tagged});
        QVERIFY2(r.Status == 0, r.Err.c_str());
        // Column c lands at index c - FirstOptionalColumn, which the checks below use. The cover's
        // mark is no text, so it is added as a last element.
        const auto shown = [](const TMPEGAudioList &List) {
            std::vector<std::string> texts;
            for (int c = FirstOptionalColumn; c < ListColumnCount; ++c)
                texts.push_back(ListViewData(List, 0, c));
            texts.push_back(ListHasCover(*List.GetItem(0)) ? "cover" : "no cover");
            return texts;
        };
        // Opened before the first AddFile(), so that reading the file leaves a record for the
        // second list to find.
        OpenAnalysisCache(dir.File("cache/analysis.db"), [](const std::string &) {});
        TMPEGAudioList fromFile;
        fromFile.AddFile(tagged);
        QVERIFY(AnalysisCache());
        // Makes sure the record is written before the second list asks for it.
        AnalysisCache()->Flush();
        TMPEGAudioList fromCache;
        const std::uint64_t opens = FileOpenCount();
        fromCache.AddFile(tagged);
        // No file may be opened for the second list. Without this check a second reading of the
        // file would give the same texts and hide a cache that was never used.
        QCOMPARE(FileOpenCount() - opens, std::uint64_t{0});
        CloseAnalysisCache();
        // Both lists are read out after the cache is closed, so the entries themselves must hold
        // the texts.
        const std::vector<std::string> expected = shown(fromFile);
        // Fixed texts come first, as two equally empty lists would also compare equal.
        QCOMPARE(expected[colAlbumArtist - FirstOptionalColumn], std::string("The Band"));
        QCOMPARE(expected[colDisc - FirstOptionalColumn], std::string("1/2"));
        QCOMPARE(expected[colComposer - FirstOptionalColumn], std::string("Bach"));
        QCOMPARE(expected.back(), std::string("cover"));
        QCOMPARE(shown(fromCache), expected);
    }

    void textsOfTheTag_data()
    {
        QTest::addColumn<int>("column");
        // A Python expression that builds one mutagen frame; the test pastes it into its script.
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("text");
        // Two album artists of a v2.4 list shown apart, not run together.
        QTest::newRow("two album artists") << int(colAlbumArtist) << "TPE2(encoding=3, text=['A', 'B'])"_q
                                           << "A; B"_q;
        // The number in brackets is an ID3v1 genre index, which has to be shown as its name.
        QTest::newRow("genre by number") << int(colGenre) << "TCON(encoding=0, text=['(13)'])"_q
                                         << "Pop"_q;
        QTest::newRow("disc alone") << int(colDisc) << "TPOS(encoding=0, text=['2'])"_q
                                    << "2"_q;
        QTest::newRow("year of a date") << int(colYear) << "TDRC(encoding=0, text=['1999-12-31'])"_q
                                        << "1999"_q;
    }

    void textsOfTheTag()
    {
        QFETCH(int, column);
        QFETCH(QString, frame);
        QFETCH(QString, text);
        kt::TempDir dir;
        const std::string path = dir.File("x.mp3");
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), path);
        // Starts from an empty tag, so the frame under test is the only one. Saving as v2.4 keeps
        // a list of several texts apart, and the path goes in as an argument so that it needs no
        // quoting.
        const std::string script =
            "import sys\nfrom mutagen.id3 import ID3, TPE2, TCON, TPOS, TDRC\nt = ID3()\nt.add(" + frame.toStdString() +
            ")\nt.save(sys.argv[1], v2_version=4)\n";
        const kt::RunResult r = kt::RunProgram({"/usr/bin/python3", "-c", script, path});
        QVERIFY2(r.Status == 0, r.Err.c_str());
        TMPEGAudioList list;
        list.AddFile(path);
        QCOMPARE(QString::fromStdString(ListViewData(list, 0, column)), text);
    }
};

QTEST_MAIN(tst_ListColumns)
#include "tst_ListColumns.moc"
