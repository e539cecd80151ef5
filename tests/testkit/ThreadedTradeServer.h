#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class TradeServerPeer;

// A trade server on a thread of its own, so it keeps sending and answering
// while the GUI thread is busy or blocked: a loopback TradeServerPeer that
// pushes a changed open-positions reply per trade at a set rate (a script
// trading), quotes at a set rate, and answers every trade-history request
// with a reply holding all the trades so far. The counters are read from
// any thread.
class ThreadedTradeServer : public QObject
{
public:
    // The reply pushed for a trade, given the number of trades so far.
    using TradeReply = std::function<QJsonObject(int trades)>;

    std::atomic<int> trades{0};
    std::atomic<int> historyRequests{0};
    std::atomic<int> historyReplies{0};
    std::atomic<int> connections{0};
    std::atomic<bool> listening{false};
    QString url; // set before the constructor returns

    explicit ThreadedTradeServer(TradeReply tradeReply);
    ~ThreadedTradeServer() override;

    // Trades a second; 0 stops trading.
    void setTradeRate(int perSecond);
    // Quotes of `symbol` a second, sent in a batch every 10 ms; 0 stops them.
    void setQuoteRate(const QString& symbol, int perSecond);
    // Sends a reply to the client, after whatever was sent before.
    void push(const QJsonObject& reply);

private:
    void setUp();
    void tearDown();
    void answer(const QString& text);
    void trade();
    void quotes();
    // Runs `work` on the server's thread and waits for it.
    void runThere(const std::function<void()>& work);

    TradeReply m_tradeReply;
    QThread m_thread;
    std::unique_ptr<TradeServerPeer> m_peer;
    std::unique_ptr<QTimer> m_trades;
    std::unique_ptr<QTimer> m_quotes;
    QString m_quoteSymbol;
    int m_quotesPerBatch = 0;
    int m_quote = 0;
};
