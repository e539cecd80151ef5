// The indicator calculations. No plot, no settings: series in, outputs out.
#include "IndicatorMath.h"

#include <QtMath>

#include <algorithm>
#include <cstdlib>

namespace {
// A spread this small next to the prices is rounding noise of a flat window,
// not a movement; dividing by it would blow noise up into a full-scale value.
bool isNegligible(double spread, double scale)
{
    return std::fabs(spread) <= 1e-12 * std::max(1.0, std::fabs(scale));
}

// The first bar an extending output still lacks.
int nextBar(const IndicatorSeries& output, int firstBar)
{
    if (output.keys.isEmpty())
        return firstBar;
    return std::max(firstBar, int(output.keys.last()) + 1);
}

// An extending output that covers the forming bar holds that bar's value as
// it stood at the last call: the entry is dropped so the caller computes it
// again from the bar as it stands now (and, once the bar closed, finally).
// An output that does not fit the series is started over.
void reopenNewest(IndicatorSeries& output, const PriceVector& index)
{
    if (output.keys.isEmpty())
        return;
    const double last = output.keys.last();
    const int bar = int(last);
    if (output.values.size() != output.keys.size() || bar < 0 || bar >= index.size() || index[bar] != last) {
        output = IndicatorSeries();
        return;
    }
    output.keys.removeLast();
    output.values.removeLast();
}

void append(IndicatorSeries& output, double key, double value)
{
    output.keys.append(key);
    output.values.append(value);
}

// A rebuilt output holds one entry per bar it was computed over. Bars that
// were finished then cannot have changed since; only its newest bar (still
// forming then) and the bars added after it need computing again. Returns
// that first bar, or 0 when the output does not fit the series (empty, or
// from another series), which means computing every bar.
int rebuildFrom(const IndicatorSeries& output, const PriceVector& index)
{
    const int held = output.keys.size();
    if (held == 0 || held > index.size() || output.values.size() != held || output.keys.first() != index.first()
        || output.keys.last() != index[held - 1])
        return 0;
    return held - 1;
}

int rebuildFrom(const IndicatorSeries& first, const IndicatorSeries& second, const PriceVector& index)
{
    return std::min(rebuildFrom(first, index), rebuildFrom(second, index));
}

// Keys become the whole index; values before `from` stay, the others are
// zeroed for the caller to fill, so bars before the first computed one hold 0.
void prepareRebuilt(IndicatorSeries& output, const PriceVector& index, int from)
{
    if (from == 0) {
        // Own vectors with room to grow: sharing the index would make the
        // first new bar copy it and every output that shares it.
        const int room = index.size() + index.size() / 8 + 64;
        output.keys.clear();
        output.keys.reserve(room);
        output.keys.resize(index.size()); // appending a whole vector to an empty one would share it
        std::copy(index.cbegin(), index.cend(), output.keys.begin());
        output.values.clear();
        output.values.reserve(room);
        output.values.resize(index.size());
        std::fill(output.values.begin(), output.values.end(), 0.0);
        return;
    }
    output.keys.resize(from);
    output.values.resize(from);
    for (int i = from; i < index.size(); ++i)
        output.keys.append(index[i]);
    output.values.resize(index.size());
    std::fill(output.values.begin() + from, output.values.end(), 0.0);
}

// The parabolic SAR's running state after a bar.
struct SarState
{
    double sar = 0.0;
    double extreme = 0.0;
    double acceleration = 0.0;
    bool rising = true;
};

void advanceSar(SarState& s, double high, double low, double step, double maximum)
{
    const double candidate = s.sar + s.acceleration * (s.extreme - s.sar);
    if (s.rising) {
        if (high > s.extreme) {
            s.extreme = high;
            s.acceleration = std::min(s.acceleration + step, maximum);
        }
        if (candidate > low) {
            s.sar = s.extreme;
            s.extreme = low;
            s.acceleration = step;
            s.rising = false;
        } else {
            s.sar = candidate;
        }
    } else {
        if (low < s.extreme) {
            s.extreme = low;
            s.acceleration = std::min(s.acceleration + step, maximum);
        }
        if (high > candidate) {
            s.sar = s.extreme;
            s.extreme = high;
            s.acceleration = step;
            s.rising = true;
        } else {
            s.sar = candidate;
        }
    }
}

// The trend after bar j, read back from its SAR: a rising SAR never lies
// above the bar's low, a falling one never below its high. 1 rising,
// -1 falling, 0 when the bar cannot tell (no range at the SAR, or NaN).
int sarTrendAfter(const PriceVector& high, const PriceVector& low, const PriceVector& values, int j)
{
    const bool below = values[j] <= low[j];
    const bool above = values[j] >= high[j];
    if (below == above)
        return 0;
    return below ? 1 : -1;
}

// Restores the state after bar `last` from the values already computed: the
// current leg began either at the start (bar 0) or at its reversal bar, whose
// state is known outright; the bars since are replayed. False when a bar on
// the way is ambiguous.
bool restoreSar(const PriceVector& high, const PriceVector& low, const PriceVector& values, int last, double step,
                double maximum, SarState& state)
{
    const int trend = sarTrendAfter(high, low, values, last);
    if (trend == 0)
        return false;
    int start = last;
    for (; start >= 1; --start) {
        const int before = start == 1 ? 1 : sarTrendAfter(high, low, values, start - 1);
        if (before == 0)
            return false;
        if (before != trend)
            break;
    }
    if (start == 0) {
        state = SarState{low[0], high[0], step, true};
    } else {
        state.sar = values[start];
        state.rising = trend > 0;
        state.extreme = state.rising ? high[start] : low[start];
        state.acceleration = step;
    }
    for (int i = start + 1; i <= last; ++i)
        advanceSar(state, high[i], low[i], step, maximum);
    return true;
}

double smmaNext(double previous, double price, int period)
{
    return ((period - 1) * previous + price) / period;
}

double trueRange(const PriceVector& high, const PriceVector& low, const PriceVector& close, int j)
{
    return std::max({high[j] - low[j], std::fabs(high[j] - close[j - 1]), std::fabs(low[j] - close[j - 1])});
}

// 100 − 100 / (up / down + 1), 100 when nothing went down.
double strengthIndex(double up, double down)
{
    if (down == 0.0)
        return 100.0;
    return 100.0 - 100.0 / (up / down + 1.0);
}
} // namespace

double appliedPrice(const PriceVector& open, const PriceVector& high, const PriceVector& low, const PriceVector& close,
                    int i, int type)
{
    switch (type) {
    case 1:
        return open[i];
    case 2:
        return high[i];
    case 3:
        return low[i];
    case 4:
        return (high[i] + low[i]) * 0.5;
    case 5:
        return (close[i] + high[i] + low[i]) / 3.0;
    case 6:
        return (2.0 * close[i] + high[i] + low[i]) * 0.25;
    default:
        return close[i];
    }
}

double smaAppliedPrice(const PriceVector& open, const PriceVector& high, const PriceVector& low,
                       const PriceVector& close, int i, int period, int type)
{
    const int first = std::max(0, i - period + 1);
    double sum = 0.0;
    for (int j = first; j <= i; ++j)
        sum += appliedPrice(open, high, low, close, j, type);
    return sum / double(i - first + 1);
}

double emaAppliedPrice(const PriceVector& open, const PriceVector& high, const PriceVector& low,
                       const PriceVector& close, double previous, int i, int period, int type)
{
    if (i < period) {
        double sum = 0.0;
        for (int j = 0; j <= i; ++j)
            sum += appliedPrice(open, high, low, close, j, type);
        return sum / double(i + 1);
    }
    const double k = 2.0 / (period + 1.0);
    return (1.0 - k) * previous + k * appliedPrice(open, high, low, close, i, type);
}

double smmaStep(const PriceVector& source, int period, int i, PriceVector& state)
{
    if (i < period - 1)
        return 0.0;
    double result = 0.0;
    if (i == period - 1) {
        for (int j = 0; j < period; ++j)
            result += source[j];
        result /= period;
    } else {
        result = smmaNext(state[i - 1], source[i], period);
    }
    state[i] = result;
    return result;
}

double windowMean(const PriceVector& values, int i, int period)
{
    const int first = std::max(0, i - period + 1);
    const int count = i - first + 1;
    if (count <= 0)
        return 0.0;
    double sum = 0.0;
    for (int j = first; j <= i; ++j)
        sum += values[j];
    return sum / count;
}

double windowStdDev(const PriceVector& values, int i, int period, double mean)
{
    const int first = std::max(0, i - period + 1);
    const int count = i - first + 1;
    if (count <= 0)
        return 0.0;
    double sum = 0.0;
    for (int j = first; j <= i; ++j)
        sum += (values[j] - mean) * (values[j] - mean);
    return std::sqrt(sum / count);
}

// --- overlays ----------------------------------------------------------------

void calculateMovingAverage(IndicatorSeries& output, const PriceVector& index, const PriceVector& open,
                            const PriceVector& high, const PriceVector& low, const PriceVector& close, int period,
                            const QString& mode, int type)
{
    Q_UNUSED(mode) // only the simple average exists
    for (int i = nextBar(output, 0); i <= index.size() - 2; ++i)
        append(output, index[i], smaAppliedPrice(open, high, low, close, i, period, type));
}

void calculateBollingerBands(IndicatorLines& output, const PriceVector& index, const PriceVector& close, int period,
                             int multiplier)
{
    IndicatorSeries& middle = output["ml"];
    IndicatorSeries& top = output["tl"];
    IndicatorSeries& bottom = output["bl"];
    for (IndicatorSeries* line : {&middle, &top, &bottom})
        reopenNewest(*line, index);
    for (int i = nextBar(middle, 0); i < index.size(); ++i) {
        const double mean = windowMean(close, i, period);
        const double deviation = windowStdDev(close, i, period, mean);
        append(middle, index[i], mean);
        append(top, index[i], mean + multiplier * deviation);
        append(bottom, index[i], mean - multiplier * deviation);
    }
}

void calculateEnvelopes(const PriceVector& index, const PriceVector& close, IndicatorLines& output, int period,
                        double deviation)
{
    const int n = index.size();
    if (n < period)
        return;
    IndicatorSeries& upper = output["upper"];
    IndicatorSeries& lower = output["lower"];
    const int from = rebuildFrom(upper, lower, index);
    prepareRebuilt(upper, index, from);
    prepareRebuilt(lower, index, from);
    for (int t = std::max(period - 1, from); t < n; ++t) {
        double sum = 0.0;
        for (int j = t - period + 1; j <= t; ++j)
            sum += close[j];
        const double average = sum / period;
        upper.values[t] = (1.0 + deviation / 100.0) * average;
        lower.values[t] = (1.0 - deviation / 100.0) * average;
    }
}

void calculateParabolicSAR(const PriceVector& index, const PriceVector& high, const PriceVector& low,
                           IndicatorSeries& output, double step, double maximum)
{
    const int n = index.size();
    if (n <= 1)
        return;
    // Values before the bar that was still forming last time are final;
    // the state there is restored rather than replayed from bar 0.
    const int from = rebuildFrom(output, index);
    SarState state{low[0], high[0], step, true};
    int first = 1;
    if (from >= 2 && restoreSar(high, low, output.values, from - 1, step, maximum, state))
        first = from;
    // Keys of their own, extended: sharing the index would make the next
    // bar copy it whole.
    if (from == 0 || output.keys.size() > n)
        output.keys.clear();
    for (int i = output.keys.size(); i < n; ++i)
        output.keys.append(index[i]);
    output.values.resize(n);
    for (int i = first; i < n; ++i) {
        advanceSar(state, high[i], low[i], step, maximum);
        output.values[i] = state.sar;
    }
}

namespace {
// One Alligator line: the smoothed average of the closes moved `shift` bars
// to the right. The entry of bar k is the average of bar k - shift, so every
// entry held is final (its bar closed before the newest bar) and the last one
// carries the average on.
void alligatorLine(IndicatorSeries& line, const PriceVector& index, const PriceVector& close, int period, int shift)
{
    const int n = index.size();
    const int held = rebuildFrom(line, index) + 1;
    if (held > 1 && held - 1 - shift >= period - 1) {
        double average = line.values.last();
        for (int k = held; k < n; ++k) {
            average = smmaNext(average, close[k - shift], period);
            line.keys.append(index[k]);
            line.values.append(average);
        }
        return;
    }
    PriceVector state(n, 0.0);
    PriceVector average(n, 0.0);
    for (int i = 0; i < n; ++i)
        average[i] = smmaStep(close, period, i, state);
    prepareRebuilt(line, index, 0);
    for (int k = shift; k < n; ++k)
        line.values[k] = average[k - shift];
}
} // namespace

void calculateAlligator(const PriceVector& index, const PriceVector& close, IndicatorLines& output)
{
    if (index.size() <= 51)
        return;
    alligatorLine(output["jaws"], index, close, 13, 8);
    alligatorLine(output["teeth"], index, close, 8, 5);
    alligatorLine(output["lips"], index, close, 5, 3);
}

// --- oscillators -------------------------------------------------------------

void calculateADX(IndicatorLines& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                  const PriceVector& low, const PriceVector& close, int period)
{
    Q_UNUSED(open)
    const int n = index.size();
    if (n < period || n == 0)
        return;
    IndicatorSeries& adx = output["adx"];
    IndicatorSeries& pdi = output["pdi"];
    IndicatorSeries& mdi = output["mdi"];
    for (IndicatorSeries* line : {&adx, &pdi, &mdi})
        reopenNewest(*line, index);
    if (adx.keys.isEmpty()) {
        append(adx, index[0], 0.0);
        append(pdi, index[0], 0.0);
        append(mdi, index[0], 0.0);
    }
    // Kept fractional from step to step: cutting each smoothed value to a
    // whole number loses small readings entirely and drifts the line.
    const double k = 2.0 / (period + 1.0);
    for (int t = nextBar(adx, 1); t < n; ++t) {
        const double up = std::max(0.0, high[t] - high[t - 1]);
        const double down = std::max(0.0, low[t - 1] - low[t]);
        const double plusMove = up > down ? up : 0.0;
        const double minusMove = down > up ? down : 0.0;
        const double range = trueRange(high, low, close, t);
        const double plusRaw = range == 0.0 ? 0.0 : plusMove * 100.0 / range;
        const double minusRaw = range == 0.0 ? 0.0 : minusMove * 100.0 / range;
        const double plus = (1.0 - k) * pdi.values.last() + k * plusRaw;
        const double minus = (1.0 - k) * mdi.values.last() + k * minusRaw;
        const double dx = plus + minus == 0.0 ? 0.0 : std::fabs(plus - minus) / (plus + minus) * 100.0;
        const double average = (1.0 - k) * adx.values.last() + k * dx;
        append(pdi, index[t], plus);
        append(mdi, index[t], minus);
        append(adx, index[t], average);
    }
}

void calculateMACD(IndicatorLines& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                   const PriceVector& low, const PriceVector& close, int fast, int slow, int signal, int type)
{
    IndicatorSeries& fastLine = output["fastEMA"];
    IndicatorSeries& slowLine = output["slowEMA"];
    IndicatorSeries& macdLine = output["MACD"];
    IndicatorSeries& signalLine = output["signal"];
    const double k = 2.0 / (signal + 1.0);
    for (int t = nextBar(fastLine, 0); t <= index.size() - 2; ++t) {
        const bool first = fastLine.values.isEmpty();
        const double previousFast = first ? 0.0 : fastLine.values.last();
        const double previousSlow = first ? 0.0 : slowLine.values.last();
        const double previousSignal = first ? 0.0 : signalLine.values.last();
        const double fastValue = emaAppliedPrice(open, high, low, close, previousFast, t, fast, type);
        const double slowValue = emaAppliedPrice(open, high, low, close, previousSlow, t, slow, type);
        const double macd = fastValue - slowValue;
        append(fastLine, index[t], fastValue);
        append(slowLine, index[t], slowValue);
        append(macdLine, index[t], macd);
        append(signalLine, index[t], k * macd + (1.0 - k) * previousSignal);
    }
}

void calculateCCI(IndicatorSeries& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                  const PriceVector& low, const PriceVector& close, int period, int type)
{
    for (int t = nextBar(output, 0); t <= index.size() - 2; ++t) {
        const double average = smaAppliedPrice(open, high, low, close, t, period, type);
        double spread = 0.0;
        for (int j = std::max(0, t - period + 1); j <= t; ++j)
            spread += std::fabs(appliedPrice(open, high, low, close, j, type) - average);
        const double deviation = 0.015 / period * spread;
        const double value = isNegligible(deviation, average)
                                 ? 0.0
                                 : (appliedPrice(open, high, low, close, t, type) - average) / deviation;
        append(output, index[t], value);
    }
}

void calculateMomentum(IndicatorSeries& output, const PriceVector& index, const PriceVector& open,
                       const PriceVector& high, const PriceVector& low, const PriceVector& close, int period, int type)
{
    if (index.size() < period)
        return;
    for (int t = nextBar(output, period); t <= index.size() - 2; ++t) {
        const double before = appliedPrice(open, high, low, close, t - period, type);
        // A price of 0 gives no ratio; call it unchanged rather than infinite.
        const double value = before == 0.0 ? 100.0 : appliedPrice(open, high, low, close, t, type) * 100.0 / before;
        append(output, index[t], value);
    }
}

void calculateRSI(IndicatorSeries& output, const PriceVector& index, const PriceVector& close, int period)
{
    if (index.size() < period)
        return;
    // The window holds the period changes that end at bar t itself, so the
    // value answers the bar's own move.
    reopenNewest(output, index);
    for (int t = nextBar(output, period); t < index.size(); ++t) {
        double gains = 0.0;
        double losses = 0.0;
        for (int j = t - period + 1; j <= t; ++j) {
            const double change = close[j] - close[j - 1];
            if (change > 0)
                gains += change;
            else
                losses -= change;
        }
        append(output, index[t], strengthIndex(gains / period, losses / period));
    }
}

void calculateStandardDeviation(IndicatorSeries& output, const PriceVector& index, const PriceVector& close, int period)
{
    if (index.size() < period || period < 2)
        return;
    reopenNewest(output, index);
    for (int t = nextBar(output, period); t < index.size(); ++t) {
        double sum = 0.0;
        for (int j = t - period + 1; j <= t; ++j)
            sum += close[j];
        const double mean = sum / period;
        double squares = 0.0;
        for (int j = t - period + 1; j <= t; ++j)
            squares += (close[j] - mean) * (close[j] - mean);
        append(output, index[t], std::sqrt(squares / (period - 1)));
    }
}

void calculateWilliamsR(IndicatorSeries& output, const PriceVector& index, const PriceVector& high,
                        const PriceVector& low, const PriceVector& close, int period)
{
    if (index.size() < period)
        return;
    reopenNewest(output, index);
    for (int t = nextBar(output, period); t < index.size(); ++t) {
        const int first = t - period + 1;
        const double highest = *std::max_element(high.cbegin() + first, high.cbegin() + t + 1);
        const double lowest = *std::min_element(low.cbegin() + first, low.cbegin() + t + 1);
        // A window without any range has the close in its middle.
        const double value = highest == lowest ? -50.0 : (highest - close[t]) / (highest - lowest) * -100.0;
        append(output, index[t], value);
    }
}

void calculateDeMarker(IndicatorSeries& output, const PriceVector& index, const PriceVector& high,
                       const PriceVector& low, int period)
{
    if (index.size() <= period)
        return;
    // Each bar adds its rise of the high and its fall of the low, never a
    // negative step, so the value stays between 0 and 1.
    reopenNewest(output, index);
    for (int t = nextBar(output, period); t < index.size(); ++t) {
        double upper = 0.0;
        double lower = 0.0;
        for (int j = t - period + 1; j <= t; ++j) {
            upper += std::max(0.0, high[j] - high[j - 1]);
            lower += std::max(0.0, low[j - 1] - low[j]);
        }
        append(output, index[t], upper + lower == 0.0 ? 0.0 : upper / (upper + lower));
    }
}

void calculateATR(IndicatorSeries& output, const PriceVector& index, const PriceVector& high, const PriceVector& low,
                  const PriceVector& close, int period)
{
    if (index.size() <= period)
        return;
    reopenNewest(output, index);
    for (int t = nextBar(output, period); t < index.size(); ++t) {
        double sum = 0.0;
        for (int j = t - period + 1; j <= t; ++j)
            sum += trueRange(high, low, close, j);
        append(output, index[t], sum / period);
    }
}

void calculateRVI(IndicatorLines& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                  const PriceVector& low, const PriceVector& close, int period)
{
    const int n = index.size();
    if (n < period)
        return;
    IndicatorSeries& first = output["rvi1"];
    IndicatorSeries& second = output["rvi2"];
    const int from = rebuildFrom(first, second, index);
    prepareRebuilt(first, index, from);
    prepareRebuilt(second, index, from);
    for (int t = std::max(period - 1, from); t < n; ++t) {
        double bodies = 0.0, ranges = 0.0, weightedBodies = 0.0, weightedRanges = 0.0;
        for (int m = 0; m < period; ++m) {
            const double weight = (m == 0 || m == 5) ? 2.0 : 1.0;
            const double body = close[t - m] - open[t - m];
            const double range = high[t - m] - low[t - m];
            bodies += body;
            ranges += range;
            weightedBodies += weight * body;
            weightedRanges += weight * range;
        }
        // Bars without any range show no vigour either way.
        first.values[t] = ranges == 0.0 ? 0.0 : bodies / ranges;
        second.values[t] = weightedRanges == 0.0 ? 0.0 : weightedBodies / weightedRanges;
    }
}

// --- volume substitutes and power --------------------------------------------

void calculateForceIndex(IndicatorSeries& output, const PriceVector& index, const PriceVector& close, int period)
{
    if (index.size() < period)
        return;
    reopenNewest(output, index);
    for (int t = nextBar(output, period); t < index.size(); ++t)
        append(output, index[t], (close[t] - close[t - 1]) * forceIndexVolume);
}

void calculateAccumulationDistribution(IndicatorSeries& output, const PriceVector& index, const PriceVector& open,
                                       const PriceVector& high, const PriceVector& low, const PriceVector& close)
{
    Q_UNUSED(open)
    if (index.size() <= 1)
        return;
    reopenNewest(output, index);
    double total = output.values.isEmpty() ? 0.0 : output.values.last();
    for (int t = nextBar(output, 1); t < index.size(); ++t) {
        // A bar without range has no location of the close: it adds nothing.
        if (high[t] != low[t])
            total += ((close[t] - low[t]) - (high[t] - close[t])) / (high[t] - low[t]) * index[t];
        append(output, index[t], total);
    }
}

void calculateOBV(IndicatorSeries& output, const PriceVector& index, const PriceVector& close, const PriceVector& high)
{
    if (index.size() <= 1)
        return;
    reopenNewest(output, index);
    double total = output.values.isEmpty() ? 0.0 : output.values.last();
    for (int t = nextBar(output, 1); t < index.size(); ++t) {
        if (close[t] > close[t - 1])
            total += high[t];
        else if (close[t] < close[t - 1])
            total -= high[t];
        append(output, index[t], total);
    }
}

void calculateMFI(IndicatorSeries& output, const PriceVector& index, const PriceVector& high, const PriceVector& low,
                  const PriceVector& close, int period)
{
    if (index.size() <= period)
        return;
    auto typical = [&](int j) { return (high[j] + low[j] + close[j]) / 3.0; };
    reopenNewest(output, index);
    for (int t = nextBar(output, period); t < index.size(); ++t) {
        double positive = 0.0;
        double negative = 0.0;
        for (int j = t - period + 1; j <= t; ++j) {
            const double tp = typical(j);
            const double previous = typical(j - 1);
            if (tp > previous)
                positive += tp * close[j];
            else if (tp < previous)
                negative += tp * close[j];
        }
        append(output, index[t], strengthIndex(positive, negative));
    }
}

void calculatePower(IndicatorLines& output, const QString& line, const PriceVector& index, const PriceVector& price,
                    const PriceVector& close, int period)
{
    const int n = price.size();
    if (n < period)
        return;
    IndicatorSeries& power = output[line];
    // The average itself is kept beside the line: each bar continues it from
    // the bar before, as a fresh calculation does.
    IndicatorSeries& average = output[QStringLiteral("ema")];
    const int from = rebuildFrom(power, average, index);
    prepareRebuilt(power, index, from);
    prepareRebuilt(average, index, from);
    for (int i = from; i < n; ++i) {
        const double previous = i > 0 ? average.values[i - 1] : 0.0;
        average.values[i] = emaAppliedPrice(close, close, close, close, previous, i, period, 0);
        if (i >= period - 1)
            power.values[i] = price[i] - average.values[i];
    }
}
