/*
 * Holds the process-wide failure hook behind the owner-thread check, and the fallback that ends
 * the process with a message naming the method and both threads. The hook is an atomic pointer, so
 * a test may swap it while other threads read it in fail.
 */
#include "OwnerThread.h"

#include <QCoreApplication>
#include <atomic>

namespace {

std::atomic<OwnerThread::FailureHook> failureHook{nullptr};

QString nameOf(const QThread* thread)
{
    if (!thread)
        return QStringLiteral("none");
    if (!thread->objectName().isEmpty())
        return thread->objectName();
    const QCoreApplication* app = QCoreApplication::instance();
    // A thread with no name is reported as main only when it is the application's own thread.
    return app && app->thread() == thread ? QStringLiteral("main") : QStringLiteral("unnamed");
}

} // namespace

OwnerThread::FailureHook OwnerThread::setFailureHook(FailureHook hook)
{
    return failureHook.exchange(hook);
}

void OwnerThread::fail(const QObject* owner, const char* method)
{
    if (const FailureHook hook = failureHook.load()) {
        hook(method);
        return;
    }
    const QThread* caller = QThread::currentThread();
    const QThread* home = owner->thread();
    qFatal("%s was called on the thread \"%s\" (%p), but only its object's own thread \"%s\" (%p) may call it", method,
           qPrintable(nameOf(caller)), static_cast<const void*>(caller), qPrintable(nameOf(home)),
           static_cast<const void*>(home));
}
