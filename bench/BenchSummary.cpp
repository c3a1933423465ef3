#include "bench/BenchSummary.h"

#include <algorithm>
#include <string>

#include "bench/BenchTable.h"
#include "bench/FieldBenchmark.h"

namespace {

const double scalingAim = 2.0;
const double openingAimMillis = 1000.0;
const double yardstickAim = 3.0;
const int openingSize = 1024;

const char *verdict(bool met)
{
    return met ? "ok" : "MISSED";
}

void printScaling(const BenchTable &table, const std::string &name, int smallest, int largest, std::FILE *out)
{
    const BenchFigure *small = table.find(name, smallest);
    const BenchFigure *large = table.find(name, largest);
    if (small == nullptr || large == nullptr || small->cost <= 0.0)
        return;
    const double ratio = large->cost / small->cost;
    std::fprintf(out, "  %-34s %8.2f %-9s -> %8.2f %-9s  x %.2f  %s\n", name.c_str(), small->cost,
                 small->costUnit.c_str(), large->cost, large->costUnit.c_str(), ratio,
                 verdict(ratio <= scalingAim));
}

} // namespace

void BenchSummary::print(const BenchTable &table, const std::vector<int> &sizes, const std::vector<int> &dSeps,
                         std::FILE *out)
{
    const int smallest = *std::min_element(sizes.begin(), sizes.end());
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    if (largest > smallest) {
        std::fprintf(out, "\nCost per unit of work from %dx%d to %dx%d nodes (aim: at most x %.0f):\n", smallest,
                     smallest, largest, largest, scalingAim);
        printScaling(table, FieldBenchmark::allTexels, smallest, largest, out);
        printScaling(table, FieldBenchmark::eulerTrace, smallest, largest, out);
        printScaling(table, FieldBenchmark::rk2Trace, smallest, largest, out);
        for (int dSep : dSeps)
            printScaling(table, FieldBenchmark::evenPlacement(dSep), smallest, largest, out);
    }
    if (const BenchFigure *opening = table.find(FieldBenchmark::opening, openingSize)) {
        std::fprintf(out, "\nOpening %dx%d nodes with 3 data channels, load + loadData: %.1f ms"
                          " (aim: well under %.0f ms)  %s\n",
                     openingSize, openingSize, opening->medianMillis, openingAimMillis,
                     verdict(opening->medianMillis < openingAimMillis));
    }
    std::fprintf(out, "\nTexels of one data channel over the bilinear yardstick (aim: at most x %.0f):\n",
                 yardstickAim);
    for (int size : sizes) {
        const BenchFigure *channel = table.find(FieldBenchmark::oneChannelTexels, size);
        const BenchFigure *yardstick = table.find(FieldBenchmark::yardstick, size);
        if (channel == nullptr || yardstick == nullptr || yardstick->medianMillis <= 0.0)
            continue;
        const double ratio = channel->medianMillis / yardstick->medianMillis;
        std::fprintf(out, "  %5dx%-5d %8.3f ms / %8.3f ms  x %.2f  %s\n", size, size, channel->medianMillis,
                     yardstick->medianMillis, ratio, verdict(ratio <= yardstickAim));
    }
    std::fflush(out);
}
