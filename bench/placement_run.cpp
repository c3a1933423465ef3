// ondrevo_placement_run: the program's side of the placement comparison
// (scripts/bench-placement). Writes one analytic field as a dataset, opens it
// as the viewer does (Dataset::load, then the vector texels of FieldTexels),
// places the evenly spaced lines from a first seed and writes them, and the
// field's node velocities for the other placers, in the field's own
// coordinates (node (i, j) at x = i, y = j).
//
//   ondrevo_placement_run --field saddle|gyre|cells --size N --dsep D --step S
//                         --seed X,Y --mode rk2|euler --reps R FOLDER
//
// Files written to FOLDER: FIELD.gri and its data file; FIELD.nodes, the
// velocities as little-endian float32 pairs (u, v) per node, x fastest;
// FIELD.ours.lines, a first line "# time_ms" (median wall-clock time of R
// placements), then one point "x y" per line with a blank line between lines.

#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "formats/gri/GridFileReader.h"

#include <QPointF>
#include <QVector>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bench/QuietStdout.h"
#include "streamlines/EvenStreamlines.h"
#include "streamlines/StreamlineMode.h"
#include "view/FieldTexels.h"

namespace {

const double pi = 3.14159265358979323846;

struct Velocity
{
    double u;
    double v;
};

// The fields in node coordinates on [0, n - 1]^2, speeds of order 1.
std::function<Velocity(double, double)> fieldFunction(const std::string &name, int n)
{
    const double length = n - 1;
    const double centre = 0.5 * length;
    if (name == "saddle")
        return [=](double x, double y) { return Velocity{(x - centre) / centre, -(y - centre) / centre}; };
    if (name == "gyre") {
        // Two counter-rotating gyres side by side: psi = sin(2 pi x / L) sin(pi y / L) L / (2 pi).
        return [=](double x, double y) {
            const double a = 2.0 * pi * x / length;
            const double b = pi * y / length;
            return Velocity{0.5 * std::sin(a) * std::cos(b), -std::cos(a) * std::sin(b)};
        };
    }
    if (name == "cells") {
        // A 4 x 4 lattice of vortex cells, each closed off by the separatrices
        // between them: psi = sin(4 pi x / L) sin(4 pi y / L) L / (4 pi).
        return [=](double x, double y) {
            const double a = 4.0 * pi * x / length;
            const double b = 4.0 * pi * y / length;
            return Velocity{std::sin(a) * std::cos(b), -std::cos(a) * std::sin(b)};
        };
    }
    return nullptr;
}

void appendFloat(std::string &bytes, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 4; ++k)
        bytes.push_back(char((bits >> (8 * k)) & 0xffu));
}

bool writeFile(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The grid file, its data file (velocity only) and the node file.
bool writeField(const std::string &base, int n, const std::function<Velocity(double, double)> &field)
{
    char header[64];
    std::snprintf(header, sizeof header, "SN4DB %d %d 1 0 1 0.0", n, n);
    std::string grid(header);
    grid.resize(40, ' ');
    std::string data;
    std::string nodes;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const Velocity v = field(i, j);
            for (float value : {float(i), float(j), 0.0f})
                appendFloat(grid, value);
            for (float value : {float(v.u), float(v.v), 0.0f})
                appendFloat(data, value);
            appendFloat(nodes, float(v.u));
            appendFloat(nodes, float(v.v));
        }
    }
    return writeFile(base + ".gri", grid) && writeFile(GridFileReader::dataFileName(base, 0), data)
        && writeFile(base + ".nodes", nodes);
}

int usage()
{
    std::cerr << "+ Usage: ondrevo_placement_run --field saddle|gyre|cells --size N --dsep D --step S "
                 "--seed X,Y --mode rk2|euler --reps R FOLDER"
              << std::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string fieldName;
    std::string folder;
    int size = 512;
    int dSep = 5;
    double step = 3.0;
    double seedX = -1.0;
    double seedY = -1.0;
    int mode = RK2;
    int reps = 5;
    for (size_t k = 0; k < args.size(); ++k) {
        const bool hasValue = k + 1 < args.size();
        if (args[k] == "--field" && hasValue) {
            fieldName = args[++k];
        } else if (args[k] == "--size" && hasValue) {
            size = std::atoi(args[++k].c_str());
        } else if (args[k] == "--dsep" && hasValue) {
            dSep = std::atoi(args[++k].c_str());
        } else if (args[k] == "--step" && hasValue) {
            step = std::atof(args[++k].c_str());
        } else if (args[k] == "--seed" && hasValue) {
            if (std::sscanf(args[++k].c_str(), "%lf,%lf", &seedX, &seedY) != 2)
                return usage();
        } else if (args[k] == "--mode" && hasValue) {
            const std::string name = args[++k];
            if (name != "rk2" && name != "euler")
                return usage();
            mode = name == "rk2" ? RK2 : Euler;
        } else if (args[k] == "--reps" && hasValue) {
            reps = std::max(std::atoi(args[++k].c_str()), 1);
        } else if (folder.empty() && args[k].rfind("--", 0) != 0) {
            folder = args[k];
        } else {
            return usage();
        }
    }
    const auto field = fieldFunction(fieldName, size);
    if (!field || folder.empty() || size < 8 || dSep < 1 || !(step > 0.0))
        return usage();
    if (seedX < 0.0) {
        seedX = 0.5 * (size - 1);
        seedY = 0.5 * (size - 1);
    }

    const std::string base = folder + "/" + fieldName;
    if (!writeField(base, size, field)) {
        std::cerr << "+ Cannot write the field '" << base << "'." << std::endl;
        return 1;
    }
    Dataset dataset;
    bool loaded = false;
    {
        QuietStdout quiet;
        loaded = DatasetLoader::load(dataset, base + ".gri", false);
    }
    if (!loaded) {
        std::cerr << "+ Cannot load the field '" << base << ".gri'." << std::endl;
        return 1;
    }
    const FieldTexels raster(*dataset.getGrid());
    const int width = raster.width();
    const int height = raster.height();
    std::vector<float> texels(size_t(width) * size_t(height) * 3);
    // The texels the view places its lines on.
    raster.computeVectorTexels(*dataset.getChannel(0), *dataset.getChannel(1), texels.data());

    // Texel (c, r) holds the field at normalised (c / (W - 1), 1 - r / (H - 1))
    // (FieldTexels::columnPosition, rowPosition): the first and last texels
    // sit on the grid's edges.
    const double xScale = double(size - 1) / (width - 1);
    const double yScale = double(size - 1) / (height - 1);
    const QPointF firstSeed(seedX / xScale, (height - 1) - seedY / yScale);

    EvenStreamlines placement;
    placement.setDSep(dSep);
    placement.setDTest(500);
    placement.setStepSize(int(std::lround(step * 10.0)));
    std::vector<double> millis;
    for (int rep = 0; rep < reps; ++rep) {
        const auto start = std::chrono::steady_clock::now();
        const bool placed = placement.place(texels.data(), width, height, mode, firstSeed);
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!placed) {
            std::cerr << "+ The placement refused its parameters." << std::endl;
            return 1;
        }
    }
    std::sort(millis.begin(), millis.end());

    std::string text = "# " + std::to_string(millis[millis.size() / 2]) + "\n";
    char point[64];
    for (const QVector<QPointF> &line : placement.lines()) {
        if (line.size() < 2)
            continue;
        for (const QPointF &p : line) {
            std::snprintf(point, sizeof point, "%.6f %.6f\n", p.x() * xScale, ((height - 1) - p.y()) * yScale);
            text += point;
        }
        text += "\n";
    }
    if (!writeFile(base + ".ours.lines", text)) {
        std::cerr << "+ Cannot write '" << base << ".ours.lines'." << std::endl;
        return 1;
    }
    return 0;
}
