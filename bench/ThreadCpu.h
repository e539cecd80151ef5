#pragma once

#include <QtGlobal>
#include <ctime>

// The calling thread's CPU time so far, in nanoseconds: its own work, apart
// from the waits for a core a loaded machine adds to the wall time.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
