#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Sends deferred script requests out at their due time, on a thread of its
// own and its own monotonic clock. Each request runs on the GUI thread (the
// context object's), one at a time: the pacer hands over the next only once
// the GUI thread has run the last. Requests of one kind keep to their due
// times, so the time the GUI thread takes to run each one does not slow the
// rate: after a late one, the waiting ones catch up, handed over at twice
// their rate at most. Only the last MaxLagSpacings of a stall are made up;
// the rest moves the schedule on. So at most three requests of a kind run
// within any one spacing, however long the GUI thread stalled, and none
// before its due time.
class ScriptRequestPacer
{
public:
    using Action = std::function<void()>;
    // Monotonic milliseconds.
    using Clock = std::function<qint64()>;

    // How far behind its schedule a kind of request may be and still catch
    // up, in spacings.
    static constexpr int MaxLagSpacings = 10;
    // Catching up, requests are handed over this many times faster than
    // their spacing at most.
    static constexpr int CatchUpSpeed = 2;

    // Without a clock, the pacer keeps time with now() and sleeps until a
    // request is due; with one (tests), it waits until clockMoved().
    explicit ScriptRequestPacer(QObject* context, Clock clock = Clock());
    ~ScriptRequestPacer();

    ScriptRequestPacer(const ScriptRequestPacer&) = delete;
    ScriptRequestPacer& operator=(const ScriptRequestPacer&) = delete;

    // `dueMs` on the pacer's clock; `run` tags the request for dropThrough().
    void schedule(const QString& key, quint64 run, qint64 dueMs, int spacingMs, Action action);
    // Removes the waiting requests of `run` and of every earlier run; how
    // many there were per key.
    QHash<QString, int> dropThrough(quint64 run);
    int waiting() const;

    // An injected clock was moved: the pacer looks at it again.
    void clockMoved();
    // With an injected clock: the due time the pacer waits for the clock to
    // reach, or -1 while it waits for nothing of the clock's (it has nothing
    // to send, or a request is with the GUI thread).
    qint64 waitingForClock() const;

    static qint64 now();

private:
    struct Item
    {
        QString key;
        quint64 run = 0;
        qint64 dueMs = 0;
        int spacingMs = 0;
        Action action;
    };

    void loop();
    qint64 clockNow() const;
    // Under the lock: sleeps until `dueMs` or a change of the queue.
    void sleepUntil(qint64 dueMs, std::unique_lock<std::mutex>& lock);
    // Under the lock: the index of the next request to go, or -1.
    int nextIndex(qint64* dueMs) const;
    // Under the lock: `item` goes now; moves its kind's schedule on by what
    // it is late beyond MaxLagSpacings.
    void catchUp(const Item& item, qint64 nowMs);
    // Under the lock: after `item` was handed over at `handedMs`.
    void noteHandedOver(const Item& item, qint64 handedMs);
    // Runs the action on the context's thread; false when stopping first.
    bool runOnContext(const Action& action, std::unique_lock<std::mutex>& lock);

    QObject* context;
    const Clock clock; // empty: now()
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Item> queue;
    QHash<QString, qint64> shiftMs;     // per kind: how far its schedule was moved on by stalls
    QHash<QString, qint64> notBeforeMs; // per kind: the next may not be handed over earlier
    qint64 clockWaitMs = -1;            // see waitingForClock()
    bool stopping = false;
    std::thread worker;
};
