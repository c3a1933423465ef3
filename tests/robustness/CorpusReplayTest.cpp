// Replays the fuzz targets' seed corpora and every crash or hang reproducer
// through the real readers, the same way the fuzz targets run them.
#include "SelectedTests.h"
#include "fuzz/NetcdfInputs.h"
#include "fuzz/ReaderInputs.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "formats/netcdf/NetcdfReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ConsoleCapture.h"
#include "ScopedVariable.h"
#include "Watchdog.h"

namespace {

// A reader that loops on an input fails the test after this long.
const int replayDeadlineSeconds = 60;

// ONDREVO_SOURCE_DIR must name the source tree. Unset, the path starts at /fuzz, and
// seedCorporaArePresent reports that path when it finds no files there.
QString fuzzFolder(const QString &relative)
{
    return qEnvironmentVariable("ONDREVO_SOURCE_DIR") + "/fuzz/" + relative;
}

// Sorted by name because the damaged-seed tests draw from one random sequence across all seeds:
// another order would damage the files differently. A folder that does not exist gives an empty
// list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// One row per file of the folders; a single row with an empty path when they have none.
void addFileRows(const QStringList &relatives)
{
    // The empty path of the fallback row leaves the decision to the test: seed tests fail on it,
    // since a corpus must not be empty, while regression tests skip, since there may be no
    // reproducers yet.
    QTest::addColumn<QString>("path");
    bool any = false;
    for (const QString &relative : relatives) {
        const QString folder = fuzzFolder(relative);
        for (const QString &name : filesIn(folder)) {
            // The folder is part of the row name, so files of the same name in corpus and
            // regressions stay apart.
            QTest::newRow(qPrintable(relative + "/" + name)) << folder + "/" + name;
            any = true;
        }
    }
    if (!any)
        QTest::newRow("no files") << QString();
}

void addFileRows(const QString &relative)
{
    addFileRows(QStringList{relative});
}

// A file that cannot be opened reads like an empty one; the damaged-seed tests check for that
// before they change bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// What one run of a reader came to, with copies of its console output, so a test can look at the
// error lines after the capture has ended.
struct Replay
{
    ReaderOutcome outcome;
    std::string out;
    std::string err;
};

// Runs the bytes through the same entry point as the fuzz target. The watchdog is created first
// and so destroyed last, covering the whole run; the capture is stopped before its text is taken.
// The other replay functions keep the same order.
Replay replayDataset(const QByteArray &bytes, const QString &folder)
{
    Watchdog watchdog(replayDeadlineSeconds, "loading a dataset input");
    ConsoleCapture console;
    Replay replay;
    replay.outcome = runDatasetInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     std::size_t(bytes.size()), folder.toStdString());
    console.stop();
    replay.out = console.out();
    replay.err = console.err();
    return replay;
}

// The transfer-function parser reports refusals on standard output, so the tests for it look at
// out, where the dataset tests look at err.
Replay replayTransfer(const QByteArray &bytes, const QString &folder)
{
    Watchdog watchdog(replayDeadlineSeconds, "loading a transfer-function input");
    ConsoleCapture console;
    Replay replay;
    replay.outcome = runTransferInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                      std::size_t(bytes.size()), folder.toStdString());
    console.stop();
    replay.out = console.out();
    replay.err = console.err();
    return replay;
}

// The reader process gives up on a stalled library well before the watchdog.
const char *const readerTimeLimit = "3";

Replay replayNetcdfFile(const QByteArray &bytes, const QString &folder)
{
    Watchdog watchdog(replayDeadlineSeconds, "loading a NetCDF file through the reader process");
    // Set before the input runs, so that the limit is in place when the reader process starts. It
    // needs a name: an unnamed temporary would be gone before the next statement.
    const ScopedVariable timeLimit("ONDREVO_READER_TIMEOUT", readerTimeLimit);
    ConsoleCapture console;
    Replay replay;
    replay.outcome = runNetcdfFileInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                        std::size_t(bytes.size()), folder.toStdString());
    console.stop();
    replay.out = console.out();
    replay.err = console.err();
    return replay;
}

Replay replayVtkFile(const QByteArray &bytes, const QString &folder)
{
    Watchdog watchdog(replayDeadlineSeconds, "loading a VTK file through the reader process");
    const ScopedVariable timeLimit("ONDREVO_READER_TIMEOUT", readerTimeLimit);
    ConsoleCapture console;
    Replay replay;
    replay.outcome = runVtkFileInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     std::size_t(bytes.size()), folder.toStdString());
    console.stop();
    replay.out = console.out();
    replay.err = console.err();
    return replay;
}

Replay replayGribFile(const QByteArray &bytes, const QString &folder)
{
    Watchdog watchdog(replayDeadlineSeconds, "loading a GRIB file through the reader process");
    const ScopedVariable timeLimit("ONDREVO_READER_TIMEOUT", readerTimeLimit);
    ConsoleCapture console;
    Replay replay;
    replay.outcome = runGribFileInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                      std::size_t(bytes.size()), folder.toStdString());
    console.stop();
    replay.out = console.out();
    replay.err = console.err();
    return replay;
}

// Tests the start of each line, not just of the text. For "a\n+ x" and "+ ", position 0 fails, the
// newline is at 1, and position 2 matches. Near the end compare() sees a shorter piece, which
// cannot equal start, and empty text gives false.
bool hasLineStartingWith(const std::string &text, const std::string &start)
{
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, start.size(), start) == 0)
            return true;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

} // namespace

// Qt Test calls each _data slot first and then runs its test once per row, so the names must stay
// paired. Three demands recur: seed files must load, stored reproducers must load or be refused
// with an error message, and seeds damaged here must do the same. Formats read through the reader
// process can crash their library without ending this program.
class CorpusReplayTest : public QObject
{
    Q_OBJECT

private slots:
    void seedCorporaArePresent();
    void datasetSeedsLoad_data() { addFileRows("corpus/dataset"); }
    void datasetSeedsLoad();
    void transferSeedsLoad_data() { addFileRows("corpus/transfer"); }
    void transferSeedsLoad();
    void datasetRegressionsEndCleanly_data() { addFileRows("regressions/dataset"); }
    void datasetRegressionsEndCleanly();
    void transferRegressionsEndCleanly_data() { addFileRows("regressions/transfer"); }
    void transferRegressionsEndCleanly();
    void inputSplitKeepsBothFiles();
    // Two folders share one test here because both results, loaded or refused, are accepted as
    // long as the two ways of reading agree.
    void netcdfInputsThroughTheReaderProcess_data() { addFileRows({"corpus/netcdf", "regressions/netcdf"}); }
    void netcdfInputsThroughTheReaderProcess();
    void netcdfSeedFilesLoad_data() { addFileRows("corpus/netcdf_bytes"); }
    void netcdfSeedFilesLoad();
    void damagedNetcdfFilesEndCleanly_data() { addFileRows("regressions/netcdf_bytes"); }
    void damagedNetcdfFilesEndCleanly();
    void damagedNetcdfSeedsEndCleanly();
    void vtkSeedFilesLoad_data() { addFileRows("corpus/vtk_bytes"); }
    void vtkSeedFilesLoad();
    void damagedVtkFilesEndCleanly_data() { addFileRows("regressions/vtk_bytes"); }
    void damagedVtkFilesEndCleanly();
    void damagedVtkSeedsEndCleanly();
    void gribSeedFilesLoad_data() { addFileRows("corpus/grib_bytes"); }
    void gribSeedFilesLoad();
    void damagedGribFilesEndCleanly_data() { addFileRows("regressions/grib_bytes"); }
    void damagedGribFilesEndCleanly();
    void damagedGribSeedsEndCleanly();

private:
    // One folder serves every test of the run and is deleted with the test object; a test must not
    // count on files left by an earlier one.
    QTemporaryDir folder;
};

void CorpusReplayTest::seedCorporaArePresent()
{
    // Checks the two corpora on their own and names the folder searched. For the other formats an
    // empty corpus shows up as a failing "no files" row.
    QVERIFY2(!filesIn(fuzzFolder("corpus/dataset")).isEmpty(), qPrintable(fuzzFolder("corpus/dataset")));
    QVERIFY2(!filesIn(fuzzFolder("corpus/transfer")).isEmpty(), qPrintable(fuzzFolder("corpus/transfer")));
}

void CorpusReplayTest::datasetSeedsLoad()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    const Replay replay = replayDataset(readFile(path), folder.path());
    QVERIFY2(replay.outcome.accepted, replay.err.c_str());
    QVERIFY(replay.outcome.nodes > 0);
    // The three velocity components are channels of their own, so a dataset without any data
    // channel still has 3.
    QVERIFY(replay.outcome.channels >= 3);
}

void CorpusReplayTest::transferSeedsLoad()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    const Replay replay = replayTransfer(readFile(path), folder.path());
    QVERIFY2(replay.outcome.accepted, replay.out.c_str());
}

void CorpusReplayTest::datasetRegressionsEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no dataset reproducers");
    const Replay replay = replayDataset(readFile(path), folder.path());
    // Either loaded whole, or refused with an error line saying why.
    if (replay.outcome.accepted) {
        QVERIFY(replay.outcome.nodes > 0);
        QVERIFY(replay.outcome.channels >= 3);
    } else {
        // Any error text will do here; the transfer-function and file-format tests ask for a
        // particular line start.
        QVERIFY2(!replay.err.empty(), replay.out.c_str());
    }
}

void CorpusReplayTest::transferRegressionsEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no transfer-function reproducers");
    const Replay replay = replayTransfer(readFile(path), folder.path());
    if (!replay.outcome.accepted)
        QVERIFY2(hasLineStartingWith(replay.out, "ParseXML: "), replay.out.c_str());
}

// Checks that join() and split() are inverse to each other, then two inputs too short for what
// they announce. The fuzz corpora depend on this layout: a change to it would give the stored
// files another meaning.
void CorpusReplayTest::inputSplitKeepsBothFiles()
{
    DatasetInput input;
    input.grid = "SN4DB 1 1 1 0 1 0.5";
    // The length is given because the data begins with zero bytes: without it the string would end
    // at the first one and be empty.
    input.data = std::string("\0\0\x80\x3f", 4);
    input.swap = true;
    const std::string bytes = input.join();
    const DatasetInput back = DatasetInput::split(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    QCOMPARE(back.grid, input.grid);
    QCOMPARE(back.data, input.data);
    QVERIFY(back.swap);
    QVERIFY(back.hasDataFile);

    // A length beyond the input takes all of it as the grid file; fewer bytes
    // than the length word are a grid file without data file.
    const std::uint8_t longWord[] = {0xff, 0xff, 0x00, 0x00, 'S', 'N'};
    // Four bytes of length word leave two bytes, far fewer than the word announces, so the grid
    // takes "SN" and nothing is left for the data.
    const DatasetInput cut = DatasetInput::split(longWord, sizeof longWord);
    QCOMPARE(cut.grid, std::string("SN"));
    QVERIFY(cut.data.empty());
    QVERIFY(!cut.swap);
    // Three bytes do not make up a length word, so they all go to the grid and no data file
    // exists, unlike the case above, whose data is empty.
    const DatasetInput stub = DatasetInput::split(longWord, 3);
    QVERIFY(!stub.hasDataFile);
    QCOMPARE(stub.grid.size(), size_t(3));
}

// These inputs are not NetCDF files themselves: writeNetcdfInput builds a file from the bytes.
// That file is then read twice, directly and through DatasetLoader, and both must agree on
// success, grid size, channels and timesteps.
void CorpusReplayTest::netcdfInputsThroughTheReaderProcess()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no NetCDF inputs");
    const QByteArray bytes = readFile(path);
    // The same name for every row, so each input replaces the file of the one before.
    const std::string file = folder.filePath("structural.nc").toStdString();
    if (!writeNetcdfInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()), file))
        QSKIP("the library writes no file for this input");
    // The reader in this process and through the reader process come to the same.
    Watchdog watchdog(replayDeadlineSeconds, "loading a NetCDF input");
    Dataset here;
    Dataset there;
    bool hereLoaded = false;
    {
        ConsoleCapture quiet;
        // Runs the library inside the test program, where a crash would end all tests; the files
        // of raw bytes go through the reader process alone.
        hereLoaded = here.open(std::make_shared<NetcdfReader>(file, DatasetOptions()));
    }
    ConsoleCapture console;
    const bool thereLoaded = DatasetLoader::load(there, file, false);
    console.stop();
    // Compared before the branch, so from here on one flag speaks for both datasets: a refusal
    // ends the test, and otherwise both have a grid to ask.
    QCOMPARE(thereLoaded, hereLoaded);
    if (!thereLoaded) {
        QVERIFY2(hasLineStartingWith(console.err(), "+ "), console.err().c_str());
        return;
    }
    QCOMPARE(there.getGrid()->getNodeCount(), here.getGrid()->getNodeCount());
    QCOMPARE(there.getNumChannels(), here.getNumChannels());
    QCOMPARE(there.getTimesteps(), here.getTimesteps());
    // The cap of 16 bounds the time spent on inputs that declare a great many timesteps.
    for (int t = 0; t < here.getTimesteps() && t < 16; ++t) {
        std::vector<std::vector<float>> a;
        std::vector<std::vector<float>> b;
        // Compares whether the step could be read, and below how many arrays came back; the values
        // are not compared.
        QCOMPARE(there.getReader()->readTimestep(t, b), here.getReader()->readTimestep(t, a));
        QCOMPARE(b.size(), a.size());
    }
}

void CorpusReplayTest::netcdfSeedFilesLoad()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    // The corpus holds whole NetCDF files, passed on byte for byte, in contrast to the inputs
    // netcdfInputsThroughTheReaderProcess builds files from.
    const Replay replay = replayNetcdfFile(readFile(path), folder.path());
    QVERIFY2(replay.outcome.accepted, replay.err.c_str());
    QVERIFY(replay.outcome.nodes > 0);
    QVERIFY(replay.outcome.channels >= 3);
}

void CorpusReplayTest::damagedNetcdfFilesEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no damaged NetCDF files");
    // Some of these crash or stall the netCDF library or HDF5 itself: that
    // ends the reader process, never this one.
    const Replay replay = replayNetcdfFile(readFile(path), folder.path());
    if (replay.outcome.accepted) {
        QVERIFY(replay.outcome.nodes > 0);
        QVERIFY(replay.outcome.channels >= 3);
    } else {
        // The full prefix shows that the file was refused by the NetCDF path and not for some
        // unrelated reason.
        QVERIFY2(hasLineStartingWith(replay.err, "+ Error reading NetCDF file:"), replay.err.c_str());
    }
}

void CorpusReplayTest::damagedNetcdfSeedsEndCleanly()
{
    // Bytes of each seed file changed as the fuzzer changes them, the same
    // every run: each damaged file loads or is refused with an error line.
    const QStringList seeds = filesIn(fuzzFolder("corpus/netcdf_bytes"));
    QVERIFY(!seeds.isEmpty());
    // Start of a xorshift generator. It must not be zero, which the shifts would map to zero for
    // ever, and must stay 32 bits wide for the sequence to repeat. One state runs through all
    // seeds, so adding a file changes the damage done to those sorted after it.
    std::uint32_t state = 2463534242u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int refused = 0;
    int loaded = 0;
    for (const QString &seed : seeds) {
        const QByteArray original = readFile(fuzzFolder("corpus/netcdf_bytes/" + seed));
        QVERIFY(!original.isEmpty());
        for (int copy = 0; copy < 15; ++copy) {
            // Each copy starts from the untouched seed, so damage does not add up from copy to
            // copy.
            QByteArray bytes = original;
            // One to three bytes. Positions may repeat and a new byte may equal the old one, so a
            // copy can come out unchanged; loading is therefore a valid result.
            const int changes = 1 + int(next() % 3);
            for (int k = 0; k < changes; ++k)
                bytes[int(next() % std::uint32_t(bytes.size()))] = char(next() & 0xff);
            const Replay replay = replayNetcdfFile(bytes, folder.path());
            const QString where = QString("%1, copy %2").arg(seed).arg(copy);
            if (replay.outcome.accepted) {
                QVERIFY2(replay.outcome.nodes > 0 && replay.outcome.channels >= 3, qPrintable(where));
                ++loaded;
            } else {
                // Looser than the test of stored files: any line starting with "+ " counts,
                // whichever stage refused the file. The message names seed and copy, enough to
                // find the case again, as the sequence is fixed.
                QVERIFY2(hasLineStartingWith(replay.err, "+ "), qPrintable(where + ": " + QString::fromStdString(replay.err)));
                ++refused;
            }
        }
    }
    // A failed check returns from the test at once, so this is reached after every copy has been
    // counted: 4 seeds make 60.
    QCOMPARE(loaded + refused, 15 * int(seeds.size()));
}

void CorpusReplayTest::vtkSeedFilesLoad()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    const Replay replay = replayVtkFile(readFile(path), folder.path());
    QVERIFY2(replay.outcome.accepted, replay.err.c_str());
    QVERIFY(replay.outcome.nodes > 0);
    // One more than the three velocity components: each VTK seed must also bring a data channel.
    // Damaged files may lose it, so they need only 3.
    QVERIFY(replay.outcome.channels >= 4);
}

void CorpusReplayTest::damagedVtkFilesEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no damaged VTK files");
    const Replay replay = replayVtkFile(readFile(path), folder.path());
    // Unlike an accepted file, which must hold nodes and the velocity channels, a refused one is
    // judged by its error line alone.
    if (replay.outcome.accepted)
        QVERIFY(replay.outcome.nodes > 0 && replay.outcome.channels >= 3);
    else
        QVERIFY2(hasLineStartingWith(replay.err, "+ Error reading VTK file:"), replay.err.c_str());
}

void CorpusReplayTest::damagedVtkSeedsEndCleanly()
{
    // Bytes of each seed changed as the fuzzer changes them, the same every
    // run: VTK may crash on some (that ends the reader process); each loads
    // or is refused with an error line.
    const QStringList seeds = filesIn(fuzzFolder("corpus/vtk_bytes"));
    QVERIFY(!seeds.isEmpty());
    // A start value of its own, also non-zero, so this sequence does not depend on the other
    // damage tests or on whether they ran.
    std::uint32_t state = 88675123u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int refused = 0;
    int loaded = 0;
    for (const QString &seed : seeds) {
        const QByteArray original = readFile(fuzzFolder("corpus/vtk_bytes/" + seed));
        QVERIFY(!original.isEmpty());
        for (int copy = 0; copy < 10; ++copy) {
            QByteArray bytes = original;
            if (copy == 0) {
                // Copy 0 loses its second half, 101 bytes becoming 50, and draws no random
                // numbers; copies 1 to 9 keep their length and get changed bytes.
                bytes.truncate(bytes.size() / 2);   // cut short
            } else {
                const int changes = 1 + int(next() % 3);
                for (int k = 0; k < changes; ++k)
                    bytes[int(next() % std::uint32_t(bytes.size()))] = char(next() & 0xff);
            }
            const Replay replay = replayVtkFile(bytes, folder.path());
            const QString where = QString("%1, copy %2").arg(seed).arg(copy);
            if (replay.outcome.accepted) {
                QVERIFY2(replay.outcome.nodes > 0 && replay.outcome.channels >= 3, qPrintable(where));
                ++loaded;
            } else {
                QVERIFY2(hasLineStartingWith(replay.err, "+ "), qPrintable(where + ": " + QString::fromStdString(replay.err)));
                ++refused;
            }
        }
    }
    // At least one copy must be refused; otherwise the damage would not be reaching the error path
    // this test is for.
    QVERIFY(refused > 0);
    QCOMPARE(loaded + refused, 10 * int(seeds.size()));
}

void CorpusReplayTest::gribSeedFilesLoad()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    const Replay replay = replayGribFile(readFile(path), folder.path());
    QVERIFY2(replay.outcome.accepted, replay.err.c_str());
    QVERIFY(replay.outcome.nodes > 0);
    QVERIFY(replay.outcome.channels >= 3);
}

void CorpusReplayTest::damagedGribFilesEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no damaged GRIB files");
    // ecCodes aborts on some of these: that ends the reader process, never this one.
    const Replay replay = replayGribFile(readFile(path), folder.path());
    // Asks for nodes only; the channel count is checked for the seeds and their damaged copies.
    if (replay.outcome.accepted)
        QVERIFY(replay.outcome.nodes > 0);
    else
        QVERIFY2(hasLineStartingWith(replay.err, "+ Error reading GRIB file:"), replay.err.c_str());
}

void CorpusReplayTest::damagedGribSeedsEndCleanly()
{
    // Bytes of each seed changed as the fuzzer changes them, the same every
    // run: each damaged file loads or is refused with an error line.
    const QStringList seeds = filesIn(fuzzFolder("corpus/grib_bytes"));
    QVERIFY(!seeds.isEmpty());
    // Same generator as in the NetCDF and VTK tests with another non-zero start; the damage
    // repeats as long as the list of seeds stays the same.
    std::uint32_t state = 88172645u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int refused = 0;
    int loaded = 0;
    for (const QString &seed : seeds) {
        const QByteArray original = readFile(fuzzFolder("corpus/grib_bytes/" + seed));
        QVERIFY(!original.isEmpty());
        for (int copy = 0; copy < 15; ++copy) {
            QByteArray bytes = original;
            const int changes = 1 + int(next() % 3);
            for (int k = 0; k < changes; ++k)
                bytes[int(next() % std::uint32_t(bytes.size()))] = char(next() & 0xff);
            // Runs in the reader process, so an abort inside ecCodes comes back as a refusal and
            // the loop goes on to the next copy.
            const Replay replay = replayGribFile(bytes, folder.path());
            const QString where = QString("%1, copy %2").arg(seed).arg(copy);
            if (replay.outcome.accepted) {
                QVERIFY2(replay.outcome.nodes > 0 && replay.outcome.channels >= 3, qPrintable(where));
                ++loaded;
            } else {
                QVERIFY2(hasLineStartingWith(replay.err, "+ "), qPrintable(where + ": " + QString::fromStdString(replay.err)));
                ++refused;
            }
        }
    }
    QCOMPARE(loaded + refused, 15 * int(seeds.size()));
    // As with VTK, a run in which every damaged copy loads counts as a failure.
    QVERIFY(refused > 0);
}

int runCorpusReplayTests(int argc, char **argv)
{
    // Lives for this call only, and its temporary folder with it.
    CorpusReplayTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "CorpusReplayTest.moc"
