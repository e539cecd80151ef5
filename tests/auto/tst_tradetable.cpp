// The trade table, the net-trade table and the account summary of a main
// window logged in to a local trade-server peer (live table views over
// their models); the close icon's delegate and the close button.

#include "AccountSummary.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "MyCloseButton.h"
#include "CellTextDelegate.h"
#include "LiveTableView.h"
#include "PaintRecorder.h"
#include "ShownOnScreen.h"
#include "SummaryItemDelegate.h"
#include "TableStyle.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeReplies.h"

#include <QAction>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

Q_DECLARE_METATYPE(QList<TradeReplies::PositionSpec>)

using TestHelpers::waitUntil;
using TradeReplies::OrderSpec;
using TradeReplies::PositionSpec;
using TradeReplies::Quote;

namespace {

// Column indices of the trade table, Symbol being 0 and Profit 10. Positions and pending orders
// share them, so an order's trigger price sits under CurrentPrice and its state text under Swap.
enum { Symbol, Ticket, Time, Type, Volume, OpenPrice, StopLoss, TakeProfit, CurrentPrice, Swap, Profit };
// Column indices of the net table. It has one row per symbol that holds a position, followed by a
// totals row headed "Summary".
enum { NetSymbol, Positions, BuyVolume, BuyPrice, SellVolume, SellPrice, NetVolume, NetProfit };

// Turns specs into the JSON positions a reply carries, one element per spec in the given order.
// The table's own sorting is what the tests check, so no order is imposed here.
QJsonArray positionArray(const QList<PositionSpec>& specs)
{
    QJsonArray array;
    for (const PositionSpec& spec : specs)
        array.append(TradeReplies::position(spec));
    return array;
}

// Builds the pending-order array in the same way as positionArray. An empty list gives an empty
// array, which rowsChangeAndLeave uses to clear the order rows.
QJsonArray orderArray(const QList<OrderSpec>& specs)
{
    QJsonArray array;
    for (const OrderSpec& spec : specs)
        array.append(TradeReplies::pendingOrder(spec));
    return array;
}

// Reads every model column through TerminalSession::text, so the list has columnCount entries and
// can be compared with one expected list.
QStringList rowTexts(const QTableView* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        texts << TerminalSession::text(table, row, column);
    return texts;
}

// Comes back as an invalid QVariant when the model has no data for the role. textColour and icon
// rely on that to tell an unset value apart.
QVariant cell(const QTableView* table, int row, int column, int role)
{
    return table->model()->index(row, column).data(role);
}

// The colour the cell's text is drawn in: its own, else the table's.
QColor textColour(const QTableView* table, int row, int column)
{
    // Without a ForegroundRole brush the view draws with the palette's Text colour, so a cell with
    // no colour of its own is compared as that colour.
    const QVariant own = cell(table, row, column, Qt::ForegroundRole);
    return own.isValid() ? own.value<QBrush>().color() : table->palette().color(QPalette::Text);
}

// A cell without DecorationRole data yields a null QIcon, which is how the order of unknown type
// is shown to carry no icon.
QIcon icon(const QTableView* table, int row, int column)
{
    return cell(table, row, column, Qt::DecorationRole).value<QIcon>();
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    // QHash::value returns 0 for a widget that was never painted or never watched.
    int paints(QObject* widget) const { return m_paints.value(widget); }
    void reset() { m_paints.clear(); }

protected:
    // Returning false lets each Paint event go on to the widget, so counting changes nothing about
    // what is drawn.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints[watched];
        return false;
    }

private:
    // Keyed by the watched object's address. Entries only grow until reset clears them all.
    QHash<QObject*, int> m_paints;
};

} // namespace

// Each test slot gets its own TerminalSession from init and loses it in cleanup. No window, peer
// or table content carries over between tests or between data rows.
class TestTradeTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void positionAndOrderRows();
    void rowsChangeAndLeave();
    void unfinishedReplyChangesNoTable();
    void sessionEndEmptiesBothTables();
    void profitAndTotalsAfterTicks();
    void netTable_data();
    void netTable();
    void summaryAfterPositionsReply_data();
    void summaryAfterPositionsReply();
    void summaryFollowsTicks();
    void marginCallThreshold_data();
    void marginCallThreshold();
    void tradeCountIsLoggedWhenItChanges();
    void absurdDigitsAreClamped();
    void closeIconReportsTheRow();
    void closeIconSendsLongTickets();
    void closeButtonReportsItsTrade();
    void absurdBalanceKeepsTheWindowWidth();
    void columnsShowWholeTexts();
    void longSymbolIsCut();
    void quoteRepaintsNoWidgetUnderTheTable();
    void quotesShowWhatAWholeRepaintShows();

private:
    // Returns false when the login fails, so callers can wrap it in QVERIFY.
    bool start(const QJsonObject& loginExtra = {});
    // The defaults give a 1000 balance with no margin or credit, so equity is balance plus profit
    // and free margin equals equity.
    void pushPositions(const QList<PositionSpec>& specs, double balance = 1000, double margin = 0, double credit = 0);
    // Polls the trade table's row count. It is false if the count never matches before waitUntil
    // gives up.
    bool waitForRows(int rows)
    {
        return waitUntil([&] { return TerminalSession::rowCount(trades()) == rows; });
    }
    // Looked up by object name on every call rather than cached, so it follows the window of the
    // current session.
    LiveTableView* trades() const { return session->window->findChild<LiveTableView*>("tradeTableWidget"); }
    LiveTableView* net() const { return session->window->findChild<LiveTableView*>("netTableWidget"); }
    // Reads the summary line from the title bar widget of the toolbox dock. When that widget is
    // not a QLabel it returns "<no label>", so comparisons fail instead of dereferencing null.
    QString summary() const
    {
        auto* dock = session->window->findChild<QDockWidget*>("toolboxDockWidget");
        auto* label = qobject_cast<QLabel*>(dock->titleBarWidget());
        return label ? label->text() : QStringLiteral("<no label>");
    }
    // The line's text colour: red in a margin call.
    bool summaryIsRed() const
    {
        auto* dock = session->window->findChild<QDockWidget*>("toolboxDockWidget");
        auto* label = qobject_cast<QLabel*>(dock->titleBarWidget());
        // Counts as red only if the label exists and its WindowText is exactly Qt::red. Any other
        // shade reads as not red.
        return label && label->palette().color(QPalette::WindowText) == QColor(Qt::red);
    }

    std::unique_ptr<TerminalSession> session;
};

void TestTradeTable::initTestCase()
{
    registerMetaTypes();
}

void TestTradeTable::init()
{
    // Runs before every test function and every data row, so each one starts from a new session.
    session = std::make_unique<TerminalSession>();
}

void TestTradeTable::cleanup()
{
    // Destroys the session before the next init builds another.
    session.reset();
}

bool TestTradeTable::start(const QJsonObject& loginExtra)
{
    // No symbol list is pushed when the login fails.
    if (!session->start(loginExtra))
        return false;
    // These are the three symbols most tests trade. columnsShowWholeTexts later pushes a second
    // list holding BTCUSD.
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}}));
    return true;
}

void TestTradeTable::pushPositions(const QList<PositionSpec>& specs, double balance, double margin, double credit)
{
    // All specs go out in one openPositions reply together with the account figures. A new reply
    // replaces the previous positions, as rowsChangeAndLeave shows.
    session->peer.push(TradeReplies::openPositions(positionArray(specs), balance, margin, credit));
}

void TestTradeTable::positionAndOrderRows()
{
    // The login carries a +03:00 timezone, which the Time column reflects.
    QVERIFY(start(QJsonObject{{"timezone", "+03:00"}}));
    PositionSpec buy{101, "EURUSD", "buy", 0.1, 1.1, 5, 12.34, -1.5, 1.09, 0.0};
    PositionSpec sell{102, "USDJPY", "sell", 0.25, 149.5, 3, -7.0, 0.0, 0.0, 148.25};
    // Sent sell first, and the orders 202 before 201. The row order checked below therefore comes
    // from the table's sorting, not from the order of arrival.
    pushPositions({sell, buy});
    session->peer.push(TradeReplies::pendingOrders(orderArray(
        {OrderSpec{202, "GBPUSD", 9, 1.0, 1.25, 0.0, 5}, OrderSpec{201, "EURUSD", 6, 0.5, 1.09, 1.0925, 5}})));
    // Two positions plus two orders make four rows.
    QVERIFY(waitForRows(4));

    // Positions by ticket, then orders by ticket. No tick yet: current price 0.
    QCOMPARE(rowTexts(trades(), 0), (QStringList{"EURUSD", "101", "2023-11-15 01:13:20", "buy", "0.10", "1.10000",
                                                 "1.09000", "", "0.00000", "-1.50", "12.34"}));
    // For this sell a zero stop loss shows empty, and the take profit 148.25 shows with the spec's
    // three decimals.
    QCOMPARE(rowTexts(trades(), 1), (QStringList{"USDJPY", "102", "2023-11-15 01:13:20", "sell", "0.25", "149.500", "",
                                                 "148.250", "0.000", "0.00", "-7.00"}));
    // Order 201 has type 6 and trigger price 1.0925. The trigger appears under CurrentPrice, and
    // its Swap cell reads "Placed".
    QCOMPARE(rowTexts(trades(), 2), (QStringList{"EURUSD", "201", "2023-11-15 01:13:20", "buy limit stop", "0.50",
                                                 "1.09000", "", "", "1.09250", "Placed", "<none>"}));
    // An order type beyond 7 has no type cell and no icon; trigger price 0 shows nothing.
    QCOMPARE(rowTexts(trades(), 3), (QStringList{"GBPUSD", "202", "2023-11-15 01:13:20", "<none>", "1.00", "1.25000",
                                                 "", "", "", "Placed", "<none>"}));

    // The UserRole of the Symbol cell tells the two kinds of row apart.
    const QStringList kinds = {"position", "position", "order", "order"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(cell(trades(), row, Symbol, Qt::UserRole).toString(), kinds.at(row));
        // Tickets are not editable, for positions and orders alike.
        QVERIFY(!(trades()->model()->index(row, Ticket).flags() & Qt::ItemIsEditable));
    }
    QVERIFY(!icon(trades(), 0, Symbol).isNull());
    QVERIFY(!icon(trades(), 2, Symbol).isNull());
    // Row 3 is order 202, whose type is 9.
    QVERIFY(icon(trades(), 3, Symbol).isNull());

    // The Type column is blue for a buy, red for a sell and black for a pending order. Profit is
    // blue when positive and red when negative.
    QCOMPARE(textColour(trades(), 0, Type), QColor(Qt::blue));
    QCOMPARE(textColour(trades(), 1, Type), QColor(Qt::red));
    QCOMPARE(textColour(trades(), 2, Type), QColor(Qt::black));
    QCOMPARE(textColour(trades(), 0, Profit), QColor(Qt::blue));
    QCOMPARE(textColour(trades(), 1, Profit), QColor(Qt::red));
}

void TestTradeTable::rowsChangeAndLeave()
{
    QVERIFY(start());
    pushPositions({{101, "EURUSD", "buy", 0.1, 1.1}, {102, "GBPUSD", "sell", 0.2, 1.25}});
    QVERIFY(waitForRows(2));
    // Each symbol with a position gets a net row, with Summary last.
    QCOMPARE(TerminalSession::column(net(), NetSymbol), (QStringList{"EURUSD", "GBPUSD", "Summary"}));

    // 101 grows, 102 is closed, 103 is opened.
    pushPositions({{101, "EURUSD", "buy", 0.3, 1.1}, {103, "USDJPY", "buy", 1.0, 150.0, 3}});
    // Waiting for ticket 103 in row 1 shows the second reply was applied as a whole, since 102
    // held that row before.
    QVERIFY(waitUntil([&] { return TerminalSession::text(trades(), 1, Ticket) == QLatin1String("103"); }));
    // The new list replaces the old one: 102 leaves although the reply says nothing about it.
    QCOMPARE(TerminalSession::column(trades(), Ticket), (QStringList{"101", "103"}));
    QCOMPARE(TerminalSession::text(trades(), 0, Volume), QStringLiteral("0.30"));
    // GBPUSD's net row goes together with its last position.
    QCOMPARE(TerminalSession::column(net(), NetSymbol), (QStringList{"EURUSD", "USDJPY", "Summary"}));

    // Orders arrive in their own reply and add a row without touching the positions.
    session->peer.push(TradeReplies::pendingOrders(orderArray({OrderSpec{201, "EURUSD", 2, 0.5, 1.09}})));
    QVERIFY(waitForRows(3));
    // An empty orders reply removes the order rows and leaves the positions as they were.
    session->peer.push(TradeReplies::pendingOrders({}));
    QVERIFY(waitForRows(2));

    // With no positions the net table keeps only its totals row. Every figure in it is zero, its
    // price cells are empty and its symbol is bold.
    pushPositions({});
    QVERIFY(waitForRows(0));
    QCOMPARE(TerminalSession::column(net(), NetSymbol), QStringList{"Summary"});
    QCOMPARE(rowTexts(net(), 0), (QStringList{"Summary", "0", "0.00", "", "0.00", "", "0.00", "0.00"}));
    QVERIFY(cell(net(), 0, NetSymbol, Qt::FontRole).value<QFont>().bold());
}

void TestTradeTable::unfinishedReplyChangesNoTable()
{
    QVERIFY(start());
    // With margin 10: equity is 1000 + 5 = 1005, and free margin is 1005 - 10 = 995.
    pushPositions({{101, "EURUSD", "buy", 0.1, 1.1, 5, 5.0}}, 1000, 10);
    QVERIFY(waitForRows(1));
    const QString line = summary();
    QCOMPARE(line, QStringLiteral(" Balance: 1000.00, Net profit: 5.00, Equity: 1005.00, Used margin: 10.00, "
                                  "Free margin: 995.00"));

    // "is_last" 0: the figures are taken, the positions and the line are not.
    session->peer.push(TradeReplies::openPositions(positionArray({}), 2000, 20, 0, 0));
    // The reply and the quote reach the window on two roads (the reply
    // queued, the quote in the next tick batch), so a busy window may take
    // the quote first: fresh quotes follow until one comes after the reply.
    double bid = 1.25;
    // GBPUSD has no position, so its quotes change no profit. They only cause the line to be
    // refreshed.
    session->peer.push(TradeReplies::price({"GBPUSD", bid, bid + 0.0002}));
    // Each poll that still sees the old line sends another quote with the bid 0.0001 higher, so a
    // refresh after the reply eventually happens.
    QVERIFY(waitUntil([&] {
        if (summary() != line)
            return true;
        bid += 0.0001;
        session->peer.push(TradeReplies::price({"GBPUSD", bid, bid + 0.0002}));
        return false;
    }));
    // The unfinished reply leaves the position row in place, though it listed no positions.
    QCOMPARE(TerminalSession::rowCount(trades()), 1);
    // The next refresh (the tick's) uses the new figures.
    QCOMPARE(summary(), QStringLiteral(" Balance: 2000.00, Net profit: 5.00, Equity: 2005.00, Used margin: 20.00, "
                                       "Free margin: 1985.00"));
}

// Before a login and after the session ends the tables show nothing of
// an account, not even a totals row.
void TestTradeTable::sessionEndEmptiesBothTables()
{
    QVERIFY(start());
    pushPositions({{101, "EURUSD", "buy", 0.1, 1.1}, {102, "GBPUSD", "sell", 0.2, 1.25}});
    session->peer.push(TradeReplies::pendingOrders(orderArray({OrderSpec{201, "EURUSD", 2, 0.5, 1.09}})));
    QVERIFY(waitForRows(3));
    // The net rows are EURUSD, GBPUSD and Summary; the order adds no net row.
    QCOMPARE(TerminalSession::rowCount(net()), 3);

    // Triggers the window's disconnect action to end the session.
    session->window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
    QVERIFY(waitForRows(0));
    // Even the Summary row goes, unlike after an empty positions reply, which keeps it.
    QCOMPARE(TerminalSession::rowCount(net()), 0);
}

void TestTradeTable::profitAndTotalsAfterTicks()
{
    QVERIFY(start());
    // Two EURUSD positions on opposite sides, and a GBPUSD buy whose server profit of 3.0 stays
    // until its own quote arrives.
    pushPositions({{301, "EURUSD", "buy", 1.0, 1.1},
                   {302, "EURUSD", "sell", 0.5, 1.1},
                   {303, "GBPUSD", "buy", 0.1, 1.25, 5, 3.0}});
    QVERIFY(waitForRows(3));

    // Bid 1.10100, ask 1.10020. The buy is valued at the bid: (1.10100 - 1.1) × 1.0 lot gives
    // 100.00, so these figures count 100000 units per lot.
    session->peer.push(TradeReplies::price({"EURUSD", 1.10100, 1.10020}));
    QVERIFY(waitUntil([&] { return TerminalSession::text(trades(), 0, Profit) == QLatin1String("100.00"); }));
    QCOMPARE(TerminalSession::text(trades(), 0, CurrentPrice), QStringLiteral("1.10100"));
    QCOMPARE(textColour(trades(), 0, Profit), QColor(Qt::blue));
    // The sell is valued at the ask.
    QCOMPARE(TerminalSession::text(trades(), 1, CurrentPrice), QStringLiteral("1.10020"));
    // (1.1 - 1.10020) × 0.5 × 100000 = -10.00.
    QCOMPARE(TerminalSession::text(trades(), 1, Profit), QStringLiteral("-10.00"));
    QCOMPARE(textColour(trades(), 1, Profit), QColor(Qt::red));

    // The EURUSD net row: 2 positions, 1.00 bought and 0.50 sold at 1.10000, net volume 0.50, and
    // profit 100 - 10 = 90.
    QCOMPARE(rowTexts(net(), 0), (QStringList{"EURUSD", "2", "1.00", "1.10000", "0.50", "1.10000", "0.50", "90.00"}));
    // Totals: 3 positions, 1.10 bought, net volume 0.60, and profit 90 plus GBPUSD's 3.00 = 93.
    // The average price cells stay empty in this row.
    QCOMPARE(rowTexts(net(), 2), (QStringList{"Summary", "3", "1.10", "", "0.50", "", "0.60", "93.00"}));
    // Equity is 1000 + 93.
    QVERIFY(summary().contains(QLatin1String("Net profit: 93.00, Equity: 1093.00")));

    // The buy gives (1.0995 - 1.1) × 100000 = -50 and the sell (1.1 - 1.0996) × 50000 = 20. EURUSD
    // nets -30, and the totals -30 + 3 = -27.
    session->peer.push(TradeReplies::price({"EURUSD", 1.09950, 1.09960}));
    QVERIFY(waitUntil([&] { return TerminalSession::text(trades(), 0, Profit) == QLatin1String("-50.00"); }));
    QCOMPARE(textColour(trades(), 0, Profit), QColor(Qt::red));
    QCOMPARE(TerminalSession::text(trades(), 1, Profit), QStringLiteral("20.00"));
    QCOMPARE(TerminalSession::text(net(), 0, NetProfit), QStringLiteral("-30.00"));
    QCOMPARE(TerminalSession::text(net(), 2, NetProfit), QStringLiteral("-27.00"));

    // A tick of the second symbol changes its own net row and no other.
    session->peer.push(TradeReplies::price({"GBPUSD", 1.25100, 1.25120}));
    // (1.251 - 1.25) × 0.1 × 100000 = 10.00, which replaces the server's 3.00. The totals become
    // -30 + 10 = -20.
    QVERIFY(waitUntil([&] { return TerminalSession::text(net(), 1, NetProfit) == QLatin1String("10.00"); }));
    QCOMPARE(TerminalSession::text(net(), 0, NetProfit), QStringLiteral("-30.00"));
    QCOMPARE(TerminalSession::text(net(), 2, NetProfit), QStringLiteral("-20.00"));
}

void TestTradeTable::netTable_data()
{
    QTest::addColumn<QList<PositionSpec>>("positions");
    QTest::addColumn<QStringList>("row");
    // The buy price is averaged by volume: (0.1 × 1.1 + 0.3 × 1.104) / 0.4 = 1.103, written with
    // the spec's 4 digits. With no sells, the sell price shows 0.0000 rather than empty.
    QTest::newRow("weighted buy average")
        << QList<PositionSpec>{{1, "EURUSD", "buy", 0.1, 1.1, 4}, {2, "EURUSD", "buy", 0.3, 1.104, 4}}
        << QStringList{"EURUSD", "2", "0.40", "1.1030", "0.00", "0.0000", "0.40", "0.00"};
    // "SELL" and "Sell" both count as sells. That gives 0.4 sold at (0.2 × 1.2 + 0.2 × 1.1) / 0.4
    // = 1.15, and net volume 0.1 - 0.4 = -0.30.
    QTest::newRow("SELL in capitals is a sell")
        << QList<PositionSpec>{{1, "EURUSD", "buy", 0.1, 1.1, 4},
                               {2, "EURUSD", "SELL", 0.2, 1.2, 4},
                               {3, "EURUSD", "Sell", 0.2, 1.1, 4}}
        << QStringList{"EURUSD", "3", "0.10", "1.1000", "0.40", "1.1500", "-0.30", "0.00"};
}

void TestTradeTable::netTable()
{
    QFETCH(QList<PositionSpec>, positions);
    QFETCH(QStringList, row);
    QVERIFY(start());
    pushPositions(positions);
    // Every spec is a position, so the trade table has one row per spec.
    QVERIFY(waitForRows(positions.size()));
    QCOMPARE(rowTexts(net(), 0), row);
    for (int r = 0; r < positions.size(); ++r) {
        // The side is matched without regard to case, like the net row counts in the data.
        const bool sell = positions.at(r).type.compare("sell", Qt::CaseInsensitive) == 0;
        QCOMPARE(textColour(trades(), r, Type), QColor(sell ? Qt::red : Qt::blue));
        const QIcon expected(sell ? QStringLiteral(":/icon/sell.png") : QStringLiteral(":/icon/buy.png"));
        // Icons are compared by their rendered 16-pixel images against the buy and sell resource
        // icons.
        QCOMPARE(icon(trades(), r, Symbol).pixmap(16).toImage(), expected.pixmap(16).toImage());
    }
    // A tick moves no position to the other side.
    session->peer.push(TradeReplies::price({"EURUSD", 1.1001, 1.1002, 4}));
    QVERIFY(waitUntil([&] { return TerminalSession::text(trades(), 0, CurrentPrice) == QLatin1String("1.1001"); }));
    QCOMPARE(TerminalSession::text(net(), 0, BuyVolume), row.at(BuyVolume));
    QCOMPARE(TerminalSession::text(net(), 0, SellVolume), row.at(SellVolume));
    // Row 1 is the Summary row. With a single symbol, its sell volume equals that of the symbol's
    // row.
    QCOMPARE(TerminalSession::text(net(), 1, SellVolume), row.at(SellVolume));
}

void TestTradeTable::summaryAfterPositionsReply_data()
{
    QTest::addColumn<QJsonObject>("login");
    QTest::addColumn<QList<PositionSpec>>("positions");
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("credit");
    QTest::addColumn<QString>("line");
    // Profits are 80 - 30 = 50. Equity is 1000 + 50 + credit 100 + swap -10 = 1140, and free
    // margin is 1140 - 200 = 940. The swap enters equity, not net profit, and the currency follows
    // balance and equity.
    QTest::newRow("currency, credit and swap")
        << QJsonObject{{"currency", "USD"}}
        << QList<PositionSpec>{{1, "EURUSD", "buy", 0.1, 1.1, 5, 80.0, -10.0}, {2, "GBPUSD", "buy", 0.1, 1.2, 5, -30.0}}
        << 1000.0 << 200.0 << 100.0
        << " Balance: 1000.00 USD, Net profit: 50.00, Equity: 1140.00 USD, Credit: 100.00, Used margin: 200.00, "
           "Free margin: 940.00";
    // Equity is 1000 - 1200 = -200, and free margin is -200 - 50 = -250. That is negative, so it
    // is flagged.
    QTest::newRow("soft margin call")
        << QJsonObject() << QList<PositionSpec>{{1, "EURUSD", "buy", 5.0, 1.1, 5, -1200.0}} << 1000.0 << 50.0 << 0.0
        << " Balance: 1000.00, Net profit: -1200.00, Equity: -200.00, Used margin: 50.00, "
           "Free margin: -250.00 (soft margin call)";
    // Profit is 0, yet equity is 100 - 60 = 40 and free margin is 40 - 50 = -10.
    QTest::newRow("swap eats the free margin")
        << QJsonObject() << QList<PositionSpec>{{1, "EURUSD", "buy", 1.0, 1.1, 5, 0.0, -60.0}} << 100.0 << 50.0 << 0.0
        << " Balance: 100.00, Net profit: 0.00, Equity: 40.00, Used margin: 50.00, "
           "Free margin: -10.00 (soft margin call)";
}

// Right after the reply, before any tick: the floating profit the server
// sent is in the line at once.
void TestTradeTable::summaryAfterPositionsReply()
{
    QFETCH(QJsonObject, login);
    QFETCH(QList<PositionSpec>, positions);
    QFETCH(double, balance);
    QFETCH(double, margin);
    QFETCH(double, credit);
    QFETCH(QString, line);
    QVERIFY(start(login));
    // Remembers the line before the reply, so the wait ends on the first change rather than after
    // a fixed delay.
    const QString before = summary();
    pushPositions(positions, balance, margin, credit);
    QVERIFY(waitUntil([&] { return summary() != before; }));
    QCOMPARE(summary(), line);
    // Red exactly when the line carries the margin-call suffix.
    QCOMPARE(summaryIsRed(), line.endsWith(QLatin1String("(soft margin call)")));
    auto* label =
        qobject_cast<QLabel*>(session->window->findChild<QDockWidget*>("toolboxDockWidget")->titleBarWidget());
    // The line is 10-point bold in every data row.
    QCOMPARE(label->font().pointSize(), 10);
    QVERIFY(label->font().bold());
}

void TestTradeTable::summaryFollowsTicks()
{
    QVERIFY(start());
    // One lot bought at 1.1, with 100 of used margin.
    pushPositions({{1, "EURUSD", "buy", 1.0, 1.1}}, 1000, 100);
    QVERIFY(waitForRows(1));
    // (1.092 - 1.1) × 100000 = -800. Equity is 200 and free margin is 100, still positive.
    session->peer.push(TradeReplies::price({"EURUSD", 1.092, 1.0921}));
    QVERIFY(waitUntil([&] { return summary().contains(QLatin1String("Net profit: -800.00")); }));
    QCOMPARE(summary(), QStringLiteral(" Balance: 1000.00, Net profit: -800.00, Equity: 200.00, "
                                       "Used margin: 100.00, Free margin: 100.00"));
    QVERIFY(!summaryIsRed());
    // -910 gives equity 90 and free margin -10, which turns the line red.
    session->peer.push(TradeReplies::price({"EURUSD", 1.0909, 1.091}));
    QVERIFY(waitUntil([&] { return summary().contains(QLatin1String("Net profit: -910.00")); }));
    QCOMPARE(summary(), QStringLiteral(" Balance: 1000.00, Net profit: -910.00, Equity: 90.00, "
                                       "Used margin: 100.00, Free margin: -10.00 (soft margin call)"));
    QVERIFY(summaryIsRed());
    // Out of the margin call, the line takes the dock's colour again.
    session->peer.push(TradeReplies::price({"EURUSD", 1.092, 1.0921}));
    QVERIFY(waitUntil([&] { return summary().contains(QLatin1String("Net profit: -800.00")); }));
    QVERIFY(!summaryIsRed());
    // The title label's text colour must equal the dock's own, not merely be some colour other
    // than red.
    QCOMPARE(session->window->findChild<QDockWidget*>("toolboxDockWidget")
                 ->titleBarWidget()
                 ->palette()
                 .color(QPalette::WindowText),
             session->window->findChild<QDockWidget*>("toolboxDockWidget")->palette().color(QPalette::WindowText));
}

void TestTradeTable::marginCallThreshold_data()
{
    QTest::addColumn<double>("netProfit");
    QTest::addColumn<bool>("warned");
    // Balance 1000, credit 50, swap -25, used margin 500: free margin = 525 + profit.
    QTest::newRow("well above") << 0.0 << false;
    // A free margin of exactly 0 is no margin call; only a negative value warns.
    QTest::newRow("exactly zero") << -525.0 << false;
    // 525 - 525.01 = -0.01.
    QTest::newRow("a cent below") << -525.01 << true;
    QTest::newRow("far below") << -5000.0 << true;
}

void TestTradeTable::marginCallThreshold()
{
    QFETCH(double, netProfit);
    QFETCH(bool, warned);
    // Built as balance 1000, credit 50, used margin 500 and swap -25, matching the figures in the
    // data function.
    const AccountSummary account(1000.0, 50.0, 500.0, -25.0);
    // In every row, free margin is equity minus the used margin.
    QCOMPARE(account.freeMargin(netProfit), account.equity(netProfit) - 500.0);
    QCOMPARE(account.isMarginCall(netProfit), warned);
    const QString line = account.text(netProfit, QStringLiteral("EUR"));
    QCOMPARE(line.endsWith(QLatin1String(" (soft margin call)")), warned);
    // The free margin appears in the line with two decimals.
    QVERIFY(line.contains(QStringLiteral(", Free margin: %1").arg(account.freeMargin(netProfit), 0, 'f', 2)));
}

void TestTradeTable::tradeCountIsLoggedWhenItChanges()
{
    QVERIFY(start());
    // In each logMessage, arguments 1 and 2 are the category and the text. Only "Trade Info"
    // entries are kept.
    QSignalSpy logged(Logger::instance(), &Logger::logMessage);
    auto countLines = [&] {
        QStringList lines;
        for (const QList<QVariant>& entry : logged) {
            if (entry.at(1).toString() == QLatin1String("Trade Info"))
                lines << entry.at(2).toString();
        }
        return lines;
    };
    pushPositions({{1, "EURUSD", "buy", 1.0, 1.1}, {2, "EURUSD", "buy", 1.0, 1.2}});
    QVERIFY(waitForRows(2));
    QVERIFY(waitUntil([&] { return countLines().contains("Number of open trades: 2"); }));
    // Same count after a rebuild: nothing logged.
    pushPositions({{1, "EURUSD", "buy", 1.0, 1.1}, {3, "EURUSD", "buy", 1.0, 1.2}});
    // Waiting for ticket 3 makes sure the rebuild was applied before the order arrives.
    QVERIFY(waitUntil([&] { return TerminalSession::text(trades(), 1, Ticket) == QLatin1String("3"); }));
    // Pending orders count as open trades: two positions plus one order make 3.
    session->peer.push(TradeReplies::pendingOrders(orderArray({OrderSpec{9, "EURUSD", 2, 0.1, 1.0}})));
    QVERIFY(waitForRows(3));
    QVERIFY(waitUntil([&] { return countLines().contains("Number of open trades: 3"); }));
    // The rebuild with an unchanged count logged no second "2" line.
    QCOMPARE(countLines().count("Number of open trades: 2"), 1);
}

// Digits far out of range are clamped to 0..10 before any price is written.
void TestTradeTable::absurdDigitsAreClamped()
{
    QVERIFY(start());
    // Timing the whole test catches formatting that runs far too long, not only a wrong text.
    QElapsedTimer clock;
    clock.start();
    // Digits of 2000000000 are clamped to 10, and -7 to 0.
    pushPositions(
        {{101, "EURUSD", "buy", 0.1, 1.1, 2000000000, 0.0, 0.0, 1.05}, {102, "GBPUSD", "sell", 0.1, 1.25, -7}});
    session->peer.push(
        TradeReplies::pendingOrders(orderArray({OrderSpec{201, "EURUSD", 2, 0.5, 1.09, 1.0925, 2000000000}})));
    QVERIFY(waitForRows(3));
    // The open price, stop loss and zero current price get 10 decimals; a take profit of 0 stays
    // empty.
    QCOMPARE(rowTexts(trades(), 0).mid(OpenPrice, 4),
             (QStringList{"1.1000000000", "1.0500000000", "", "0.0000000000"}));
    // With 0 digits, 1.25 is written as "1".
    QCOMPARE(TerminalSession::text(trades(), 1, OpenPrice), QStringLiteral("1"));
    QCOMPARE(rowTexts(trades(), 2).mid(OpenPrice, 4), (QStringList{"1.0900000000", "", "", "1.0925000000"}));
    // The net averages use the same clamped digits.
    QCOMPARE(TerminalSession::text(net(), 0, BuyPrice), QStringLiteral("1.1000000000"));
    QCOMPARE(TerminalSession::text(net(), 1, SellPrice), QStringLiteral("1"));

    // A tick with absurd digits revalues the position in the same way.
    session->peer.push(TradeReplies::price({"EURUSD", 1.2, 1.2002, 1000000000}));
    QVERIFY(
        waitUntil([&] { return TerminalSession::text(trades(), 0, CurrentPrice) == QLatin1String("1.2000000000"); }));
    QVERIFY(clock.elapsed() < 60000); // only formatting billions of digits fails
}

void TestTradeTable::closeIconReportsTheRow()
{
    QVERIFY(start());
    // A wide window, so that the profit cell is wider than 40 pixels, which clickAt checks before
    // clicking.
    session->window->resize(1600, 1000);
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    pushPositions({{12345, "EURUSD", "buy", 1.0, 1.1}});
    session->peer.push(TradeReplies::pendingOrders(orderArray({OrderSpec{678, "EURUSD", 2, 0.1, 1.0}})));
    QVERIFY(waitForRows(2));
    // The close icon is drawn by the delegate of the Profit column.
    auto* delegate = qobject_cast<SummaryItemDelegate*>(trades()->itemDelegateForColumn(Profit));
    QVERIFY(delegate);
    QSignalSpy clicked(delegate, &SummaryItemDelegate::clicked);

    // fromRight counts pixels in from the cell's right edge, on its vertical centre line.
    auto clickAt = [&](int row, int fromRight) {
        const QRect cell = trades()->visualRect(trades()->model()->index(row, Profit));
        QVERIFY(cell.width() > 40);
        QTest::mouseClick(trades()->viewport(), Qt::LeftButton, {},
                          QPoint(cell.right() - fromRight, cell.center().y()));
    };
    clickAt(0, 0);
    // Offsets 0 and 19 lie inside, while 20 and 30 below lie outside. The strip is therefore 20
    // pixels wide at the cell's right edge.
    clickAt(1, 19);
    QCOMPARE(clicked.count(), 2);
    // clicked carries the ticket as qint64 and a second value: 1 for the position row and 2 for
    // the order row.
    QCOMPARE(clicked.at(0), (QList<QVariant>{qint64(12345), 1}));
    QCOMPARE(clicked.at(1), (QList<QVariant>{qint64(678), 2}));
    // Left of the icon's strip nothing is reported.
    clickAt(0, 20);
    clickAt(1, 30);
    QCOMPARE(clicked.count(), 2);
    // Other buttons on the strip report nothing either.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        const QRect cell = trades()->visualRect(trades()->model()->index(0, Profit));
        QTest::mouseClick(trades()->viewport(), button, {}, QPoint(cell.right() - 5, cell.center().y()));
    }
    QCOMPARE(clicked.count(), 2);
}

// Tickets beyond 32 bits reach the wire whole, and only a left click closes.
void TestTradeTable::closeIconSendsLongTickets()
{
    QVERIFY(start());
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    const qint64 position = 3000000001LL; // above 2^31
    const qint64 order = 8589934593LL;    // above 2^33
    pushPositions({{position, "EURUSD", "buy", 1.0, 1.1}});
    session->peer.push(TradeReplies::pendingOrders(orderArray({OrderSpec{order, "EURUSD", 2, 0.1, 1.0}})));
    QVERIFY(waitForRows(2));
    QCOMPARE(TerminalSession::text(trades(), 0, Ticket), QString::number(position));

    // Keeps only requests with req_code 4 and type 3 or 4; every other request the session sends
    // is ignored.
    auto closeRequests = [&] {
        QList<QJsonObject> found;
        for (const QJsonObject& request : session->peer.requests()) {
            const int type = request.value("type").toInt();
            if (request.value("req_code").toInt() == 4 && (type == 3 || type == 4))
                found << request;
        }
        return found;
    };
    auto clickStrip = [&](int row, Qt::MouseButton button) {
        const QRect cell = trades()->visualRect(trades()->model()->index(row, Profit));
        QTest::mouseClick(trades()->viewport(), button, {}, QPoint(cell.right() - 5, cell.center().y()));
    };
    // The right and middle clicks come first, so any request they caused would come before the
    // left-click ones and break the order checked below.
    clickStrip(0, Qt::RightButton);
    clickStrip(1, Qt::MiddleButton);
    clickStrip(0, Qt::LeftButton);
    clickStrip(1, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return closeRequests().size() == 2; }));
    // A short extra wait gives any later, unwanted request time to show up before the count is
    // taken.
    QTest::qWait(100);
    const QList<QJsonObject> sent = closeRequests();
    QCOMPARE(sent.size(), 2);
    // The position's close goes out as type 4 and the order's as type 3, in click order.
    QCOMPARE(sent.at(0).value("type").toInt(), 4);
    // order_id is read as a double. Both tickets are below 2^53, so the conversion back to qint64
    // is exact.
    QCOMPARE(qint64(sent.at(0).value("order_id").toDouble()), position);
    QCOMPARE(sent.at(1).value("type").toInt(), 3);
    QCOMPARE(qint64(sent.at(1).value("order_id").toDouble()), order);
}

void TestTradeTable::closeButtonReportsItsTrade()
{
    const qint64 ticket = 6000000042LL; // beyond 32 bits
    // Built with a symbol, a ticket and the value 2, which clicked hands back.
    MyCloseButton button(QStringLiteral("EURUSD"), ticket, 2);
    button.resize(80, 30);
    QCOMPARE(button.text(), QStringLiteral("Close"));
    QCOMPARE(button.ticket(), ticket);
    // qOverload selects the (qint64, int) signal among the clicked overloads.
    QSignalSpy clicked(&button, qOverload<qint64, int>(&MyCloseButton::clicked));
    QTest::mouseClick(&button, Qt::RightButton);
    QTest::mouseClick(&button, Qt::MiddleButton);
    // Neither the right nor the middle click emits.
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first(), (QList<QVariant>{ticket, 2}));
}

// An absurd balance never widens the window: the summary line is cut at
// the dock's edge and the figure is written compactly.
void TestTradeTable::absurdBalanceKeepsTheWindowWidth()
{
    QVERIFY(start());
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    pushPositions({{101, "EURUSD", "buy", 0.1, 1.1}}, 1000);
    // Waits for a normal line first, so the width measured next already includes the summary.
    QVERIFY(waitUntil([&] { return summary().contains("Balance: 1000.00"); }));
    // Lets the layout settle before the widths are taken.
    QTest::qWait(50);
    const int width = session->window->width();
    const int minimumWidth = session->window->minimumSizeHint().width();

    // Every figure is at the top of double's range.
    pushPositions({{102, "EURUSD", "buy", 0.1, 1.1, 5, 1e308}}, 1e308, 1e308, -1e308);
    QVERIFY(waitUntil([&] { return !summary().contains("Balance: 1000.00"); }));
    QTest::qWait(50);
    // The window keeps its width, and its minimum size hint grows no larger than before.
    QCOMPARE(session->window->width(), width);
    QVERIFY2(session->window->minimumSizeHint().width() <= minimumWidth,
             qPrintable(QString::number(session->window->minimumSizeHint().width())));
    // Figures this large are written in exponent form instead of with two decimals.
    QVERIFY2(summary().startsWith(" Balance: 1e+308, Net profit: 1e+308, Equity: 1e+308"), qPrintable(summary()));
    QCOMPARE(TerminalSession::text(trades(), 0, Profit), QString("1e+308"));
}

// At the window's default size the times, prices and money of the trade
// and net tables read whole, also after a quote moves them.
void TestTradeTable::columnsShowWholeTexts()
{
    // The login uses +00:00, so the time below is shown with no offset.
    QVERIFY(start(QJsonObject{{"timezone", "+00:00"}}));
    // BTCUSD has 2 digits, for prices and money far longer than the EURUSD ones.
    session->peer.push(TradeReplies::symbolList({{"BTCUSD", 2}, {"EURUSD", 5}}));
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    // A ticket beyond 32 bits and six-digit prices and profits: the widest texts these tables get.
    PositionSpec btc{4000000001LL, "BTCUSD", "sell", 123.45, 98765.43, 2, -123456.78, -1234.56, 99999.99, 88888.88};
    btc.time = 1797292739; // 2026-12-14 23:58:59
    pushPositions({btc, {101, "EURUSD", "buy", 0.1, 1.1, 5, 12.5}});
    session->peer.push(TradeReplies::pendingOrders(
        orderArray({OrderSpec{5000000001LL, "BTCUSD", 6, 1.5, 98765.43, 98700.01, 2, 1797292739}})));
    QVERIFY(waitForRows(3));
    // The room the view leaves on each side of a cell's text; the check below counts it twice.
    const int margin = trades()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, trades()) + 1;
    // Each text as the view draws it: in the cell's own font (the bold
    // totals) resolved against the table's. The trade table's first column
    // holds the close icon besides the symbol.
    auto cut = [&](const QTableView* table) {
        // Skips column 0 of the trade table.
        const int first = table == trades() ? 1 : 0;
        QStringList cells;
        for (int row = 0; row < TerminalSession::rowCount(table); ++row) {
            for (int column = first; column < table->model()->columnCount(); ++column) {
                const QVariant shown = cell(table, row, column, Qt::DisplayRole);
                // A cell without display data has nothing to cut.
                if (!shown.isValid())
                    continue;
                const QFont font = cell(table, row, column, Qt::FontRole).value<QFont>().resolve(table->font());
                // A cell is listed as "row,column: text" when its text plus both margins is wider
                // than its column, so a failure names the cell.
                if (QFontMetrics(font).horizontalAdvance(shown.toString()) + 2 * margin > table->columnWidth(column))
                    cells << QStringLiteral("%1,%2: %3").arg(row).arg(column).arg(shown.toString());
            }
        }
        return cells;
    };
    // Found by symbol, since sorting by ticket puts EURUSD 101 first.
    const int btcRow = TerminalSession::rowOf(trades(), "BTCUSD");
    QCOMPARE(TerminalSession::text(trades(), btcRow, Time), QString("2026-12-14 23:58:59"));
    QCOMPARE(cut(trades()), QStringList());
    QCOMPARE(cut(net()), QStringList());

    // A quote that lengthens the current price and the profit widens them.
    Quote quote{"BTCUSD", 123456.78, 123456.79, 2};
    session->peer.push(TradeReplies::price(quote));
    QVERIFY(waitUntil([&] { return TerminalSession::text(trades(), btcRow, CurrentPrice).startsWith("123456.7"); }));
    QCOMPARE(cut(trades()), QStringList());
    QCOMPARE(cut(net()), QStringList());
    // One longer than the column's title too.
    session->peer.push(TradeReplies::price({"BTCUSD", 987654321.25, 987654321.5, 8}));
    QVERIFY(waitUntil([&] { return TerminalSession::text(trades(), btcRow, CurrentPrice).startsWith("987654321."); }));
    QCOMPARE(cut(trades()), QStringList());
    QCOMPARE(cut(net()), QStringList());
}

// A megabyte of symbol text shows cut, and the table fills as usual.
void TestTradeTable::longSymbolIsCut()
{
    QVERIFY(start());
    // 1 << 20 is 1048576 characters.
    const QString huge(1 << 20, QLatin1Char('W'));
    pushPositions({{101, huge, "buy", 0.1, 1.1}, {102, "EURUSD", "sell", 0.2, 1.2}});
    QVERIFY(waitForRows(2));
    // The row is found by ticket instead of being assumed.
    const int row = TerminalSession::text(trades(), 0, Ticket) == "101" ? 0 : 1;
    // The shown text is MaxCellTextLength characters in all: the first MaxCellTextLength - 1
    // characters of the symbol followed by an ellipsis, U+2026.
    QCOMPARE(TerminalSession::text(trades(), row, Symbol), huge.left(MaxCellTextLength - 1) + QChar(0x2026));
    QCOMPARE(TerminalSession::text(trades(), 1 - row, Symbol), QString("EURUSD"));
}

// A quote repaints the trade table's changed cells and nothing beneath
// them: the table's white style sheet left its viewport transparent, and
// each batch repainted the tab widget and the dock under it too. The
// viewport's own fill paints what the sheet did. Of the table, the cells
// the quote changed are repainted, not the rest of their row.
void TestTradeTable::quoteRepaintsNoWidgetUnderTheTable()
{
    QVERIFY(start());
    session->window->resize(1200, 800);
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    pushPositions({{301, "EURUSD", "buy", 1.0, 1.1}, {302, "GBPUSD", "buy", 1.0, 1.25}});
    QVERIFY(waitForRows(2));

    QWidget* viewport = trades()->viewport();
    QWidget* tabs = trades();
    // Walks up the parents from the table to the first QTabWidget, the widget that must not
    // repaint.
    while (tabs && !qobject_cast<QTabWidget*>(tabs))
        tabs = tabs->parentWidget();
    QVERIFY(tabs);
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    tabs->installEventFilter(&counter);
    // Startup paints settle before the counts are cleared, so only the paints caused by the quote
    // remain.
    QTest::qWait(200);
    counter.reset();
    // Records the region the viewport paints from here on.
    PaintRecorder recorder(viewport);
    session->peer.push(TradeReplies::price({"EURUSD", 1.10100, 1.10120}));
    // Waits for the first viewport paint after the quote.
    QVERIFY(waitUntil([&] { return counter.paints(viewport) > 0; }));
    QCOMPARE(TerminalSession::text(trades(), 0, Profit), QStringLiteral("100.00"));
    // No paint reached the tab widget.
    QCOMPARE(counter.paints(tabs), 0);
    auto painted = [&](int row, int column) {
        return recorder.painted.intersects(trades()->visualRect(trades()->model()->index(row, column)));
    };
    // Only EURUSD's current price and profit changed. GBPUSD in row 1 got no quote, so none of its
    // cells may be painted.
    QVERIFY(painted(0, CurrentPrice));
    QVERIFY(painted(0, Profit));
    for (int column : {Symbol, Ticket, Time, Type, Volume, OpenPrice, Swap})
        QVERIFY2(!painted(0, column), qPrintable(QStringLiteral("column %1").arg(column)));
    for (int column = Symbol; column <= Profit; ++column)
        QVERIFY2(!painted(1, column), qPrintable(QStringLiteral("GBPUSD column %1").arg(column)));

    // An image of the table with its viewport fill on; turning the fill off must give the same
    // image.
    const QImage filled = trades()->grab().toImage();
    viewport->setAutoFillBackground(false);
    QCOMPARE(trades()->grab().toImage(), filled);
}

// QTEST_MAIN expands to main(). It runs the private slots in declaration order, including the test
// defined after it.
QTEST_MAIN(TestTradeTable)
// What quotes repainted of the table (the cells that changed) leaves it
// as the table painted whole shows it: prices moving by a point, a carry,
// profits growing longer, shrinking, and turning from gain to loss.
void TestTradeTable::quotesShowWhatAWholeRepaintShows()
{
    QVERIFY(start());
    session->window->resize(1200, 800);
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    pushPositions({{301, "EURUSD", "buy", 1.0, 1.1}, {302, "GBPUSD", "sell", 0.5, 1.25}});
    QVERIFY(waitForRows(2));
    QWidget* viewport = trades()->viewport();
    // The view's count of changed-cell repaints before any quote, compared at the end.
    const int repaints = trades()->changedRepaints();
    // The last quotes come back: prices (no colour of their own) and
    // profits alike.
    const QList<QPair<double, double>> bids = {{1.10003, 1.24990}, {1.10009, 1.24991}, {1.10011, 1.25102},
                                               {1.19999, 1.20001}, {1.09850, 1.24999}, {1.09851, 1.25000},
                                               {1.09850, 1.24999}, {1.09851, 1.25000}};
    // Each pair holds the bids of EURUSD and GBPUSD, and each ask is 0.0002 higher. The first pair
    // gives the buy (1.10003 - 1.1) × 100000 = 3.00 and the sell (1.25 - 1.25010) × 50000 = -5.00.
    // The fourth gives 9999.00 and 2489.50, the fifth -150.00 and -9.50. Each pair differs from
    // the one before in both bids, which the wait below needs.
    for (const auto& bid : bids) {
        // The profits before this pair's quotes, used to tell when both quotes have been shown.
        const QString profits[] = {TerminalSession::text(trades(), 0, Profit),
                                   TerminalSession::text(trades(), 1, Profit)};
        session->peer.push(TradeReplies::price({"EURUSD", bid.first, bid.first + 0.0002}));
        session->peer.push(TradeReplies::price({"GBPUSD", bid.second, bid.second + 0.0002}));
        // Both quotes shown: each row's profit moved.
        QVERIFY(waitUntil(
            [&] {
                return TerminalSession::text(trades(), 0, Profit) != profits[0]
                       && TerminalSession::text(trades(), 1, Profit) != profits[1];
            },
            30000));
        // Compares the screen, built up from repaints of the changed cells, with a full repaint of
        // the viewport.
        const QImage onScreen = shownOnScreen(*viewport);
        QCOMPARE(onScreen, paintedWhole(*viewport));
    }
    // The quotes were shown by repaints of the changed cells.
    QVERIFY2(trades()->changedRepaints() - repaints >= bids.size(),
             qPrintable(QString::number(trades()->changedRepaints() - repaints)));
}

#include "tst_tradetable.moc"
