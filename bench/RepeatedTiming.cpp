/*
 * Repeats a piece of work under a StopClock, which appends one wall and one CPU duration per run,
 * until the stopping rule is met; the medians are then taken from those two lists.
 */
#include "bench/RepeatedTiming.h"

#include "bench/StopClock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

void RunTimes::add(double wall, double cpu)
{
    wallMillis.push_back(wall);
    cpuMillis.push_back(cpu);
}

double RunTimes::medianWall() const
{
    return RepeatedTiming::median(wallMillis);
}

double RunTimes::medianCpu() const
{
    return RepeatedTiming::median(cpuMillis);
}

RunTimes RepeatedTiming::run(int reps, const std::function<void()> &work, const std::function<void()> &prepare)
{
    RunTimes times;
    double spent = 0.0;
    // Only the wall time of work counts towards the minimum, not that of prepare.
    while (wantsMore(reps, int(times.wallMillis.size()), spent)) {
        if (prepare)
            prepare();
        StopClock clock;
        work();
        clock.stop(times);
        spent += times.wallMillis.back();
    }
    return times;
}

bool RepeatedTiming::wantsMore(int reps, int runs, double spentMillis)
{
    // With reps 5, runs of 10 ms go on until 30 of them reach 300 ms; runs of 1 ms stop at the cap
    // of 100.
    return runs < reps || (spentMillis < minimumMillis && runs < 20 * reps);
}

// Takes a copy, so sorting leaves the caller's run order alone.
double RepeatedTiming::median(std::vector<double> millis)
{
    if (millis.empty())
        return 0.0;
    std::sort(millis.begin(), millis.end());
    const size_t middle = millis.size() / 2;
    return millis.size() % 2 == 1 ? millis[middle] : 0.5 * (millis[middle - 1] + millis[middle]);
}

double RepeatedTiming::nowMillis()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double RepeatedTiming::threadCpuMillis()
{
    timespec time {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1.0e3 + double(time.tv_nsec) * 1.0e-6;
}

double RepeatedTiming::processCpuMillis()
{
    timespec time {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1.0e3 + double(time.tv_nsec) * 1.0e-6;
}
