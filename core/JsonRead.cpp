#include "JsonRead.h"

#include <QVariant>
#include <cmath>

namespace JsonRead {

int toInt(const QJsonValue& value)
{
    return value.toInt(0);
}

qint64 toInt64(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    // Qt keeps integers parsed without a fraction as exact 64-bit values.
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong)
        return exact.toLongLong();
    const double number = value.toDouble();
    // 2^63 is exactly representable; anything at or beyond it cannot be held.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number >= limit || number < -limit)
        return 0;
    return static_cast<qint64>(std::llround(number));
}

double toDouble(const QJsonValue& value)
{
    return value.toDouble(0.0);
}

double toLots(const QJsonValue& value)
{
    return toInt64(value) / 10000.0;
}

QString toString(const QJsonValue& value)
{
    return value.toString();
}

} // namespace JsonRead
