#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One pending order.
struct PendingOrder
{
    qint64 login = 0;
    qint64 order = 0; // ticket, the key of the order in the store
    qint64 dealer = 0;
    QString symbol;
    int type = 0;        // Protocol::OrderType, 2 to 7
    double volume = 0.0; // lots
    double price = 0.0;
    double triggerPrice = 0.0; // stop price of a stop-limit order
    double sl = 0.0;
    double tp = 0.0;
    qint64 time = 0;
    int state = 0;
    QString reason;
    int digits = 0;
    // "t_time" when the server names it (0 good till cancelled, 1 today,
    // 2 until a time); -1 when it does not.
    int expiryKind = -1;

    // Reads one element of a pending-orders reply ("res_code" 6).
    static PendingOrder fromJson(const QJsonObject& object);
};

Q_DECLARE_METATYPE(PendingOrder)
