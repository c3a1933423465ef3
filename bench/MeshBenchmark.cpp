/*
 * Times three jobs on grids it builds itself: the texel build of a rectilinear grid, then the plan
 * and the per-timestep gather for a curvilinear mesh and for a triangle mesh. Each job is repeated
 * through RepeatedTiming and its median printed, with the storage held per texel, cell or node in
 * the notes. The rectilinear job has to come first, because its median stays in a member that the
 * curvilinear job divides by. The sources are computed from formulas and a fixed seed, so no input
 * file is needed.
 */
#include "bench/MeshBenchmark.h"

#include "bench/QuietStdout.h"
#include "bench/RepeatedTiming.h"
#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"
#include "dataset/ParallelRange.h"
#include "dataset/ResampledMesh.h"
#include "view/FieldTexels.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// A regional model's domain as its file gives it: node longitudes and
// latitudes of a conic projection's grid, turned against north, across the
// antimeridian.
Mesh curvilinearMesh(int side)
{
    // Nodes are stored row by row, node (i, j) at j * side + i. The divisions by side - 1 below
    // need a side of at least 2.
    std::vector<float> x(size_t(side) * size_t(side)), y(x.size());
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // Both u and v run from -0.5 to 0.5. The radius therefore falls from 75 at the first
            // row to 45 at the last, and the middle column covers latitudes 15 to 45. At the
            // corners of the first row the angle is 0.45 either way, which gives longitudes about
            // 52 degrees to each side of 180.
            const double u = double(i) / (side - 1) - 0.5, v = double(j) / (side - 1) - 0.5;
            const double radius = 60.0 - 30.0 * v;              // degrees from the cone's apex
            const double angle = 0.9 * u;                       // radians around it
            double lon = 180.0 + radius * std::sin(angle) * 1.6;
            const double lat = 90.0 - radius * std::cos(angle);
            // Longitudes past 180 wrap to negative values, so 232 becomes -128. Neighbouring nodes
            // of a row can thus jump by nearly 360 degrees, which is what puts the seam inside the
            // mesh.
            if (lon > 180.0)
                lon -= 360.0;
            x[size_t(j) * size_t(side) + size_t(i)] = float(lon);
            y[size_t(j) * size_t(side) + size_t(i)] = float(lat);
        }
    }
    Mesh mesh;
    mesh.setStructured(side, side, std::move(x), std::move(y), true);
    return mesh;
}

// A coastal model's triangles: jittered nodes, each quadrilateral cut in two.
Mesh triangleMesh(int side)
{
    // The fixed seed gives each run the same triangles, so timings of different runs compare the
    // same work.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<float> x(size_t(side) * size_t(side)), y(x.size());
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const bool border = i == 0 || j == 0 || i == side - 1 || j == side - 1;
            // Jitter stays within 0.3 of a spacing of 1, so neighbours in a row remain at least
            // about 0.4 apart in x and keep their order. Border nodes are not jittered, which
            // leaves the outline straight, and 0.2 * j shears the grid so that it does not line up
            // with the axes.
            x[size_t(j) * size_t(side) + size_t(i)] = float(i + (border ? 0.0 : jitter(random)) + 0.2 * j);
            y[size_t(j) * size_t(side) + size_t(i)] = float(j + (border ? 0.0 : jitter(random)));
        }
    }
    // Cell k owns the entries of nodes from starts[k] up to starts[k + 1]. The leading 0 makes
    // that hold for the first cell too, so starts has one entry more than there are cells: 0, 3, 6
    // after the first quadrilateral.
    std::vector<int> starts{0}, nodes;
    starts.reserve(size_t(side) * size_t(side) * 2 + 1);
    nodes.reserve(starts.capacity() * 3);
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int n = j * side + i;
            // Both triangles share the diagonal from n to n + side + 1 and run the same way round.
            // With side 4, j = 1 and i = 2, n is 6 and the cells are 6, 7, 11 and 6, 11, 10.
            nodes.insert(nodes.end(), {n, n + 1, n + side + 1});
            starts.push_back(int(nodes.size()));
            nodes.insert(nodes.end(), {n, n + side + 1, n + side});
            starts.push_back(int(nodes.size()));
        }
    }
    Mesh mesh;
    mesh.setUnstructured(std::move(x), std::move(y), std::move(starts), std::move(nodes), false);
    return mesh;
}

std::vector<float> fieldOn(const Mesh &mesh)
{
    // Values are computed from the mesh's own coordinates, in its node order. Callers pass the
    // mesh held by the ResampledMesh, so values and plan refer to the same nodes.
    std::vector<float> values(size_t(mesh.nodeCount()));
    for (size_t n = 0; n < values.size(); ++n)
        values[n] = float(std::sin(mesh.x()[n] * pi / 30.0) * std::cos(mesh.y()[n] * pi / 20.0));
    return values;
}

} // namespace

MeshBenchmark::MeshBenchmark(int nodes, int threads, int reps)
    : nodeCount(nodes), threadCount(threads), repetitions(reps)
{
}

void MeshBenchmark::print(const std::string &figure, double millis, const std::string &note) const
{
    std::printf("%-44s %10.1f ms   %s\n", figure.c_str(), millis, note.c_str());
    // Flushed after each figure, so that a long run shows its progress even when the output goes
    // to a pipe.
    std::fflush(stdout);
}

void MeshBenchmark::run()
{
    std::printf("Mesh resampling on %d threads (%d cores available), median of %d runs\n",
                ParallelRange::threadsFor(threadCount, 1 << 30, 1), ParallelRange::availableCores(), repetitions);
    // Must precede measureCurvilinear, which divides by rectilinearTexelMillis; until this has
    // run, that is still 0.
    measureRectilinearTexels();
    measureCurvilinear();
    measureTriangles();
    std::printf("- Mesh benchmark done.\n");
    std::fflush(stdout);
}

void MeshBenchmark::measureRectilinearTexels()
{
    // The nearest square stands in for the requested count: 2000000 nodes become 1414 x 1414, or
    // 1999396.
    const int side = int(std::lround(std::sqrt(double(nodeCount))));
    std::vector<float> columns(static_cast<size_t>(side)), rows(static_cast<size_t>(side));
    for (int k = 0; k < side; ++k) {
        columns[size_t(k)] = float(k);
        rows[size_t(k)] = float(k);
    }
    GridGeometry grid;
    // Declared outside the quiet block because the timed part below still uses it. It is built
    // with a pointer to grid, which is declared first and so destroyed last.
    std::unique_ptr<DataChannel> channel;
    {
        QuietStdout quiet;
        grid.setAxes(columns, rows);
        std::vector<float> values(size_t(side) * size_t(side));
        for (size_t n = 0; n < values.size(); ++n)
            values[n] = float(std::sin(0.01 * double(n % size_t(side))) * std::cos(0.02 * double(n / size_t(side))));
        channel = std::make_unique<DataChannel>(&grid, std::move(values));
    }
    FieldTexels field(grid);
    if (threadCount > 0)
        field.setThreadCount(threadCount);
    else
        field.setThreadCount(ParallelRange::availableCores());
    // Allocated once, outside the timed lambda, so that the figure holds the computation and not
    // the allocation.
    std::vector<float> texels(size_t(field.width()) * size_t(field.height()));
    const RunTimes times = RepeatedTiming::run(repetitions, [&] { field.computeDataTexels(*channel, texels.data()); });
    rectilinearTexelMillis = times.medianWall();
    print("texels of a rectilinear grid", rectilinearTexelMillis,
          std::to_string(side) + " x " + std::to_string(side) + " nodes, one data channel");
}

void MeshBenchmark::measureCurvilinear()
{
    const int side = int(std::lround(std::sqrt(double(nodeCount))));
    const Mesh source = curvilinearMesh(side);
    std::unique_ptr<ResampledMesh> resampled;
    const RunTimes build = RepeatedTiming::run(repetitions, [&] {
        // The previous result is released before the next is built, so two plans are never held at
        // once. The copy of the source mesh is part of the measured time, and the last build is
        // kept for the gather below.
        resampled.reset();
        resampled = std::make_unique<ResampledMesh>(Mesh(source), threadCount);
    });
    const ViewRaster &raster = resampled->raster();
    const double texels = double(raster.texelCount());
    print("plan, curvilinear mesh", build.medianWall(),
          std::to_string(side) + " x " + std::to_string(side) + " nodes onto " + std::to_string(raster.columns())
              + " x " + std::to_string(raster.rows()) + " texels, "
              + std::to_string(int(100.0 * double(resampled->plan().coveredTexels()) / texels)) + "% covered");

    const std::vector<float> values = fieldOn(resampled->mesh());
    std::vector<float> out(size_t(raster.texelCount()));
    const RunTimes gather = RepeatedTiming::run(repetitions, [&] {
        resampled->gather(values.data(), Mesh::ValueLocation::Nodes, out.data(), threadCount);
    });
    curvilinearGatherMillis = gather.medianWall();
    char note[160];
    // Milliseconds times 1e6 are nanoseconds: 8 ms over 4 million texels make 2 ns per texel.
    std::snprintf(note, sizeof note, "%.2f x the rectilinear texels, %.2f ns/texel", curvilinearGatherMillis / rectilinearTexelMillis,
                  1e6 * curvilinearGatherMillis / texels);
    print("timestep gather, curvilinear mesh", curvilinearGatherMillis, note);
    std::snprintf(note, sizeof note, "plan %.1f bytes/texel; index %.1f bytes/cell; mesh %.1f bytes/node",
                  double(resampled->plan().heldBytes()) / texels,
                  double(resampled->locator().heldBytes()) / resampled->mesh().cellCount(),
                  double(resampled->mesh().heldBytes()) / resampled->mesh().nodeCount());
    // This line has no duration; the 0.0 only fills the column and the figures are in the note.
    print("memory, curvilinear mesh", 0.0, note);
}

void MeshBenchmark::measureTriangles()
{
    // Two triangles per quadrilateral of side x side nodes: about nodeCount triangles.
    const int side = int(std::lround(std::sqrt(double(nodeCount) / 2.0))) + 1;
    // One million requested triangles give a side of 707 + 1 = 708 nodes, hence 707 x 707
    // quadrilaterals and 999698 triangles.
    const Mesh source = triangleMesh(side);
    std::unique_ptr<ResampledMesh> resampled;
    const RunTimes build = RepeatedTiming::run(repetitions, [&] {
        resampled.reset();
        resampled = std::make_unique<ResampledMesh>(Mesh(source), threadCount);
    });
    const ViewRaster &raster = resampled->raster();
    print("plan, triangle mesh", build.medianWall(),
          std::to_string(source.cellCount()) + " triangles onto " + std::to_string(raster.columns()) + " x "
              + std::to_string(raster.rows()) + " texels");
    const std::vector<float> values = fieldOn(resampled->mesh());
    std::vector<float> out(size_t(raster.texelCount()));
    const RunTimes gather = RepeatedTiming::run(repetitions, [&] {
        resampled->gather(values.data(), Mesh::ValueLocation::Nodes, out.data(), threadCount);
    });
    char note[120];
    std::snprintf(note, sizeof note, "%.2f ns/texel, plan %.1f bytes/texel", 1e6 * gather.medianWall() / double(raster.texelCount()),
                  double(resampled->plan().heldBytes()) / double(raster.texelCount()));
    print("timestep gather, triangle mesh", gather.medianWall(), note);
}
