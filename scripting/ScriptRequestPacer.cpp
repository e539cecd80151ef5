/*
 * Pacing happens on a worker thread that the constructor starts and the destructor stops and
 * joins. schedule() and dropThrough() change the queue under the one mutex. loop() picks the next
 * request with nextIndex(), sleeps until it is due and takes it out. It then adjusts its kind's
 * schedule with catchUp(), hands it to the context's thread with runOnContext(), and records with
 * noteHandedOver() how soon the next of its kind may go.
 */
#include "ScriptRequestPacer.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <memory>

// worker is declared last, so loop() starts only after the mutex, queue and hashes exist.
ScriptRequestPacer::ScriptRequestPacer(QObject* context, Clock clock)
    : context(context)
    , clock(std::move(clock))
    , worker([this] { loop(); })
{}

ScriptRequestPacer::~ScriptRequestPacer()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so the worker cannot check it and then miss the notify;
        // runOnContext() also polls it while a request is out.
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

qint64 ScriptRequestPacer::now()
{
    return QDeadlineTimer::current().deadline();
}

qint64 ScriptRequestPacer::clockNow() const
{
    return clock ? clock() : now();
}

void ScriptRequestPacer::clockMoved()
{
    {
        // Taking the mutex makes sure the worker either already waits and gets the notify, or has
        // not yet read the clock.
        std::lock_guard<std::mutex> lock(mutex);
    }
    wake.notify_all();
}

qint64 ScriptRequestPacer::waitingForClock() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return clockWaitMs;
}

void ScriptRequestPacer::schedule(const QString& key, quint64 run, qint64 dueMs, int spacingMs, Action action)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With none of its kind waiting, a request is due from when it was
        // made: an earlier stall no longer moves it.
        if (std::none_of(queue.cbegin(), queue.cend(), [&key](const Item& item) { return item.key == key; }))
            shiftMs.remove(key);
        queue.push_back(Item{key, run, dueMs, spacingMs, std::move(action)});
    }
    wake.notify_all();
}

QHash<QString, int> ScriptRequestPacer::dropThrough(quint64 run)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto kept =
        std::stable_partition(queue.begin(), queue.end(), [run](const Item& item) { return item.run > run; });
    QHash<QString, int> dropped;
    for (auto item = kept; item != queue.end(); ++item)
        ++dropped[item->key];
    queue.erase(kept, queue.end());
    return dropped;
}

int ScriptRequestPacer::waiting() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(queue.size());
}

// Requests of one kind keep their order; the earliest due of all goes first.
int ScriptRequestPacer::nextIndex(qint64* dueMs) const
{
    int best = -1;
    QHash<QString, bool> seen;
    for (int i = 0; i < int(queue.size()); ++i) {
        const Item& item = queue[size_t(i)];
        if (seen.contains(item.key))
            continue;
        seen.insert(item.key, true);
        // Only the first queued of each key competes: due 1000 with shift 200 and not before 1250
        // gives 1250. On a tie the earlier in the queue wins.
        const qint64 due = std::max(item.dueMs + shiftMs.value(item.key, 0), notBeforeMs.value(item.key, 0));
        if (best < 0 || due < *dueMs) {
            best = i;
            *dueMs = due;
        }
    }
    return best;
}

void ScriptRequestPacer::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        qint64 dueMs = 0;
        const int index = nextIndex(&dueMs);
        if (index < 0) {
            wake.wait(lock);
            continue;
        }
        const qint64 handedMs = clockNow();
        if (dueMs > handedMs) {
            sleepUntil(dueMs, lock);
            continue; // the queue may have changed meanwhile
        }
        // Out of the queue before the lock is let go, so dropThrough() cannot drop it while it
        // runs.
        Item item = std::move(queue[size_t(index)]);
        queue.erase(queue.begin() + index);
        catchUp(item, handedMs);
        if (!runOnContext(item.action, lock))
            return;
        noteHandedOver(item, handedMs);
    }
}

void ScriptRequestPacer::catchUp(const Item& item, qint64 nowMs)
{
    // Example: spacing 100 gives 1000 to make up; late by 1500 moves the schedule on by 500 and
    // leaves 1000 to catch up at one request every 50 ms.
    const qint64 late = nowMs - (item.dueMs + shiftMs.value(item.key, 0));
    const qint64 madeUp = qint64(MaxLagSpacings) * item.spacingMs;
    if (late > madeUp)
        shiftMs[item.key] += late - madeUp;
}

void ScriptRequestPacer::noteHandedOver(const Item& item, qint64 handedMs)
{
    notBeforeMs.insert(item.key, handedMs + item.spacingMs / CatchUpSpeed);
}

void ScriptRequestPacer::sleepUntil(qint64 dueMs, std::unique_lock<std::mutex>& lock)
{
    if (!clock) {
        wake.wait_for(lock, std::chrono::milliseconds(dueMs - now()));
        return;
    }
    clockWaitMs = dueMs;
    // With a clock, only clockMoved() or schedule() wakes it; clockWaitMs shows the awaited time
    // meanwhile.
    wake.wait(lock);
    clockWaitMs = -1;
}

// The pacer waits for the GUI thread to have run the request (never the
// other way round), so it knows whether the request ran on time.
bool ScriptRequestPacer::runOnContext(const Action& action, std::unique_lock<std::mutex>& lock)
{
    struct Ack
    {
        std::mutex mutex;
        std::condition_variable done;
        bool ran = false;
        bool abandoned = false;
    };
    // Shared with the queued call, which may run after this method has returned.
    auto ack = std::make_shared<Ack>();
    lock.unlock();
    QMetaObject::invokeMethod(
        context,
        [ack, action] {
            {
                std::lock_guard<std::mutex> guard(ack->mutex);
                // A call the pacer gave up on runs nothing.
                if (ack->abandoned)
                    return;
            }
            action();
            std::lock_guard<std::mutex> guard(ack->mutex);
            ack->ran = true;
            ack->done.notify_all();
        },
        Qt::QueuedConnection);
    {
        std::unique_lock<std::mutex> waitLock(ack->mutex);
        for (;;) {
            // Polls for stopping every 50 ms; the GUI side takes only the ack mutex, never the
            // pacer's.
            if (ack->done.wait_for(waitLock, std::chrono::milliseconds(50), [&] { return ack->ran; }))
                break;
            std::lock_guard<std::mutex> stopLock(mutex);
            if (stopping) {
                ack->abandoned = true;
                break;
            }
        }
    }
    lock.lock();
    return !stopping;
}
