#include "SimTradeServer.h"

#include "Protocol.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cmath>

namespace K = Protocol::Key;

namespace {

constexpr int QuoteTickMs = 100;
constexpr int MovesPerSecondPerSymbol = 3;
constexpr int MaxHistoryBars = 1000;
constexpr int MonthlyPeriod = 40000;

double rounded(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

} // namespace

SimTradeServer::SimTradeServer(QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("velmarix-sim"), QWebSocketServer::NonSecureMode, this))
    , m_random(QRandomGenerator::securelySeeded())
{
    // name, description, path, digits, contract size, bid, spread, step
    const QList<Instrument> instruments{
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
    for (Instrument& instrument : m_instruments) {
        instrument.dayHigh = instrument.bid;
        instrument.dayLow = instrument.bid;
    }
    connect(m_server, &QWebSocketServer::newConnection, this, &SimTradeServer::onNewConnection);
    connect(&m_quoteTimer, &QTimer::timeout, this, &SimTradeServer::moveQuotes);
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
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_logins.remove(client);
            client->deleteLater();
        });
    }
}

void SimTradeServer::onTextMessage(QWebSocket* client, const QString& text)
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
        sendTradeHistory(client);
        break;
    default:
        break;
    }
}

void SimTradeServer::answerLogin(QWebSocket* client, const QJsonObject& request)
{
    const qint64 login = request.value(K::Id).toVariant().toLongLong();
    m_logins.insert(client, login);
    QJsonObject reply{{K::ResCode, Protocol::ReplyCode::Login},
                      {K::State, 1},
                      {K::Login, login},
                      {K::IsInvestorPassword, false},
                      {K::Timezone, QStringLiteral("+00:00")}};
    reply.insert(QStringLiteral("name"), QStringLiteral("Simulated Trader"));
    reply.insert(QStringLiteral("group"), QStringLiteral("demo\\sim"));
    reply.insert(QStringLiteral("currency"), QStringLiteral("USD"));
    send(client, reply);
    sendSymbolList(client);
    sendAccount(client);
}

void SimTradeServer::sendSymbolList(QWebSocket* client)
{
    QJsonArray symbols;
    for (const Instrument& instrument : qAsConst(m_instruments)) {
        symbols.append(QJsonObject{{K::Symbol, instrument.name},
                                   {K::Description, instrument.description},
                                   {K::Path, instrument.path},
                                   {K::Digits, instrument.digits},
                                   {K::SymbolContractSize, instrument.contractSize},
                                   {K::MinVolume, 100},
                                   {K::MaxVolume, 1000000},
                                   {K::StepVolume, 100}});
    }
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::SymbolList}, {K::Array, symbols}});
}

// An empty account: no positions, no pending orders.
void SimTradeServer::sendAccount(QWebSocket* client)
{
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::OpenPositions},
                             {K::Login, m_logins.value(client)},
                             {K::Balance, 10000.0},
                             {K::Margin, 0.0},
                             {K::Credit, 0.0},
                             {K::IsLast, 1},
                             {K::Array, QJsonArray()}});
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::PendingOrders},
                             {K::Login, m_logins.value(client)},
                             {K::Array, QJsonArray()}});
}

void SimTradeServer::sendTradeHistory(QWebSocket* client)
{
    send(client, QJsonObject{{K::ResCode, Protocol::ReplyCode::TradeHistory},
                             {K::Login, m_logins.value(client)},
                             {K::Array, QJsonArray()}});
}

// Account data is answered; every order is refused, since nothing is traded.
void SimTradeServer::answerTrade(QWebSocket* client, const QJsonObject& request)
{
    const int type = request.value(K::Type).toInt();
    if (type == Protocol::TradeType::AccountData) {
        sendAccount(client);
        return;
    }
    QJsonObject response{{K::ResCode, Protocol::ReplyCode::TradeResponse},
                         {K::Login, m_logins.value(client)},
                         {K::Type, type},
                         {K::Status, Protocol::TradeStatus::MarketClosed},
                         {K::Message, QStringLiteral("The simulated account does not trade")}};
    if (request.contains(K::Symbol))
        response.insert(K::Symbol, request.value(K::Symbol));
    if (request.contains(K::OrderType))
        response.insert(K::OrderType, request.value(K::OrderType));
    send(client, response);
}

// Bars from "from" up to "to" (-1: now), at most the newest 1000, walking
// back from the current price so the last bar meets the live quotes.
void SimTradeServer::sendChartHistory(QWebSocket* client, const QJsonObject& request)
{
    const QString symbol = request.value(K::Symbol).toString();
    const int interval = request.value(K::Interval).toInt();
    auto found = std::find_if(m_instruments.cbegin(), m_instruments.cend(),
                              [&](const Instrument& i) { return i.name == symbol; });
    QJsonArray bars;
    if (found != m_instruments.cend() && interval > 0) {
        const qint64 period = interval >= MonthlyPeriod ? 30LL * 86400 : qint64(interval) * 60;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        qint64 to = request.value(K::To).toVariant().toLongLong();
        if (to < 0 || to > now)
            to = now;
        const qint64 from = qMax<qint64>(request.value(K::From).toVariant().toLongLong(),
                                         to - period * (MaxHistoryBars - 1));
        const qint64 last = to - to % period;
        const qint64 first = from + (period - from % period) % period;
        const double barStep = found->step * std::sqrt(double(period) / 60.0) * 3;
        QList<QJsonObject> reversed;
        double close = found->bid;
        for (qint64 time = last; time >= first; time -= period) {
            const double open = close + barStep * (m_random.generateDouble() - 0.5) * 2;
            const double high = qMax(open, close) + barStep * m_random.generateDouble();
            const double low = qMin(open, close) - barStep * m_random.generateDouble();
            reversed.append(QJsonObject{{K::DateTime, time},
                                        {K::Open, rounded(open, found->digits)},
                                        {K::High, rounded(high, found->digits)},
                                        {K::Low, rounded(low, found->digits)},
                                        {K::Close, rounded(close, found->digits)}});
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
    for (Instrument& instrument : m_instruments) {
        if (m_random.bounded(qMax(1, chanceInTicks)) != 0)
            continue;
        const double move = instrument.step * (m_random.generateDouble() - 0.5) * 2;
        instrument.bid = rounded(qMax(instrument.step, instrument.bid + move), instrument.digits);
        instrument.dayHigh = qMax(instrument.dayHigh, instrument.bid);
        instrument.dayLow = qMin(instrument.dayLow, instrument.bid);
        const QJsonObject price = quote(instrument);
        for (auto it = m_logins.cbegin(); it != m_logins.cend(); ++it)
            send(it.key(), price);
    }
}

QJsonObject SimTradeServer::quote(const Instrument& instrument) const
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const double ask = rounded(instrument.bid + instrument.spread, instrument.digits);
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
                       {K::AskHigh, rounded(instrument.dayHigh + instrument.spread, instrument.digits)},
                       {K::AskLow, rounded(instrument.dayLow + instrument.spread, instrument.digits)},
                       {K::MinVolume, 100},
                       {K::MaxVolume, 1000000},
                       {K::StepVolume, 100}};
}
