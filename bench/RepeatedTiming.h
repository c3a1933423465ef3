#pragma once

#include <functional>
#include <vector>

// Wall-clock timing of repeated runs of one piece of work, in milliseconds.
class RepeatedTiming
{
public:
    // Runs work reps times and returns the duration of each run. prepare,
    // when given, runs before each run and is not timed.
    static std::vector<double> run(int reps, const std::function<void()> &work,
                                   const std::function<void()> &prepare = std::function<void()>());
    // Median of the durations; the mean of the middle two for an even count.
    static double median(std::vector<double> millis);
    // Milliseconds on a steady clock from an arbitrary origin.
    static double nowMillis();
};
