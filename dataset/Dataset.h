#pragma once

#include "dataset/DataChannel.h"
#include "dataset/DatasetOptions.h"
#include "dataset/DatasetReader.h"
#include "dataset/GridGeometry.h"
#include "dataset/NodeLocations.h"

#include <memory>
#include <string>
#include <vector>

// One loaded flow simulation: the grid and its scalar channels held in
// numbered slots, as many as it needs.
//
// A reader (DatasetReader) builds the grid and delivers the values of
// timestep 0: velocity x, y, z and then the scalar channels land in slots 0,
// 1, 2 and 3 onward. Derived channels (node coordinates, velocity magnitude)
// take the next free slots. A channel holds one value per node of the
// dataset's grid, or none: only the channels shown are read (the velocity,
// when the dataset has one, and the channel the view shows); the others wait
// in their slots, empty, until readChannel asks for them. Without a velocity
// slots 0, 1 and 2 stay empty for good. The reader stays with the dataset
// for its other timesteps.
//
// Progress lines go to standard output, error lines to standard error; a
// failed load leaves the dataset empty and is meant to be discarded.
class Dataset
{
public:
    // Velocity x, y and z come before the scalar channels of a data file.
    static constexpr int velocityChannels = 3;

    Dataset() = default;
    // Deletes every channel through deleteChannel, in slot order.
    ~Dataset();
    Dataset(const Dataset &) = delete;
    Dataset &operator=(const Dataset &) = delete;

    // Builds the grid and the file's channels through reader (DatasetLoader
    // picks the reader of a file), which the
    // dataset keeps for reading further timesteps. True when timestep 0 was
    // read completely. A LoadProgress installed on the calling thread sees
    // how far it is and may cancel it: false then, with the dataset empty.
    bool open(std::shared_ptr<DatasetReader> reader);

    // Some slot holds a channel: the dataset is loaded (or being built).
    bool hasChannels() const;

    // Slot number of a new channel on the grid: the first free slot, or a new one.
    int createChannel();
    void deleteChannel(int slot);
    // The channel in slot, or null for a free slot or a number outside 0 … getSlotCount() - 1.
    DataChannel *getChannel(int slot) const;
    // Slots in use or freed so far.
    int getSlotCount() const { return static_cast<int>(channels.size()); }

    // New channel holding coordinate component (0 x, 1 y, 2 z) of every node,
    // read from the grid when asked for rather than stored;
    // -1 when the component is not 0, 1 or 2.
    int createPositionChannel(int component);
    // New channel holding, per node, the length of the vector made of the
    // channels in slots a, b and, when c >= 0, c. -1 when a source slot
    // holds no channel or one of them holds no values (a dataset without velocity).
    int createMagnitudeChannel(int a, int b, int c);

    // The dataset has a velocity: slots 0, 1 and 2 hold its components.
    bool hasVelocity() const { return velocity; }
    // The file channel in slot holds its values (false for one not read yet).
    bool holdsValues(int slot) const;
    // The file channels a timestep is read for when shownSlot is shown: the
    // velocity's (when there is one) and shownSlot (when it is a file channel).
    std::vector<int> wantedChannels(int shownSlot) const;
    // Reads the values of file channel slot at timestep (the one the other
    // channels hold) unless it holds them already. False, with the error
    // line written, when they cannot be read; the channel stays empty then.
    bool readChannel(int slot, int timestep);

    // Replaces the values of the data file's channels, slot k taking
    // values[k] for k = 0 … getNumChannels() - 1, as when another timestep of
    // the same grid is read; each channel's range becomes that of its new
    // values, and every magnitude channel is computed again from its sources.
    // An empty values[k] leaves channel k empty: it was not read. values[k]
    // receives slot k's old values in exchange (nothing is copied). Returns
    // false, changing nothing, when the count or a length does not fit.
    bool replaceFileChannels(std::vector<std::vector<float>> &values);
    // Slot of the magnitude channel made from slots a, b, c, or -1.
    int findMagnitudeChannel(int a, int b, int c) const;
    // The length of (a, b, c) as magnitude channels hold it: squares and sum
    // in double precision, the square root of the sum rounded to float.
    static float vectorLength(float a, float b, float c);

    // The reader that loaded the dataset, for its other timesteps; null
    // before a successful load.
    std::shared_ptr<const DatasetReader> getReader() const { return reader; }
    // Selector name and units of a file channel (slot < getNumChannels()).
    std::string getChannelName(int slot) const;
    std::string getChannelUnits(int slot) const;
    // A timestep's time as the file tells it; empty when it tells none.
    std::string getTimestepLabel(int timestep) const;
    // Entries along the file's further dimension (0: none), the one shown,
    // and how an entry reads.
    int getLevelCount() const { return reader ? reader->levelCount() : 0; }
    int getShownLevel() const { return reader ? reader->shownLevel() : 0; }
    std::string getLevelLabel(int level) const { return reader ? reader->levelLabel(level) : std::string(); }
    // After a load refused for want of a velocity pair, or one whose velocity
    // can be chosen: the variables that could hold one component, for the
    // user to name the pair; else empty.
    const std::vector<std::string> &getVelocityPairCandidates() const { return velocityPairCandidates; }
    // The velocity pairs the file holds, the one taken first, and whether
    // the user may choose another one (DatasetReader).
    std::vector<std::pair<std::string, std::string>> getVelocityPairs() const
    {
        return reader ? reader->velocityPairs() : std::vector<std::pair<std::string, std::string>>();
    }
    bool isVelocityChoosable() const { return reader && reader->velocityChoosable(); }

    // The longitudes close the circle: the grid holds the seam's column
    // (ClosedLongitudeReader), one turn of 360 degrees beyond the first.
    bool isPeriodic() const { return periodic; }
    // x and y are longitude and latitude in degrees: directions follow the sphere.
    bool isGeographic() const { return geographic; }
    void setGeographic(bool value) { geographic = value; }
    // x points east and y north (a map, in degrees or in projection
    // coordinates): shown north up.
    bool isNorthUp() const { return northUp || geographic; }
    // Longitude and latitude of the nodes of a grid in projection
    // coordinates; empty for every other grid.
    const NodeLocations &getNodeLocations() const { return nodeLocations; }

    // Scalar channels of the data file plus the three velocity channels.
    int getNumChannels() const { return channelCount; }
    int getTimesteps() const { return timesteps; }
    const GridGeometry *getGrid() const { return &grid; }

private:
    // open() after its checks; LoadCancelled passes through.
    bool readThrough(std::shared_ptr<DatasetReader> newReader);
    // The first free slot, a new one when none is free.
    int freeSlot();
    // A new channel taking values (one per node) with the progress lines of
    // createChannel and takeValues; -1 when no slot is free or the count does not fit.
    int createChannelHolding(std::vector<float> &&values);
    void discard();
    void computeMagnitude(int slot);

    // The sources of a magnitude channel; slot -1 when the channel is none.
    struct MagnitudeSources
    {
        int a = -1;
        int b = -1;
        int c = -1;
    };

    int timesteps = 0;                                  // the count the file declares
    GridGeometry grid;
    std::vector<std::unique_ptr<DataChannel>> channels; // channels[k]: slot k's channel, null when free
    int channelCount = 0;                               // data file floats per node, set by load
    std::vector<MagnitudeSources> magnitudeSources;     // [k]: what slot k's magnitude channel is made of
    bool velocity = false;
    std::shared_ptr<DatasetReader> reader;              // set by a successful load
    bool geographic = false;
    bool periodic = false;
    bool northUp = false;
    NodeLocations nodeLocations;
    std::vector<std::string> velocityPairCandidates;   // of the last refused load
};
