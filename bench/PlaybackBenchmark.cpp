/*
 * Makes a playable series out of one generated field and times stepping through it in the view.
 * run() links further timesteps to the field's data file, loads the result into the view, and then
 * measures the bare texture build, a step without and with read-ahead, and a jump. The
 * measurements share the dataset held in shownDataset and read the linked files, so the links are
 * removed last. Figures go into the table under fixed labels, and printSummary() later finds them
 * by label and size to work out the ratios.
 */
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "formats/gri/GridFileReader.h"

#include "bench/PlaybackBenchmark.h"

#include "view/FlowWidget.h"

#include <QFile>
#include <QObject>

#include <cstring>
#include <fstream>
#include <iostream>

#include "bench/BenchOptions.h"
#include "bench/BenchTable.h"
#include "bench/PeakMemory.h"
#include "bench/QuietStdout.h"
#include "bench/RepeatedTiming.h"
#include "timeseries/TimeSeries.h"
#include "timeseries/TimestepSource.h"
#include "view/FollowTimeSeries.h"

// These labels are both the row titles and the keys printSummary() looks rows up by, so adding and
// finding must go through the same constant.
const char *const PlaybackBenchmark::textureBuild = "timestep: texture build alone";
const char *const PlaybackBenchmark::stepWithoutPrefetch = "timestep step, no read-ahead";
const char *const PlaybackBenchmark::stepWithPrefetch = "timestep step, read-ahead";
const char *const PlaybackBenchmark::jumpWhileReadingAhead = "timestep jump, read-ahead under way";
const char *const PlaybackBenchmark::memoryAfter50 = "playback, 50 steps";
const char *const PlaybackBenchmark::memoryAfter500 = "playback, 500 steps";

namespace {

const int timesteps = 16;               // linked data files of the series
// A size of exactly 1024 still gets the memory runs.
const int largestMemorySize = 1024;     // memory runs take 550 steps: only up to this size

// Cuts the path at its last dot: "out/bench512.gri" gives "out/bench512", from which the data file
// names are built.
std::string base(const std::string &gridPath)
{
    const size_t dot = gridPath.rfind('.');
    return dot == std::string::npos ? gridPath : gridPath.substr(0, dot);
}

// Rewrites the grid header's fifth number, the timestep count.
bool setTimestepCount(const std::string &gridPath, int count)
{
    // Opening for both reading and writing keeps the file's contents, so everything after the
    // 40-byte header stays as it was.
    std::fstream file(gridPath, std::ios::in | std::ios::out | std::ios::binary);
    // One byte more than is read, zeroed, so that sscanf finds a terminated string.
    char header[41] = {};
    if (!file.read(header, 40))
        return false;
    int dimX = 0, dimY = 0, dimZ = 0, channels = 0, old = 0;
    if (std::sscanf(header, "SN4DB %d %d %d %d %d", &dimX, &dimY, &dimZ, &channels, &old) != 5)
        return false;
    char text[64];
    // The dimensions and channels are written back as read, with the new count and 0.0 behind
    // them. For 512 x 512 x 1 nodes, 3 channels and 16 timesteps this is 24 characters, which the
    // resize below fills up with 16 blanks, so no byte of the old header remains.
    std::snprintf(text, sizeof text, "SN4DB %d %d %d %d %d 0.0", dimX, dimY, dimZ, channels, count);
    std::string replaced(text);
    replaced.resize(40, ' ');
    // Reading left the position at byte 40; a stream also needs a seek between reading and
    // writing.
    file.seekp(0);
    return bool(file.write(replaced.data(), 40));
}

// Blocks until GL has carried out all commands issued so far. Without it a timing would end when
// the uploads are queued, not when they are done.
void finishGL(FlowWidget &view)
{
    view.makeCurrent();
    glFinish();
}

// printSummary() reads the number back out of this text with sscanf, so the word "resident" before
// it must match there.
std::string mib(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "resident %.1f MiB", value);
    return text;
}

} // namespace

PlaybackBenchmark::PlaybackBenchmark(const BenchOptions &options, FlowWidget &view, BenchTable &table)
    : options(options),
      view(view),
      table(table)
{
}

// The dataset is released explicitly because the member's own destruction would come after quiet
// has ended, and its output would then reach the table.
PlaybackBenchmark::~PlaybackBenchmark()
{
    QuietStdout quiet;
    shownDataset.reset();
}

bool PlaybackBenchmark::makeSeries(const std::string &gridPath)
{
    // The :: is needed: inside the class, base names the member, which hides the function.
    base = ::base(gridPath);
    if (!setTimestepCount(gridPath, timesteps))
        return false;
    const QString first = QString::fromStdString(GridFileReader::dataFileName(base, 0));
    for (int t = 1; t < timesteps; ++t) {
        const QString link = QString::fromStdString(GridFileReader::dataFileName(base, unsigned(t)));
        // A link left by an earlier run has to go first, since link() does not replace an existing
        // file.
        QFile::remove(link);
        if (!QFile::link(first, link))
            return false;
    }
    return true;
}

// Starts at 1 because timestep 0 is the field's real data file, which its creator removes. Links
// that were not made are passed over, so this also clears up a half-made series.
void PlaybackBenchmark::removeSeries()
{
    for (int t = 1; t < timesteps; ++t)
        QFile::remove(QString::fromStdString(GridFileReader::dataFileName(base, unsigned(t))));
}

bool PlaybackBenchmark::run(int fieldSize, const std::string &gridPath)
{
    size = fieldSize;
    if (!makeSeries(gridPath)) {
        std::cerr << "+ Cannot make the timesteps of '" << gridPath << "'." << std::endl;
        removeSeries();
        return false;
    }
    auto dataset = std::make_unique<Dataset>();
    bool shown = false;
    {
        QuietStdout quiet;
        // The view gets the dataset only once loading has succeeded. The previous run's dataset is
        // still alive in shownDataset at this point.
        shown = DatasetLoader::load(*dataset, gridPath, false) && view.loadData(dataset.get());
    }
    if (!shown) {
        std::cerr << "+ Cannot show the timesteps of '" << gridPath << "'." << std::endl;
        removeSeries();
        return false;
    }
    {
        QuietStdout quiet;
        shownDataset = std::move(dataset);   // the view has left the one it showed before
    }
    // Every step from here on opens a data file by name, so the links must stay until the last
    // measurement has returned.
    measureTextureBuild();
    measureStepWithoutPrefetch();
    measureStepWithPrefetch();
    measureJump();
    removeSeries();
    return true;
}

// A jump as Home, End, reversing or a dragged slider makes it: just after a
// step, whose read-ahead of the following timestep is under way, a timestep
// half the series away is shown. Timed from the call to the finished picture.
void PlaybackBenchmark::measureJump()
{
    TimeSeries series;
    followTimeSeries(series, view);
    series.setDataset(shownDataset.get());
    // The step runs as the untimed preparation of each jump. From timestep 3 it shows 4, which
    // starts the read-ahead of 5; the timed jump then shows 12.
    auto step = [&] { advance(series, 1); };
    auto jump = [&] { advance(series, timesteps / 2); };
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(options.reps, jump, step);
    table.add({jumpWhileReadingAhead, size, times.medianWall(), times.medianCpu(), 0.0, "jumps/s",
               PeakMemory::peakMiB(), "key to picture"});
    series.setDataset(nullptr);
}

void PlaybackBenchmark::advance(TimeSeries &series, int offset)
{
    QuietStdout quiet;
    // Wraps at the end of the series: from timestep 15, an offset of 1 shows 0 and an offset of 8
    // shows 7.
    series.showTimestep((series.currentTimestep() + offset) % timesteps);
    finishGL(view);
}

void PlaybackBenchmark::measureTextureBuild()
{
    PeakMemory::reset();
    // The values stay as they are, so this holds no file reading; it is the baseline a step is
    // divided by in the summary.
    const RunTimes times = RepeatedTiming::run(options.reps, [this] {
        QuietStdout quiet;
        view.channelsChanged();
        finishGL(view);
    });
    table.add({textureBuild, size, times.medianWall(), times.medianCpu(), 0.0, "steps/s", PeakMemory::peakMiB(),
               "vector + shown channel"});
}

// What a step costs when the file is read on the GUI thread.
void PlaybackBenchmark::measureStepWithoutPrefetch()
{
    const TimestepSource source(*shownDataset);
    int timestep = 0;
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(options.reps, [&] {
        QuietStdout quiet;
        // The first run reads timestep 1, as timestep 0 is already loaded; after 15 it goes back
        // to 0.
        timestep = (timestep + 1) % timesteps;
        std::shared_ptr<TimestepData> data = source.read(timestep);
        shownDataset->replaceFileChannels(data->channels);
        // Lets go of what was read before the textures are built, so that this reference does not
        // keep it in memory during the build.
        data.reset();
        view.channelsChanged();
        finishGL(view);
    });
    table.add({stepWithoutPrefetch, size, times.medianWall(), times.medianCpu(), 0.0, "steps/s",
               PeakMemory::peakMiB(), "read on the GUI thread"});
}

void PlaybackBenchmark::measureStepWithPrefetch()
{
    TimeSeries series;
    followTimeSeries(series, view);
    series.setDataset(shownDataset.get());
    auto step = [&] { advance(series, 1); };
    // Playback as it goes on: the first steps also make the arrays the
    // later ones fill again.
    for (int k = 0; k < 2; ++k)
        step();
    // Taken after the two warm-up steps, so that the note counts hits of the timed steps alone: 2
    // before and 32 after give "30 steps read ahead".
    const int hitsBefore = series.loader().prefetchHits();
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(options.reps, step);
    const int hits = series.loader().prefetchHits() - hitsBefore;
    table.add({stepWithPrefetch, size, times.medianWall(), times.medianCpu(), 0.0, "steps/s",
               PeakMemory::peakMiB(), std::to_string(hits) + " steps read ahead"});
    // The step's own figure is already in the table; larger fields go without the memory rows.
    if (size > largestMemorySize)
        return;

    // Looping playback as the program runs it, memory read after 50 and 500 steps.
    RunTimes first;
    RunTimes rest;
    const double start = RepeatedTiming::nowMillis();
    const double startCpu = RepeatedTiming::threadCpuMillis();
    for (int k = 0; k < 50; ++k)
        step();
    first.add(RepeatedTiming::nowMillis() - start, RepeatedTiming::threadCpuMillis() - startCpu);
    const double after50 = PeakMemory::residentMiB();
    // Goes on from the first 50 steps with the same start times, so the second figure covers all
    // 500 steps and is entered with 500.0 as its count.
    for (int k = 50; k < 500; ++k)
        step();
    rest.add(RepeatedTiming::nowMillis() - start, RepeatedTiming::threadCpuMillis() - startCpu);
    const double after500 = PeakMemory::residentMiB();
    table.add({memoryAfter50, size, first.medianWall(), first.medianCpu(), 50.0, "ns/step", PeakMemory::peakMiB(),
               mib(after50)});
    table.add({memoryAfter500, size, rest.medianWall(), rest.medianCpu(), 500.0, "ns/step", PeakMemory::peakMiB(),
               mib(after500)});
    series.setDataset(nullptr);
}

void PlaybackBenchmark::printSummary(const BenchTable &table, const std::vector<int> &sizes, std::FILE *out)
{
    for (const int size : sizes) {
        const BenchFigure *build = table.find(textureBuild, size);
        const BenchFigure *plain = table.find(stepWithoutPrefetch, size);
        const BenchFigure *ahead = table.find(stepWithPrefetch, size);
        // A size without all three figures gets no lines at all, as the ratios below divide by
        // them.
        if (!build || !plain || !ahead)
            continue;
        // The ratio compares wall times: a step of 24 ms over a build of 20 ms prints 1.20 x.
        std::fprintf(out, "- Timesteps at %dx%d: %.1f steps/s with read-ahead, %.1f without; a step costs %.2f x "
                          "the texture build alone.\n",
                     size, size, ahead->cost(), plain->cost(), ahead->wallMillis / build->wallMillis);
        if (const BenchFigure *jump = table.find(jumpWhileReadingAhead, size))
            std::fprintf(out, "- A jump at %dx%d while a read-ahead is under way: %.1f ms from key to picture, "
                              "%.2f x a step without read-ahead.\n",
                         size, size, jump->wallMillis, jump->wallMillis / plain->wallMillis);
        const BenchFigure *after50 = table.find(memoryAfter50, size);
        const BenchFigure *after500 = table.find(memoryAfter500, size);
        // Sizes above largestMemorySize have no such rows, and the memory line is left out for
        // them.
        if (after50 && after500) {
            double resident50 = 0.0;
            double resident500 = 0.0;
            std::sscanf(after50->note.c_str(), "resident %lf", &resident50);
            std::sscanf(after500->note.c_str(), "resident %lf", &resident500);
            // Growth relative to the first reading: 200 MiB and then 210 MiB print +5.0 %. A first
            // reading of 0 prints 0.0 instead of dividing by it.
            std::fprintf(out, "- Resident memory at %dx%d: %.1f MiB after 50 steps, %.1f MiB after 500 (%+.1f %%).\n",
                         size, size, resident50, resident500,
                         resident50 > 0.0 ? (resident500 / resident50 - 1.0) * 100.0 : 0.0);
        }
    }
}
