// Indicator figures, each measured in this run on a 100,000-bar series:
//  - all twenty-one indicators computed from empty outputs (a new candle set);
//  - one more bar on outputs already filled (what each new bar costs the
//    GUI thread): extending indicators only add the new bar, the rebuilding
//    ones (Envelopes, Parabolic SAR, Alligator, RVI, Bulls/Bears Power) redo
//    the series.
#include "IndicatorTable.h"
#include "PriceSeries.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {
constexpr int Bars = 100000;
constexpr int Rounds = 5;

double bestMs(const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

PriceSeries series(int n)
{
    PriceSeries s;
    double price = 1.1;
    for (int i = 0; i < n; ++i) {
        const double open = price;
        price += std::sin(i * 0.37) * 0.0008;
        s.append(CandleStick{qint64(i) * 60, open, std::max(open, price) + 0.0003, std::min(open, price) - 0.0002,
                             price});
    }
    return s;
}
} // namespace

int main()
{
    const PriceSeries longer = series(Bars + 1);
    PriceSeries shorter = longer;
    for (QVector<double>* column : {&shorter.index, &shorter.time, &shorter.open, &shorter.high, &shorter.low,
                                    &shorter.close})
        column->removeLast();

    const double full = bestMs([&] {
        for (const IndicatorSpec& spec : IndicatorTable::all()) {
            IndicatorLines out;
            spec.compute(longer, out);
        }
    });
    std::printf("all 21 indicators from empty, %d bars: %.1f ms\n", Bars, full);

    QVector<IndicatorLines> filled;
    for (const IndicatorSpec& spec : IndicatorTable::all()) {
        IndicatorLines out;
        spec.compute(shorter, out);
        filled.append(out);
    }
    double oneBar = 0;
    for (int i = 0; i < IndicatorTable::all().size(); ++i) {
        const IndicatorSpec& spec = IndicatorTable::all().at(i);
        // The window grows its outputs in place: copy them before the clock.
        double ms = 1e300;
        for (int round = 0; round < Rounds; ++round) {
            IndicatorLines out = filled.at(i);
            for (IndicatorSeries& line : out) {
                line.keys.detach();
                line.values.detach();
                line.keys.reserve(line.keys.size() + 1);
                line.values.reserve(line.values.size() + 1);
            }
            QElapsedTimer timer;
            timer.start();
            spec.compute(longer, out);
            ms = std::min(ms, timer.nsecsElapsed() / 1e6);
        }
        oneBar += ms;
        std::printf("  one new bar, %-26s %.3f ms\n", qPrintable(spec.id), ms);
    }
    std::printf("one new bar, all 21 indicators: %.1f ms\n", oneBar);
    return 0;
}
