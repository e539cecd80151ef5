#include "ScriptThreadRuns.h"

namespace {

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
        std::lock_guard<std::mutex> lock(owner->mutex);
        auto found = owner->alive.find(run);
        if (found != owner->alive.end() && --found.value() <= 0)
            owner->alive.erase(found);
        owner.reset();
    }

    ~ThreadMark() { release(); }
};

thread_local ThreadMark mark;

} // namespace

ScriptThreadRuns::ScriptThreadRuns()
    : counts(std::make_shared<Counts>())
{}

std::optional<quint64> ScriptThreadRuns::callingThreadRun() const
{
    if (mark.owner != counts)
        return std::nullopt;
    return mark.run;
}

void ScriptThreadRuns::markCallingThread(quint64 run)
{
    mark.release();
    mark.owner = counts;
    mark.run = run;
    std::lock_guard<std::mutex> lock(counts->mutex);
    ++counts->alive[run];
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
