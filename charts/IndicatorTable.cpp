// The indicator table: names, settings keys, looks, queries, parameters.
// Menu texts are translated in the chart window's context.
#include "IndicatorTable.h"

#include "IndicatorMath.h"
#include "PriceSeries.h"

namespace {
using Style = IndicatorLineSpec::Style;

// Parameters are fixed for every chart window.
constexpr int maPeriod = 10;
// Passed straight to calculateBollingerBands as its period and multiplier; the three resulting
// lines are then looked up by the names ml, tl and bl declared in buildTable.
constexpr int bollingerPeriod = 20;
constexpr int bollingerMultiplier = 2;
constexpr int envelopesPeriod = 14;
constexpr double envelopesDeviation = 0.1; // per cent
constexpr double sarStep = 0.2;
constexpr double sarMaximum = 0.2;
// Shared by ADX, CCI, Momentum, RSI, Standard Deviation, Force Index, Williams' %R, ATR, DeMarker,
// Bulls and Bears Power and MFI. drawFrom also derives the first drawn bar of CCI and both powers
// from it (14 − 1 = 13), so changing it moves those warm-up cut-offs too.
constexpr int oscillatorPeriod = 14;
// Also sets the first drawn bar of both RVI lines in drawFrom (10 − 1 = 9).
constexpr int rviPeriod = 10;
// Applied-price code 6 (weighted close) in appliedPrice's numbering. Only CCI uses it; MACD and
// Momentum pass 0, the close.
constexpr int weightedClose = 6;

// Builds a spec for a one-line indicator. The line name serves as its own answer, and the id
// doubles as the only settings key. The wrapper lets a function that fills one IndicatorSeries
// stand in for a compute over all lines. A caller that passes nullptr, as Bulls and Bears Power
// do, must assign spec.compute afterwards, because invoking an empty std::function throws
// std::bad_function_call.
IndicatorSpec single(const QString& id, const QString& menu, bool pane, const QString& line, QColor color,
                     const QStringList& queries, std::function<void(const PriceSeries&, IndicatorSeries&)> compute,
                     Style style = Style::Line)
{
    IndicatorSpec spec;
    spec.id = id;
    spec.menuText = menu;
    spec.isPane = pane;
    spec.settingsKeys = QStringList{id};
    // Only name, colour and style are given here; firstDrawn is set later by drawFrom for the
    // lines it lists.
    spec.lines = {{line, color, style}};
    spec.queryNames = queries;
    spec.answers = {{line, line}};
    // line and compute are captured by value, so the stored lambda does not depend on this call's
    // arguments. It writes only the series stored under this line's name.
    spec.compute = [line, compute](const PriceSeries& s, IndicatorLines& out) { compute(s, out[line]); };
    return spec;
}

// Warm-up entries (0, or a partial window) are outputs a script may read,
// but drawn they would dive to 0 or spike at the first bars.
void drawFrom(QVector<IndicatorSpec>& table)
{
    // Each entry names an indicator id, a line name and the first bar index to draw. For example,
    // Envelopes uses 14 − 1 = 13, the first bar whose 14-bar window is full. Alligator jaws
    // resolve to 13 + 8 − 1 = 20.
    const struct
    {
        const char* id;
        const char* line;
        int bar;
    } warmUps[] = {{"Envelopes", "upper", envelopesPeriod - 1},
                   {"Envelopes", "lower", envelopesPeriod - 1},
                   {"Alligator", "jaws", 13 + 8 - 1},
                   {"Alligator", "teeth", 8 + 5 - 1},
                   {"Alligator", "lips", 5 + 3 - 1},
                   {"ParabolicSAR", "psar", 1},
                   {"CommodityChannelIndex", "cci", oscillatorPeriod - 1},
                   {"RelativeVigorIndex", "rvi1", rviPeriod - 1},
                   {"RelativeVigorIndex", "rvi2", rviPeriod - 1},
                   {"BullsPower", "bullsp", oscillatorPeriod - 1},
                   {"BearsPower", "bearsp", oscillatorPeriod - 1}};
    // Matching is by exact id and line name, and an entry that matches nothing is skipped
    // silently. Renaming an id or line in buildTable therefore needs the same change here, or that
    // line loses its cut-off.
    for (const auto& warmUp : warmUps) {
        for (IndicatorSpec& spec : table) {
            for (IndicatorLineSpec& line : spec.lines) {
                if (spec.id == QLatin1String(warmUp.id) && line.name == QLatin1String(warmUp.line))
                    line.firstDrawn = warmUp.bar;
            }
        }
    }
}

// The order of appends is the order all() returns, so find and findByQuery return the earliest
// spec when names collide.
QVector<IndicatorSpec> buildTable()
{
    QVector<IndicatorSpec> table;
    // Captured by value in each lambda below, so every compute uses the fixed period.
    const int p = oscillatorPeriod;

    // Draws three lines but answers only the "adx" query name. The answers still pair all three
    // line names, so pdi and mdi come back alongside adx.
    IndicatorSpec adx;
    adx.id = "Adx";
    adx.menuText = QT_TRANSLATE_NOOP("SymbolChartWidget", "Adx");
    adx.isPane = true;
    adx.settingsKeys = QStringList{"Adx"};
    adx.lines = {{"adx", Qt::red}, {"pdi", Qt::green}, {"mdi", Qt::yellow}};
    adx.queryNames = QStringList{"adx"};
    adx.answers = {{"adx", "adx"}, {"pdi", "pdi"}, {"mdi", "mdi"}};
    adx.compute = [p](const PriceSeries& s, IndicatorLines& out) {
        calculateADX(out, s.index, s.open, s.high, s.low, s.close, p);
    };
    table.append(adx);

    // isPane is left at its default, drawing the bands over price as the header lists. Each of the
    // three lines has its own settings key, and loadOrder maps every key back to the id
    // "Bollinger".
    IndicatorSpec bollinger;
    bollinger.id = "Bollinger";
    bollinger.menuText = QT_TRANSLATE_NOOP("SymbolChartWidget", "Bollinger");
    bollinger.settingsKeys = QStringList{"BollingerML", "BollingerTL", "BollingerBL"};
    bollinger.lines = {{"ml", Qt::red}, {"tl", Qt::green}, {"bl", Qt::blue}};
    bollinger.queryNames = QStringList{"bollinger", "bollingerbands"};
    bollinger.answers = {{"ml", "ml"}, {"tl", "tl"}, {"bl", "bl"}};
    bollinger.compute = [](const PriceSeries& s, IndicatorLines& out) {
        calculateBollingerBands(out, s.index, s.close, bollingerPeriod, bollingerMultiplier);
    };
    table.append(bollinger);

    // The only indicator here that reads the weighted close rather than the plain close.
    table.append(single("CommodityChannelIndex", QT_TRANSLATE_NOOP("SymbolChartWidget", "Commodity Channel Index"),
                        true, "cci", Qt::blue, {"cci"}, [p](const PriceSeries& s, IndicatorSeries& out) {
                            calculateCCI(out, s.index, s.open, s.high, s.low, s.close, p, weightedClose);
                        }));

    IndicatorSpec macd;
    macd.id = "MACD";
    macd.menuText = QT_TRANSLATE_NOOP("SymbolChartWidget", "MACD");
    macd.isPane = true;
    macd.settingsKeys = QStringList{"MACD"};
    // The MACD line is drawn as bars and the signal as a line. The answer name "macd" is lower
    // case but points at the line "MACD", so the two names must stay paired exactly.
    macd.lines = {{"MACD", Qt::gray, Style::Bars}, {"signal", Qt::red}};
    macd.queryNames = QStringList{"macd"};
    macd.answers = {{"macd", "MACD"}, {"signal", "signal"}};
    macd.compute = [](const PriceSeries& s, IndicatorLines& out) {
        // Fast 12, slow 26, signal 9, applied price 0 (close).
        calculateMACD(out, s.index, s.open, s.high, s.low, s.close, 12, 26, 9, 0);
    };
    table.append(macd);

    table.append(single("Momentum", QT_TRANSLATE_NOOP("SymbolChartWidget", "Momentum"), true, "momentum", Qt::green,
                        {"momentum"}, [p](const PriceSeries& s, IndicatorSeries& out) {
                            calculateMomentum(out, s.index, s.open, s.high, s.low, s.close, p, 0);
                        }));
    // An overlay on the price pane: a simple average of the close over maPeriod (10) bars.
    table.append(single("MovingAverage", QT_TRANSLATE_NOOP("SymbolChartWidget", "Moving Average"), false, "ma",
                        Qt::green, {"ma", "movingaverage"}, [](const PriceSeries& s, IndicatorSeries& out) {
                            calculateMovingAverage(out, s.index, s.open, s.high, s.low, s.close, maPeriod,
                                                   QStringLiteral("Simple"), 0);
                        }));
    // Drawn as discs, and drawFrom hides bar 0, so drawing starts at bar 1.
    table.append(single(
        "ParabolicSAR", QT_TRANSLATE_NOOP("SymbolChartWidget", "Parabolic SAR"), false, "psar", Qt::green,
        {"psar", "parabolicsar"},
        [](const PriceSeries& s, IndicatorSeries& out) {
            calculateParabolicSAR(s.index, s.high, s.low, out, sarStep, sarMaximum);
        },
        Style::Discs));

    IndicatorSpec envelopes;
    envelopes.id = "Envelopes";
    envelopes.menuText = QT_TRANSLATE_NOOP("SymbolChartWidget", "Envelopes");
    envelopes.settingsKeys = QStringList{"EnvelopesUpper", "EnvelopesLower"};
    envelopes.lines = {{"upper", Qt::blue}, {"lower", Qt::red}};
    envelopes.queryNames = QStringList{"envelopes"};
    // The answers list lower before upper, the reverse of the lines' order.
    envelopes.answers = {{"lower", "lower"}, {"upper", "upper"}};
    envelopes.compute = [](const PriceSeries& s, IndicatorLines& out) {
        calculateEnvelopes(s.index, s.close, out, envelopesPeriod, envelopesDeviation);
    };
    table.append(envelopes);

    IndicatorSpec alligator;
    alligator.id = "Alligator";
    alligator.menuText = QT_TRANSLATE_NOOP("SymbolChartWidget", "Alligator");
    alligator.settingsKeys = QStringList{"AlligatorJaws", "AlligatorTeeth", "AlligatorLips"};
    alligator.lines = {{"jaws", Qt::green}, {"teeth", Qt::red}, {"lips", Qt::blue}};
    alligator.queryNames = QStringList{"alligator"};
    alligator.answers = {{"jaws", "jaws"}, {"teeth", "teeth"}, {"lips", "lips"}};
    // Alligator reads only the close; its three lines are told apart by the names jaws, teeth and
    // lips, which drawFrom also relies on.
    alligator.compute = [](const PriceSeries& s, IndicatorLines& out) { calculateAlligator(s.index, s.close, out); };
    table.append(alligator);

    table.append(single("RSI", QT_TRANSLATE_NOOP("SymbolChartWidget", "RSI"), true, "rsi", Qt::green, {"rsi"},
                        [p](const PriceSeries& s, IndicatorSeries& out) { calculateRSI(out, s.index, s.close, p); }));
    table.append(single(
        "StandardDeviation", QT_TRANSLATE_NOOP("SymbolChartWidget", "Standard Deviation"), true, "stddev", Qt::green,
        {"stddev", "standarddeviation"},
        [p](const PriceSeries& s, IndicatorSeries& out) { calculateStandardDeviation(out, s.index, s.close, p); }));
    table.append(single(
        "ForceIndex", QT_TRANSLATE_NOOP("SymbolChartWidget", "Force Index"), true, "fi", Qt::blue, {"fi", "forceindex"},
        [p](const PriceSeries& s, IndicatorSeries& out) { calculateForceIndex(out, s.index, s.close, p); }));
    table.append(single("WilliamsPercentRange", QT_TRANSLATE_NOOP("SymbolChartWidget", "Williams' Percent Range"), true,
                        "williamsr", Qt::blue, {"williams", "williamsr", "williams%r"},
                        [p](const PriceSeries& s, IndicatorSeries& out) {
                            calculateWilliamsR(out, s.index, s.high, s.low, s.close, p);
                        }));
    table.append(single("AverageTrueRange", QT_TRANSLATE_NOOP("SymbolChartWidget", "Average True Range"), true, "atr",
                        Qt::blue, {"atr"}, [p](const PriceSeries& s, IndicatorSeries& out) {
                            calculateATR(out, s.index, s.high, s.low, s.close, p);
                        }));
    table.append(
        single("DeMarker", QT_TRANSLATE_NOOP("SymbolChartWidget", "DeMarker"), true, "dm", Qt::blue, {"demarker", "dm"},
               [p](const PriceSeries& s, IndicatorSeries& out) { calculateDeMarker(out, s.index, s.high, s.low, p); }));
    table.append(single("AccumulationDistribution", QT_TRANSLATE_NOOP("SymbolChartWidget", "Accumulation/Distribution"),
                        true, "ad", Qt::darkGreen, {"ad", "accumulationdistribution"},
                        [](const PriceSeries& s, IndicatorSeries& out) {
                            calculateAccumulationDistribution(out, s.index, s.open, s.high, s.low, s.close);
                        }));
    table.append(single(
        "OnBalanceVolume", QT_TRANSLATE_NOOP("SymbolChartWidget", "On Balance Volume"), true, "obv", Qt::darkBlue,
        {"obv"}, [](const PriceSeries& s, IndicatorSeries& out) { calculateOBV(out, s.index, s.close, s.high); }));
    // The nullptr compute is replaced at once because calculatePower needs the whole
    // IndicatorLines. Besides the named line, it keeps its running average in output["ema"]. Bulls
    // Power reads the high.
    IndicatorSpec bulls = single("BullsPower", QT_TRANSLATE_NOOP("SymbolChartWidget", "Bulls Power"), true, "bullsp",
                                 Qt::green, {"bullsp", "bullspower"}, nullptr, Style::Impulse);
    bulls.compute = [p](const PriceSeries& s, IndicatorLines& out) {
        calculatePower(out, QStringLiteral("bullsp"), s.index, s.high, s.close, p);
    };
    table.append(bulls);
    // The same construction as Bulls Power, but reading the low.
    IndicatorSpec bears = single("BearsPower", QT_TRANSLATE_NOOP("SymbolChartWidget", "Bears Power"), true, "bearsp",
                                 Qt::gray, {"bearsp", "bearspower"}, nullptr, Style::Impulse);
    bears.compute = [p](const PriceSeries& s, IndicatorLines& out) {
        calculatePower(out, QStringLiteral("bearsp"), s.index, s.low, s.close, p);
    };
    table.append(bears);
    table.append(single(
        "MoneyFlowIndex", QT_TRANSLATE_NOOP("SymbolChartWidget", "Money Flow Index"), true, "mfi", Qt::blue, {"mfi"},
        [p](const PriceSeries& s, IndicatorSeries& out) { calculateMFI(out, s.index, s.high, s.low, s.close, p); }));

    IndicatorSpec rvi;
    rvi.id = "RelativeVigorIndex";
    rvi.menuText = QT_TRANSLATE_NOOP("SymbolChartWidget", "Relative Vigor Index");
    rvi.isPane = true;
    rvi.settingsKeys = QStringList{"RelativeVigorIndex"};
    rvi.lines = {{"rvi1", Qt::red}, {"rvi2", Qt::green}};
    rvi.queryNames = QStringList{"rvi"};
    rvi.answers = {{"rvi1", "rvi1"}, {"rvi2", "rvi2"}};
    rvi.compute = [](const PriceSeries& s, IndicatorLines& out) {
        calculateRVI(out, s.index, s.open, s.high, s.low, s.close, rviPeriod);
    };
    table.append(rvi);
    // Must run after every append, since drawFrom edits only specs already in the table.
    drawFrom(table);
    return table;
}
} // namespace

namespace IndicatorTable {
// Built once, on first use, as a function-local static whose initialisation C++ runs once even
// across threads. References and pointers into it therefore stay valid for the rest of the
// program.
const QVector<IndicatorSpec>& all()
{
    static const QVector<IndicatorSpec> table = buildTable();
    return table;
}

// Case-sensitive. QT_TRANSLATE_NOOP only marks the literal for translation, so menuText holds the
// untranslated text, and only that text (or the id) matches.
const IndicatorSpec* find(const QString& idOrMenuText)
{
    for (const IndicatorSpec& spec : all()) {
        if (spec.id == idOrMenuText || spec.menuText == idOrMenuText)
            return &spec;
    }
    return nullptr;
}

const IndicatorSpec* findByQuery(const QString& name)
{
    // Every queryNames entry is lower case, so the name is trimmed and lowered first. For example,
    // " Williams%R " becomes "williams%r" and finds WilliamsPercentRange.
    const QString wanted = name.trimmed().toLower();
    for (const IndicatorSpec& spec : all()) {
        if (spec.queryNames.contains(wanted))
            return &spec;
    }
    return nullptr;
}

const QStringList& recalculationOrder()
{
    // Lists the same 21 ids as the table in its own order, with Bears Power before Bulls Power. A
    // new indicator must be added here as well as in buildTable.
    static const QStringList order = {"Adx",
                                      "Bollinger",
                                      "CommodityChannelIndex",
                                      "MACD",
                                      "Momentum",
                                      "MovingAverage",
                                      "ParabolicSAR",
                                      "Envelopes",
                                      "Alligator",
                                      "RSI",
                                      "StandardDeviation",
                                      "ForceIndex",
                                      "WilliamsPercentRange",
                                      "AverageTrueRange",
                                      "DeMarker",
                                      "AccumulationDistribution",
                                      "OnBalanceVolume",
                                      "BearsPower",
                                      "BullsPower",
                                      "MoneyFlowIndex",
                                      "RelativeVigorIndex"};
    return order;
}

const QVector<QPair<QString, QString>>& loadOrder()
{
    // The immediately invoked lambda runs once, when the static is first initialised. It calls
    // find, and so builds the table through all() if that has not happened yet.
    static const QVector<QPair<QString, QString>> order = [] {
        // The same 21 ids again, but with Money Flow Index ahead of Bulls and Bears Power. Every
        // id must exist in the table, because find's result is dereferenced without a check.
        const QStringList ids = {"Adx",
                                 "Bollinger",
                                 "CommodityChannelIndex",
                                 "MACD",
                                 "Momentum",
                                 "MovingAverage",
                                 "ParabolicSAR",
                                 "Envelopes",
                                 "Alligator",
                                 "RSI",
                                 "StandardDeviation",
                                 "ForceIndex",
                                 "WilliamsPercentRange",
                                 "AverageTrueRange",
                                 "DeMarker",
                                 "AccumulationDistribution",
                                 "OnBalanceVolume",
                                 "MoneyFlowIndex",
                                 "BullsPower",
                                 "BearsPower",
                                 "RelativeVigorIndex"};
        QVector<QPair<QString, QString>> keys;
        // Flattens to one (settings key, id) pair per key, in id order. For example, Bollinger
        // contributes ("BollingerML", "Bollinger"), ("BollingerTL", "Bollinger") and
        // ("BollingerBL", "Bollinger").
        for (const QString& id : ids) {
            for (const QString& key : find(id)->settingsKeys)
                keys.append({key, id});
        }
        return keys;
    }();
    return order;
}
} // namespace IndicatorTable
