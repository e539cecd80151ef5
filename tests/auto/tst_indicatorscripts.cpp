// A script's indicator query through the main window: from the script's own
// thread to the symbol's chart window and back as a copy.
#include "MetaTypes.h"
#include "ScriptBridge.h"
#include "SymbolChartWidget.h"
#include "TestHelpers.h"
#include "TestWindow.h"
#include "TradeClient.h"

#include <QSettings>
#include <QTest>

#include <atomic>
#include <thread>

class TestIndicatorScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void scriptThreadReadsTheShownIndicator_data();
    void scriptThreadReadsTheShownIndicator();
};

namespace {
QList<CandleStick> bars(int count)
{
    QList<CandleStick> list;
    for (int i = 0; i < count; ++i) {
        const double open = 1.1 + 0.0004 * (i % 7) - 0.0002 * (i % 3);
        list.append(CandleStick{1000020 + qint64(i) * 60, open, open + 0.0006, open - 0.0005, open + 0.0001 * (i % 5)});
    }
    return list;
}
} // namespace

void TestIndicatorScripts::scriptThreadReadsTheShownIndicator_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("entries");
    QTest::newRow("shown pane") << "RSI" << QStringList{"rsi"} << 26;
    QTest::newRow("shown overlay") << "ma" << QStringList{"ma"} << 39;
    QTest::newRow("hidden pane") << "macd" << QStringList{} << 0;
    QTest::newRow("unknown name") << "stochastic" << QStringList{} << 0;
}

void TestIndicatorScripts::scriptThreadReadsTheShownIndicator()
{
    QFETCH(QString, asked);
    QFETCH(QStringList, lines);
    QFETCH(int, entries);
    QSettings("Orvanta", "Client").clear();
    TradeClient client;
    TestWindow window(&client);
    window.show();
    SymbolChartWidget* chart = window.createNewChart("EURUSD", 1);
    QVERIFY(chart);
    chart->setCandleStickData(bars(40));
    chart->setIndicatorVisible("RSI", true);
    chart->setIndicatorVisible("Moving Average", true);
    chart->recalculateIndicators();

    ScriptBridge* bridge = window.findChild<ScriptBridge*>();
    QVERIFY(bridge);
    std::atomic<bool> done{false};
    IndicatorLines answer;
    std::thread script([&] {
        answer = bridge->indicatorData("EURUSD", asked);
        done = true;
    });
    const bool answered = TestHelpers::waitUntil([&] { return done.load(); }, 10000);
    script.join();
    QVERIFY(answered);
    QCOMPARE(answer.keys(), lines);
    for (const IndicatorSeries& line : answer)
        QCOMPARE(line.keys.size(), entries);
}

QTEST_MAIN(TestIndicatorScripts)
#include "tst_indicatorscripts.moc"
