// Trade commands of a main window logged in to a local trade-server peer:
// one-click orders, the close icon, the trade table's context menu and
// double click, read-only refusal, and the answer to trade responses
// (sounds, per-symbol permissions, a disabled account); the replication
// message built from a successful trade.

#include "AppConstants.h"
#include "ChartWindowManager.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "OneClickTradingButtons.h"
#include "SummaryItemDelegate.h"
#include "Protocol.h"
#include "SessionState.h"
#include "SymbolChartWidget.h"
#include "PopupAnswerer.h"
#include "TerminalContext.h"
#include "TerminalSession.h"
#include "TestWindow.h"
#include "TradeCommands.h"
#include "TestHelpers.h"
#include "TradeReplicationMessage.h"
#include "TradeReplies.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>

// Lets a data table hold a list of JSON objects, which permissions_data needs for its responses
// column and permissions needs for QFETCH.
Q_DECLARE_METATYPE(QList<QJsonObject>)

using TestHelpers::waitUntil;
using TradeReplies::OrderSpec;
using TradeReplies::PositionSpec;

namespace {

constexpr qint64 PositionTicket = 12345;
constexpr qint64 OrderTicket = 678;
constexpr qint64 WideTicket = 5000000001; // beyond 32 bits
// A read-only session shows this exact title and text once for each refused command;
// readOnlyRefusesCloseAndDoubleClick compares against it character for character.
const QString readOnlyWarning = QStringLiteral("Warning: Trade operations restricted in Read Only Mode.");

// Keeps menu order and drops separators and greyed-out actions, so that a comparison shows which
// commands a row offers and not only what the menu contains.
QStringList enabledEntries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            texts << action->text();
    }
    return texts;
}

// Copies the keys given and adds a res_code of 7, which every trade response pushed here carries;
// an empty object therefore becomes a reply that holds nothing but that code.
QJsonObject tradeResponse(const QJsonObject& keys)
{
    QJsonObject response = keys;
    response.insert("res_code", 7);
    return response;
}

// Sound URLs as they arrive in the first argument of responseSoundPlayed; soundsOf turns each
// emitted URL back into this text so it can be compared.
const QString tradeSound = QStringLiteral("qrc:/sound/trade.wav");
const QString errorSound = QStringLiteral("qrc:/sound/error.wav");

} // namespace

// Each test gets a fresh session from init. Most tests log in through start, which loads one
// position and one pending order and shows the window before anything is sent. Some tests drive
// the window with real clicks or right-clicks and then read the frames the peer received. Others
// push trade responses and check the sounds, status bar, journal, permissions or disconnection
// that follow. The replication tests call TradeReplicationMessage directly and need no login.
class TestTradeCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void instantOrders_data();
    void instantOrders();
    void closeIcon_data();
    void closeIcon();
    void closeAllEntries_data();
    void closeAllEntries();
    void menuEntries_data();
    void menuEntries();
    void autoArrangeToggles();
    void readOnlyRefusesCloseAndDoubleClick();
    void readOnlyGreysTheOneClickPanel_data();
    void readOnlyGreysTheOneClickPanel();
    void lookupsByTicket();
    void responseSounds_data();
    void responseSounds();
    void verdictsAsShown_data();
    void verdictsAsShown();
    void longServerReasonIsCapped_data();
    void longServerReasonIsCapped();
    void permissions_data();
    void permissions();
    void disabledAccountEndsTheSession_data();
    void disabledAccountEndsTheSession();
    void replicationMessage_data();
    void replicationMessage();
    void replicatedResponses_data();
    void replicatedResponses();

private:
    // Returns false as soon as a step fails, so every test calls it inside QVERIFY and stops there
    // instead of running against a half-loaded window.
    bool start(const QJsonObject& loginExtra = {});
    // Sends a one-click buy as a marker and returns every frame up to and
    // including it, so that a test can tell that nothing else was sent.
    QStringList framesUpToMarker();
    // Pushes the responses and returns the sounds they set off.
    QStringList soundsOf(const QList<QJsonObject>& responses);
    // The answerer exists only for the duration of the emit, so any menu or box the right-click
    // opens must be handled by the callback before this call returns.
    void rightClickRow(int row, std::function<void(QWidget*)> answer);
    QTableView* trades() const { return session->view("tradeTableWidget"); }
    QLabel* label(const char* name) const { return session->window->findChild<QLabel*>(QLatin1String(name)); }

    // Replaced in init and destroyed in cleanup, so no window, peer or client state carries over
    // from one test row to the next.
    std::unique_ptr<TerminalSession> session;
    // Created only by start, so it stays null in tests that skip start; soundsOf dereferences it
    // and must therefore come after a successful start.
    std::unique_ptr<QSignalSpy> sounds;
};

void TestTradeCommands::initTestCase()
{
    registerMetaTypes();
}

void TestTradeCommands::init()
{
    session = std::make_unique<TerminalSession>();
}

void TestTradeCommands::cleanup()
{
    // The spy goes first, while the window whose signal it watches still exists.
    sounds.reset();
    session.reset();
}

// Logged in with one position (row 0) and one pending order (row 1).
bool TestTradeCommands::start(const QJsonObject& loginExtra)
{
    if (!session->start(loginExtra))
        return false;
    // The spy is made only after login, so any sound played while logging in does not count.
    sounds = std::make_unique<QSignalSpy>(session->window.get(), &Client_Terminal::responseSoundPlayed);
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}}));
    session->peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{PositionTicket, "EURUSD", "buy", 0.5, 1.1})}, 1000, 0, 0));
    session->peer.push(TradeReplies::pendingOrders(
        QJsonArray{TradeReplies::pendingOrder(OrderSpec{OrderTicket, "GBPUSD", 2, 0.1, 1.2})}));
    // Row 0 is the EURUSD position and row 1 the GBPUSD order; tests reach them by row number, so
    // the window must not be shown before both rows are in place.
    if (!waitUntil([&] { return TerminalSession::rowCount(trades()) == 2; }))
        return false;
    // The window is given a real size and shown so that visualRect returns usable cells for mouse
    // clicks and context-menu points.
    session->window->resize(1400, 900);
    session->window->show();
    if (!QTest::qWaitForWindowExposed(session->window.get()))
        return false;
    // Clearing here drops the login and table-loading requests, so framesUpToMarker sees only what
    // the test itself caused.
    session->peer.clearFrames();
    return true;
}

QStringList TestTradeCommands::framesUpToMarker()
{
    // Sent past the trade commands, which refuse read-only logins.
    session->client->sendJson(QJsonObject{{QStringLiteral("req_code"), 4},
                                          {QStringLiteral("type"), 0},
                                          {QStringLiteral("symbol"), QStringLiteral("MARKER")}});
    // The result of the wait is not checked; if the marker never arrives, the list simply lacks it
    // and the callers' size comparisons fail.
    waitUntil([&] { return session->peer.frames().join(QString()).contains(QLatin1String("MARKER")); });
    // The history and account-data requests that follow every table rebuild
    // come and go on their own.
    QStringList frames;
    for (const QString& frame : session->peer.frames()) {
        const QJsonObject request = QJsonDocument::fromJson(frame.toUtf8()).object();
        // Frames with any other req_code are dropped, as are req_code 4 frames of type 5. A test
        // that sent one command therefore expects exactly two frames, its command first and the
        // marker last.
        if (request.value("req_code").toInt() == 4 && request.value("type").toInt() != 5)
            frames << frame;
    }
    return frames;
}

QStringList TestTradeCommands::soundsOf(const QList<QJsonObject>& responses)
{
    // The window hears each response before this later connection does.
    QSignalSpy received(session->client.get(), &TradeClient::tradeResponseReceived);
    // Earlier sounds, including any left by start or by an earlier soundsOf call, are cleared so
    // that only the ones from these responses are returned.
    sounds->clear();
    for (const QJsonObject& response : responses)
        session->peer.push(tradeResponse(response));
    // For an empty list the sizes already match at zero, so the wait ends at once and nothing is
    // pushed.
    waitUntil([&] { return received.size() == responses.size(); });
    QStringList played;
    for (const QList<QVariant>& sound : *sounds)
        played << sound.at(0).toUrl().toString();
    return played;
}

void TestTradeCommands::rightClickRow(int row, std::function<void(QWidget*)> answer)
{
    Answerer answerer(std::move(answer));
    const QRect cell = trades()->visualRect(trades()->model()->index(row, 0));
    // The signal is emitted at the cell centre, bypassing a real right-click, so the handler sees
    // exactly the point the test chose.
    emit trades()->customContextMenuRequested(cell.center());
}

void TestTradeCommands::instantOrders_data()
{
    QTest::addColumn<bool>("buy");
    QTest::addColumn<double>("lots");
    QTest::addColumn<int>("orderType");
    QTest::addColumn<qint64>("volume");
    // Volume is lots times 10000, rounded: 0.57 gives 5699.99… which becomes 5700, 0.12345 gives
    // 1234.5 which becomes 1235, and 250 gives 2500000. Order type is 0 for a buy and 1 for a
    // sell.
    QTest::newRow("sell 0.57 lot (5699.99... rounds up)") << false << 0.57 << 1 << qint64(5700);
    QTest::newRow("buy 1 lot") << true << 1.0 << 0 << qint64(10000);
    QTest::newRow("buy a half unit rounds upward") << true << 0.12345 << 0 << qint64(1235);
    QTest::newRow("sell 250 lots") << false << 250.0 << 1 << qint64(2500000);
}

void TestTradeCommands::instantOrders()
{
    QFETCH(bool, buy);
    QFETCH(double, lots);
    QFETCH(int, orderType);
    QFETCH(qint64, volume);
    QVERIFY(start());
    // The command is called directly rather than through a chart panel, so the test checks only
    // the request built from side, symbol and lots.
    TradeCommands* commands = static_cast<TestWindow*>(session->window.get())->terminal()->tradeCommands();
    QVERIFY(commands->oneClickOrder(buy ? Protocol::OrderType::Buy : Protocol::OrderType::Sell,
                                    QStringLiteral("EURUSD"), lots));
    const QStringList frames = framesUpToMarker();
    QCOMPARE(frames.size(), 2);
    // The login comes from TerminalSession, and whole objects are compared, so key order in the
    // sent text does not matter here.
    const QJsonObject expected{{"req_code", 4},    {"type", 0},          {"order_type", orderType},
                               {"volume", volume}, {"symbol", "EURUSD"}, {"login", TerminalSession::Login}};
    QCOMPARE(QJsonDocument::fromJson(frames.first().toUtf8()).object(), expected);
}

void TestTradeCommands::closeIcon_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("request");
    QTest::newRow("position row closes the position")
        << 0 << QStringLiteral(R"({"login":5001,"order_id":12345,"req_code":4,"type":4})");
    QTest::newRow("pending-order row deletes the order")
        << 1 << QStringLiteral(R"({"login":5001,"order_id":678,"req_code":4,"type":3})");
}

// A real click on the icon of the row's last cell.
void TestTradeCommands::closeIcon()
{
    QFETCH(int, row);
    QFETCH(QString, request);
    QVERIFY(start());
    bool boxShown = false;
    Answerer answerer([&](QWidget* widget) {
        boxShown = true;
        widget->close();
    });
    // The icon sits in the last column; the click lands 5 pixels in from that cell's right edge,
    // on the row's vertical centre.
    const int last = trades()->model()->columnCount() - 1;
    const QRect cell = trades()->visualRect(trades()->model()->index(row, last));
    QTest::mouseClick(trades()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));

    const QStringList frames = framesUpToMarker();
    QCOMPARE(frames.size(), 2);
    const QJsonObject sent = QJsonDocument::fromJson(frames.first().toUtf8()).object();
    // The expected requests differ by type (4 for the position row, 3 for the order row) and by
    // order_id, which carries the row's ticket.
    QCOMPARE(sent, QJsonDocument::fromJson(request.toUtf8()).object());
    QVERIFY(!boxShown); // no confirmation
}

void TestTradeCommands::closeAllEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("frame");
    QTest::newRow("all") << "Close All Position"
                         << R"({"login":5001,"req_code":4,"sub_type":0,"type":9})";
    QTest::newRow("profit") << "Close All Profit Position"
                            << R"({"login":5001,"req_code":4,"sub_type":1,"type":9})";
    QTest::newRow("loss") << "Close All Loss Position"
                          << R"({"login":5001,"req_code":4,"sub_type":2,"type":9})";
}

void TestTradeCommands::closeAllEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, frame);
    QVERIFY(start());
    int boxes = 0;
    // The named entry is picked in the menu. Any other popup is counted as a box and closed, so a
    // confirmation dialog would raise the count above zero.
    rightClickRow(0, [&](QWidget* widget) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return pick(menu, entry);
        ++boxes;
        widget->close();
    });
    const QStringList frames = framesUpToMarker();
    QCOMPARE(frames.size(), 2);
    // The frame is compared as raw text, so the compact form with keys in alphabetical order is
    // part of what is checked. sub_type is 0 for all positions, 1 for profit and 2 for loss.
    QCOMPARE(frames.first(), frame); // the exact compact text, one frame
    QCOMPARE(boxes, 0);
}

void TestTradeCommands::menuEntries_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("position row")
        << false << 0
        << QStringList{"Close Position",          "Close By Hedge",  "Close All Position", "Close All Profit Position",
                       "Close All Loss Position", "Modify Position", "Auto Arrange"};
    QTest::newRow("pending-order row") << false << 1 << QStringList{"Delete Order", "Modify Order", "Auto Arrange"};
    QTest::newRow("read-only, position row") << true << 0 << QStringList{"Auto Arrange"};
    QTest::newRow("read-only, pending-order row") << true << 1 << QStringList{"Auto Arrange"};
}

void TestTradeCommands::menuEntries()
{
    QFETCH(bool, readOnly);
    QFETCH(int, row);
    QFETCH(QStringList, enabled);
    // is_investor_password in the login reply is what makes the session read-only, as the next
    // line checks.
    QVERIFY(start(QJsonObject{{"is_investor_password", readOnly}}));
    QCOMPARE(static_cast<TestWindow*>(session->window.get())->terminal()->session()->isReadOnly(), readOnly);
    QStringList entries;
    QStringList seenEnabled;
    // Every action's text is recorded, with separators as "-". The menu is then closed without
    // choosing anything, so no request is sent.
    rightClickRow(row, [&](QWidget* widget) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            for (const QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            seenEnabled = enabledEntries(menu);
        }
        widget->close();
    });
    QVERIFY(waitUntil([&] { return !entries.isEmpty(); }));
    // The menu always lists the same ten items whatever the row or mode; only the enabled subset
    // changes. A position row enables the position commands, an order row the order commands, and
    // read-only leaves only Auto Arrange.
    QCOMPARE(entries, (QStringList{"Close Position", "Close By Hedge", "Close All Position",
                                   "Close All Profit Position", "Close All Loss Position", "Modify Position",
                                   "Delete Order", "Modify Order", "-", "Auto Arrange"}));
    QCOMPARE(seenEnabled, enabled);

    // No item under the point: no menu.
    bool shown = false;
    {
        Answerer answerer([&](QWidget* widget) {
            shown = true;
            widget->close();
        });
        // With only two rows loaded, a point 2 pixels above the viewport's bottom edge lies below
        // every row.
        emit trades()->customContextMenuRequested(QPoint(5, trades()->viewport()->height() - 2));
        // A short wait gives any menu time to appear before the answerer goes out of scope and the
        // result is read.
        QTest::qWait(200);
    }
    QVERIFY(!shown);
}

void TestTradeCommands::autoArrangeToggles()
{
    QVERIFY(start());
    QHeaderView* header = trades()->horizontalHeader();
    // Reads whether Auto Arrange was checked before choosing it, then toggles it by picking the
    // entry. The returned value is therefore the state before the pick.
    auto chooseAutoArrange = [&] {
        bool checked = false;
        rightClickRow(0, [&](QWidget* widget) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu) {
                widget->close();
                return;
            }
            // Auto Arrange is the last action, and a non-null icon on it marks the checked state.
            checked = !menu->actions().last()->icon().isNull();
            pick(menu, QStringLiteral("Auto Arrange"));
        });
        return checked;
    };
    // Trace: on at the start, so the first pick turns it off and section 0 becomes Interactive.
    // The second call sees it off, picks it on, and section 0 becomes Fixed. The third call sees
    // it on again and turns it off, back to Interactive.
    QVERIFY(chooseAutoArrange()); // set from the start
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(!chooseAutoArrange());
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(chooseAutoArrange());
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
}

void TestTradeCommands::readOnlyRefusesCloseAndDoubleClick()
{
    QVERIFY(start(QJsonObject{{"is_investor_password", true}}));
    QStringList warnings;
    Answerer answerer([&](QWidget* widget) {
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            warnings << box->windowTitle() + QLatin1String(": ") + box->text();
        widget->close();
    });
    auto* delegate =
        qobject_cast<SummaryItemDelegate*>(trades()->itemDelegateForColumn(trades()->model()->columnCount() - 1));
    QVERIFY(delegate);
    // The delegate's signal is emitted directly with each row's ticket instead of clicking the
    // icon. Each refused command shows one warning box, which the answerer records and closes.
    emit delegate->clicked(int(PositionTicket), 1);
    emit delegate->clicked(int(OrderTicket), 2);
    // Column 3 of the position row is double-clicked; in read-only mode this is refused with the
    // same warning as the close icon.
    emit trades()->doubleClicked(trades()->model()->index(0, 3));
    QCOMPARE(warnings, (QStringList{readOnlyWarning, readOnlyWarning, readOnlyWarning}));
    // The marker is sent straight through the client and so still goes out; seeing only it proves
    // that none of the three refused commands sent a frame.
    QCOMPARE(framesUpToMarker().size(), 1); // the marker alone
}

void TestTradeCommands::readOnlyGreysTheOneClickPanel_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only login") << true;
    QTest::newRow("trading login") << false;
}

// A chart's one-click panel looks as dead as it is in a read-only session.
void TestTradeCommands::readOnlyGreysTheOneClickPanel()
{
    QFETCH(bool, readOnly);
    QVERIFY(start(QJsonObject{{"is_investor_password", readOnly}}));
    // A chart is opened after login, so the panel has to take its look from a session that is
    // already read-only or already trading.
    SymbolChartWidget* chart = session->window->chartWindowManager()->createNewChart("EURUSD", 1);
    QVERIFY(chart);
    auto* panel = chart->findChild<OneClickTradingButtons*>();
    QVERIFY(panel);
    // Both back labels must agree with the mode: disabled with a grey background in read-only,
    // enabled with some other style sheet otherwise.
    for (const char* side : {"buyBackLabel", "sellBackLabel"}) {
        auto* back = panel->findChild<QLabel*>(QLatin1String(side));
        QCOMPARE(back->isEnabled(), !readOnly);
        QCOMPARE(back->styleSheet().startsWith(QLatin1String("background-color: rgb(200,200,200);")), readOnly);
    }
}

void TestTradeCommands::lookupsByTicket()
{
    // session->start is used instead of start, so the table holds only the four rows pushed below
    // and no sound spy exists.
    QVERIFY(session->start());
    session->peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{WideTicket, "EURUSD", "buy", 0.5, 1.1}),
                   TradeReplies::position(PositionSpec{7, "EURUSD", "SELL", 0.2, 1.2}),
                   TradeReplies::position(PositionSpec{8, "GBPUSD", "sell", 0.2, 1.3})},
        1000, 0, 0));
    session->peer.push(TradeReplies::pendingOrders(
        QJsonArray{TradeReplies::pendingOrder(OrderSpec{WideTicket + 1, "GBPUSD", 3, 0.1, 1.2})}));
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(trades()) == 4; }));

    Client_Terminal* window = session->window.get();
    QCOMPARE(window->openPositionByTicket(WideTicket).ticket, WideTicket);
    // A ticket that is not loaded yields an entry whose ticket is 0, not a failure.
    QCOMPARE(window->openPositionByTicket(99).ticket, qint64(0));
    // The other side of the same symbol, whatever the letter case.
    QList<qint64> opposite;
    // Opposite positions share the symbol and have the other side. Ticket 7 is a "SELL" on EURUSD
    // and matches despite the capitals; ticket 8 is a sell on GBPUSD and is left out.
    for (const Position& position : window->oppositePositions(WideTicket))
        opposite << position.ticket;
    QCOMPARE(opposite, QList<qint64>{7});
    QCOMPARE(window->pendingOrderByTicket(WideTicket + 1).order, WideTicket + 1);
    // Positions and orders are looked up separately: the wide position ticket is not found among
    // the pending orders, while the order one above it is found with its full 64-bit value.
    QCOMPARE(window->pendingOrderByTicket(WideTicket).order, qint64(0));
}

void TestTradeCommands::responseSounds_data()
{
    QTest::addColumn<QJsonObject>("response");
    QTest::addColumn<QStringList>("played");
    // Each row pushes one response and expects one sound or none. Status 10009 plays the trade
    // sound whether or not a symbol is present.
    QTest::newRow("done") << QJsonObject{{"status", 10009}, {"symbol", "EURUSD"}} << QStringList{tradeSound};
    QTest::newRow("done without a symbol") << QJsonObject{{"status", 10009}} << QStringList{tradeSound};
    QTest::newRow("requote") << QJsonObject{{"status", 10004}, {"symbol", "EURUSD"}} << QStringList{errorSound};
    QTest::newRow("no money") << QJsonObject{{"status", 10019}, {"msg", "No money"}} << QStringList{errorSound};
    // A refusal is a failed trade, never silent.
    QTest::newRow("trading refused for the symbol")
        << QJsonObject{{"status", 10017}, {"symbol", "EURUSD"}} << QStringList{errorSound};
    // A fail_reason turns even a 10009 status into a failure, so the error sound plays instead of
    // the trade sound.
    QTest::newRow("done, but a group-settings refusal")
        << QJsonObject{{"status", 10009},
                       {"symbol", "EURUSD"},
                       {"fail_reason", "Sell orders disabled by group settings"}}
        << QStringList{errorSound};
    // A disabled-account message plays nothing; disabledAccountEndsTheSession shows that it ends
    // the session instead.
    QTest::newRow("disabled account") << QJsonObject{{"status", 10009}, {"msg", "account is disabled"}}
                                      << QStringList{};
    QTest::newRow("no status") << QJsonObject{{"symbol", "EURUSD"}, {"msg", "?"}} << QStringList{};
    // The status must be a JSON number; the same digits sent as text are treated like a missing
    // status, and no sound plays.
    QTest::newRow("status as text") << QJsonObject{{"status", "10009"}, {"symbol", "EURUSD"}} << QStringList{};
    QTest::newRow("nothing but the reply code") << QJsonObject{} << QStringList{};
}

void TestTradeCommands::responseSounds()
{
    QFETCH(QJsonObject, response);
    QFETCH(QStringList, played);
    QVERIFY(start());
    QCOMPARE(soundsOf({response}), played);
}

void TestTradeCommands::verdictsAsShown_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("failure"); // empty: a success, which shows no failure
    QTest::newRow("placed") << QJsonObject{{"status", 10003}, {"msg", "Order placed"}} << "";
    QTest::newRow("accepted") << QJsonObject{{"status", 10008}, {"msg", "Order placed"}} << "";
    QTest::newRow("done") << QJsonObject{{"status", 10009}, {"msg", "Done"}} << "";
    QTest::newRow("done without a message") << QJsonObject{{"status", 10009}} << "";
    // With both msg and fail_reason present, the shown failure is the message, " - ", then the
    // reason.
    QTest::newRow("done, refused by the group")
        << QJsonObject{{"status", 10009}, {"msg", "M"}, {"fail_reason", "Trading disabled by group settings"}}
        << "M - Trading disabled by group settings";
    // Status 10018 with a symbol names that symbol in place of the server's message. Without a
    // symbol or message, the status number is shown in a general sentence.
    QTest::newRow("market closed") << QJsonObject{{"status", 10018}, {"msg", "M"}, {"symbol", "EURUSD"}}
                                   << "Market is closed for EURUSD.";
    QTest::newRow("market closed, no symbol, no message")
        << QJsonObject{{"status", 10018}} << "The trade server refused the request (status 10018).";
    QTest::newRow("reason alone") << QJsonObject{{"status", 10030}, {"fail_reason", "R"}} << "R";
}

// What a user sees of a trade response: a failure in the status bar and
// once in the journal, both in the same words; a success in neither.
void TestTradeCommands::verdictsAsShown()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, failure);
    QVERIFY(start());
    // Clearing the status bar first lets a success be checked as leaving it empty.
    session->window->statusBar()->clearMessage();
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    const QStringList played = soundsOf({reply});
    QCOMPARE(played, QStringList{failure.isEmpty() ? tradeSound : errorSound});
    QStringList failures;
    // The third argument of logMessage is the line's text; only lines starting with "Trade failed"
    // count, so a failure must be logged exactly once.
    for (const QList<QVariant>& line : qAsConst(journal)) {
        if (line.at(2).toString().startsWith(QLatin1String("Trade failed")))
            failures << line.at(2).toString();
    }
    if (failure.isEmpty()) {
        QCOMPARE(session->window->statusBar()->currentMessage(), QString());
        QCOMPARE(failures, QStringList());
    } else {
        QCOMPARE(session->window->statusBar()->currentMessage(), QStringLiteral("Trade failed: ") + failure);
        QCOMPARE(failures, QStringList{QStringLiteral("Trade failed: ") + failure});
    }
}

void TestTradeCommands::longServerReasonIsCapped_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("reason") << "fail_reason";
    QTest::newRow("message") << "msg";
}

// A 200 KB reason from the server is shown as its first 1000 characters and
// the count of the rest, in the status bar and in the journal.
void TestTradeCommands::longServerReasonIsCapped()
{
    QFETCH(QString, key);
    QVERIFY(start());
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    // 200 × 1024 = 204800 characters, all the same letter.
    const QString reason = QString(200 * 1024, QLatin1Char('z'));
    // A status without a text of its own: the server's text is what shows.
    soundsOf({QJsonObject{{"status", 10030}, {key, reason}}});
    // 204800 − 1000 = 203800 characters are left out and counted after the first 1000.
    const QString shown = reason.left(1000) + QStringLiteral(" ... (203800 more characters)");
    QCOMPARE(session->window->statusBar()->currentMessage(), QStringLiteral("Trade failed: ") + shown);
    QStringList failures;
    for (const QList<QVariant>& line : qAsConst(journal)) {
        if (line.at(2).toString().startsWith(QLatin1String("Trade failed")))
            failures << line.at(2).toString();
    }
    QCOMPARE(failures, QStringList{QStringLiteral("Trade failed: ") + shown});
}

void TestTradeCommands::permissions_data()
{
    QTest::addColumn<QList<QJsonObject>>("responses");
    QTest::addColumn<bool>("buy");
    QTest::addColumn<bool>("sell");
    // Builds a refused EURUSD response with the given reason, status 10006 unless another is
    // passed.
    auto refusal = [](const char* reason, int status = 10006) {
        return QJsonObject{{"status", status}, {"symbol", "EURUSD"}, {"fail_reason", reason}};
    };
    const QJsonObject refused{{"status", 10017}, {"symbol", "EURUSD"}};
    const QJsonObject done{{"status", 10009}, {"symbol", "EURUSD"}};

    QTest::newRow("nothing known") << QList<QJsonObject>{} << true << true;
    QTest::newRow("10017 withdraws both sides") << QList<QJsonObject>{refused} << false << false;
    QTest::newRow("a later success restores both") << QList<QJsonObject>{refused, done} << true << true;
    QTest::newRow("10017 for another symbol")
        << QList<QJsonObject>{{{"status", 10017}, {"symbol", "GBPUSD"}}} << true << true;
    QTest::newRow("10017 without a symbol") << QList<QJsonObject>{{{"status", 10017}}} << true << true;
    // The phrase in fail_reason decides, not the status: a sell phrase under status 10009 still
    // withdraws the sell side only. Phrases match regardless of letter case.
    QTest::newRow("sell disabled, even with status 10009")
        << QList<QJsonObject>{refusal("Sell orders disabled by group settings", 10009)} << true << false;
    QTest::newRow("buy disabled, any case")
        << QList<QJsonObject>{refusal("BUY ORDERS DISABLED BY GROUP SETTINGS")} << false << true;
    QTest::newRow("close-only") << QList<QJsonObject>{refusal("Close-only mode by group settings")} << false << false;
    QTest::newRow("trading disabled") << QList<QJsonObject>{refusal("Trading disabled by group settings")} << false
                                      << false;
    // With both phrases in one reason, only the sell side is withdrawn, so one match decides and
    // the rest of the text is not read.
    QTest::newRow("the first phrase wins")
        << QList<QJsonObject>{refusal("Buy orders disabled by group settings; Sell orders disabled by group "
                                      "settings")}
        << true << false;
    QTest::newRow("plain refusal changes nothing") << QList<QJsonObject>{refusal("Not enough money")} << true << true;
}

void TestTradeCommands::permissions()
{
    QFETCH(QList<QJsonObject>, responses);
    QFETCH(bool, buy);
    QFETCH(bool, sell);
    QVERIFY(start());
    soundsOf(responses);
    const SymbolTradePermissions permissions = session->window->symbolTradePermissions(QStringLiteral("EURUSD"));
    QCOMPARE(permissions.buy, buy);
    QCOMPARE(permissions.sell, sell);
    // A symbol that no response has named is allowed on both sides.
    const SymbolTradePermissions other = session->window->symbolTradePermissions(QStringLiteral("USDJPY"));
    QVERIFY(other.buy && other.sell);
}

void TestTradeCommands::disabledAccountEndsTheSession_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("group") << "Your group is disabled";
    QTest::newRow("account, in capitals") << "ACCOUNT IS DISABLED";
    QTest::newRow("login") << "Login Disabled by the dealer";
}

void TestTradeCommands::disabledAccountEndsTheSession()
{
    QFETCH(QString, message);
    QVERIFY(start());
    Client_Terminal* window = session->window.get();
    auto* connectAction = window->findChild<QAction*>("actionConnect");
    auto* disconnectAction = window->findChild<QAction*>("actionDisconnect");
    QVERIFY(connectAction && disconnectAction);
    QVERIFY(disconnectAction->isEnabled());
    // A tick and a 10017 refusal are set up first, so the test can later see both the tick store
    // and the permissions emptied.
    session->peer.push(TradeReplies::price({"EURUSD", 1.1, 1.1002}));
    QVERIFY(waitUntil([&] { return !window->latestTick("EURUSD").symbol.isEmpty(); }));
    QTest::qWait(400); // past the tick batch, which hands the quote over once more
    soundsOf({{{"status", 10017}, {"symbol", "EURUSD"}}});
    QVERIFY(!window->symbolTradePermissions("EURUSD").buy);

    // The disable message arrives with status 10009 and a symbol, yet plays no sound; each row
    // tries different wording and letter case.
    QCOMPARE(soundsOf({{{"status", 10009}, {"symbol", "EURUSD"}, {"msg", message}}}), QStringList{});
    QCOMPARE(label("connectionLabel")->text(), QStringLiteral("disconnected"));
    QVERIFY(label("connectionLabel")->styleSheet().contains(QColor(Qt::red).name()));
    QVERIFY(connectAction->isEnabled());
    QVERIFY(!disconnectAction->isEnabled());
    // Both stores are emptied, the permissions forgotten, and the session
    // really ends, so a new login can start afresh.
    QCOMPARE(window->openPositionByTicket(PositionTicket).ticket, qint64(0));
    QCOMPARE(window->pendingOrderByTicket(OrderTicket).order, qint64(0));
    QVERIFY(window->latestTick("EURUSD").symbol.isEmpty());
    // Forgotten permissions fall back to the allowed default, so buy is true again after the
    // earlier 10017.
    QVERIFY(window->symbolTradePermissions("EURUSD").buy);
    // The peer must see the client go, so the session has ended on the wire and not only in the
    // window's labels.
    QVERIFY(waitUntil([&] { return !session->peer.hasClient(); }));
    QVERIFY(!session->client->isConnected());
}

void TestTradeCommands::replicationMessage_data()
{
    QTest::addColumn<QJsonObject>("response");
    QTest::addColumn<QString>("message");
    // No time is in the response, so the timestamp passed to build is used; status and msg are
    // dropped, and the action, login and fixed source are added. Type 0 with order type 0 becomes
    // "open".
    QTest::newRow("market buy")
        << QJsonObject{{"status", 10009}, {"type", 0},    {"order_type", 0}, {"symbol", "EURUSD"},
                       {"volume", 1000},  {"price", 1.1}, {"ticket", 5},     {"msg", "done"}}
        << R"({"action":"open","login":5001,"order_type":0,"price":1.1,"source":"quillon","symbol":"EURUSD",)"
           R"("ticket":5,"timestamp":1700000000,"type":0,"volume":1000})";
    // Type 4 becomes "close". A missing order type is written as -1, and server_time and timestamp
    // are taken from the response rather than from the argument. The ids above 32 bits pass
    // through unchanged.
    QTest::newRow("position close without an order type keeps the server's time")
        << QJsonObject{{"status", 10009},
                       {"type", 4},
                       {"order_id", qint64(8000000001)},
                       {"position_id", qint64(8000000001)},
                       {"sl", 0},
                       {"tp", 1.25},
                       {"server_time", 1700003600},
                       {"timestamp", 1700000123}}
        << R"({"action":"close","login":5001,"order_id":8000000001,"order_type":-1,"position_id":8000000001,)"
           R"("server_time":1700003600,"sl":0,"source":"quillon","timestamp":1700000123,"tp":1.25,"type":4})";
}

void TestTradeCommands::replicationMessage()
{
    QFETCH(QJsonObject, response);
    QFETCH(QString, message);
    QVERIFY(TradeReplicationMessage::isReplicated(response));
    // 5001 is the login and 1700000000 the timestamp used when the response carries none.
    const QJsonObject built = TradeReplicationMessage::build(response, 5001, 1700000000);
    // Compact JSON writes keys in alphabetical order, so the expected text fixes both the content
    // and that order.
    QCOMPARE(QString::fromUtf8(QJsonDocument(built).toJson(QJsonDocument::Compact)), message);
}

void TestTradeCommands::replicatedResponses_data()
{
    QTest::addColumn<QJsonObject>("response");
    QTest::addColumn<bool>("replicated");
    // Only status 10009 is replicated, and only for type 0 with order type 0 or 1, or for type 4.
    // A pending-order type, a modification, another status, a missing field or an order type sent
    // as text all fail the check.
    QTest::newRow("market sell") << QJsonObject{{"status", 10009}, {"type", 0}, {"order_type", 1}} << true;
    QTest::newRow("close") << QJsonObject{{"status", 10009}, {"type", 4}} << true;
    QTest::newRow("buy limit") << QJsonObject{{"status", 10009}, {"type", 0}, {"order_type", 2}} << false;
    QTest::newRow("order modified") << QJsonObject{{"status", 10009}, {"type", 1}, {"order_type", 3}} << false;
    QTest::newRow("placed, not done") << QJsonObject{{"status", 10008}, {"type", 4}} << false;
    QTest::newRow("no status") << QJsonObject{{"type", 4}} << false;
    QTest::newRow("no type nor order type") << QJsonObject{{"status", 10009}} << false;
    QTest::newRow("order type as text") << QJsonObject{{"status", 10009}, {"order_type", "0"}} << false;
}

void TestTradeCommands::replicatedResponses()
{
    QFETCH(QJsonObject, response);
    QFETCH(bool, replicated);
    QCOMPARE(TradeReplicationMessage::isReplicated(response), replicated);
}

// QTEST_MAIN creates the application object and runs the private slots as tests. The moc include
// below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTradeCommands)
#include "tst_tradecommands.moc"
