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
        QJsonArray{TradeReplies::position(buy), TradeReplies::position(sell), TradeReplies::position(other)}, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return chart->positionLines().size() == 2; }));
    QVERIFY(chart->positionLines().at(0).second->text().startsWith("Buy"));
    QVERIFY(chart->positionLines().at(1).second->text().startsWith("Sell"));

    // The chart marks trades for the ticket and the one-click panel.
    ChartWindowRegistry* registry = static_cast<TestWindow*>(session.window.get())->terminal()->chartWindows();
    QVERIFY(registry->markTrade("EURUSD", true, 1.15));
    QCOMPARE(chart->positionLines().size(), 3);
}

QTEST_MAIN(TestChartWindowTools)
#include "tst_chartwindowtools.moc"
