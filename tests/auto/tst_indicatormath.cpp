// The chart indicators over small hand-checked bar series, and the table
// that describes them.
#include "IndicatorMath.h"
#include "IndicatorTable.h"
#include "PriceSeries.h"

#include <QTest>

#include <cmath>

// Checks the chart indicator calculations and the table that describes them, using QtTest slots
// that take their rows from the matching _data functions. Helpers in the anonymous namespace build
// repeatable bar series (a sine-and-cosine walk, a constant price, a walk with a zero-range
// stretch, a hand-built parabolic SAR landing), cut them down to their first bars or to a
// half-formed newest bar, and compare outputs either exactly or within a relative tolerance. Most
// indicator tests go through compute, which looks an indicator up by id and can be handed the
// previous output, so the same code checks both fresh and bar-by-bar calculation. The hand-checked
// tests call the calculate functions directly on a few bars and trace the expected numbers in
// comments.
class TestIndicatorMath : public QObject
{
    Q_OBJECT

private slots:
    void appliedPriceRule_data();
    void appliedPriceRule();
    void entryCounts_data();
    void entryCounts();
    void oneMoreBarExtendsWithoutTouchingEarlierEntries_data();
    void oneMoreBarExtendsWithoutTouchingEarlierEntries();
    void barByBarEqualsOneCalculation_data();
    void barByBarEqualsOneCalculation();
    void formingBarIsComputedAgain_data();
    void formingBarIsComputedAgain();
    void rsiAnswersTheChangeIntoItsOwnBar();
    void rsiExtremes();
    void deMarkerStaysWithinZeroAndOne();
    void adxKeepsFractions();
    void accumulationDistributionKeepsItsTotalOverAFlatBar();
    void parabolicSarByHand();
    void macdStartsAtZero();
    void flatWindows_data();
    void flatWindows();
    void standardDeviationByHand();
    void williamsRByHand();
    void rviByHand();
    void warmUps();
    void forceIndexUsesAFixedVolume();
    void powerUsesARecursiveAverageOfTheClose();
    void tableDescribesEachIndicatorOnce();
    void queryNames_data();
    void queryNames();
};

namespace {

// Builds a series from parallel price columns. The bar count comes from close, so open, high and
// low must each hold at least that many values; bar times start at 1000 and step by 60.
PriceSeries barsFrom(const QVector<double>& open, const QVector<double>& high, const QVector<double>& low,
                     const QVector<double>& close)
{
    PriceSeries s;
    for (int i = 0; i < close.size(); ++i)
        s.append(CandleStick{qint64(1000 + 60 * i), open[i], high[i], low[i], close[i]});
    return s;
}

// A wandering series with ranges, rises and falls, the same on every run.
PriceSeries walk(int n)
{
    // Every bar's high sits above both open and close, and its low below both, so no bar in a walk
    // has zero range. For example, at i = 0 the move is 0.002, so open 1.1, close 1.102, high
    // 1.1027 and low 1.0995.
    PriceSeries s;
    double price = 1.1;
    for (int i = 0; i < n; ++i) {
        const double move = std::sin(i * 0.7) * 0.003 + std::cos(i * 1.3) * 0.002;
        const double open = price;
        price += move;
        s.append(CandleStick{qint64(1000 + 60 * i), open, std::max(open, price) + 0.0007 + 0.0003 * (i % 3),
                             std::min(open, price) - 0.0005 - 0.0002 * (i % 2), price});
    }
    return s;
}

// Every price of every bar is the same, giving zero ranges, zero changes and zero bodies
// throughout.
PriceSeries constant(int n, double price)
{
    PriceSeries s;
    for (int i = 0; i < n; ++i)
        s.append(CandleStick{qint64(1000 + 60 * i), price, price, price, price});
    return s;
}

// The lines map is taken by value, so a caller's earlier output becomes the starting state and the
// updated copy is returned; the empty default means a calculation from scratch. The id must be one
// the table knows, because the result of find is used directly.
IndicatorLines compute(const QString& id, const PriceSeries& s, IndicatorLines lines = {})
{
    IndicatorTable::find(id)->compute(s, lines);
    return lines;
}

// Bars 120 to 179 without any range, all at one price: zero spreads, and a
// parabolic SAR that settles on the price itself.
PriceSeries withFlatStretch(int n)
{
    // The series needs more than 120 bars because close[119] is read; the min keeps the flat
    // stretch inside shorter series.
    PriceSeries s = walk(n);
    const double price = s.close[119];
    for (int i = 120; i < std::min(n, 180); ++i)
        s.open[i] = s.high[i] = s.low[i] = s.close[i] = price;
    return s;
}

// A falling parabolic SAR that lands exactly on a bar without range (bar 5):
// the bar alone cannot tell which way the SAR runs.
PriceSeries sarOnAFlatBar()
{
    QVector<double> high{10, 11, 12, 10, 9};
    QVector<double> low{9, 10, 11, 8, 7};
    IndicatorSeries sar;
    // Both acceleration arguments are 0.2, so the step neither grows nor is capped differently as
    // the run goes on, which keeps the landing price easy to trace.
    calculateParabolicSAR({0, 1, 2, 3, 4}, high, low, sar, 0.2, 0.2);
    const double previous = sar.values[4];
    // With the bar-4 SAR of 11.2 from parabolicSarByHand, the landing is 11.2 + 0.2 × (7 − 11.2) =
    // 10.36, and bar 5 gets that price as both its high and its low.
    const double landing = previous + 0.2 * (7 - previous); // falling, extreme 7
    high << landing << 11 << 12 << 13 << 12 << 10 << 9 << 9.5;
    low << landing << 6 << 10 << 11 << 9 << 8 << 7 << 8;
    QVector<double> close;
    for (int i = 0; i < high.size(); ++i)
        close.append((high[i] + low[i]) / 2);
    return barsFrom(close, high, low, close);
}

// Copies the first n entries of each of the six columns, giving the bars a chart would have seen
// at that moment; an n past the end keeps every bar.
PriceSeries firstBars(const PriceSeries& s, int n)
{
    PriceSeries part;
    part.index = s.index.mid(0, n);
    part.time = s.time.mid(0, n);
    part.open = s.open.mid(0, n);
    part.high = s.high.mid(0, n);
    part.low = s.low.mid(0, n);
    part.close = s.close.mid(0, n);
    return part;
}

// The newest bar as it stood halfway through forming.
PriceSeries halfFormed(PriceSeries s)
{
    // Needs at least one bar. The newest bar keeps its open, its close moves halfway toward the
    // final close and its high and low shrink to the body, so it has no wicks; for open 1.0 and
    // close 1.2 the bar becomes close 1.1, high 1.1, low 1.0.
    const int last = s.size() - 1;
    s.close[last] = (s.open[last] + s.close[last]) / 2;
    s.high[last] = std::max(s.open[last], s.close[last]);
    s.low[last] = std::min(s.open[last], s.close[last]);
    return s;
}

// Exact equality, naming the first bar that differs.
void compareLines(const IndicatorLines& actual, const IndicatorLines& expected, int bars)
{
    // Line names must match first, so a calculation that adds or drops a line fails before any
    // values are compared.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const IndicatorSeries& got = actual.value(it.key());
        QCOMPARE(got.keys, it->keys);
        QCOMPARE(got.values.size(), it->values.size());
        for (int i = 0; i < got.values.size(); ++i) {
            // NaN never equals itself, so two NaNs at the same entry count as the same value.
            const bool same =
                got.values[i] == it->values[i] || (std::isnan(got.values[i]) && std::isnan(it->values[i]));
            // Seventeen significant digits print enough to tell apart two doubles that differ only
            // in their last bit. A failure here ends only this helper, so callers check
            // QTest::currentTestFailed themselves.
            QVERIFY2(same, qPrintable(QStringLiteral("%1 at entry %2 of %3 bars: %4, computed at once %5")
                                          .arg(it.key())
                                          .arg(i)
                                          .arg(bars)
                                          .arg(got.values[i], 0, 'g', 17)
                                          .arg(it->values[i], 0, 'g', 17)));
        }
    }
}

bool near(double a, double b)
{
    // The tolerance is relative once |b| passes 1 and absolute below that; for b = 100 it allows a
    // difference of 1e-7, and for b = 0.5 one of 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}
} // namespace

void TestIndicatorMath::appliedPriceRule_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("expected");
    // open 1, high 4, low 0, close 3
    QTest::newRow("close") << 0 << 3.0;
    QTest::newRow("open") << 1 << 1.0;
    QTest::newRow("high") << 2 << 4.0;
    QTest::newRow("low") << 3 << 0.0;
    QTest::newRow("median") << 4 << 2.0;
    QTest::newRow("typical") << 5 << 7.0 / 3.0;
    QTest::newRow("weighted") << 6 << 2.5;
    // Types outside 0 to 6, above or below, fall back to the close.
    QTest::newRow("unknown 7 is close") << 7 << 3.0;
    QTest::newRow("unknown -1 is close") << -1 << 3.0;
}

void TestIndicatorMath::appliedPriceRule()
{
    QFETCH(int, type);
    QFETCH(double, expected);
    // Each price column holds a single bar, read at index 0.
    QCOMPARE(appliedPrice({1}, {4}, {0}, {3}, 0, type), expected);
}

void TestIndicatorMath::entryCounts_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("missing"); // entries fewer than bars
    QTest::addColumn<bool>("formingBarExcluded");
    // A line with missing m and the forming bar excluded on 60 bars runs from key 59 − m to key
    // 58. Momentum, for example, has 45 entries, keys 14 to 58; RSI keeps its last bar, so keys 14
    // to 59.
    QTest::newRow("ma") << "MovingAverage"
                        << "ma" << 1 << true;
    QTest::newRow("bollinger") << "Bollinger"
                               << "bl" << 0 << false;
    QTest::newRow("envelopes") << "Envelopes"
                               << "upper" << 0 << false;
    QTest::newRow("psar") << "ParabolicSAR"
                          << "psar" << 0 << false;
    QTest::newRow("alligator") << "Alligator"
                               << "lips" << 0 << false;
    QTest::newRow("adx") << "Adx"
                         << "mdi" << 0 << false;
    QTest::newRow("macd") << "MACD"
                          << "signal" << 1 << true;
    QTest::newRow("cci") << "CommodityChannelIndex"
                         << "cci" << 1 << true;
    QTest::newRow("momentum") << "Momentum"
                              << "momentum" << 15 << true;
    QTest::newRow("rsi") << "RSI"
                         << "rsi" << 14 << false;
    QTest::newRow("stddev") << "StandardDeviation"
                            << "stddev" << 14 << false;
    QTest::newRow("williams") << "WilliamsPercentRange"
                              << "williamsr" << 14 << false;
    QTest::newRow("demarker") << "DeMarker"
                              << "dm" << 14 << false;
    QTest::newRow("atr") << "AverageTrueRange"
                         << "atr" << 14 << false;
    QTest::newRow("rvi") << "RelativeVigorIndex"
                         << "rvi2" << 0 << false;
    QTest::newRow("force") << "ForceIndex"
                           << "fi" << 14 << false;
    QTest::newRow("a/d") << "AccumulationDistribution"
                         << "ad" << 1 << false;
    QTest::newRow("obv") << "OnBalanceVolume"
                         << "obv" << 1 << false;
    QTest::newRow("mfi") << "MoneyFlowIndex"
                         << "mfi" << 14 << false;
    QTest::newRow("bulls") << "BullsPower"
                           << "bullsp" << 0 << false;
    QTest::newRow("bears") << "BearsPower"
                           << "bearsp" << 0 << false;
}

void TestIndicatorMath::entryCounts()
{
    QFETCH(QString, id);
    QFETCH(QString, line);
    QFETCH(int, missing);
    QFETCH(bool, formingBarExcluded);
    const int n = 60;
    const IndicatorLines lines = compute(id, walk(n));
    QVERIFY(lines.contains(line));
    // Every line the indicator writes is checked, not only the named one, so all lines of an
    // indicator must share the same count and last key.
    for (const IndicatorSeries& each : lines) {
        QCOMPARE(each.keys.size(), n - missing);
        QCOMPARE(each.values.size(), each.keys.size());
        // Keys are the bars, one entry each, in order, ending where the rule says.
        for (int i = 1; i < each.keys.size(); ++i)
            QCOMPARE(each.keys[i], each.keys[i - 1] + 1);
        QCOMPARE(each.keys.last(), double(formingBarExcluded ? n - 2 : n - 1));
    }
}

void TestIndicatorMath::oneMoreBarExtendsWithoutTouchingEarlierEntries_data()
{
    QTest::addColumn<QString>("id");
    // One row per table entry, so an indicator added to the table is covered without editing this
    // test.
    for (const IndicatorSpec& spec : IndicatorTable::all())
        QTest::newRow(qPrintable(spec.id)) << spec.id;
}

void TestIndicatorMath::oneMoreBarExtendsWithoutTouchingEarlierEntries()
{
    QFETCH(QString, id);
    const PriceSeries longer = walk(61);
    PriceSeries shorter = longer;
    // All six columns must drop their last value together, or the shorter series would have
    // columns of unequal length.
    for (QVector<double>* column :
         {&shorter.index, &shorter.time, &shorter.open, &shorter.high, &shorter.low, &shorter.close})
        column->removeLast();

    const IndicatorLines before = compute(id, shorter);
    // Running again on the same bars changes nothing.
    const IndicatorLines again = compute(id, shorter, before);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QCOMPARE(again.value(it.key()).keys, it->keys);
        QCOMPARE(again.value(it.key()).values, it->values);
    }
    const IndicatorLines after = compute(id, longer, before);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const IndicatorSeries& grown = after.value(it.key());
        // One more bar adds exactly one entry to every line and leaves each earlier key and value
        // exactly as it was.
        QCOMPARE(grown.keys.size(), it->keys.size() + 1);
        QCOMPARE(grown.keys.mid(0, it->keys.size()), it->keys);
        QCOMPARE(grown.values.mid(0, it->values.size()), it->values);
    }
}

void TestIndicatorMath::barByBarEqualsOneCalculation_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("flat");
    for (const IndicatorSpec& spec : IndicatorTable::all()) {
        QTest::newRow(qPrintable(spec.id + " walk")) << spec.id << false;
        QTest::newRow(qPrintable(spec.id + " flat stretch")) << spec.id << true;
    }
    // An extra row on the SAR series whose falling run lands on a zero-range bar; its flat column
    // is false, and the test tells it apart only by its tag suffix.
    QTest::newRow("ParabolicSAR on a flat bar") << QString("ParabolicSAR") << false;
}

void TestIndicatorMath::barByBarEqualsOneCalculation()
{
    // A chart computes its indicators once per new bar; whatever each one
    // carries over from the previous call, the outputs must equal one
    // calculation over all the bars, after every bar.
    QFETCH(QString, id);
    QFETCH(bool, flat);
    const bool sarLanding = QByteArray(QTest::currentDataTag()).endsWith("on a flat bar");
    // The SAR row uses its 13 hand-built bars; the others use 300 walk bars, with or without the
    // zero-range stretch at bars 120 to 179.
    const PriceSeries whole = sarLanding ? sarOnAFlatBar() : flat ? withFlatStretch(300) : walk(300);
    IndicatorLines grown;
    // Starting at one bar runs every warm-up stage through the incremental path as well.
    for (int n = 1; n <= whole.size(); ++n) {
        const PriceSeries bars = firstBars(whole, n);
        grown = compute(id, bars, grown);
        compareLines(grown, compute(id, bars), n);
        // Stops at the first failing bar count so the log names the earliest bar where the two
        // paths part.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestIndicatorMath::formingBarIsComputedAgain_data()
{
    // Every indicator: whether it rebuilds, extends, carries a running value
    // or leaves the forming bar out, none may keep a value of a bar that
    // changed since.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("flat");
    for (const IndicatorSpec& spec : IndicatorTable::all()) {
        QTest::newRow(qPrintable(spec.id + " walk")) << spec.id << false;
        QTest::newRow(qPrintable(spec.id + " flat stretch")) << spec.id << true;
    }
}

void TestIndicatorMath::formingBarIsComputedAgain()
{
    QFETCH(QString, id);
    QFETCH(bool, flat);
    const PriceSeries whole = flat ? withFlatStretch(300) : walk(300);
    IndicatorLines grown;
    for (int n = 1; n <= whole.size(); ++n) {
        // A new bar is computed half formed; on every other bar a menu choice
        // recalculates again once it holds its final prices, so the next bar
        // finds its predecessor seen either way.
        PriceSeries bars = halfFormed(firstBars(whole, n));
        grown = compute(id, bars, grown);
        // On even n the final prices follow at once. On odd n the next pass, through firstBars, is
        // the first to show bar n − 1 with its final prices, alongside the new half-formed bar: at
        // n = 3 bar 2 is seen half formed, and at n = 4 it comes back final next to a half-formed
        // bar 3.
        if (n % 2 == 0) {
            bars = firstBars(whole, n);
            grown = compute(id, bars, grown);
        }
        // The reference is a fresh calculation on exactly the bars last given, half formed or
        // final.
        compareLines(grown, compute(id, bars), n);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestIndicatorMath::rsiAnswersTheChangeIntoItsOwnBar()
{
    // Fifteen rising closes, then one fall into bar 15.
    QVector<double> close;
    for (int i = 0; i < 15; ++i)
        close.append(1 + i);
    close.append(14);
    IndicatorSeries rsi;
    QVector<double> index;
    for (int i = 0; i < close.size(); ++i)
        index.append(i);
    // Fifteen bars 0 to 14 before the fall give only gains, so the first value, at key 14, is 100.
    calculateRSI(rsi, index, close, 14);
    QCOMPARE(rsi.keys, (QVector<double>{14, 15}));
    QCOMPARE(rsi.values[0], 100.0);
    // Changes into bars 2..15: thirteen gains of 1, one loss of 1.
    QVERIFY(near(rsi.values[1], 100.0 - 100.0 / 14.0));
}

void TestIndicatorMath::rsiExtremes()
{
    QVector<double> index, rising, falling;
    for (int i = 0; i < 20; ++i) {
        index.append(i);
        rising.append(1 + 0.01 * i);
        falling.append(2 - 0.01 * i);
    }
    IndicatorSeries up, down;
    calculateRSI(up, index, rising, 14);
    calculateRSI(down, index, falling, 14);
    // With no losses RSI must be exactly 100 and with no gains exactly 0, not merely close to
    // them.
    for (double v : up.values)
        QCOMPARE(v, 100.0);
    for (double v : down.values)
        QCOMPARE(v, 0.0);
}

void TestIndicatorMath::deMarkerStaysWithinZeroAndOne()
{
    // Odd bars: high falls 1, low rises 2 (the range narrows); even bars:
    // high rises 1, low falls 2. Only rises of the high and falls of the low
    // count: 7 × 1 against 7 × 2.
    QVector<double> index{0}, high{100}, low{50};
    for (int j = 1; j <= 14; ++j) {
        index.append(j);
        high.append(high.last() + (j % 2 ? -1 : 1));
        low.append(low.last() + (j % 2 ? 2 : -2));
    }
    IndicatorSeries dm;
    calculateDeMarker(dm, index, high, low, 14);
    QCOMPARE(dm.keys, QVector<double>{14});
    // Rises of the high sum to 7 and falls of the low to 14, so DeMarker is 7 / (7 + 14).
    QVERIFY(near(dm.values[0], 7.0 / 21.0));

    const PriceSeries s = walk(200);
    const IndicatorLines lines = compute("DeMarker", s);
    // The walk has both rises and falls, so this checks the range on mixed data too.
    for (double v : lines["dm"].values)
        QVERIFY2(v >= 0.0 && v <= 1.0, qPrintable(QString::number(v)));
}

void TestIndicatorMath::adxKeepsFractions()
{
    // Every bar one up: true range 2, plus movement 1, so raw +DI is 50.
    QVector<double> index, open, high, low, close;
    for (int t = 0; t < 14; ++t) {
        index.append(t);
        open.append(10 + t);
        high.append(11 + t);
        low.append(9 + t);
        close.append(10 + t);
    }
    IndicatorLines adx;
    calculateADX(adx, index, open, high, low, close, 14);
    // k is the smoothing factor 2 / (period + 1) for period 14.
    const double k = 2.0 / 15.0;
    QCOMPARE(adx["pdi"].values.size(), 14);
    // Bar 0 has no previous bar, so +DI starts at zero and each later value is one smoothing step
    // on from the value before it.
    QCOMPARE(adx["pdi"].values[0], 0.0);
    QVERIFY(near(adx["pdi"].values[1], k * 50));
    // With no down movement, −DI stays at zero, so the raw DX each bar is 100.
    QVERIFY(near(adx["adx"].values[1], k * 100));
    QVERIFY(near(adx["pdi"].values[2], (1 - k) * k * 50 + k * 50));
    QVERIFY(near(adx["adx"].values[2], (1 - k) * k * 100 + k * 100));
    QCOMPARE(adx["mdi"].values[2], 0.0);

    // Fewer bars than the period: nothing.
    IndicatorLines none;
    // With 13 bars against a period of 14 not even an empty line is created.
    calculateADX(none, index.mid(0, 13), open.mid(0, 13), high.mid(0, 13), low.mid(0, 13), close.mid(0, 13), 14);
    QVERIFY(none.isEmpty());
}

void TestIndicatorMath::accumulationDistributionKeepsItsTotalOverAFlatBar()
{
    // Bars 1, 2 and 4 close at their high (adds their index); bar 3 is flat.
    const QVector<double> index{0, 1, 2, 3, 4};
    const QVector<double> high{2, 3, 4, 4, 6};
    const QVector<double> low{1, 2, 3, 4, 5};
    const QVector<double> close{2, 3, 4, 4, 6};
    IndicatorSeries ad;
    // The second vector weights each bar's share of the total; passing the index as that vector
    // makes bar 4 add 4, so the total runs 1, 3, 3, 7 from key 1.
    calculateAccumulationDistribution(ad, index, index, high, low, close);
    QCOMPARE(ad.keys, (QVector<double>{1, 2, 3, 4}));
    QCOMPARE(ad.values, (QVector<double>{1, 3, 3, 7}));

    IndicatorSeries flat;
    const PriceSeries c = constant(10, 1.2);
    calculateAccumulationDistribution(flat, c.index, c.open, c.high, c.low, c.close);
    // On ten zero-range bars each of the nine entries is 0, not NaN, because a bar with no range
    // adds nothing.
    QCOMPARE(flat.values, QVector<double>(9, 0.0));
}

void TestIndicatorMath::parabolicSarByHand()
{
    const QVector<double> index{0, 1, 2, 3, 4};
    const QVector<double> high{10, 11, 12, 10, 9};
    const QVector<double> low{9, 10, 11, 8, 7};
    IndicatorSeries sar;
    calculateParabolicSAR(index, high, low, sar, 0.2, 0.2);
    QCOMPARE(sar.keys, index);
    QCOMPARE(sar.values[0], 0.0);
    // Traced: 9.2 = 9 + 0.2 × (10 − 9) and 9.56 = 9.2 + 0.2 × (11 − 9.2), each step moving toward
    // the previous bar's high.
    QVERIFY(near(sar.values[1], 9.2));
    QVERIFY(near(sar.values[2], 9.56));
    QCOMPARE(sar.values[3], 12.0); // reversal at the leg's highest high
    // Falling from 12 toward the extreme 8, then 7 (acceleration stays 0.2).
    QVERIFY(near(sar.values[4], 12 + 0.2 * (8 - 12)));
}

void TestIndicatorMath::macdStartsAtZero()
{
    const IndicatorLines macd = compute("MACD", walk(40));
    // Both averages start from the same value, so MACD and its signal line start at exactly zero.
    QCOMPARE(macd["fastEMA"].values[0], macd["slowEMA"].values[0]);
    QCOMPARE(macd["MACD"].values[0], 0.0);
    QCOMPARE(macd["signal"].values[0], 0.0);
    // A nonzero later value shows the line is not simply zero throughout.
    QVERIFY(macd["MACD"].values[30] != 0.0);
}

void TestIndicatorMath::flatWindows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("expected");
    // 0.1 does not add up exactly: the rounding noise must not show.
    QTest::newRow("cci") << "CommodityChannelIndex"
                         << "cci" << 0.0;
    QTest::newRow("momentum") << "Momentum"
                              << "momentum" << 100.0;
    QTest::newRow("mfi") << "MoneyFlowIndex"
                         << "mfi" << 100.0;
    QTest::newRow("obv") << "OnBalanceVolume"
                         << "obv" << 0.0;
    QTest::newRow("force") << "ForceIndex"
                           << "fi" << 0.0;
    QTest::newRow("atr") << "AverageTrueRange"
                         << "atr" << 0.0;
    QTest::newRow("demarker") << "DeMarker"
                              << "dm" << 0.0;
    QTest::newRow("rvi") << "RelativeVigorIndex"
                         << "rvi1" << 0.0;
    QTest::newRow("williams") << "WilliamsPercentRange"
                              << "williamsr" << -50.0;
}

void TestIndicatorMath::flatWindows()
{
    QFETCH(QString, id);
    QFETCH(QString, line);
    QFETCH(double, expected);
    const IndicatorLines lines = compute(id, constant(30, 0.1));
    // Guards against an empty line, which would let the loop below pass without checking anything.
    QVERIFY(!lines.value(line).values.isEmpty());
    for (double v : lines.value(line).values)
        QCOMPARE(v, expected);

    // The Bollinger check runs again in every row; its bands are compared within 1e-12 rather than
    // exactly.
    const IndicatorLines bands = compute("Bollinger", constant(30, 0.1));
    for (int i = 0; i < 30; ++i) {
        QVERIFY(std::fabs(bands["tl"].values[i] - bands["bl"].values[i]) < 1e-12);
        QVERIFY(std::fabs(bands["ml"].values[i] - 0.1) < 1e-12);
    }
}

void TestIndicatorMath::standardDeviationByHand()
{
    QVector<double> index, close;
    for (int i = 0; i < 15; ++i) {
        index.append(i);
        close.append(i % 2);
    }
    IndicatorSeries sd;
    calculateStandardDeviation(sd, index, close, 14);
    // Fifteen bars with a period of 14 give a single entry, at key 14.
    QCOMPARE(sd.keys, QVector<double>{14});
    // Fourteen closes 1,0,1,...: mean 0.5, squares 14 × 0.25, sample form.
    QVERIFY(near(sd.values[0], std::sqrt(3.5 / 13)));
}

void TestIndicatorMath::williamsRByHand()
{
    QVector<double> index, high, low, close;
    for (int i = 0; i < 16; ++i) {
        index.append(i);
        high.append(20);
        low.append(10);
        close.append(15);
    }
    close[14] = 20;
    close[15] = 12.5;
    IndicatorSeries wr;
    calculateWilliamsR(wr, index, high, low, close, 14);
    // The range is 10 to 20: a close of 20 gives 0, and a close of 12.5 gives (20 − 12.5) / (20 −
    // 10) × −100 = −75.
    QCOMPARE(wr.values, (QVector<double>{0.0, -75.0}));
}

void TestIndicatorMath::rviByHand()
{
    // Bodies 1 on ranges 2 everywhere, except a body of -1 on the newest bar.
    QVector<double> index, open, high, low, close;
    for (int i = 0; i < 11; ++i) {
        index.append(i);
        open.append(10);
        close.append(i == 10 ? 9 : 11);
        high.append(12);
        low.append(10);
    }
    IndicatorLines rvi;
    calculateRVI(rvi, index, open, high, low, close, 10);
    QCOMPARE(rvi["rvi1"].values.size(), 11);
    // Entry 9 is the first with ten bars behind it; earlier entries stay at zero.
    QCOMPARE(rvi["rvi1"].values[8], 0.0);
    QVERIFY(near(rvi["rvi1"].values[9], 0.5));
    QVERIFY(near(rvi["rvi2"].values[9], 0.5));
    // Bars 1 to 10 hold nine bodies of 1 and one of −1 over ten ranges of 2, giving 8 / 20.
    QVERIFY(near(rvi["rvi1"].values[10], (9.0 - 1.0) / 20.0));
    // Weighted: m = 0 (body -1) and m = 5 (body 1) count twice.
    QVERIFY(near(rvi["rvi2"].values[10], (2 * -1.0 + 2 * 1.0 + 8 * 1.0) / (2 * 2 + 2 * 2 + 8 * 2.0)));
}

void TestIndicatorMath::warmUps()
{
    // Envelopes need 14 bars, Alligator 52; below that an empty output stays empty.
    QVERIFY(compute("Envelopes", walk(13)).value("upper").keys.isEmpty());
    const IndicatorLines env = compute("Envelopes", walk(14));
    QCOMPARE(env["upper"].values.size(), 14);
    // Entries before bar 13 are filled with zeros rather than left out, so the line still has one
    // entry per bar.
    QCOMPARE(env["upper"].values[12], 0.0);
    const PriceSeries s14 = walk(14);
    double sum = 0;
    for (double c : s14.close)
        sum += c;
    // The bands sit 0.1% above and below the mean of the 14 closes.
    QVERIFY(near(env["upper"].values[13], sum / 14 * 1.001));
    QVERIFY(near(env["lower"].values[13], sum / 14 * 0.999));

    // Below 52 bars not even empty lines are made.
    QVERIFY(compute("Alligator", walk(51)).isEmpty());
    const PriceSeries s52 = walk(52);
    const IndicatorLines gator = compute("Alligator", s52);
    QCOMPARE(gator["jaws"].values[19], 0.0);
    double first13 = 0;
    for (int i = 0; i < 13; ++i)
        first13 += s52.close[i];
    // The first nonzero jaws value, at entry 20, is the plain mean of the first 13 closes.
    QVERIFY(near(gator["jaws"].values[20], first13 / 13));
    QCOMPARE(gator["teeth"].values[11], 0.0);
    QVERIFY(gator["teeth"].values[12] != 0.0);
    QCOMPARE(gator["lips"].values[6], 0.0);
    QVERIFY(gator["lips"].values[7] != 0.0);

    const IndicatorLines bulls = compute("BullsPower", walk(20));
    QCOMPARE(bulls["bullsp"].values.size(), 20);
    // The first 13 entries stay at zero and the 14th is the first real value.
    QCOMPARE(bulls["bullsp"].values.mid(0, 13), QVector<double>(13, 0.0));
    QVERIFY(bulls["bullsp"].values[13] != 0.0);
}

void TestIndicatorMath::forceIndexUsesAFixedVolume()
{
    const PriceSeries s = walk(300);
    IndicatorSeries fi;
    calculateForceIndex(fi, s.index, s.close, 14);
    // The first 14 bars get no entry.
    QCOMPARE(fi.keys, s.index.mid(14));
    for (int i = 0; i < fi.keys.size(); ++i) {
        const int t = int(fi.keys[i]);
        // Each value is the close change times a fixed 600, compared exactly.
        QCOMPARE(fi.values[i], (s.close[t] - s.close[t - 1]) * 600.0);
    }
    // The same in every calculation, and as the chart computes it bar by bar.
    IndicatorLines chart;
    // Grows the output one bar at a time, as a chart does.
    for (int n = 1; n <= s.size(); ++n)
        chart = compute("ForceIndex", firstBars(s, n), chart);
    QCOMPARE(chart["fi"].keys, fi.keys);
    QCOMPARE(chart["fi"].values, fi.values);
    QCOMPARE(compute("ForceIndex", s)["fi"].values, fi.values);
}

void TestIndicatorMath::powerUsesARecursiveAverageOfTheClose()
{
    // Closes 1..20, then a jump: the newest close weighs most.
    QVector<double> index, high, low, close;
    for (int i = 0; i < 21; ++i) {
        index.append(i);
        close.append(i < 20 ? 1 + i : 40);
        high.append(close.last() + 0.5);
        low.append(close.last() - 0.25);
    }
    const double k = 2.0 / 15.0;
    QVector<double> ema(21);
    for (int i = 0; i < 21; ++i) {
        if (i < 14) {
            double sum = 0;
            for (int j = 0; j <= i; ++j)
                sum += close[j];
            // Until 14 closes exist, the average is the running mean of all closes so far.
            ema[i] = sum / (i + 1); // seeded as the other averages
        } else {
            // After that each step moves 2/15 of the gap toward the new close.
            ema[i] = ema[i - 1] + k * (close[i] - ema[i - 1]);
        }
    }
    IndicatorLines bulls, bears;
    calculatePower(bulls, "bullsp", index, high, close, 14);
    calculatePower(bears, "bearsp", index, low, close, 14);
    // Only entries from 13 on carry values; the first 13 stay at zero.
    QCOMPARE(bulls["bullsp"].values.mid(0, 13), QVector<double>(13, 0.0));
    for (int i = 13; i < 21; ++i) {
        QVERIFY2(near(bulls["bullsp"].values[i], high[i] - ema[i]), qPrintable(QString::number(i)));
        QVERIFY2(near(bears["bearsp"].values[i], low[i] - ema[i]), qPrintable(QString::number(i)));
    }
    // The jump moves the average by 2/15 of itself: 40 - ema[19] less that.
    QVERIFY(near(bulls["bullsp"].values[20], 40.5 - (ema[19] + k * (40 - ema[19]))));
}

void TestIndicatorMath::tableDescribesEachIndicatorOnce()
{
    const QVector<IndicatorSpec>& table = IndicatorTable::all();
    QCOMPARE(table.size(), 21);
    QSet<QString> ids, queries, keys;
    int panes = 0;
    for (const IndicatorSpec& spec : table) {
        // Ids, query names and settings keys must each be unique across the whole table, not only
        // within one entry.
        QVERIFY(!ids.contains(spec.id));
        ids.insert(spec.id);
        panes += spec.isPane ? 1 : 0;
        for (const QString& q : spec.queryNames) {
            QVERIFY(!queries.contains(q));
            queries.insert(q);
        }
        for (const QString& k : spec.settingsKeys) {
            QVERIFY(!keys.contains(k));
            keys.insert(k);
        }
        // Every answered line is a line the calculation writes.
        const IndicatorLines lines = compute(spec.id, walk(60));
        for (const auto& answer : spec.answers)
            QVERIFY2(lines.contains(answer.second), qPrintable(spec.id + " " + answer.second));
        for (const IndicatorLineSpec& line : spec.lines)
            QVERIFY2(lines.contains(line.name), qPrintable(spec.id + " " + line.name));
    }
    // Of the 21 entries, 16 are marked as panes.
    QCOMPARE(panes, 16);
    QCOMPARE(IndicatorTable::recalculationOrder().size(), 21);
    // The load order holds 26 pairs, more than the 21 ids, and its first and last ids are pinned.
    QCOMPARE(IndicatorTable::loadOrder().size(), 26);
    QCOMPARE(IndicatorTable::loadOrder().first().first, QString("Adx"));
    QCOMPARE(IndicatorTable::loadOrder().last().first, QString("RelativeVigorIndex"));
}

void TestIndicatorMath::queryNames_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("answered");
    // Leading and trailing blanks and letter case are ignored when matching a query name.
    QTest::newRow("capitals and blanks") << "  MACD "
                                         << "MACD" << QStringList{"macd", "signal"};
    QTest::newRow("williams%r") << "williams%r"
                                << "WilliamsPercentRange" << QStringList{"williamsr"};
    QTest::newRow("bollingerbands") << "BollingerBands"
                                    << "Bollinger" << QStringList{"ml", "tl", "bl"};
    QTest::newRow("dm") << "dm"
                        << "DeMarker" << QStringList{"dm"};
    // An empty expected id marks a name the table must not find.
    QTest::newRow("unknown") << "stochastic"
                             << "" << QStringList{};
}

void TestIndicatorMath::queryNames()
{
    QFETCH(QString, asked);
    QFETCH(QString, id);
    QFETCH(QStringList, answered);
    const IndicatorSpec* spec = IndicatorTable::findByQuery(asked);
    if (id.isEmpty()) {
        QVERIFY(!spec);
        return;
    }
    QVERIFY(spec);
    QCOMPARE(spec->id, id);
    QStringList names;
    for (const auto& answer : spec->answers)
        names.append(answer.first);
    // Answer names are compared in table order, not as a set.
    QCOMPARE(names, answered);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestIndicatorMath)
#include "tst_indicatormath.moc"
