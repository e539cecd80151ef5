#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

#include "SymbolTradePermissions.h"

// One trade-server answer to a trade request (res_code 7), read once.
struct TradeResponse
{
    bool hasStatus = false; // false when "status" is missing or not a number
    int status = 0;
    int type = -1;          // the request's "type", -1 when absent or not a number
    int orderType = -1;     // "order_type", -1 when absent or not a number
    QString symbol;
    qint64 ticket = 0;      // "order_id", else "ticket"
    QString message;
    QString failReason;
    QJsonObject json;       // the reply as it came

    static TradeResponse fromJson(const QJsonObject& reply);

    bool isDone() const;
    // A done trade the group's settings did not overrule.
    bool isSuccess() const { return isDone() && !refusedSides(); }
    // The sides of the symbol a refusal leaves open: none for a disabled
    // trade, one or none for a refusal that names the group's settings.
    std::optional<SymbolTradePermissions> refusedSides() const;
    // Names a disabled account, group or login in its message.
    bool namesDisabledAccount() const;
    // What a user reads of a failed response: the server's reason, its
    // message, or the status code.
    QString failureText() const;
};

Q_DECLARE_METATYPE(TradeResponse)
