#include "ScriptRequestPacer.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <memory>

ScriptRequestPacer::ScriptRequestPacer(QObject* context)
    : context(context)
    , worker([this] { loop(); })
{}

ScriptRequestPacer::~ScriptRequestPacer()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

qint64 ScriptRequestPacer::now()
{
    return QDeadlineTimer::current().deadline();
}

void ScriptRequestPacer::schedule(const QString& key, quint64 run, qint64 dueMs, int spacingMs, Action action)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(Item{key, run, dueMs, spacingMs, std::move(action)});
    }
    wake.notify_all();
}

QHash<QString, int> ScriptRequestPacer::dropRun(quint64 run)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto kept =
        std::stable_partition(queue.begin(), queue.end(), [run](const Item& item) { return item.run != run; });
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
        const qint64 due = std::max(item.dueMs, nextAllowedMs.value(item.key, 0));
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
        const qint64 waitMs = dueMs - now();
        if (waitMs > 0) {
            wake.wait_for(lock, std::chrono::milliseconds(waitMs));
            continue; // the queue may have changed meanwhile
        }
        Item item = std::move(queue[size_t(index)]);
        queue.erase(queue.begin() + index);
        if (!runOnContext(item.action, lock))
            return;
        nextAllowedMs.insert(item.key, nextDue(dueMs, now(), item.spacingMs));
    }
}

qint64 ScriptRequestPacer::nextDue(qint64 dueMs, qint64 ranMs, int spacingMs)
{
    if (ranMs - dueMs > spacingMs)
        return ranMs + spacingMs;
    return dueMs + spacingMs;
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
    auto ack = std::make_shared<Ack>();
    lock.unlock();
    QMetaObject::invokeMethod(
        context,
        [ack, action] {
            {
                std::lock_guard<std::mutex> guard(ack->mutex);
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
