#include "TickData.h"

#include "JsonRead.h"
#include "Protocol.h"

TickData TickData::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    namespace K = Protocol::Key;
    TickData tick;
    tick.symbol = toString(object.value(K::Symbol));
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
