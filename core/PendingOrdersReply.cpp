/*
 * Builds the reply's order list by reading each element of its array in order; a missing array
 * gives an empty list.
 */
#include "PendingOrdersReply.h"

#include "Protocol.h"

#include <QJsonArray>

PendingOrdersReply PendingOrdersReply::fromJson(const QJsonObject& object)
{
    PendingOrdersReply reply;
    const QJsonArray orders = object.value(Protocol::Key::Array).toArray();
    reply.orders.reserve(orders.size());
    for (const QJsonValue& element : orders)
        reply.orders.append(PendingOrder::fromJson(element.toObject()));
    return reply;
}
