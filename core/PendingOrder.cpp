/*
 * Reads one pending order from a server object. It caps the shown symbol text and converts each
 * field with the JSON readers.
 */
#include "PendingOrder.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "ShownText.h"

PendingOrder PendingOrder::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    namespace K = Protocol::Key;
    PendingOrder o;
    o.login = toInt64(object.value(K::Login));
    o.symbol = ShownText::capped(toString(object.value(K::Symbol))); // shown: capped
    o.order = toInt64(object.value(K::Ticket));
    o.time = toInt64(object.value(K::Time));
    o.type = toInt(object.value(K::Type));
    o.volume = toLots(object.value(K::Volume));
    o.price = toDouble(object.value(K::Price));
    o.triggerPrice = toDouble(object.value(K::TriggerPrice));
    o.sl = toDouble(object.value(K::StopLoss));
    o.tp = toDouble(object.value(K::TakeProfit));
    o.digits = toInt(object.value(K::Digits));
    const QJsonValue expiry = object.value(K::ExpiryKind);
    // Only a JSON number from 0 to 2 sets the expiry kind; a 3, a string "1" or a missing key
    // leaves -1.
    if (expiry.isDouble() && toInt(expiry) >= 0 && toInt(expiry) <= 2)
        o.expiryKind = toInt(expiry);
    return o;
}
