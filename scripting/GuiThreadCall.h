#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Runs work on the thread of a context object (the GUI thread) for a caller
// on another thread (the script thread) and hands back a copy of its result.
// The caller waits at most the time-out and can be released early by
// cancelPending(); the work is then skipped if it has not started, and its
// result dropped if it has. The GUI thread never waits on the caller.
class GuiThreadCall
{
public:
    GuiThreadCall(QObject* context, int timeoutMs);
    ~GuiThreadCall(); // releases every waiting caller

    GuiThreadCall(const GuiThreadCall&) = delete;
    GuiThreadCall& operator=(const GuiThreadCall&) = delete;

    // The work's result; none when the call timed out or was cancelled.
    // Called on the context's own thread, the work runs at once.
    template <typename T>
    std::optional<T> run(std::function<T()> work)
    {
        if (QThread::currentThread() == context->thread())
            return work();
        auto result = std::make_shared<std::optional<T>>();
        const bool done = runQueued([work, result] { *result = work(); });
        if (!done)
            return std::nullopt;
        return std::move(*result);
    }

    // Releases every caller now waiting; their work will not run.
    void cancelPending();
    int timeoutMs() const { return timeout.load(); }
    void setTimeoutMs(int ms) { timeout.store(ms); }

private:
    struct Pending
    {
        QMutex mutex;
        QWaitCondition finished;
        bool done = false;
        bool cancelled = false;
    };

    // True once the work has run; false after a time-out or a cancel.
    bool runQueued(std::function<void()> work);
    bool wait(const std::shared_ptr<Pending>& pending);
    void forget(const std::shared_ptr<Pending>& pending);

    QObject* context;
    std::atomic<int> timeout;
    QMutex listMutex;
    QList<std::shared_ptr<Pending>> pendingCalls;
};
