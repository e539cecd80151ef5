#pragma once

#include "SimAccount.h"
#include "SimListener.h"
#include "SimMarket.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <map>

class QTcpSocket;
struct SimTradeRequest;
class QWebSocket;
class QWebSocketServer;

// The simulated trade server: accepts any login, quotes the market's
// symbols and answers chart history. Each account number gets an account
// of its own, kept for the run across logins: market and pending orders of
// every kind, modifications, closes, close-by and close-all are carried out
// as a broker would, refused with the broker's reasons when they are not
// sound; pending orders fill, stop limits place their limits, stops and
// take profits close positions as the quotes reach them, and orders expire.
// Every change reaches each connection of the account within a moment.
//
// It holds against hostile clients as a real server does: an account holds
// a bounded number of orders and positions, the server keeps a bounded
// number of accounts (a login beyond it drops the account unused longest,
// one without a connection), a message over a sane size closes its
// connection, a client's requests are answered in turn with other clients'
// and wait while much of what it was sent waits unread, and a client that
// goes on asking without reading (or far faster than it is answered), or
// leaves too much unread while quotes and changes come, is dropped, as is
// the client with the most unread when all of them together leave too
// much, or with the most requests waiting when all together have too many.
// Each account's history is bounded (see SimHistory). Connections are
// bounded too: one that has not logged in within a few seconds is closed,
// and beyond the bound a new one closes the oldest that has not logged in
// (or, with every one logged in, is itself closed at once).
class SimTradeServer : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QStringList symbols;         // quoted symbols; all known ones when empty
        double movesPerSecond = 3.0; // quote moves a second of each symbol; 0 holds prices
        quint32 seed = 0;            // of the random walk and the chart history
        double deposit = 10000.0;    // a new account's starting balance
        bool seedTrades = true;      // a new account starts with a few positions and orders
        int refuseStatus = 0;        // non-zero: every trade request is refused with this status
        int dropAfterSeconds = 0;    // non-zero: each connection is closed that long after its login
        int maxAccounts = 1000;      // accounts kept across logins
        int maxConnections = 10000;  // open connections, logged in or not
        int loginDeadlineMs = 5000;  // a connection that has not logged in by then is closed
        // The trade deals and the orders each account's history keeps.
        int historyLimit = SimHistory::DefaultLimit;
        // What may wait unsent for all clients together (see MaxTotalQueuedBytes).
        qint64 maxTotalQueuedBytes = MaxTotalQueuedBytes;
    };

    // The largest message a client may send; nothing the terminal sends
    // comes near it.
    static constexpr qint64 MaxIncomingBytes = 64 * 1024;
    // What may wait unsent for one client before it is dropped: many times
    // the largest burst a reading client gets (its login, a chart history).
    static constexpr qint64 MaxQueuedBytes = 8 * 1024 * 1024;
    // What may wait unsent for all clients together; beyond it the client
    // with the most unsent is dropped, then the next, until it is below.
    // Each reading client has at most about AnswerBacklogBytes and one
    // answer waiting (some 3 MB with a full trade history), so this is room
    // for about eighty of them in the midst of their largest bursts at
    // once, far more than ever come together, while clients that do not
    // read cannot take the broker's memory by their number.
    static constexpr qint64 MaxTotalQueuedBytes = 256 * 1024 * 1024;
    // While more than this waits unsent for a client, its further requests
    // wait unanswered; with the largest answer (a full trade history, a
    // little over a megabyte) it stays well below MaxQueuedBytes.
    static constexpr qint64 AnswerBacklogBytes = 2 * 1024 * 1024;
    // Requests that may wait so; one more drops the client, which asks on
    // and does not read.
    static constexpr int MaxHeldRequests = 256;
    static constexpr int MaxHeldChars = 1024 * 1024;
    // What a client that reads may have waiting for its turn: thousands of
    // requests, far more than the terminal ever asks at once; beyond it the
    // client is dropped, so its queue holds a few megabytes at most.
    static constexpr int MaxQueuedChars = 4 * 1024 * 1024;
    // What a waiting request holds beyond its text (its place in the queue,
    // its text's header), counted as that many characters with its text: a
    // flood of empty or tiny messages meets the bounds on characters too.
    static constexpr int RequestOverheadChars = 32;
    // What all clients may have waiting; beyond it the one with the most
    // waiting is dropped.
    static constexpr qint64 MaxAllQueuedChars = 16 * 1024 * 1024;
    // Requests are answered for about this long in a pass of the event
    // loop, then quotes go out and other clients are read before more.
    static constexpr qint64 SliceNanoseconds = 5 * 1000 * 1000;
    // Changes of an account within this time go out as one positions and
    // one orders reply.
    static constexpr int PublishIntervalMs = 50;

    explicit SimTradeServer(const Settings& settings, QObject* parent = nullptr);
    ~SimTradeServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

    // Drives a symbol's price: the bid becomes this value and the quote goes
    // out as any other, filling and closing what it reaches.
    bool setBid(const QString& symbol, double bid);
    const SimMarket& market() const { return m_market; }
    // The account of that number, made as at its first login; only a login
    // first makes room for it within the bound of kept accounts.
    SimAccount& account(qint64 login);
    int accountCount() const { return int(m_accounts.size()); }
    // Open connections, logged in or not.
    int connectionCount() const { return int(m_open.size()); }
    // What waits unsent for all clients together, as last seen.
    qint64 queuedBytes() const { return m_queuedTotal; }
    // Orders whose expiry lies at or before now leave as expired; a timer
    // calls it every second with the clock, a test with the time it wants.
    void expireOrders(qint64 now);

private:
    void onAccepted(QTcpSocket* socket);
    void onNewConnection();
    void onSocketGone(quint64 serial);
    void closeLateLogins();
    // Closes the connection accepted earliest of those not logged in;
    // false when every one is logged in.
    bool closeOldestWaiting();
    void onTextMessage(QWebSocket* client, const QString& text);
    void serve(QWebSocket* client, const QString& text);
    // Answers the clients' queued requests, one of each client's in turn,
    // for a slice of time; what is left goes on at the next pass.
    void serveSlice();
    void scheduleSlice();
    // The client's next request is answered at its next turn.
    void giveTurn(QWebSocket* client);
    // Some of what the client was sent has gone: what waits for it is noted,
    // and a client whose answers waited unread has turns again.
    void onClientWrote(QWebSocket* client);
    void releaseHeld(QWebSocket* client);
    struct Held;
    // Drops a client that leaves much unread while too many of its requests
    // wait, or that has more waiting than a client may.
    bool dropOverAsking(QWebSocket* client, const Held& held);
    void dropMostWaiting();
    void answerLogin(QWebSocket* client, const QJsonObject& request);
    // False when the login would need one account more and every kept one
    // is in use; else drops the one unused longest when the bound is reached.
    bool makeRoom(qint64 login);
    void touch(qint64 login);
    void onDisconnected(QWebSocket* client);
    void answerTrade(QWebSocket* client, const QJsonObject& request);
    SimTradeResult carryOut(SimAccount& account, const SimTradeRequest& request, qint64 now);
    void sendSymbolList(QWebSocket* client);
    void sendQuotes(QWebSocket* client);
    // asked: as the answer to a request of the client's (see answer()).
    void sendAccount(QWebSocket* client, bool asked);
    void sendChartHistory(QWebSocket* client, const QJsonObject& request);
    void sendTradeHistory(QWebSocket* client, const QJsonObject& request);
    // The account's positions and orders go to each of its connections at
    // the next publish; a flood of trades costs one publish, not one each.
    void publishAccount(qint64 login);
    void publishChanged();
    void onQuoteChanged(const QString& symbol);
    QJsonObject quote(const SimInstrument& instrument) const;
    // What the client did not ask for (quotes, account changes); a client
    // that leaves too much unread is dropped.
    void send(QWebSocket* client, const QJsonObject& reply);
    // The same text to many clients is made once and sent to each as it is.
    void sendText(QWebSocket* client, const QString& text);
    void answer(QWebSocket* client, const QJsonObject& reply);
    // Takes note of what waits unsent for the client after a write or a
    // send; beyond the total bound the clients with the most go.
    void noteQueued(QWebSocket* client);
    void forgetQueued(QWebSocket* client);
    // Closes the client's connection and takes it out of every bound and turn.
    void drop(QWebSocket* client);

    Settings m_settings;
    SimListener m_listener;
    QWebSocketServer* m_server; // the WebSocket handshake of what m_listener accepts
    SimMarket m_market;
    QHash<QWebSocket*, qint64> m_logins;     // logged-in clients and their accounts
    std::map<qint64, SimAccount> m_accounts; // by account number, kept across logins
    QHash<qint64, quint64> m_lastUse;        // each account's latest login or logout, in order
    quint64 m_uses = 0;
    QSet<qint64> m_changed; // accounts whose state goes out at the next publish
    QTimer m_publishTimer;
    QSet<QWebSocket*> m_dropped; // clients being dropped, sent nothing more
    struct Waiting
    {
        QPointer<QTcpSocket> socket;
        QString peer;
        qint64 acceptedMs = 0;
    };
    QSet<quint64> m_open;                    // serials of the connections accepted and not yet closed
    quint64 m_accepted = 0;                  // serial of the latest accepted connection
    std::map<quint64, Waiting> m_waiting;    // not logged in, by serial: the oldest first
    QHash<QString, quint64> m_waitingByPeer; // their serials by the peer's address and port
    QElapsedTimer m_clock;
    QTimer m_deadlineTimer;
    // Requests not yet answered, in the order their client sent them: they
    // wait for its turn, and while much waits unsent for it, for it to read.
    struct Held
    {
        QStringList requests;
        qint64 chars = 0;    // with RequestOverheadChars for each
        bool inTurn = false; // in m_turns
    };
    QHash<QWebSocket*, Held> m_held;
    QHash<QWebSocket*, qint64> m_queued; // what waits unsent for each client, as last seen
    qint64 m_queuedTotal = 0;
    std::deque<QWebSocket*> m_turns; // clients whose next request may be answered, in turn
    bool m_sliceDue = false;
    qint64 m_heldChars = 0; // of every client's requests waiting, as Held::chars
    QTimer m_expiryTimer;
};
