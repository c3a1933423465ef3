#pragma once

#include <functional>
#include <vector>

// Durations of repeated runs of one piece of work, in milliseconds: wall-clock
// time (what a user waits) and the CPU time of the calling thread (what the
// work costs; other programs on a shared machine disturb it far less).
struct RunTimes
{
    std::vector<double> wallMillis;     // one entry per run
    std::vector<double> cpuMillis;      // the same runs, this thread's CPU time

    void add(double wall, double cpu);
    double medianWall() const;
    double medianCpu() const;
};

class RepeatedTiming
{
public:
    // Runs work reps times and times each run. prepare, when given, runs
    // before each run and is not timed.
    static RunTimes run(int reps, const std::function<void()> &work,
                        const std::function<void()> &prepare = std::function<void()>());
    // Median of the durations; the mean of the middle two for an even count; 0 for none.
    static double median(std::vector<double> millis);
    // Milliseconds on a steady clock from an arbitrary origin.
    static double nowMillis();
    // CPU time of the calling thread, in milliseconds.
    static double threadCpuMillis();
};
