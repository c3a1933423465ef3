/*
 * Has a separate tool write a square field, then measures how long it takes to open, in two ways.
 * First the viewer runs as a child process, from its start to a saved picture, while its peak
 * memory is sampled. Then, for sizes up to a limit, the single phases of opening run inside this
 * process, each set against the time for merely reading the files' bytes. The field's files are
 * shared by both parts and removed after them. The in-process part ends by loading the dataset
 * into the view passed to the constructor.
 */
#include "bench/OpeningBenchmark.h"

#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "formats/gri/GridFileReader.h"
#include "view/FlowWidget.h"

#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/PeakMemory.h"
#include "bench/QuietStdout.h"
#include "view/FieldTexels.h"

namespace {

// Pause before each run of the viewer: longer than the kernel waits before it
// reports freed memory to the host (two seconds).
const int settleSeconds = 5;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads a whole file in large blocks and throws the bytes away; -1 on failure.
long long readBytes(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    // Blocks of 8 MiB keep the overhead of the calls small, so the time comes close to that of the
    // bytes themselves.
    const size_t blockBytes = size_t(8) << 20;
    std::unique_ptr<char[]> block(new char[blockBytes]);
    long long total = 0;
    size_t got = 0;
    while ((got = std::fread(block.get(), 1, blockBytes, file)) > 0)
        total += static_cast<long long>(got);
    std::fclose(file);
    return total;
}

// Runs a program to its end; its peak resident memory in bytes and its
// standard error. False when it could not be started or did not end with 0.
// The peak is the program's own, read from /proc every 20 ms while it runs:
// the rusage of a forked child also counts what the benchmark itself held
// when it forked.
bool runChild(const std::vector<std::string> &arguments, long long &peakBytes, double &seconds, std::string &errors)
{
    int errorPipe[2];
    if (pipe(errorPipe) != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The child's standard error goes into the pipe and its standard output to /dev/null, so
        // nothing it prints mixes with the figures.
        dup2(errorPipe[1], STDERR_FILENO);
        close(errorPipe[0]);
        close(errorPipe[1]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        // execv needs a null pointer after the last argument. The pointers before it refer to the
        // strings in arguments, which outlive the call.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the parent's exit handlers
        // or flushing its copied buffers, and the code 127 makes runChild return false.
        _exit(127);
    }
    // The parent has to give up its own write end. While it held one, the pipe would never report
    // its end and the loop below would not finish.
    close(errorPipe[1]);
    peakBytes = 0;
    char chunk[4096];
    for (;;) {
        struct pollfd errorsReady = {errorPipe[0], POLLIN, 0};
        // Waits for error output for at most 20 ms, so that the memory is sampled at least about
        // that often, even when the child prints nothing. Reading along also keeps the child from
        // blocking on a full pipe.
        const int ready = poll(&errorsReady, 1, 20);
        // The largest sample is kept, so a lower reading later on, for instance as the child
        // exits, does not lose the peak.
        peakBytes = std::max(peakBytes, PeakMemory::peakBytesOf(child));
        // A timeout or an interrupting signal only means another round.
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        // Zero bytes mean that the last write end is closed, normally because the child has ended;
        // an error leaves the loop as well.
        const ssize_t got = ready > 0 ? read(errorPipe[0], chunk, sizeof chunk) : -1;
        if (got <= 0)
            break;
        errors.append(chunk, size_t(got));
    }
    close(errorPipe[0]);
    int status = 0;
    // Collects the exit status, so that no zombie remains. The time is taken after this and so
    // includes the program's shutdown.
    waitpid(child, &status, 0);
    seconds = secondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The "+ ..." lines of a program's error output, joined.
std::string errorLines(const std::string &errors)
{
    std::istringstream lines(errors);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test.
        if (line.rfind("+ ", 0) == 0)
            found += (found.empty() ? "" : " ") + line;
    }
    // Without such a line the whole output is returned, so that the cause of a failure is not
    // lost.
    return found.empty() ? errors : found;
}

} // namespace

OpeningBenchmark::OpeningBenchmark(FlowWidget &view, std::FILE *out, int viewerRuns)
    : view(view), out(out), viewerRuns(std::max(1, viewerRuns))
{
}


bool OpeningBenchmark::run(int size, const std::string &binFolder, const std::string &folder)
{
    const std::string name = "open" + std::to_string(size);
    QProcess tool;
    // The tool's error messages go straight to this program's standard error, so only the failure
    // itself is reported below.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QString::fromStdString(binFolder + "/make_sample_data"),
               {QStringLiteral("--size"), QString::number(size), QStringLiteral("--name"),
                QString::fromStdString(name), QStringLiteral("--channels"), QStringLiteral("1"),
                QString::fromStdString(folder)});
    // -1 waits without a limit, as a large field may take longer to write than Qt's default of 30
    // seconds. The call also returns false when the tool could not be started.
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(out, "+ The %dx%d field could not be written.\n", size, size);
        return false;
    }
    const std::string base = folder + "/" + name;
    const std::string gridPath = base + ".gri";
    const std::string dataPath = GridFileReader::dataFileName(base, 0);
    measureViewer(size, binFolder, gridPath);
    if (size <= largestInProcess)
        measurePhases(size, gridPath, dataPath);
    std::remove(gridPath.c_str());
    std::remove(dataPath.c_str());
    std::fflush(out);
    return true;
}

void OpeningBenchmark::measureViewer(int size, const std::string &binFolder, const std::string &gridPath)
{
    const std::string picture = gridPath + ".png";
    const double nodes = double(size) * double(size);
    std::vector<double> times;
    long long peakBytes = 0;
    for (int run = 0; run < viewerRuns; ++run) {
        // Writes pending data out first, so that flushing the freshly made field does not compete
        // with the viewer for the disk.
        sync();
        std::this_thread::sleep_for(std::chrono::seconds(settleSeconds));
        long long runPeak = 0;
        double seconds = 0.0;
        std::string errors;
        const bool opened = runChild({binFolder + "/ondrevo", gridPath, "--screenshot", picture, "--overwrite"},
                                     runPeak, seconds, errors);
        std::remove(picture.c_str());
        // One failed run ends the measurement for this size, and the times gathered before it are
        // not printed.
        if (!opened) {
            std::fprintf(out, "open %5dx%-5d  not opened after %.2f s (peak %.0f MiB): %s\n", size, size, seconds,
                         double(runPeak) / 1048576.0, errorLines(errors).c_str());
            return;
        }
        times.push_back(seconds);
        peakBytes = std::max(peakBytes, runPeak);
    }
    std::string each;
    for (double seconds : times) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.2f", each.empty() ? "" : ", ", seconds);
        each += text;
    }
    // A copy is sorted so that the list of single runs stays in the order they were made.
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    // The median is the element at half the count, which is the upper of the two middle ones for
    // an even number: the third of four. The peak is the highest over the runs, not a median.
    std::fprintf(out, "open %5dx%-5d  viewer to picture %8.2f s   peak %8.0f MiB = %5.1f bytes/node   (runs: %s s)\n",
                 size, size, sorted[sorted.size() / 2], double(peakBytes) / 1048576.0, double(peakBytes) / nodes,
                 each.c_str());
}

// Goes through the steps of opening one after another. Objects of the single phases live in blocks
// of their own, so their memory is free again before the next phase starts.
void OpeningBenchmark::measurePhases(int size, const std::string &gridPath, const std::string &dataPath)
{
    const double nodes = double(size) * double(size);
    auto start = std::chrono::steady_clock::now();
    // This is the yardstick for the phases after it. It also leaves the files in the system's page
    // cache as far as memory allows, so the later phases mostly measure processing instead of the
    // disk.
    const long long bytes = readBytes(gridPath) + readBytes(dataPath);
    const double readSeconds = secondsSince(start);
    auto phase = [&](const char *what, double seconds) {
        // Half a second for 1000 x 1000 nodes prints as 500 ns/node. The ratio is printed as 0
        // when the reading time is 0, which avoids the division.
        std::fprintf(out, "open %5dx%-5d  %-34s %8.3f s %7.2f ns/node %6.1f x reading the bytes\n", size, size,
                     what, seconds, seconds * 1e9 / nodes, readSeconds > 0.0 ? seconds / readSeconds : 0.0);
    };
    std::fprintf(out, "open %5dx%-5d  %-34s %8.3f s %7.2f ns/node (%.0f MiB)\n", size, size,
                 "read the files' bytes", readSeconds, readSeconds * 1e9 / nodes, double(bytes) / 1048576.0);

    {
        GridGeometry grid;
        std::FILE *file = std::fopen(gridPath.c_str(), "rb");
        // Forty bytes of header and a terminating zero. They are read before the clock starts,
        // which leaves the file positioned at the first node for readGrid.
        char header[41] = {};
        const size_t headerBytes = file ? std::fread(header, 1, 40, file) : 0;
        {
            QuietStdout quiet;
            start = std::chrono::steady_clock::now();
            if (file && headerBytes == 40)
                grid.readGrid(header, file, false, gridPath);
        }
        const double gridSeconds = secondsSince(start);
        if (file)
            std::fclose(file);
        phase("read grid", gridSeconds);
    }
    {
        // Timestep 0 into its channels, in blocks, as the dataset reads it.
        GridGeometry grid;
        GridFileReader reader(gridPath, false);
        std::vector<std::vector<float>> channels;
        bool read = false;
        {
            QuietStdout quiet;
            if (reader.open(grid)) {
                // The clock starts only after open has returned, so the grid it fills is not
                // counted as reading data.
                start = std::chrono::steady_clock::now();
                read = reader.readFirstTimestep(channels);
            }
        }
        if (read)
            phase("read data", secondsSince(start));
    }

    // Held by a pointer so that it can be released at the end, while the view lives on.
    std::unique_ptr<Dataset> dataset(new Dataset);
    bool loaded = false;
    {
        QuietStdout quiet;
        start = std::chrono::steady_clock::now();
        loaded = DatasetLoader::load(*dataset, gridPath, false);
    }
    const double loadSeconds = secondsSince(start);
    if (!loaded) {
        std::fprintf(out, "+ The %dx%d field could not be loaded.\n", size, size);
        return;
    }
    phase("load: grid + data + ranges", loadSeconds);

    start = std::chrono::steady_clock::now();
    for (int slot = 0; slot < dataset->getNumChannels(); ++slot)
        dataset->getChannel(slot)->resetRange();
    phase("ranges of every file channel", secondsSince(start));

    {
        const FieldTexels field(*dataset->getGrid());
        // A band holds at most 4194304 floats, or 16 MiB, at three floats per texel: 1365 rows for
        // a size of 1024. Very wide fields still get one row. Working in bands avoids a buffer for
        // the whole field.
        const int rowsPerBand = std::max(1, (4 << 20) / (3 * size));
        std::vector<float> band(size_t(rowsPerBand) * size_t(size) * 3);
        start = std::chrono::steady_clock::now();
        // The last band is cut to the rows that remain, so the calls stop at the field's last row.
        for (int first = 0; first < size; first += rowsPerBand)
            field.computeVectorRows(*dataset->getChannel(0), *dataset->getChannel(1), first,
                                    std::min(rowsPerBand, size - first), band.data());
        phase(("texels, velocity (" + std::to_string(field.threadCount()) + " threads)").c_str(),
              secondsSince(start));
        for (int slot = Dataset::velocityChannels; slot < dataset->getNumChannels(); ++slot) {
            start = std::chrono::steady_clock::now();
            for (int first = 0; first < size; first += rowsPerBand)
                field.computeDataRows(*dataset->getChannel(slot), first, std::min(rowsPerBand, size - first),
                                      band.data());
            phase(("texels, Data " + std::to_string(slot - 2)).c_str(), secondsSince(start));
        }
    }

    {
        QuietStdout quiet;
        // Loading creates textures, which needs the view's context to be current; glFinish then
        // keeps the clock running until the upload is complete.
        view.makeCurrent();
        start = std::chrono::steady_clock::now();
        view.loadData(dataset.get());
        glFinish();
    }
    phase("loadData (derived, texels, upload)", secondsSince(start));
    // The view keeps a pointer to the dataset but reads it only in loadData;
    // its textures stay until the next field.
    QuietStdout quiet;
    dataset.reset();
}
