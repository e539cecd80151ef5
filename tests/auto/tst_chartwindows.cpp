// The chart area of a main window logged in to a local trade-server peer:
// default charts, showing a symbol's chart, live ticks to every visible chart
// of a symbol, the timeframe toolbar, tiling and the workspace's "charts"
// lines across a close and the next login.

#include "ChartManager.h"
#include "ChartWindowManager.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "OneClickTradingButtons.h"
#include "SymbolDataStorage.h"
#include "SymbolChartWidget.h"
#include "PositionLabel.h"
#include "TerminalSession.h"
#include "TestWindow.h"
#include "TestHelpers.h"
#include "TradeReplies.h"
#include "WorkspaceFiles.h"

#include <QAction>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using TestHelpers::waitUntil;

namespace {

const qint64 HourStart = 1700000000 - 1700000000 % 3600;

QList<CandleStick> bars(qint64 lastOpen, int period, int count)
{
    QList<CandleStick> list;
    for (int i = count - 1; i >= 0; --i)
        list.append(CandleStick{lastOpen - qint64(i) * period * 60, 1.1, 1.101, 1.099, 1.1005});
    return list;
}

QStringList chartLines(const Client_Terminal* window)
{
    QStringList lines;
    for (const SymbolChartWidget* chart : window->chartWindowManager()->charts())
        lines << QStringLiteral("%1,%2").arg(chart->symbol).arg(chart->period());
    return lines;
}

QString chartsFile()
{
    return TerminalSession::accountFolder() + QStringLiteral("/charts");
}

// "symbol,period" of each line of a "charts" file.
QStringList chartLinesOf(const QString& path)
{
    QStringList found;
    for (const QString& line : TestHelpers::readTextFile(path).split('\n', Qt::SkipEmptyParts))
        found << line.section(',', 0, 0) + ',' + line.section(',', 6, 6);
    return found;
}

// A second window and client on the same peer and account files.
void loginAgain(TerminalSession& session)
{
    session.window.reset();
    session.client.reset();
    session.client = std::make_unique<TradeClient>();
    session.window = std::make_unique<TestWindow>(session.client.get());
    QSignalSpy loggedIn(session.client.get(), &TradeClient::loginSuccess);
    QVERIFY(session.client->connectToServer(session.peer.url(), TerminalSession::Login, QStringLiteral("pw"),
                                            TerminalSession::server()));
    QVERIFY(TestHelpers::waitForSignals(loggedIn, 1, 10000));
}

ChartManager* chartManagerOf(const TerminalSession& session)
{
    return static_cast<TestWindow*>(session.window.get())->terminal()->chartManager();
}

// The background a chart window really paints, not only the colour it holds.
QColor paintedBackground(SymbolChartWidget* chart)
{
    return chart->toPixmap(120, 90).toImage().pixelColor(1, 1);
}

QList<ChartColor> colorsWithBackground(const QColor& background)
{
    QList<ChartColor> colors = ChartManager::defaultColors();
    colors[0] = ChartColor::fromArgb(background.rgba());
    return colors;
}

QStringList objectNames(const QList<ChartObjectData>& objects)
{
    QStringList names;
    for (const ChartObjectData& object : objects)
        names << object.name;
    return names;
}

// What a fresh start finds in an account's chart settings.
struct SavedChart
{
    ChartColor background;
    QStringList objects;
};

SavedChart savedChart(qint64 login, const QString& symbol, int period)
{
    ChartManager manager(nullptr);
    manager.setAccount(login, TerminalSession::server());
    return {manager.chartColors(symbol, period).at(0), objectNames(manager.chartObjects(symbol, period))};
}

void writeSavedChart(qint64 login, const QString& symbol, int period, const QColor& background,
                     const QList<ChartObjectData>& objects)
{
    ChartManager manager(nullptr);
    manager.setAccount(login, TerminalSession::server());
    manager.setChartColors(symbol, period, colorsWithBackground(background), false);
    manager.setChartObjects(symbol, period, objects, false);
    QVERIFY(manager.writeChartSettings(symbol, period));
}

} // namespace

class TestChartWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void defaultChartsAndShowChart();
    void twoChartsOfOneSymbolBothLive();
    void oneClickPanelTradesTheChartsSymbol();
    void hiddenChartAreaStillTakesTicks();
    void timeframeToolbarSwitchesActiveChart();
    void tileAndCascade();
    void fiveChartsTileWholeInOpeningOrder();
    void chartsReopenAtNextLogin();
    void chartsSurviveLogoutBeforeClose();
    void restoreReloadsOpenChartsAndMendsBadPeriods();
    void toolbarShowsTheActiveChartsPeriod();
    void netVolumeLabel_data();
    void netVolumeLabel();
    void positionLabelsStayClearOfThePanelAndTag();
    void closedMarketChartTakesTheListsDigits();
    void chartThatCannotBeMadeIsReported();
    void chartsReopenWithColoursBarsAndDrawings();
    void accountSwitchKeepsEachAccountsCharts();
    void defaultColoursKeepDrawingsOfAChartWithoutBars();
    void lostConnectionAndRefusedLoginKeepTheCharts();
    void hostileChartsFileOpensABoundedNumber();
    void chartsFileLinesOfUnknownPeriodsAreLeftOut();
};

void TestChartWindows::defaultChartsAndShowChart()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.peer.push(TradeReplies::symbolList(
        {{"AUDCAD", 5}, {"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}, {"XAUUSD", 2}, {"USDCHF", 5}}));
    ChartWindowManager* charts = session.window->chartWindowManager();
    QVERIFY(waitUntil([&] { return charts->charts().size() == 4; }));
    QTest::qWait(100);
    QCOMPARE(charts->charts().size(), 4); // the first four shown symbols, once
    const QStringList shown = static_cast<TestWindow*>(session.window.get())->terminal()->symbolStore()->shownSymbols();
    QCOMPARE(chartLines(session.window.get()),
             (QStringList{shown.at(0) + ",60", shown.at(1) + ",60", shown.at(2) + ",60", shown.at(3) + ",60"}));

    // Show Chart: a fifth symbol gets an H1 chart and a history request.
    const QString fifth = shown.at(4);
    session.peer.clearFrames();
    session.window->showChartGraph(fifth);
    QCOMPARE(charts->charts().size(), 5);
    QCOMPARE(charts->charts().last()->symbol, fifth);
    QVERIFY(waitUntil([&] {
        for (const QJsonObject& request : session.peer.requests()) {
            if (request.value("req_code").toInt() == 3 && request.value("symbol").toString() == fifth)
                return request.value("interval").toInt() == 60;
        }
        return false;
    }));
    // A symbol that has a chart is only activated.
    session.window->showChartGraph(shown.at(1));
    QCOMPARE(charts->charts().size(), 5);
    QCOMPARE(charts->activeChart()->symbol, shown.at(1));
    QCOMPARE(session.window->findChartForSymbol(fifth), charts->charts().last());
    QCOMPARE(session.window->findChartForSymbol("NOSUCH"), nullptr);
}

void TestChartWindows::twoChartsOfOneSymbolBothLive()
{
    TerminalSession session;
    QVERIFY(session.start());
    SymbolChartWidget* minute = session.window->createNewChart("EURUSD", 1);
    SymbolChartWidget* hour = session.window->createNewChart("EURUSD", 60);
    QVERIFY(minute && hour);
    // Quotes count only for symbols the session lists.
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    session.peer.push(TradeReplies::chartHistory("EURUSD", 1, bars(HourStart, 1, 30)));
    session.peer.push(TradeReplies::chartHistory("EURUSD", 60, bars(HourStart, 60, 30)));
    QVERIFY(waitUntil([&] { return minute->priceSeries().size() == 30 && hour->priceSeries().size() == 30; }));
    QCOMPARE(session.window->findChartForSymbol("EURUSD"), minute);

    TradeReplies::Quote quote{"EURUSD", 1.1234, 1.1236};
    quote.timestamp = HourStart + 30;
    session.peer.push(TradeReplies::price(quote));
    QVERIFY(waitUntil([&] { return minute->priceSeries().close.last() == 1.1234; }));
    QVERIFY(waitUntil([&] { return hour->priceSeries().close.last() == 1.1234; }));
    QCOMPARE(minute->priceSeries().high.last(), 1.1234);
    QCOMPARE(hour->priceSeries().high.last(), 1.1234);

    // The next minute opens a bar on the M1 chart only.
    quote.bid = 1.1240;
    quote.timestamp = HourStart + 75;
    session.peer.push(TradeReplies::price(quote));
    QVERIFY(waitUntil([&] { return minute->priceSeries().size() == 31; }));
    QVERIFY(waitUntil([&] { return hour->priceSeries().close.last() == 1.1240; }));
    QCOMPARE(hour->priceSeries().size(), 30);
    QCOMPARE(minute->priceSeries().close.at(29), 1.1234); // the closed bar's final close
}

// The chart's panel shows its quote, follows the symbol's permissions and
// sends its clicks as market orders through the one trade path. A panel
// out of sight takes the latest quote when it shows.
void TestChartWindows::oneClickPanelTradesTheChartsSymbol()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    SymbolChartWidget* chart = session.window->createNewChart("EURUSD", 60);
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    SymbolDataStorage* store = static_cast<TestWindow*>(session.window.get())->terminal()->symbolStore();
    QVERIFY(waitUntil([&] { return store->symbols().contains("EURUSD"); }));
    auto* panel = chart->findChild<OneClickTradingButtons*>();
    QVERIFY(panel);
    auto* buyButton = panel->findChild<QPushButton*>("buyButton");
    QVERIFY(buyButton);
    TradeReplies::Quote quote{"EURUSD", 1.1234, 1.1236};
    quote.timestamp = HourStart + 30;
    session.peer.push(TradeReplies::price(quote));
    auto* askLabel = panel->findChild<QLabel*>("buyPriceLabel1");
    auto* buyLabel = panel->findChild<QLabel*>("buyLabel");
    QVERIFY(askLabel && buyLabel);
    QVERIFY(waitUntil([&] { return store->tick("EURUSD").ask == 1.1236; }));
    QVERIFY(!panel->isVisible()); // one-click trading is off
    chart->setOneClickTradingVisible(true);
    QVERIFY(panel->isVisible());
    QCOMPARE(askLabel->text(), QStringLiteral("1.1236"));
    quote.ask = 1.1346;
    session.peer.push(TradeReplies::price(quote));
    QVERIFY(waitUntil([&] { return askLabel->text() == QLatin1String("1.1346"); }));

    session.peer.clearFrames();
    QTest::mouseClick(buyButton, Qt::LeftButton);
    QVERIFY(waitUntil([&] {
        for (const QJsonObject& request : session.peer.requests()) {
            if (request.value("req_code").toInt() == 4 && request.value("type").toInt() == 0)
                return request.value("symbol").toString() == QLatin1String("EURUSD")
                       && request.value("order_type").toInt() == 0;
        }
        return false;
    }));

    // A refusal of buys by the group's settings greys the buy side.
    QJsonObject refusal{{"res_code", 7},
                        {"status", 10013},
                        {"symbol", "EURUSD"},
                        {"fail_reason", "Buy orders disabled by group settings"}};
    session.peer.push(refusal);
    QVERIFY(waitUntil([&] { return !buyLabel->isEnabled(); }));
}

void TestChartWindows::hiddenChartAreaStillTakesTicks()
{
    TerminalSession session;
    QVERIFY(session.start());
    SymbolChartWidget* chart = session.window->createNewChart("GBPUSD", 60);
    session.peer.push(TradeReplies::symbolList({{"GBPUSD", 5}}));
    session.peer.push(TradeReplies::chartHistory("GBPUSD", 60, bars(HourStart, 60, 5)));
    QVERIFY(waitUntil([&] { return chart->priceSeries().size() == 5; }));

    session.window->setMdiWindowsVisible(false);
    QVERIFY(chart->parentWidget()->isHidden());
    TradeReplies::Quote quote{"GBPUSD", 1.2500, 1.2502};
    quote.timestamp = HourStart + 100;
    session.peer.push(TradeReplies::price(quote));
    QVERIFY(waitUntil([&] { return chart->priceSeries().close.last() == 1.25; }));
    QCOMPARE(session.window->findChartForSymbol("GBPUSD"), chart);
    session.window->setMdiWindowsVisible(true);
    QVERIFY(!chart->parentWidget()->isHidden());
}

void TestChartWindows::timeframeToolbarSwitchesActiveChart()
{
    TerminalSession session;
    QVERIFY(session.start());
    SymbolChartWidget* first = session.window->createNewChart("EURUSD", 60);
    SymbolChartWidget* second = session.window->createNewChart("GBPUSD", 60);
    auto* area = session.window->findChild<QMdiArea*>("graphArea");
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));

    auto* m5 = session.window->findChild<QAction*>("actionM5");
    auto* h1 = session.window->findChild<QAction*>("actionH1");
    m5->trigger();
    QCOMPARE(second->period(), 5);
    QCOMPARE(first->period(), 60);
    QVERIFY(waitUntil([&] {
        for (const QJsonObject& request : session.peer.requests()) {
            if (request.value("req_code").toInt() == 3 && request.value("symbol").toString() == "GBPUSD"
                && request.value("interval").toInt() == 5)
                return true;
        }
        return false;
    }));

    // A period change made in the chart is mirrored on the toolbar.
    QAction d1(QStringLiteral("D1"));
    second->onTimeframeChanged(&d1);
    auto* d1Action = session.window->findChild<QAction*>("actionD1");
    QVERIFY(waitUntil([&] { return d1Action->isChecked(); }));
    QVERIFY(!h1->isChecked());
}

void TestChartWindows::tileAndCascade()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->resize(1200, 800);
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    for (const char* symbol : {"EURUSD", "GBPUSD", "USDJPY"})
        QVERIFY(session.window->createNewChart(symbol, 60));
    auto* area = session.window->findChild<QMdiArea*>("graphArea");
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);

    auto* tile = session.window->findChild<QAction*>("actionTile_Windows");
    tile->trigger();
    for (int i = 0; i < subs.size(); ++i) {
        QVERIFY(area->viewport()->rect().contains(subs.at(i)->geometry()));
        for (int j = i + 1; j < subs.size(); ++j)
            QVERIFY(!subs.at(i)->geometry().intersects(subs.at(j)->geometry()));
    }

    session.window->findChild<QAction*>("actionCascade")->trigger();
    QList<QPoint> corners;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
        corners << sub->pos();
    for (int i = 1; i < corners.size(); ++i) {
        QVERIFY(corners.at(i).x() > corners.at(i - 1).x());
        QVERIFY(corners.at(i).y() > corners.at(i - 1).y());
    }
}

// Whether the chart windows lie in the area's visible part, apart, in the
// order they were opened (row by row), with each chart's time axis in view
// and no scroll bar.
void verifyTiled(QMdiArea* area, const QList<QMdiSubWindow*>& opened)
{
    const QRect room = area->viewport()->rect();
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    for (int i = 0; i < opened.size(); ++i) {
        const QRect window = opened.at(i)->geometry();
        QVERIFY2(room.contains(window), qPrintable(QStringLiteral("window %1 reaches past the area").arg(i)));
        for (int j = i + 1; j < opened.size(); ++j)
            QVERIFY(!window.intersects(opened.at(j)->geometry()));
        if (i > 0) {
            const QRect before = opened.at(i - 1)->geometry();
            QVERIFY2(window.top() > before.top() || (window.top() == before.top() && window.left() > before.left()),
                     qPrintable(QStringLiteral("window %1 is out of the opening order").arg(i)));
        }
        // The chart's own bottom, where its time axis is drawn, is on screen.
        auto* chart = qobject_cast<QCustomPlot*>(opened.at(i)->widget());
        QVERIFY(chart);
        const QPoint axisBottom = chart->mapTo(area->viewport(), chart->xAxis->axisRect()->outerRect().bottomLeft());
        QVERIFY2(room.contains(axisBottom), qPrintable(QStringLiteral("time axis of window %1 out of view").arg(i)));
    }
}

// Five charts (two rows, the last one short): Tile lays them out whole in
// the order they were opened, whichever was last active, and follows the
// area's size while the user leaves them where they were put.
void TestChartWindows::fiveChartsTileWholeInOpeningOrder()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->resize(1600, 900);
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    for (const char* symbol : {"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "AUDCAD"})
        QVERIFY(session.window->createNewChart(symbol, 60));
    auto* area = session.window->findChild<QMdiArea*>("graphArea");
    const QList<QMdiSubWindow*> opened = area->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(opened.size(), 5);

    auto* tile = session.window->findChild<QAction*>("actionTile_Windows");
    tile->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!area->verticalScrollBar()->isVisible(), 5000);
    verifyTiled(area, opened);
    if (QTest::currentTestFailed())
        return;

    // As after a reconnect, which activates the windows anew.
    area->setActiveSubWindow(opened.at(3));
    area->setActiveSubWindow(opened.at(1));
    tile->trigger();
    verifyTiled(area, opened);
    if (QTest::currentTestFailed())
        return;

    session.window->resize(1100, 700);
    QTRY_VERIFY_WITH_TIMEOUT(area->viewport()->rect().contains(opened.last()->geometry())
                                 && opened.last()->geometry().right() >= area->viewport()->rect().right() - 1,
                             10000);
    verifyTiled(area, opened);
    if (QTest::currentTestFailed())
        return;
}

void TestChartWindows::chartsReopenAtNextLogin()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->createNewChart("EURUSD", 1);
    session.window->createNewChart("EURUSD", 60)->setOneClickTradingVisible(true);
    session.window->createNewChart("XAUUSD", 240);
    session.window->close();

    const QStringList lines = TestHelpers::readTextFile(chartsFile()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith("EURUSD,0,") && lines.at(0).endsWith(",1"));
    QVERIFY(lines.at(1).startsWith("EURUSD,1,") && lines.at(1).endsWith(",60"));
    QVERIFY(lines.at(2).startsWith("XAUUSD,0,") && lines.at(2).endsWith(",240"));

    loginAgain(session);
    // Both charts of one symbol come back, each with its period.
    QCOMPARE(chartLines(session.window.get()), (QStringList{"EURUSD,1", "EURUSD,60", "XAUUSD,240"}));
    const QList<SymbolChartWidget*> reopened = session.window->chartWindowManager()->charts();
    QVERIFY(!reopened.at(0)->isOneClickTradingVisible());
    QVERIFY(reopened.at(1)->isOneClickTradingVisible());
    QVERIFY(reopened.at(1)->oneClickPanelHolder()->isVisibleTo(reopened.at(1)));
}

void TestChartWindows::chartsSurviveLogoutBeforeClose()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->createNewChart("EURUSD", 15);
    session.window->createNewChart("GBPUSD", 60);
    session.window->disconnectToBroker();
    QCOMPARE(session.window->chartWindowManager()->charts().size(), 0);
    session.window->close(); // after the logout: the lines of the session stand

    const QStringList lines = TestHelpers::readTextFile(chartsFile()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith("EURUSD,") && lines.at(0).endsWith(",15"));
    QVERIFY(lines.at(1).startsWith("GBPUSD,") && lines.at(1).endsWith(",60"));

    loginAgain(session);
    QCOMPARE(chartLines(session.window.get()), (QStringList{"EURUSD,15", "GBPUSD,60"}));
}

void TestChartWindows::restoreReloadsOpenChartsAndMendsBadPeriods()
{
    TerminalSession session;
    QVERIFY(session.start());
    ChartWindowManager* charts = session.window->chartWindowManager();
    SymbolChartWidget* open = session.window->createNewChart("EURUSD", 60);
    QVERIFY(open);

    // "EURUSD,0,0,0,1,1,abc" reads as period 0; a relogin over open windows
    // reloads the one it matches.
    const auto badPeriod = WorkspaceChart::fromLine("GBPUSD,0,0,0,1,1,abc");
    QVERIFY(badPeriod);
    const auto sameChart = WorkspaceChart::fromLine("EURUSD,0,0,0,1,1,60");
    QCOMPARE(charts->restoreCharts({*sameChart, *badPeriod}), 1);
    QCOMPARE(chartLines(session.window.get()), (QStringList{"EURUSD,60", "GBPUSD,60"}));
    QCOMPARE(charts->charts().first(), open);
}

// The toolbar shows the period of the chart in front, not the last change
// made anywhere.
void TestChartWindows::toolbarShowsTheActiveChartsPeriod()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->resize(1200, 800);
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    SymbolChartWidget* hourly = session.window->createNewChart("EURUSD", 60);
    SymbolChartWidget* weekly = session.window->createNewChart("GBPUSD", 10080);
    QVERIFY(hourly && weekly);
    auto* area = session.window->findChild<QMdiArea*>("graphArea");
    auto* h1 = session.window->findChild<QAction*>("actionH1");
    auto* w1 = session.window->findChild<QAction*>("actionW1");
    auto* d1 = session.window->findChild<QAction*>("actionD1");

    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(hourly->parentWidget()));
    QVERIFY(waitUntil([&] { return h1->isChecked(); }));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(weekly->parentWidget()));
    QVERIFY(waitUntil([&] { return w1->isChecked(); }));

    // A chart behind changes its period: the toolbar keeps the front one's.
    QAction daily(QStringLiteral("D1"));
    hourly->onTimeframeChanged(&daily);
    QCOMPARE(hourly->period(), 1440);
    QCoreApplication::processEvents(); // the change is reported through the event loop
    QVERIFY(w1->isChecked());
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(hourly->parentWidget()));
    QVERIFY(waitUntil([&] { return d1->isChecked(); }));
}

void TestChartWindows::netVolumeLabel_data()
{
    QTest::addColumn<QStringList>("positions"); // "side lots"
    QTest::addColumn<QString>("label");         // empty: none
    QTest::newRow("buys and a sell") << QStringList{"buy 0.10", "buy 0.20", "sell 0.05"} << "Net Volume: 0.25";
    QTest::newRow("cancelling out") << QStringList{"buy 0.10", "sell 0.10"} << "";
    QTest::newRow("sells alone") << QStringList{"sell 0.05", "sell 0.30"} << "Net Volume: -0.35";
}

void TestChartWindows::netVolumeLabel()
{
    QFETCH(QStringList, positions);
    QFETCH(QString, label);
    TerminalSession session;
    QVERIFY(session.start());
    ChartWindowManager* charts = session.window->chartWindowManager();
    QPointer<SymbolChartWidget> chart = session.window->createNewChart("EURUSD", 60);
    QVERIFY(chart);

    QJsonArray array;
    qint64 ticket = 100;
    for (const QString& entry : positions) {
        TradeReplies::PositionSpec spec;
        spec.ticket = ++ticket;
        spec.symbol = "EURUSD";
        spec.type = entry.section(' ', 0, 0);
        spec.lots = entry.section(' ', 1, 1).toDouble();
        spec.price = 1.1;
        array.append(TradeReplies::position(spec));
    }
    TradeReplies::PositionSpec other; // another symbol's position counts nothing
    other.ticket = 1;
    other.symbol = "GBPUSD";
    other.lots = 5;
    array.append(TradeReplies::position(other));
    session.peer.push(TradeReplies::openPositions(array, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return chart->positionMarks().size() == positions.size(); }));

    auto* text = qobject_cast<QCPItemText*>(charts->chartItemsOf("EURUSD").value("netVolume"));
    if (label.isEmpty()) {
        QVERIFY(!text);
    } else {
        QVERIFY(text);
        QCOMPARE(text->text(), label);
        QVERIFY(chart->hasItem(text));
        QCOMPARE(text->position->pixelPosition(), QPointF(100, 25));
        QCOMPARE(text->color(), QColor(Qt::yellow));
        QCOMPARE(text->brush().color(), QColor(0, 0, 0, 150));
    }

    // The positions go: so does the label.
    session.peer.push(TradeReplies::openPositions(QJsonArray{}, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return chart->positionLines().isEmpty(); }));
    QVERIFY(!charts->chartItemsOf("EURUSD").value("netVolume"));
    for (int i = 0; i < chart->itemCount(); ++i)
        QVERIFY(!qobject_cast<QCPItemText*>(chart->item(i))
                || !qobject_cast<QCPItemText*>(chart->item(i))->text().startsWith("Net Volume"));

    // A chart that closes takes its symbol's items with it.
    session.peer.push(TradeReplies::openPositions(array, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return chart->positionMarks().size() == positions.size(); }));
    charts->closeAll();
    QVERIFY(!chart);
    QVERIFY(charts->chartItemsOf("EURUSD").isEmpty());

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Chart is null for symbol:.*EURUSD"));
    session.window->updateChartWithnetVolume("EURUSD", nullptr);
}

// Position labels sit at the chart's left, where the one-click panel and the
// net-volume tag are laid over it: each label shown steps right of them.
void TestChartWindows::positionLabelsStayClearOfThePanelAndTag()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->resize(1200, 800);
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    QPointer<SymbolChartWidget> chart = session.window->createNewChart("EURUSD", 60);
    QVERIFY(chart);
    session.peer.push(TradeReplies::chartHistory("EURUSD", 60, bars(HourStart, 60, 30)));
    QVERIFY(waitUntil([&] { return chart->priceSeries().size() == 30; }));

    // Positions from the top of the price range down, a label's height apart.
    QJsonArray array;
    for (int i = 0; i < 20; ++i) {
        TradeReplies::PositionSpec spec;
        spec.ticket = 100 + i;
        spec.symbol = "EURUSD";
        spec.type = i % 3 ? "buy" : "sell"; // more bought than sold: a net volume to show
        spec.lots = 0.1;
        spec.price = 1.101 - i * 0.0001;
        array.append(TradeReplies::position(spec));
    }
    session.peer.push(TradeReplies::openPositions(array, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return chart->positionLines().size() == 20; }));
    auto* tag =
        qobject_cast<QCPItemText*>(session.window->chartWindowManager()->chartItemsOf("EURUSD").value("netVolume"));
    QVERIFY(tag);
    // Turned on over the labels already drawn: they step aside at once.
    chart->setOneClickTradingVisible(true);

    const QRectF panel = chart->oneClickPanelHolder()->geometry();
    const QRectF tagRect = QRectF(tag->topLeft->pixelPosition(), tag->bottomRight->pixelPosition()).normalized();
    const auto covered = [&] {
        QStringList under;
        for (const auto& pair : chart->positionLines()) {
            auto* label = static_cast<PositionLabel*>(pair.second);
            if (label->visible() && (label->shownRect().intersects(panel) || label->shownRect().intersects(tagRect)))
                under << label->text();
        }
        return under;
    };
    QTRY_COMPARE_WITH_TIMEOUT(covered(), QStringList(), 10000);
    int shown = 0;
    int stepped = 0;
    for (const auto& pair : chart->positionLines()) {
        auto* label = static_cast<PositionLabel*>(pair.second);
        shown += label->visible() ? 1 : 0;
        stepped += label->visible() && label->shiftInPixels() > 0 ? 1 : 0;
    }
    QVERIFY(shown > 3);
    QVERIFY(stepped > 0); // the case put labels where the panel is
}

// A closed market: the session lists its symbols, and no quote comes. A
// chart opened then writes its positions' labels with the digits of the
// list, and with the new ones when the list changes them.
void TestChartWindows::closedMarketChartTakesTheListsDigits()
{
    TerminalSession session;
    QVERIFY(session.start());
    session.window->resize(1200, 800);
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    SymbolDataStorage* store = static_cast<TestWindow*>(session.window.get())->terminal()->symbolStore();
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    QVERIFY(waitUntil([&] { return store->symbols().contains("EURUSD"); }));
    QPointer<SymbolChartWidget> chart = session.window->createNewChart("EURUSD", 60);
    QVERIFY(chart);
    session.peer.push(TradeReplies::chartHistory("EURUSD", 60, bars(HourStart, 60, 30)));
    QVERIFY(waitUntil([&] { return chart->priceSeries().size() == 30; }));
    TradeReplies::PositionSpec spec;
    spec.ticket = 7;
    spec.symbol = "EURUSD";
    spec.price = 1.1004;
    session.peer.push(TradeReplies::openPositions(QJsonArray{TradeReplies::position(spec)}, 1000, 0, 0));
    const auto labels = [&] {
        QStringList texts;
        for (const auto& pair : chart->positionLines())
            texts << pair.second->text();
        return texts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(labels(), QStringList{"Buy 1.10040"}, 10000);

    session.peer.push(TradeReplies::symbolList({{"EURUSD", 3}}));
    QTRY_COMPARE_WITH_TIMEOUT(labels(), QStringList{"Buy 1.100"}, 10000);
    QCOMPARE(store->tickCount(), 0);
}

namespace {
// A chart area whose windows cannot be built.
class FailingCharts : public ChartWindowManager
{
public:
    using ChartWindowManager::ChartWindowManager;

protected:
    SymbolChartWidget* makeChart(const QString&, int) override { throw std::runtime_error("no room for bars"); }
};
} // namespace

void TestChartWindows::chartThatCannotBeMadeIsReported()
{
    TerminalSession session;
    QVERIFY(session.start());
    QMdiArea area;
    FailingCharts charts(static_cast<TestWindow*>(session.window.get())->terminal(), &area);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("Error creating chart for symbol:.*EURUSD.*Error:.*no room for bars"));
    QCOMPARE(charts.createNewChart("EURUSD", 60), nullptr);
    QVERIFY(area.subWindowList().isEmpty());
    QVERIFY(charts.charts().isEmpty());
}

// A chart that comes back at the next login paints its saved colours and
// shows the account's cached bars and drawings.
void TestChartWindows::chartsReopenWithColoursBarsAndDrawings()
{
    const QColor green(20, 90, 40);
    TerminalSession session;
    QVERIFY(session.start());
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    writeSavedChart(TerminalSession::Login, "EURUSD", 60, Qt::black, {{3, 1.1, 9, 1.1, "Horizontal Line 4"}});
    SymbolChartWidget* chart = session.window->createNewChart("EURUSD", 60);
    session.peer.push(TradeReplies::chartHistory("EURUSD", 60, bars(HourStart, 60, 30)));
    QVERIFY(waitUntil([&] { return chart->priceSeries().size() == 30; }));
    QCOMPARE(chart->currentObjects().values(), QStringList{"Horizontal Line 4"});
    chart->setBackgroundColor(green);
    chartManagerOf(session)->waitForFileThreads();
    session.window->close();

    loginAgain(session);
    const QList<SymbolChartWidget*> reopened = session.window->chartWindowManager()->charts();
    QCOMPARE(reopened.size(), 1);
    SymbolChartWidget* again = reopened.first();
    QCOMPARE(again->colors().at(0), green);
    QCOMPARE(paintedBackground(again), green);
    // Bars from the account's history file (saved without the forming bar),
    // with no reply asked of the server; the drawing comes with them.
    QVERIFY(waitUntil([&] { return again->priceSeries().size() == 29; }));
    QCOMPARE(again->currentObjects().values(), QStringList{"Horizontal Line 4"});
    session.window.reset();
    QCOMPARE(savedChart(TerminalSession::Login, "EURUSD", 60).background, ChartColor::fromArgb(green.rgba()));
}

// After a switch to another account, a reopened chart is that account's:
// its colours, bars and drawings, and the first account's files keep theirs.
void TestChartWindows::accountSwitchKeepsEachAccountsCharts()
{
    const qint64 other = TerminalSession::Login + 1;
    const QColor green(20, 90, 40), blue(30, 40, 160);
    TerminalSession session;
    QVERIFY(session.start());
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    writeSavedChart(TerminalSession::Login, "EURUSD", 60, green, {{3, 1.1, 9, 1.1, "Horizontal Line 4"}});
    SymbolChartWidget* first = session.window->createNewChart("EURUSD", 60);
    session.peer.push(TradeReplies::chartHistory("EURUSD", 60, bars(HourStart, 60, 30)));
    QVERIFY(waitUntil([&] { return first->priceSeries().size() == 30; }));
    QCOMPARE(paintedBackground(first), green);

    // The other account's workspace, from an earlier session of its own.
    QVERIFY(
        WorkspaceFiles::forAccount(TerminalSession::server(), other).writeCharts({{"EURUSD", false, 0, 0, 1, 1, 60}}));
    writeSavedChart(other, "EURUSD", 60, blue, {{5, 2.2, 9, 2.3, "Trend Line 7"}});

    session.window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !session.client->isConnected(); }));
    QSignalSpy loggedIn(session.client.get(), &TradeClient::loginSuccess);
    QVERIFY(
        session.client->connectToServer(session.peer.url(), other, QStringLiteral("pw"), TerminalSession::server()));
    QVERIFY(TestHelpers::waitForSignals(loggedIn, 1, 10000));

    const QList<SymbolChartWidget*> reopened = session.window->chartWindowManager()->charts();
    QCOMPARE(reopened.size(), 1);
    SymbolChartWidget* chart = reopened.first();
    QCOMPARE(paintedBackground(chart), blue);
    QCOMPARE(chart->priceSeries().size(), 0); // none of the first account's bars
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    QList<CandleStick> own = bars(HourStart, 60, 20);
    for (CandleStick& bar : own)
        bar.open = bar.high = bar.low = bar.close = 2.25;
    session.peer.push(TradeReplies::chartHistory("EURUSD", 60, own));
    QVERIFY(waitUntil([&] { return chart->priceSeries().size() == 20; }));
    QCOMPARE(chart->priceSeries().last().close, 2.25);
    QCOMPARE(chart->currentObjects().values(), QStringList{"Trend Line 7"});
    session.window.reset();

    const SavedChart mine = savedChart(TerminalSession::Login, "EURUSD", 60);
    QCOMPARE(mine.background, ChartColor::fromArgb(green.rgba()));
    QCOMPARE(mine.objects, QStringList{"Horizontal Line 4"});
    const SavedChart theirs = savedChart(other, "EURUSD", 60);
    QCOMPARE(theirs.background, ChartColor::fromArgb(blue.rgba()));
    QCOMPARE(theirs.objects, QStringList{"Trend Line 7"});
}

// "Default Colors" saves at once; a chart whose bars (and so its saved
// drawings) have not come yet must not lose the drawings in the file.
void TestChartWindows::defaultColoursKeepDrawingsOfAChartWithoutBars()
{
    TerminalSession session;
    QVERIFY(session.start());
    writeSavedChart(TerminalSession::Login, "EURUSD", 5, Qt::black, {{5, 1.1, 9, 1.2, "Trend Line 3"}});
    // A colour chosen in the symbol's H1 chart, since closed: the M5 chart
    // then takes the symbol's colours without reading its own file.
    SymbolChartWidget* hour = session.window->createNewChart("EURUSD", 60);
    hour->setBackgroundColor(QColor(90, 0, 0));
    hour->saveChartSettings();
    session.window->findChild<QMdiArea*>("graphArea")->subWindowList().first()->close();
    QVERIFY(waitUntil([&] { return session.window->chartWindowManager()->charts().isEmpty(); }));
    QVERIFY(session.window->createNewChart("EURUSD", 5)); // no bars come for it
    QPushButton* defaults = nullptr;
    for (QPushButton* button : session.window->findChildren<QPushButton*>())
        defaults = button->text() == QLatin1String("Default Colors") ? button : defaults;
    QVERIFY(defaults);
    defaults->click();
    QCOMPARE(savedChart(TerminalSession::Login, "EURUSD", 5).objects, QStringList{"Trend Line 3"});
}

// A lost connection keeps the chart windows through the reconnect; a
// refused login keeps them too, hidden, so the layout survives.
void TestChartWindows::lostConnectionAndRefusedLoginKeepTheCharts()
{
    TerminalSession session;
    QVERIFY(session.start());
    QPointer<SymbolChartWidget> minute = session.window->createNewChart("EURUSD", 15);
    QPointer<SymbolChartWidget> hour = session.window->createNewChart("GBPUSD", 60);
    auto* status = session.window->findChild<QLabel*>("connectionLabel");
    auto* area = session.window->findChild<QMdiArea*>("graphArea");
    const auto allHidden = [&](bool hidden) {
        for (const QMdiSubWindow* sub : area->subWindowList())
            if (sub->isHidden() != hidden)
                return false;
        return true;
    };

    QSignalSpy loggedIn(session.client.get(), &TradeClient::loginSuccess);
    session.peer.dropConnection();
    QVERIFY(TestHelpers::waitForSignals(loggedIn, 1, 15000));
    QVERIFY(allHidden(false));
    QCOMPARE(session.window->chartWindowManager()->charts(), (QList<SymbolChartWidget*>{minute, hour}));

    session.peer.setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
    session.peer.dropConnection();
    QVERIFY(waitUntil([&] { return status->text() == QLatin1String("Login Failed"); }, 15000));
    QCOMPARE(session.window->chartWindowManager()->charts(), (QList<SymbolChartWidget*>{minute, hour}));
    QVERIFY(allHidden(true));
    session.window->close();
    QCOMPARE(chartLinesOf(chartsFile()), (QStringList{"EURUSD,15", "GBPUSD,60"}));
}

// A "charts" file of many lines reopens only windows of the account's
// symbols, each once, at most WorkspaceChart::MaxRestored, with one journal line.
void TestChartWindows::hostileChartsFileOpensABoundedNumber()
{
    QStringList symbols;
    QList<WorkspaceChart> lines;
    for (int i = 0; i < 40; ++i) {
        symbols << QStringLiteral("SYM%1").arg(i, 2, 10, QLatin1Char('0'));
        lines.append({symbols.last(), false, 0, 0, 640, 480, 60});
        if (i % 8 == 0)
            lines.append({QStringLiteral("GONE%1").arg(i), false, 0, 0, 640, 480, 60});
    }
    lines.append(lines.first()); // the same window twice
    const WorkspaceFiles files = WorkspaceFiles::forAccount(TerminalSession::server(), TerminalSession::Login);
    QVERIFY(files.writeSymbols(symbols));
    QVERIFY(files.writeCharts(lines));

    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    TerminalSession session;
    QVERIFY(session.start());
    QStringList expected;
    for (const QString& symbol : symbols.mid(0, WorkspaceChart::MaxRestored))
        expected << symbol + QStringLiteral(",60");
    QCOMPARE(chartLines(session.window.get()), expected);
    QStringList told;
    for (const QList<QVariant>& line : qAsConst(journal)) {
        if (line.at(2).toString().contains(QLatin1String("not reopened")))
            told << line.at(2).toString();
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("13 saved chart windows")), qPrintable(told.first()));
    QVERIFY2(told.first().contains(QStringLiteral("5 for symbols not in the symbol list, 8 beyond the limit of 32")),
             qPrintable(told.first()));
}

// A "charts" line of a period the terminal has no chart for is a damaged
// line: left out with a journal line, never opened as some other period
// (a 7-minute line once opened a chart titled "MN", and a period of
// 2147483647 asked the server for bars of that interval).
void TestChartWindows::chartsFileLinesOfUnknownPeriodsAreLeftOut()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount(TerminalSession::server(), TerminalSession::Login);
    QVERIFY(files.writeSymbols({"EURUSD", "GBPUSD", "USDJPY"}));
    QVERIFY(files.writeCharts({{"EURUSD", false, 0, 0, 640, 480, 7},
                               {"GBPUSD", false, 0, 0, 640, 480, 60},
                               {"USDJPY", false, 0, 0, 640, 480, 0},             // 0: a period that is no number
                               {"USDJPY", false, 0, 0, 640, 480, 2147483647}})); // not monthly: no such period
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    TerminalSession session;
    QVERIFY(session.start());
    QCOMPARE(chartLines(session.window.get()), QStringList{"GBPUSD,60"});
    QStringList told;
    for (const QList<QVariant>& line : qAsConst(journal)) {
        if (line.at(2).toString().contains(QLatin1String("left out")))
            told << line.at(2).toString();
    }
    QCOMPARE(told, QStringList{QStringLiteral("3 saved chart windows of account %1 on %2 were left out: their period "
                                              "is not one the terminal has.")
                                   .arg(TerminalSession::Login)
                                   .arg(TerminalSession::server())});
}

QTEST_MAIN(TestChartWindows)
#include "tst_chartwindows.moc"
