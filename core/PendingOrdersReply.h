#pragma once

#include "PendingOrder.h"

#include <QJsonObject>
#include <QList>

// A pending-orders reply ("res_code" 6) read into records: the whole list
// of the account's pending orders.
struct PendingOrdersReply
{
    QList<PendingOrder> orders; // as sent, duplicates included

    static PendingOrdersReply fromJson(const QJsonObject& object);
};
