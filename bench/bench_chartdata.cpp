// Candle history and position figures, each measured in this run:
//  - save and load of a 1,000,000-bar history file, against a plain
//    sequential read of the same bytes (target: load within 3x);
//  - merging a 10,000-bar reply into a 1,000,000-bar cache;
//  - revaluing 1,000 open positions on one tick.
#include "CandleHistoryFile.h"
#include "CandleSeries.h"
#include "ChartManager.h"
#include "PositionDataStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int CacheBars = 1000000;
constexpr int ReplyBars = 10000;
constexpr int Positions = 1000;
constexpr int Rounds = 7;

// Best of several rounds, in milliseconds: the figure least disturbed by
// other work on the machine.
double bestMs(const std::function<void()>& work, int rounds = Rounds)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

QVector<CandleStick> makeBars(int count, qint64 firstTime, double base)
{
    QVector<CandleStick> bars;
    bars.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double p = base + (i % 1000) * 1e-5;
        bars.append(CandleStick{firstTime + qint64(i) * 60, p, p + 2e-4, p - 2e-4, p + 1e-4});
    }
    return bars;
}

// The bytes of the file in memory, as any loader must have them.
QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Streams the file through one reused buffer that stays in the CPU cache.
qint64 plainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray buffer(CandleHistoryFile::RecordSize * 65536, Qt::Uninitialized);
    qint64 total = 0;
    qint64 n;
    while ((n = file.read(buffer.data(), buffer.size())) > 0)
        total += n;
    return total;
}

QJsonObject replyOf(const QVector<CandleStick>& bars)
{
    QJsonArray array;
    for (const CandleStick& c : bars)
        array.append(
            QJsonObject{{"datetime", c.time}, {"open", c.open}, {"high", c.high}, {"low", c.low}, {"close", c.close}});
    return QJsonObject{{"res_code", 3}, {"symbol", "EURUSD"}, {"interval", 1}, {"array", array}};
}

void fileFigures(const QString& path)
{
    const QVector<CandleStick> bars = makeBars(CacheBars, 1000000000, 1.1);
    const double saveMs = bestMs([&] { CandleHistoryFile::write(path, bars); }, 3);
    plainRead(path); // warm the page cache for both readers alike

    qint64 bytes = 0;
    const double plainMs = bestMs([&] { bytes = readWhole(path).size(); });
    const double streamMs = bestMs([&] { plainRead(path); });
    int loaded = 0;
    const double loadMs = bestMs([&] { loaded = CandleHistoryFile::read(path).size(); });

    std::printf("history file: %d bars, %lld bytes\n", loaded, static_cast<long long>(bytes));
    std::printf("  save (atomic rewrite)                %8.2f ms\n", saveMs);
    std::printf("  plain sequential read into memory    %8.2f ms\n", plainMs);
    std::printf("  plain read through a 2.6 MB buffer   %8.2f ms   (bytes not kept)\n", streamMs);
    std::printf("  load (decode into a series)          %8.2f ms\n", loadMs);
    std::printf("  load / plain read into memory        %8.2f x    (target: at most 3x)\n", loadMs / plainMs);
    std::printf("  load / read through a small buffer   %8.2f x\n", loadMs / streamMs);
}

void mergeFigures()
{
    const CandleSeries cache(makeBars(CacheBars, 1000000000, 1.1));
    // Half the reply overlaps the newest cached bars, half is new.
    const qint64 replyStart = 1000000000 + qint64(CacheBars - ReplyBars / 2) * 60;
    const QVector<CandleStick> replyBars = makeBars(ReplyBars, replyStart, 1.2);
    const CandleSeries reply(replyBars);

    int size = 0;
    // The usual case: the cache is not shared with a reader or a pending save
    // and, having grown before, has room for the new bars.
    double unsharedMs = 1e300;
    for (int i = 0; i < Rounds; ++i) {
        QVector<CandleStick> roomy;
        roomy.reserve(CacheBars + 2 * ReplyBars);
        for (const CandleStick& c : cache.bars())
            roomy.append(c); // not +=, which would share the bars
        CandleSeries target(std::move(roomy));
        QElapsedTimer timer;
        timer.start();
        target.merge(reply);
        unsharedMs = std::min(unsharedMs, timer.nsecsElapsed() / 1e6);
        size = target.size();
    }
    // A reader or a pending save still holds the bars, or they fill their
    // room: the merge copies them once.
    const double sharedMs = bestMs([&] {
        CandleSeries target = cache;
        target.merge(reply);
    });

    // The whole slot: JSON reply to cache, signal, rewrite queued (no account: no file).
    ChartManager manager(nullptr);
    manager.updateChartHistoryFromServer(replyOf(makeBars(CacheBars, 1000000000, 1.1)));
    const QJsonObject json = replyOf(replyBars);
    const double slotMs = bestMs([&] { manager.updateChartHistoryFromServer(json); }, 3);

    std::printf("merge of a %d-bar reply (half overlapping) into a %d-bar cache: %d bars after\n", ReplyBars, CacheBars,
                size);
    std::printf("  series merge, room to grow           %8.2f ms\n", unsharedMs);
    std::printf("  series merge, shared or full (copy)  %8.2f ms\n", sharedMs);
    std::printf("  updateChartHistoryFromServer         %8.2f ms   (JSON reply of %d bars)\n", slotMs, ReplyBars);
}

void positionFigures()
{
    PositionDataStore store;
    QJsonArray array;
    for (int i = 0; i < Positions; ++i)
        array.append(QJsonObject{{"ticket", 100000 + i},
                                 {"symbol", "EURUSD"},
                                 {"type", i % 2 ? "sell" : "buy"},
                                 {"volume", 1000 + i},
                                 {"price", 1.1 + i * 1e-5},
                                 {"csize", 100000},
                                 {"r_profit", 1},
                                 {"digits", 5}});
    store.setOpenPositions(array);
    int emitted = 0;
    QObject::connect(&store, &PositionDataStore::positionProfitChanged, [&] { ++emitted; });

    constexpr int Ticks = 1000;
    TickData tick;
    tick.symbol = QStringLiteral("EURUSD");
    tick.digits = 5;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Ticks; ++i) {
        tick.bid = 1.1 + (i % 50) * 1e-5;
        tick.ask = tick.bid + 2e-5;
        store.onPriceChanged(tick);
    }
    const double perTickUs = timer.nsecsElapsed() / 1e3 / Ticks;
    std::printf("revaluing %d open positions on one tick (mean of %d ticks, %d profit signals)\n", Positions, Ticks,
                emitted);
    std::printf("  onPriceChanged                       %8.1f us per tick\n", perTickUs);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    fileFigures(dir.filePath("EURUSD_1"));
    mergeFigures();
    positionFigures();
    return 0;
}
