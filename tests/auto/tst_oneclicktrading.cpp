// The one-click trading panel (price split, flash, permissions, volume box,
// volume and read-only refusals, clicks), the chart-window registry it
// marks trades through, and the order ticket's tick series.

#include "SessionState.h"
#include "AppConstants.h"
#include "ChartWindowRegistry.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "OneClickTradingButtons.h"
#include "PopupAnswerer.h"
#include "TestHelpers.h"
#include "TickSeries.h"
#include "VolumeSpinBox.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records every position line asked of it in marks, and reports shown as its visibility. It
// derives from QObject so it can be registered with itself as both arguments of
// ChartWindowRegistry::add.
struct FakeChart : QObject, PositionLineTarget
{
    QString symbol;
    bool shown = true;
    QList<QPair<bool, double>> marks;
    QString chartSymbol() const override { return symbol; }
    bool isChartShown() const override { return shown; }
    void addPositionLineAndReplot(bool buy, double price) override { marks.append({buy, price}); }
};

// Turns seconds into timeMsc milliseconds and a whole-second timestamp. For example, 1000.25 gives
// 1000250 and 1000. The ask is always the bid plus 0.0002.
TickData tickAt(const QString& symbol, double seconds, double bid = 1.0)
{
    TickData tick;
    tick.symbol = symbol;
    tick.timeMsc = qint64(seconds * 1000);
    tick.timestamp = qint64(seconds);
    tick.bid = bid;
    tick.ask = bid + 0.0002;
    tick.digits = 5;
    return tick;
}

// The exact style sheet of a filled buy side. Tests compare whole strings, so any change to
// spacing or property order breaks them.
const QString FilledBuyBack = QStringLiteral(
    "background-color: rgb(0,74,173);\nborder-color: rgb(0,74,173);\nborder-radius: 5px;\nborder-style: solid;\n"
    "border-width: 2px;\n");
// The style sheet of a side that may not trade, whether refused by setTradeEnabled or greyed by a
// read-only session.
const QString GreyBack = QStringLiteral(
    "background-color: rgb(200,200,200);\nborder-color: rgb(150,150,150);\nborder-radius: 5px;\nborder-style: solid;\n"
    "border-width: 2px;\n");

// A quote of the panel's symbol with its volume limits.
TickData quote(double bid, double ask, double minVolume, double maxVolume, double stepVolume)
{
    // Always for EURUSD, the panel's symbol, so setQuote applies it.
    TickData tick;
    tick.symbol = QStringLiteral("EURUSD");
    tick.bid = bid;
    tick.ask = ask;
    tick.digits = 5;
    tick.minVolume = minVolume;
    tick.maxVolume = maxVolume;
    tick.stepVolume = stepVolume;
    return tick;
}

} // namespace

class TestOneClickTrading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void priceSplit_data();
    void priceSplit();
    void askFillsBidAlone_data();
    void askFillsBidAlone();
    void quietPanelTurnsOutlinedAndLivesAgain();
    void panelOutOfSightShowsItsLatestQuote();
    void permissionsGreyASideButClicksGoThrough();
    void greySidesStayGreyThroughTheFlash_data();
    void greySidesStayGreyThroughTheFlash();
    void volumeBox();
    void volumeRefusals_data();
    void volumeRefusals();
    void clicksReportSymbolAndVolume_data();
    void clicksReportSymbolAndVolume();
    void readOnlyRefuses_data();
    void readOnlyRefuses();
    void registryFindsTheFirstShownChart();
    void tickSeriesWindow_data();
    void tickSeriesWindow();
    void tickSeriesIsBounded();
    void tickSeriesBreaksKeepTheirPlace();

private:
    template <typename T>
    T* child(const char* name) const
    {
        // Finds a child widget by object name. It returns null when none has that name or type.
        return panel->findChild<T*>(QLatin1String(name));
    }

    // Clicks a side and answers any box; the box's title and text, if one came.
    QString clickAnswered(bool buy);

    std::unique_ptr<OneClickTradingButtons> panel;
    QDateTime now;
};

QString TestOneClickTrading::clickAnswered(bool buy)
{
    // Stays empty when no message box appears. volumeRefusals relies on that for the accepted
    // volumes.
    QString box;
    // Set up before the click so its handler is in place when the box opens. It closes whatever
    // widget it is given, so the click can return.
    Answerer answerer([&](QWidget* widget) {
        if (auto* message = qobject_cast<QMessageBox*>(widget))
            box = message->windowTitle() + QStringLiteral(": ") + message->text();
        widget->close();
    });
    QTest::mouseClick(child<QPushButton>(buy ? "buyButton" : "sellButton"), Qt::LeftButton);
    return box;
}

void TestOneClickTrading::initTestCase()
{
    // Runs once for the whole run, before any test slot.
    registerMetaTypes();
}

void TestOneClickTrading::init()
{
    // Each test gets a new EURUSD panel.
    panel = std::make_unique<OneClickTradingButtons>(QStringLiteral("EURUSD"));
    now = QDateTime(QDate(2024, 5, 6), QTime(10, 0));
    // The panel reads time only from this clock. Tests move time by assigning now instead of
    // waiting, and updateButtonStyle is called by hand instead of on a timer.
    panel->setClock([this] { return now; });
}

void TestOneClickTrading::cleanup()
{
    panel.reset();
}

void TestOneClickTrading::priceSplit_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("last");
    // The last digit goes to the second label and the rest to the first. For example, 1.23456 at 5
    // digits is "1.23456", split into "1.2345" and "6".
    QTest::newRow("5 digits") << 1.23456 << 5 << "1.2345"
                              << "6";
    QTest::newRow("1 digit keeps the point") << 150.5 << 1 << "150."
                                             << "5";
    // With 0 digits, 1234 is "1234", split into "123" and "4"; no point is added.
    QTest::newRow("no digits") << 1234.0 << 0 << "123"
                               << "4";
    QTest::newRow("trailing zeros shown") << 1.1 << 5 << "1.1000"
                                          << "0";
    // 400 digits is cut to 10. 1.5 becomes "1.5000000000", split into "1.500000000" and "0".
    QTest::newRow("absurd digits are clamped") << 1.5 << 400 << "1.500000000"
                                               << "0";
}

void TestOneClickTrading::priceSplit()
{
    QFETCH(double, price);
    QFETCH(int, digits);
    QFETCH(QString, leading);
    QFETCH(QString, last);
    panel->setAskPrice(price, digits);
    QCOMPARE(child<QLabel>("buyPriceLabel1")->text(), leading);
    QCOMPARE(child<QLabel>("buyPriceLabel2")->text(), last);
    // The bid fills the sell labels with the same split the ask gives the buy labels.
    panel->setBidPrice(price, digits);
    QCOMPARE(child<QLabel>("sellPriceLabel1")->text(), leading);
    QCOMPARE(child<QLabel>("sellPriceLabel2")->text(), last);
}

void TestOneClickTrading::askFillsBidAlone_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("hidden") << false;
    QTest::newRow("shown") << true;
}

// The first ask fills the panel, shown or not; a bid alone never does.
void TestOneClickTrading::askFillsBidAlone()
{
    QFETCH(bool, shown);
    // A hidden panel must fill on setAskPrice just as a shown one does. setAskPrice is not held
    // back the way setQuote is when the panel is hidden.
    panel->setVisible(shown);
    panel->setBidPrice(1.1, 5);
    QVERIFY(!panel->isHighlighted());
    panel->setAskPrice(1.1002, 5);
    QVERIFY(panel->isHighlighted());
    QCOMPARE(child<QLabel>("buyBackLabel")->styleSheet(), FilledBuyBack);
}

// Filled while prices come, outlined after two quiet seconds, filled again
// when they resume: the look tells whether prices are live.
void TestOneClickTrading::quietPanelTurnsOutlinedAndLivesAgain()
{
    panel->show();
    panel->setAskPrice(1.1002, 5);
    // Asks come every 500 ms for two seconds, and the panel stays filled throughout.
    for (int i = 0; i < 4; ++i) {
        now = now.addMSecs(500);
        panel->setAskPrice(1.1002, 5);
        panel->setBidPrice(1.1, 5);
        panel->updateButtonStyle();
        QVERIFY(panel->isHighlighted());
    }
    now = now.addSecs(1);
    panel->updateButtonStyle();
    QVERIFY(panel->isHighlighted()); // one whole second is not yet quiet
    // Three seconds after the last ask the panel is quiet. The buy side turns white, that is
    // outlined.
    now = now.addSecs(2);
    panel->updateButtonStyle();
    QVERIFY(!panel->isHighlighted());
    QVERIFY(
        child<QLabel>("buyBackLabel")->styleSheet().startsWith(QLatin1String("background-color: rgb(255,255,255);")));
    // Any new ask fills the panel again, with no updateButtonStyle call needed.
    panel->setAskPrice(1.1003, 5);
    QVERIFY(panel->isHighlighted());
}

// Quotes for a panel out of sight wait: it shows the latest when it shows,
// as old as it is.
void TestOneClickTrading::panelOutOfSightShowsItsLatestQuote()
{
    // The label text before any quote reaches the panel. The hidden-quote checks compare against
    // it.
    const QString unshown = child<QLabel>("sellPriceLabel1")->text();
    panel->setQuote(quote(1.1, 1.1002, 0.01, 50, 0.01));
    panel->setQuote(quote(1.2, 1.2003, 0.02, 40, 0.01));
    QCOMPARE(child<QLabel>("sellPriceLabel1")->text(), unshown); // nothing laid out for nobody
    panel->show();
    QCOMPARE(child<QLabel>("sellPriceLabel1")->text() + child<QLabel>("sellPriceLabel2")->text(),
             QStringLiteral("1.20000"));
    QCOMPARE(child<QLabel>("buyPriceLabel1")->text() + child<QLabel>("buyPriceLabel2")->text(),
             QStringLiteral("1.20030"));
    // The second quote's limits are the ones applied, not the first's. Only the latest waiting
    // quote counts.
    QCOMPARE(panel->volumeLimits(), VolumeLimits(0.02, 40, 0.01));
    QVERIFY(panel->isHighlighted());

    // Shown, a quote is shown at once.
    panel->setQuote(quote(1.25, 1.2504, 0.02, 40, 0.01));
    QCOMPARE(child<QLabel>("sellPriceLabel1")->text(), QStringLiteral("1.2500"));

    // A quote that waited through a quiet spell shows outlined.
    panel->hide();
    // The quote waits while the panel is hidden. Five seconds pass before showing, which is past
    // the quiet spell, so it appears outlined.
    panel->setQuote(quote(1.3, 1.3001, 0.02, 40, 0.01));
    now = now.addSecs(5);
    panel->show();
    QCOMPARE(child<QLabel>("sellPriceLabel1")->text(), QStringLiteral("1.3000"));
    QVERIFY(!panel->isHighlighted());
}

void TestOneClickTrading::permissionsGreyASideButClicksGoThrough()
{
    panel->setVolume(0.1);
    QSignalSpy buys(panel.get(), &OneClickTradingButtons::buyButtonClicked);
    // Buy refused, sell allowed. The buy labels are disabled and painted GreyBack.
    panel->setTradeEnabled(false, true);
    QVERIFY(!child<QLabel>("buyBackLabel")->isEnabled());
    QVERIFY(!child<QLabel>("buyPriceLabel2")->isEnabled());
    QCOMPARE(child<QLabel>("buyBackLabel")->styleSheet(), GreyBack);
    QVERIFY(child<QLabel>("sellBackLabel")->isEnabled());
    // The grey is only a look: a click on the refused side still emits buyButtonClicked.
    QTest::mouseClick(child<QPushButton>("buyButton"), Qt::LeftButton);
    QCOMPARE(buys.size(), 1);
    // With no ask received, the re-enabled buy side comes back outlined (white), not filled.
    panel->setBuyEnabled(true);
    QVERIFY(child<QLabel>("buyBackLabel")->isEnabled());
    QVERIFY(
        child<QLabel>("buyBackLabel")->styleSheet().startsWith(QLatin1String("background-color: rgb(255,255,255);")));
}

// A side that may not trade stays grey whatever the flash does: filled by
// an ask, outlined after a quiet spell, filled again by the next ask. A
// read-only login greys both sides.
void TestOneClickTrading::greySidesStayGreyThroughTheFlash_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("buyGrey");
    QTest::addColumn<bool>("sellGrey");
    QTest::newRow("buy refused") << false << true << false;
    QTest::newRow("sell refused") << false << false << true;
    QTest::newRow("read-only login") << true << true << true;
}

void TestOneClickTrading::greySidesStayGreyThroughTheFlash()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, buyGrey);
    QFETCH(bool, sellGrey);
    SessionState session;
    // The panel is attached before the session changes, so the grey must follow those later
    // changes. In read-only rows setTradeEnabled is never called; the session alone must grey both
    // sides.
    panel->setSession(&session);
    session.setReadOnly(readOnly);
    session.setLoggedIn(true);
    if (!readOnly)
        panel->setTradeEnabled(!buyGrey, !sellGrey);
    panel->show();
    // Checks both the GreyBack style sheet and the side labels' enabled state. qWarning names the
    // moment that failed, since QVERIFY reports only a false value.
    auto sidesAre = [&](const char* moment) {
        const bool buyIsGrey = child<QLabel>("buyBackLabel")->styleSheet() == GreyBack;
        const bool sellIsGrey = child<QLabel>("sellBackLabel")->styleSheet() == GreyBack;
        if (buyIsGrey != buyGrey || sellIsGrey != sellGrey)
            qWarning() << moment << "buy grey" << buyIsGrey << "sell grey" << sellIsGrey;
        return buyIsGrey == buyGrey && sellIsGrey == sellGrey && child<QLabel>("buyLabel")->isEnabled() == !buyGrey
               && child<QLabel>("sellLabel")->isEnabled() == !sellGrey;
    };
    QVERIFY(sidesAre("at the start"));
    panel->setBidPrice(1.1, 5);
    panel->setAskPrice(1.1002, 5);
    QVERIFY(panel->isHighlighted());
    QVERIFY(sidesAre("filled"));
    // Three seconds without quotes is past the quiet spell, so the flash turns outlined.
    now = now.addSecs(3);
    panel->updateButtonStyle();
    QVERIFY(!panel->isHighlighted());
    QVERIFY(sidesAre("outlined after a quiet spell"));
    panel->setAskPrice(1.1003, 5);
    QVERIFY(panel->isHighlighted());
    QVERIFY(sidesAre("filled again"));
    if (readOnly) {
        // The session ends: the panel is live again.
        session.setReadOnly(false);
        session.setLoggedIn(false);
        QVERIFY(child<QLabel>("buyBackLabel")->styleSheet() != GreyBack);
        QVERIFY(child<QLabel>("sellLabel")->isEnabled());
    }
}

// The box shows the symbol's limits but never forces the volume into them;
// a quote without limits keeps the known ones.
void TestOneClickTrading::volumeBox()
{
    auto* box = child<VolumeSpinBox>("volumeSpinBox");
    panel->setVolumeStep(0.01);
    panel->setVolumeMinimum(0.01);
    panel->setVolumeMaximum(50);
    QCOMPARE(panel->volumeLimits(), VolumeLimits(0.01, 50, 0.01));
    panel->setVolume(0.1);
    QCOMPARE(panel->volume(), 0.1);
    // The box shows the step's two decimals.
    QCOMPARE(box->text(), QStringLiteral("0.10"));
    panel->setVolumeStep(1);
    // With step 1 the value still shows as "0.1", not "0". The shown decimals never hide the
    // volume set.
    QCOMPARE(box->text(), QStringLiteral("0.1"));
    // A quote without limits must not shut the box to 0 lots.
    panel->setVolumeStep(0.01);
    panel->setVolume(0.25);
    // Zero limits, as from a quote carrying none, are ignored. The known 0.01, 50 and 0.01 remain,
    // and the volume is left as it was.
    panel->setVolumeMinimum(0);
    panel->setVolumeMaximum(0);
    panel->setVolumeStep(0);
    QCOMPARE(panel->volumeLimits(), VolumeLimits(0.01, 50, 0.01));
    QCOMPARE(panel->volume(), 0.25);
    // Out of the limits, the volume stays as set.
    panel->setVolume(80);
    QCOMPARE(panel->volume(), 80.0);
}

// Typed into the box, a volume outside the limits (0.01 to 50 in steps of
// 0.01) stays as typed, the click is refused with the limit named and
// nothing is reported for sending; within them it goes as typed.
void TestOneClickTrading::volumeRefusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("box");
    // The expected box text is "title: message" as clickAnswered builds it. An empty string means
    // no box and the order goes out.
    QTest::newRow("above the maximum") << "60" << 60.0 << "Warning: Volume 60 is above the maximum of 50 lots.";
    QTest::newRow("below the minimum") << "0.001" << 0.001
                                       << "Warning: Volume 0.001 is below the minimum of 0.01 lots.";
    QTest::newRow("zero") << "0" << 0.0 << "Warning: Enter a volume above 0.";
    QTest::newRow("off the step") << "0.015" << 0.015
                                  << "Warning: Volume 0.015 is not a multiple of the volume step of 0.01 lots.";
    QTest::newRow("within the limits") << "0.57" << 0.57 << "";
    QTest::newRow("the maximum itself") << "50" << 50.0 << "";
}

void TestOneClickTrading::volumeRefusals()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, box);
    panel->setVolumeMinimum(0.01);
    panel->setVolumeMaximum(50);
    panel->setVolumeStep(0.01);
    panel->setVolume(0.1);
    panel->show();
    // Typing needs a shown, exposed and focused box. Select-all then Delete clears "0.10" before
    // the typed text goes in.
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    auto* volume = child<VolumeSpinBox>("volumeSpinBox");
    volume->setFocus();
    volume->selectAll();
    QTest::keyClick(volume, Qt::Key_Delete);
    QTest::keyClicks(volume, typed);
    QSignalSpy buys(panel.get(), &OneClickTradingButtons::buyButtonClicked);
    QSignalSpy sells(panel.get(), &OneClickTradingButtons::sellButtonClicked);
    // Both sides are clicked in turn. Each must give the same box and leave the typed value and
    // text untouched.
    for (bool buy : {true, false}) {
        QCOMPARE(clickAnswered(buy), box);
        QCOMPARE(panel->volume(), value);
        QVERIFY2(volume->text().startsWith(typed), qPrintable(volume->text()));
    }
    // An accepted volume sends one order per side, and a refused one sends none. The second
    // argument of the signal is the volume.
    const int sent = box.isEmpty() ? 1 : 0;
    QCOMPARE(buys.size(), sent);
    QCOMPARE(sells.size(), sent);
    if (sent)
        QCOMPARE(buys.first().at(1).toDouble(), value);
}

void TestOneClickTrading::clicksReportSymbolAndVolume_data()
{
    QTest::addColumn<bool>("buy");
    QTest::newRow("buy") << true;
    QTest::newRow("sell") << false;
}

void TestOneClickTrading::clicksReportSymbolAndVolume()
{
    QFETCH(bool, buy);
    ChartWindowRegistry charts;
    FakeChart chart;
    chart.symbol = "EURUSD";
    // One shown EURUSD chart, so the click must mark it with the side and price.
    charts.add(&chart, &chart);
    panel->setChartWindows(&charts);
    panel->setVolumeStep(0.01);
    panel->setVolume(0.57);
    panel->setBidPrice(1.1, 5);
    panel->setAskPrice(1.1002, 5);
    QSignalSpy buys(panel.get(), &OneClickTradingButtons::buyButtonClicked);
    QSignalSpy sells(panel.get(), &OneClickTradingButtons::sellButtonClicked);
    QSignalSpy logged(Logger::instance(), &Logger::logMessage);
    QTest::mouseClick(child<QPushButton>(buy ? "buyButton" : "sellButton"), Qt::LeftButton);
    QSignalSpy& clicked = buy ? buys : sells;
    QCOMPARE(clicked.size(), 1);
    QCOMPARE((buy ? sells : buys).size(), 0);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("EURUSD"));
    QCOMPARE(clicked.at(0).at(1).toDouble(), 0.57);
    // A buy is marked at the ask (1.1002) and a sell at the bid (1.1).
    QCOMPARE(chart.marks, (QList<QPair<bool, double>>{{buy, buy ? 1.1002 : 1.1}}));
    // The order is logged where it is sent, once it went out, not here.
    QTest::qWait(50);
    for (const QList<QVariant>& line : logged)
        QVERIFY2(!line.at(2).toString().contains(QLatin1String("Order: Symbol")), qPrintable(line.at(2).toString()));
}

void TestOneClickTrading::readOnlyRefuses_data()
{
    QTest::addColumn<bool>("buy");
    QTest::newRow("buy") << true;
    QTest::newRow("sell") << false;
}

void TestOneClickTrading::readOnlyRefuses()
{
    QFETCH(bool, buy);
    SessionState session;
    // Read-only is set before the panel is attached. The panel must also take a session that is
    // already read-only.
    session.setReadOnly(true);
    panel->setSession(&session);
    panel->show();
    QSignalSpy buys(panel.get(), &OneClickTradingButtons::buyButtonClicked);
    QSignalSpy sells(panel.get(), &OneClickTradingButtons::sellButtonClicked);
    QSignalSpy logged(Logger::instance(), &Logger::logMessage);
    QString box;
    Answerer answerer([&](QWidget* widget) {
        if (auto* message = qobject_cast<QMessageBox*>(widget))
            box = message->windowTitle() + QStringLiteral(": ") + message->text();
        widget->close();
    });
    QTest::mouseClick(child<QPushButton>(buy ? "buyButton" : "sellButton"), Qt::LeftButton);
    QCOMPARE(box, QStringLiteral("Warning: Trade operations restricted in Read Only Mode."));
    // The refusal sends no order signal on either side.
    QCOMPARE(buys.size() + sells.size(), 0);
    // The log line may come after the click returns, so it is waited for rather than read at once.
    // Argument 1 is the attempt's title and argument 2 its text.
    QVERIFY(TestHelpers::waitForSignals(logged));
    QCOMPARE(logged.last().at(1).toString(), QString::fromLatin1(buy ? "Buy Order Attempt" : "Sell Order Attempt"));
    QVERIFY(logged.last().at(2).toString().contains(
        QLatin1String(buy ? "BUY request in read-only mode" : "SELL request in read-only mode")));
}

void TestOneClickTrading::registryFindsTheFirstShownChart()
{
    ChartWindowRegistry charts;
    // An empty registry finds nothing, and markTrade returns false when no chart was marked.
    QCOMPARE(charts.findChartForSymbol("EURUSD"), nullptr);
    QVERIFY(!charts.markTrade("EURUSD", true, 1.0));
    FakeChart hidden;
    hidden.symbol = "EURUSD";
    hidden.shown = false;
    FakeChart other;
    other.symbol = "GBPUSD";
    // Created on the heap so it can be deleted during the test.
    auto* first = new FakeChart;
    first->symbol = "EURUSD";
    FakeChart second;
    second.symbol = "EURUSD";
    charts.add(&hidden, &hidden);
    charts.add(&other, &other);
    charts.add(first, first);
    charts.add(&second, &second);
    // The hidden EURUSD chart is skipped, and of the two shown ones the one added first is
    // returned.
    QCOMPARE(charts.findChartForSymbol("EURUSD"), first);
    QCOMPARE(charts.findChartForSymbol("GBPUSD"), &other);
    // A chart leaves the registry when it goes.
    delete first;
    QCOMPARE(charts.count(), 3);
    QCOMPARE(charts.findChartForSymbol("EURUSD"), &second);
    // Only the chart found is marked, so second receives the single (sell, 1.2) mark.
    QVERIFY(charts.markTrade("EURUSD", false, 1.2));
    QCOMPARE(second.marks, (QList<QPair<bool, double>>{{false, 1.2}}));
}

void TestOneClickTrading::tickSeriesWindow_data()
{
    QTest::addColumn<double>("later");
    QTest::addColumn<int>("kept");
    // The window is 200 s back from the newest tick and includes its end. A tick exactly 200 s old
    // stays, and one 200.001 s old goes.
    QTest::newRow("exactly 200 s later keeps the oldest") << 200.0 << 2;
    QTest::newRow("200.001 s later drops it") << 200.001 << 1;
}

void TestOneClickTrading::tickSeriesWindow()
{
    QFETCH(double, later);
    QFETCH(int, kept);
    TickSeries series;
    series.append(tickAt("EURUSD", 1000));
    series.append(tickAt("GBPUSD", 1000));
    series.append(tickAt("EURUSD", 1000 + later, 1.5));
    QCOMPARE(series.size("EURUSD"), kept);
    QCOMPARE(series.series("EURUSD").bids.last(), 1.5);
    QCOMPARE(series.size("GBPUSD"), 1); // other symbols keep their own window
    QCOMPARE(series.digits("EURUSD"), 5);
    // A quote without a millisecond time takes its second time.
    TickData coarse = tickAt("USDJPY", 0);
    coarse.timestamp = 1700000000;
    series.append(coarse);
    QCOMPARE(series.series("USDJPY").times, QVector<double>{1700000000.0});
    // A tick with an empty symbol is not stored.
    series.append(tickAt(QString(), 5000));
    QCOMPARE(series.size(QString()), 0);
}

// A quote stamped far ahead must not hold the window open for ever.
void TestOneClickTrading::tickSeriesIsBounded()
{
    TickSeries series;
    // The first tick is stamped 4e9 s, far after the rest. A time window alone would keep
    // everything that follows.
    series.append(tickAt("EURUSD", 4e9));
    for (int i = 0; i < TickSeries::MaxTicksPerSymbol * 2; ++i)
        series.append(tickAt("EURUSD", 1000 + i * 0.01));
    // The count cap holds whatever the times. The last tick appended is the one kept last, so
    // ticks stay in append order.
    QCOMPARE(series.size("EURUSD"), TickSeries::MaxTicksPerSymbol);
    QCOMPARE(series.series("EURUSD").times.last(), 1000 + (TickSeries::MaxTicksPerSymbol * 2 - 1) * 0.01);
}

// A break (a lost connection, a long silence) stays between its two ticks
// while older ticks expire and the kept ones move to the front.
void TestOneClickTrading::tickSeriesBreaksKeepTheirPlace()
{
    TickSeries series;
    for (int i = 0; i < 400; ++i) // four a second from 1000 s on
        series.append(tickAt("EURUSD", 1000 + i * 0.25));
    series.append(tickAt("GBPUSD", 1100));
    series.breakLines();
    series.append(tickAt("EURUSD", 1100, 2.0)); // after a lost connection
    series.append(tickAt("EURUSD", 1161, 3.0)); // after a silence longer than GapSeconds
    // The newest tick is 1290 s, so the window starts at 1090. The ticks kept are 40 of the first
    // run (from 1090 on), plus 1100, 1161 and 129 more, that is 171.
    for (int i = 1; i <= 129; ++i)              // up to 1290 s: the ticks before 1090 s expire
        series.append(tickAt("EURUSD", 1161 + i));

    // Collects each bid that directly follows a NaN point in lines(). That is the first tick after
    // each break.
    const auto bidsAfterGaps = [&](const QString& symbol) {
        const TickSeries::Series lines = series.lines(symbol);
        QList<double> found;
        for (int i = 1; i < lines.bids.size(); ++i) {
            if (qIsNaN(lines.bids.at(i - 1)))
                found << lines.bids.at(i);
        }
        return found;
    };
    QCOMPARE(series.series("EURUSD").times.first(), 1090.0);
    // Both breaks stay before their own ticks (2.0 and 3.0) even though 360 older ticks expired in
    // front of them.
    QCOMPARE(bidsAfterGaps("EURUSD"), (QList<double>{2.0, 3.0}));
    // GBPUSD has no tick after the break, so no value follows a NaN.
    QCOMPARE(bidsAfterGaps("GBPUSD"), QList<double>());
    // lines() adds one NaN point per break, making two more points than ticks; series() holds only
    // the ticks themselves.
    QCOMPARE(series.lines("EURUSD").times.size(), series.size("EURUSD") + 2);
    QCOMPARE(series.series("EURUSD").times.size(), series.size("EURUSD"));
}

// QTEST_MAIN supplies main(). The moc include is needed for the Q_OBJECT class defined in this
// .cpp.
QTEST_MAIN(TestOneClickTrading)
#include "tst_oneclicktrading.moc"
