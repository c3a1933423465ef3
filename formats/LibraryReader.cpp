#include "formats/LibraryReader.h"

#include <algorithm>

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
            scratch.emplace_back(nodeCount());
            target = scratch.back().data();
        }
    }
    return readTimestepInto(timestep, all.data());
}
