/*
 * Runs a TradeServerPeer and two timers on a private thread. Every change from outside goes
 * through runThere, which blocks the caller until it is done; incoming frames and timer ticks are
 * handled on that thread too.
 */
#include "ThreadedTradeServer.h"

#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QTimer>

namespace {

constexpr int QuoteBatchMs = 10;

} // namespace

ThreadedTradeServer::ThreadedTradeServer(TradeReply tradeReply)
    : m_tradeReply(std::move(tradeReply))
{
    // Moved before the thread starts, so setUp and every slot of this object run on m_thread.
    moveToThread(&m_thread);
    m_thread.start();
    runThere([this] { setUp(); });
}

ThreadedTradeServer::~ThreadedTradeServer()
{
    // The peer and the timers are destroyed on their own thread, before its event loop stops.
    runThere([this] { tearDown(); });
    m_thread.quit();
    m_thread.wait();
}

void ThreadedTradeServer::runThere(const std::function<void()>& work)
{
    // A blocking queued call deadlocks if made from m_thread itself, so the public methods must be
    // called from another thread.
    QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

// The peer and the timers are made on the server's thread, so their
// sockets and timeouts live there.
void ThreadedTradeServer::setUp()
{
    m_peer = std::make_unique<TradeServerPeer>();
    m_trades = std::make_unique<QTimer>();
    m_quotes = std::make_unique<QTimer>();
    m_trades->setTimerType(Qt::PreciseTimer);
    m_quotes->setTimerType(Qt::PreciseTimer);
    listening = m_peer->listen();
    url = m_peer->url();
    connect(m_peer.get(), &TradeServerPeer::clientConnected, this, [this] { ++connections; });
    connect(m_peer.get(), &TradeServerPeer::frameReceived, this, &ThreadedTradeServer::answer);
    connect(m_trades.get(), &QTimer::timeout, this, &ThreadedTradeServer::trade);
    connect(m_quotes.get(), &QTimer::timeout, this, &ThreadedTradeServer::quotes);
}

void ThreadedTradeServer::tearDown()
{
    m_trades.reset();
    m_quotes.reset();
    m_peer.reset();
}

void ThreadedTradeServer::setTradeRate(int perSecond)
{
    runThere([this, perSecond] {
        if (perSecond > 0)
            m_trades->start(1000 / perSecond);
        else
            m_trades->stop();
    });
}

void ThreadedTradeServer::setQuoteRate(const QString& symbol, int perSecond)
{
    runThere([this, symbol, perSecond] {
        m_quoteSymbol = symbol;
        // 500 a second gives 5 quotes per 10 ms batch; below 100 a second the integer result is 0
        // and quotes stop.
        m_quotesPerBatch = perSecond * QuoteBatchMs / 1000;
        if (m_quotesPerBatch > 0)
            m_quotes->start(QuoteBatchMs);
        else
            m_quotes->stop();
    });
}

void ThreadedTradeServer::push(const QJsonObject& reply)
{
    runThere([this, reply] { m_peer->push(reply); });
}

void ThreadedTradeServer::answer(const QString& text)
{
    // Matches on the raw text, so only a compact req_code of 5, with no space, counts.
    if (!text.contains(QLatin1String("\"req_code\":5")))
        return;
    ++historyRequests;
    m_peer->push(TradeReplies::tradeHistory(trades));
    ++historyReplies;
}

void ThreadedTradeServer::trade()
{
    m_peer->push(m_tradeReply(++trades));
}

void ThreadedTradeServer::quotes()
{
    for (int i = 0; i < m_quotesPerBatch; ++i) {
        // The bid steps by 1e-5 through 1000 values starting at 1.1, then starts over.
        const double bid = 1.1 + (m_quote++ % 1000) * 1e-5;
        m_peer->push(TradeReplies::price({m_quoteSymbol, bid, bid + 1e-4, 5}));
    }
}
