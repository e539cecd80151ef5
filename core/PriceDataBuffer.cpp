#include "PriceDataBuffer.h"

#include "OwnerThread.h"

#include <QMutexLocker>

PriceDataBuffer::PriceDataBuffer(QObject* parent)
    : QObject(parent)
{
    connect(&m_flushTimer, &QTimer::timeout, this, &PriceDataBuffer::onTimerTriggered);
}

PriceDataBuffer::~PriceDataBuffer()
{
    emit aboutToBeDestroyed();
    m_batching = false;
    m_flushTimer.stop();
}

int PriceDataBuffer::interval() const
{
    return m_interval;
}

void PriceDataBuffer::setInterval(int ms)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (ms == m_interval)
        return;
    m_interval = ms;
    if (m_flushTimer.isActive())
        m_flushTimer.start(m_interval);
}

void PriceDataBuffer::retainSymbols(const QSet<QString>& symbols)
{
    QMutexLocker locker(&m_lock);
    for (auto it = m_places.begin(); it != m_places.end();) {
        if (symbols.contains(it.key()))
            ++it;
        else
            it = m_places.erase(it);
    }
    QList<TickData> kept;
    for (const TickData& tick : qAsConst(m_batch)) {
        const auto place = m_places.find(tick.symbol);
        if (place != m_places.end()) {
            place->index = kept.size();
            kept.append(tick);
        }
    }
    m_batch.swap(kept);
}

int PriceDataBuffer::symbolCount() const
{
    QMutexLocker locker(&m_lock);
    return m_places.size();
}

void PriceDataBuffer::addTick(const TickData& tick)
{
    // A broken quote must never replace the symbol's good one in a batch.
    if (!m_batching.load(std::memory_order_relaxed) || !tick.flaw().isEmpty())
        return;
    QMutexLocker locker(&m_lock);
    Place& place = m_places[tick.symbol];
    if (place.batch == m_batchNumber && place.index < m_batch.size()) {
        m_batch[place.index] = tick;
    } else {
        place = Place{m_batch.size(), m_batchNumber};
        m_batch.append(tick);
    }
    if (m_flushPaused) {
        m_flushPaused = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_batching)
                    m_flushTimer.start(m_interval);
            },
            Qt::QueuedConnection);
    }
}

void PriceDataBuffer::connectionOpened()
{
    {
        QMutexLocker locker(&m_lock);
        clearLocked();
        m_flushPaused = true; // the first tick starts the flush timer
    }
    m_batching = true;
}

void PriceDataBuffer::connectionClosed()
{
    m_batching = false;
    dropTicks();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_batching)
                m_flushTimer.stop();
        },
        Qt::QueuedConnection);
}

// Ticks left over from an earlier connection (possibly another account or
// server) must never be announced as fresh, and the symbols of a finished
// session must not pile up, so both ends of a connection drop every tick.
void PriceDataBuffer::beginTimer()
{
    VELMARIX_OWNER_THREAD_ONLY();
    dropTicks();
    m_flushTimer.start(m_interval);
    m_batching = true;
}

void PriceDataBuffer::endTimer()
{
    VELMARIX_OWNER_THREAD_ONLY();
    m_batching = false;
    m_flushTimer.stop();
    dropTicks();
}

void PriceDataBuffer::dropTicks()
{
    QMutexLocker locker(&m_lock);
    clearLocked();
}

void PriceDataBuffer::clearLocked()
{
    m_batch.clear();
    m_places.clear();
    startBatchLocked();
}

// Every place now points into a batch gone: stale.
void PriceDataBuffer::startBatchLocked()
{
    if (++m_batchNumber == 0)
        m_batchNumber = 1;
}

// The gathered batch is taken whole, so the lock is held for a swap only.
void PriceDataBuffer::onTimerTriggered()
{
    VELMARIX_OWNER_THREAD_ONLY();
    QList<TickData> ticks;
    {
        QMutexLocker locker(&m_lock);
        ticks.swap(m_batch);
        startBatchLocked();
        // A quiet interval pauses the timer, so an idle connection costs no
        // wake-ups; the next tick restarts it.
        m_flushPaused = ticks.isEmpty();
    }
    if (ticks.isEmpty())
        m_flushTimer.stop();
    else
        emit tickUpdated(ticks);
}
