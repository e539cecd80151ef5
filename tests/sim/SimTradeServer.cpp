/*
 * Serves a simulated broker over WebSocket. Each text message is read as a JSON object; a login
 * binds the socket to an account number in m_logins, and only bound sockets get chart history,
 * trade and trade-history answers. Accounts live in m_accounts by number, are made on first use
 * and outlive the socket; disconnecting drops only the binding. A 100 ms timer random-walks the
 * instruments' bids and pushes each changed quote to every bound socket, and each trade helper
 * builds a reply that answerTrade stamps and, on success, follows with the account's positions and
 * orders.
 */
#include "SimTradeServer.h"

#include "JsonRead.h"
#include "Protocol.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cmath>

namespace K = Protocol::Key;

namespace {

// moveQuotes runs on this tick; with three moves a second it lets one tick in 1000 / 100 / 3 = 3
// through (integer division), so each symbol moves about 3.3 times a second.
constexpr int QuoteTickMs = 100;
constexpr int MovesPerSecondPerSymbol = 3;
// Caps the request span: from is raised to at least to - period * 999, so no more than 1000
// period-aligned bar times fit.
constexpr int MaxHistoryBars = 1000;
// Intervals at or above this are answered as months of 30 days; smaller ones count as minutes.
constexpr int MonthlyPeriod = 40000;
// Statuses the protocol leaves to the server: bad volume, unknown ticket.
constexpr int InvalidVolumeStatus = 10014;
constexpr int InvalidRequestStatus = 10013;
// A market order's volume must lie in 100..1000000 and be a multiple of 100: 1500 passes, 150 and
// 50 are refused. The same bounds go out in the symbol list and in every quote.
constexpr qint64 MinVolume = 100;
constexpr qint64 MaxVolume = 1000000;
constexpr qint64 StepVolume = 100;

} // namespace

SimTradeServer::SimTradeServer(QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("velmarix-sim"), QWebSocketServer::NonSecureMode, this))
    , m_random(QRandomGenerator::securelySeeded())
{
    // name, description, path, digits, contract size, bid, spread, step
    const QList<SimInstrument> instruments{
        {"EURUSD", "Euro vs US Dollar", "Forex\\Majors", 5, 100000, 1.08450, 0.00012, 0.00004},
        {"GBPUSD", "Pound Sterling vs US Dollar", "Forex\\Majors", 5, 100000, 1.26720, 0.00015, 0.00005},
        {"USDJPY", "US Dollar vs Japanese Yen", "Forex\\Majors", 3, 100000, 151.320, 0.014, 0.006},
        {"USDCHF", "US Dollar vs Swiss Franc", "Forex\\Majors", 5, 100000, 0.90110, 0.00016, 0.00004},
        {"AUDUSD", "Australian Dollar vs US Dollar", "Forex\\Majors", 5, 100000, 0.65480, 0.00014, 0.00003},
        {"USDCAD", "US Dollar vs Canadian Dollar", "Forex\\Majors", 5, 100000, 1.35640, 0.00018, 0.00004},
        {"NZDUSD", "New Zealand Dollar vs US Dollar", "Forex\\Majors", 5, 100000, 0.59870, 0.00020, 0.00003},
        {"EURGBP", "Euro vs Pound Sterling", "Forex\\Crosses", 5, 100000, 0.85580, 0.00017, 0.00003},
        {"XAUUSD", "Gold vs US Dollar", "Metals", 2, 100, 2330.45, 0.30, 0.25},
        {"US500", "US 500 Index", "CFD\\Indices", 1, 1, 5210.5, 0.5, 0.8},
        {"GER40", "Germany 40 Index", "CFD\\Indices", 1, 1, 18150.0, 1.0, 2.0},
        {"UKOIL", "Brent Crude Oil", "CFD\\Energies", 2, 1000, 83.45, 0.04, 0.03},
    };
    m_instruments = instruments;
    for (SimInstrument& instrument : m_instruments) {
        // The day range starts at the opening bid, so the high and low in each quote cover the
        // walk since the server started.
        instrument.dayHigh = instrument.bid;
        instrument.dayLow = instrument.bid;
    }
    connect(m_server, &QWebSocketServer::newConnection, this, &SimTradeServer::onNewConnection);
    connect(&m_quoteTimer, &QTimer::timeout, this, &SimTradeServer::moveQuotes);
    // The walk starts at construction, before listen, and goes on with no client; quotes are only
    // sent to logged-in sockets.
    m_quoteTimer.start(QuoteTickMs);
}

SimTradeServer::~SimTradeServer()
{
    m_server->close();
}

bool SimTradeServer::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 SimTradeServer::port() const
{
    return m_server->serverPort();
}

QString SimTradeServer::errorString() const
{
    return m_server->errorString();
}

void SimTradeServer::send(QWebSocket* client, const QJsonObject& reply)
{
    client->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

void SimTradeServer::onNewConnection()
{
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& text) { onTextMessage(client, text); });
        // Only the socket's binding goes; its account stays in m_accounts, so logging in again
        // with the same number finds the same positions. The socket is deleted later because it is
        // still emitting this signal.
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_logins.remove(client);
            client->deleteLater();
        });
    }
}

void SimTradeServer::onTextMessage(QWebSocket* client, const QString& text)
{
    // Malformed text yields an empty object rather than an error; its request code then reads as
    // 0.
    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
    const int code = request.value(K::ReqCode).toInt();
    // Login is handled before the binding check so a fresh socket can log in; a second login on
    // the same socket rebinds it to the new number. Any other request from an unbound socket gets
    // no reply at all.
    if (code == Protocol::RequestCode::Login) {
        answerLogin(client, request);
        return;
    }
    if (!m_logins.contains(client))
        return;
    switch (code) {
    case Protocol::RequestCode::ChartHistory:
        sendChartHistory(client, request);
        break;
    case Protocol::RequestCode::Trade:
        answerTrade(client, request);
        break;
    case Protocol::RequestCode::TradeHistory:
        sendTradeHistory(client);
        break;
    default:
        break;
    }
}

void SimTradeServer::answerLogin(QWebSocket* client, const QJsonObject& request)
{
    // Read as a 64-bit number so account numbers beyond int fit; a missing Id reads as 0 and
    // becomes account 0. No password is checked.
    const qint64 login = request.value(K::Id).toVariant().toLongLong();
    m_logins.insert(client, login);
    QJsonObject reply{{K::ResCode, Protocol::ReplyCode::Login},
                      {K::State, 1},
                      {K::Login, login},
                      {K::IsInvestorPassword, false},
                      {K::Timezone, QStringLiteral("+00:00")}};
    reply.insert(QStringLiteral("name"), QStringLiteral("Demo Trader"));
    reply.insert(QStringLiteral("group"), QStringLiteral("demo\\usd-standard"));
    reply.insert(QStringLiteral("currency"), QStringLiteral("USD"));
    // The client gets the login reply, then the symbol list, then positions and orders;
    // sendAccount is what creates the account on a first login.
    send(client, reply);
    sendSymbolList(client);
    sendAccount(client);
}

void SimTradeServer::sendSymbolList(QWebSocket* client)
{
    QJsonArray symbols;
    for (const SimInstrument& instrument : qAsConst(m_instruments)) {
        symbols.append(QJsonObject{{K::Symbol, instrument.name},
                                   {K::Description, instrument.description},
                                   {K::Path, instrument.path},
                                   {K::Digits, instrument.digits},
                                   {K::SymbolContractSize, instrument.contractSize},
                                   {K::MinVolume, MinVolume},
                                   {K::MaxVolume, MaxVolume},
                                   {K::StepVolume, StepVolume}});
    }
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::SymbolList}, {K::Array, symbols}});
}

SimAccount& SimTradeServer::account(QWebSocket* client)
{
    // Callers run after the login check, so the socket is bound here; a new number gets its
    // account built and seeded once, and later logins reuse it unchanged.
    const qint64 login = m_logins.value(client);
    auto found = m_accounts.find(login);
    if (found == m_accounts.end()) {
        // The account resolves symbols through instrument(), so the pointers it gets lead into
        // m_instruments and see the live bid.
        found = m_accounts.emplace(login, SimAccount(login, [this](const QString& symbol) {
            return instrument(symbol);
        })).first;
        found->second.seed(QDateTime::currentSecsSinceEpoch());
    }
    return found->second;
}

const SimInstrument* SimTradeServer::instrument(const QString& symbol) const
{
    // Linear search by exact name; an unknown symbol gives nullptr, which becomes NoPrice for an
    // order and an empty bar list for history.
    for (const SimInstrument& instrument : m_instruments) {
        if (instrument.name == symbol)
            return &instrument;
    }
    return nullptr;
}

void SimTradeServer::sendAccount(QWebSocket* client)
{
    const SimAccount& state = account(client);
    send(client, state.positionsReply());
    send(client, state.ordersReply());
}

void SimTradeServer::sendTradeHistory(QWebSocket* client)
{
    // No closed trades are kept, so the history is an empty array tagged with the login.
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::TradeHistory},
                             {K::Login, m_logins.value(client)},
                             {K::Array, QJsonArray()}});
}

// Market orders, closing, deleting and close-all are carried out; every
// other request is refused as if the market were closed.
void SimTradeServer::answerTrade(QWebSocket* client, const QJsonObject& request)
{
    const int type = JsonRead::toInt(request.value(K::Type));
    if (type == Protocol::TradeType::AccountData) {
        sendAccount(client);
        return;
    }
    SimAccount& state = account(client);
    const int orderType = JsonRead::toInt(request.value(K::OrderType));
    QJsonObject response;
    // A new order is carried out only when it names an order type and that type is a market one;
    // pending types fall through to the refusal.
    if (type == Protocol::TradeType::NewOrder && request.contains(K::OrderType)
        && Protocol::OrderType::isMarket(orderType))
        response = openMarketPosition(state, request);
    else if (type == Protocol::TradeType::ClosePosition)
        response = closePosition(state, request);
    else if (type == Protocol::TradeType::DeletePending)
        response = deleteOrder(state, request);
    else if (type == Protocol::TradeType::CloseAll)
        response = closeAll(state, request);
    else
        response = QJsonObject{{K::Status, Protocol::TradeStatus::MarketClosed},
                               {K::Message, QStringLiteral("The simulated broker does not take this request")}};

    response.insert(K::ResCode, Protocol::ReplyCode::TradeResponse);
    response.insert(K::Login, m_logins.value(client));
    response.insert(K::Type, type);
    // Symbol, OrderType and OrderId are copied from the request only when the helper set none;
    // closePosition sets Symbol from the closed position, so that one wins over the request's.
    for (QLatin1String echoed : {K::Symbol, K::OrderType, K::OrderId}) {
        if (request.contains(echoed) && !response.contains(echoed))
            response.insert(echoed, request.value(echoed));
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    response.insert(K::ServerTime, now);
    response.insert(K::Timestamp, now);
    send(client, response);
    // Only a Done reply is followed by the account's fresh positions and orders, sent after the
    // trade reply.
    if (JsonRead::toInt(response.value(K::Status)) == Protocol::TradeStatus::Done)
        sendAccount(client);
}

// Fills at the current quote: a buy at the ask, a sell at the bid.
QJsonObject SimTradeServer::openMarketPosition(SimAccount& account, const QJsonObject& request)
{
    const SimInstrument* quote = instrument(JsonRead::toString(request.value(K::Symbol)));
    if (!quote)
        return {{K::Status, Protocol::TradeStatus::NoPrice}, {K::Message, QStringLiteral("Unknown symbol")}};
    const qint64 volume = JsonRead::toInt64(request.value(K::Volume));
    // Volume is checked after the symbol, so an unknown symbol with a bad volume reports NoPrice.
    if (volume < MinVolume || volume > MaxVolume || volume % StepVolume != 0)
        return {{K::Status, InvalidVolumeStatus}, {K::Message, QStringLiteral("Invalid volume")}};
    const bool sell = JsonRead::toInt(request.value(K::OrderType)) == Protocol::OrderType::Sell;
    const double price = sell ? quote->bid : quote->ask();
    // Margin is priced at the fill price, and any market type other than Sell fills as a buy; a
    // requirement equal to free margin still passes.
    if (account.marginFor(*quote, volume, price) > account.freeMargin())
        return {{K::Status, Protocol::TradeStatus::NoMoney}, {K::Message, QStringLiteral("Not enough money")}};
    const SimAccount::Position position =
        account.openPosition(*quote, sell, volume, JsonRead::toDouble(request.value(K::StopLoss)),
                             JsonRead::toDouble(request.value(K::TakeProfit)), QDateTime::currentSecsSinceEpoch());
    return {{K::Status, Protocol::TradeStatus::Done},
            {K::Message, QStringLiteral("Request executed")},
            {K::Ticket, position.ticket},
            {K::Volume, position.volume},
            {K::Price, position.openPrice},
            {K::StopLoss, position.sl},
            {K::TakeProfit, position.tp}};
}

QJsonObject SimTradeServer::closePosition(SimAccount& account, const QJsonObject& request)
{
    // OrderId carries the position's ticket; the reply gives it as both Ticket and PositionId.
    const std::optional<SimAccount::Position> closed =
        account.closePosition(JsonRead::toInt64(request.value(K::OrderId)));
    if (!closed)
        return {{K::Status, InvalidRequestStatus}, {K::Message, QStringLiteral("No such position")}};
    return {{K::Status, Protocol::TradeStatus::Done},
            {K::Message, QStringLiteral("Position closed")},
            {K::Symbol, closed->symbol},
            {K::Ticket, closed->ticket},
            {K::PositionId, closed->ticket},
            {K::Volume, closed->volume}};
}

QJsonObject SimTradeServer::deleteOrder(SimAccount& account, const QJsonObject& request)
{
    const std::optional<SimAccount::Order> deleted = account.deleteOrder(JsonRead::toInt64(request.value(K::OrderId)));
    if (!deleted)
        return {{K::Status, InvalidRequestStatus}, {K::Message, QStringLiteral("No such order")}};
    return {{K::Status, Protocol::TradeStatus::Done},
            {K::Message, QStringLiteral("Order deleted")},
            {K::Symbol, deleted->symbol},
            {K::Ticket, deleted->ticket},
            {K::Volume, deleted->volume}};
}

QJsonObject SimTradeServer::closeAll(SimAccount& account, const QJsonObject& request)
{
    // Reports Done even when nothing was closed ("0 positions closed"), so the account is resent
    // either way.
    const QList<SimAccount::Position> closed = account.closeAll(JsonRead::toInt(request.value(K::SubType)));
    return {{K::Status, Protocol::TradeStatus::Done},
            {K::Message, QStringLiteral("%1 positions closed").arg(closed.size())},
            {K::SubType, request.value(K::SubType)}};
}

// Bars from "from" up to "to" (-1: now), at most the newest 1000, walking
// back from the current price so the last bar meets the live quotes.
void SimTradeServer::sendChartHistory(QWebSocket* client, const QJsonObject& request)
{
    const QString symbol = request.value(K::Symbol).toString();
    const int interval = request.value(K::Interval).toInt();
    const SimInstrument* found = instrument(symbol);
    QJsonArray bars;
    // An unknown symbol or an interval of 0 or less still gets a reply, with no bars.
    if (found && interval > 0) {
        // Interval 15 gives 900-second bars; 40000 and above give 2592000.
        const qint64 period = interval >= MonthlyPeriod ? 30LL * 86400 : qint64(interval) * 60;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        qint64 to = request.value(K::To).toVariant().toLongLong();
        if (to < 0 || to > now)
            to = now;
        // For interval 1 and to = now, from is at least now - 59940, 999 periods back.
        const qint64 from = qMax<qint64>(request.value(K::From).toVariant().toLongLong(),
                                         to - period * (MaxHistoryBars - 1));
        // last rounds to down to a period boundary and first rounds from up: with period 60, to
        // 1000 gives 960, from 130 gives 180 and from 120 stays 120. If first passes last no bar
        // is made.
        const qint64 last = to - to % period;
        const qint64 first = from + (period - from % period) % period;
        // Bar size grows with the square root of the period in minutes: EURUSD at interval 60 gets
        // 0.00004 * sqrt(60) * 3, about 0.00093.
        const double barStep = found->step * std::sqrt(double(period) / 60.0) * 3;
        QList<QJsonObject> reversed;
        // The current bid is the newest bar's close, and each older bar closes at the next newer
        // bar's open, so bars join up and the last one meets the live quote. Bars are built newest
        // first and sent oldest first.
        double close = found->bid;
        for (qint64 time = last; time >= first; time -= period) {
            // Open lies within barStep of the close; high and low reach up to one more barStep
            // beyond them.
            const double open = close + barStep * (m_random.generateDouble() - 0.5) * 2;
            const double high = qMax(open, close) + barStep * m_random.generateDouble();
            const double low = qMin(open, close) - barStep * m_random.generateDouble();
            reversed.append(QJsonObject{{K::DateTime, time},
                                        {K::Open, found->rounded(open)},
                                        {K::High, found->rounded(high)},
                                        {K::Low, found->rounded(low)},
                                        {K::Close, found->rounded(close)}});
            close = open;
        }
        for (auto it = reversed.crbegin(); it != reversed.crend(); ++it)
            bars.append(*it);
    }
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::ChartHistory},
                             {K::Symbol, symbol},
                             {K::Interval, interval},
                             {K::Array, bars}});
}

void SimTradeServer::moveQuotes()
{
    const int chanceInTicks = 1000 / QuoteTickMs / MovesPerSecondPerSymbol;
    for (SimInstrument& instrument : m_instruments) {
        // bounded(3) is 0 one time in three; qMax keeps a bound of at least 1 should the division
        // give 0.
        if (m_random.bounded(qMax(1, chanceInTicks)) != 0)
            continue;
        const double move = instrument.step * (m_random.generateDouble() - 0.5) * 2;
        instrument.bid = instrument.rounded(qMax(instrument.step, instrument.bid + move));
        instrument.dayHigh = qMax(instrument.dayHigh, instrument.bid);
        instrument.dayLow = qMin(instrument.dayLow, instrument.bid);
        const QJsonObject price = quote(instrument);
        // Each moved symbol is sent at once to every logged-in socket.
        for (auto it = m_logins.cbegin(); it != m_logins.cend(); ++it)
            send(it.key(), price);
    }
}

QJsonObject SimTradeServer::quote(const SimInstrument& instrument) const
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const double ask = instrument.ask();
    // Ask highs and lows are the bid extremes plus the fixed spread; Timestamp and ServerTime are
    // seconds and TimeMsc milliseconds from one clock reading.
    return QJsonObject{{K::ResCode, Protocol::ReplyCode::Price},
                       {K::Symbol, instrument.name},
                       {K::Timestamp, nowMs / 1000},
                       {K::ServerTime, nowMs / 1000},
                       {K::TimeMsc, nowMs},
                       {K::Bid, instrument.bid},
                       {K::Ask, ask},
                       {K::Volume, 0},
                       {K::Digits, instrument.digits},
                       {K::BidHigh, instrument.dayHigh},
                       {K::BidLow, instrument.dayLow},
                       {K::AskHigh, instrument.rounded(instrument.dayHigh + instrument.spread)},
                       {K::AskLow, instrument.rounded(instrument.dayLow + instrument.spread)},
                       {K::MinVolume, MinVolume},
                       {K::MaxVolume, MaxVolume},
                       {K::StepVolume, StepVolume}};
}
