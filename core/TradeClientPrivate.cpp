/*
 * Builds the trade client's worker, moves it onto its own thread and links every worker signal
 * back to the client queued, so each one is re-emitted on the client's thread. The worker's
 * connection state and server time zone are mirrored into fields that the client's getters read
 * from any thread. Teardown stops the connection on the worker thread before the thread ends, and
 * the worker is deleted there.
 */
#include "TradeClientPrivate.h"

#include "MetaTypes.h"
#include "ServerTime.h"
#include "TradeClient.h"
#include "TradeClientWorker.h"

#include <QMetaMethod>
#include <QMutexLocker>

TradeClientPrivate::TradeClientPrivate(TradeClient* client)
    : q(client)
    , worker(new TradeClientWorker)
    , timeZone(timeZoneFromOffset(QString()))
{
    // The zone crosses threads; make sure its type is known even when the
    // program has not registered it yet.
    registerMetaTypes();
    // Every tick reaches the GUI thread through the price buffer's batches;
    // the raw replies cross over only while someone listens for them.
    const QMetaMethod rawPrices = QMetaMethod::fromSignal(&TradeClient::symbolPriceReceived);
    // The check runs on the worker thread for each price reply and asks whether any slot is
    // connected now, so connecting to symbolPriceReceived later turns raw replies on without
    // telling the worker.
    worker->setRawPriceListenerCheck([client, rawPrices] { return client->isSignalConnected(rawPrices); });
    worker->moveToThread(&thread);
    // Once moved, the worker is deleted on its own thread as that thread's event loop ends, after
    // the destructor's quit.
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    connectWorker();
    thread.setObjectName(QStringLiteral("TradeClientWorkerThread"));
    thread.start(QThread::InheritPriority);
}

TradeClientPrivate::~TradeClientPrivate()
{
    if (thread.isRunning()) {
        // Blocking, so the socket is closed and the send queue emptied before the event loop is
        // told to quit.
        runBlocking([w = worker] { w->stopConnection(); });
        thread.quit();
        thread.wait();
    }
}

void TradeClientPrivate::connectWorker()
{
    using W = TradeClientWorker;
    using C = TradeClient;
    const auto queued = Qt::QueuedConnection;
    QObject::connect(worker, &W::websocketConnected, q, &C::websocketConnected, queued);
    QObject::connect(worker, &W::websocketDisconnected, q, &C::websocketDisconnected, queued);
    // The reply is read into its record here, on the client's thread.
    QObject::connect(
        worker, &W::loginSuccess, q,
        [this](const QJsonObject& info) { emit q->loginSuccess(LoginReply::fromJson(info)); }, queued);
    QObject::connect(worker, &W::loginFail, q, &C::loginFail, queued);
    QObject::connect(worker, &W::symbolPriceReceived, q, &C::symbolPriceReceived, queued);
    QObject::connect(worker, &W::chartHistoryReceived, q, &C::chartHistoryReceived, queued);
    QObject::connect(worker, &W::openPositionsReceived, q, &C::openPositionsReceived, queued);
    QObject::connect(worker, &W::tradeHistoryReceived, q, &C::tradeHistoryReceived, queued);
    QObject::connect(worker, &W::pendingOrdersReceived, q, &C::pendingOrdersReceived, queued);
    QObject::connect(worker, &W::tradeResponseReceived, q, &C::tradeResponseReceived, queued);
    QObject::connect(worker, &W::symbolListReceived, q, &C::symbolListReceived, queued);
    QObject::connect(worker, &W::errorOccurred, q, &C::errorOccurred, queued);
    QObject::connect(
        worker, &W::stateChanged, q,
        [this](bool opened, bool loggedIn) {
            // Written only here, on the client's thread, so these flags lag the worker's own by
            // one queued event.
            socketOpened = opened;
            loginSucceeded = loggedIn;
        },
        queued);
    QObject::connect(
        worker, &W::timeZoneChanged, q,
        [this](const QTimeZone& zone) {
            // timeZone() may be read from any thread, so the zone is swapped under the lock.
            QMutexLocker locker(&mutex);
            timeZone = zone;
        },
        queued);
}
