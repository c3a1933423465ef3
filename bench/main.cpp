// ondrevo_bench: times loading, texture building, drawing and streamline
// computation of the viewer on generated vortex-lattice fields of growing
// size, and stepping through their timesteps, and prints the figures as a table (see BenchOptions for the options).
// Needs a display for the view's GL context; scripts/bench provides one.

#include "dataset/Dataset.h"
#include "formats/gri/GridFileReader.h"

#include "view/FlowWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "bench/BenchOptions.h"
#include "bench/BenchSummary.h"
#include "bench/BenchTable.h"
#include "bench/FieldBenchmark.h"
#include "bench/OpeningBenchmark.h"
#include "bench/PlaybackBenchmark.h"
#include "bench/IdleCost.h"
#include "bench/CfdBenchmark.h"
#include "bench/GribBenchmark.h"
#include "bench/ManyVariablesBenchmark.h"
#include "bench/NetcdfBenchmark.h"
#include "bench/QuietStdout.h"
#include "common/NumericLocale.h"

namespace {

const int viewSide = 640;       // pixels
const int exposeTimeoutMillis = 10000;

// The name, such as "bench512", ties the steps together: the tool writes the field under it, and
// the grid path and removeField() are built from it.
std::string fieldName(int size)
{
    return "bench" + std::to_string(size);
}

// Writes the vortex-lattice field of size x size nodes with the sample-data tool.
bool generateField(const QString &tool, const std::string &folder, int size)
{
    QProcess process;
    // The tool's output and errors appear directly on this program's own streams.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(tool, {QStringLiteral("--size"), QString::number(size), QStringLiteral("--name"),
                         QString::fromStdString(fieldName(size)), QString::fromStdString(folder)});
    // Waits without a time limit, as big fields take long to write. The three tests tell apart a
    // tool that did not start, one that crashed and one that reported failure by its exit code.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::cerr << "+ The sample-data tool '" << tool.toStdString() << "' could not write the " << size << "x"
                  << size << " field." << std::endl;
        return false;
    }
    return true;
}

// Removes the grid file and the data file of timestep 0; PlaybackBenchmark takes away the links of
// the later timesteps itself.
void removeField(const std::string &folder, int size)
{
    const std::string base = folder + "/" + fieldName(size);
    QFile::remove(QString::fromStdString(base + ".gri"));
    QFile::remove(QString::fromStdString(GridFileReader::dataFileName(base, 0)));
}

// Shows the view at 640 x 640 and waits until its GL set-up has run.
bool showView(FlowWidget &view)
{
    QuietStdout quiet;
    view.resize(viewSide, viewSide);
    view.show();
    QElapsedTimer clock;
    clock.start();
    // A window is exposed by the window system's events, so they have to be processed here while
    // waiting; after ten seconds the loop gives up.
    while (!(view.windowHandle() && view.windowHandle()->isExposed()) && clock.elapsed() < exposeTimeoutMillis)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Draws at once instead of waiting for the view's timer, so that the GL set-up has happened
    // before anything is measured.
    view.updateGL();
    // Tested again because the loop also ends on the timeout.
    return view.windowHandle() && view.windowHandle()->isExposed() && view.isValid();
}

std::string processorName()
{
    QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuInfo.open(QIODevice::ReadOnly)) {
        // The file has one "model name" line per logical processor; the first one is taken, from
        // behind its colon.
        for (const QByteArray &line : cpuInfo.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return line.mid(line.indexOf(':') + 1).trimmed().toStdString();
        }
    }
    return "unknown processor";
}

void printMachine(FlowWidget &view)
{
    // glGetString needs a current context and returns null without one, which is printed as
    // "unknown".
    view.makeCurrent();
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    std::cout << "- Machine: " << processorName() << ", " << QThread::idealThreadCount() << " cores; GL: "
              << (renderer ? renderer : "unknown") << std::endl;
}

} // namespace

// Runs in stages: options, view, idle cost, the fields one size after another, the optional format
// benchmarks, then the table, the opening figures and the summaries. Returns 2 for options it
// cannot parse and 1 as soon as a stage fails; in that case the table collected so far is not
// printed.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // Has to follow the QApplication, whose constructor sets the locale from the user's
    // environment on Unix; a decimal comma would otherwise get into printed and parsed numbers.
    useCNumericLocale();
    std::vector<std::string> arguments;
    // Qt has already taken out the options it handles itself; mid(1) drops the program's name.
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    BenchOptions options;
    std::string error;
    if (!options.parse(arguments, error)) {
        std::cerr << "+ " << error << std::endl << BenchOptions::usage();
        return 2;
    }

    // The view reads its GLSL files and arrow image from the program's folder.
    const QString binFolder = QCoreApplication::applicationDirPath();
    // From here on a relative path, including a data folder passed on as a relative one, is
    // resolved against the program's folder.
    QDir::setCurrent(binFolder);
    const QString tool = binFolder + QStringLiteral("/make_sample_data");
    QTemporaryDir temporary;
    // A data folder named in the options keeps its fields. Otherwise they go into the temporary
    // folder, which is deleted with its contents when main returns, also after a failure.
    const bool keepFields = !options.dataFolder.empty();
    const std::string folder = keepFields ? options.dataFolder : temporary.path().toStdString();
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        std::cerr << "+ Cannot create the folder '" << folder << "' for the fields." << std::endl;
        return 1;
    }

    // Declared before the benchmarks that hold a reference to it, so it outlives them.
    FlowWidget view;
    if (!showView(view)) {
        std::cerr << "+ The view could not be shown with a GL context; the benchmark needs a display." << std::endl;
        return 1;
    }
    printMachine(view);

    BenchTable table;
    std::cout << "- Measuring the idle view without a dataset ..." << std::endl;
    // Has to come before the first field is loaded, since the figure is for a view that shows
    // nothing; 0 stands in for the field size.
    table.add(IdleCost::measure(view, IdleCost::spanSeconds).figure(FieldBenchmark::idleWithoutDataset, 0));
    {
        // Both objects live until the end of this block. The playback benchmark owns the dataset
        // it put into the view and frees it there, before the opening benchmark starts.
        FieldBenchmark benchmark(options, view, table);
        PlaybackBenchmark playback(options, view, table);
        for (size_t k = 0; k < options.sizes.size(); ++k) {
            const int size = options.sizes[k];
            if (!generateField(tool, folder, size))
                return 1;
            std::cout << "- Measuring " << size << "x" << size << " nodes, " << options.reps << " runs per figure ..."
                      << std::endl;
            // The lines are dumped for the last size in the list alone: with sizes 256, 512 and
            // 1024, for 1024.
            const bool last = k + 1 == options.sizes.size();
            const std::string gridPath = folder + "/" + fieldName(size) + ".gri";
            // The order matters: the playback rewrites the grid header to 16 timesteps, so the
            // field benchmark must read the file first. If that fails, the playback is skipped.
            const bool measured = benchmark.run(size, gridPath, last && !options.dumpLinesFile.empty())
                                  && playback.run(size, gridPath);
            // Comes before the check of the result, so that a failed measurement does not leave
            // its files behind.
            if (!keepFields)
                removeField(folder, size);
            if (!measured)
                return 1;
        }
        // These sizes get the playback figures without the field benchmark. Their field is
        // generated anew even if the size was already in the list above.
        for (const int size : options.playbackSizes) {
            if (!generateField(tool, folder, size))
                return 1;
            std::cout << "- Measuring the playback of " << size << "x" << size << " nodes ..." << std::endl;
            const bool measured = playback.run(size, folder + "/" + fieldName(size) + ".gri");
            if (!keepFields)
                removeField(folder, size);
            if (!measured)
                return 1;
        }
        // While the benchmarks above still hold the dataset the view shows:
        // this one lets the event loop run, and the view draws then.
        if (options.netcdfOpens > 0) {
            NetcdfBenchmark netcdf(options.netcdfOpens, stdout);
            if (!netcdf.run(folder))
                return 1;
        }
        if (options.gribOpens > 0) {
            GribBenchmark grib(options.gribOpens, stdout);
            if (!grib.run(folder))
                return 1;
        }
        if (options.cfdOpens > 0) {
            // The raster the .vtu is shown on, as a grid file: what showing that many nodes costs the window.
            const int raster = CfdBenchmark::meshSide + 1;
            if (!generateField(tool, folder, raster))
                return 1;
            CfdBenchmark cfd(options.cfdOpens, stdout);
            const bool measured = cfd.run(folder, folder + "/" + fieldName(raster) + ".gri");
            // This grid is a helper for the comparison and is removed even when the other fields
            // are kept.
            removeField(folder, raster);
            if (!measured)
                return 1;
        }
        if (options.manyVariableOpens > 0) {
            ManyVariablesBenchmark many(options.manyVariableOpens, stdout);
            if (!many.run(folder))
                return 1;
        }
    }

    // Progress lines go through std::cout and the tables through stdio, so both are flushed when
    // changing over, to keep the output in order.
    std::cout << std::endl;
    std::fflush(stdout);
    table.print(stdout);
    if (!options.openSizes.empty()) {
        std::cout << std::endl;
        std::fflush(stdout);
        // Starts the viewer at most three times per size, however many repetitions are set: 10
        // gives 3, 2 gives 2.
        OpeningBenchmark opening(view, stdout, std::min(options.reps, 3));
        for (int size : options.openSizes) {
            if (!opening.run(size, binFolder.toStdString(), folder))
                return 1;
        }
    }
    // Gets the sizes of the field benchmark alone, as the playback sizes have no loading or
    // drawing figures.
    BenchSummary::print(table, options.sizes, options.dSeps, stdout);
    // Sizes 256 and 512 with playback sizes 512 and 2048 give 256, 512, 2048.
    std::vector<int> playedSizes = options.sizes;
    for (int size : options.playbackSizes) {
        // A size in both lists was played twice; its summary is printed once.
        if (std::find(playedSizes.begin(), playedSizes.end(), size) == playedSizes.end())
            playedSizes.push_back(size);
    }
    PlaybackBenchmark::printSummary(table, playedSizes, stdout);
    std::cout << std::endl << "- Benchmark done." << std::endl;
    return 0;
}
