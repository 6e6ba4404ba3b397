// The multiple-file tag editor and the Edit Tag command, driven through the main window
// with the dialog answered from the event loop.
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "model/journal/JournalStore.h"
#include "tags/MultiFileEditor.h"
#include "tags/SingleFileEditor.h"
#include "tags/TagObject.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"

namespace {

using kt::Bytes;
using namespace kt::literals;

// Three frames of 417 bytes with no tag before or after them, 1251 bytes in all. A file equal to
// this was not written to, and one of 1251 + 128 = 1379 bytes carries exactly one ID3v1 block.
Bytes Frames()
{
    return kt::Frames(kt::HeaderWord({}), 417, 3);
}

// The tests fill this by position, as in {artist, {}, year, {}, mode, true}, so the order of the
// fields must not change. A {} leaves that edit empty, which matters because an empty edit and one
// holding a blank are treated differently.
struct TTyped {
    QString Artist, Album, Year, Comment;
    // Goes to SetItemIndex(): 0 chooses "All fields", 1 chooses "Not empties".
    int Mode = 1;
    // False makes Run() click Cancel instead of OK, after the edits have been filled all the same.
    bool Ok = true;
};

}  // namespace

// The editors are modal, so EditTagA->trigger() does not return until the dialog has been
// answered. Each test therefore prepares everything first: files in m_Dir, rows, selection, and a
// handler passed to kt::OnModal. Only then does it trigger the command, and afterwards it compares
// the bytes on disk, the rows and the messages collected by m_Dlg.
class tst_TEditTAG : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so no
    // row inherits the list or selection of the one before.
    void init() { OpenWindow(); }

    // Runs after a failed check too, since QVERIFY and QCOMPARE only return from the test
    // function.
    void cleanup() { CloseWindow(); }

    void fixedStateOfTheDialog()
    {
        // No file name is set, which is how the dialog is told that it stands for several files;
        // titleIsGreyedAndSaysWhy() sets one and gets the title edit back.
        TTagObj tag;
        TEditTAG d(m_Form.get());
        d.LoadFromTag(tag);
        d.show();
        // The widths and the focus checked below are only settled once the window is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), "Multiple File Edit TAG"_q);
        QVERIFY(d.width() >= 400 && d.height() >= 200);
        // "Fill ID3v1 from ID3v2" was drawn cut at its end: the caption has room beside it.
        QPushButton *fill = d.findChild<QPushButton *>(QStringLiteral("BFillV1"));
        QVERIFY(fill);
        QVERIFY(fill->width() >=
                fill->fontMetrics().horizontalAdvance(fill->text()) + 2 * fill->fontMetrics().averageCharWidth());
        QVERIFY(!d.EditTitle->isEnabled());
        // The greyed edit takes the dialog's button colour as its background, so that it looks
        // unavailable and not merely empty.
        QCOMPARE(d.EditTitle->palette().color(QPalette::Base), d.palette().color(QPalette::Button));
        // With no entries and index -1 the list has no genre to give, and OK then stores 255, as
        // okStoresTheFieldsAsTyped() checks.
        QCOMPARE(d.CBGenre->count(), 0);
        QVERIFY(!d.CBGenre->isEnabled());
        QCOMPARE(d.CBGenre->currentIndex(), -1);
        QVERIFY(!d.LbGenre->isEnabled());
        QVERIFY(d.rbNotEmpties->isChecked());
        // Index 1 is "Not empties", the choice that leaves fields alone when nothing was typed for
        // them. ApplyToAll() is true for index 0 only.
        QCOMPARE(d.ItemIndex(), 1);
        QVERIFY(!d.ApplyToAll());
        QCOMPARE(d.RGChangeAll->title(), "Apply to..."_q);
        QCOMPARE(d.rbAllFields->text(), "All fields"_q);
        QCOMPARE(d.rbNotEmpties->text(), "Not empties"_q);
        QCOMPARE(d.EditFileName->text(), "More than one file selected"_q);
        QVERIFY(d.EditPath->isReadOnly() && d.EditFileName->isReadOnly());
        QCOMPARE(d.LbPath->text(), "Path (1°):"_q);
        QCOMPARE(d.LbFileName->text(), "Filename:"_q);
        QVERIFY(d.findChild<QLabel *>("LbExtension"_q));
        QCOMPARE(d.findChild<QLabel *>("LbExtension"_q)->text(), ".MP3"_q);
        // The limits are the sizes of the ID3v1 fields in bytes: 30 for title, artist, album and
        // comment, 4 for the year.
        QCOMPARE(d.EditTitle->maxLength(), 30);
        QCOMPARE(d.EditArtist->maxLength(), 30);
        QCOMPARE(d.EditAlbum->maxLength(), 30);
        QCOMPARE(d.EditYear->maxLength(), 4);
        QCOMPARE(d.EditComment->maxLength(), 30);
        // Cancel has the focus at first; Enter in an edit is OK.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.BCancel));
        d.SetItemIndex(0);
        QVERIFY(d.ApplyToAll());
        d.activateWindow();
        // Keyboard focus belongs to the active window, so setFocus() below would not take effect
        // at once without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.EditArtist->setFocus();
        d.EditArtist->setText("By Enter"_q);
        QTest::keyClick(d.EditArtist, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The text arrives in the very object given to LoadFromTag(): the dialog keeps hold of it
        // and OK writes there, so the tag must outlive the dialog. Here it is declared first and
        // thus destroyed last.
        QCOMPARE(tag.TagData.Artist, std::string("By Enter"));
    }

    void okStoresTheFieldsAsTyped()
    {
        TTagObj tag;
        TEditTAG d(m_Form.get());
        d.LoadFromTag(tag);
        // Leading and trailing blanks are kept as typed; nothing is trimmed on the way into the
        // tag.
        d.EditArtist->setText("  padded artist "_q);
        d.EditAlbum->setText(QString::fromUtf8("Ærø ☃"));
        // QLineEdit cuts set text to its maximum length, so "12345" is already "1234" before OK
        // reads it.
        d.EditYear->setText("12345"_q);
        d.EditComment->setText(" "_q);
        // Called directly, without showing the dialog, because storing the fields needs no event
        // loop.
        d.BOKClick();
        QCOMPARE(tag.TagData.Title, std::string());
        QCOMPARE(tag.TagData.Artist, std::string("  padded artist "));
        // The tag object holds the full UTF-8 text, snowman included. Characters are lost only
        // when the ID3v1 block is written, as the "Windows-1252" row of whatReachesEachFile()
        // shows.
        QCOMPARE(tag.TagData.Album, std::string("Ærø ☃"));
        QCOMPARE(tag.TagData.Year, std::string("1234"));
        QCOMPARE(tag.TagData.Comment, std::string(" "));
        QCOMPARE(int(tag.TagData.Genre), 255);
        // The tag cannot hold the snowman: the dialog says so before it is lost.
        QVERIFY(d.lbCharNote->text().endsWith(QString::fromUtf8(": ☃")));
        // The note follows each change of the text and disappears as soon as everything can be
        // stored.
        d.EditAlbum->setText("plain"_q);
        QCOMPARE(d.lbCharNote->text(), QString());
    }

    // Two selected files, one tagged and one not, through the command in both modes.
    void whatReachesEachFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QByteArray>("tagged");
        QTest::addColumn<QByteArray>("untagged");
        // Turns the blocks into QByteArray, so that a failing comparison can print them and the
        // columns can hold them.
        auto bytes = [](const Bytes &B) {
            return QByteArray(reinterpret_cast<const char *>(B.data()), qsizetype(B.size()));
        };
        // The untagged file gets this block in either mode: it has no old values to keep, so an
        // empty edit leaves a blank field and the genre is 255.
        const Bytes fresh = kt::BlankTagBlock("", "New Artist", "", "", "", 255);
        // Only the artist was typed, yet title, album, year, comment and genre of the tagged file
        // are all cleared.
        QTest::newRow("all fields") << 0 << "New Artist"_q
                                    << ""_q << bytes(kt::BlankTagBlock("", "New Artist", "", "", "", 255))
                                    << bytes(fresh);
        // The same input in the other mode replaces the artist alone and keeps the other five
        // values, genre 12 among them.
        QTest::newRow("not empties") << 1 << "New Artist"_q
                                     << ""_q
                                     << bytes(kt::BlankTagBlock("Old Title", "New Artist", "Old Album", "1999",
                                                                "Old Comment", 12))
                                     << bytes(fresh);
        // An edit holding only blanks is not empty: it blanks the field in both modes.
        QTest::newRow("not empties, blank year")
            << 1 << "New Artist"_q
            << " "_q << bytes(kt::BlankTagBlock("Old Title", "New Artist", "Old Album", "", "Old Comment", 12))
            << bytes(fresh);
        QTest::newRow("all fields, blank year")
            << 0 << "New Artist"_q
            << " "_q << bytes(kt::BlankTagBlock("", "New Artist", "", "", "", 255)) << bytes(fresh);
        // Every edit empty: tagged files keep their values, re-written with blanks.
        QTest::newRow("not empties, nothing typed")
            << 1 << ""_q
            << ""_q << bytes(kt::BlankTagBlock("Old Title", "Old Artist", "Old Album", "1999", "Old Comment", 12))
            << bytes(kt::BlankTagBlock("", "", "", "", "", 255));
        // The ö becomes the single byte F6 and the snowman, which has no code there, becomes a
        // question mark. The escape \xF6 ends before the t because t is not a hexadecimal digit; a
        // letter from a to f in that place would be read as part of it.
        QTest::newRow("Windows-1252") << 1 << QString::fromUtf8("Mötley ☃") << ""_q
                                      << bytes(kt::BlankTagBlock("Old Title", "M\xF6tley ?", "Old Album", "1999",
                                                                 "Old Comment", 12))
                                      << bytes(kt::BlankTagBlock("", "M\xF6tley ?", "", "", "", 255));
    }

    void whatReachesEachFile()
    {
        QFETCH(int, mode);
        QFETCH(QString, artist);
        QFETCH(QString, year);
        QFETCH(QByteArray, tagged);
        QFETCH(QByteArray, untagged);
        // The ID3v1 blocks alone, by the rule "All fields" always had.
        const kt::ScopedTagWrite v1(TTagWrite::V1);
        const std::string a = Tagged("tagged.mp3");
        const std::string b = Untagged("untagged.mp3");
        AddRows({a, b});
        m_Form->SetSelectedRows({0, 1});
        QString path;
        Run({artist, {}, year, {}, mode, true}, &path);
        // The path shown is the folder of the files, with a slash at its end.
        QCOMPARE(path, kt::Q(m_Dir->Path() + "/"));
        const Bytes ta = kt::LastBlock(a), tb = kt::LastBlock(b);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(ta.data()), 128), tagged);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(tb.data()), 128), untagged);
        // Both files end at 1379 bytes: the old block of the tagged file is replaced where it
        // stood, while the untagged one grows by 128.
        QCOMPARE(kt::ReadBytes(a).size(), std::size_t(3 * 417 + 128));
        QCOMPARE(kt::ReadBytes(b).size(), std::size_t(3 * 417 + 128));
        // No question is asked here, not even by the "all fields" rows that clear filled fields.
        // The question checked in allFieldsAsksBeforeBlanking() appears without the ID3v1-only
        // setting.
        QVERIFY(m_Dlg->Calls.empty());
    }

    // Many files: one title for all of them is not offered, and the tool tip says why.
    void titleIsGreyedAndSaysWhy()
    {
        TTagObj tag;
        TEditTAG d(m_Form.get());
        d.LoadFromTag(tag);
        QVERIFY(!d.EditTitle->isEnabled() && !d.LbTitle->isEnabled());
        QVERIFY2(d.EditTitle->toolTip().contains("One title for many files"_q), qPrintable(d.EditTitle->toolTip()));
        QCOMPARE(d.LbTitle->toolTip(), d.EditTitle->toolTip());
        // Offered() tells which fields the dialog lets the user change; a field not offered must
        // not be treated as one the user left empty.
        QVERIFY(!d.Offered().Title && !d.Offered().Genre);
        // Setting a name turns the tag into that of one file. The same dialog is loaded again, so
        // LoadFromTag() has to undo the grey state and the tool tip as well as set them.
        tag.SetFileName(Tagged("one.mp3"));
        d.LoadFromTag(tag);
        QVERIFY(d.EditTitle->isEnabled() && d.Offered().Title);
        QVERIFY(d.EditTitle->toolTip().isEmpty());
    }

    // "All fields" names the fields it would blank and on how many files, and writes only
    // after a Yes; the title and the genre, which the dialog does not offer, stay.
    void allFieldsAsksBeforeBlanking_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void allFieldsAsksBeforeBlanking()
    {
        QFETCH(bool, yes);
        // What there is to lose: a and b hold album, year, comment and genre, c holds nothing, and
        // v2 holds album and genre only.
        const std::string a = Tagged("a.mp3"), b = Tagged("b.mp3"), c = Untagged("c.mp3");
        // Only ID3v2, by mid3v2: it stays without an ID3v1 tag.
        const std::string v2 = m_Dir->File("v2.mp3");
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), v2);
        const kt::RunResult tagged = kt::RunProgram(
            {"/usr/bin/env", "mid3v2", "-t", "V2 Title", "-a", "V2 Artist", "-A", "V2 Album", "-g", "Jazz", v2});
        // Stops here if mid3v2 is not installed or fails; otherwise the counts below would be
        // wrong for a reason hard to see.
        QCOMPARE(tagged.Status, 0);
        AddRows({a, b, c, v2});
        m_Form->SelectAll1Click();
        const Bytes before = kt::ReadBytes(a), beforeV2 = kt::ReadBytes(v2);
        // The answer is queued before Run(), because the question comes up while the command is
        // still running inside it.
        m_Dlg->Answer(yes);
        Run({"Typed"_q, {}, {}, {}, 0, true});
        const auto asked = m_Dlg->CallsOf("YesNo");
        QCOMPARE(asked.size(), std::size_t(1));
        const QString text = kt::Q(asked.front().Text);
        // Album is filled in a, b and v2, which makes 3; year and comment only in a and b, which
        // makes 2. The untagged c adds to none of them.
        QVERIFY2(text.contains("Album on 3 files"_q) && text.contains("Year on 2 files"_q) &&
                     text.contains("Comment on 2 files"_q),
                 qPrintable(text));
        // Genre is offered (the ID3v1 list or a text of its own), Title is not.
        QVERIFY2(text.contains("Genre on 3 files"_q), qPrintable(text));
        // The artist was typed, so it is replaced and not blanked, and is left out of the
        // question.
        QVERIFY2(!text.contains("Title"_q) && !text.contains("Artist"_q), qPrintable(text));
        // After a No every file must be the same byte for byte, even though a new artist had been
        // typed.
        if (!yes) {
            QCOMPARE(kt::ReadBytes(a), before);
            QCOMPARE(kt::ReadBytes(v2), beforeV2);
            QCOMPARE(kt::ReadBytes(c), Frames());
            return;
        }
        // The title survives because the dialog does not offer it, while the genre goes to 255.
        // Compare the "all fields" row of whatReachesEachFile(), where the title is cleared too.
        QCOMPARE(kt::LastBlock(a), kt::BlankTagBlock("Old Title", "Typed", "", "", "", 255));
        // An independent reader checks the ID3v2 frames. load_v1=False keeps it from filling in
        // values from an ID3v1 block, and a missing frame is printed as "none", so a removed frame
        // can be told from an empty one.
        const kt::RunResult read = kt::RunProgram({"/usr/bin/python3", "-c",
                                                   "import sys, mutagen.id3\n"
                                                   "t = mutagen.id3.ID3(sys.argv[1], load_v1=False)\n"
                                                   "print(';'.join('%s=%s' % (k, t[k].text[0]) if k in t else k + ' "
                                                   "none' for k in ('TIT2', 'TPE1', 'TALB', 'TCON')))",
                                                   v2});
        QCOMPARE(read.Status, 0);
        QCOMPARE(kt::Q(read.Out), "TIT2=V2 Title;TPE1=Typed;TALB none;TCON none\n"_q);
        const Bytes afterV2 = kt::ReadBytes(v2);
        // An ID3v1 block begins with "TAG" exactly 128 bytes before the end, so these three bytes
        // show whether one was added.
        QVERIFY(!(afterV2[afterV2.size() - 128] == 'T' && afterV2[afterV2.size() - 127] == 'A' &&
                  afterV2[afterV2.size() - 126] == 'G'));
    }

    void cancelWritesNothing()
    {
        const std::string a = Tagged("a.mp3"), b = Untagged("b.mp3");
        AddRows({a, b});
        m_Form->SetSelectedRows({0, 1});
        const Bytes beforeA = kt::ReadBytes(a), beforeB = kt::ReadBytes(b);
        // Every edit is filled and the mode is "All fields", so if Cancel let anything through,
        // both files would change.
        Run({"Typed"_q, "Typed"_q, "2000"_q, "Typed"_q, 0, false});
        QCOMPARE(kt::ReadBytes(a), beforeA);
        QCOMPARE(kt::ReadBytes(b), beforeB);
    }

    void onlySelectedRowsInListOrder()
    {
        // Rows 0, 2 and 3 selected; row 3 lists the file of row 0 again.
        const kt::ScopedTagWrite v1(TTagWrite::V1);
        const std::string a = Untagged("a.mp3"), b = Untagged("b.mp3"), c = Untagged("c.mp3");
        AddRows({a, b, c, a});
        // Given out of order on purpose; the test's expected bytes do not depend on the order of
        // the selection.
        m_Form->SetSelectedRows({3, 0, 2});
        QString path;
        Run({"Same"_q, {}, {}, {}, 1, true}, &path);
        QCOMPARE(path, kt::Q(m_Dir->Path() + "/"));
        const Bytes expected = kt::BlankTagBlock("", "Same", "", "", "", 255);
        QCOMPARE(kt::LastBlock(a), expected);
        QCOMPARE(kt::LastBlock(c), expected);
        // The file listed twice still has one block: a further write replaces the block at the end
        // and does not append a second.
        QCOMPARE(kt::ReadBytes(a).size(), std::size_t(3 * 417 + 128));
        QCOMPARE(kt::ReadBytes(b), Frames());
    }

    // The rows are written in list order whatever order they were selected in.
    void aFailingFileStopsTheLoop_data()
    {
        QTest::addColumn<bool>("bottomUp");
        QTest::newRow("selected top down") << false;
        QTest::newRow("selected bottom up") << true;
    }

    void aFailingFileStopsTheLoop()
    {
        QFETCH(bool, bottomUp);
        const std::string a = Untagged("a.mp3"), gone = Untagged("gone.mp3"), c = Untagged("c.mp3");
        AddRows({a, gone, c});
        // Removed only after its row was added, so the list still names a file that is no longer
        // there.
        std::filesystem::remove(gone);
        if (bottomUp) {
            // One range a row, in the order clicked: the selection lists row 2 first.
            for (int row : {2, 1, 0})
                m_Form->ListView->selectionModel()->select(m_Form->ListModel().index(row, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else {
            m_Form->SelectAll1Click();
        }
        Run({"Artist"_q, {}, {}, {}, 0, true});
        // Exactly one message, with the path of the missing file: the loop ends at the first error
        // and does not report later rows.
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Error: File doesn't exist: " + gone});
        // The first file was written before the error and stays written; nothing is rolled back.
        // If the order of selection counted, the bottom-up case would have written c first and
        // never reached a.
        QCOMPARE(kt::LastBlock(a), kt::BlankTagBlock("", "Artist", "", "", "", 255));
        QCOMPARE(kt::ReadBytes(c), Frames());
        QVERIFY(!std::filesystem::exists(gone));
    }

    void anEmptyFileStopsTheLoop()
    {
        const std::string a = Untagged("a.mp3"), empty = m_Dir->File("empty.mp3"), c = Untagged("c.mp3");
        // This file exists but has no bytes, which is a different failure from the missing file
        // above and has its own message.
        kt::WriteBytes(empty, {});
        AddRows({a, empty, c});
        m_Form->SelectAll1Click();
        Run({"Artist"_q, {}, {}, {}, 1, true});
        QCOMPARE(m_Dlg->Messages(), std::vector<std::string>{"Error: The file is empty"});
        QCOMPARE(kt::LastBlock(a), kt::BlankTagBlock("", "Artist", "", "", "", 255));
        // No tag is put into the empty file, which would otherwise have become a file of nothing
        // but a tag.
        QVERIFY(kt::ReadBytes(empty).empty());
        QCOMPARE(kt::ReadBytes(c), Frames());
    }

    // The rows used to keep the old tags until a Refresh.
    void writtenRowsShowTheNewTags()
    {
        const std::string a = Tagged("a.mp3"), b = Tagged("b.mp3"), c = Tagged("c.mp3");
        AddRows({a, b, c});
        m_Form->SetSelectedRows({0, 2});
        // Has to exist before Run(), since a spy records only the signals sent after it was made.
        QSignalSpy repaints(&m_Form->ListModel(), &QAbstractItemModel::dataChanged);
        Run({"Renamed"_q, {}, {}, {}, 1, true});
        QCOMPARE(m_Form->ListModel().rowCount(), 3);
        QCOMPARE(m_Form->ListViewData(0, colArtist), std::string("Renamed"));
        QCOMPARE(m_Form->ListViewData(1, colArtist), std::string("Old Artist"));
        QCOMPARE(m_Form->ListViewData(2, colArtist), std::string("Renamed"));
        QSet<int> rows;
        // dataChanged carries the top left and bottom right index of a block, so one signal may
        // cover several rows. The loop spreads each block into single rows.
        for (const QList<QVariant> &signal : repaints)
            for (int r = signal[0].toModelIndex().row(); r <= signal[1].toModelIndex().row(); ++r)
                rows.insert(r);
        // Only the written rows are required; a repaint that also covers row 1 is allowed.
        QVERIFY(rows.contains(0) && rows.contains(2));
        QCOMPARE(m_Form->SelectedRows(), (std::vector<int>{0, 2}));
    }

    // The rows are counted again after OK, after Cancel and after the single-file editor.
    // Fill ID3v1 from ID3v2 over the selection is one operation: one Undo takes every
    // file back.
    void fillId3v1OverTheSelectionIsUndoneInOneStep()
    {
        const QByteArray oldState = qgetenv("XDG_STATE_HOME");
        // The guard runs however the function is left, also when a failed check returns early, so
        // later tests do not write their journal into this test's folder.
        const auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", oldState); });
        // Must come before the command and before any TJournal is made here, so that both use a
        // journal inside the test folder that starts empty.
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(m_Dir->File("state")));
        std::vector<std::string> names;
        std::vector<Bytes> before;
        for (const char *title : {"One", "Two", "Three"}) {
            Bytes data = kt::Id3v2Tag(3, 0,
                                      kt::Concat({kt::Id3v2Frame(3, "TIT2", kt::Id3v2TextBody(0, title)),
                                                  kt::Id3v2Frame(3, "TPE1", kt::Id3v2TextBody(0, "Band"))}),
                                      64);
            // The ID3v1 block says "Old" with genre 12 and so differs from the ID3v2 tag in every
            // field the fill should change.
            data = kt::Concat({data, Frames(), kt::TagBlock("Old", "Old", "", "", "", 0, 12)});
            names.push_back(m_Dir->File(std::string(title) + ".mp3"));
            kt::WriteBytes(names.back(), data);
            // The complete bytes are kept, because Undo is judged on the whole file and not on its
            // tags.
            before.push_back(data);
        }
        AddRows(names);
        m_Form->SetSelectedRows({0, 1, 2});
        bool answered = false;
        kt::OnModal([&](QWidget *w) {
            if (auto *d = dynamic_cast<TEditTAG *>(w)) {
                answered = true;
                // The button does the work itself: neither OK nor Cancel is clicked afterwards.
                d->BFillV1->click();
            } else {
                w->close();
            }
        });
        m_Form->EditTagA->trigger();
        QVERIFY(answered);
        const std::vector<TJournalRecord> records = TJournal().Records();
        // Three files, one record. With a record for each file, a single Undo would bring back
        // only one of them.
        QCOMPARE(records.size(), std::size_t(1));
        QCOMPARE(records[0].Title, std::string("Fill ID3v1 from ID3v2"));
        QCOMPARE(kt::LastBlock(names[1]), kt::TagBlock("Two", "Band", "", "", "", 0, 255));  // no genre in ID3v2

        m_Form->Undo->trigger();
        for (std::size_t i = 0; i < names.size(); ++i)
            QVERIFY2(kt::ReadBytes(names[i]) == before[i], names[i].c_str());
        // Undo also takes the record out of the journal, so the same operation cannot be undone
        // twice.
        QVERIFY(TJournal().Records().empty());
        QVERIFY(m_Dlg->Messages().empty());
    }

    void rowCountIsSetAgain_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << QList<int>{0, 1} << true;
        QTest::newRow("Cancel") << QList<int>{0, 1} << false;
        // The ok column is not used here: with one row selected the test closes the editor instead
        // of going through Run().
        QTest::newRow("one row, single-file editor") << QList<int>{1} << false;
    }

    void rowCountIsSetAgain()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, ok);
        AddRows({Tagged("a.mp3"), Tagged("b.mp3")});
        m_Form->SetSelectedRows(std::vector<int>(selected.begin(), selected.end()));
        // Made after AddRows(), so that only resets caused by the command are counted and not
        // those from filling the list.
        QSignalSpy resets(&m_Form->ListModel(), &QAbstractItemModel::modelReset);
        if (selected.size() > 1) {
            Run({"Artist"_q, {}, {}, {}, 1, ok});
        } else {
            kt::OnModal([](QWidget *w) { w->close(); });
            m_Form->EditTagA->trigger();
        }
        QCOMPARE(resets.count(), 1);
        // A model reset clears the selection of a Qt view, so the command has to put the selected
        // rows back after it.
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>(selected.begin(), selected.end()));
    }

    void oneRowOpensTheSingleFileEditor()
    {
        const std::string a = Tagged("a.mp3"), b = Tagged("b.mp3");
        AddRows({a, b});
        m_Form->SetSelectedRows({1});
        QString kind, shown;
        kt::OnModal([&](QWidget *w) {
            // The class name is recorded before the cast, so if a different dialog opens, the
            // failure message names it.
            kind = QString::fromLatin1(w->metaObject()->className());
            if (auto *e = dynamic_cast<TSinTagEd *>(w))
                shown = e->ebFileName->text();
            w->close();
        });
        m_Form->EditTagA->trigger();
        QCOMPARE(kind, "TSinTagEd"_q);
        QCOMPARE(shown, kt::Q(b));
        // The closed editor must also be gone from the main window's children, or each use of the
        // command would leave one behind.
        QVERIFY(m_Form->findChildren<QDialog *>().isEmpty());
    }

    void nothingSelectedDoesNothing()
    {
        bool opened = false;
        // This handler is expected not to run. If an editor did open, it would set the flag and
        // close it, so the test fails instead of hanging.
        kt::OnModal(
            [&](QWidget *w) {
                opened = true;
                w->close();
            },
            10);
        m_Form->EditTagA->trigger();  // empty list
        AddRows({Tagged("a.mp3"), Tagged("b.mp3")});
        m_Form->EditTagA->trigger();  // rows, none selected
        // An editor would be open by now: a modal one inside trigger(), a shown one once the
        // events posted with it are through.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QVERIFY(!QApplication::activeModalWidget());
        // Looks for dialogs that are shown without being modal, which activeModalWidget() would
        // not report.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w == m_Form.get() || !w->isVisible() || !w->inherits("QDialog"), qPrintable(w->objectName()));
        QVERIFY(m_Dlg->Calls.empty());
    }

private:
    // Writes the three frames followed by an ID3v1 block and returns the full path. The values and
    // genre 12 are repeated literally in the expected blocks of the tests, so they have to be
    // changed together.
    std::string Tagged(const std::string &Name)
    {
        Bytes data = Frames();
        const Bytes tag = kt::TagBlock("Old Title", "Old Artist", "Old Album", "1999", "Old Comment", 0, 12);
        data.insert(data.end(), tag.begin(), tag.end());
        kt::WriteBytes(m_Dir->File(Name), data);
        return m_Dir->File(Name);
    }

    std::string Untagged(const std::string &Name)
    {
        kt::WriteBytes(m_Dir->File(Name), Frames());
        return m_Dir->File(Name);
    }

    // Adding to AudioList alone does not tell the view; the single SetCount() after the loop makes
    // the model take over the new number of rows.
    void AddRows(const std::vector<std::string> &Names)
    {
        for (const std::string &n : Names)
            m_Form->AudioList->AddFile(n);
        m_Form->ListModel().SetCount();
    }

    // Triggers Edit Tag and answers the multiple-file dialog with Typed.
    void Run(const TTyped &Typed, QString *Path = nullptr)
    {
        // Stays false if no dialog opened or if it was some other window, so a test cannot pass
        // without having answered the editor.
        bool answered = false;
        kt::OnModal([&](QWidget *w) {
            auto *d = dynamic_cast<TEditTAG *>(w);
            // Any other modal window is closed, because trigger() would otherwise never return.
            if (!d) {
                w->close();
                return;
            }
            answered = true;
            // Has to be read before the click below, since the dialog does not outlive the
            // command.
            if (Path)
                *Path = d->EditPath->text();
            d->EditArtist->setText(Typed.Artist);
            d->EditAlbum->setText(Typed.Album);
            d->EditYear->setText(Typed.Year);
            d->EditComment->setText(Typed.Comment);
            d->SetItemIndex(Typed.Mode);
            (Typed.Ok ? d->BOK : d->BCancel)->click();
        });
        m_Form->EditTagA->trigger();
        // A failure here returns from Run() only: the test is marked as failed, but its remaining
        // lines still run.
        QVERIFY(answered);
        QVERIFY(m_Form->findChildren<QDialog *>().isEmpty());
    }
};

// The test class is declared in a .cpp file, so the moc output with its meta-object has to be
// included below.
QTEST_MAIN(tst_TEditTAG)
#include "tst_TEditTAG.moc"
