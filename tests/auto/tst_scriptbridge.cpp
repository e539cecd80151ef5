// The script bridge as scripts meet it: Python code running on a thread of
// its own calls quillon.bridge against a main window logged in to a local
// trade server. Reads come back as copies of what the server sent; each
// request method puts its frame on the wire, paced by the rate limiter and
// refused for a read-only login; work that belongs to the GUI thread runs
// there, with a bounded, cancellable wait.

#include "ChartManager.h"
#include "EmbeddedPython.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "PositionDataStore.h"
#include "SymbolDataStorage.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeReplies.h"
#include "WrongThreadCalls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <atomic>

using TestHelpers::waitUntil;

namespace {

// The exact line the bridge logs when a read-only login refuses a trade request;
// readOnlyLoginTradesNothing counts script log lines holding it and expects one per refused call.
const QString readOnlyRefusal = QStringLiteral("Request refused: Trade operations restricted in Read Only Mode.");

// Wrapping the text in brackets lets any JSON value parse, not just an object or array: "[[678,
// 3]]" becomes "[[[678, 3]]]", whose first element is the two-level list compared against the
// script's result.
QJsonValue parsed(const QString& json)
{
    return QJsonDocument::fromJson(QStringLiteral("[%1]").arg(json).toUtf8()).array().first();
}

// Subset match: every key of expected must be in frame with an equal value, and extra keys in
// frame are ignored, so {"req_code":4,"type":5} holds for a frame that also carries login and
// marker.
bool holds(const QJsonObject& frame, const QJsonObject& expected)
{
    for (auto key = expected.begin(); key != expected.end(); ++key) {
        // A key missing from frame yields an undefined value, which equals no expected value, so
        // the match fails rather than passing by default.
        if (frame.value(key.key()) != key.value())
            return false;
    }
    return true;
}

// Builds a chart history reply of bars candles spaced period minutes apart, bar i opening at 1+i,
// so any bar's index can be read back from its prices.
QJsonObject chartReply(const QString& symbol, int period, int bars)
{
    QJsonArray array;
    for (int i = 0; i < bars; ++i) {
        // Worked case: period 60 and i 150 give datetime 1700000000 + 540000, open 151, high 152,
        // low 150.5 and close 151.5, the first of the last hundred bars checked in
        // candlesFromAHistoryRequest.
        array.append(QJsonObject{{"datetime", 1700000000 + i * period * 60},
                                 {"open", 1.0 + i},
                                 {"high", 2.0 + i},
                                 {"low", 0.5 + i},
                                 {"close", 1.5 + i}});
    }
    // res_code 3 matches the req_code 3 of the history request the bridge sends, and symbol and
    // interval name the series the bars belong to.
    return QJsonObject{{"res_code", 3}, {"symbol", symbol}, {"interval", period}, {"array", array}};
}

} // namespace

// Each test logs in to a fresh session through startSession and cleanup drops it afterwards, while
// one embedded interpreter serves every test in the case.
class TestScriptBridge : public QObject
{
    Q_OBJECT

private slots:
    // Registers meta types and creates the one interpreter that all tests share, which is why a
    // module attribute set by one run is still there in the next.
    void initTestCase();
    void cleanupTestCase();
    // Runs after every test: drops the session so the next test starts on a new window and server
    // peer, and empties the collected script log.
    void cleanup();

    void readsCopiesOfWhatTheServerSent();
    void candlesFromAHistoryRequest();
    void requestFrames_data();
    void requestFrames();
    void rejectedArgumentsSendNothing_data();
    void rejectedArgumentsSendNothing();
    void burstThenPacedInCallOrder();
    void kindsHaveTheirOwnBuckets();
    void fullQueueDropsRequests();
    void pacingHoldsWhileTheGuiThreadIsBlocked();
    void aRequestOnItsWayWhenStoppedIsRefusedAloud();
    void aStoppedRunSendsNothingAtOnce();
    void requestsLetThroughAtOnceRunOnTheGuiThread();
    void lastTradeResponseGoesWithTheLogin();
    void readOnlyLoginTradesNothing();
    void everyTradeResponseIsKept();
    void terminalCallsRunOnTheGuiThread();
    void guiCallTimesOutWhileTheGuiThreadWaits();
    void guiCallIsCancelled();
    void hammeredReadsStayConsistent();
    void laterRunsSeeTheSameBridge();
    void readmeExamplePrintsTheNewAnswer();
    void refusalFloodIsCountedNotLoggedLineByLine();

private:
    // Logs in a new session, optionally read-only, hooks the bridge's log lines into scriptLog and
    // clears the frames the window itself sent, so each test sees only its own requests.
    bool startSession(bool readOnly = false);
    // findChild returns null while the window holds no ScriptBridge; startSession treats that as a
    // failed start.
    ScriptBridge* bridge() const { return session->window->findChild<ScriptBridge*>(); }
    // The static_cast assumes the session's window is a TestWindow; it gives the stores and chart
    // manager the bridge reads from.
    TerminalContext* services() const { return static_cast<TestWindow*>(session->window.get())->terminal(); }
    // Runs the code in the embedded interpreter against the current bridge; the Run it returns
    // carries finished, error and the result text.
    EmbeddedPython::Run run(const QString& code) { return EmbeddedPython::run(code, bridge()); }
    // Parses the JSON text the script left as its result; a failed script is only warned about, so
    // the caller's compare is what fails.
    QJsonValue runForResult(const QString& code);
    // The first frame holding every expected key, waiting for it.
    QJsonObject waitForFrame(const QJsonObject& expected, int timeoutMs = 5000);
    // Frames the peer has received whose req_code equals reqCode, in arrival order.
    QList<QJsonObject> framesWith(int reqCode) const;
    // Checks the frames already received once, without waiting, despite its name.
    bool waitForFrameNow(const QJsonObject& expected) const;

    // One interpreter for the whole case; it is reset only after the last session is gone.
    std::unique_ptr<EmbeddedPython> python;
    // Window, trade client and local server peer of the running test; null between tests.
    std::unique_ptr<TerminalSession> session;
    // English text of every line the bridge logged during the current test.
    QStringList scriptLog;
};

// registerMetaTypes comes before the interpreter starts, so queued signals carrying the project's
// types can be delivered from the first test on.
void TestScriptBridge::initTestCase()
{
    registerMetaTypes();
    python = std::make_unique<EmbeddedPython>();
}

void TestScriptBridge::cleanupTestCase()
{
    // cleanup has already dropped the last session, so the interpreter goes only after the bridge
    // that used it.
    python.reset();
}

void TestScriptBridge::cleanup()
{
    session.reset();
    scriptLog.clear();
}

bool TestScriptBridge::startSession(bool readOnly)
{
    session = std::make_unique<TerminalSession>();
    QJsonObject extra;
    // is_investor_password in the login extras makes the session read-only, which the bridge
    // honours by refusing trade requests.
    if (readOnly)
        extra.insert("is_investor_password", true);
    // Either a failed login or a window without a bridge fails the start; each test checks this
    // with QVERIFY.
    if (!session->start(extra) || !bridge())
        return false;
    // The window as context object disconnects the lambda when the window is destroyed, so a
    // dropped session can no longer write into scriptLog.
    connect(bridge(), &ScriptBridge::logMessage, session->window.get(),
            [this](const LogText& line) { scriptLog << line.english(); });
    // The window's own requests after the login come first; then a clean slate.
    waitUntil([this] { return !framesWith(5).isEmpty() && waitForFrameNow({{"req_code", 4}, {"type", 5}}); });
    // The result of the wait above is not checked; the extra 50 ms lets any stragglers of the
    // window's own burst arrive before the frames are cleared.
    QTest::qWait(50);
    // After this a test's frame counts start at zero, which rejectedArgumentsSendNothing relies on
    // when it expects exactly one frame.
    session->peer.clearFrames();
    return true;
}

QJsonValue TestScriptBridge::runForResult(const QString& code)
{
    // A script that did not finish or raised is reported with its error text; the result is still
    // parsed, so the mismatch shows in the caller's compare.
    const EmbeddedPython::Run outcome = run(code);
    if (!outcome.finished || !outcome.error.isEmpty())
        qWarning("script failed: %s", qPrintable(outcome.error));
    return parsed(outcome.result);
}

QJsonObject TestScriptBridge::waitForFrame(const QJsonObject& expected, int timeoutMs)
{
    QJsonObject found;
    // Polls every frame received so far until one holds the expected keys or timeoutMs passes; on
    // timeout found stays empty, which callers test with isEmpty().
    waitUntil(
        [&] {
            for (const QJsonObject& frame : session->peer.requests()) {
                if (holds(frame, expected)) {
                    found = frame;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool TestScriptBridge::waitForFrameNow(const QJsonObject& expected) const
{
    // One pass over the frames received so far; startSession uses it inside its own wait.
    const QList<QJsonObject> frames = session->peer.requests();
    return std::any_of(frames.begin(), frames.end(), [&](const QJsonObject& frame) { return holds(frame, expected); });
}

QList<QJsonObject> TestScriptBridge::framesWith(int reqCode) const
{
    QList<QJsonObject> frames;
    // A frame without req_code converts to 0, so it never counts for a real code.
    for (const QJsonObject& frame : session->peer.requests()) {
        if (frame.value("req_code").toInt() == reqCode)
            frames << frame;
    }
    return frames;
}

void TestScriptBridge::readsCopiesOfWhatTheServerSent()
{
    // The session starts with no quotes, positions or orders; every value the script reads below
    // comes from the pushes that follow.
    QVERIFY(startSession());
    TradeServerPeer& peer = session->peer;
    // Back to back, as a server sends them: the quote may be flushed before
    // the list is delivered, and must still arrive.
    peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}}));
    peer.push(TradeReplies::price({"EURUSD", 1.1, 1.1002, 5, 1700000100}));
    // Ticket 5000000001 is above 2^32, so it only survives the round trip if tickets are carried
    // as 64-bit integers.
    TradeReplies::PositionSpec buy{5000000001, "EURUSD", "buy", 0.1, 1.09};
    TradeReplies::PositionSpec sell{12345, "GBPUSD", "sell", 0.2, 1.25};
    peer.push(TradeReplies::openPositions({TradeReplies::position(buy), TradeReplies::position(sell)}, 1000, 0, 0));
    TradeReplies::OrderSpec order{678, "EURUSD", 3, 0.1, 1.2};
    peer.push(TradeReplies::pendingOrders({TradeReplies::pendingOrder(order)}));
    // The script reads only after the tick, both positions and the order have reached the bridge
    // and stores, so its answers do not depend on timing.
    QVERIFY(waitUntil([this] { return bridge()->latestTick("EURUSD").has_value(); }, 10000));
    QVERIFY(waitUntil([this] { return services()->positionStore()->openPositions().size() == 2; }, 10000));
    QVERIFY(waitUntil([this] { return services()->positionStore()->pendingOrders().size() == 1; }, 10000));

    // One script reads every getter and packs the answers into a dict; get_tick takes the symbol
    // as bytes here, and the unknown symbols check the empty cases.
    const QJsonObject result = runForResult(R"(
result = {
    "connected": bridge.is_connected(), "logged_in": bridge.is_logged_in(),
    "login": bridge.login(), "broker": bridge.broker_name(),
    "latest": bridge.latest_tick("EURUSD"), "never_ticked": bridge.latest_tick("XAUUSD"),
    "tick_bid": bridge.get_tick(b"EURUSD")["bid"], "tick_unknown": bridge.get_tick("NOPE"),
    "info_step": bridge.get_symbol_info("EURUSD")["volume_step"], "info_unknown": bridge.get_symbol_info("NOPE"),
    "positions": [[p["ticket"], p["type"], p["volume"]] for p in bridge.get_open_positions()],
    "orders": [[o["order"], o["type"]] for o in bridge.get_pending_orders()],
    "history": bridge.get_history_positions(),
    "last_response": bridge.get_last_trade_response(),
    "indicator": bridge.get_indicator_data("EURUSD", "Bollinger"),
    "replicating": bridge.is_trade_replication_running(),
}
)")
                                   .toObject();
    QCOMPARE(result.value("connected"), QJsonValue(true));
    QCOMPARE(result.value("logged_in"), QJsonValue(true));
    QCOMPARE(result.value("login").toInt(), int(TerminalSession::Login));
    QCOMPARE(result.value("broker").toString(), TerminalSession::server());
    // The tick is compared as a whole object, so any key the bridge adds or drops fails the test,
    // not only a changed value.
    QCOMPARE(result.value("latest").toObject(), (QJsonObject{{"symbol", "EURUSD"},
                                                             {"bid", 1.1},
                                                             {"ask", 1.1002},
                                                             {"volume", 0},
                                                             {"timestamp", 1700000000},
                                                             {"server_time", 1700000100},
                                                             {"digits", 5}}));
    // A known symbol that never ticked and an unknown one both come back as None, not as an empty
    // dict.
    QVERIFY(result.value("never_ticked").isNull());
    QCOMPARE(result.value("tick_bid").toDouble(), 1.1);
    QVERIFY(result.value("tick_unknown").isNull());
    // The expected step is read from the symbol store itself, so the test holds whatever volume
    // step the symbol list gives.
    QCOMPARE(result.value("info_step").toInt(), int(services()->symbolStore()->symbolInfo("EURUSD").volumeStep));
    QVERIFY(result.value("info_unknown").isNull());
    // The expected list has ticket 12345 before 5000000001, the reverse of the push order; the
    // compare fixes that order.
    QCOMPARE(result.value("positions"), parsed(R"([[12345, "sell", 0.2], [5000000001, "buy", 0.1]])"));
    QCOMPARE(result.value("orders"), parsed("[[678, 3]]"));
    QCOMPARE(result.value("history"), QJsonValue(QJsonArray()));
    QVERIFY(result.value("last_response").isNull());
    QCOMPARE(result.value("indicator"), QJsonValue(QJsonObject())); // no chart windows yet
    QCOMPARE(result.value("replicating"), QJsonValue(false));
}

void TestScriptBridge::candlesFromAHistoryRequest()
{
    QVERIFY(startSession());
    // Without the connection below no chart window exists, so history replies would reach no one.
    ChartManager* charts = services()->chartManager();
    // As a chart window does: history replies go to the chart manager.
    connect(session->client.get(), &TradeClient::chartHistoryReceived, charts,
            &ChartManager::updateChartHistoryFromServer);

    // Only symbol and period are given; the frame checked next shows from defaults to 0, to to -1
    // and login is added.
    QCOMPARE(run(R"(bridge.request_history("EURUSD", 60))").error, QString());
    const QJsonObject request = waitForFrame({{"req_code", 3}});
    QCOMPARE(request, (QJsonObject{{"req_code", 3},
                                   {"symbol", "EURUSD"},
                                   {"interval", 60},
                                   {"from", 0},
                                   {"to", -1},
                                   {"login", TerminalSession::Login}}));
    // 250 one-hour bars for EURUSD, in the series the history request named.
    session->peer.push(chartReply("EURUSD", 60, 250));
    QVERIFY(waitUntil([&] { return charts->candles("EURUSD", 60).size() == 250; }));

    // The script asks for the last 100 bars, checks their timestamps are ascending, tries edge
    // limits and reads a series that does not exist.
    const QJsonObject result = runForResult(R"(
def times(bars): return [b["timestamp"] for b in bars]
last100 = bridge.recent_candles("EURUSD", 60, 100)
result = {
    "first_of_100": last100[0], "count_100": len(last100),
    "in_order": times(last100) == sorted(times(last100)),
    "all": [len(bridge.recent_candles("EURUSD", 60, limit)) for limit in (0, -5, 250, 400)],
    "default_limit": len(bridge.recent_candles("EURUSD", period=60)),
    "unknown": bridge.recent_candles("NOPE", 60),
    "other_period": bridge.recent_candles("EURUSD", True),
}
)")
                                   .toObject();
    // The last 100 of 250 bars start at index 150, so the first returned bar is 1700000000 + 150 *
    // 3600 with open 151, as chartReply builds it.
    QCOMPARE(result.value("count_100").toInt(), 100);
    QCOMPARE(result.value("first_of_100").toObject(), (QJsonObject{{"timestamp", 1700000000 + 150 * 3600},
                                                                   {"open", 151.0},
                                                                   {"high", 152.0},
                                                                   {"low", 150.5},
                                                                   {"close", 151.5}}));
    QCOMPARE(result.value("in_order"), QJsonValue(true));
    // Limits 0 and -5 return every bar, and 400 is capped at the 250 there are, so all four give
    // 250.
    QCOMPARE(result.value("all"), parsed("[250, 250, 250, 250]"));
    // With no limit given, 100 bars come back out of 250.
    QCOMPARE(result.value("default_limit").toInt(), 100);
    QCOMPARE(result.value("unknown"), QJsonValue(QJsonArray()));
    // True passes as the period 1, since a Python bool is an int; EURUSD has no one-minute series,
    // so the result is empty, and the check below shows the read did not create one.
    QCOMPARE(result.value("other_period"), QJsonValue(QJsonArray()));
    // Reading a series nobody has leaves nothing behind: the first bars that
    // arrive for it start it as usual.
    charts->appendCandleStick("NOPE", 60, 1700000000, 1, 1, 1, 1);
    QVERIFY(charts->candles("NOPE", 60).isEmpty());
    QVERIFY(charts->candles("EURUSD", 1).isEmpty());
}

void TestScriptBridge::requestFrames_data()
{
    // Each row gives a call, the JSON subset its frame must hold and the keys the frame must not
    // carry.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("absent");
    // Volume goes out in units of a hundredth of a hundredth of a lot: 0.01 lot gives 100, and the
    // rows below give 1 lot as 10000 and 0.25 as 2500.
    QTest::newRow("buy, 0.01 lot, no stops")
        << R"(bridge.create_buy_order("EURUSD", 0.01))"
        << R"({"req_code":4,"type":0,"order_type":0,"symbol":"EURUSD","volume":100,"login":5001})"
        << QStringList{"sl", "tp", "price", "t_time"};
    QTest::newRow("sell, whole lots from an int, bytes symbol")
        << R"(bridge.create_sell_order(b"EURUSD", 1, sl=1.0850, tp=1.2))"
        << R"({"req_code":4,"type":0,"order_type":1,"symbol":"EURUSD","volume":10000,"sl":1.085,"tp":1.2})"
        << QStringList{"price"};
    // With no expiry t_time is 0 and exp_mins is absent; an expiry, even 0, gives t_time 2 and
    // exp_mins, so zero and omitted are told apart.
    QTest::newRow("buy limit, good till cancelled")
        << R"(bridge.create_buy_limit_order("EURUSD", 0.25, 1.05))"
        << R"({"req_code":4,"type":0,"order_type":2,"volume":2500,"price":1.05,"t_time":0})"
        << QStringList{"exp_mins", "s_price", "sl", "tp"};
    QTest::newRow("sell limit, expiry 0")
        << R"(bridge.create_sell_limit_order("EURUSD", 0.1, 1.2, expiration_minutes=0))"
        << R"({"req_code":4,"type":0,"order_type":3,"volume":1000,"price":1.2,"t_time":2,"exp_mins":0})"
        << QStringList{"s_price"};
    QTest::newRow("buy stop, expiry 90")
        << R"(bridge.create_buy_stop_order("EURUSD", 0.1, 1.3, 1.25, 1.4, 90))"
        << R"({"order_type":4,"price":1.3,"sl":1.25,"tp":1.4,"t_time":2,"exp_mins":90})" << QStringList{};
    QTest::newRow("sell stop") << R"(bridge.create_sell_stop_order(symbol="GBPUSD", volume=0.5, price=1.2))"
                               << R"({"order_type":5,"symbol":"GBPUSD","volume":5000,"price":1.2,"t_time":0})"
                               << QStringList{};
    QTest::newRow("buy stop limit") << R"(bridge.create_buy_stop_limit_order("EURUSD", 0.1, 1.1, 1.09))"
                                    << R"({"order_type":6,"price":1.1,"s_price":1.09,"t_time":0})"
                                    << QStringList{"exp_mins"};
    QTest::newRow("sell stop limit by keyword")
        << R"(bridge.create_sell_stop_limit_order("EURUSD", 0.1, price=1.0, stop_price=1.01, expiration_minutes=5))"
        << R"({"order_type":7,"price":1.0,"s_price":1.01,"t_time":2,"exp_mins":5})" << QStringList{};
    // Closing by ticket sends type 4 with the order id and no symbol; the ticket is above 2^32.
    QTest::newRow("close position, wide ticket")
        << R"(bridge.close_position(5000000001))"
        << R"({"req_code":4,"type":4,"order_id":5000000001,"login":5001})" << QStringList{"symbol"};
    QTest::newRow("delete order") << R"(bridge.delete_order(order_id=678))"
                                  << R"({"req_code":4,"type":3,"order_id":678})" << QStringList{};
    // close_all reads its mode without regard to case: "Profit" gives sub_type 1 and "LOSS"
    // sub_type 2, and no mode gives 0.
    QTest::newRow("close all in profit") << R"(bridge.close_all("Profit"))"
                                         << R"({"req_code":4,"type":9,"sub_type":1,"login":5001})" << QStringList{};
    QTest::newRow("close all in loss") << R"(bridge.close_all(mode="LOSS"))"
                                       << R"({"req_code":4,"type":9,"sub_type":2,"login":5001})" << QStringList{};
    QTest::newRow("close all") << R"(bridge.close_all())"
                               << R"({"req_code":4,"type":9,"sub_type":0,"login":5001})" << QStringList{};
    // send_json adds the login to the script's own object, and Python True becomes JSON true.
    QTest::newRow("a request object of the script's own")
        << R"(bridge.send_json({"req_code": 4, "type": 5, "marker": "mine", "flag": True}))"
        << R"({"req_code":4,"type":5,"marker":"mine","flag":true,"login":5001})" << QStringList{};
    // The raw text already holds login 5001, so the expected login confirms it went out as
    // written.
    QTest::newRow("a raw text") << R"(bridge.send_raw('{"req_code":5,"from":0,"to":-1,"login":5001,"raw":1}'))"
                                << R"({"req_code":5,"raw":1,"login":5001})" << QStringList{};
    // None for from sends 0, and a given to replaces the default -1.
    QTest::newRow("history with None and a time")
        << R"(bridge.request_history("EURUSD", 60, None, 1700000000))"
        << R"({"req_code":3,"from":0,"to":1700000000,"interval":60})" << QStringList{};
    // from is passed through a dict because it is a Python keyword and cannot be written as a
    // keyword argument.
    QTest::newRow("history with from through a dict")
        << R"(bridge.request_history("EURUSD", 5, **{"from": 1600000000}))"
        << R"({"req_code":3,"from":1600000000,"to":-1,"interval":5})" << QStringList{};
}

void TestScriptBridge::requestFrames()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(QStringList, absent);
    QVERIFY(startSession());
    const EmbeddedPython::Run outcome = run(code);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, QString());
    // Waits up to five seconds for a frame holding the row's subset; on failure every frame
    // received is printed.
    const QJsonObject frame = waitForFrame(parsed(expected).toObject());
    QVERIFY2(!frame.isEmpty(), qPrintable(session->peer.frames().join('\n')));
    for (const QString& key : absent)
        QVERIFY2(!frame.contains(key), qPrintable(key));
}

// Each row's call must fail before anything is sent; the error column is the Python exception type
// its message starts with.
void TestScriptBridge::rejectedArgumentsSendNothing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    // 70000 and -1 are outside the range of a quint16 port, so argument conversion refuses them.
    QTest::newRow("port too large") << "bridge.start_trade_replication(70000)"
                                    << "TypeError";
    QTest::newRow("negative port") << "bridge.start_trade_replication(-1)"
                                   << "TypeError";
    QTest::newRow("float period") << "bridge.recent_candles('EURUSD', 60.0)"
                                  << "TypeError";
    QTest::newRow("text volume") << "bridge.create_buy_order('EURUSD', '1')"
                                 << "TypeError";
    // 2**63 is one past the largest qint64, so the ticket cannot be converted.
    QTest::newRow("ticket of 2^63") << "bridge.close_position(2**63)"
                                    << "TypeError";
    QTest::newRow("None symbol") << "bridge.get_tick(None)"
                                 << "TypeError";
    QTest::newRow("missing volume") << "bridge.create_buy_order('EURUSD')"
                                    << "TypeError";
    QTest::newRow("unknown keyword") << "bridge.close_all(how='all')"
                                     << "TypeError";
    QTest::newRow("list payload") << "bridge.send_json([1])"
                                  << "TypeError";
    // Scripts reach the bridge through the module's bridge object only; the type itself cannot be
    // constructed.
    QTest::newRow("no constructor") << "quillon.Bridge()"
                                    << "TypeError";
    // These RuntimeError rows pass argument conversion but fail when the object is turned into
    // JSON: a non-text key, an integer beyond 64 bits, NaN, and 2**60 + 1, which a double cannot
    // hold exactly.
    QTest::newRow("int key") << "bridge.send_json({1: 2})"
                             << "RuntimeError";
    QTest::newRow("2^64 inside") << "bridge.send_json({'req_code': 4, 'v': [2**64]})"
                                 << "RuntimeError";
    QTest::newRow("ticket JSON would round") << "bridge.send_json({'order_id': 2**60 + 1})"
                                             << "RuntimeError";
    QTest::newRow("NaN price") << "bridge.send_json({'price': float('nan')})"
                               << "RuntimeError";
}

void TestScriptBridge::rejectedArgumentsSendNothing()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    QVERIFY(startSession());
    const EmbeddedPython::Run outcome = run(code);
    QVERIFY(outcome.finished);
    // The error text starts with the exception type and a colon, so "TypeError" does not also
    // match some longer name.
    QVERIFY2(outcome.error.startsWith(error + ":"), qPrintable(outcome.error));
    // Whatever went out would come before this marker.
    QCOMPARE(run(R"(bridge.send_raw('{"req_code":5,"marker":1}'))").error, QString());
    QVERIFY(!waitForFrame({{"marker", 1}}).isEmpty());
    // Frames were cleared by startSession, so the marker must be the only one; a second frame
    // means the rejected call sent something.
    QVERIFY2(session->peer.frames().size() == 1, qPrintable(session->peer.frames().join(QLatin1Char(10))));
}

void TestScriptBridge::burstThenPacedInCallOrder()
{
    QVERIFY(startSession());
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    // Arrival times are measured from just before the script runs, one per frame the peer
    // receives.
    connect(&session->peer, &TradeServerPeer::frameReceived, this,
            [&](const QString&) { arrivals << clock.elapsed(); });
    // Fifteen orders of 0.01 to 0.15 lots, so each frame's volume, 100 to 1500, tells which call
    // it came from.
    QCOMPARE(run("for i in range(1, 16): bridge.create_buy_order('EURUSD', i / 100)").error, QString());
    QVERIFY(waitUntil([&] { return framesWith(4).size() == 15; }, 10000));
    QList<int> volumes;
    for (const QJsonObject& frame : framesWith(4))
        volumes << frame.value("volume").toInt();
    // Deferred requests keep call order: volumes rise in steps of 100 exactly as the loop issued
    // them.
    QCOMPARE(volumes, (QList<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500}));
    // Ten tokens at once, then ten a second: the 15th request cannot leave
    // before half a second after the first, nor more than ten before 90 ms.
    QVERIFY2(arrivals.last() >= 450, qPrintable(QString::number(arrivals.last())));
    // At ten a second the five beyond the burst of ten need 500 ms of refill; the 450 ms bound
    // leaves timing slack, and at most ten frames may arrive before 90 ms.
    QVERIFY(std::count_if(arrivals.begin(), arrivals.end(), [](qint64 t) { return t < 90; }) <= 10);
}

void TestScriptBridge::kindsHaveTheirOwnBuckets()
{
    QVERIFY(startSession());
    // Ten orders and ten history requests, interleaved, then close_all: twenty-one requests in one
    // run.
    QCOMPARE(run("for i in range(10):\n"
                 "    bridge.create_sell_order('EURUSD', 0.1)\n"
                 "    bridge.request_history('EURUSD', 60)\n"
                 "bridge.close_all()\n")
                 .error,
             QString());
    // Nothing was deferred: no bucket is in debt.
    for (const char* key : {"send_json", "history", "send_raw"})
        QVERIFY2(bridge()->rateBucket(key).tokens >= 0.0, key);
    // The ten orders used up the send_json burst, leaving less than one token, yet no bucket went
    // below zero, so the history requests drew on a bucket of their own.
    QVERIFY(bridge()->rateBucket("send_json").tokens < 1.0); // all ten were counted
    // Eleven req_code 4 frames are the ten orders plus close_all; the ten req_code 3 frames are
    // the history requests.
    QVERIFY(waitUntil([&] { return framesWith(4).size() == 11 && framesWith(3).size() == 10; }));
}

void TestScriptBridge::fullQueueDropsRequests()
{
    QVERIFY(startSession());
    // The script is told: a refused request returns False.
    const QJsonArray counts = runForResult("sent = [bridge.send_raw('{\"req_code\":5}') for i in range(700)]\n"
                                           "result = [sent.count(True), sent.count(False)]")
                                  .toArray();
    // Some must be refused, and the counts must add up to 700, so each call returned a bool.
    QVERIFY2(counts.size() == 2 && counts.at(1).toInt() > 0, qPrintable(QJsonDocument(counts).toJson()));
    QCOMPARE(counts.at(0).toInt() + counts.at(1).toInt(), 700);
    QVERIFY(waitUntil([&] { return scriptLog.filter("Request dropped").size() > 0; }));
    // At most a minute of requests waits; the rest was refused, not queued.
    QVERIFY(bridge()->rateBucket("send_raw").tokens >= -601.0);
    // Drop notices are rate limited too: fewer than 100 lines for all the refused requests.
    QVERIFY(scriptLog.filter("Request dropped").size() < 100);
}

// Requests are taken in one go on the GUI thread, so the stall below
// starts before the first waiting one is due, however slow the machine.
// How the waiting ones are spaced after a stall is the pacer's test (on a
// clock of its own); here they wait for the GUI thread and go in call order.
void TestScriptBridge::pacingHoldsWhileTheGuiThreadIsBlocked()
{
    QVERIFY(startSession());
    QList<int> ran;
    bool stalled = true;
    QList<bool> ranInStall;
    // beginRun opens the run that runRateLimited accepts requests for; endRun closes it below.
    bridge()->beginRun();
    for (int i = 0; i < 15; ++i) {
        // The test itself runs on the GUI thread, so the first ten actions run inline inside these
        // calls; the action captures i by value so each records its own index.
        QVERIFY(bridge()->runRateLimited(QStringLiteral("pacing"), ScriptBridge::RequestRate,
                                         ScriptBridge::RequestBurst, [&, i] {
                                             ran << i;
                                             ranInStall << stalled;
                                         }));
    }
    // Ten went at once; five wait for their turn, due 100 ms apart, and the
    // GUI thread is stuck past every due time.
    QCOMPARE(ran.size(), 10);
    // The GUI thread sleeps without turning events, so none of the five deferred actions can run,
    // though each is due within 500 ms.
    QThread::msleep(800);
    stalled = false;
    QVERIFY(waitUntil([&] { return ran.size() == 15; }, 10000));
    bridge()->endRun({});
    QCOMPARE(ran, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // None of the five ran while stalled was true, so they were held until the event loop turned.
    QCOMPARE(ranInStall.mid(10), (QList<bool>{false, false, false, false, false}));
}

// A request already handed to the GUI thread when Stop comes does not go,
// and says so: an accepted request is sent or refused with a line.
void TestScriptBridge::aRequestOnItsWayWhenStoppedIsRefusedAloud()
{
    QVERIFY(startSession());
    int ran = 0;
    bridge()->beginRun();
    // Eleven requests: ten use the burst at once and the eleventh waits in the bridge's queue.
    for (int i = 0; i < 11; ++i) {
        QVERIFY(bridge()->runRateLimited(QStringLiteral("on its way"), ScriptBridge::RequestRate,
                                         ScriptBridge::RequestBurst, [&] { ++ran; }));
    }
    QCOMPARE(ran, 10);
    // The eleventh leaves the queue for the GUI thread, which is busy here.
    const QDeadlineTimer deadline(30000);
    // Sleeping instead of processing events keeps the eleventh, once it has left the queue, from
    // running before Stop is noted.
    while (bridge()->waitingRequests() > 0 && !deadline.hasExpired())
        QThread::msleep(5); // no event is taken here meanwhile
    QCOMPARE(bridge()->waitingRequests(), 0);
    // Stop is noted while the request is on its way, before any event has been turned.
    bridge()->noteStopRequested();
    // Turning events now lets the handed-over request reach the GUI thread, where it is refused
    // with a line instead of run.
    QVERIFY(waitUntil([&] { return !scriptLog.filter("Request refused: the script was stopped").isEmpty(); }));
    QCOMPARE(ran, 10);
    // The request counts as refused, not as one of those dropped from the waiting queue, since it
    // had already left it.
    QVERIFY(scriptLog.filter("waiting script request(s) dropped").isEmpty());
    bridge()->endRun(0);
}

// A script goes on for a while after Stop (it may catch the interrupt), and
// a request with tokens to spare would go out at once: it must not.
void TestScriptBridge::aStoppedRunSendsNothingAtOnce()
{
    QVERIFY(startSession());
    int ran = 0;
    // Each call asks for one immediate request and returns whether it was accepted.
    const auto request = [&] {
        return bridge()->runRateLimited(QStringLiteral("stop"), ScriptBridge::RequestRate, ScriptBridge::RequestBurst,
                                        [&] { ++ran; });
    };
    bridge()->beginRun();
    QVERIFY(request());
    QCOMPARE(ran, 1);
    bridge()->noteStopRequested();
    // After Stop a request is refused even though the bucket still has tokens, and its action
    // never runs.
    QVERIFY(!request());
    QCOMPARE(ran, 1);
    QVERIFY(waitUntil([&] { return !scriptLog.filter("Request refused: the script was stopped").isEmpty(); }));
    bridge()->endRun({});
    // A new run clears the stopped state, so the same request is accepted and runs again.
    bridge()->beginRun(); // the next run sends again
    QVERIFY(request());
    QCOMPARE(ran, 2);
    bridge()->endRun({});
}

// The chart manager and the trade commands belong to the GUI thread: a
// request the rate limiter lets through at once must reach them there, not
// on the script's thread (where it raced with the replies the GUI thread
// reads into the same chart manager).
void TestScriptBridge::requestsLetThroughAtOnceRunOnTheGuiThread()
{
    QVERIFY(startSession());
    // The test requires wrong.methods() to be empty at both checks below, printing its entries
    // otherwise.
    WrongThreadCalls wrong;
    ChartManager* charts = services()->chartManager();
    // One script sends each kind of request once, all within the burst, so each takes the
    // immediate path.
    QCOMPARE(run(R"(
bridge.request_history("EURUSD", 60)
bridge.create_buy_order("EURUSD", 0.1)
bridge.close_position(5000000001)
bridge.send_json({"req_code": 4, "type": 5, "marker": "json"})
bridge.send_raw('{"req_code":5,"marker":"raw"}')
bridge.close_all()
)")
                 .error,
             QString());
    // Each request is found by keys of its own, so the six frames can be checked in any arrival
    // order.
    QVERIFY(!waitForFrame({{"req_code", 3}, {"symbol", "EURUSD"}, {"interval", 60}}).isEmpty());
    QVERIFY(!waitForFrame({{"req_code", 4}, {"type", 0}, {"symbol", "EURUSD"}}).isEmpty());
    QVERIFY(!waitForFrame({{"req_code", 4}, {"type", 4}, {"order_id", qint64(5000000001)}}).isEmpty());
    QVERIFY(!waitForFrame({{"marker", "json"}}).isEmpty());
    QVERIFY(!waitForFrame({{"marker", "raw"}}).isEmpty());
    QVERIFY(!waitForFrame({{"req_code", 4}, {"type", 9}}).isEmpty());
    QVERIFY2(wrong.methods().isEmpty(), qPrintable(wrong.methods().join(QLatin1String("; "))));
    // The chart manager noted the request on its own thread: the reply goes
    // the terminal's own way (only replies asked for are taken) and is kept.
    session->peer.push(chartReply("EURUSD", 60, 30));
    QVERIFY(waitUntil([&] { return charts->candles("EURUSD", 60).size() == 30; }));
    QVERIFY2(wrong.methods().isEmpty(), qPrintable(wrong.methods().join(QLatin1String("; "))));
}

void TestScriptBridge::lastTradeResponseGoesWithTheLogin()
{
    QVERIFY(startSession());
    // A res_code 7 frame is a trade response; once it arrives the bridge holds a last response.
    session->peer.push({{"res_code", 7}, {"status", 10009}, {"ticket", 5}, {"msg", "Done"}});
    QVERIFY(waitUntil([&] { return bridge()->lastTradeResponse().has_value(); }));
    // The spy is created before logout so the login that follows is caught even if it succeeds
    // quickly.
    QSignalSpy loggedIn(session->client.get(), &TradeClient::loginSuccess);
    session->client->logout();
    QVERIFY(waitUntil([&] { return !session->client->isConnected(); }));
    QVERIFY(session->client->connectToServer(session->peer.url(), TerminalSession::Login, QStringLiteral("pw"),
                                             session->server()));
    QVERIFY(TestHelpers::waitForSignals(loggedIn, 1, 10000));
    // After logging in again the last trade response is gone: the script sees None, not the reply
    // from the previous login.
    QCOMPARE(runForResult("result = bridge.get_last_trade_response()"), QJsonValue(QJsonValue::Null));
}

void TestScriptBridge::readOnlyLoginTradesNothing()
{
    QVERIFY(startSession(true));
    // Eight calls: seven would trade or cannot be read as a request, and only the last, an account
    // data request, may go.
    QCOMPARE(run(R"(
bridge.create_buy_order("EURUSD", 0.1)
bridge.create_buy_limit_order("EURUSD", 0.1, 1.0)
bridge.close_position(12345)
bridge.close_all()
bridge.send_json({"req_code": 4, "type": 0, "order_type": 0, "symbol": "EURUSD", "volume": 1000})
bridge.send_raw('{"req_code":4,"type":9,"sub_type":0,"login":5001}')
bridge.send_raw('not a request')
bridge.send_json({"req_code": 4, "type": 5, "marker": "data"})
)")
                 .error,
             QString());
    QVERIFY(!waitForFrame({{"marker", "data"}}).isEmpty());
    // The one req_code 4 frame is the type 5 marker request; no trade frame went out.
    QCOMPARE(framesWith(4).size(), 1); // only the account data
    // Seven refusal lines, one per refused call, including the raw text that is not a request.
    QVERIFY(waitUntil([&] { return scriptLog.filter(readOnlyRefusal).size() == 7; }));
}

void TestScriptBridge::everyTradeResponseIsKept()
{
    QVERIFY(startSession());
    session->peer.push({{"res_code", 7}, {"status", 10009}, {"ticket", 5}, {"msg", "Done"}});
    // Each trade response is logged as it arrives, before any script asks for it.
    QVERIFY(waitUntil([&] { return !scriptLog.filter("Trade response: ").isEmpty(); }));
    // The logged JSON is compact with keys in sorted order, so the line can be compared in full.
    QCOMPARE(scriptLog.filter("Trade response: ").first(),
             QString(R"(Trade response: {"msg":"Done","res_code":7,"status":10009,"ticket":5})"));
    // The ticket comes back to the script as a float, as JSON numbers do here, while status still
    // compares equal to 10009.
    QCOMPARE(runForResult(R"(
response = bridge.get_last_trade_response()
result = [response["status"] == 10009, type(response["ticket"]).__name__, response["msg"]]
)"),
             parsed(R"([true, "float", "Done"])"));
}

void TestScriptBridge::terminalCallsRunOnTheGuiThread()
{
    QVERIFY(startSession());
    QObject chart;
    QList<QThread*> threads;
    QStringList calls;
    ScriptTerminalHooks hooks;
    // Each hook records the thread it ran on; the start hook also records its arguments and
    // refuses port 18001.
    hooks.startTradeReplication = [&](quint16 port, const QString& host) {
        threads << QThread::currentThread();
        calls << QStringLiteral("start %1 %2").arg(port).arg(host);
        return port != 18001;
    };
    hooks.stopTradeReplication = [&] {
        threads << QThread::currentThread();
        calls << "stop";
    };
    hooks.isTradeReplicationRunning = [&] {
        threads << QThread::currentThread();
        return true;
    };
    hooks.findChartForSymbol = [&](const QString& symbol) -> QObject* {
        threads << QThread::currentThread();
        return symbol == "EURUSD" ? &chart : nullptr;
    };
    hooks.indicatorSeries = [&](QObject* found, const QString& indicator) {
        threads << QThread::currentThread();
        IndicatorLines lines;
        if (found == &chart && indicator == "Bollinger") {
            for (const char* name : {"tl", "ml", "bl"})
                lines.insert(name, {{0, 1, 2}, {1.0, 1.1, 1.2}});
        }
        return lines;
    };
    // The hooks replace the terminal's own, so the script's calls reach only the lambdas above.
    bridge()->setHooks(hooks);

    const QJsonValue result = runForResult(R"(
bollinger = bridge.get_indicator_data("EURUSD", "Bollinger")
result = [
    bridge.start_trade_replication(), bridge.start_trade_replication(18001, "::1"),
    bridge.is_trade_replication_running(), bridge.stop_trade_replication(),
    list(bollinger), [len(line["timestamp"]) == len(line["value"]) for line in bollinger.values()],
    bridge.get_indicator_data("EURUSD", "Adx"), bridge.get_indicator_data("GBPUSD", "Bollinger"),
]
)");
    QCOMPARE(result, parsed(R"([true, false, true, null, ["bl", "ml", "tl"], [true, true, true], {}, {}])"));
    QCOMPARE(calls, (QStringList{"start 17777 127.0.0.1", "start 18001 ::1", "stop"}));
    // Nine hook calls: two starts, one running check, one stop, three chart lookups and two
    // indicator reads, since GBPUSD finds no chart and so asks for no series.
    QCOMPARE(threads.size(), 9);
    for (QThread* thread : threads)
        QCOMPARE(thread, qApp->thread());
}

// The GUI thread may itself wait for the script thread (a runner shutting
// down): the script's call must then give up, not hang both threads.
void TestScriptBridge::guiCallTimesOutWhileTheGuiThreadWaits()
{
    QVERIFY(startSession());
    std::atomic<int> hookCalls{0};
    ScriptTerminalHooks hooks;
    hooks.isTradeReplicationRunning = [&] {
        ++hookCalls;
        return true;
    };
    bridge()->setHooks(hooks);
    // 300 ms is short enough for the call below to give up while the main thread waits for the
    // script thread.
    bridge()->setGuiCallTimeout(300);
    ScriptBridge* scriptBridge = bridge();
    bool answer = true;
    // The thread calls the bridge directly under the GIL, bypassing EmbeddedPython::run, so the
    // main thread stays free to block in wait().
    std::unique_ptr<QThread> script(QThread::create([&] {
        pybind11::gil_scoped_acquire locked;
        QuillonModule::setModuleBridge(EmbeddedPython::quillon(), scriptBridge);
        answer = EmbeddedPython::quillon().attr("bridge").attr("is_trade_replication_running")().cast<bool>();
    }));
    script->start();
    // The main thread blocks without turning events, so the queued call cannot be answered and the
    // bridge returns False after its timeout.
    QVERIFY(script->wait(20000)); // no events turn here
    QCOMPARE(answer, false);
    // Turning events now delivers the late call; hookCalls staying 0 shows it was skipped rather
    // than run for a caller that has gone.
    QTest::qWait(50); // the late request is skipped, not answered to nobody
    QCOMPARE(hookCalls.load(), 0);
    QVERIFY(waitUntil([&] { return !scriptLog.filter("did not answer").isEmpty(); }));
}

void TestScriptBridge::guiCallIsCancelled()
{
    QVERIFY(startSession());
    ScriptTerminalHooks hooks;
    hooks.startTradeReplication = [](quint16, const QString&) { return true; };
    bridge()->setHooks(hooks);
    // A two-minute timeout means only the cancellation below can release the script within the
    // test.
    bridge()->setGuiCallTimeout(120000);
    ScriptBridge* scriptBridge = bridge();
    bool answer = true;
    std::unique_ptr<QThread> script(QThread::create([&] {
        pybind11::gil_scoped_acquire locked;
        QuillonModule::setModuleBridge(EmbeddedPython::quillon(), scriptBridge);
        answer = EmbeddedPython::quillon().attr("bridge").attr("start_trade_replication")().cast<bool>();
    }));
    script->start();
    QElapsedTimer waited;
    waited.start();
    // A stop request: release the script, then wait for it without turning events.
    while (!script->wait(50) && waited.elapsed() < 60000)
        scriptBridge->cancelPendingCalls();
    QVERIFY(script->isFinished());
    // A cancelled call returns False to the script instead of the hook's True.
    QCOMPARE(answer, false);
}

// Under the thread sanitizer this also proves the reads race with nothing.
void TestScriptBridge::hammeredReadsStayConsistent()
{
    QVERIFY(startSession());
    PositionDataStore* positions = services()->positionStore();
    ChartManager* charts = services()->chartManager();
    ScriptBridge* scriptBridge = bridge();
    std::atomic<bool> done{false};
    QString failure;
    // The script thread reads 3000 times while the GUI thread below keeps writing; each assertion
    // checks that one read saw one round only.
    std::unique_ptr<QThread> script(QThread::create([&] {
        pybind11::gil_scoped_acquire locked;
        QuillonModule::setModuleBridge(EmbeddedPython::quillon(), scriptBridge);
        pybind11::dict globals;
        globals["bridge"] = EmbeddedPython::quillon().attr("bridge");
        try {
            pybind11::exec(R"(
for _ in range(3000):
    held = bridge.get_open_positions()
    assert len(held) in (0, 20), len(held)
    assert len({p["swap"] for p in held}) <= 1, "positions from two updates"
    tick = bridge.latest_tick("EURUSD")
    assert tick is None or abs(tick["ask"] - tick["bid"] - 1.0) < 1e-9, "half a tick"
    bars = bridge.recent_candles("EURUSD", 1, 0)
    assert all(b["close"] == bars[0]["close"] for b in bars), "bars from two replies"
    response = bridge.get_last_trade_response()
    assert response is None or response["status"] == response["echo"], "half a response"
    bridge.is_logged_in(); bridge.login()
)",
                           globals);
        } catch (const pybind11::error_already_set& error) {
            failure = QString::fromStdString(error.what());
        }
        done = true;
    }));
    script->start();
    // Each round writes twenty positions with swap equal to the round, a tick with ask one above
    // bid, thirty bars closing at the round and a response with status equal to echo, until the
    // script is done.
    for (int round = 1; !done; ++round) {
        QJsonArray held;
        for (int ticket = 1; ticket <= 20; ++ticket) {
            TradeReplies::PositionSpec spec{ticket, "GBPUSD", "buy", 0.1, 1.2};
            spec.swap = round;
            held.append(TradeReplies::position(spec));
        }
        // The positions are replaced whole, so a read sees either none or twenty, with one swap
        // value.
        positions->setOpenPositions(held);
        TickData tick;
        tick.symbol = "EURUSD";
        tick.bid = round;
        tick.ask = round + 1.0;
        // The tick goes to the bridge directly, as a batch of one.
        scriptBridge->onTickBatchUpdated({tick});
        QJsonObject bars = chartReply("EURUSD", 1, 30);
        QJsonArray array;
        for (const QJsonValue& bar : bars.value("array").toArray()) {
            QJsonObject candle = bar.toObject();
            candle.insert("close", double(round));
            array.append(candle);
        }
        bars.insert("array", array);
        charts->updateChartHistoryFromServer(bars);
        // A status differing from echo would show a response read halfway through its update.
        emit session->client->tradeResponseReceived(QJsonObject{{"status", round}, {"echo", round}});
        // Turning events lets queued updates reach the bridge between rounds, and lets the loop
        // see done.
        QCoreApplication::processEvents();
    }
    QVERIFY(script->wait(30000));
    QCOMPARE(failure, QString());
}

void TestScriptBridge::laterRunsSeeTheSameBridge()
{
    QVERIFY(startSession());
    // The attribute set by one run is still in the module in the next, since both run in the one
    // interpreter.
    QCOMPARE(run("quillon.kept = bridge").error, QString());
    QCOMPARE(runForResult("result = [quillon.kept is bridge, quillon.bridge is bridge]"), parsed("[true, true]"));
    // A script that drops the module from the interpreter gets it back whole.
    QCOMPARE(runForResult("import sys\n"
                          "del sys.modules['quillon']\n"
                          "import quillon as again\n"
                          "result = [again is not quillon, again.bridge.login(), hasattr(again, 'Bridge')]"),
             parsed(R"([true, 5001, true])"));
}

// The README's example, as written there, waits for the answer to its own
// order: it prints that answer, not the one the terminal had before.
void TestScriptBridge::readmeExamplePrintsTheNewAnswer()
{
    // The README is read from the source tree named at build time; only the first python block
    // after the scripts heading is used.
    QFile readme(QString::fromUtf8(VELMARIX_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString section = text.mid(text.indexOf(QLatin1String("## Scripts and trade replication")));
    // The lazy pattern with dot-all matching takes the first fenced block, stopping at its closing
    // fence.
    const QRegularExpressionMatch example =
        QRegularExpression(QStringLiteral("```python\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption)
            .match(section);
    QVERIFY(example.hasMatch());
    // The example must place an order, or the checks on its printed answer would prove nothing.
    QVERIFY(example.captured(1).contains(QLatin1String("create_buy_order")));

    QVERIFY(startSession());
    // An earlier answer is already held, so an example that printed the last response at once
    // would print this one.
    session->peer.push({{"res_code", 7}, {"status", 10009}, {"ticket", 1}, {"msg", "the previous answer"}});
    QVERIFY(waitUntil([&] { return bridge()->lastTradeResponse().has_value(); }));
    // The server answers the order a little later, as a real one does.
    connect(&session->peer, &TradeServerPeer::frameReceived, this, [this](const QString& frame) {
        // Only a frame carrying volume, the example's order, gets an answer; other frames the
        // example sends are ignored here.
        if (!frame.contains(QLatin1String("\"volume\"")))
            return;
        QTimer::singleShot(200, this, [this] {
            session->peer.push({{"res_code", 7},
                                {"status", 10009},
                                {"type", 0},
                                {"order_type", 0},
                                {"ticket", 2},
                                {"msg", "the new answer"}});
        });
    });
    // The example runs inside try with each line indented four spaces and stdout sent to a
    // StringIO, so everything it prints becomes the result.
    QString code = QStringLiteral("import io, sys\n_printed = io.StringIO()\n_stdout = sys.stdout\n"
                                  "sys.stdout = _printed\ntry:\n");
    for (const QString& line : example.captured(1).split(QLatin1Char('\n')))
        code += QStringLiteral("    %1\n").arg(line);
    // finally restores stdout even if the example raises, so later runs print normally.
    code += QStringLiteral("finally:\n    sys.stdout = _stdout\nresult = _printed.getvalue()\n");
    const QString printed = runForResult(code).toString();
    QVERIFY2(printed.contains(QLatin1String("the new answer")), qPrintable(printed));
    QVERIFY2(!printed.contains(QLatin1String("the previous answer")), qPrintable(printed));
}

// Thousands of refused requests give a few lines in the script's log and
// the journal, then one that counts the rest when the run ends.
void TestScriptBridge::refusalFloodIsCountedNotLoggedLineByLine()
{
    QVERIFY(startSession());
    // The refusal line for an order whose volume or prices are not finite numbers; the bridge
    // refuses these itself, before any frame is built.
    const QString refused = QStringLiteral("Order refused: volume and prices must be finite numbers");
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    // 5000 orders with a NaN volume, each refused.
    QCOMPARE(run("for i in range(5000): bridge.create_buy_order('EURUSD', float('nan'))").error, QString());
    // Ending the run emits the line that counts the refusals not shown one by one.
    bridge()->endRun(0);
    // The script thread's lines and the journal's come queued, the summary of
    // endRun() at once: wait until every refusal is shown or counted.
    const QRegularExpression number(QStringLiteral("(\\d+) more"));
    const auto counted = [&] {
        int sum = 0;
        for (const QString& line : qAsConst(scriptLog)) {
            const QRegularExpressionMatch match = number.match(line);
            if (match.hasMatch())
                sum += match.captured(1).toInt();
        }
        return sum;
    };
    const auto journalLines = [&] {
        int lines = 0;
        // The third argument of the journal's signal is the message text; only refusal lines are
        // counted.
        for (const QList<QVariant>& line : qAsConst(journal))
            lines += line.at(2).toString().startsWith(refused) ? 1 : 0;
        return lines;
    };
    QVERIFY(waitUntil([&] {
        const int shown = scriptLog.filter(refused).size();
        // Every refusal is either shown or counted, and the journal holds exactly as many refusal
        // lines as the script log.
        return shown + counted() == 5000 && journalLines() == shown;
    }));
    const int refusedLines = scriptLog.filter(refused).size();
    // Shown lines stay within two periods' worth of LinesPerPeriod however many were refused.
    QVERIFY2(refusedLines >= 1 && refusedLines <= 2 * ScriptRefusalReports::LinesPerPeriod,
             qPrintable(QString::number(refusedLines)));
    QVERIFY(!scriptLog.filter("not reported one by one").isEmpty());
}

// QTEST_MAIN creates the application whose thread the hook checks compare against as the GUI
// thread.
QTEST_MAIN(TestScriptBridge)
#include "tst_scriptbridge.moc"
