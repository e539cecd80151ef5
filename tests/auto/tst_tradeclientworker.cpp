#include "AppConstants.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "PriceDataBuffer.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SessionState.h"
#include "TestHelpers.h"
#include "TradeClientWorker.h"
#include "TradeServerPeer.h"

#include <QDate>
#include <QTimer>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

namespace {

QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Every log line of the process, as "title|message".
class LogRecorder : public QObject
{
public:
    LogRecorder()
    {
        connect(
            Logger::instance(), &Logger::logMessage, this,
            [this](const QDateTime&, const QString& title, const QString& message) {
                lines.append(title + QLatin1Char('|') + message);
            },
            Qt::DirectConnection);
    }
    QStringList lines;
};

} // namespace

// The worker on the test's own thread, talking to a real WebSocket peer.
class TestTradeClientWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginFrameFirstThenQueueInOrder();
    void loginKeyInsertedUnlessPresent_data();
    void loginKeyInsertedUnlessPresent();
    void requestWithoutAccountDropped();
    void messageTextGoesOutAsWritten();
    void stopConnectionDiscardsQueue();
    void requestHistoryBounds_data();
    void requestHistoryBounds();
    void repliesDispatched_data();
    void repliesDispatched();
    void loginReplyState_data();
    void loginReplyState();
    void priceReachesBufferAndSignal();
    void bufferTakesOnlyListedSymbols();
    void malformedPriceGoesNowhere();
    void loginReplyMustNameTheAccount_data();
    void loginReplyMustNameTheAccount();
    void loginReplyWithoutLoginSpeaksForAccount();
    void refusedLoginNoReconnect();
    void lostLoginReconnects();
    void refusedDuringReconnectClearsLogin();
    void unaskedLoginReplyChangesNothing_data();
    void unaskedLoginReplyChangesNothing();
    void emptyUrlOpensNothing();
    void newConnectionEndsOldOneFirst();

private:
    void connectAndLogIn(qint64 login = 77);
    bool waitPastArmedRetries();

    TradeServerPeer* peer = nullptr;
    TradeClientWorker* worker = nullptr;
    LogRecorder* log = nullptr;
};

void TestTradeClientWorker::initTestCase()
{
    registerMetaTypes();
}

void TestTradeClientWorker::init()
{
    peer = new TradeServerPeer;
    QVERIFY(peer->listen());
    worker = new TradeClientWorker;
    // The peer answers pings on this thread: on a starved machine a 1.5 s
    // pong wait would end connections these tests keep (the wait itself is
    // tested beside the keep-alive).
    worker->setPongTimeout(60000);
    log = new LogRecorder;
}

void TestTradeClientWorker::cleanup()
{
    delete worker;
    delete peer;
    delete log;
}

void TestTradeClientWorker::connectAndLogIn(qint64 login)
{
    QSignalSpy success(worker, &TradeClientWorker::loginSuccess);
    worker->startConnection(QUrl(peer->url()), login, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitForSignals(success, 1, 5000));
}

// Returns once every retry the worker has armed so far has run: the
// worker's thread (this one) runs its timers in the order they fall due,
// and this marker falls due after any retry armed before it (a retry's
// coarse timer runs at most 5 % off its delay), however slow the machine.
bool TestTradeClientWorker::waitPastArmedRetries()
{
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(Protocol::ReconnectDelayMs * 11 / 10);
    return waitForSignals(fired, 1, 60000);
}

// The login request is written at once on the open socket, ahead of every
// request queued while the socket was closed, which follow in order.
void TestTradeClientWorker::loginFrameFirstThenQueueInOrder()
{
    QSignalSpy connected(worker, &TradeClientWorker::websocketConnected);
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    worker->startConnection(QUrl(peer->url()), 5000123456LL, QStringLiteral("sécret"), QStringLiteral("Demo"));
    worker->sendJson(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 60, 100));
    worker->sendJson(ProtocolRequests::closePosition(42));
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 3; }));

    const QStringList frames = peer->frames();
    QCOMPARE(frames.at(0), QStringLiteral(R"({"id":5000123456,"password":"sécret","req_code":1,"type":3})"));
    QCOMPARE(parse(frames.at(1)).value("req_code").toInt(), 3);
    QCOMPARE(parse(frames.at(2)).value("order_id").toInt(), 42);
    for (const QString& frame : frames)
        QCOMPARE(frame, compact(parse(frame)));
    QCOMPARE(peer->originHeaders(), QStringList{QString()});
    QCOMPARE(connected.count(), 1);
    QCOMPARE(state.first(), (QList<QVariant>{true, false}));
    QVERIFY(log->lines.contains("Terminal|5000123456 try to connect to Demo"));
    QVERIFY(log->lines.contains("Network|Connected to Demo"));
    QVERIFY(waitUntil([&] { return log->lines.contains("Terminal|5000123456 login to Demo successfully "); }));
}

void TestTradeClientWorker::loginKeyInsertedUnlessPresent_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("inserted") << ProtocolRequests::closePosition(1) << qint64(5000123456LL);
    QTest::newRow("own value kept") << ProtocolRequests::closeAll(900, 0) << qint64(900);
    QTest::newRow("own zero kept") << ProtocolRequests::accountDataRefresh(0) << qint64(0);
}

void TestTradeClientWorker::loginKeyInsertedUnlessPresent()
{
    QFETCH(QJsonObject, request);
    QFETCH(qint64, expected);
    connectAndLogIn(5000123456LL);
    worker->sendJson(request);
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 2; }));
    const QJsonObject sent = parse(peer->frames().at(1));
    QCOMPARE(sent.value("login").toVariant().toLongLong(), expected);
    QJsonObject withoutLogin = sent;
    withoutLogin.remove("login");
    QJsonObject original = request;
    original.remove("login");
    QCOMPARE(withoutLogin, original);
}

void TestTradeClientWorker::requestWithoutAccountDropped()
{
    worker->sendJson(ProtocolRequests::closePosition(1)); // no account yet
    connectAndLogIn(0 + 12);
    QTest::qWait(200);
    QCOMPARE(peer->frames().size(), 1);

    worker->startConnection(QUrl(peer->url()), 0, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitUntil([&] { return peer->connectionCount() == 2 && peer->frames().size() >= 2; }));
    worker->sendJson(ProtocolRequests::closePosition(2));
    QTest::qWait(200);
    QCOMPARE(peer->frames().size(), 2); // the second login request only
}

void TestTradeClientWorker::messageTextGoesOutAsWritten()
{
    connectAndLogIn();
    const QString text = QStringLiteral("{ \"req_code\": 4, \"type\": 9, \"login\": 77, \"sub_type\": 1 }");
    worker->enqueueMessage(QString());
    worker->enqueueMessage(text);
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 2; }));
    QTest::qWait(100);
    QCOMPARE(peer->frames().mid(1), QStringList{text});
}

void TestTradeClientWorker::stopConnectionDiscardsQueue()
{
    connectAndLogIn();
    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    worker->stopConnection();
    worker->sendJson(ProtocolRequests::closePosition(1));
    worker->enqueueMessage(QStringLiteral("{\"req_code\":5,\"login\":77}"));
    QVERIFY(waitForSignals(disconnected));
    worker->stopConnection();

    peer->clearFrames();
    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    worker->sendJson(ProtocolRequests::closePosition(3));
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 2; }));
    QTest::qWait(200);
    QCOMPARE(peer->frames().size(), 2);
    QCOMPARE(parse(peer->frames().at(1)).value("order_id").toInt(), 3);
}

void TestTradeClientWorker::requestHistoryBounds_data()
{
    QTest::addColumn<int>("days");
    QTest::newRow("today") << 0;
    QTest::newRow("yesterday") << -1;
    QTest::newRow("a week") << -7;
}

// From local midnight `days` ago to local midnight tomorrow.
void TestTradeClientWorker::requestHistoryBounds()
{
    QFETCH(int, days);
    connectAndLogIn();
    const QDate today = QDate::currentDate();
    worker->requestHistory(days);
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 2; }));
    const QJsonObject sent = parse(peer->frames().at(1));
    QCOMPARE(sent.value("req_code").toInt(), 5);
    QCOMPARE(sent.value("login").toInt(), 77);
    QCOMPARE(sent.value("from").toVariant().toLongLong(),
             QDateTime(today.addDays(days), QTime(0, 0)).toSecsSinceEpoch());
    QCOMPARE(sent.value("to").toVariant().toLongLong(), QDateTime(today.addDays(1), QTime(0, 0)).toSecsSinceEpoch());
}

void TestTradeClientWorker::repliesDispatched_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("signalIndex"); // -1: nothing
    QTest::newRow("chart history") << R"({"res_code":3,"symbol":"EURUSD","array":[]})" << 0;
    QTest::newRow("open positions") << R"({"res_code":4,"array":[],"balance":10})" << 1;
    QTest::newRow("trade history") << R"({"res_code":5,"array":[]})" << 2;
    QTest::newRow("pending orders") << R"({"res_code":6,"array":[]})" << 3;
    QTest::newRow("trade response") << R"({"res_code":7,"status":10009})" << 4;
    QTest::newRow("symbol list") << R"({"res_code":8,"array":[{"symbol":"EURUSD"}]})" << 5;
    QTest::newRow("code as text") << R"({"res_code":"4","array":[]})" << -1;
    QTest::newRow("unknown code") << R"({"res_code":9})" << -1;
    QTest::newRow("no code") << R"({"array":[]})" << -1;
    QTest::newRow("array frame") << R"([{"res_code":4}])" << -1;
    QTest::newRow("not json") << "res_code 4" << -1;
}

// Each reply reaches its own signal whole; anything else changes nothing.
void TestTradeClientWorker::repliesDispatched()
{
    QFETCH(QString, frame);
    QFETCH(int, signalIndex);
    connectAndLogIn();
    QList<QSignalSpy*> spies{
        new QSignalSpy(worker, &TradeClientWorker::chartHistoryReceived),
        new QSignalSpy(worker, &TradeClientWorker::openPositionsReceived),
        new QSignalSpy(worker, &TradeClientWorker::tradeHistoryReceived),
        new QSignalSpy(worker, &TradeClientWorker::pendingOrdersReceived),
        new QSignalSpy(worker, &TradeClientWorker::tradeResponseReceived),
        new QSignalSpy(worker, &TradeClientWorker::symbolListReceived),
        new QSignalSpy(worker, &TradeClientWorker::symbolPriceReceived),
        new QSignalSpy(worker, &TradeClientWorker::loginSuccess),
        new QSignalSpy(worker, &TradeClientWorker::loginFail),
    };
    if (!QJsonDocument::fromJson(frame.toUtf8()).isObject())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Invalid JSON"));
    peer->pushText(frame);
    peer->push(QJsonObject{{"res_code", 7}, {"marker", true}}); // an end marker
    QVERIFY(waitUntil([&] { return spies.at(4)->count() >= 1 + (signalIndex == 4 ? 1 : 0); }));
    for (int i = 0; i < spies.size(); ++i) {
        const int expected = (i == signalIndex ? 1 : 0) + (i == 4 ? 1 : 0);
        QCOMPARE(spies.at(i)->count(), expected);
    }
    if (signalIndex >= 0)
        QCOMPARE(spies.at(signalIndex)->first().at(0).value<QJsonObject>(), parse(frame));
    qDeleteAll(spies);
}

void TestTradeClientWorker::loginReplyState_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<bool>("investor");
    QTest::newRow("no timezone, no flag") << QJsonObject() << 0 << false;
    QTest::newRow("east, investor") << QJsonObject{{"timezone", "+03:00"}, {"is_investor_password", true}} << 3 * 3600
                                    << true;
    QTest::newRow("west, main password") << QJsonObject{{"timezone", "-05:30"}, {"is_investor_password", false}}
                                         << -(5 * 3600 + 1800) << false;
    QTest::newRow("empty timezone") << QJsonObject{{"timezone", ""}} << 0 << false;
}

// An accepted login sets the zone and the read-only flag before it is
// announced: zone, then state, then the whole reply.
void TestTradeClientWorker::loginReplyState()
{
    QFETCH(QJsonObject, extra);
    QFETCH(int, offsetSeconds);
    QFETCH(bool, investor);
    SessionState session;
    session.setReadOnly(!investor);
    worker->setSessionState(&session);
    peer->setLoginReplyExtra(extra);
    QStringList order;
    int zoneOffset = 12345;
    bool investorAtSuccess = !investor;
    connect(worker, &TradeClientWorker::timeZoneChanged, this, [&](const QTimeZone& zone) {
        order << "zone";
        zoneOffset = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
    });
    connect(worker, &TradeClientWorker::stateChanged, this,
            [&](bool opened, bool loggedIn) { order << QStringLiteral("state %1 %2").arg(opened).arg(loggedIn); });
    connect(worker, &TradeClientWorker::loginSuccess, this, [&](const QJsonObject& info) {
        order << "success";
        investorAtSuccess = session.isReadOnly();
        QCOMPARE(info.value("login").toInt(), 77);
    });
    connectAndLogIn();
    QCOMPARE(order, (QStringList{"state 1 0", "zone", "state 1 1", "success"}));
    QCOMPARE(zoneOffset, offsetSeconds);
    QCOMPARE(investorAtSuccess, investor);
    worker->setSessionState(nullptr);
}

// Every price reply is announced; a buffer, once set, also gets the tick.
void TestTradeClientWorker::priceReachesBufferAndSignal()
{
    connectAndLogIn();
    peer->push(QJsonObject{{"res_code", 8}, {"array", QJsonArray{QJsonObject{{"symbol", "EURUSD"}}}}});
    QSignalSpy prices(worker, &TradeClientWorker::symbolPriceReceived);
    const QJsonObject price{{"res_code", 2},           {"symbol", "EURUSD"}, {"bid", 1.1}, {"ask", 1.1002},
                            {"timestamp", 1700000000}, {"volume", 1000},     {"digits", 5}};
    peer->push(price);
    QVERIFY(waitForSignals(prices));
    QCOMPARE(prices.first().at(0).value<QJsonObject>(), price);

    PriceDataBuffer buffer;
    buffer.setInterval(50);
    QSignalSpy batches(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.beginTimer();
    worker->setPriceDataBuffer(&buffer);
    peer->push(price);
    QVERIFY(waitForSignals(batches, 1, 3000));
    const TickData tick = batches.first().at(0).value<QList<TickData>>().value(0);
    QCOMPARE(tick.symbol, QStringLiteral("EURUSD"));
    QCOMPARE(tick.volume, 0.1);
    QCOMPARE(tick.digits, 5);

    worker->releasePriceDataBuffer(nullptr); // another buffer: kept
    worker->releasePriceDataBuffer(&buffer);
    peer->push(price);
    QVERIFY(waitForSignals(prices, 3));
    QTest::qWait(200);
    QCOMPARE(batches.count(), 1);
}

namespace {
QJsonObject quote(const QString& symbol, double bid)
{
    return QJsonObject{{"res_code", 2},       {"symbol", symbol},        {"bid", bid},
                       {"ask", bid + 0.0002}, {"timestamp", 1700000000}, {"digits", 5}};
}

QJsonObject symbolList(const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(QJsonObject{{"symbol", name}});
    return QJsonObject{{"res_code", 8}, {"array", array}};
}
} // namespace

// Ticks reach the buffer only for symbols of the session's latest list;
// before the list arrives they are announced but not held, and invented
// names never pile up. A new connection forgets the list.
void TestTradeClientWorker::bufferTakesOnlyListedSymbols()
{
    PriceDataBuffer buffer;
    buffer.setInterval(50);
    buffer.beginTimer();
    worker->setPriceDataBuffer(&buffer);
    QSignalSpy batches(&buffer, &PriceDataBuffer::tickUpdated);
    QSignalSpy prices(worker, &TradeClientWorker::symbolPriceReceived);
    connectAndLogIn();

    peer->push(quote("EURUSD", 1.1));
    QVERIFY(waitForSignals(prices, 1));
    peer->push(symbolList({"EURUSD", "GBPUSD"}));
    for (int i = 0; i < 300; ++i)
        peer->push(quote(QStringLiteral("INVENTED-%1").arg(i), 1.0));
    peer->push(quote("GBPUSD", 1.25));
    QVERIFY(waitForSignals(prices, 302));
    QVERIFY(waitForSignals(batches, 1, 3000));
    QTest::qWait(150);
    QStringList seen;
    for (const QList<QVariant>& arguments : qAsConst(batches))
        for (const TickData& t : arguments.at(0).value<QList<TickData>>())
            seen.append(t.symbol);
    QCOMPARE(seen, QStringList{"GBPUSD"});
    QCOMPARE(buffer.symbolCount(), 1);

    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitUntil([&] { return peer->connectionCount() == 2; }));
    peer->push(quote("EURUSD", 1.12));
    QVERIFY(waitForSignals(prices, 303));
    // The old connection's ticks went with it, and EURUSD is not listed
    // for the new one yet.
    QCOMPARE(buffer.symbolCount(), 0);
}

// A price frame that cannot be a quote is neither buffered nor announced,
// and a server repeating it does not flood the journal.
void TestTradeClientWorker::malformedPriceGoesNowhere()
{
    PriceDataBuffer buffer;
    buffer.setInterval(50);
    buffer.beginTimer();
    worker->setPriceDataBuffer(&buffer);
    connectAndLogIn();
    peer->push(symbolList({"EURUSD"}));
    QSignalSpy prices(worker, &TradeClientWorker::symbolPriceReceived);
    QSignalSpy responses(worker, &TradeClientWorker::tradeResponseReceived);
    QJsonObject bad = quote("EURUSD", 1.1);
    bad.insert("bid", "1.1");
    for (int i = 0; i < 200; ++i)
        peer->push(bad);
    peer->push(QJsonObject{{"res_code", 7}, {"marker", true}});
    QVERIFY(waitForSignals(responses));
    QCOMPARE(prices.count(), 0);
    QCOMPARE(buffer.symbolCount(), 0);
    QCOMPARE(log->lines.filter("Ignored a malformed price reply").size(), 1);
}

void TestTradeClientWorker::loginReplyMustNameTheAccount_data()
{
    QTest::addColumn<QJsonValue>("login");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the account") << QJsonValue(77) << true;
    QTest::newRow("the account as text") << QJsonValue("77") << true;
    QTest::newRow("the account as 77.0") << QJsonValue(77.0) << true;
    QTest::newRow("zero") << QJsonValue(0) << false;
    QTest::newRow("negative") << QJsonValue(-77) << false;
    QTest::newRow("another account") << QJsonValue(78) << false;
    QTest::newRow("another account as text") << QJsonValue("78") << false;
    QTest::newRow("text") << QJsonValue("../../x") << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    QTest::newRow("bool") << QJsonValue(true) << false;
    QTest::newRow("huge") << QJsonValue(1e300) << false;
}

// A reply naming any other account must not be taken as this login: the
// terminal would file folders and list entries under that number.
void TestTradeClientWorker::loginReplyMustNameTheAccount()
{
    QFETCH(QJsonValue, login);
    QFETCH(bool, accepted);
    peer->setLoginReplyExtra(QJsonObject{{"login", login}, {"timezone", "+03:00"}});
    QSignalSpy success(worker, &TradeClientWorker::loginSuccess);
    QSignalSpy fail(worker, &TradeClientWorker::loginFail);
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitUntil([&] { return success.count() + fail.count() > 0; }));
    QCOMPARE(success.count(), accepted ? 1 : 0);
    QCOMPARE(fail.count(), accepted ? 0 : 1);
    if (accepted)
        return;
    QCOMPARE(state.count(), 1); // the socket opening only
    QVERIFY(log->lines.contains("Terminal|77 login failed to Demo"));
    QCOMPARE(log->lines.filter(QRegularExpression("^Terminal\\|77 login to Demo refused")).size(), 1);
    peer->dropConnection();
    QTest::qWait(3500);
    QCOMPARE(peer->connectionCount(), 1);
}

void TestTradeClientWorker::loginReplyWithoutLoginSpeaksForAccount()
{
    peer->setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    QSignalSpy success(worker, &TradeClientWorker::loginSuccess);
    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitUntil([&] { return peer->hasClient() && !peer->frames().isEmpty(); }));
    peer->push(QJsonObject{{"res_code", 1}, {"state", 1}});
    QVERIFY(waitForSignals(success));
    QCOMPARE(success.first().at(0).value<QJsonObject>().value("login").toVariant().toLongLong(), 77LL);
}

// A refused login: loginFail, no state change, socket left open, and no
// reconnect after the server drops it.
void TestTradeClientWorker::refusedLoginNoReconnect()
{
    peer->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
    QSignalSpy fail(worker, &TradeClientWorker::loginFail);
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("bad"), QStringLiteral("Demo"));
    QVERIFY(waitForSignals(fail));
    QCOMPARE(state.count(), 1); // the socket opening only
    QVERIFY(log->lines.contains("Terminal|77 login failed to Demo"));
    QTest::qWait(300);
    QVERIFY(peer->hasClient());

    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    QSignalSpy failed(worker, &TradeClientWorker::errorOccurred);
    peer->dropConnection();
    // The drop's error and close have been handled, arming whatever retry
    // they arm; once it is due the worker has had its chance to reconnect.
    QVERIFY(waitForSignals(disconnected));
    QVERIFY(waitForSignals(failed));
    QVERIFY(waitPastArmedRetries());
    QVERIFY(!log->lines.contains("Network|Retry to connect to Demo"));
    QCOMPARE(peer->connectionCount(), 1);
}

// A lost connection after a good login comes back 3000 ms later and logs in
// again with the same account and password.
void TestTradeClientWorker::lostLoginReconnects()
{
    connectAndLogIn();
    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    QElapsedTimer clock;
    clock.start();
    peer->dropConnection();
    QVERIFY(waitForSignals(disconnected));
    QCOMPARE(state.first(), (QList<QVariant>{false, true}));
    QVERIFY2(waitUntil([&] { return peer->connectionCount() == 2 && peer->frames().size() == 2; }, 8000),
             qPrintable(QStringLiteral("%1 connections, %2 frames; log: %3")
                            .arg(peer->connectionCount())
                            .arg(peer->frames().size())
                            .arg(log->lines.join(QLatin1String(" / ")))));
    QVERIFY2(clock.elapsed() >= 2800, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(peer->frames().at(1), peer->frames().at(0));
    QVERIFY(log->lines.contains("Network|Disconnected from Demo: the connection ended without a close code"));
    QVERIFY(log->lines.contains("Network|Network closed forcibly"));
    // The loss armed two retries (its error and its close); once both have
    // run, the second must neither have opened a second socket nor aborted
    // the one the first opened: the loss is retried once.
    QVERIFY(waitPastArmedRetries());
    QCOMPARE(log->lines.count("Network|Retry to connect to Demo"), 1);
    QCOMPARE(peer->connectionCount(), 2);
    QVERIFY(peer->hasClient());
}

// A login refused on a reconnect ends the logged-in state and announces it,
// so the refused password is not sent again every 3000 ms.
void TestTradeClientWorker::refusedDuringReconnectClearsLogin()
{
    connectAndLogIn();
    peer->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
    QSignalSpy fail(worker, &TradeClientWorker::loginFail);
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    peer->dropConnection();
    QVERIFY(waitForSignals(fail, 1, 8000));
    QCOMPARE(state.last(), (QList<QVariant>{true, false}));

    peer->dropConnection();
    QTest::qWait(4500);
    QCOMPARE(peer->connectionCount(), 2);
    QCOMPARE(fail.count(), 1);
}

void TestTradeClientWorker::unaskedLoginReplyChangesNothing_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::newRow("refusal") << QJsonObject{{"res_code", 1}, {"state", 0}};
    QTest::newRow("refusal of the account") << QJsonObject{{"res_code", 1}, {"state", 0}, {"login", 77}};
    QTest::newRow("refusal of another account") << QJsonObject{{"res_code", 1}, {"state", 0}, {"login", 78}};
    QTest::newRow("acceptance of another account") << QJsonObject{{"res_code", 1}, {"state", 1}, {"login", 78}};
    QTest::newRow("acceptance again") << QJsonObject{{"res_code", 1}, {"state", 1}, {"login", 77}};
}

// In the middle of a session a login reply answers no request of ours: it
// is logged and changes nothing, and the session still comes back after a
// drop and logs in again.
void TestTradeClientWorker::unaskedLoginReplyChangesNothing()
{
    QFETCH(QJsonObject, reply);
    connectAndLogIn();
    QSignalSpy success(worker, &TradeClientWorker::loginSuccess);
    QSignalSpy fail(worker, &TradeClientWorker::loginFail);
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    QSignalSpy zone(worker, &TradeClientWorker::timeZoneChanged);
    QSignalSpy answers(worker, &TradeClientWorker::tradeResponseReceived);
    peer->push(reply);
    peer->push(QJsonObject{{"res_code", 7}, {"status", 1}}); // read after the reply
    QVERIFY(waitForSignals(answers));
    QCOMPARE(success.count() + fail.count() + state.count() + zone.count(), 0);
    QVERIFY2(log->lines.contains("Terminal|77 ignored a login reply from Demo that answers no login request"),
             qPrintable(log->lines.join(QLatin1String(" / "))));
    QVERIFY(!log->lines.contains("Terminal|77 login failed to Demo"));

    peer->dropConnection();
    QVERIFY(waitForSignals(success, 1, 15000));
    QCOMPARE(peer->connectionCount(), 2);
    QCOMPARE(fail.count(), 0);
    QCOMPARE(state.first(), (QList<QVariant>{false, true}));
    QCOMPARE(state.last(), (QList<QVariant>{true, true}));
}

void TestTradeClientWorker::emptyUrlOpensNothing()
{
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    worker->startConnection(QUrl(), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    worker->sendJson(ProtocolRequests::closePosition(1));
    QTest::qWait(300);
    QCOMPARE(state.count(), 0);
    QVERIFY(!log->lines.contains("Terminal|77 try to connect to Demo"));
    // The queued request waits for a connection.
    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 2; }));
    QCOMPARE(parse(peer->frames().at(1)).value("order_id").toInt(), 1);
}

// A new connection while logged in: the old one is closed and announced
// under its own server name, the new one starts from the login request, and
// a request sent meanwhile follows that login under the new account.
void TestTradeClientWorker::newConnectionEndsOldOneFirst()
{
    connectAndLogIn();
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    QSignalSpy success(worker, &TradeClientWorker::loginSuccess);
    log->lines.clear();
    peer->clearFrames();
    worker->startConnection(QUrl(peer->url()), 78, QStringLiteral("pw2"), QStringLiteral("Live"));
    worker->sendJson(ProtocolRequests::closePosition(5));
    QVERIFY(waitForSignals(success));
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 2; }));

    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(state.value(0), (QList<QVariant>{false, false}));
    QCOMPARE(state.value(1), (QList<QVariant>{true, false}));
    QCOMPARE(log->lines.mid(0, 3), (QStringList{"Network|Disconnected from Demo: closed by the terminal with code 1000",
                                                "Terminal|78 try to connect to Live", "Network|Connected to Live"}));
    QCOMPARE(parse(peer->frames().at(0)).value("id").toInt(), 78);
    QCOMPARE(parse(peer->frames().at(1)).value("login").toInt(), 78);
    QTest::qWait(3500); // the deliberate close arms no retry
    QCOMPARE(peer->connectionCount(), 2);
    QVERIFY(!log->lines.contains("Network|Retry to connect to Live"));
}

QTEST_GUILESS_MAIN(TestTradeClientWorker)
#include "tst_tradeclientworker.moc"
