#pragma once

#include "PriceDigits.h"

#include <QString>
#include <QtGlobal>

// Number texts of the tables: "." as decimal point, no digit grouping. The
// texts are those of QString::number; most are written by integer
// arithmetic, several times faster, as a quote storm needs.
namespace PriceText {

constexpr int MaxDigits = PriceDigits::Max;

int clampDigits(int digits);
// Fixed notation with the (clamped) price digits; compact as amount() from
// CompactAbove on.
QString price(double value, int digits);
// Money and lots: fixed notation with 2 decimals; a magnitude no account
// reaches (CompactAbove and more) in exponent form, so it stays short.
constexpr double CompactAbove = 1e15;
QString amount(double value);
// The spread in points: (ask - bid) * 10^digits, rounded half upward.
qint64 spreadPoints(double bid, double ask, int digits);
// The distance of `value` from `reference` in percent of `value`; 0 when
// `value` is 0. "x.xx%".
QString percentFrom(double value, double reference);

} // namespace PriceText
