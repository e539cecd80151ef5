#include "TickData.h"

#include "FastJsonObject.h"
#include "JsonRead.h"
#include "PriceDigits.h"
#include "Protocol.h"
#include "SymbolName.h"

#include <cmath>

namespace {

// Any object with QJsonObject's value(key).
template <class Object>
TickData readTick(const Object& object)
{
    using namespace JsonRead;
    namespace K = Protocol::Key;
    TickData tick;
    tick.symbol = toString(object.value(K::Symbol));
    if (!SymbolName::isAcceptable(tick.symbol))
        tick.symbol.clear();
    tick.timestamp = toInt64(object.value(K::Timestamp));
    tick.serverTime = toInt64(object.value(K::ServerTime));
    tick.bid = toDouble(object.value(K::Bid));
    tick.ask = toDouble(object.value(K::Ask));
    tick.volume = toLots(object.value(K::Volume));
    tick.timeMsc = toInt64(object.value(K::TimeMsc));
    tick.digits = toInt(object.value(K::Digits));
    tick.minVolume = toLots(object.value(K::MinVolume));
    tick.maxVolume = toLots(object.value(K::MaxVolume));
    tick.stepVolume = toLots(object.value(K::StepVolume));
    tick.bidHigh = toDouble(object.value(K::BidHigh));
    tick.bidLow = toDouble(object.value(K::BidLow));
    tick.askHigh = toDouble(object.value(K::AskHigh));
    tick.askLow = toDouble(object.value(K::AskLow));
    return tick;
}

} // namespace

TickData TickData::fromJson(const QJsonObject& object)
{
    return readTick(object);
}

TickData TickData::fromJson(const FastJsonObject& object)
{
    return readTick(object);
}

namespace {

// The smallest step of the symbol's prices (the quote's digits): a price
// below it shows as 0 and is dropped like 0 (1e-300 is positive, but no price).
double smallestStep(int digits)
{
    return std::pow(10.0, -PriceDigits::clamped(digits));
}

bool isPrice(double value, double step)
{
    return std::isfinite(value) && value >= step && value <= TickData::MaxPrice;
}

// The day's extremes may be missing (0) but never absurd.
bool isOptionalPrice(double value, double step)
{
    return value == 0.0 || isPrice(value, step);
}

bool isVolume(double lots)
{
    return std::isfinite(lots) && lots >= 0.0;
}

} // namespace

QString TickData::flaw() const
{
    if (symbol.isEmpty())
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "no usable symbol"));
    if (timestamp <= 0 || timestamp > MaxTime || serverTime < 0 || serverTime > MaxTime || timeMsc < 0
        || timeMsc > MaxTime * 1000)
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "time out of range"));
    // A hair of slack: the step itself, read from a decimal text, may fall short of it.
    const double step = smallestStep(digits) * (1.0 - 1e-9);
    if (!isPrice(bid, step) || !isPrice(ask, step))
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "bid or ask is not a price"));
    if (!isOptionalPrice(bidHigh, step) || !isOptionalPrice(bidLow, step) || !isOptionalPrice(askHigh, step)
        || !isOptionalPrice(askLow, step))
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "high or low is not a price"));
    if (!isVolume(volume) || !isVolume(minVolume) || !isVolume(maxVolume) || !isVolume(stepVolume))
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "negative volume"));
    return QString();
}
