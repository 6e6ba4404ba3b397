// The batch tools' dialog and the window's commands around it: the preview, its
// refusal while names conflict, the list following its files, Undo.

#include <ctime>
#include <filesystem>
#include <fstream>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "model/batch/BatchRename.h"
#include "model/MPEGAudio.h"
#include "tests/ui/UiTestSupport.h"
#include "model/batch/BatchRename.h"
#include "model/MPEGAudio.h"
#include "ui/BatchDialog.h"
#include "ui/ListModel.h"

class tst_TBatchForm : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_Config = std::make_unique<kt::ScopedConfigHome>();
        m_Dir = std::make_unique<QTemporaryDir>();
        m_Base = m_Dir->path().toStdString();
        // State goes below the temporary folder too, so it vanishes with it and no test finds what
        // an earlier one stored.
        qputenv("XDG_STATE_HOME", (m_Dir->path() + QStringLiteral("/state")).toUtf8());
    }
    void cleanup()
    {
        m_Dir.reset();
        m_Config.reset();
    }

    void previewShowsEveryRowAndHoldsBackWhileNamesConflict()
    {
        std::vector<std::unique_ptr<TMPEGAudio>> items;
        std::vector<const TMPEGAudio *> entries;
        for (const char *title : {"One", "Two", "One"}) {
            items.push_back(std::make_unique<TMPEGAudio>());
            items.back()->SetFileName(
                kt::WriteMp3(m_Base + "/" + title + std::to_string(items.size()) + ".mp3", 3, "Band", title));
            entries.push_back(items.back().get());
        }
        TBatchForm form(TBatchForm::RenameFiles, entries);
        QAbstractItemModel *model = form.PreviewTable->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Band - One.mp3"));
        // The problem names the other row, short in the column and whole in its tool tip.
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("The same new name as row 3 (One3.mp3)"));
        QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("The same new name as row 1 (One1.mp3)"));
        QCOMPARE(model->index(2, 2).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("The same new name as row 1 (%1/One1.mp3)").arg(kt::Q(m_Base)));
        const QFontMetrics metrics(form.PreviewTable->font());
        form.resize(800, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(metrics.horizontalAdvance(model->index(0, 2).data().toString()) < form.PreviewTable->columnWidth(2));
        QVERIFY(model->index(1, 2).data().toString().isEmpty());
        QVERIFY(!form.BOK->isEnabled());
        form.ebTemplate->setText(QStringLiteral("%FN,T% %T,T%"));
        form.UpdatePreview();
        QVERIFY(form.BOK->isEnabled());
        QVERIFY(form.lbSummary->text().contains(QStringLiteral("Playlists saved with the old names are not changed.")));
        // An item left open is said in the summary, and nothing can run.
        form.ebTemplate->setText(QStringLiteral("%T"));
        form.UpdatePreview();
        QVERIFY(!form.BOK->isEnabled());
        QVERIFY(form.lbSummary->text().contains(QStringLiteral("closing")));
        // Items without a width of their own are not padded; an unknown one is every row's
        // problem, named.
        form.ebTemplate->setText(QStringLiteral("%A% - %T%%FN,T%"));
        form.UpdatePreview();
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("Band - TwoTwo2.mp3.mp3"));
        form.ebTemplate->setText(QStringLiteral("%ARTST% - %T%"));
        form.UpdatePreview();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(model->index(row, 2).data().toString(),
                     QStringLiteral("The template names an unknown item: %ARTST%"));
        QVERIFY(!form.BOK->isEnabled());

        TBatchForm number(TBatchForm::NumberTracks, entries);
        number.seStart->setValue(254);
        number.UpdatePreview();
        QCOMPARE(number.PreviewTable->model()->index(1, 1).data().toString(), QStringLiteral("255"));
        QVERIFY(!number.BOK->isEnabled());
    }

    void renameFollowsTheFilesAndUndoBringsTheNamesBack()
    {
        // Declared before the form, which holds a pointer to it, so that it is destroyed after it.
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        const std::string a = kt::WriteMp3(m_Base + "/a.mp3", 3, "Band", "Morning");
        const std::string b = kt::WriteMp3(m_Base + "/b.mp3", 3, "Band", "Evening");
        form.AudioList->AddFile(a);
        form.AudioList->AddFile(b);
        form.ListModel().SetCount();
        form.SelectAll1->trigger();
        // Queued before trigger(), which does not return until the dialog closes; the timer fires
        // in the dialog's own event loop.
        QTimer::singleShot(0, &form, [] {
            auto *batch = qobject_cast<TBatchForm *>(QApplication::activeModalWidget());
            QVERIFY(batch);
            // The slash makes a folder: a.mp3 becomes Band/Morning.mp3.
            batch->ebTemplate->setText(QStringLiteral("%A,T%/%T,T%"));
            batch->UpdatePreview();
            QTest::mouseClick(batch->BOK, Qt::LeftButton);
        });
        form.RenameFiles->trigger();
        const std::string newA = m_Base + "/Band/Morning.mp3", newB = m_Base + "/Band/Evening.mp3";
        QVERIFY(std::filesystem::exists(newA));
        QVERIFY(std::filesystem::exists(newB));
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newA, newB}));
        QVERIFY(form.windowTitle().startsWith(QLatin1Char('*')));

        QCOMPARE(form.Undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        form.Undo->trigger();
        QVERIFY(std::filesystem::exists(a));
        QVERIFY(std::filesystem::exists(b));
        // Undo also removes the folder the rename had created.
        QVERIFY(!std::filesystem::exists(m_Base + "/Band"));
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{a, b}));
        QVERIFY(dlg.Messages().empty());
        // The one rename is already undone, so a second Undo changes nothing and gives a message.
        form.Undo->trigger();
        QCOMPARE(dlg.Messages().size(), std::size_t(1));
    }

    // Files with only an ID3v2 tag (by mid3v2): Number Tracks sets TRCK, keeping the total,
    // adds no ID3v1 tag, and the list still shows their texts.
    void numberTracksOnId3v2OnlyFilesKeepsTheirTexts()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        std::vector<std::string> files;
        for (int i = 1; i <= 3; ++i) {
            files.push_back(m_Base + "/s" + std::to_string(i) + ".mp3");
            std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), files.back());
            const kt::RunResult r = kt::RunProgram({"/usr/bin/env", "mid3v2", "-a", "Artist " + std::to_string(i), "-t",
                                                    "Title " + std::to_string(i), "-T", "9/12", files.back()});
            QCOMPARE(r.Status, 0);
            form.AudioList->AddFile(files.back());
        }
        form.ListModel().SetCount();
        form.SelectAll1->trigger();
        QTimer::singleShot(0, &form, [] {
            auto *batch = qobject_cast<TBatchForm *>(QApplication::activeModalWidget());
            QVERIFY(batch);
            QTest::mouseClick(batch->BOK, Qt::LeftButton);
        });
        form.NumberTracks->trigger();
        QVERIFY(dlg.Messages().empty());
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(form.ListViewData(row, colArtist), "Artist " + std::to_string(row + 1));
            QCOMPARE(form.ListViewData(row, colTitle), "Title " + std::to_string(row + 1));
            QCOMPARE(form.ListViewData(row, colTags), std::string("V2"));
            const kt::RunResult trck = kt::RunProgram(
                {"/usr/bin/python3", "-c",
                 "import sys, mutagen.id3\nprint(mutagen.id3.ID3(sys.argv[1], load_v1=False)['TRCK'].text[0])",
                 files[static_cast<std::size_t>(row)]});
            QCOMPARE(trck.Out, std::to_string(row + 1) + "/12\n");
        }
    }

    void undoOfADamagedRecordAsksToDropItAndReachesNoFurther()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        const std::string a = kt::WriteMp3(m_Base + "/a.mp3", 3, "Band", "Morning");
        TMPEGAudio entry;
        entry.SetFileName(a);
        entry.ReadInfo();
        TJournal journal;
        QCOMPARE(RunRenames(journal, PlanRenames({&entry}, "%T,T%", {}), "rename").Done, std::size_t(1));
        const std::string newest = journal.Folder() + "/0000000002.journal";
        std::ofstream(newest) << "kelvane-journal 2\nop tag 1 =t";
        // Not dropped: nothing moves, the question comes again.
        form.Undo->trigger();
        QCOMPARE(dlg.CallsOf("YesNo").size(), std::size_t(1));
        QVERIFY(dlg.CallsOf("YesNo")[0].Text.find(newest + " is damaged") != std::string::npos);
        QVERIFY(std::filesystem::exists(m_Base + "/Morning.mp3"));
        QVERIFY(std::filesystem::exists(newest));
        dlg.Answer(true);
        form.Undo->trigger();
        QVERIFY(!std::filesystem::exists(newest));
        QVERIFY(std::filesystem::exists(m_Base + "/Morning.mp3"));
        QCOMPARE(dlg.CallsOf("YesNo").size(), std::size_t(2));
        // Then the rename before it: made since the window opened, but on a file the list
        // does not hold, so Undo asks as for any such operation.
        dlg.Answer(true);
        form.Undo->trigger();
        QCOMPARE(dlg.CallsOf("YesNo").size(), std::size_t(3));
        const std::string asked = dlg.CallsOf("YesNo")[2].Text;
        QVERIFY2(asked.find("not in the list") != std::string::npos, asked.c_str());
        QVERIFY2(asked.find("before this window opened") == std::string::npos, asked.c_str());
        QVERIFY(std::filesystem::exists(a));
        QVERIFY(!std::filesystem::exists(m_Base + "/Morning.mp3"));
        QVERIFY(dlg.Messages().empty());
    }
    // The list's edits and the file operations are one history: Undo takes back the
    // newest, and the Edit menu says which; Redo brings a list edit back.
    void listEditsAndFileOperationsAreOneHistory()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        const auto [a, b] = RenameTwoSongs(form);
        const std::string newA = m_Base + "/Morning x.mp3", newB = m_Base + "/Evening x.mp3";
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newA, newB}));
        form.UpdateUndoCaptions();
        QCOMPARE(form.Undo->text(), QStringLiteral("Undo Rename Files (2 files)"));
        QVERIFY(!form.Redo->isEnabled());

        form.SetSelectedRows({0});
        form.Delete->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newB}));
        QCOMPARE(form.Undo->text(), QStringLiteral("Undo Delete Rows"));
        QCOMPARE(form.Redo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        form.Undo->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newA, newB}));
        QVERIFY(form.Redo->isEnabled());
        QCOMPARE(form.Redo->text(), QStringLiteral("Redo Delete Rows"));
        form.Redo->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newB}));
        form.Undo->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newA, newB}));
        // Then the rename, made by this window on files of the list: no question.
        QCOMPARE(form.Undo->text(), QStringLiteral("Undo Rename Files (2 files)"));
        form.Undo->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{a, b}));
        QVERIFY(std::filesystem::exists(a) && std::filesystem::exists(b));
        QVERIFY(dlg.CallsOf("YesNo").empty());
        QVERIFY(dlg.Messages().empty());
    }
    // Redo goes forward again through an operation undone here, in the one history with
    // the list's edits; the redo is an operation of its own, which Undo takes back.
    void redoOfARenameAmongListEdits()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        const auto [a, b] = RenameTwoSongs(form);
        const std::string newA = m_Base + "/Morning x.mp3", newB = m_Base + "/Evening x.mp3";
        form.SetSelectedRows({0});
        form.Delete->trigger();
        form.Undo->trigger();  // the Delete
        form.Undo->trigger();  // the rename
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{a, b}));
        form.UpdateUndoCaptions();
        QVERIFY(form.Redo->isEnabled());
        QCOMPARE(form.Redo->text(), QStringLiteral("Redo Rename Files (2 files)"));
        form.Redo->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newA, newB}));
        QVERIFY(std::filesystem::exists(newA) && std::filesystem::exists(newB));
        QVERIFY(!std::filesystem::exists(a) && !std::filesystem::exists(b));
        QCOMPARE(form.Undo->text(), QStringLiteral("Undo Rename Files (2 files)"));
        QCOMPARE(form.Redo->text(), QStringLiteral("Redo Delete Rows"));
        form.Redo->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{newB}));
        QVERIFY(!form.Redo->isEnabled());
        // Back again: the Delete, then the redone rename, a journal operation like any.
        form.Undo->trigger();
        form.Undo->trigger();
        QCOMPARE(kt::FileNames(form), (std::vector<std::string>{a, b}));
        QVERIFY(std::filesystem::exists(a) && std::filesystem::exists(b));
        // A list edit after an undo is a new branch: nothing is left to redo.
        form.SetSelectedRows({1});
        form.Delete->trigger();
        QVERIFY(!form.Redo->isEnabled());
        QCOMPARE(form.Redo->text(), QStringLiteral("Redo"));
        QVERIFY(dlg.CallsOf("YesNo").empty());
        QVERIFY(dlg.Messages().empty());
    }
    // Number Tracks undone and done again byte for byte, on files with an ID3v2 tag
    // (by mid3v2) and on one with an ID3v1 tag only; refused, naming the file, once a file
    // changed since the undo.
    void redoOfATagWriteByteForByteAndRefusedAfterAChange()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        form.show();
        std::vector<std::string> files;
        for (int i = 1; i <= 2; ++i) {
            files.push_back(m_Base + "/s" + std::to_string(i) + ".mp3");
            std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), files.back());
            QCOMPARE(kt::RunProgram({"/usr/bin/env", "mid3v2", "-a", "Artist", "-t", "Title " + std::to_string(i), "-T",
                                     "9/12", files.back()})
                         .Status,
                     0);
        }
        files.push_back(kt::WriteMp3(m_Base + "/s3.mp3", 3, "Band", "Third"));
        for (const std::string &f : files)
            form.AudioList->AddFile(f);
        form.ListModel().SetCount();
        const auto bytesOf = [&files] {
            std::vector<std::string> all;
            for (const std::string &f : files) {
                std::ifstream in(f, std::ios::binary);
                all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            return all;
        };
        const auto number = [&form] {
            form.SelectAll1->trigger();
            QTimer::singleShot(0, &form, [] {
                auto *batch = qobject_cast<TBatchForm *>(QApplication::activeModalWidget());
                QVERIFY(batch);
                batch->seStart->setValue(5);
                QTest::mouseClick(batch->BOK, Qt::LeftButton);
            });
            form.NumberTracks->trigger();
        };
        const std::vector<std::string> before = bytesOf();
        number();
        const std::vector<std::string> numbered = bytesOf();
        for (std::size_t i = 0; i < files.size(); ++i)
            QVERIFY(numbered[i] != before[i]);
        form.Undo->trigger();
        QCOMPARE(bytesOf(), before);
        form.UpdateUndoCaptions();
        QCOMPARE(form.Redo->text(), QStringLiteral("Redo Number Tracks (3 files)"));
        form.Redo->trigger();
        QCOMPARE(bytesOf(), numbered);
        form.Undo->trigger();
        QCOMPARE(bytesOf(), before);
        QVERIFY(dlg.Messages().empty());

        // Once undone, a file changed: Redo refuses and changes nothing, naming it.
        std::ofstream(files[1], std::ios::binary | std::ios::app) << "x";
        const std::vector<std::string> changed = bytesOf();
        form.Redo->trigger();
        QCOMPARE(dlg.Messages().size(), std::size_t(1));
        QVERIFY2(dlg.Messages()[0].find(files[1]) != std::string::npos, dlg.Messages()[0].c_str());
        QVERIFY2(dlg.Messages()[0].find(files[0]) == std::string::npos, dlg.Messages()[0].c_str());
        QCOMPARE(bytesOf(), changed);
        QCOMPARE(TJournal().Records().size(), std::size_t(0));
    }
    // A tag write over a tag of megabytes (a picture) is undone, but Redo would have to
    // keep the whole tag: it is off, and its tool tip says why.
    void redoIsOffWhenItWouldKeepTooMuch()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        const std::string file = m_Base + "/big.mp3", picture = m_Base + "/cover.jpg";
        std::filesystem::copy_file(kt::DataPath("cbr-mpeg1-128k-stereo.mp3"), file);
        {
            std::string bytes = "\xFF\xD8\xFF\xE0";
            for (std::uint32_t i = 0; bytes.size() < (3u << 20); ++i)
                bytes += static_cast<char>((i * 2654435761u) >> 24);
            std::ofstream(picture, std::ios::binary) << bytes;
        }
        QCOMPARE(kt::RunProgram({"/usr/bin/env", "mid3v2", "-t", "Big", "-T", "2", "-p", picture, file}).Status, 0);
        form.AudioList->AddFile(file);
        form.ListModel().SetCount();
        form.SelectAll1->trigger();
        QTimer::singleShot(0, &form, [] {
            auto *batch = qobject_cast<TBatchForm *>(QApplication::activeModalWidget());
            QVERIFY(batch);
            QTest::mouseClick(batch->BOK, Qt::LeftButton);
        });
        form.NumberTracks->trigger();
        QCOMPARE(TJournal().Records().size(), std::size_t(1));
        form.Undo->trigger();
        QVERIFY(TJournal().Records().empty());
        form.UpdateUndoCaptions();
        QCOMPARE(form.Redo->text(), QStringLiteral("Redo Number Tracks (1 files)"));
        QVERIFY(!form.Redo->isEnabled());
        QVERIFY2(form.Redo->toolTip().contains(QStringLiteral("more than 4 MB")), qPrintable(form.Redo->toolTip()));
        QVERIFY(dlg.Messages().empty());
    }
    // An operation on files that are not in the list is undone only when the user says
    // so, after a question that names it and its folder.
    void anOperationOnFilesNotInTheListAsksFirst()
    {
        const std::string a = kt::WriteMp3(m_Base + "/a.mp3", 3, "Band", "Morning");
        {
            TMPEGAudio entry;
            entry.SetFileName(a);
            TJournal journal;
            const TRenamePlan plan = PlanRenames({&entry}, "%T,T%", {});
            QCOMPARE(RunRenames(journal, plan, "rename %T,T%", {}).Done, std::size_t(1));
        }
        const std::string renamed = m_Base + "/Morning.mp3";
        QVERIFY(std::filesystem::exists(renamed));
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        dlg.Answer(false);
        form.Undo->trigger();
        QCOMPARE(dlg.CallsOf("YesNo").size(), std::size_t(1));
        const std::string question = dlg.CallsOf("YesNo").front().Text;
        QVERIFY2(question.find("Rename Files") != std::string::npos, question.c_str());
        QVERIFY2(question.find(m_Base + "/") != std::string::npos, question.c_str());
        QVERIFY2(question.find("not in the list") != std::string::npos, question.c_str());
        QVERIFY(std::filesystem::exists(renamed));
        dlg.Answer(true);
        form.Undo->trigger();
        QVERIFY(std::filesystem::exists(a));
        QVERIFY(!std::filesystem::exists(renamed));

        // An earlier run's operation asks too, though its file is in the list.
        std::time_t made = 0;
        {
            TMPEGAudio entry;
            entry.SetFileName(a);
            TJournal journal;
            QCOMPARE(RunRenames(journal, PlanRenames({&entry}, "%T,T%", {}), "rename %T,T%", {}).Done, std::size_t(1));
            made = std::time(nullptr);
        }
        // The next window opens in a later second than the operation was made.
        QTRY_VERIFY_WITH_TIMEOUT(std::time(nullptr) > made, 5000);
        TScriptedDialogs later;
        TMainForm next(&later);
        next.AudioList->AddFile(renamed);
        next.ListModel().SetCount();
        later.Answer(false);
        next.Undo->trigger();
        QCOMPARE(later.CallsOf("YesNo").size(), std::size_t(1));
        const std::string asked = later.CallsOf("YesNo").front().Text;
        QVERIFY2(asked.find("before this window opened") != std::string::npos, asked.c_str());
        QVERIFY(std::filesystem::exists(renamed));
    }

private:
    // Two songs in the list, "Morning" and "Evening", renamed by Rename Files to
    // "Morning x.mp3" and "Evening x.mp3"; their old names.
    std::pair<std::string, std::string> RenameTwoSongs(TMainForm &Form)
    {
        const std::string a = kt::WriteMp3(m_Base + "/a.mp3", 3, "Band", "Morning");
        const std::string b = kt::WriteMp3(m_Base + "/b.mp3", 3, "Band", "Evening");
        Form.AudioList->AddFile(a);
        Form.AudioList->AddFile(b);
        Form.ListModel().SetCount();
        Form.SelectAll1->trigger();
        QTimer::singleShot(0, &Form, [] {
            auto *batch = qobject_cast<TBatchForm *>(QApplication::activeModalWidget());
            QVERIFY(batch);
            batch->ebTemplate->setText(QStringLiteral("%T,T% x"));
            batch->UpdatePreview();
            QTest::mouseClick(batch->BOK, Qt::LeftButton);
        });
        Form.RenameFiles->trigger();
        return {a, b};
    }

    std::unique_ptr<kt::ScopedConfigHome> m_Config;
    std::unique_ptr<QTemporaryDir> m_Dir;
    std::string m_Base;
};

QTEST_MAIN(tst_TBatchForm)
#include "tst_TBatchForm.moc"
