#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class GridGeometry;

// Where a dataset's grid and values come from: one implementation per file
// format. Everything above the dataset sees only this interface, so the
// window, the timesteps, the read-ahead and the range scan work the same for
// every format.
//
// A reader fills whole channels: one array per channel in the grid's storage
// order, written in blocks, never value by value through a virtual call.
//
// open() runs once, on the thread that loads; afterwards the reader is only
// read, and readTimestep() may run on several threads at once.
class DatasetReader
{
public:
    virtual ~DatasetReader() = default;

    // Reads what describes the dataset and builds its grid; writes the
    // console report (progress to standard output, "+ " lines to standard
    // error). False, with the reason written, when the file is refused.
    virtual bool open(GridGeometry &grid) = 0;

    // Channels of a timestep: velocity x, y, z, then the scalar channels.
    // A format whose velocity is made of two of its variables lists those
    // among the scalar channels as well (a user colours by the zonal wind).
    virtual int channelCount() const = 0;
    // False: the dataset has no velocity; channels 0, 1 and 2 hold nothing
    // and are never asked for, the scalar channels still start at 3.
    virtual bool hasVelocity() const { return true; }
    // The timestep count the file declares; 0, 1 or a negative count all
    // mean there is nothing besides timestep 0.
    virtual int declaredTimesteps() const = 0;
    // Selector name and units of channel k (k >= 3: a scalar channel).
    virtual std::string channelName(int channel) const = 0;
    virtual std::string channelUnits(int /*channel*/) const { return std::string(); }

    // Fills channels with channelCount() arrays of one value per grid node
    // each, the values of one timestep; arrays channels already holds are
    // filled again rather than made afresh. False, with channels empty, when
    // the timestep cannot be read. Writes nothing to the console; safe on any
    // thread.
    virtual bool readTimestep(int timestep, std::vector<std::vector<float>> &channels) const = 0;
    // The same for timestep 0 at open time, writing why it failed.
    virtual bool readFirstTimestep(std::vector<std::vector<float>> &channels);
    // Only some channels of a timestep: channels comes back with
    // channelCount() entries, each channel k of wanted holding one value per
    // node (an array already at channels[k] is filled again). A reader may
    // fill other entries too (a format that reads every value anyway); those
    // it does not fill it leaves empty. False, with channels empty, when the
    // timestep cannot be read. Writes nothing; safe on any thread. By
    // default readTimestep, every channel.
    virtual bool readChannels(int timestep, const std::vector<int> &wanted,
                              std::vector<std::vector<float>> &channels) const;
    // readChannels for timestep 0 at open time, writing why it failed; by
    // default readFirstTimestep, every channel.
    virtual bool readFirstChannels(const std::vector<int> &wanted, std::vector<std::vector<float>> &channels);

    // Names where a timestep's values live (a file name, say), for messages.
    virtual std::string timestepName(int timestep) const = 0;
    // The error line for a timestep that could not be read.
    virtual std::string unreadableTimestepLine(int timestep) const;
    // The timestep's time as a person reads it ("2024-01-01 06:00", "3600 s");
    // empty when the file holds no time, and the timestep number stands for it.
    virtual std::string timestepLabel(int /*timestep*/) const { return std::string(); }

    // x is longitude and y latitude, both in degrees.
    virtual bool isGeographic() const { return false; }
    // x points east and y north, so the dataset is shown north up: a
    // longitude-latitude map, or a grid in projection coordinates.
    virtual bool isNorthUp() const { return isGeographic(); }
    // The longitude and latitude, in degrees, of every node of a grid in
    // projection coordinates, in the order of the channels' values; NaN
    // where there is none. False when the reader has none to give.
    virtual bool nodeLongitudesLatitudes(std::vector<float> & /*longitudes*/, std::vector<float> & /*latitudes*/) const
    {
        return false;
    }
    // Entries along a further dimension (depth, height, ensemble member), 0
    // when there is none; the one shown; how an entry reads ("5 m").
    virtual int levelCount() const { return 0; }
    virtual int shownLevel() const { return 0; }
    virtual std::string levelLabel(int /*index*/) const { return std::string(); }

    // The variables that could hold one velocity component (the user may
    // name the pair): after open() refused the file for want of a pair, and
    // after an accepted open of a format whose velocity can be chosen.
    virtual std::vector<std::string> velocityPairCandidates() const { return std::vector<std::string>(); }
    // The velocity pairs (u, v) the file holds, the one taken first; empty
    // when there is none or the format has no choice.
    virtual std::vector<std::pair<std::string, std::string>> velocityPairs() const { return {}; }
    // The velocity of DatasetOptions applies: the user may choose the pair or none.
    virtual bool velocityChoosable() const { return false; }
};
