#pragma once

#include <QHash>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <optional>

// Which script run each thread that calls the bridge belongs to. The mark
// lives in the thread itself (thread-local storage) and ends with it: a
// thread started later is never taken for an ended one, whatever id the
// system gives it. Counts the marked threads alive per run, so an ended
// run's threads are forgotten once they end. Thread-safe.
class ScriptThreadRuns
{
public:
    ScriptThreadRuns();

    // The run the calling thread was marked with by this registry; nothing
    // before its first mark.
    std::optional<quint64> callingThreadRun() const;
    // Marks the calling thread as one of `run`'s (again, for the runner's own
    // thread at every run).
    void markCallingThread(quint64 run);
    // The calling thread is no run's any more (the runner's, between runs).
    void forgetCallingThread();
    // Marked threads still alive that belong to a run other than `run`.
    int aliveOutside(quint64 run) const;

    struct Counts
    {
        mutable std::mutex mutex;
        QHash<quint64, int> alive; // run -> marked threads alive
    };

private:
    std::shared_ptr<Counts> counts;
};
