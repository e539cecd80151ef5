// A script trading 20 times a second for five minutes (the first argument
// sets other seconds): the real main window, logged in to a trade server on
// a thread of its own that pushes a changed open-positions reply per trade,
// 1,000 quotes a second, and answers every trade-history request with all
// the trades so far (the reply grows by one closed position and one deal per
// trade). Printed at the end: connections and losses (target: one
// connection, no loss), history requests and replies against trades (target:
// far fewer requests than trades, never more than one beyond the replies
// taken in), and the GUI lateness on a fixed 10 ms schedule over the run.
// The run uses a private home folder, so no account file of the user is
// touched.

#include "FixedScheduleProbe.h"
#include "PrivateHomeChild.h"
#include "RunEventLoop.h"
#include "MetaTypes.h"
#include "TestWindow.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "ThreadedTradeServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int TradesPerSecond = 20;
constexpr int QuotesPerSecond = 1000;
constexpr int DefaultSeconds = 300;

QJsonObject positionsReply(int trade)
{
    QJsonArray positions;
    for (int i = 0; i < 1 + trade % 5; ++i)
        positions.append(TradeReplies::position({1000 + trade + i, QStringLiteral("EURUSD"), "buy", 0.1, 1.1, 5}));
    return TradeReplies::openPositions(positions, 10000, 0, 0);
}

int runBenchmark(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultSeconds;

    // On its own thread, so the GUI thread's work never delays it.
    ThreadedTradeServer server(positionsReply);
    if (!server.listening) {
        std::printf("the server cannot listen\n");
        return 1;
    }
    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    window->resize(1600, 1000);
    window->show();
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    QSignalSpy lost(&client, &TradeClient::websocketDisconnected);
    QSignalSpy replies(&client, &TradeClient::tradeHistoryReceived);
    client.connectToServer(server.url, 7001, QStringLiteral("pw"), QStringLiteral("Bench-Server"));
    QElapsedTimer wait;
    wait.start();
    while (loggedIn.isEmpty() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (loggedIn.isEmpty()) {
        std::printf("no login\n");
        return 1;
    }
    runEventLoop(1000);

    FixedScheduleProbe probe(10);
    server.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    server.setTradeRate(TradesPerSecond);
    server.setQuoteRate(QStringLiteral("EURUSD"), QuotesPerSecond);
    probe.start();
    for (int elapsed = 0; elapsed < seconds; elapsed += 30) {
        runEventLoop(1000 * std::min(30, seconds - elapsed));
        std::printf("  %3d s: %d trades, %d history requests, %d replies taken in, %d connections, %d lost\n",
                    std::min(seconds, elapsed + 30), server.trades.load(), server.historyRequests.load(),
                    replies.count(), server.connections.load(), lost.count());
        std::fflush(stdout);
    }
    probe.stop();
    server.setTradeRate(0);
    server.setQuoteRate(QStringLiteral("EURUSD"), 0);
    runEventLoop(2000);

    const std::vector<double>& late = probe.lateness();
    const int rows = window->findChild<QTableView*>(QStringLiteral("dealTableWidget"))->model()->rowCount();
    std::printf("%d s at %d trades/s and %d quotes/s: %d trades, %d history requests (%.1f %% of trades), "
                "%d replies taken in, deals shown %d\n",
                seconds, TradesPerSecond, QuotesPerSecond, server.trades.load(), server.historyRequests.load(),
                100.0 * server.historyRequests / std::max(1, server.trades.load()), replies.count(), rows - 1);
    std::printf("connections %d, lost %d (target: 1 and 0): %s\n", server.connections.load(), lost.count(),
                server.connections == 1 && lost.isEmpty() ? "MET" : "MISSED");
    std::printf("GUI lateness over the run: median %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(late, 0.5),
                percentile(late, 0.99), percentile(late, 1.0));
    window.reset();
    client.logout();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain("bench_tradestorm", argc, argv, runBenchmark);
}
