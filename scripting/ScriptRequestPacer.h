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
// context object's). Requests of one kind are spaced by their due times, so
// the time the GUI thread takes to run each one does not slow the rate; a
// request that ran more than one spacing late (the GUI thread stalled)
// starts the schedule afresh from when it ran, so the waiting ones are not
// released as a burst when it wakes.
class ScriptRequestPacer
{
public:
    using Action = std::function<void()>;

    explicit ScriptRequestPacer(QObject* context);
    ~ScriptRequestPacer();

    ScriptRequestPacer(const ScriptRequestPacer&) = delete;
    ScriptRequestPacer& operator=(const ScriptRequestPacer&) = delete;

    // `dueMs` on the clock of now(); `run` tags the request for dropRun().
    void schedule(const QString& key, quint64 run, qint64 dueMs, int spacingMs, Action action);
    // Removes the waiting requests of a run; how many there were per key.
    QHash<QString, int> dropRun(quint64 run);
    int waiting() const;

    static qint64 now();
    // When the next request of a kind is due, the last one having been due
    // at `dueMs` and run (on the GUI thread) at `ranMs`.
    static qint64 nextDue(qint64 dueMs, qint64 ranMs, int spacingMs);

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
    // Under the lock: the index of the next request to go, or -1.
    int nextIndex(qint64* dueMs) const;
    // Runs the action on the context's thread; false when stopping first.
    bool runOnContext(const Action& action, std::unique_lock<std::mutex>& lock);

    QObject* context;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Item> queue;
    QHash<QString, qint64> nextAllowedMs;
    bool stopping = false;
    std::thread worker;
};
