// The timesteps of a dataset without a window: reading, stepping, reading
// ahead, playback, the two range modes, and files that are missing or short.
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "dataset/Dataset.h"
#include "dataset/DatasetReader.h"
#include "dataset/GridGeometry.h"
#include "reader/DatasetLoader.h"
#include "timeseries/ChannelArrayPool.h"
#include "timeseries/Playback.h"
#include "timeseries/TimeSeries.h"
#include "timeseries/TimestepLoader.h"
#include "timeseries/TimestepSource.h"

#include "ConsoleCapture.h"
#include "DatasetFiles.h"

namespace {

// The tests drive the loading, stepping, scanning and playback classes on small generated datasets
// whose values follow from a formula, so results can be compared exactly. The helpers below write
// a series to a fresh base path, load it without console output and compare a dataset with the
// record function for a given timestep. Spies count signals and a console capture checks the
// printed lines. A second kind of dataset comes from a reader in memory that logs what it reads.
// Work on other threads is awaited through the event loop or semaphores, with time limits so that
// a failure ends the test.
const int columns = 6;
const int rows = 5;
const int scalarChannels = 2;

// The record of node (i, j) at timestep t: velocity and two scalar channels
// that all change from one timestep to the next.
std::vector<float> evolvingRecord(int i, int j, int t)
{
    // For node (4, 3) at timestep 2 this gives velocity (7, 1, 1) and scalars 32 and -8. The order
    // of the entries is the channel order, so index 3 is the first scalar channel.
    return {float(t + 1 + i), float(j - t), 0.5f * t, float(10 * t + i * j), float(-t * i)};
}

// The timestep count goes into the header, while t selects the values the record function
// produces; the two are independent, so a file can be written with values of a timestep the header
// does not reach.
DatasetFiles evolvingFiles(int timesteps, int t = 0)
{
    DatasetFiles files = DatasetFiles::uniform(columns, rows, 0.5f);
    files.scalarChannels = scalarChannels;
    files.timesteps = timesteps;
    // The lambda captures t by value because it outlives this call inside the returned struct.
    files.record = [t](int i, int j) { return evolvingRecord(i, j, t); };
    return files;
}

// Writes the grid and the data files of timesteps 0 … written - 1 under a
// header declaring declared timesteps; returns the grid path.
QString writeSeries(const QString &base, int declared, int written)
{
    // write() already produces the data file of timestep 0, so the loop starts at 1. Timestep 0
    // therefore exists even when written is below 1.
    const QString grid = evolvingFiles(declared).write(base);
    for (int t = 1; t < written; ++t)
        evolvingFiles(declared, t).writeTimestep(base, t);
    return grid;
}

// Returns null when loading fails, so callers check the pointer before using it. The position and
// magnitude channels are added here because holdsTimestep() looks up the magnitude of channels 0,
// 1 and 2.
std::unique_ptr<Dataset> loadQuietly(const QString &gridPath)
{
    ConsoleCapture quiet;
    auto dataset = std::make_unique<Dataset>();
    if (!DatasetLoader::load(*dataset, gridPath.toStdString(), false))
        return nullptr;
    // The view adds these; their slots follow the file's channels.
    dataset->createPositionChannel(0);
    dataset->createPositionChannel(1);
    dataset->createMagnitudeChannel(0, 1, 2);
    return dataset;
}

// Matches the storage order of evolvingFiles(), where x varies fastest because yFastest keeps its
// default of false. Node (4, 3) is 3 * 6 + 4 = 22.
int node(int i, int j)
{
    return j * columns + i;
}

// Every value of the file channels and of the magnitude equals timestep t's.
bool holdsTimestep(const Dataset &dataset, int t)
{
    const int magnitudeSlot = dataset.findMagnitudeChannel(0, 1, 2);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const std::vector<float> record = evolvingRecord(i, j, t);
            for (int k = 0; k < 3 + scalarChannels; ++k) {
                // Exact comparison is intended: the expected value is the same float that was
                // written to the file, and nothing on the way may round it.
                if (dataset.getChannel(k)->getValue(node(i, j)) != record[size_t(k)])
                    return false;
            }
            // The expected length comes from the dataset's own function, so it can be compared
            // without a tolerance. This also fails when the file channels were replaced but the
            // derived magnitude still belongs to the previous timestep.
            const float length = Dataset::vectorLength(record[0], record[1], record[2]);
            if (dataset.getChannel(magnitudeSlot)->getValue(node(i, j)) != length)
                return false;
        }
    }
    return true;
}

// Both ends of the timestep range count. Channel 3 gives 10 for timestep 1 alone and 0 for
// timesteps 0 to 3. With from above to, the result stays at infinity.
float channelMinOver(int channel, int from, int to)
{
    float least = std::numeric_limits<float>::infinity();
    for (int t = from; t <= to; ++t)
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                least = std::min(least, evolvingRecord(i, j, t)[size_t(channel)]);
    return least;
}

// The counterpart of channelMinOver(): channel 3 gives 10 + 5 * 4 = 30 for timestep 1 alone and 30
// + 20 = 50 for timesteps 0 to 3.
float channelMaxOver(int channel, int from, int to)
{
    float most = -std::numeric_limits<float>::infinity();
    for (int t = from; t <= to; ++t)
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                most = std::max(most, evolvingRecord(i, j, t)[size_t(channel)]);
    return most;
}

// The exact line expected on standard output when a timestep is shown. Here last is the highest
// timestep number, one less than the count.
std::string shownLine(int k, int last)
{
    return "- Timestep " + std::to_string(k) + " shown (timesteps 0 to " + std::to_string(last) + ").\n";
}

// A file of many channels that reads only those it is asked for, and
// remembers each read: value(k, n, t) = 100 k + n + 1000 t (velocity z 0).
class CountingReader : public DatasetReader
{
public:
    static constexpr int scalars = 8;
    static constexpr int timesteps = 3;
    // Must equal the node count of the axes given in open(), which is 4 * 3.
    static constexpr int nodes = 12;

    explicit CountingReader(bool velocity) : velocity(velocity) {}

    static float value(int channel, int node, int timestep)
    {
        // Channel 7 runs from 700 at node 0 of timestep 0 to 700 + 11 + 2000 = 2711 at node 11 of
        // timestep 2. These whole numbers are exact as floats, so tests compare them with ==.
        return channel == 2 ? 0.0f : float(100 * channel + node + 1000 * timestep);
    }

    bool open(GridGeometry &grid) override
    {
        return grid.setAxes({0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 2.0f});
    }
    int channelCount() const override { return 3 + scalars; }
    int declaredTimesteps() const override { return timesteps; }
    bool hasVelocity() const override { return velocity; }
    std::string channelName(int channel) const override { return "c" + std::to_string(channel); }
    bool readTimestep(int timestep, std::vector<std::vector<float>> &channels) const override
    {
        std::vector<int> all;
        // Without a velocity the first three slots are left out, so they stay empty rather than
        // being filled with made-up values.
        for (int k = velocity ? 0 : 3; k < channelCount(); ++k)
            all.push_back(k);
        return readChannels(timestep, all, channels);
    }
    bool readChannels(int timestep, const std::vector<int> &wanted,
                      std::vector<std::vector<float>> &channels) const override
    {
        // The outer vector has a slot for each file channel, wanted or not, so a channel number
        // stays its index however few channels are read.
        channels.resize(size_t(channelCount()));
        for (int k = 0; k < channelCount(); ++k) {
            std::vector<float> &values = channels[size_t(k)];
            if (std::find(wanted.begin(), wanted.end(), k) == wanted.end()) {
                // Swapping with an empty vector releases the memory, which clear() would keep. A
                // channel that is not wanted thus ends up empty even when the caller passes in
                // arrays from an earlier read.
                std::vector<float>().swap(values);
                continue;
            }
            values.resize(nodes);
            for (int n = 0; n < nodes; ++n)
                values[size_t(n)] = value(k, n, timestep);
            // Reads can come from the test's thread and from background work at the same time, so
            // the log is guarded. The lock covers just the append, and the values are filled
            // outside it.
            const QMutexLocker locked(&lock);
            reads.push_back({timestep, k});
        }
        return true;
    }
    bool readFirstChannels(const std::vector<int> &wanted, std::vector<std::vector<float>> &channels) override
    {
        // The first channels are those of timestep 0, and they go through the same log as later
        // reads, so reading too much on opening shows up in channelsRead().
        return readChannels(0, wanted, channels);
    }
    std::string timestepName(int timestep) const override { return "timestep " + std::to_string(timestep); }

    // The channels read so far, each once.
    std::set<int> channelsRead() const
    {
        const QMutexLocker locked(&lock);
        std::set<int> read;
        for (const auto &entry : reads)
            read.insert(entry.second);
        return read;
    }

private:
    bool velocity;
    // Mutable, like the log below, because the reading methods are const and still have to record
    // what they did.
    mutable QMutex lock;
    mutable std::vector<std::pair<int, int>> reads;   // (timestep, channel)
};

// The file channels holding values, and whether each holds timestep t's.
std::set<int> channelsHeld(const Dataset &dataset, int t, bool &right)
{
    std::set<int> held;
    // Starts as true and can only turn false, so it also ends true when no channel holds values.
    // Callers therefore check the returned set as well.
    right = true;
    for (int k = 0; k < dataset.getNumChannels(); ++k) {
        if (!dataset.holdsValues(k))
            continue;
        held.insert(k);
        for (int n = 0; n < CountingReader::nodes; ++n)
            right = right && dataset.getChannel(k)->getValue(n) == CountingReader::value(k, n, t);
    }
    return held;
}

} // namespace

// Each test builds its own dataset under a fresh base path, so tests can damage or delete files
// without affecting one another. Qt Test runs the private slots in the order declared, and a slot
// ending in _data supplies the rows for the slot of the same name.
class TestTimeSeries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void onlyTheChannelsShownAreRead_data();
    void onlyTheChannelsShownAreRead();

    void readsTimestepFilesByName();
    void steppingShowsEachFile();
    void readsAheadInTheDirectionOfTravel();
    void jumpDropsTheReadAheadWithoutWaiting();
    void draggedSliderShowsTheLatestValue();
    void readsFillTheArraysOfTimestepsNoLongerShown();
    void poolKeepsTwoSetsOrOneLarge_data();
    void poolKeepsTwoSetsOrOneLarge();
    void declaredCountsWithoutTimesteps_data();
    void declaredCountsWithoutTimesteps();
    void unreadableTimesteps_data();
    void unreadableTimesteps();
    void rangeOfThisTimestep();
    void rangeOverAllTimesteps();
    void rangeScanCountsOnlyNumbers();
    void newDatasetDropsWorkOfTheOld();
    void declaredCountFarBeyondTheFiles();
    void longScanReportsAFewTimes();
    void sampleGyreSwaysOverOnePeriod();

    void playbackStopsAtTheEnd();
    void playbackWrapsWithLoop();
    void playbackRunsOnItsTimer();
    void playbackStopsWhenATimestepFails();

private:
    QString freshBase();

    // Removed together with its files when the test object is destroyed.
    QTemporaryDir folder;
    // Number of base paths handed out so far, which makes the next one unique.
    int bases = 0;
};

void TestTimeSeries::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not write their files
    // without the folder.
    QVERIFY(folder.isValid());
}

QString TestTimeSeries::freshBase()
{
    // Gives run0, run1 and so on inside the temporary folder. The result has no extension, as the
    // writers append .gri and .00000.dat themselves.
    return folder.filePath(QStringLiteral("run%1").arg(bases++));
}

void TestTimeSeries::readsTimestepFilesByName()
{
    const QString base = freshBase();
    auto dataset = loadQuietly(writeSeries(base, 3, 3));
    QVERIFY(dataset);
    const TimestepSource source(*dataset);
    QCOMPARE(source.declaredCount(), 3);
    QCOMPARE(source.fileName(2), (base + ".00002.dat").toStdString());

    const std::shared_ptr<TimestepData> data = source.read(2);
    QVERIFY(data->isRead());
    QCOMPARE(data->timestep, 2);
    QCOMPARE(int(data->channels.size()), 3 + scalarChannels);
    for (int k = 0; k < 3 + scalarChannels; ++k) {
        // Two nodes away from the diagonal, numbers 22 and 6, would expose swapped rows and
        // columns, which a single node at the origin would not.
        QCOMPARE(data->channels[size_t(k)][size_t(node(4, 3))], evolvingRecord(4, 3, 2)[size_t(k)]);
        QCOMPARE(data->channels[size_t(k)][size_t(node(0, 1))], evolvingRecord(0, 1, 2)[size_t(k)]);
    }
}

void TestTimeSeries::steppingShowsEachFile()
{
    auto dataset = loadQuietly(writeSeries(freshBase(), 4, 4));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    QSignalSpy shown(&series, &TimeSeries::timestepShown);
    QSignalSpy replaced(&series, &TimeSeries::valuesReplaced);
    QCOMPARE(series.timestepCount(), 4);
    QCOMPARE(series.currentTimestep(), 0);

    struct Step
    {
        bool (TimeSeries::*move)();
        bool moves;
        int expected;
    };
    // The return value tells whether the target exists, not whether anything changed: showFirst at
    // timestep 0 succeeds, while showPrevious there and showNext at the last one are refused.
    const Step steps[] = {
        {&TimeSeries::showNext, true, 1},     {&TimeSeries::showNext, true, 2},
        {&TimeSeries::showPrevious, true, 1}, {&TimeSeries::showLast, true, 3},
        {&TimeSeries::showNext, false, 3},    {&TimeSeries::showFirst, true, 0},
        {&TimeSeries::showPrevious, false, 0}, {&TimeSeries::showFirst, true, 0},
    };
    int lines = 0;
    for (const Step &step : steps) {
        ConsoleCapture console;
        const int before = series.currentTimestep();
        // The capture is stopped before its text is compared, and covers this one move alone, so a
        // line printed for the wrong step is caught at that step.
        QCOMPARE((series.*step.move)(), step.moves);
        console.stop();
        QCOMPARE(series.currentTimestep(), step.expected);
        QVERIFY(holdsTimestep(*dataset, step.expected));
        // Five of the eight moves change the timestep (1, 2, 1, 3, 0). The other three must print
        // nothing and emit neither signal, which the totals after the loop confirm.
        const bool changed = step.expected != before;
        QCOMPARE(console.out(), changed ? shownLine(step.expected, 3) : std::string());
        QCOMPARE(console.err(), std::string());
        lines += changed ? 1 : 0;
    }
    QCOMPARE(shown.size(), lines);
    QCOMPARE(replaced.size(), lines);
    QCOMPARE(shown.last().at(0).toInt(), 0);
    // Outside the timesteps nothing happens.
    QVERIFY(!series.showTimestep(4));
    // Refused requests must leave the signal count alone. Timestep 4 is the first one past the end
    // of a series of four.
    QVERIFY(!series.showTimestep(-1));
    QCOMPARE(shown.size(), lines);
}

void TestTimeSeries::readsAheadInTheDirectionOfTravel()
{
    auto dataset = loadQuietly(writeSeries(freshBase(), 5, 5));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    // Attaching the dataset already reads ahead: timestep 1 is under way before anything was
    // stepped.
    QCOMPARE(series.loader().prefetchedTimestep(), 1);
    ConsoleCapture quiet;
    QVERIFY(series.showNext());
    QCOMPARE(series.loader().prefetchHits(), 1);
    QCOMPARE(series.loader().prefetchedTimestep(), 2);
    QVERIFY(series.showLast());
    // The jump to 4 found 2 read ahead, so the hit count stays at 1.
    QCOMPARE(series.loader().prefetchHits(), 1);
    QCOMPARE(series.loader().prefetchedTimestep(), 0);      // wraps, as a loop would
    QVERIFY(series.showPrevious());
    // The step from 4 back to 3 turns the direction round: the read-ahead is now 2, and the next
    // step back uses it as the second hit.
    QCOMPARE(series.loader().prefetchedTimestep(), 2);
    QVERIFY(series.showPrevious());
    QCOMPARE(series.loader().prefetchHits(), 2);
    QVERIFY(holdsTimestep(*dataset, 2));
    QVERIFY(series.showFirst());
    // Back at the first timestep the read-ahead is 1, not 4, which going on backwards with a wrap
    // would have chosen.
    QCOMPARE(series.loader().prefetchedTimestep(), 1);
}

// A jump to a timestep other than the one read ahead reads it once, on the
// calling thread, while the unwanted read-ahead goes on without being waited
// for; read-aheads dropped while still queued are never read.
void TestTimeSeries::jumpDropsTheReadAheadWithoutWaiting()
{
    auto dataset = loadQuietly(writeSeries(freshBase(), 8, 8));
    QVERIFY(dataset);
    // These objects are declared before the loader because its worker uses them by reference, and
    // the loader is destroyed first, at the end of the inner block.
    QSemaphore insideRead;
    QSemaphore gate;
    std::atomic<bool> gateTimedOut{false};
    std::atomic<int> readsHere{0};
    QThread *const here = QThread::currentThread();
    QMutex readLock;
    QList<int> read;     // timesteps read, anywhere
    {
        TimestepLoader loader;
        loader.setSource(TimestepSource(*dataset));
        loader.setReader([&](const TimestepSource &source, int timestep, TimestepData::Channels storage) {
            if (QThread::currentThread() == here)
                ++readsHere;
            {
                // The lock is released before the wait on the gate. If it were held there, the
                // read of timestep 6 on the calling thread would block on it, and the jump would
                // look as if it waited for the read-ahead.
                const QMutexLocker locked(&readLock);
                read << timestep;
            }
            if (timestep == 1) {
                insideRead.release();
                // Held until the jump below is over; a loader that waits for
                // this read lets it go only when the gate gives up.
                gateTimedOut = !gate.tryAcquire(1, 30000);
            }
            return source.read(timestep, std::move(storage));
        });
        loader.prefetch(1);
        // Makes sure the worker is inside the read of timestep 1 before the jump. Otherwise that
        // read could itself be dropped while queued, and the test would prove nothing.
        QVERIFY(insideRead.tryAcquire(1, 30000));
        loader.prefetch(2);     // queued behind the held read, then dropped
        loader.prefetch(3);
        // The gate is opened after take() returns. A loader that waited for timestep 1 would sit
        // here until the 30 second limit passes, which sets gateTimedOut and fails the test
        // instead of hanging it.
        const std::shared_ptr<TimestepData> jumped = loader.take(6);
        gate.release();
        QVERIFY(jumped && jumped->isRead());
        QCOMPARE(jumped->timestep, 6);
        QCOMPARE(readsHere.load(), 1);
        // After the jump nothing counts as read ahead, neither the held timestep 1 nor the dropped
        // 2 and 3.
        QCOMPARE(loader.prefetchedTimestep(), -1);
        // The loader hands out only what is asked for now.
        loader.prefetch(7);
        const std::shared_ptr<TimestepData> next = loader.take(7);
        QVERIFY(next && next->isRead());
        QCOMPARE(next->timestep, 7);
    }   // waits for the worker
    QVERIFY2(!gateTimedOut, "the jump waited for the unwanted read-ahead");
    // The list can be used without its lock here, since the loader and its worker are gone.
    std::sort(read.begin(), read.end());
    QCOMPARE(read, QList<int>({1, 6, 7}));   // 2 and 3 were dropped before they started
}

// Values requested before the event loop runs again replace each other: one
// timestep is shown, the latest.
// Playing a series allocates no arrays per timestep: the arrays of a
// timestep no longer shown are filled again with the next one's values, by a
// read on the calling thread and by a read ahead alike.
void TestTimeSeries::readsFillTheArraysOfTimestepsNoLongerShown()
{
    auto dataset = loadQuietly(writeSeries(freshBase(), 4, 4));
    QVERIFY(dataset);
    TimestepLoader loader;
    loader.setSource(TimestepSource(*dataset));
    std::shared_ptr<TimestepData> data = loader.take(1);
    QVERIFY(data->isRead());
    // The address of one channel's storage identifies the arrays: moving the vectors around keeps
    // it, while a new allocation would normally change it.
    const float *array = data->channels[3].data();
    for (int t : {2, 3}) {
        // The arrays must be handed back before the next read begins, because that read picks its
        // storage when it starts. Timestep 2 is then read by take() on this thread and timestep 3
        // by the read-ahead, which is why only the latter counts as a hit.
        loader.recycle(std::move(data->channels));
        if (t == 3)
            loader.prefetch(t);
        data = loader.take(t);
        QVERIFY(data->isRead());
        QCOMPARE(loader.prefetchHits(), t == 3 ? 1 : 0);
        QCOMPARE(data->channels[3].data(), array);
        for (int k = 0; k < 3 + scalarChannels; ++k)
            QCOMPARE(data->channels[size_t(k)][size_t(node(4, 3))], evolvingRecord(4, 3, t)[size_t(k)]);
    }
}

void TestTimeSeries::poolKeepsTwoSetsOrOneLarge_data()
{
    QTest::addColumn<size_t>("floatsPerChannel");
    QTest::addColumn<int>("kept");

    QTest::newRow("small sets") << size_t(1000) << 2;
    // Reserved, never touched: the pool counts capacity.
    QTest::newRow("sets over the large size") << ChannelArrayPool::largeSetBytes / sizeof(float) / 2 + 1 << 1;
}

void TestTimeSeries::poolKeepsTwoSetsOrOneLarge()
{
    QFETCH(size_t, floatsPerChannel);
    QFETCH(int, kept);

    ChannelArrayPool pool;
    // An empty pool hands out an empty set, and the reader then allocates for itself.
    QVERIFY(pool.take().empty());
    std::vector<const float *> given;
    for (int set = 0; set < 3; ++set) {
        TimestepData::Channels channels(2);
        for (std::vector<float> &values : channels)
            values.reserve(floatsPerChannel);
        // Noted before the set is moved into the pool; the move keeps the buffer, so the address
        // tells later which set came back.
        given.push_back(channels[0].data());
        pool.give(std::move(channels));
    }
    QCOMPARE(pool.setCount(), kept);
    // Sets come back last in, first out. With two kept, the second set given is expected first and
    // then the first; the third was not kept. With one kept, it is the first set given.
    for (int set = kept - 1; set >= 0; --set) {
        const TimestepData::Channels channels = pool.take();
        QCOMPARE(channels.size(), size_t(2));
        QCOMPARE(channels[0].data(), given[size_t(set)]);
    }
    QVERIFY(pool.take().empty());
}

// Four requests are made without returning to the event loop, so they have to collapse into a
// single step to timestep 4.
void TestTimeSeries::draggedSliderShowsTheLatestValue()
{
    auto dataset = loadQuietly(writeSeries(freshBase(), 6, 6));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    QSignalSpy shown(&series, &TimeSeries::timestepShown);
    ConsoleCapture console;
    for (int timestep : {1, 2, 3, 4})
        series.requestTimestep(timestep);
    // A request must not show anything at once, or the slider would wait for a read at each
    // position it passes.
    QCOMPARE(shown.size(), 0);
    QTRY_COMPARE(shown.size(), 1);
    // Gives a second, surplus timestep the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    console.stop();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), 4);
    QCOMPARE(console.out(), shownLine(4, 5));
    QVERIFY(holdsTimestep(*dataset, 4));
}

void TestTimeSeries::declaredCountsWithoutTimesteps_data()
{
    QTest::addColumn<int>("declared");
    QTest::newRow("zero") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("negative") << -3;
}

void TestTimeSeries::declaredCountsWithoutTimesteps()
{
    QFETCH(int, declared);
    const QString base = freshBase();
    // Three data files are written whatever the header says, so the test shows that the declared
    // count decides and files on disk do not add timesteps.
    auto dataset = loadQuietly(writeSeries(base, declared, 3));
    QVERIFY(dataset);
    TimeSeries series;
    QSignalSpy changed(&series, &TimeSeries::datasetChanged);
    series.setDataset(dataset.get());
    QCOMPARE(changed.size(), 1);
    // Counts of zero, one and below zero all appear as a single timestep, the one loaded with the
    // grid.
    QCOMPARE(changed.first().at(0).toInt(), 1);
    QVERIFY(!series.hasTimesteps());
    QCOMPARE(series.loader().prefetchedTimestep(), -1);
    ConsoleCapture console;
    QVERIFY(!series.showNext());
    // Timestep 0 is already shown, so asking for it succeeds without printing. Choosing the range
    // over all timesteps likewise starts no scan, as there is nothing beyond the values held.
    QVERIFY(series.showTimestep(0));
    series.setRangeMode(TimeSeries::AllTimesteps);
    console.stop();
    QCOMPARE(console.out(), std::string());
    QVERIFY(!series.rangeScan().isRunning());
    QVERIFY(holdsTimestep(*dataset, 0));
}

void TestTimeSeries::unreadableTimesteps_data()
{
    QTest::addColumn<int>("declared");
    QTest::addColumn<int>("bad");
    QTest::addColumn<int>("dropFloats");     // -1: no file at all
    QTest::newRow("missing file") << 4 << 2 << -1;
    QTest::newRow("one float short") << 4 << 2 << 1;
    // Drops 6 * 5 * 5 = 150 floats, which is the whole file.
    QTest::newRow("empty file") << 4 << 1 << (columns * rows * (3 + scalarChannels));
    QTest::newRow("header counts more files than exist") << 6 << 4 << -1;
    // The value -2 stands for a directory created under the data file's name: the path exists but
    // cannot be read as a file.
    QTest::newRow("a folder in the file's place") << 4 << 3 << -2;
}

void TestTimeSeries::unreadableTimesteps()
{
    QFETCH(int, declared);
    QFETCH(int, bad);
    QFETCH(int, dropFloats);
    const QString base = freshBase();
    // The row with six declared timesteps gets four files, 0 to 3, so timestep 4 is the first one
    // missing. The other rows write as many files as they declare.
    const int written = declared == 6 ? 4 : declared;
    auto dataset = loadQuietly(writeSeries(base, declared, written));
    QVERIFY(dataset);
    const QString badFile = base + QString::asprintf(".%05d.dat", bad);
    if (dropFloats == -2) {
        QVERIFY(QFile::remove(badFile));
        QVERIFY(QDir().mkdir(badFile));
    } else if (dropFloats == -1) {
        // The result is not checked because in the row with too few files there is nothing to
        // remove.
        QFile::remove(badFile);
    } else {
        evolvingFiles(declared, bad).writeTimestep(base, bad, dropFloats);
    }

    TimeSeries series;
    series.setDataset(dataset.get());
    QSignalSpy failed(&series, &TimeSeries::timestepFailed);
    QSignalSpy replaced(&series, &TimeSeries::valuesReplaced);
    {
        ConsoleCapture quiet;
        // Showing the timestep before the bad one also starts reading the bad one ahead. The error
        // is expected later, once, when that timestep is actually asked for.
        QVERIFY(series.showTimestep(bad - 1));
    }
    // Drops the signal from the step above, so that the count below covers the failed step alone.
    replaced.clear();
    ConsoleCapture console;
    QVERIFY(!series.showNext());
    console.stop();
    QCOMPARE(console.err(), "+ Error reading dat file:" + badFile.toStdString() + "\n\n");
    QCOMPARE(console.out(), std::string());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toInt(), bad);
    QCOMPARE(replaced.size(), 0);
    QCOMPARE(series.currentTimestep(), bad - 1);
    // A failed step must not leave half-replaced values: the channels and the magnitude still
    // match the timestep shown before.
    QVERIFY(holdsTimestep(*dataset, bad - 1));
    // The timestep shown stays usable, and the ones beyond still open.
    ConsoleCapture again;
    QVERIFY(series.showTimestep(0));
    // Whether the timestep after the bad one opens depends on its file: with bad 2 of 4 written, 3
    // exists; with bad 3 of 4, or bad 4 in the series of six, there is none.
    QCOMPARE(series.showTimestep(bad + 1), bad + 1 < written);
}

void TestTimeSeries::rangeOfThisTimestep()
{
    auto dataset = loadQuietly(writeSeries(freshBase(), 3, 3));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    ConsoleCapture quiet;
    // Going from 2 down to 1 makes the ranges move down, for channel 3 from 20 to 40 to 10 to 30.
    // A range that was merely widened by each timestep would keep the 40.
    for (int t : {2, 1}) {
        QVERIFY(series.showTimestep(t));
        for (int k : {0, 3, 4}) {
            QCOMPARE(dataset->getChannel(k)->getMin(), channelMinOver(k, t, t));
            QCOMPARE(dataset->getChannel(k)->getMax(), channelMaxOver(k, t, t));
        }
    }
    QVERIFY(!series.rangeScan().isRunning());
}

void TestTimeSeries::rangeOverAllTimesteps()
{
    const int count = 4;
    auto dataset = loadQuietly(writeSeries(freshBase(), count, count));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    QSignalSpy rangesChanged(&series, &TimeSeries::rangesChanged);
    QSignalSpy replaced(&series, &TimeSeries::valuesReplaced);
    QSignalSpy progressed(&series, &TimeSeries::rangeScanProgressed);

    ConsoleCapture console;
    series.setRangeMode(TimeSeries::AllTimesteps);
    QCOMPARE(series.rangeMode(), TimeSeries::AllTimesteps);
    // The scan runs in the background and delivers its result through the event loop, which this
    // macro keeps running while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(series.rangeScan().isComplete(), 10000);
    console.stop();
    QCOMPARE(console.out(), std::string("- Gathering value ranges over timesteps 0 to 3 ...\n"
                                        "- Value ranges over timesteps 0 to 3 gathered.\n"));
    // Progress comes at most once per timestep and always at the end.
    const int reports = progressed.size();
    QVERIFY(reports >= 1 && reports <= count);
    QCOMPARE(progressed.last().at(0).toInt(), count);
    QCOMPARE(progressed.last().at(1).toInt(), count);
    // New ranges only recolour: no values were replaced.
    QCOMPARE(rangesChanged.size(), 1);
    QCOMPARE(replaced.size(), 0);
    QVERIFY(series.allTimestepRangeApplied());

    // One value keeps its place on the colour table in every timestep.
    const int magnitudeSlot = dataset->findMagnitudeChannel(0, 1, 2);
    const float probe = 7.25f;
    QList<float> lookups;
    ConsoleCapture quiet;
    // The order mixes forward and backward jumps and ends on timestep 1, whose own range is
    // checked further down.
    for (int t : {0, 2, 3, 1}) {
        QVERIFY(series.showTimestep(t));
        for (int k = 0; k < 3 + scalarChannels; ++k) {
            QCOMPARE(dataset->getChannel(k)->getMin(), channelMinOver(k, 0, count - 1));
            QCOMPARE(dataset->getChannel(k)->getMax(), channelMaxOver(k, 0, count - 1));
        }
        // Adds two entries per timestep, channel 3 at even and the magnitude at odd positions. The
        // loop below compares each entry with the first of its kind through n % 2.
        lookups << dataset->getChannel(3)->normalise(probe) << dataset->getChannel(magnitudeSlot)->normalise(probe);
    }
    for (int n = 2; n < lookups.size(); ++n)
        QCOMPARE(lookups[n], lookups[n % 2]);
    // The longest vector is at timestep 3 in the last column and first row, with velocity (9, -3,
    // 1.5). The magnitude's range has to come from the lengths themselves, as it is not stored in
    // the files.
    QCOMPARE(dataset->getChannel(magnitudeSlot)->getMax(),
             Dataset::vectorLength(float(count + columns - 1), float(-(count - 1)), 0.5f * (count - 1)));

    // Back to each timestep's own range, at once and without a new scan.
    series.setRangeMode(TimeSeries::ThisTimestep);
    QCOMPARE(rangesChanged.size(), 2);
    QCOMPARE(dataset->getChannel(3)->getMin(), channelMinOver(3, 1, 1));
    QCOMPARE(dataset->getChannel(3)->getMax(), channelMaxOver(3, 1, 1));
    series.setRangeMode(TimeSeries::AllTimesteps);
    QCOMPARE(rangesChanged.size(), 3);
    // The scan result is kept, so switching back restores the maximum of 50 at once, and the
    // number of progress reports does not grow.
    QCOMPARE(dataset->getChannel(3)->getMax(), channelMaxOver(3, 0, count - 1));
    QCOMPARE(progressed.size(), reports);
}

void TestTimeSeries::rangeScanCountsOnlyNumbers()
{
    const QString base = freshBase();
    auto dataset = loadQuietly(writeSeries(base, 4, 4));
    QVERIFY(dataset);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Timestep 1 is rewritten with NaN in column 2 of channel 3 and one infinity in channel 4, and
    // the file of timestep 3 is deleted. The dataset itself was loaded before from timestep 0,
    // which is untouched.
    DatasetFiles hostile = evolvingFiles(4);
    hostile.record = [nan, infinity](int i, int j) {
        std::vector<float> record = evolvingRecord(i, j, 1);
        record[3] = i == 2 ? nan : record[3];
        record[4] = i == 3 && j == 1 ? infinity : record[4];
        return record;
    };
    hostile.writeTimestep(base, 1);
    QFile::remove(base + ".00003.dat");

    TimeSeries series;
    series.setDataset(dataset.get());
    ConsoleCapture console;
    series.setRangeMode(TimeSeries::AllTimesteps);
    QTRY_VERIFY_WITH_TIMEOUT(series.rangeScan().isComplete(), 10000);
    console.stop();
    QVERIFY(console.out().find("gathered (1 data files could not be read).\n") != std::string::npos);
    QCOMPARE(series.rangeScan().unreadableTimesteps(), 1);
    const ChannelRanges &ranges = series.rangeScan().result();
    QCOMPARE(ranges.timesteps(), 3);
    // NaN must not enter the range. The expected limits 0 and 40 come from timesteps 0 and 2, so
    // the nodes lost to NaN at timestep 1 do not change them.
    QCOMPARE(ranges.channelMin(3), channelMinOver(3, 0, 2));
    QCOMPARE(ranges.channelMax(3), channelMaxOver(3, 0, 2));
    // Infinity counts as a value, unlike NaN, and becomes the maximum of its channel.
    QCOMPARE(ranges.channelMax(4), infinity);
    // The timestep with them shows, and its channel ranges hold numbers only.
    ConsoleCapture quiet;
    QVERIFY(series.showTimestep(1));
    QVERIFY(std::isfinite(dataset->getChannel(3)->getMin()));
    QVERIFY(std::isfinite(dataset->getChannel(3)->getMax()));
    QCOMPARE(dataset->getChannel(4)->getMax(), infinity);
}

// A scan and a read-ahead under way when another dataset takes over: both
// are stopped and waited for, and nothing of the old dataset arrives later.
void TestTimeSeries::newDatasetDropsWorkOfTheOld()
{
    const int many = 400;
    const QString oldBase = freshBase();
    {
        ConsoleCapture quiet;
        writeSeries(oldBase, many, 2);
        // From timestep 2 on the old files hold values of timesteps beyond 1000, so channel 3 is
        // above 10000 there. A single one reaching the new dataset's range, which ends at 40,
        // would be noticed.
        for (int t = 2; t < many; ++t)
            evolvingFiles(many, 1000 + t).writeTimestep(oldBase, t);
    }
    auto oldDataset = loadQuietly(oldBase + ".gri");
    auto newDataset = loadQuietly(writeSeries(freshBase(), 3, 3));
    QVERIFY(oldDataset && newDataset);

    TimeSeries series;
    QSignalSpy progressed(&series, &TimeSeries::rangeScanProgressed);
    QSignalSpy finished(&series, &TimeSeries::rangeScanFinished);
    ConsoleCapture quiet;
    // The mode is set before there is a dataset, so attaching one has to start the scan by itself.
    series.setRangeMode(TimeSeries::AllTimesteps);
    series.setDataset(oldDataset.get());
    QVERIFY(series.rangeScan().isRunning());
    QVERIFY(series.showNext());
    series.setDataset(newDataset.get());
    // The old dataset is destroyed right after the switch. Background work still holding on to it
    // would then use freed memory, so setDataset() must have ended that work.
    oldDataset.reset();
    progressed.clear();

    QTRY_VERIFY_WITH_TIMEOUT(series.rangeScan().isComplete(), 10000);
    // The spy was not cleared, so this also shows that the interrupted scan of the old dataset did
    // not announce an end.
    QCOMPARE(finished.size(), 1);
    // The second argument is the total number of timesteps: reports after the switch must speak of
    // 3, not of the old 400.
    for (const QList<QVariant> &report : progressed)
        QCOMPARE(report.at(1).toInt(), 3);
    QCOMPARE(series.rangeScan().result().channelMax(3), channelMaxOver(3, 0, 2));
    QCOMPARE(series.currentTimestep(), 0);
    QVERIFY(series.showNext());
    QVERIFY(holdsTimestep(*newDataset, 1));
    QCOMPARE(newDataset->getChannel(3)->getMax(), channelMaxOver(3, 0, 2));

    // A complete scan belongs to its dataset: the next one scans afresh.
    auto otherDataset = loadQuietly(writeSeries(freshBase(), 2, 2));
    QVERIFY(otherDataset);
    series.setDataset(otherDataset.get());
    // The range of the previous dataset must not be applied to this one while its own scan is
    // still running.
    QVERIFY(!series.allTimestepRangeApplied());
    QTRY_VERIFY_WITH_TIMEOUT(series.rangeScan().isComplete(), 10000);
    QCOMPARE(series.rangeScan().result().timesteps(), 2);
}

// A header that declares far more timesteps than there are files: the scan
// stops after a run of missing files and says so, reporting progress a
// bounded number of times; the ranges are those of the files that exist.
void TestTimeSeries::declaredCountFarBeyondTheFiles()
{
    // Large enough that trying each declared file would not end within the time limit below.
    const int declared = 300000000;
    auto dataset = loadQuietly(writeSeries(freshBase(), declared, 2));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    QCOMPARE(series.timestepCount(), declared);
    QSignalSpy progressed(&series, &TimeSeries::rangeScanProgressed);
    QSignalSpy finished(&series, &TimeSeries::rangeScanFinished);
    ConsoleCapture console;
    series.setRangeMode(TimeSeries::AllTimesteps);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 60000);
    console.stop();
    const RangeScan &scan = series.rangeScan();
    QVERIFY(scan.isComplete() && scan.stoppedEarly());
    // The scan covers the two existing files and then the run of missing ones. The message names
    // timesteps 2 to 65 as unreadable, a run of 64, so 66 timesteps are scanned in all.
    QCOMPARE(scan.scannedTimesteps(), 2 + RangeScan::missingRunLimit);
    QCOMPARE(scan.unreadableTimesteps(), RangeScan::missingRunLimit);
    QCOMPARE(scan.result().timesteps(), 2);
    QCOMPARE(scan.result().channelMax(3), channelMaxOver(3, 0, 1));
    QVERIFY2(progressed.size() <= 101, qPrintable(QString::number(progressed.size())));
    QCOMPARE(console.out(), "- Gathering value ranges over timesteps 0 to 299999999 ...\n"
                            "- Value ranges over timesteps 0 to 299999999 gathered from timesteps 0 to 1 only: the "
                            "data files of timesteps 2 to 65 could not be read, so the scan stopped there.\n");
    // A scan that stopped early still counts as complete, and its ranges are applied to the
    // dataset.
    QVERIFY(series.allTimestepRangeApplied());
    QCOMPARE(dataset->getChannel(3)->getMax(), channelMaxOver(3, 0, 1));
}

// Progress comes in a bounded number of reports, not one per timestep: the
// window has a few updates to show, whatever the count.
void TestTimeSeries::longScanReportsAFewTimes()
{
    const int timesteps = 1500;
    auto dataset = loadQuietly(writeSeries(freshBase(), timesteps, timesteps));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    QSignalSpy progressed(&series, &TimeSeries::rangeScanProgressed);
    QSignalSpy finished(&series, &TimeSeries::rangeScanFinished);
    ConsoleCapture quiet;
    series.setRangeMode(TimeSeries::AllTimesteps);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 120000);
    quiet.stop();
    // With a file for each timestep there is no missing run to end the scan, so it has to reach
    // the last one.
    QCOMPARE(series.rangeScan().scannedTimesteps(), timesteps);
    QVERIFY(!series.rangeScan().stoppedEarly());
    QVERIFY2(!progressed.isEmpty() && progressed.size() <= 101, qPrintable(QString::number(progressed.size())));
    // However few reports there are, the last one must carry the full count, or a progress display
    // would stop short of the end.
    QCOMPARE(progressed.last().at(0).toInt(), timesteps);
}

// The sample's timesteps: the velocity derives from the stream function in
// every one (u = d psi / dy, v = -d psi / dx), the field changes from one
// timestep to the next and comes back after half a period.
void TestTimeSeries::sampleGyreSwaysOverOnePeriod()
{
    // The sample dataset is found through an environment variable, and the test fails with a
    // message when it is not set.
    const QString folder = qEnvironmentVariable("ONDREVO_DAT_DIR");
    QVERIFY2(!folder.isEmpty(), "ONDREVO_DAT_DIR is not set");
    ConsoleCapture quiet;
    Dataset dataset;
    QVERIFY(DatasetLoader::load(dataset, (folder + "/periodic_gyre.gri").toStdString(), false));
    const TimestepSource source(dataset);
    QCOMPARE(source.declaredCount(), 50);
    const std::shared_ptr<TimestepData> first = source.read(0);
    const std::shared_ptr<TimestepData> sway = source.read(12);
    const std::shared_ptr<TimestepData> half = source.read(25);
    QVERIFY(first->isRead() && sway->isRead() && half->isRead());
    QVERIFY(source.read(49)->isRead());
    // The header declares 50 timesteps, numbered 0 to 49, so 50 is the first that cannot be read.
    QVERIFY(!source.read(50)->isRead());
    // Guards the comparison below: a field that did not change at all would also match itself
    // after half a period.
    QVERIFY(first->channels[0] != sway->channels[0]);
    for (size_t k = 0; k < first->channels.size(); ++k) {
        // Samples one node in 97 of each channel instead of comparing them all.
        for (size_t n = 0; n < first->channels[k].size(); n += 97)
            QVERIFY(std::fabs(first->channels[k][n] - half->channels[k][n]) < 1e-6f);
    }

    const GridGeometry &grid = *dataset.getGrid();
    const std::vector<float> &u = sway->channels[0];
    const std::vector<float> &v = sway->channels[1];
    const std::vector<float> &psi = sway->channels[3];
    int checked = 0;
    // The loops leave out the border nodes, because the differences below need a neighbour on both
    // sides.
    for (int i = 1; i < grid.getDimX() - 1; i += 7) {
        for (int j = 1; j < grid.getDimY() - 1; j += 5) {
            // Goes through the grid for the index, so the check holds for either storage order of
            // the nodes.
            const auto at = [&grid](int column, int row) { return size_t(grid.getIndex(column, row)); };
            const float dx = grid.getPositionX(int(at(i + 1, j))) - grid.getPositionX(int(at(i - 1, j)));
            const float dy = grid.getPositionY(int(at(i, j + 1))) - grid.getPositionY(int(at(i, j - 1)));
            // Central difference: the change of psi between the two neighbours divided by the
            // distance between them, which also works where rows are not evenly spaced.
            const float dpsiDy = (psi[at(i, j + 1)] - psi[at(i, j - 1)]) / dy;
            const float dpsiDx = (psi[at(i + 1, j)] - psi[at(i - 1, j)]) / dx;
            QVERIFY(std::fabs(u[at(i, j)] - dpsiDy) < 0.01f);
            // The sum is used because v is minus the derivative, so the two cancel.
            QVERIFY(std::fabs(v[at(i, j)] + dpsiDx) < 0.01f);
            ++checked;
        }
    }
    // Makes sure enough nodes were compared; on a very small grid the loops would pass with little
    // or nothing checked.
    QVERIFY(checked > 400);
}

void TestTimeSeries::playbackStopsAtTheEnd()
{
    Playback playback;
    playback.setCount(4);
    QSignalSpy due(&playback, &Playback::timestepDue);
    QSignalSpy playing(&playback, &Playback::playingChanged);
    // The playback announces the timestep that is due and learns separately which one is shown.
    // Connecting the two here stands in for a viewer that shows each timestep at once.
    connect(&playback, &Playback::timestepDue, &playback, &Playback::setCurrent);
    playback.setCurrent(1);
    playback.play();
    QVERIFY(playback.isPlaying());
    // The event loop does not run in this test, so the timer cannot fire and the ticks are exactly
    // these calls. From timestep 1 they announce 2 and 3, the third stops the playback and the
    // last two do nothing.
    for (int tick = 0; tick < 5; ++tick)
        playback.advance();
    QCOMPARE(due.size(), 2);
    QCOMPARE(due[0].at(0).toInt(), 2);
    QCOMPARE(due[1].at(0).toInt(), 3);
    QVERIFY(!playback.isPlaying());
    // One change for the start and one for the stop; the ticks after the stop must not report it
    // again.
    QCOMPARE(playing.size(), 2);
    QCOMPARE(playing.last().at(0).toBool(), false);

    // Play at the end starts over from the first timestep.
    playback.play();
    playback.advance();
    QCOMPARE(due.last().at(0).toInt(), 0);
    playback.pause();
    // A tick that arrives after pausing is ignored, so the count stays at three.
    playback.advance();
    QCOMPARE(due.size(), 3);
}

void TestTimeSeries::playbackWrapsWithLoop()
{
    Playback playback;
    playback.setCount(3);
    playback.setLoop(true);
    QSignalSpy due(&playback, &Playback::timestepDue);
    connect(&playback, &Playback::timestepDue, &playback, &Playback::setCurrent);
    playback.play();
    for (int tick = 0; tick < 7; ++tick)
        playback.advance();
    QList<int> order;
    for (const QList<QVariant> &report : due)
        order << report.at(0).toInt();
    // Playback starts from timestep 0, which is already shown, so the first one announced is 1,
    // and after 2 comes 0 again.
    QCOMPARE(order, QList<int>({1, 2, 0, 1, 2, 0, 1}));
    QVERIFY(playback.isPlaying());
    // A single timestep has nothing to play.
    playback.setCount(1);
    // Lowering the count to one while playing stops the playback, even with looping on.
    QVERIFY(!playback.isPlaying());
    playback.play();
    QVERIFY(!playback.isPlaying());
}

void TestTimeSeries::playbackRunsOnItsTimer()
{
    Playback playback;
    QCOMPARE(playback.rate(), 10.0);
    QCOMPARE(playback.interval(), 100);
    playback.setRate(0.0);
    // The interval is 1000 divided by the rate, in milliseconds. A rate of zero gives ten seconds
    // instead of a division by zero, while 200 per second gives 5.
    QCOMPARE(playback.interval(), 10000);
    playback.setRate(200.0);
    QCOMPARE(playback.interval(), 5);

    auto dataset = loadQuietly(writeSeries(freshBase(), 5, 5));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    playback.setCount(series.timestepCount());
    // Closes the loop: the playback announces a timestep, the series shows it, and its signal
    // moves the playback's current timestep on. Without the second connection the playback would
    // not learn that it has advanced.
    connect(&playback, &Playback::timestepDue, &series, &TimeSeries::showTimestep);
    connect(&series, &TimeSeries::timestepShown, &playback, &Playback::setCurrent);
    QSignalSpy shown(&series, &TimeSeries::timestepShown);
    ConsoleCapture console;
    playback.play();
    QTRY_VERIFY_WITH_TIMEOUT(!playback.isPlaying(), 10000);
    console.stop();
    // Timestep 0 was shown from the start, so playing a series of five shows four more.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(series.currentTimestep(), 4);
    QVERIFY(holdsTimestep(*dataset, 4));
    QCOMPARE(console.out(), shownLine(1, 4) + shownLine(2, 4) + shownLine(3, 4) + shownLine(4, 4));
}

void TestTimeSeries::playbackStopsWhenATimestepFails()
{
    const QString base = freshBase();
    auto dataset = loadQuietly(writeSeries(base, 6, 3));
    QVERIFY(dataset);
    TimeSeries series;
    series.setDataset(dataset.get());
    Playback playback;
    playback.setCount(series.timestepCount());
    // With looping on the playback does not stop by itself, so only the failure signal can end it
    // here.
    playback.setLoop(true);
    connect(&playback, &Playback::timestepDue, &series, &TimeSeries::showTimestep);
    connect(&series, &TimeSeries::timestepShown, &playback, &Playback::setCurrent);
    connect(&series, &TimeSeries::timestepFailed, &playback, &Playback::pause);
    ConsoleCapture console;
    playback.play();
    // Files 0 to 2 exist. The ticks show 1 and 2, the third fails at 3 and pauses the playback,
    // and the remaining two do nothing, so the error appears once.
    for (int tick = 0; tick < 5; ++tick)
        playback.advance();
    console.stop();
    QVERIFY(!playback.isPlaying());
    QCOMPARE(series.currentTimestep(), 2);
    QVERIFY(holdsTimestep(*dataset, 2));
    QCOMPARE(console.err(), "+ Error reading dat file:" + (base + ".00003.dat").toStdString() + "\n\n");
}

void TestTimeSeries::onlyTheChannelsShownAreRead_data()
{
    QTest::addColumn<bool>("velocity");
    QTest::newRow("with a velocity") << true;
    QTest::newRow("without velocity") << false;
}

// Of a file of many channels only the velocity and the channel shown are
// read, for the timestep shown, the one read ahead and the range scan; a
// channel chosen is read then, and the dataset holds nothing else.
void TestTimeSeries::onlyTheChannelsShownAreRead()
{
    QFETCH(bool, velocity);
    const std::set<int> velocitySlots = velocity ? std::set<int>{0, 1, 2} : std::set<int>{};
    // Takes the set by value and returns the extended copy, so the set passed in stays as it was.
    auto with = [](std::set<int> channels, int channel) {
        channels.insert(channel);
        return channels;
    };
    // Shared with the dataset, so the test can still look into the read log after handing the
    // reader over.
    auto reader = std::make_shared<CountingReader>(velocity);
    Dataset dataset;
    {
        ConsoleCapture quiet;
        QVERIFY(dataset.open(reader));
    }
    QCOMPARE(dataset.hasVelocity(), velocity);
    // Without a velocity the first scalar channel, number 3, is read on opening, so the dataset
    // has something to show.
    const std::set<int> first = velocity ? velocitySlots : std::set<int>{3};
    bool right = false;
    QCOMPARE(channelsHeld(dataset, 0, right), first);
    QVERIFY(right);
    QCOMPARE(reader->channelsRead(), first);

    TimeSeries series;
    series.setDataset(&dataset);
    ConsoleCapture quiet;
    QVERIFY(series.showTimestep(1));
    QCOMPARE(channelsHeld(dataset, 1, right), first);
    QVERIFY(right);

    // Another channel: read now for timestep 1, then with every timestep.
    QVERIFY(series.showChannel(7));
    // Choosing a channel adds it to what is held for the current timestep. Without a velocity that
    // leaves 3 and 7, and channel 3 goes away at the next timestep, as the check after it shows.
    QCOMPARE(channelsHeld(dataset, 1, right), with(first, 7));
    QVERIFY(right);
    QVERIFY(series.showTimestep(2));
    QCOMPARE(channelsHeld(dataset, 2, right), with(velocitySlots, 7));
    QVERIFY(right);

    // The range over all timesteps covers the channel shown.
    QSignalSpy finished(&series, &TimeSeries::rangeScanFinished);
    series.setRangeMode(TimeSeries::AllTimesteps);
    QVERIFY(finished.wait(10000));
    QCOMPARE(dataset.getChannel(7)->getMin(), CountingReader::value(7, 0, 0));
    // The smallest value is at node 0 of timestep 0 and the largest at the last node of timestep
    // 2, here 700 and 2711, so both ends of the series must have been scanned.
    QCOMPARE(dataset.getChannel(7)->getMax(), CountingReader::value(7, CountingReader::nodes - 1, 2));
    // Choosing another one gathers its range as well.
    QVERIFY(series.showChannel(5));
    // The wait counts signals emitted from now on, so the scan for channel 5 has to finish through
    // the event loop and not inside showChannel().
    QVERIFY(finished.wait(10000));
    QCOMPARE(dataset.getChannel(5)->getMin(), CountingReader::value(5, 0, 0));
    QCOMPARE(dataset.getChannel(5)->getMax(), CountingReader::value(5, CountingReader::nodes - 1, 2));

    std::set<int> everShown = with(with(first, 7), 5);
    // The log covers the whole test, including the read-ahead and both scans. With a velocity it
    // holds channels 0, 1, 2, 5 and 7, without one 3, 5 and 7.
    QCOMPARE(reader->channelsRead(), everShown);
    series.setDataset(nullptr);
}

// Runs the tests under a QCoreApplication, which provides the event loop for timers and queued
// signals without needing a display.
QTEST_GUILESS_MAIN(TestTimeSeries)
#include "test_timeseries.moc"
