// The NetCDF reader process: files read through it give what NetcdfReader
// gives in this process, and a reader that crashes, hangs or is missing
// costs an error line, never the caller.
#include "ConsoleCapture.h"
#include "NetcdfFixture.h"
#include "OpenedDataset.h"
#include "SameBits.h"
#include "ScopedVariable.h"
#include "SelectedTests.h"
#include "dataset/Dataset.h"
#include "dataset/LoadProgress.h"
#include "reader/ProcessReader.h"
#include "formats/netcdf/NetcdfReader.h"
#include "reader/ReaderProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// u, v and temp on 3 x 2 nodes over three timesteps, the third of which goes
// back in time (an unreadable record).
const char *const windCdl =
    "dimensions: time = UNLIMITED ; lat = 2 ; lon = 3 ;\n"
    "variables:\n"
    "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
    "  float lat(lat) ; lat:units = \"degrees_north\" ;\n"
    "  float lon(lon) ; lon:units = \"degrees_east\" ;\n"
    "  float u(time, lat, lon) ; float v(time, lat, lon) ;\n"
    "  float temp(time, lat, lon) ; temp:units = \"K\" ; temp:_FillValue = -1.f ;\n"
    "data:\n  time = 0, 6, 3 ;\n  lat = 20, 10 ;\n  lon = 0, 1, 2 ;\n"
    "  u = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 ;\n"
    "  v = 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 0, 0 ;\n"
    "  temp = 280, -1, 281, 282, 283, 284, 285, 286, -1, 287, 288, 289, 1, 2, 3, 4, 5, 6 ;\n";

// Packed currents on depth levels with a land mask, in netCDF-4.
const char *const oceanCdl =
    "dimensions: time = 2 ; depth = 2 ; lat = 2 ; lon = 3 ;\nvariables:\n"
    "  double time(time) ; time:units = \"days since 1950-01-01\" ; time:calendar = \"noleap\" ;\n"
    "  float depth(depth) ; depth:units = \"m\" ; depth:axis = \"Z\" ;\n"
    "  double lat(lat) ; lat:units = \"degrees_north\" ;\n"
    "  double lon(lon) ; lon:units = \"degrees_east\" ;\n"
    "  short uo(time, depth, lat, lon) ; uo:scale_factor = 0.01 ; uo:_FillValue = -32767s ;\n"
    "    uo:standard_name = \"eastward_sea_water_velocity\" ;\n"
    "  short vo(time, depth, lat, lon) ; vo:scale_factor = 0.01 ; vo:_FillValue = -32767s ;\n"
    "    vo:standard_name = \"northward_sea_water_velocity\" ;\n"
    "  byte mask(lat, lon) ;\n"
    "data:\n  time = 20000, 20001 ;\n  depth = 0.5, 100 ;\n  lat = 0, 1 ;\n  lon = 0, 1, 2 ;\n"
    "  uo = -32767, 50, 25, 100, 100, 100, -32767, 1, 2, 3, 4, 5,"
    "       -32767, 51, 26, 101, 101, 101, -32767, 6, 7, 8, 9, 10 ;\n"
    "  vo = -32767, 0, 0, 0, 0, 0, -32767, 0, 0, 0, 0, 1, -32767, 0, 0, 0, 0, 0, -32767, 0, 0, 0, 0, 2 ;\n"
    "  mask = 0, 1, 1, 1, 1, 1 ;\n";

// Latitude and longitude each depend on both y and x, so no dimension has an axis of its own. The
// rows built from this grid expect the open to be refused. It has no data section, so a test that
// renames its variables only has to change the declarations.
const char *const curvilinearCdl =
    "dimensions: y = 2 ; x = 2 ;\nvariables:\n  float lat(y, x) ; lat:units = \"degrees_north\" ;\n"
    "  float lon(y, x) ; lon:units = \"degrees_east\" ;\n  float u(y, x) ; float v(y, x) ;\n";

// Both readers get these encoded bytes, and the expected console lines are built from the same
// QString, so a path that is not plain ASCII is still compared like for like.
std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The ids of the processes running (the numbered folders of /proc).
QStringList processIds()
{
    QStringList ids;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The flag, not the number, decides: names such as "self" or "sys" also convert to 0, but
        // they leave it false.
        bool number = false;
        entry.toInt(&number);
        if (number)
            ids << entry;
    }
    return ids;
}

// The /proc stat line of a process; empty once it is gone.
QByteArray statLine(const QString &id)
{
    // A process can end between the listing of /proc and this open. The empty result then makes
    // isChildOf false, so callers need no check of their own.
    QFile stat("/proc/" + id + "/stat");
    return stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
}

// The fields of a stat line after the process name, state and parent id
// first: pid (name) state ppid ...; the name may hold spaces, so they start
// after its ')'.
QList<QByteArray> fieldsAfterName(const QByteArray &line)
{
    // For "42 (my app) S 7 ..." the last ')' is followed by a blank, so + 2 lands on "S" and the
    // list starts "S", "7". An empty line gives a list of one empty field, so first() is still
    // valid but index 1 is not.
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// Index 1 is the parent id, after the state. The size check comes first because a process that has
// gone leaves a single empty field.
bool isChildOf(const QByteArray &line, pid_t parent)
{
    const QList<QByteArray> fields = fieldsAfterName(line);
    return fields.size() > 1 && fields[1].toInt() == int(parent);
}

// The processes this one started that have not been reaped (zombies included).
int childProcesses()
{
    // Only direct children count. A process whose parent has died gets another parent id and drops
    // out, which matters to the tests that fork a host of their own.
    int count = 0;
    for (const QString &id : processIds())
        if (isChildOf(statLine(id), ::getpid()))
            ++count;
    return count;
}

} // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name ending in
// _data fills a table. Most tests compare a ProcessReader with a NetcdfReader on the same file, or
// provoke a failure through the ONDREVO_READER_FAULT variable. Because the class is defined in a
// source file, the .moc include at the end is needed for its meta-object.
class TestNetcdfProcessReader : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so files written by one test
    // stay on disk while later ones run.
    QTemporaryDir folder;
    // Raised before each write, so the files are named p1, p2 and so on, and no row overwrites the
    // file of an earlier one.
    int files = 0;

    // The path comes back empty when the file could not be made, so each caller checks it before
    // opening anything.
    QString write(const QString &cdl, const QString &kind = QStringLiteral("nc3"))
    {
        return writeNetcdf(folder.path(), QString("p%1").arg(++files), cdl, kind);
    }

private slots:
    void cleanup();
    void sameAsInProcess_data();
    void sameAsInProcess();
    void failureWhileOpening_data();
    void failureWhileOpening();
    void cancelEndsAHangingReader_data();
    void cancelEndsAHangingReader();
    void failedTimestepRestartsTheReader_data();
    void failedTimestepRestartsTheReader();
    void readsFromSeveralThreads();
    void readerEndsWithItsParent();
    void readsUnderAHostWithoutStandardStreams();
    void spareReaderServesTheNextOpen();
    void spareReaderPreparedForAnotherSize_data();
    void spareReaderPreparedForAnotherSize();
};

// Qt Test calls this after each test function and after each row. It looks at /proc once and does
// not wait, so a reader must be both ended and reaped by the time its owner is destroyed. A test
// that keeps spare readers has to switch them off before it returns, or the waiting spare is
// counted here.
void TestNetcdfProcessReader::cleanup()
{
    // Whatever a test did, no reader process is left behind, not even a zombie.
    QCOMPARE(childProcesses(), 0);
}

void TestNetcdfProcessReader::sameAsInProcess_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("velocity");  // "U,V", "none" or empty
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("classic, unreadable record") << windCdl << "nc3" << "" << 0 << true;
    // The file has two depths, so level 1 is the last one that exists; the row further down that
    // asks for level 2 must be refused.
    QTest::newRow("netCDF-4, packed, second level") << oceanCdl << "nc4" << "" << 1 << true;
    // The pair is named in reverse order, so a reader that ignored the option and took u, v by
    // itself would give other channels than one that followed it.
    QTest::newRow("named pair") << windCdl << "nc6" << "v,u" << 0 << true;
    QTest::newRow("no velocity chosen") << oceanCdl << "nc4" << "none" << 0 << true;
    // Declarations and data are both renamed, since CDL data for an undeclared variable would not
    // compile. The blank before each name keeps the match to whole names, and sameAsInProcess
    // later looks for " east(" to know that no velocity is expected.
    QTest::newRow("no velocity pair") << QString(windCdl).replace(" u(", " east(").replace(" v(", " north(")
                                              .replace(" u =", " east =").replace(" v =", " north =")
                                      << "nc3" << "" << 0 << true;
    QTest::newRow("refused: curvilinear") << curvilinearCdl << "nc3" << "" << 0 << false;
    QTest::newRow("refused: no such pair") << oceanCdl << "nc4" << "east,north" << 0 << false;
    QTest::newRow("refused: no such level") << oceanCdl << "nc4" << "" << 2 << false;
    QTest::newRow("refused: no velocity pair") << QString(curvilinearCdl).replace("u(", "east(").replace("v(", "north(")
                                               << "nc4" << "" << 0 << false;
    // An empty kind tells the test to write a plain text file instead of generating one from CDL.
    QTest::newRow("not NetCDF") << "" << "" << "" << 0 << false;
}

void TestNetcdfProcessReader::sameAsInProcess()
{
    QFETCH(QString, cdl);
    QFETCH(QString, kind);
    QFETCH(QString, velocity);
    QFETCH(int, level);
    QFETCH(bool, accepted);
    QString path;
    if (kind.isEmpty()) {
        path = folder.filePath("text.nc");
        // The file object ends with this block, which flushes and closes it before either reader
        // opens the path.
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is not a NetCDF file\n");
    } else {
        path = write(cdl, kind);
        QVERIFY(!path.isEmpty());
    }
    DatasetOptions options;
    options.level = level;
    if (velocity == "none") {
        options.noVelocity = true;
    } else if (!velocity.isEmpty()) {
        // "v,u" becomes velocityU "v" and velocityV "u". An empty column sets neither name and
        // leaves the choice to the reader.
        options.velocityU = velocity.section(',', 0, 0).toStdString();
        options.velocityV = velocity.section(',', 1, 1).toStdString();
    }
    // Both readers get the same path and options and are opened one after the other, so each
    // capture holds the output of one reader alone.
    auto direct = std::make_shared<NetcdfReader>(local(path), options);
    auto proxied = std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), options);
    const OpenedDataset here = openWith(direct);
    const OpenedDataset there = openWith(proxied);
    // Console text is compared before anything else and for refused files too, so a refusal has to
    // be worded identically through the process.
    QCOMPARE(there.out, here.out);
    QCOMPARE(there.err, here.err);
    QCOMPARE(bool(there.dataset), accepted);
    QCOMPARE(bool(here.dataset), accepted);
    // Asked of the readers rather than the datasets, because a refused file leaves no dataset to
    // ask.
    QCOMPARE(proxied->velocityPairCandidates(), direct->velocityPairCandidates());
    if (!accepted)
        return;

    const Dataset &a = *here.dataset;
    const Dataset &b = *there.dataset;
    QCOMPARE(b.getNumChannels(), a.getNumChannels());
    QCOMPARE(b.hasVelocity(), a.hasVelocity());
    // Worked out from the row and not from the other reader, so the test also fails if both
    // readers are wrong in the same way.
    QCOMPARE(b.hasVelocity(), velocity != "none" && !cdl.contains(" east("));
    QCOMPARE(b.getVelocityPairs(), a.getVelocityPairs());
    QCOMPARE(b.isVelocityChoosable(), a.isVelocityChoosable());
    QCOMPARE(b.getVelocityPairCandidates(), a.getVelocityPairCandidates());
    QCOMPARE(b.getTimesteps(), a.getTimesteps());
    QCOMPARE(b.isGeographic(), a.isGeographic());
    QCOMPARE(b.getLevelCount(), a.getLevelCount());
    QCOMPARE(b.getShownLevel(), a.getShownLevel());
    for (int k = 0; k < a.getLevelCount(); ++k)
        QCOMPARE(b.getLevelLabel(k), a.getLevelLabel(k));
    const GridGeometry *gridA = a.getGrid();
    const GridGeometry *gridB = b.getGrid();
    // Equal dimensions come first, since the loop below takes its node count from one grid and
    // uses the index on both.
    QCOMPARE(gridB->getDimX(), gridA->getDimX());
    QCOMPARE(gridB->getDimY(), gridA->getDimY());
    for (int n = 0; n < gridA->getNodeCount(); ++n) {
        QCOMPARE(gridB->getPositionX(n), gridA->getPositionX(n));
        QCOMPARE(gridB->getPositionY(n), gridA->getPositionY(n));
    }
    for (int k = 0; k < a.getNumChannels(); ++k) {
        QCOMPARE(b.getChannelName(k), a.getChannelName(k));
        QCOMPARE(b.getChannelUnits(k), a.getChannelUnits(k));
    }
    // Runs from one before the first timestep to one past the last: for two timesteps t is -1, 0,
    // 1, 2. The readers must therefore also agree on labels, names and failed reads outside the
    // range.
    for (int t = -1; t <= a.getTimesteps(); ++t) {
        QCOMPARE(b.getTimestepLabel(t), a.getTimestepLabel(t));
        QCOMPARE(b.getReader()->timestepName(t), a.getReader()->timestepName(t));
        std::vector<std::vector<float>> valuesA;
        std::vector<std::vector<float>> valuesB;
        const bool readA = a.getReader()->readTimestep(t, valuesA);
        QCOMPARE(b.getReader()->readTimestep(t, valuesB), readA);
        QCOMPARE(valuesB.size(), valuesA.size());
        for (std::size_t k = 0; k < valuesA.size(); ++k)
            QVERIFY2(sameBits(valuesB[k], valuesA[k]), qPrintable(QString("timestep %1, channel %2").arg(t).arg(k)));
        // A record the file cannot give is the same line either way.
        if (!readA)
            QCOMPARE(b.getReader()->unreadableTimestepLine(t), a.getReader()->unreadableTimestepLine(t));
        // Some channels alone: the same values, and nothing of the others.
        const std::vector<int> some{a.getNumChannels() - 1, 3};
        // Starts as a full copy of every channel, not empty, so a channel that readChannels merely
        // left alone would still hold values and fail the emptiness check below.
        std::vector<std::vector<float>> someB(valuesA);
        QCOMPARE(b.getReader()->readChannels(t, some, someB), readA);
        if (!readA)
            continue;
        QCOMPARE(someB.size(), valuesA.size());
        for (std::size_t k = 0; k < valuesA.size(); ++k) {
            if (std::find(some.begin(), some.end(), int(k)) != some.end())
                QVERIFY2(sameBits(someB[k], valuesA[k]), qPrintable(QString("timestep %1, channel %2").arg(t).arg(k)));
            else
                QVERIFY2(someB[k].empty(), qPrintable(QString("timestep %1, channel %2").arg(t).arg(k)));
        }
    }
}

// The reasons are compared as exact text, so rewording a message means changing it here too. The
// "2 s" in the hang row follows from the 2000 ms limit that the test passes to the reader.
void TestNetcdfProcessReader::failureWhileOpening_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("program");   // empty: the one beside the tests
    QTest::addColumn<QString>("reason");
    QTest::newRow("crash") << QByteArray("crash-open") << "" << "the reader process crashed (signal 11, segmentation fault).";
    QTest::newRow("hang") << QByteArray("hang-open") << ""
                          << "the reader process did not answer within 2 s and was stopped.";
    // Opening a dataset also reads timestep 0, so a crash there still makes the open fail, only
    // later and with the timestep named in the line.
    QTest::newRow("crash reading timestep 0") << QByteArray("crash-timestep:0") << ""
                                              << "the reader process crashed (signal 11, segmentation fault).";
    QTest::newRow("missing program") << QByteArray() << "/nonexistent/ondrevo_reader"
                                     << "the reader program /nonexistent/ondrevo_reader is missing or cannot be run.";
    // /bin/true exits with status 0 without answering, which shows that a normal exit counts as a
    // failure when a reply is awaited.
    QTest::newRow("not the reader program") << QByteArray() << "/bin/true"
                                            << "the reader process ended unexpectedly (status 0).";
    // Executable, but nothing the system can run: "[notAProgram]" is made by the test.
    QTest::newRow("not a program") << QByteArray() << "[notAProgram]"
                                   << "the reader program could not be run (error 8).";
}

void TestNetcdfProcessReader::failureWhileOpening()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, program);
    QFETCH(QString, reason);
    const QString path = write(windCdl);
    QVERIFY(!path.isEmpty());
    if (program == QLatin1String("[notAProgram]")) {
        program = folder.filePath(QStringLiteral("not_a_program"));
        QFile text(program);
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("neither a binary nor a script\n") > 0);
        // Linux refuses to execute a file that is still open for writing, so it is closed first.
        // The execute permission then makes the failure come from the contents and not from
        // missing rights.
        text.close();
        QVERIFY(text.setPermissions(text.permissions() | QFileDevice::ExeOwner));
    }
    OpenedDataset opened;
    {
        // The variable has to be set while the reader process is started, which happens inside the
        // open, so this block encloses that call.
        ScopedVariable faulty("ONDREVO_READER_FAULT", fault);
        opened = openWith(std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), DatasetOptions(), 2000, local(program)));
    }
    QVERIFY(!opened.dataset);
    // One line naming the file and what happened, after what the reader wrote before.
    const bool timestep = fault.startsWith("crash-timestep");
    const QString line = "+ Error reading NetCDF file:" + path + (timestep ? " (timestep 0)" : "") + ": " + reason;
    QCOMPARE(QString::fromStdString(opened.err), line + "\n\n");
    // rfind with position 0 can match only at the start, so this is a prefix test. Output that
    // follows the loading line is left unchecked.
    if (timestep)
        QVERIFY2(opened.out.rfind("- Loading NetCDF file '" + local(path) + "' ... \n", 0) == 0, opened.out.c_str());
}

void TestNetcdfProcessReader::cancelEndsAHangingReader_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<double>("from");       // cancel at the count-th report of this share of the open or more
    QTest::addColumn<int>("count");
    QTest::newRow("hanging at open") << QByteArray("hang-open") << 0.0 << 1;
    // The first report of the timestep's stage comes as the description is
    // in; the second while timestep 0 is awaited.
    QTest::newRow("hanging at timestep 0") << QByteArray("hang-timestep:0") << 0.4 << 2;
}

// Cancelling an open whose reader hangs ends it, and the reader process, at
// once: long before the time limit, with no line about a reader that did
// not answer.
void TestNetcdfProcessReader::cancelEndsAHangingReader()
{
    QFETCH(QByteArray, fault);
    QFETCH(double, from);
    QFETCH(int, count);
    const QString path = write(windCdl);
    QVERIFY(!path.isEmpty());
    ScopedVariable faulty("ONDREVO_READER_FAULT", fault);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    int seen = 0;
    const auto observer = [&](double fraction) {
        // Only reports at or above the threshold are counted. With from 0.4 and count 2, reports
        // of 0.1, 0.4 and 0.4 leave seen at 0, 1 and 2, and the third one cancels.
        if (fraction >= from && ++seen == count)
            cancelled->store(true);
    };
    // A time limit no test run waits for.
    auto reader = std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), DatasetOptions(), 3600 * 1000);
    // Opened directly instead of through openWith, so that the dataset is still there after the
    // failure and can be checked for leftover channels.
    Dataset dataset;
    ConsoleCapture console;
    bool opened = true;
    {
        // The progress object is not handed to open, so it has to be alive around the call for the
        // observer and the cancel flag to take effect.
        LoadProgress progress(observer, cancelled);
        opened = dataset.open(reader);
    }
    console.stop();
    QVERIFY(!opened);
    // Shows that the planned report was reached. Without it, an open that failed earlier for
    // another reason would pass as a cancelled one.
    QVERIFY(cancelled->load());
    QCOMPARE(dataset.getNumChannels(), 0);
    QCOMPARE(QString::fromStdString(console.err()), QString());
    // The reader object is still alive here, so the process must have been ended and reaped by the
    // cancelled open itself, not by a destructor.
    QCOMPARE(childProcesses(), 0);
}

void TestNetcdfProcessReader::failedTimestepRestartsTheReader_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("crash") << QByteArray("crash-timestep:1")
                           << "the reader process crashed (signal 11, segmentation fault).";
    QTest::newRow("hang") << QByteArray("hang-timestep:1")
                          << "the reader process did not answer within 2 s and was stopped.";
}

void TestNetcdfProcessReader::failedTimestepRestartsTheReader()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, reason);
    const QString path = write(oceanCdl, "nc4");
    QVERIFY(!path.isEmpty());
    const NetcdfReader direct(local(path), DatasetOptions());
    GridGeometry grid;
    {
        ConsoleCapture quiet;
        QVERIFY(const_cast<NetcdfReader &>(direct).open(grid));
    }
    // The reference values are read in this process before the fault variable is set.
    std::vector<std::vector<float>> expected;
    QVERIFY(direct.readTimestep(0, expected));

    // Stays in force to the end of the test, so the restarted reader has the same fault and would
    // fail again if it were asked for timestep 1.
    ScopedVariable faulty("ONDREVO_READER_FAULT", fault);
    const OpenedDataset opened = openWith(std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), DatasetOptions(), 2000));
    QVERIFY2(opened.dataset, opened.err.c_str());
    const DatasetReader &reader = *opened.dataset->getReader();
    std::vector<std::vector<float>> values;
    QVERIFY(!reader.readTimestep(1, values));
    QVERIFY(values.empty());
    QCOMPARE(QString::fromStdString(reader.unreadableTimestepLine(1)),
             "+ Error reading NetCDF file:" + path + " (timestep 1): " + reason);
    // The dataset is still open, so the failed read itself must have reaped the broken reader.
    QCOMPARE(childProcesses(), 0);
    // The next read starts a new reader, which opens the file again quietly.
    ConsoleCapture console;
    QVERIFY(reader.readTimestep(0, values));
    console.stop();
    // A second loading line here would mean that the restart had repeated the messages of the
    // first open.
    QCOMPARE(console.out(), std::string());
    QCOMPARE(console.err(), std::string());
    QCOMPARE(values.size(), expected.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        QVERIFY(sameBits(values[k], expected[k]));
    // The new reader stays running after the read, ready to serve the next one.
    QCOMPARE(childProcesses(), 1);
    // The timestep that brought the reader down is not asked again.
    QVERIFY(!reader.readTimestep(1, values));
    // Had timestep 1 been sent to the reader again, the fault would have brought it down and the
    // count would be 0, as after the first failure.
    QCOMPARE(childProcesses(), 1);
    QVERIFY(reader.readTimestep(0, values));
}

void TestNetcdfProcessReader::readsFromSeveralThreads()
{
    const QString path = write(oceanCdl, "nc4");
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openWith(std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), DatasetOptions()));
    QVERIFY2(opened.dataset, opened.err.c_str());
    const DatasetReader &reader = *opened.dataset->getReader();
    std::vector<std::vector<float>> expected[2];
    QVERIFY(reader.readTimestep(0, expected[0]));
    QVERIFY(reader.readTimestep(1, expected[1]));
    // The timesteps must differ in the first channel (uo holds 50 in one and 51 in the other), or
    // a reply that reached the wrong thread would go unnoticed.
    QVERIFY(!sameBits(expected[0][0], expected[1][0]));
    // Two threads at once, as the window and the read-ahead do.
    int wrong[2] = {0, 0};
    // Mismatches are counted instead of checked with QVERIFY, which would only return from the
    // lambda. Each thread writes its own element of wrong, and the test reads them after join, so
    // no lock is needed.
    auto readMany = [&](int thread) {
        for (int round = 0; round < 50; ++round) {
            // In round 0 the threads ask for timesteps 0 and 1, in round 1 for 1 and 0, so they
            // keep asking the one reader for different data.
            const int t = (round + thread) % 2;
            std::vector<std::vector<float>> values;
            if (!reader.readTimestep(t, values) || values.size() != expected[t].size()
                || !sameBits(values[0], expected[t][0]) || !sameBits(values[3], expected[t][3]))
                ++wrong[thread];
        }
    };
    std::thread other(readMany, 1);
    readMany(0);
    other.join();
    QCOMPARE(wrong[0], 0);
    QCOMPARE(wrong[1], 0);
}

void TestNetcdfProcessReader::readerEndsWithItsParent()
{
    const QString path = write(windCdl);
    QVERIFY(!path.isEmpty());
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    // A stand-in for the window: it starts a reader that hangs, then dies
    // without closing anything.
    const pid_t window = ::fork();
    QVERIFY(window >= 0);
    if (window == 0) {
        ::close(pipeEnds[0]);
        ::setenv("ONDREVO_READER_FAULT", "hang-open", 1);
        // The open blocks on the hanging reader for up to 600 s, so it runs on its own thread
        // while this one watches /proc. Detaching is enough, because _exit ends the whole process
        // without waiting for it.
        std::thread([&path] {
            GridGeometry grid;
            ProcessReader reader(FormatRegistry::Netcdf, local(path), DatasetOptions(), 600000);
            reader.open(grid);
        }).detach();
        // Wait for the reader to be started; then tell its process id and die.
        for (int tries = 0; tries < 10000; ++tries) {
            for (const QString &id : processIds()) {
                const QByteArray line = statLine(id);
                // A forked child carries its parent's name until it runs another program, so a
                // match on the name means the reader has really started. The parent check leaves
                // out readers of other processes. The name has 14 characters and fits the 15 that
                // Linux keeps.
                if (line.contains("(ondrevo_reader)") && isChildOf(line, ::getpid())) {
                    const int reader = id.toInt();
                    (void)!::write(pipeEnds[1], &reader, sizeof reader);
                    ::_exit(0);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::_exit(1);
    }
    ::close(pipeEnds[1]);
    int reader = 0;
    const bool told = ::read(pipeEnds[0], &reader, sizeof reader) == sizeof reader;
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(::waitpid(window, &status, 0), window);
    QVERIFY(told);
    // The orphaned reader notices and ends (a zombie until its new parent reaps it).
    bool ended = false;
    // Gives the reader at least 20 s. It is a grandchild and not a child of this process, so
    // waitpid cannot be used on it and its state is read from /proc.
    for (int tries = 0; tries < 20000 && !ended; ++tries) {
        const QByteArray line = statLine(QString::number(reader));
        ended = line.isEmpty() || fieldsAfterName(line).first().startsWith('Z');
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Done before the check, which returns on failure and would leave the hanging reader running.
    if (!ended)
        ::kill(reader, SIGKILL);
    QVERIFY2(ended, "the reader outlived its parent");
}

// A host that closed its standard streams (a fuzzer does) hands its next
// descriptors out as 0, 1 and 2: the reader still gets its socket and shared
// memory, and its own output goes nowhere rather than into either.
void TestNetcdfProcessReader::readsUnderAHostWithoutStandardStreams()
{
    const QString path = write(windCdl);
    QVERIFY(!path.isEmpty());
    const pid_t host = ::fork();
    QVERIFY(host >= 0);
    if (host == 0) {
        // Only the forked child loses its streams. It cannot report through Qt Test any more, so
        // each outcome is an exit status, and leaving by _exit keeps it from returning into the
        // test run.
        for (int stream : {0, 1, 2})
            ::close(stream);
        GridGeometry gridThere;
        ProcessReader there(FormatRegistry::Netcdf, local(path), DatasetOptions());
        if (!there.open(gridThere))
            ::_exit(2);
        for (const QString &id : processIds()) {
            const QByteArray line = statLine(id);
            if (!line.contains("(ondrevo_reader)") || !isChildOf(line, ::getpid()))
                continue;
            // The links show where the reader's output and error streams lead. A socket or shared
            // memory on either number would make the link differ from /dev/null.
            for (const char *stream : {"/fd/1", "/fd/2"}) {
                if (QFile::symLinkTarget("/proc/" + id + stream) != QLatin1String("/dev/null"))
                    ::_exit(3);
            }
        }
        GridGeometry gridHere;
        NetcdfReader here(local(path), DatasetOptions());
        std::vector<std::vector<float>> valuesHere;
        std::vector<std::vector<float>> valuesThere;
        if (!here.open(gridHere) || !here.readTimestep(1, valuesHere) || !there.readTimestep(1, valuesThere)
            || valuesHere.size() != valuesThere.size())
            ::_exit(4);
        for (std::size_t k = 0; k < valuesHere.size(); ++k) {
            if (!sameBits(valuesThere[k], valuesHere[k]))
                ::_exit(5);
        }
        ::_exit(0);
    }
    // The host leaves without destroying its ProcessReader. Its reader is orphaned and has to end
    // by itself, which readerEndsWithItsParent checks.
    int status = 0;
    QCOMPARE(::waitpid(host, &status, 0), host);
    // The exit status means something only after a normal exit; a host killed by a signal has to
    // be caught first.
    QVERIFY(WIFEXITED(status));
    // 2: not opened; 3: the reader's output led somewhere; 4, 5: values differ.
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestNetcdfProcessReader::spareReaderServesTheNextOpen()
{
    const QString path = write(windCdl);
    QVERIFY(!path.isEmpty());
    ProcessReader::keepSpareReaders();
    // The spare is started by the call itself, before any file is named.
    QCOMPARE(childProcesses(), 1);
    {
        const OpenedDataset here = openWith(std::make_shared<NetcdfReader>(local(path), DatasetOptions()));
        const OpenedDataset there = openWith(std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), DatasetOptions()));
        // The spare became the reader, and the next spare waits.
        QCOMPARE(childProcesses(), 2);
        // The spare was running before this capture began, so equal text also shows that its
        // messages reach the console of the open it serves.
        QCOMPARE(there.out, here.out);
        QCOMPARE(there.err, here.err);
        QVERIFY(here.dataset && there.dataset);
        std::vector<std::vector<float>> valuesHere;
        std::vector<std::vector<float>> valuesThere;
        QVERIFY(here.dataset->getReader()->readTimestep(0, valuesHere));
        QVERIFY(there.dataset->getReader()->readTimestep(0, valuesThere));
        QCOMPARE(valuesThere.size(), valuesHere.size());
        for (std::size_t k = 0; k < valuesHere.size(); ++k)
            QVERIFY(sameBits(valuesThere[k], valuesHere[k]));
    }
    {
        // A spare started before the environment changed does not serve.
        ScopedVariable faulty("ONDREVO_READER_FAULT", "crash-open");
        const OpenedDataset crashed = openWith(std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), DatasetOptions()));
        // The waiting spare was started without the fault and would have opened the file, so a
        // failure proves that a new process was used.
        QVERIFY(!crashed.dataset);
        QCOMPARE(QString::fromStdString(crashed.err),
                 "+ Error reading NetCDF file:" + path
                     + ": the reader process crashed (signal 11, segmentation fault).\n\n");
    }
    // Keeping spares is a static setting that outlasts this function. Switching it off must also
    // end the waiting spare, since cleanup counts children right afterwards.
    ReaderProcess::setSparesKept(false);
}

void TestNetcdfProcessReader::spareReaderPreparedForAnotherSize_data()
{
    QTest::addColumn<qulonglong>("expectedBytes");
    // The shared memory file only grows: one prepared larger than the
    // timestep must still serve it, and one prepared smaller must grow.
    QTest::newRow("larger than the file's timestep") << (qulonglong(32) << 20);
    // One timestep needs more than this: u, v and temp alone take 3 channels x 6 nodes x 4 bytes =
    // 72 bytes.
    QTest::newRow("smaller than the file's timestep") << qulonglong(64);
}

void TestNetcdfProcessReader::spareReaderPreparedForAnotherSize()
{
    QFETCH(qulonglong, expectedBytes);
    const QString path = write(windCdl);
    QVERIFY(!path.isEmpty());
    // Set before the spares are switched on, because the first spare is prepared at that moment
    // with the size expected then.
    ReaderProcess::expectSharedBytes(std::size_t(expectedBytes));
    ProcessReader::keepSpareReaders();
    {
        const OpenedDataset here = openWith(std::make_shared<NetcdfReader>(local(path), DatasetOptions()));
        const OpenedDataset there = openWith(std::make_shared<ProcessReader>(FormatRegistry::Netcdf, local(path), DatasetOptions()));
        QCOMPARE(childProcesses(), 2);
        QVERIFY(here.dataset && there.dataset);
        // Going back to timestep 0 after 1 shows that no values of the previous read linger in the
        // shared memory. Timestep 2 is left out because its record is unreadable.
        for (int timestep : {0, 1, 0}) {
            std::vector<std::vector<float>> valuesHere;
            std::vector<std::vector<float>> valuesThere;
            QVERIFY(here.dataset->getReader()->readTimestep(timestep, valuesHere));
            QVERIFY(there.dataset->getReader()->readTimestep(timestep, valuesThere));
            QCOMPARE(valuesThere.size(), valuesHere.size());
            for (std::size_t k = 0; k < valuesHere.size(); ++k)
                QVERIFY(sameBits(valuesThere[k], valuesHere[k]));
        }
    }
    // Both settings are static, so they are put back here for the tests that run later.
    ReaderProcess::setSparesKept(false);
    ReaderProcess::expectSharedBytes(0);
}

// The test object is local, so its temporary folder is removed before the result of the run
// reaches the caller.
int runProcessReaderTests(int argc, char **argv)
{
    TestNetcdfProcessReader test;
    return execSelectedTests(&test, argc, argv);
}

#include "ProcessReaderTest.moc"
