#include "TradeResponse.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "ShownText.h"

namespace {

int numberOr(const QJsonValue& value, int fallback)
{
    return value.isDouble() ? JsonRead::toInt(value) : fallback;
}

} // namespace

TradeResponse TradeResponse::fromJson(const QJsonObject& reply)
{
    namespace K = Protocol::Key;
    TradeResponse response;
    response.json = reply;
    const QJsonValue status = reply.value(K::Status);
    response.hasStatus = status.isDouble();
    response.status = numberOr(status, 0);
    response.type = numberOr(reply.value(K::Type), -1);
    response.orderType = numberOr(reply.value(K::OrderType), -1);
    response.symbol = JsonRead::toString(reply.value(K::Symbol));
    response.ticket = reply.contains(K::OrderId) ? JsonRead::toInt64(reply.value(K::OrderId))
                                                 : JsonRead::toInt64(reply.value(K::Ticket));
    // Shown in boxes, the status bar and the journal: capped once here.
    response.message = ShownText::capped(JsonRead::toString(reply.value(K::Message)));
    response.failReason = ShownText::capped(JsonRead::toString(reply.value(K::FailReason)));
    return response;
}

bool TradeResponse::isDone() const
{
    return hasStatus && status == Protocol::TradeStatus::Done;
}

std::optional<SymbolTradePermissions> TradeResponse::refusedSides() const
{
    static const struct {
        const char* phrase;
        SymbolTradePermissions permissions;
    } refusals[] = {
        {"Sell orders disabled by group settings", {true, false}},
        {"Buy orders disabled by group settings", {false, true}},
        {"Close-only mode by group settings", {false, false}},
        {"Trading disabled by group settings", {false, false}},
    };
    if (hasStatus && status == Protocol::TradeStatus::TradeDisabled)
        return SymbolTradePermissions{false, false};
    for (const auto& refusal : refusals) {
        if (failReason.contains(QLatin1String(refusal.phrase), Qt::CaseInsensitive))
            return refusal.permissions;
    }
    return std::nullopt;
}

bool TradeResponse::namesDisabledAccount() const
{
    for (const char* phrase : {"group is disabled", "account is disabled", "login disabled"}) {
        if (message.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString TradeResponse::failureText() const
{
    if (!failReason.isEmpty())
        return failReason;
    if (!message.isEmpty())
        return message;
    return QStringLiteral("status %1").arg(status);
}
