// The main window over a large list, on the offscreen platform: Select All as the menu
// gives it, until the view is painted and the status bar tells the selection; and a page
// of scrolling. Each on 1,000,000 rows against the same on 1,000, so that what grows
// with the list shows as the ratio. The entries are made without files.

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"
#include "platform/Locale.h"
#include "ui/ListModel.h"
#include "ui/Main.h"

namespace {

constexpr int SmallCount = 1000;
constexpr int BigCount = 1000000;

// A null Form marks a window that is not built yet; WindowOf goes by that.
struct TWindow {
    std::unique_ptr<TMainForm> Form;
    int Rows = 0;
};

std::unique_ptr<QTemporaryDir> g_Config;
// Keyed by row count. A map's elements do not move when others are added, so the references
// WindowOf hands out stay good.
std::map<int, TWindow> g_Windows;

// Builds the window on the first request for its size and returns the same one afterwards, so both
// benchmarks share it. They call it before their timed loops, which keeps the building of a
// million rows out of the figures.
TWindow &WindowOf(int Rows)
{
    TWindow &w = g_Windows[Rows];
    if (w.Form)
        return w;
    w.Rows = Rows;
    w.Form = std::make_unique<TMainForm>();
    kb::TLibraryGenerator gen(99);
    const std::vector<kb::TSong> songs = gen.Make(1000);
    TMPEGAudioList &list = *w.Form->AudioList;
    for (int i = 0; i < Rows; ++i) {
        auto item = std::make_unique<TMPEGAudio>();
        // The 1,000 songs repeat: row 1,234 gets song 234. The row number in the file name still
        // makes every path different.
        const kb::TSong &song = songs[static_cast<std::size_t>(i % 1000)];
        kb::FillInfo(item->Info, song, 120 + i % 300, 192);
        item->Info.SetFileName("/music/" + song.Artist + "/" + std::to_string(i) + ".mp3");
        list.Append(std::move(item));
    }
    // The entries went straight into the list, so the model is told of the new count here, before
    // the window is shown.
    w.Form->ListModel().SetCount();
    // One size for both lists, so that a page shows as many rows in each and only the list's
    // length differs.
    w.Form->resize(1000, 700);
    w.Form->show();
    QApplication::processEvents();
    return w;
}

void Settle()
{
    // The status bar follows on a zero timer, the paint on the update request.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void BM_SelectAll(benchmark::State &State)
{
    TWindow &w = WindowOf(static_cast<int>(State.range(0)));
    const QString want = QString::number(w.Rows) + QStringLiteral(" selected");
    auto *panel = w.Form->StatusPanel2;
    for (auto _ : State) {
        // Clearing is settled too before the clock resumes; otherwise its repaint would be counted
        // as part of Select All.
        State.PauseTiming();
        w.Form->ListView->clearSelection();
        Settle();
        State.ResumeTiming();
        w.Form->SelectAll1->trigger();
        Settle();
    }
    // Guards against a figure for work that was not done: if the last iteration's text is not,
    // say, "1000000 selected", the run is reported as an error.
    if (panel->text() != want)
        State.SkipWithError("the status bar does not tell the selection");
}

void BM_ScrollPage(benchmark::State &State)
{
    TWindow &w = WindowOf(static_cast<int>(State.range(0)));
    QScrollBar *bar = w.Form->ListView->verticalScrollBar();
    const int middle = bar->maximum() / 2;
    bool down = false;
    for (auto _ : State) {
        down = !down;
        // Going back and forth between two places makes each iteration a real scroll, since
        // setting the value a bar already has does nothing. Starting from the middle leaves room
        // for a page in a long list.
        bar->setValue(down ? middle + bar->pageStep() : middle);
        // repaint() paints at once, within the timed step, where update() would only ask for it.
        w.Form->ListView->viewport()->repaint();
        Settle();
    }
}

void Register()
{
    g_Config = std::make_unique<QTemporaryDir>();
    // Has to come before LoadFormatSettings and before the first form, so that both find the
    // temporary folder instead of the user's own configuration.
    qputenv("XDG_CONFIG_HOME", g_Config->path().toUtf8());
    LoadFormatSettings();
    for (int rows : {SmallCount, BigCount}) {
        benchmark::RegisterBenchmark("Window/Select All", BM_SelectAll)
            ->ArgName("rows")
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3);
        benchmark::RegisterBenchmark("Window/scroll a page", BM_ScrollPage)
            ->ArgName("rows")
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3);
    }
}

void Targets(const kb::TResults &Results)
{
    auto find = [&](const char *Name, int Rows) {
        return Results.Find(std::string(Name) + "/rows:" + std::to_string(Rows));
    };
    const kb::TResult *all = find("Window/Select All", BigCount);
    const kb::TResult *allSmall = find("Window/Select All", SmallCount);
    // The limit applies to the large list alone; the small one supplies the ratio. 100e6 ns are
    // 100 ms.
    if (all && allSmall)
        kb::PrintTarget("Window Select All and the status bar, 1,000,000 rows",
                        kb::Fixed(all->RealNs / 1e6, 1) + " ms; 1,000 rows " + kb::Fixed(allSmall->RealNs / 1e6, 2) +
                            " ms (" + kb::Fixed(all->RealNs / allSmall->RealNs, 1) + "x)",
                        "< 100 ms", all->RealNs < 100e6);
    const kb::TResult *scroll = find("Window/scroll a page", BigCount);
    const kb::TResult *scrollSmall = find("Window/scroll a page", SmallCount);
    if (scroll && scrollSmall)
        std::cout << "figure: Window scroll of a page, 1,000,000 rows: " << kb::Fixed(scroll->RealNs / 1e6, 2)
                  << " ms; 1,000 rows " << kb::Fixed(scrollSmall->RealNs / 1e6, 2) << " ms ("
                  << kb::Fixed(scroll->RealNs / scrollSmall->RealNs, 2) << "x)" << std::endl;
}

}  // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform while QApplication is constructed, so this comes first. A platform
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rc = kb::RunBenchmarks(argc, argv, Register, Targets);
    // Widgets must be gone before the QApplication is, and app is destroyed when main returns. The
    // configuration folder outlives the forms that were pointed at it.
    g_Windows.clear();
    g_Config.reset();
    return rc;
}
