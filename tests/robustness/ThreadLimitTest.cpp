// Work that asks for threads where the system grants no more: the texel
// build, the ranges of work split over threads, large arrays, the timestep
// read ahead and the range scan all finish on the calling thread. The cases
// run in a child process (this program re-invoked with --thread-limit-case)
// that lowers its own process limit (RLIMIT_NPROC; as root it first becomes
// the unprivileged user "nobody", for whom the limit holds) and is killed at
// a deadline, so work that waits for a thread that never started fails
// instead of stalling the suite.
#include "SelectedTests.h"
#include "dataset/DataChannel.h"
#include "dataset/Dataset.h"
#include "dataset/LargeArrays.h"
#include "dataset/ParallelRange.h"
#include "timeseries/RangeScan.h"
#include "timeseries/TimestepLoader.h"
#include "timeseries/TimestepSource.h"
#include "view/FieldTexels.h"
#include "reader/DatasetLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "SameBits.h"

namespace {

const int caseDeadlineSeconds = 120;

// Lowers the process limit so that no further thread can start; false, with
// the reason, when this system does not let it.
bool limitThreads(QString &why)
{
    if (geteuid() == 0) {
        // Root's threads are not held to the limit; nobody's are.
        const gid_t nobody = 65534;
        if (setgid(nobody) != 0 || setuid(nobody) != 0) {
            why = QStringLiteral("cannot become the user nobody");
            return false;
        }
    }
    const rlimit limit{1, 1};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0) {
        why = QStringLiteral("cannot lower RLIMIT_NPROC");
        return false;
    }
    try {
        std::thread probe([] {});
        probe.join();
        why = QStringLiteral("a thread still starts under RLIMIT_NPROC 1");
        return false;
    } catch (const std::system_error &) {
        return true;
    }
}

// A field of several timesteps, large enough that its texels are built on several threads.
DatasetFiles seriesFiles()
{
    DatasetFiles files = DatasetFiles::uniform(400, 200, 0.01f);
    files.scalarChannels = 1;
    files.timesteps = 3;
    files.record = [](int i, int j) {
        return std::vector<float>{std::sin(0.05f * float(i)), std::cos(0.07f * float(j)), 0.0f,
                                  float(i) - 0.5f * float(j)};
    };
    return files;
}

} // namespace

// The cases, run in the child process once its limit is set.
class ThreadLimitCase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parallelRangeDoesEveryItemOnTheCaller();
    void texelsAreBuiltOnTheCaller();
    void largeArraysAreTouchedOnTheCaller();
    void readAheadReadsOnTheCaller();
    void rangeScanRunsOnTheCaller();

private:
    QTemporaryDir folder;
    std::unique_ptr<Dataset> dataset;
    std::vector<float> serialData;      // the data texels built on one thread before the limit
    std::vector<float> serialVectors;
};

void ThreadLimitCase::initTestCase()
{
    QVERIFY(folder.isValid());
    DatasetFiles files = seriesFiles();
    const QString base = folder.filePath(QStringLiteral("series"));
    const QString gridPath = files.write(base);
    for (int timestep = 1; timestep < files.timesteps; ++timestep)
        files.writeTimestep(base, timestep);
    // Read later, as the user the limit holds for.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(folder.path(), readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                     | QFileDevice::ExeOther | QFileDevice::WriteOwner));
    dataset = std::make_unique<Dataset>();
    {
        ConsoleCapture quiet;
        QVERIFY(DatasetLoader::load(*dataset, gridPath.toStdString(), false));
    }
    FieldTexels serial(*dataset->getGrid());
    serial.setThreadCount(1);
    serialData.resize(size_t(serial.width()) * size_t(serial.height()));
    serialVectors.resize(serialData.size() * 3);
    serial.computeDataTexels(*dataset->getChannel(3), serialData.data());
    serial.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), serialVectors.data());

    QString why;
    if (!limitThreads(why))
        QSKIP(qPrintable(why));
}

void ThreadLimitCase::parallelRangeDoesEveryItemOnTheCaller()
{
    std::vector<int> done(1000, 0);
    std::set<std::thread::id> threads;
    std::mutex recording;
    ParallelRange::run(1000, 7, 8, [&](long long first, long long end) {
        const std::lock_guard<std::mutex> locked(recording);
        threads.insert(std::this_thread::get_id());
        for (long long k = first; k < end; ++k)
            ++done[size_t(k)];
    });
    QCOMPARE(std::count(done.begin(), done.end(), 1), 1000L);
    QCOMPARE(threads, std::set<std::thread::id>{std::this_thread::get_id()});

    // Every job once, in order, all on this thread.
    std::vector<int> jobs;
    threads.clear();
    ParallelRange::runJobs(5, [&](int job) {
        threads.insert(std::this_thread::get_id());
        jobs.push_back(job);
    });
    QCOMPARE(jobs, (std::vector<int>{0, 1, 2, 3, 4}));
    QCOMPARE(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

void ThreadLimitCase::texelsAreBuiltOnTheCaller()
{
    FieldTexels parallel(*dataset->getGrid());
    parallel.setThreadCount(8);
    std::vector<float> data(serialData.size());
    std::vector<float> vectors(serialVectors.size());
    std::vector<int> announced;
    parallel.computeDataTexels(*dataset->getChannel(3), data.data(), [&announced](int row) { announced.push_back(row); });
    parallel.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), vectors.data());
    QVERIFY(sameBits(data, serialData));
    QVERIFY(sameBits(vectors, serialVectors));
    QCOMPARE(int(announced.size()), parallel.height());
    for (int r = 0; r < parallel.height(); ++r)
        QCOMPARE(announced[size_t(r)], r);
}

void ThreadLimitCase::largeArraysAreTouchedOnTheCaller()
{
    std::vector<float> values;
    const size_t count = size_t(48) << 20;     // 192 MB: touched in several parts
    resizeLargeArray(values, count);
    QCOMPARE(values.size(), count);
    QCOMPARE(values.front(), 0.0f);
    QCOMPARE(values.back(), 0.0f);
}

void ThreadLimitCase::readAheadReadsOnTheCaller()
{
    const TimestepSource source(*dataset);
    QCOMPARE(source.declaredCount(), 3);
    {
        TimestepLoader loader;
        loader.setSource(source);
        loader.prefetch(1);
        QCOMPARE(loader.prefetchedTimestep(), 1);
        const std::shared_ptr<TimestepData> data = loader.take(1);
        QVERIFY(data && data->isRead());
        QCOMPARE(data->timestep, 1);
        QCOMPARE(loader.prefetchHits(), 1);
        QCOMPARE(data->channels[3][size_t(dataset->getGrid()->getIndex(7, 5))], 7.0f - 2.5f);
        // A read-ahead dropped unread, then the loader's end: nothing waits for a thread.
        loader.prefetch(2);
    }
}

void ThreadLimitCase::rangeScanRunsOnTheCaller()
{
    RangeScan scan;
    QSignalSpy finished(&scan, &RangeScan::finished);
    scan.start(TimestepSource(*dataset));
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    QVERIFY(scan.isComplete());
    QCOMPARE(scan.scannedTimesteps(), 3);
    QCOMPARE(scan.unreadableTimesteps(), 0);
}

int runThreadLimitCase(int argc, char **argv)
{
    ThreadLimitCase cases;
    return QTest::qExec(&cases, argc, argv);
}

// The cases in their child process, against its deadline.
class ThreadLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void workFinishesWithoutThreads();
};

void ThreadLimitTest::workFinishesWithoutThreads()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A sanitized build's leak check at exit starts a thread of its own,
    // which the child's limit refuses: the child checks threads, not leaks.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0") : sanitizer + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--thread-limit-case"});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    if (!child.waitForFinished(caseDeadlineSeconds * 1000)) {
        child.kill();
        child.waitForFinished();
        QFAIL(qPrintable(QString("the cases did not end within %1 s:\n%2")
                             .arg(caseDeadlineSeconds).arg(QString::fromLocal8Bit(child.readAll().right(6000)))));
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (output.contains(QStringLiteral("SKIP   : ThreadLimitCase::initTestCase()")))
        QSKIP(qPrintable(QStringLiteral("threads cannot be limited here:\n") + output.right(2000)));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output.right(6000)));
    for (const char *name : {"parallelRangeDoesEveryItemOnTheCaller", "texelsAreBuiltOnTheCaller",
                             "largeArraysAreTouchedOnTheCaller", "readAheadReadsOnTheCaller",
                             "rangeScanRunsOnTheCaller"})
        QVERIFY2(output.contains(QStringLiteral("PASS   : ThreadLimitCase::") + name), name);
}

int runThreadLimitTests(int argc, char **argv)
{
    ThreadLimitTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "ThreadLimitTest.moc"
