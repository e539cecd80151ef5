#pragma once

#include <QtGlobal>

// The token bucket of one kind of script request.
struct RateBucket
{
    double tokens = 0.0;     // requests that may pass at once; negative is a debt of deferred ones
    qint64 lastRefillMs = 0; // monotonic time of the last refill; 0 means never
};
