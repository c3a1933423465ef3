#pragma once

#include "timeseries/TimestepData.h"

#include <cstddef>
#include <memory>
#include <string>

class Dataset;

// Where the timesteps of a loaded dataset come from: the data file of
// timestep k is the dataset's base path followed by ".%.5u.dat" with k. A
// plain value copied from the dataset, so that readers on other threads
// never touch the dataset itself.
class TimestepSource
{
public:
    TimestepSource() = default;
    // The timesteps of a loaded dataset; count is the header's timestep count.
    explicit TimestepSource(const Dataset &dataset);

    // The header's count; 0, 1 or a negative count all mean the dataset has
    // no timesteps besides timestep 0.
    int declaredCount() const { return timesteps; }
    int channelCount() const { return floatsPerNode; }
    std::size_t nodeCount() const { return nodes; }
    bool isEmpty() const { return base.empty(); }

    std::string fileName(int timestep) const;
    // Reads the data file of a timestep into one interleaved buffer of
    // nodeCount() records of channelCount() floats. False, with the buffer
    // empty, when the file is missing, shorter than the grid needs or
    // unreadable. Writes nothing to the console; safe on any thread.
    bool readInterleaved(int timestep, std::unique_ptr<float[]> &buffer) const;
    // The same, split into one array per channel.
    std::shared_ptr<TimestepData> read(int timestep) const;

private:
    std::string base;               // the dataset's path without extension
    bool swap = false;              // files hold big-endian floats
    std::size_t nodes = 0;          // grid nodes
    int floatsPerNode = 0;          // velocity x, y, z and the scalar channels
    int timesteps = 0;              // header's count
};
