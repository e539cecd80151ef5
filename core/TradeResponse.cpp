/*
 * Reads one trade-server reply into fixed fields once, then derives from them the verdict and
 * every text shown for it. fromJson gives missing or non-numeric numbers a default and caps the
 * shown strings. isDone and refusedSides together decide success. statusText and statusFailureLine
 * hold the same fixed wordings: the first is translated now for the screen, the second is kept as
 * a journal source text with the symbol as its argument. That is why failureText and failureLine
 * pick their parts in the same order.
 */
#include "TradeResponse.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "ShownText.h"

namespace {

// Reads a number, else the fallback, so a missing status reads as 0 and a missing type or order
// type as -1.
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
    // hasStatus keeps a missing status apart from a real status 0; isDone and refusedSides test it
    // before trusting status.
    response.hasStatus = status.isDouble();
    response.status = numberOr(status, 0);
    response.type = numberOr(reply.value(K::Type), -1);
    response.orderType = numberOr(reply.value(K::OrderType), -1);
    response.symbol = ShownText::capped(JsonRead::toString(reply.value(K::Symbol)));
    // The order id wins whenever its key is present; the ticket is read only without it.
    response.ticket = reply.contains(K::OrderId) ? JsonRead::toInt64(reply.value(K::OrderId))
                                                 : JsonRead::toInt64(reply.value(K::Ticket));
    // Shown in boxes, the status bar and the journal: capped once here.
    response.message = ShownText::capped(JsonRead::toString(reply.value(K::Message)));
    response.failReason = ShownText::capped(JsonRead::toString(reply.value(K::FailReason)));
    return response;
}

bool TradeResponse::isDone() const
{
    namespace S = Protocol::TradeStatus;
    return hasStatus && (status == S::Placed || status == S::DoneAccepted || status == S::Done);
}

std::optional<SymbolTradePermissions> TradeResponse::refusedSides() const
{
    // Each phrase is looked for anywhere in the fail reason, ignoring case, in table order; the
    // first match gives its pair of permissions.
    static const struct
    {
        const char* phrase;
        SymbolTradePermissions permissions;
    } refusals[] = {
        {"Sell orders disabled by group settings", {true, false}},
        {"Buy orders disabled by group settings", {false, true}},
        {"Close-only mode by group settings", {false, false}},
        {"Trading disabled by group settings", {false, false}},
    };
    // A trade-disabled status refuses both sides whatever the reason says; no match and any other
    // status give nothing, so isSuccess then rests on isDone alone.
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
    // Looked for in the message, not the fail reason, ignoring case; any one phrase is enough.
    for (const char* phrase : {"group is disabled", "account is disabled", "login disabled"}) {
        if (message.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The status's own text, naming the symbol; empty when it has none.
QString TradeResponse::statusText() const
{
    namespace S = Protocol::TradeStatus;
    // The trade-disabled and no-money texts need no symbol: the first is the server's message as
    // it came, possibly empty, and the second is fixed.
    switch (status) {
    case S::TradeDisabled:
        return message;
    case S::NoMoney:
        return tr("Not enough money to execute this trade.");
    default:
        break;
    }
    // The remaining fixed texts name the symbol, so without one failureText falls back to the
    // server's own words.
    if (symbol.isEmpty())
        return QString();
    switch (status) {
    case S::MarketClosed:
        return tr("Market is closed for %1.").arg(symbol);
    case S::PriceChanged:
        return tr("Price has changed for %1. Please try again.").arg(symbol);
    case S::NoPrice:
        return tr("No price available for %1.").arg(symbol);
    case S::InvalidOrderType:
        return tr("Invalid order type for %1. Please check your order parameters.").arg(symbol);
    default:
        return QString();
    }
}

QString TradeResponse::failureText() const
{
    // Example: a market-closed status for symbol XYZ with reason "low margin" gives "Market is
    // closed for XYZ. The server says: low margin"; a trade-disabled status shows only its
    // message.
    const QString own = statusText();
    // A status with a text of its own still shows the server's reason (the
    // margin it missed, say): the fixed text alone hides what to change.
    if (!own.isEmpty() && status != Protocol::TradeStatus::TradeDisabled && !failReason.isEmpty())
        return QStringLiteral("%1 %2").arg(own, tr("The server says: %1").arg(failReason));
    if (!own.isEmpty())
        return own;
    // Without a fixed text, message and reason are joined as "message - reason", or either one
    // shows alone.
    if (!failReason.isEmpty())
        return message.isEmpty() ? failReason : QStringLiteral("%1 - %2").arg(message, failReason);
    if (!message.isEmpty())
        return message;
    // A refusal is never an empty text.
    return tr("The trade server refused the request (status %1).").arg(status);
}

// statusText() after "Trade failed: ", for the journal; nullptr when the
// status has no text of its own.
const char* TradeResponse::statusFailureLine() const
{
    namespace S = Protocol::TradeStatus;
    // Mirrors statusText branch for branch, but returns untranslated source text for the journal
    // to translate later; failureLine fills %1 with the symbol.
    if (status == S::NoMoney)
        return QT_TRANSLATE_NOOP("Journal", "Trade failed: Not enough money to execute this trade.");
    if (status == S::TradeDisabled || symbol.isEmpty())
        return nullptr;
    switch (status) {
    case S::MarketClosed:
        return QT_TRANSLATE_NOOP("Journal", "Trade failed: Market is closed for %1.");
    case S::PriceChanged:
        return QT_TRANSLATE_NOOP("Journal", "Trade failed: Price has changed for %1. Please try again.");
    case S::NoPrice:
        return QT_TRANSLATE_NOOP("Journal", "Trade failed: No price available for %1.");
    case S::InvalidOrderType:
        return QT_TRANSLATE_NOOP("Journal",
                                 "Trade failed: Invalid order type for %1. Please check your order parameters.");
    default:
        return nullptr;
    }
}

LogText TradeResponse::failureLine() const
{
    // A fixed line takes the symbol as its argument and, when the server gave a reason, gets " The
    // server says: " and that reason appended.
    if (const char* own = statusFailureLine()) {
        const LogText line(own, {symbol});
        return failReason.isEmpty()
                   ? line
                   : line.followedBy(QT_TRANSLATE_NOOP("Journal", " The server says: %1"), {failReason});
    }
    const char* const failed = QT_TRANSLATE_NOOP("Journal", "Trade failed: %1");
    // A trade-disabled status with a message shows only the message; with none it falls through to
    // the reason, as failureText does.
    if (status == Protocol::TradeStatus::TradeDisabled && !message.isEmpty())
        return LogText(failed, {message});
    if (!failReason.isEmpty()) {
        return message.isEmpty()
                   ? LogText(failed, {failReason})
                   : LogText(QT_TRANSLATE_NOOP("Journal", "Trade failed: %1 - %2"), {message, failReason});
    }
    if (!message.isEmpty())
        return LogText(failed, {message});
    // The last resort keeps the numeric status, so the line is never empty.
    return LogText(QT_TRANSLATE_NOOP("Journal", "Trade failed: The trade server refused the request (status %1)."),
                   {QString::number(status)});
}

QString TradeResponse::text() const
{
    // A done response that the group's settings refused still reads as a failure here, because
    // isSuccess also checks refusedSides.
    if (!isSuccess())
        return failureText();
    return message.isEmpty() ? tr("Request completed.") : message;
}
