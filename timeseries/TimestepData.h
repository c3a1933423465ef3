#pragma once

#include <string>
#include <vector>

// The channels of one timestep as read from its data file, ready to take the
// place of the dataset's: channels[k] holds the values of the data file's
// channel k (velocity x, y, z, then the scalar channels), one per node in the
// grid's storage order. A timestep whose file could not be read holds no
// channels and names the file in failedFile.
struct TimestepData
{
    int timestep = -1;
    std::vector<std::vector<float>> channels;
    std::string failedFile;     // the data file that was missing, short or unreadable

    bool isRead() const { return failedFile.empty(); }
};
