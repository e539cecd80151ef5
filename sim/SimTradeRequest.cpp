/*
 * Turns a JSON trade request into a SimTradeRequest, and reads a login's account id, after
 * checking each known numeric key against a table of rules. A key that is present must be a JSON
 * number within its rule's range, and whole where the rule says so; a key that is absent passes
 * and later reads as 0. All checks run before any field is filled, so a refusal leaves the output
 * at its defaults and names the key at fault.
 */
#include "SimTradeRequest.h"

#include "Protocol.h"

#include <QJsonValue>
#include <QVariant>
#include <cmath>
#include <limits>

namespace K = Protocol::Key;

namespace {

// Whole numbers up to 2^53 are held exactly by a double; larger ones are
// read exactly only when Qt parsed them as 64-bit integers.
constexpr double ExactWhole = 9007199254740992.0;
constexpr double MaxInt32 = std::numeric_limits<int>::max();
// As a double this literal is exactly 2^63, since a double cannot hold 2^63 - 1; a rule with this
// maximum stands for the whole non-negative 64-bit range.
constexpr double MaxInt64 = 9223372036854775807.0;
// A longer string shows as its first 24 characters followed by three dots.
constexpr int ShownTextChars = 24;

// One key's limits: min and max are inclusive, and message is the refusal's title.
struct Rule
{
    QLatin1String key;
    bool whole; // a whole number; else any number within the range
    double min;
    double max;
    int status; // of the refusal
    const char* message;
};

// Keys are tested in this order, so when several are bad the first one listed decides the refusal.
// The volume rule bounds only the range, not the step.
const Rule Rules[] = {
    {K::Type, true, 0, MaxInt32, SimTradeResult::InvalidRequest, "Invalid request"},
    {K::OrderType, true, 0, 7, Protocol::TradeStatus::InvalidOrderType, "Invalid order type"},
    {K::Volume, true, 0, double(SimOrderRules::MaxVolume), SimTradeResult::InvalidVolume, "Invalid volume"},
    {K::Price, false, 0, SimTradeRequest::MaxPrice, SimTradeResult::InvalidPrice, "Invalid price"},
    {K::TriggerPrice, false, 0, SimTradeRequest::MaxPrice, SimTradeResult::InvalidPrice, "Invalid price"},
    {K::StopLoss, false, 0, SimTradeRequest::MaxPrice, SimTradeResult::InvalidStops, "Invalid stops"},
    {K::TakeProfit, false, 0, SimTradeRequest::MaxPrice, SimTradeResult::InvalidStops, "Invalid stops"},
    {K::ExpiryKind, true, 0, 2, SimTradeResult::InvalidExpiration, "Invalid expiration"},
    {K::ExpiryMinutes, true, 0, MaxInt32, SimTradeResult::InvalidExpiration, "Invalid expiration"},
    {K::OrderId, true, 0, MaxInt64, SimTradeResult::InvalidRequest, "Invalid request"},
    {K::PositionId, true, 0, MaxInt64, SimTradeResult::InvalidRequest, "Invalid request"},
    {K::PositionById, true, 0, MaxInt64, SimTradeResult::InvalidRequest, "Invalid request"},
    {K::SubType, true, 0, 2, SimTradeResult::InvalidRequest, "Invalid request"},
    {K::IsLast, true, 0, 1, SimTradeResult::InvalidRequest, "Invalid request"},
    {K::Login, true, 0, MaxInt64, SimTradeResult::InvalidRequest, "Invalid request"},
};

QString number(double value)
{
    // Whole values within 2^53 print without a fraction, so 7.0 reads 7; others keep six
    // significant digits, so 1e20 prints as 1e+20.
    if (std::abs(value) <= ExactWhole && value == std::trunc(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 6);
}

QString expected(const Rule& rule)
{
    if (!rule.whole)
        return QStringLiteral("a number from %1 to %2").arg(number(rule.min), number(rule.max));
    // The 64-bit maximum is named rather than printed, since number() would show it only as
    // 9.22337e+18.
    if (rule.max >= MaxInt64)
        return QStringLiteral("a whole 64-bit number, 0 or more");
    return QStringLiteral("a whole number from %1 to %2").arg(number(rule.min), number(rule.max));
}

// Whether the value is a number within the rule; a whole number too when
// the rule says so. Integers Qt read exactly are checked exactly.
bool fits(const Rule& rule, const QJsonValue& value)
{
    // Every JSON number answers isDouble, so strings, booleans, null, lists and objects are
    // refused here.
    if (!value.isDouble())
        return false;
    const QVariant exact = value.toVariant();
    // An integer Qt kept as 64-bit needs no whole test: 8 fails the order type's 0 to 7, and -1
    // fails every rule.
    if (exact.userType() == QMetaType::LongLong) {
        const qint64 whole = exact.toLongLong();
        return double(whole) >= rule.min && (rule.max >= MaxInt64 || double(whole) <= rule.max);
    }
    // Any other number arrives as a double; infinities and NaN are refused before the bounds.
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < rule.min)
        return false;
    // A non-whole rule accepts fractions up to its max. A whole rule refuses 2.5 and, even for
    // 64-bit keys, any double beyond 2^53.
    if (!rule.whole)
        return number <= rule.max;
    // Beyond 2^53 a double holds no exact count; beyond the 64-bit range none at all.
    return number == std::trunc(number) && number <= qMin(rule.max, ExactWhole);
}

// An absent key gives no LongLong variant and a double of 0, so it reads as 0. A double is
// truncated toward zero.
qint64 whole(const QJsonValue& value)
{
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong)
        return exact.toLongLong();
    return qint64(value.toDouble());
}

SimTradeResult refusal(const Rule& rule, const QJsonValue& value)
{
    // Reasons take the form "<key>" must be a whole number from 0 to 7, not the text "abc".
    return SimTradeResult::refused(
        rule.status, QString::fromLatin1(rule.message),
        QStringLiteral("\"%1\" must be %2, not %3").arg(rule.key, expected(rule), SimTradeRequest::valueText(value)));
}

} // namespace

QString SimTradeRequest::valueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const QVariant exact = value.toVariant();
        return exact.userType() == QMetaType::LongLong ? QString::number(exact.toLongLong()) : number(value.toDouble());
    }
    case QJsonValue::String: {
        const QString text = value.toString();
        return QStringLiteral("the text \"%1\"")
            .arg(text.size() > ShownTextChars ? text.left(ShownTextChars) + QStringLiteral("...") : text);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // Reached for an undefined value, such as a key that is absent.
    default:
        return QStringLiteral("nothing");
    }
}

// Zeroes login first, so a refusal leaves it at 0. An id that is missing, not a number, negative
// or fractional is refused.
std::optional<SimTradeResult> SimTradeRequest::readLogin(const QJsonObject& request, qint64& login)
{
    static const Rule rule{K::Id, true, 0, MaxInt64, SimTradeResult::InvalidRequest, "Invalid request"};
    login = 0;
    const auto found = request.constFind(rule.key);
    if (found == request.constEnd())
        return SimTradeResult::refused(rule.status, QString::fromLatin1(rule.message),
                                       QStringLiteral("The login names no account (\"id\")"));
    if (!fits(rule, found.value()))
        return refusal(rule, found.value());
    login = whole(found.value());
    return std::nullopt;
}

std::optional<SimTradeRequest::Refusal> SimTradeRequest::read(const QJsonObject& request, SimTradeRequest& read)
{
    // Reset first, so nothing from an earlier read survives a refusal.
    read = SimTradeRequest();
    if (!request.contains(K::Type))
        return Refusal{SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("Invalid request"),
                                               QStringLiteral("The request names no operation (\"type\")")),
                       K::Type};
    for (const Rule& rule : Rules) {
        const auto found = request.constFind(rule.key);
        if (found != request.constEnd() && !fits(rule, found.value()))
            return Refusal{refusal(rule, found.value()), rule.key};
    }
    const QJsonValue symbol = request.value(K::Symbol);
    // An absent symbol is allowed and reads as an empty string; a symbol that is present must be
    // text no longer than MaxSymbolLength.
    if (!symbol.isUndefined() && (!symbol.isString() || symbol.toString().size() > MaxSymbolLength))
        return Refusal{SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("Invalid request"),
                                               QStringLiteral("\"symbol\" must be a name of at most %1 characters, "
                                                              "not %2")
                                                   .arg(MaxSymbolLength)
                                                   .arg(valueText(symbol))),
                       K::Symbol};

    // The int casts keep their values because the rules bound each of these keys to the int range
    // or less.
    read.type = int(whole(request.value(K::Type)));
    // Kept apart because an absent order type reads as 0, the same as a buy.
    read.hasOrderType = request.contains(K::OrderType);
    read.order.symbol = symbol.toString();
    read.order.type = int(whole(request.value(K::OrderType)));
    read.order.volume = whole(request.value(K::Volume));
    read.order.price = request.value(K::Price).toDouble();
    read.order.triggerPrice = request.value(K::TriggerPrice).toDouble();
    read.order.sl = request.value(K::StopLoss).toDouble();
    read.order.tp = request.value(K::TakeProfit).toDouble();
    read.order.expiryKind = int(whole(request.value(K::ExpiryKind)));
    read.order.expiryMinutes = int(whole(request.value(K::ExpiryMinutes)));
    read.ticket = whole(request.value(K::OrderId));
    read.byTicket = whole(request.value(K::PositionById));
    read.closeMode = int(whole(request.value(K::SubType)));
    return std::nullopt;
}
