/*
 * Reads a dataset's timesteps on a worker thread and publishes their ranges to the owner once the
 * scan is done. Each start makes a new Outcome, which the worker fills, and a new scan number,
 * which its queued reports carry. The slots run on the owner's thread, drop reports of any other
 * number, and copy the Outcome into the members before finished is emitted.
 */
#include "timeseries/RangeScan.h"

#include <algorithm>

RangeScan::RangeScan(QObject *parent)
    : QObject(parent)
{
    // Queued explicitly: when the scan runs inside start() on the owner's thread, a direct call
    // would emit finished before start() returned.
    connect(this, &RangeScan::workerStep, this, &RangeScan::workerProgressed, Qt::QueuedConnection);
    connect(this, &RangeScan::workerDone, this, &RangeScan::workerFinished, Qt::QueuedConnection);
}

RangeScan::~RangeScan()
{
    // The job emits this object's signals, so it must end before the object goes. Cancelling first
    // shortens the wait to the read in progress.
    cancel();
    worker.waitForDone();
}

void RangeScan::start(const TimestepSource &source)
{
    cancel();
    complete = false;
    running = true;
    declared = source.declaredCount();
    wanted = source.wantedChannels();
    const unsigned scanNumber = ++currentScan;
    outcome = std::make_shared<Outcome>();
    outcome->ranges = ChannelRanges(source.channelCount());
    // The job holds its own copy of source and a share of the Outcome, so both outlive a cancel()
    // that resets outcome.
    worker.post([this, source, scanNumber, results = outcome]() { scan(source, scanNumber, results); });
}

bool RangeScan::covers(int channel) const
{
    // If no timestep could be read, every channel counts as covered, since no channel has values
    // to show for the scan.
    if (complete)
        return ranges.timestepsOf(channel) > 0 || scanned == unreadable;
    return running && std::find(wanted.begin(), wanted.end(), channel) != wanted.end();
}

void RangeScan::cancel()
{
    // The worker sees the flag before its next file; its reports carry the
    // old scan's number and are dropped.
    if (outcome)
        outcome->cancelled = true;
    ++currentScan;
    running = false;
    outcome.reset();
    complete = false;
    ranges = ChannelRanges();
    unreadable = 0;
    scanned = 0;
}

// Worker thread: touches only its arguments and the two signals, which
// queue their reports to the owner's thread.
void RangeScan::scan(const TimestepSource &source, unsigned scanNumber, const std::shared_ptr<Outcome> &results)
{
    const int total = source.declaredCount();
    int missingRun = 0;
    int nextReport = 1;
    for (int timestep = 0; timestep < total; ++timestep) {
        if (results->cancelled)
            return;
        const std::shared_ptr<TimestepData> data = source.read(timestep);
        if (data->isRead()) {
            results->ranges.include(data->channels);
            missingRun = 0;
        } else {
            ++results->unreadable;
            ++missingRun;
        }
        const int done = timestep + 1;
        results->scanned = done;
        if (missingRun >= missingRunLimit)
            break;
        // With 1000 timesteps the first report comes after 1, the next after 11 at the earliest.
        // If one still waits in the queue, the following timestep tries again. The last timestep
        // reports regardless.
        if (done == total || (done >= nextReport && !results->reportQueued.exchange(true))) {
            emit workerStep(scanNumber, done, total);
            nextReport = done + std::max(1, total / 100);
        }
    }
    emit workerDone(scanNumber);
}

void RangeScan::workerProgressed(unsigned scanNumber, int done, int total)
{
    if (scanNumber != currentScan || !outcome)
        return;
    outcome->reportQueued = false;
    emit progressed(done, total);
}

void RangeScan::workerFinished(unsigned scanNumber)
{
    if (scanNumber != currentScan || !outcome)
        return;
    // The worker wrote its last result before it queued this report.
    ranges = outcome->ranges;
    unreadable = outcome->unreadable;
    scanned = outcome->scanned;
    outcome.reset();
    running = false;
    complete = true;
    emit finished();
}
