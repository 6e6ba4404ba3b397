// The arrange commands: the one-click sorts, the advanced sort dialog and the shuffle.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "platform/FileSystem.h"
#include "settings/SettingObj.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListModel.h"
#include "ui/SortDialog.h"

namespace {

using Names = std::vector<std::string>;

struct TEntry {
    const char *Name;     // the file name, without its folder
    const char *Folder;   // "A" or "B"
    const char *Fixture;  // real audio without an ID3v1 tag
    const char *Artist, *Title, *Album, *Year;
};

// Three orders that differ from each other and from the order the entries are added in:
// by artist c b a, by title a c b, by file name a b c (across two folders); the files
// grow from b to a to c.
constexpr TEntry Entries[] = {
    {"c", "A", "cbr-mpeg1-128k-stereo.mp3", "Alpha", "Mike", "Two", "1999"},
    {"a", "B", "cbr-mpeg2-22k-mono.mp3", "Gamma", "Alpha", "One", "2001"},
    {"b", "A", "cbr-mpeg25-8k-mono-crc.mp3", "Beta", "Zulu", "One", "1990"},
};

std::string WriteEntry(const kt::TempDir &Dir, const TEntry &E)
{
    std::filesystem::create_directories(Dir.File(E.Folder));
    const std::string path = Dir.File(std::string(E.Folder) + "/" + E.Name + ".mp3");
    kt::Bytes data = kt::ReadBytes(kt::DataPath(E.Fixture));
    const kt::Bytes tag = kt::TagBlock(E.Title, E.Artist, E.Album, E.Year, "", 0, 255);
    data.insert(data.end(), tag.begin(), tag.end());
    kt::WriteBytes(path, data);
    return path;
}

// The entries' names without folder and extension, in list order.
Names Order(const TMainForm &Form)
{
    Names out;
    for (const std::string &n : kt::FileNames(Form)) {
        const std::string name = ExtractFileName(n);
        out.push_back(name.substr(0, name.size() - 4));
    }
    return out;
}

Names ToNames(const QStringList &List)
{
    Names out;
    for (const QString &s : List)
        out.push_back(s.toStdString());
    return out;
}

// Picks Text in a drop-down list as the user does.
void Choose(QComboBox *Box, const char *Text)
{
    const int i = Box->findText(QString::fromLatin1(Text));
    QVERIFY2(i >= 0, Text);
    Box->setCurrentIndex(i);
    emit Box->activated(i);
}

QStringList Items(const QComboBox *Box)
{
    QStringList out;
    for (int i = 0; i < Box->count(); ++i)
        out << Box->itemText(i);
    return out;
}

QStringList L(std::initializer_list<const char *> Texts)
{
    QStringList out;
    for (const char *t : Texts)
        out << QString::fromLatin1(t);
    return out;
}

// The key names in table order, less those of Left.
QStringList KeysWithout(std::initializer_list<const char *> Left)
{
    const QStringList left = L(Left);
    QStringList out;
    for (const char *n : SortFieldNames)
        if (!left.contains(QString::fromLatin1(n)))
            out << QString::fromLatin1(n);
    return out;
}

// Runs Drive on the advanced sort dialog once the command has shown it; a command that
// shows no dialog leaves *Shown false.
void WhenSortFormShown(const std::function<void(TSortForm &)> &Drive, bool *Shown = nullptr)
{
    QTimer::singleShot(0, [Drive, Shown] {
        auto *form = qobject_cast<TSortForm *>(QApplication::activeModalWidget());
        if (Shown)
            *Shown = form != nullptr;
        if (form) {
            Drive(*form);
            // A check that failed halfway must not leave the command waiting.
            if (form->isVisible())
                form->reject();
        }
    });
}

// Presses Cancel at the first pump of the Pass-th long operation (0 the first), which
// starts when the Cancel button shows.
class TCancelAt : public QObject {
public:
    TCancelAt(TMainForm &Form, int Pass) : m_Form(Form), m_Pass(Pass) {}
    bool Cancelled = false;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show && m_Shows++ == m_Pass)
            QTimer::singleShot(0, this, [this] {
                Cancelled = m_Form.OperationRunning();
                m_Form.CancelOperation();
            });
        return QObject::eventFilter(Watched, Event);
    }

private:
    TMainForm &m_Form;
    int m_Pass;
    int m_Shows = 0;
};

}  // namespace

class tst_TSortForm : public QObject, protected kt::TWindowFixture {
    Q_OBJECT

private slots:
    void init()
    {
        OpenWindow();
        for (const TEntry &e : Entries)
            m_Form->AudioList->AddFile(WriteEntry(*m_Dir, e));
        m_Form->ListModel().SetCount();
    }
    void cleanup() { CloseWindow(); }

    void oneClickSortsChooseTheTemplateBySender_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("artist") << "SortArtist"
                                << "%Artist%" << L({"c", "b", "a"});
        QTest::newRow("title") << "SortTitle"
                               << "%Title%" << L({"a", "c", "b"});
        // By the name alone: the folder B entry comes between those of folder A.
        QTest::newRow("file name") << "SortPatName"
                                   << "%Filename%" << L({"a", "b", "c"});
    }
    void oneClickSortsChooseTheTemplateBySender()
    {
        QFETCH(QString, action);
        QFETCH(QString, format);
        QFETCH(QStringList, order);
        m_Form->SetSelectedRows({1});
        m_Form->findChild<QAction *>(action)->trigger();
        QCOMPARE(int(m_Form->AudioList->SortMode), 1);
        QCOMPARE(QString::fromStdString(m_Form->AudioList->SortFormat), format);
        QCOMPARE(m_Form->AudioList->Descending, false);
        QCOMPARE(Order(*m_Form), ToNames(order));
        // The rows hold other entries now: no mark is left on them.
        QVERIFY(m_Form->SelectedRows().empty());
        QCOMPARE(m_Form->ListModel().rowCount(), 3);
        QVERIFY(m_Dlg->Calls.empty());
    }

    void dialogOffersTheKeysAndRefillsTheLaterLists()
    {
        TSortForm form(m_Form.get());
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Advanced Sort"));
        const QStringList all = KeysWithout({});
        QCOMPARE(all, (L({"Artist", "Album", "Year", "Comment", "Genre", "Duration", "FileLength"})));
        // The boxes used to start empty: they start with the first three keys.
        QCOMPARE(Items(form.Index1), all);
        QCOMPARE(Items(form.Index2), KeysWithout({"Artist"}));
        QCOMPARE(Items(form.Index3), KeysWithout({"Artist", "Album"}));
        QCOMPARE(form.Index1->currentText(), QStringLiteral("Artist"));
        QCOMPARE(form.Index2->currentText(), QStringLiteral("Album"));
        QCOMPARE(form.Index3->currentText(), QStringLiteral("Year"));
        for (QComboBox *box : {form.Index1, form.Index2, form.Index3})
            QVERIFY(!box->isEditable());
        QCOMPARE(form.OrderIndex(), 0);
        QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("Ascending"))->isChecked());

        // A new "Second": "Tird" offers what "Second" offers, less its choice.
        Choose(form.Index2, "Genre");
        QCOMPARE(Items(form.Index3), KeysWithout({"Artist", "Genre"}));

        Choose(form.Index1, "Year");
        QCOMPARE(Items(form.Index2), KeysWithout({"Year"}));
        QCOMPARE(Items(form.Index3), KeysWithout({"Year"}));
        QCOMPARE(form.Index2->currentIndex(), -1);
        QCOMPARE(form.Index3->currentIndex(), -1);

        // "Tird": what "Second" offers now, less its choice.
        Choose(form.Index2, "Artist");
        QCOMPARE(Items(form.Index3), KeysWithout({"Year", "Artist"}));
        Choose(form.Index3, "FileLength");
        QCOMPARE(Items(form.Index2), KeysWithout({"Year"}));

        // A new "First" clears both later choices.
        Choose(form.Index1, "Album");
        QCOMPARE(Items(form.Index2), KeysWithout({"Album"}));
        QCOMPARE(Items(form.Index3), KeysWithout({"Album"}));
        QCOMPARE(form.Index2->currentIndex(), -1);
        QCOMPARE(form.Index3->currentIndex(), -1);
        form.Button1->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SortTemplate, std::string("%Album%"));
    }

    void advancedSortSortsByTheDialogsTemplate_data()
    {
        QTest::addColumn<QStringList>("choices");  // First, Second, Tird; "" for none
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("order");  // empty: equal keys, order not fixed
        QTest::newRow("three keys") << L({"Artist", "Album", "Year"}) << false << "%Artist%+%Album%+%Year%"
                                    << L({"c", "b", "a"});
        // As the dialog starts: the first three keys.
        QTest::newRow("as it starts") << L({"=", "=", "="}) << false << "%Artist%+%Album%+%Year%" << L({"c", "b", "a"});
        QTest::newRow("album, then year")
            << L({"Album", "Year", ""}) << false << "%Album%+%Year%" << L({"b", "a", "c"});
        QTest::newRow("descending") << L({"Album", "Year", ""}) << true << "%Album%+%Year%" << L({"c", "a", "b"});
        // Right-aligned sizes compare by value: 3,296 < 7,808 < 18,518 bytes.
        QTest::newRow("file length") << L({"FileLength", "", ""}) << false << "%Length%" << L({"b", "a", "c"});
        QTest::newRow("only second") << L({"", "Album", ""}) << false << "+%Album%" << L({});
        QTest::newRow("first and tird") << L({"Year", "", "Genre"}) << false << "%Year%+%Genre%" << L({"b", "c", "a"});
        // No key: no "%", so the order stays.
        QTest::newRow("no key") << L({"", "", ""}) << true << "" << L({"c", "a", "b"});
    }
    void advancedSortSortsByTheDialogsTemplate()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, descending);
        QFETCH(QString, format);
        QFETCH(QStringList, order);
        bool shown = false;
        WhenSortFormShown(
            [&](TSortForm &F) {
                QComboBox *boxes[] = {F.Index1, F.Index2, F.Index3};
                for (int i = 0; i < 3; ++i)
                    if (choices[i] == QStringLiteral("="))
                        continue;
                    else if (choices[i].isEmpty())
                        boxes[i]->setCurrentIndex(-1);
                    else
                        Choose(boxes[i], choices[i].toLatin1().constData());
                if (descending)
                    F.findChild<QRadioButton *>(QStringLiteral("Descending"))->click();
                F.Button1->click();
            },
            &shown);
        m_Form->AdavSort->trigger();
        QVERIFY(shown);
        QCOMPARE(int(m_Form->AudioList->SortMode), 1);
        QCOMPARE(QString::fromStdString(m_Form->AudioList->SortFormat), format);
        QCOMPARE(m_Form->AudioList->Descending, descending);
        if (!order.isEmpty())
            QCOMPARE(Order(*m_Form), ToNames(order));
        QVERIFY(m_Form->findChildren<TSortForm *>().isEmpty());
    }

    void advancedSortClosedWithoutSortSortsNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void advancedSortClosedWithoutSortSortsNothing()
    {
        QFETCH(bool, closeBox);
        WhenSortFormShown([&](TSortForm &F) {
            Choose(F.Index1, "Artist");
            F.findChild<QRadioButton *>(QStringLiteral("Descending"))->click();
            if (closeBox)
                F.close();
            else
                F.Button2->click();
        });
        m_Form->AdavSort->trigger();
        QCOMPARE(int(m_Form->AudioList->SortMode), 0);
        QCOMPARE(m_Form->AudioList->SortFormat, std::string());
        QCOMPARE(m_Form->AudioList->Descending, false);
        QCOMPARE(Order(*m_Form), (Names{"c", "a", "b"}));
    }

    // The keys of the last advanced sort come back in the dialog, also after a restart.
    void advancedSortKeepsItsKeys()
    {
        WhenSortFormShown([](TSortForm &F) {
            Choose(F.Index1, "Album");
            Choose(F.Index2, "Year");
            F.findChild<QRadioButton *>(QStringLiteral("Descending"))->click();
            F.Button1->click();
        });
        m_Form->AdavSort->trigger();
        QCOMPARE(m_Form->SettingObj->SortKeys, std::string("Album,Year"));
        m_Dlg->Answer(TYesNoCancel::No);  // the sorted list is not saved; the settings are
        m_Form->close();
        m_Form = std::make_unique<TMainForm>(m_Dlg.get());
        m_Form->AudioList->AddFile(WriteEntry(*m_Dir, Entries[0]));
        m_Form->ListModel().SetCount();
        QStringList shown;
        bool descending = false;
        WhenSortFormShown([&](TSortForm &F) {
            shown << F.Index1->currentText() << F.Index2->currentText() << F.Index3->currentText();
            descending = F.findChild<QRadioButton *>(QStringLiteral("Descending"))->isChecked();
            F.Button2->click();
        });
        m_Form->AdavSort->trigger();
        QCOMPARE(shown, L({"Album", "Year", ""}));
        QVERIFY(descending);
    }

    // A click on a caption sorts by that column, the next click on it the other way round;
    // numbers sort by value.
    void aClickOnAColumnsCaptionSortsByIt()
    {
        QHeaderView *header = m_Form->ListView->horizontalHeader();
        auto click = [&](int Column) {
            const int x = header->sectionViewportPosition(Column) + header->sectionSize(Column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        m_Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_Form.get()));
        click(colArtist);
        QCOMPARE(Order(*m_Form), (Names{"c", "b", "a"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(colArtist);
        QCOMPARE(Order(*m_Form), (Names{"a", "b", "c"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        click(colTitle);
        QCOMPARE(Order(*m_Form), (Names{"a", "c", "b"}));
        // The files grow from b to a to c, whatever their sizes' digits.
        click(colLength);
        QCOMPARE(Order(*m_Form), (Names{"b", "a", "c"}));
        click(colLength);
        QCOMPARE(Order(*m_Form), (Names{"c", "a", "b"}));
        // A sort of the menus takes the mark away.
        m_Form->SortTitle->trigger();
        QVERIFY(!header->isSortIndicatorShown());
    }

    // The widths the user gave the columns are there at the next start.
    void columnWidthsAreKept()
    {
        QHeaderView *header = m_Form->ListView->horizontalHeader();
        header->resizeSection(colArtist, 211);
        header->resizeSection(colTitle, 97);
        m_Form->close();
        m_Form = std::make_unique<TMainForm>(m_Dlg.get());
        header = m_Form->ListView->horizontalHeader();
        QCOMPARE(header->sectionSize(colArtist), 211);
        QCOMPARE(header->sectionSize(colTitle), 97);
    }

    void advancedSortOnAnEmptyListShowsNoDialog()
    {
        m_Form->New->trigger();
        bool shown = true;
        WhenSortFormShown([](TSortForm &F) { F.Button2->click(); }, &shown);
        m_Form->AdavSort->trigger();
        QTest::qWait(1);
        QVERIFY(!shown);
    }

    void descendingCarriesOverToTheOneClickSorts()
    {
        auto advanced = [this](bool Descending) {
            WhenSortFormShown([Descending](TSortForm &F) {
                Choose(F.Index1, "Year");
                F.findChild<QRadioButton *>(QString::fromLatin1(Descending ? "Descending" : "Ascending"))->click();
                F.Button1->click();
            });
            m_Form->AdavSort->trigger();
        };
        advanced(true);
        QCOMPARE(Order(*m_Form), (Names{"a", "c", "b"}));
        m_Form->SortArtist->trigger();
        QCOMPARE(Order(*m_Form), (Names{"a", "b", "c"}));
        // The shuffle gives the list new entries, not new sort settings.
        m_Form->Randomized->trigger();
        QCOMPARE(m_Form->AudioList->Descending, true);
        m_Form->SortTitle->trigger();
        QCOMPARE(Order(*m_Form), (Names{"b", "c", "a"}));

        advanced(false);
        m_Form->SortArtist->trigger();
        QCOMPARE(Order(*m_Form), (Names{"c", "b", "a"}));
    }

    void shuffleReordersAndKeepsEveryEntry()
    {
        // The draw itself is tested seeded in the model; here the window must use it.
        const Names before = Order(*m_Form);
        Names sorted = kt::FileNames(*m_Form);
        std::sort(sorted.begin(), sorted.end());
        bool reordered = false;
        // Each shuffle keeps the order with odds of 1 in 6: 60 in a row is 1 in 10^46.
        for (int i = 0; i < 60 && !reordered; ++i) {
            m_Form->Randomized->trigger();
            QCOMPARE(m_Form->AudioList->Count(), 3);
            QCOMPARE(m_Form->ListModel().rowCount(), 3);
            Names now = kt::FileNames(*m_Form);
            std::sort(now.begin(), now.end());
            QCOMPARE(now, sorted);
            reordered = Order(*m_Form) != before;
        }
        QVERIFY(reordered);
        QVERIFY(m_Dlg->Calls.empty());
    }

    void shuffleReadsEveryFileAgain()
    {
        // A one-entry list: the entry stays in place and shows its tag as it is now.
        m_Form->New->trigger();
        const std::string path = m_Dir->File("A/c.mp3");
        m_Form->AudioList->AddFile(path);
        m_Form->ListModel().SetCount();
        m_Form->SetSelectedRows({0});
        TEntry changed = Entries[0];
        changed.Artist = "Changed";
        WriteEntry(*m_Dir, changed);
        QCOMPARE(m_Form->ListViewData(0, colArtist), std::string("Alpha"));
        m_Form->Randomized->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 1);
        QCOMPARE(m_Form->ListViewData(0, colArtist), std::string("Changed"));
        QVERIFY(m_Form->SelectedRows().empty());
        // The status bar is brought up to date.
        QVERIFY(!kt::PanelText(*m_Form, 1).isEmpty());
    }

    void shuffleKeepsAFileThatIsGone()
    {
        const std::string gone = m_Dir->File("B/a.mp3");
        std::filesystem::remove(gone);
        m_Form->SetSelectedRows({0, 2});
        m_Form->Randomized->trigger();
        QCOMPARE(m_Form->AudioList->Count(), 3);
        QVERIFY(m_Form->SelectedRows().empty());
        int found = 0;
        for (int i = 0; i < 3; ++i) {
            const TMPEGAudio *item = m_Form->AudioList->GetItem(i);
            if (item->GetFileName() == gone) {
                ++found;
                QVERIFY(!item->IsValid());
                QVERIFY(QString::fromStdString(item->Info.Title()).startsWith(QStringLiteral("[not found: ")));
            }
        }
        QCOMPARE(found, 1);
    }

    void shuffleCancelledLeavesTheListWhole_data()
    {
        QTest::addColumn<int>("pass");
        QTest::newRow("first pass") << 0;
        QTest::newRow("second pass") << 1;
    }
    void shuffleCancelledLeavesTheListWhole()
    {
        QFETCH(int, pass);
        m_Form->show();
        const Names before = kt::FileNames(*m_Form);
        m_Form->SetSelectedRows({1});
        TCancelAt cancel(*m_Form, pass);
        m_Form->BCancel->installEventFilter(&cancel);
        m_Form->Randomized->trigger();
        QVERIFY(cancel.Cancelled);
        QCOMPARE(kt::FileNames(*m_Form), before);
        QCOMPARE(m_Form->SelectedRows(), std::vector<int>{1});
        QVERIFY(!m_Form->OperationRunning());
        QVERIFY(m_Dlg->Calls.empty());
    }
};

QTEST_MAIN(tst_TSortForm)
#include "tst_TSortForm.moc"
