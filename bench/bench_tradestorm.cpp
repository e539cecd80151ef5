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
#include "MetaTypes.h"
#include "TestWindow.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <atomic>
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


// The trade server, on its own thread so the GUI thread's work never
// delays it.
class StormServer : public QObject
{
public:
    std::atomic<int> historyRequests{0};
    std::atomic<int> trades{0};
    std::atomic<int> connections{0};
    std::atomic<bool> listening{false};
    QString url;

    StormServer()
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, [this] { setUp(); }, Qt::BlockingQueuedConnection);
    }
    ~StormServer() override
    {
        QMetaObject::invokeMethod(this, [this] {
            m_trades.reset();
            m_quotes.reset();
            m_peer.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    void run(bool on)
    {
        QMetaObject::invokeMethod(this, [this, on] {
            if (on) {
                m_peer->push(TradeReplies::symbolList({{"EURUSD", 5}}));
                m_trades->start(1000 / TradesPerSecond);
                m_quotes->start(10);
            } else {
                m_trades->stop();
                m_quotes->stop();
            }
        }, Qt::BlockingQueuedConnection);
    }

private:
    void setUp()
    {
        m_peer = std::make_unique<TradeServerPeer>();
        m_trades = std::make_unique<QTimer>();
        m_quotes = std::make_unique<QTimer>();
        m_trades->setTimerType(Qt::PreciseTimer);
        m_quotes->setTimerType(Qt::PreciseTimer);
        listening = m_peer->listen();
        url = m_peer->url();
        connect(m_peer.get(), &TradeServerPeer::clientConnected, this, [this] { ++connections; });
        connect(m_peer.get(), &TradeServerPeer::frameReceived, this, &StormServer::answer);
        connect(m_trades.get(), &QTimer::timeout, this, [this] { m_peer->push(positionsReply(++trades)); });
        connect(m_quotes.get(), &QTimer::timeout, this, &StormServer::quotes);
    }
    void answer(const QString& text)
    {
        if (!text.contains(QLatin1String("\"req_code\":5")))
            return;
        ++historyRequests;
        m_peer->push(TradeReplies::tradeHistory(trades));
    }
    void quotes()
    {
        for (int i = 0; i < QuotesPerSecond / 100; ++i) {
            const double bid = 1.1 + (m_quote++ % 1000) * 1e-5;
            m_peer->push(TradeReplies::price({QStringLiteral("EURUSD"), bid, bid + 1e-4, 5}));
        }
    }

    QThread m_thread;
    std::unique_ptr<TradeServerPeer> m_peer;
    std::unique_ptr<QTimer> m_trades;
    std::unique_ptr<QTimer> m_quotes;
    int m_quote = 0;
};

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int runBenchmark(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultSeconds;

    StormServer server;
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
    server.run(true);
    probe.start();
    for (int elapsed = 0; elapsed < seconds; elapsed += 30) {
        runEventLoop(1000 * std::min(30, seconds - elapsed));
        std::printf("  %3d s: %d trades, %d history requests, %d replies taken in, %d connections, %d lost\n",
                    std::min(seconds, elapsed + 30), server.trades.load(), server.historyRequests.load(),
                    replies.count(), server.connections.load(), lost.count());
        std::fflush(stdout);
    }
    probe.stop();
    server.run(false);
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
    if (isPrivateHomeChild())
        return runBenchmark(argc, argv);
    return runInPrivateHome("bench_tradestorm", argv);
}
