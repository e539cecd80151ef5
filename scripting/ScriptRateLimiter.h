#pragma once

#include "RateBucket.h"

#include <QHash>
#include <QMutex>
#include <QString>

// Token buckets per kind of script request: a burst passes at once, the
// rest is spread out at the rate by deferring it. The queue of deferred
// requests is bounded: a request that would wait longer than the longest
// deferral is refused, so a script in a loop can neither pile up timers
// without end nor release a flood of requests at one instant.
// Thread-safe; the clock is a monotonic millisecond count chosen by the caller.
class ScriptRateLimiter
{
public:
    static constexpr qint64 MaxDeferralMs = 60000;

    enum class Verdict { RunNow, Defer, Refuse };
    struct Decision
    {
        Verdict verdict = Verdict::RunNow;
        int delayMs = 0; // with Defer: how long the request waits
    };

    Decision take(const QString& key, double ratePerSecond, double burst, qint64 nowMs);
    // Gives back the tokens of requests that were taken but never sent.
    void refund(const QString& key, int count, double burst);
    // A copy of a key's bucket (a default bucket for a key never used).
    RateBucket bucket(const QString& key) const;

private:
    static void refill(RateBucket& bucket, double ratePerSecond, double burst, qint64 nowMs);

    mutable QMutex mutex;
    QHash<QString, RateBucket> buckets;
};
