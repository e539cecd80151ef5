#pragma once

#include "SimInstrument.h"
#include "SimTradeResult.h"

#include <optional>

// A new or changed order as the broker reads it from a trade request.
struct SimOrderRequest
{
    QString symbol;
    int type = 0;              // 0 buy, 1 sell, 2 to 7 the pending kinds
    qint64 volume = 0;         // 1/10000 lot
    double price = 0.0;        // a pending order's price; of a stop limit, the limit placed
    double triggerPrice = 0.0; // a stop limit's stop price
    double sl = 0.0;
    double tp = 0.0;
    int expiryKind = 0;    // good till cancelled, today, specified
    int expiryMinutes = 0; // with a specified expiry
};

// The checks a broker makes before it takes an order: a price on the right
// side of the quote, stops on the right side of the price, a sound expiry
// and volume. Each refusal names what is wrong in the broker's own words.
namespace SimOrderRules {

constexpr qint64 MinVolume = 100;
constexpr qint64 MaxVolume = 1000000;
constexpr qint64 StepVolume = 100;

std::optional<SimTradeResult> checkVolume(qint64 volume);
// A pending order's price (and a stop limit's stop price) against the quote.
std::optional<SimTradeResult> checkPendingPrice(const SimInstrument& instrument, const SimOrderRequest& order);
// Stop loss and take profit of a buy (sell false) or sell entered at price.
std::optional<SimTradeResult> checkStops(const SimInstrument& instrument, bool sell, double price, double sl,
                                         double tp);
// The time a pending order expires (0: never); a refusal for an unusable expiry.
std::optional<SimTradeResult> expiryTime(const SimOrderRequest& order, qint64 now, qint64& expiry);
// "Buy Limit", "Sell Stop"... as the broker names a kind.
QString typeName(int type);

} // namespace SimOrderRules
