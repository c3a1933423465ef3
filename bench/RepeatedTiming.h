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
    // Runs work and times each run: reps times, and more while all runs
    // together took less than minimumMillis (at most 20 x reps runs), so that
    // the median of a short figure does not hang on one busy moment of the
    // machine. prepare, when given, runs before each run and is not timed.
    static RunTimes run(int reps, const std::function<void()> &work,
                        const std::function<void()> &prepare = std::function<void()>());
    // Whether a figure that ran runs times in spentMillis of wall-clock time
    // runs again, by the rule of run().
    static bool wantsMore(int reps, int runs, double spentMillis);
    static constexpr double minimumMillis = 300.0;
    // Median of the durations; the mean of the middle two for an even count; 0 for none.
    static double median(std::vector<double> millis);
    // Milliseconds on a steady clock from an arbitrary origin.
    static double nowMillis();
    // CPU time of the calling thread, in milliseconds.
    static double threadCpuMillis();
    // CPU time of every thread of the process, in milliseconds.
    static double processCpuMillis();
};
