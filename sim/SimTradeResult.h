#pragma once

#include <QJsonObject>
#include <QString>

// The broker's answer to one trade request: a trade-response status, the
// message and the reason a user reads, and the keys the answer adds
// (ticket, price, volume...).
struct SimTradeResult
{
    // Statuses the broker answers with besides those the terminal names.
    enum Status : int {
        InvalidRequest = 10013,
        InvalidVolume = 10014,
        InvalidPrice = 10015,
        InvalidStops = 10016,
        InvalidExpiration = 10022,
        TooManyOrders = 10033,    // the account holds as many pending orders as it may
        TooManyPositions = 10040, // the account holds as many open positions as it may
    };

    int status = 0;
    QString message;
    QString failReason;
    QJsonObject fields;

    static SimTradeResult done(const QString& message, const QJsonObject& fields = {});
    static SimTradeResult refused(int status, const QString& message, const QString& reason = QString());
    bool isDone() const;
    // The answer's own keys: status, msg, fail_reason and the fields.
    QJsonObject toJson() const;
};
