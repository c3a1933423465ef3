/*
 * Measures what loading, drawing and tracing one square field costs and adds each figure to a
 * shared table. One copy of the field is loaded for the computations and passes through steps that
 * build on each other: the derived channels pick the textures, and the texels computed from them
 * feed the GL upload and the even placement. The view gets datasets of its own in measureLoadData,
 * and the last of these stays alive for the frame and idle measurements. Single tasks are timed by
 * RepeatedTiming::run, with a separate preparation where a run needs a fresh start; tasks compared
 * or added up run by run share a StopClock loop.
 */
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"

#include "bench/FieldBenchmark.h"

#include "view/FlowWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <cstdio>
#include <iostream>

#include "bench/BenchOptions.h"
#include "bench/BenchTable.h"
#include "bench/BilinearYardstick.h"
#include "bench/IdleCost.h"
#include "bench/LineDump.h"
#include "bench/PeakMemory.h"
#include "bench/QuietStdout.h"
#include "bench/StopClock.h"
#include "streamlines/EvenStreamlines.h"
#include "streamlines/SeededStreamlines.h"
#include "streamlines/StreamlineMode.h"
#include "view/FieldTexels.h"
#include "view/TextureCapabilities.h"

// These texts are also keys: BenchTable::find looks a figure up by its name and size, so code that
// searches for a figure has to use the same constant.
const char *const FieldBenchmark::datasetLoad = "dataset load";
const char *const FieldBenchmark::derivedChannels = "derived channels";
const char *const FieldBenchmark::allTexels = "texels, all textures (CPU)";
const char *const FieldBenchmark::oneChannelTexels = "texels, one data channel (CPU)";
const char *const FieldBenchmark::yardstick = "yardstick: bilinear resample";
const char *const FieldBenchmark::glUpload = "GL upload, all textures";
const char *const FieldBenchmark::loadData = "loadData";
const char *const FieldBenchmark::opening = "open: load + loadData";
const char *const FieldBenchmark::defaultFrame = "frame 640x640, default settings";
const char *const FieldBenchmark::denseGlyphFrame = "frame 640x640, glyph spacing 0.01";
const char *const FieldBenchmark::idleWithoutDataset = "idle, no dataset";
const char *const FieldBenchmark::idleWithDataset = "idle, dataset shown";
const char *const FieldBenchmark::idleDensestLattice = "idle, glyph spacing 0.001";
const char *const FieldBenchmark::mirrorDensestLattice = "mirror key, glyph spacing 0.001";
const char *const FieldBenchmark::eulerTrace = "seeded trace, Euler";
const char *const FieldBenchmark::rk2Trace = "seeded trace, RK2";

namespace {

// Step of the seeded traces, world units: what loadData sets.
const float traceStep = 0.01f;
// Seeds of the traces: a 4 x 4 lattice over the view's unit square.
const int seedsPerSide = 4;
// The transfer table of the frames: 512 entries, a ramp from blue to red.
const int transferEntries = 512;
// The finest glyph spacing of the control panel's slider, 1 / 1000 view units.
const int densestSpacingValue = 1;

// Gives a dataset the caller owns, or null when the load fails. The inner block limits the silence
// on stdout to the load itself.
std::unique_ptr<Dataset> loadQuietly(const std::string &gridPath)
{
    std::unique_ptr<Dataset> dataset(new Dataset);
    bool loaded = false;
    {
        QuietStdout quiet;
        loaded = DatasetLoader::load(*dataset, gridPath, false);
    }
    if (!loaded)
        return nullptr;
    return dataset;
}

// Deletes a dataset without its channel lines on the console.
void discardQuietly(std::unique_ptr<Dataset> &dataset)
{
    QuietStdout quiet;
    dataset.reset();
}

// The pattern has to take exactly one double, as "%.1f" does, which turns 12.34 into "12.3". Text
// beyond 63 characters is cut off.
std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Waits until GL has carried out what was issued, so that the work falls into the span being timed
// and not into the next one.
void finishGL(FlowWidget &view)
{
    view.makeCurrent();
    glFinish();
}

} // namespace

// Each distance gets a name of its own, such as "even placement, DSep 5"; with a shared name, find
// could not tell two distances of one size apart.
std::string FieldBenchmark::evenPlacement(int dSep)
{
    return "even placement, DSep " + std::to_string(dSep);
}

FieldBenchmark::FieldBenchmark(const BenchOptions &options, FlowWidget &view, BenchTable &table)
    : options(options), view(view), table(table)
{
}

FieldBenchmark::~FieldBenchmark()
{
    // The view keeps a pointer to this dataset but reads it only in loadData.
    discardQuietly(shownDataset);
}

bool FieldBenchmark::run(int fieldSize, const std::string &fieldGridPath, bool dumpLines)
{
    // The steps below and record read the size and the path from these members, so they are set
    // before anything is measured.
    size = fieldSize;
    gridPath = fieldGridPath;
    std::unique_ptr<Dataset> dataset = loadQuietly(gridPath);
    if (!dataset) {
        std::cerr << "+ Cannot load the field '" << gridPath << "'." << std::endl;
        return false;
    }
    measureLoad();
    measureDerivedChannels(*dataset);
    measureTexels(*dataset);
    measureOneChannel(*dataset);
    measureUpload();
    measureLoadData();
    measureFrames();
    measureIdle();
    // The flag outlasts this call, so the very slow lattice is measured once per object, on the
    // first field that loads.
    if (!densestLatticeMeasured) {
        measureDensestLattice();
        densestLatticeMeasured = true;
    }
    measureSeededTraces(*dataset);
    measureEvenPlacement(dumpLines);
    discardQuietly(dataset);
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity. At
    // 2048 nodes per side the vector texels alone take 48 MiB, which would otherwise count in the
    // next size's peak.
    std::vector<float>().swap(vectorTexels);
    std::vector<std::vector<float>>().swap(dataTexels);
    return true;
}

// Reduces the runs to their medians and takes the field size from the member, so it belongs to the
// field run is working on. Units of 0 suit figures in frames/s, whose cost needs no count of work.
void FieldBenchmark::record(const std::string &name, const RunTimes &times, double units,
                            const std::string &unit, double peakMiB, const std::string &note)
{
    BenchFigure figure;
    figure.name = name;
    figure.size = size;
    figure.wallMillis = times.medianWall();
    figure.cpuMillis = times.medianCpu();
    figure.units = units;
    figure.costUnit = unit;
    figure.peakMiB = peakMiB;
    figure.note = note;
    table.add(figure);
}

void FieldBenchmark::measureLoad()
{
    std::unique_ptr<Dataset> scratch;
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(
        options.reps,
        [&] {
            QuietStdout quiet;
            DatasetLoader::load(*scratch, gridPath, false);
        },
        [&] {
            // Dropping the previous dataset and making an empty one belong to the preparation, so
            // the timed part is the load alone. It also runs ahead of the first run, when scratch
            // is still null.
            discardQuietly(scratch);
            scratch.reset(new Dataset);
        });
    const double peak = PeakMemory::peakMiB();
    const int channels = scratch->getNumChannels();
    discardQuietly(scratch);
    // The cast to double comes before the product; as an int, size * size would overflow from
    // 46341 nodes per side.
    record(datasetLoad, times, double(size) * size, "ns/node", peak,
           std::to_string(channels) + " channels of floats per node");
}

void FieldBenchmark::measureDerivedChannels(Dataset &dataset)
{
    // Slots left from the previous field refer to a dataset that is already deleted. Without this
    // reset the first preparation would delete channels of the new one.
    derived = DerivedSlots();
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(
        options.reps,
        [&] {
            QuietStdout quiet;
            derived.positionX = dataset.createPositionChannel(0);
            derived.positionY = dataset.createPositionChannel(1);
            derived.magnitude = dataset.createMagnitudeChannel(0, 1, 2);
        },
        [&] {
            // Before the first run there is nothing to delete. Later preparations remove the three
            // channels of the run before, so the dataset does not grow from run to run.
            if (derived.positionX < 0)
                return;
            QuietStdout quiet;
            dataset.deleteChannel(derived.positionX);
            dataset.deleteChannel(derived.positionY);
            dataset.deleteChannel(derived.magnitude);
        });
    // The channels of the last run stay for the texels and the traces.
    record(derivedChannels, times, double(size) * size, "ns/node", PeakMemory::peakMiB(),
           "node x, node y, velocity magnitude");
}

// The magnitude comes first, then the slots from velocityChannels up to the channel count. A
// slot's place in this list is its index in dataTexels. It reads derived.magnitude, so
// measureDerivedChannels has to run first.
std::vector<int> FieldBenchmark::textureSlots(const Dataset &dataset) const
{
    std::vector<int> textureChannels{derived.magnitude};
    for (int slot = Dataset::velocityChannels; slot < dataset.getNumChannels(); ++slot)
        textureChannels.push_back(slot);
    return textureChannels;
}

void FieldBenchmark::measureTexels(const Dataset &dataset)
{
    const size_t texels = size_t(size) * size_t(size);
    const std::vector<int> textureChannels = textureSlots(dataset);
    // Sized and filled with zeros before the clock starts, so neither allocation nor first touch
    // of the pages is timed. At 1024 nodes per side the vector texels take 12 MiB and each data
    // texture 4 MiB.
    vectorTexels.assign(texels * 3, 0.0f);
    dataTexels.assign(textureChannels.size(), std::vector<float>(texels, 0.0f));
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(options.reps, [&] {
        // Built anew in each run, so its setup is part of this figure. measureOneChannel builds it
        // once, outside its loop.
        const FieldTexels field(*dataset.getGrid());
        field.computeVectorTexels(*dataset.getChannel(0), *dataset.getChannel(1), vectorTexels.data());
        for (size_t k = 0; k < textureChannels.size(); ++k)
            field.computeDataTexels(*dataset.getChannel(textureChannels[k]), dataTexels[k].data());
    });
    // The extra one is the vector texture, which counts one unit per texel like the others
    // although it has three floats. Four data textures at size 256 make 5 x 65536 = 327680 units.
    const int textures = int(textureChannels.size()) + 1;
    record(allTexels, times, double(texels) * textures, "ns/texel", PeakMemory::peakMiB(),
           std::to_string(textures) + " textures (vector + " + std::to_string(textures - 1) + " data)");
}

void FieldBenchmark::measureOneChannel(const Dataset &dataset)
{
    // The first data channel of the file, computed by the view's code and by
    // the yardstick in turn, so that both see the same machine state.
    const DataChannel &channel = *dataset.getChannel(Dataset::velocityChannels);
    const GridGeometry &grid = *dataset.getGrid();
    // The yardstick reads a plain array, so the channel is copied out before the loop and the
    // copying is not held against it.
    std::vector<float> values(size_t(channel.getValueCount()));
    for (int n = 0; n < channel.getValueCount(); ++n)
        values[size_t(n)] = channel.getValue(n);
    std::vector<float> texels(size_t(size) * size_t(size), 0.0f);
    std::vector<float> resampled(texels.size(), 0.0f);
    const FieldTexels field(grid);

    RunTimes viewTimes;
    RunTimes yardstickTimes;
    PeakMemory::reset();
    double spent = 0.0;
    while (RepeatedTiming::wantsMore(options.reps, int(viewTimes.wallMillis.size()), spent)) {
        // One clock times both halves, which relies on stop beginning a new span: the yardstick's
        // entry must not contain the view's time, or the ratio would be wrong.
        StopClock clock;
        field.computeDataTexels(channel, texels.data());
        clock.stop(viewTimes);
        BilinearYardstick::resample(values.data(), grid.getDimX(), grid.getDimY(), field.width(), field.height(),
                                    resampled.data());
        clock.stop(yardstickTimes);
        spent += viewTimes.wallMillis.back() + yardstickTimes.wallMillis.back();
    }
    const double peak = PeakMemory::peakMiB();
    // Taken from CPU time, which other programs disturb less. Medians of 6 ms and 2.4 ms give
    // "2.50 x the yardstick (cpu)".
    const double ratio = viewTimes.medianCpu() / yardstickTimes.medianCpu();
    record(oneChannelTexels, viewTimes, double(texels.size()), "ns/texel", peak,
           format("%.2f x the yardstick (cpu)", ratio));
    record(yardstick, yardstickTimes, double(texels.size()), "ns/texel", peak, "same channel, same raster");
}

void FieldBenchmark::measureUpload()
{
    // The capability query and all GL calls below need the view's context to be current.
    view.makeCurrent();
    const bool nonPowerOfTwo = TextureCapabilities::nonPowerOfTwo();
    // The texture's storage can be larger than the field, but must not be smaller: the upload
    // writes size x size texels into its corner, and GL rejects a part that reaches outside.
    const int textureWidth = FieldTexels::textureSize(size, nonPowerOfTwo);
    const int textureHeight = FieldTexels::textureSize(size, nonPowerOfTwo);
    const GLsizei textureCount = GLsizei(dataTexels.size() + 1);
    // Zero marks names not generated yet. glGenTextures does not hand out 0, so the preparation
    // can tell the first run from later ones by names[0].
    std::vector<GLuint> names(size_t(textureCount), 0);

    // The view's formats: 4 bytes per texel, RGBA8 directions, RG16 values.
    auto upload = [&](GLuint name, GLenum format, const float *texels) {
        glBindTexture(GL_TEXTURE_2D, name);
        const GLint internalFormat = format == GL_RGB ? GL_RGBA8 : GL_RG16;
        // The null pointer reserves storage without filling it; the texels follow in a second call
        // because the storage may exceed the field.
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, textureWidth, textureHeight, 0, format, GL_FLOAT, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, format, GL_FLOAT, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    };
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(
        options.reps,
        [&] {
            upload(names[0], GL_RGB, vectorTexels.data());
            for (size_t k = 0; k < dataTexels.size(); ++k)
                upload(names[k + 1], GL_RED, dataTexels[k].data());
            glFinish();
        },
        [&] {
            if (names[0] != 0)
                glDeleteTextures(textureCount, names.data());
            glGenTextures(textureCount, names.data());
            // Finishes the deletion of the previous textures here, so that it does not run into
            // the timed upload.
            glFinish();
        });
    const double peak = PeakMemory::peakMiB();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(textureCount, names.data());
    // Computed from the storage size, not the field size. Five textures of 1024 x 1024 give 20.0
    // MiB.
    const double textureMiB = double(textureWidth) * double(textureHeight) * 4.0 * textureCount / (1024.0 * 1024.0);
    record(glUpload, times, double(size) * size * textureCount, "ns/texel", peak,
           std::to_string(textureCount) + " textures of float texels, " + format("%.1f", textureMiB)
               + " MiB in GL at 4 bytes per texel");
}

void FieldBenchmark::measureLoadData()
{
    RunTimes loadTimes;
    RunTimes loadDataTimes;
    PeakMemory::reset();
    double spent = 0.0;
    while (RepeatedTiming::wantsMore(options.reps, int(loadTimes.wallMillis.size()), spent)) {
        // Times the load and then loadData as two spans of one run, so the two can be added up as
        // one opening below.
        StopClock clock;
        std::unique_ptr<Dataset> dataset = loadQuietly(gridPath);
        clock.stop(loadTimes);
        {
            QuietStdout quiet;
            view.loadData(dataset.get());
            finishGL(view);
        }
        clock.stop(loadDataTimes);
        spent += loadTimes.wallMillis.back() + loadDataTimes.wallMillis.back();
        // The view now points into the new dataset; the one it showed before can go.
        shownDataset.swap(dataset);
        discardQuietly(dataset);
    }
    const double peak = PeakMemory::peakMiB();
    const double nodes = double(size) * size;
    RunTimes openTimes;
    // Adds the two parts run by run, so the opening is a median of real sums. Loads of 10, 30, 20
    // ms with loadData of 30, 10, 15 ms give sums of 40, 40, 35 and a median of 40, while the
    // separate medians would add up to 35.
    for (size_t k = 0; k < loadTimes.wallMillis.size(); ++k)
        openTimes.add(loadTimes.wallMillis[k] + loadDataTimes.wallMillis[k],
                      loadTimes.cpuMillis[k] + loadDataTimes.cpuMillis[k]);
    record(loadData, loadDataTimes, nodes, "ns/node", peak,
           "derived channels, texels of " + std::to_string(view.getDataTextures().size() + 1)
               + " textures, upload");
    record(opening, openTimes, nodes, "ns/node", peak, "what a user waits for");
}

void FieldBenchmark::measureFrames()
{
    std::vector<float> table;
    for (int k = 0; k < transferEntries; ++k) {
        // Dividing by 511 rather than 512 lets the ramp reach both ends: entry 0 is (0, 0.25, 1)
        // and entry 511 is (1, 0.25, 0).
        const float value = float(k) / float(transferEntries - 1);
        table.insert(table.end(), {value, 0.25f, 1.0f - value, 1.0f});
    }
    view.loadTransferTexture(table.data());
    // The spacing is set in thousandths of a view unit, so 100 means 0.1 and 10 means 0.01.
    measureFrame(defaultFrame, 100);
    measureFrame(denseGlyphFrame, 10);
    // Puts the spacing back to that of the default frame, since the idle measurement that follows
    // keeps what is set here.
    view.setGlyphSpacing(100);
}

void FieldBenchmark::measureFrame(const char *name, int glyphSpacingValue)
{
    // Setting the spacing again tells the view its picture changed, so every
    // run draws the whole frame.
    auto drawFrame = [&] {
        QuietStdout quiet;
        view.setGlyphSpacing(glyphSpacingValue);
        view.updateGL();
        finishGL(view);
    };
    drawFrame();    // the first frame after a change may compile or upload state
    PeakMemory::reset();
    const RunTimes times = RepeatedTiming::run(options.reps, drawFrame);
    // The 0.5 rounds to the nearest count; a quotient just below 100 would otherwise be cut to 99.
    // A spacing of 0.01 gives 100 per side and 10000 glyphs.
    const int perSide = int(1.0f / view.getGlyphSpacing() + 0.5f);
    record(name, times, 0.0, "frames/s", PeakMemory::peakMiB(),
           "about " + std::to_string(perSide * perSide) + " glyphs");
}

void FieldBenchmark::measureIdle()
{
    PeakMemory::reset();
    // The idle view is watched over a fixed span instead of repeated runs, so the figure comes
    // from the span itself and not through record. Only the peak memory has to be added.
    const IdleSpan span = IdleCost::measure(view, IdleCost::spanSeconds);
    BenchFigure figure = span.figure(idleWithDataset, size);
    figure.peakMiB = PeakMemory::peakMiB();
    table.add(figure);
}

// What an interaction costs where a frame is slowest: a mirror key changes
// the picture, so the view draws it anew; pressed twice it leaves the view as
// it was. Then the view is left idle there.
void FieldBenchmark::measureDensestLattice()
{
    view.setGlyphSpacing(densestSpacingValue);
    RunTimes times;
    PeakMemory::reset();
    // Two presses are needed to undo the mirroring, so this makes exactly two timed runs whatever
    // options.reps says.
    for (int press = 0; press < 2; ++press) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        StopClock clock;
        {
            QuietStdout quiet;
            // sendEvent delivers the key before it returns and does not take ownership, so the
            // event may live on the stack and the change is in place when updateGL draws.
            QCoreApplication::sendEvent(&view, &key);
            view.updateGL();
            finishGL(view);
        }
        clock.stop(times);
    }
    const int perSide = int(1.0f / view.getGlyphSpacing() + 0.5f);
    record(mirrorDensestLattice, times, 0.0, "frames/s", PeakMemory::peakMiB(),
           "key to new frame, about " + std::to_string(perSide * perSide) + " glyphs");
    const IdleSpan span = IdleCost::measure(view, IdleCost::spanSeconds);
    BenchFigure figure = span.figure(idleDensestLattice, size);
    figure.peakMiB = PeakMemory::peakMiB();
    table.add(figure);
    // Later fields measure their frames and idle time with the same view, so the finest lattice
    // must not stay set.
    view.setGlyphSpacing(100);
}

void FieldBenchmark::measureSeededTraces(const Dataset &dataset)
{
    SeededStreamlines tracer;
    // Prepares each run with an empty tracer on the field's first two channels. Without it the
    // points of earlier runs would pile up and the count read after the timing would cover more
    // than one run.
    auto resetTracer = [&] {
        tracer.reset(dataset.getChannel(0), dataset.getChannel(1));
    };
    for (const int mode : {int(Euler), int(RK2)}) {
        auto traceAll = [&] {
            for (int i = 0; i < seedsPerSide; ++i) {
                for (int j = 0; j < seedsPerSide; ++j) {
                    // Seeds sit in the middle of the lattice cells, at 0.125, 0.375, 0.625 and
                    // 0.875, which keeps them off the border of the unit square.
                    const float x = (float(i) + 0.5f) / float(seedsPerSide);
                    const float y = (float(j) + 0.5f) / float(seedsPerSide);
                    if (mode == Euler)
                        tracer.traceEuler(x, y, traceStep);
                    else
                        tracer.traceRK2(x, y, traceStep);
                }
            }
        };
        PeakMemory::reset();
        const RunTimes times = RepeatedTiming::run(options.reps, traceAll, resetTracer);
        // Every stored point is one integration step.
        const int points = mode == Euler ? tracer.eulerPoints().size() : tracer.rk2Points().size();
        const double median = times.medianWall();
        // A median of 0 would divide by zero, so the rate is then given as 0. As an example, 8000
        // points in 4 ms are 2000000 points/s, shown as "2e+06 points/s".
        const double perSecond = median > 0.0 ? points / (median / 1000.0) : 0.0;
        record(mode == Euler ? eulerTrace : rk2Trace, times, points, "ns/step", PeakMemory::peakMiB(),
               std::to_string(seedsPerSide * seedsPerSide) + " lines, " + std::to_string(points) + " points, "
                   + format("%.3g points/s", perSecond));
    }
}

void FieldBenchmark::measureEvenPlacement(bool dumpLines)
{
    // In texels, halved as integers: size 1024 starts at (512, 512). The placement reads
    // vectorTexels, so measureTexels must have filled them and run must not have released them
    // yet.
    const QPointF firstSeed(size / 2, size / 2);
    for (size_t k = 0; k < options.dSeps.size(); ++k) {
        // Each distance starts with a new object, which after the timing holds the lines of its
        // last run; the counts and the dump below describe that run.
        EvenStreamlines placement;
        placement.setDSep(options.dSeps[k]);
        bool placed = false;
        PeakMemory::reset();
        const RunTimes times = RepeatedTiming::run(options.reps, [&] {
            placed = placement.place(vectorTexels.data(), size, size, Euler, firstSeed);
        });
        const double peak = PeakMemory::peakMiB();
        int lines = 0;
        int points = 0;
        for (const QVector<QPointF> &line : placement.lines()) {
            // A candidate that came to nothing is left as an empty line. Candidates of 40, 0 and
            // 25 points are reported as 2 lines, 65 points and 3 candidates.
            lines += line.isEmpty() ? 0 : 1;
            points += line.size();
        }
        const std::string note = placed
            ? std::to_string(lines) + " lines, " + std::to_string(points) + " points, "
                  + std::to_string(placement.lines().size()) + " candidates"
            : "refused: DTest not below the step size";
        record(evenPlacement(options.dSeps[k]), times, points, "ns/point", peak, note);
        // Only the first distance is dumped, and only when the caller asked for it on this field,
        // so a later placement cannot overwrite the file.
        if (dumpLines && k == 0
            && LineDump::write(options.dumpLinesFile, placement.lines(), size, size, times.medianWall()))
            std::cout << "- Lines written to '" << options.dumpLinesFile << "'." << std::endl;
    }
}
