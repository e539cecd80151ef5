/*
 * Runs the trade client against a separately started broker simulator process, launched once for
 * the whole test case with port 0 and its first output line parsed for the port it actually bound.
 * SimSession bundles one TradeClient with spies on login, positions, orders and trade responses,
 * so a test logs in, sends a request and reads the newest account replies. trade() records the spy
 * counts before sending, so it waits only for replies newer than its own request. Each test logs
 * in with its own login number, because accountOutlivesConnection shows that an account's
 * positions persist across connections for the life of the simulator. optionsShapeTheRun starts
 * and kills a second simulator of its own.
 */
#include "MetaTypes.h"
#include "PriceDataBuffer.h"
#include "ProtocolRequests.h"
#include "TestHelpers.h"
#include "TradeClient.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

namespace {

// One logged-in connection to the simulated broker, with the account replies
// it has received so far.
class SimSession
{
public:
    // The client field is declared before the spies, so it is constructed first and exists when
    // each spy attaches to its signal; reordering the fields would attach the spies to an object
    // not yet built.
    SimSession()
        : success(&client, &TradeClient::loginSuccess)
        , positions(&client, &TradeClient::openPositionsReceived)
        , orders(&client, &TradeClient::pendingOrdersReceived)
        , responses(&client, &TradeClient::tradeResponseReceived)
    {}

    bool logIn(const QString& url, qint64 login)
    {
        // True only once the login success, a first positions reply and a first orders reply have
        // all arrived, each within 10 s; the && chain stops waiting at the first failure. After it
        // succeeds, lastPositions and lastOrders have a reply to read.
        return client.connectToServer(url, login, QStringLiteral("any"), QStringLiteral("Velmarix-Sim"))
               && waitForSignals(success, 1, 10000) && waitForSignals(positions, 1, 10000)
               && waitForSignals(orders, 1, 10000);
    }

    // Sends a trade request and returns its response; after a success the
    // account replies that follow it have arrived too. Empty on a time-out.
    QJsonObject trade(const QJsonObject& request, bool asText = false)
    {
        // The counts are taken before sending, so a reply that arrived earlier can never satisfy
        // the waits below.
        const int positionCount = positions.count();
        const int orderCount = orders.count();
        const int responseCount = responses.count();
        // The text path sends a compact text form through sendMessage instead of sendJson;
        // closeAllSelectsByProfit relies on it.
        if (asText)
            client.sendMessage(ProtocolRequests::compactText(request));
        else
            client.sendJson(request);
        // Waits until the total reaches one more than before, e.g. 2 responses before sending
        // means waiting for the 3rd.
        if (!waitForSignals(responses, responseCount + 1, 10000))
            return {};
        const QJsonObject response = responses.last().at(0).value<QJsonObject>();
        // Only a 10009 status waits for both a newer positions and a newer orders reply; any other
        // status returns at once, since nothing is expected to follow it. A missing follow-up also
        // yields an empty object, just as a time-out does.
        if (response.value("status").toInt() == 10009
            && !waitUntil([&] { return positions.count() > positionCount && orders.count() > orderCount; }, 10000))
            return {};
        return response;
    }

    // Both read the newest emission, so they need at least one, which a successful logIn
    // guarantees; calling last() on an empty spy breaks QList's precondition.
    QJsonObject lastPositions() const { return positions.last().at(0).value<QJsonObject>(); }
    QJsonObject lastOrders() const { return orders.last().at(0).value<QJsonObject>(); }

    // The position or order of that ticket in the latest reply; empty when absent.
    static QJsonObject byTicket(const QJsonObject& reply, qint64 ticket)
    {
        // Linear search returning the first match; tickets are compared as 64-bit integers through
        // QVariant so large JSON numbers compare whole. A reply with no "array" gives an empty
        // object.
        for (const QJsonValue& value : reply.value("array").toArray()) {
            if (value.toObject().value("ticket").toVariant().toLongLong() == ticket)
                return value.toObject();
        }
        return {};
    }

    // Sorted so callers can compare against a fixed list whatever order the server used, e.g.
    // XAUUSD, EURUSD, US500 becomes EURUSD, US500, XAUUSD; duplicates are kept.
    static QStringList symbols(const QJsonObject& reply)
    {
        QStringList names;
        for (const QJsonValue& value : reply.value("array").toArray())
            names.append(value.toObject().value("symbol").toString());
        names.sort();
        return names;
    }

    TradeClient client;
    QSignalSpy success;
    QSignalSpy positions;
    QSignalSpy orders;
    QSignalSpy responses;
};

} // namespace

// The terminal's client against the real simulated broker process.
class TestTradeClientSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInAndReceivesSymbolsAndPrices();
    void answersHistoryAndAccountRequests();
    void marketOrderOpensPositionThatCloses_data();
    void marketOrderOpensPositionThatCloses();
    void deletesPendingOrder();
    void closeAllSelectsByProfit();
    void accountOutlivesConnection();
    void refusesUnsoundRequests_data();
    void refusesUnsoundRequests();
    void optionsShapeTheRun();

private:
    // Shared by every test except optionsShapeTheRun; url is set from its banner in initTestCase.
    QProcess sim;
    QString url;
};

void TestTradeClientSim::initTestCase()
{
    registerMetaTypes();
    // The VELMARIX_SIM macro supplies the program path at build time; port 0 lets the system
    // choose a free port, so parallel runs do not clash.
    sim.setProgram(QStringLiteral(VELMARIX_SIM));
    sim.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--no-directory"),
                      QStringLiteral("--no-account-service")});
    sim.start();
    QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
    QVERIFY(waitUntil([&] { return sim.canReadLine(); }, 10000));
    const QString banner = QString::fromUtf8(sim.readLine()).trimmed();
    const QRegularExpressionMatch match = QRegularExpression("127\\.0\\.0\\.1:(\\d+)$").match(banner);
    QVERIFY2(match.hasMatch(), qPrintable(banner));
    url = QStringLiteral("ws://127.0.0.1:%1").arg(match.captured(1));
}

void TestTradeClientSim::cleanupTestCase()
{
    // Killed rather than asked to stop; the wait reaps the process so it is not left running.
    sim.kill();
    sim.waitForFinished(5000);
}

void TestTradeClientSim::logsInAndReceivesSymbolsAndPrices()
{
    TradeClient client;
    PriceDataBuffer buffer;
    // The buffer's timer follows the connection, starting on connect and stopping on disconnect;
    // with a 100 ms interval a tickUpdated batch is expected well inside the 5 s wait below.
    buffer.setInterval(100);
    connect(&client, &TradeClient::websocketConnected, &buffer, &PriceDataBuffer::beginTimer);
    connect(&client, &TradeClient::websocketDisconnected, &buffer, &PriceDataBuffer::endTimer);
    client.setPriceDataBuffer(&buffer);
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy symbols(&client, &TradeClient::symbolListReceived);
    QSignalSpy prices(&client, &TradeClient::symbolPriceReceived);
    QSignalSpy batches(&buffer, &PriceDataBuffer::tickUpdated);

    QVERIFY(client.connectToServer(url, 1001, QStringLiteral("any"), QStringLiteral("Velmarix-Sim")));
    QVERIFY(waitForSignals(success, 1, 10000));
    QVERIFY(client.isLoggedIn());
    QCOMPARE(success.first().at(0).value<LoginReply>().login, qint64(1001));

    QVERIFY(waitForSignals(symbols, 1, 10000));
    const QJsonArray list = symbols.first().at(0).value<QJsonObject>().value("array").toArray();
    QVERIFY(list.size() >= 12);
    QStringList names;
    for (const QJsonValue& symbol : list)
        names.append(symbol.toObject().value("symbol").toString());
    QVERIFY(names.contains("EURUSD"));
    QVERIFY(names.contains("XAUUSD"));

    // Ten price signals give time for quotes to flow; only the first is checked for a known symbol
    // and a positive spread.
    QVERIFY(waitForSignals(prices, 10, 10000));
    const QJsonObject first = prices.first().at(0).value<QJsonObject>();
    QVERIFY(names.contains(first.value("symbol").toString()));
    QVERIFY(first.value("ask").toDouble() > first.value("bid").toDouble());
    QVERIFY(waitForSignals(batches, 1, 5000));
}

void TestTradeClientSim::answersHistoryAndAccountRequests()
{
    TradeClient client;
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy chart(&client, &TradeClient::chartHistoryReceived);
    QSignalSpy positions(&client, &TradeClient::openPositionsReceived);
    QSignalSpy orders(&client, &TradeClient::pendingOrdersReceived);
    QSignalSpy history(&client, &TradeClient::tradeHistoryReceived);
    QVERIFY(client.connectToServer(url, 1002, QStringLiteral("any"), QStringLiteral("Velmarix-Sim")));
    QVERIFY(waitForSignals(success, 1, 10000));

    // The start lies 100 hours back (60 * 60 * 100 = 360000 s), so about 100 bars are expected;
    // the 99 to 101 range allows for where the current hour boundary falls.
    const qint64 from = QDateTime::currentSecsSinceEpoch() - 60 * 60 * 100;
    client.sendJson(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 60, from));
    client.sendJson(ProtocolRequests::accountData(client.login()));
    // Its reply is the one counted by the history spy in the wait below.
    client.requestHistory(-7);
    QVERIFY(waitForSignals(chart, 1, 10000));
    const QJsonObject reply = chart.first().at(0).value<QJsonObject>();
    QCOMPARE(reply.value("symbol").toString(), QStringLiteral("EURUSD"));
    const QJsonArray bars = reply.value("array").toArray();
    QVERIFY(bars.size() >= 99 && bars.size() <= 101);
    qint64 previous = 0;
    for (const QJsonValue& value : bars) {
        const QJsonObject bar = value.toObject();
        const qint64 time = bar.value("datetime").toVariant().toLongLong();
        // Bars must be strictly increasing and each on a whole hour, e.g. 7200 passes and 7260
        // fails.
        QVERIFY(time > previous && time % 3600 == 0);
        QVERIFY(bar.value("high").toDouble() >= bar.value("low").toDouble());
        previous = time;
    }
    // Two positions and two orders replies are needed: the one pushed at login and the one
    // answering the account-data request.
    QVERIFY(waitUntil([&] { return positions.count() >= 2 && orders.count() >= 2 && history.count() == 1; }, 10000));

    const LoginReply login = success.first().at(0).value<LoginReply>();
    QCOMPARE(login.accountName, QStringLiteral("Demo Trader"));
    QVERIFY(!login.group.isEmpty());
    QCOMPARE(login.currency, QStringLiteral("USD"));

    // The account-data request is answered with the account pushed at login.
    const QJsonObject account = positions.last().at(0).value<QJsonObject>();
    // The answer holds the three seeded positions, and every ticket from the login push must
    // appear in it.
    QCOMPARE(account.value("array").toArray().size(), 3);
    for (const QJsonValue& value : positions.first().at(0).value<QJsonObject>().value("array").toArray())
        QVERIFY(!SimSession::byTicket(account, value.toObject().value("ticket").toVariant().toLongLong()).isEmpty());
    QCOMPARE(account.value("balance").toDouble(), 10000.0);
    QCOMPARE(account.value("credit").toDouble(), 0.0);
    QCOMPARE(account.value("is_last").toInt(), 1);
    QVERIFY(account.value("margin").toDouble() > 0);
    const QJsonArray open = account.value("array").toArray();
    QCOMPARE(SimSession::symbols(account), QStringList({"EURUSD", "US500", "XAUUSD"}));
    const QHash<QString, double> contractSizes{{"EURUSD", 100000}, {"XAUUSD", 100}, {"US500", 1}};
    const QHash<QString, int> digits{{"EURUSD", 5}, {"XAUUSD", 2}, {"US500", 1}};
    const QHash<QString, QString> sides{{"EURUSD", "buy"}, {"XAUUSD", "sell"}, {"US500", "buy"}};
    for (const QJsonValue& value : open) {
        const QJsonObject position = value.toObject();
        const QString symbol = position.value("symbol").toString();
        QCOMPARE(position.value("login").toInt(), 1002);
        QCOMPARE(position.value("type").toString(), sides.value(symbol));
        QCOMPARE(position.value("csize").toDouble(), contractSizes.value(symbol));
        QCOMPARE(position.value("digits").toInt(), digits.value(symbol));
        QCOMPARE(position.value("r_profit").toDouble(), 1.0);
        QVERIFY(position.value("swap").isDouble());
        QVERIFY(position.value("price_o").toDouble() > 0);
        QVERIFY(position.value("volume").toInt() > 0);
        QVERIFY(position.value("ticket").toInt() > 0);
    }

    const QJsonArray pending = orders.last().at(0).value<QJsonObject>().value("array").toArray();
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending.at(0).toObject().value("type").toInt(), 2); // buy limit
    QCOMPARE(pending.at(1).toObject().value("type").toInt(), 5); // sell stop
    for (const QJsonValue& value : pending)
        QVERIFY(value.toObject().value("price").toDouble() > 0);
}

void TestTradeClientSim::marketOrderOpensPositionThatCloses_data()
{
    QTest::addColumn<int>("orderType");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<qint64>("volume");
    QTest::addColumn<QString>("side");
    QTest::addColumn<qint64>("login");
    // Each row pairs a volume with a lot size in its name at 10000 units per lot, e.g. 1000 /
    // 10000 = 0.1, and uses its own login so rows do not see each other's positions.
    QTest::newRow("buy EURUSD 0.1") << 0 << "EURUSD" << qint64(1000) << "buy" << qint64(1101);
    QTest::newRow("sell XAUUSD 0.01") << 1 << "XAUUSD" << qint64(100) << "sell" << qint64(1102);
    QTest::newRow("buy USDJPY 2") << 0 << "USDJPY" << qint64(20000) << "buy" << qint64(1103);
}

void TestTradeClientSim::marketOrderOpensPositionThatCloses()
{
    QFETCH(int, orderType);
    QFETCH(QString, symbol);
    QFETCH(qint64, volume);
    QFETCH(QString, side);
    QFETCH(qint64, login);
    SimSession session;
    QVERIFY(session.logIn(url, login));
    // The seeded positions are already open, so the count after opening is checked against this
    // baseline plus one.
    const int openBefore = session.lastPositions().value("array").toArray().size();

    const QJsonObject opened = session.trade(ProtocolRequests::oneClickOrder(orderType, symbol, volume));
    QCOMPARE(opened.value("status").toInt(), 10009);
    QCOMPARE(opened.value("symbol").toString(), symbol);
    const qint64 ticket = opened.value("ticket").toVariant().toLongLong();
    const QJsonObject position = SimSession::byTicket(session.lastPositions(), ticket);
    QCOMPARE(position.value("type").toString(), side);
    QCOMPARE(position.value("volume").toVariant().toLongLong(), volume);
    // The position's opening price must equal the price reported in the trade response.
    QCOMPARE(position.value("price_o").toDouble(), opened.value("price").toDouble());
    QVERIFY(position.value("price_o").toDouble() > 0);
    QCOMPARE(session.lastPositions().value("array").toArray().size(), openBefore + 1);

    const QJsonObject closed = session.trade(ProtocolRequests::closePosition(ticket));
    QCOMPARE(closed.value("status").toInt(), 10009);
    QCOMPARE(closed.value("symbol").toString(), symbol);
    QVERIFY(SimSession::byTicket(session.lastPositions(), ticket).isEmpty());
    QCOMPARE(session.lastPositions().value("array").toArray().size(), openBefore);

    // A ticket closed already is no position any more.
    const QJsonObject again = session.trade(ProtocolRequests::closePosition(ticket));
    // A non-empty reply shows a refusal arrived, as opposed to a time-out.
    QVERIFY(!again.isEmpty());
    QVERIFY(again.value("status").toInt() != 10009);
}

void TestTradeClientSim::deletesPendingOrder()
{
    SimSession session;
    QVERIFY(session.logIn(url, 1200));
    const QJsonArray before = session.lastOrders().value("array").toArray();
    QCOMPARE(before.size(), 2);
    // Deletes the first of the two seeded orders, leaving one.
    const qint64 ticket = before.at(0).toObject().value("ticket").toVariant().toLongLong();

    const QJsonObject deleted = session.trade(ProtocolRequests::deletePendingOrder(ticket));
    QCOMPARE(deleted.value("status").toInt(), 10009);
    QVERIFY(SimSession::byTicket(session.lastOrders(), ticket).isEmpty());
    QCOMPARE(session.lastOrders().value("array").toArray().size(), 1);
    // Positions are untouched by deleting an order.
    QCOMPARE(session.lastPositions().value("array").toArray().size(), 3);
}

// The seeded positions sit far enough from the quotes that their signs hold:
// the gold sell loses, the other two gain.
void TestTradeClientSim::closeAllSelectsByProfit()
{
    SimSession session;
    QVERIFY(session.logIn(url, 1300));
    // Baseline for the balance check after the losing position is closed.
    const double balance = session.lastPositions().value("balance").toDouble();

    // With argument 2 only the gold sell, which loses, is closed, so realising its loss lowers the
    // balance.
    QCOMPARE(session.trade(ProtocolRequests::closeAll(1300, 2), true).value("status").toInt(), 10009);
    QCOMPARE(SimSession::symbols(session.lastPositions()), QStringList({"EURUSD", "US500"}));
    QVERIFY(session.lastPositions().value("balance").toDouble() < balance);

    // With argument 1 the remaining two positions close; margin drops to zero while both pending
    // orders stay.
    QCOMPARE(session.trade(ProtocolRequests::closeAll(1300, 1), true).value("status").toInt(), 10009);
    QVERIFY(session.lastPositions().value("array").toArray().isEmpty());
    QCOMPARE(session.lastPositions().value("margin").toDouble(), 0.0);
    QCOMPARE(session.lastOrders().value("array").toArray().size(), 2);
}

void TestTradeClientSim::accountOutlivesConnection()
{
    // Kept outside the block so the ticket survives the first session, whose client is destroyed
    // at the closing brace.
    qint64 ticket = 0;
    {
        SimSession first;
        QVERIFY(first.logIn(url, 1400));
        const QJsonObject opened = first.trade(ProtocolRequests::oneClickOrder(1, "GBPUSD", 300));
        QCOMPARE(opened.value("status").toInt(), 10009);
        ticket = opened.value("ticket").toVariant().toLongLong();
    }
    SimSession second;
    QVERIFY(second.logIn(url, 1400));
    // A new connection with the same login sees the position opened by the earlier one.
    QCOMPARE(SimSession::byTicket(second.lastPositions(), ticket).value("symbol").toString(), QStringLiteral("GBPUSD"));

    SimSession other;
    QVERIFY(other.logIn(url, 1401));
    // A different login never sees another account's position.
    QVERIFY(SimSession::byTicket(other.lastPositions(), ticket).isEmpty());
}

void TestTradeClientSim::refusesUnsoundRequests_data()
{
    ProtocolRequests::PendingOrderForm pending;
    pending.orderType = 2;
    pending.price = 2.0; // a buy limit above the ask
    pending.volume = 1000;
    pending.symbol = QStringLiteral("EURUSD");
    // The copy differs only in tradeType and an order id of 999, which no seeded order has.
    ProtocolRequests::PendingOrderForm modify = pending;
    modify.tradeType = 1;
    modify.orderId = 999;

    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("status");
    QTest::newRow("limit beyond the quote") << ProtocolRequests::ticketPendingOrder(pending) << "EURUSD" << 10015;
    QTest::newRow("modify unknown order") << ProtocolRequests::ticketPendingOrder(modify) << "EURUSD" << 10013;
    // The expected symbol is empty for this row and the two rows closing or deleting ticket 999.
    QTest::newRow("close by two symbols") << ProtocolRequests::closeBy(1000001, 1000002) << "" << 10013;
    QTest::newRow("unknown symbol") << ProtocolRequests::oneClickOrder(0, "NOSUCH", 1000) << "NOSUCH" << 10021;
    QTest::newRow("volume off step") << ProtocolRequests::oneClickOrder(0, "EURUSD", 150) << "EURUSD" << 10014;
    QTest::newRow("volume zero") << ProtocolRequests::oneClickOrder(1, "EURUSD", 0) << "EURUSD" << 10014;
    QTest::newRow("beyond the margin") << ProtocolRequests::oneClickOrder(0, "GER40", 1000000) << "GER40" << 10019;
    QTest::newRow("unknown position") << ProtocolRequests::closePosition(999) << "" << 10013;
    QTest::newRow("unknown order") << ProtocolRequests::deletePendingOrder(999) << "" << 10013;
}

// Each refusal carries the broker's own message and reason, and changes nothing.
void TestTradeClientSim::refusesUnsoundRequests()
{
    QFETCH(QJsonObject, request);
    QFETCH(QString, symbol);
    QFETCH(int, status);
    SimSession session;
    QVERIFY(session.logIn(url, 1500));
    const QJsonObject response = session.trade(request);
    // A time-out would give an empty object, so this separates a missing reply from a wrong one.
    QVERIFY(!response.isEmpty());
    QCOMPARE(response.value("status").toInt(), status);
    QVERIFY(!response.value("msg").toString().isEmpty());
    QVERIFY(!response.value("fail_reason").toString().isEmpty());
    QCOMPARE(response.value("type").toInt(), request.value("type").toInt());
    QCOMPARE(response.value("symbol").toString(), symbol);
    // Still the three seeded positions and two seeded orders, read from the latest replies held by
    // the session.
    QCOMPARE(session.lastPositions().value("array").toArray().size(), 3);
    QCOMPARE(session.lastOrders().value("array").toArray().size(), 2);
}

// The options for trying failures and a small market: symbols, balance,
// an empty account, every trade refused, connections broken after login.
void TestTradeClientSim::optionsShapeTheRun()
{
    QProcess shaped;
    shaped.setProgram(QStringLiteral(VELMARIX_SIM));
    // A second simulator with its own options, so the shared one keeps its default market for the
    // other tests.
    shaped.setArguments({"--port", "0", "--no-directory", "--no-account-service", "--symbols", "EURUSD,XAUUSD",
                         "--balance", "2500", "--empty-account", "--refuse", "10018", "--drop", "2", "--tick-rate",
                         "0"});
    shaped.start();
    QVERIFY(shaped.waitForStarted(10000));
    QVERIFY(waitUntil([&] { return shaped.canReadLine(); }, 10000));
    const QString banner = QString::fromUtf8(shaped.readLine()).trimmed();
    const QRegularExpressionMatch match = QRegularExpression("127\\.0\\.0\\.1:(\\d+)$").match(banner);
    QVERIFY2(match.hasMatch(), qPrintable(banner));

    SimSession session;
    QSignalSpy symbols(&session.client, &TradeClient::symbolListReceived);
    QSignalSpy dropped(&session.client, &TradeClient::websocketDisconnected);
    QVERIFY(session.logIn(QStringLiteral("ws://127.0.0.1:%1").arg(match.captured(1)), 1600));
    QVERIFY(waitForSignals(symbols, 1, 10000));
    QCOMPARE(SimSession::symbols(symbols.first().at(0).value<QJsonObject>()), QStringList({"EURUSD", "XAUUSD"}));
    QCOMPARE(session.lastPositions().value("balance").toDouble(), 2500.0);
    QVERIFY(session.lastPositions().value("array").toArray().isEmpty());
    QVERIFY(session.lastOrders().value("array").toArray().isEmpty());

    // Every trade is refused with the status given to --refuse, and fail_reason names that option.
    const QJsonObject refused = session.trade(ProtocolRequests::oneClickOrder(0, "EURUSD", 1000));
    QCOMPARE(refused.value("status").toInt(), 10018);
    QCOMPARE(refused.value("symbol").toString(), QStringLiteral("EURUSD"));
    QVERIFY(refused.value("fail_reason").toString().contains("--refuse 10018"));

    // The --drop option is expected to end the connection on its own within 20 s of login.
    QVERIFY(waitForSignals(dropped, 1, 20000));
    // This process is not the shared one, so the test kills and reaps it itself.
    shaped.kill();
    shaped.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestTradeClientSim)
#include "tst_tradeclientsim.moc"
