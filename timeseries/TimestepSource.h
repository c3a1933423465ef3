#pragma once

#include "timeseries/TimestepData.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Dataset;
class DatasetReader;

// Where the timesteps of a loaded dataset come from: the reader that loaded
// it. A plain value copied from the dataset, so that readers on other threads
// never touch the dataset itself.
class TimestepSource
{
public:
    TimestepSource() = default;
    explicit TimestepSource(const Dataset &dataset);

    // The file's count; 0, 1 or a negative count all mean the dataset has
    // no timesteps besides timestep 0.
    int declaredCount() const { return timesteps; }
    int channelCount() const { return floatsPerNode; }
    std::size_t nodeCount() const { return nodes; }
    bool isEmpty() const { return !reader; }
    // The channels each read asks for (Dataset::wantedChannels); a read may
    // bring others too. At first those the dataset's first picture needs.
    const std::vector<int> &wantedChannels() const { return wanted; }
    void setWantedChannels(const std::vector<int> &channels) { wanted = channels; }

    // Where a timestep's values live (its data file, say), for messages.
    std::string fileName(int timestep) const;
    // The error line for a timestep that could not be read.
    std::string unreadableLine(int timestep) const;
    // Reads a timestep into one array per channel, the wanted ones filled
    // and those the reader did not read empty, filling the arrays of
    // storage (those of a timestep no longer shown, say) rather than fresh
    // ones where it can. Writes nothing to the console; safe on any thread. A
    // timestep that is missing, shorter than the grid needs or unreadable
    // comes back not read, with no channels.
    std::shared_ptr<TimestepData> read(int timestep, TimestepData::Channels storage = {}) const;

private:
    std::shared_ptr<const DatasetReader> reader;
    std::size_t nodes = 0;          // grid nodes
    int floatsPerNode = 0;          // velocity x, y, z and the scalar channels
    int timesteps = 0;              // the file's count
    std::vector<int> wanted;
};
