#include "SessionState.h"
#include "HistoryPanel.h"
#include "MetaTypes.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SimTradeServer.h"
#include "StatementReport.h"
#include "SymbolDataStorage.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "TradeHistoryRefresh.h"
#include "TradeResponse.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cmath>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

namespace {

constexpr qint64 Login = 7001;
constexpr int Wait = 10000;

qint64 ticketOf(const QJsonObject& object)
{
    return object.value("ticket").toVariant().toLongLong();
}

QJsonObject byTicket(const QJsonObject& reply, qint64 ticket)
{
    for (const QJsonValue& value : reply.value("array").toArray()) {
        if (ticketOf(value.toObject()) == ticket)
            return value.toObject();
    }
    return {};
}

} // namespace

// A walk over what the README says a user can trade, against the simulated
// broker over loopback, through the terminal's own trade client and trade
// commands (the order ticket's request forms). The broker's quotes stand
// still unless the test drives them, so every trigger is the test's doing.
class TestSimTrading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placesEveryPendingKind_data();
    void placesEveryPendingKind();
    void refusesWithTheBrokersReasons_data();
    void refusesWithTheBrokersReasons();
    void pendingPriceBetweenBidAndAsk_data();
    void pendingPriceBetweenBidAndAsk();
    void marketStopsAgainstTheClosingSide_data();
    void marketStopsAgainstTheClosingSide();
    void fillsOrdersAndClosesAtStops();
    void ordersTriggerOnTheirSide_data();
    void ordersTriggerOnTheirSide();
    void stopLimitPlacesItsLimit();
    void modifiesAndDeletesOrders();
    void expiresOrdersAtTheirTime();
    void expiresAMinuteOut();
    void closesByTheOppositePosition();
    void marginFollowsPositions();
    void historyHoldsWhatWasTraded();
    void openingPositionsLieInTheirBars_data();
    void openingPositionsLieInTheirBars();
    void openingPositionsOpenOnTheirSide();

private:
    // Sends through the trade commands and returns the response; after a
    // done request the account replies that follow it have arrived too.
    QJsonObject trade(const std::function<TradeCommands::Outcome()>& send);
    // Moves a symbol's bid; with `changes`, waits for the account replies
    // of what the move filled or closed, without, for the broker to have
    // published whatever it would (see settle()).
    void drive(const QString& symbol, double bid, bool changes);
    // Asks for the account and waits for the answer: whatever the broker
    // published before (a fill, a close, an expiry) has arrived by then.
    void settle();
    // Closes a position the test opened and notes it for the history.
    void closeOpened(qint64 ticket);
    QJsonObject pending(const QString& symbol, int type, double price, double triggerPrice, double sl, double tp,
                        int expiryKind = 0, std::optional<int> minutes = std::nullopt, qint64 volume = 1000);
    QJsonObject lastPositions() const { return positions->last().at(0).value<QJsonObject>(); }
    QJsonObject lastOrders() const { return orders->last().at(0).value<QJsonObject>(); }

    std::unique_ptr<SimTradeServer> server;
    std::unique_ptr<TradeClient> client;
    std::unique_ptr<SessionState> session;
    std::unique_ptr<TradeCommands> commands;
    std::unique_ptr<QSignalSpy> positions;
    std::unique_ptr<QSignalSpy> orders;
    std::unique_ptr<QSignalSpy> responses;
    // What the walk did, for the history to be checked against.
    QSet<qint64> closedTickets;
    int filledOrders = 0;
    int canceledOrders = 0;
    int expiredOrders = 0;
};

void TestSimTrading::initTestCase()
{
    registerMetaTypes();
    SimTradeServer::Settings settings;
    settings.movesPerSecond = 0;
    settings.seed = 7;
    settings.seedTrades = false;
    settings.deposit = 10000;
    server = std::make_unique<SimTradeServer>(settings);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));

    client = std::make_unique<TradeClient>();
    session = std::make_unique<SessionState>();
    commands = std::make_unique<TradeCommands>(client.get(), session.get());
    connect(client.get(), &TradeClient::tradeResponseReceived, commands.get(), &TradeCommands::onTradeResponse);
    positions = std::make_unique<QSignalSpy>(client.get(), &TradeClient::openPositionsReceived);
    orders = std::make_unique<QSignalSpy>(client.get(), &TradeClient::pendingOrdersReceived);
    responses = std::make_unique<QSignalSpy>(commands.get(), &TradeCommands::tradeResponse);
    QSignalSpy success(client.get(), &TradeClient::loginSuccess);
    QVERIFY(client->connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(server->port()), Login,
                                    QStringLiteral("any"), QStringLiteral("Velmarix-Demo")));
    QVERIFY(waitForSignals(success, 1, Wait));
    session->setAccount(Login, QStringLiteral("Velmarix-Demo"));
    session->setLoggedIn(true);
    QVERIFY(waitUntil([&] { return positions->count() >= 1 && orders->count() >= 1; }, Wait));
    QCOMPARE(lastPositions().value("balance").toDouble(), 10000.0);
    QVERIFY(lastPositions().value("array").toArray().isEmpty());
}

QJsonObject TestSimTrading::trade(const std::function<TradeCommands::Outcome()>& send)
{
    const int positionCount = positions->count();
    const int orderCount = orders->count();
    const int responseCount = responses->count();
    if (!send())
        return {};
    if (!waitForSignals(*responses, responseCount + 1, Wait))
        return {};
    const TradeResponse response = responses->last().at(0).value<TradeResponse>();
    if (response.isDone()
        && !waitUntil([&] { return positions->count() > positionCount && orders->count() > orderCount; }, Wait))
        return {};
    return response.json;
}

void TestSimTrading::drive(const QString& symbol, double bid, bool changes)
{
    const int positionCount = positions->count();
    const int orderCount = orders->count();
    QVERIFY(server->setBid(symbol, bid));
    if (changes)
        QVERIFY(waitUntil([&] { return positions->count() > positionCount && orders->count() > orderCount; }, Wait));
    else
        settle();
}

void TestSimTrading::settle()
{
    const int positionCount = positions->count();
    const int orderCount = orders->count();
    client->sendJson(ProtocolRequests::accountData(Login));
    QVERIFY(waitUntil([&] { return positions->count() > positionCount && orders->count() > orderCount; }, Wait));
}

void TestSimTrading::closeOpened(qint64 ticket)
{
    const QJsonObject closed = trade([&] { return commands->closePosition(ticket); });
    QCOMPARE(closed.value("status").toInt(), 10009);
    QVERIFY(byTicket(lastPositions(), ticket).isEmpty());
    closedTickets.insert(ticket);
}

QJsonObject TestSimTrading::pending(const QString& symbol, int type, double price, double triggerPrice, double sl,
                                    double tp, int expiryKind, std::optional<int> minutes, qint64 volume)
{
    ProtocolRequests::PendingOrderForm form;
    form.orderType = type;
    form.symbol = symbol;
    form.volume = volume;
    form.price = price;
    if (Protocol::OrderType::isStopLimit(type))
        form.stopLimitPrice = triggerPrice;
    form.sl = sl;
    form.tp = tp;
    form.expiryKind = expiryKind;
    form.expiryMinutes = minutes;
    return trade([&] { return commands->ticketPendingOrder(form); });
}

void TestSimTrading::placesEveryPendingKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("trigger");
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("tp");
    QTest::addColumn<int>("expiryKind");
    QTest::addColumn<int>("minutes");
    // GBPUSD stands at 1.26720 / 1.26735.
    QTest::newRow("buy limit, GTC") << 2 << 1.265 << 0.0 << 1.263 << 1.269 << 0 << 0;
    QTest::newRow("sell limit, today") << 3 << 1.27 << 0.0 << 1.272 << 1.268 << 1 << 0;
    QTest::newRow("buy stop, specified") << 4 << 1.27 << 0.0 << 1.268 << 1.273 << 2 << 90;
    QTest::newRow("sell stop, no stops") << 5 << 1.265 << 0.0 << 0.0 << 0.0 << 0 << 0;
    QTest::newRow("buy stop limit") << 6 << 1.2695 << 1.27 << 1.267 << 1.273 << 0 << 0;
    QTest::newRow("sell stop limit, today") << 7 << 1.265 << 1.2645 << 1.267 << 1.262 << 1 << 0;
}

// Each kind the ticket offers is placed and listed with its prices.
void TestSimTrading::placesEveryPendingKind()
{
    QFETCH(int, type);
    QFETCH(double, price);
    QFETCH(double, trigger);
    QFETCH(double, sl);
    QFETCH(double, tp);
    QFETCH(int, expiryKind);
    QFETCH(int, minutes);
    const QJsonObject placed = pending("GBPUSD", type, price, trigger, sl, tp, expiryKind,
                                       minutes > 0 ? std::optional<int>(minutes) : std::nullopt);
    QCOMPARE(placed.value("status").toInt(), 10009);
    QVERIFY2(placed.value("msg").toString().contains("placed"), qPrintable(placed.value("msg").toString()));
    const QJsonObject listed = byTicket(lastOrders(), ticketOf(placed));
    QCOMPARE(listed.value("type").toInt(), type);
    QCOMPARE(listed.value("symbol").toString(), QStringLiteral("GBPUSD"));
    QCOMPARE(listed.value("volume").toInt(), 1000);
    QCOMPARE(listed.value("price").toDouble(), price);
    QCOMPARE(listed.value("s_price").toDouble(), trigger);
    QCOMPARE(listed.value("sl").toDouble(), sl);
    QCOMPARE(listed.value("tp").toDouble(), tp);
    QCOMPARE(listed.value("digits").toInt(), 5);

    // Nothing fills while the quote stands still; the order is deleted again.
    const QJsonObject deleted = trade([&] { return commands->deletePendingOrder(ticketOf(placed)); });
    QCOMPARE(deleted.value("status").toInt(), 10009);
    QVERIFY(byTicket(lastOrders(), ticketOf(placed)).isEmpty());
    ++canceledOrders;
}

void TestSimTrading::refusesWithTheBrokersReasons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("trigger");
    QTest::addColumn<double>("sl");
    QTest::addColumn<int>("expiryKind");
    QTest::addColumn<qint64>("volume");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("buy limit above the ask") << 2 << 1.27 << 0.0 << 0.0 << 0 << qint64(1000) << 10015
                                             << "Invalid price - Buy Limit at 1.27000 must lie below the ask 1.26735";
    QTest::newRow("sell stop above the bid") << 5 << 1.268 << 0.0 << 0.0 << 0 << qint64(1000) << 10015
                                             << "Invalid price - Sell Stop at 1.26800 must lie below the bid 1.26720";
    QTest::newRow("stop limit's limit above its stop")
        << 6 << 1.271 << 1.27 << 0.0 << 0 << qint64(1000) << 10015
        << "Invalid price - Buy Stop Limit's limit price 1.27100 must lie below its stop price 1.27000";
    QTest::newRow("buy's stop loss above its price")
        << 2 << 1.265 << 0.0 << 1.266 << 0 << qint64(1000) << 10016
        << "Invalid stops - A buy's stop loss 1.26600 must lie below 1.26500";
    QTest::newRow("specified expiry without a time")
        << 2 << 1.265 << 0.0 << 0.0 << 2 << qint64(1000) << 10022
        << "Invalid expiration - A specified expiry must lie at least a minute ahead";
    QTest::newRow("beyond the free margin")
        << 2 << 1.265 << 0.0 << 0.0 << 0 << qint64(1000000) << 10019
        << "Not enough money to execute this trade. The server says: Margin 126500.00 USD needed, 10000.00 USD free";
}

// What the order ticket shows of a refusal is the broker's message and
// reason, except where the status has a text of its own.
void TestSimTrading::refusesWithTheBrokersReasons()
{
    QFETCH(int, type);
    QFETCH(double, price);
    QFETCH(double, trigger);
    QFETCH(double, sl);
    QFETCH(int, expiryKind);
    QFETCH(qint64, volume);
    QFETCH(int, status);
    QFETCH(QString, shown);
    const int ordersBefore = lastOrders().value("array").toArray().size();
    const QJsonObject refused = pending("GBPUSD", type, price, trigger, sl, 0.0, expiryKind, std::nullopt, volume);
    QCOMPARE(refused.value("status").toInt(), status);
    QCOMPARE(TradeResponse::fromJson(refused).text(), shown);
    QVERIFY(!refused.value("fail_reason").toString().isEmpty());
    QCOMPARE(lastOrders().value("array").toArray().size(), ordersBefore);
}

void TestSimTrading::pendingPriceBetweenBidAndAsk_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    // A limit waits for a better price than the side it fills on, a stop for
    // a worse one: between the bid and the ask, a buy limit lies below the
    // ask and a sell limit above the bid, while neither stop lies beyond its side.
    QTest::newRow("buy limit") << 2 << 10009 << "";
    QTest::newRow("sell limit") << 3 << 10009 << "";
    QTest::newRow("buy stop") << 4 << 10015 << "Buy Stop at 1.26728 must lie above the ask 1.26735";
    QTest::newRow("sell stop") << 5 << 10015 << "Sell Stop at 1.26728 must lie below the bid 1.26720";
}

// A pending price between the bid and the ask is checked against the side
// the order fills on.
void TestSimTrading::pendingPriceBetweenBidAndAsk()
{
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(QString, reason);
    drive("GBPUSD", 1.2672, false); // ask 1.26735
    const QJsonObject answer = pending("GBPUSD", type, 1.26728, 0, 0, 0);
    QCOMPARE(answer.value("status").toInt(), status);
    QCOMPARE(answer.value("fail_reason").toString(), reason);
    if (status != 10009)
        return;
    QCOMPARE(byTicket(lastOrders(), ticketOf(answer)).value("price").toDouble(), 1.26728);
    const QJsonObject deleted = trade([&] { return commands->deletePendingOrder(ticketOf(answer)); });
    QCOMPARE(deleted.value("status").toInt(), 10009);
    ++canceledOrders;
}

void TestSimTrading::marketStopsAgainstTheClosingSide_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("tp");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    // AUDUSD at 0.65480 / 0.65494; each stop lies between the two. A buy
    // closes at the bid, so its stop loss must lie below the bid and its
    // take profit above it; a sell closes at the ask.
    QTest::newRow("buy, stop loss") << 0 << 0.65487 << 0.0 << 10016
                                    << "A buy's stop loss 0.65487 must lie below 0.65480";
    QTest::newRow("buy, take profit") << 0 << 0.0 << 0.65487 << 10009 << "";
    QTest::newRow("sell, stop loss") << 1 << 0.65487 << 0.0 << 10016
                                     << "A sell's stop loss 0.65487 must lie above 0.65494";
    QTest::newRow("sell, take profit") << 1 << 0.0 << 0.65487 << 10009 << "";
}

// A market order's stops are checked against the price its position closes
// at, not the one it opens at.
void TestSimTrading::marketStopsAgainstTheClosingSide()
{
    QFETCH(int, type);
    QFETCH(double, sl);
    QFETCH(double, tp);
    QFETCH(int, status);
    QFETCH(QString, reason);
    drive("AUDUSD", 0.6548, false); // ask 0.65494
    const QJsonObject answer =
        trade([&] { return commands->ticketMarketOrder(type, "AUDUSD", 0.1, type == 0 ? 0.65494 : 0.6548, sl, tp); });
    QCOMPARE(answer.value("status").toInt(), status);
    QCOMPARE(answer.value("fail_reason").toString(), reason);
    if (status != 10009)
        return;
    const QJsonObject position = byTicket(lastPositions(), ticketOf(answer));
    QCOMPARE(position.value("sl").toDouble(), sl);
    QCOMPARE(position.value("tp").toDouble(), tp);
    closeOpened(ticketOf(answer));
}

// A buy limit fills when the ask comes down to it; the position carries the
// order's ticket and stops and closes at its take profit. A sell stop fills
// when the bid falls to it and closes at its stop loss.
void TestSimTrading::fillsOrdersAndClosesAtStops()
{
    drive("EURUSD", 1.0845, false); // ask 1.08462
    const QJsonObject limit = pending("EURUSD", 2, 1.083, 0, 1.08, 1.087);
    QCOMPARE(limit.value("status").toInt(), 10009);
    const qint64 ticket = ticketOf(limit);

    drive("EURUSD", 1.0829, false); // the bid passed it, the ask 1.08302 not yet
    QVERIFY(!byTicket(lastOrders(), ticket).isEmpty());
    drive("EURUSD", 1.0828, true); // ask 1.08292
    QVERIFY(byTicket(lastOrders(), ticket).isEmpty());
    const QJsonObject position = byTicket(lastPositions(), ticket);
    QCOMPARE(position.value("type").toString(), QStringLiteral("buy"));
    QCOMPARE(position.value("price_o").toDouble(), 1.08292);
    QCOMPARE(position.value("sl").toDouble(), 1.08);
    QCOMPARE(position.value("tp").toDouble(), 1.087);
    ++filledOrders;

    const double balance = lastPositions().value("balance").toDouble();
    drive("EURUSD", 1.0871, true);
    QVERIFY(byTicket(lastPositions(), ticket).isEmpty());
    closedTickets.insert(ticket);
    // 0.1 lot from 1.08292 to 1.08710 gains 41.80; commission 0.60 both sides.
    QCOMPARE(lastPositions().value("balance").toDouble(), balance + 41.80 - 0.60);

    const QJsonObject stop = pending("EURUSD", 5, 1.0860, 0, 1.0880, 0.0);
    QCOMPARE(stop.value("status").toInt(), 10009);
    drive("EURUSD", 1.0858, true);
    const QJsonObject sell = byTicket(lastPositions(), ticketOf(stop));
    QCOMPARE(sell.value("type").toString(), QStringLiteral("sell"));
    QCOMPARE(sell.value("price_o").toDouble(), 1.0858);
    ++filledOrders;
    drive("EURUSD", 1.0879, true); // ask 1.08802 reaches the stop loss
    QVERIFY(byTicket(lastPositions(), ticketOf(stop)).isEmpty());
    closedTickets.insert(ticketOf(stop));
}

void TestSimTrading::ordersTriggerOnTheirSide_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("fillsBetween");
    QTest::addColumn<double>("reachingBid");
    QTest::addColumn<double>("filledAt");
    // Each order's price lies between the bid and the ask of the quote
    // bid - 0.00005 / ask + 0.00007. A buy fills on the ask, a sell on the bid:
    // the limits are not reached yet, the stops are.
    QTest::newRow("buy limit") << 2 << 1.083 << false << 1.08288 << 1.083;
    QTest::newRow("sell limit") << 3 << 1.086 << false << 1.086 << 1.086;
    QTest::newRow("buy stop") << 4 << 1.086 << true << 0.0 << 1.08607;
    QTest::newRow("sell stop") << 5 << 1.083 << true << 0.0 << 1.08295;
}

// A pending order fills when the side it trades on reaches its price, and
// at that side's price.
void TestSimTrading::ordersTriggerOnTheirSide()
{
    QFETCH(int, type);
    QFETCH(double, price);
    QFETCH(bool, fillsBetween);
    QFETCH(double, reachingBid);
    QFETCH(double, filledAt);
    drive("EURUSD", 1.0845, false);
    const QJsonObject placed = pending("EURUSD", type, price, 0, 0, 0);
    QCOMPARE(placed.value("status").toInt(), 10009);
    const qint64 ticket = ticketOf(placed);

    drive("EURUSD", price - 0.00005, fillsBetween);
    if (!fillsBetween) {
        QVERIFY(!byTicket(lastOrders(), ticket).isEmpty());
        QVERIFY(byTicket(lastPositions(), ticket).isEmpty());
        drive("EURUSD", reachingBid, true);
    }
    QVERIFY(byTicket(lastOrders(), ticket).isEmpty());
    const QJsonObject position = byTicket(lastPositions(), ticket);
    QCOMPARE(position.value("type").toString(), Protocol::OrderType::isBuySide(type) ? "buy" : "sell");
    QCOMPARE(position.value("price_o").toDouble(), filledAt);
    ++filledOrders;
    closeOpened(ticket);
}

void TestSimTrading::stopLimitPlacesItsLimit()
{
    drive("EURUSD", 1.0845, false);
    const QJsonObject stopLimit = pending("EURUSD", 6, 1.0855, 1.0860, 1.0830, 1.0900);
    QCOMPARE(stopLimit.value("status").toInt(), 10009);
    drive("EURUSD", 1.0859, true); // ask 1.08602 reaches the stop
    QVERIFY(byTicket(lastOrders(), ticketOf(stopLimit)).isEmpty());
    const QJsonArray placed = lastOrders().value("array").toArray();
    QCOMPARE(placed.size(), 1);
    const QJsonObject limit = placed.at(0).toObject();
    QCOMPARE(limit.value("type").toInt(), 2);
    QCOMPARE(limit.value("price").toDouble(), 1.0855);
    QCOMPARE(limit.value("sl").toDouble(), 1.083);
    QCOMPARE(limit.value("tp").toDouble(), 1.09);
    ++filledOrders;

    drive("EURUSD", 1.0853, true); // ask 1.08542 fills the limit
    QVERIFY(lastOrders().value("array").toArray().isEmpty());
    QCOMPARE(byTicket(lastPositions(), ticketOf(limit)).value("price_o").toDouble(), 1.08542);
    ++filledOrders;
    const QJsonObject closed = trade([&] { return commands->closePosition(ticketOf(limit)); });
    QCOMPARE(closed.value("status").toInt(), 10009);
    closedTickets.insert(ticketOf(limit));
}

void TestSimTrading::modifiesAndDeletesOrders()
{
    const QJsonObject placed = pending("USDCHF", 7, 0.8990, 0.8985, 0.9010, 0.8950);
    QCOMPARE(placed.value("status").toInt(), 10009);
    ProtocolRequests::PendingOrderForm form;
    form.tradeType = Protocol::TradeType::ModifyPending;
    form.orderId = ticketOf(placed);
    form.orderType = 7;
    form.symbol = QStringLiteral("USDCHF");
    form.volume = 1000;
    form.price = 0.8980;
    form.stopLimitPrice = 0.8975;
    form.sl = 0.9000;
    form.tp = 0.8940;
    form.expiryKind = Protocol::ExpiryKind::Specified;
    form.expiryMinutes = 30;
    const QJsonObject modified = trade([&] { return commands->ticketPendingOrder(form); });
    QCOMPARE(modified.value("status").toInt(), 10009);
    const QJsonObject listed = byTicket(lastOrders(), ticketOf(placed));
    QCOMPARE(listed.value("price").toDouble(), 0.898);
    QCOMPARE(listed.value("s_price").toDouble(), 0.8975);
    QCOMPARE(listed.value("sl").toDouble(), 0.9);
    QCOMPARE(listed.value("tp").toDouble(), 0.894);

    // A change the quote does not allow is refused and changes nothing.
    form.stopLimitPrice = 0.9020;
    const QJsonObject refused = trade([&] { return commands->ticketPendingOrder(form); });
    QCOMPARE(refused.value("status").toInt(), 10015);
    QCOMPARE(byTicket(lastOrders(), ticketOf(placed)).value("s_price").toDouble(), 0.8975);

    const QJsonObject deleted = trade([&] { return commands->deletePendingOrder(ticketOf(placed)); });
    QCOMPARE(deleted.value("status").toInt(), 10009);
    QVERIFY(byTicket(lastOrders(), ticketOf(placed)).isEmpty());
    ++canceledOrders;
}

void TestSimTrading::expiresOrdersAtTheirTime()
{
    const QJsonObject placed = pending("NZDUSD", 2, 0.5950, 0, 0, 0, Protocol::ExpiryKind::Specified, 5);
    QCOMPARE(placed.value("status").toInt(), 10009);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    server->expireOrders(now + 60); // not yet
    settle();
    QVERIFY(!byTicket(lastOrders(), ticketOf(placed)).isEmpty());
    const int orderCount = orders->count();
    server->expireOrders(now + 5 * 60 + 60);
    QVERIFY(waitUntil([&] { return orders->count() > orderCount; }, Wait));
    QVERIFY(byTicket(lastOrders(), ticketOf(placed)).isEmpty());
    ++expiredOrders;
}

// An expiry in minutes: an order placed for one minute is still there a
// second before the minute is out and gone once it is.
void TestSimTrading::expiresAMinuteOut()
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QJsonObject placed = pending("NZDUSD", 2, 0.595, 0, 0, 0, Protocol::ExpiryKind::Specified, 1);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(placed.value("status").toInt(), 10009);
    server->expireOrders(before + 59);
    settle();
    QVERIFY(!byTicket(lastOrders(), ticketOf(placed)).isEmpty());
    const int orderCount = orders->count();
    server->expireOrders(after + 60);
    QVERIFY(waitUntil([&] { return orders->count() > orderCount; }, Wait));
    QVERIFY(byTicket(lastOrders(), ticketOf(placed)).isEmpty());
    ++expiredOrders;
}

// Close by: the smaller position goes whole, the larger keeps the rest.
void TestSimTrading::closesByTheOppositePosition()
{
    const QJsonObject buy = trade([&] { return commands->ticketMarketOrder(0, "AUDUSD", 0.3, 0.6549, 0, 0); });
    const QJsonObject sell = trade([&] { return commands->ticketMarketOrder(1, "AUDUSD", 0.1, 0.6548, 0, 0); });
    QCOMPARE(buy.value("status").toInt(), 10009);
    QCOMPARE(sell.value("status").toInt(), 10009);
    const QJsonObject closed = trade([&] { return commands->closeBy(ticketOf(buy), ticketOf(sell)); });
    QCOMPARE(closed.value("status").toInt(), 10009);
    QVERIFY(byTicket(lastPositions(), ticketOf(sell)).isEmpty());
    QCOMPARE(byTicket(lastPositions(), ticketOf(buy)).value("volume").toInt(), 2000);
    closedTickets.insert(ticketOf(sell));
    closedTickets.insert(ticketOf(buy)); // its closed part
    const QJsonObject rest = trade([&] { return commands->closePosition(ticketOf(buy)); });
    QCOMPARE(rest.value("status").toInt(), 10009);
}

// Margin is that of the open positions; an order beyond the free margin is
// refused with the broker's figures.
void TestSimTrading::marginFollowsPositions()
{
    QCOMPARE(lastPositions().value("margin").toDouble(), 0.0);
    const QJsonObject opened = trade([&] { return commands->ticketMarketOrder(0, "GER40", 5, 18151, 0, 0); });
    QCOMPARE(opened.value("status").toInt(), 10009);
    // 5 contracts of 18151.0 at 1:100.
    QCOMPARE(lastPositions().value("margin").toDouble(), 907.55);
    const QJsonObject refused = trade([&] { return commands->ticketMarketOrder(0, "GER40", 60, 18151, 0, 0); });
    QCOMPARE(refused.value("status").toInt(), 10019);
    QVERIFY2(refused.value("fail_reason").toString().startsWith("Margin 10890.60 USD needed"),
             qPrintable(refused.value("fail_reason").toString()));

    // The free margin is the equity less the margin in use: an order whose
    // margin lies between the two is refused, one just within the free
    // margin is taken.
    const QJsonObject account = lastPositions();
    double equity = account.value("balance").toDouble();
    for (const QJsonValue& value : account.value("array").toArray())
        equity += value.toObject().value("profit").toDouble() + value.toObject().value("swap").toDouble();
    const double free = equity - account.value("margin").toDouble();
    const double lotMargin = 18151.0 / 100; // one contract of 18151.0 at 1:100
    const double between = std::round((free + equity) / 2 / lotMargin * 100) / 100;
    QVERIFY(between * lotMargin > free + 100 && between * lotMargin < equity - 100);
    const QJsonObject beyondFree = trade([&] { return commands->ticketMarketOrder(0, "GER40", between, 18151, 0, 0); });
    QCOMPARE(beyondFree.value("status").toInt(), 10019);
    const double within = std::floor((free - 1) / lotMargin * 100) / 100;
    const QJsonObject taken = trade([&] { return commands->ticketMarketOrder(0, "GER40", within, 18151, 0, 0); });
    QCOMPARE(taken.value("status").toInt(), 10009);
    closeOpened(ticketOf(taken));
    drive("GER40", 18100.0, false);
    const QJsonObject closed = trade([&] { return commands->closePosition(ticketOf(opened)); });
    QCOMPARE(closed.value("status").toInt(), 10009);
    closedTickets.insert(ticketOf(opened));
    QCOMPARE(lastPositions().value("margin").toDouble(), 0.0);
}

// The history holds the deposit and every trade of the walk, and its totals
// (as the History tab adds them) come to the account's balance.
void TestSimTrading::historyHoldsWhatWasTraded()
{
    QSignalSpy history(client.get(), &TradeClient::tradeHistoryReceived);
    client->sendJson(ProtocolRequests::tradeHistory(0, -1));
    QVERIFY(waitForSignals(history, 1, Wait));
    const QJsonObject reply = history.last().at(0).value<QJsonObject>();
    const double balance = lastPositions().value("balance").toDouble();
    QVERIFY(balance != 10000.0);

    QSet<qint64> closed;
    for (const QJsonValue& value : reply.value("positions").toArray()) {
        closed.insert(ticketOf(value.toObject()));
        QVERIFY(value.toObject().value("commission").toDouble() < 0);
    }
    QCOMPARE(closed, closedTickets);
    QHash<int, int> states;
    for (const QJsonValue& value : reply.value("orders").toArray())
        ++states[value.toObject().value("state").toInt()];
    QCOMPARE(states.value(2), canceledOrders);
    QCOMPARE(states.value(6), expiredOrders);
    // Filled: the pending orders that filled, the stop limit, and one
    // market order for each open and each close.
    QVERIFY(states.value(4) > filledOrders);
    const QJsonArray deals = reply.value("deals").toArray();
    QCOMPARE(deals.at(0).toObject().value("type").toInt(), 2);
    QCOMPARE(deals.at(0).toObject().value("profit").toDouble(), 10000.0);
    QStringList comments;
    for (const QJsonValue& value : deals)
        comments.append(value.toObject().value("comment").toString());
    QVERIFY(comments.contains("TP"));
    QVERIFY(comments.contains("SL"));

    QTableView positionsView, ordersView, dealsView;
    TradeHistoryRefresh refresh(client.get());
    SymbolDataStorage symbols;
    HistoryPanel panel({&positionsView, &ordersView, &dealsView}, client.get(), &refresh, &symbols);
    panel.setStatementSource([&](StatementReport::Input& input) {
        input.login = Login;
        input.balance = balance;
    });
    panel.historyTableLoad(TradeHistoryReply::fromJson(reply));
    const QList<QStringList> dealRows = HistoryPanel::tableTexts(dealsView.model());
    QCOMPARE(dealRows.size(), deals.size() + 1);
    const QString totals = dealRows.last().at(0);
    QVERIFY2(totals.endsWith(", Balance: " + StatementReport::figureText(balance)), qPrintable(totals));
    QVERIFY2(totals.contains("Deposit: 10000.00"), qPrintable(totals));
    QCOMPARE(HistoryPanel::tableTexts(positionsView.model()).size(), reply.value("positions").toArray().size() + 1);

    const QString html = QString::fromUtf8(panel.statementHtml());
    QVERIFY(html.contains(">" + StatementReport::figureText(balance) + "<"));
    QVERIFY(html.contains(">" + StatementReport::figureText(10000.0) + "<"));
}

void TestSimTrading::openingPositionsLieInTheirBars_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("M1") << 1;
    QTest::newRow("M15") << 15;
    QTest::newRow("H1") << 60;
    QTest::newRow("D1") << 1440;
    QTest::newRow("W1") << 10080;
}

// A new account's opening positions were opened at the prices of their
// time: each open price lies within the bar of its open time that the chart
// history shows, on the bid for a sell and the ask for a buy, even when the
// quote has moved far since.
void TestSimTrading::openingPositionsLieInTheirBars()
{
    QFETCH(int, interval);
    SimTradeServer::Settings settings;
    settings.movesPerSecond = 0;
    settings.seed = 11;
    SimTradeServer broker(settings);
    QVERIFY(broker.listen(QHostAddress::LocalHost, 0));
    for (const QString symbol : {"EURUSD", "XAUUSD", "US500"})
        QVERIFY(broker.setBid(symbol, broker.market().find(symbol)->bid * 1.02));

    TradeClient trader;
    QSignalSpy success(&trader, &TradeClient::loginSuccess);
    QSignalSpy held(&trader, &TradeClient::openPositionsReceived);
    QSignalSpy charts(&trader, &TradeClient::chartHistoryReceived);
    QVERIFY(trader.connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(broker.port()), 7100, QStringLiteral("any"),
                                   QStringLiteral("Velmarix-Demo")));
    QVERIFY(waitForSignals(success, 1, Wait));
    QVERIFY(waitForSignals(held, 1, Wait));
    const QJsonArray opening = held.last().at(0).value<QJsonObject>().value("array").toArray();
    QCOMPARE(opening.size(), 3);

    const qint64 period = qint64(interval) * 60;
    for (const QJsonValue& value : opening) {
        const QJsonObject position = value.toObject();
        const QString symbol = position.value("symbol").toString();
        const qint64 time = position.value("time").toVariant().toLongLong();
        const SimInstrument* quote = broker.market().find(symbol);
        const double spread = quote->ask() - quote->bid;
        const bool buy = position.value("type").toString() == "buy";
        const double bid = position.value("price_o").toDouble() - (buy ? spread : 0.0);

        const int answered = charts.count();
        trader.sendJson(ProtocolRequests::chartHistory(symbol, interval, time - 3 * period, time + 3 * period));
        QVERIFY(waitForSignals(charts, answered + 1, Wait));
        QJsonObject bar;
        for (const QJsonValue& candle : charts.last().at(0).value<QJsonObject>().value("array").toArray()) {
            const qint64 start = candle.toObject().value("datetime").toVariant().toLongLong();
            if (start <= time && time < start + period)
                bar = candle.toObject();
        }
        QVERIFY2(!bar.isEmpty(), qPrintable(symbol));
        const double scale = std::pow(10.0, quote->digits);
        const qint64 points = std::llround(bid * scale);
        QVERIFY2(std::llround(bar.value("low").toDouble() * scale) <= points
                     && points <= std::llround(bar.value("high").toDouble() * scale),
                 qPrintable(QStringLiteral("%1 opened at %2 (bid %3), bar %4 .. %5")
                                .arg(symbol)
                                .arg(position.value("price_o").toDouble())
                                .arg(bid)
                                .arg(bar.value("low").toDouble())
                                .arg(bar.value("high").toDouble())));
    }
}

// The bid at a past time is the close of its minute bar: a new account's
// opening buy was opened at the ask of its time (that close and the
// spread), its sell at the bid (the close itself), to the point.
void TestSimTrading::openingPositionsOpenOnTheirSide()
{
    SimTradeServer::Settings settings;
    settings.movesPerSecond = 0;
    settings.seed = 12;
    SimTradeServer broker(settings);
    QVERIFY(broker.listen(QHostAddress::LocalHost, 0));
    TradeClient trader;
    QSignalSpy success(&trader, &TradeClient::loginSuccess);
    QSignalSpy held(&trader, &TradeClient::openPositionsReceived);
    QSignalSpy charts(&trader, &TradeClient::chartHistoryReceived);
    QVERIFY(trader.connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(broker.port()), 7101, QStringLiteral("any"),
                                   QStringLiteral("Velmarix-Demo")));
    QVERIFY(waitForSignals(success, 1, Wait));
    QVERIFY(waitForSignals(held, 1, Wait));
    const QJsonArray opening = held.last().at(0).value<QJsonObject>().value("array").toArray();
    QCOMPARE(opening.size(), 3);
    QSet<QString> sides;
    for (const QJsonValue& value : opening) {
        const QJsonObject position = value.toObject();
        const QString symbol = position.value("symbol").toString();
        const qint64 time = position.value("time").toVariant().toLongLong();
        const bool buy = position.value("type").toString() == "buy";
        sides.insert(position.value("type").toString());
        const SimInstrument* quote = broker.market().find(symbol);
        const double scale = std::pow(10.0, quote->digits);
        const qint64 spread = std::llround((quote->ask() - quote->bid) * scale);
        QVERIFY(spread > 0);

        const int answered = charts.count();
        trader.sendJson(ProtocolRequests::chartHistory(symbol, 1, time - 120, time + 120));
        QVERIFY(waitForSignals(charts, answered + 1, Wait));
        qint64 close = -1;
        for (const QJsonValue& candle : charts.last().at(0).value<QJsonObject>().value("array").toArray()) {
            const qint64 start = candle.toObject().value("datetime").toVariant().toLongLong();
            if (start <= time && time < start + 60)
                close = std::llround(candle.toObject().value("close").toDouble() * scale);
        }
        QVERIFY2(close > 0, qPrintable(symbol));
        QCOMPARE(std::llround(position.value("price_o").toDouble() * scale), close + (buy ? spread : 0));
    }
    QCOMPARE(sides, (QSet<QString>{"buy", "sell"}));
}

QTEST_MAIN(TestSimTrading)
#include "tst_simtrading.moc"
