#pragma once

#include "IndicatorSeries.h"

#include <QString>
#include <QVector>

// The chart indicators as plain functions over a window's bar series (bar 0
// the oldest, the last bar still forming). Each writes only its output.
//
// Extending outputs hold one entry per bar from the indicator's first bar on;
// running values continue from their own last entry. Rebuilding outputs
// cover every bar, with 0 before the first computed bar. As bars before the
// newest one never change, a call recomputes only the bar that was newest at
// the previous call (it may have changed since, or closed) and the bars
// since, which gives exactly what a calculation over every bar gives. The
// moving average, MACD, CCI and Momentum leave the forming bar out.
using PriceVector = QVector<double>;

// Applied price: 0 close (and any unknown value), 1 open, 2 high, 3 low,
// 4 median, 5 typical, 6 weighted close.
double appliedPrice(const PriceVector& open, const PriceVector& high, const PriceVector& low, const PriceVector& close,
                    int i, int type);
double smaAppliedPrice(const PriceVector& open, const PriceVector& high, const PriceVector& low,
                       const PriceVector& close, int i, int period, int type);
double emaAppliedPrice(const PriceVector& open, const PriceVector& high, const PriceVector& low,
                       const PriceVector& close, double previous, int i, int period, int type);
double smmaStep(const PriceVector& source, int period, int i, PriceVector& state);
double windowMean(const PriceVector& values, int i, int period);
double windowStdDev(const PriceVector& values, int i, int period, double mean);

// Price-pane overlays.
void calculateMovingAverage(IndicatorSeries& output, const PriceVector& index, const PriceVector& open,
                            const PriceVector& high, const PriceVector& low, const PriceVector& close, int period,
                            const QString& mode, int type);
void calculateBollingerBands(IndicatorLines& output, const PriceVector& index, const PriceVector& close, int period,
                             int multiplier);
void calculateEnvelopes(const PriceVector& index, const PriceVector& close, IndicatorLines& output, int period,
                        double deviation);
void calculateParabolicSAR(const PriceVector& index, const PriceVector& high, const PriceVector& low,
                           IndicatorSeries& output, double step, double maximum);
void calculateAlligator(const PriceVector& index, const PriceVector& close, IndicatorLines& output);

// Oscillators.
void calculateADX(IndicatorLines& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                  const PriceVector& low, const PriceVector& close, int period);
void calculateMACD(IndicatorLines& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                   const PriceVector& low, const PriceVector& close, int fast, int slow, int signal, int type);
void calculateCCI(IndicatorSeries& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                  const PriceVector& low, const PriceVector& close, int period, int type);
void calculateMomentum(IndicatorSeries& output, const PriceVector& index, const PriceVector& open,
                       const PriceVector& high, const PriceVector& low, const PriceVector& close, int period, int type);
void calculateRSI(IndicatorSeries& output, const PriceVector& index, const PriceVector& close, int period);
void calculateStandardDeviation(IndicatorSeries& output, const PriceVector& index, const PriceVector& close,
                                int period);
void calculateWilliamsR(IndicatorSeries& output, const PriceVector& index, const PriceVector& high,
                        const PriceVector& low, const PriceVector& close, int period);
void calculateDeMarker(IndicatorSeries& output, const PriceVector& index, const PriceVector& high,
                       const PriceVector& low, int period);
void calculateATR(IndicatorSeries& output, const PriceVector& index, const PriceVector& high, const PriceVector& low,
                  const PriceVector& close, int period);
void calculateRVI(IndicatorLines& output, const PriceVector& index, const PriceVector& open, const PriceVector& high,
                  const PriceVector& low, const PriceVector& close, int period);

// Volume substitutes and power. Force Index has no traded volume to read:
// every bar counts the same substitute volume, so its values are the same
// in every window, run and script query.
constexpr double forceIndexVolume = 600.0;
void calculateForceIndex(IndicatorSeries& output, const PriceVector& index, const PriceVector& close, int period);
void calculateAccumulationDistribution(IndicatorSeries& output, const PriceVector& index, const PriceVector& open,
                                       const PriceVector& high, const PriceVector& low, const PriceVector& close);
void calculateOBV(IndicatorSeries& output, const PriceVector& index, const PriceVector& close, const PriceVector& high);
void calculateMFI(IndicatorSeries& output, const PriceVector& index, const PriceVector& high, const PriceVector& low,
                  const PriceVector& close, int period);
// Bulls Power (price = high) or Bears Power (price = low) into output[line]:
// the price less the exponential average of the close, EMA[t] = EMA[t-1] +
// 2/(N+1)·(C[t] − EMA[t-1]), seeded as the other averages are (the mean of
// the closes so far over the first N bars). The average stays in
// output["ema"]; the line holds 0 before bar N − 1.
void calculatePower(IndicatorLines& output, const QString& line, const PriceVector& index, const PriceVector& price,
                    const PriceVector& close, int period);
