/*
 * Fallbacks for formats that read whole timesteps: partial and first reads end in the virtual
 * readTimestep, and only the first-read path writes an error line.
 */
#include "dataset/DatasetReader.h"

#include <iostream>

bool DatasetReader::readFirstTimestep(std::vector<std::vector<float>> &channels)
{
    if (readTimestep(0, channels))
        return true;
    std::cerr << unreadableTimestepLine(0) << std::endl << std::endl;
    return false;
}

std::string DatasetReader::unreadableTimestepLine(int timestep) const
{
    return "+ Error reading timestep " + std::to_string(timestep) + " of " + timestepName(timestep);
}

bool DatasetReader::readChannels(int timestep, const std::vector<int> & /*wanted*/,
                                 std::vector<std::vector<float>> &channels) const
{
    return readTimestep(timestep, channels);
}

bool DatasetReader::readFirstChannels(const std::vector<int> & /*wanted*/, std::vector<std::vector<float>> &channels)
{
    // Goes through readFirstTimestep, not readChannels, because readChannels fails silently.
    return readFirstTimestep(channels);
}
