/*
 * Turns a trade-history reply object into three record lists, closed positions, deals and orders,
 * each read from its own array key by a per-record reader. Every figure goes through the JsonRead
 * conversions, volumes are divided down to lots, and server texts are passed through ShownText
 * capping before they are stored.
 */
#include "TradeHistoryReply.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "ShownText.h"

#include <QJsonArray>

namespace {

namespace Key = Protocol::Key;
using namespace JsonRead;

// A text the history tables and the statement show: capped as every
// shown server text is.
QString shown(const QJsonValue& value)
{
    return ShownText::capped(toString(value));
}

// Volumes travel in 1/10000 lot; a fraction of that unit is kept.
double lots(const QJsonObject& record)
{
    // At 10000 units a lot, a volume of 1500 reads as 0.15 lots.
    return toDouble(record.value(Key::Volume)) / Protocol::LotUnits;
}

// Tickets take the whole 64-bit range, as the open positions' do; times are
// 32-bit seconds, and a fraction reads as none.
TradeHistoryReply::ClosedPosition readPosition(const QJsonObject& object)
{
    TradeHistoryReply::ClosedPosition p;
    p.symbol = shown(object.value(Key::Symbol));
    p.ticket = toInt64(object.value(Key::Ticket));
    p.openTime = toInt(object.value(Key::Time));
    // Position type stays the server's text, while deals and orders keep a numeric type.
    p.type = shown(object.value(Key::Type));
    p.volume = lots(object);
    p.stopLoss = toDouble(object.value(Key::StopLoss));
    p.takeProfit = toDouble(object.value(Key::TakeProfit));
    p.openPrice = toDouble(object.value(Key::OpenPrice));
    p.closePrice = toDouble(object.value(Key::ClosePrice));
    p.swap = toDouble(object.value(Key::Swap));
    p.commission = toDouble(object.value(Key::Commission));
    p.profit = toDouble(object.value(Key::Profit));
    p.closeTime = toInt(object.value(Key::CloseTime));
    p.digits = toInt(object.value(Key::Digits));
    return p;
}

TradeHistoryReply::Deal readDeal(const QJsonObject& object)
{
    TradeHistoryReply::Deal d;
    d.symbol = shown(object.value(Key::Symbol));
    d.ticket = toInt64(object.value(Key::Ticket));
    // The deal's order ticket uses the same 64-bit reading as its own ticket.
    d.order = toInt64(object.value(Key::Order));
    d.time = toInt(object.value(Key::Time));
    d.type = toInt(object.value(Key::Type));
    d.volume = lots(object);
    d.price = toDouble(object.value(Key::Price));
    d.swap = toDouble(object.value(Key::Swap));
    d.commission = toDouble(object.value(Key::Commission));
    d.profit = toDouble(object.value(Key::Profit));
    d.fee = toDouble(object.value(Key::Fee));
    d.comment = shown(object.value(Key::Comment));
    d.digits = toInt(object.value(Key::Digits));
    return d;
}

TradeHistoryReply::Order readOrder(const QJsonObject& object)
{
    TradeHistoryReply::Order o;
    o.symbol = shown(object.value(Key::Symbol));
    o.ticket = toInt64(object.value(Key::Ticket));
    o.time = toInt(object.value(Key::Time));
    o.type = toInt(object.value(Key::Type));
    o.volume = lots(object);
    o.stopLoss = toDouble(object.value(Key::StopLoss));
    o.takeProfit = toDouble(object.value(Key::TakeProfit));
    o.price = toDouble(object.value(Key::Price));
    o.triggerPrice = toDouble(object.value(Key::TriggerPrice));
    o.state = toDouble(object.value(Key::State));
    o.digits = toInt(object.value(Key::Digits));
    return o;
}

template <typename Record, typename Read>
QVector<Record> readList(const QJsonObject& reply, QLatin1String key, Read read)
{
    // A missing key or a non-array value gives an empty array, so the list comes back empty rather
    // than failing.
    const QJsonArray array = reply.value(key).toArray();
    QVector<Record> records;
    // Reserving the array's size means one allocation per list.
    records.reserve(array.size());
    for (const QJsonValue& value : array)
        records.append(read(value.toObject()));
    return records;
}

} // namespace

TradeHistoryReply TradeHistoryReply::fromJson(const QJsonObject& reply)
{
    TradeHistoryReply history;
    // The three lists are read independently; a missing or malformed one leaves the others as
    // sent.
    history.positions = readList<ClosedPosition>(reply, Key::Positions, readPosition);
    history.deals = readList<Deal>(reply, Key::Deals, readDeal);
    history.orders = readList<Order>(reply, Key::Orders, readOrder);
    return history;
}
