#include "LockProbe.h"

LockProbe::LockProbe(std::function<void()> writer, int timeoutMs)
    : writer(std::move(writer))
    , timeoutMs(timeoutMs)
{}

LockProbe::~LockProbe()
{
    for (const auto& thread : threads)
        thread->wait();
}

void LockProbe::probe()
{
    threads.emplace_back(QThread::create(writer));
    QThread* thread = threads.back().get();
    thread->start();
    // A thread still waiting is kept: it finishes once the lock is released.
    if (!thread->wait(timeoutMs))
        ++blockedCount;
}
