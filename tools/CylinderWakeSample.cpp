/*
 * Builds synthetic flow data as VTK text, using closed formulas in place of a solver. The mesh
 * text is put together once and repeated in each timestep's file, while velocity, pressure and
 * vorticity are evaluated afresh through flowAt() for that step's time. Coordinates and field
 * values are formatted by appendNumbers(), and save() gets a file's text only when it is whole.
 * The collection naming the steps is written last, so a failed step leaves the earlier step files
 * but no new collection.
 */
#include "CylinderWakeSample.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;
const double radius = 0.5;
const double outer = 6.0;
const int rings = 64;
const int spokes = 192;

struct Flow
{
    double u;
    double v;
    double vorticity;
};

// The stream past the cylinder and the vortex street at time t.
Flow flowAt(double x, double y, double t)
{
    // The point must not be the origin, because the square of r2 divides below; mesh points start
    // at radius 0.5. At (0.5, 0) the stream alone gives u = 1 - 0.25 * 0.25 / 0.0625 = 0, the
    // stagnation point, and at (0, 0.5) it gives u = 2.
    const double r2 = x * x + y * y;
    // Potential flow: u - i v = 1 - a^2 / z^2.
    const double a2 = radius * radius;
    Flow flow{1.0 - a2 * (x * x - y * y) / (r2 * r2), -a2 * 2.0 * x * y / (r2 * r2), 0.0};
    // Vortices of alternating sense, shed 1.2 apart and carried at 0.8,
    // growing from the cylinder and fading downstream.
    const double core2 = 0.09;
    for (int k = 0; k < 8; ++k) {
        // The shift falls back from 1.2 to 0 every 1.5 time units. Vortex k then stands where k -
        // 2 was, with the same side and sense since the parity is equal, so the street seems to
        // travel on while a new pair enters at the cylinder.
        const double xv = 0.9 + std::fmod(0.8 * t, 1.2) + 0.6 * k;
        const double yv = (k % 2 == 0 ? 0.35 : -0.35);
        // The ramp is 0.5 at xv = 0.9, the smallest value, and 1 from xv = 1.2 on, so it stays
        // positive and cannot reverse a vortex.
        const double strength = (k % 2 == 0 ? -1.6 : 1.6) * std::min(1.0, (xv - 0.6) / 0.6) * std::exp(-0.15 * xv);
        const double dx = x - xv;
        const double dy = y - yv;
        // The tiny term keeps the swirl finite at a vortex centre, where dx and dy are 0 and no
        // velocity is added.
        const double d2 = dx * dx + dy * dy + 1e-12;
        const double swirl = strength / (2.0 * pi * d2) * (1.0 - std::exp(-d2 / core2));
        flow.u -= swirl * dy;
        flow.v += swirl * dx;
        // This is the curl of the velocity added above, so the two formulas must change together;
        // the potential flow has no curl to add.
        flow.vorticity += strength / (pi * core2) * std::exp(-d2 / core2);
    }
    return flow;
}

void appendNumbers(std::string &text, double a, double b, double c, int count)
{
    char buffer[96];
    const int length = count == 1 ? std::snprintf(buffer, sizeof buffer, "%.7g\n", a)
                                  : std::snprintf(buffer, sizeof buffer, "%.7g %.7g %.7g\n", a, b, c);
    text.append(buffer, std::size_t(length));
}

bool save(const std::string &path, const std::string &text)
{
    // Folders are not created here: if the one in path does not exist, the open fails and the test
    // below reports it.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (out)
        return true;
    std::cerr << "+ Cannot write '" << path << "'." << std::endl;
    return false;
}

} // namespace

bool writeCylinderWake(const std::string &base, int timesteps)
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i < rings; ++i) {
        // Geometric grading: rings close together at the wall.
        const double r = radius * std::pow(outer / radius, std::pow(double(i) / (rings - 1), 1.3));
        for (int j = 0; j < spokes; ++j) {
            const double angle = 2.0 * pi * j / spokes;
            xs.push_back(r * std::cos(angle));
            ys.push_back(r * std::sin(angle));
        }
    }
    std::vector<int> triangles;
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j < spokes; ++j) {
            const int a = i * spokes + j;
            // The modulo joins the last spoke to the first without duplicate points: for i = 0, j
            // = 191 the corners are a = 191, b = 0, c = 383, d = 192.
            const int b = i * spokes + (j + 1) % spokes;
            const int c = a + spokes;
            const int d = b + spokes;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    }
    const std::size_t cells = triangles.size() / 3;
    std::string mesh;
    for (std::size_t p = 0; p < xs.size(); ++p)
        appendNumbers(mesh, xs[p], ys[p], 0.0, 3);
    std::string connectivity;
    std::string offsets;
    std::string types;
    for (std::size_t c = 0; c < cells; ++c) {
        connectivity += std::to_string(triangles[3 * c]) + " " + std::to_string(triangles[3 * c + 1]) + " "
                      + std::to_string(triangles[3 * c + 2]) + "\n";
        // VTK offsets give the end of each cell's corner list, hence 3 for the first triangle,
        // then 6, 9 and so on.
        offsets += std::to_string(3 * (c + 1)) + "\n";
        types += "5\n";
    }
    const std::string name = std::filesystem::path(base).filename().string();
    std::string collection = "<?xml version=\"1.0\"?>\n<VTKFile type=\"Collection\" version=\"0.1\">\n  <Collection>\n";
    for (int step = 0; step < timesteps; ++step) {
        const double t = 0.1 * step;
        std::string velocity;
        std::string pressure;
        std::string vorticity;
        for (std::size_t p = 0; p < xs.size(); ++p) {
            const Flow flow = flowAt(xs[p], ys[p], t);
            appendNumbers(velocity, flow.u, flow.v, 0.0, 3);
            // Pressure is relative to the free stream of speed 1: 0 where the speed is 1, and 0.5
            // where the flow stands still.
            appendNumbers(pressure, 0.5 * (1.0 - flow.u * flow.u - flow.v * flow.v), 0.0, 0.0, 1);
        }
        for (std::size_t c = 0; c < cells; ++c) {
            const int *corner = &triangles[3 * c];
            const double x = (xs[std::size_t(corner[0])] + xs[std::size_t(corner[1])] + xs[std::size_t(corner[2])]) / 3.0;
            const double y = (ys[std::size_t(corner[0])] + ys[std::size_t(corner[1])] + ys[std::size_t(corner[2])]) / 3.0;
            appendNumbers(vorticity, flowAt(x, y, t).vorticity, 0.0, 0.0, 1);
        }
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%02d.vtu", step);
        const std::string text =
            "<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
            "  <UnstructuredGrid>\n    <Piece NumberOfPoints=\"" + std::to_string(xs.size()) + "\" NumberOfCells=\""
            + std::to_string(cells) + "\">\n"
            "      <PointData Vectors=\"U\" Scalars=\"p\">\n"
            "        <DataArray type=\"Float32\" Name=\"U\" NumberOfComponents=\"3\" format=\"ascii\">\n" + velocity
            + "        </DataArray>\n        <DataArray type=\"Float32\" Name=\"p\" format=\"ascii\">\n" + pressure
            + "        </DataArray>\n      </PointData>\n      <CellData Scalars=\"vorticity\">\n"
              "        <DataArray type=\"Float32\" Name=\"vorticity\" format=\"ascii\">\n" + vorticity
            + "        </DataArray>\n      </CellData>\n      <Points>\n"
              "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n" + mesh
            + "        </DataArray>\n      </Points>\n      <Cells>\n"
              "        <DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">\n" + connectivity
            + "        </DataArray>\n        <DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">\n" + offsets
            + "        </DataArray>\n        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n" + types
            + "        </DataArray>\n      </Cells>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
        if (!save(base + suffix, text))
            return false;
        collection += "    <DataSet timestep=\"" + std::to_string(t).substr(0, 3) + "\" part=\"0\" file=\"" + name + suffix + "\"/>\n";
    }
    collection += "  </Collection>\n</VTKFile>\n";
    return save(base + ".pvd", collection);
}
