#include "view/PerformanceCounter.h"

#include <chrono>

std::int64_t PerformanceCounter::frequency()
{
    using Period = std::chrono::steady_clock::period;
    // A clock coarser than one tick per second cannot serve as a counter.
    if (Period::num != 1)
        return 0;
    return static_cast<std::int64_t>(Period::den);
}

bool PerformanceCounter::read(std::int64_t &ticks)
{
    ticks = static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return true;
}
