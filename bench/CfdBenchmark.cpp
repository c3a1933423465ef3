// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "bench/CfdBenchmark.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "FoamCaseWriter.h"
#include "app/MainWindow.h"
#include "app/TimeControls.h"
#include "bench/QuietStdout.h"
#include "bench/RepeatedTiming.h"
#include "formats/vtk/VtkReadCost.h"
#include "reader/ProcessReader.h"

namespace {

const double pi = 3.14159265358979323846;

// Reads the first number of /proc/loadavg, the one-minute load average on Linux. A missing file or
// one that does not parse gives -1, so the report is still printed and shows -1.00 there.
double loadAverage()
{
    double load = -1.0;
    if (std::FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(file);
    }
    return load;
}

// glFinish acts on the current context and returns once GL has carried out its commands. Without
// it a timed span would end while uploads and drawing were still queued.
void finishGL(MainWindow &window)
{
    window.view()->makeCurrent();
    glFinish();
}

// One array of a raw appended block: its bytes after a 64-bit length.
template <typename T>
void appendArray(std::string &block, const std::vector<T> &values)
{
    // The length counts bytes, not values, and its 64 bits have to agree with header_type="UInt64"
    // in the file's header. The pressure array of 708 x 708 floats, for example, is preceded by
    // 2005056.
    const std::uint64_t bytes = values.size() * sizeof(T);
    block.append(reinterpret_cast<const char *>(&bytes), sizeof bytes);
    block.append(reinterpret_cast<const char *>(values.data()), std::size_t(bytes));
}

// A vortex lattice in a weak stream, as the field benchmark's.
void flowAt(double x, double y, double t, float &u, float &v, float &p)
{
    // The time t only shifts the phase in x, so the vortices drift along x as t grows. The
    // pressure uses 2t with 2 pi x, twice the velocity's phase, which keeps both moving together.
    u = float(0.3 + std::sin(pi * x + t) * std::cos(pi * y));
    v = float(-std::cos(pi * x + t) * std::sin(pi * y));
    p = float(0.25 * (std::cos(2.0 * pi * x + 2.0 * t) + std::cos(2.0 * pi * y)));
}

} // namespace

CfdBenchmark::CfdBenchmark(int opens, std::FILE *out)
    : opens(opens),
      out(out)
{
}

bool CfdBenchmark::writeTriangles(const std::string &path)
{
    const int n = meshSide;
    // The points span 0 to 8 on both axes, so 708 points leave 707 gaps of about 0.0113.
    const double step = 8.0 / (n - 1);
    std::vector<float> points;
    std::vector<float> velocity;
    std::vector<float> pressure;
    points.reserve(std::size_t(n) * n * 3);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Inner points moved off the lattice, so the mesh is no image in disguise.
            const bool inner = i > 0 && j > 0 && i < n - 1 && j < n - 1;
            // A shift is at most 0.3 of a step, so neighbours in a row stay at least 0.4 of a step
            // apart in x. Border points are not shifted, which keeps the outline an exact square.
            const double x = step * (i + (inner ? 0.3 * std::sin(1.7 * i + 2.3 * j) : 0.0));
            const double y = step * (j + (inner ? 0.3 * std::cos(2.9 * i - 1.1 * j) : 0.0));
            float u = 0.0f;
            float v = 0.0f;
            float p = 0.0f;
            // Sampled at the shifted position, not at the lattice point, so the irregular mesh
            // still carries the same smooth flow.
            flowAt(x, y, 0.0, u, v, p);
            points.insert(points.end(), {float(x), float(y), 0.0f});
            velocity.insert(velocity.end(), {u, v, 0.0f});
            pressure.push_back(p);
        }
    }
    std::vector<std::int64_t> connectivity;
    std::vector<std::int64_t> offsets;
    std::vector<std::uint8_t> types;
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const std::int64_t a = std::int64_t(j) * n + i;
            // Each lattice square is cut along the diagonal from a to a + n + 1. With n = 708 the
            // first square gives the triangles 0, 1, 709 and 0, 709, 708, both with the same sense
            // of rotation.
            connectivity.insert(connectivity.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
            // Where each triangle's corners end.
            offsets.push_back(std::int64_t(connectivity.size()) - 3);
            // After the first square the connectivity holds 6 entries and the offsets are 3 and 6.
            offsets.push_back(std::int64_t(connectivity.size()));
            types.insert(types.end(), {5, 5});   // VTK_TRIANGLE
        }
    }
    std::string block;
    // Byte position in the block where each array's length field starts, noted just before the
    // array is appended. The index passed to the array lambda below is the position in this list,
    // so reordering the appends means renumbering those calls. Velocity starts at 0 and pressure
    // at 8 + 501264 x 12 = 6015176.
    std::vector<std::size_t> at;
    at.push_back(block.size());
    appendArray(block, velocity);
    at.push_back(block.size());
    appendArray(block, pressure);
    at.push_back(block.size());
    appendArray(block, points);
    at.push_back(block.size());
    appendArray(block, connectivity);
    at.push_back(block.size());
    appendArray(block, offsets);
    at.push_back(block.size());
    appendArray(block, types);
    // Builds the XML element that points at one array of the block. A null name leaves the Name
    // attribute out, as for the point coordinates.
    const auto array = [&](const char *type, const char *name, int components, int index) {
        return std::string("        <DataArray type=\"") + type + "\"" + (name ? std::string(" Name=\"") + name + "\"" : "")
             + " NumberOfComponents=\"" + std::to_string(components) + "\" format=\"appended\" offset=\""
             + std::to_string(at[std::size_t(index)]) + "\"/>\n";
    };
    std::ofstream file(path, std::ios::binary);
    file << "<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" "
            "header_type=\"UInt64\">\n  <UnstructuredGrid>\n    <Piece NumberOfPoints=\""
         << std::size_t(n) * n << "\" NumberOfCells=\"" << types.size() << "\">\n      <PointData>\n"
         << array("Float32", "U", 3, 0) << array("Float32", "p", 1, 1) << "      </PointData>\n      <Points>\n"
         << array("Float32", nullptr, 3, 2) << "      </Points>\n      <Cells>\n"
         << array("Int64", "connectivity", 1, 3) << array("Int64", "offsets", 1, 4) << array("UInt8", "types", 1, 5)
         << "      </Cells>\n    </Piece>\n  </UnstructuredGrid>\n  <AppendedData encoding=\"raw\">\n   _";
    // VTK counts the offsets from the byte after the underscore, so the block has to follow it
    // directly; anything written in between would shift every array.
    file.write(block.data(), std::streamsize(block.size()));
    file << "\n  </AppendedData>\n</VTKFile>\n";
    return bool(file);
}

bool CfdBenchmark::writeCase(const std::string &folder)
{
    // Cells are square, 8 / 500 = 0.016 on a side, so the 400 rows reach a height of 6.4.
    const double step = 8.0 / caseColumns;
    const FoamCaseWriter writer(caseColumns, caseRows, [step](int i, int j) {
        return FoamCaseWriter::Point{step * i, step * j};
    });
    if (!writer.writeMesh(folder))
        return false;
    // The file stays empty; it only has to exist, because run opens the case by its path.
    std::ofstream(folder + "/case.foam").flush();
    for (int k = 1; k <= caseTimes; ++k) {
        const double t = 0.05 * k;
        char name[16];
        // The folder name is the time as text. %g keeps six significant digits and drops trailing
        // zeros, so 0.05 * 3 becomes "0.15" despite its rounding error, and the last time becomes
        // "1".
        std::snprintf(name, sizeof name, "%g", t);
        // Cell values belong to the middle of a cell, hence the half step that the mesh points
        // above do not have. Cell 0 is sampled at 0.008.
        const auto centre = [step](int i, int j) { return FoamCaseWriter::Point{step * (i + 0.5), step * (j + 0.5)}; };
        const bool written = writer.writeTime(
            folder, name,
            [&](int i, int j) {
                float u, v, p;
                flowAt(centre(i, j).x, centre(i, j).y, t, u, v, p);
                return double(p);
            },
            [&](int i, int j) {
                float u, v, p;
                flowAt(centre(i, j).x, centre(i, j).y, t, u, v, p);
                return FoamCaseWriter::Point{u, v};
            });
        if (!written)
            return false;
    }
    return true;
}

// Writes both results, opens them in a real window, deletes them again and only then prints, so a
// failed run adds no figures to out.
bool CfdBenchmark::run(const std::string &folder, const std::string &rasterGrid)
{
    const std::string trianglesPath = folder + "/triangles_1M.vtu";
    const std::string caseFolder = folder + "/foam_case_200k";
    ProcessReader::keepSpareReaders();
    std::cout << "- Writing a " << 2 * (meshSide - 1) * (meshSide - 1) << "-cell .vtu and a "
              << caseColumns * caseRows << "-cell OpenFOAM case of " << caseTimes << " time folders ..." << std::endl;
    if (!writeTriangles(trianglesPath) || !writeCase(caseFolder)) {
        std::cerr << "+ Cannot write the CFD benchmark's results into '" << folder << "'." << std::endl;
        return false;
    }

    MainWindow window;
    window.setRecentListKept(false);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    // The window system exposes a window some time after show, and the native handle may not exist
    // at first. Events are processed until then, for at most 10 seconds, so the wait for the
    // window does not fall into the first timed opening.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();

    RunTimes open;
    RunTimes gridOpen;
    RunTimes yardstick;
    RunTimes read;
    RunTimes plan;
    bool opened = true;
    // Each round takes the yardstick, the .vtu and the raster's grid file in turn, so a slow spell
    // of the machine touches all three. The first failure ends the loop, and the && chains skip
    // the openings that would follow it.
    for (int run = 0; run < opens && opened; ++run) {
        double readMillis = 0.0;
        double planMillis = 0.0;
        opened = VtkReadCost::measure(trianglesPath, readMillis, planMillis);
        // The sum is stored per round, so the yardstick is the median of the sums and can differ
        // from the sum of the two medians printed later.
        yardstick.add(readMillis + planMillis, 0.0);
        read.add(readMillis, 0.0);
        plan.add(planMillis, 0.0);
        QuietStdout quiet;
        const double start = RepeatedTiming::nowMillis();
        const double startCpu = RepeatedTiming::threadCpuMillis();
        opened = opened && window.openDataset(QString::fromStdString(trianglesPath));
        finishGL(window);
        open.add(RepeatedTiming::nowMillis() - start, RepeatedTiming::threadCpuMillis() - startCpu);
        const double gridStart = RepeatedTiming::nowMillis();
        // Opening the grid file also takes the .vtu off the window, so the next round does not
        // start with the file it is about to open.
        opened = opened && window.openDataset(QString::fromStdString(rasterGrid));
        finishGL(window);
        gridOpen.add(RepeatedTiming::nowMillis() - gridStart, 0.0);
    }

    RunTimes caseOpen;
    double stepsPerSecond = 0.0;
    {
        QuietStdout quiet;
        const double start = RepeatedTiming::nowMillis();
        opened = opened && window.openDataset(QString::fromStdString(caseFolder + "/case.foam"));
        finishGL(window);
        caseOpen.add(RepeatedTiming::nowMillis() - start, 0.0);
        // A case of which fewer or more time steps were found counts as failed, since the playback
        // below relies on caseTimes.
        opened = opened && window.timeControls()->timestepCount() == caseTimes;
        // Events left over from the opening are handled before the playback clock starts.
        QApplication::processEvents();
        const double playing = RepeatedTiming::nowMillis();
        // Starts at step 1, so 19 changes of step are timed. The rate divides by the same 19: 0.95
        // seconds would give 20 timesteps/s.
        for (int t = 1; t < caseTimes && opened; ++t) {
            opened = window.timeControls()->showTimestep(t);
            finishGL(window);
            QApplication::processEvents();
        }
        stepsPerSecond = (caseTimes - 1) / ((RepeatedTiming::nowMillis() - playing) / 1000.0);
    }
    // Runs before the check of opened, so a failed benchmark removes its large files too. The
    // overloads with an error code do not throw when a file cannot be removed.
    std::error_code error;
    std::filesystem::remove(trianglesPath, error);
    std::filesystem::remove_all(caseFolder, error);
    if (!opened) {
        std::cerr << "+ The CFD benchmark's results could not be opened or played." << std::endl;
        return false;
    }
    std::fprintf(out, "\nCFD results (median of %d opens; load average %.2f):\n", opens, loadAverage());
    std::fprintf(out, "%-44s %12s\n", "figure", "wall ms");
    std::fprintf(out, "%-44s %12.1f\n", "1M-cell .vtu, viewer to picture", open.medianWall());
    std::fprintf(out, "%-44s %12.1f\n", "1M-cell .vtu, VTK's read", read.medianWall());
    std::fprintf(out, "%-44s %12.1f\n", "1M-cell .vtu, resampling plan", plan.medianWall());
    std::fprintf(out, "%-44s %12.1f\n", "its raster's size as .gri, viewer to picture", gridOpen.medianWall());
    std::fprintf(out, "%-44s %12.1f\n", "200k-cell OpenFOAM case, open", caseOpen.medianWall());
    // With 900 ms for the .vtu, 200 ms for the grid file and a yardstick of 500 ms this prints
    // 1.80 x and (900 - 200) / 500 = 1.40 x.
    std::fprintf(out, "- Opening the .vtu takes %.2f x VTK's read plus the plan (aim at most 1.5 x), %.2f x when "
                      "the window's part (the .gri of its raster) is left out; the OpenFOAM case plays at %.1f "
                      "timesteps/s (aim at least 10/s).\n",
                 open.medianWall() / yardstick.medianWall(),
                 (open.medianWall() - gridOpen.medianWall()) / yardstick.medianWall(), stepsPerSecond);
    std::fflush(out);
    return true;
}
