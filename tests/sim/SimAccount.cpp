/*
 * Keeps one account's positions and pending orders in two maps keyed by ticket, and values
 * everything on demand through the quote lookup given to the constructor, so profit, margin and
 * replies follow the live bid and ask with nothing cached. Opening a position and placing an order
 * both draw from the same ticket counter; closing takes the position out and books its rounded
 * profit plus swap into the balance. A symbol the lookup does not know shows zero profit and adds
 * no margin. positionsReply and ordersReply turn the maps into the JSON the terminal reads.
 */
#include "SimAccount.h"

#include "Protocol.h"

#include <QJsonArray>
#include <cmath>

namespace K = Protocol::Key;

namespace {

// Margin is the notional divided by this, e.g. 1 lot at 1.1000 with a contract size of 100000 and
// rate 1 takes 1100.
constexpr double Leverage = 100.0;

// Rounds to two decimals with std::round, e.g. 3.456 gives 345.6, then 346, then 3.46.
double cents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

double lots(qint64 volume)
{
    return double(volume) / Protocol::LotUnits;
}

} // namespace

SimAccount::SimAccount(qint64 login, QuoteLookup quotes)
    : m_login(login)
    , m_quotes(std::move(quotes))
{
}

// Each position opens at the current quote, then gets an open price moved below the bid, so the
// buys show a profit and the sell a loss: a sell's profit is its open price minus the ask, which
// lies under bid minus 8.0.
void SimAccount::seed(qint64 now)
{
    struct SeedPosition
    {
        const char* symbol;
        bool sell;
        qint64 volume;
        double openBelowBid; // far enough that the sign of the profit holds for minutes
        double swap;
        qint64 age;
    };
    const SeedPosition positions[] = {
        {"EURUSD", false, 1000, 0.0025, -0.42, 3 * 3600},
        {"XAUUSD", true, 500, 8.0, -1.15, 95 * 60},
        {"US500", false, 10000, 25.0, -0.86, 40 * 60},
    };
    for (const SeedPosition& seeded : positions) {
        const SimInstrument* quote = instrument(QLatin1String(seeded.symbol));
        if (!quote)
            continue;
        // openPosition already stored a copy, so the insert below overwrites that entry with the
        // adjusted price and swap.
        Position position = openPosition(*quote, seeded.sell, seeded.volume, 0.0, 0.0, now - seeded.age);
        position.openPrice = quote->rounded(quote->bid - seeded.openBelowBid);
        position.swap = seeded.swap;
        m_positions.insert(position.ticket, position);
    }
    // Both orders sit away from the market: the buy limit 0.0040 under the ask, the sell stop
    // 0.0060 under the bid.
    if (const SimInstrument* eurusd = instrument(QStringLiteral("EURUSD")))
        placeOrder(*eurusd, Protocol::OrderType::BuyLimit, 2000, eurusd->ask() - 0.0040, now - 2 * 3600);
    if (const SimInstrument* gbpusd = instrument(QStringLiteral("GBPUSD")))
        placeOrder(*gbpusd, Protocol::OrderType::SellStop, 1000, gbpusd->bid - 0.0060, now - 30 * 60);
}

// A buy opens at the ask and a sell at the bid; stop loss and take profit are stored as given,
// with no check against the price.
SimAccount::Position SimAccount::openPosition(const SimInstrument& instrument, bool sell, qint64 volume,
                                              double sl, double tp, qint64 now)
{
    Position position;
    position.ticket = m_nextTicket++;
    position.symbol = instrument.name;
    position.sell = sell;
    position.volume = volume;
    position.openPrice = sell ? instrument.bid : instrument.ask();
    position.sl = sl;
    position.tp = tp;
    position.openTime = now;
    m_positions.insert(position.ticket, position);
    return position;
}

// The price is rounded by the instrument; the type is stored without a check.
SimAccount::Order SimAccount::placeOrder(const SimInstrument& instrument, int type, qint64 volume, double price,
                                         qint64 now)
{
    Order order{m_nextTicket++, instrument.name, type, volume, instrument.rounded(price), now};
    m_orders.insert(order.ticket, order);
    return order;
}

// An unknown ticket leaves the balance untouched; otherwise profit is valued at the quote of this
// moment.
std::optional<SimAccount::Position> SimAccount::closePosition(qint64 ticket)
{
    if (!m_positions.contains(ticket))
        return std::nullopt;
    const Position position = m_positions.take(ticket);
    m_balance = cents(m_balance + profit(position) + position.swap);
    return position;
}

std::optional<SimAccount::Order> SimAccount::deleteOrder(qint64 ticket)
{
    if (!m_orders.contains(ticket))
        return std::nullopt;
    return m_orders.take(ticket);
}

// Tickets are collected first because closePosition takes entries out of the map being walked; a
// position with exactly zero profit closes only in mode All.
QList<SimAccount::Position> SimAccount::closeAll(int mode)
{
    QList<qint64> tickets;
    for (const Position& position : qAsConst(m_positions)) {
        const double value = profit(position);
        if (mode == Protocol::CloseAllMode::All || (mode == Protocol::CloseAllMode::Profit && value > 0)
            || (mode == Protocol::CloseAllMode::Loss && value < 0))
            tickets.append(position.ticket);
    }
    QList<Position> closed;
    for (qint64 ticket : qAsConst(tickets))
        closed.append(*closePosition(ticket));
    return closed;
}

// E.g. 0.1 lot at 1.1000, contract size 100000, rate 1: 0.1 * 100000 * 1.1 / 100 = 110.
double SimAccount::marginFor(const SimInstrument& instrument, qint64 volume, double price) const
{
    return lots(volume) * instrument.contractSize * price * profitRate(instrument) / Leverage;
}

// Equity, balance plus each position's profit and swap, less the margin held.
double SimAccount::freeMargin() const
{
    double floating = 0.0;
    for (const Position& position : m_positions)
        floating += profit(position) + position.swap;
    return m_balance + floating - usedMargin();
}

// Valued at each position's open price, not at the current quote; positions on unlisted symbols
// add nothing.
double SimAccount::usedMargin() const
{
    double margin = 0.0;
    for (const Position& position : m_positions) {
        if (const SimInstrument* quote = instrument(position.symbol))
            margin += marginFor(*quote, position.volume, position.openPrice);
    }
    return margin;
}

// Price profit of a buy is valued at the bid, of a sell at the ask.
double SimAccount::profit(const Position& position) const
{
    // E.g. a buy of 0.1 lot opened at 1.0975 with the bid at 1.1000 and contract size 100000:
    // 0.0025 * 100000 * 0.1 = 25.00.
    const SimInstrument* quote = instrument(position.symbol);
    if (!quote)
        return 0.0;
    const double move = position.sell ? position.openPrice - quote->ask() : quote->bid - position.openPrice;
    return cents(move * quote->contractSize * lots(position.volume) * profitRate(*quote));
}

// Converts the symbol's quote currency into the account's US dollars. CFDs
// and metals here are quoted in dollars already.
double SimAccount::profitRate(const SimInstrument& instrument) const
{
    // Only six-letter forex names are split into base and quoted currency.
    if (!instrument.path.startsWith(QLatin1String("Forex")) || instrument.name.size() != 6)
        return 1.0;
    const QString base = instrument.name.left(3);
    const QString quoted = instrument.name.right(3);
    const QString usd = QStringLiteral("USD");
    if (quoted == usd)
        return 1.0;
    // E.g. USDJPY at 150.00: a move in yen is worth 1/150 dollar.
    if (base == usd)
        return 1.0 / instrument.bid;
    // E.g. EURGBP takes the GBPUSD bid; if neither GBPUSD nor USDGBP is listed, the rate falls
    // back to 1.
    if (const SimInstrument* direct = this->instrument(quoted + usd))
        return direct->bid;
    if (const SimInstrument* inverse = this->instrument(usd + quoted))
        return 1.0 / inverse->bid;
    return 1.0;
}

const SimInstrument* SimAccount::instrument(const QString& symbol) const
{
    return m_quotes(symbol);
}

QJsonObject SimAccount::toJson(const Position& position) const
{
    // An unlisted symbol still yields an entry, with zero contract size and digits and rate 1.
    const SimInstrument* quote = instrument(position.symbol);
    return QJsonObject{{K::Login, m_login},
                       {K::Ticket, position.ticket},
                       {K::Time, position.openTime},
                       {K::Symbol, position.symbol},
                       {K::Type, position.sell ? QStringLiteral("sell") : QStringLiteral("buy")},
                       {K::Volume, position.volume},
                       {K::Price, position.openPrice},
                       {K::OpenPrice, position.openPrice},
                       {K::StopLoss, position.sl},
                       {K::TakeProfit, position.tp},
                       {K::ContractSize, quote ? quote->contractSize : 0.0},
                       {K::Digits, quote ? quote->digits : 0},
                       {K::Profit, profit(position)},
                       {K::ProfitRate, quote ? profitRate(*quote) : 1.0},
                       {K::Swap, position.swap},
                       {K::Fee, 0.0}};
}

QJsonObject SimAccount::toJson(const Order& order) const
{
    const SimInstrument* quote = instrument(order.symbol);
    // Orders keep no stop loss or take profit, so both go out as zero.
    return QJsonObject{{K::Login, m_login},
                       {K::Ticket, order.ticket},
                       {K::Time, order.time},
                       {K::Symbol, order.symbol},
                       {K::Type, order.type},
                       {K::Volume, order.volume},
                       {K::Price, order.price},
                       {K::StopLoss, 0.0},
                       {K::TakeProfit, 0.0},
                       {K::Digits, quote ? quote->digits : 0}};
}

QJsonObject SimAccount::positionsReply() const
{
    QJsonArray array;
    for (const Position& position : m_positions)
        array.append(toJson(position));
    // All positions go in one reply, so it is marked as the last batch.
    return QJsonObject{{K::ResCode, Protocol::ReplyCode::OpenPositions},
                       {K::Login, m_login},
                       {K::Balance, m_balance},
                       {K::Margin, cents(usedMargin())},
                       {K::Credit, 0.0},
                       {K::IsLast, 1},
                       {K::Array, array}};
}

QJsonObject SimAccount::ordersReply() const
{
    QJsonArray array;
    for (const Order& order : m_orders)
        array.append(toJson(order));
    return QJsonObject{{K::ResCode, Protocol::ReplyCode::PendingOrders}, {K::Login, m_login}, {K::Array, array}};
}
