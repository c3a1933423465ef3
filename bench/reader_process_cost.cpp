// ondrevo_reader_cost: what reading NetCDF through the reader process costs
// against reading it in this process, on a 0.25 degree global wind
// (1440 x 721 floats per channel, u, v and a land mask, written like the
// sample): opening (with timestep 0) and each further timestep, the median
// of --reps runs. No display needed.
//   ondrevo_reader_cost [--reps N] [--timesteps N]
#include "bench/QuietStdout.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "formats/netcdf/NetcdfReader.h"
#include "tools/GlobalWindSample.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? -1.0 : times[times.size() / 2];
}

// The median of reps timed runs, -1 when one fails; prepare, when given,
// runs before each run outside the clock.
double medianMs(int reps, const std::function<bool()> &run,
                const std::function<void()> &prepare = std::function<void()>())
{
    std::vector<double> times;
    for (int k = 0; k < reps; ++k) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        if (!run())
            return -1.0;
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Opening alone: the dataset is made and dropped outside the clock.
double medianOpenMs(int reps, const std::function<bool(Dataset &)> &open)
{
    QuietStdout quiet;
    std::unique_ptr<Dataset> dataset;
    return medianMs(reps, [&] { return open(*dataset); }, [&] { dataset = std::make_unique<Dataset>(); });
}

void printRow(const char *what, double here, double there)
{
    std::printf("%-26s %12.1f %14.1f %+12.1f\n", what, here, there, there - here);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int reps = 5;
    int timesteps = 6;
    for (int k = 1; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--reps") == 0)
            reps = std::max(1, std::atoi(argv[k + 1]));
        else if (std::strcmp(argv[k], "--timesteps") == 0)
            timesteps = std::max(2, std::atoi(argv[k + 1]));
    }
    QTemporaryDir folder;
    const std::string path = folder.filePath("global_wind_quarter_degree.nc").toStdString();
    if (!folder.isValid() || !writeGlobalWind(path, 1440, 721, timesteps))
        return 1;

    const auto openHere = [&path](Dataset &dataset) {
        return dataset.open(std::make_shared<NetcdfReader>(path, DatasetOptions()));
    };
    const auto openThere = [&path](Dataset &dataset) {
        return DatasetLoader::load(dataset, path, false);   // NetCDF goes through the reader process
    };
    const double openedHere = medianOpenMs(reps, openHere);
    const double openedThere = medianOpenMs(reps, openThere);
    double readHere = -1.0;
    double readThere = -1.0;
    int channels = 0;
    {
        QuietStdout quiet;
        Dataset here;
        Dataset there;
        if (!openHere(here) || !openThere(there)) {
            std::cerr << "+ The benchmark file could not be opened." << std::endl;
            return 1;
        }
        channels = here.getNumChannels();
        std::vector<std::vector<float>> values;
        int next = 0;
        const auto readEach = [&values, &next, timesteps](const Dataset &dataset) {
            next = next % (timesteps - 1) + 1;
            return dataset.getReader()->readTimestep(next, values);
        };
        readHere = medianMs(reps * 4, [&] { return readEach(here); });
        readThere = medianMs(reps * 4, [&] { return readEach(there); });
    }
    std::printf("NetCDF reader process, 1440 x 721 float field, %d channels; median of %d opens and %d reads\n",
                channels, reps, reps * 4);
    std::printf("%-26s %12s %14s %12s\n", "figure", "in process ms", "reader process ms", "difference ms");
    printRow("open with timestep 0", openedHere, openedThere);
    printRow("each further timestep", readHere, readThere);
    return 0;
}
