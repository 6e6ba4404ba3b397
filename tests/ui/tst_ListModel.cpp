// The list view's table model: row i is entry i, texts on request, large lists.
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
                               QString::fromStdString(e.FormatText("%LM%")) + QStringLiteral(" MB"),
                               QStringLiteral("V1"), QString::fromStdString(a)};
        for (int c = 0; c < ListColumnCount; ++c)
            QCOMPARE(model.index(0, c).data().toString(), row0[c]);
        // No tag: the texts of an entry without one.
        const TMPEGAudio &m = *list.GetItem(1);
        QCOMPARE(model.index(1, colPos).data().toString(), QStringLiteral("2"));
        QCOMPARE(model.index(1, colArtist).data().toString(), QString::fromStdString(m.Info.Artist));
        QCOMPARE(model.index(1, colTitle).data().toString(), QString::fromStdString(m.Info.Title));
        QVERIFY(!m.Info.Title.empty());

        // Texts are made afresh: a changed field shows at once.
        list.GetItem(0)->SetArtist("Changed");
        QCOMPARE(model.index(0, colArtist).data().toString(), QStringLiteral("Changed"));
        // From one hour on the time keeps its hours.
        list.GetItem(0)->Info.Duration = 65535;
        QCOMPARE(model.index(0, colTime).data().toString(), QStringLiteral("18:12:15"));
    }

    // A long path used to lose its end, the file name, first.
    void longPathsKeepTheirFileName()
    {
        const QFontMetrics fm(QApplication::font());
        const QString path = QStringLiteral("/home/me/Music/Some Artist/Some Album (Deluxe Edition)/07 The Song.mp3");
        const QString name = QStringLiteral("/07 The Song.mp3");
        const int whole = fm.horizontalAdvance(path);
        QCOMPARE(ElidePath(path, fm, whole), path);
        for (int room : {whole - 1, whole / 2, fm.horizontalAdvance(QChar(0x2026) + name)}) {
            const QString shown = ElidePath(path, fm, room);
            QVERIFY2(shown.endsWith(QChar(0x2026) + name), qPrintable(shown));
            QVERIFY2(fm.horizontalAdvance(shown) <= room, qPrintable(shown));
            QVERIFY(path.startsWith(shown.left(shown.indexOf(QChar(0x2026)))));
        }
        // Not even the name fits: the view cuts the whole text.
        QCOMPARE(ElidePath(path, fm, 10), path);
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
        QCOMPARE(model.index(54321, colLength).data().toString(),
                 QString::fromStdString(list.GetItem(54321)->FormatText("%LM% MB")));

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
