/*
 * Builds one bar from a JSON element by reading each field through JsonRead under its protocol
 * key.
 */
#include "CandleStick.h"

#include "JsonRead.h"
#include "Protocol.h"

CandleStick CandleStick::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    namespace K = Protocol::Key;
    CandleStick c;
    c.time = toInt64(object.value(K::DateTime));
    c.open = toDouble(object.value(K::Open));
    c.high = toDouble(object.value(K::High));
    c.low = toDouble(object.value(K::Low));
    c.close = toDouble(object.value(K::Close));
    return c;
}
