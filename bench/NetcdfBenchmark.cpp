// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "bench/NetcdfBenchmark.h"

#include <netcdf.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include "app/MainWindow.h"
#include "app/TimeControls.h"
#include "bench/QuietStdout.h"
#include "bench/RepeatedTiming.h"
#include "dataset/Dataset.h"
#include "formats/gri/GridFileReader.h"
#include "reader/DatasetLoader.h"
#include "reader/ProcessReader.h"

namespace {

const double pi = 3.14159265358979323846;

double longitude(int i)
{
    // Column 1439 lies at 359.75, so the meridian at 0 is not repeated at 360.
    return 0.25 * i;
}

double latitude(int j)
{
    // Row 0 is the south pole and row 720 the north pole, which is why there are 721 rows.
    return -90.0 + 0.25 * j;
}

// Westerlies and trade winds with waves travelling east over the day.
void windAt(int i, int j, int hour, float &u, float &v)
{
    const double phi = latitude(j) * pi / 180.0;
    const double lambda = longitude(i) * pi / 180.0;
    // Five waves fit round the globe. The phase moves by one whole wave in 24 hours, so the
    // pattern travels 72 degrees east in that time. The cosine of the latitude lets it fade out
    // towards the poles.
    const double wave = 6.0 * std::cos(phi) * std::sin(5.0 * lambda - 2.0 * pi * hour / 24.0);
    // With no wave, the equator gets -8 + 3 = -5, an easterly, and 45 degrees north gets 4 + 3 =
    // 7, a westerly.
    u = float(-8.0 * std::cos(3.0 * phi) * std::cos(phi) + 3.0 + 0.5 * wave * std::sin(2.0 * phi));
    v = float(wave * std::cos(phi));
}

bool writeBytes(const std::string &path, const std::vector<char> &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed first, whether or not the write was complete. The result of closing
    // counts as well, because buffered bytes may only reach the disk, and fail, at that point.
    return std::fclose(file) == 0 && written;
}

void appendFloat(std::vector<char> &bytes, float value)
{
    // The four bytes go out in the machine's own order, without swapping.
    char raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

double loadAverage()
{
    // Remains -1 when the file cannot be opened or parsed, so the report shows a negative load
    // instead of failing. The first number in it is the one-minute average.
    double load = -1.0;
    if (std::FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(file);
    }
    return load;
}

void finishGL(MainWindow &window)
{
    // glFinish acts on the current context, so the view's has to be made current first. It returns
    // only when the commands issued so far are complete, which brings the uploads into the times
    // taken after it.
    window.view()->makeCurrent();
    glFinish();
}

} // namespace

NetcdfBenchmark::NetcdfBenchmark(int opens, std::FILE *out)
    : opens(opens),
      out(out)
{
}

// Writes the same u and v twice, as one NetCDF file and as a grid file with one data file per
// timestep. The flag ok carries the first failure along: the library calls after it are skipped,
// but the NetCDF file is still closed at the end.
bool NetcdfBenchmark::writeFields(const std::string &netcdfPath, const std::string &gridBase)
{
    const size_t nodes = size_t(columns) * size_t(rows);
    // Stays -1 until nc_create hands out an id, which is how the end of the method knows whether
    // there is anything to close.
    int file = -1;
    int timeDim, latDim, lonDim, timeVar, latVar, lonVar, uVar, vVar;
    const auto text = [&](int var, const char *name, const char *value) {
        return nc_put_att_text(file, var, name, std::strlen(value), value) == NC_NOERR;
    };
    bool ok = nc_create(netcdfPath.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &file) == NC_NOERR;
    ok = ok && nc_def_dim(file, "time", NC_UNLIMITED, &timeDim) == NC_NOERR
         && nc_def_dim(file, "lat", size_t(rows), &latDim) == NC_NOERR
         && nc_def_dim(file, "lon", size_t(columns), &lonDim) == NC_NOERR;
    // Slowest dimension first, so longitude varies fastest. This matches the index j * columns + i
    // of the arrays written below.
    const int dims[3] = {timeDim, latDim, lonDim};
    // Variables and attributes are defined up to nc_enddef, which ends define mode; the classic
    // format takes data only after that.
    ok = ok && nc_def_var(file, "time", NC_DOUBLE, 1, &timeDim, &timeVar) == NC_NOERR
         && text(timeVar, "units", "hours since 2024-01-01 00:00:00")
         && nc_def_var(file, "lat", NC_FLOAT, 1, &latDim, &latVar) == NC_NOERR && text(latVar, "units", "degrees_north")
         && nc_def_var(file, "lon", NC_FLOAT, 1, &lonDim, &lonVar) == NC_NOERR && text(lonVar, "units", "degrees_east")
         && nc_def_var(file, "u", NC_FLOAT, 3, dims, &uVar) == NC_NOERR && text(uVar, "standard_name", "eastward_wind")
         && nc_def_var(file, "v", NC_FLOAT, 3, dims, &vVar) == NC_NOERR && text(vVar, "standard_name", "northward_wind")
         && nc_enddef(file) == NC_NOERR;
    std::vector<float> lons(static_cast<size_t>(columns));
    std::vector<float> lats(static_cast<size_t>(rows));
    for (int i = 0; i < columns; ++i)
        lons[size_t(i)] = float(longitude(i));
    for (int j = 0; j < rows; ++j)
        lats[size_t(j)] = float(latitude(j));
    ok = ok && nc_put_var_float(file, lonVar, lons.data()) == NC_NOERR
         && nc_put_var_float(file, latVar, lats.data()) == NC_NOERR;

    // The grid file: header, then every node's position, x running fastest.
    std::vector<char> grid(40, ' ');
    const std::string header = "SN4DB " + std::to_string(columns) + " " + std::to_string(rows) + " 1 0 "
                             + std::to_string(timesteps) + " 0.0";
    // The header is 25 characters here and is padded with spaces to the fixed 40 bytes. Node
    // records of 12 bytes follow directly, so the file comes to 40 + 12 x 1038240 = 12458920
    // bytes.
    std::memcpy(grid.data(), header.data(), header.size());
    grid.reserve(40 + 12 * nodes);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            appendFloat(grid, lons[size_t(i)]);
            appendFloat(grid, lats[size_t(j)]);
            appendFloat(grid, 0.0f);
        }
    }
    ok = ok && writeBytes(gridBase + ".gri", grid);

    std::vector<float> u(nodes);
    std::vector<float> v(nodes);
    std::vector<char> data;
    for (int t = 0; ok && t < timesteps; ++t) {
        // Clearing keeps the capacity, so the reserve allocates only in the first round.
        data.clear();
        data.reserve(12 * nodes);
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                const size_t n = size_t(j) * size_t(columns) + size_t(i);
                windAt(i, j, t, u[n], v[n]);
                appendFloat(data, u[n]);
                appendFloat(data, v[n]);
                // Each node has three floats in the data file; the third is zero, as the NetCDF
                // file holds only u and v.
                appendFloat(data, 0.0f);
            }
        }
        const double hours = t;
        const size_t at = size_t(t);
        // One whole timestep is written: for t = 3 it starts at {3, 0, 0} and covers {1, 721,
        // 1440}.
        const size_t start[3] = {at, 0, 0};
        const size_t count[3] = {1, size_t(rows), size_t(columns)};
        // Writing the time value at index t extends the unlimited dimension by one record.
        ok = nc_put_var1_double(file, timeVar, &at, &hours) == NC_NOERR
             && nc_put_vara_float(file, uVar, start, count, u.data()) == NC_NOERR
             && nc_put_vara_float(file, vVar, start, count, v.data()) == NC_NOERR
             && writeBytes(GridFileReader::dataFileName(gridBase, unsigned(t)), data);
    }
    // Closing may still write buffered data, so its failure counts as a failure of the whole.
    const bool closed = file < 0 || nc_close(file) == NC_NOERR;
    return ok && closed;
}

bool NetcdfBenchmark::run(const std::string &folder)
{
    const std::string netcdfPath = folder + "/wind_quarter_degree.nc";
    const std::string gridBase = folder + "/wind_quarter_degree";
    // As the program does when it starts.
    ProcessReader::keepSpareReaders();
    std::cout << "- Writing the " << columns << "x" << rows << "x" << timesteps
              << " field as NetCDF and as .gri ..." << std::endl;
    if (!writeFields(netcdfPath, gridBase)) {
        std::cerr << "+ Cannot write the NetCDF benchmark's fields into '" << folder << "'." << std::endl;
        return false;
    }
    // Index 0 is NetCDF and index 1 is .gri in this and each later array of two; the ratio printed
    // at the end relies on it.
    const QString paths[2] = {QString::fromStdString(netcdfPath), QString::fromStdString(gridBase + ".gri")};
    const char *const names[2] = {"NetCDF", ".gri"};

    MainWindow window;
    window.setRecentListKept(false);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    // Exposure arrives as an event, so events have to be processed while waiting. After ten
    // seconds the benchmark goes on regardless.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();

    RunTimes open[2];
    RunTimes load[2];
    double stepsPerSecond[2] = {0.0, 0.0};
    double stepCpuMillis[2] = {0.0, 0.0};
    bool opened = true;
    for (int run = 0; run < opens && opened; ++run) {
        // Alternating, so that both see the machine in the same state.
        for (int format = 0; format < 2 && opened; ++format) {
            QuietStdout quiet;
            {
                // The reading alone is timed on a Dataset of its own. It is destroyed at the end
                // of this block, after the time is taken and before the window opens the same
                // file, so its release counts in neither figure.
                const double start = RepeatedTiming::nowMillis();
                const double startCpu = RepeatedTiming::threadCpuMillis();
                Dataset dataset;
                opened = DatasetLoader::load(dataset, QFile::encodeName(paths[format]).toStdString(), false);
                load[format].add(RepeatedTiming::nowMillis() - start, RepeatedTiming::threadCpuMillis() - startCpu);
            }
            const double start = RepeatedTiming::nowMillis();
            const double startCpu = RepeatedTiming::threadCpuMillis();
            opened = opened && window.openDataset(paths[format]);
            finishGL(window);
            open[format].add(RepeatedTiming::nowMillis() - start, RepeatedTiming::threadCpuMillis() - startCpu);
        }
    }
    for (int format = 0; format < 2 && opened; ++format) {
        QuietStdout quiet;
        // The file is opened again because the loop above ended with the other format or with an
        // earlier run. The count is checked so that the playing below covers the expected number
        // of timesteps.
        opened = window.openDataset(paths[format]) && window.timeControls()->timestepCount() == timesteps;
        QApplication::processEvents();
        const double start = RepeatedTiming::nowMillis();
        const double startCpu = RepeatedTiming::threadCpuMillis();
        // Starts at 1 since the file has just been opened, leaving 23 steps; the rates below
        // divide by timesteps - 1 accordingly. Finishing the drawing and handling events are
        // inside the timed loop, so 23 steps in 1.15 s count as 20 steps/s.
        for (int t = 1; t < timesteps && opened; ++t) {
            opened = window.timeControls()->showTimestep(t);
            finishGL(window);
            QApplication::processEvents();
        }
        const double seconds = (RepeatedTiming::nowMillis() - start) / 1000.0;
        stepsPerSecond[format] = (timesteps - 1) / seconds;
        stepCpuMillis[format] = (RepeatedTiming::threadCpuMillis() - startCpu) / (timesteps - 1);
    }
    // Removed before the result is looked at, so a failed open or playback does not leave the
    // files behind.
    for (const std::string &path : {netcdfPath, gridBase + ".gri"})
        QFile::remove(QString::fromStdString(path));
    for (int t = 0; t < timesteps; ++t)
        QFile::remove(QString::fromStdString(GridFileReader::dataFileName(gridBase, unsigned(t))));
    if (!opened) {
        std::cerr << "+ The NetCDF benchmark's fields could not be opened or played." << std::endl;
        return false;
    }

    std::fprintf(out, "\nNetCDF against .gri, %dx%d nodes, %d timesteps of float u, v (median of %d opens; "
                      "load average %.2f):\n",
                 columns, rows, timesteps, opens, loadAverage());
    std::fprintf(out, "%-8s %14s %14s %18s %16s %14s\n", "format", "open wall ms", "open cpu ms", "load alone wall ms",
                 "play steps/s", "cpu ms/step");
    for (int format = 0; format < 2; ++format)
        std::fprintf(out, "%-8s %14.1f %14.1f %18.1f %16.1f %14.1f\n", names[format], open[format].medianWall(),
                     open[format].medianCpu(), load[format].medianWall(), stepsPerSecond[format],
                     stepCpuMillis[format]);
    std::fprintf(out, "- Opening NetCDF takes %.2f x the time of .gri (aim at most 1.5 x); it plays at %.1f "
                      "timesteps/s (aim at least 15/s).\n",
                 open[0].medianWall() / open[1].medianWall(), stepsPerSecond[0]);
    std::fflush(out);
    return true;
}
