/*
 * Each thread keeps one thread_local mark: a registry's counts and a run. A count goes up when a
 * thread is marked or an Inheritance is made. It goes down when the mark is released, at the
 * latest when the thread ends, or when an Inheritance no thread adopted is destroyed.
 * adoptOnCallingThread() moves the owner into the mark, so the one count moves with it.
 */
#include "ScriptThreadRuns.h"

namespace {

void countAlive(ScriptThreadRuns::Counts& counts, quint64 run, int change)
{
    std::lock_guard<std::mutex> lock(counts.mutex);
    auto found = counts.alive.find(run);
    if (found == counts.alive.end())
        found = counts.alive.insert(run, 0);
    found.value() += change;
    // Zero entries are erased, so alive holds only runs that still have threads.
    if (found.value() <= 0)
        counts.alive.erase(found);
}

// One per thread; its destructor runs when the thread ends and takes the
// thread off its run's count.
struct ThreadMark
{
    std::shared_ptr<ScriptThreadRuns::Counts> owner;
    quint64 run = 0;

    void release()
    {
        if (!owner)
            return;
        countAlive(*owner, run, -1);
        owner.reset();
    }

    ~ThreadMark() { release(); }
};

thread_local ThreadMark mark;

} // namespace

ScriptThreadRuns::Inheritance::Inheritance(std::shared_ptr<Counts> owner, quint64 run)
    : owner(std::move(owner))
    , run(run)
{
    countAlive(*this->owner, run, +1);
}

ScriptThreadRuns::Inheritance::~Inheritance()
{
    if (owner)
        countAlive(*owner, run, -1);
}

void ScriptThreadRuns::Inheritance::adoptOnCallingThread()
{
    std::lock_guard<std::mutex> lock(mutex);
    // A thread already marked keeps its mark; the Inheritance keeps the count and gives it back
    // when destroyed.
    if (!owner || mark.owner)
        return;
    mark.owner = std::move(owner); // the count goes with it
    mark.run = run;
}

ScriptThreadRuns::ScriptThreadRuns()
    : counts(std::make_shared<Counts>())
{}

std::optional<quint64> ScriptThreadRuns::callingThreadRun() const
{
    // A mark of another registry counts as none here.
    if (mark.owner != counts)
        return std::nullopt;
    return mark.run;
}

void ScriptThreadRuns::markCallingThread(quint64 run)
{
    // Released first, so a runner thread marked again is not counted twice.
    mark.release();
    mark.owner = counts;
    mark.run = run;
    countAlive(*counts, run, +1);
}

void ScriptThreadRuns::forgetCallingThread()
{
    if (mark.owner == counts)
        mark.release();
}

int ScriptThreadRuns::aliveOutside(quint64 run) const
{
    std::lock_guard<std::mutex> lock(counts->mutex);
    int outside = 0;
    for (auto entry = counts->alive.cbegin(); entry != counts->alive.cend(); ++entry) {
        if (entry.key() != run)
            outside += entry.value();
    }
    return outside;
}

std::shared_ptr<ScriptThreadRuns::Inheritance> ScriptThreadRuns::inheritFromCallingThread()
{
    if (!mark.owner)
        return nullptr;
    return std::make_shared<Inheritance>(mark.owner, mark.run);
}
