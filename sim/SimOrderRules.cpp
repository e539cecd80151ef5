/*
 * Checks the parts of an order a broker would refuse before taking it: volume against fixed limits
 * and a step, a pending order's price against the live bid and ask, stops against the entry price,
 * and the expiry kind turned into a time. Each check returns nothing when the order passes.
 * Otherwise it returns a refusal with a short title and a reason that quotes prices in the
 * symbol's own digits. The checks share no state, so a caller can run them in any order and stop
 * at the first refusal.
 */
#include "SimOrderRules.h"

#include "Protocol.h"

#include <QDateTime>

namespace OT = Protocol::OrderType;

namespace SimOrderRules {

namespace {

// Shared by every price check, so all price refusals carry the same status and title and differ
// only in their reason.
SimTradeResult invalidPrice(const QString& reason)
{
    return SimTradeResult::refused(SimTradeResult::InvalidPrice, QStringLiteral("Invalid price"), reason);
}

SimTradeResult invalidStops(const QString& reason)
{
    return SimTradeResult::refused(SimTradeResult::InvalidStops, QStringLiteral("Invalid stops"), reason);
}

} // namespace

QString typeName(int type)
{
    static const char* const names[] = {"Buy",      "Sell",      "Buy Limit",      "Sell Limit",
                                        "Buy Stop", "Sell Stop", "Buy Stop Limit", "Sell Stop Limit"};
    // Types outside the range give an empty string.
    return type >= OT::Buy && type <= OT::SellStopLimit ? QString::fromLatin1(names[type]) : QString();
}

std::optional<SimTradeResult> checkVolume(qint64 volume)
{
    // With these limits 100 and 1000000 pass, 250 fails on the step (250 % 100 is 50) and 0 fails
    // on the minimum.
    if (volume >= MinVolume && volume <= MaxVolume && volume % StepVolume == 0)
        return std::nullopt;
    // The reason shows the limits in lots by dividing the raw units by Protocol::LotUnits.
    return SimTradeResult::refused(SimTradeResult::InvalidVolume, QStringLiteral("Invalid volume"),
                                   QStringLiteral("Volumes run from %1 to %2 lots in steps of %3")
                                       .arg(double(MinVolume) / Protocol::LotUnits)
                                       .arg(double(MaxVolume) / Protocol::LotUnits)
                                       .arg(double(StepVolume) / Protocol::LotUnits));
}

std::optional<SimTradeResult> checkPendingPrice(const SimInstrument& instrument, const SimOrderRequest& order)
{
    const double bid = instrument.bid;
    const double ask = instrument.ask();
    const QString kind = typeName(order.type);
    auto text = [&](double price) { return instrument.priceText(price); };
    // This runs before the type is looked at, so an unknown type sent with no price is refused as
    // an invalid price rather than an invalid type.
    if (order.price <= 0.0)
        return invalidPrice(QStringLiteral("%1 needs a price").arg(kind));
    switch (order.type) {
    // Buys are measured against the ask and sells against the bid, each strictly: with bid 1.1000
    // and ask 1.1002, a Buy Limit at 1.1002 is refused and one at 1.1001 passes.
    case OT::BuyLimit:
        if (order.price >= ask)
            return invalidPrice(
                QStringLiteral("Buy Limit at %1 must lie below the ask %2").arg(text(order.price), text(ask)));
        break;
    case OT::SellLimit:
        if (order.price <= bid)
            return invalidPrice(
                QStringLiteral("Sell Limit at %1 must lie above the bid %2").arg(text(order.price), text(bid)));
        break;
    case OT::BuyStop:
        if (order.price <= ask)
            return invalidPrice(
                QStringLiteral("Buy Stop at %1 must lie above the ask %2").arg(text(order.price), text(ask)));
        break;
    case OT::SellStop:
        if (order.price >= bid)
            return invalidPrice(
                QStringLiteral("Sell Stop at %1 must lie below the bid %2").arg(text(order.price), text(bid)));
        break;
    // The stop must lie beyond the quote as for a stop order, and the limit on the near side of
    // the stop: with ask 1.1002, a stop of 1.1010 and a limit of 1.1005 pass, while a limit of
    // 1.1010 is refused.
    case OT::BuyStopLimit:
        if (order.triggerPrice <= ask)
            return invalidPrice(QStringLiteral("Buy Stop Limit's stop price %1 must lie above the ask %2")
                                    .arg(text(order.triggerPrice), text(ask)));
        if (order.price >= order.triggerPrice)
            return invalidPrice(QStringLiteral("Buy Stop Limit's limit price %1 must lie below its stop price %2")
                                    .arg(text(order.price), text(order.triggerPrice)));
        break;
    case OT::SellStopLimit:
        // Without the positive test a stop price of 0 would pass, since it lies below any bid.
        if (order.triggerPrice <= 0.0 || order.triggerPrice >= bid)
            return invalidPrice(QStringLiteral("Sell Stop Limit's stop price %1 must lie below the bid %2")
                                    .arg(text(order.triggerPrice), text(bid)));
        if (order.price <= order.triggerPrice)
            return invalidPrice(QStringLiteral("Sell Stop Limit's limit price %1 must lie above its stop price %2")
                                    .arg(text(order.price), text(order.triggerPrice)));
        break;
    // Buy, Sell and any other number land here.
    default:
        return SimTradeResult::refused(Protocol::TradeStatus::InvalidOrderType, QStringLiteral("Invalid order type"),
                                       QStringLiteral("Order type %1 is no pending order").arg(order.type));
    }
    return std::nullopt;
}

std::optional<SimTradeResult> checkStops(const SimInstrument& instrument, bool sell, double price, double sl, double tp)
{
    // Zero means no stop or target, so only positive values are tested against the price below.
    if (sl < 0.0 || tp < 0.0)
        return invalidStops(QStringLiteral("Stop loss and take profit cannot be negative"));
    auto text = [&](double value) { return instrument.priceText(value); };
    // A buy at 1.2000 takes a stop loss of 1.1950 and a take profit of 1.2100; a stop or target
    // equal to the price is refused on either side.
    if (!sell) {
        if (sl > 0.0 && sl >= price)
            return invalidStops(QStringLiteral("A buy's stop loss %1 must lie below %2").arg(text(sl), text(price)));
        if (tp > 0.0 && tp <= price)
            return invalidStops(QStringLiteral("A buy's take profit %1 must lie above %2").arg(text(tp), text(price)));
    } else {
        if (sl > 0.0 && sl <= price)
            return invalidStops(QStringLiteral("A sell's stop loss %1 must lie above %2").arg(text(sl), text(price)));
        if (tp > 0.0 && tp >= price)
            return invalidStops(QStringLiteral("A sell's take profit %1 must lie below %2").arg(text(tp), text(price)));
    }
    return std::nullopt;
}

std::optional<SimTradeResult> expiryTime(const SimOrderRequest& order, qint64 now, qint64& expiry)
{
    switch (order.expiryKind) {
    case Protocol::ExpiryKind::GoodTillCancelled:
        expiry = 0;
        return std::nullopt;
    // With now at 15:30 UTC the expiry is the next 00:00 UTC, eight and a half hours on.
    case Protocol::ExpiryKind::Today:
        // The end of the server's day; the server keeps UTC.
        expiry = QDateTime::fromSecsSinceEpoch(now, Qt::UTC).date().addDays(1).startOfDay(Qt::UTC).toSecsSinceEpoch();
        return std::nullopt;
    case Protocol::ExpiryKind::Specified:
        if (order.expiryMinutes > 0) {
            // The count is widened before multiplying so that the product cannot overflow int; 90
            // minutes gives now + 5400.
            expiry = now + qint64(order.expiryMinutes) * 60;
            return std::nullopt;
        }
        // On a refusal, expiry keeps whatever the caller passed in.
        return SimTradeResult::refused(SimTradeResult::InvalidExpiration, QStringLiteral("Invalid expiration"),
                                       QStringLiteral("A specified expiry must lie at least a minute ahead"));
    default:
        return SimTradeResult::refused(SimTradeResult::InvalidExpiration, QStringLiteral("Invalid expiration"),
                                       QStringLiteral("Unknown expiry kind %1").arg(order.expiryKind));
    }
}

} // namespace SimOrderRules
