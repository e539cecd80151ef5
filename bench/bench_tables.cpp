// Filling the main window's big tables: the main window, shown and logged in
// to a local trade-server peer, takes
// - a trade-history reply of 10,000 rows per table (closed positions,
//   orders, deals), directly through its history slot;
// - the same reply with a 1 MB symbol in one position and one deal;
// - an open-positions reply of 10,000 positions (trade and net tables);
// - a symbol list of 10,000 symbols (market watch).
// Each figure is the time the GUI thread spends in the handler plus the
// next pass of the event loop (the first paint of the new rows), as the
// median of a few runs. Target: well under 200 ms each.
// The run uses a private home folder, so no account file of the user is
// touched.

#include "PrivateHomeChild.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rows = 10000;
constexpr int Runs = 5;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The event loop's pending work after a handler: layout and paint.
void settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString symbolName(int index)
{
    return QStringLiteral("SYM%1").arg(index % 500, 3, 10, QLatin1Char('0'));
}

QJsonObject historyReply(const QString& longText)
{
    QJsonArray positions;
    QJsonArray orders;
    QJsonArray deals;
    for (int i = 0; i < Rows; ++i) {
        const QString symbol = i == Rows / 2 && !longText.isEmpty() ? longText : symbolName(i);
        positions.append(QJsonObject{{"ticket", 100000 + i}, {"symbol", symbol}, {"type", i % 2 ? "sell" : "buy"},
                                     {"time", 1765700000 + i}, {"time_c", 1765703600 + i}, {"digits", 5},
                                     {"volume", 1000 * (i % 7 + 1)}, {"price_o", 1.1 + i * 1e-5},
                                     {"price_c", 1.1012 + i * 1e-5}, {"sl", 1.09}, {"tp", 1.12},
                                     {"profit", (i % 13 - 6) * 3.75}, {"swap", -0.35}, {"commission", -0.7}});
        orders.append(QJsonObject{{"ticket", 200000 + i}, {"symbol", symbolName(i)}, {"type", i % 8},
                                  {"time", 1765700000 + i}, {"volume", 1000}, {"price", 98765.43},
                                  {"s_price", 0}, {"sl", 0}, {"tp", 0}, {"state", i % 7}, {"digits", 2}});
        deals.append(QJsonObject{{"ticket", 300000 + i}, {"order", 200000 + i}, {"symbol", symbol},
                                 {"type", i % 5}, {"time", 1765700000 + i}, {"volume", 1000}, {"price", 1.1},
                                 {"profit", (i % 13 - 6) * 3.75}, {"swap", -0.35}, {"commission", -0.7},
                                 {"fee", 0}, {"comment", i % 10 == 0 ? "TP" : "manual"}, {"digits", 5}});
    }
    return QJsonObject{{"res_code", 5}, {"positions", positions}, {"orders", orders}, {"deals", deals}};
}

QJsonObject openPositions(int salt)
{
    QJsonArray positions;
    for (int i = 0; i < Rows; ++i) {
        TradeReplies::PositionSpec spec{1000 + i, symbolName(i), i % 2 ? "sell" : "buy", 0.1 * (i % 5 + 1),
                                        1.1 + i * 1e-5, 5, (i % 11 - 5) * 1.25 + salt * 0.01};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 100000, 5000, 0);
}

QJsonObject symbolList(int salt)
{
    QList<QPair<QString, int>> symbols;
    for (int i = 0; i < Rows; ++i)
        symbols.append({QStringLiteral("S%1_%2").arg(i).arg(salt), 5});
    return TradeReplies::symbolList(symbols);
}

// Times a handler reached through a client signal: from the signal's first
// receiver (connected before the window) to the end of the next event-loop
// pass.
double timeThroughSignal(QElapsedTimer& clock, bool& handled, const std::function<void()>& push)
{
    handled = false;
    push();
    if (!waitFor([&] { return handled; }, 60000))
        return -1;
    settle();
    return clock.nsecsElapsed() / 1e6;
}

int runBenchmark(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();

    TradeServerPeer peer;
    if (!peer.listen()) {
        std::printf("the peer cannot listen\n");
        return 1;
    }
    TradeClient client;
    // Connected before the window's own slots, so the clock starts first.
    QElapsedTimer clock;
    bool handled = false;
    QObject::connect(&client, &TradeClient::openPositionsReceived, [&] { clock.start(); });
    QObject::connect(&client, &TradeClient::symbolListReceived, [&] { clock.start(); });
    auto window = std::make_unique<TestWindow>(&client);
    QObject::connect(&client, &TradeClient::openPositionsReceived, [&] { handled = true; });
    QObject::connect(&client, &TradeClient::symbolListReceived, [&] { handled = true; });
    window->resize(1600, 1000);
    window->show();
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    client.connectToServer(peer.url(), 7001, QStringLiteral("pw"), QStringLiteral("Bench-Server"));
    if (!waitFor([&] { return loggedIn.count() > 0; }, 10000)) {
        std::printf("no login\n");
        return 1;
    }
    waitFor([] { return false; }, 1000);

    auto* positions = window->findChild<QTableWidget*>(QStringLiteral("positionTableWidget"));
    auto historyRun = [&](const QJsonObject& reply) {
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer fill;
            fill.start();
            window->historyTableLoad(reply);
            settle();
            times.push_back(fill.nsecsElapsed() / 1e6);
        }
        return median(times);
    };
    const QJsonObject full = historyReply(QString());
    for (const char* key : {"positions", "orders", "deals"}) {
        const QJsonObject one{{"res_code", 5}, {QLatin1String(key), full.value(QLatin1String(key))}};
        std::printf("history reply, %d %s only: %.1f ms\n", Rows, key, historyRun(one));
    }
    const double history = historyRun(full);
    std::printf("history reply, %d rows in each of the 3 tables: %.1f ms (rows shown: %d)\n", Rows, history,
                positions->rowCount());
    const double longText = historyRun(historyReply(QString(1 << 20, QLatin1Char('W'))));
    std::printf("history reply, %d rows in each of the 3 tables, one 1 MB symbol: %.1f ms\n", Rows, longText);

    auto* trades = window->findChild<QTableWidget*>(QStringLiteral("tradeTableWidget"));
    std::vector<double> tradeTimes;
    for (int run = 0; run < Runs; ++run) {
        const QJsonObject reply = openPositions(run);
        tradeTimes.push_back(timeThroughSignal(clock, handled, [&] { peer.push(reply); }));
    }
    std::printf("open positions, %d rows (trade and net tables): %.1f ms (rows shown: %d)\n", Rows,
                median(tradeTimes), trades->rowCount());

    auto* watch = window->findChild<QTableWidget*>(QStringLiteral("symbolTableWidget"));
    std::vector<double> watchTimes;
    for (int run = 0; run < Runs; ++run) {
        const QJsonObject reply = symbolList(run);
        watchTimes.push_back(timeThroughSignal(clock, handled, [&] { peer.push(reply); }));
    }
    std::printf("symbol list, %d symbols (market watch): %.1f ms (rows shown: %d)\n", Rows, median(watchTimes),
                watch->rowCount());

    window.reset();
    client.logout();
    return 0;
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home.
int main(int argc, char** argv)
{
    if (isPrivateHomeChild())
        return runBenchmark(argc, argv);
    return runInPrivateHome("bench_tables", argv);
}
