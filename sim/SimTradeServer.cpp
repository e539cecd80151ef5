#include "SimTradeServer.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "SimTradeRequest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace K = Protocol::Key;

namespace {

constexpr int MaxHistoryBars = 1000;
constexpr int MonthlyPeriod = 40000;
constexpr int ExpiryCheckMs = 1000;

// A connection by its peer's address and port: what a WebSocket and the
// TCP connection under it both tell.
template <typename Socket>
QString peerOf(const Socket* socket)
{
    return socket->peerAddress().toString() + QLatin1Char('/') + QString::number(socket->peerPort());
}

// A waiting request as the bounds on waiting characters count it.
qint64 heldChars(const QString& request)
{
    return request.size() + SimTradeServer::RequestOverheadChars;
}

} // namespace

SimTradeServer::SimTradeServer(const Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_server(new QWebSocketServer(QStringLiteral("velmarix-sim"), QWebSocketServer::NonSecureMode, this))
    , m_market(settings.symbols, settings.movesPerSecond, settings.seed,
               settings.seedTrades ? SimAccount::openingWaypoints() : QList<SimPriceWalk::Waypoint>())
{
    connect(&m_listener, &SimListener::accepted, this, &SimTradeServer::onAccepted);
    // Out of files: the connection of least use makes room for the next.
    connect(&m_listener, &SimListener::acceptFailed, this, [this] { closeOldestWaiting(); });
    connect(m_server, &QWebSocketServer::newConnection, this, &SimTradeServer::onNewConnection);
    m_clock.start();
    connect(&m_deadlineTimer, &QTimer::timeout, this, &SimTradeServer::closeLateLogins);
    m_deadlineTimer.start(qBound(10, m_settings.loginDeadlineMs / 4, 1000));
    connect(&m_market, &SimMarket::quoteChanged, this, &SimTradeServer::onQuoteChanged);
    connect(&m_expiryTimer, &QTimer::timeout, this, [this] { expireOrders(QDateTime::currentSecsSinceEpoch()); });
    m_expiryTimer.start(ExpiryCheckMs);
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(PublishIntervalMs);
    connect(&m_publishTimer, &QTimer::timeout, this, &SimTradeServer::publishChanged);
}

// Connections still in their handshake belong to no object: closed, the
// WebSocket server deletes them.
SimTradeServer::~SimTradeServer()
{
    m_listener.close();
    const std::map<quint64, Waiting> waiting = std::exchange(m_waiting, {});
    for (const auto& entry : waiting) {
        if (entry.second.socket)
            entry.second.socket->abort();
    }
}

bool SimTradeServer::listen(const QHostAddress& address, quint16 port)
{
    return m_listener.listen(address, port);
}

quint16 SimTradeServer::port() const
{
    return m_listener.port();
}

QString SimTradeServer::errorString() const
{
    return m_listener.errorString();
}

bool SimTradeServer::setBid(const QString& symbol, double bid)
{
    return m_market.setBid(symbol, bid);
}

// A client that leaves too much unread is dropped, later in this pass of
// the event loop, so no walk over the connections loses its place.
void SimTradeServer::send(QWebSocket* client, const QJsonObject& reply)
{
    if (m_dropped.contains(client))
        return;
    sendText(client, QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

void SimTradeServer::sendText(QWebSocket* client, const QString& text)
{
    if (m_dropped.contains(client))
        return;
    if (client->bytesToWrite() > MaxQueuedBytes) {
        qWarning("velmarix-sim: dropping a client that leaves %lld bytes unread", qlonglong(client->bytesToWrite()));
        drop(client);
        return;
    }
    client->sendTextMessage(text);
    noteQueued(client);
}

void SimTradeServer::noteQueued(QWebSocket* client)
{
    if (m_dropped.contains(client) || client->state() != QAbstractSocket::ConnectedState)
        return;
    qint64& queued = m_queued[client];
    m_queuedTotal += client->bytesToWrite() - queued;
    queued = client->bytesToWrite();
    // A dropped client is out of m_queued, so each pass drops another.
    while (m_queuedTotal > m_settings.maxTotalQueuedBytes && !m_queued.isEmpty()) {
        const auto most = std::max_element(m_queued.begin(), m_queued.end());
        qWarning("velmarix-sim: dropping the client that leaves the most unread, %lld bytes, of %lld unsent to all",
                 qlonglong(most.value()), qlonglong(m_queuedTotal));
        drop(most.key());
    }
}

void SimTradeServer::forgetQueued(QWebSocket* client)
{
    if (const auto queued = m_queued.find(client); queued != m_queued.end()) {
        m_queuedTotal -= queued.value();
        m_queued.erase(queued);
    }
}

// The client goes later in this pass of the event loop; from now on neither
// what it was sent nor what it asked counts towards any bound, and it has no
// turn.
void SimTradeServer::drop(QWebSocket* client)
{
    m_dropped.insert(client);
    forgetQueued(client);
    releaseHeld(client);
    QTimer::singleShot(0, client, [client] { client->abort(); });
}

// Beyond the bound a new connection takes the place of the oldest that has
// not logged in; with every one logged in it is closed at once, so the
// broker never runs out of files while logged-in clients keep theirs.
void SimTradeServer::onAccepted(QTcpSocket* socket)
{
    if (m_open.size() >= qMax(1, m_settings.maxConnections) && !closeOldestWaiting()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const quint64 serial = ++m_accepted;
    const QString peer = peerOf(socket);
    m_open.insert(serial);
    m_waiting.emplace(serial, Waiting{socket, peer, m_clock.elapsed()});
    m_waitingByPeer.insert(peer, serial);
    connect(socket, &QTcpSocket::disconnected, this, [this, serial] { onSocketGone(serial); });
    m_server->handleConnection(socket);
}

void SimTradeServer::onSocketGone(quint64 serial)
{
    m_open.remove(serial);
    if (const auto waiting = m_waiting.find(serial); waiting != m_waiting.end()) {
        // The peer's port may have come back on a newer connection.
        if (m_waitingByPeer.value(waiting->second.peer) == serial)
            m_waitingByPeer.remove(waiting->second.peer);
        m_waiting.erase(waiting);
    }
}

bool SimTradeServer::closeOldestWaiting()
{
    if (m_waiting.empty())
        return false;
    const auto oldest = m_waiting.begin();
    const quint64 serial = oldest->first;
    const QPointer<QTcpSocket> socket = oldest->second.socket;
    onSocketGone(serial);
    if (socket)
        socket->abort();
    return true;
}

void SimTradeServer::closeLateLogins()
{
    const qint64 due = m_clock.elapsed() - m_settings.loginDeadlineMs;
    while (!m_waiting.empty() && m_waiting.begin()->second.acceptedMs <= due)
        closeOldestWaiting();
}

// An answer to a request of the client's own goes out whatever waits before
// it: requests wait while much waits unsent (see onTextMessage), so what a
// reading client asked for never takes it past its own bound. Only the
// bound of all clients together could drop it, with scores of clients
// taking their largest answers at once (see MaxTotalQueuedBytes).
void SimTradeServer::answer(QWebSocket* client, const QJsonObject& reply)
{
    if (m_dropped.contains(client))
        return;
    client->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    noteQueued(client);
}

void SimTradeServer::onNewConnection()
{
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        // Larger messages close the connection (close code 1009) before
        // they are read whole.
        client->setMaxAllowedIncomingFrameSize(MaxIncomingBytes);
        client->setMaxAllowedIncomingMessageSize(MaxIncomingBytes);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& text) { onTextMessage(client, text); });
        connect(client, &QWebSocket::disconnected, this, [this, client] { onDisconnected(client); });
        connect(client, &QWebSocket::bytesWritten, this, [this, client] { onClientWrote(client); });
    }
}

void SimTradeServer::onDisconnected(QWebSocket* client)
{
    if (const auto login = m_logins.find(client); login != m_logins.end()) {
        touch(login.value());
        m_logins.erase(login);
    }
    m_dropped.remove(client);
    forgetQueued(client);
    releaseHeld(client);
    client->deleteLater();
}

// Each request waits in its client's queue and is answered at the client's
// turn, so a burst of requests from one client costs the others no more
// than a turn each, quotes go out between its slices, and its answers come
// in the order it asked. While much waits unsent for a client it has no
// turn: a client that asks much and reads slowly is answered at its own
// pace, and one that goes on asking without reading is dropped once too
// many requests wait; so is one that asks far faster than it is answered.
void SimTradeServer::onTextMessage(QWebSocket* client, const QString& text)
{
    if (m_dropped.contains(client))
        return;
    Held& held = m_held[client];
    held.requests.append(text);
    held.chars += heldChars(text);
    m_heldChars += heldChars(text);
    if (dropOverAsking(client, held))
        return;
    if (m_heldChars > MaxAllQueuedChars) {
        dropMostWaiting();
        if (m_dropped.contains(client))
            return;
    }
    if (client->bytesToWrite() <= AnswerBacklogBytes)
        giveTurn(client);
}

bool SimTradeServer::dropOverAsking(QWebSocket* client, const Held& held)
{
    const bool unread = client->bytesToWrite() > AnswerBacklogBytes;
    if (held.chars <= MaxQueuedChars
        && (!unread || (held.requests.size() <= MaxHeldRequests && held.chars <= MaxHeldChars)))
        return false;
    qWarning("velmarix-sim: dropping a client that leaves %lld bytes unread and waits for %d answers",
             qlonglong(client->bytesToWrite()), int(held.requests.size()));
    drop(client);
    return true;
}

// What all clients have waiting is bounded too, as a flood from many
// connections at once would otherwise hold each one's bound.
void SimTradeServer::dropMostWaiting()
{
    auto most = m_held.begin();
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if (it->chars > most->chars)
            most = it;
    }
    if (most == m_held.end())
        return;
    qWarning("velmarix-sim: dropping the client with the most requests waiting (%d) of all that wait",
             int(most->requests.size()));
    drop(most.key());
}

void SimTradeServer::giveTurn(QWebSocket* client)
{
    const auto held = m_held.find(client);
    if (held == m_held.end() || held->inTurn)
        return;
    held->inTurn = true;
    m_turns.push_back(client);
    scheduleSlice();
}

void SimTradeServer::scheduleSlice()
{
    if (std::exchange(m_sliceDue, true))
        return;
    QMetaObject::invokeMethod(this, &SimTradeServer::serveSlice, Qt::QueuedConnection);
}

// One request of each client in turn; a client that has much unsent waits
// out of turn until it has read (see onClientWrote).
void SimTradeServer::serveSlice()
{
    m_sliceDue = false;
    QElapsedTimer clock;
    clock.start();
    while (!m_turns.empty() && clock.nsecsElapsed() < SliceNanoseconds) {
        QWebSocket* client = m_turns.front();
        m_turns.pop_front();
        const auto held = m_held.find(client);
        if (held == m_held.end())
            continue;
        held->inTurn = false;
        if (dropOverAsking(client, *held) || client->bytesToWrite() > AnswerBacklogBytes)
            continue;
        const QString text = held->requests.takeFirst();
        held->chars -= heldChars(text);
        m_heldChars -= heldChars(text);
        if (held->requests.isEmpty()) {
            releaseHeld(client);
        } else {
            held->inTurn = true;
            m_turns.push_back(client);
        }
        serve(client, text);
    }
    if (!m_turns.empty())
        scheduleSlice();
}

void SimTradeServer::onClientWrote(QWebSocket* client)
{
    noteQueued(client);
    if (!m_dropped.contains(client) && client->bytesToWrite() <= AnswerBacklogBytes)
        giveTurn(client);
}

void SimTradeServer::releaseHeld(QWebSocket* client)
{
    const auto held = m_held.find(client);
    if (held == m_held.end())
        return;
    if (held->inTurn)
        m_turns.erase(std::find(m_turns.begin(), m_turns.end(), client));
    m_heldChars -= held->chars;
    m_held.erase(held);
}

void SimTradeServer::serve(QWebSocket* client, const QString& text)
{
    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
    const int code = request.value(K::ReqCode).toInt();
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
        sendTradeHistory(client, request);
        break;
    default:
        break;
    }
}

// A login whose account number is no such number is refused as a trade
// request with a key of the wrong kind is, and changes nothing.
void SimTradeServer::answerLogin(QWebSocket* client, const QJsonObject& request)
{
    qint64 login = 0;
    if (const std::optional<SimTradeResult> unsound = SimTradeRequest::readLogin(request, login)) {
        QJsonObject reply = unsound->toJson();
        reply.remove(K::Status);
        reply.insert(K::ResCode, Protocol::ReplyCode::Login);
        reply.insert(K::State, 0);
        answer(client, reply);
        return;
    }
    if (!makeRoom(login)) {
        answer(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::Login}, {K::State, 0}, {K::Login, login}});
        return;
    }
    if (const auto previous = m_logins.find(client); previous != m_logins.end())
        touch(previous.value());
    m_logins.insert(client, login);
    if (const auto waiting = m_waitingByPeer.find(peerOf(client)); waiting != m_waitingByPeer.end()) {
        m_waiting.erase(waiting.value());
        m_waitingByPeer.erase(waiting);
    }
    touch(login);
    account(login);
    QJsonObject reply{{K::ResCode, Protocol::ReplyCode::Login},
                      {K::State, 1},
                      {K::Login, login},
                      {K::IsInvestorPassword, false},
                      {K::Timezone, QStringLiteral("+00:00")}};
    reply.insert(K::AccountName, QStringLiteral("Demo Trader"));
    reply.insert(K::AccountGroup, QStringLiteral("demo\\usd-standard"));
    reply.insert(K::Currency, QStringLiteral("USD"));
    answer(client, reply);
    sendSymbolList(client);
    sendQuotes(client);
    sendAccount(client, true);
    // The drop mode: the line goes dead as a broken network would leave it.
    if (m_settings.dropAfterSeconds > 0)
        QTimer::singleShot(m_settings.dropAfterSeconds * 1000, client, [client] { client->abort(); });
}

void SimTradeServer::sendSymbolList(QWebSocket* client)
{
    QJsonArray symbols;
    for (const SimInstrument& instrument : m_market.instruments()) {
        symbols.append(QJsonObject{{K::Symbol, instrument.name},
                                   {K::Description, instrument.description},
                                   {K::Path, instrument.path},
                                   {K::Digits, instrument.digits},
                                   {K::SymbolContractSize, instrument.contractSize},
                                   {K::MinVolume, SimOrderRules::MinVolume},
                                   {K::MaxVolume, SimOrderRules::MaxVolume},
                                   {K::StepVolume, SimOrderRules::StepVolume}});
    }
    answer(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::SymbolList}, {K::Array, symbols}});
}

// Each symbol's price at once, so the market watch is filled even when the
// prices stand still.
void SimTradeServer::sendQuotes(QWebSocket* client)
{
    for (const SimInstrument& instrument : m_market.instruments())
        answer(client, quote(instrument));
}

bool SimTradeServer::makeRoom(qint64 login)
{
    if (m_accounts.size() < size_t(qMax(1, m_settings.maxAccounts)) || m_accounts.count(login) > 0)
        return true;
    QSet<qint64> connected;
    for (qint64 used : qAsConst(m_logins))
        connected.insert(used);
    auto oldest = m_accounts.end();
    for (auto it = m_accounts.begin(); it != m_accounts.end(); ++it) {
        if (!connected.contains(it->first)
            && (oldest == m_accounts.end() || m_lastUse.value(it->first) < m_lastUse.value(oldest->first)))
            oldest = it;
    }
    if (oldest == m_accounts.end())
        return false;
    m_lastUse.remove(oldest->first);
    m_changed.remove(oldest->first);
    m_accounts.erase(oldest);
    return true;
}

void SimTradeServer::touch(qint64 login)
{
    m_lastUse.insert(login, ++m_uses);
}

SimAccount& SimTradeServer::account(qint64 login)
{
    auto found = m_accounts.find(login);
    if (found == m_accounts.end()) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        found = m_accounts
                    .emplace(login, SimAccount(
                                        login, m_settings.deposit, now,
                                        [this](const QString& symbol) { return m_market.find(symbol); },
                                        m_settings.historyLimit))
                    .first;
        if (m_settings.seedTrades)
            found->second.seed(now,
                               [this](const QString& symbol, qint64 time) { return m_market.bidAt(symbol, time); });
    }
    return found->second;
}

void SimTradeServer::sendAccount(QWebSocket* client, bool asked)
{
    const auto found = m_accounts.find(m_logins.value(client));
    if (found == m_accounts.end())
        return;
    const QJsonObject positions = found->second.positionsReply();
    const QJsonObject orders = found->second.ordersReply();
    asked ? answer(client, positions) : send(client, positions);
    asked ? answer(client, orders) : send(client, orders);
}

void SimTradeServer::publishAccount(qint64 login)
{
    m_changed.insert(login);
    if (!m_publishTimer.isActive())
        m_publishTimer.start();
}

void SimTradeServer::publishChanged()
{
    const QSet<qint64> changed = std::exchange(m_changed, {});
    for (auto it = m_logins.cbegin(); it != m_logins.cend(); ++it) {
        if (changed.contains(it.value()))
            sendAccount(it.key(), false);
    }
}

// The account's history of the period asked for: "to" below 0 is no end.
void SimTradeServer::sendTradeHistory(QWebSocket* client, const QJsonObject& request)
{
    const qint64 from = JsonRead::toInt64(request.value(K::From));
    const qint64 to = request.contains(K::To) ? JsonRead::toInt64(request.value(K::To)) : -1;
    answer(client, account(m_logins.value(client)).historyReply(from, to));
}

void SimTradeServer::answerTrade(QWebSocket* client, const QJsonObject& request)
{
    SimTradeRequest read;
    const std::optional<SimTradeRequest::Refusal> unsound = SimTradeRequest::read(request, read);
    if (!unsound && read.type == Protocol::TradeType::AccountData) {
        sendAccount(client, true);
        return;
    }
    const qint64 login = m_logins.value(client);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const SimTradeResult result =
        unsound                        ? unsound->result
        : m_settings.refuseStatus != 0 ? SimTradeResult::refused(
              m_settings.refuseStatus, QStringLiteral("Refused by the simulated broker"),
              QStringLiteral("This run refuses every trade request (--refuse %1)").arg(m_settings.refuseStatus))
                                       : carryOut(account(login), read, now);

    QJsonObject response = result.toJson();
    response.insert(K::ResCode, Protocol::ReplyCode::TradeResponse);
    response.insert(K::Login, login);
    response.insert(K::Type, JsonRead::toInt(request.value(K::Type)));
    // The request's own keys go back as sent, but for the one refused.
    for (QLatin1String echoed : {K::Symbol, K::OrderType, K::OrderId}) {
        if (request.contains(echoed) && !response.contains(echoed) && !(unsound && unsound->key == echoed))
            response.insert(echoed, request.value(echoed));
    }
    response.insert(K::ServerTime, now);
    response.insert(K::Timestamp, now);
    answer(client, response);
    if (result.isDone())
        publishAccount(login);
}

SimTradeResult SimTradeServer::carryOut(SimAccount& account, const SimTradeRequest& request, qint64 now)
{
    namespace T = Protocol::TradeType;
    const int orderType = request.order.type;
    switch (request.type) {
    case T::NewOrder:
        if (!request.hasOrderType)
            return SimTradeResult::refused(Protocol::TradeStatus::InvalidOrderType,
                                           QStringLiteral("Invalid order type"),
                                           QStringLiteral("The request names no order type (\"order_type\")"));
        if (Protocol::OrderType::isMarket(orderType))
            return account.marketOrder(request.order, now);
        return account.placeOrder(request.order, now);
    case T::ModifyPending:
        return account.modifyOrder(request.ticket, request.order, now);
    case 2: // a position's stop loss and take profit
        return account.modifyPosition(request.ticket, request.order.sl, request.order.tp);
    case T::DeletePending:
        return account.deleteOrder(request.ticket, now);
    case T::ClosePosition:
        return account.closePosition(request.ticket, now);
    case T::CloseAll: {
        SimTradeResult result = account.closeAll(request.closeMode, now);
        result.fields.insert(K::SubType, request.closeMode);
        return result;
    }
    case T::CloseBy:
        return account.closeBy(request.ticket, request.byTicket, now);
    default:
        return SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("Invalid request"),
                                       QStringLiteral("Request type %1 is not served here").arg(request.type));
    }
}

// Bars from "from" up to "to" (-1: now), at most the newest 1000, from the
// market's walk, so the last bar meets the live quotes.
void SimTradeServer::sendChartHistory(QWebSocket* client, const QJsonObject& request)
{
    const QString symbol = request.value(K::Symbol).toString();
    const int interval = request.value(K::Interval).toInt();
    QJsonArray bars;
    if (m_market.find(symbol) && interval > 0) {
        const qint64 period = interval >= MonthlyPeriod ? 30LL * 86400 : qint64(interval) * 60;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        qint64 to = request.value(K::To).toVariant().toLongLong();
        if (to < 0 || to > now)
            to = now;
        const qint64 from =
            qMax<qint64>(request.value(K::From).toVariant().toLongLong(), to - period * (MaxHistoryBars - 1));
        const qint64 last = to - to % period;
        const qint64 first = from + (period - from % period) % period;
        for (const SimPriceWalk::Bar& bar : m_market.bars(symbol, first, last, period)) {
            bars.append(QJsonObject{{K::DateTime, bar.time},
                                    {K::Open, bar.open},
                                    {K::High, bar.high},
                                    {K::Low, bar.low},
                                    {K::Close, bar.close}});
        }
    }
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::ChartHistory},
                             {K::Symbol, symbol},
                             {K::Interval, interval},
                             {K::Array, bars}});
}

// The quote goes out first; what it fills or closes follows as account data.
void SimTradeServer::onQuoteChanged(const QString& symbol)
{
    const SimInstrument* instrument = m_market.find(symbol);
    if (!instrument)
        return;
    // Made once, whatever the number of clients.
    const QString price = QString::fromUtf8(QJsonDocument(quote(*instrument)).toJson(QJsonDocument::Compact));
    for (auto it = m_logins.cbegin(); it != m_logins.cend(); ++it)
        sendText(it.key(), price);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (auto& [login, state] : m_accounts) {
        if (state.onQuote(symbol, now))
            publishAccount(login);
    }
}

void SimTradeServer::expireOrders(qint64 now)
{
    for (auto& [login, state] : m_accounts) {
        if (state.expireOrders(now))
            publishAccount(login);
    }
}

QJsonObject SimTradeServer::quote(const SimInstrument& instrument) const
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const double ask = instrument.ask();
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
                       {K::MinVolume, SimOrderRules::MinVolume},
                       {K::MaxVolume, SimOrderRules::MaxVolume},
                       {K::StepVolume, SimOrderRules::StepVolume}};
}
