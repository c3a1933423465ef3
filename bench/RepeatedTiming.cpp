#include "bench/RepeatedTiming.h"

#include <algorithm>
#include <chrono>

std::vector<double> RepeatedTiming::run(int reps, const std::function<void()> &work,
                                        const std::function<void()> &prepare)
{
    std::vector<double> millis;
    for (int rep = 0; rep < reps; ++rep) {
        if (prepare)
            prepare();
        const double start = nowMillis();
        work();
        millis.push_back(nowMillis() - start);
    }
    return millis;
}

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
