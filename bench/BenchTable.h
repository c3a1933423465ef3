#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One figure measured on one field.
struct BenchFigure
{
    std::string name;           // what was measured, e.g. "dataset load"
    int size = 0;               // the field has size x size nodes; 0: no field
    double wallMillis = 0.0;    // median wall-clock time of the runs
    double cpuMillis = 0.0;     // median CPU time of the measuring thread in the runs
    double units = 0.0;         // units of work per run: nodes, texels, steps, points
    std::string costUnit;       // "ns/node", "ns/texel", ..., "frames/s" or percentOfCore
    double peakMiB = 0.0;       // peak resident memory of the process during the runs
    std::string note;           // further figures of the runs, e.g. lines and points

    // Nanoseconds of wall-clock time per unit of work (frames per second for
    // costUnit "frames/s"); 0 without units. For costUnit percentOfCore, the
    // CPU time as a share of the wall-clock time, in per cent.
    double cost() const;
    // The same from the thread's CPU time.
    double cpuCost() const;

    // Cost unit of figures that measure a span of time rather than runs of work.
    static const char *const percentOfCore;
};

// The benchmark's results, printed as one table grouped by figure so that the
// sizes of one figure stand one below the other.
class BenchTable
{
public:
    void add(const BenchFigure &figure);
    // The figure of that name measured at size, or null.
    const BenchFigure *find(const std::string &name, int size) const;
    void print(std::FILE *out) const;

private:
    std::vector<BenchFigure> figures;   // in measuring order
};
