#pragma once

struct RunTimes;

// Times one stretch of work on both clocks: construct, do the work, call stop().
class StopClock
{
public:
    StopClock();
    // Adds the wall and CPU time since construction (or the last stop) to times.
    void stop(RunTimes &times);

private:
    double wallStart;
    double cpuStart;
};
