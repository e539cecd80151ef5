#include "TradeReplicationMessage.h"

#include "JsonRead.h"
#include "Protocol.h"

namespace {

// Keys of the replication message beyond those it shares with the trade server.
constexpr QLatin1String SourceKey("source");
constexpr QLatin1String ActionKey("action");

// An integer key of the response; -1 when absent or not a number, so that a
// malformed response never reads as a market buy (order type 0).
int intOrMissing(const QJsonObject& response, QLatin1String key)
{
    const QJsonValue value = response.value(key);
    return value.isDouble() ? JsonRead::toInt(value) : -1;
}

void copyJsonField(QJsonObject& target, const QJsonObject& source, QLatin1String key)
{
    if (source.contains(key))
        target.insert(key, source.value(key));
}

} // namespace

namespace TradeReplicationMessage {

bool isReplicated(const QJsonObject& response)
{
    const QJsonValue status = response.value(Protocol::Key::Status);
    if (!status.isDouble() || JsonRead::toInt(status) != Protocol::TradeStatus::Done)
        return false;
    return intOrMissing(response, Protocol::Key::Type) == Protocol::TradeType::ClosePosition
           || Protocol::OrderType::isMarket(intOrMissing(response, Protocol::Key::OrderType));
}

QJsonObject build(const QJsonObject& response, qint64 login, qint64 nowSeconds)
{
    namespace K = Protocol::Key;
    const int type = intOrMissing(response, K::Type);
    QJsonObject message;
    message.insert(SourceKey, QLatin1String("quillon"));
    message.insert(ActionKey,
                   type == Protocol::TradeType::ClosePosition ? QLatin1String("close") : QLatin1String("open"));
    message.insert(K::Timestamp, nowSeconds);
    message.insert(K::Login, login);
    message.insert(K::Type, type);
    message.insert(K::OrderType, intOrMissing(response, K::OrderType));
    for (QLatin1String key : {K::Symbol, K::Volume, K::Price, K::StopLoss, K::TakeProfit, K::Ticket, K::OrderId,
                              K::PositionId, K::ServerTime, K::Timestamp})
        copyJsonField(message, response, key);
    return message;
}

} // namespace TradeReplicationMessage
