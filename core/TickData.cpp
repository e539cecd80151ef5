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

bool isPrice(double value)
{
    return std::isfinite(value) && value > 0.0 && value <= TickData::MaxPrice;
}

// The day's extremes may be missing (0) but never absurd.
bool isOptionalPrice(double value)
{
    return value == 0.0 || isPrice(value);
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
    if (!isPrice(bid) || !isPrice(ask))
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "bid or ask is not a price"));
    if (!isOptionalPrice(bidHigh) || !isOptionalPrice(bidLow) || !isOptionalPrice(askHigh) || !isOptionalPrice(askLow))
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "high or low is not a price"));
    if (!isVolume(volume) || !isVolume(minVolume) || !isVolume(maxVolume) || !isVolume(stepVolume))
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "negative volume"));
    return QString();
}
