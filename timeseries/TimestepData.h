#pragma once

#include <memory>
#include <vector>

// Work done for a timestep on the worker thread after it was read, such as
// its textures' texels; what it holds belongs to whoever set it up.
struct TimestepPreparation
{
    virtual ~TimestepPreparation() = default;
};

// The channels of one timestep as read from its data file, ready to take the
// place of the dataset's: channels[k] holds the values of the data file's
// channel k (velocity x, y, z, then the scalar channels), one per node in the
// grid's storage order. A timestep whose file was missing, short or
// unreadable holds no channels.
struct TimestepData
{
    using Channels = std::vector<std::vector<float>>;

    int timestep = -1;
    Channels channels;
    bool read = false;
    std::shared_ptr<TimestepPreparation> prepared;  // null unless prepared ahead

    bool isRead() const { return read; }
};
