/*
 * Gates every outgoing trade request behind two checks, a live connection first and then the
 * session's read-only flag, and hands back an Outcome that either confirms the client was given
 * the request or carries the refusal text. Request bodies come from ProtocolRequests; the methods
 * here choose which check applies and whether the request leaves as a JSON object or as raw text.
 * Incoming trade replies are parsed once into a TradeResponse, used to keep a per-symbol table of
 * refused sides, and then re-emitted, and that table is emptied on each successful login.
 */
#include "TradeCommands.h"

#include "OwnerThread.h"
#include "SessionState.h"
#include "Logger.h"
#include "Protocol.h"
#include "TradeClient.h"

#include <QJsonDocument>
#include <cmath>

TradeCommands::TradeCommands(TradeClient* client, SessionState* session, QObject* parent)
    : QObject(parent)
    , client(client)
    , session(session)
{
    connect(client, &TradeClient::tradeResponseReceived, this, &TradeCommands::onTradeResponse);
    // One account's refusals never carry over to the next login.
    connect(client, &TradeClient::loginSuccess, this, &TradeCommands::clearPermissions);
}

QString TradeCommands::readOnlyRefusal()
{
    // QT_TRANSLATE_NOOP only marks the text for the translator and yields the English source, so
    // callers get untranslated words; fromLatin1 means the literal must stay within Latin-1.
    return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "Trade operations restricted in Read Only Mode."));
}

QString TradeCommands::notConnectedRefusal()
{
    return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "Not connected to a trade server."));
}

bool TradeCommands::isReadOnly() const
{
    return session->isReadOnly();
}

qint64 TradeCommands::lotUnits(double lots)
{
    // Scales to the protocol's lot units and rounds with floor(x + 0.5), so halves go toward
    // positive infinity: a product of 12345.5 units becomes 12346, while -2.5 becomes -2, not -3.
    return static_cast<qint64>(std::floor(lots * Protocol::LotUnits + 0.5));
}

TradeCommands::Outcome TradeCommands::refusal() const
{
    // Connection is checked before read-only, so a disconnected read-only session is told it is
    // not connected.
    if (!client->isConnected())
        return {false, notConnectedRefusal()};
    if (session->isReadOnly())
        return {false, readOnlyRefusal()};
    return {true, QString()};
}

TradeCommands::Outcome TradeCommands::send(const QJsonObject& request)
{
    Outcome outcome = refusal();
    if (outcome)
        client->sendJson(request);
    return outcome;
}

// The journal names a one-click order once it is on its way, never one
// that was refused.
TradeCommands::Outcome TradeCommands::oneClickOrder(int orderType, const QString& symbol, double lots)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const Outcome outcome = send(ProtocolRequests::oneClickOrder(orderType, symbol, lotUnits(lots)));
    if (outcome) {
        // Any order type other than Sell is journaled as a buy.
        const bool sell = orderType == Protocol::OrderType::Sell;
        Logger::instance()->log(
            sell ? QStringLiteral("Sell Order") : QStringLiteral("Buy Order"),
            LogText(sell ? QT_TRANSLATE_NOOP("Journal", "(One Click trading) Sell Order: Symbol: %1, Volume: %2")
                         : QT_TRANSLATE_NOOP("Journal", "(One Click trading) Buy Order: Symbol: %1, Volume: %2"),
                    {symbol, QString::number(lots, 'g', 6)}));
    } else {
        // Only the one-click path signals a refusal; every other method leaves showing the reason
        // to its caller.
        emit oneClickRefused(outcome.reason);
    }
    return outcome;
}

TradeCommands::Outcome TradeCommands::ticketMarketOrder(int orderType, const QString& symbol, double lots, double price,
                                                        double sl, double tp)
{
    VELMARIX_OWNER_THREAD_ONLY();
    return send(ProtocolRequests::ticketMarketOrder(orderType, symbol, lotUnits(lots), price, sl, tp));
}

TradeCommands::Outcome TradeCommands::ticketPendingOrder(const ProtocolRequests::PendingOrderForm& form)
{
    VELMARIX_OWNER_THREAD_ONLY();
    return send(ProtocolRequests::ticketPendingOrder(form));
}

TradeCommands::Outcome TradeCommands::scriptMarketOrder(int orderType, const QString& symbol, double lots, double sl,
                                                        double tp)
{
    VELMARIX_OWNER_THREAD_ONLY();
    return send(ProtocolRequests::scriptMarketOrder(orderType, symbol, lotUnits(lots), sl, tp));
}

TradeCommands::Outcome TradeCommands::scriptPendingOrder(int orderType, const QString& symbol, double lots,
                                                         double price, double triggerPrice, double sl, double tp,
                                                         std::optional<int> expiryMinutes)
{
    VELMARIX_OWNER_THREAD_ONLY();
    return send(ProtocolRequests::scriptPendingOrder(orderType, symbol, lotUnits(lots), price, triggerPrice, sl, tp,
                                                     expiryMinutes));
}

TradeCommands::Outcome TradeCommands::scriptRefusal(const QJsonObject& request, bool readable) const
{
    if (!client->isConnected())
        return {false, notConnectedRefusal()};
    // Text that is no request object cannot be told apart from a trade.
    const bool trade = !readable
                       || (request.value(QLatin1String("req_code")).toInt() == Protocol::RequestCode::Trade
                           && request.value(QLatin1String("type")).toInt(-1) != Protocol::TradeType::AccountData);
    // A request whose req_code is Trade counts as a trade unless its type is AccountData; a
    // missing type reads as -1 and so counts as a trade. Any other req_code is sent even for a
    // read-only login.
    if (trade && session->isReadOnly())
        return {false, readOnlyRefusal()};
    return {true, QString()};
}

TradeCommands::Outcome TradeCommands::scriptRequest(const QJsonObject& request)
{
    VELMARIX_OWNER_THREAD_ONLY();
    Outcome outcome = scriptRefusal(request, true);
    if (outcome)
        client->sendJson(request);
    return outcome;
}

TradeCommands::Outcome TradeCommands::scriptText(const QString& text)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // Text that fails to parse, or parses to an array, gives isObject() false, so scriptRefusal
    // treats it as a trade.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    Outcome outcome = scriptRefusal(document.object(), document.isObject());
    if (outcome)
        client->sendMessage(text);
    return outcome;
}

TradeCommands::Outcome TradeCommands::closePosition(qint64 ticket)
{
    VELMARIX_OWNER_THREAD_ONLY();
    return send(ProtocolRequests::closePosition(ticket));
}

TradeCommands::Outcome TradeCommands::deletePendingOrder(qint64 ticket)
{
    VELMARIX_OWNER_THREAD_ONLY();
    return send(ProtocolRequests::deletePendingOrder(ticket));
}

TradeCommands::Outcome TradeCommands::closeBy(qint64 ticket, qint64 byTicket)
{
    VELMARIX_OWNER_THREAD_ONLY();
    return send(ProtocolRequests::closeBy(ticket, byTicket));
}

TradeCommands::Outcome TradeCommands::closeAll(int closeAllMode)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // Uses the same connection and read-only checks as send(), but the request leaves as compact
    // text instead of a JSON object.
    Outcome outcome = refusal();
    if (outcome) {
        // Sent as text, the request carries the account itself.
        client->sendMessage(ProtocolRequests::compactText(ProtocolRequests::closeAll(session->login(), closeAllMode)));
    }
    return outcome;
}

// Account data is no trade: a read-only login asks for it too.
TradeCommands::Outcome TradeCommands::requestAccountData()
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (!client->isConnected())
        return {false, notConnectedRefusal()};
    client->sendJson(ProtocolRequests::accountData(session->login()));
    return {true, QString()};
}

TradeCommands::Outcome TradeCommands::refreshAccountData()
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (!client->isConnected())
        return {false, notConnectedRefusal()};
    client->sendJson(ProtocolRequests::accountDataRefresh(session->login()));
    return {true, QString()};
}

SymbolTradePermissions TradeCommands::permissions(const QString& symbol) const
{
    VELMARIX_OWNER_THREAD_ONLY();
    // value() yields a default-constructed SymbolTradePermissions for a symbol with no entry.
    return tradePermissions.value(symbol);
}

void TradeCommands::clearPermissions()
{
    VELMARIX_OWNER_THREAD_ONLY();
    // The keys are copied before clearing so each symbol that held a restriction is announced as
    // reset to the default; symbols never restricted get no signal.
    const QList<QString> symbols = tradePermissions.keys();
    tradePermissions.clear();
    for (const QString& symbol : symbols)
        emit permissionsChanged(symbol, SymbolTradePermissions());
}

void TradeCommands::setPermissions(const QString& symbol, SymbolTradePermissions permissions)
{
    // Responses without a symbol leave the table untouched and emit nothing.
    if (symbol.isEmpty())
        return;
    // Compared before the table changes, against the default for an absent symbol, so storing the
    // same value twice emits once.
    const bool changed = tradePermissions.value(symbol) != permissions;
    if (permissions == SymbolTradePermissions())
        tradePermissions.remove(symbol); // open sides are the default: nothing to keep
    else
        tradePermissions.insert(symbol, permissions);
    if (changed)
        emit permissionsChanged(symbol, permissions);
}

void TradeCommands::updatePermissions(const TradeResponse& response)
{
    // Refused sides win over the status; a Done response with none refused reopens both sides,
    // which setPermissions drops from the table when it equals the default; any other response
    // changes nothing.
    if (const auto refused = response.refusedSides())
        setPermissions(response.symbol, *refused);
    else if (response.isDone())
        setPermissions(response.symbol, {true, true});
}

void TradeCommands::onTradeResponse(const QJsonObject& reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const TradeResponse response = TradeResponse::fromJson(reply);
    // A disabled-account response stops here: it neither updates permissions nor reaches
    // tradeResponse listeners.
    if (response.namesDisabledAccount()) {
        emit accountDisabled(response);
        return;
    }
    if (!response.hasStatus) {
        // The raw reply is journaled as compact text cut to 200 characters, then dropped.
        Logger::instance()->log(QStringLiteral("Trade Info"),
                                LogText(QT_TRANSLATE_NOOP("Journal", "Trade response without a status ignored: %1"),
                                        {ProtocolRequests::compactText(reply).left(200)}));
        return;
    }
    // Permissions are updated before the signal so a listener that calls permissions() already
    // sees this response's effect.
    updatePermissions(response);
    emit tradeResponse(response);
}
