// Printing: the print options dialog, the Print command on a recording canvas, and a
// real PDF from the Qt printer read back with pdftotext.
#include <deque>
#include <functional>
#include <optional>
#include <cstring>
#include <regex>
#include <sstream>

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "model/text/Cp1252.h"
#include "model/MPEGAudio.h"
#include "output/PrintLayout.h"
#include "output/PrintOptionsDialog.h"
#include "output/QtPrinter.h"
#include "platform/Locale.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/ui/ScriptedDialogs.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// The print dialog answers from a queue: a number of copies confirms it, nullopt (or
// an empty queue) cancels it. Jobs go to a recording canvas.
class TScriptedPrintSetup : public TPrintSetup {
public:
    // Each Execute takes one entry from the front. An entry of 0 still confirms, because only a
    // missing value cancels.
    std::deque<std::optional<int>> Answers;
    // Counts cancelled calls as well, so a test can tell a dialog that asked again from one that
    // reused its copies.
    int Executed = 0;
    // The width of 2400 is repeated as PrintColumns(2400) in theChosenOrderAndTheFilesAsOnDisk;
    // the two must change together.
    kt::TRecordingCanvas Recorder{2400, 3300};
    TScriptedPrintSetup() { Recorder.CharWidth = 5; }  // the whole temporary paths fit

    // Copies is written only on confirmation, so after a cancel the caller still has the number it
    // passed in.
    bool Execute(int &Copies) override
    {
        ++Executed;
        std::optional<int> answer;
        if (!Answers.empty()) {
            answer = Answers.front();
            Answers.pop_front();
        }
        if (!answer)
            return false;
        Copies = *answer;
        return true;
    }
    // Returns the same recorder each time, so the jobs of one test add up in it. init makes a new
    // setup, and with it an empty recorder, for the next test.
    TPrintCanvas &Canvas() override { return Recorder; }
};

// A copy of a lame fixture with an ID3v1 tag.
std::string WriteTagged(const std::string &Path, const char *Fixture, const std::string &Artist,
                        const std::string &Album, const std::string &Title, unsigned char Track = 0)
{
    kt::Bytes data = kt::ReadBytes(kt::DataPath(Fixture));
    // ID3v1 holds one byte per character, so the UTF-8 texts of the tests are converted to Cp1252
    // before they go into the tag.
    const kt::Bytes tag =
        kt::TagBlock(Utf8ToCp1252(Title), Utf8ToCp1252(Artist), Utf8ToCp1252(Album), "2024", "", Track, 255);
    // An ID3v1 tag is found at the very end of a file, so it has to follow the fixture's audio
    // data.
    data.insert(data.end(), tag.begin(), tag.end());
    kt::WriteBytes(Path, data);
    return Path;
}

// Runs Action while the TReqPrint it opens is driven by Drive; fails when none opens.
void WithReqPrint(const std::function<void()> &Action, const std::function<void(TReqPrint &)> &Drive)
{
    bool seen = false;
    // The timer is armed before Action because Action comes back only when the dialog has closed.
    // The timeout is delivered by the dialog's own event loop, and Drive must click something that
    // closes the dialog or Action stays in that loop.
    QTimer::singleShot(0, [&] {
        // With no modal widget, or one of another type, the cast gives null and seen stays false.
        if (auto *req = dynamic_cast<TReqPrint *>(QApplication::activeModalWidget())) {
            seen = true;
            Drive(*req);
        }
    });
    Action();
    // On failure the macro returns from this helper only; the calling test goes on with its next
    // line.
    QVERIFY2(seen, "no print options dialog opened");
}

// The file names of a job's title lines, in order: the last text of each line.
std::vector<std::string> PrintedFiles(const kt::TRecordingCanvas &Canvas, int Job)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < Canvas.Texts.size(); ++i) {
        const auto &t = Canvas.Texts[i];
        // A text ends its line when nothing follows it or the next text differs in height, page or
        // job. With texts at 300, 300 and 360, the second is the last of its line. Height alone is
        // not enough, since the same heights come back on every page and in every job.
        const bool last = i + 1 == Canvas.Texts.size() || Canvas.Texts[i + 1].Y != t.Y ||
                          Canvas.Texts[i + 1].Page != t.Page || Canvas.Texts[i + 1].Job != t.Job;
        // Keeps only the title lines: heading and captions stand above PrintFirstLineY, and the
        // foot stands 80 above the page's end, at 3220 on the recorder's 3300.
        if (t.Job == Job && last && t.Y >= PrintFirstLineY && t.Y < Canvas.PageHeight() - 80)
            out.push_back(t.Text);
    }
    return out;
}

// One word as pdftotext reports it. Page counts from 1, and Y grows downwards, so YMin is the
// upper edge.
struct TWord {
    int Page;
    double XMin, YMin, XMax, YMax;
    std::string Text;
};

std::string XmlText(std::string Text)
{
    // The ampersand comes last so that its result is not read as the start of another reference:
    // "&amp;lt;" becomes "&lt;" and stays so. With the ampersand first it would end as "<".
    const std::pair<const char *, const char *> refs[] = {
        {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (auto [ref, ch] : refs)
        for (std::size_t p; (p = Text.find(ref)) != std::string::npos;)
            Text.replace(p, std::strlen(ref), ch);
    return Text;
}

// The words of a PDF with their boxes (points from the page's top left), by pdftotext.
std::vector<TWord> PdfWords(const std::string &Pdf)
{
    // The final "-" sends the result to standard output, which RunProgram collects in Out. A
    // failing run only warns here; the caller notices it by the empty word list.
    const kt::RunResult r = kt::RunProgram({"/usr/bin/pdftotext", "-bbox", Pdf, "-"});
    if (r.Status != 0)
        qWarning("pdftotext: %s", r.Err.c_str());
    std::vector<TWord> words;
    // Starts at 0 because the first page tag raises it before any word of that page is read.
    int page = 0;
    static const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::istringstream in(r.Out);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos)
            ++page;
        std::smatch m;
        // Takes one word from a line, which fits the -bbox output, where each word element has a
        // line of its own. Other lines do not match and are passed over.
        if (std::regex_search(line, m, word))
            words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), XmlText(m[5])});
    }
    return words;
}

QStringList Names(std::initializer_list<const char *> List)
{
    QStringList out;
    for (const char *n : List)
        out << QString::fromLatin1(n);
    return out;
}

// Nth counts from 0 among the equal words of one page. It goes down only when page and text both
// match, as && stops before it otherwise: with Nth 1 the first match lowers it to 0 and the second
// is returned. The result points into Words, so the vector must outlive it; aRealPdf also steps
// from it to the next word.
const TWord *FindWord(const std::vector<TWord> &Words, int Page, const std::string &Text, int Nth = 0)
{
    for (const TWord &w : Words)
        if (w.Page == Page && w.Text == Text && Nth-- == 0)
            return &w;
    return nullptr;
}

}  // namespace

// Except for aRealPdf, which makes its own Qt printer, the tests reach printing through the setup
// that init installs with SetPrintSetup. They queue the copies in m_Setup, trigger the command or
// click the dialog, and then read the recorder.
class tst_Print : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_Config = std::make_unique<kt::ScopedConfigHome>();
        // A global shared by the whole program; it is set back to its defaults so that one test's
        // formats do not reach the next.
        FormatSettings = CFormatSettings();
        m_Setup = std::make_unique<TScriptedPrintSetup>();
        // Only a plain pointer is handed over; m_Setup stays the owner.
        SetPrintSetup(m_Setup.get());
    }
    void cleanup()
    {
        // The global pointer is withdrawn before the object it names is destroyed.
        SetPrintSetup(nullptr);
        m_Setup.reset();
        m_Config.reset();
    }

    void reqPrintHasItsControls()
    {
        TReqPrint req(*m_Setup);
        QCOMPARE(req.windowTitle(), QStringLiteral("ReqPrint"));
        auto *group = req.findChild<QGroupBox *>(QStringLiteral("RadioGroup1"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Ordine di Stampa"));
        QStringList items;
        for (QRadioButton *b : group->findChildren<QRadioButton *>())
            items << b->text();
        // The order matters as much as the texts: ItemIndex is the position in this list, and
        // another test picks "Bps" by its index 3.
        QCOMPARE(items, (QStringList{QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Time"),
                                     QStringLiteral("Bps"), QStringLiteral("Dimension"),
                                     QStringLiteral("Full Path Name"), QStringLiteral("List Number")}));
        QVERIFY(group->findChildren<QRadioButton *>().front()->isChecked());
        QCOMPARE(req.ItemIndex(), 0);
        // Pairs of object name and caption. findChild searches by object name, which for Button1
        // is not what the user reads.
        const std::pair<const char *, const char *> buttons[] = {
            {"Impostazioni", "Impostazioni"}, {"Stampa", "Stampa"}, {"Button1", "Cancel"}};
        for (auto [name, caption] : buttons) {
            auto *b = req.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(b, name);
            QCOMPARE(b->text(), QString::fromLatin1(caption));
        }
        // 0 means that no print dialog has been confirmed yet; Stampa relies on this to decide
        // whether it must ask.
        QCOMPARE(req.Copies(), 0);
        // Position 5 is "Full Path Name". Clicking the radio button itself shows that ItemIndex
        // follows the user's choice and not only SetItemIndex.
        group->findChildren<QRadioButton *>().at(5)->click();
        QCOMPARE(req.ItemIndex(), 5);
    }

    void reqPrintButtons_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QList<int>>("answers");  // copies, -1 for a cancelled print dialog
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("executed");
        const int ok = QDialog::Accepted, cancel = QDialog::Rejected;
        QTest::newRow("Stampa opens the print dialog first") << Names({"Stampa"}) << QList<int>{3} << ok << 3 << 1;
        // The options are accepted although the print dialog was cancelled, so an accepted result
        // alone does not mean printing: the copies are still 0.
        QTest::newRow("Stampa after a cancelled print dialog") << Names({"Stampa"}) << QList<int>{-1} << ok << 0 << 1;
        // Impostazioni has already fetched 2 copies, so Stampa closes without a second print
        // dialog and the count stays at 1.
        QTest::newRow("Impostazioni, then Stampa asks no more")
            << Names({"Impostazioni", "Stampa"}) << QList<int>{2} << ok << 2 << 1;
        // The cancelled first dialog leaves 0 copies, so Stampa has to ask; it gets 4 from the
        // second answer, which makes two calls.
        QTest::newRow("Impostazioni cancelled, Stampa asks again")
            << Names({"Impostazioni", "Stampa"}) << QList<int>{-1, 4} << ok << 4 << 2;
        QTest::newRow("a confirmed dialog gives at least one copy")
            << Names({"Impostazioni", "Stampa"}) << QList<int>{0} << ok << 1 << 1;
        QTest::newRow("Impostazioni twice, the last confirmed counts")
            << Names({"Impostazioni", "Impostazioni", "Stampa"}) << QList<int>{2, 5} << ok << 5 << 2;
        // The copies stay at 2 after Cancel, so a caller has to look at the result before it uses
        // them.
        QTest::newRow("Cancel") << Names({"Impostazioni", "Button1"}) << QList<int>{2} << cancel << 2 << 1;
    }
    void reqPrintButtons()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QList<int>, answers);
        QFETCH(int, result);
        QFETCH(int, copies);
        QFETCH(int, executed);
        // QList<int> has no empty value, so the table writes a cancel as a negative number and it
        // becomes nullopt here.
        for (int a : answers)
            m_Setup->Answers.push_back(a < 0 ? std::nullopt : std::optional<int>(a));
        TReqPrint req(*m_Setup);
        req.show();
        // A new QDialog already reports Rejected. With -1, which is neither outcome, the Cancel
        // row passes only if the button really set the result.
        req.setResult(-1);
        for (const QString &name : clicks)
            req.findChild<QPushButton *>(name)->click();
        QCOMPARE(req.result(), result);
        QVERIFY(!req.isVisible());
        QCOMPARE(req.Copies(), copies);
        QCOMPARE(m_Setup->Executed, executed);
    }

    void closingByTheTitleBarCancels()
    {
        TReqPrint req(*m_Setup);
        req.show();
        // QDialog turns a close into a rejection, and the print dialog must not come up on the
        // way.
        QVERIFY(req.close());
        QCOMPARE(req.result(), int(QDialog::Rejected));
        QCOMPARE(m_Setup->Executed, 0);
    }

    void threeCopiesAreThreeJobsOfTheWholeList()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        // By title the files run a, b, c, while the list and the artists both run c, a, b. The
        // expected order therefore differs from an unsorted printout and from one sorted by
        // artist.
        const std::vector<std::string> files = {
            WriteTagged(base + "/c.mp3", "cbr-mpeg1-128k-stereo.mp3", "A", "", "Charlie"),
            WriteTagged(base + "/a.mp3", "cbr-mpeg2-22k-mono.mp3", "B", "", "Alpha"),
            WriteTagged(base + "/b.mp3", "cbr-mpeg25-8k-mono-crc.mp3", "C", "", "Bravo"),
        };
        for (const std::string &f : files)
            form.AudioList->AddFile(f);
        // A single answer of 3 serves all three jobs, as the print dialog is asked once and not
        // once per copy.
        m_Setup->Answers.push_back(3);
        WithReqPrint([&] { form.Print->trigger(); }, [](TReqPrint &Req) { Req.Stampa->click(); });

        const kt::TRecordingCanvas &rec = m_Setup->Recorder;
        QCOMPARE(rec.Jobs, 3);
        QCOMPARE(rec.FinishedJobs, 3);
        // "Title", the first item, is the order when nothing else is chosen.
        const std::vector<std::string> byTitle = {files[1], files[2], files[0]};
        for (int job = 1; job <= 3; ++job) {
            QCOMPARE(PrintedFiles(rec, job), byTitle);
            // No file was chosen in the open dialog: the quotes stand empty.
            QCOMPARE(rec.Page(job, 1).front().Text, std::string("MP3 List"));
        }
        QCOMPARE(kt::FileNames(form), files);  // the window's list keeps its order
        QVERIFY(dlg.Calls.empty());
    }

    // The heading names the playlist the list was last opened from or saved to; after
    // New it used to name a playlist opened and thrown away before.
    void theHeadingNamesThePlaylistOfTheList()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        const std::string song = WriteTagged(base + "/a.mp3", "cbr-mpeg1-128k-stereo.mp3", "A", "", "Alpha");
        const std::string playlist = base + "/list.m3u";
        kt::WriteText(playlist, "a.mp3\r\n");
        // Prints one copy and returns the first text of the newest job. Earlier jobs stay in the
        // recorder, so the job is picked by the current count.
        auto heading = [&] {
            m_Setup->Answers.push_back(1);
            WithReqPrint([&] { form.Print->trigger(); }, [](TReqPrint &Req) { Req.Stampa->click(); });
            return m_Setup->Recorder.Page(m_Setup->Recorder.Jobs, 1).front().Text;
        };
        // The scripted answer must be queued before the command is triggered, because the command
        // asks for it while it runs.
        dlg.Answer(std::vector<std::string>{playlist});
        form.Open->trigger();
        QCOMPARE(form.AudioList->Count(), 1);
        QCOMPARE(heading(), "MP3 List \"" + playlist + "\"");

        dlg.Answer(base + "/saved.m3u");
        form.SaveAs->trigger();
        QCOMPARE(heading(), "MP3 List \"" + base + "/saved.m3u\"");

        // New has to drop the playlist name together with the list; adding a single song
        // afterwards must not bring a name back.
        form.New->trigger();
        dlg.Answer(std::vector<std::string>{song});
        form.AddFile->trigger();
        QCOMPARE(form.AudioList->Count(), 1);
        QCOMPARE(heading(), std::string("MP3 List"));
        QVERIFY(dlg.Messages().empty());
    }

    void theChosenOrderAndTheFilesAsOnDisk()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        // By bitrate the 8k file comes before the 128k one, while by title "Fast" comes before
        // "Slow". The expected order thus shows that the chosen item replaced the default.
        const std::string slow = WriteTagged(base + "/1.mp3", "cbr-mpeg25-8k-mono-crc.mp3", "Old", "", "Slow");
        const std::string fast = WriteTagged(base + "/2.mp3", "cbr-mpeg1-128k-stereo.mp3", "Fast", "", "Fast");
        form.AudioList->AddFile(slow);
        form.AudioList->AddFile(fast);
        // Changed on disk after it was added: the printout reads it again.
        WriteTagged(slow, "cbr-mpeg25-8k-mono-crc.mp3", "New", "", "Slow");
        m_Setup->Answers.push_back(1);
        WithReqPrint([&] { form.Print->trigger(); },
                     [](TReqPrint &Req) {
                         Req.SetItemIndex(3);  // "Bps"
                         // Uses up the only queued answer. Stampa then has its copy; if it asked
                         // again, the empty queue would cancel and no job would be made.
                         Req.Impostazioni->click();
                         Req.Stampa->click();
                     });
        const kt::TRecordingCanvas &rec = m_Setup->Recorder;
        QCOMPARE(rec.Jobs, 1);
        QCOMPARE(PrintedFiles(rec, 1), (std::vector<std::string>{slow, fast}));
        const std::array<int, 6> x = PrintColumns(2400);
        // The slow file comes first by bitrate, so its artist must stand in the first column on
        // the first title line, at 300.
        bool newArtist = false;
        for (const auto &t : rec.Texts)
            newArtist |= t.X == x[0] && t.Y == 300 && t.Text == "New";
        QVERIFY(newArtist);
        // Reading the file again serves the printout only; the item in the window's list keeps the
        // tag it was added with.
        QCOMPARE(form.AudioList->GetItem(0)->Info.Artist(), std::string("Old"));
    }

    void nothingIsPrintedWithoutConfirmedCopies_data()
    {
        QTest::addColumn<bool>("cancelForm");
        QTest::newRow("Cancel in the options") << true;
        QTest::newRow("print dialog cancelled under Stampa") << false;
    }
    void nothingIsPrintedWithoutConfirmedCopies()
    {
        QFETCH(bool, cancelForm);
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        QTemporaryDir dir;
        form.AudioList->AddFile(WriteTagged(dir.filePath(QStringLiteral("a.mp3")).toStdString(),
                                            "cbr-mpeg1-128k-stereo.mp3", "A", "", "T"));
        // No answer is queued, so when Stampa opens the print dialog it counts as cancelled.
        WithReqPrint([&] { form.Print->trigger(); },
                     [&](TReqPrint &Req) { (cancelForm ? Req.Button1 : Req.Stampa)->click(); });
        QCOMPARE(m_Setup->Recorder.Jobs, 0);
        // Cancel closes the options without reaching the print dialog, while Stampa asks exactly
        // once.
        QCOMPARE(m_Setup->Executed, cancelForm ? 0 : 1);
        QVERIFY(dlg.Calls.empty());
    }

    void cancellingTheCopyPrintsNothing()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        // The window has to be visible for the simulated mouse click on BCancel.
        form.show();
        QTemporaryDir dir;
        // Enough files that the copy is still under way when the click on Cancel arrives.
        for (int i = 0; i < 200; ++i)
            form.AudioList->AddFile(kt::WriteMp3(dir.filePath(QString::number(i)).toStdString() + ".mp3"));
        m_Setup->Answers.push_back(1);
        bool running = false;
        WithReqPrint([&] { form.Print->trigger(); },
                     [&](TReqPrint &Req) {
                         // Armed before Stampa is clicked, yet it cannot fire until this handler
                         // has returned to an event loop. By then the options are closed and the
                         // copy is running.
                         QTimer::singleShot(0, &form, [&] {
                             running = form.OperationRunning();
                             QTest::mouseClick(form.BCancel, Qt::LeftButton);
                         });
                         Req.Stampa->click();
                     });
        // Proves that the click met a running operation; otherwise the zero jobs below could have
        // another cause.
        QVERIFY(running);
        QCOMPARE(m_Setup->Recorder.Jobs, 0);
        // The cancel ends the printing only; no file is lost from the window's list.
        QCOMPARE(form.AudioList->Count(), 200);
        QVERIFY(dlg.Messages().empty());
    }

    void anEmptyListPrintsOnePagePerCopy()
    {
        TScriptedDialogs dlg;
        TMainForm form(&dlg);
        m_Setup->Answers.push_back(2);
        WithReqPrint([&] { form.Print->trigger(); }, [](TReqPrint &Req) { Req.Stampa->click(); });
        const kt::TRecordingCanvas &rec = m_Setup->Recorder;
        QCOMPARE(rec.Jobs, 2);
        QCOMPARE(rec.PagesPerJob, (std::vector<int>{1, 1}));
        // Each job has one page of eight texts: the heading, six column captions and the foot.
        QCOMPARE(rec.Texts.size(), std::size_t(2 * 8));
        QCOMPARE(rec.Texts.back().Text, std::string("pag 1"));
    }

    // The Qt printer into a PDF file, no printer needed; pdftotext reads the words back
    // with their boxes in points (72 to the inch, the printer has 300 to the inch).
    void aRealPdf()
    {
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        TMPEGAudioList list;
        const char *fixtures[] = {"cbr-mpeg1-128k-stereo.mp3", "cbr-mpeg2-22k-mono.mp3", "info-mpeg1-48k-joint.mp3",
                                  "vbr-mpeg1-stereo.mp3"};
        // Cycled together with the four fixtures by i % 4, so both arrays need the same length.
        // The last name takes an accented letter and an ampersand through the tag, the PDF and
        // XmlText.
        const char *artists[] = {"Aurora Lane", "The Marrow Set", "Kelvane Fixtures", "V\xC3\xA9ra & Co"};
        // More titles than one A4 page holds.
        const int titles = 60;
        for (int i = 0; i < titles; ++i) {
            const std::string name = base + "/Track " + std::to_string(i + 1) + ".mp3";
            WriteTagged(name, fixtures[i % 4], artists[i % 4], "Samples", "Tone " + std::to_string(i + 1));
            list.AddFile(name);
        }
        TQtPrintSetup setup;
        QPrinter &printer = setup.Printer();
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The page size has to be set before the width and height are read below, since all
        // expected positions come from them.
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Everything below that converts printer units to points rests on this resolution.
        QCOMPARE(printer.resolution(), 300);
        const int w = setup.Canvas().PageWidth();
        const int h = setup.Canvas().PageHeight();
        // Lines at 300, 360, ... up to H - 160.
        const int perPage = (h - 160 - 300) / 60 + 1;
        // Exactly two pages are needed: fewer than 60 lines on the first so that it spills over,
        // and more than 30 so that the rest fits on the second. For a height of 3300 the formula
        // gives 2840 / 60 + 1 = 48 lines, the last at 3120, within the limit of 3140.
        QVERIFY2(perPage > titles / 2 && perPage < titles, qPrintable(QString::number(h)));
        // The name has no spaces, so pdftotext gives it back as one word with its quotes, and the
        // centring check can use its right edge as the heading's end.
        PrintList(list, setup.Canvas(), "/home/me/lists/tones.m3u");
        // docs/make-output-shots.sh keeps the file for a picture of it.
        if (const QByteArray keep = qgetenv("KELVANE_KEEP_PDF"); !keep.isEmpty()) {
            // QFile::copy does not overwrite, so an earlier picture file has to go first.
            QFile::remove(QString::fromLocal8Bit(keep));
            QVERIFY(QFile::copy(pdf, QString::fromLocal8Bit(keep)));
        }

        const std::vector<TWord> words = PdfWords(pdf.toStdString());
        QVERIFY(!words.empty());
        // One printer unit is 0.24 points, so the line step of 60 is 14.4 points.
        const double pt = 72.0 / 300.0;
        auto near = [](double A, double B, double Tolerance) { return std::abs(A - B) <= Tolerance; };
        for (int page = 1; page <= 2; ++page) {
            const TWord *pag = FindWord(words, page, "pag");
            // The page number is read as the word after "pag", so there must be one before the
            // pointer is moved on.
            QVERIFY(pag && pag + 1 < words.data() + words.size());
            const TWord *number = pag + 1;
            QCOMPARE(number->Text, std::to_string(page));
            QVERIFY(near(number->YMin, pag->YMin, 0.1));
            // Positions are measured from this caption, not from the page's corner, so the
            // printer's margins drop out of the comparisons.
            const TWord *artist = FindWord(words, page, "Artist");
            const TWord *heading = FindWord(words, page, "MP3");
            QVERIFY(artist && heading);
            // Distances from the caption line: the heading 70 above, the foot at H - 80.
            QVERIFY2(near(artist->YMin - heading->YMin, 70 * pt, 0.3), qPrintable(QString::number(artist->YMin)));
            // The captions stand at 220 and the foot at h - 80, and the difference is what the PDF
            // must show.
            QVERIFY(near(pag->YMin - artist->YMin, (h - 80 - 220) * pt, 0.3));
            // The foot begins 200 before the right edge and the first column at 20.
            QVERIFY(near(pag->XMin - artist->XMin, (w - 200 - 20) * pt, 0.3));
            // The heading is centred on the printable width.
            const TWord *last = FindWord(words, page, "\"/home/me/lists/tones.m3u\"");
            QVERIFY(last);
            // The middle between the left edge of the heading's first word and the right edge of
            // its last.
            const double centre = (heading->XMin + last->XMax) / 2;
            QVERIFY(near(centre - artist->XMin, (w / 2.0 - 20) * pt, 1.0));
            // Captions at the column positions.
            const std::array<int, 6> x = PrintListColumns(w, setup.Canvas(), list);
            // pdftotext splits at spaces, so a caption of several words is looked up by its first,
            // such as "Full".
            const std::pair<const char *, int> captions[] = {
                {"Title", x[1]}, {"Time", x[2]}, {"Bps", x[3]}, {"Length", x[4]}, {"Full", x[5]}};
            for (auto [caption, cx] : captions) {
                const TWord *c = FindWord(words, page, caption);
                QVERIFY2(c, caption);
                QVERIFY2(near(c->XMin - artist->XMin, (cx - x[0]) * pt, 0.5), caption);
                QVERIFY(near(c->YMin, artist->YMin, 0.1));
            }
            // Title lines from 300 down in steps of 60; 10 points tall at 300 dpi.
            const int lines = page == 1 ? perPage : titles - perPage;
            for (int n = 0; n < lines; ++n) {
                // Every title begins with "Tone", so the nth such word on a page belongs to its
                // nth title line.
                const TWord *toneWord = FindWord(words, page, "Tone", n);
                QVERIFY(toneWord);
                // Line n stands at 300 + 60 * n and the captions at 220. For n = 2 that is 200
                // units, or 48 points.
                QVERIFY2(near(toneWord->YMin - artist->YMin, (80 + 60 * n) * pt, 0.3), qPrintable(QString::number(n)));
                QVERIFY(near(toneWord->XMin - artist->XMin, (x[1] - x[0]) * pt, 0.3));
            }
            // Positions count from 0, so asking for number lines looks for one title more than the
            // page should hold.
            QVERIFY(!FindWord(words, page, "Tone", lines));
            const TWord *tone = FindWord(words, page, "Tone");
            QVERIFY2(tone->YMax - tone->YMin > 8 && tone->YMax - tone->YMin < 14,
                     qPrintable(QString::number(tone->YMax - tone->YMin)));
        }
        // A third page would have a foot of its own.
        QVERIFY(!FindWord(words, 3, "pag"));
        QVERIFY(FindWord(words, 1, "V\xC3\xA9ra"));  // UTF-8 tag texts print as their characters

        // The stand-in for "Times New Roman" went into the file.
        const kt::RunResult fonts = kt::RunProgram({"/usr/bin/pdffonts", pdf.toStdString()});
        QVERIFY2(fonts.Out.find("LiberationSerif") != std::string::npos ||
                     fonts.Out.find("TimesNewRoman") != std::string::npos,
                 fonts.Out.c_str());
    }

private:
    // Lives longer than the print setup: init makes it first and cleanup drops it last.
    std::unique_ptr<kt::ScopedConfigHome> m_Config;
    std::unique_ptr<TScriptedPrintSetup> m_Setup;
};

// QTEST_MAIN creates the QApplication that the dialogs and the main form need.
QTEST_MAIN(tst_Print)
#include "tst_Print.moc"
