#pragma once

#include "SimOrderRules.h"
#include "SimTradeResult.h"

#include <QJsonObject>
#include <QLatin1String>
#include <optional>

// A trade request as the broker reads it. Every key it knows must hold a
// value of its kind and within its range (a whole number where a count or
// a code is meant, a known code, a price that is a price), or the request
// is refused, before anything is carried out, with the status of what is
// wrong and a reason that names the key and the value as sent.
struct SimTradeRequest
{
    // The largest price, stop loss or take profit taken: far above any
    // symbol quoted here, so only a value that is no price is refused.
    static constexpr double MaxPrice = 1e9;
    // The longest symbol name taken.
    static constexpr int MaxSymbolLength = 32;

    int type = 0;          // the operation ("type")
    SimOrderRequest order; // the order keys, zero when absent
    bool hasOrderType = false;
    qint64 ticket = 0;   // "order_id"
    qint64 byTicket = 0; // "position_by_id"
    int closeMode = 0;   // "sub_type"

    // A refusal of the request, with the key that was wrong.
    struct Refusal
    {
        SimTradeResult result;
        QLatin1String key;
    };

    // The request read into `read`, or the refusal of its first unsound key.
    static std::optional<Refusal> read(const QJsonObject& request, SimTradeRequest& read);

    // The account number a login asks for ("id"), held as every account
    // number is, a whole 64-bit number, 0 or more; or the refusal of the
    // login, with a reason as a trade request's.
    static std::optional<SimTradeResult> readLogin(const QJsonObject& request, qint64& login);

    // A value of a request as a reason quotes it: a number as the terminal
    // shows one (every digit of a whole number, else six significant
    // digits), a text in quotes and cut short, the kind of anything else.
    static QString valueText(const QJsonValue& value);
};
