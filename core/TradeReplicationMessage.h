#pragma once

#include <QJsonObject>

// The line written to local replication clients for one successful trade:
// market orders and position closes only.
namespace TradeReplicationMessage {

// A successful ("status" 10009) position close or market buy or sell.
bool isReplicated(const QJsonObject& response);

// The message for a response; `nowSeconds` stands in for a missing
// "timestamp". Carries none of the response's other keys (no "status").
QJsonObject build(const QJsonObject& response, qint64 login, qint64 nowSeconds);

} // namespace TradeReplicationMessage
