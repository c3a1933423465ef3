#include "dataset/Dataset.h"

#include "dataset/ClosedLongitudeReader.h"
#include "dataset/LongitudeCircle.h"

#include "dataset/LoadProgress.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

bool isSlot(int slot)
{
    return slot >= 0 && slot < Dataset::slotCount;
}

} // namespace

Dataset::~Dataset()
{
    discard();
}

bool Dataset::open(std::shared_ptr<DatasetReader> newReader)
{
    if (hasChannels() || !newReader) {
        std::cerr << "+ A dataset is loaded only once; load into a new one." << std::endl << std::endl;
        return false;
    }
    velocityPairCandidates.clear();
    try {
        return readThrough(std::move(newReader));
    } catch (const LoadCancelled &) {
        // Cancelled from outside: nothing of the dataset stays.
        discard();
        return false;
    }
}

bool Dataset::readThrough(std::shared_ptr<DatasetReader> newReader)
{
    // The grid file holds 12 bytes per node, timestep 0 at least as many.
    LoadProgress::setStage(0.0, 0.4);
    if (!newReader->open(grid)) {
        velocityPairCandidates = newReader->velocityPairCandidates();
        discard();
        return false;
    }
    // A map around the whole globe gets the cell across its seam, unless its
    // file holds that column already.
    if (ClosedLongitudeReader::closesAround(grid, newReader->isGeographic()))
        newReader = std::make_shared<ClosedLongitudeReader>(std::move(newReader), grid);
    periodic = newReader->isGeographic() && grid.isRectilinear() && !grid.isFlipped()
               && LongitudeCircle::carriesSeam(grid.getColumnXs());
    channelCount = newReader->channelCount();
    timesteps = newReader->declaredTimesteps();
    if (channelCount < velocityChannels || channelCount > slotCount) {
        discard();
        return false;
    }
    LoadProgress::report(1, 1);
    LoadProgress::setStage(0.4, 1.0);
    std::vector<std::vector<float>> values;
    if (!newReader->readFirstTimestep(values) || static_cast<int>(values.size()) != channelCount) {
        discard();
        return false;
    }
    for (int k = 0; k < channelCount; ++k) {
        // The channel takes the values read, never allocating a second array.
        if (createChannelHolding(std::move(values[static_cast<size_t>(k)])) < 0) {
            discard();
            return false;
        }
    }
    geographic = newReader->isGeographic();
    reader = std::move(newReader);
    return true;
}

std::string Dataset::getChannelName(int slot) const
{
    return reader && slot >= 0 && slot < channelCount ? reader->channelName(slot) : std::string();
}

std::string Dataset::getChannelUnits(int slot) const
{
    return reader && slot >= 0 && slot < channelCount ? reader->channelUnits(slot) : std::string();
}

std::string Dataset::getTimestepLabel(int timestep) const
{
    return reader ? reader->timestepLabel(timestep) : std::string();
}

bool Dataset::hasChannels() const
{
    for (const auto &slot : channels) {
        if (slot)
            return true;
    }
    return false;
}

void Dataset::discard()
{
    for (int k = 0; k < slotCount; ++k) {
        if (channels[k])
            deleteChannel(k);
    }
    grid.clear();
    channelCount = 0;
    timesteps = 0;
    reader.reset();
    geographic = false;
    periodic = false;
}

int Dataset::freeSlot() const
{
    for (int k = 0; k < slotCount; ++k) {
        if (!channels[k])
            return k;
    }
    std::cerr << "There is no free channel slot!" << std::endl;
    return -1;
}

int Dataset::createChannel()
{
    const int k = freeSlot();
    if (k >= 0) {
        std::cout << "Creating channel at " << k << " ... ";
        channels[k].reset(new DataChannel(&grid));
    }
    return k;
}

int Dataset::createChannelHolding(std::vector<float> &&values)
{
    const int k = freeSlot();
    if (k < 0)
        return -1;
    if (values.size() != static_cast<size_t>(grid.getNodeCount())) {
        std::cerr << "+ " << values.size() << " values do not fit a grid of " << grid.getNodeCount() << " nodes."
                  << std::endl;
        return -1;
    }
    std::cout << "Creating channel at " << k << " ... ";
    channels[k].reset(new DataChannel(&grid, std::move(values), true));
    return k;
}

void Dataset::deleteChannel(int slot)
{
    if (!isSlot(slot) || !channels[slot]) {
        std::cout << "Tried to delete a non-existing channel at " << slot << "." << std::endl;
        return;
    }
    std::cout << "Deleting channel at " << slot << " ... ";
    channels[slot].reset();
    magnitudeSources[slot] = MagnitudeSources();
}

DataChannel *Dataset::getChannel(int slot) const
{
    return isSlot(slot) ? channels[slot].get() : nullptr;
}

int Dataset::createPositionChannel(int component)
{
    if (component < 0 || component > 2) {
        std::cerr << "+ No position channel for component " << component
                  << ": components are 0 (x), 1 (y) and 2 (z)." << std::endl;
        return -1;
    }
    const int slot = freeSlot();
    if (slot < 0)
        return -1;
    // The grid holds the coordinates already (as axes when it is rectilinear).
    std::cout << "Creating channel at " << slot << " ... ";
    channels[slot].reset(new DataChannel(&grid, DataChannel::NodeCoordinate{component}));
    return slot;
}

int Dataset::createMagnitudeChannel(int a, int b, int c)
{
    const DataChannel *first = getChannel(a);
    const DataChannel *second = getChannel(b);
    const DataChannel *third = c >= 0 ? getChannel(c) : nullptr;
    if (!first || !second || (c >= 0 && !third)) {
        std::cerr << "+ No magnitude channel from slots " << a << ", " << b << ", " << c
                  << ": a source slot holds no channel." << std::endl;
        return -1;
    }
    const int slot = createChannel();
    if (slot < 0)
        return -1;
    magnitudeSources[slot] = MagnitudeSources{a, b, third ? c : -1};
    computeMagnitude(slot);
    return slot;
}

void Dataset::computeMagnitude(int slot)
{
    const MagnitudeSources &sources = magnitudeSources[slot];
    const DataChannel *first = getChannel(sources.a);
    const DataChannel *second = getChannel(sources.b);
    const DataChannel *third = sources.c >= 0 ? getChannel(sources.c) : nullptr;
    if (!first || !second || (sources.c >= 0 && !third))
        return;   // a source was deleted since: the values stay as they were
    // Recomputed values replace the old ones whole: so does their range.
    channels[slot]->recompute([&](int n) {
        const float z = third ? third->getValue(n) : 0.0f;
        return vectorLength(first->getValue(n), second->getValue(n), z);
    });
}

float Dataset::vectorLength(float a, float b, float c)
{
    const double x = a;
    const double y = b;
    const double z = c;
    return std::sqrt(static_cast<float>(x * x + y * y + z * z));
}

bool Dataset::replaceFileChannels(std::vector<std::vector<float>> &values)
{
    if (static_cast<int>(values.size()) != channelCount)
        return false;
    for (int k = 0; k < channelCount; ++k) {
        if (!channels[k] || static_cast<int>(values[k].size()) != channels[k]->getValueCount())
            return false;
    }
    for (int k = 0; k < channelCount; ++k)
        channels[k]->replaceValues(std::move(values[k]));
    for (int slot = 0; slot < slotCount; ++slot) {
        if (channels[slot] && magnitudeSources[slot].a >= 0)
            computeMagnitude(slot);
    }
    return true;
}

int Dataset::findMagnitudeChannel(int a, int b, int c) const
{
    for (int slot = 0; slot < slotCount; ++slot) {
        const MagnitudeSources &sources = magnitudeSources[slot];
        if (channels[slot] && sources.a == a && sources.b == b && sources.c == c)
            return slot;
    }
    return -1;
}
