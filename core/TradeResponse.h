#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

#include "LogText.h"
#include "SymbolTradePermissions.h"

// One trade-server answer to a trade request (res_code 7), read once. The
// verdict and the text a user reads are decided here, so the order ticket,
// the status bar and the journal all say the same of one response.
struct TradeResponse
{
    Q_DECLARE_TR_FUNCTIONS(TradeResponse)

public:
    bool hasStatus = false; // false when "status" is missing or not a number
    int status = 0;
    int type = -1;      // the request's "type", -1 when absent or not a number
    int orderType = -1; // "order_type", -1 when absent or not a number
    QString symbol;
    qint64 ticket = 0; // "order_id", else "ticket"
    QString message;
    QString failReason;
    QJsonObject json; // the reply as it came

    static TradeResponse fromJson(const QJsonObject& reply);

    // The server carried the request out: placed (10003), accepted
    // (10008) or done (10009).
    bool isDone() const;
    // A done request the group's settings did not overrule.
    bool isSuccess() const { return isDone() && !refusedSides(); }
    // The sides of the symbol a refusal leaves open: none for a disabled
    // trade, one or none for a refusal that names the group's settings.
    std::optional<SymbolTradePermissions> refusedSides() const;
    // Names a disabled account, group or login in its message.
    bool namesDisabledAccount() const;
    // What a user reads of a failed response: a text of its own for the
    // common statuses, else the server's message and reason, never empty.
    QString failureText() const;
    // What a user reads of any response: its message on success, else the
    // failure text.
    QString text() const;
    // The journal's line for a failed response: "Trade failed: " and the
    // failure text, the program's own words kept apart from the server's.
    LogText failureLine() const;

private:
    QString statusText() const;
    const char* statusFailureLine() const;
};

Q_DECLARE_METATYPE(TradeResponse)
