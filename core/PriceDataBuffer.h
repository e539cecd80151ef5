#pragma once

#include "TickData.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <atomic>

// Collapses the tick stream into one batch per interval: the latest tick of
// every symbol that ticked since the previous flush. It holds ticks of the
// current connection only.
//
// Threads: addTick, retainSymbols, connectionOpened and connectionClosed
// run on the trade-connection worker's thread; symbolCount on any thread;
// everything else on the buffer's own thread (the GUI thread), and the
// timer's methods (setInterval and the slots) check it.
class PriceDataBuffer : public QObject
{
    Q_OBJECT

public:
    explicit PriceDataBuffer(QObject* parent = nullptr);
    // Announces aboutToBeDestroyed first, so the worker lets go of the
    // buffer before any of it is torn down.
    ~PriceDataBuffer() override;

    int interval() const;
    void setInterval(int ms);
    // What is left of the running batch period in ms; -1 when none runs.
    int remainingInterval() const { return m_flushTimer.remainingTime(); }

    // Worker thread: forgets the ticks of every symbol not in `symbols`
    // (a new symbol list of the session).
    void retainSymbols(const QSet<QString>& symbols);

    // How many symbols have a tick held; any thread.
    int symbolCount() const;

    // Worker thread: keeps a sound tick (TickData::flaw) while batching;
    // ignored otherwise.
    void addTick(const TickData& tick);

    // Worker thread, when the connection's socket opens and closes. The
    // worker marks the connection's bounds itself: a signal to the buffer's
    // thread would arrive late while that thread is busy (a start-up
    // login), and the quotes the server sends right after the symbol list
    // would be dropped. Ticks of an earlier connection never outlive it.
    void connectionOpened();
    void connectionClosed();

public slots:
    // The same bounds, on the buffer's thread, for a buffer without a worker.
    void beginTimer();
    void endTimer();
    void onTimerTriggered();

signals:
    void tickUpdated(QList<TickData> ticks);
    void aboutToBeDestroyed();

private:
    void dropTicks();
    void clearLocked();
    void startBatchLocked();

    int m_interval = 50;
    mutable QMutex m_lock;
    // Where a symbol's tick is in the batch being gathered, for the batch
    // numbered `batch`; an entry of an earlier batch is stale. Entries stay
    // from batch to batch, one per symbol ticked on this connection.
    struct Place
    {
        int index = 0;
        quint32 batch = 0;
    };

    // The batch being gathered: each symbol's latest tick, in the order the
    // symbols first ticked.
    QList<TickData> m_batch;
    quint32 m_batchNumber = 1; // never 0, the number of a new place
    QHash<QString, Place> m_places;
    QTimer m_flushTimer;
    // Mirrors whether the flush timer runs, read on the worker thread.
    std::atomic<bool> m_batching{false};
    bool m_flushPaused = false; // under m_lock: stopped after a quiet interval
};
