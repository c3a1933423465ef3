/*
 * Holds the readings at which the current stretch began; stop() adds the differences and reuses
 * its own readings as the next start, so the time add() takes falls into the next stretch.
 */
#include "bench/StopClock.h"

#include "bench/RepeatedTiming.h"

StopClock::StopClock()
    : wallStart(RepeatedTiming::nowMillis()), cpuStart(RepeatedTiming::threadCpuMillis())
{
}

void StopClock::stop(RunTimes &times)
{
    const double wall = RepeatedTiming::nowMillis();
    const double cpu = RepeatedTiming::threadCpuMillis();
    times.add(wall - wallStart, cpu - cpuStart);
    wallStart = wall;
    cpuStart = cpu;
}
