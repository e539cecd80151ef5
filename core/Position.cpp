/*
 * Reads one position from a server object and compares positions field by field. The store uses
 * this comparison to skip rebuilding when a fresh list matches the one it holds.
 */
#include "Position.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "ShownText.h"

Position Position::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    namespace K = Protocol::Key;
    Position p;
    p.login = toInt64(object.value(K::Login));
    // Shown in the tables: capped as every shown server text.
    p.symbol = ShownText::capped(toString(object.value(K::Symbol)));
    p.ticket = toInt64(object.value(K::Ticket));
    p.openTime = toInt64(object.value(K::Time));
    p.type = ShownText::capped(toString(object.value(K::Type)));
    p.volume = toLots(object.value(K::Volume));
    // The open price may come under either key. When both are present the open-price key wins
    // because it is read later, so price 1.2 with open price 1.1 gives 1.1.
    if (object.contains(K::Price))
        p.price = toDouble(object.value(K::Price));
    p.sl = toDouble(object.value(K::StopLoss));
    p.tp = toDouble(object.value(K::TakeProfit));
    p.contractSize = toDouble(object.value(K::ContractSize));
    p.digits = toInt(object.value(K::Digits));
    if (object.contains(K::OpenPrice))
        p.price = toDouble(object.value(K::OpenPrice));
    if (object.contains(K::ClosePrice))
        p.closePrice = toDouble(object.value(K::ClosePrice));
    p.profit = toDouble(object.value(K::Profit));
    p.closeTime = toInt64(object.value(K::CloseTime));
    p.swap = toDouble(object.value(K::Swap));
    p.fee = toDouble(object.value(K::Fee));
    p.profitRate = toDouble(object.value(K::ProfitRate));
    return p;
}

bool Position::isSell() const
{
    // Any other type, an empty one included, is not a sell.
    return type.compare(QLatin1String("sell"), Qt::CaseInsensitive) == 0;
}

bool Position::operator==(const Position& o) const
{
    // Doubles are compared exactly, so a figure that differs only in its last bit counts as a
    // change.
    return login == o.login && ticket == o.ticket && symbol == o.symbol && type == o.type && volume == o.volume
           && price == o.price && closePrice == o.closePrice && sl == o.sl && tp == o.tp
           && contractSize == o.contractSize && openTime == o.openTime && closeTime == o.closeTime
           && profitRate == o.profitRate && swap == o.swap && commission == o.commission && fee == o.fee
           && digits == o.digits && reason == o.reason;
}
