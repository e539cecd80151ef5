#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The reading rules every record reader shares. A missing key or a value of
// the wrong kind reads as 0 or empty; nothing here throws or asserts.
namespace JsonRead {

// A 32-bit integer; a fraction or a value outside the range reads as 0.
int toInt(const QJsonValue& value);
// A 64-bit integer, rounded to the nearest whole number; non-numbers and
// values beyond the 64-bit range read as 0. Integers beyond 2^53 keep every digit.
qint64 toInt64(const QJsonValue& value);
// The number, or 0 for anything else.
double toDouble(const QJsonValue& value);
// A volume in 1/10000 lot, turned into lots.
double toLots(const QJsonValue& value);
// The string, or empty for anything else.
QString toString(const QJsonValue& value);

} // namespace JsonRead
