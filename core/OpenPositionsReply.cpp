/*
 * Reads an open-positions reply object into the account's balance, margin and credit. Only when
 * the reply is marked last does it also read the list of positions and the sum of their swaps.
 */
#include "OpenPositionsReply.h"

#include "JsonRead.h"
#include "Protocol.h"

#include <QJsonArray>

OpenPositionsReply OpenPositionsReply::fromJson(const QJsonObject& object)
{
    using JsonRead::toDouble;
    namespace K = Protocol::Key;
    OpenPositionsReply reply;
    reply.balance = toDouble(object.value(K::Balance));
    reply.margin = toDouble(object.value(K::Margin));
    reply.credit = toDouble(object.value(K::Credit));
    reply.isLast = JsonRead::toInt(object.value(K::IsLast)) != 0;
    // A reply not marked last returns here with an empty list and a swap of 0.
    if (!reply.isLast)
        return reply;
    const QJsonArray positions = object.value(K::Array).toArray();
    reply.positions.reserve(positions.size());
    for (const QJsonValue& element : positions) {
        const QJsonObject position = element.toObject();
        reply.positions.append(Position::fromJson(position));
        const QJsonValue swap = position.value(K::Swap);
        if (!swap.isUndefined() && !swap.isNull())
            reply.swap += toDouble(swap);
    }
    return reply;
}
