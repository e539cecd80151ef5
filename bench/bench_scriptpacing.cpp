// Queued script requests against a busy GUI thread: 300 requests due 100 ms
// apart (as the rate limiter defers a burst of script orders), handed by the
// request pacer to a GUI thread that is busy between its event-loop turns
// for 67 ms on average, now and then up to 533 ms (as with 21 indicators on
// a chart at 20 ticks a second); then the same with a GUI thread that
// answers at once but stalls for 5 s once. Printed for each: the rate from
// the first request to the last (target: 10 a second with the busy GUI
// thread), how late the last one ran, and the most requests that ran within
// one spacing (target: at most 3, the stall included).

#include "ScriptRequestPacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int Requests = 300;
constexpr int SpacingMs = 100;
constexpr int FirstDueMs = 200;

struct Figures
{
    double rate = 0.0;
    qint64 lastLateMs = 0;
    int largestBurst = 0;
};

// `busyMs(elapsed)`: how long the GUI thread is away at a turn of its event
// loop every `turnMs`, `elapsed` ms after the start.
Figures measure(int turnMs, const std::function<int(qint64)>& busyMs)
{
    QObject gui;
    QElapsedTimer clock;
    QList<qint64> ranMs;
    ScriptRequestPacer pacer(&gui);
    clock.start();
    const qint64 start = ScriptRequestPacer::now();
    for (int i = 0; i < Requests; ++i)
        pacer.schedule(QStringLiteral("send_json"), 1, start + FirstDueMs + i * SpacingMs, SpacingMs,
                       [&] { ranMs << clock.elapsed(); });
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, &gui, [&] { QThread::msleep(busyMs(clock.elapsed())); });
    busy.start(turnMs);
    while (ranMs.size() < Requests)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    busy.stop();

    Figures figures;
    figures.rate = (Requests - 1) * 1000.0 / double(ranMs.last() - ranMs.first());
    figures.lastLateMs = ranMs.last() - (FirstDueMs + (Requests - 1) * SpacingMs);
    for (int last = 0, first = 0; last < ranMs.size(); ++last) {
        while (ranMs.at(last) - ranMs.at(first) >= SpacingMs)
            ++first;
        figures.largestBurst = std::max(figures.largestBurst, last - first + 1);
    }
    return figures;
}

void print(const char* what, const Figures& figures)
{
    std::printf("%-40s %6.2f a second, the last %6lld ms late, at most %d within %d ms\n", what, figures.rate,
                figures.lastLateMs, figures.largestBurst, SpacingMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::mt19937 random(49);
    std::exponential_distribution<double> busyTime(1.0 / 67.0);
    print("busy GUI thread (67 ms mean, 533 ms max):",
          measure(0, [&](qint64) { return std::min(533, int(busyTime(random))); }));
    bool stalled = false;
    print("GUI thread stalled for 5 s once:", measure(5, [&](qint64 elapsed) {
              if (stalled || elapsed < 3000)
                  return 0;
              stalled = true;
              return 5000;
          }));
    return 0;
}
