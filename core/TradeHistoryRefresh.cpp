/*
 * Sends trade-history requests through the client and counts those not yet answered. refresh()
 * sends the last day's span only when none is outstanding; otherwise it marks the refresh covered
 * when that span is already out, or waiting when it is not. Every reply is parsed and emitted,
 * lowers the count, and the last one replays a waiting refresh; a single-shot timer, restarted per
 * send and per counted reply, clears the state if replies stop.
 */
#include "TradeHistoryRefresh.h"

#include "OwnerThread.h"
#include "ProtocolRequests.h"
#include "TradeClient.h"

#include <QDate>
#include <QDateTime>

TradeHistoryRefresh::TradeHistoryRefresh(TradeClient* client, QObject* parent)
    : QObject(parent)
    , m_client(client)
{
    m_replyWait.setSingleShot(true);
    m_replyWait.setInterval(ReplyWaitMs);
    connect(&m_replyWait, &QTimer::timeout, this, &TradeHistoryRefresh::onReplyOverdue);
    connect(client, &TradeClient::tradeHistoryReceived, this, &TradeHistoryRefresh::onReply);
}

QPair<qint64, qint64> TradeHistoryRefresh::recentSpan(int days)
{
    const QDate today = QDate::currentDate();
    // With days = -1 on a given date, the span runs from the previous day's local midnight to the
    // next day's, two days in all.
    return {today.addDays(days).startOfDay().toSecsSinceEpoch(), today.addDays(1).startOfDay().toSecsSinceEpoch()};
}

void TradeHistoryRefresh::refresh()
{
    VELMARIX_OWNER_THREAD_ONLY();
    // The span is recomputed each call, so after local midnight it no longer matches an
    // outstanding one and the refresh waits instead of counting as covered.
    const QPair<qint64, qint64> span = recentSpan(-1);
    if (m_outstanding == 0)
        send(span);
    else if (span == m_lastSpan)
        m_covered = true;
    else
        m_waiting = true;
}

void TradeHistoryRefresh::request(qint64 from, qint64 to)
{
    VELMARIX_OWNER_THREAD_ONLY();
    send({from, to});
}

void TradeHistoryRefresh::reset()
{
    VELMARIX_OWNER_THREAD_ONLY();
    m_outstanding = 0;
    m_waiting = false;
    m_covered = false;
    m_lastSpan = {-1, -1};
    m_replyWait.stop();
}

void TradeHistoryRefresh::send(const QPair<qint64, qint64>& span)
{
    m_client->sendJson(ProtocolRequests::tradeHistory(span.first, span.second));
    m_lastSpan = span;
    ++m_outstanding;
    ++m_sent;
    m_waiting = false;
    m_covered = false;
    m_replyWait.start();
}

// Replies come in the order of the requests; the last one frees the way.
void TradeHistoryRefresh::onReply(const QJsonObject& reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    emit historyReplied(TradeHistoryReply::fromJson(reply));
    // A reply arriving after reset() or a timeout is still announced but no longer counted.
    if (m_outstanding == 0)
        return;
    if (--m_outstanding > 0) {
        m_replyWait.start();
        return;
    }
    m_replyWait.stop();
    m_covered = false;
    if (m_waiting)
        refresh();
}

// A request the server never answers must not hold back refreshes for the
// rest of the session; one that it did not answer covers nothing.
void TradeHistoryRefresh::onReplyOverdue()
{
    VELMARIX_OWNER_THREAD_ONLY();
    const bool asked = m_waiting || m_covered;
    m_outstanding = 0;
    m_waiting = false;
    m_covered = false;
    if (asked)
        refresh();
}
