// The main window's side of chart drawing and position lines: its tool
// actions reach every chart window, a finished drawing returns all of them
// to the cursor, and open positions from the server become position lines
// on the charts of their symbol.

#include "ChartWindowManager.h"
#include "ChartWindowRegistry.h"
#include "MetaTypes.h"
#include "SymbolChartWidget.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeReplies.h"

#include <QAction>
#include <QJsonArray>
#include <QMouseEvent>
#include <QTest>

using TestHelpers::waitUntil;

class TestChartWindowTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void toolActionsReachEveryChart();
    void openPositionsBecomePositionLines();
    void positionLinesShowOnceBarsAndQuotesArrive_data();
    void positionLinesShowOnceBarsAndQuotesArrive();
};

void TestChartWindowTools::toolActionsReachEveryChart()
{
    TerminalSession session;
    QVERIFY(session.start());
    SymbolChartWidget* first = session.window->createNewChart("EURUSD", 60);
    SymbolChartWidget* second = session.window->createNewChart("GBPUSD", 5);
    QVERIFY(first && second);
    auto* horizontal = session.window->findChild<QAction*>("actionHorizontal_Line");
    auto* cursor = session.window->findChild<QAction*>("actionCursor");
    QVERIFY(horizontal && cursor);

    horizontal->trigger();
    QCOMPARE(first->drawState, int(SymbolChartWidget::DrawHorizontalLine));
    QCOMPARE(second->drawState, int(SymbolChartWidget::DrawHorizontalLine));
    QVERIFY(horizontal->isChecked());

    // One line in the first window ends the tool everywhere.
    const QPoint at(first->width() / 2, first->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(first, &press);
    QApplication::sendEvent(first, &release);
    QCOMPARE(first->currentObjects().size(), 1);
    QCOMPARE(first->drawState, int(SymbolChartWidget::DrawNone));
    QCOMPARE(second->drawState, int(SymbolChartWidget::DrawNone));
    QVERIFY(cursor->isChecked());

    session.window->findChild<QAction*>("actionCrosshair")->trigger();
    QCOMPARE(second->drawState, int(SymbolChartWidget::DrawCrosshair));
    cursor->trigger();
    QCOMPARE(first->drawState, int(SymbolChartWidget::DrawNone));
    QCOMPARE(second->drawState, int(SymbolChartWidget::DrawNone));
}

void TestChartWindowTools::openPositionsBecomePositionLines()
{
    TerminalSession session;
    QVERIFY(session.start());
    SymbolChartWidget* chart = session.window->createNewChart("EURUSD", 60);
    QVERIFY(chart);
    QCOMPARE(chart->positionLines().size(), 0);

    TradeReplies::PositionSpec buy;
    buy.ticket = 11;
    buy.symbol = "EURUSD";
    buy.price = 1.1;
    TradeReplies::PositionSpec sell = buy;
    sell.ticket = 12;
    sell.type = "sell";
    sell.price = 1.2;
    TradeReplies::PositionSpec other = buy;
    other.ticket = 13;
    other.symbol = "eurusd"; // another symbol, however alike
    session.peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(buy), TradeReplies::position(sell), TradeReplies::position(other)}, 1000, 0,
        0));
    QVERIFY(waitUntil([&] { return chart->positionLines().size() == 2; }));
    QVERIFY(chart->positionLines().at(0).second->text().startsWith("Buy"));
    QVERIFY(chart->positionLines().at(1).second->text().startsWith("Sell"));

    // The chart marks trades for the ticket and the one-click panel.
    ChartWindowRegistry* registry = static_cast<TestWindow*>(session.window.get())->terminal()->chartWindows();
    QVERIFY(registry->markTrade("EURUSD", true, 1.15));
    QCOMPARE(chart->positionLines().size(), 3);
}

void TestChartWindowTools::positionLinesShowOnceBarsAndQuotesArrive_data()
{
    QTest::addColumn<bool>("quoteFirst");
    QTest::newRow("quote, then bars (the usual order after a login)") << true;
    QTest::newRow("bars, then the quote") << false;
}

// As after a login: the chart opens (say from the workspace), the positions
// come before its bars and its first quote. Then every line must lie over
// the bars in view, labelled with the symbol's digits, whichever of the
// two came last and laid the lines out.
void TestChartWindowTools::positionLinesShowOnceBarsAndQuotesArrive()
{
    QFETCH(bool, quoteFirst);
    TerminalSession session;
    QVERIFY(session.start());
    SymbolChartWidget* chart = session.window->createNewChart("EURUSD", 60);
    QVERIFY(chart);
    chart->resize(800, 600);

    TradeReplies::PositionSpec buy;
    buy.ticket = 21;
    buy.symbol = "EURUSD";
    buy.price = 1.101;
    TradeReplies::PositionSpec sell = buy;
    sell.ticket = 22;
    sell.type = "sell";
    sell.price = 1.1015;
    const QJsonObject reply =
        TradeReplies::openPositions(QJsonArray{TradeReplies::position(buy), TradeReplies::position(sell)}, 1000, 0, 0);
    session.peer.push(reply);
    QVERIFY(waitUntil([&] { return chart->positionLines().size() == 2; }));

    const qint64 hourStart = 1700000000 - 1700000000 % 3600;
    QList<CandleStick> history;
    for (int i = 999; i >= 0; --i)
        history.append(CandleStick{hourStart - qint64(i) * 3600, 1.1, 1.102, 1.099, 1.1012});
    TradeReplies::Quote quote{"EURUSD", 1.1012, 1.1014};
    quote.timestamp = hourStart + 30;
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    if (quoteFirst) {
        session.peer.push(TradeReplies::price(quote));
        QVERIFY(waitUntil([&] { return chart->digits() == 5; }));
    }
    session.peer.push(TradeReplies::chartHistory("EURUSD", 60, history));
    QVERIFY(waitUntil([&] { return chart->priceSeries().size() == 1000; }));
    if (!quoteFirst) {
        session.peer.push(TradeReplies::price(quote));
        QVERIFY(waitUntil([&] { return chart->digits() == 5; }));
    }

    chart->replot(); // the lines are laid out over the bars in view as the chart draws
    const QCPRange view = chart->barAxis()->range();
    QCOMPARE(view, QCPRange(875, 1000));
    const QStringList texts = {"Buy 1.10100", "Sell 1.10150"};
    for (int i = 0; i < 2; ++i) {
        const auto line = chart->positionLines().at(i);
        QVERIFY(line.first->start->coords().x() <= view.lower && line.first->end->coords().x() >= view.upper);
        QVERIFY(view.contains(line.second->position->coords().x()));
        QCOMPARE(line.second->text(), texts.at(i));
    }
    chart->replot();
    for (const auto& line : chart->positionLines())
        QVERIFY(line.first->visible() && line.second->visible());

    // Every open-positions reply rebuilds the lines, also one that changes
    // nothing: a line the order ticket added gives way to the table's.
    ChartWindowRegistry* registry = static_cast<TestWindow*>(session.window.get())->terminal()->chartWindows();
    QVERIFY(registry->markTrade("EURUSD", true, 1.1018));
    QCOMPARE(chart->positionLines().size(), 3);
    session.peer.push(reply);
    QVERIFY(waitUntil([&] { return chart->positionLines().size() == 2; }));
}

QTEST_MAIN(TestChartWindowTools)
#include "tst_chartwindowtools.moc"
