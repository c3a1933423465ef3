// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "bench/GribBenchmark.h"

#include <eccodes.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/MainWindow.h"
#include "app/TimeControls.h"
#include "bench/QuietStdout.h"
#include "bench/RepeatedTiming.h"
#include "dataset/Dataset.h"
#include "formats/grib/GribWriter.h"
#include "reader/DatasetLoader.h"
#include "reader/ProcessReader.h"

namespace {

// Writes a synthetic global forecast as GRIB 2 and times three ways through it: a load into a bare
// Dataset, decoding by ecCodes alone, and an open in a MainWindow until GL has finished. The load
// comes first in each round because it tells how many messages the picture shows, and the ecCodes
// pass then decodes that many from the start of the file. Playback through the time controls is
// timed once, after the rounds. The file is deleted before the figures are printed, and a failed
// open or timestep ends the run without figures.
const double pi = 3.14159265358979323846;

// The scalar parameters besides the 10 m wind.
const char *const scalars[] = {"2t", "2d", "msl", "sp", "skt", "tcc", "lcc", "mcc", "hcc",
                               "tcwv", "sd", "blh", "cape", "tco3", "ci", "sst", "lsm", "z"};

// Smooth fields with travelling waves and some small-scale detail, so that
// the packing has as much to do as on a real forecast.
double fieldAt(int parameter, int i, int j, int hour)
{
    // Indices become radians: i counts quarter degrees east from 0, j quarter degrees south from
    // 90 north, so j = 360 is the equator (phi = 0) and j = 720 the south pole.
    const double lambda = 0.25 * i * pi / 180.0;
    const double phi = (90.0 - 0.25 * j) * pi / 180.0;
    // Each hour moves the phase by 1/24 of a turn, and cos(phi) fades the wave out at the poles.
    // Parameter 6 has 5 + 6 % 4 = 7 waves round the globe.
    const double wave = std::sin((5 + parameter % 4) * lambda - 2.0 * pi * hour / 24.0) * std::cos(phi);
    const double detail = 0.05 * std::sin(97.0 * lambda + 61.0 * phi + parameter);
    if (parameter == 0)
        return -8.0 * std::cos(3.0 * phi) * std::cos(phi) + 3.0 + 3.0 * wave * std::sin(2.0 * phi) + detail;
    if (parameter == 1)
        return 6.0 * wave + detail;
    // Each scalar has its own level: parameter 2 stays between about 175 and 225.
    return 100.0 * parameter + 20.0 * std::cos(2.0 * phi) + 5.0 * wave + detail;
}

void finishGL(MainWindow &window)
{
    // glFinish acts on the current context, so the view's must be made current first. It blocks
    // until the GL work is done; a clock read without it could miss drawing still in progress.
    window.view()->makeCurrent();
    glFinish();
}

double loadAverage()
{
    // Stays -1 when the file cannot be opened or does not begin with a number.
    double load = -1.0;
    if (std::FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(file);
    }
    return load;
}

} // namespace

GribBenchmark::GribBenchmark(int opens, std::FILE *out)
    : opens(opens),
      out(out)
{
}

bool GribBenchmark::writeForecast(const std::string &path)
{
    // The messages are appended one by one, so a file left at this path would otherwise stay in
    // front of them.
    QFile::remove(QString::fromStdString(path));
    std::vector<double> values(static_cast<std::size_t>(columns) * rows);
    // Timesteps outside, parameters inside: the first 20 messages are those of step 0. decodeAlone
    // depends on this order when it reads the first messages as the ones shown.
    for (int step = 0; step < steps; ++step) {
        for (int parameter = 0; parameter < 20; ++parameter) {
            for (int j = 0; j < rows; ++j) {
                for (int i = 0; i < columns; ++i)
                    values[static_cast<std::size_t>(j) * columns + i] = fieldAt(parameter, i, j, step);
            }
            GribWriter field("regular_ll_sfc_grib2");
            // The corners must agree with fieldAt and the array sizes: 720 intervals of 0.25 span
            // 180 degrees of latitude, and 1439 end at 359.75. Rows run from north to south, as
            // the values were filled.
            field.set("Ni", columns).set("Nj", rows)
                .set("latitudeOfFirstGridPointInDegrees", 90.0).set("latitudeOfLastGridPointInDegrees", -90.0)
                .set("longitudeOfFirstGridPointInDegrees", 0.0).set("longitudeOfLastGridPointInDegrees", 359.75)
                .set("iDirectionIncrementInDegrees", 0.25).set("jDirectionIncrementInDegrees", 0.25)
                .set("dataDate", 20240101L).set("dataTime", 0L).set("step", static_cast<long>(step))
                .set("bitsPerValue", 16L);
            // Two wind components and 18 scalars make the 20 of the loop; parameter 19 takes
            // scalars[17]. The loop bound and the list have to change together.
            if (parameter < 2)
                field.set("shortName", parameter == 0 ? "10u" : "10v");
            else
                field.set("shortName", scalars[parameter - 2]);
            field.setValues(values);
            std::string error;
            if (!field.append(path, error)) {
                std::cerr << "+ Cannot write the GRIB benchmark's forecast: " << error << std::endl;
                return false;
            }
        }
    }
    return true;
}

// The time covers opening, reading, decoding and closing the file. The result is -1 when the file
// cannot be opened, and fewer than count messages are decoded if the file ends first.
double GribBenchmark::decodeAlone(const std::string &path, int count)
{
    const double start = RepeatedTiming::nowMillis();
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1.0;
    // Kept outside the loop so that messages of equal size reuse one allocation.
    std::vector<double> values;
    for (int k = 0; k < count; ++k) {
        int error = 0;
        codes_handle *handle = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &error);
        if (!handle)
            break;
        std::size_t size = 0;
        codes_get_size(handle, "values", &size);
        values.resize(size);
        codes_get_double_array(handle, "values", values.data(), &size);
        // The caller owns each handle; without this every message would stay in memory.
        codes_handle_delete(handle);
    }
    std::fclose(f);
    return RepeatedTiming::nowMillis() - start;
}

bool GribBenchmark::run(const std::string &folder)
{
    const std::string path = folder + "/forecast_quarter_degree.grib2";
    ProcessReader::keepSpareReaders();
    std::cout << "- Writing the " << columns << "x" << rows << " forecast, 20 parameters x " << steps
              << " steps, as GRIB 2 ..." << std::endl;
    if (!writeForecast(path))
        return false;
    const QString name = QString::fromStdString(path);

    MainWindow window;
    window.setRecentListKept(false);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    // Waits until the window is really on screen, but no longer than 10 s, after which the run
    // goes on regardless. The handle is tested first because it can still be null.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();

    RunTimes open;
    RunTimes load;
    RunTimes alone;
    int shownMessages = 0;
    bool opened = true;
    for (int run = 0; run < opens && opened; ++run) {
        QuietStdout quiet;
        {
            // The inner block destroys this Dataset before the window opens the same file. The
            // time is taken before that, so releasing it is not counted.
            const double start = RepeatedTiming::nowMillis();
            Dataset dataset;
            opened = DatasetLoader::load(dataset, path, false);
            load.add(RepeatedTiming::nowMillis() - start, 0.0);
            // The channels the picture shows (those the dataset holds values of), velocity z aside.
            shownMessages = 0;
            for (int k = 0; k < dataset.getNumChannels(); ++k) {
                const DataChannel *channel = dataset.getChannel(k);
                // The whole condition belongs to the ?:, so a channel adds 1 or 0. With both wind
                // components and all 18 scalars loaded this gives 20, exactly the messages of step
                // 0.
                shownMessages += k != 2 && channel && channel->getValueCount() > 0 ? 1 : 0;
            }
        }
        alone.add(decodeAlone(path, shownMessages), 0.0);
        const double start = RepeatedTiming::nowMillis();
        const double startCpu = RepeatedTiming::threadCpuMillis();
        // After a failed load the window is not asked to open the file; the loop then ends and the
        // times gathered are not printed.
        opened = opened && window.openDataset(name);
        finishGL(window);
        open.add(RepeatedTiming::nowMillis() - start, RepeatedTiming::threadCpuMillis() - startCpu);
    }
    double stepsPerSecond = 0.0;
    if (opened) {
        QuietStdout quiet;
        // An untimed open before playback, which also checks that the window found all the
        // timesteps written.
        opened = window.openDataset(name) && window.timeControls()->timestepCount() == steps;
        QApplication::processEvents();
        const double start = RepeatedTiming::nowMillis();
        for (int t = 1; t < steps && opened; ++t) {
            opened = window.timeControls()->showTimestep(t);
            finishGL(window);
            QApplication::processEvents();
        }
        // Playback starts at timestep 1, so 23 steps are timed: 23 in 1.15 s would give 20 per
        // second. Waiting for GL and handling events are part of the time.
        stepsPerSecond = (steps - 1) / ((RepeatedTiming::nowMillis() - start) / 1000.0);
    }
    QFile::remove(name);
    if (!opened) {
        std::cerr << "+ The GRIB benchmark's forecast could not be opened or played." << std::endl;
        return false;
    }
    std::fprintf(out, "\nGRIB 2, %dx%d points, 20 parameters x %d steps (median of %d opens; load average %.2f):\n",
                 columns, rows, steps, opens, loadAverage());
    std::fprintf(out, "%-30s %12.1f\n", "open to picture, wall ms", open.medianWall());
    std::fprintf(out, "%-30s %12.1f\n", "open alone (load), wall ms", load.medianWall());
    std::fprintf(out, "%-30s %12.1f   (%d messages)\n", "ecCodes decoding alone, ms", alone.medianWall(), shownMessages);
    std::fprintf(out, "%-30s %12.1f\n", "playback, timesteps/s", stepsPerSecond);
    // The ratio is taken between the two medians, not within each round.
    std::fprintf(out, "- Opening the GRIB file takes %.2f x the time ecCodes alone decodes the messages shown "
                      "(aim at most 1.3 x); it plays at %.1f timesteps/s (aim at least 15/s).\n",
                 open.medianWall() / alone.medianWall(), stepsPerSecond);
    std::fflush(out);
    return true;
}
