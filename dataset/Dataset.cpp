/*
 * Loads a dataset through a reader and manages the slots its channels live in. open hands over to
 * readThrough, which fills the grid, reads the channels the first view needs and leaves empty
 * placeholders for others, which readChannel fills on demand. Position and magnitude channels are
 * added in free slots. magnitudeSources runs parallel to channels, so the two grow and clear
 * together, and replaceFileChannels uses it to recompute magnitudes after new values are swapped
 * in. The channels point to the grid member, so it must outlive them.
 */
#include "dataset/Dataset.h"

#include "dataset/ClosedLongitudeReader.h"
#include "dataset/LongitudeCircle.h"

#include "dataset/LoadProgress.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>

namespace {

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
    // discard leaves this list alone, so the candidates of a reader that failed to open stay
    // available after the failure. They are emptied here instead, at the next attempt.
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
    // Tested on the grid as it stands after any wrapping, so a column just appended is part of
    // what is examined.
    periodic = newReader->isGeographic() && grid.isRectilinear() && !grid.isFlipped()
               && LongitudeCircle::carriesSeam(grid.getColumnXs());
    channelCount = newReader->channelCount();
    timesteps = newReader->declaredTimesteps();
    velocity = newReader->hasVelocity();
    // Without a velocity the first scalar channel is shown first, so there must be one.
    if (channelCount < velocityChannels || (!velocity && channelCount <= velocityChannels)) {
        discard();
        return false;
    }
    LoadProgress::report(1, 1);
    LoadProgress::setStage(0.4, 1.0);
    // What the view shows first: the velocity's magnitude, or the first scalar channel.
    const std::vector<int> wanted = wantedChannels(velocity ? -1 : velocityChannels);
    std::vector<std::vector<float>> values;
    // The result must have one entry per file channel, whether read or not, because the loops
    // below index it by channel number.
    if (!newReader->readFirstChannels(wanted, values) || static_cast<int>(values.size()) != channelCount) {
        discard();
        return false;
    }
    // Only the channels asked for must hold values at this point; any other may come back empty
    // and becomes a placeholder below.
    for (int k : wanted) {
        if (values[static_cast<size_t>(k)].empty()) {
            std::cerr << newReader->unreadableTimestepLine(0) << std::endl << std::endl;
            discard();
            return false;
        }
    }
    // Starting from an empty list, each pass adds one channel, so file channel k lands in slot k,
    // which readChannel and replaceFileChannels rely on. A placeholder is an object without values
    // rather than a null entry; otherwise freeSlot would give its slot to the next channel.
    for (int k = 0; k < channelCount; ++k) {
        std::vector<float> &read = values[static_cast<size_t>(k)];
        if (read.empty()) {
            // Read when it is shown; the slot waits for it.
            channels.emplace_back(new DataChannel(&grid, std::vector<float>()));
            magnitudeSources.emplace_back();
            continue;
        }
        // The channel takes the values read, never allocating a second array.
        if (createChannelHolding(std::move(read)) < 0) {
            discard();
            return false;
        }
    }
    geographic = newReader->isGeographic();
    northUp = newReader->isNorthUp();
    std::vector<float> longitudes;
    std::vector<float> latitudes;
    if (newReader->nodeLongitudesLatitudes(longitudes, latitudes) && longitudes.size() == static_cast<std::size_t>(grid.getNodeCount()))
        nodeLocations = NodeLocations(std::move(longitudes), std::move(latitudes));
    if (newReader->velocityChoosable())
        velocityPairCandidates = newReader->velocityPairCandidates();
    // Stored only once everything else has succeeded. Until then the name, unit and label getters
    // return empty strings and readChannel refuses slots without values.
    reader = std::move(newReader);
    return true;
}

bool Dataset::holdsValues(int slot) const
{
    const DataChannel *channel = getChannel(slot);
    return channel && channel->holdsValues();
}

// Lists the file channels to read for a view of shownSlot. With a velocity, -1 gives {0, 1, 2},
// and scalar slot 4 in a file of 6 channels gives {0, 1, 2, 4}. A slot at or past channelCount
// adds nothing, since the reader knows only the file's channels.
std::vector<int> Dataset::wantedChannels(int shownSlot) const
{
    std::vector<int> wanted;
    if (velocity)
        wanted = {0, 1, 2};
    if (shownSlot >= velocityChannels && shownSlot < channelCount)
        wanted.push_back(shownSlot);
    return wanted;
}

bool Dataset::readChannel(int slot, int timestep)
{
    // A filled slot is accepted as it is, whatever timestep is asked for; values of another
    // timestep come in through replaceFileChannels.
    if (holdsValues(slot))
        return true;
    if (!reader || slot < 0 || slot >= channelCount || (!velocity && slot < velocityChannels))
        return false;
    std::vector<std::vector<float>> values;
    // The order of these tests matters: the size check guards the index into values, and
    // exchangeValues also accepts an empty array, so holdsValues has to be asked afterwards to
    // catch a channel the reader left unread.
    if (!reader->readChannels(timestep, {slot}, values) || static_cast<int>(values.size()) != channelCount
        || !channels[static_cast<size_t>(slot)]->exchangeValues(values[static_cast<size_t>(slot)])
        || !channels[static_cast<size_t>(slot)]->holdsValues()) {
        std::cerr << reader->unreadableTimestepLine(timestep) << std::endl << std::endl;
        return false;
    }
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

// Works from a half-finished load as well, and leaves a dataset that open accepts again. A second
// call finds no channels and prints nothing.
void Dataset::discard()
{
    // Going through deleteChannel keeps the console lines whole; clearing the list directly would
    // print a bare "ok" for each announced channel.
    for (int k = 0; k < getSlotCount(); ++k) {
        if (channels[static_cast<size_t>(k)])
            deleteChannel(k);
    }
    channels.clear();
    magnitudeSources.clear();
    grid.clear();
    channelCount = 0;
    timesteps = 0;
    reader.reset();
    geographic = false;
    periodic = false;
    northUp = false;
    nodeLocations = NodeLocations();
    velocity = false;
}

// Returns the lowest empty slot, or appends one. With slots 0 to 4 and slot 3 deleted it returns
// 3; with none empty it grows both lists to six entries and returns 5. Slots are never shifted, so
// numbers held elsewhere keep their meaning. The caller has to fill the slot, or the next call
// returns it again.
int Dataset::freeSlot()
{
    for (int k = 0; k < getSlotCount(); ++k) {
        if (!channels[static_cast<size_t>(k)])
            return k;
    }
    channels.emplace_back();
    magnitudeSources.emplace_back();
    return getSlotCount() - 1;
}

int Dataset::createChannel()
{
    const int k = freeSlot();
    // The line is left open on purpose: the DataChannel constructor ends it with "ok".
    std::cout << "Creating channel at " << k << " ... ";
    channels[static_cast<size_t>(k)].reset(new DataChannel(&grid));
    return k;
}

int Dataset::createChannelHolding(std::vector<float> &&values)
{
    // Checked before a slot is taken or the console line begun, so a refusal changes nothing but
    // the error output.
    if (values.size() != static_cast<size_t>(grid.getNodeCount())) {
        std::cerr << "+ " << values.size() << " values do not fit a grid of " << grid.getNodeCount() << " nodes."
                  << std::endl;
        return -1;
    }
    const int k = freeSlot();
    std::cout << "Creating channel at " << k << " ... ";
    channels[static_cast<size_t>(k)].reset(new DataChannel(&grid, std::move(values), true));
    return k;
}

void Dataset::deleteChannel(int slot)
{
    if (!getChannel(slot)) {
        std::cout << "Tried to delete a non-existing channel at " << slot << "." << std::endl;
        return;
    }
    std::cout << "Deleting channel at " << slot << " ... ";
    // A channel not read yet was made without the console lines; so it goes.
    const bool announced = channels[static_cast<size_t>(slot)]->isAnnounced();
    channels[static_cast<size_t>(slot)].reset();
    if (!announced)
        std::cout << "ok" << std::endl;
    // Without this reset, a channel created later in the same slot would be taken for a magnitude
    // and overwritten by replaceFileChannels.
    magnitudeSources[static_cast<size_t>(slot)] = MagnitudeSources();
}

DataChannel *Dataset::getChannel(int slot) const
{
    // Null stands for a slot out of range as well as an empty one, so callers need a single check.
    return slot >= 0 && slot < getSlotCount() ? channels[static_cast<size_t>(slot)].get() : nullptr;
}

int Dataset::createPositionChannel(int component)
{
    if (component < 0 || component > 2) {
        std::cerr << "+ No position channel for component " << component
                  << ": components are 0 (x), 1 (y) and 2 (z)." << std::endl;
        return -1;
    }
    const int slot = freeSlot();
    // The grid holds the coordinates already (as axes when it is rectilinear).
    std::cout << "Creating channel at " << slot << " ... ";
    channels[static_cast<size_t>(slot)].reset(new DataChannel(&grid, DataChannel::NodeCoordinate{component}));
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
    // A channel not read yet exists but has an empty array, and getValue does not check its index.
    if (!first->holdsValues() || !second->holdsValues() || (third && !third->holdsValues())) {
        std::cerr << "+ No magnitude channel from slots " << a << ", " << b << ", " << c
                  << ": a source slot holds no values." << std::endl;
        return -1;
    }
    const int slot = createChannel();
    // Any negative c is stored as -1. findMagnitudeChannel compares exactly, so a search for a
    // two-component magnitude must pass -1 too.
    magnitudeSources[static_cast<size_t>(slot)] = MagnitudeSources{a, b, third ? c : -1};
    computeMagnitude(slot);
    return slot;
}

void Dataset::computeMagnitude(int slot)
{
    const MagnitudeSources &sources = magnitudeSources[static_cast<size_t>(slot)];
    const DataChannel *first = getChannel(sources.a);
    const DataChannel *second = getChannel(sources.b);
    const DataChannel *third = sources.c >= 0 ? getChannel(sources.c) : nullptr;
    if (!first || !second || (sources.c >= 0 && !third) || !first->holdsValues() || !second->holdsValues()
        || (third && !third->holdsValues()))
        return;   // a source was deleted or emptied since: the values stay as they were
    // Recomputed values replace the old ones whole: so does their range.
    channels[static_cast<size_t>(slot)]->recompute([&](int n) {
        const float z = third ? third->getValue(n) : 0.0f;
        return vectorLength(first->getValue(n), second->getValue(n), z);
    });
}

float Dataset::vectorLength(float a, float b, float c)
{
    const double x = a;
    const double y = b;
    const double z = c;
    // The squares are summed in double and rounded to float once, before the root: (3, 4, 0) gives
    // 25, then 5. A NaN component makes the length NaN, so missing data stays missing.
    return std::sqrt(static_cast<float>(x * x + y * y + z * z));
}

bool Dataset::replaceFileChannels(std::vector<std::vector<float>> &values)
{
    if (static_cast<int>(values.size()) != channelCount)
        return false;
    const size_t nodes = static_cast<size_t>(grid.getNodeCount());
    // This loop only checks, so a mismatch in the last channel still leaves every channel
    // untouched. A count of 0 is allowed and empties the channel until readChannel fills it.
    for (int k = 0; k < channelCount; ++k) {
        const size_t count = values[static_cast<size_t>(k)].size();
        if (!channels[static_cast<size_t>(k)] || (count != nodes && count != 0))
            return false;
    }
    // The swap leaves the previous arrays in values, where the caller can reuse their storage.
    for (int k = 0; k < channelCount; ++k)
        channels[static_cast<size_t>(k)]->exchangeValues(values[static_cast<size_t>(k)]);
    // Magnitudes wait until all file channels are swapped, so that they do not mix old and new
    // components. One whose source is now empty keeps its former values.
    for (int slot = 0; slot < getSlotCount(); ++slot) {
        if (channels[static_cast<size_t>(slot)] && magnitudeSources[static_cast<size_t>(slot)].a >= 0)
            computeMagnitude(slot);
    }
    return true;
}

int Dataset::findMagnitudeChannel(int a, int b, int c) const
{
    for (int slot = 0; slot < getSlotCount(); ++slot) {
        const MagnitudeSources &sources = magnitudeSources[static_cast<size_t>(slot)];
        // The order of the sources counts: a magnitude made from (0, 1, 2) is not found as (1, 0,
        // 2), although its values would be the same.
        if (channels[static_cast<size_t>(slot)] && sources.a == a && sources.b == b && sources.c == c)
            return slot;
    }
    return -1;
}
