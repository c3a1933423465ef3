/*
 * Builds the reads of selected channels on top of a reader's whole-timestep read. By default,
 * calls run from readFirstChannels through readChannels and readChannelsInto to readTimestepInto,
 * and a failure comes back along the same path as false. Only the first-timestep call prints an
 * error.
 */
#include "formats/LibraryReader.h"

#include <algorithm>
#include <iostream>

bool LibraryReader::readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const
{
    const int count = channelCount();
    std::vector<float *> all(static_cast<std::size_t>(count), nullptr);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] < 0 || wanted[i] >= count)
            return false;
        all[static_cast<std::size_t>(wanted[i])] = targets[i];
    }
    std::vector<std::vector<float>> scratch;
    for (float *&target : all) {
        if (target == nullptr) {
            // Growing scratch moves the inner vectors, but their heap blocks stay put, so the
            // pointers already stored in all remain valid.
            scratch.emplace_back(nodeCount());
            target = scratch.back().data();
        }
    }
    return readTimestepInto(timestep, all.data());
}

bool LibraryReader::readChannels(int timestep, const std::vector<int> &wanted,
                                 std::vector<std::vector<float>> &channels) const
{
    channels.resize(static_cast<std::size_t>(channelCount()));
    std::vector<float *> targets;
    for (int k : wanted) {
        if (k < 0 || k >= channelCount()) {
            channels.clear();
            return false;
        }
        // A channel listed twice resolves to the same array, since the second resize changes
        // nothing.
        channels[static_cast<std::size_t>(k)].resize(nodeCount());
        targets.push_back(channels[static_cast<std::size_t>(k)].data());
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    for (std::size_t k = 0; k < channels.size(); ++k) {
        if (std::find(wanted.begin(), wanted.end(), static_cast<int>(k)) == wanted.end())
            std::vector<float>().swap(channels[k]);
    }
    if (!readChannelsInto(timestep, wanted, targets.data())) {
        channels.clear();
        return false;
    }
    return true;
}

bool LibraryReader::readFirstChannels(const std::vector<int> &wanted, std::vector<std::vector<float>> &channels)
{
    if (readChannels(0, wanted, channels))
        return true;
    std::cerr << unreadableTimestepLine(0) << std::endl << std::endl;
    return false;
}
