#pragma once

#include "OwnerThread.h"

#include <QStringList>

// While it lives, a method meant for its object's own thread that runs on
// another thread is noted here (its name) instead of ending the process, so
// a test can say which one it was. One at a time.
class WrongThreadCalls
{
public:
    WrongThreadCalls();
    ~WrongThreadCalls();

    WrongThreadCalls(const WrongThreadCalls&) = delete;
    WrongThreadCalls& operator=(const WrongThreadCalls&) = delete;

    // The methods called on a wrong thread so far, in call order.
    QStringList methods() const;

private:
    OwnerThread::FailureHook previous;
};
