#pragma once

#include <QHash>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <optional>

// Which script run each thread belongs to. The mark lives in the thread
// itself (thread-local storage) and ends with it: a thread started later is
// never taken for an ended one, whatever id the system gives it. A thread
// gets its mark when it starts, from the thread that started it (see
// Inheritance), and keeps it for life; only the runner's own thread is
// marked anew at every run. Counts the marked threads alive per run, so an
// ended run's threads are forgotten once they end. Thread-safe.
class ScriptThreadRuns
{
public:
    struct Counts
    {
        mutable std::mutex mutex;
        QHash<quint64, int> alive; // run -> marked threads alive (or starting)
    };

    // The mark a thread hands to a thread it starts, taken on the starting
    // thread. The new thread counts as alive from then on; the count goes
    // with the mark to the new thread, or is given back when the thread
    // never took it (it did not start).
    class Inheritance
    {
    public:
        Inheritance(std::shared_ptr<Counts> owner, quint64 run);
        ~Inheritance();
        Inheritance(const Inheritance&) = delete;
        Inheritance& operator=(const Inheritance&) = delete;

        // On the new thread: it belongs to the run from now on. Once only,
        // and only on a thread without a mark: an older thread keeps its own.
        void adoptOnCallingThread();

    private:
        std::mutex mutex;
        std::shared_ptr<Counts> owner;
        quint64 run = 0;
    };

    ScriptThreadRuns();

    // The run the calling thread was marked with by this registry; nothing
    // for a thread it never marked.
    std::optional<quint64> callingThreadRun() const;
    // Marks the calling thread as one of `run`'s (the runner's own thread,
    // again at every run).
    void markCallingThread(quint64 run);
    // The calling thread is no run's any more (the runner's, between runs).
    void forgetCallingThread();
    // Marked threads still alive that belong to a run other than `run`.
    int aliveOutside(quint64 run) const;

    // What a thread the calling thread starts inherits: its mark, of
    // whichever registry; null for a thread of no run, whose new threads
    // belong to no run either.
    static std::shared_ptr<Inheritance> inheritFromCallingThread();

private:
    std::shared_ptr<Counts> counts;
};
