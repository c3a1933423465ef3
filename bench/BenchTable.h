#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One figure measured on one field.
struct BenchFigure
{
    std::string name;           // what was measured, e.g. "dataset load"
    int size = 0;               // the field has size x size nodes
    double medianMillis = 0.0;  // median wall-clock time of the runs
    double cost = 0.0;          // medianMillis per unit of work, in costUnit
    std::string costUnit;       // e.g. "ns/node", "ns/texel", "ns/step", "frames/s"
    double peakMiB = 0.0;       // peak resident memory of the process during the runs
    std::string note;           // further figures of the runs, e.g. lines and points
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
