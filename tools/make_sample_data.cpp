// Writes sample datasets (grid file + timestep-0 data file) from analytic
// two-dimensional flows, so the viewer, the tests and the benchmarks have
// data to open.
//
//   make_sample_data <outdir>
//       vortex       one Gaussian vortex, 256 x 256 uniform nodes, x fastest
//       saddle       stagnation-point flow, 256 x 256 uniform nodes, y fastest
//       double_gyre  two counter-rotating gyres on [0, 2] x [0, 1], 384 x 192 nodes
//       cylinder     potential flow with circulation around a cylinder,
//                    256 x 192 nodes, non-uniform spacing densest at the cylinder
//       vortices     a lattice of nine vortices in a weak stream, 256 x 256 nodes
//       periodic_gyre  the time-periodic double gyre (epsilon 0.25), 200 x 100
//                    nodes, 50 timesteps over one period
//       cylinder_wake.pvd the flow past a cylinder on a triangulated mesh, 20
//                      timesteps of .vtu files (U and p on points, vorticity on cells)
//       global_wind.nc a synthetic global wind on a 1 degree lon/lat grid, 24 hourly
//                      timesteps, missing over two blob continents (a land mask)
//       cavity       a lid-driven cavity on the unit square, 80 x 96 nodes
//                    graded towards the walls (cosine spacing)
//       wake         the wake behind a cylinder on [-4, 12] x [-4.25, 4.25],
//                    160 x 85 nodes
//       island_gyre  the steady double gyre on 256 x 128 nodes with missing
//                    values (NaN) on an island and a strip along the bottom
//   make_sample_data --size N --name NAME [--channels K] <outdir>
//       the vortex lattice at N x N nodes (2 to 16384), written as NAME, with
//       its first K scalar channels (0 to 3, default 3)
//
// Every velocity (u, v) derives from a stream function psi with u = dpsi/dy
// and v = -dpsi/dx; vorticity is dv/dx - du/dy. Lengths and velocities are in
// the flows' own dimensionless units.

#include "CylinderWakeSample.h"
#include "GlobalWindSample.h"
#include "dataset/Dataset.h"
#include "formats/gri/GridFileReader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

// One dataset: column and row coordinates of a rectilinear grid, the storage
// order, and the record at a point: velocity x, y, z, then the scalar channels.
struct Sample
{
    std::string name;
    std::vector<double> xs;         // x of every column, growing
    std::vector<double> ys;         // y of every row, growing
    bool yFastest = false;          // store with y varying fastest ("flipped")
    int scalarChannels = 0;
    int timesteps = 1;
    // The record at a point in timestep k (steady samples ignore k).
    std::function<std::vector<double>(double x, double y, int timestep)> record;
};

std::vector<double> uniform(double from, double to, int count)
{
    std::vector<double> values(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        values[static_cast<size_t>(k)] = from + (to - from) * k / (count - 1);
    return values;
}

// Coordinates on [-halfWidth, halfWidth], packed densest around 0.
std::vector<double> stretched(double halfWidth, int count, double stretch)
{
    std::vector<double> values = uniform(-1.0, 1.0, count);
    for (double &v : values)
        v = halfWidth * std::sinh(stretch * v) / std::sinh(stretch);
    return values;
}

void appendFloat(std::string &bytes, double value)
{
    const float single = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<char>((bits >> (8 * k)) & 0xffu));   // little-endian
}

// Calls visit(x, y) for every node in the sample's storage order.
void forEachNode(const Sample &sample, const std::function<void(double x, double y)> &visit)
{
    const size_t outer = sample.yFastest ? sample.xs.size() : sample.ys.size();
    const size_t inner = sample.yFastest ? sample.ys.size() : sample.xs.size();
    for (size_t a = 0; a < outer; ++a) {
        for (size_t b = 0; b < inner; ++b)
            visit(sample.xs[sample.yFastest ? a : b], sample.ys[sample.yFastest ? b : a]);
    }
}

bool writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string gridBytes(const Sample &sample)
{
    char header[64];
    std::snprintf(header, sizeof header, "SN4DB %d %d 1 %d %d 0.0", static_cast<int>(sample.xs.size()),
                  static_cast<int>(sample.ys.size()), sample.scalarChannels, sample.timesteps);
    std::string grid(header);
    grid.resize(40, ' ');
    grid.reserve(40 + 12 * sample.xs.size() * sample.ys.size());
    forEachNode(sample, [&grid](double x, double y) {
        appendFloat(grid, x);
        appendFloat(grid, y);
        appendFloat(grid, 0.0);
    });
    return grid;
}

std::string dataBytes(const Sample &sample, int timestep)
{
    std::string data;
    data.reserve(4 * (3 + static_cast<size_t>(sample.scalarChannels)) * sample.xs.size() * sample.ys.size());
    forEachNode(sample, [&](double x, double y) {
        std::vector<double> values = sample.record(x, y, timestep);
        values.resize(3 + static_cast<size_t>(sample.scalarChannels), 0.0);
        for (double v : values)
            appendFloat(data, v);
    });
    return data;
}

bool writeSample(const Sample &sample, const std::filesystem::path &folder)
{
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    files.emplace_back(folder / (sample.name + ".gri"), gridBytes(sample));
    for (int timestep = 0; timestep < sample.timesteps; ++timestep) {
        const std::string base = (folder / sample.name).string();
        files.emplace_back(GridFileReader::dataFileName(base, static_cast<unsigned>(timestep)), dataBytes(sample, timestep));
    }
    for (const auto &[path, bytes] : files) {
        if (!writeFile(path, bytes)) {
            std::cerr << "+ Cannot write '" << path.string() << "'." << std::endl;
            return false;
        }
    }
    std::cout << "- Wrote '" << files.front().first.string() << "': " << sample.xs.size() << " x "
              << sample.ys.size() << " nodes, " << sample.scalarChannels << " scalar channels"
              << (sample.yFastest ? ", y fastest" : "");
    if (sample.timesteps > 1)
        std::cout << ", " << sample.timesteps << " timesteps";
    std::cout << std::endl;
    return true;
}

// A Gaussian vortex psi = strength * exp(-r^2 / radius^2) around (cx, cy):
// its velocity, vorticity and the pressure that balances its rotation.
struct GaussianVortex
{
    double cx, cy, strength, radius;

    double streamFunction(double x, double y) const { return strength * bell(x, y); }
    double velocityX(double x, double y) const { return -2.0 * strength * (y - cy) / (radius * radius) * bell(x, y); }
    double velocityY(double x, double y) const { return 2.0 * strength * (x - cx) / (radius * radius) * bell(x, y); }
    double vorticity(double x, double y) const
    {
        const double r2 = radiusSquared(x, y) / (radius * radius);
        return 4.0 * strength / (radius * radius) * (1.0 - r2) * bell(x, y);
    }
    // dp/dr = v_theta^2 / r integrated from infinity.
    double pressure(double x, double y) const
    {
        const double b = bell(x, y);
        return -strength * strength / (radius * radius) * b * b;
    }

private:
    double radiusSquared(double x, double y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy); }
    double bell(double x, double y) const { return std::exp(-radiusSquared(x, y) / (radius * radius)); }
};

Sample vortexSample()
{
    Sample sample;
    sample.name = "vortex";
    sample.xs = uniform(-1.0, 1.0, 256);
    sample.ys = uniform(-1.0, 1.0, 256);
    sample.scalarChannels = 3;
    const GaussianVortex vortex{0.1, -0.05, 0.5, 0.45};
    sample.record = [vortex](double x, double y, int) {
        return std::vector<double>{vortex.velocityX(x, y), vortex.velocityY(x, y), 0.0,
                                   vortex.streamFunction(x, y), vortex.vorticity(x, y), vortex.pressure(x, y)};
    };
    return sample;
}

// Stagnation-point flow u = x, v = -y: psi = x y, irrotational, Bernoulli pressure.
Sample saddleSample()
{
    Sample sample;
    sample.name = "saddle";
    sample.xs = uniform(-1.0, 1.0, 256);
    sample.ys = uniform(-1.0, 1.0, 256);
    sample.yFastest = true;
    sample.scalarChannels = 2;
    sample.record = [](double x, double y, int) {
        return std::vector<double>{x, -y, 0.0, x * y, -0.5 * (x * x + y * y)};
    };
    return sample;
}

// The double gyre (Shadden, Lekien and Marsden, 2005) on [0, 2] x [0, 1]:
// psi = -A sin(pi f(x)) sin(pi y) with f = a x^2 + b x, a = sway,
// b = 1 - 2 sway; sway 0 gives the steady gyre psi = -A sin(pi x) sin(pi y).
// Channels: stream function and vorticity.
std::vector<double> doubleGyreRecord(double x, double y, double sway)
{
    const double amplitude = 0.1;
    const double a = sway, b = 1.0 - 2.0 * sway;
    const double f = a * x * x + b * x;
    const double fx = 2.0 * a * x + b, fxx = 2.0 * a;
    const double sf = std::sin(pi * f), cf = std::cos(pi * f);
    const double sy = std::sin(pi * y), cy = std::cos(pi * y);
    const double u = -pi * amplitude * sf * cy;
    const double v = pi * amplitude * cf * sy * fx;
    const double dvdx = pi * amplitude * sy * (cf * fxx - pi * fx * fx * sf);
    const double dudy = pi * pi * amplitude * sf * sy;
    return std::vector<double>{u, v, 0.0, -amplitude * sf * sy, dvdx - dudy};
}

// The gyre at dimX x dimY nodes over timesteps 0 ... timesteps - 1 of one
// period, where sway = epsilon sin(omega t): the dividing line between the
// gyres sways left and right once per period.
Sample doubleGyreSample(const std::string &name, int dimX, int dimY, double epsilon, int timesteps)
{
    Sample sample;
    sample.name = name;
    sample.xs = uniform(0.0, 2.0, dimX);
    sample.ys = uniform(0.0, 1.0, dimY);
    sample.scalarChannels = 2;
    sample.timesteps = timesteps;
    sample.record = [epsilon, timesteps](double x, double y, int timestep) {
        return doubleGyreRecord(x, y, epsilon * std::sin(2.0 * pi * timestep / timesteps));
    };
    return sample;
}

// The steady double gyre with missing values, as an ocean field with land:
// an island (an ellipse) and a coastal strip along the bottom hold NaN in
// every value. 256 x 128 nodes on [0, 2] x [0, 1].
Sample islandGyreSample()
{
    Sample sample;
    sample.name = "island_gyre";
    sample.xs = uniform(0.0, 2.0, 256);
    sample.ys = uniform(0.0, 1.0, 128);
    sample.scalarChannels = 2;
    sample.record = [](double x, double y, int) {
        const double dx = (x - 1.35) / 0.22, dy = (y - 0.55) / 0.14;
        if (dx * dx + dy * dy < 1.0 || y < 0.06)
            return std::vector<double>(5, std::numeric_limits<double>::quiet_NaN());
        return doubleGyreRecord(x, y, 0.0);
    };
    return sample;
}

// Uniform stream U past a cylinder of radius a with circulation gamma; the
// stagnation points move below the axis. Inside the cylinder the fluid rests.
// Channels: stream function and pressure coefficient 1 - |u|^2 / U^2.
Sample cylinderSample()
{
    Sample sample;
    sample.name = "cylinder";
    sample.xs = stretched(3.0, 256, 1.6);
    sample.ys = stretched(2.0, 192, 1.4);
    sample.scalarChannels = 2;
    sample.record = [](double x, double y, int) {
        const double stream = 1.0, a = 0.5, gamma = -2.0;
        const double r = std::hypot(x, y);
        if (r < a)
            return std::vector<double>{0.0, 0.0, 0.0, 0.0, 1.0};
        const double c = x / r, s = y / r, ratio = a * a / (r * r);
        const double radial = stream * (1.0 - ratio) * c;
        const double tangential = -stream * (1.0 + ratio) * s + gamma / (2.0 * pi * r);
        const double u = radial * c - tangential * s;
        const double v = radial * s + tangential * c;
        const double psi = stream * (r - a * a / r) * s - gamma / (2.0 * pi) * std::log(r / a);
        return std::vector<double>{u, v, 0.0, psi, 1.0 - (u * u + v * v) / (stream * stream)};
    };
    return sample;
}

// Nine vortices of alternating sense on [0, 1]^2 in a weak stream along x.
// Channels: stream function, vorticity, and the Bernoulli pressure -|u|^2 / 2.
Sample vortexLatticeSample(const std::string &name, int size)
{
    Sample sample;
    sample.name = name;
    sample.xs = uniform(0.0, 1.0, size);
    sample.ys = uniform(0.0, 1.0, size);
    sample.scalarChannels = 3;
    std::vector<GaussianVortex> vortices;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double sense = (row + column) % 2 == 0 ? 1.0 : -1.0;
            vortices.push_back({0.2 + 0.3 * column + 0.03 * row, 0.2 + 0.3 * row - 0.02 * column,
                                sense * (0.04 + 0.01 * row), 0.09 + 0.01 * column});
        }
    }
    sample.record = [vortices](double x, double y, int) {
        const double stream = 0.05;
        double psi = stream * y, u = stream, v = 0.0, omega = 0.0;
        for (const GaussianVortex &vortex : vortices) {
            psi += vortex.streamFunction(x, y);
            u += vortex.velocityX(x, y);
            v += vortex.velocityY(x, y);
            omega += vortex.vorticity(x, y);
        }
        return std::vector<double>{u, v, 0.0, psi, omega, -0.5 * (u * u + v * v)};
    };
    return sample;
}

// Coordinates on [0, 1] packed towards both ends, as walls resolve boundary layers.
std::vector<double> wallGraded(int count)
{
    std::vector<double> values = uniform(0.0, 1.0, count);
    for (double &v : values)
        v = 0.5 - 0.5 * std::cos(pi * v);
    return values;
}

// The polynomial lid-driven cavity: psi = 8 (x^4 - 2 x^3 + x^2)(y^4 - y^2),
// the lid (y = 1) moving along +x at 16 x^2 (1 - x)^2, the other walls at rest.
// Channels: stream function and vorticity.
Sample cavitySample()
{
    Sample sample;
    sample.name = "cavity";
    sample.xs = wallGraded(80);
    sample.ys = wallGraded(96);
    sample.scalarChannels = 2;
    sample.record = [](double x, double y, int) {
        const double f = x * x * x * x - 2.0 * x * x * x + x * x;
        const double fx = 4.0 * x * x * x - 6.0 * x * x + 2.0 * x;
        const double fxx = 12.0 * x * x - 12.0 * x + 2.0;
        const double g = y * y * y * y - y * y;
        const double gy = 4.0 * y * y * y - 2.0 * y;
        const double gyy = 12.0 * y * y - 2.0;
        const double u = 8.0 * f * gy;
        const double v = -8.0 * fx * g;
        return std::vector<double>{u, v, 0.0, 8.0 * f * g, -8.0 * fxx * g - 8.0 * f * gyy};
    };
    return sample;
}

// A stream past a cylinder of radius 0.5 at the origin with a widening
// velocity deficit behind it: a wake-like field, wide and with its inflow
// and obstacle far from its middle. Channels: the deficit and the pressure
// coefficient 1 - |u|^2.
Sample wakeSample()
{
    Sample sample;
    sample.name = "wake";
    sample.xs = uniform(-4.0, 12.0, 160);
    sample.ys = uniform(-4.25, 4.25, 85);
    sample.scalarChannels = 2;
    sample.record = [](double x, double y, int) {
        const double a = 0.5;
        const double r = std::hypot(x, y);
        if (r < a)
            return std::vector<double>{0.0, 0.0, 0.0, 1.0, 1.0};
        const double c = x / r, s = y / r, ratio = a * a / (r * r);
        const double radial = (1.0 - ratio) * c;
        const double tangential = -(1.0 + ratio) * s;
        double u = radial * c - tangential * s;
        double v = radial * s + tangential * c;
        double deficit = 0.0;
        if (x > 0.0) {
            const double spread = 0.45 * std::sqrt(1.0 + x);
            deficit = 0.8 / std::sqrt(1.0 + x) * std::exp(-y * y / (2.0 * spread * spread))
                    * (1.0 - std::exp(-4.0 * x));
            u -= deficit;
            v += 0.3 * deficit * std::sin(1.5 * x);
        }
        return std::vector<double>{u, v, 0.0, deficit, 1.0 - (u * u + v * v)};
    };
    return sample;
}

int usage()
{
    std::cerr << "+ Usage: make_sample_data <outdir>\n"
                 "+        make_sample_data --size N --name NAME [--channels K] <outdir>\n"
                 "+            (N from 2 to 16384, K from 0 to 3)"
              << std::endl;
    return 2;
}

// An option's value: a whole number from lowest to highest.
bool parseWholeNumber(const std::string &text, int lowest, int highest, int &value)
{
    // Checked as read, before narrowing: a number beyond int must not wrap into the range.
    char *end = nullptr;
    errno = 0;
    const long read = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || read < lowest || read > highest)
        return false;
    value = static_cast<int>(read);
    return true;
}

bool makeFolder(const std::filesystem::path &folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "+ Cannot create folder '" << folder.string() << "': " << error.message() << std::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int size = 0;
    int channels = 3;
    std::string name;
    std::string folder;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--size" && k + 1 < args.size()) {
            if (!parseWholeNumber(args[++k], 2, 16384, size))
                return usage();
        } else if (args[k] == "--channels" && k + 1 < args.size()) {
            if (!parseWholeNumber(args[++k], 0, 3, channels))
                return usage();
        } else if (args[k] == "--name" && k + 1 < args.size()) {
            name = args[++k];
            if (name.empty() || name.find('/') != std::string::npos)
                return usage();
        } else if (folder.empty() && args[k].rfind("--", 0) != 0) {
            folder = args[k];
        } else {
            return usage();
        }
    }
    if (folder.empty() || (size > 0) != !name.empty())
        return usage();
    if (!makeFolder(folder))
        return 1;

    std::vector<Sample> samples;
    if (size > 0) {
        samples.push_back(vortexLatticeSample(name, size));
        samples.back().scalarChannels = channels;
    } else {
        samples = {vortexSample(), saddleSample(), doubleGyreSample("double_gyre", 384, 192, 0.0, 1), cylinderSample(),
                   vortexLatticeSample("vortices", 256),
                   doubleGyreSample("periodic_gyre", 200, 100, 0.25, 50), islandGyreSample(), cavitySample(),
                   wakeSample()};
    }
    for (const Sample &sample : samples) {
        if (!writeSample(sample, folder))
            return 1;
    }
    if (size == 0 && !writeGlobalWind((std::filesystem::path(folder) / "global_wind.nc").string(), 360, 181, 24))
        return 1;
    if (size == 0 && !writeCylinderWake((std::filesystem::path(folder) / "cylinder_wake").string(), 20))
        return 1;
    return 0;
}
