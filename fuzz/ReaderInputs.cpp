/*
 * Puts fuzz bytes into files with fixed names, loads them through the program's readers and checks
 * what comes back. A refused file is a normal outcome, returned with accepted false. A broken
 * promise of an accepted one ends in fail(), whose abort makes the fuzzer report the input. The
 * runners share one folder and overwrite their files on every call, so two runs must not use the
 * same folder at once.
 */
#include "fuzz/ReaderInputs.h"

#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "formats/gri/GridFileReader.h"
#include "transfer/TransferFunctionFile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The top bit of the length word carries the swap flag, which leaves 31 bits for the grid length.
const std::uint32_t swapBit = 0x80000000u;

bool writeFile(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write; its result also counts
    // because buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "reader check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// Samples every channel where the view and the tracer sample: corners, centre,
// a point in the first cell, and beyond the grid on each side.
void sampleChannels(const Dataset &dataset)
{
    static const float places[][2] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.25f, 0.75f},
                                      {-0.01f, 0.5f}, {0.5f, 1.01f}, {1.01f, -0.01f}};
    // Volatile keeps the compiler from dropping the sampling calls, whose results nobody uses.
    volatile float sink = 0.0f;
    for (int slot = 0; slot < dataset.getSlotCount(); ++slot) {
        const DataChannel *channel = dataset.getChannel(slot);
        if (!channel || !channel->holdsValues())
            continue;   // a channel not read holds nothing to sample
        for (const auto &place : places)
            sink = sink + channel->sampleNormalised(place[0], place[1]) + channel->normalise(channel->getMax());
    }
}

// The binary search of findNode must agree with the scan it replaces on any
// grid the loader accepts.
void checkNodeSearch(const GridGeometry &grid)
{
    const int nodes = grid.getNodeCount();
    // The linear scan is costly, so large grids are tested at intervals: 1000 nodes give a step of
    // 15 and 67 tested nodes. Below 128 nodes the step is 1 and every node is tested.
    const int step = nodes > 64 ? nodes / 64 : 1;
    for (int n = 0; n < nodes; n += step) {
        const Vector3 at = grid.getPosition(n);
        // A second position half a unit away, which need not be a node, so that both searches must
        // also agree on a miss.
        const Vector3 beside = at + Vector3(0.5f, -0.5f, 0.0f);
        if (grid.findNode(at) != grid.findNodeLinear(at) || grid.findNode(beside) != grid.findNodeLinear(beside))
            fail("findNode differs from the linear scan");
    }
}

// Needs a dataset that was accepted, since it uses the grid without a null check. Empty slots are
// passed over.
void checkChannels(const Dataset &dataset)
{
    const int nodes = dataset.getGrid()->getNodeCount();
    for (int slot = 0; slot < dataset.getSlotCount(); ++slot) {
        const DataChannel *channel = dataset.getChannel(slot);
        if (channel && channel->getValueCount() != nodes && channel->getValueCount() != 0)
            fail("a channel holds neither one value per grid node nor none (not read)");
    }
}

} // namespace

DatasetInput DatasetInput::split(const std::uint8_t *bytes, std::size_t size)
{
    DatasetInput input;
    // Too short for the length word: all bytes become the grid, and no data file is written at
    // all, which differs from writing an empty one.
    if (size < 4) {
        input.grid.assign(reinterpret_cast<const char *>(bytes), size);
        input.hasDataFile = false;
        return input;
    }
    // Little-endian on every host. Bytes 05 00 00 80 give 0x80000005: swap is set and the grid
    // takes 5 bytes. With 12 bytes in all, the remaining 3 go to the data file.
    const std::uint32_t word = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
                             | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    input.swap = (word & swapBit) != 0;
    std::size_t gridLength = word & ~swapBit;
    // An oversized length takes everything that is left instead of rejecting the input; it also
    // keeps the subtraction for the data part from wrapping.
    if (gridLength > size - 4)
        gridLength = size - 4;
    const char *rest = reinterpret_cast<const char *>(bytes) + 4;
    input.grid.assign(rest, gridLength);
    input.data.assign(rest + gridLength, size - 4 - gridLength);
    return input;
}

// The inverse of split() for a grid shorter than 2^31 bytes; a longer one would run into the swap
// bit. hasDataFile is not stored, so a missing data file cannot be expressed in the result.
std::string DatasetInput::join() const
{
    const std::uint32_t word = std::uint32_t(grid.size()) | (swap ? swapBit : 0u);
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes += char((word >> shift) & 0xff);
    return bytes + grid + data;
}

ReaderOutcome runDatasetInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder)
{
    const DatasetInput input = DatasetInput::split(bytes, size);
    const std::string gridPath = folder + "/input.gri";
    const std::string dataPath = GridFileReader::dataFileName(folder + "/input", 0);
    // A data file left by the previous input would otherwise be found by one that has none.
    std::remove(dataPath.c_str());
    // Failing to write is a fault of the test setup, so it stops the run rather than passing for a
    // refusal.
    if (!writeFile(gridPath, input.grid) || (input.hasDataFile && !writeFile(dataPath, input.data)))
        fail("cannot write the input files");

    ReaderOutcome outcome;
    Dataset dataset;
    outcome.accepted = DatasetLoader::load(dataset, gridPath, input.swap);
    if (!outcome.accepted)
        return outcome;
    outcome.nodes = dataset.getGrid()->getNodeCount();
    outcome.channels = dataset.getNumChannels();
    // Checked before channels are added, so a fault from loading is told apart from one made by
    // the derived channels, which are checked afterwards.
    checkChannels(dataset);
    checkNodeSearch(*dataset.getGrid());
    // What the view adds to every dataset it is given.
    dataset.createPositionChannel(0);
    dataset.createPositionChannel(1);
    dataset.createMagnitudeChannel(0, 1, 2);
    checkChannels(dataset);
    sampleChannels(dataset);
    return outcome;
}

ReaderOutcome runTransferInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder)
{
    const std::string path = folder + "/input.xml";
    if (!writeFile(path, std::string(reinterpret_cast<const char *>(bytes), size)))
        fail("cannot write the input file");

    ReaderOutcome outcome;
    QPolygonF points;
    QVector<QColor> colors;
    outcome.accepted = TransferFunctionFile::load(QByteArray::fromStdString(path), QString::fromStdString(path),
                                                  &points, &colors);
    // The two lists are paired by index, so an accepted file must fill both to the same length.
    if (outcome.accepted && points.size() != colors.size())
        fail("the points and colours read differ in number");
    outcome.channels = points.size();
    return outcome;
}

namespace {

// Loads the file at path through the reader process and reads up to four timesteps.
ReaderOutcome runLibraryFile(const std::string &path)
{
    ReaderOutcome outcome;
    Dataset dataset;
    outcome.accepted = DatasetLoader::load(dataset, path, false);
    if (!outcome.accepted)
        return outcome;
    outcome.nodes = dataset.getGrid()->getNodeCount();
    outcome.channels = dataset.getNumChannels();
    checkChannels(dataset);
    std::vector<std::vector<float>> values;
    for (int t = 1; t < dataset.getTimesteps() && t < 4; ++t) {
        // A timestep may fail to read, but one that succeeds must be complete. Unlike in
        // checkChannels(), an empty channel is not accepted here.
        if (dataset.getReader()->readTimestep(t, values)) {
            for (const std::vector<float> &channel : values) {
                if (static_cast<int>(channel.size()) != outcome.nodes)
                    fail("a timestep's channel does not hold one value per grid node");
            }
        }
    }
    return outcome;
}

} // namespace

ReaderOutcome runNetcdfFileInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder)
{
    const std::string path = folder + "/input.nc";
    if (!writeFile(path, std::string(reinterpret_cast<const char *>(bytes), size)))
        fail("cannot write the input file");
    return runLibraryFile(path);
}

ReaderOutcome runGribFileInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder)
{
    const std::string path = folder + "/input.grib2";
    if (!writeFile(path, std::string(reinterpret_cast<const char *>(bytes), size)))
        fail("cannot write the input file");
    return runLibraryFile(path);
}

ReaderOutcome runVtkFileInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder)
{
    const std::string path = folder + "/input.vtu";
    if (!writeFile(path, std::string(reinterpret_cast<const char *>(bytes), size)))
        fail("cannot write the input file");
    return runLibraryFile(path);
}

InputFolder::InputFolder(const std::string &prefix)
{
    const char *temporary = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. The process id keeps the folders of parallel
    // fuzzers distinguishable.
    folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/" + prefix + "."
           + std::to_string(getpid()) + ".XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer;
    // folder holds the real name afterwards.
    if (!mkdtemp(&folder[0]))
        fail("cannot create a folder for the input files");
}

InputFolder::~InputFolder()
{
    // rmdir removes only an empty folder, so a file name added to a runner must be listed here
    // too. After an abort no destructor runs and the folder stays, with the failing input in it.
    for (const char *name : {"input.gri", "input.00000.dat", "input.xml", "input.nc", "input.vtu", "input.grib2"})
        std::remove((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

// Must run before the reader process starts, which inherits this environment. The calling process
// read its own sanitizer options at startup and keeps them.
void prepareReaderProcessFuzzing(bool libraryAborts)
{
    // The final 0 leaves a timeout that is already set in the environment as it is.
    setenv("ONDREVO_READER_TIMEOUT", "1", 0);
    const char *options = std::getenv("ASAN_OPTIONS");
    // The existing options stay in front and the additions follow, because the sanitizer lets a
    // later setting override an earlier one. With the handlers off, a crash signal ends the
    // process directly, without a sanitizer report; aborts are included only when libraryAborts is
    // set.
    const std::string readerOptions = std::string(options ? options : "") + ":handle_segv=0:handle_sigbus=0"
                                    + ":handle_sigfpe=0" + (libraryAborts ? ":handle_abort=0" : "")
                                    + ":symbolize=0:detect_leaks=0";
    setenv("ASAN_OPTIONS", readerOptions.c_str(), 1);
}
