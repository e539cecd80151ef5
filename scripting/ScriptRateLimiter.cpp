/*
 * Keeps one token bucket per key, refilled lazily from the caller's clock each time take() looks
 * at it. take() spends a whole token, or borrows one against future refill and reports the wait,
 * or refuses when that wait would pass MaxDeferralMs; refund() returns tokens capped at the burst.
 */
#include "ScriptRateLimiter.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>

void ScriptRateLimiter::refill(RateBucket& bucket, double ratePerSecond, double burst, qint64 nowMs)
{
    // A bucket never refilled starts full, so a first burst passes at once.
    if (bucket.lastRefillMs == 0) {
        bucket.lastRefillMs = nowMs;
        bucket.tokens = burst;
        return;
    }
    const qint64 elapsed = nowMs - bucket.lastRefillMs;
    if (elapsed <= 0)
        return;
    bucket.lastRefillMs = nowMs;
    // Example: at 2 per second, 500 ms adds one token, never past burst.
    bucket.tokens = std::min(bucket.tokens + double(elapsed) / 1000.0 * ratePerSecond, burst);
}

ScriptRateLimiter::Decision ScriptRateLimiter::take(const QString& key, double ratePerSecond, double burst,
                                                    qint64 nowMs)
{
    // A clock of 0 would read as "never refilled".
    nowMs = std::max<qint64>(nowMs, 1);
    QMutexLocker locker(&mutex);
    RateBucket& bucket = buckets[key];
    refill(bucket, ratePerSecond, burst, nowMs);
    const double left = bucket.tokens - 1.0;
    if (left >= 0.0) {
        bucket.tokens = left;
        return {Verdict::RunNow, 0};
    }
    // Example: 0.5 tokens at 2 per second leaves -0.5, a wait of 250 ms.
    const double wait = std::ceil(-left / ratePerSecond * 1000.0);
    // A zero rate gives an infinite wait, refused here.
    if (!(wait <= double(MaxDeferralMs)))
        return {Verdict::Refuse, 0}; // the token stays: the refused request owes nothing
    // The bucket goes negative, so later requests wait behind this one.
    bucket.tokens = left;
    return {Verdict::Defer, std::max(1, int(wait))};
}

void ScriptRateLimiter::refund(const QString& key, int count, double burst)
{
    QMutexLocker locker(&mutex);
    const auto found = buckets.find(key);
    if (found != buckets.end())
        found->tokens = std::min(found->tokens + count, burst);
}

RateBucket ScriptRateLimiter::bucket(const QString& key) const
{
    QMutexLocker locker(&mutex);
    return buckets.value(key);
}
