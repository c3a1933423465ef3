#include "bench/BenchTable.h"

#include <algorithm>

void BenchTable::add(const BenchFigure &figure)
{
    figures.push_back(figure);
}

const BenchFigure *BenchTable::find(const std::string &name, int size) const
{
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
    std::fprintf(out, "%-34s %11s %12s %22s %9s  %s\n", "figure", "nodes", "median ms", "cost", "peak MiB",
                 "notes");
    for (const std::string &name : names) {
        for (const BenchFigure &figure : figures) {
            if (figure.name != name)
                continue;
            const std::string nodes = std::to_string(figure.size) + "x" + std::to_string(figure.size);
            std::fprintf(out, "%-34s %11s %12.3f %12.2f %-9s %9.1f  %s\n", figure.name.c_str(), nodes.c_str(),
                         figure.medianMillis, figure.cost, figure.costUnit.c_str(), figure.peakMiB,
                         figure.note.c_str());
        }
    }
    std::fflush(out);
}
