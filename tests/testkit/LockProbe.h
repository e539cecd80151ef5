#pragma once

#include "WrongThreadCalls.h"

#include <QThread>
#include <functional>
#include <memory>
#include <vector>

// Tells whether a store's lock is free while its signals go out. Call
// probe() from a receiver: another thread runs `writer`, an operation that
// takes the store's write lock and changes nothing, and must finish within
// the time-out. A lock held by the emitter would keep it waiting (a call
// from the receiver's own thread would deadlock instead of failing).
// A store's writers belong to its own thread and check it: the probe's
// writer breaks that rule on purpose, so while the probe lives a call on
// a wrong thread is noted (wrongThreadCalls()) instead of ending the test.
class LockProbe
{
public:
    explicit LockProbe(std::function<void()> writer, int timeoutMs = 5000);
    ~LockProbe(); // waits for every probe thread

    void probe();
    int probes() const { return int(threads.size()); }
    int blocked() const { return blockedCount; }
    QStringList wrongThreadCalls() const { return wrongThread.methods(); }

private:
    std::function<void()> writer;
    int timeoutMs;
    int blockedCount = 0;
    WrongThreadCalls wrongThread; // declared first: it outlives every probe thread
    std::vector<std::unique_ptr<QThread>> threads;
};
