// The account store: positions, orders and the account's figures reach it
// through the terminal's own wiring, with or without any panel, and every
// reader (scripts, charts, the statement) sees them there.
#include "AccountStore.h"
#include "ChartWindowManager.h"
#include "HistoryPanel.h"
#include "MetaTypes.h"
#include "OpenPositionsReply.h"
#include "PositionDataStore.h"
#include "ScriptBridge.h"
#include "StatementReport.h"
#include "TerminalContext.h"
#include "TerminalSession.h"
#include "TradeTableModel.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

// AccountFigures is a column type in figures_data, and QTest data columns need a declared
// metatype.
Q_DECLARE_METATYPE(AccountFigures)

using TestHelpers::waitUntil;
using TradeReplies::OrderSpec;
using TradeReplies::PositionSpec;

namespace {

// The login used for every connection in this file.
constexpr qint64 Login = 5001;

// A trade client and its terminal services logged in to the test peer: no
// window, no panel.
struct BareTerminal
{
    // Member order matters: context is built from &client, so client must be constructed first and
    // is destroyed after it.
    TradeServerPeer peer;
    TradeClient client;
    TerminalContext context{&client};

    // Listens, logs in to the peer as Login on "Test-Server", and returns true only once
    // loginSuccess has fired within 10 s.
    bool start()
    {
        if (!peer.listen())
            return false;
        // A 60 s pong time-out, longer than any wait in this file.
        client.setPongTimeout(60000);
        // The spy is attached before connecting, so an early loginSuccess is not missed.
        QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
        if (!client.connectToServer(peer.url(), Login, QStringLiteral("pw"), QStringLiteral("Test-Server")))
            return false;
        return TestHelpers::waitForSignals(loggedIn, 1, 10000);
    }
};

// A sell position with its swap field set to JSON null; the totals below count it as no swap.
QJsonObject positionWithNullSwap(qint64 ticket)
{
    QJsonObject position = TradeReplies::position(PositionSpec{ticket, "GBPUSD", "sell", 0.2, 1.25, 5, -4.25});
    position.insert(QStringLiteral("swap"), QJsonValue::Null);
    return position;
}

// The statement's open-positions section: from its title to the summary.
QString openSection(const QString& html)
{
    // Ends at the first 30-pixel row after the title; gives an empty string if either marker is
    // missing.
    const int start = html.indexOf(QLatin1String("Open Positions"));
    const int end = html.indexOf(QLatin1String("<tr height=\"30px\">"), start);
    return start < 0 || end < 0 ? QString() : html.mid(start, end - start);
}

} // namespace

class TestAccountStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void accountArrivesWithoutAnyWindow();
    void unfinishedReplyChangesOnlyFigures();
    void figures_data();
    void figures();
    void hiddenWindowKeepsTheAccount();
    void statementReadsTheStore();
};

void TestAccountStore::accountArrivesWithoutAnyWindow()
{
    BareTerminal terminal;
    QVERIFY(terminal.start());
    AccountStore* account = terminal.context.accountStore();
    PositionDataStore* store = terminal.context.positionStore();
    QSignalSpy replied(account, &AccountStore::positionsReplied);

    // Symbols with their digits are pushed before the positions and orders that name them.
    terminal.peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}}));
    // Balance 1000, margin 50 and credit 20 follow the positions.
    terminal.peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{11, "EURUSD", "buy", 1.0, 1.1, 5, 12.5, -1.5}),
                   positionWithNullSwap(12)},
        1000, 50, 20));
    terminal.peer.push(TradeReplies::pendingOrders(QJsonArray{TradeReplies::pendingOrder(OrderSpec{21, "EURUSD", 2})}));
    // Positions and orders arrive asynchronously; wait until both have reached the store.
    QVERIFY(waitUntil([&] { return store->openPositions().size() == 2 && store->pendingOrders().size() == 1; }));
    QCOMPARE(replied.count(), 1);
    QVERIFY(account->figuresKnown());
    QCOMPARE(account->accountBalance(), 1000.0);
    QCOMPARE(account->accountMargin(), 50.0);
    QCOMPARE(account->accountCredit(), 20.0);
    // Only position 11 has a swap, -1.5; the null swap on position 12 adds nothing.
    QCOMPARE(account->totalSwap(), -1.5);
    // Before any quote the floating profit is the one the server sent.
    QCOMPARE(account->totalProfit(), 8.25);
    // Equity = balance + credit + swap + floating profit = 1000 + 20 - 1.5 + 8.25 = 1026.75; free
    // margin takes off the 50 margin, giving 976.75.
    QCOMPARE(account->equity(), 1000.0 + 20.0 - 1.5 + 8.25);
    QCOMPARE(account->freeMargin(), 1000.0 + 20.0 - 1.5 + 8.25 - 50.0);

    // Scripts and charts read the same records.
    ScriptBridge bridge(&terminal.context);
    QCOMPARE(bridge.openPositions().size(), 2);
    QCOMPARE(bridge.pendingOrders().size(), 1);
    QCOMPARE(bridge.pendingOrders().first().order, qint64(21));
    // EURUSD has two marks, position 11 and pending order 21; GBPUSD's net volume is the 0.2 sell,
    // counted as -0.2.
    QCOMPARE(ChartWindowManager::positionMarks(store, "EURUSD").size(), 2);
    QCOMPARE(ChartWindowManager::netVolume(store, "GBPUSD"), -0.2);

    // A quote moves the floating profit, and the equity with it.
    terminal.peer.push(TradeReplies::price({"EURUSD", 1.1010, 1.1012}));
    QVERIFY(waitUntil([&] { return account->totalProfit() != 8.25; }));
    // Only EURUSD is quoted, so position 11 is recomputed to 100 while position 12 keeps the
    // server's -4.25.
    QCOMPARE(account->totalProfit(), 100.0 - 4.25);
    QCOMPARE(account->totalProfit(), store->totalProfit());
    QCOMPARE(account->equity(), 1000.0 + 20.0 - 1.5 + store->totalProfit());
}

// A reply not marked last carries the figures for the next summary, but
// neither replaces the positions nor announces anything.
void TestAccountStore::unfinishedReplyChangesOnlyFigures()
{
    PositionDataStore store;
    AccountStore account(&store);
    QSignalSpy changed(&account, &AccountStore::figuresChanged);
    QSignalSpy replied(&account, &AccountStore::positionsReplied);
    const QJsonArray one{TradeReplies::position(PositionSpec{11, "EURUSD", "buy", 1.0, 1.1, 5, 0, 2.0})};

    // The last argument 0 marks the reply as not last: balance and margin are taken but positions
    // and swap are not, figuresKnown stays false and no signal fires.
    account.takeOpenPositions(OpenPositionsReply::fromJson(TradeReplies::openPositions(one, 700, 10, 0, 0)));
    QCOMPARE(account.accountBalance(), 700.0);
    QCOMPARE(account.accountMargin(), 10.0);
    QCOMPARE(account.totalSwap(), 0.0);
    QVERIFY(store.openPositions().isEmpty());
    QVERIFY(!account.figuresKnown());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(replied.count(), 0);

    // The reply marked last (1) replaces the positions, takes their swap of 2.0, and emits
    // figuresChanged and positionsReplied once each.
    account.takeOpenPositions(OpenPositionsReply::fromJson(TradeReplies::openPositions(one, 800, 10, 0, 1)));
    QCOMPARE(store.openPositions().size(), 1);
    QCOMPARE(account.totalSwap(), 2.0);
    QVERIFY(account.figuresKnown());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(replied.count(), 1);

    // clearFigures brings back the unknown state with zeroed figures.
    account.clearFigures();
    QVERIFY(!account.figuresKnown());
    QCOMPARE(account.accountBalance(), 0.0);
}

void TestAccountStore::figures_data()
{
    QTest::addColumn<AccountFigures>("figures");
    QTest::addColumn<double>("equity");
    QTest::addColumn<double>("freeMargin");
    QTest::addColumn<double>("marginLevel");
    QTest::addColumn<bool>("marginCall");
    // Equity is the sum of every field but the third; free margin is equity minus the third;
    // margin level is equity over the third times 100, or 0 when the third is 0. Second row: 1000
    // + 100 - 50 + 150 = 1200, then 1200 - 200 = 1000, and 1200 / 200 × 100 = 600.
    QTest::newRow("no margin") << AccountFigures{1000, 0, 0, 0, 0} << 1000.0 << 1000.0 << 0.0 << false;
    QTest::newRow("profit, swap and credit")
        << AccountFigures{1000, 100, 200, -50, 150} << 1200.0 << 1000.0 << 600.0 << false;
    // Equity 1000 - 1200 = -200 against a third field of 50 gives a level of -400, which must
    // count as a margin call.
    QTest::newRow("soft margin call") << AccountFigures{1000, 0, 50, 0, -1200} << -200.0 << -250.0 << -400.0 << true;
}

void TestAccountStore::figures()
{
    QFETCH(AccountFigures, figures);
    QFETCH(double, equity);
    QFETCH(double, freeMargin);
    QFETCH(double, marginLevel);
    QFETCH(bool, marginCall);
    QCOMPARE(figures.equity(), equity);
    QCOMPARE(figures.freeMargin(), freeMargin);
    QCOMPARE(figures.marginLevel(), marginLevel);
    QCOMPARE(figures.isMarginCall(), marginCall);
}

// The window built but never shown: the store is fed all the same.
void TestAccountStore::hiddenWindowKeepsTheAccount()
{
    TerminalSession session;
    QVERIFY(session.start());
    // The session's window is never shown.
    QVERIFY(!session.window->isVisible());
    // The terminal context is reached through the test window.
    TerminalContext* context = static_cast<TestWindow*>(session.window.get())->terminal();
    session.peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{31, "EURUSD", "buy", 0.5, 1.1})}, 2500, 5, 0));
    session.peer.push(TradeReplies::pendingOrders(QJsonArray{TradeReplies::pendingOrder(OrderSpec{41, "USDJPY", 3})}));
    // Waits on the orders, pushed last, then checks the positions and balance without a wait of
    // their own.
    QVERIFY(waitUntil([&] { return context->positionStore()->pendingOrders().size() == 1; }));
    QCOMPARE(context->positionStore()->openPositions().size(), 1);
    QCOMPARE(context->accountStore()->accountBalance(), 2500.0);
    QCOMPARE(ScriptBridge(context).openPositions().first().ticket, qint64(31));
}

// The statement lists the open trades as the trade table shows them, read
// from the store: emptying the table changes nothing of it.
void TestAccountStore::statementReadsTheStore()
{
    TerminalSession session;
    // The session starts with a +02:00 time zone option.
    QVERIFY(session.start(QJsonObject{{"timezone", "+02:00"}}));
    session.peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{101, "EURUSD", "sell", 0.1, 1.1, 5, 12.34, -1.5, 1.2, 1.0}),
                   TradeReplies::position(PositionSpec{102, "XAUUSD", "buy", 2.0, 1900.5, 2})},
        12345.67, 30, 5));
    session.peer.push(TradeReplies::pendingOrders(QJsonArray{TradeReplies::pendingOrder(OrderSpec{202, "GBPUSD", 4}),
                                                             TradeReplies::pendingOrder(OrderSpec{203, "GBPUSD", 9})}));
    QTableView* trades = session.view("tradeTableWidget");
    // Four rows: the two positions and the two pending orders share the trade table.
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(trades) == 4; }));

    StatementReport::Input shown;
    // The expected section is built from the table's own texts, given to StatementReport as its
    // only input.
    shown.openRows = HistoryPanel::tableTexts(trades->model());
    const QString expected = openSection(QString::fromUtf8(StatementReport(shown).html()));
    // Both a "sell" and a "Placed" cell must appear, so the section compared below is not empty.
    QVERIFY(expected.contains(QLatin1String("<td>sell</td>")));
    QVERIFY(expected.contains(QLatin1String("<td>Placed</td>")));

    const QString html = QString::fromUtf8(session.window->historyPanel()->statementHtml());
    QCOMPARE(openSection(html), expected);

    // Empties the model behind the trade table.
    qobject_cast<TradeTableModel*>(trades->model())->clear();
    const QString afterwards = QString::fromUtf8(session.window->historyPanel()->statementHtml());
    QCOMPARE(openSection(afterwards), expected);
    // The balance sent with the positions, 12345.67, still appears after the table was emptied.
    QVERIFY(afterwards.contains(QLatin1String("12345.67")));
}

// QTEST_MAIN gives the TerminalSession widgets their application object.
QTEST_MAIN(TestAccountStore)
#include "tst_accountstore.moc"
