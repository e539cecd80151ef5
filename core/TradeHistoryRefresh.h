#pragma once

#include "TradeHistoryReply.h"

#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QTimer>

class TradeClient;

// Keeps a session's trade-history requests few however fast trades come.
// A refresh (the last day's history, asked after every change of the open
// positions) goes out only while no request is out; a refresh asked while
// the same span is out is already answered by that request (the server
// sends its replies in the order it makes them, so a change that arrives
// before the reply is part of it); any other waits, one at most, for the
// reply. A span the user chooses goes out at once. Each reply is read
// into records here, once, and announced to whoever shows it.
//
// Threads: recentSpan() is for any thread; every other method belongs to
// the object's own thread (the GUI thread), and those that send or change
// the state check it.
class TradeHistoryRefresh : public QObject
{
    Q_OBJECT

public:
    // How long an unanswered request holds back refreshes.
    static constexpr int ReplyWaitMs = 30000;

    explicit TradeHistoryRefresh(TradeClient* client, QObject* parent = nullptr);

    // The span of TradeClient::requestHistory(-1), coalesced as above.
    void refresh();
    // `from` to `to` (seconds since the epoch), sent at once.
    void request(qint64 from, qint64 to);
    // A new session: no request is out and none waits.
    void reset();

    // Tests shorten the wait for an unanswered request.
    void setReplyWait(int ms) { m_replyWait.setInterval(ms); }
    int requestsSent() const { return m_sent; }
    bool isWaiting() const { return m_waiting; }

    // From local midnight `days` (<= 0) days ago to tomorrow's local midnight.
    static QPair<qint64, qint64> recentSpan(int days);

signals:
    // A trade-history reply came, read into records.
    void historyReplied(const TradeHistoryReply& history);

private:
    // The owner-thread test calls the private methods from a wrong thread.
    friend struct OwnerThreadProbe;
    void send(const QPair<qint64, qint64>& span);
    void onReply(const QJsonObject& reply);
    void onReplyOverdue();

    TradeClient* m_client;
    QTimer m_replyWait;
    QPair<qint64, qint64> m_lastSpan{-1, -1};
    int m_outstanding = 0;
    int m_sent = 0;
    bool m_waiting = false; // a refresh that what is out does not answer
    bool m_covered = false; // a refresh answered by what is out, unless it never comes
};
