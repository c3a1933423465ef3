#include "timeseries/RangeScan.h"

#include <QtConcurrent/QtConcurrentRun>

RangeScan::RangeScan(QObject *parent)
    : QObject(parent)
{
    worker.setMaxThreadCount(1);
    connect(this, &RangeScan::workerStep, this, &RangeScan::workerProgressed, Qt::QueuedConnection);
    connect(this, &RangeScan::workerDone, this, &RangeScan::workerFinished, Qt::QueuedConnection);
}

RangeScan::~RangeScan()
{
    cancel();
    worker.waitForDone();
}

void RangeScan::start(const TimestepSource &source)
{
    cancel();
    complete = false;
    running = true;
    cancelled = false;
    const unsigned scanNumber = ++currentScan;
    outcome = std::make_shared<Outcome>();
    outcome->ranges = ChannelRanges(source.channelCount());
    pending = QtConcurrent::run(&worker, [this, source, scanNumber, results = outcome]() {
        scan(source, scanNumber, results);
    });
}

void RangeScan::cancel()
{
    cancelled = true;
    pending.waitForFinished();
    pending = QFuture<void>();
    // Reports already queued by the cancelled scan carry its number and are dropped.
    ++currentScan;
    running = false;
    outcome.reset();
    complete = false;
    ranges = ChannelRanges();
    unreadable = 0;
}

// Worker thread: touches only its arguments, the cancel flag and the two
// signals, which queue their reports to the owner's thread.
void RangeScan::scan(const TimestepSource &source, unsigned scanNumber, std::shared_ptr<Outcome> results)
{
    const int total = source.declaredCount();
    for (int timestep = 0; timestep < total; ++timestep) {
        if (cancelled)
            return;
        const std::shared_ptr<TimestepData> data = source.read(timestep);
        if (data->isRead())
            results->ranges.include(data->channels);
        else
            ++results->unreadable;
        emit workerStep(scanNumber, timestep + 1, total);
    }
    emit workerDone(scanNumber);
}

void RangeScan::workerProgressed(unsigned scanNumber, int done, int total)
{
    if (scanNumber == currentScan)
        emit progressed(done, total);
}

void RangeScan::workerFinished(unsigned scanNumber)
{
    if (scanNumber != currentScan || !outcome)
        return;
    pending.waitForFinished();
    ranges = outcome->ranges;
    unreadable = outcome->unreadable;
    outcome.reset();
    running = false;
    complete = true;
    emit finished();
}
