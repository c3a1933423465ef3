#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/RepeatedTiming.h"

class BenchOptions;
class BenchTable;
class Dataset;
class FlowWidget;

// Measures every figure of the benchmark on one generated field of
// size x size nodes and adds them to the table:
// - the dataset load, the derived channels (node x, node y, velocity magnitude),
//   the CPU texel computation of all textures, the GL upload, loadData as a
//   whole and the opening of the dataset (load + loadData);
// - the texel computation of one channel next to the bilinear yardstick;
// - one 640 x 640 frame at default settings and at glyph spacing 0.01;
// - the view left idle with the field shown (IdleCost), at default settings
//   and, on the first field only, at the densest glyph lattice (spacing
//   0.001), where also a mirror key's new frame is timed;
// - a seeded trace from 16 fixed seeds per integrator (step 0.01);
// - the evenly spaced placement from the field's centre at each DSep.
// Each figure is run options.reps times, short ones more often (see
// RepeatedTiming::run); the table gets the medians of the wall-clock time and
// of the measuring thread's CPU time.
//
// The view must be shown and its GL set-up done; it keeps the dataset of the
// last loadData until the next field replaces it. Console lines of the
// measured code are sent to /dev/null.
class FieldBenchmark
{
public:
    FieldBenchmark(const BenchOptions &options, FlowWidget &view, BenchTable &table);
    ~FieldBenchmark();
    FieldBenchmark(const FieldBenchmark &) = delete;
    FieldBenchmark &operator=(const FieldBenchmark &) = delete;

    // gridPath: the field's grid file. dumpLines: write the evenly spaced
    // lines of the first DSep to options.dumpLinesFile. False, with a line on
    // standard error, when the field cannot be loaded.
    bool run(int size, const std::string &gridPath, bool dumpLines);

    // Names of the figures, as the summary looks them up.
    static const char *const datasetLoad;
    static const char *const derivedChannels;
    static const char *const allTexels;
    static const char *const oneChannelTexels;
    static const char *const yardstick;
    static const char *const glUpload;
    static const char *const loadData;
    static const char *const opening;
    static const char *const defaultFrame;
    static const char *const denseGlyphFrame;
    static const char *const idleWithoutDataset;
    static const char *const idleWithDataset;
    static const char *const idleDensestLattice;
    static const char *const mirrorDensestLattice;
    static const char *const eulerTrace;
    static const char *const rk2Trace;
    // "even placement, DSep d".
    static std::string evenPlacement(int dSep);

private:
    struct DerivedSlots
    {
        int positionX = -1;
        int positionY = -1;
        int magnitude = -1;
    };

    void measureLoad();
    void measureDerivedChannels(Dataset &dataset);
    void measureTexels(const Dataset &dataset);
    void measureOneChannel(const Dataset &dataset);
    void measureUpload();
    void measureLoadData();
    void measureFrames();
    void measureFrame(const char *name, int glyphSpacingValue);
    void measureIdle();
    void measureDensestLattice();
    void measureSeededTraces(const Dataset &dataset);
    void measureEvenPlacement(bool dumpLines);
    // Slots of the textures' channels: velocity magnitude, then the data channels.
    std::vector<int> textureSlots(const Dataset &dataset) const;
    void record(const std::string &name, const RunTimes &times, double units, const std::string &unit,
                double peakMiB, const std::string &note = std::string());

    const BenchOptions &options;
    FlowWidget &view;
    BenchTable &table;
    int size = 0;                           // nodes per side of the current field
    std::string gridPath;
    DerivedSlots derived;                   // slots of the derived channels of the measured dataset
    std::vector<float> vectorTexels;        // last vector texels computed, 3 floats per texel
    std::vector<std::vector<float>> dataTexels;    // last data texels, one array per texture
    std::unique_ptr<Dataset> shownDataset;  // the dataset the view shows
    bool densestLatticeMeasured = false;    // its figures are taken once, on the first field
};
