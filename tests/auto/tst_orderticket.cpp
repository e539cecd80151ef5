// The order ticket of a main window logged in to a local trade-server peer:
// the frame each request mode puts on the wire, live prices and volume
// limits from the tick route, expiry, the answer texts, the account-data
// follow-up after a close, the request state across closing and
// reopening, and the main window's ways of opening the ticket.

#include "AppConstants.h"
#include "ChartWindowManager.h"
#include "ClientLanguage.h"
#include "ChartWindowRegistry.h"
#include "MetaTypes.h"
#include "New_Order.h"
#include "PopupAnswerer.h"
#include "PositionDataStore.h"
#include "SymbolDataStorage.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "SessionState.h"
#include "TerminalContext.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "VolumeSpinBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <qcustomplot.h>

using TestHelpers::waitUntil;
using TradeReplies::OrderSpec;
using TradeReplies::PositionSpec;

namespace {

// The session's account; every account-data request must carry exactly this login.
constexpr qint64 Login = TerminalSession::Login;
constexpr qint64 BuyTicket = 12345;  // EURUSD buy 0.5 at 1.1
constexpr qint64 SellTicket = 12346; // EURUSD sell 0.2 at 1.12, opposite of the buy
constexpr qint64 OrderTicket = 678;  // GBPUSD buy stop limit 0.3 at 1.3, trigger 1.29
// EURUSD's quote from start(): a buy goes at the ask, a sell at the bid, and the rate label shows
// them as "1.10003/1.10017".
constexpr double EurBid = 1.10003;
constexpr double EurAsk = 1.10017;
// Timestamp of start()'s quotes in milliseconds; later quotes add seconds to it, and tick-chart
// keys are these values divided by 1000.
constexpr qint64 QuoteMs = 1700000000000;

// Builds one quote frame with 5 digits; the timestamp goes in as whole seconds and as tm_ms in
// milliseconds. Volume limits are added only when minVol is positive, so a quote built without
// them lacks all three keys. They are in units: the ticket divides by 10000, so 100, 500000 and
// 100 become 0.01 to 50 lots in steps of 0.01.
QJsonObject quote(const QString& symbol, double bid, double ask, qint64 ms, qint64 minVol = 0, qint64 maxVol = 0,
                  qint64 stepVol = 0)
{
    TradeReplies::Quote spec{symbol, bid, ask, 5};
    spec.timestamp = ms / 1000;
    QJsonObject price = TradeReplies::price(spec);
    price.insert("tm_ms", ms);
    if (minVol > 0) {
        price.insert("min_vol", minVol);
        price.insert("max_vol", maxVol);
        price.insert("step_vol", stepVol);
    }
    return price;
}

// Copies the given keys and adds res_code 7, the value every answer pushed to the ticket here
// carries.
QJsonObject tradeResponse(const QJsonObject& keys)
{
    QJsonObject response = keys;
    response.insert("res_code", 7);
    return response;
}

// A frame that is not a JSON object yields an empty object, which the trade filters below skip.
QJsonObject parse(const QString& frame)
{
    return QJsonDocument::fromJson(frame.toUtf8()).object();
}

// A chart window as the registry sees it: it only records its marks.
struct FakeChart : QObject, PositionLineTarget
{
    // Its symbol decides which trades it is asked to mark; it reports itself always shown, so the
    // registry never skips it.
    QString symbol;
    QList<QPair<bool, double>> marks;
    QString chartSymbol() const override { return symbol; }
    bool isChartShown() const override { return true; }
    // Each mark is recorded as (buy, price) in arrival order; successMarksTheChart compares the
    // whole list.
    void addPositionLineAndReplot(bool buy, double price) override { marks.append({buy, price}); }
};

} // namespace

// Each test builds a fresh TerminalSession in init and fills it through start(); ticket points
// into that session's window and is cleared with it.
class TestOrderTicket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestFrames_data();
    void requestFrames();
    void marketOrderGoesAtTheCurrentQuote();
    void pricesFollowTicks();
    void hiddenTicketCatchesUpWhenShown();
    void tickChartRecordsWhileNeverShown();
    void sellAndBuyShareTheRow();
    void volumeLimitsFromTheQuote();
    void volumeRefusals_data();
    void volumeRefusals();
    void quoteWithoutLimitsKeepsTheVolumeBox();
    void pricesRefillForANewSymbol();
    void expiryTooCloseIsRefused();
    void answerTexts_data();
    void answerTexts();
    void accountDataFollowsACloseOnly_data();
    void accountDataFollowsACloseOnly();
    void closedTicketIsIdleAgain_data();
    void closedTicketIsIdleAgain();
    void modifyPositionSendsNothing();
    void answersToOtherSendersAreNotShown();
    void waitWithoutAnswerEnds_data();
    void waitWithoutAnswerEnds();
    void refusalIsShownAndNothingWaits();
    void notConnectedRefusalGoesWithTheSession_data();
    void notConnectedRefusalGoesWithTheSession();
    void volumeRefusalFollowsTheSwitch();
    void goneRecordDisablesPlace_data();
    void goneRecordDisablesPlace();
    void closeByWithoutOppositesDisablesPlace();
    void recordGoingWhileOpenGreysTheTicket_data();
    void recordGoingWhileOpenGreysTheTicket();
    void orderTicketShowsTheOrdersExpiry_data();
    void orderTicketShowsTheOrdersExpiry();
    void symbolListChangeKeepsTheSelection();
    void requestOnItsWayOutlastsListChanges_data();
    void requestOnItsWayOutlastsListChanges();
    void successMarksTheChart();
    void tickChartShowsTheSelectedSymbol();
    void tickChartBreaksWhereNoQuoteCame_data();
    void tickChartBreaksWhereNoQuoteCame();
    void tickChartDrawsALoneTick_data();
    void tickChartDrawsALoneTick();
    void tickChartTimeLabelsNeverRepeat_data();
    void tickChartTimeLabelsNeverRepeat();
    void mainWindowOpensTheTicket_data();
    void mainWindowOpensTheTicket();
    void layoutFitsInEveryLanguage_data();
    void layoutFitsInEveryLanguage();
    void switchKeepsWhatTheTicketSays_data();
    void switchKeepsWhatTheTicketSays();

private:
    bool start();
    void choose(const char* combo, int index);
    void click(const char* button);
    // Every trade request but account data, up to a marker sent last.
    QList<QJsonObject> tradeRequestsUpToMarker();
    // Counts the account-data requests sent before the marker, or gives -1 if any carries keys
    // other than req_code, type and login.
    int accountDataRequestsUpToMarker();
    // Every frame the peer received before the marker, parsed, with the marker left out.
    QList<QJsonObject> framesUpToMarker();
    // The window is a TestWindow; its terminal context holds the stores and the chart registry the
    // tests read.
    TerminalContext* context() const { return static_cast<TestWindow*>(session->window.get())->terminal(); }
    QString response() const { return widget<QLabel>("responseLabel")->text(); }
    QString statusBarText() const { return session->window->statusBar()->currentMessage(); }
    VolumeSpinBox* volumeBox() const { return widget<VolumeSpinBox>("volumeSpinBox"); }
    void typeVolume(const QString& text);
    bool waitForResponseText(const QString& text);
    // The ticket's trade request reached the peer: any other frame (a
    // history or chart request of the window) says nothing about it.
    bool waitForTradeRequest();

    template <typename T>
    T* widget(const char* name) const
    {
        return ticket->findChild<T*>(QLatin1String(name));
    }

    std::unique_ptr<TerminalSession> session;
    // Not owned: the ticket is a child of the session's window and dies with it, hence the reset
    // in cleanup.
    New_Order* ticket = nullptr;
};

void TestOrderTicket::initTestCase()
{
    // Done once for the run, before any session is built.
    registerMetaTypes();
}

void TestOrderTicket::init()
{
    // A fresh session per test: no frames, stores or ticket state carry over.
    session = std::make_unique<TerminalSession>();
}

void TestOrderTicket::cleanup()
{
    // The session goes first; the ticket pointer into it is then cleared.
    session.reset();
    ticket = nullptr;
}

// Logged in with two opposite EURUSD positions, one GBPUSD pending order
// and a quote for each symbol.
bool TestOrderTicket::start()
{
    // Each step returns false instead of failing, so QVERIFY(start()) reports the failure at the
    // test's own line.
    if (!session->start())
        return false;
    TerminalSession& s = *session;
    // Three symbols; USDJPY gets no quote here, which several tests rely on.
    s.peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}}));
    // Quotes count only once the session lists their symbols.
    if (!waitUntil([&] { return context()->symbolStore()->symbols().size() == 3; }))
        return false;
    // The buy and sell EURUSD positions face each other, so the buy has one candidate to be closed
    // by.
    s.peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{BuyTicket, "EURUSD", "buy", 0.5, 1.1}),
                   TradeReplies::position(PositionSpec{SellTicket, "EURUSD", "sell", 0.2, 1.12})},
        1000, 0, 0));
    // A GBPUSD order of kind 6 with trigger 1.29; sl, tp and t_time 0 are added so that modifying
    // it sends them back as they are.
    QJsonObject order = TradeReplies::pendingOrder(OrderSpec{OrderTicket, "GBPUSD", 6, 0.3, 1.3, 1.29});
    order.insert("sl", 1.25);
    order.insert("tp", 1.35);
    order.insert("t_time", 0);
    s.peer.push(TradeReplies::pendingOrders(QJsonArray{order}));
    // EURUSD limits of 100, 500000 and 100 units: 0.01 to 50 lots in steps of 0.01. GBPUSD's on
    // the next line give 0.1 to 100 in steps of 0.1.
    s.peer.push(quote("EURUSD", EurBid, EurAsk, QuoteMs, 100, 500000, 100));
    s.peer.push(quote("GBPUSD", 1.27, 1.2702, QuoteMs, 1000, 1000000, 1000));
    SymbolDataStorage* store = context()->symbolStore();
    // Three rows, the two positions and the order, plus a stored tick for each quoted symbol.
    if (!waitUntil([&] {
            return TerminalSession::rowCount(s.view("tradeTableWidget")) == 3 && !store->tick("EURUSD").symbol.isEmpty()
                   && !store->tick("GBPUSD").symbol.isEmpty();
        }))
        return false;
    // The tests drive the New_Order found under the window, not one of their own.
    ticket = s.window->findChild<New_Order*>();
    if (!ticket)
        return false;
    s.window->show();
    // The login's own account-data request is past before the test begins.
    if (!waitUntil([&] {
            for (const QJsonObject& request : s.peer.requests()) {
                if (request.value("type").toInt() == 5 && request.contains("is_last"))
                    return true;
            }
            return false;
        }))
        return false;
    // From here the peer's frames start empty, so each test counts only what it caused.
    s.peer.clearFrames();
    return true;
}

void TestOrderTicket::choose(const char* combo, int index)
{
    widget<QComboBox>(combo)->setCurrentIndex(index);
}

void TestOrderTicket::click(const char* button)
{
    // Refuses hidden or disabled buttons, which a user could not click, and QVERIFY2 names the
    // button; a failure only leaves this helper, so the caller's checks that follow still run.
    QPushButton* target = widget<QPushButton>(button);
    QVERIFY2(target->isVisible() && target->isEnabled(), button);
    QTest::mouseClick(target, Qt::LeftButton);
}

QList<QJsonObject> TestOrderTicket::framesUpToMarker()
{
    // Sent past the trade commands, straight through the trade client.
    session->client->sendJson(QJsonObject{{"req_code", 4}, {"type", 0}, {"symbol", "MARKER"}});
    // The marker goes after every frame the test caused, over the same connection, so once it
    // shows in the joined frames the earlier ones have arrived too; the wait's result is not
    // checked, so the list is whatever arrived by then.
    waitUntil([&] { return session->peer.frames().join(QString()).contains(QLatin1String("MARKER")); });
    QList<QJsonObject> frames;
    for (const QString& frame : session->peer.frames()) {
        const QJsonObject request = parse(frame);
        // The marker is the only frame with symbol MARKER, so only it is dropped.
        if (request.value("symbol").toString() != QLatin1String("MARKER"))
            frames << request;
    }
    return frames;
}

QList<QJsonObject> TestOrderTicket::tradeRequestsUpToMarker()
{
    QList<QJsonObject> trades;
    for (const QJsonObject& request : framesUpToMarker()) {
        // req_code 4 with any type but 5; type 5, account data, is counted separately.
        if (request.value("req_code").toInt() == 4 && request.value("type").toInt() != 5)
            trades << request;
    }
    return trades;
}

int TestOrderTicket::accountDataRequestsUpToMarker()
{
    int count = 0;
    for (const QJsonObject& request : framesUpToMarker()) {
        if (request.value("req_code").toInt() == 4 && request.value("type").toInt() == 5) {
            ++count;
            // Any extra or changed key, a different login for one, makes the count -1 so the
            // caller's comparison fails.
            if (request != QJsonObject{{"req_code", 4}, {"type", 5}, {"login", Login}})
                return -1;
        }
    }
    return count;
}

bool TestOrderTicket::waitForResponseText(const QString& text)
{
    // Waits for an exact match with the label text, not a prefix.
    return waitUntil([&] { return response() == text; });
}

// As a user types: the box's text replaced, keystroke by keystroke.
void TestOrderTicket::typeVolume(const QString& text)
{
    VolumeSpinBox* box = volumeBox();
    // Focus and select-all first, so Delete clears the old value and the keystrokes replace it
    // instead of joining it.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

bool TestOrderTicket::waitForTradeRequest()
{
    // Reads every request the peer kept and returns as soon as one trade request is there.
    return waitUntil([&] {
        for (const QJsonObject& request : session->peer.requests()) {
            if (request.value("req_code").toInt() == 4 && request.value("type").toInt() != 5)
                return true;
        }
        return false;
    });
}

// ---- requests on the wire ----

enum class Setup {
    // One value per way of building a request; requestFrames switches on it to drive the ticket,
    // and Q_DECLARE_METATYPE below lets it serve as a test-data column.
    BuyMarket,
    SellMarketWithStops,
    BuyLimitGtc,
    BuyStopLimit,
    SellStopToday,
    SellLimitSpecified,
    ModifyOrder,
    DeleteOrder,
    ClosePosition,
    CloseBy,
};
Q_DECLARE_METATYPE(Setup)

void TestOrderTicket::requestFrames_data()
{
    // Each row: how to drive the ticket and the one trade frame it must send.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QJsonObject>("expected");
    // Every trade frame carries req_code 4 and the login; with copies these and adds the row's
    // keys on top.
    const QJsonObject base{{"req_code", 4}, {"login", Login}};
    auto with = [&](const QJsonObject& keys) {
        QJsonObject request = base;
        for (auto it = keys.begin(); it != keys.end(); ++it)
            request.insert(it.key(), it.value());
        return request;
    };
    // Market rows give volume in units, lots times 10000: 0.57 lot is 5700. There is no order_id,
    // and no sl or tp key when both are 0.
    QTest::newRow("Buy 0.57 lot, no stops")
        << Setup::BuyMarket
        << with({{"type", 0}, {"order_type", 0}, {"volume", 5700}, {"symbol", "EURUSD"}, {"price", EurAsk}});
    // The sell goes at the bid; stop loss and take profit are sent as set, and 1.13 lot as 11300.
    QTest::newRow("Sell 1.13 lot with stop loss and take profit") << Setup::SellMarketWithStops
                                                                  << with({{"type", 0},
                                                                           {"order_type", 1},
                                                                           {"volume", 11300},
                                                                           {"symbol", "EURUSD"},
                                                                           {"price", EurBid},
                                                                           {"sl", 1.2},
                                                                           {"tp", 1.05}});
    // Pending rows keep the default 0.1 lot, so volume 1000, and always carry sl, tp, order_id 0
    // and t_time; t_time 0 is good till cancelled.
    QTest::newRow("Buy Limit, good till cancelled: stops always, no trigger") << Setup::BuyLimitGtc
                                                                              << with({{"type", 0},
                                                                                       {"order_id", 0},
                                                                                       {"order_type", 2},
                                                                                       {"price", 1.09},
                                                                                       {"sl", 0},
                                                                                       {"tp", 0},
                                                                                       {"volume", 1000},
                                                                                       {"symbol", "EURUSD"},
                                                                                       {"t_time", 0}});
    // Only the stop-limit kind adds s_price, the trigger taken from stopLimitPriceSpinBox.
    QTest::newRow("Buy Stop Limit carries its trigger") << Setup::BuyStopLimit
                                                        << with({{"type", 0},
                                                                 {"order_id", 0},
                                                                 {"order_type", 6},
                                                                 {"price", 1.12},
                                                                 {"s_price", 1.115},
                                                                 {"sl", 0},
                                                                 {"tp", 0},
                                                                 {"volume", 1000},
                                                                 {"symbol", "EURUSD"},
                                                                 {"t_time", 0}});
    // t_time 1 is Today and has no exp_mins key.
    QTest::newRow("Sell Stop until today: no minutes") << Setup::SellStopToday
                                                       << with({{"type", 0},
                                                                {"order_id", 0},
                                                                {"order_type", 5},
                                                                {"price", 1.08},
                                                                {"sl", 0},
                                                                {"tp", 0},
                                                                {"volume", 1000},
                                                                {"symbol", "EURUSD"},
                                                                {"t_time", 1}});
    // t_time 2 adds exp_mins in whole minutes: 90 seconds ahead gives 1.
    QTest::newRow("Sell Limit until a time 90 s ahead: 1 minute") << Setup::SellLimitSpecified
                                                                  << with({{"type", 0},
                                                                           {"order_id", 0},
                                                                           {"order_type", 3},
                                                                           {"price", 1.11},
                                                                           {"sl", 0},
                                                                           {"tp", 0},
                                                                           {"volume", 1000},
                                                                           {"symbol", "EURUSD"},
                                                                           {"t_time", 2},
                                                                           {"exp_mins", 1}});
    // type 1 modifies: the order kind, trigger, stops and volume 3000 (0.3 lot) come from the
    // stored order; only the price changes, to 1.31.
    QTest::newRow("Modify Order: the record's fields, the new price") << Setup::ModifyOrder
                                                                      << with({{"type", 1},
                                                                               {"order_id", OrderTicket},
                                                                               {"order_type", 6},
                                                                               {"price", 1.31},
                                                                               {"s_price", 1.29},
                                                                               {"sl", 1.25},
                                                                               {"tp", 1.35},
                                                                               {"volume", 3000},
                                                                               {"symbol", "GBPUSD"},
                                                                               {"t_time", 0}});
    // type 3 deletes: the order's fields at its stored price, without s_price even for kind 6.
    QTest::newRow("Delete Order: no trigger") << Setup::DeleteOrder
                                              << with({{"type", 3},
                                                       {"order_id", OrderTicket},
                                                       {"order_type", 6},
                                                       {"price", 1.3},
                                                       {"sl", 1.25},
                                                       {"tp", 1.35},
                                                       {"volume", 3000},
                                                       {"symbol", "GBPUSD"},
                                                       {"t_time", 0}});
    // type 4 closes with the position ticket alone.
    QTest::newRow("Close Position: the ticket only")
        << Setup::ClosePosition << with({{"type", 4}, {"order_id", BuyTicket}});
    // type 10 names the buy twice, as order_id and position_id, and the sell it is closed by.
    QTest::newRow("Close By: both tickets")
        << Setup::CloseBy
        << with({{"type", 10}, {"order_id", BuyTicket}, {"position_id", BuyTicket}, {"position_by_id", SellTicket}});
}

void TestOrderTicket::requestFrames()
{
    QFETCH(Setup, setup);
    QFETCH(QJsonObject, expected);
    QVERIFY(start());
    // The order-type combo's index 1 is pending; the pending-kind combo lists kinds from 2, so
    // kind 2 is index 0 and kind 6 index 4.
    auto pending = [&](int kind, double price) {
        ticket->setCurrentSymbol("EURUSD");
        ticket->setRequestType(New_Order::NewOrder, 0);
        ticket->show();
        choose("orederTypeComboBox", 1);
        choose("pendingOrderTypeBox", kind - 2);
        widget<QDoubleSpinBox>("priceSpinBox")->setValue(price);
    };
    switch (setup) {
    case Setup::BuyMarket:
    case Setup::SellMarketWithStops:
        ticket->setCurrentSymbol("EURUSD");
        ticket->setRequestType(New_Order::NewOrder, 0);
        ticket->show();
        if (setup == Setup::BuyMarket) {
            // Set on the spin box directly, so no typing is involved; 0.57 lies on EURUSD's 0.01
            // step.
            widget<QDoubleSpinBox>("volumeSpinBox")->setValue(0.57);
            click("buyButton");
        } else {
            widget<QDoubleSpinBox>("volumeSpinBox")->setValue(1.13);
            widget<QDoubleSpinBox>("stopLossSpinBox")->setValue(1.2);
            widget<QDoubleSpinBox>("takeprofitSpinBox")->setValue(1.05);
            click("sellButton");
        }
        break;
    case Setup::BuyLimitGtc:
        pending(2, 1.09);
        click("placeButton");
        break;
    case Setup::BuyStopLimit:
        pending(6, 1.12);
        widget<QDoubleSpinBox>("stopLimitPriceSpinBox")->setValue(1.115);
        click("placeButton");
        break;
    case Setup::SellStopToday:
        pending(5, 1.08);
        choose("expTypeBox", 1);
        click("placeButton");
        break;
    case Setup::SellLimitSpecified:
        pending(3, 1.11);
        choose("expTypeBox", 2);
        widget<QDateTimeEdit>("expDateTimeEdit")->setDateTime(QDateTime::currentDateTime().addSecs(90));
        click("placeButton");
        break;
    case Setup::ModifyOrder:
    case Setup::DeleteOrder: {
        const bool modify = setup == Setup::ModifyOrder;
        ticket->setCurrentSymbol("GBPUSD");
        // The request type and the record's ticket load the stored GBPUSD order.
        ticket->setRequestType(modify ? New_Order::ModifyOrder : New_Order::DeleteOrder, OrderTicket);
        ticket->show();
        QCOMPARE(widget<QPushButton>("placeButton")->text(),
                 QString::fromLatin1(modify ? "Modify Order #678" : "Delete Order #678"));
        // Delete greys the price box; modify leaves it open for the new price.
        QCOMPARE(widget<QDoubleSpinBox>("priceSpinBox")->isEnabled(), modify);
        if (modify)
            widget<QDoubleSpinBox>("priceSpinBox")->setValue(1.31);
        click("placeButton");
        break;
    }
    case Setup::ClosePosition:
    case Setup::CloseBy:
        ticket->setCurrentSymbol("EURUSD");
        ticket->setRequestType(setup == Setup::CloseBy ? New_Order::CloseBy : New_Order::ClosePosition, BuyTicket);
        ticket->show();
        click("placeButton");
        break;
    }
    // Exactly one trade frame, equal key for key to the row's.
    const QList<QJsonObject> sent = tradeRequestsUpToMarker();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first(), expected);
    // Once sent, the ticket shows the waiting text and holds the request as pending until an
    // answer comes.
    QCOMPARE(response(), QStringLiteral("Please wait while request sending..."));
    QVERIFY(ticket->isRequestPending());
}

// The hidden price box still holds the open price of the position the
// ticket closed before; the order goes at the quote instead.
void TestOrderTicket::marketOrderGoesAtTheCurrentQuote()
{
    QVERIFY(start());
    // Loading the close ticket fills priceSpinBox with the buy's open price, 1.1.
    ticket->setRequestType(New_Order::ClosePosition, BuyTicket);
    QCOMPARE(widget<QDoubleSpinBox>("priceSpinBox")->value(), 1.1);
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    click("sellButton");
    const QList<QJsonObject> sent = tradeRequestsUpToMarker();
    QCOMPARE(sent.size(), 1);
    // The sell goes at EURUSD's bid, not at the 1.1 left in the box.
    QCOMPARE(sent.first().value("price").toDouble(), EurBid);
}

void TestOrderTicket::pricesFollowTicks()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    // Bid and ask with the symbol's 5 digits.
    QCOMPARE(widget<QLabel>("rateLabel")->text(), QStringLiteral("1.10003/1.10017"));
    // A newer quote one second on; the label and both button captions follow it.
    session->peer.push(quote("EURUSD", 1.1011, 1.10125, QuoteMs + 1000));
    QVERIFY(waitUntil([&] { return widget<QLabel>("rateLabel")->text() == QLatin1String("1.10110/1.10125"); }));
    QCOMPARE(widget<QPushButton>("sellButton")->text(), QStringLiteral("Sell: 1.10110"));
    QCOMPARE(widget<QPushButton>("buyButton")->text(), QStringLiteral("Buy: 1.10125"));
    // Another symbol's quote leaves the shown prices alone.
    session->peer.push(quote("GBPUSD", 1.5, 1.6, QuoteMs + 2000));
    // GBPUSD's series holds start()'s quote and this one, so this quote has been taken in before
    // the label is read.
    QVERIFY(waitUntil([&] { return ticket->tickSeries().size("GBPUSD") == 2; }));
    QCOMPARE(widget<QLabel>("rateLabel")->text(), QStringLiteral("1.10110/1.10125"));
    QCOMPARE(widget<QLabel>("chartTitleLabel")->text(), QStringLiteral("Tick Chart: EURUSD"));
}

// Hidden, the ticket leaves its fields to the store but its tick chart
// records every tick; shown, it shows the latest and adds nothing twice.
void TestOrderTicket::hiddenTicketCatchesUpWhenShown()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    ticket->hide();
    // Sizes before the push, so only the quotes below are counted.
    const int eurBefore = ticket->tickSeries().size("EURUSD");
    const int gbpBefore = ticket->tickSeries().size("GBPUSD");
    session->peer.push(quote("EURUSD", 1.1011, 1.10125, QuoteMs + 1000));
    session->peer.push(quote("GBPUSD", 1.28, 1.2802, QuoteMs + 1000));
    SymbolDataStorage* store = context()->symbolStore();
    // The store takes both quotes while the ticket is hidden.
    QVERIFY(waitUntil([&] { return store->tick("EURUSD").bid == 1.1011 && store->tick("GBPUSD").bid == 1.28; }));
    QVERIFY(waitUntil([&] { return ticket->tickSeries().size("EURUSD") == eurBefore + 1; }));
    // Hidden, the rate label still shows the quote from before it was hidden.
    QCOMPARE(widget<QLabel>("rateLabel")->text(), QStringLiteral("1.10003/1.10017"));

    ticket->show();
    QCOMPARE(widget<QLabel>("rateLabel")->text(), QStringLiteral("1.10110/1.10125"));
    QCOMPARE(widget<QPushButton>("buyButton")->text(), QStringLiteral("Buy: 1.10125"));
    // Showing refreshes the fields from the store without adding the same tick to the series
    // again.
    QCOMPARE(ticket->tickSeries().size("EURUSD"), eurBefore + 1);
    QCOMPARE(ticket->tickSeries().size("GBPUSD"), gbpBefore + 1);
    QCOMPARE(ticket->tickSeries().series("EURUSD").bids.last(), 1.1011);
    // Nothing new: showing again adds nothing twice.
    ticket->hide();
    ticket->show();
    QCOMPARE(ticket->tickSeries().size("EURUSD"), eurBefore + 1);
    QCOMPARE(ticket->tickSeries().size("GBPUSD"), gbpBefore + 1);
}

// From the ticket's start, never shown, every tick of its symbol joins the
// tick chart, in order: opened later, it shows them all, with no straight
// line drawn over the time it was hidden.
void TestOrderTicket::tickChartRecordsWhileNeverShown()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    // setCurrentSymbol alone, without show: the series already holds start()'s quote.
    const int before = ticket->tickSeries().size("EURUSD");
    constexpr int Ticks = 6;
    for (int i = 1; i <= Ticks; ++i) {
        // Pushed one at a time and awaited, since a batch keeps only a symbol's latest quote; each
        // tick is 1 s after the last and 0.0001 higher.
        session->peer.push(quote("EURUSD", 1.1 + i * 0.0001, 1.1002 + i * 0.0001, QuoteMs + i * 1000));
        QVERIFY(waitUntil([&] { return ticket->tickSeries().size("EURUSD") == before + i; }));
    }
    QVERIFY(!ticket->isVisible());
    const TickSeries::Series series = ticket->tickSeries().series("EURUSD");
    // Times are stored in seconds: the tick at QuoteMs + 3000 is at QuoteMs / 1000 + 3.
    for (int i = 1; i <= Ticks; ++i)
        QCOMPARE(series.times.at(before + i - 1), (QuoteMs + i * 1000) / 1000.0);

    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    QCOMPARE(ticket->tickSeries().size("EURUSD"), before + Ticks);
    // Once shown, the plot draws every recorded tick with no gap point added, within 10000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(widget<QCustomPlot>("tickGraphWidget")->graph(0)->dataCount(), before + Ticks, 10000);
}

// Sell and Buy stand side by side, each half the row: Sell was squeezed
// into the narrow column of the field names.
void TestOrderTicket::sellAndBuyShareTheRow()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    // Sizes are read only after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(ticket));
    auto* sell = widget<QPushButton>("sellButton");
    auto* buy = widget<QPushButton>("buyButton");
    // Equal halves, one pixel allowed for an odd width.
    QVERIFY(qAbs(sell->width() - buy->width()) <= 1);
    QCOMPARE(sell->y(), buy->y());
    QVERIFY(sell->geometry().right() < buy->geometry().left());
    // Together they take the row of the Place button below them.
    auto* place = widget<QPushButton>("placeButton");
    // Integer arithmetic: with Place 300 px wide, the two must add up to at least 270.
    QVERIFY(sell->width() + buy->width() >= place->width() * 9 / 10);
}

void TestOrderTicket::volumeLimitsFromTheQuote()
{
    QVERIFY(start());
    VolumeSpinBox* volume = volumeBox();
    ticket->setCurrentSymbol("GBPUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    // GBPUSD's 1000, 1000000 and 1000 units give 0.1 to 100 lots in steps of 0.1, and the box
    // starts at the minimum, shown as "0.1".
    QCOMPARE(volume->limits(), VolumeLimits(0.1, 100.0, 0.1));
    QCOMPARE(volume->singleStep(), 0.1);
    QCOMPARE(volume->text(), QStringLiteral("0.1"));
    ticket->setCurrentSymbol("EURUSD");
    QCOMPARE(volume->limits(), VolumeLimits(0.01, 50.0, 0.01));
    // EURUSD's 0.01 step shows two decimals: "0.10".
    QCOMPARE(volume->text(), QStringLiteral("0.10"));
    // The price box takes the symbol's 5 digits.
    QCOMPARE(widget<QDoubleSpinBox>("priceSpinBox")->decimals(), 5);

    // Chosen before its first quote, a symbol has no limits of another's
    // and takes its own from that quote.
    ticket->setCurrentSymbol("USDJPY");
    // USDJPY has no quote yet, so its limits are empty, not EURUSD's.
    QVERIFY(volume->limits().isEmpty());
    ticket->show();
    // 10000, 20000 and 10000 units: 1 to 2 lots in steps of 1; digits 3 shows prices as 150.500.
    QJsonObject yen = quote("USDJPY", 150.5, 150.52, QuoteMs, 10000, 20000, 10000);
    yen.insert("digits", 3);
    session->peer.push(yen);
    QVERIFY(waitUntil([&] { return volume->limits() == VolumeLimits(1.0, 2.0, 1.0); }));
    QCOMPARE(widget<QLabel>("rateLabel")->text(), QStringLiteral("150.500/150.520"));
    // The arrows step within the limits.
    volume->setValue(0.1);
    // From 0.1, below the minimum, one step up lands on 1.0; five more stop at the 2.0 maximum.
    volume->stepBy(1);
    QCOMPARE(volume->value(), 1.0);
    volume->stepBy(5);
    QCOMPARE(volume->value(), 2.0);
}

// A volume outside the symbol's limits (EURUSD: 0.01 to 50 lots in steps of
// 0.01) is never replaced: it stays as typed, nothing goes out and the
// ticket names the limit. A volume within them goes out as typed.
void TestOrderTicket::volumeRefusals_data()
{
    // Columns: pending or market, the volume typed, the value the box must hold after the click,
    // the text shown and the units sent.
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("sentUnits"); // 0: nothing sent
    QTest::newRow("above the maximum") << false << "60" << 60.0 << "Volume 60 is above the maximum of 50 lots." << 0;
    QTest::newRow("below the minimum") << false << "0.001" << 0.001 << "Volume 0.001 is below the minimum of 0.01 lots."
                                       << 0;
    QTest::newRow("zero") << false << "0" << 0.0 << "Enter a volume above 0." << 0;
    QTest::newRow("off the step") << false << "0.015" << 0.015
                                  << "Volume 0.015 is not a multiple of the volume step of 0.01 lots." << 0;
    // 0.12345 fails the step check as 0.015 does; it is not rounded to a volume a request can
    // carry.
    QTest::newRow("finer than a request carries")
        << false << "0.12345" << 0.12345 << "Volume 0.12345 is not a multiple of the volume step of 0.01 lots." << 0;
    QTest::newRow("pending order above the maximum")
        << true << "60" << 60.0 << "Volume 60 is above the maximum of 50 lots." << 0;
    // 0.57 lot goes out as 5700 units; the limits themselves, 50 and 0.01, are accepted.
    QTest::newRow("within the limits") << false << "0.57" << 0.57 << "Please wait while request sending..." << 5700;
    QTest::newRow("the maximum itself") << false << "50" << 50.0 << "Please wait while request sending..." << 500000;
    QTest::newRow("the minimum itself") << true << "0.01" << 0.01 << "Please wait while request sending..." << 100;
}

void TestOrderTicket::volumeRefusals()
{
    QFETCH(bool, pending);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, reason);
    QFETCH(int, sentUnits);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    // Exposed before typing, so focus and key events reach the box.
    QVERIFY(QTest::qWaitForWindowExposed(ticket));
    if (pending)
        choose("orederTypeComboBox", 1);
    typeVolume(typed);
    click(pending ? "placeButton" : "buyButton");
    // The box still holds the typed value; nothing clamped or rounded it.
    QCOMPARE(volumeBox()->value(), value);
    QCOMPARE(response(), reason);
    const QList<QJsonObject> sent = tradeRequestsUpToMarker();
    if (sentUnits == 0) {
        QCOMPARE(sent.size(), 0);
        // A refusal leaves nothing pending.
        QVERIFY(!ticket->isRequestPending());
        // The clicked button stays shown; the check after it compares only the start of the box's
        // text with what was typed.
        QVERIFY(widget<QPushButton>(pending ? "placeButton" : "buyButton")->isVisible());
        // The typed volume is still there to correct.
        QVERIFY2(volumeBox()->text().startsWith(typed), qPrintable(volumeBox()->text()));
    } else {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value("volume").toInt(), sentUnits);
    }
}

// The server may leave the limits out of a quote: a maximum of 0 lots
// would hold every order at 0.
void TestOrderTicket::quoteWithoutLimitsKeepsTheVolumeBox()
{
    QVERIFY(start());
    // A USDJPY quote with no limit keys at all.
    session->peer.push(quote("USDJPY", 150.5, 150.52, QuoteMs));
    QVERIFY(waitUntil([&] { return !context()->symbolStore()->tick("USDJPY").symbol.isEmpty(); }));
    ticket->setCurrentSymbol("USDJPY");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    // Without limits the box keeps its default of 0.1 lot, sent as 1000 units.
    QCOMPARE(widget<QDoubleSpinBox>("volumeSpinBox")->value(), 0.1);
    click("buyButton");
    const QList<QJsonObject> sent = tradeRequestsUpToMarker();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("volume").toInt(), 1000);
}

// A pending order's prices start at the chosen symbol's quote, not at the
// previous symbol's price.
void TestOrderTicket::pricesRefillForANewSymbol()
{
    QVERIFY(start());
    auto* price = widget<QDoubleSpinBox>("priceSpinBox");
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    choose("orederTypeComboBox", 1);
    // A Buy Limit, kind 2, starts at EURUSD's ask.
    QCOMPARE(price->value(), EurAsk); // Buy Limit: the ask
    ticket->setCurrentSymbol("GBPUSD");
    // Both price boxes refill from GBPUSD's ask.
    QCOMPARE(price->value(), 1.2702);
    QCOMPARE(widget<QDoubleSpinBox>("stopLimitPriceSpinBox")->value(), 1.2702);
    // Index 1 is kind 3; a sell kind refills from the bid when the symbol changes.
    choose("pendingOrderTypeBox", 1); // Sell Limit: the bid
    ticket->setCurrentSymbol("EURUSD");
    QCOMPARE(price->value(), EurBid);
    // A symbol without a quote yet offers no other symbol's figures.
    ticket->setCurrentSymbol("USDJPY");
    // USDJPY has no quote: no rate is shown and the caption is plain "Place".
    QCOMPARE(widget<QLabel>("rateLabel")->text(), QString());
    QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("Place"));
}

void TestOrderTicket::expiryTooCloseIsRefused()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    choose("orederTypeComboBox", 1);
    // Index 2 is a chosen date, which enables the date edit.
    choose("expTypeBox", 2);
    QVERIFY(widget<QDateTimeEdit>("expDateTimeEdit")->isEnabled());
    // Two minutes in the past, well short of the minute ahead the ticket asks for.
    widget<QDateTimeEdit>("expDateTimeEdit")->setDateTime(QDateTime::currentDateTime().addSecs(-120));
    click("placeButton");
    QCOMPARE(response(), QStringLiteral("The expiration must lie at least one minute ahead."));
    QVERIFY(!ticket->isRequestPending());
    QVERIFY(widget<QPushButton>("placeButton")->isVisible());
    QVERIFY(tradeRequestsUpToMarker().isEmpty());
}

// ---- answers ----

void TestOrderTicket::answerTexts_data()
{
    // Columns: the answer's keys besides res_code and type, and the exact response text.
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("text");
    const QString s = QStringLiteral("EURUSD");
    // The message of a done status is shown as sent.
    QTest::newRow("10009 shows the message")
        << QJsonObject{{"status", 10009}, {"msg", "Request executed"}, {"symbol", s}} << "Request executed";
    QTest::newRow("10008 is a success too")
        << QJsonObject{{"status", 10008}, {"msg", "Order placed"}} << "Order placed";
    QTest::newRow("10003 is a success too")
        << QJsonObject{{"status", 10003}, {"msg", "Order placed"}} << "Order placed";
    QTest::newRow("10017 shows the message")
        << QJsonObject{{"status", 10017}, {"msg", "Trade disabled"}, {"symbol", s}} << "Trade disabled";
    // The text names the answer's symbol; without a symbol the server's msg is shown instead, as
    // the next row checks.
    QTest::newRow("10018 names the symbol")
        << QJsonObject{{"status", 10018}, {"msg", "M"}, {"symbol", s}} << "Market is closed for EURUSD.";
    QTest::newRow("10018 without a symbol") << QJsonObject{{"status", 10018}, {"msg", "Closed"}} << "Closed";
    // A fail_reason is added after the fixed money text; msg is not shown.
    QTest::newRow("10019 with the server's reason")
        << QJsonObject{{"status", 10019}, {"msg", "M"}, {"symbol", s}, {"fail_reason", "Margin 500.00 USD needed"}}
        << "Not enough money to execute this trade. The server says: Margin 500.00 USD needed";
    QTest::newRow("10019 whatever the symbol")
        << QJsonObject{{"status", 10019}, {"msg", "M"}, {"symbol", s}} << "Not enough money to execute this trade.";
    QTest::newRow("10020") << QJsonObject{{"status", 10020}, {"msg", "M"}, {"symbol", s}}
                           << "Price has changed for EURUSD. Please try again.";
    QTest::newRow("10021") << QJsonObject{{"status", 10021}, {"msg", "M"}, {"symbol", s}}
                           << "No price available for EURUSD.";
    QTest::newRow("10035") << QJsonObject{{"status", 10035}, {"msg", "M"}, {"symbol", s}}
                           << "Invalid order type for EURUSD. Please check your order parameters.";
    // Any other status joins msg and fail_reason with " - ", or shows msg alone.
    QTest::newRow("other status with a reason")
        << QJsonObject{{"status", 10030}, {"msg", "M"}, {"fail_reason", "R"}} << "M - R";
    QTest::newRow("other status without a reason") << QJsonObject{{"status", 10030}, {"msg", "M"}} << "M";
    // With neither msg nor reason, a fixed text naming the status.
    QTest::newRow("a refusal is never an empty label")
        << QJsonObject{{"status", 10030}} << "The trade server refused the request (status 10030).";
    // A done status with a fail_reason is shown like a refusal: msg and reason joined.
    QTest::newRow("done but refused by the group's settings")
        << QJsonObject{{"status", 10009}, {"msg", "M"}, {"fail_reason", "Buy orders disabled by group settings"}}
        << "M - Buy orders disabled by group settings";
    // The server's text reaches the label as sent; markup is not rendered.
    QTest::newRow("markup in the server's texts shows as text")
        << QJsonObject{{"status", 10030}, {"msg", "<h1>M</h1>"}, {"fail_reason", "<font color=red>R</font>"}}
        << "<h1>M</h1> - <font color=red>R</font>";
}

void TestOrderTicket::answerTexts()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QString, text);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    click("buyButton");
    // The answer is pushed only once the request is out, so it answers that request.
    QVERIFY(waitForTradeRequest());
    // type 0 matches the ticket's new-order request; answers of other types belong to other
    // senders.
    answer.insert("type", 0);
    session->peer.push(tradeResponse(answer));
    QVERIFY2(waitForResponseText(text), qPrintable(response()));
    QCOMPARE(widget<QLabel>("responseLabel")->textFormat(), Qt::PlainText); // the server's words, never markup
    // One response, one verdict: the status bar says the same as the ticket.
    const bool done = QList<int>{10003, 10008, 10009}.contains(answer.value("status").toInt());
    if (done && !answer.contains("fail_reason"))
        QVERIFY2(!statusBarText().contains(QLatin1String("Trade failed")), qPrintable(statusBarText()));
    else
        QCOMPARE(statusBarText(), QStringLiteral("Trade failed: ") + text);
    // An answered ticket turns Place into OK.
    QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
    QVERIFY(widget<QPushButton>("placeButton")->isVisible());
    // OK closes the ticket and ends the request.
    click("placeButton");
    QVERIFY(!ticket->isVisible());
    QVERIFY(!ticket->isRequestPending());
}

void TestOrderTicket::accountDataFollowsACloseOnly_data()
{
    // Columns: close or market order, the answer's status, and the account-data requests that must
    // follow.
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("followUps");
    // Only a done close asks for account data again, once; a refused close and a done market order
    // ask for none.
    QTest::newRow("closed position") << true << 10009 << 1;
    QTest::newRow("refused close") << true << 10018 << 0;
    QTest::newRow("market order") << false << 10009 << 0;
}

void TestOrderTicket::accountDataFollowsACloseOnly()
{
    QFETCH(bool, close);
    QFETCH(int, status);
    QFETCH(int, followUps);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(close ? New_Order::ClosePosition : New_Order::NewOrder, close ? BuyTicket : 0);
    ticket->show();
    click(close ? "placeButton" : "buyButton");
    QVERIFY(waitForTradeRequest());
    // type 4 answers the close, 0 the order.
    session->peer.push(tradeResponse(
        QJsonObject{{"status", status}, {"msg", "Answer"}, {"type", close ? 4 : 0}, {"symbol", "EURUSD"}}));
    // The OK caption shows the answer was handled before the follow-ups are counted.
    QVERIFY(waitUntil([&] { return widget<QPushButton>("placeButton")->text() == QLatin1String("OK"); }));
    QCOMPARE(accountDataRequestsUpToMarker(), followUps);
}

// An answered ticket closed by Escape, by its title bar or simply
// configured anew must not take the next ticket's first click as its OK.
void TestOrderTicket::closedTicketIsIdleAgain_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Escape") << 0;
    QTest::newRow("title bar") << 1;
    QTest::newRow("configured anew while open") << 2;
}

void TestOrderTicket::closedTicketIsIdleAgain()
{
    QFETCH(int, way);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    QVERIFY(QTest::qWaitForWindowExposed(ticket));
    click("buyButton");
    QVERIFY(waitForTradeRequest());
    // A refusal, so the ticket ends with the server's text and OK.
    session->peer.push(tradeResponse(QJsonObject{{"status", 10018}, {"msg", "Closed"}, {"type", 0}}));
    QVERIFY(waitForResponseText("Closed"));
    if (way == 0)
        QTest::keyClick(ticket, Qt::Key_Escape);
    else if (way == 1)
        ticket->close();
    // Escape and close hide the ticket and end the request; an open ticket keeps both until its
    // new type is set.
    QCOMPARE(ticket->isVisible(), way == 2);
    QCOMPARE(ticket->isRequestPending(), way == 2);

    // Frames of the first request are dropped so only the close is counted.
    session->peer.clearFrames();
    ticket->setRequestType(New_Order::ClosePosition, BuyTicket);
    ticket->show();
    // setRequestType clears the answered state: not pending, no response shown, Place captioned
    // for the close.
    QVERIFY(!ticket->isRequestPending());
    QVERIFY(widget<QLabel>("responseLabel")->isHidden());
    QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("Close Position #12345"));
    // This click must send a close, not act as the earlier OK.
    click("placeButton");
    const QList<QJsonObject> sent = tradeRequestsUpToMarker();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("type").toInt(), 4);
}

// The trade server has no request that changes an open position's stops.
// The trade server has no request that changes an open position's stops:
// the ticket says so as it opens, with the fields greyed and nothing to send.
void TestOrderTicket::modifyPositionSendsNothing()
{
    QVERIFY(start());
    // The buy position's ticket; there is no request to send for it.
    ticket->setRequestType(New_Order::ModifyPosition, BuyTicket);
    ticket->show();
    QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("Modify Position #12345"));
    QCOMPARE(ticket->windowTitle(), QStringLiteral("Position"));
    QVERIFY(response().contains(QLatin1String("does not offer")));
    QVERIFY(widget<QLabel>("responseLabel")->isVisible());
    QVERIFY(!widget<QDoubleSpinBox>("stopLossSpinBox")->isEnabled());
    QVERIFY(!widget<QDoubleSpinBox>("takeprofitSpinBox")->isEnabled());
    // Place, stop loss and take profit are greyed and the notice shows at once.
    QVERIFY(!widget<QPushButton>("placeButton")->isEnabled());
    QVERIFY(!ticket->isRequestPending());
    QVERIFY(tradeRequestsUpToMarker().isEmpty());

    // Closing the same position afterwards is a ticket like any other.
    ticket->setRequestType(New_Order::ClosePosition, BuyTicket);
    // A different request type on the same position enables Place and hides the notice.
    QVERIFY(widget<QPushButton>("placeButton")->isEnabled());
    QVERIFY(!widget<QLabel>("responseLabel")->isVisible());
}

// While the ticket waits, another sender's answer (here a close from the
// trade table) is not the ticket's: it keeps waiting for its own.
void TestOrderTicket::answersToOtherSendersAreNotShown()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    click("buyButton");
    QVERIFY(waitForTradeRequest());
    // Counts every trade answer the client receives, whoever sent the request.
    QSignalSpy answers(session->client.get(), &TradeClient::tradeResponseReceived);
    // A close of order 999 and a GBPUSD buy: neither matches the ticket's EURUSD new order.
    session->peer.push(tradeResponse(QJsonObject{
        {"status", 10009}, {"msg", "Position closed"}, {"type", 4}, {"order_id", 999}, {"symbol", "GBPUSD"}}));
    session->peer.push(
        tradeResponse(QJsonObject{{"status", 10009}, {"msg", "Other buy"}, {"type", 0}, {"symbol", "GBPUSD"}}));
    QVERIFY(TestHelpers::waitForSignals(answers, 2));
    QCOMPARE(response(), QStringLiteral("Please wait while request sending..."));
    // The other sender's done close asks for no account data through the ticket.
    QCOMPARE(accountDataRequestsUpToMarker(), 0);
    session->peer.push(
        tradeResponse(QJsonObject{{"status", 10009}, {"msg", "Bought"}, {"type", 0}, {"symbol", "EURUSD"}}));
    QVERIFY(waitForResponseText("Bought"));
    // Later answers leave the shown one alone.
    session->peer.push(tradeResponse(QJsonObject{{"status", 10019}, {"type", 0}}));
    // A fourth answer after the ticket's own; the signal count shows it arrived before the label
    // is read.
    QVERIFY(TestHelpers::waitForSignals(answers, 4));
    QCOMPARE(response(), QStringLiteral("Bought"));
}

// Without an answer the ticket cannot know what became of its request: a
// lost connection or a silent server ends the wait with that said, and the
// buttons come back.
void TestOrderTicket::waitWithoutAnswerEnds_data()
{
    // Columns: whether the connection is dropped, and how the shown text must begin.
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("why");
    QTest::newRow("connection lost") << true << "The connection to the trade server was lost before it answered.";
    // With setAnswerTimeout(1000) below, the text gives the wait in whole seconds.
    QTest::newRow("no answer in time") << false << "The trade server did not answer within 1 seconds.";
}

void TestOrderTicket::waitWithoutAnswerEnds()
{
    QFETCH(bool, dropped);
    QFETCH(QString, why);
    QVERIFY(start());
    // With a drop the full default timeout stands, so the drop, not the timer, ends the wait.
    ticket->setAnswerTimeout(dropped ? New_Order::AnswerTimeoutMs : 1000);
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    click("buyButton");
    QVERIFY(waitForTradeRequest());
    QVERIFY(ticket->isRequestPending());
    if (dropped)
        session->peer.dropConnection();
    // Waits up to 5000 ms for the pending state to end.
    QVERIFY(waitUntil([&] { return !ticket->isRequestPending(); }, 5000));
    QVERIFY2(response().startsWith(why), qPrintable(response()));
    // Either way the text says the outcome is unknown and points to the trade table.
    QVERIFY(response().contains(QLatin1String("unknown: check the trade table")));
    QVERIFY(widget<QLabel>("responseLabel")->isVisible());
    QVERIFY(widget<QPushButton>("buyButton")->isVisible());
    QVERIFY(widget<QPushButton>("sellButton")->isVisible());
}

void TestOrderTicket::refusalIsShownAndNothingWaits()
{
    QVERIFY(start());
    // A read-only session: the ticket refuses without sending.
    context()->session()->setReadOnly(true);
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    click("sellButton");
    QCOMPARE(response(), QStringLiteral("Trade operations restricted in Read Only Mode."));
    QVERIFY(!ticket->isRequestPending());
    QVERIFY(widget<QPushButton>("sellButton")->isVisible());
    QVERIFY(widget<QPushButton>("buyButton")->isVisible());
    QVERIFY(tradeRequestsUpToMarker().isEmpty());
}

void TestOrderTicket::notConnectedRefusalGoesWithTheSession_data()
{
    // Column: whether the connection is dropped; otherwise the client logs out.
    QTest::addColumn<bool>("dropped");
    QTest::newRow("logged out, then in again") << false;
    QTest::newRow("dropped, then reconnected by itself") << true;
}

// A click while no session is up says so, in the language chosen while it
// shows; once the session is back the reason goes and the ticket trades.
void TestOrderTicket::notConnectedRefusalGoesWithTheSession()
{
    QFETCH(bool, dropped);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    TradeClient* client = session->client.get();
    // Made before the disconnect so the later login is counted.
    QSignalSpy loggedIn(client, &TradeClient::loginSuccess);
    if (dropped)
        session->peer.dropConnection(); // the worker comes back 3000 ms later
    else
        client->logout();
    // The click waits until the client reports no connection, so the refusal comes from that
    // state.
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
    click("buyButton");
    QCOMPARE(response(), QStringLiteral("Not connected to a trade server."));

    QTranslator translator;
    QVERIFY(translator.load(ClientLanguage::arabicFile()));
    // Installing posts a LanguageChange; sendPostedEvents delivers it now, so the label can be
    // read at once.
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The refusal is kept as a reason, not as fixed text, so it is retranslated.
    QCOMPARE(response(), QStringLiteral("غير متصل بخادم التداول."));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(response(), QStringLiteral("Not connected to a trade server."));

    // After a logout the test logs in again; a dropped connection comes back by itself.
    if (!dropped)
        QVERIFY(client->connectToServer(session->peer.url(), Login, QStringLiteral("pw"), TerminalSession::server()));
    // Up to 15000 ms for the new login.
    QVERIFY(TestHelpers::waitForSignals(loggedIn, 1, 15000));
    // With the session back the refusal goes, and the rates and buttons show again.
    QVERIFY(waitUntil([&] { return !widget<QLabel>("responseLabel")->isVisible(); }));
    QVERIFY(widget<QLabel>("rateLabel")->isVisible());
    QVERIFY(widget<QPushButton>("buyButton")->isVisible());
    // The login emptied the stores: the session lists its symbols and quotes anew.
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}}));
    // Once the symbol list is back, this quote refills EURUSD's tick and limits.
    session->peer.push(quote("EURUSD", EurBid, EurAsk, QuoteMs + 1000, 100, 500000, 100));
    QVERIFY(waitUntil([&] { return !context()->symbolStore()->tick("EURUSD").symbol.isEmpty(); }));
    // The reconnect's frames are dropped before the click.
    session->peer.clearFrames();
    click("buyButton");
    QVERIFY(waitForTradeRequest());
    QCOMPARE(response(), QStringLiteral("Please wait while request sending..."));
}

// A volume the symbol's limits refuse: the reason follows a switch too.
void TestOrderTicket::volumeRefusalFollowsTheSwitch()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    QVERIFY(QTest::qWaitForWindowExposed(ticket));
    // 60 lots is above EURUSD's 50-lot maximum.
    typeVolume(QStringLiteral("60"));
    click("buyButton");
    QCOMPARE(response(), QStringLiteral("Volume 60 is above the maximum of 50 lots."));
    QTranslator translator;
    QVERIFY(translator.load(ClientLanguage::arabicFile()));
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The translated text keeps both numbers, 60 and 50.
    QCOMPARE(response(), QStringLiteral("الحجم 60 أعلى من الحد الأقصى البالغ 50 لوت."));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(response(), QStringLiteral("Volume 60 is above the maximum of 50 lots."));
    QVERIFY(tradeRequestsUpToMarker().isEmpty());
}

void TestOrderTicket::goneRecordDisablesPlace_data()
{
    // Columns: the request type and the notice for a record that does not exist.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("notice");
    QTest::newRow("close") << int(New_Order::ClosePosition) << "Position #4242 is no longer open.";
    QTest::newRow("delete") << int(New_Order::DeleteOrder) << "Order #4242 is no longer pending.";
}

void TestOrderTicket::goneRecordDisablesPlace()
{
    QFETCH(int, type);
    QFETCH(QString, notice);
    QVERIFY(start());
    // No position or order has ticket 4242.
    ticket->setRequestType(type, 4242);
    ticket->show();
    QCOMPARE(response(), notice);
    QVERIFY(!widget<QPushButton>("placeButton")->isEnabled());
    // The caption still names the ticket it was asked for.
    QVERIFY(widget<QPushButton>("placeButton")->text().endsWith(QLatin1String("#4242")));
}

void TestOrderTicket::closeByWithoutOppositesDisablesPlace()
{
    QVERIFY(start());
    ticket->setRequestType(New_Order::CloseBy, BuyTicket);
    auto* opposites = widget<QComboBox>("cmbOppositePositions");
    // The buy's only opposite is the sell.
    QCOMPARE(opposites->count(), 1);
    QCOMPARE(opposites->itemText(0), QString::number(SellTicket));
    QVERIFY(widget<QPushButton>("placeButton")->isEnabled());
    QCOMPARE(ticket->windowTitle(), QStringLiteral("Close By Hedge"));

    // The positions are sent again with the buy alone; rows drop to 2, the buy and the order.
    session->peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{BuyTicket, "EURUSD", "buy", 0.5, 1.1})}, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(session->view("tradeTableWidget")) == 2; }));
    // The opposite list is rebuilt only when the request type is set again.
    ticket->setRequestType(New_Order::CloseBy, BuyTicket);
    QCOMPARE(opposites->count(), 0);
    QVERIFY(!widget<QPushButton>("placeButton")->isEnabled());
    // The dead button is explained.
    QVERIFY(!widget<QLabel>("responseLabel")->isHidden());
    QCOMPARE(response(),
             QStringLiteral("No opposite EURUSD position is open: position #12345 has nothing to be closed by."));
    // ClosePosition needs no opposite: Place comes back and the list is hidden.
    ticket->setRequestType(New_Order::ClosePosition, BuyTicket);
    QVERIFY(widget<QPushButton>("placeButton")->isEnabled());
    QVERIFY(widget<QComboBox>("cmbOppositePositions")->isHidden());
}

// The ticket's position or order goes on the server while the ticket is
// open: the ticket says so at once, its action is greyed, and even a click
// that reaches it sends nothing. A record listed again brings the action back.
void TestOrderTicket::recordGoingWhileOpenGreysTheTicket_data()
{
    // Columns: the request type, the record's ticket, what goes, and the notice expected.
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("ticket");
    QTest::addColumn<QString>("gone"); // what goes: "position", "order" or "opposite"
    QTest::addColumn<QString>("notice");
    QTest::newRow("close") << int(New_Order::ClosePosition) << BuyTicket << "position"
                           << "Position #12345 is no longer open.";
    QTest::newRow("close by") << int(New_Order::CloseBy) << BuyTicket << "position"
                              << "Position #12345 is no longer open.";
    // With only the buy left, the close-by ticket has nothing to close it by.
    QTest::newRow("close by, the opposite goes")
        << int(New_Order::CloseBy) << BuyTicket << "opposite"
        << "No opposite EURUSD position is open: position #12345 has nothing to be closed by.";
    QTest::newRow("modify order") << int(New_Order::ModifyOrder) << OrderTicket << "order"
                                  << "Order #678 is no longer pending.";
    QTest::newRow("delete order") << int(New_Order::DeleteOrder) << OrderTicket << "order"
                                  << "Order #678 is no longer pending.";
}

void TestOrderTicket::recordGoingWhileOpenGreysTheTicket()
{
    QFETCH(int, type);
    // This local shadows the member pointer, hence this->ticket below.
    QFETCH(qint64, ticket);
    QFETCH(QString, gone);
    QFETCH(QString, notice);
    QVERIFY(start());
    this->ticket->setRequestType(type, ticket);
    this->ticket->show();
    auto* place = widget<QPushButton>("placeButton");
    QVERIFY(place->isEnabled());
    QVERIFY(widget<QLabel>("responseLabel")->isHidden());

    const QJsonObject buy = TradeReplies::position(PositionSpec{BuyTicket, "EURUSD", "buy", 0.5, 1.1});
    const QJsonObject sell = TradeReplies::position(PositionSpec{SellTicket, "EURUSD", "sell", 0.2, 1.12});
    // An empty order list removes the order; a position list holding only the other position
    // removes the one named.
    if (gone == QLatin1String("order"))
        session->peer.push(TradeReplies::pendingOrders(QJsonArray()));
    else
        session->peer.push(
            TradeReplies::openPositions(QJsonArray{gone == QLatin1String("opposite") ? buy : sell}, 1000, 0, 0));
    QVERIFY(waitForResponseText(notice));
    QVERIFY(widget<QLabel>("responseLabel")->isVisible());
    QVERIFY(!place->isEnabled());
    // A click that gets through anyway sends nothing.
    QVERIFY(QMetaObject::invokeMethod(this->ticket, "on_placeButton_clicked"));
    // The slot is called by name, past the greyed button; a renamed slot makes invokeMethod return
    // false.
    QVERIFY(!this->ticket->isRequestPending());
    QCOMPARE(response(), notice);
    QVERIFY(tradeRequestsUpToMarker().isEmpty());

    // Listed again (a reconnection refilled the lists): the action is back.
    QJsonObject order = TradeReplies::pendingOrder(OrderSpec{OrderTicket, "GBPUSD", 6, 0.3, 1.3, 1.29});
    // The order again with t_time 0, as start() sent it.
    order.insert("t_time", 0);
    session->peer.push(TradeReplies::openPositions(QJsonArray{buy, sell}, 1000, 0, 0));
    session->peer.push(TradeReplies::pendingOrders(QJsonArray{order}));
    // Place comes back once the record is listed again, and the notice goes.
    QVERIFY(waitUntil([&] { return place->isEnabled(); }));
    QVERIFY(widget<QLabel>("responseLabel")->isHidden());
}

// An order ticket shows how the order expires as the server names it; an
// order whose server names no kind waits until cancelled (GTC).
void TestOrderTicket::orderTicketShowsTheOrdersExpiry_data()
{
    // Columns: the request type, the order's t_time (-1: left out), the expiry shown and the
    // t_time sent.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expiry"); // "t_time" of the order; -1: none
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("sentKind"); // -1: nothing sent
    QTest::newRow("delete a Today order") << int(New_Order::DeleteOrder) << 1 << "Today" << 1;
    QTest::newRow("modify a Today order") << int(New_Order::ModifyOrder) << 1 << "Today" << 1;
    QTest::newRow("modify a GTC order") << int(New_Order::ModifyOrder) << 0 << "GTC" << 0;
    QTest::newRow("delete, kind not named") << int(New_Order::DeleteOrder) << -1 << "GTC" << 0;
    QTest::newRow("modify, kind not named") << int(New_Order::ModifyOrder) << -1 << "GTC" << 0;
}

void TestOrderTicket::orderTicketShowsTheOrdersExpiry()
{
    QFETCH(int, type);
    QFETCH(int, expiry);
    QFETCH(QString, shown);
    QFETCH(int, sentKind);
    QVERIFY(start());
    QJsonObject order = TradeReplies::pendingOrder(OrderSpec{OrderTicket, "GBPUSD", 6, 0.3, 1.3, 1.29});
    // With -1 the key is left out of the order.
    if (expiry >= 0)
        order.insert("t_time", expiry);
    session->peer.push(TradeReplies::pendingOrders(QJsonArray{order}));
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(session->view("tradeTableWidget")) == 3; }));
    // The store's kind must equal expiry, -1 included for an order that named none.
    QVERIFY(waitUntil([&] {
        for (const PendingOrder& known : context()->positionStore()->pendingOrders()) {
            if (known.order == OrderTicket)
                return known.expiryKind == expiry;
        }
        return false;
    }));
    // The ticket before chose an expiry date of its own.
    ticket->setCurrentSymbol("GBPUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    choose("orederTypeComboBox", 1);
    choose("expTypeBox", 2);
    // A chosen date three days ahead, left by a new-order ticket.
    const QDateTime previous = QDateTime::currentDateTime().addDays(3);
    widget<QDateTimeEdit>("expDateTimeEdit")->setDateTime(previous);
    // Loading the order replaces that date: it must end up more than a day earlier.
    ticket->setRequestType(type, OrderTicket);
    ticket->show();
    QCOMPARE(widget<QComboBox>("expTypeBox")->currentText(), shown);
    QVERIFY(widget<QDateTimeEdit>("expDateTimeEdit")->dateTime() < previous.addDays(-1));
    click("placeButton");
    const QList<QJsonObject> sent = tradeRequestsUpToMarker();
    // No row uses -1 here; this branch checks the refusal text for one that does.
    if (sentKind < 0) {
        QCOMPARE(sent.size(), 0);
        QCOMPARE(response(), QStringLiteral("Choose how the order expires."));
        return;
    }
    QCOMPARE(sent.size(), 1);
    // An order whose kind was not named is sent as 0, good till cancelled.
    QCOMPARE(sent.first().value("t_time").toInt(), sentKind);
}

// A ticket being filled in keeps its symbol when the list changes around it.
void TestOrderTicket::symbolListChangeKeepsTheSelection()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("GBPUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    // A longer list holding the same symbols keeps GBPUSD selected.
    session->peer.push(TradeReplies::symbolList({{"AUDUSD", 5}, {"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}}));
    auto* symbols = widget<QComboBox>("symbolComboBox");
    QVERIFY(waitUntil([&] { return symbols->count() == 4; }));
    QCOMPARE(symbols->currentText(), QStringLiteral("GBPUSD"));
    // With GBPUSD off the list the first symbol, AUDUSD, is selected and the chart title follows.
    session->peer.push(TradeReplies::symbolList({{"AUDUSD", 5}, {"EURUSD", 5}}));
    QVERIFY(waitUntil([&] { return symbols->count() == 2; }));
    QCOMPARE(symbols->currentText(), QStringLiteral("AUDUSD"));
    QCOMPARE(widget<QLabel>("chartTitleLabel")->text(), QStringLiteral("Tick Chart: AUDUSD"));
}

// A request on its way outlasts what changes around the ticket: a new
// symbol list (with or without the ticket's symbol), or the account's
// positions sent again before the answer (the closed one already gone),
// leave the ticket waiting, and the server's answer is what it shows.
void TestOrderTicket::requestOnItsWayOutlastsListChanges_data()
{
    QTest::addColumn<bool>("close"); // a close of the buy position, else a new buy order
    QTest::addColumn<QString>("change");
    // Six rows: each change with a close and with a new order.
    for (const bool close : {true, false}) {
        for (const char* change : {"symbol list", "symbol list without the symbol", "positions"})
            QTest::addRow("%s, %s", close ? "close" : "new order", change) << close << QString(change);
    }
}

void TestOrderTicket::requestOnItsWayOutlastsListChanges()
{
    QFETCH(bool, close);
    QFETCH(QString, change);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(close ? New_Order::ClosePosition : New_Order::NewOrder, close ? BuyTicket : 0);
    ticket->show();
    click(close ? "placeButton" : "buyButton");
    QVERIFY(waitForTradeRequest());
    const QString waiting = QStringLiteral("Please wait while request sending...");
    QCOMPARE(response(), waiting);

    auto* symbols = widget<QComboBox>("symbolComboBox");
    // The buy position is gone from the list while its close still waits.
    if (change == QLatin1String("positions")) {
        session->peer.push(TradeReplies::openPositions(
            QJsonArray{TradeReplies::position(PositionSpec{SellTicket, "EURUSD", "sell", 0.2, 1.12})}, 1000, 0, 0));
        QVERIFY(waitUntil([&] { return TerminalSession::rowCount(session->view("tradeTableWidget")) == 2; }));
    } else {
        QList<QPair<QString, int>> list{{"AUDUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}};
        // The plain "symbol list" row keeps EURUSD; the other drops it.
        if (change == QLatin1String("symbol list"))
            list.append({"EURUSD", 5});
        session->peer.push(TradeReplies::symbolList(list));
        QVERIFY(waitUntil([&] { return symbols->count() == list.size(); }));
    }
    // Gives the ticket time to react to the change before its state is read.
    QTest::qWait(100);
    QVERIFY(ticket->isRequestPending());
    QCOMPARE(response(), waiting);

    session->peer.push(tradeResponse(
        QJsonObject{{"status", 10009}, {"msg", "Done as asked"}, {"type", close ? 4 : 0}, {"symbol", "EURUSD"}}));
    QVERIFY2(waitForResponseText(QStringLiteral("Done as asked")), qPrintable(response()));
    // The answer is shown and Place becomes OK as for any other answer.
    QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
}

void TestOrderTicket::successMarksTheChart()
{
    QVERIFY(start());
    // The window's own chart windows mark trades too; the fake stands alone.
    session->window->chartWindowManager()->closeAll();
    // After closeAll the registry must hold no chart, so only the fake receives marks.
    QVERIFY(waitUntil([&] { return context()->chartWindows()->count() == 0; }));
    FakeChart chart;
    chart.symbol = "EURUSD";
    // Registers the fake for EURUSD; it reports itself shown.
    context()->chartWindows()->add(&chart, &chart);
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    click("sellButton");
    QVERIFY(waitForTradeRequest());
    QVERIFY(chart.marks.isEmpty()); // nothing is marked before the answer
    // order_type 1 is a sell: the mark is (false, 1.1), the answer's price.
    session->peer.push(tradeResponse(QJsonObject{
        {"status", 10009}, {"msg", "Sold"}, {"type", 0}, {"order_type", 1}, {"price", 1.1}, {"symbol", "EURUSD"}}));
    QVERIFY(waitForResponseText("Sold"));
    QCOMPARE(chart.marks, (QList<QPair<bool, double>>{{false, 1.1}}));
}

void TestOrderTicket::tickChartShowsTheSelectedSymbol()
{
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    // One quote per tick batch: a batch keeps only a symbol's latest quote.
    for (int i = 1; i <= 3; ++i) {
        session->peer.push(quote("EURUSD", 1.1 + i * 0.0001, 1.1002 + i * 0.0001, QuoteMs + i * 1000));
        // size i + 1, since start()'s quote comes first.
        QVERIFY(waitUntil([&] { return ticket->tickSeries().size("EURUSD") == i + 1; }));
    }
    auto* plot = widget<QCustomPlot>("tickGraphWidget");
    QVERIFY(waitUntil([&] { return plot->graph(0)->dataCount() == 4; }));
    // Both lines hold the same four points.
    QCOMPARE(plot->graph(1)->dataCount(), 4);
    // The axis spans the ticks and ends just past the newest, beside the
    // tags; the oldest stands a little off the left border.
    QCOMPARE(plot->xAxis->range().lower, QuoteMs / 1000.0 - 0.03 * (3 + 5));
    // Ticks at 0 to 3 s after QuoteMs give a span of 3 + 5 s: the lower end stands 0.03 * 8 = 0.24
    // s before the first tick and the upper end 5 s past the newest.
    QCOMPARE(plot->xAxis->range().upper, QuoteMs / 1000.0 + 3 + 5);
    // The plot takes half the ticket's width.
    QCOMPARE(plot->width(), ticket->width() / 2);
}

// No line is drawn over a time when no quote came: across a lost
// connection, however short, and across a long silence. The newest tick
// stays in view at the axis's end.
void TestOrderTicket::tickChartBreaksWhereNoQuoteCame_data()
{
    // Columns: the gap before the last quote in ms, whether the connection drops, and the gap
    // points expected.
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("breaks");
    // Quotes 1 s apart add no gap point; 90 s of silence adds one.
    QTest::newRow("steady quotes") << 1000 << false << 0;
    QTest::newRow("a silence of 90 s") << 90000 << false << 1;
    // A drop breaks the line even when the gap is only 2 s.
    QTest::newRow("a lost connection") << 2000 << true << 1;
    QTest::newRow("an outage of 80 s") << 80000 << true << 1;
}

void TestOrderTicket::tickChartBreaksWhereNoQuoteCame()
{
    QFETCH(int, gapMs);
    QFETCH(bool, dropped);
    QFETCH(int, breaks);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    session->peer.push(quote("EURUSD", 1.1001, 1.1003, QuoteMs + 1000));
    QVERIFY(waitUntil([&] { return ticket->tickSeries().size("EURUSD") == 2; }));
    if (dropped) {
        // After the drop, waits up to 15000 ms for the client to log in again.
        QSignalSpy loggedIn(session->client.get(), &TradeClient::loginSuccess);
        session->peer.dropConnection();
        QVERIFY(waitUntil([&] { return loggedIn.count() == 1; }, 15000));
        // The login emptied the symbol store, so the list is sent again before quotes count.
        session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}}));
        QVERIFY(waitUntil([&] { return context()->symbolStore()->symbols().size() == 3; }));
    }
    // Ticks: start()'s at QuoteMs, one at +1 s, and this one gapMs later.
    const qint64 lastMs = QuoteMs + 1000 + gapMs;
    session->peer.push(quote("EURUSD", 1.1011, 1.1013, lastMs));
    QVERIFY(waitUntil([&] { return ticket->tickSeries().size("EURUSD") == 3; }));

    auto* plot = widget<QCustomPlot>("tickGraphWidget");
    for (QCPGraph* line : {plot->graph(0), plot->graph(1)}) {
        // Three points plus one NaN point per break.
        QVERIFY(waitUntil([&] { return line->dataCount() == 3 + breaks; }));
        int gaps = 0;
        for (auto point = line->data()->constBegin(); point != line->data()->constEnd(); ++point)
            gaps += qIsNaN(point->value) ? 1 : 0;
        QCOMPARE(gaps, breaks);
        // The newest tick is the last point, at lastMs in seconds.
        QCOMPARE((line->data()->constEnd() - 1)->key, lastMs / 1000.0);
    }
    // For the 90 s silence: lastMs - QuoteMs is 91 s, so span is 96, the lower end QuoteMs / 1000
    // - 2.88 and the upper QuoteMs / 1000 + 96.
    const double span = (lastMs - QuoteMs) / 1000.0 + 5;
    QCOMPARE(plot->xAxis->range().lower, QuoteMs / 1000.0 - 0.03 * span);
    QCOMPARE(plot->xAxis->range().upper, lastMs / 1000.0 + 5);
}

namespace {

// Pixels of the colour strictly inside the plot's axis rect: the price
// tags, which sit on the right axis, are outside it.
int pixelsInside(QCustomPlot* plot, const QColor& colour)
{
    // Renders the plot at its own size and reads each pixel.
    const QImage image = plot->toPixmap(plot->width(), plot->height()).toImage();
    // Two pixels in from each edge, so the rect's border is left out; only exact colour matches
    // are counted.
    const QRect inside = plot->axisRect()->rect().adjusted(2, 2, -2, -2);
    int found = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += QColor(image.pixel(x, y)) == colour ? 1 : 0;
    }
    return found;
}

} // namespace

// A tick with no other on its line (the only one of a quiet login, the
// first after a break) is seen: a line through one point draws nothing.
void TestOrderTicket::tickChartDrawsALoneTick_data()
{
    // Column: the gap to a second tick in ms, 0 for none.
    QTest::addColumn<int>("laterGapMs"); // a second tick this long after the first; 0 none
    QTest::newRow("the login's one tick") << 0;
    QTest::newRow("a tick after a 90 s silence") << 90000;
}

void TestOrderTicket::tickChartDrawsALoneTick()
{
    QFETCH(int, laterGapMs);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    // One tick, or start()'s and one 90 s later.
    const int ticks = laterGapMs > 0 ? 2 : 1;
    if (laterGapMs > 0)
        session->peer.push(quote("EURUSD", 1.1011, 1.1013, QuoteMs + laterGapMs));
    QVERIFY(waitUntil([&] { return ticket->tickSeries().size("EURUSD") == ticks; }));
    auto* plot = widget<QCustomPlot>("tickGraphWidget");
    // One tick gives one point; two across a break give 3, the NaN gap between them.
    QVERIFY(waitUntil([&] { return plot->graph(0)->dataCount() == 2 * ticks - 1; }));
    // More than four pixels of each colour, red for the bid and blue for the ask, so a lone point
    // is drawn.
    QVERIFY2(pixelsInside(plot, Qt::red) > 4, "no bid drawn");
    QVERIFY2(pixelsInside(plot, Qt::blue) > 4, "no ask drawn");
}

// Labels show hours and minutes: ticks less than a minute apart gave
// "16:03 16:03".
void TestOrderTicket::tickChartTimeLabelsNeverRepeat_data()
{
    // Columns: how many seconds the ticks span and the seconds between them.
    QTest::addColumn<int>("spanSeconds");
    QTest::addColumn<int>("stepSeconds");
    // 200 / 20 gives 11 ticks with start()'s; 30 / 5 gives 7; 150 / 10 gives 16.
    QTest::newRow("200 s of ticks") << 200 << 20;
    QTest::newRow("30 s of ticks") << 30 << 5;
    QTest::newRow("150 s of ticks") << 150 << 10;
}

void TestOrderTicket::tickChartTimeLabelsNeverRepeat()
{
    QFETCH(int, spanSeconds);
    QFETCH(int, stepSeconds);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    int count = 1;
    // Each quote is awaited before the next, as one batch keeps only the latest.
    for (int t = stepSeconds; t <= spanSeconds; t += stepSeconds) {
        session->peer.push(quote("EURUSD", 1.1 + t * 0.00001, 1.1002 + t * 0.00001, QuoteMs + t * 1000));
        ++count;
        QVERIFY(waitUntil([&] { return ticket->tickSeries().size("EURUSD") == count; }));
    }
    auto* plot = widget<QCustomPlot>("tickGraphWidget");
    QVERIFY(waitUntil([&] { return plot->graph(0)->dataCount() == count; }));
    // Replotting first makes the tick vector and labels match the current range.
    plot->replot();
    QStringList shown;
    const QVector<double> ticks = plot->xAxis->tickVector();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    for (int i = 0; i < ticks.size(); ++i) {
        // Only labels inside the axis range are compared.
        if (plot->xAxis->range().contains(ticks.at(i)))
            shown << labels.at(i);
    }
    QStringList distinct = shown;
    distinct.removeDuplicates();
    // On failure the message lists the labels shown; after this, every axis tick must stand at a
    // whole minute, so hour:minute labels cannot repeat.
    QVERIFY2(distinct == shown, qPrintable(shown.join(QLatin1Char(' '))));
    // Each label names the minute its tick stands at.
    for (int i = 0; i < ticks.size(); ++i)
        QCOMPARE(qint64(ticks.at(i)) % 60, qint64(0));
}

// ---- through the main window ----

void TestOrderTicket::mainWindowOpensTheTicket_data()
{
    // Columns: the way of opening, the request type expected, the symbol shown and the Place
    // caption.
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("caption");
    // Types as the rows give them: 0 new order, 4 close, 1 modify order, 10 close by, 2 modify
    // position, 3 delete order.
    QTest::newRow("market watch double click") << "watch" << 0 << "GBPUSD"
                                               << "Place";
    QTest::newRow("New Order action") << "action" << 0 << "GBPUSD"
                                      << "Place";
    QTest::newRow("position double click") << "position" << 4 << "EURUSD"
                                           << "Close Position #12345";
    QTest::newRow("order double click") << "order" << 1 << "GBPUSD"
                                        << "Modify Order #678";
    QTest::newRow("menu Close By Hedge") << "Close By Hedge" << 10 << "EURUSD"
                                         << "Close Position By Hedge #12345";
    QTest::newRow("menu Modify Position") << "Modify Position" << 2 << "EURUSD"
                                          << "Modify Position #12345";
    QTest::newRow("menu Delete Order") << "Delete Order" << 3 << "GBPUSD"
                                       << "Delete Order #678";
}

void TestOrderTicket::mainWindowOpensTheTicket()
{
    QFETCH(QString, road);
    QFETCH(int, type);
    QFETCH(QString, symbol);
    QFETCH(QString, caption);
    QVERIFY(start());
    QTableView* watch = session->view("symbolTableWidget");
    QTableView* trades = session->view("tradeTableWidget");
    // The market watch fills after start(); waits for the GBPUSD row.
    QVERIFY(waitUntil([&] { return TerminalSession::rowOf(watch, "GBPUSD") >= 0; }));
    const int watchRow = TerminalSession::rowOf(watch, "GBPUSD");
    // Finds a trade-table row by the ticket number in column 1; -1 if absent.
    auto rowOfTicket = [&](qint64 ticket) {
        for (int row = 0; row < TerminalSession::rowCount(trades); ++row) {
            if (TerminalSession::text(trades, row, 1) == QString::number(ticket))
                return row;
        }
        return -1;
    };
    const int positionRow = rowOfTicket(BuyTicket);
    const int orderRow = rowOfTicket(OrderTicket);
    if (road == QLatin1String("watch")) {
        // The signal is emitted directly, reaching the view's double-click handling without mouse
        // events.
        emit watch->doubleClicked(watch->model()->index(watchRow, 0));
    } else if (road == QLatin1String("action")) {
        // New Order takes its symbol from the watch's current row.
        watch->setCurrentIndex(watch->model()->index(watchRow, 0));
        session->window->findChild<QAction*>("actionNew_Order")->trigger();
    } else if (road == QLatin1String("position") || road == QLatin1String("order")) {
        const int row = road == QLatin1String("position") ? positionRow : orderRow;
        emit trades->doubleClicked(trades->model()->index(row, 0));
    } else {
        // A fixed size and an exposed window, so the row's visualRect is on screen for the menu.
        session->window->resize(1400, 900);
        QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
        // Delete Order acts on the order row, the other menu entries on the buy position.
        const int row = type == 3 ? orderRow : positionRow;
        // Answers the context menu by picking the entry named by road; any other popup is closed.
        Answerer answerer([&](QWidget* popup) {
            if (auto* menu = qobject_cast<QMenu*>(popup))
                return pick(menu, road);
            popup->close();
        });
        emit trades->customContextMenuRequested(trades->visualRect(trades->model()->index(row, 0)).center());
    }
    QVERIFY(waitUntil([&] { return ticket->isVisible(); }));
    QCOMPARE(ticket->requestType(), type);
    QCOMPARE(widget<QComboBox>("symbolComboBox")->currentText(), symbol);
    QCOMPARE(widget<QPushButton>("placeButton")->text(), caption);
    // The ticket opens non-modal.
    QVERIFY(!ticket->isModal());
}

// ---- language switch ----

void TestOrderTicket::switchKeepsWhatTheTicketSays_data()
{
    // Columns: the catalogue, and in its language the window title, the close caption, the waiting
    // text and the Sell caption.
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QString>("sell");
    QTest::newRow("Turkish") << ClientLanguage::turkishFile() << "Pozisyon"
                             << "#12345 Pozisyonunu Kapat"
                             << "İstek gönderilirken lütfen bekleyin..."
                             << "Sat: 1.10003";
    QTest::newRow("Arabic") << ClientLanguage::arabicFile() << "مركز"
                            << "إغلاق المركز #12345"
                            << "يرجى الانتظار أثناء إرسال الطلب..."
                            << "بيع: 1.10003";
}

// A switch while a close request waits: the texts set in code come back in
// the new language and still say the same (the mode, the wait, the quote),
// and back in English after the switch back.
void TestOrderTicket::switchKeepsWhatTheTicketSays()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QString, wait);
    QFETCH(QString, sell);
    QVERIFY(start());
    ticket->setCurrentSymbol("EURUSD");
    ticket->setRequestType(New_Order::ClosePosition, BuyTicket);
    ticket->show();
    // The English caption, compared after switching back.
    const QString englishCaption = widget<QPushButton>("placeButton")->text();
    click("placeButton");
    QVERIFY(waitForTradeRequest());
    QCOMPARE(response(), QStringLiteral("Please wait while request sending..."));

    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    QCoreApplication::installTranslator(&translator);
    // Delivered now, while the request waits and Place is hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(response(), wait);
    QCOMPARE(ticket->windowTitle(), title);
    // The Sell caption keeps the quote's number in the new language.
    QCOMPARE(widget<QPushButton>("sellButton")->text(), sell);
    QVERIFY(ticket->isRequestPending());
    QVERIFY(!widget<QPushButton>("placeButton")->isVisible());
    // reject ends the wait; Place shows the close caption in the new language.
    ticket->reject();
    QCOMPARE(widget<QPushButton>("placeButton")->text(), caption);

    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Back in English, the caption, title and Sell text are as before.
    QCOMPARE(widget<QPushButton>("placeButton")->text(), englishCaption);
    QCOMPARE(ticket->windowTitle(), QStringLiteral("Position"));
    QCOMPARE(widget<QPushButton>("sellButton")->text(), QStringLiteral("Sell: 1.10003"));
}

// ---- layout ----

void TestOrderTicket::layoutFitsInEveryLanguage_data()
{
    QTest::addColumn<QString>("catalogue");
    // An empty catalogue: no translator is installed and the form is built in English.
    QTest::newRow("English") << QString();
    QTest::newRow("Turkish") << ClientLanguage::turkishFile();
    QTest::newRow("Arabic") << ClientLanguage::arabicFile();
}

// At the default font every label and value of the ticket shows whole, in
// every mode and language, and the ticket fits a 1280 x 800 screen.
void TestOrderTicket::layoutFitsInEveryLanguage()
{
    QFETCH(QString, catalogue);
    QTranslator translator;
    if (!catalogue.isEmpty()) {
        QVERIFY(translator.load(catalogue));
        // The catalogue is removed right after the form is built, so only construction sees it.
        QCoreApplication::installTranslator(&translator);
    }
    TradeClient client;
    TerminalContext terminal(&client);
    New_Order form(&terminal);
    QCoreApplication::removeTranslator(&translator);
    // The whole form fits within 1280 x 800.
    QVERIFY(form.width() <= 1280 && form.height() <= 800);
    QStringList cut;
    auto check = [&](const QString& mode) {
        QCoreApplication::processEvents();
        for (QWidget* child : form.findChildren<QWidget*>()) {
            // Only visible widgets with an object name are checked.
            if (!child->isVisible() || child->objectName().isEmpty())
                continue;
            QSize needed;
            if (auto* label = qobject_cast<QLabel*>(child)) {
                if (label->text().isEmpty())
                    continue;
                // A wrapping label needs its height at the current width; any other label its
                // minimum size hint.
                needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->minimumSizeHint();
            } else if (auto* edit = qobject_cast<QDateTimeEdit*>(child)) {
                needed = edit->sizeHint();
            } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
                needed = combo->minimumSizeHint();
            } else {
                continue;
            }
            // A widget smaller than it needs in either direction is listed with mode, name, size
            // and need.
            if (needed.width() > child->width() || needed.height() > child->height())
                cut << QStringLiteral("%1 %2 (%3x%4 < %5x%6)")
                           .arg(mode, child->objectName())
                           .arg(child->width())
                           .arg(child->height())
                           .arg(needed.width())
                           .arg(needed.height());
        }
    };
    form.setRequestType(New_Order::NewOrder, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    check(QStringLiteral("instant"));
    // Pending mode with the pending combo's sixth entry and a chosen expiry date.
    form.findChild<QComboBox*>("orederTypeComboBox")->setCurrentIndex(1);
    form.findChild<QComboBox*>("pendingOrderTypeBox")->setCurrentIndex(5);
    form.findChild<QComboBox*>("expTypeBox")->setCurrentIndex(2);
    check(QStringLiteral("pending"));
    // A close-by ticket with its list and a notice in the answer's place.
    form.setRequestType(New_Order::CloseBy, 4242);
    // 4242 is no position, so the close-by ticket shows its notice where the answer goes.
    check(QStringLiteral("close by"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // Nothing is squeezed below the size its layout asks for.
    const QSize needed = form.layout()->minimumSize();
    // The layout's minimum must fit the form's own size too.
    QVERIFY2(needed.width() <= form.width() && needed.height() <= form.height(),
             qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
}

QTEST_MAIN(TestOrderTicket)
#include "tst_orderticket.moc"
