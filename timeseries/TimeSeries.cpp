/*
 * Moves a dataset, which it does not own, through its timesteps. showTimestep takes a timestep
 * from the loader, swaps its arrays into the dataset, gives the old arrays back for reuse, tells
 * listeners and has a neighbouring timestep read ahead. In AllTimesteps mode a RangeScan gathers
 * ranges over the whole series, and each shown timestep's own ranges are widened by its result.
 * Changing the dataset drops the scan, the pending request and the preparation before the loader
 * gets its new source.
 */
#include "timeseries/TimeSeries.h"

#include "dataset/Dataset.h"

#include <iostream>

TimeSeries::TimeSeries(QObject *parent)
    : QObject(parent)
{
    connect(&scan, &RangeScan::progressed, this, &TimeSeries::rangeScanProgressed);
    connect(&scan, &RangeScan::finished, this, &TimeSeries::rangeScanCompleted);
}

// Members stop their workers in their destructors, before the dataset (not
// owned) may be gone; nothing here reads it.
TimeSeries::~TimeSeries() = default;

void TimeSeries::setDataset(Dataset *newDataset)
{
    scan.cancel();
    requested = -1;   // a request was for the old dataset
    dataset = newDataset;
    current = 0;
    shownPreparation.reset();
    timestepLoader.setSource(dataset ? TimestepSource(*dataset) : TimestepSource());
    timestepLoader.setPreparation(dataset && preparationFactory ? preparationFactory(*dataset)
                                                                : TimestepLoader::Preparation());
    emit datasetChanged(timestepCount());
    if (!hasTimesteps())
        return;
    timestepLoader.prefetch(1);
    startRangeScanIfNeeded();
}

std::string TimeSeries::timestepLabel(int timestep) const
{
    return dataset ? dataset->getTimestepLabel(timestep) : std::string();
}

// A dataset declaring 0 or 1 timesteps counts as one; without a dataset the count is 0.
int TimeSeries::timestepCount() const
{
    if (!dataset)
        return 0;
    const int declared = dataset->getTimesteps();
    return declared > 1 ? declared : 1;
}

bool TimeSeries::allTimestepRangeApplied() const
{
    return mode == AllTimesteps && scan.isComplete();
}

bool TimeSeries::showTimestep(int timestep)
{
    if (!dataset || timestep < 0 || timestep >= timestepCount())
        return false;
    // Already shown: this is a success, but nothing is read and no signal is sent.
    if (timestep == current)
        return true;
    shownPreparation.reset();
    std::shared_ptr<TimestepData> data = timestepLoader.take(timestep);
    // On failure current keeps its value, so showNext would ask for the same timestep again.
    if (!data->isRead() || !dataset->replaceFileChannels(data->channels)) {
        std::cerr << timestepLoader.getSource().unreadableLine(timestep) << std::endl << std::endl;
        emit timestepFailed(timestep);
        return false;
    }
    // Listeners can fetch this with takeShownPreparation only while valuesReplaced is being
    // emitted; whatever is left is dropped right after.
    shownPreparation = std::move(data->prepared);
    // The old values, swapped out of the dataset, are filled again by the next read.
    timestepLoader.recycle(std::move(data->channels));
    const int shownBefore = current;
    current = timestep;
    // The new values came with their own ranges.
    widenToAllTimestepRanges();
    emit valuesReplaced();
    shownPreparation.reset();
    std::cout << "- Timestep " << current << " shown (timesteps 0 to " << timestepCount() - 1 << ")."
              << std::endl;
    emit timestepShown(current);
    timestepLoader.prefetch(prefetchTarget(shownBefore));
    return true;
}

std::shared_ptr<TimestepPreparation> TimeSeries::takeShownPreparation()
{
    return std::move(shownPreparation);
}

// Ahead in the direction of travel: the one before after a step back,
// otherwise the one after, wrapping from the last timestep to the first as a
// looping playback does.
int TimeSeries::prefetchTarget(int shownBefore) const
{
    // With 5 timesteps, going from 3 to 2 reads 1 ahead, 3 to 4 reads 0, and a step back from 1 to
    // 0 reads 1, because nothing lies before 0.
    const int count = timestepCount();
    if (current == shownBefore - 1 && current > 0)
        return current - 1;
    return (current + 1) % count;
}

// Collapses a burst into one read: if 3, 4 and 5 are requested before the event loop runs, only 5
// is shown. A requested value of -1 means nothing is pending, and a call queued before setDataset
// then finds nothing to do.
void TimeSeries::requestTimestep(int timestep)
{
    const bool queued = requested >= 0;
    requested = timestep;
    if (!queued)
        QMetaObject::invokeMethod(this, &TimeSeries::showRequested, Qt::QueuedConnection);
}

void TimeSeries::showRequested()
{
    const int timestep = requested;
    // Cleared before showing, so that a request made by a listener during showTimestep queues a
    // call of its own.
    requested = -1;
    if (timestep >= 0)
        showTimestep(timestep);
}

// Does not wrap: at the last timestep the number is out of range and showTimestep returns false.
bool TimeSeries::showNext()
{
    return showTimestep(current + 1);
}

bool TimeSeries::showPrevious()
{
    return showTimestep(current - 1);
}

bool TimeSeries::showFirst()
{
    return showTimestep(0);
}

bool TimeSeries::showLast()
{
    return showTimestep(timestepCount() - 1);
}

void TimeSeries::setRangeMode(int rangeMode)
{
    // Any value other than AllTimesteps selects ThisTimestep.
    const RangeMode chosen = rangeMode == AllTimesteps ? AllTimesteps : ThisTimestep;
    if (chosen == mode)
        return;
    mode = chosen;
    emit rangeModeChanged(mode);
    startRangeScanIfNeeded();
    // Runs for both modes: a finished scan is kept, so switching back and forth needs no second
    // one. If the scan is still going, rangeScanCompleted applies the ranges later.
    if (dataset && scan.isComplete()) {
        applyRanges();
        emit rangesChanged();
    }
}

bool TimeSeries::showChannel(int slot)
{
    if (!dataset)
        return false;
    const bool fileChannel = slot >= 0 && slot < dataset->getNumChannels();
    // Must be asked before readChannel, which may supply the values; the range is set up below
    // only for a channel that had none.
    const bool hadValues = dataset->holdsValues(slot);
    if (fileChannel && !dataset->readChannel(slot, current))
        return false;
    const std::vector<int> wanted = dataset->wantedChannels(slot);
    if (wanted != timestepLoader.getSource().wantedChannels()) {
        // Remembered before the wanted channels change, so that the same timestep is read ahead
        // again with the new set.
        const int ahead = timestepLoader.prefetchedTimestep();
        timestepLoader.setWantedChannels(wanted);
        if (ahead >= 0)
            timestepLoader.prefetch(ahead);
        if (fileChannel && (scan.isRunning() || scan.isComplete()) && !scan.covers(slot)) {
            // The ranges gathered are of another channel: gather this one's.
            scan.cancel();
            startRangeScanIfNeeded();
        }
    }
    if (fileChannel && !hadValues) {
        DataChannel *channel = dataset->getChannel(slot);
        channel->resetRange();
        // The scan may have finished without values for this channel; its range would then still
        // be the empty one (+inf, -inf).
        if (allTimestepRangeApplied() && scan.result().timestepsOf(slot) > 0)
            channel->includeRange(scan.result().channelMin(slot), scan.result().channelMax(slot));
    }
    return true;
}

void TimeSeries::startRangeScanIfNeeded()
{
    if (mode != AllTimesteps || !hasTimesteps() || scan.isRunning() || scan.isComplete())
        return;
    const TimestepSource &source = timestepLoader.getSource();
    std::cout << "- Gathering value ranges over timesteps 0 to " << timestepCount() - 1 << " ..."
              << std::endl;
    scan.start(source);
}

void TimeSeries::rangeScanCompleted()
{
    std::cout << "- Value ranges over timesteps 0 to " << timestepCount() - 1 << " gathered";
    if (scan.stoppedEarly()) {
        // The files that exist are gathered; the rest of the declared count is not searched.
        const int last = scan.scannedTimesteps() - 1;
        // If timesteps 0 to 9 are readable and 10 to 73 are not, the scan stops with 74 scanned,
        // so last is 73 and the ranges come from 73 - 64 = 9 and before.
        std::cout << " from timesteps 0 to " << last - RangeScan::missingRunLimit << " only: the data files of "
                  << "timesteps " << last - RangeScan::missingRunLimit + 1 << " to " << last
                  << " could not be read, so the scan stopped there";
    } else if (scan.unreadableTimesteps() > 0) {
        std::cout << " (" << scan.unreadableTimesteps() << " data files could not be read)";
    }
    std::cout << "." << std::endl;
    emit rangeScanFinished();
    // The mode may have changed while the scan ran; its result then waits for setRangeMode.
    if (mode == AllTimesteps && dataset) {
        applyRanges();
        emit rangesChanged();
    }
}

// Resets the ranges first because widening alone could never narrow them. In ThisTimestep mode the
// widening step returns at once, which leaves just the reset ranges.
void TimeSeries::applyRanges()
{
    const int fileChannels = dataset->getNumChannels();
    for (int slot = 0; slot < fileChannels; ++slot)
        dataset->getChannel(slot)->resetRange();
    const int magnitudeSlot = dataset->findMagnitudeChannel(0, 1, 2);
    if (magnitudeSlot >= 0)
        dataset->getChannel(magnitudeSlot)->resetRange();
    widenToAllTimestepRanges();
}

void TimeSeries::widenToAllTimestepRanges()
{
    if (!allTimestepRangeApplied())
        return;
    const ChannelRanges &ranges = scan.result();
    const int fileChannels = dataset->getNumChannels();
    // Bounded by both counts, since channelMin and channelMax index without a check.
    for (int slot = 0; slot < fileChannels && slot < ranges.channelCount(); ++slot)
        dataset->getChannel(slot)->includeRange(ranges.channelMin(slot), ranges.channelMax(slot));
    // Slots 0, 1 and 2 are the components whose length the scan measured, so its magnitude range
    // fits this channel; a negative slot means there is none.
    const int magnitudeSlot = dataset->findMagnitudeChannel(0, 1, 2);
    if (magnitudeSlot >= 0)
        dataset->getChannel(magnitudeSlot)->includeRange(ranges.magnitudeMin(), ranges.magnitudeMax());
}
