// Drawing on a chart window with the mouse, the registry of drawn objects,
// and their way through the chart settings file to a later window (as after
// a restart: a fresh chart manager reading the account's folder).

#include "AccountPaths.h"
#include "AxisTag.h"
#include "ChartManager.h"
#include "ChartObjectListDialog.h"
#include "ChartSession.h"
#include "ChartWindowManager.h"
#include "MetaTypes.h"
#include "PopupAnswerer.h"
#include "PositionDataStore.h"
#include "PositionLabel.h"
#include "SymbolChartWidget.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

using TestHelpers::waitUntil;

namespace {

QList<CandleStick> bars(int period, int count)
{
    return risingBars(1700000000 - 1700000000 % 3600 - qint64(count) * period * 60, period, count);
}

// A logged-in trade client and chart managers on one account folder; its
// restarted() manager stands for the program started again.
using Rig = ChartSession;

void cacheBars(ChartManager* manager, const QString& symbol, int period, int count = 40)
{
    manager->updateChartHistoryFromServer(TradeReplies::chartHistory(symbol, period, bars(period, count)));
}

// The chart shown at a fixed size, so that pixels map to bars and prices.
void show(SymbolChartWidget& chart)
{
    chart.resize(800, 600);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.replot();
}

QPoint pixelOf(SymbolChartWidget& chart, double bar, double price)
{
    return QPoint(qRound(chart.barAxis()->coordToPixel(bar)), qRound(chart.priceAxis()->coordToPixel(price)));
}

void send(SymbolChartWidget& chart, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, chart.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&chart, &event);
}

// One use of a tool: press, drag to `to`, release.
void drawWith(SymbolChartWidget& chart, int state, QPoint from, QPoint to)
{
    chart.drawState = state;
    send(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QStringList namesOf(const QList<ChartObjectData>& records)
{
    QStringList names;
    for (const ChartObjectData& record : records)
        names << record.name;
    return names;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QCPAbstractItem* itemNamed(const SymbolChartWidget& chart, const QString& name)
{
    const auto objects = chart.currentObjects();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return nullptr;
}

void setStoredCounter(const QString& symbol, int value)
{
    QSettings(QStringLiteral("Orvanta"), QStringLiteral("Client")).setValue(symbol + QStringLiteral("_objects"), value);
}

// Writes a settings file for the symbol and period as an earlier run would have.
void writeSaved(ChartManager* manager, const QString& symbol, int period, const QList<ChartObjectData>& records)
{
    manager->setChartObjects(symbol, period, records, false);
    QVERIFY(manager->writeChartSettings(symbol, period));
}

} // namespace

class TestChartDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }

    void drawnLinesComeBackAfterRestart();
    void unrestoredPeriodKeepsItsSavedObjects_data();
    void unrestoredPeriodKeepsItsSavedObjects();
    void deletedObjectsStayDeletedWhenHistoryArrives();
    void newIdsGoAboveRestoredOnes();
    void twoWindowsOfOneSymbolNeverShareAnId();
    void removingAnObjectKeepsOtherPeriodsTags();
    void restoredPriceTagsFollowTheSymbolsDigits_data();
    void restoredPriceTagsFollowTheSymbolsDigits();
    void objectsShowOnlyOnTheirOwnPeriod();
    void fibonacciAcrossPeriodsKeepsTheFirstClicksTime();
    void fibonacciSurvivesTwoRestarts();
    void rightDragScalesThePriceRange();
    void crosshairLeavesNothingBehind();
    void lineColourRecoloursCurrentLinesAndTags();
    void objectListDeletesOneOrAll();
    void positionLinesShowTheSymbolsTrades();
    void marksTakeTheSymbolsPositionsAndOrders();
    void menuChecksPeriodAndSwitchSavesTheLeftTimeframe();
    void positionLinesRebuildInOnePass();
    void positionLinesDrawOnlyWhatCanBeSeen_data();
    void positionLinesDrawOnlyWhatCanBeSeen();
    void closeMarksKeepTheirLabelsSideBySide();
    void positionLabelsLieAboveEveryLine();
    void crowdedMarksAreCountedOnTheLastLabel_data();
    void crowdedMarksAreCountedOnTheLastLabel();
    void pricesTakeTheSymbolListsDigitsBeforeAnyQuote_data();
    void pricesTakeTheSymbolListsDigitsBeforeAnyQuote();
    void priceAxisNeverRepeatsALabel();
    void drawingsFollowTheChartManagersAccount();
    void positionLabelsAtThePriceEdgesStayInThePane_data();
    void positionLabelsAtThePriceEdgesStayInThePane();
    void fibonacciFirstClickKeepsRedrawing();
    void dialogGoesWithItsClosedChart_data();
    void dialogGoesWithItsClosedChart();
};

void TestChartDrawing::drawnLinesComeBackAfterRestart()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("AUDUSD");
    cacheBars(rig.charts(), symbol, 60);
    QStringList drawn;
    {
        SymbolChartWidget chart(rig.charts(), symbol, 60);
        show(chart);
        QSignalSpy finished(&chart, &SymbolChartWidget::drawStateFinished);
        drawWith(chart, SymbolChartWidget::DrawHorizontalLine, pixelOf(chart, 10, 1.11), pixelOf(chart, 12, 1.115));
        drawWith(chart, SymbolChartWidget::DrawVerticalLine, pixelOf(chart, 20, 1.12), pixelOf(chart, 25, 1.12));
        drawWith(chart, SymbolChartWidget::DrawTrendLine, pixelOf(chart, 5, 1.105), pixelOf(chart, 30, 1.13));
        QCOMPARE(finished.count(), 3);
        QCOMPARE(chart.drawState, int(SymbolChartWidget::DrawNone));
        drawn = sorted(chart.currentObjects().values());
        QCOMPARE(drawn, sorted({"Horizontal Line 1", "Vertical Line 2", "Trend Line 3"}));
        QVERIFY(chart.priceTagOf(itemNamed(chart, "Horizontal Line 1")));
        auto* vertical = qobject_cast<QCPItemStraightLine*>(itemNamed(chart, "Vertical Line 2"));
        QVERIFY(vertical);
        QCOMPARE(vertical->point1->coords().x(), 25.0); // dragged along to the release
        auto* trend = qobject_cast<QCPItemLine*>(itemNamed(chart, "Trend Line 3"));
        QCOMPARE(trend->start->coords().x(), 5.0);
        QCOMPARE(trend->end->coords().x(), 30.0);
    } // closing the window saves

    auto manager = rig.restarted();
    cacheBars(manager.get(), symbol, 60);
    SymbolChartWidget again(manager.get(), symbol, 60);
    QCOMPARE(sorted(again.currentObjects().values()), drawn);
    auto* horizontal = itemNamed(again, "Horizontal Line 1");
    QVERIFY(again.priceTagOf(horizontal));
    QVERIFY(qAbs(again.priceTagOf(horizontal)->value - 1.115) < 0.001);
    auto* trend = qobject_cast<QCPItemLine*>(itemNamed(again, "Trend Line 3"));
    QVERIFY(trend);
    QVERIFY(qAbs(trend->end->coords().y() - 1.13) < 0.001);
}

void TestChartDrawing::unrestoredPeriodKeepsItsSavedObjects_data()
{
    QTest::addColumn<bool>("switchAway");
    QTest::newRow("window closed before its bars came") << false;
    QTest::newRow("timeframe left before its bars came") << true;
}

// The window never got bars for H1, so the saved H1 objects were never put
// back; leaving H1 must not write an empty list over them.
void TestChartDrawing::unrestoredPeriodKeepsItsSavedObjects()
{
    QFETCH(bool, switchAway);
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("NZDUSD");
    const QList<ChartObjectData> saved = {{3, 1.1, 9, 1.1, "Horizontal Line 4"}, {7, 0, 7, 1.2, "Vertical Line 5"}};
    {
        auto earlier = rig.restarted();
        writeSaved(earlier.get(), symbol, 60, saved);
    }
    // Another window of the symbol already brought its colours, so the H1
    // window's colour lookup does not read the H1 file.
    rig.charts()->setChartColors(symbol, 15, ChartManager::defaultColors(), false);
    {
        SymbolChartWidget chart(rig.charts(), symbol, 60);
        QCOMPARE(chart.priceSeries().size(), 0);
        if (switchAway) {
            QAction m5(QStringLiteral("M5"));
            chart.onTimeframeChanged(&m5);
            QCOMPARE(chart.period(), 5);
        }
    }
    auto manager = rig.restarted();
    QCOMPARE(namesOf(manager->chartObjects(symbol, 60)), namesOf(saved));
}

void TestChartDrawing::deletedObjectsStayDeletedWhenHistoryArrives()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("EURUSD");
    writeSaved(rig.charts(), symbol, 60, {{3, 1.1, 9, 1.1, "Horizontal Line 1"}, {5, 1.1, 9, 1.2, "Trend Line 2"}});
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    QCOMPARE(chart.currentObjects().size(), 2); // from the cache path
    for (QCPAbstractItem* item : chart.currentObjects().keys())
        QVERIFY(chart.removeObject(item));
    QCOMPARE(chart.currentObjects().size(), 0);

    // The history reply the window asked for arrives after the deletion.
    QSignalSpy ready(rig.charts(), &ChartManager::readyChartHistory);
    rig.peer.push(TradeReplies::chartHistory(symbol, 60, bars(60, 41)));
    QVERIFY(TestHelpers::waitForSignals(ready));
    QVERIFY(waitUntil([&] { return chart.priceSeries().size() == 41; }));
    QCOMPARE(chart.currentObjects().size(), 0);

    chart.saveChartSettings();
    auto manager = rig.restarted();
    QCOMPARE(manager->chartObjects(symbol, 60).size(), 0);
}

void TestChartDrawing::newIdsGoAboveRestoredOnes()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("USDCHF");
    setStoredCounter(symbol, 0); // a cleared settings store
    writeSaved(rig.charts(), symbol, 60, {{3, 1.1, 9, 1.1, "Horizontal Line 12"}, {4, 1.1, 4, 1.2, "Vertical Line 7"}});
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    show(chart);
    QVERIFY(chart.objectCounter() >= 12);
    drawWith(chart, SymbolChartWidget::DrawVerticalLine, pixelOf(chart, 15, 1.12), pixelOf(chart, 15, 1.12));
    QCOMPARE(chart.currentObjects().size(), 3);
    QVERIFY(itemNamed(chart, "Vertical Line 13"));
    QVERIFY(itemNamed(chart, "Horizontal Line 12"));
    QCOMPARE(chart.objectId(itemNamed(chart, "Horizontal Line 12")), 12);

    // Saving writes the restored line back under its own name.
    chart.saveChartSettings();
    auto manager = rig.restarted();
    QCOMPARE(sorted(namesOf(manager->chartObjects(symbol, 60))),
             sorted({"Horizontal Line 12", "Vertical Line 7", "Vertical Line 13"}));
}

void TestChartDrawing::twoWindowsOfOneSymbolNeverShareAnId()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("GBPUSD");
    cacheBars(rig.charts(), symbol, 60);
    cacheBars(rig.charts(), symbol, 5);
    SymbolChartWidget first(rig.charts(), symbol, 60);
    SymbolChartWidget second(rig.charts(), symbol, 5);
    show(first);
    show(second);
    drawWith(first, SymbolChartWidget::DrawHorizontalLine, pixelOf(first, 10, 1.11), pixelOf(first, 10, 1.11));
    drawWith(second, SymbolChartWidget::DrawHorizontalLine, pixelOf(second, 10, 1.11), pixelOf(second, 10, 1.11));
    drawWith(first, SymbolChartWidget::DrawTrendLine, pixelOf(first, 10, 1.11), pixelOf(first, 20, 1.12));
    QSet<QString> ids;
    for (const QString& name : first.currentObjects().values() + second.currentObjects().values())
        ids.insert(name.section(QLatin1Char(' '), -1));
    QCOMPARE(ids.size(), 3);
}

// Ids of two periods coincide when both were saved under the same number;
// deleting the M5 line must leave the H1 line's price tag alone.
void TestChartDrawing::removingAnObjectKeepsOtherPeriodsTags()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("USDJPY");
    writeSaved(rig.charts(), symbol, 60, {{3, 1.1, 9, 1.1, "Horizontal Line 12"}});
    writeSaved(rig.charts(), symbol, 5, {{3, 1.2, 9, 1.2, "Horizontal Line 12"}});
    cacheBars(rig.charts(), symbol, 60);
    cacheBars(rig.charts(), symbol, 5);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    QCPAbstractItem* hourly = itemNamed(chart, "Horizontal Line 12");
    QVERIFY(hourly);
    QPointer<AxisTag> hourlyTag = chart.priceTagOf(hourly);
    QVERIFY(hourlyTag);

    QAction m5(QStringLiteral("M5"));
    chart.onTimeframeChanged(&m5);
    QCPAbstractItem* fiveMinute = itemNamed(chart, "Horizontal Line 12");
    QVERIFY(fiveMinute && fiveMinute != hourly);
    QPointer<AxisTag> fiveMinuteTag = chart.priceTagOf(fiveMinute);
    QVERIFY(chart.removeObject(fiveMinute));
    QVERIFY(!fiveMinuteTag);
    QVERIFY(hourlyTag);
    QVERIFY(!chart.removeObject(hourly)); // not the current period's
}

// Lines come back with their bars, often before the first quote brings the
// symbol's digits; their tags then read the price, never "1", and take the
// digits when the quotes come.
void TestChartDrawing::restoredPriceTagsFollowTheSymbolsDigits_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("beforeQuotes");
    QTest::addColumn<QString>("withQuotes");
    QTest::newRow("five digits") << 1.11523 << 5 << "1.11523"
                                 << "1.11523";
    QTest::newRow("three digits") << 150.5 << 3 << "150.5"
                                  << "150.500";
    QTest::newRow("no digits") << 39001.0 << 0 << "39001"
                               << "39001";
    QTest::newRow("two digits, a price between them") << 1.236 << 2 << "1.236"
                                                      << "1.24";
}

void TestChartDrawing::restoredPriceTagsFollowTheSymbolsDigits()
{
    QFETCH(double, price);
    QFETCH(int, digits);
    QFETCH(QString, beforeQuotes);
    QFETCH(QString, withQuotes);
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("CHF%1").arg(digits); // ids are handed out per symbol and process
    writeSaved(rig.charts(), symbol, 60, {{3, price, 9, price, "Horizontal Line 4"}});
    auto manager = rig.restarted();
    cacheBars(manager.get(), symbol, 60);
    SymbolChartWidget chart(manager.get(), symbol, 60);
    AxisTag* tag = chart.priceTagOf(itemNamed(chart, "Horizontal Line 4"));
    QVERIFY(tag);
    QCOMPARE(tag->text(), beforeQuotes);

    TickData tick;
    tick.symbol = symbol;
    tick.timestamp = bars(60, 40).last().time + 30;
    tick.bid = price;
    tick.ask = price;
    tick.digits = digits;
    chart.applyTick(tick);
    QCOMPARE(tag->text(), withQuotes);
    // A line drawn from then on is written with the digits at once.
    show(chart);
    drawWith(chart, SymbolChartWidget::DrawHorizontalLine, pixelOf(chart, 10, price), pixelOf(chart, 10, price));
    AxisTag* drawn = nullptr;
    for (QCPAbstractItem* item : chart.currentObjects().keys()) {
        if (chart.priceTagOf(item) != tag)
            drawn = chart.priceTagOf(item);
    }
    QVERIFY(drawn);
    const int decimals = drawn->text().contains('.') ? drawn->text().section('.', 1).size() : 0;
    QCOMPARE(decimals, digits);
}

// The points of a drawn object are bar indices of its period's bars: on
// another period they would mean other times. A window shows, lists and
// deletes the objects of the period it shows, and those of a period come
// back when the window returns to it.
void TestChartDrawing::objectsShowOnlyOnTheirOwnPeriod()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("NZDJPY");
    writeSaved(rig.charts(), symbol, 15, {{4, 1.12, 4, 1.12, "Horizontal Line 7"}});
    cacheBars(rig.charts(), symbol, 60);
    cacheBars(rig.charts(), symbol, 15);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    show(chart);
    drawWith(chart, SymbolChartWidget::DrawTrendLine, pixelOf(chart, 5, 1.105), pixelOf(chart, 30, 1.13));
    drawWith(chart, SymbolChartWidget::DrawHorizontalLine, pixelOf(chart, 10, 1.11), pixelOf(chart, 12, 1.115));
    const QMap<QCPAbstractItem*, QString> hourly = chart.currentObjects();
    QCOMPARE(hourly.size(), 2);
    QPointer<AxisTag> hourlyTag = chart.priceTagOf(itemNamed(chart, "Horizontal Line 2"));
    QVERIFY(hourlyTag && hourlyTag->isVisible());
    const auto shownItems = [&chart] {
        QSet<QCPAbstractItem*> shown;
        for (int i = 0; i < chart.itemCount(); ++i) {
            QCPAbstractItem* item = chart.item(i);
            if (item->realVisibility()
                && (qobject_cast<QCPItemLine*>(item) || qobject_cast<QCPItemStraightLine*>(item)))
                shown.insert(item);
        }
        return shown;
    };

    QAction m15(QStringLiteral("M15"));
    chart.onTimeframeChanged(&m15);
    QCOMPARE(chart.currentObjects().values(), QStringList{"Horizontal Line 7"});
    for (QCPAbstractItem* item : hourly.keys()) {
        QVERIFY2(!shownItems().contains(item), qPrintable(hourly.value(item) + " of H1 shows on M15"));
        QVERIFY(!chart.removeObject(item));
    }
    QVERIFY(!hourlyTag->isVisible());
    QCPAbstractItem* quarterly = itemNamed(chart, "Horizontal Line 7");
    QVERIFY(shownItems().contains(quarterly));
    QVERIFY(chart.priceTagOf(quarterly)->isVisible());

    QAction h1(QStringLiteral("H1"));
    chart.onTimeframeChanged(&h1);
    QCOMPARE(chart.currentObjects(), hourly);
    for (QCPAbstractItem* item : hourly.keys())
        QVERIFY(shownItems().contains(item));
    QVERIFY(hourlyTag->isVisible());
    QVERIFY(!shownItems().contains(quarterly));
    QVERIFY(!chart.priceTagOf(quarterly)->isVisible());
    QVERIFY(chart.removeObject(itemNamed(chart, "Trend Line 1")));
    QCOMPARE(chart.currentObjects().values(), QStringList{"Horizontal Line 2"});
    chart.saveChartSettings();
    QCOMPARE(namesOf(rig.charts()->chartObjects(symbol, 60)), QStringList{"Horizontal Line 2"});
    QCOMPARE(namesOf(rig.charts()->chartObjects(symbol, 15)), QStringList{"Horizontal Line 7"});
}

// The first click of a retracement in an H1 window, the second in an M15
// window of the symbol: the retracement starts at the first click's time,
// not at the H1 bar number read as an M15 bar.
void TestChartDrawing::fibonacciAcrossPeriodsKeepsTheFirstClicksTime()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("EURNZD");
    cacheBars(rig.charts(), symbol, 60);
    cacheBars(rig.charts(), symbol, 15);
    SymbolChartWidget hourly(rig.charts(), symbol, 60);
    SymbolChartWidget quarterly(rig.charts(), symbol, 15);
    show(hourly);
    show(quarterly);
    Answerer answer([](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box))
            message->accept();
    });
    // Both series end at the same hour: H1 bar 38 opens 2 h before the end,
    // as M15 bar 32 does.
    const double hourlyBar = 38, quarterlyBar = 32;
    QCOMPARE(hourly.priceSeries().time.at(int(hourlyBar)), quarterly.priceSeries().time.at(int(quarterlyBar)));
    hourly.drawState = SymbolChartWidget::DrawFibonacci;
    quarterly.drawState = SymbolChartWidget::DrawFibonacci;
    send(hourly, QEvent::MouseButtonPress, pixelOf(hourly, hourlyBar, 1.13), Qt::LeftButton, Qt::LeftButton);
    send(quarterly, QEvent::MouseButtonPress, pixelOf(quarterly, 36, 1.10), Qt::LeftButton, Qt::LeftButton);
    send(quarterly, QEvent::MouseButtonRelease, pixelOf(quarterly, 36, 1.10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(hourly.currentObjects().size(), 0);
    QCOMPARE(quarterly.currentObjects().size(), 12);
    const auto* zero = qobject_cast<QCPItemStraightLine*>(quarterly.currentObjects().key("Fibonacci 1 (0%)"));
    QVERIFY(zero);
    QVERIFY2(qAbs(zero->point1->coords().x() - quarterlyBar) < 0.5,
             qPrintable(QString::number(zero->point1->coords().x())));
    QVERIFY(qAbs(zero->point2->coords().x() - 36) < 0.5);
}

void TestChartDrawing::fibonacciSurvivesTwoRestarts()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("EURGBP");
    cacheBars(rig.charts(), symbol, 60);
    {
        SymbolChartWidget chart(rig.charts(), symbol, 60);
        show(chart);
        Answerer answer([](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box))
                message->accept();
        });
        chart.drawState = SymbolChartWidget::DrawFibonacci;
        // First click: highest candle; its box swallows the release.
        send(chart, QEvent::MouseButtonPress, pixelOf(chart, 10, 1.13), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(chart.currentObjects().size(), 0);
        send(chart, QEvent::MouseButtonPress, pixelOf(chart, 30, 1.10), Qt::LeftButton, Qt::LeftButton);
        send(chart, QEvent::MouseButtonRelease, pixelOf(chart, 30, 1.10), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(chart.currentObjects().size(), 12);
        QCOMPARE(chart.objectCounter(), 12);
        QVERIFY(itemNamed(chart, "Fibonacci 3 (23.6%)"));
        QVERIFY(itemNamed(chart, "Fibonacci Label 12 (100%)"));
    }
    for (int restart = 0; restart < 2; ++restart) {
        auto manager = rig.restarted();
        QCOMPARE(manager->chartObjects(symbol, 60).size(), 6);
        cacheBars(manager.get(), symbol, 60);
        SymbolChartWidget chart(manager.get(), symbol, 60);
        QCOMPARE(chart.currentObjects().size(), 12);
        auto* label = qobject_cast<QCPItemText*>(itemNamed(chart, "Fibonacci Label 4 (23.6%)"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("23.6%"));
        auto* hundred = qobject_cast<QCPItemStraightLine*>(itemNamed(chart, "Fibonacci 11 (100%)"));
        QVERIFY(hundred);
        QVERIFY(qAbs(hundred->point1->coords().y() - 1.13) < 0.001);
        auto* zero = qobject_cast<QCPItemStraightLine*>(itemNamed(chart, "Fibonacci 1 (0%)"));
        QVERIFY(zero);
        QVERIFY(qAbs(zero->point1->coords().y() - 1.10) < 0.001);
    } // each window saves again on closing
}

void TestChartDrawing::rightDragScalesThePriceRange()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("EURJPY");
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    show(chart);
    QSignalSpy finished(&chart, &SymbolChartWidget::drawStateFinished);
    const QCPRange before = chart.priceAxis()->range();
    send(chart, QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton, Qt::RightButton);
    QCOMPARE(chart.drawState, int(SymbolChartWidget::DrawScaling));
    send(chart, QEvent::MouseMove, QPoint(300, 350), Qt::NoButton, Qt::RightButton); // down: factor 1.5
    QCPRange after = chart.priceAxis()->range();
    QVERIFY(qAbs(after.size() - 1.5 * before.size()) < 1e-9);
    QVERIFY(qAbs(after.center() - before.center()) < 1e-9);
    send(chart, QEvent::MouseMove, QPoint(300, 150), Qt::NoButton, Qt::RightButton); // up, clamped to 0.5
    QVERIFY(qAbs(chart.priceAxis()->range().size() - 0.75 * before.size()) < 1e-9);
    send(chart, QEvent::MouseButtonRelease, QPoint(300, 150), Qt::RightButton, Qt::NoButton);
    QCOMPARE(chart.drawState, int(SymbolChartWidget::DrawNone));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(chart.currentObjects().size(), 0);

    // A right click that does not drag opens the chart's menu instead.
    QPointer<QWidget> opened;
    Answerer answer([&](QWidget* popup) {
        opened = popup;
        popup->close();
    });
    send(chart, QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton, Qt::RightButton);
    send(chart, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::RightButton, Qt::NoButton);
    QCOMPARE(opened.data(), static_cast<QWidget*>(chart.contextMenu()));
    QCOMPARE(chart.drawState, int(SymbolChartWidget::DrawNone));
    QVERIFY(qAbs(chart.priceAxis()->range().size() - 0.75 * before.size()) < 1e-9);
}

void TestChartDrawing::crosshairLeavesNothingBehind()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("GBPJPY");
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    show(chart);
    const int itemsBefore = chart.itemCount();
    chart.drawState = SymbolChartWidget::DrawCrosshair;
    chart.startCrosshair();
    QVERIFY(chart.itemCount() > itemsBefore);
    send(chart, QEvent::MouseMove, pixelOf(chart, 12, 1.11), Qt::NoButton, Qt::NoButton);
    send(chart, QEvent::MouseButtonPress, pixelOf(chart, 12, 1.11), Qt::LeftButton, Qt::LeftButton);
    send(chart, QEvent::MouseButtonRelease, pixelOf(chart, 12, 1.11), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(chart.itemCount(), itemsBefore);
    QCOMPARE(chart.currentObjects().size(), 0);

    // Another window ended the tool: this one drops its crosshair and takes
    // the next press again.
    chart.drawState = SymbolChartWidget::DrawCrosshair;
    chart.startCrosshair();
    chart.drawState = SymbolChartWidget::DrawNone;
    chart.dropCrosshair();
    QCOMPARE(chart.itemCount(), itemsBefore);
    drawWith(chart, SymbolChartWidget::DrawTrendLine, pixelOf(chart, 12, 1.11), pixelOf(chart, 14, 1.12));
    QCOMPARE(chart.currentObjects().size(), 1);
}

void TestChartDrawing::lineColourRecoloursCurrentLinesAndTags()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("AUDJPY");
    writeSaved(rig.charts(), symbol, 60, {{3, 1.1, 9, 1.1, "Horizontal Line 1"}, {5, 1.1, 9, 1.2, "Trend Line 2"}});
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    chart.setLineColor(QColor(10, 20, 30));
    auto* horizontal = qobject_cast<QCPItemStraightLine*>(itemNamed(chart, "Horizontal Line 1"));
    auto* trend = qobject_cast<QCPItemLine*>(itemNamed(chart, "Trend Line 2"));
    QCOMPARE(horizontal->pen().color(), QColor(10, 20, 30));
    QCOMPARE(trend->pen().color(), QColor(10, 20, 30));
    QCOMPARE(chart.lineColor(), QColor(10, 20, 30));
}

void TestChartDrawing::objectListDeletesOneOrAll()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("CADJPY");
    writeSaved(
        rig.charts(), symbol, 60,
        {{3, 1.1, 9, 1.1, "Horizontal Line 1"}, {5, 1.1, 9, 1.2, "Trend Line 2"}, {4, 0, 4, 1.2, "Vertical Line 3"}});
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    QPointer<AxisTag> tag = chart.priceTagOf(itemNamed(chart, "Horizontal Line 1"));
    QVERIFY(tag);

    ChartObjectListDialog dialog(&chart);
    auto* list = dialog.findChild<QListWidget*>("listWidget");
    auto* deleteButton = dialog.findChild<QPushButton*>("deleteButton");
    auto* deleteAll = dialog.findChild<QPushButton*>("deleteAllButton");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Object List"));
    QCOMPARE(list->count(), 3);
    QVERIFY(!deleteButton->isEnabled());
    const QList<QListWidgetItem*> rows = list->findItems("Horizontal Line 1", Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    list->setCurrentItem(rows.first());
    QVERIFY(deleteButton->isEnabled());
    deleteButton->click();
    QCOMPARE(list->count(), 2);
    QVERIFY(!deleteButton->isEnabled());
    QVERIFY(!tag); // the line's price tag went with it
    QVERIFY(!itemNamed(chart, "Horizontal Line 1"));

    deleteAll->click();
    QCOMPARE(list->count(), 0);
    QCOMPARE(chart.currentObjects().size(), 0);
    QVERIFY(!deleteAll->isEnabled());

    ChartObjectListDialog empty(&chart);
    QVERIFY(!empty.findChild<QPushButton*>("deleteAllButton")->isEnabled());
}

void TestChartDrawing::positionLinesShowTheSymbolsTrades()
{
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    QList<PositionMark> marks = {{true, 1.1, "Buy"}, {false, 1.2, "Sell"}, {false, 1.25, "Sell Limit", true}};
    QString asked;
    chart.setPositionSource([&](const QString& symbol) {
        asked = symbol;
        return marks;
    });
    chart.refreshPositionLines();
    QCOMPARE(asked, QStringLiteral("EURUSD"));
    const auto lines = chart.positionLines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).first->pen().color(), QColor(255, 255, 255));
    QCOMPARE(lines.at(0).first->pen().style(), Qt::DashLine);
    QVERIFY(lines.at(0).second->text().startsWith("Buy "));
    QCOMPARE(lines.at(1).first->pen().color(), QColor(192, 192, 192));
    QVERIFY(lines.at(1).second->text().startsWith("Sell "));
    QCOMPARE(lines.at(1).first->start->coords().y(), 1.2);
    QCOMPARE(lines.at(2).first->pen().style(), Qt::DotLine);
    QVERIFY(lines.at(2).second->text().startsWith("Sell Limit "));
    QVERIFY(chart.currentObjects().isEmpty()); // not drawn objects

    marks = {{false, 1.3, "Sell"}};
    const int itemsWithOne = chart.itemCount() - 4;
    chart.refreshPositionLines();
    QCOMPARE(chart.positionLines().size(), 1);
    QCOMPARE(chart.itemCount(), itemsWithOne);
    chart.addPositionLineAndReplot(true, 1.05);
    QCOMPARE(chart.positionLines().size(), 2);
    chart.clearPositionLines();
    QCOMPARE(chart.positionLines().size(), 0);
    chart.updateTradeLineRange(nullptr, nullptr, 1.0, QCPRange(0, 1)); // nothing to stretch
}

// Positions of the symbol by their side; pending orders by their type's side
// and words; other symbols, even differing only in case, give nothing.
void TestChartDrawing::marksTakeTheSymbolsPositionsAndOrders()
{
    PositionDataStore store;
    using namespace TradeReplies;
    store.setOpenPositions({position({1, "EURUSD", "buy", 0.1, 1.1}), position({2, "EURUSD", "sell", 0.1, 1.2}),
                            position({3, "eurusd", "buy", 0.1, 1.3}), position({4, "GBPUSD", "buy", 0.1, 1.4})});
    store.setPendingOrders({pendingOrder({5, "EURUSD", 2, 0.1, 1.05}), pendingOrder({6, "EURUSD", 5, 0.1, 1.0}),
                            pendingOrder({7, "EURUSD", 7, 0.1, 1.25}), pendingOrder({8, "GBPUSD", 3, 0.1, 1.5})});
    QStringList seen;
    for (const PositionMark& mark : ChartWindowManager::positionMarks(&store, "EURUSD")) {
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(mark.label)
                    .arg(mark.price)
                    .arg(mark.isBuy ? "buy-side" : "sell-side", mark.pending ? "dotted" : "dashed");
    }
    seen.sort();
    QCOMPARE(seen,
             (QStringList{"Buy 1.1 buy-side dashed", "Buy Limit 1.05 buy-side dotted", "Sell 1.2 sell-side dashed",
                          "Sell Limit Stop 1.25 sell-side dotted", "Sell Stop 1 sell-side dotted"}));
}

void TestChartDrawing::menuChecksPeriodAndSwitchSavesTheLeftTimeframe()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("XAUUSD");
    {
        SymbolChartWidget monthly(rig.charts(), symbol, 43200);
        QMenu* timeframes = monthly.contextMenu()->actions().first()->menu();
        QVERIFY(timeframes);
        QStringList checked;
        for (QAction* action : timeframes->actions()) {
            if (action->isChecked())
                checked << action->text();
        }
        QCOMPARE(checked, QStringList{"MN"});
    }

    cacheBars(rig.charts(), symbol, 1);
    SymbolChartWidget chart(rig.charts(), symbol, 1);
    show(chart);
    drawWith(chart, SymbolChartWidget::DrawHorizontalLine, pixelOf(chart, 10, 1.11), pixelOf(chart, 10, 1.11));
    QAction* m5 = nullptr;
    QAction* oneClick = nullptr;
    for (QAction* action : chart.contextMenu()->actions()) {
        if (action->text() == "One Click Trading")
            oneClick = action;
    }
    for (QAction* action : chart.contextMenu()->actions().first()->menu()->actions()) {
        if (action->text() == "M5")
            m5 = action;
    }
    QVERIFY(m5 && oneClick);
    chart.handleMenuAction(m5);
    QCOMPARE(chart.period(), 5);
    QVERIFY(m5->isChecked());
    QCOMPARE(namesOf(rig.charts()->chartObjects(symbol, 1)), QStringList{"Horizontal Line 1"});

    oneClick->setChecked(true);
    chart.handleMenuAction(oneClick);
    QVERIFY(chart.isOneClickTradingVisible());
    chart.handleMenuAction(nullptr);
}

// A position at the edge of the price range: its label is drawn whole in
// the price pane, above its line at the bottom (not half under the time
// axis), below it at the top; in between it stays centred on its line.
void TestChartDrawing::positionLabelsAtThePriceEdgesStayInThePane_data()
{
    QTest::addColumn<double>("where"); // 0 the bottom of the price range, 1 its top
    QTest::addColumn<int>("shrunkTo"); // the chart's height after the lines are laid out; 0 unchanged
    QTest::newRow("bottom edge") << 0.0 << 0;
    QTest::newRow("top edge") << 1.0 << 0;
    QTest::newRow("middle") << 0.5 << 0;
    // A resize replots once: the labels follow the new layout at once.
    QTest::newRow("near the bottom of a chart made lower") << 0.02 << 220;
    QTest::newRow("near the top of a chart made lower") << 0.98 << 220;
}

void TestChartDrawing::positionLabelsAtThePriceEdgesStayInThePane()
{
    QFETCH(double, where);
    QFETCH(int, shrunkTo);
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    chart.setCandleStickData(bars(60, 100));
    show(chart);
    const QCPRange prices = chart.priceAxis()->range();
    const double price = prices.lower + where * prices.size();
    chart.setPositionSource([&](const QString&) { return QList<PositionMark>{{true, price, "Buy"}}; });
    chart.refreshPositionLines();
    chart.replot();
    if (shrunkTo > 0)
        chart.resize(chart.width(), shrunkTo);
    QCOMPARE(chart.priceAxis()->range(), prices);
    auto* label = static_cast<PositionLabel*>(chart.positionLines().first().second);
    QVERIFY(label->visible());
    const QRectF shown = label->shownRect();
    const QRect pane = chart.priceAxis()->axisRect()->rect();
    // A pixel of slack: the axis maps its range onto the pane's rows less one.
    QVERIFY2(shown.top() >= pane.top() - 1 && shown.bottom() <= pane.bottom() + 1,
             qPrintable(QStringLiteral("label rows %1..%2, pane rows %3..%4")
                            .arg(shown.top())
                            .arg(shown.bottom())
                            .arg(pane.top())
                            .arg(pane.bottom())));
    const double row = chart.priceAxis()->coordToPixel(price);
    if (where == 0.5)
        QVERIFY(qAbs(shown.center().y() - row) <= 1);
}

// A chart window that lives on while the chart manager goes over to another
// account: the drawings it shows are that account's, restored with its bars
// (not none until the period is changed and back), and each account's file
// keeps its own, with what was drawn before the change.
void TestChartDrawing::drawingsFollowTheChartManagersAccount()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("AUDUSD");
    const qint64 other = Rig::Login + 1;
    const auto saved = [&](qint64 login) {
        ChartManager manager(nullptr);
        manager.setAccount(login, Rig::server());
        return namesOf(manager.chartObjects(symbol, 60));
    };
    {
        ChartManager manager(nullptr);
        manager.setAccount(other, Rig::server());
        manager.setChartObjects(symbol, 60, {{5, 1.12, 9, 1.12, "Horizontal Line 3"}}, false);
        QVERIFY(manager.writeChartSettings(symbol, 60));
        manager.setAccount(Rig::Login, Rig::server());
        manager.setChartObjects(symbol, 60, {{3, 1.11, 9, 1.11, "Horizontal Line 2"}}, false);
        QVERIFY(manager.writeChartSettings(symbol, 60));
    }
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    show(chart);
    const auto shown = [&] {
        QStringList names = chart.currentObjects().values();
        names.sort();
        return names;
    };
    QCOMPARE(shown(), QStringList{"Horizontal Line 2"});
    const int itemsWithOne = chart.itemCount();
    drawWith(chart, SymbolChartWidget::DrawHorizontalLine, pixelOf(chart, 10, 1.115), pixelOf(chart, 10, 1.115));
    QCOMPARE(shown().size(), 2);
    const QStringList drawnHere = shown();

    rig.charts()->setAccount(other, Rig::server());
    QCOMPARE(saved(Rig::Login), drawnHere); // saved under the account it was drawn on
    QVERIFY(shown().isEmpty());
    cacheBars(rig.charts(), symbol, 60); // the other account's bars
    QVERIFY(waitUntil([&] { return shown() == QStringList{"Horizontal Line 3"}; }));
    QCOMPARE(chart.itemCount(), itemsWithOne); // the first account's lines and tags left the plot

    rig.charts()->setAccount(Rig::Login, Rig::server());
    cacheBars(rig.charts(), symbol, 60);
    QVERIFY(waitUntil([&] { return shown() == drawnHere; }));
    QCOMPARE(saved(other), QStringList{"Horizontal Line 3"});
}

// A thousand positions on one symbol: one replot per refresh, and a pair
// drawn before takes its new mark whole.
void TestChartDrawing::positionLinesRebuildInOnePass()
{
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    chart.setCandleStickData(bars(60, 300));
    show(chart);
    const QCPRange prices = chart.priceAxis()->range();
    QList<PositionMark> marks;
    for (int i = 0; i < 1000; ++i)
        marks.append({i % 2 == 0, prices.lower + (i + 0.5) * prices.size() / 1000, i % 2 == 0 ? "Buy" : "Sell"});
    chart.setPositionSource([&](const QString&) { return marks; });
    QSignalSpy replotted(&chart, &QCustomPlot::afterReplot);
    const int itemsBefore = chart.itemCount();

    chart.refreshPositionLines();
    QCOMPARE(replotted.count(), 1);
    QCOMPARE(chart.positionMarks().size(), 1000);
    QVERIFY(!chart.positionLines().isEmpty());
    QCOMPARE(chart.itemCount(), itemsBefore + 2 * chart.positionLines().size());
    QCOMPARE(chart.positionLines().first().first->start->coords().y(), marks.first().price);

    marks = marks.mid(0, 400);
    marks[0] = {false, prices.center(), "Sell Stop", true};
    replotted.clear();
    chart.refreshPositionLines();
    QCOMPARE(replotted.count(), 1);
    QCOMPARE(chart.positionMarks().size(), 400);
    QCOMPARE(chart.itemCount(), itemsBefore + 2 * chart.positionLines().size());
    // A reused pair takes the new mark whole.
    const auto first = chart.positionLines().at(0);
    QVERIFY(first.second->text().startsWith("Sell Stop "));
    QCOMPARE(first.first->pen().style(), Qt::DotLine);
    QCOMPARE(first.first->pen().color(), QColor(192, 192, 192));
    QCOMPARE(first.first->end->coords().y(), prices.center());
}

void TestChartDrawing::positionLinesDrawOnlyWhatCanBeSeen_data()
{
    QTest::addColumn<int>("prices");    // distinct prices over the pane; 1: all on one price
    QTest::addColumn<double>("spread"); // the share of the price range they cover, from its middle
    QTest::newRow("over the whole pane") << 10000 << 1.0;
    QTest::newRow("a few rows") << 7 << 0.01;
    QTest::newRow("all on one price") << 1 << 0.0;
    QTest::newRow("beyond the range on both sides") << 10000 << 2.0;
}

// Ten thousand positions and orders: the chart holds items for what can be
// seen (a pixel row's line of each style, labels a label's height apart),
// not one per mark, and a trader still sees a line on every row and in
// every style the marks have, and a label near each mark in view. When the
// marks go, so do the items.
void TestChartDrawing::positionLinesDrawOnlyWhatCanBeSeen()
{
    QFETCH(int, prices);
    QFETCH(double, spread);
    constexpr int Marks = 10000;
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    chart.setCandleStickData(bars(60, 300));
    show(chart);
    const QCPRange range = chart.priceAxis()->range();
    const double step = prices > 1 ? range.size() * spread / (prices - 1) : 0;
    QList<PositionMark> marks;
    for (int i = 0; i < Marks; ++i) {
        const double price = range.center() - range.size() * spread / 2 + (i * 7919 % prices) * step;
        marks.append({i % 3 != 0, price, i % 3 != 0 ? "Buy" : "Sell", i % 5 == 0});
    }
    chart.setPositionSource([&](const QString&) { return marks; });
    const int itemsBefore = chart.itemCount();
    chart.refreshPositionLines();

    const auto rowOf = [&](double price) { return qRound(chart.priceAxis()->coordToPixel(price)); };
    const auto styleOf = [](const QPen& pen) {
        return QStringLiteral("%1 %2").arg(pen.color().name()).arg(int(pen.style()));
    };
    QSet<QString> expected; // row and style of every mark in view
    for (const PositionMark& mark : qAsConst(marks)) {
        if (range.contains(mark.price)) {
            const QPen pen(mark.isBuy ? QColor(255, 255, 255) : QColor(192, 192, 192), 1,
                           mark.pending ? Qt::DotLine : Qt::DashLine);
            expected.insert(QStringLiteral("%1 %2").arg(rowOf(mark.price)).arg(styleOf(pen)));
        }
    }
    QSet<QString> drawn;
    QList<int> labelRows;
    for (const auto& pair : chart.positionLines()) {
        QVERIFY(pair.first->visible() || pair.second->visible()); // no item nobody sees
        if (pair.first->visible())
            drawn.insert(
                QStringLiteral("%1 %2").arg(rowOf(pair.first->start->coords().y())).arg(styleOf(pair.first->pen())));
        if (pair.second->visible())
            labelRows.append(rowOf(pair.second->position->coords().y()));
    }
    QCOMPARE(drawn, expected);
    const int paneRows = chart.priceAxis()->axisRect()->height();
    QCOMPARE(chart.itemCount() - itemsBefore, 2 * chart.positionLines().size());
    QVERIFY2(chart.positionLines().size() <= 4 * paneRows,
             qPrintable(QStringLiteral("%1 pairs for %2 pixel rows").arg(chart.positionLines().size()).arg(paneRows)));
    const int labelHeight = QFontMetrics(chart.positionLines().first().second->font()).height() + 4;
    for (const PositionMark& mark : qAsConst(marks)) {
        if (!range.contains(mark.price))
            continue;
        const int row = rowOf(mark.price);
        QVERIFY2(std::any_of(labelRows.cbegin(), labelRows.cend(),
                             [&](int labelRow) { return qAbs(labelRow - row) < 2 * labelHeight; }),
                 qPrintable(QStringLiteral("no label near row %1").arg(row)));
    }

    marks.clear();
    chart.refreshPositionLines();
    QVERIFY(chart.positionLines().isEmpty());
    QCOMPARE(chart.itemCount(), itemsBefore);
}

// A position and an order a few pixels apart (a label's height) each keep
// their label, set side by side where neither hides the other.
void TestChartDrawing::closeMarksKeepTheirLabelsSideBySide()
{
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    chart.setCandleStickData(bars(60, 300));
    show(chart);
    const QCPRange range = chart.priceAxis()->range();
    const double pixel = range.size() / chart.priceAxis()->axisRect()->height();
    const QList<PositionMark> marks{{true, range.center(), "Buy", false},
                                    {true, range.center() + 4 * pixel, "Buy Limit", true},
                                    {false, range.center() - 3 * pixel, "Sell", false}};
    chart.setPositionSource([&](const QString&) { return marks; });
    chart.refreshPositionLines();
    chart.replot();
    QList<QRectF> labels;
    for (const auto& pair : chart.positionLines()) {
        if (pair.second->visible())
            labels.append(static_cast<PositionLabel*>(pair.second)->shownRect());
    }
    QCOMPARE(labels.size(), marks.size());
    for (int i = 0; i < labels.size(); ++i) {
        for (int j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!labels.at(i).intersects(labels.at(j)),
                     qPrintable(QStringLiteral("labels %1 and %2 overlap").arg(i).arg(j)));
    }
}

namespace {
// Marks of `count` positions, `pixels` apart up from the middle of the
// price range, alternately bought and sold.
QList<PositionMark> marksPixelsApart(SymbolChartWidget& chart, int count, double pixels)
{
    const QCPRange range = chart.priceAxis()->range();
    const double pixel = range.size() / chart.priceAxis()->axisRect()->height();
    QList<PositionMark> marks;
    for (int i = 0; i < count; ++i)
        marks.append({i % 2 == 0, range.center() + i * pixels * pixel, i % 2 == 0 ? "Buy" : "Sell", false});
    return marks;
}

QList<PositionLabel*> shownLabels(const SymbolChartWidget& chart)
{
    QList<PositionLabel*> labels;
    for (const auto& pair : chart.positionLines()) {
        if (pair.second->visible())
            labels.append(static_cast<PositionLabel*>(pair.second));
    }
    return labels;
}
} // namespace

// Positions a few pixels apart: a line drawn after a label (a later mark's)
// must not strike that label through; every label lies above every line.
void TestChartDrawing::positionLabelsLieAboveEveryLine()
{
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    chart.setCandleStickData(bars(60, 300));
    show(chart);
    const QList<PositionMark> marks = marksPixelsApart(chart, 8, 3);
    chart.setPositionSource([&](const QString&) { return marks; });
    chart.refreshPositionLines();
    chart.replot();
    int highestLine = -1;
    int lowestLabel = chart.layerCount();
    for (const auto& pair : chart.positionLines()) {
        if (pair.first->visible())
            highestLine = qMax(highestLine, pair.first->layer()->index());
        if (pair.second->visible())
            lowestLabel = qMin(lowestLabel, pair.second->layer()->index());
    }
    QVERIFY(highestLine >= 0);
    QVERIFY(lowestLabel < chart.layerCount());
    QVERIFY2(lowestLabel > highestLine,
             qPrintable(QStringLiteral("a label on layer %1, a line on layer %2").arg(lowestLabel).arg(highestLine)));
}

void TestChartDrawing::crowdedMarksAreCountedOnTheLastLabel_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("spread"); // the rows from the lowest mark to the highest, in label heights
    QTest::addColumn<int>("labels");    // drawn
    QTest::addColumn<int>("more");      // counted on the last of them
    QTest::newRow("three within a label's height") << 3 << 0.5 << 3 << 0;
    QTest::newRow("four within a label's height") << 4 << 0.5 << 3 << 1;
    QTest::newRow("eight within a label's height") << 8 << 0.9 << 3 << 5;
    QTest::newRow("eight on one price") << 8 << 0.0 << 1 << 7;
    QTest::newRow("two on one price") << 2 << 0.0 << 1 << 1;
}

// More marks within a label's height than labels fit abreast (three): the
// three are drawn, and the last of them, at the right end of the row, says
// how many more there are, so no position is left out without a sign.
void TestChartDrawing::crowdedMarksAreCountedOnTheLastLabel()
{
    QFETCH(int, count);
    QFETCH(double, spread);
    QFETCH(int, labels);
    QFETCH(int, more);
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    chart.setCandleStickData(bars(60, 300));
    show(chart);
    QList<PositionMark> marks = marksPixelsApart(chart, 1, 0);
    chart.setPositionSource([&](const QString&) { return marks; });
    chart.refreshPositionLines();
    const int labelHeight = QFontMetrics(chart.positionLines().first().second->font()).height() + 4;
    marks = marksPixelsApart(chart, count, spread * labelHeight / (count - 1));
    chart.refreshPositionLines();
    chart.replot();

    const QList<PositionLabel*> shown = shownLabels(chart);
    QCOMPARE(shown.size(), labels);
    const QRegularExpression counted(QStringLiteral(" \\+(\\d+)$"));
    PositionLabel* rightmost = shown.first();
    QStringList countedTexts;
    for (PositionLabel* label : shown) {
        if (label->shownRect().left() > rightmost->shownRect().left())
            rightmost = label;
        if (counted.match(label->text()).hasMatch())
            countedTexts << label->text();
    }
    if (more == 0) {
        QCOMPARE(countedTexts, QStringList());
        return;
    }
    QCOMPARE(countedTexts.size(), 1);
    QCOMPARE(countedTexts.first(), rightmost->text());
    QCOMPARE(counted.match(rightmost->text()).captured(1).toInt(), more);
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY(!shown.at(i)->shownRect().intersects(shown.at(j)->shownRect()));
    }
}

void TestChartDrawing::pricesTakeTheSymbolListsDigitsBeforeAnyQuote_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("base"); // of the bars; the saved line lies there
    QTest::addColumn<double>("bought");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QStringList>("texts"); // the line's tag, the position's and the order's labels
    QTest::newRow("five digits") << "EURUSD" << 5 << 1.085 << 1.09025 << 1.1
                                 << QStringList{"1.08500", "Buy 1.09025", "Buy Limit 1.10000"};
    QTest::newRow("three digits") << "USDJPY" << 3 << 150.5 << 150.52 << 150.51
                                  << QStringList{"150.500", "Buy 150.520", "Buy Limit 150.510"};
    QTest::newRow("no digits") << "US30" << 0 << 39001.0 << 39001.02 << 39001.03
                               << QStringList{"39001", "Buy 39001", "Buy Limit 39001"};
}

// A closed market sends no quote, yet the symbol list gives the digits: a
// chart opened then writes its prices with them before its first paint (a
// restored line's tag, the position and order labels, the price axis), and
// follows the list when they change.
void TestChartDrawing::pricesTakeTheSymbolListsDigitsBeforeAnyQuote()
{
    QFETCH(QString, symbol);
    QFETCH(int, digits);
    QFETCH(double, base);
    QFETCH(double, bought);
    QFETCH(double, limit);
    QFETCH(QStringList, texts);
    Rig rig;
    QVERIFY(rig.start());
    SymbolDataStorage* store = rig.context->symbolStore();
    store->onSymbolListReceived(TradeReplies::symbolList({{symbol, digits}, {"GBPUSD", 5}}));
    writeSaved(rig.charts(), symbol, 60, {{3, base, 9, base, "Horizontal Line 4"}});
    rig.cache(symbol, 60, risingBars(1700000000 - 1700000000 % 3600 - 40 * 3600, 60, 40, base));
    using namespace TradeReplies;
    rig.context->positionStore()->setOpenPositions({position({1, symbol, "buy", 0.1, bought})});
    rig.context->positionStore()->setPendingOrders({pendingOrder({2, symbol, 2, 0.1, limit})});

    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    ChartWindowManager manager(rig.context.get(), &area);
    SymbolChartWidget* chart = manager.createNewChart(symbol, 60);
    QVERIFY(chart);
    const auto shownTexts = [&] {
        QStringList shown{chart->priceTagOf(itemNamed(*chart, "Horizontal Line 4"))->text()};
        for (const auto& pair : chart->positionLines()) {
            if (pair.second->visible())
                shown << pair.second->text();
        }
        return shown;
    };
    const auto axisDecimals = [&] {
        QSet<int> decimals;
        for (const QString& label : chart->priceAxis()->tickVectorLabels())
            decimals.insert(label.contains('.') ? label.section('.', 1).size() : 0);
        return decimals;
    };
    QVERIFY(itemNamed(*chart, "Horizontal Line 4"));
    QCOMPARE(shownTexts(), texts); // no event handled yet: before the first paint
    chart->replot();
    QCOMPARE(axisDecimals(), QSet<int>{digits});

    // The list changes the symbol's digits: every price follows.
    const int next = digits + 1;
    store->onSymbolListReceived(TradeReplies::symbolList({{symbol, next}, {"GBPUSD", 5}}));
    chart->replot();
    const QStringList followed = shownTexts();
    QCOMPARE(followed.first(), QString::number(base, 'f', next));
    QCOMPARE(followed.at(1), QStringLiteral("Buy %1").arg(bought, 0, 'f', next));
    QCOMPARE(followed.at(2), QStringLiteral("Buy Limit %1").arg(limit, 0, 'f', next));
    QCOMPARE(axisDecimals(), QSet<int>{next});
    // Another symbol's list entry, or the list without this symbol, leaves them.
    store->onSymbolListReceived(TradeReplies::symbolList({{"GBPUSD", 2}}));
    chart->replot();
    QCOMPARE(shownTexts(), followed);
    QCOMPARE(store->tickCount(), 0); // not a quote all along
}

// The price axis reads with the symbol's digits: zoomed in below a point,
// its ticks stay a point apart, so no two labels read the same.
void TestChartDrawing::priceAxisNeverRepeatsALabel()
{
    SymbolDataStorage symbols;
    symbols.onSymbolListReceived(TradeReplies::symbolList({{"EURUSD", 5}}));
    SymbolChartWidget chart(nullptr, QStringLiteral("EURUSD"), 60);
    chart.setSymbolStore(&symbols);
    chart.setCandleStickData(bars(60, 40));
    show(chart);
    for (const double span : {0.01, 0.0001, 0.00002, 0.000003}) {
        chart.priceAxis()->setRange(1.1, 1.1 + span);
        chart.replot();
        QStringList labels;
        for (const QString& label : chart.priceAxis()->tickVectorLabels()) {
            QCOMPARE(label.section('.', 1).size(), 5);
            labels << label;
        }
        QVERIFY(!labels.isEmpty());
        QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    }
}

// The box after the first Fibonacci click takes the click's release; the
// chart must keep redrawing on ticks all the same.
void TestChartDrawing::fibonacciFirstClickKeepsRedrawing()
{
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("NZDUSD");
    const QList<CandleStick> history = bars(60, 40);
    cacheBars(rig.charts(), symbol, 60);
    SymbolChartWidget chart(rig.charts(), symbol, 60);
    show(chart);
    Answerer answer([](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box))
            message->accept();
    });
    chart.drawState = SymbolChartWidget::DrawFibonacci;
    send(chart, QEvent::MouseButtonPress, pixelOf(chart, 10, 1.13), Qt::LeftButton, Qt::LeftButton);

    // A tick inside the view redraws the live layer alone; one that moves it, the whole chart.
    QSignalSpy replotted(&chart, &QCustomPlot::afterReplot);
    QSignalSpy redrawnLive(&chart, &SymbolChartWidget::liveRedrawn);
    TickData tick;
    tick.symbol = symbol;
    tick.timestamp = history.last().time + 30;
    tick.bid = 1.1301;
    tick.ask = 1.1303;
    tick.digits = 5;
    chart.applyTick(tick);
    QVERIFY(chart.isRedrawScheduled());
    QVERIFY(waitUntil([&] { return replotted.count() + redrawnLive.count() > 0 && !chart.isDirty(); }));

    // The second click completes the retracement (and the shared anchor).
    send(chart, QEvent::MouseButtonPress, pixelOf(chart, 30, 1.10), Qt::LeftButton, Qt::LeftButton);
    send(chart, QEvent::MouseButtonRelease, pixelOf(chart, 30, 1.10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(chart.currentObjects().size(), 12);
}

void TestChartDrawing::dialogGoesWithItsClosedChart_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("object list") << "Object list";
    QTest::newRow("colour dialog") << "Background Color";
    QTest::newRow("Fibonacci box") << "Fibonacci";
}

// A session that ends closes every chart (a refused reconnect, a login
// timeout) while one of its dialogs may be open.
void TestChartDrawing::dialogGoesWithItsClosedChart()
{
    QFETCH(QString, dialog);
    Rig rig;
    QVERIFY(rig.start());
    const QString symbol = QStringLiteral("USDCAD");
    cacheBars(rig.charts(), symbol, 60);
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    ChartWindowManager manager(rig.context.get(), &area);
    QPointer<SymbolChartWidget> chart = manager.createNewChart(symbol, 60);
    QVERIFY(chart);
    QVERIFY(waitUntil([&] { return chart->priceSeries().size() == 40; }));

    QPointer<QWidget> opened;
    Answerer answer([&](QWidget* widget) {
        opened = widget;
        manager.closeAll();
    });
    if (dialog == QLatin1String("Fibonacci")) {
        chart->drawState = SymbolChartWidget::DrawFibonacci;
        const QPoint at = pixelOf(*chart, 10, 1.12);
        QMouseEvent press(QEvent::MouseButtonPress, at, chart->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(chart.data(), &press);
    } else {
        QAction* entry = nullptr;
        for (QAction* action : chart->contextMenu()->actions()) {
            if (action->text() == dialog)
                entry = action;
            if (QMenu* sub = action->menu()) {
                for (QAction* inner : sub->actions()) {
                    if (inner->text() == dialog)
                        entry = inner;
                }
            }
        }
        QVERIFY(entry);
        chart->handleMenuAction(entry);
    }
    QVERIFY(!chart);
    QVERIFY(!opened);
    QCOMPARE(manager.charts().size(), 0);
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestChartDrawing)
#include "tst_chartdrawing.moc"
