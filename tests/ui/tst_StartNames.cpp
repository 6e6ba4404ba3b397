// The names the program is started with (`kelvane FILE|FOLDER|PLAYLIST...`), as the
// desktop entry's %F hands over what the file manager opens.
#include <filesystem>

#include <QtTest>

#include "model/MPEGAudio.h"
#include "platform/FileSystem.h"
#include "settings/SettingObj.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Names = std::vector<std::string>;

}  // namespace

class tst_StartNames : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    void init()
    {
        OpenWindow();
        // An album folder with a disc below it and a file that is no MP3.
        std::filesystem::create_directories(m_Dir->File("album/disc 2"));
        kt::WriteMp3(m_Dir->File("album/b.mp3"));
        kt::WriteMp3(m_Dir->File("album/A.MP3"));
        kt::WriteMp3(m_Dir->File("album/disc 2/c.mp3"));
        kt::WriteText(m_Dir->File("album/cover.txt"), "not audio");
        kt::WriteMp3(m_Dir->File("single.mp3"));
        kt::WriteText(m_Dir->File("mix.m3u"), "single.mp3\r\nalbum/b.mp3\r\n");
    }
    void cleanup() { CloseWindow(); }

    // Files and whole trees join the list in the order given, as Add File and Add
    // Directory would add them; the list is new and unnamed, so it counts as changed.
    void filesAndFolderTreesAreAdded_data()
    {
        using namespace kt::literals;
        // Names given and names listed, comma-separated and relative to the test's folder.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("listed");
        const QString album = "album/A.MP3,album/b.mp3,album/disc 2/c.mp3"_q;
        QTest::newRow("a file, then a tree") << "single.mp3,album"_q
                                             << "single.mp3,"_q + album;
        QTest::newRow("a tree with a slash, then a file") << "album/,single.mp3"_q << album + ",single.mp3"_q;
        QTest::newRow("a file URL") << "file://DIR/album/disc%202"_q
                                    << "album/disc 2/c.mp3"_q;
        // Named by the user, a file comes in whatever it holds, as with Add File.
        QTest::newRow("a file that is no MP3") << "album/cover.txt"_q
                                               << "album/cover.txt"_q;
    }
    void filesAndFolderTreesAreAdded()
    {
        QFETCH(QString, given);
        QFETCH(QString, listed);
        m_Form->OpenStartNames(Given(given.split(QLatin1Char(','))));
        Names expected;
        for (const QString &name : listed.split(QLatin1Char(',')))
            expected.push_back(m_Dir->File(name.toStdString()));
        QCOMPARE(kt::FileNames(*m_Form), expected);
        QCOMPARE(m_Form->PlaylistName(), std::string());
        QVERIFY(m_Form->Modified());
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("*Kelvane"));
        QCOMPARE(kt::PanelText(*m_Form, 1), QStringLiteral("%1 files").arg(expected.size()));
        QVERIFY(m_Dlg->Calls.empty());
    }

    // One playlist alone opens as the list, named after it and unchanged.
    void aSinglePlaylistOpensAsTheList()
    {
        m_Form->OpenStartNames({m_Dir->File("mix.m3u")});
        QCOMPARE(kt::FileNames(*m_Form), (Names{m_Dir->File("single.mp3"), m_Dir->File("album/b.mp3")}));
        QCOMPARE(m_Form->PlaylistName(), m_Dir->File("mix.m3u"));
        QVERIFY(!m_Form->Modified());
        QCOMPARE(m_Form->windowTitle(), QStringLiteral("mix.m3u - Kelvane"));
        QCOMPARE(m_Form->SettingObj->M3UPath(), m_Dir->Path() + "/");
    }

    // Among other names a playlist gives its entries in its place; the list has no name.
    void aPlaylistAmongOtherNamesAddsItsEntries()
    {
        m_Form->OpenStartNames({m_Dir->File("album/disc 2/c.mp3"), m_Dir->File("mix.m3u"), m_Dir->File("single.mp3")});
        QCOMPARE(kt::FileNames(*m_Form), (Names{m_Dir->File("album/disc 2/c.mp3"), m_Dir->File("single.mp3"),
                                                m_Dir->File("album/b.mp3"), m_Dir->File("single.mp3")}));
        QCOMPARE(m_Form->PlaylistName(), std::string());
        QVERIFY(m_Form->Modified());
    }

    // What is not there is named once, after the rest came in; a missing playlist alone
    // is no list.
    void namesNotFoundAreReportedTogether()
    {
        const std::string gone = m_Dir->File("gone.mp3"), lost = m_Dir->File("lost.m3u");
        m_Form->OpenStartNames({lost});
        QCOMPARE(m_Form->AudioList->Count(), 0);
        QCOMPARE(m_Form->PlaylistName(), std::string());
        QCOMPARE(m_Dlg->CallsOf("Warning").size(), std::size_t(1));

        m_Dlg->Calls.clear();
        m_Form->OpenStartNames({gone, m_Dir->File("single.mp3"), lost});
        QCOMPARE(kt::FileNames(*m_Form), Names{m_Dir->File("single.mp3")});
        QCOMPARE(m_Dlg->Calls.size(), std::size_t(1));
        QCOMPARE(m_Dlg->Calls[0].Kind, std::string("Warning"));
        QCOMPARE(m_Dlg->Calls[0].Text, "Not found, so not added:\n" + gone + "\n" + lost);
    }

private:
    // Names relative to the test's folder; "DIR" in a URL stands for it.
    Names Given(const QStringList &Relative) const
    {
        Names out;
        for (QString name : Relative) {
            if (name.startsWith(QLatin1String("file:")))
                out.push_back(name.replace(QStringLiteral("DIR"), kt::Q(m_Dir->Path())).toStdString());
            else
                out.push_back(m_Dir->File(name.toStdString()));
        }
        return out;
    }
};

QTEST_MAIN(tst_StartNames)
#include "tst_StartNames.moc"
