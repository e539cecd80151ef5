/*
 * While an instance lives, OwnerThread failures append the failing method's name to one
 * process-wide list instead of ending the process.
 */
#include "WrongThreadCalls.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& callsMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList& calls()
{
    static QStringList noted;
    return noted;
}

void note(const char* method)
{
    QMutexLocker locker(&callsMutex());
    // The hook can fire on any thread, hence the mutex.
    calls().append(QString::fromLatin1(method));
}

} // namespace

WrongThreadCalls::WrongThreadCalls()
{
    {
        QMutexLocker locker(&callsMutex());
        calls().clear();
    }
    // The constructor clears the list, and the destructor puts the saved hook back.
    previous = OwnerThread::setFailureHook(&note);
}

WrongThreadCalls::~WrongThreadCalls()
{
    OwnerThread::setFailureHook(previous);
}

QStringList WrongThreadCalls::methods() const
{
    QMutexLocker locker(&callsMutex());
    return calls();
}
