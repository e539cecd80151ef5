/*
 * Builds the broker's answers to trade requests: a done answer carries no reason, a refusal
 * carries no added keys.
 */
#include "SimTradeResult.h"

#include "Protocol.h"

SimTradeResult SimTradeResult::done(const QString& message, const QJsonObject& fields)
{
    return {Protocol::TradeStatus::Done, message, QString(), fields};
}

SimTradeResult SimTradeResult::refused(int status, const QString& message, const QString& reason)
{
    return {status, message, reason, {}};
}

bool SimTradeResult::isDone() const
{
    return status == Protocol::TradeStatus::Done;
}

QJsonObject SimTradeResult::toJson() const
{
    namespace K = Protocol::Key;
    // Status and message go in after the fields, so they replace any field of the same key; an
    // empty reason is left out.
    QJsonObject answer = fields;
    answer.insert(K::Status, status);
    answer.insert(K::Message, message);
    if (!failReason.isEmpty())
        answer.insert(K::FailReason, failReason);
    return answer;
}
