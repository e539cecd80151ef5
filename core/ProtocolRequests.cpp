/*
 * Builds the JSON request objects the terminal sends to the trade server, one function per
 * request, using only the keys and codes from Protocol. Every trade request starts from
 * tradeRequest, which sets req_code 4 and the trade type. The market-order builders build on
 * oneClickOrder, and accountData builds on accountDataRefresh. Optional fields go in only when
 * set: sl and tp through insertIfSet when positive, and trigger price and expiry minutes when
 * their optionals hold a value or the order type calls for them. compactText turns any built
 * object into its single-line wire text.
 */
#include "ProtocolRequests.h"

#include "Protocol.h"

#include <QJsonDocument>

namespace K = Protocol::Key;

namespace ProtocolRequests {

namespace {

// The shared start of every req_code 4 request; callers add the fields of their own trade type.
QJsonObject tradeRequest(int tradeType)
{
    QJsonObject request;
    request.insert(K::ReqCode, Protocol::RequestCode::Trade);
    request.insert(K::Type, tradeType);
    return request;
}

// Zero or a negative value counts as unset and leaves the key out: sl 0 sends no "sl" key, while
// sl 1.2345 sends it.
void insertIfSet(QJsonObject& request, QLatin1String key, double value)
{
    if (value > 0)
        request.insert(key, value);
}

} // namespace

QJsonObject login(qint64 account, const QString& password)
{
    QJsonObject request;
    request.insert(K::ReqCode, Protocol::RequestCode::Login);
    request.insert(K::Id, account);
    request.insert(K::Password, password);
    request.insert(K::Type, Protocol::LoginRequestType);
    return request;
}

QJsonObject chartHistory(const QString& symbol, int interval, qint64 from, qint64 to)
{
    QJsonObject request;
    // A negative start such as -5 is sent as 0, so the range never begins before the epoch.
    request.insert(K::From, qMax<qint64>(0, from));
    request.insert(K::To, to);
    request.insert(K::Symbol, symbol);
    request.insert(K::Interval, interval);
    request.insert(K::ReqCode, Protocol::RequestCode::ChartHistory);
    return request;
}

QJsonObject tradeHistory(qint64 from, qint64 to)
{
    QJsonObject request;
    request.insert(K::From, from);
    request.insert(K::To, to);
    request.insert(K::ReqCode, Protocol::RequestCode::TradeHistory);
    return request;
}

QJsonObject oneClickOrder(int orderType, const QString& symbol, qint64 volume)
{
    QJsonObject request = tradeRequest(Protocol::TradeType::NewOrder);
    request.insert(K::OrderType, orderType);
    request.insert(K::Volume, volume);
    request.insert(K::Symbol, symbol);
    return request;
}

QJsonObject closePosition(qint64 ticket)
{
    QJsonObject request = tradeRequest(Protocol::TradeType::ClosePosition);
    request.insert(K::OrderId, ticket);
    return request;
}

QJsonObject deletePendingOrder(qint64 ticket)
{
    QJsonObject request = tradeRequest(Protocol::TradeType::DeletePending);
    request.insert(K::OrderId, ticket);
    return request;
}

QJsonObject accountData(qint64 login)
{
    // Holds the same fields as a refresh, plus "is_last" 1.
    QJsonObject request = accountDataRefresh(login);
    request.insert(K::IsLast, 1);
    return request;
}

QJsonObject accountDataRefresh(qint64 login)
{
    QJsonObject request = tradeRequest(Protocol::TradeType::AccountData);
    request.insert(K::Login, login);
    return request;
}

QJsonObject closeAll(qint64 login, int closeAllMode)
{
    QJsonObject request = tradeRequest(Protocol::TradeType::CloseAll);
    request.insert(K::Login, login);
    request.insert(K::SubType, closeAllMode);
    return request;
}

int closeAllModeFromText(const QString& mode)
{
    if (mode.compare(QLatin1String("profit"), Qt::CaseInsensitive) == 0)
        return Protocol::CloseAllMode::Profit;
    if (mode.compare(QLatin1String("loss"), Qt::CaseInsensitive) == 0)
        return Protocol::CloseAllMode::Loss;
    // Any other text, including an empty string, closes every position.
    return Protocol::CloseAllMode::All;
}

QJsonObject ticketMarketOrder(int orderType, const QString& symbol, qint64 volume, double price, double sl, double tp)
{
    // Keeps the one-click fields and adds the shown price, which the script builder leaves out.
    QJsonObject request = oneClickOrder(orderType, symbol, volume);
    request.insert(K::Price, price);
    insertIfSet(request, K::StopLoss, sl);
    insertIfSet(request, K::TakeProfit, tp);
    return request;
}

QJsonObject ticketPendingOrder(const PendingOrderForm& form)
{
    QJsonObject request = tradeRequest(form.tradeType);
    request.insert(K::OrderId, form.orderId);
    request.insert(K::OrderType, form.orderType);
    request.insert(K::Price, form.price);
    // Unlike the script builders, this one always sends sl and tp, even at 0; only the trigger
    // price and the expiry minutes depend on their optionals.
    if (form.stopLimitPrice)
        request.insert(K::TriggerPrice, *form.stopLimitPrice);
    request.insert(K::StopLoss, form.sl);
    request.insert(K::TakeProfit, form.tp);
    request.insert(K::Volume, form.volume);
    request.insert(K::Symbol, form.symbol);
    request.insert(K::ExpiryKind, form.expiryKind);
    if (form.expiryMinutes)
        request.insert(K::ExpiryMinutes, *form.expiryMinutes);
    return request;
}

QJsonObject closeBy(qint64 ticket, qint64 byTicket)
{
    QJsonObject request = tradeRequest(Protocol::TradeType::CloseBy);
    // The same ticket goes out as both "order_id" and "position_id".
    request.insert(K::OrderId, ticket);
    request.insert(K::PositionId, ticket);
    request.insert(K::PositionById, byTicket);
    return request;
}

QJsonObject scriptMarketOrder(int orderType, const QString& symbol, qint64 volume, double sl, double tp)
{
    QJsonObject request = oneClickOrder(orderType, symbol, volume);
    insertIfSet(request, K::StopLoss, sl);
    insertIfSet(request, K::TakeProfit, tp);
    return request;
}

QJsonObject scriptPendingOrder(int orderType, const QString& symbol, qint64 volume, double price, double triggerPrice,
                               double sl, double tp, std::optional<int> expiryMinutes)
{
    QJsonObject request = tradeRequest(Protocol::TradeType::NewOrder);
    request.insert(K::Symbol, symbol);
    request.insert(K::Volume, volume);
    insertIfSet(request, K::StopLoss, sl);
    insertIfSet(request, K::TakeProfit, tp);
    // With minutes given, the expiry kind becomes Specified; otherwise the order is good till
    // cancelled and "exp_mins" is absent.
    if (expiryMinutes) {
        request.insert(K::ExpiryKind, Protocol::ExpiryKind::Specified);
        request.insert(K::ExpiryMinutes, *expiryMinutes);
    } else {
        request.insert(K::ExpiryKind, Protocol::ExpiryKind::GoodTillCancelled);
    }
    request.insert(K::OrderType, orderType);
    request.insert(K::Price, price);
    // Only types 6 and 7 carry "s_price"; for the other types triggerPrice is ignored.
    if (Protocol::OrderType::isStopLimit(orderType))
        request.insert(K::TriggerPrice, triggerPrice);
    return request;
}

QString compactText(const QJsonObject& request)
{
    // Compact JSON has no whitespace or line breaks, so each request fits one text frame line.
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

} // namespace ProtocolRequests
