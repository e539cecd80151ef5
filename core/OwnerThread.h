#pragma once

#include <QObject>
#include <QThread>

// The check that a method meant for its object's own thread (the GUI
// thread, for the terminal's services) runs there. A wrong caller is a
// fault of the program, however rarely it shows as a crash, so it is
// checked in every build: one pointer compare at the top of the method.
// A failure ends the process with a line naming the method (qFatal);
// tests may put a hook of their own in its place to count wrong callers.
namespace OwnerThread {

// Told the method's name (Q_FUNC_INFO) when it ran on another thread.
using FailureHook = void (*)(const char* method);

// Replaces the failure hook; null puts the default (qFatal) back. Returns
// the hook that was in place.
FailureHook setFailureHook(FailureHook hook);

// Called on a wrong thread: tells the hook. Out of line, so the check itself
// stays small where it is inlined.
void fail(const QObject* owner, const char* method);

inline void check(const QObject* owner, const char* method)
{
    if (Q_UNLIKELY(QThread::currentThread() != owner->thread()))
        fail(owner, method);
}

} // namespace OwnerThread

// At the top of a method only the object's own thread may call.
#define VELMARIX_OWNER_THREAD_ONLY() OwnerThread::check(this, Q_FUNC_INFO)
