#include "GuiThreadCall.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>

GuiThreadCall::GuiThreadCall(QObject* context, int timeoutMs)
    : context(context)
    , timeout(timeoutMs)
{}

GuiThreadCall::~GuiThreadCall()
{
    cancelPending();
}

bool GuiThreadCall::runQueued(std::function<void()> work)
{
    auto pending = std::make_shared<Pending>();
    {
        QMutexLocker locker(&listMutex);
        pendingCalls.append(pending);
    }
    // The event is dropped with the context object; the caller then times out
    // or is released by cancelPending from the destructor.
    QMetaObject::invokeMethod(
        context,
        [pending, work] {
            {
                QMutexLocker locker(&pending->mutex);
                if (pending->cancelled)
                    return;
            }
            work(); // without the lock: the caller may give up meanwhile
            QMutexLocker locker(&pending->mutex);
            pending->done = !pending->cancelled;
            pending->finished.wakeAll();
        },
        Qt::QueuedConnection);
    const bool done = wait(pending);
    forget(pending);
    return done;
}

bool GuiThreadCall::wait(const std::shared_ptr<Pending>& pending)
{
    QDeadlineTimer deadline(timeout.load());
    QMutexLocker locker(&pending->mutex);
    while (!pending->done && !pending->cancelled) {
        if (!pending->finished.wait(&pending->mutex, deadline))
            break;
    }
    // From here on a late answer is ignored: the result belongs to nobody.
    if (!pending->done)
        pending->cancelled = true;
    return pending->done;
}

void GuiThreadCall::forget(const std::shared_ptr<Pending>& pending)
{
    QMutexLocker locker(&listMutex);
    pendingCalls.removeOne(pending);
}

void GuiThreadCall::cancelPending()
{
    QList<std::shared_ptr<Pending>> calls;
    {
        QMutexLocker locker(&listMutex);
        calls = pendingCalls;
    }
    for (const auto& pending : calls) {
        QMutexLocker locker(&pending->mutex);
        pending->cancelled = true;
        pending->finished.wakeAll();
    }
}
