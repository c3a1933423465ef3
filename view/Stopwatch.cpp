#include "view/Stopwatch.h"

#include <ctime>

#include "view/PerformanceCounter.h"

namespace {

// Seconds per counter tick, shared by every stopwatch of the process; set by
// the first stopwatch. 0 while the counter's frequency is unknown.
double secondsPerTick = 0.0;

// The counter's current value in seconds, or clock() in seconds when the
// counter cannot be read. clock() is scaled by its own rate, not the
// counter's, so the fallback still measures seconds.
double currentSeconds()
{
    std::int64_t ticks = 0;
    if (secondsPerTick > 0.0 && PerformanceCounter::read(ticks))
        return double(ticks) * secondsPerTick;
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

Stopwatch::Stopwatch()
{
    if (secondsPerTick <= 0.0) {
        const std::int64_t frequency = PerformanceCounter::frequency();
        if (frequency > 0)
            secondsPerTick = 1.0 / double(frequency);
    }
    restart();
}

void Stopwatch::restart()
{
    running = true;
    stopTime = startTime = now();
}

void Stopwatch::stop()
{
    stopTime = now();
    running = false;
}

double Stopwatch::elapsed() const
{
    return now() - startTime;
}

double Stopwatch::now() const
{
    return running ? currentSeconds() : stopTime;
}
