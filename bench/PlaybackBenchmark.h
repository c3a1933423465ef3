#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class BenchOptions;
class BenchTable;
class Dataset;
class FlowWidget;
class TimeSeries;

// Measures stepping through the timesteps of a generated field of
// size x size nodes with three scalar channels:
// - the texture build alone (the view's channelsChanged on unchanged values);
// - one step without reading ahead: the data file read and split on the
//   calling thread, the channels replaced, the textures built;
// - one step as the program takes it (TimeSeries::showTimestep), with the
//   next timestep read ahead on the worker thread;
// - a jump (Home, End, a dragged slider) to a timestep other than the one
//   being read ahead, right after a step: key to picture;
// - at sizes up to 512, the resident memory after 50 and after 500 steps of
//   looping playback.
// The timesteps are links to the field's timestep-0 file: every step reads a
// whole data file (from the page cache) and rebuilds every texture. Frames are
// not part of a step: the view draws on its own timer, whatever is shown.
class PlaybackBenchmark
{
public:
    PlaybackBenchmark(const BenchOptions &options, FlowWidget &view, BenchTable &table);
    ~PlaybackBenchmark();
    PlaybackBenchmark(const PlaybackBenchmark &) = delete;
    PlaybackBenchmark &operator=(const PlaybackBenchmark &) = delete;

    // gridPath: the generated field's grid file (timestep 0 beside it). The
    // grid file gets a header counting the linked timesteps. False, with a
    // line on standard error, when the series cannot be made or loaded.
    bool run(int size, const std::string &gridPath);

    static const char *const textureBuild;
    static const char *const stepWithoutPrefetch;
    static const char *const stepWithPrefetch;
    static const char *const jumpWhileReadingAhead;
    static const char *const memoryAfter50;
    static const char *const memoryAfter500;

    // Steps per second with and without reading ahead, the cost of a step
    // over the texture build, and the memory after 500 steps over 50.
    static void printSummary(const BenchTable &table, const std::vector<int> &sizes, std::FILE *out);

private:
    bool makeSeries(const std::string &gridPath);
    void removeSeries();
    void measureTextureBuild();
    void measureStepWithoutPrefetch();
    void measureStepWithPrefetch();
    void measureJump();
    // Shows the timestep offset after the one shown, as the program does,
    // and waits until its picture is drawn.
    void advance(TimeSeries &series, int offset);

    const BenchOptions &options;
    FlowWidget &view;
    BenchTable &table;
    int size = 0;
    std::string base;                       // the series' path without extension
    std::unique_ptr<Dataset> shownDataset;  // the dataset the view shows
};
