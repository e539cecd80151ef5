// The one trade path: refusals come back as reasons and send nothing, each
// response is read once, permissions start afresh at every login.
#include "SessionState.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "TerminalContext.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "TradeResponse.h"
#include "TradeServerPeer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using TestHelpers::waitUntil;
using Command = std::function<TradeCommands::Outcome(TradeCommands*)>;
// Registering Command as a metatype lets the refusals table carry a std::function per row, which
// QFETCH then reads back.
Q_DECLARE_METATYPE(Command)

class TestTradeCommandService : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, ahead of every spy and QFETCH below.
    void initTestCase() { registerMetaTypes(); }
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void accountDataIsNoTrade();
    void closeAllCarriesTheSessionLogin();
    void eachResponseIsReadOnce();
    void responseWithoutStatusIsLoggedNotAnnounced();
    void permissionsStartAfreshAtEveryLogin();
    void verdicts_data();
    void verdicts();
    void oneClickOrderIsLoggedOnlyWhenSent();
    void readOnlyFollowsEachLogin();

private:
    // Connects the client to the peer as login 5001 and waits up to 10 s for loginSuccess. It
    // returns false if the connection can't start or the signal never comes, and only then records
    // the account on the session.
    bool login(const QJsonObject& extra = QJsonObject());
    // Trade requests (req_code 4) the peer received, but account data.
    QList<QJsonObject> trades() const;
    // Pushes one trade reply from the peer and waits up to 5 s until the client has taken it in.
    void respond(const QJsonObject& response);

    std::unique_ptr<TradeServerPeer> peer;
    std::unique_ptr<TradeClient> client;
    std::unique_ptr<TerminalContext> terminal;
    // Counts logins over the whole run, since init never resets it, so each password stays new
    // even across test functions.
    int logins = 0;
};

// Each test function gets a fresh listening peer, client and terminal, so no login, request or
// permission carries over from an earlier test.
void TestTradeCommandService::init()
{
    peer = std::make_unique<TradeServerPeer>();
    QVERIFY(peer->listen());
    client = std::make_unique<TradeClient>();
    // The terminal is given the client's raw pointer, so it must not outlive the client.
    terminal = std::make_unique<TerminalContext>(client.get());
}

void TestTradeCommandService::cleanup()
{
    // Destroys in reverse order of creation: terminal first, because it holds a pointer to the
    // client.
    terminal.reset();
    client.reset();
    peer.reset();
}

bool TestTradeCommandService::login(const QJsonObject& extra)
{
    // Set before connecting, so the reply to this login carries the extra fields, such as
    // is_investor_password.
    peer->setLoginReplyExtra(extra);
    QSignalSpy loggedIn(client.get(), &TradeClient::loginSuccess);
    // Each login differs from the last, or the client keeps the live one.
    const QString password = QStringLiteral("pw%1").arg(++logins);
    if (!client->connectToServer(peer->url(), 5001, password, QStringLiteral("Test-Server")))
        return false;
    if (!TestHelpers::waitForSignals(loggedIn, 1, 10000))
        return false;
    // Uses the same login and server as connectToServer, so closeAll can take 5001 from the
    // session.
    terminal->session()->setAccount(5001, QStringLiteral("Test-Server"));
    return true;
}

QList<QJsonObject> TestTradeCommandService::trades() const
{
    QList<QJsonObject> result;
    for (const QJsonObject& request : peer->requests()) {
        // Type 5 is what requestAccountData sends (see accountDataIsNoTrade), so account-data
        // requests never count as trades.
        if (request.value("req_code").toInt() == 4 && request.value("type").toInt() != 5)
            result << request;
    }
    return result;
}

void TestTradeCommandService::respond(const QJsonObject& response)
{
    QJsonObject reply = response;
    // Every pushed reply is marked res_code 7, so the test bodies give only the trade fields.
    reply.insert("res_code", 7);
    // The spy exists before the push, so a signal emitted during push is still caught.
    QSignalSpy received(client.get(), &TradeClient::tradeResponseReceived);
    peer->push(reply);
    QVERIFY(TestHelpers::waitForSignals(received, 1, 5000));
}

void TestTradeCommandService::refusals_data()
{
    // Each row is a lambda over the TradeCommands pointer with fixed arguments, so refusals can
    // run the same command three times as the session changes.
    QTest::addColumn<Command>("command");
    QTest::newRow("one click") << Command([](TradeCommands* c) { return c->oneClickOrder(0, "EURUSD", 1); });
    QTest::newRow("ticket market") << Command(
        [](TradeCommands* c) { return c->ticketMarketOrder(1, "EURUSD", 1, 1.1, 0, 0); });
    QTest::newRow("ticket pending") << Command(
        [](TradeCommands* c) { return c->ticketPendingOrder(ProtocolRequests::PendingOrderForm()); });
    QTest::newRow("script market") << Command(
        [](TradeCommands* c) { return c->scriptMarketOrder(0, "EURUSD", 1, 0, 0); });
    QTest::newRow("script pending") << Command(
        [](TradeCommands* c) { return c->scriptPendingOrder(2, "EURUSD", 1, 1.0, 0, 0, 0, std::nullopt); });
    QTest::newRow("close") << Command([](TradeCommands* c) { return c->closePosition(7); });
    QTest::newRow("delete") << Command([](TradeCommands* c) { return c->deletePendingOrder(7); });
    QTest::newRow("close by") << Command([](TradeCommands* c) { return c->closeBy(7, 8); });
    QTest::newRow("close all") << Command([](TradeCommands* c) { return c->closeAll(0); });
}

// Not connected, then logged in read-only: each command is refused with a
// reason and nothing reaches the server; logged in fully, each goes out.
void TestTradeCommandService::refusals()
{
    QFETCH(Command, command);
    TradeCommands* commands = terminal->tradeCommands();
    TradeCommands::Outcome outcome = command(commands);
    // An Outcome tests false when the command was refused.
    QVERIFY(!outcome);
    QCOMPARE(outcome.reason, TradeCommands::notConnectedRefusal());

    QVERIFY(login(QJsonObject{{"is_investor_password", true}}));
    outcome = command(commands);
    QVERIFY(!outcome);
    QCOMPARE(outcome.reason, TradeCommands::readOnlyRefusal());
    // Gives a wrongly sent request 100 ms to reach the peer before the count is checked.
    QTest::qWait(100);
    QCOMPARE(trades().size(), 0);

    // A second login on the same client without is_investor_password makes the session writable.
    QVERIFY(login());
    outcome = command(commands);
    QVERIFY(outcome);
    QVERIFY(outcome.reason.isEmpty());
    // Exactly one trade: the two refused calls added nothing, and this call added one.
    QVERIFY(waitUntil([&] { return trades().size() == 1; }));
}

void TestTradeCommandService::accountDataIsNoTrade()
{
    // Account data is still allowed on a read-only login.
    QVERIFY(login(QJsonObject{{"is_investor_password", true}}));
    QVERIFY(terminal->tradeCommands()->requestAccountData());
    QVERIFY(waitUntil([&] {
        for (const QJsonObject& request : peer->requests()) {
            if (request.value("req_code").toInt() == 4 && request.value("type").toInt() == 5)
                return true;
        }
        return false;
    }));
}

void TestTradeCommandService::closeAllCarriesTheSessionLogin()
{
    QVERIFY(login());
    QVERIFY(terminal->tradeCommands()->closeAll(2));
    QVERIFY(waitUntil([&] { return trades().size() == 1; }));
    // The login arrives as a JSON number, so it is read as a double and then compared as a 64-bit
    // integer.
    QCOMPARE(qint64(trades().first().value("login").toDouble()), qint64(5001));
    // sub_type carries the argument given to closeAll, here 2.
    QCOMPARE(trades().first().value("sub_type").toInt(), 2);
}

void TestTradeCommandService::eachResponseIsReadOnce()
{
    QVERIFY(login());
    QSignalSpy responses(terminal->tradeCommands(), &TradeCommands::tradeResponse);
    // The order_id is 2^33 + 1, above 32 bits, so the ticket comparison catches any narrowing.
    respond({{"status", 10009}, {"type", 0}, {"order_type", 1}, {"symbol", "EURUSD"}, {"order_id", 8589934593LL}});
    // No wait here: tradeResponse must already be out once respond's wait for
    // tradeResponseReceived has ended.
    QCOMPARE(responses.count(), 1);
    const TradeResponse response = responses.first().at(0).value<TradeResponse>();
    QVERIFY(response.isSuccess());
    QCOMPARE(response.orderType, 1);
    QCOMPARE(response.ticket, 8589934593LL);
    QCOMPARE(response.symbol, QStringLiteral("EURUSD"));

    respond({{"status", 10019}, {"fail_reason", "No money"}});
    QCOMPARE(responses.count(), 2);
    const TradeResponse failed = responses.last().at(0).value<TradeResponse>();
    QVERIFY(!failed.isSuccess());
    // For status 10019 the text is a fixed sentence with the server's fail_reason appended.
    QCOMPARE(failed.failureText(), QStringLiteral("Not enough money to execute this trade. The server says: No money"));
}

void TestTradeCommandService::responseWithoutStatusIsLoggedNotAnnounced()
{
    QVERIFY(login());
    QSignalSpy responses(terminal->tradeCommands(), &TradeCommands::tradeResponse);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    // The status is a string, not a number, so it counts as missing: no tradeResponse, only a
    // journal line whose message, the third signal argument, says so.
    respond({{"status", "10009"}, {"symbol", "EURUSD"}});
    QCOMPARE(responses.count(), 0);
    QVERIFY(waitUntil([&] {
        for (const QList<QVariant>& args : journal) {
            if (args.at(2).toString().contains(QLatin1String("without a status")))
                return true;
        }
        return false;
    }));
}

void TestTradeCommandService::permissionsStartAfreshAtEveryLogin()
{
    QVERIFY(login());
    TradeCommands* commands = terminal->tradeCommands();
    QSignalSpy changed(commands, &TradeCommands::permissionsChanged);
    respond({{"status", 10013}, {"symbol", "EURUSD"}, {"fail_reason", "Buy orders disabled by group settings"}});
    // The refusal for EURUSD turns the first permission flag off and leaves the second on, and
    // announces this once.
    QCOMPARE(commands->permissions("EURUSD"), (SymbolTradePermissions{false, true}));
    QCOMPARE(changed.count(), 1);

    QVERIFY(login()); // another login on the same client
    // A new login sets every symbol back to default permissions.
    QCOMPARE(commands->permissions("EURUSD"), SymbolTradePermissions());
    QCOMPARE(changed.count(), 2);
    // The second announcement's second argument holds the defaults themselves.
    QCOMPARE(changed.last().at(1).value<SymbolTradePermissions>(), SymbolTradePermissions());
}

// One verdict and one text per response, for every reader.
void TestTradeCommandService::verdicts_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("text");
    QTest::newRow("placed") << QJsonObject{{"status", 10003}, {"msg", "Order placed"}} << true << "Order placed";
    QTest::newRow("accepted") << QJsonObject{{"status", 10008}, {"msg", "Order placed"}} << true << "Order placed";
    QTest::newRow("done") << QJsonObject{{"status", 10009}, {"msg", "Done"}} << true << "Done";
    // With no msg, a success falls back to a fixed text.
    QTest::newRow("done without a message") << QJsonObject{{"status", 10009}} << true << "Request completed.";
    // A fail_reason turns even status 10009 into a failure, and the text joins msg and reason with
    // " - ".
    QTest::newRow("done, refused by the group")
        << QJsonObject{{"status", 10009}, {"msg", "M"}, {"fail_reason", "Trading disabled by group settings"}} << false
        << "M - Trading disabled by group settings";
    // Market closed names the symbol and ignores msg.
    QTest::newRow("market closed") << QJsonObject{{"status", 10018}, {"msg", "M"}, {"symbol", "EURUSD"}} << false
                                   << "Market is closed for EURUSD.";
    // With neither symbol nor msg, the text falls back to a generic refusal that quotes the
    // status.
    QTest::newRow("market closed, no symbol, no message")
        << QJsonObject{{"status", 10018}} << false << "The trade server refused the request (status 10018).";
    QTest::newRow("reason alone") << QJsonObject{{"status", 10030}, {"fail_reason", "R"}} << false << "R";
}

void TestTradeCommandService::verdicts()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, success);
    QFETCH(QString, text);
    // Parsing alone is tested here: no connection and no client are involved.
    const TradeResponse response = TradeResponse::fromJson(reply);
    QCOMPARE(response.isSuccess(), success);
    QCOMPARE(response.text(), text);
    // For failures, failureText must match text. Successes are not checked against it.
    if (!success)
        QCOMPARE(response.failureText(), text);
}

// The journal's one-click line names an order that went out, never one that
// was refused.
void TestTradeCommandService::oneClickOrderIsLoggedOnlyWhenSent()
{
    TradeCommands* commands = terminal->tradeCommands();
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    auto orderLines = [&] {
        QStringList lines;
        for (const QList<QVariant>& args : journal) {
            // Only journal lines whose message starts with the one-click prefix count; the second
            // signal argument is put in front.
            if (args.at(2).toString().startsWith(QLatin1String("(One Click trading)")))
                lines << args.at(1).toString() + QStringLiteral(": ") + args.at(2).toString();
        }
        return lines;
    };
    // Refused while not connected, so after a 50 ms wait no one-click line may appear.
    QVERIFY(!commands->oneClickOrder(0, "EURUSD", 0.57));
    QTest::qWait(50);
    QCOMPARE(orderLines(), QStringList());
    QVERIFY(login());
    QVERIFY(commands->oneClickOrder(1, "EURUSD", 0.57));
    QVERIFY(waitUntil([&] { return !orderLines().isEmpty(); }));
    // Side 1 yields a Sell Order line, and the volume appears as given, 0.57.
    QCOMPARE(orderLines(), QStringList{"Sell Order: (One Click trading) Sell Order: Symbol: EURUSD, Volume: 0.57"});
}

// The connection marks each accepted login on the session: read-only, then
// writable again at the next login, each change announced.
void TestTradeCommandService::readOnlyFollowsEachLogin()
{
    SessionState* session = terminal->session();
    QSignalSpy changes(session, &SessionState::readOnlyChanged);
    QVERIFY(login(QJsonObject{{"is_investor_password", true}}));
    QVERIFY(session->isReadOnly());
    // Waits until exactly one readOnlyChanged has arrived, carrying true.
    QVERIFY(waitUntil([&] { return changes.size() == 1; }));
    QCOMPARE(changes.last().at(0).toBool(), true);

    // is_investor_password is set to false explicitly, and this login must turn read-only back
    // off.
    QVERIFY(login(QJsonObject{{"is_investor_password", false}}));
    QVERIFY(!session->isReadOnly());
    QVERIFY(waitUntil([&] { return changes.size() == 2; }));
    QCOMPARE(changes.last().at(0).toBool(), false);
    // Once writable again, a one-click order is accepted.
    QVERIFY(terminal->tradeCommands()->oneClickOrder(0, "EURUSD", 1));
}

QTEST_MAIN(TestTradeCommandService)
#include "tst_tradecommandservice.moc"
