#pragma once

#include <algorithm>
#include <cstdint>

#include <time.h>

namespace corvale::tools
{

// Seconds of CPU time the calling thread has used: time it did not run is left out.
inline double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The least CPU time between two readings of the thread's CPU clock with nothing between them: what
// the readings themselves add to an interval.
inline double ThreadCpuClockCost()
{
    double least = 1.0;
    for (int32_t i = 0; i < 1000; ++i)
    {
        const double start = ThreadCpuSeconds();
        least = std::min(least, ThreadCpuSeconds() - start);
    }
    return least;
}

} // namespace corvale::tools
