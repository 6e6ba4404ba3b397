// The list view's table model: row i is entry i, texts on request, large lists.
#include <filesystem>

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "platform/Locale.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"
#include "ui/ListView.h"

class tst_ListModel : public QObject {
    Q_OBJECT

private slots:
    void init() { FormatSettings = CFormatSettings(); }

    void rowTextsComeFromTheEntry()
    {
        kt::TempDir dir;
        const std::string a = kt::WriteMp3(dir.File("a.mp3"), 300, "Some Artist", "Some Title");
        TMPEGAudioList list;
        list.AddFile(a);
        list.AddFile(dir.File("missing.mp3"));
        TListModel model;
        model.SetList(&list);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        const TMPEGAudio &e = *list.GetItem(0);
        const QStringList row0{QStringLiteral("1"), QStringLiteral("Some Artist"), QStringLiteral("Some Title"),
                               QString::fromStdString(e.FormatText("%DF%")), QStringLiteral("128"),
                               QStringLiteral("0.1 MB"), QStringLiteral("V1"), QString::fromStdString(a),
                               // The optional columns: the ID3v1 tag has none of them, nor a genre.
                               QString(), QString(), QString(), QString(), QString(), QString()};
        for (int c = 0; c < ListColumnCount; ++c)
            QCOMPARE(model.index(0, c).data().toString(), row0[c]);
        // No tag: the texts of an entry without one.
        const TMPEGAudio &m = *list.GetItem(1);
        QCOMPARE(model.index(1, colPos).data().toString(), QStringLiteral("2"));
        QCOMPARE(model.index(1, colArtist).data().toString(), QString::fromStdString(m.Info.Artist()));
        QCOMPARE(model.index(1, colTitle).data().toString(), QString::fromStdString(m.Info.Title()));
        QVERIFY(!m.Info.Title().empty());

        // Texts are made afresh: a changed field shows at once.
        list.GetItem(0)->SetArtist("Changed");
        QCOMPARE(model.index(0, colArtist).data().toString(), QStringLiteral("Changed"));
        // From one hour on the time keeps its hours.
        list.GetItem(0)->Info.Duration = 65535;
        QCOMPARE(model.index(0, colTime).data().toString(), QStringLiteral("18:12:15"));
    }

    // A file without MPEG audio, and an entry whose file is gone, used to look like valid
    // files without a tag (only 0 kbps and 00:00 told): their rows are muted and the
    // tool tip says why.
    void rowsWithoutAudioAreMutedAndSayWhy()
    {
        kt::TempDir dir;
        const std::string audio = kt::WriteMp3(dir.File("a.mp3"));
        const std::string text = dir.File("notes.mp3");
        kt::WriteText(text, std::string(600, 'x'));
        const std::string gone = dir.File("gone.mp3");
        TMPEGAudioList list;
        for (const std::string &name : {audio, text, gone})
            list.AddFile(name);
        TListModel model;
        model.SetList(&list);
        const QString why[] = {QString(), QStringLiteral("Not MPEG audio: no valid frame header in this file."),
                               QStringLiteral("Not found: no file has this name.")};
        const std::string names[] = {audio, text, gone};
        for (int row = 0; row < 3; ++row) {
            const QString path = QString::fromStdString(names[row]);
            for (int c = 0; c < ListColumnCount; ++c) {
                const QModelIndex i = model.index(row, c);
                QCOMPARE(i.data(Qt::ForegroundRole).isValid(), !why[row].isEmpty());
                if (c == colFileName)
                    QCOMPARE(i.data(Qt::ToolTipRole).toString(),
                             why[row].isEmpty() ? path : path + QLatin1Char('\n') + why[row]);
                else
                    QCOMPARE(i.data(Qt::ToolTipRole).toString(), why[row]);
            }
        }
        QCOMPARE(model.index(1, colArtist).data(Qt::ForegroundRole).value<QColor>(),
                 QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    }

    // A Windows name of a playlist used to show under the playlist's folder
    // ("<folder>/D:/Gone/x.mp3"), a path that never was: it shows as the playlist wrote
    // it, and Refresh keeps the title and length the playlist gave a file that has gone.
    void aWindowsNameShowsAsWrittenAndRefreshKeepsThePlaylistsTexts()
    {
        kt::TempDir dir;
        const std::string song = dir.File("song.mp3");  // no tag
        kt::WriteBytes(song, kt::ReadBytes(kt::DataPath("cbr-mpeg1-128k-stereo.mp3")));
        kt::WriteText(dir.File("list.m3u"), "#EXTM3U\n#EXTINF:7,Listed - Song\nsong.mp3\n"
                                            "#EXTINF:9,Gone\nD:\\Gone\\Missing Song.mp3\n");
        TMPEGAudioList list;
        list.LoadFromFile(dir.File("list.m3u"));
        TListModel model;
        model.SetList(&list);
        QCOMPARE(model.index(1, colFileName).data().toString(), QStringLiteral("D:\\Gone\\Missing Song.mp3"));
        QVERIFY(model.index(1, colFileName)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("D:\\Gone\\Missing Song.mp3\n")));
        QCOMPARE(model.index(1, colTitle).data().toString(), QStringLiteral("Gone"));
        std::filesystem::remove(song);
        TMPEGAudioList fresh;
        RefreshInto(list, fresh, true);
        model.SetList(&fresh);
        QCOMPARE(model.index(0, colArtist).data().toString(), QStringLiteral("Listed"));
        QCOMPARE(model.index(0, colTitle).data().toString(), QStringLiteral("Song"));
        QCOMPARE(model.index(0, colTime).data().toString(), QStringLiteral("00:07"));
        QCOMPARE(model.index(1, colFileName).data().toString(), QStringLiteral("D:\\Gone\\Missing Song.mp3"));
    }

    // A long path used to lose its end, the file name, first.
    void longPathsKeepTheirFileName()
    {
        // Measured as the view lays text out, in fractions of a pixel.
        const QFontMetricsF fm(QApplication::font());
        const QString path = QStringLiteral("/home/me/Music/Some Artist/Some Album (Deluxe Edition)/07 The Song.mp3");
        const QString name = QStringLiteral("/07 The Song.mp3");
        const int whole = qCeil(fm.horizontalAdvance(path));
        QCOMPARE(ElidePath(path, fm, whole), path);
        for (int room : {whole - 1, whole / 2, qCeil(fm.horizontalAdvance(QChar(0x2026) + name))}) {
            const QString shown = ElidePath(path, fm, room);
            QVERIFY2(shown.endsWith(QChar(0x2026) + name), qPrintable(shown));
            QVERIFY2(fm.horizontalAdvance(shown) <= room, qPrintable(shown));
            QVERIFY(path.startsWith(shown.left(shown.indexOf(QChar(0x2026)))));
        }
        // Not even the name fits: the view cuts the whole text.
        QCOMPARE(ElidePath(path, fm, 10), path);
    }

    // "music/tree…i…/a99933x.mp3": a path cut to fit by whole pixels could still be wider
    // than its cell by a fraction, and the view cut it a second time. It fits exactly now,
    // and a path once cut is not cut again.
    void aPathIsCutOnceAtMost()
    {
        QFont font = QApplication::font();
        font.setPointSizeF(9.7);  // advances of fractional pixels
        const QFontMetricsF exact(font);
        const QString path = QStringLiteral("/tmp/music/tree of the collection/interpret name/album i/a99933x.mp3");
        const QString ellipsis(QChar(0x2026));
        int cut = 0;
        for (int room = 60; room < exact.horizontalAdvance(path) + 2; ++room) {
            const QString shown = ElidePath(path, QFontMetrics(font), room);
            if (shown == path)
                continue;
            ++cut;
            QCOMPARE(shown.count(ellipsis), 1);
            QVERIFY2(exact.horizontalAdvance(shown) <= room,
                     qPrintable(QString::number(room) + QLatin1Char(' ') + shown));
        }
        QVERIFY(cut > 100);
    }

    void countFollowsOnlyWhenSet()
    {
        TMPEGAudioList list;
        TListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetList(&list);
        list.AddFile("/nowhere/a.mp3");
        QCOMPARE(model.rowCount(), 0);
        model.SetCount();
        QCOMPARE(model.rowCount(), 1);
        // A list that shrank behind the view's back answers with empty cells.
        list.Clear();
        QVERIFY(!model.index(0, colFileName).data().isValid());
        model.SetCount();
        QCOMPARE(model.rowCount(), 0);
        model.SetList(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }

    void hundredThousandEntries()
    {
        TMPEGAudioList list;
        for (int i = 0; i < 100000; ++i)
            list.AddFile("/nowhere/" + std::to_string(i) + ".mp3");
        TListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetList(&list);
        QCOMPARE(model.rowCount(), 100000);
        QCOMPARE(model.index(99999, colPos).data().toString(), QStringLiteral("100000"));
        QCOMPARE(model.index(99999, colFileName).data().toString(), QStringLiteral("/nowhere/99999.mp3"));
        QCOMPARE(model.index(54321, colLength).data().toString(), QStringLiteral("0 MB"));

        // A view of the whole list asks only for what it shows.
        struct TCounting : TListModel {
            mutable int Calls = 0;
            QVariant data(const QModelIndex &I, int R) const override
            {
                ++Calls;
                return TListModel::data(I, R);
            }
        } counting;
        counting.SetList(&list);
        QTableView view;
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.setModel(&counting);
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY2(counting.Calls < 20000, QByteArray::number(counting.Calls).constData());
    }
};

QTEST_MAIN(tst_ListModel)
#include "tst_ListModel.moc"
