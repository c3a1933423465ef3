// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "bench/ManyVariablesBenchmark.h"

#include <netcdf.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <vector>

#include "app/MainWindow.h"
#include "bench/PeakMemory.h"
#include "bench/QuietStdout.h"
#include "bench/RepeatedTiming.h"
#include "reader/ProcessReader.h"

namespace {

// Writes two NetCDF files with the same grid and times, one of u and v only and one with many more
// variables, and compares what opening each costs in a MainWindow. Each measured open follows an
// untimed open of the other file, so it replaces a known dataset. Its wall time, CPU time and the
// memory peaks of this process and of its reader processes are collected, the latter found through
// /proc. Both files are removed before the medians and ratios are printed, and a failed write or
// open ends the run without figures.
const double pi = 3.14159265358979323846;

// The largest peak resident memory among our reader processes (the one that
// holds the dataset open; a spare waiting has read nothing), in MiB.
double readerPeakMiB()
{
    const std::string parent = std::to_string(::getpid());
    long long largest = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        // Entries of /proc whose names are not numbers are not processes.
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open; it is then passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(stat.readAll());
        // pid (comm) state ppid ...: the name may hold spaces, the last ')' ends it.
        const int close = text.lastIndexOf(QLatin1Char(')'));
        // Skipping the bracket and the space after it leaves the state at index 0 and the parent's
        // id at index 1. For "71 (a b) S 40" these are "S" and "40", and the name below is "a b".
        const QStringList after = text.mid(close + 2).split(QLatin1Char(' '));
        const QString name = text.mid(text.indexOf(QLatin1Char('(')) + 1, close - text.indexOf(QLatin1Char('(')) - 1);
        // Only direct children of this process count. Linux cuts the name in stat to 15
        // characters; the 14 looked for here still fit.
        if (after.size() > 1 && after[1].toStdString() == parent && name.startsWith(QStringLiteral("ondrevo_reader")))
            largest = std::max(largest, PeakMemory::peakBytesOf(pid));
    }
    return double(largest) / (1024.0 * 1024.0);
}

// Takes a copy, so sorting leaves the caller's order alone. For an even count it returns the upper
// of the two middle values: 3 for {1, 2, 3, 4}. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double loadAverage()
{
    // The first number of the file is the one-minute average; -1 means it could not be read.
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
    // The clock in run is read after this call, so the open counts up to the finished picture and
    // not just to the last GL command issued.
    window.view()->makeCurrent();
    glFinish();
}

} // namespace

ManyVariablesBenchmark::ManyVariablesBenchmark(int opens, std::FILE *out)
    : opens(opens),
      out(out)
{
}

// Every step is chained through ok: after the first failure no further NetCDF definition or write
// is made, but the file is still closed. count must be at least 2, because the first two fields
// are marked as the wind.
bool ManyVariablesBenchmark::writeFile(const std::string &path, int count)
{
    int file = -1;
    int timeDim, latDim, lonDim, timeVar, latVar, lonVar;
    // Captures by reference, so it uses the id that nc_create stores in file further down. The
    // length is passed along and no terminating null is written.
    const auto text = [&](int var, const char *name, const std::string &value) {
        return nc_put_att_text(file, var, name, value.size(), value.c_str()) == NC_NOERR;
    };
    // An existing file is overwritten. The 64-bit offsets let data lie beyond the 2 GiB that the
    // classic format's offsets reach.
    bool ok = nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &file) == NC_NOERR;
    // Every value is written: the library need not fill first.
    int oldFill = 0;
    ok = ok && nc_set_fill(file, NC_NOFILL, &oldFill) == NC_NOERR;
    // In this format the unlimited dimension has to be the first of a variable, hence time before
    // lat and lon. The fields of one timestep then lie together in the file as one record.
    ok = ok && nc_def_dim(file, "time", NC_UNLIMITED, &timeDim) == NC_NOERR
         && nc_def_dim(file, "lat", size_t(rows), &latDim) == NC_NOERR
         && nc_def_dim(file, "lon", size_t(columns), &lonDim) == NC_NOERR;
    const int dims[3] = {timeDim, latDim, lonDim};
    ok = ok && nc_def_var(file, "time", NC_DOUBLE, 1, &timeDim, &timeVar) == NC_NOERR
         && text(timeVar, "units", "hours since 2024-01-01 00:00:00")
         && nc_def_var(file, "lat", NC_FLOAT, 1, &latDim, &latVar) == NC_NOERR && text(latVar, "units", "degrees_north")
         && nc_def_var(file, "lon", NC_FLOAT, 1, &lonDim, &lonVar) == NC_NOERR && text(lonVar, "units", "degrees_east");
    // u and v first, as a reanalysis lists them among its fields.
    std::vector<int> fields(size_t(count), -1);
    for (int k = 0; ok && k < count; ++k) {
        const std::string name = k == 0 ? "u" : k == 1 ? "v" : "field" + std::to_string(k);
        ok = nc_def_var(file, name.c_str(), NC_FLOAT, 3, dims, &fields[size_t(k)]) == NC_NOERR
             && text(fields[size_t(k)], "units", k < 2 ? "m s-1" : "1");
    }
    // nc_enddef leaves define mode; the values below can be written only after it.
    ok = ok && text(fields[0], "standard_name", "eastward_wind") && text(fields[1], "standard_name", "northward_wind")
         && nc_enddef(file) == NC_NOERR;
    std::vector<float> lons(static_cast<size_t>(columns));
    std::vector<float> lats(static_cast<size_t>(rows));
    for (int i = 0; i < columns; ++i)
        lons[size_t(i)] = float(0.25 * i);
    for (int j = 0; j < rows; ++j)
        lats[size_t(j)] = float(-90.0 + 0.25 * j);
    ok = ok && nc_put_var_float(file, lonVar, lons.data()) == NC_NOERR
         && nc_put_var_float(file, latVar, lats.data()) == NC_NOERR;
    // One variable at one timestep, refilled for each write, so that memory use does not grow with
    // the number of variables or timesteps.
    std::vector<float> slab(size_t(columns) * size_t(rows));
    // Timesteps outside and variables inside follow the order of the records in the file. Writing
    // the time at a new index is what lengthens the unlimited dimension.
    for (int t = 0; ok && t < timesteps; ++t) {
        const size_t at = size_t(t);
        const double hours = t;
        ok = nc_put_var1_double(file, timeVar, &at, &hours) == NC_NOERR;
        for (int k = 0; ok && k < count; ++k) {
            // Waves travelling east over the day, another pattern for each variable.
            for (int j = 0; j < rows; ++j) {
                const double phi = lats[size_t(j)] * pi / 180.0;
                for (int i = 0; i < columns; ++i) {
                    const double lambda = lons[size_t(i)] * pi / 180.0;
                    // Variable k has amplitude k + 1 and k % 7 + 1 waves round the globe: k = 9
                    // gives amplitude 10 and 3 waves. cos(phi) brings it to zero at the poles.
                    slab[size_t(j) * size_t(columns) + size_t(i)]
                        = float((k + 1) * std::cos(phi) * std::sin((k % 7 + 1) * lambda - 2.0 * pi * t / 24.0));
                }
            }
            // Selects record t as a whole: one timestep, all rows, all columns.
            const size_t start[3] = {at, 0, 0};
            const size_t counts[3] = {1, size_t(rows), size_t(columns)};
            ok = nc_put_vara_float(file, fields[size_t(k)], start, counts, slab.data()) == NC_NOERR;
        }
    }
    // A file id still at -1 means nothing was created and nothing needs closing. The result of
    // closing counts too, since buffered data may be written only then.
    const bool closed = file < 0 || nc_close(file) == NC_NOERR;
    return ok && closed;
}

bool ManyVariablesBenchmark::run(const std::string &folder)
{
    // Index 0 is the baseline and index 1 the large file in all the arrays below. The 58 here and
    // the 60 in the printed texts are literals that a change of variables does not reach.
    const std::string paths[2] = {folder + "/wind_only.nc", folder + "/wind_and_58_more.nc"};
    const int counts[2] = {2, variables};
    // As the program does when it starts.
    ProcessReader::keepSpareReaders();
    for (int file = 0; file < 2; ++file) {
        std::cout << "- Writing " << paths[file] << " (" << columns << "x" << rows << "x" << timesteps << ", "
                  << counts[file] << " variables) ..." << std::endl;
        if (!writeFile(paths[file], counts[file])) {
            std::cerr << "+ Cannot write the many-variable benchmark's file '" << paths[file] << "'." << std::endl;
            return false;
        }
    }

    MainWindow window;
    window.setRecentListKept(false);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    // Opening is to be timed with the window on screen. The wait gives up after 10 s and the run
    // continues.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();

    RunTimes open[2];
    std::vector<double> windowPeak[2];
    std::vector<double> readerPeak[2];
    bool opened = true;
    for (int run = 0; run < opens && opened; ++run) {
        // Alternating, so that both see the machine in the same state.
        for (int file = 0; file < 2 && opened; ++file) {
            QuietStdout quiet;
            // The dataset shown before goes first, so the peak is this open's alone.
            opened = window.openDataset(QString::fromStdString(paths[1 - file]));
            QApplication::processEvents();
            // Has to come after the other file's open and its pending events, or their peak would
            // be counted in this one.
            PeakMemory::reset();
            // Taken while the other dataset is still shown, so the window's figure is the growth
            // above that state.
            const double base = PeakMemory::residentMiB();
            const double start = RepeatedTiming::nowMillis();
            const double startCpu = RepeatedTiming::threadCpuMillis();
            opened = opened && window.openDataset(QString::fromStdString(paths[file]));
            finishGL(window);
            open[file].add(RepeatedTiming::nowMillis() - start, RepeatedTiming::threadCpuMillis() - startCpu);
            // The peaks are read after the clock has stopped, so the walk through /proc is not
            // timed. The window's peak has the base subtracted; the reader's is kept whole.
            windowPeak[file].push_back(PeakMemory::peakMiB() - base);
            readerPeak[file].push_back(readerPeakMiB());
        }
    }
    for (const std::string &path : paths)
        QFile::remove(QString::fromStdString(path));
    if (!opened) {
        std::cerr << "+ The many-variable benchmark's files could not be opened." << std::endl;
        return false;
    }
    const char *const names[2] = {"u, v only", "60 variables"};
    std::fprintf(out, "\nNetCDF of 60 variables against the same file of u and v only, %dx%d nodes, %d timesteps "
                      "(median of %d opens; load average %.2f):\n",
                 columns, rows, timesteps, opens, loadAverage());
    std::fprintf(out, "%-14s %14s %14s %22s %20s\n", "file", "open wall ms", "open cpu ms", "window peak +MiB",
                 "reader peak MiB");
    for (int file = 0; file < 2; ++file)
        std::fprintf(out, "%-14s %14.1f %14.1f %22.1f %20.1f\n", names[file], open[file].medianWall(),
                     open[file].medianCpu(), median(windowPeak[file]), median(readerPeak[file]));
    // Window growth and reader peak are added as medians. With 100 + 50 MiB for the small file and
    // 110 + 55 for the large one, the ratio printed is 165 / 150 = 1.10.
    const double both[2] = {median(windowPeak[0]) + median(readerPeak[0]), median(windowPeak[1]) + median(readerPeak[1])};
    std::fprintf(out, "- Opening 60 variables takes %.2f x the time of u and v only (aim at most 1.2 x); its peak "
                      "memory (window and reader) is %.2f x (aim at most 1.2 x).\n",
                 open[1].medianWall() / open[0].medianWall(), both[1] / both[0]);
    std::fflush(out);
    return true;
}
