#pragma once

#include <QThread>
#include <functional>
#include <memory>
#include <vector>

// Tells whether a store's lock is free while its signals go out. Call
// probe() from a receiver: another thread runs `writer`, an operation that
// takes the store's write lock and changes nothing, and must finish within
// the time-out. A lock held by the emitter would keep it waiting (a call
// from the receiver's own thread would deadlock instead of failing).
class LockProbe
{
public:
    explicit LockProbe(std::function<void()> writer, int timeoutMs = 5000);
    ~LockProbe(); // waits for every probe thread

    void probe();
    int probes() const { return int(threads.size()); }
    int blocked() const { return blockedCount; }

private:
    std::function<void()> writer;
    int timeoutMs;
    int blockedCount = 0;
    std::vector<std::unique_ptr<QThread>> threads;
};
