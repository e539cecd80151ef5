#include "BareWebSocket.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SimMarket.h"
#include "SimTradeServer.h"
#include "TestHelpers.h"
#include "TradeResponse.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMultiMap>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <cmath>
#include <memory>

using TestHelpers::waitUntil;

namespace {

constexpr int Wait = 10000;
namespace RC = Protocol::ReplyCode;

int codeOf(const QJsonObject& reply)
{
    return reply.value("res_code").toInt();
}

qint64 ticketOf(const QJsonObject& object)
{
    return object.value("ticket").toVariant().toLongLong();
}

// A client of the trade server on a Qt WebSocket, keeping every reply.
class Client
{
public:
    Client()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            replies.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
    }

    bool open(quint16 port)
    {
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        return waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, Wait);
    }
    void send(const QJsonObject& request) { socket.sendTextMessage(ProtocolRequests::compactText(request)); }
    // The login's "state", -1 when no answer came; after an accepted login
    // the account's orders, the last reply of the login, have arrived.
    int login(qint64 id)
    {
        const int before = count(RC::Login);
        send(ProtocolRequests::login(id, QStringLiteral("any")));
        if (!waitUntil([&] { return count(RC::Login) > before; }, Wait))
            return -1;
        const int state = last(RC::Login).value("state").toInt();
        if (state != 0 && !waitUntil([&] { return count(RC::PendingOrders) > 0; }, Wait))
            return -1;
        return state;
    }
    bool close()
    {
        socket.close();
        return waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, Wait);
    }
    int count(int code) const
    {
        return int(std::count_if(replies.cbegin(), replies.cend(),
                                 [code](const QJsonObject& r) { return codeOf(r) == code; }));
    }
    QJsonObject last(int code) const
    {
        for (auto it = replies.crbegin(); it != replies.crend(); ++it) {
            if (codeOf(*it) == code)
                return *it;
        }
        return {};
    }
    QList<QJsonObject> all(int code) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& reply : replies) {
            if (codeOf(reply) == code)
                found.append(reply);
        }
        return found;
    }
    int listed(int code) const { return last(code).value("array").toArray().size(); }

    QWebSocket socket;
    QList<QJsonObject> replies;
};

// A WebSocket client on a bare TCP socket: it writes frames as it likes and
// reads only when told to.
class RawClient
{
public:
    bool open(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(TestHelpers::scaledTimeout(Wait)))
            return false;
        socket.write(BareWebSocket::handshake());
        return waitUntil(
            [&] {
                received += socket.readAll();
                return received.contains("\r\n\r\n");
            },
            Wait);
    }
    void send(const QJsonObject& request)
    {
        socket.write(BareWebSocket::textFrame(ProtocolRequests::compactText(request).toUtf8()));
    }

    QTcpSocket socket;
    QByteArray received;
};

} // namespace

// The simulated trade server against clients that abuse it, over loopback:
// floods of orders and logins, huge messages, a client that never reads;
// and the quotes a login gets while prices stand still.
class TestSimTradeServer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sendsEachPriceAtLogin();
    void capsPendingOrders();
    void capsPositions();
    void dropsAClientThatDoesNotRead();
    void refusesOversizedMessages_data();
    void refusesOversizedMessages();
    void refusesAnAnnouncedHugeFrame();
    void keepsABoundedNumberOfAccounts();
    void refusesALoginWhenEveryAccountIsInUse();
    void fillsTheOrderOfAnAccountAway();
    void refusesValuesOfTheWrongKind_data();
    void refusesValuesOfTheWrongKind();
    void refusesALoginToNoAccountNumber_data();
    void refusesALoginToNoAccountNumber();
    void answersEveryRequestOfAReadingClient_data();
    void answersEveryRequestOfAReadingClient();
    void answersInTheOrderAsked();
    void answersOthersDuringABurst();
    void keepsABoundedHistory();
    void walksFarBarsAsEver_data();
    void walksFarBarsAsEver();

private:
    void start(int maxAccounts = 1000, int historyLimit = SimHistory::DefaultLimit);
    // Sends `count` copies of a request at once and waits for their answers.
    QList<QJsonObject> flood(Client& client, const QJsonObject& request, int count);
    double bid(const char* symbol) const { return server->market().find(QLatin1String(symbol))->bid; }
    double ask(const char* symbol) const { return server->market().find(QLatin1String(symbol))->ask(); }

    std::unique_ptr<SimTradeServer> server;
};

void TestSimTradeServer::start(int maxAccounts, int historyLimit)
{
    SimTradeServer::Settings settings;
    settings.movesPerSecond = 0;
    settings.seed = 11;
    settings.seedTrades = false;
    settings.maxAccounts = maxAccounts;
    settings.historyLimit = historyLimit;
    server = std::make_unique<SimTradeServer>(settings);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
}

void TestSimTradeServer::cleanup()
{
    server.reset();
}

QList<QJsonObject> TestSimTradeServer::flood(Client& client, const QJsonObject& request, int count)
{
    const int before = client.count(RC::TradeResponse);
    for (int i = 0; i < count; ++i)
        client.send(request);
    if (!waitUntil([&] { return client.count(RC::TradeResponse) >= before + count; }, 6 * Wait))
        return {};
    return client.all(RC::TradeResponse).mid(before);
}

// With the prices standing still no quote moves: the login itself brings
// each symbol's price, so the market watch is filled at once.
void TestSimTradeServer::sendsEachPriceAtLogin()
{
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(101), 1);
    QStringList priced;
    for (const QJsonObject& price : client.all(RC::Price)) {
        const QString symbol = price.value("symbol").toString();
        priced.append(symbol);
        QCOMPARE(price.value("bid").toDouble(), server->market().find(symbol)->bid);
        QCOMPARE(price.value("ask").toDouble(), server->market().find(symbol)->ask());
    }
    QStringList listed;
    for (const QJsonValue& symbol : client.last(RC::SymbolList).value("array").toArray())
        listed.append(symbol.toObject().value("symbol").toString());
    QVERIFY(listed.size() > 1);
    QCOMPARE(priced, listed);
}

// A flood of pending orders meets the account's limit: the orders beyond it
// are refused with a status and reason the order ticket shows, and the
// account's state goes out far fewer times than there were orders.
void TestSimTradeServer::capsPendingOrders()
{
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(102), 1);
    const int publishedBefore = client.count(RC::PendingOrders);
    ProtocolRequests::PendingOrderForm form;
    form.orderType = Protocol::OrderType::BuyLimit;
    form.symbol = QStringLiteral("EURUSD");
    form.volume = 100;
    form.price = server->market().find("EURUSD")->rounded(ask("EURUSD") - 0.01);
    const QList<QJsonObject> answers = flood(client, ProtocolRequests::ticketPendingOrder(form), 250);
    QCOMPARE(answers.size(), 250);
    for (int i = 0; i < answers.size(); ++i)
        QCOMPARE(answers.at(i).value("status").toInt(), i < SimAccount::MaxPendingOrders ? 10009 : 10033);
    QCOMPARE(TradeResponse::fromJson(answers.last()).text(),
             QStringLiteral("Limit of pending orders reached - The account may hold 200 pending orders; delete one "
                            "first"));
    QVERIFY(waitUntil([&] { return client.listed(RC::PendingOrders) == SimAccount::MaxPendingOrders; }, Wait));
    QVERIFY2(client.count(RC::PendingOrders) - publishedBefore < SimAccount::MaxPendingOrders,
             qPrintable(QString::number(client.count(RC::PendingOrders) - publishedBefore)));

    // Room made, an order is taken again.
    const qint64 first = ticketOf(answers.first());
    client.send(ProtocolRequests::deletePendingOrder(first));
    client.send(ProtocolRequests::ticketPendingOrder(form));
    QVERIFY(waitUntil([&] { return client.count(RC::TradeResponse) >= 252; }, Wait));
    QCOMPARE(client.last(RC::TradeResponse).value("status").toInt(), 10009);
}

// Market orders beyond the limit of open positions are refused; a pending
// order that fills then is rejected, so the positions stay within it.
void TestSimTradeServer::capsPositions()
{
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(103), 1);
    const QJsonObject buy = ProtocolRequests::ticketMarketOrder(0, "EURUSD", 100, ask("EURUSD"), 0, 0);
    const QList<QJsonObject> answers = flood(client, buy, SimAccount::MaxPositions + 5);
    QCOMPARE(answers.size(), SimAccount::MaxPositions + 5);
    for (int i = 0; i < answers.size(); ++i)
        QCOMPARE(answers.at(i).value("status").toInt(), i < SimAccount::MaxPositions ? 10009 : 10040);
    QCOMPARE(TradeResponse::fromJson(answers.last()).text(),
             QStringLiteral("Limit of open positions reached - The account may hold 200 open positions; close one "
                            "first"));
    QVERIFY(waitUntil([&] { return client.listed(RC::OpenPositions) == SimAccount::MaxPositions; }, Wait));

    ProtocolRequests::PendingOrderForm form;
    form.orderType = Protocol::OrderType::BuyLimit;
    form.symbol = QStringLiteral("EURUSD");
    form.volume = 100;
    form.price = server->market().find("EURUSD")->rounded(ask("EURUSD") - 0.001);
    client.send(ProtocolRequests::ticketPendingOrder(form));
    QVERIFY(waitUntil([&] { return client.listed(RC::PendingOrders) == 1; }, Wait));
    QVERIFY(server->setBid("EURUSD", bid("EURUSD") - 0.002));
    QVERIFY(waitUntil([&] { return client.listed(RC::PendingOrders) == 0; }, Wait));
    QCOMPARE(client.listed(RC::OpenPositions), SimAccount::MaxPositions);
    QCOMPARE(server->account(103).positions().size(), SimAccount::MaxPositions);
}

// A client that asks for much and reads nothing is dropped once too much
// waits for it; the server goes on answering the others.
void TestSimTradeServer::dropsAClientThatDoesNotRead()
{
    start();
    Client reader;
    QVERIFY(reader.open(server->port()));
    QCOMPARE(reader.login(104), 1);
    RawClient sleeper;
    QVERIFY(sleeper.open(server->port()));
    QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 2, TestHelpers::scaledTimeout(Wait));
    sleeper.socket.setReadBufferSize(4096);
    sleeper.send(ProtocolRequests::login(105, QStringLiteral("any")));
    // Each answer is a thousand bars: far more than may wait unsent in all.
    const QJsonObject history = ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 1, 0);
    for (int i = 0; i < 1000; ++i)
        sleeper.send(history);
    QVERIFY(waitUntil([&] { return server->connectionCount() == 1; }, 6 * Wait));

    const int before = reader.count(RC::OpenPositions);
    reader.send(ProtocolRequests::accountData(104));
    QVERIFY(waitUntil([&] { return reader.count(RC::OpenPositions) > before; }, Wait));
    // What reached the sleeper ends with the closed connection.
    sleeper.socket.setReadBufferSize(0);
    QVERIFY(waitUntil(
        [&] {
            sleeper.socket.readAll();
            return sleeper.socket.state() == QAbstractSocket::UnconnectedState;
        },
        6 * Wait));
}

void TestSimTradeServer::refusesOversizedMessages_data()
{
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<int>("messageSize");
    QTest::addColumn<bool>("taken");
    QTest::newRow("within the limit") << 16 * 1024 << 60 * 1024 << true;
    QTest::newRow("one frame over the limit") << 1024 * 1024 << 1024 * 1024 << false;
    QTest::newRow("small frames over the limit") << 16 * 1024 << 1024 * 1024 << false;
}

// A login padded to the size given: over the limit, the server closes the
// connection and the login is never read. (The close frame, "too much
// data", may be lost to the reset of a socket closed with unread bytes.)
void TestSimTradeServer::refusesOversizedMessages()
{
    QFETCH(int, frameSize);
    QFETCH(int, messageSize);
    QFETCH(bool, taken);
    start();
    Client client;
    client.socket.setOutgoingFrameSize(quint64(frameSize));
    QVERIFY(client.open(server->port()));
    QJsonObject login = ProtocolRequests::login(106, QStringLiteral("any"));
    login.insert("pad", QString());
    const int padding = messageSize - ProtocolRequests::compactText(login).toUtf8().size();
    login.insert("pad", QString(padding, QLatin1Char('x')));
    QCOMPARE(ProtocolRequests::compactText(login).toUtf8().size(), messageSize);
    client.send(login);
    if (taken) {
        QVERIFY(waitUntil([&] { return client.count(RC::Login) == 1; }, Wait));
        return;
    }
    QVERIFY(waitUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }, Wait));
    QCOMPARE(client.count(RC::Login), 0);
    Client next;
    QVERIFY(next.open(server->port()));
    QCOMPARE(next.login(107), 1);
}

// A frame that announces 200 MB is refused on its header: the server closes
// with "too much data" (1009), not after waiting in vain for the rest.
void TestSimTradeServer::refusesAnAnnouncedHugeFrame()
{
    start();
    RawClient client;
    QVERIFY(client.open(server->port()));
    client.received.clear();
    client.socket.write(BareWebSocket::header(0x1, 200ULL * 1024 * 1024) + QByteArray(1024, 'x'));
    QVERIFY(waitUntil(
        [&] {
            client.received += client.socket.readAll();
            return client.socket.state() == QAbstractSocket::UnconnectedState;
        },
        6 * Wait));
    // An unmasked close frame: opcode 8, a short length, the code.
    QVERIFY2(client.received.startsWith("\x88") && client.received.mid(2, 2) == QByteArray("\x03\xf1"),
             client.received.toHex().constData());
    QCOMPARE(server->connectionCount(), 0);
}

// Beyond the accounts it keeps, a login drops the account unused longest;
// the others keep their orders.
void TestSimTradeServer::keepsABoundedNumberOfAccounts()
{
    start(3);
    ProtocolRequests::PendingOrderForm form;
    form.orderType = Protocol::OrderType::BuyLimit;
    form.symbol = QStringLiteral("EURUSD");
    form.volume = 100;
    form.price = server->market().find("EURUSD")->rounded(ask("EURUSD") - 0.01);
    auto visit = [&](qint64 id, bool placeOrder) {
        Client client;
        if (!client.open(server->port()) || client.login(id) != 1)
            return -1;
        if (placeOrder) {
            client.send(ProtocolRequests::ticketPendingOrder(form));
            if (!waitUntil([&] { return client.listed(RC::PendingOrders) == 1; }, Wait))
                return -1;
        }
        const int orders = client.listed(RC::PendingOrders);
        return client.close() ? orders : -1;
    };
    QCOMPARE(visit(1, true), 1);
    QCOMPARE(visit(2, true), 1);
    QCOMPARE(visit(3, false), 0);
    QCOMPARE(server->accountCount(), 3);
    QCOMPARE(visit(4, false), 0); // drops account 1
    QCOMPARE(server->accountCount(), 3);
    QCOMPARE(visit(2, false), 1);
    QCOMPARE(visit(1, false), 0); // a new account 1; drops account 3
    QCOMPARE(server->accountCount(), 3);
    QCOMPARE(visit(2, false), 1);
}

// An account with a connection is never dropped: with every kept account in
// use, a new login is refused until one is free.
void TestSimTradeServer::refusesALoginWhenEveryAccountIsInUse()
{
    start(2);
    Client first, second, third;
    QVERIFY(first.open(server->port()));
    QVERIFY(second.open(server->port()));
    QVERIFY(third.open(server->port()));
    QCOMPARE(first.login(201), 1);
    QCOMPARE(second.login(202), 1);
    QCOMPARE(third.login(203), 0);
    QCOMPARE(server->accountCount(), 2);
    QVERIFY(first.close());
    QVERIFY(waitUntil([&] { return server->connectionCount() == 2; }, Wait));
    QCOMPARE(third.login(203), 1);
    QCOMPARE(server->accountCount(), 2);
    // The connected account kept its place.
    const int before = second.count(RC::OpenPositions);
    second.send(ProtocolRequests::accountData(202));
    QVERIFY(waitUntil([&] { return second.count(RC::OpenPositions) > before; }, Wait));
}

// Quotes go on filling the orders of a kept account without a connection:
// at its next login the order is a position.
void TestSimTradeServer::fillsTheOrderOfAnAccountAway()
{
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(301), 1);
    ProtocolRequests::PendingOrderForm form;
    form.orderType = Protocol::OrderType::BuyLimit;
    form.symbol = QStringLiteral("EURUSD");
    form.volume = 100;
    form.price = server->market().find("EURUSD")->rounded(ask("EURUSD") - 0.001);
    client.send(ProtocolRequests::ticketPendingOrder(form));
    QVERIFY(waitUntil([&] { return client.listed(RC::PendingOrders) == 1; }, Wait));
    const qint64 ticket = ticketOf(client.last(RC::TradeResponse));
    QVERIFY(client.close());
    QVERIFY(waitUntil([&] { return server->connectionCount() == 0; }, Wait));

    QVERIFY(server->setBid("EURUSD", bid("EURUSD") - 0.002));
    Client again;
    QVERIFY(again.open(server->port()));
    QCOMPARE(again.login(301), 1);
    QCOMPARE(again.listed(RC::PendingOrders), 0);
    const QJsonArray positions = again.last(RC::OpenPositions).value("array").toArray();
    QCOMPARE(positions.size(), 1);
    QCOMPARE(ticketOf(positions.at(0).toObject()), ticket);
}

void TestSimTradeServer::refusesValuesOfTheWrongKind_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    const QString market = R"({"req_code":4,"type":0,"login":401,"symbol":"EURUSD","volume":100,%1})";
    const QString sellLimit = R"({"req_code":4,"type":0,"login":401,"symbol":"EURUSD","order_type":3,"volume":100,%1})";
    const QString orderType = R"("order_type" must be a whole number from 0 to 7, not %1)";
    QTest::newRow("order type as text") << market.arg(R"("order_type":"1")") << 10035
                                        << orderType.arg(R"(the text "1")");
    QTest::newRow("order type as a word")
        << market.arg(R"("order_type":"sell")") << 10035 << orderType.arg(R"(the text "sell")");
    QTest::newRow("order type with a fraction") << market.arg(R"("order_type":1.5)") << 10035 << orderType.arg("1.5");
    QTest::newRow("order type true") << market.arg(R"("order_type":true)") << 10035 << orderType.arg("true");
    QTest::newRow("order type null") << market.arg(R"("order_type":null)") << 10035 << orderType.arg("null");
    QTest::newRow("order type as a list") << market.arg(R"("order_type":[0])") << 10035 << orderType.arg("a list");
    QTest::newRow("unknown order type") << market.arg(R"("order_type":99)") << 10035 << orderType.arg("99");
    QTest::newRow("order type 8") << market.arg(R"("order_type":8)") << 10035 << orderType.arg("8");
    QTest::newRow("order type 8 at a price")
        << market.arg(R"("order_type":8,"price":1.2,"s_price":1.3)") << 10035 << orderType.arg("8");
    QTest::newRow("no order type") << market.arg(R"("sl":0)") << 10035
                                   << R"(The request names no order type ("order_type"))";
    QTest::newRow("volume 1e308") << R"({"req_code":4,"type":0,"symbol":"EURUSD","order_type":0,"volume":1e308})"
                                  << 10014 << R"("volume" must be a whole number from 0 to 1000000, not 1e+308)";
    QTest::newRow("volume with a fraction")
        << R"({"req_code":4,"type":0,"symbol":"EURUSD","order_type":0,"volume":100.5})" << 10014
        << R"("volume" must be a whole number from 0 to 1000000, not 100.5)";
    QTest::newRow("volume as text") << R"({"req_code":4,"type":0,"symbol":"EURUSD","order_type":0,"volume":"100"})"
                                    << 10014
                                    << R"("volume" must be a whole number from 0 to 1000000, not the text "100")";
    QTest::newRow("price 1e308") << sellLimit.arg(R"("price":1e308)") << 10015
                                 << R"("price" must be a number from 0 to 1000000000, not 1e+308)";
    QTest::newRow("negative price") << sellLimit.arg(R"("price":-1.5)") << 10015
                                    << R"("price" must be a number from 0 to 1000000000, not -1.5)";
    QTest::newRow("stop price as text") << sellLimit.arg(R"("price":2,"s_price":"x")") << 10015
                                        << R"("s_price" must be a number from 0 to 1000000000, not the text "x")";
    QTest::newRow("stop loss true") << market.arg(R"("order_type":0,"sl":true)") << 10016
                                    << R"("sl" must be a number from 0 to 1000000000, not true)";
    QTest::newRow("take profit 1e300") << market.arg(R"("order_type":0,"tp":1e300)") << 10016
                                       << R"("tp" must be a number from 0 to 1000000000, not 1e+300)";
    QTest::newRow("unknown expiry kind") << sellLimit.arg(R"("price":2,"t_time":3)") << 10022
                                         << R"("t_time" must be a whole number from 0 to 2, not 3)";
    QTest::newRow("expiry minutes with a fraction")
        << sellLimit.arg(R"("price":2,"t_time":2,"exp_mins":2.5)") << 10022
        << R"("exp_mins" must be a whole number from 0 to 2147483647, not 2.5)";
    QTest::newRow("ticket as text") << R"({"req_code":4,"type":4,"order_id":"1000001"})" << 10013
                                    << R"("order_id" must be a whole 64-bit number, 0 or more, not the text "1000001")";
    QTest::newRow("negative close-by ticket")
        << R"({"req_code":4,"type":10,"order_id":1000001,"position_by_id":-5})" << 10013
        << R"("position_by_id" must be a whole 64-bit number, 0 or more, not -5)";
    QTest::newRow("unknown close-all selection") << R"({"req_code":4,"type":9,"login":401,"sub_type":99})" << 10013
                                                 << R"("sub_type" must be a whole number from 0 to 2, not 99)";
    QTest::newRow("close-all selection as text")
        << R"({"req_code":4,"type":9,"login":401,"sub_type":"0"})" << 10013
        << R"("sub_type" must be a whole number from 0 to 2, not the text "0")";
    QTest::newRow("operation as text") << R"({"req_code":4,"type":"0","symbol":"EURUSD","order_type":0,"volume":100})"
                                       << 10013
                                       << R"("type" must be a whole number from 0 to 2147483647, not the text "0")";
    QTest::newRow("no operation") << R"({"req_code":4,"symbol":"EURUSD","order_type":0,"volume":100})" << 10013
                                  << R"(The request names no operation ("type"))";
    QTest::newRow("symbol as a number") << R"({"req_code":4,"type":0,"symbol":5,"order_type":0,"volume":100})" << 10013
                                        << R"("symbol" must be a name of at most 32 characters, not 5)";
    QTest::newRow("symbol too long")
        << QStringLiteral(R"({"req_code":4,"type":0,"symbol":"%1","order_type":0,"volume":100})")
               .arg(QString(5000, QLatin1Char('E')))
        << 10013
        << QStringLiteral(R"("symbol" must be a name of at most 32 characters, not the text "%1...")")
               .arg(QString(24, QLatin1Char('E')));
    QTest::newRow("account as text") << market.arg(R"("order_type":0,"login":"401")") << 10013
                                     << R"("login" must be a whole 64-bit number, 0 or more, not the text "401")";
}

// A key of the wrong kind or out of range is refused with the status of
// what it is and a reason naming it, as sent (numbers short, as the terminal
// shows them); nothing is carried out: the account keeps its one position
// and gets no order.
void TestSimTradeServer::refusesValuesOfTheWrongKind()
{
    QFETCH(QString, request);
    QFETCH(int, status);
    QFETCH(QString, reason);
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(401), 1);
    const QList<QJsonObject> opened =
        flood(client, ProtocolRequests::ticketMarketOrder(0, "EURUSD", 100, ask("EURUSD"), 0, 0), 1);
    QCOMPARE(opened.value(0).value("status").toInt(), 10009);
    const qint64 position = ticketOf(opened.value(0));
    const double balance = server->account(401).balance();

    client.socket.sendTextMessage(request);
    QVERIFY(waitUntil([&] { return client.count(RC::TradeResponse) == 2; }, Wait));
    const QJsonObject answer = client.last(RC::TradeResponse);
    QCOMPARE(answer.value("status").toInt(), status);
    QCOMPARE(answer.value("fail_reason").toString(), reason);
    QVERIFY(!answer.value("msg").toString().isEmpty());
    // The keys that go back as sent do, but for the one refused, which the
    // reason names first.
    const QJsonObject sent = QJsonDocument::fromJson(request.toUtf8()).object();
    const QString refused = reason.section(QLatin1Char('"'), 1, 1);
    for (const char* key : {"symbol", "order_type", "order_id"}) {
        if (key == refused)
            QVERIFY2(!answer.contains(key), key);
        else if (sent.contains(key))
            QCOMPARE(answer.value(key), sent.value(key));
    }
    QCOMPARE(server->account(401).positions().keys(), QList<qint64>{position});
    QVERIFY(server->account(401).orders().isEmpty());
    QCOMPARE(server->account(401).balance(), balance);
}

void TestSimTradeServer::refusesALoginToNoAccountNumber_data()
{
    QTest::addColumn<QString>("id"); // as sent, in JSON; empty: no "id" at all
    QTest::addColumn<QString>("reason");
    const QString wrong = QStringLiteral(R"("id" must be a whole 64-bit number, 0 or more, not %1)");
    QTest::newRow("null") << "null" << wrong.arg("null");
    QTest::newRow("text") << R"("401")" << wrong.arg(R"(the text "401")");
    QTest::newRow("a word") << R"("demo")" << wrong.arg(R"(the text "demo")");
    QTest::newRow("true") << "true" << wrong.arg("true");
    QTest::newRow("false") << "false" << wrong.arg("false");
    QTest::newRow("1e308") << "1e308" << wrong.arg("1e+308");
    QTest::newRow("2^63") << "9223372036854775808" << wrong.arg("9.22337e+18");
    QTest::newRow("negative") << "-5" << wrong.arg("-5");
    QTest::newRow("with a fraction") << "401.5" << wrong.arg("401.5");
    QTest::newRow("a list") << "[401]" << wrong.arg("a list");
    QTest::newRow("an object") << R"({"id":401})" << wrong.arg("an object");
    QTest::newRow("none") << ""
                          << R"(The login names no account ("id"))";
}

// A login's account number of the wrong kind is refused as a trade
// request's key is, naming it and the value sent; no account is made and
// nothing of one is sent, and the connection may still log in as it should.
void TestSimTradeServer::refusesALoginToNoAccountNumber()
{
    QFETCH(QString, id);
    QFETCH(QString, reason);
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QJsonObject request = ProtocolRequests::login(401, QStringLiteral("any"));
    request.remove("id");
    if (!id.isEmpty())
        request.insert("id",
                       QJsonDocument::fromJson(QStringLiteral(R"({"id":%1})").arg(id).toUtf8()).object().value("id"));
    client.send(request);
    QVERIFY(waitUntil([&] { return client.count(RC::Login) == 1; }, Wait));
    const QJsonObject refused = client.last(RC::Login);
    QCOMPARE(refused.value("state").toInt(-1), 0);
    QCOMPARE(refused.value("fail_reason").toString(), reason);
    QVERIFY(!refused.value("msg").toString().isEmpty());
    QVERIFY(!refused.contains("login"));
    QCOMPARE(server->accountCount(), 0);

    QCOMPARE(client.login(402), 1);
    QCOMPARE(server->accountCount(), 1);
    QCOMPARE(client.count(RC::SymbolList), 1);
    QCOMPARE(client.last(RC::Login).value("login").toInt(), 402);
}

void TestSimTradeServer::answersEveryRequestOfAReadingClient_data()
{
    QTest::addColumn<bool>("tradeHistory");
    QTest::addColumn<int>("requests");
    // A thousand bars each, some 85 KB: half as much again as may wait for a client.
    QTest::newRow("chart histories") << false << 150;
    // A full history each, near a megabyte.
    QTest::newRow("trade histories") << true << 12;
}

// A client that reads is answered every request it sends at once, however
// much its answers add up to, and keeps its connection; the answers wait
// for it to read, not the other way round.
void TestSimTradeServer::answersEveryRequestOfAReadingClient()
{
    QFETCH(bool, tradeHistory);
    QFETCH(int, requests);
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(501), 1);
    if (tradeHistory) {
        SimAccount& account = server->account(501);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        SimOrderRequest order;
        order.symbol = QStringLiteral("EURUSD");
        order.volume = 100;
        for (int i = 0; i < SimHistory::DefaultLimit; ++i) {
            order.type = Protocol::OrderType::Buy;
            const qint64 ticket = ticketOf(account.marketOrder(order, now).fields);
            QCOMPARE(account.closePosition(ticket, now).status, 10009);
        }
    }
    const int code = tradeHistory ? RC::TradeHistory : RC::ChartHistory;
    auto answered = [&] { return client.count(code); };
    const QJsonObject request = tradeHistory ? ProtocolRequests::tradeHistory(0, -1)
                                             : ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 1, 0);
    for (int i = 0; i < requests; ++i)
        client.send(request);
    QVERIFY2(
        waitUntil([&] { return answered() == requests || client.socket.state() != QAbstractSocket::ConnectedState; },
                  6 * Wait),
        qPrintable(QString::number(answered())));
    QCOMPARE(answered(), requests);
    QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    if (tradeHistory) {
        const QJsonObject history = client.last(RC::TradeHistory);
        QCOMPARE(history.value("deals").toArray().size(), SimHistory::DefaultLimit + 2);
        QVERIFY(QJsonDocument(history).toJson(QJsonDocument::Compact).size() < 4 * 1024 * 1024);
    }
}

// However much the answers weigh and however long they take, a client
// gets them in the order it asked: a chart of each period in turn, with
// its account's data and its trade history between them.
void TestSimTradeServer::answersInTheOrderAsked()
{
    start();
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(502), 1);
    const int before = client.replies.size();
    QStringList asked;
    for (int interval = 1; interval <= 150; ++interval) {
        client.send(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), interval, 0));
        asked.append(QStringLiteral("chart %1").arg(interval));
        if (interval % 10 == 0) {
            client.send(ProtocolRequests::accountData(502));
            asked.append(QStringLiteral("positions"));
            asked.append(QStringLiteral("orders"));
        }
        if (interval % 25 == 0) {
            client.send(ProtocolRequests::tradeHistory(0, -1));
            asked.append(QStringLiteral("history"));
        }
    }
    QStringList answered;
    auto read = [&] {
        answered.clear();
        for (const QJsonObject& reply : client.replies.mid(before)) {
            switch (codeOf(reply)) {
            case RC::ChartHistory:
                answered.append(QStringLiteral("chart %1").arg(reply.value("interval").toInt()));
                break;
            case RC::OpenPositions:
                answered.append(QStringLiteral("positions"));
                break;
            case RC::PendingOrders:
                answered.append(QStringLiteral("orders"));
                break;
            case RC::TradeHistory:
                answered.append(QStringLiteral("history"));
                break;
            default:
                break;
            }
        }
        return answered.size() >= asked.size() || client.socket.state() != QAbstractSocket::ConnectedState;
    };
    QVERIFY(waitUntil(read, 6 * Wait));
    QCOMPARE(answered, asked);
}

// A burst of requests from one client is answered a turn at a time with
// other clients' requests: one sent by another client as the burst arrives
// is answered long before the burst is, and the burst is answered whole.
void TestSimTradeServer::answersOthersDuringABurst()
{
    constexpr int Burst = 2000;
    start();
    Client other;
    QVERIFY(other.open(server->port()));
    QCOMPARE(other.login(701), 1);
    RawClient burst;
    QVERIFY(burst.open(server->port()));
    burst.send(ProtocolRequests::login(702, QStringLiteral("any")));
    QVERIFY(waitUntil([&] { return server->accountCount() == 2; }, Wait));
    // The bar 100,000 minutes back, each time.
    const qint64 far = (QDateTime::currentSecsSinceEpoch() / 60 - 100000) * 60;
    const QByteArray text =
        ProtocolRequests::compactText(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 1, far, far)).toUtf8();
    QByteArray frames;
    for (int i = 0; i < Burst; ++i)
        frames += BareWebSocket::textFrame(text);
    const QByteArray answerMark = R"("interval":1,)";
    auto burstAnswers = [&] {
        burst.received += burst.socket.readAll();
        return int(burst.received.count(answerMark));
    };
    burstAnswers();
    burst.received.clear();
    const int before = other.count(RC::OpenPositions);
    burst.socket.write(frames);
    other.send(ProtocolRequests::accountData(701));
    QVERIFY(waitUntil([&] { return other.count(RC::OpenPositions) > before; }, 6 * Wait));
    const int answeredBefore = burstAnswers();
    QVERIFY2(answeredBefore < Burst / 2, qPrintable(QString::number(answeredBefore)));
    QVERIFY(waitUntil([&] { return burstAnswers() == Burst; }, 6 * Wait));
}

// Beyond the history's limit the oldest deals fold into one balance line
// and their positions go with them; the oldest orders go. What is left
// adds up to the balance as the terminal adds it (balance lines, closed
// positions' profit and commission, swaps), and as the deals alone do.
void TestSimTradeServer::keepsABoundedHistory()
{
    constexpr int Limit = 50;
    start(1000, Limit);
    Client client;
    QVERIFY(client.open(server->port()));
    QCOMPARE(client.login(601), 1);
    QList<qint64> tickets;
    ProtocolRequests::PendingOrderForm form;
    form.orderType = Protocol::OrderType::BuyLimit;
    form.symbol = QStringLiteral("EURUSD");
    form.volume = 100;
    for (int round = 0; round < 3; ++round) {
        const QList<QJsonObject> opened =
            flood(client, ProtocolRequests::ticketMarketOrder(round % 2, "EURUSD", 1000, ask("EURUSD"), 0, 0), 20);
        QCOMPARE(opened.size(), 20);
        QVERIFY(server->setBid("EURUSD", bid("EURUSD") + 0.0013 * (round + 1)));
        int answers = client.count(RC::TradeResponse);
        for (const QJsonObject& answer : opened) {
            QCOMPARE(answer.value("status").toInt(), 10009);
            client.send(ProtocolRequests::closePosition(ticketOf(answer)));
        }
        answers += opened.size();
        QVERIFY(waitUntil([&] { return client.count(RC::TradeResponse) == answers; }, Wait));
        form.price = server->market().find("EURUSD")->rounded(ask("EURUSD") - 0.01);
        const QList<QJsonObject> placed = flood(client, ProtocolRequests::ticketPendingOrder(form), 10);
        QCOMPARE(placed.size(), 10);
        answers = client.count(RC::TradeResponse);
        for (const QJsonObject& order : placed) {
            tickets.append(ticketOf(order));
            client.send(ProtocolRequests::deletePendingOrder(ticketOf(order)));
        }
        answers += placed.size();
        QVERIFY(waitUntil([&] { return client.count(RC::TradeResponse) == answers; }, Wait));
    }
    QVERIFY(server->account(601).positions().isEmpty());
    QVERIFY(server->account(601).orders().isEmpty());
    const int before = client.count(RC::TradeHistory);
    client.send(ProtocolRequests::tradeHistory(0, -1));
    QVERIFY(waitUntil([&] { return client.count(RC::TradeHistory) > before; }, Wait));
    const QJsonObject history = client.last(RC::TradeHistory);

    // 150 orders were done (60 opening, 60 closing, 30 deleted): the newest 50 remain.
    const QJsonArray orders = history.value("orders").toArray();
    QCOMPARE(orders.size(), Limit);
    QCOMPARE(ticketOf(orders.last().toObject()), tickets.last());
    double terminalSum = 0.0;
    double dealSum = 0.0;
    int tradeDeals = 0;
    QMultiMap<qint64, double> exits; // position -> profit of its closing deal
    QStringList balanceLines;
    for (const QJsonValue& value : history.value("deals").toArray()) {
        const QJsonObject deal = value.toObject();
        const double booked = deal.value("profit").toDouble() + deal.value("swap").toDouble()
                              + deal.value("commission").toDouble() + deal.value("fee").toDouble();
        dealSum += booked;
        terminalSum += deal.value("swap").toDouble() + deal.value("fee").toDouble();
        if (deal.value("type").toInt() == 2) {
            terminalSum += deal.value("profit").toDouble();
            balanceLines.append(deal.value("comment").toString());
            continue;
        }
        ++tradeDeals;
        const qint64 position = deal.value("position_id").toVariant().toLongLong();
        if (deal.value("order").toVariant().toLongLong() != position)
            exits.insert(position, deal.value("profit").toDouble());
    }
    QCOMPARE(balanceLines, (QStringList{"Deposit", "Earlier deals"}));
    QCOMPARE(tradeDeals, Limit);
    QMultiMap<qint64, double> closed;
    for (const QJsonValue& value : history.value("positions").toArray()) {
        const QJsonObject position = value.toObject();
        closed.insert(ticketOf(position), position.value("profit").toDouble());
        terminalSum += position.value("profit").toDouble() + position.value("commission").toDouble()
                       + position.value("swap").toDouble();
    }
    QCOMPARE(closed, exits);
    const double balance = server->account(601).balance();
    QVERIFY(balance != 10000.0);
    QVERIFY2(std::abs(dealSum - balance) < 0.005, qPrintable(QStringLiteral("%1 %2").arg(dealSum).arg(balance)));
    QVERIFY2(std::abs(terminalSum - balance) < 0.005,
             qPrintable(QStringLiteral("%1 %2").arg(terminalSum).arg(balance)));

    // A period before the trades holds the deposit alone.
    const qint64 deposit = history.value("deals").toArray().at(0).toObject().value("time").toVariant().toLongLong();
    client.send(ProtocolRequests::tradeHistory(0, deposit + 1));
    QVERIFY(waitUntil([&] { return client.count(RC::TradeHistory) > before + 1; }, Wait));
    const QJsonObject early = client.last(RC::TradeHistory);
    QCOMPARE(early.value("deals").toArray().size(), 1);
    QVERIFY(early.value("orders").toArray().isEmpty());
    QVERIFY(early.value("positions").toArray().isEmpty());
}

namespace {

QString barText(const SimPriceWalk::Bar& bar)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(bar.time)
        .arg(bar.open, 0, 'f', 5)
        .arg(bar.high, 0, 'f', 5)
        .arg(bar.low, 0, 'f', 5)
        .arg(bar.close, 0, 'f', 5);
}

QStringList barTexts(const QList<SimPriceWalk::Bar>& bars)
{
    QStringList texts;
    for (const SimPriceWalk::Bar& bar : bars)
        texts.append(barText(bar));
    return texts;
}

// The bars before the minutes, newest first, as "open high low close".
QStringList olderPrices(const QList<SimPriceWalk::Bar>& bars, const QList<int>& backs)
{
    QStringList prices;
    for (int back : backs)
        prices.append(barText(bars.at(bars.size() - 1 - back)).section(QLatin1Char(' '), 1));
    return prices;
}

} // namespace

void TestSimTradeServer::walksFarBarsAsEver_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QStringList>("prices"); // of the older bars 0, 1, 1999, 2000, 2001, 54321 and 99999 back
    QTest::newRow("M1") << 1 << QStringList{"1.16740 1.16759 1.16738 1.16744", "1.16730 1.16745 1.16722 1.16740",
                                            "1.16664 1.16708 1.16653 1.16703", "1.16717 1.16720 1.16656 1.16664",
                                            "1.16670 1.16733 1.16660 1.16717", "1.17112 1.17127 1.17094 1.17101",
                                            "1.24844 1.24859 1.24797 1.24811"};
    QTest::newRow("H4") << 240 << QStringList{"1.16450 1.16805 1.16448 1.16744", "1.16300 1.16797 1.16029 1.16450",
                                              "1.09179 1.09366 1.08758 1.08812", "1.08667 1.09461 1.08642 1.09179",
                                              "1.08769 1.08869 1.08650 1.08667", "1.28722 1.28808 1.28145 1.28538",
                                              "1.03424 1.03872 1.03254 1.03854"};
}

// The bars older than the broker's minutes are a walk of its seed: each is
// the same whatever was asked before it, alone or among others, far back
// first or near first, and the same as the broker has always given.
void TestSimTradeServer::walksFarBarsAsEver()
{
    QFETCH(int, minutes);
    QFETCH(QStringList, prices);
    const qint64 period = qint64(minutes) * 60;
    const QString symbol = QStringLiteral("EURUSD");
    const QList<int> backs{0, 1, 1999, 2000, 2001, 54321, 99999};
    // Two markets whose walks began in the same minute walk the same bars.
    std::unique_ptr<SimMarket> whole;
    std::unique_ptr<SimMarket> single;
    for (int attempt = 0; attempt < 3; ++attempt) {
        whole = std::make_unique<SimMarket>(QStringList{symbol}, 0, 11);
        single = std::make_unique<SimMarket>(QStringList{symbol}, 0, 11);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        if (barTexts(whole->bars(symbol, now - 3600, now, 60)) == barTexts(single->bars(symbol, now - 3600, now, 60)))
            break;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Every older bar the walk reaches, then the bars of the minutes.
    QList<SimPriceWalk::Bar> all = whole->bars(symbol, 0, now, period);
    const int older = 100000;
    QVERIFY(all.size() > older);
    all = all.mid(0, older);
    QCOMPARE(olderPrices(all, backs), prices);

    // The farthest first, one bar at a time, then nearer ones.
    for (int back : {99999, 54321, 2001, 2000, 1999, 1, 0, 77777, 2001}) {
        const SimPriceWalk::Bar& bar = all.at(older - 1 - back);
        QCOMPARE(barTexts(single->bars(symbol, bar.time, bar.time, period)), QStringList{barText(bar)});
    }
    // A stretch across the marks of the walk, and one as far as it goes.
    for (const auto& [from, to] : {std::pair<int, int>{2500, 1500}, {99999, 99000}, {6100, 3900}}) {
        const QList<SimPriceWalk::Bar> expected = all.mid(older - 1 - from, from - to + 1);
        QCOMPARE(barTexts(single->bars(symbol, expected.first().time, expected.last().time, period)),
                 barTexts(expected));
    }
}

QTEST_GUILESS_MAIN(TestSimTradeServer)
#include "tst_simtradeserver.moc"
