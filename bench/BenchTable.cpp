/*
 * Converts measured times into costs and prints them as a table. Wall-clock and CPU costs share
 * one conversion that branches on the text of the cost unit, so they differ only in the time
 * passed in. Figures stay in the order they were added, and printing groups them by name without
 * reordering the stored ones.
 */
#include "bench/BenchTable.h"

#include <algorithm>

namespace {

double perUnit(double millis, double units, const std::string &unit)
{
    // Rates: one frame or one timestep step per run.
    if (unit == "frames/s" || unit == "steps/s")
        return millis > 0.0 ? 1000.0 / millis : 0.0;
    // Milliseconds become nanoseconds: 2 ms over 1000 units gives 2 * 1e6 / 1000 = 2000.
    return units > 0.0 ? millis * 1.0e6 / units : 0.0;
}

} // namespace

const char *const BenchFigure::percentOfCore = "% core";

double BenchFigure::cost() const
{
    // A share of a core needs both times, so it bypasses perUnit and both cost methods agree.
    if (costUnit == percentOfCore)
        return cpuCost();
    return perUnit(wallMillis, units, costUnit);
}

double BenchFigure::cpuCost() const
{
    if (costUnit == percentOfCore)
        return wallMillis > 0.0 ? 100.0 * cpuMillis / wallMillis : 0.0;
    return perUnit(cpuMillis, units, costUnit);
}

void BenchTable::add(const BenchFigure &figure)
{
    figures.push_back(figure);
}

const BenchFigure *BenchTable::find(const std::string &name, int size) const
{
    // The earliest match wins among duplicates. The pointer can dangle after the next add, because
    // the vector may reallocate.
    for (const BenchFigure &figure : figures) {
        if (figure.name == name && figure.size == size)
            return &figure;
    }
    return nullptr;
}

void BenchTable::print(std::FILE *out) const
{
    std::vector<std::string> names;
    for (const BenchFigure &figure : figures) {
        if (std::find(names.begin(), names.end(), figure.name) == names.end())
            names.push_back(figure.name);
    }
    std::fprintf(out, "%-34s %11s %10s %10s %21s %9s  %s\n", "figure", "nodes", "wall ms", "cpu ms", "cost (wall)",
                 "peak MiB", "notes");
    for (const std::string &name : names) {
        for (const BenchFigure &figure : figures) {
            if (figure.name != name)
                continue;
            const std::string nodes = figure.size > 0
                ? std::to_string(figure.size) + "x" + std::to_string(figure.size)
                : std::string("-");
            std::fprintf(out, "%-34s %11s %10.3f %10.3f %11.2f %-9s %9.1f  %s\n", figure.name.c_str(), nodes.c_str(),
                         figure.wallMillis, figure.cpuMillis, figure.cost(), figure.costUnit.c_str(), figure.peakMiB,
                         figure.note.c_str());
        }
    }
    std::fflush(out);
}
