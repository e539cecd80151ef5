#include "MetaTypes.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeHistoryRefresh.h"
#include "TradeReplies.h"
#include "ThreadedTradeServer.h"
#include "TradeServerPeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <memory>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

namespace {

using Span = QPair<qint64, qint64>;

QList<Span> historyRequests(const TradeServerPeer& peer)
{
    QList<Span> spans;
    for (const QJsonObject& request : peer.requests()) {
        if (request.value("req_code").toInt() == 5)
            spans << Span(qint64(request.value("from").toDouble()), qint64(request.value("to").toDouble()));
    }
    return spans;
}

QJsonObject positionsReply(int count)
{
    QJsonArray positions;
    for (int i = 0; i < count; ++i)
        positions.append(TradeReplies::position({1000 + i, QStringLiteral("EURUSD"), "buy", 0.1, 1.1, 5}));
    return TradeReplies::openPositions(positions, 10000, 0, 0);
}

} // namespace

// The trade-history requests of a session: one per login, and refreshes
// after changed positions coalesced however fast trades come, also while
// the GUI thread is busy for longer than the keep-alive's wait.
class TestHistoryRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneRequestPerLogin();
    void refreshes_data();
    void refreshes();
    void unansweredRequestStopsHoldingBack();
    void busyGuiKeepsTheConnection();

private:
    std::unique_ptr<TerminalSession> session;
};

void TestHistoryRefresh::initTestCase()
{
    registerMetaTypes();
}

void TestHistoryRefresh::init()
{
    session = std::make_unique<TerminalSession>();
}

void TestHistoryRefresh::cleanup()
{
    session.reset();
}

// The login's open positions and pending orders are what the login's own
// request already answers.
void TestHistoryRefresh::oneRequestPerLogin()
{
    QVERIFY(session->start());
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    session->peer.push(positionsReply(3));
    session->peer.push(TradeReplies::pendingOrders(QJsonArray()));
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(session->view("tradeTableWidget")) >= 3; }));
    QSignalSpy replies(session->client.get(), &TradeClient::tradeHistoryReceived);
    session->peer.push(TradeReplies::tradeHistory(2));
    QVERIFY(waitForSignals(replies));
    QCOMPARE(historyRequests(session->peer), (QList<Span>{TradeHistoryRefresh::recentSpan(-1)}));
}

// Steps on a refresh object: "refresh" (positions changed), "week" (the
// user's period), "reply" (a history reply arrives), "login" (a new
// session); the spans sent, in order, as "day" or "week".
void TestHistoryRefresh::refreshes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("first refresh goes out") << QStringList{"refresh"} << QStringList{"day"};
    QTest::newRow("refreshes while it is out are answered by it")
        << QStringList{"refresh", "refresh", "refresh", "reply"} << QStringList{"day"};
    QTest::newRow("a refresh after the reply goes out")
        << QStringList{"refresh", "reply", "refresh"} << QStringList{"day", "day"};
    QTest::newRow("the user's period goes out at once") << QStringList{"refresh", "week"} << QStringList{"day", "week"};
    QTest::newRow("a refresh waits, once, for the period's reply")
        << QStringList{"week", "refresh", "refresh", "reply"} << QStringList{"week", "day"};
    QTest::newRow("two out: the refresh waits for both replies")
        << QStringList{"refresh", "week", "refresh", "reply"} << QStringList{"day", "week"};
    QTest::newRow("two out, both answered: the waiting refresh goes")
        << QStringList{"refresh", "week", "refresh", "reply", "reply"} << QStringList{"day", "week", "day"};
    QTest::newRow("a new login forgets what was out")
        << QStringList{"refresh", "login", "refresh"} << QStringList{"day", "day"};
    QTest::newRow("a stray reply does not open the way twice")
        << QStringList{"reply", "refresh", "refresh"} << QStringList{"day"};
}

void TestHistoryRefresh::refreshes()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sent);
    QVERIFY(session->start());
    // The window's own refresh object has sent the login's request.
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 1; }));
    QSignalSpy firstReply(session->client.get(), &TradeClient::tradeHistoryReceived);
    session->peer.push(TradeReplies::tradeHistory(0));
    QVERIFY(waitForSignals(firstReply));
    session->peer.clearFrames();

    TradeHistoryRefresh refresh(session->client.get());
    const Span day = TradeHistoryRefresh::recentSpan(-1);
    const Span week = TradeHistoryRefresh::recentSpan(-7);
    int replies = 0;
    QSignalSpy replied(session->client.get(), &TradeClient::tradeHistoryReceived);
    for (const QString& step : steps) {
        if (step == "refresh") {
            refresh.refresh();
        } else if (step == "week") {
            refresh.request(week.first, week.second);
        } else if (step == "login") {
            refresh.reset();
        } else if (step == "reply") {
            session->peer.push(TradeReplies::tradeHistory(1));
            QVERIFY(waitForSignals(replied, ++replies));
        }
    }
    QList<Span> expected;
    for (const QString& name : sent)
        expected << (name == "day" ? day : week);
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() >= expected.size(); }));
    QTest::qWait(50); // nothing further was sent by the last step (sends are queued, 5 ms)
    QCOMPARE(historyRequests(session->peer), expected);
    QCOMPARE(refresh.requestsSent(), expected.size());
}

// A server that never answers must not stop the history from following
// trades for the rest of the session.
void TestHistoryRefresh::unansweredRequestStopsHoldingBack()
{
    QVERIFY(session->start());
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 1; }));
    session->peer.clearFrames();
    TradeHistoryRefresh refresh(session->client.get());
    refresh.setReplyWait(300);
    refresh.refresh();
    refresh.refresh(); // answered by the first, were it answered
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 2; }, 3000));
    refresh.refresh();
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 3; }, 3000));
    QCOMPARE(refresh.requestsSent(), 3);
}

// A script trading 20 times a second while the GUI thread is held for
// longer than a ping and its pong wait (3000 + 1500 ms), twice, and once
// with the server silent meanwhile: the terminal keeps its one connection,
// and asks for the history only as fast as it takes the replies in.
void TestHistoryRefresh::busyGuiKeepsTheConnection()
{
    // Pushes a changed open-positions reply per trade, and answers every
    // history request with a reply one trade longer than the last.
    ThreadedTradeServer server([](int trades) { return positionsReply(1 + trades % 5); });
    QVERIFY(server.listening);
    TradeClient client;
    TestWindow window(&client);
    window.show();
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    QSignalSpy lost(&client, &TradeClient::websocketDisconnected);
    QSignalSpy historyReplies(&client, &TradeClient::tradeHistoryReceived);
    client.connectToServer(server.url, TerminalSession::Login, QStringLiteral("pw"), TerminalSession::server());
    QVERIFY(waitForSignals(loggedIn, 1, 10000));

    server.setTradeRate(20);
    for (int round = 0; round < 3; ++round) {
        QVERIFY(waitUntil([&] { return server.trades >= 20 * (round + 1) * 3; }, 20000));
        const bool silent = round == 2;
        if (silent)
            server.setTradeRate(0);
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 6000)
            QThread::msleep(50); // the GUI thread busy, not reading its events
        if (silent)
            server.setTradeRate(20);
        // Everything queued meanwhile is taken in.
        QVERIFY(waitUntil([&] { return historyReplies.count() == server.historyReplies; }, 20000));
    }
    server.setTradeRate(0);
    const int pushes = server.trades;
    QVERIFY(waitUntil([&] { return historyReplies.count() == server.historyReplies; }, 20000));

    QCOMPARE(server.connections.load(), 1);
    QCOMPARE(lost.count(), 0);
    QVERIFY(client.isConnected());
    // Coalesced: far fewer requests than trades, never more than one out
    // beyond what the window has taken in.
    QVERIFY2(
        server.historyRequests <= server.historyReplies + 1,
        qPrintable(QStringLiteral("%1 requests, %2 replies").arg(server.historyRequests).arg(server.historyReplies)));
    QVERIFY2(server.historyRequests < pushes / 2,
             qPrintable(QStringLiteral("%1 requests for %2 trades").arg(server.historyRequests).arg(pushes)));
    // The history shows the server's latest reply.
    const int lastRows = window.findChild<QTableView*>(QStringLiteral("dealTableWidget"))->model()->rowCount();
    QVERIFY(lastRows > 1);
}

QTEST_MAIN(TestHistoryRefresh)
#include "tst_historyrefresh.moc"
