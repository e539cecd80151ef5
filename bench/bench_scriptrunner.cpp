// Script-runner figures, each measured in this run through the real script
// runner of a real main window (offscreen, private home):
//  - a pure-Python loop of 3,000,000 iterations with the runner's pause trace
//    installed, next to the same loop with the trace removed at the script's
//    start (sys.settrace(None)); best of rounds, timed inside Python.
//    Target: traced at most 2.5 times untraced.
//  - a script printing 10,000 lines per second for 10 s, its output going
//    where the program sends it (script editor, Scripts tab, journal), while
//    a probe on the GUI thread runs on a fixed 10 ms schedule: every due time
//    counts once, however late it fires. Target: 99th percentile lateness
//    under 30 ms.
//  - resident memory (/proc/self/statm) sampled every second during the
//    print. Target: flat after the first seconds (under 4 MB growth from the
//    3 s sample to the last one). Beside it, glibc's heap each second
//    (mallinfo2): bytes in use, and bytes freed but kept by the allocator,
//    which tells real growth from caching. The bench keeps only the tail of
//    what the script printed, so its own memory does not grow with the print.
//  - one printed line of 10 MB, with the same probe running: its worst
//    lateness while the line reaches the panes. Target: under 100 ms.
// Also shown: how long after the script's end the Scripts tab's output pane
// shows the script's last line, and the GUI thread's CPU share. The print
// runs twice: each output batch is a journal row, and the journal fills to
// its 10,000-row cap during the first run; the second shows memory after it.

#include "FixedScheduleProbe.h"
#include "PrivateHomeChild.h"
#include "RunEventLoop.h"
#include "MetaTypes.h"
#include "ScriptEditorDialog.h"
#include "ScriptsPanel.h"
#include "ScriptExecutor.h"
#include "TestWindow.h"
#include "TradeClient.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int LoopIterations = 3000000;
constexpr int LoopRounds = 5;
constexpr int PrintSeconds = 10;
constexpr int LinesPerSecond = 10000;
constexpr int ProbeMs = 10;
constexpr double LoopRatioTarget = 2.5;
constexpr double LatenessTarget = 30;
constexpr double FlatAfterSecond = 3;
constexpr double FlatGrowthMb = 4;
constexpr double HugeLineTarget = 100;

// As waitFor, but idling in the event loop between looks, not spinning.
bool waitIdling(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        runEventLoop(5); // sleeps in the event loop, so the GUI thread's CPU share is its own work
    }
    return true;
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

const char* verdict(bool met)
{
    return met ? "target met" : "TARGET MISSED";
}

// A figure of no sample proves nothing: it fails whatever it reads.
const char* verdict(bool met, size_t samples)
{
    return samples == 0 ? "TARGET FAILED: no sample" : verdict(met);
}

// Runs `code` as the user does (editor text, toolbar Run) and returns what
// the script printed; empty when it did not finish in time.
class ScriptRun
{
public:
    explicit ScriptRun(TestWindow* window)
        : window(window)
    {
        QObject::connect(window->scriptsPanel()->scriptRunner(), &ScriptExecutor::log, &context,
                         [this](const QString& text) { keepTail(text); });
        QObject::connect(window->scriptsPanel()->scriptRunner(), &ScriptExecutor::finished, &context,
                         [this] { ended = true; });
    }

    void start(const QString& code)
    {
        output.clear();
        ended = false;
        window->scriptsPanel()->scriptEditorDialog()->codeEditor()->setText(code);
        window->scriptsPanel()->scriptRunAction()->trigger();
    }

    bool wait(int ms)
    {
        return waitIdling([this] { return ended; }, ms);
    }

    QString run(const QString& code, int ms = 120000)
    {
        start(code);
        return wait(ms) ? output : QString();
    }

    // The newest printed text: enough for the last lines this bench reads,
    // and no memory of its own growing with the print (a whole run's
    // 100,000 lines would be 7 MB in this process, counted as the program's).
    QString output;

private:
    static constexpr int KeptOutputChars = 8192;

    void keepTail(const QString& text)
    {
        output += text;
        if (output.size() > 2 * KeptOutputChars)
            output.remove(0, output.size() - KeptOutputChars);
    }

    TestWindow* window;
    QObject context;
    bool ended = false;
};

QString loopScript(bool traced)
{
    return QStringLiteral("import sys, time\n"
                          "%1\n"
                          "def work(n):\n"
                          "    total = 0\n"
                          "    for i in range(n):\n"
                          "        total += i * 7 % 13\n"
                          "    return total\n"
                          "started = time.perf_counter()\n"
                          "work(%2)\n"
                          "print('elapsed %.6f' % (time.perf_counter() - started))\n")
        .arg(traced ? QStringLiteral("pass") : QStringLiteral("sys.settrace(None)"))
        .arg(LoopIterations);
}

double loopSeconds(ScriptRun& run, bool traced)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("elapsed ([0-9.]+)")).match(run.run(loopScript(traced)));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

bool measureLoops(ScriptRun& run)
{
    double traced = 1e300, untraced = 1e300;
    for (int round = 0; round < LoopRounds; ++round) {
        const double withTrace = loopSeconds(run, true);
        const double withoutTrace = loopSeconds(run, false);
        if (withTrace < 0 || withoutTrace < 0) {
            std::printf("the loop script did not finish\n");
            return false;
        }
        traced = std::min(traced, withTrace);
        untraced = std::min(untraced, withoutTrace);
    }
    const double ratio = traced / untraced;
    std::printf("pure-Python loop, %d iterations (best of %d): traced %.1f ms, untraced %.1f ms\n", LoopIterations,
                LoopRounds, traced * 1e3, untraced * 1e3);
    std::printf("traced / untraced: %.2f (target at most %.1f): %s\n", ratio, LoopRatioTarget,
                verdict(ratio <= LoopRatioTarget));
    return true;
}

QString printScript()
{
    // 100 lines every 10 ms on a fixed schedule.
    return QStringLiteral("import time\n"
                          "started = time.monotonic()\n"
                          "n = 0\n"
                          "for slot in range(%1):\n"
                          "    for k in range(%2):\n"
                          "        print('line %d of the printing script' % n)\n"
                          "        n += 1\n"
                          "    delay = started + (slot + 1) * 0.01 - time.monotonic()\n"
                          "    if delay > 0:\n"
                          "        time.sleep(delay)\n"
                          "print('printed %d lines in %.2f s' % (n, time.monotonic() - started))\n")
        .arg(PrintSeconds * 100)
        .arg(LinesPerSecond / 100);
}

// True when one of the pane's last lines holds `text`.
bool endsWithLineHolding(QPlainTextEdit* pane, const QString& text)
{
    QTextBlock block = pane->document()->lastBlock();
    for (int n = 0; n < 3 && block.isValid(); ++n, block = block.previous())
        if (block.text().contains(text))
            return true;
    return false;
}

// The Scripts tab's pane is the output view that keeps 500 blocks.
QPlainTextEdit* scriptsTabPane(TestWindow* window)
{
    for (QPlainTextEdit* view : window->findChildren<QPlainTextEdit*>())
        if (view->maximumBlockCount() == 500)
            return view;
    return nullptr;
}

struct PrintFigures
{
    std::vector<double> lateness;
    std::vector<double> rss;
    std::vector<double> heapInUse;
    std::vector<double> heapFree;
    double scriptSeconds = 0;
    double paneCatchUpSeconds = -1;
    double guiCpuSeconds = 0;
};

void sampleMemory(PrintFigures& figures)
{
    figures.rss.push_back(residentMb());
    const struct mallinfo2 heap = mallinfo2();
    figures.heapInUse.push_back((heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
    figures.heapFree.push_back(heap.fordblks / (1024.0 * 1024.0));
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void printPrintFigures(const char* label, const PrintFigures& figures, const QString& lastLine)
{
    std::printf("%s printing script: %s (%.1f s in the runner); GUI thread busy %.0f%% of it\n", label,
                qPrintable(lastLine.trimmed()), figures.scriptSeconds,
                100 * figures.guiCpuSeconds / figures.scriptSeconds);
    const double p99 = percentile(figures.lateness, 0.99);
    std::printf("GUI probe while printing, %zu samples: median %.2f ms, p99 %.2f ms, max %.2f ms (target p99 under "
                "%.0f ms): %s\n",
                figures.lateness.size(), percentile(figures.lateness, 0.5), p99, percentile(figures.lateness, 1.0),
                LatenessTarget, verdict(p99 < LatenessTarget, figures.lateness.size()));
    std::printf("resident memory each second (MB):");
    for (double mb : figures.rss)
        std::printf(" %.1f", mb);
    std::printf("\n");
    std::printf("malloc'd and in use each second (MB):");
    for (double mb : figures.heapInUse)
        std::printf(" %.1f", mb);
    std::printf("\nmalloc'd but free, kept by the allocator (MB):");
    for (double mb : figures.heapFree)
        std::printf(" %.1f", mb);
    std::printf("\n");
    const size_t from = size_t(FlatAfterSecond);
    if (figures.rss.size() > from + 1) {
        const double growth = figures.rss.back() - figures.rss.at(from);
        std::printf("memory growth from %.0f s to the end: %.1f MB (target under %.0f MB): %s\n", FlatAfterSecond,
                    growth, FlatGrowthMb, verdict(growth < FlatGrowthMb));
    }
    if (figures.paneCatchUpSeconds < 0)
        std::printf("Scripts tab: the last line was not shown within 60 s of the script's end\n");
    else
        std::printf("Scripts tab: the last line shown %.2f s after the script's end\n", figures.paneCatchUpSeconds);
}

bool measurePrinting(TestWindow* window, ScriptRun& run, const char* label)
{
    PrintFigures figures;
    QElapsedTimer clock;
    FixedScheduleProbe probe(ProbeMs);
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] { sampleMemory(figures); });

    sampleMemory(figures);
    const double cpuStart = threadCpuSeconds();
    run.start(printScript());
    clock.start();
    probe.start();
    sampler.start(1000);
    if (!run.wait((PrintSeconds + 60) * 1000)) {
        std::printf("the printing script did not finish\n");
        return false;
    }
    figures.scriptSeconds = clock.nsecsElapsed() / 1e9;
    figures.guiCpuSeconds = threadCpuSeconds() - cpuStart;
    probe.stop();
    figures.lateness = probe.lateness();
    sampler.stop();
    sampleMemory(figures);

    const QString lastLine = run.output.section(QLatin1Char('\n'), -2, -2);
    QPlainTextEdit* pane = scriptsTabPane(window);
    QElapsedTimer catchUp;
    catchUp.start();
    if (pane && waitIdling([&] { return endsWithLineHolding(pane, QStringLiteral("printed ")); }, 60000))
        figures.paneCatchUpSeconds = catchUp.nsecsElapsed() / 1e9;
    printPrintFigures(label, figures, lastLine);
    return true;
}

// The panes show a capped part of a huge line: the GUI thread stays free.
bool measureHugeLine(TestWindow* window, ScriptRun& run)
{
    FixedScheduleProbe probe(ProbeMs);
    probe.start();
    run.start(QStringLiteral("print('z' * 10000000)\nprint('huge line done')\n"));
    QPlainTextEdit* pane = scriptsTabPane(window);
    const bool shown =
        run.wait(60000)
        && waitIdling([&] { return pane && pane->toPlainText().contains(QStringLiteral("huge line done")); }, 60000);
    runEventLoop(300); // the panes' timed steps after the last line
    probe.stop();
    if (!shown) {
        std::printf("the huge-line script did not finish or was not shown\n");
        return false;
    }
    const std::vector<double>& lateness = probe.lateness();
    const double worst = lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    std::printf("one 10 MB line: GUI probe worst lateness %.1f ms (target under %.0f ms): %s\n", worst, HugeLineTarget,
                verdict(worst < HugeLineTarget));
    return true;
}

int runBenchmark(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();
    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    window->resize(1600, 1000);
    window->show();
    window->scriptsPanel()->scriptEditorDialog()->show();
    runEventLoop(500);

    ScriptRun run(window.get());
    if (run.run(QStringLiteral("print('ready')\n"), 30000).trimmed() != QStringLiteral("ready")) {
        std::printf("the script runner did not start: %s\n",
                    qPrintable(window->scriptsPanel()->scriptEditorDialog()->outputText().right(400)));
        return 1;
    }
    // The second print shows memory once the journal holds its most rows.
    const bool ok = measureLoops(run) && measurePrinting(window.get(), run, "first")
                    && measurePrinting(window.get(), run, "second") && measureHugeLine(window.get(), run);
    window.reset();
    return ok ? 0 : 1;
}

} // namespace

// The runner writes its run logs and the journal below the current folder,
// so the measured run is a child process with a private home and folder.
int main(int argc, char** argv)
{
    return benchmarkMain("bench_scriptrunner", argc, argv, runBenchmark);
}
