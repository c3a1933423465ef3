/*
 * Condenses the figures of a BenchTable into a few ratios and times and sets them against fixed
 * aims. print looks figures up by name and size, in the order scaling, opening, idle use and
 * yardstick; a figure absent from the table drops its line. The verdicts are text in the output
 * and are not returned to the caller.
 */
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
const double idleAimPercent = 5.0;

const char *verdict(bool met)
{
    return met ? "ok" : "MISSED";
}

// Compares the cost per unit of work at two sizes: 2.00 at the smallest and 3.00 at the largest
// print x 1.50 and ok, while 5.00 at the largest prints x 2.50 and MISSED. CPU cost decides the
// verdict; the wall ratio is shown for information.
void printScaling(const BenchTable &table, const std::string &name, int smallest, int largest, std::FILE *out)
{
    const BenchFigure *small = table.find(name, smallest);
    const BenchFigure *large = table.find(name, largest);
    // Both costs of the small figure are divisors below, so zero or less skips the line.
    if (small == nullptr || large == nullptr || small->cpuCost() <= 0.0 || small->cost() <= 0.0)
        return;
    const double ratio = large->cpuCost() / small->cpuCost();
    std::fprintf(out, "  %-34s %9.2f -> %9.2f %-9s  x %.2f  %-6s (wall x %.2f)\n", name.c_str(), small->cpuCost(),
                 large->cpuCost(), large->costUnit.c_str(), ratio, verdict(ratio <= scalingAim),
                 large->cost() / small->cost());
}

void printIdle(const BenchFigure &idle, const char *label, bool judged, std::FILE *out)
{
    std::fprintf(out, "  %-28s %6.1f %% of a core over %.1f s  %s\n", label, idle.cpuCost(), idle.wallMillis / 1000.0,
                 judged ? verdict(idle.cpuCost() <= idleAimPercent) : "");
}

void printIdleFigures(const BenchTable &table, const std::vector<int> &sizes, std::FILE *out)
{
    const BenchFigure *empty = table.find(FieldBenchmark::idleWithoutDataset, 0);
    // Looks ahead so that the heading is not printed over an empty list.
    bool any = empty != nullptr;
    for (int size : sizes)
        any = any || table.find(FieldBenchmark::idleWithDataset, size) != nullptr;
    if (!any)
        return;
    std::fprintf(out, "\nCPU time of the idle view, whole process (aim with a dataset shown: at most %.0f %% of a core):\n",
                 idleAimPercent);
    if (empty != nullptr)
        printIdle(*empty, "no dataset", false, out);
    for (int size : sizes) {
        const std::string label = std::to_string(size) + "x" + std::to_string(size) + " shown";
        if (const BenchFigure *idle = table.find(FieldBenchmark::idleWithDataset, size))
            printIdle(*idle, label.c_str(), true, out);
        // The joined label is a temporary that lives until the call returns, long enough for its
        // c_str().
        if (const BenchFigure *idle = table.find(FieldBenchmark::idleDensestLattice, size))
            printIdle(*idle, (label + ", spacing 0.001").c_str(), true, out);
    }
}

} // namespace

void BenchSummary::print(const BenchTable &table, const std::vector<int> &sizes, const std::vector<int> &dSeps,
                         std::FILE *out)
{
    // sizes must not be empty, as the results of both searches are dereferenced; its order does
    // not matter.
    const int smallest = *std::min_element(sizes.begin(), sizes.end());
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    // A single size, or the same one repeated, leaves nothing to compare.
    if (largest > smallest) {
        std::fprintf(out, "\nCPU cost per unit of work from %dx%d to %dx%d nodes (aim: at most x %.0f):\n", smallest,
                     smallest, largest, largest, scalingAim);
        printScaling(table, FieldBenchmark::allTexels, smallest, largest, out);
        printScaling(table, FieldBenchmark::eulerTrace, smallest, largest, out);
        printScaling(table, FieldBenchmark::rk2Trace, smallest, largest, out);
        for (int dSep : dSeps)
            printScaling(table, FieldBenchmark::evenPlacement(dSep), smallest, largest, out);
    }
    if (const BenchFigure *opening = table.find(FieldBenchmark::opening, openingSize)) {
        // This aim is strict: exactly 1000 ms counts as missed, whereas the ratios may equal their
        // aim.
        std::fprintf(out, "\nOpening %dx%d nodes with 3 data channels, load + loadData: %.1f ms wall"
                          " (aim: well under %.0f ms)  %s\n",
                     openingSize, openingSize, opening->wallMillis, openingAimMillis,
                     verdict(opening->wallMillis < openingAimMillis));
    }
    printIdleFigures(table, sizes, out);
    std::fprintf(out, "\nCPU time of the texels of one data channel over the bilinear yardstick (aim: at most x %.0f):\n",
                 yardstickAim);
    for (int size : sizes) {
        const BenchFigure *channel = table.find(FieldBenchmark::oneChannelTexels, size);
        const BenchFigure *yardstick = table.find(FieldBenchmark::yardstick, size);
        if (channel == nullptr || yardstick == nullptr || yardstick->cpuMillis <= 0.0 || yardstick->wallMillis <= 0.0)
            continue;
        // Both times belong to the same size, so they are divided directly: 6 ms over 2.5 ms gives
        // x 2.40, within the aim of 3.
        const double ratio = channel->cpuMillis / yardstick->cpuMillis;
        std::fprintf(out, "  %5dx%-5d %9.3f ms / %9.3f ms  x %.2f  %-6s (wall x %.2f)\n", size, size,
                     channel->cpuMillis, yardstick->cpuMillis, ratio, verdict(ratio <= yardstickAim),
                     channel->wallMillis / yardstick->wallMillis);
    }
    std::fflush(out);
}
