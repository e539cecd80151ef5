#pragma once

#include <cstddef>

// The word a benchmark prints after a target. A figure taken from no sample
// at all proves nothing (a percentile of nothing reads 0 and would pass any
// upper bound), so it is a failure whatever its value.
inline const char* verdict(bool met, std::size_t samples)
{
    if (samples == 0)
        return "FAILED: no sample";
    return met ? "met" : "MISSED";
}
