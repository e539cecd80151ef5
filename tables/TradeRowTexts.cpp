/*
 * Builds the eleven texts of a trade-table row from a position or a pending order, plus the
 * brushes that colour a side and a profit. position() and order() fill the columns in the order of
 * the Column enum and pass every text through cellText, so each text is cut as its cell shows it.
 * currentPrice() and profit() apply the same cut, so a cell refreshed by a quote matches a freshly
 * built row. Words stay in English; the model translates them when it displays them.
 */
#include "TradeRowTexts.h"

#include "PriceText.h"
#include "Protocol.h"
#include "ServerTime.h"
#include "TableStyle.h"

namespace {

QString priceOrEmpty(double value, int digits)
{
    // A zero stop loss, take profit or trigger price counts as unset, and its cell stays empty
    // instead of showing a price of zero.
    return value == 0.0 ? QString() : PriceText::price(value, digits);
}

QStringList cut(QStringList texts)
{
    // The list is taken by value, so the braced list a caller builds is cut in place and handed
    // back.
    for (QString& text : texts)
        text = cellText(text);
    return texts;
}

} // namespace

namespace TradeRowTexts {

QString placedWord()
{
    return QStringLiteral("Placed");
}

QStringList position(const Position& position, const QTimeZone& zone)
{
    const int digits = position.digits;
    // The entries must follow Column from Symbol to Profit, because TradeTableModel indexes each
    // row by those values.
    return cut({
        position.symbol,
        QString::number(position.ticket),
        formatServerDateTime(position.openTime, zone),
        position.type,
        PriceText::amount(position.volume),
        PriceText::price(position.price, digits),
        priceOrEmpty(position.sl, digits),
        priceOrEmpty(position.tp, digits),
        currentPrice(position),
        PriceText::amount(position.swap),
        profit(position),
    });
}

QString currentPrice(const Position& position)
{
    return cellText(PriceText::price(position.currentPrice, position.digits));
}

QString profit(const Position& position)
{
    return cellText(PriceText::amount(position.profit));
}

QStringList order(const PendingOrder& order, const QTimeZone& zone)
{
    const int digits = order.digits;
    // The Swap column of an order row holds placedWord() and its Profit text stays empty;
    // TradeTableModel reports no data for that Profit cell.
    return cut({
        order.symbol,
        QString::number(order.order),
        formatServerDateTime(order.time, zone),
        QLatin1String(Protocol::OrderType::text(order.type)),
        PriceText::amount(order.volume),
        PriceText::price(order.price, digits),
        priceOrEmpty(order.sl, digits),
        priceOrEmpty(order.tp, digits),
        priceOrEmpty(order.triggerPrice, digits),
        placedWord(),
        QString(),
    });
}

QBrush sideBrush(const QString& typeWord)
{
    // The comparison is made in lowercase, so "BUY" and "Buy" are both blue; any other word, an
    // empty one included, is black.
    const QString side = typeWord.toLower();
    if (side == QLatin1String("buy"))
        return QBrush(Qt::blue);
    if (side == QLatin1String("sell"))
        return QBrush(Qt::red);
    return QBrush(Qt::black);
}

QBrush profitBrush(double profit)
{
    // For example, -0.5 gives red, 0.0 gives black and 12.3 gives blue.
    if (profit < 0.0)
        return QBrush(Qt::red);
    if (profit > 0.0)
        return QBrush(Qt::blue);
    return QBrush(Qt::black);
}

} // namespace TradeRowTexts
