#pragma once

#include <cstdint>

// The platform's high-resolution counter: a tick count that only grows, and
// the number of ticks per second. Backed by std::chrono::steady_clock.
class PerformanceCounter
{
public:
    // Ticks per second; 0 when the counter is not available.
    static std::int64_t frequency();
    // Reads the current tick count into ticks; false when it cannot be read.
    static bool read(std::int64_t &ticks);
};
