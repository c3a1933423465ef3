#include "dataset/DataFile.h"

#include "dataset/FileBytes.h"
#include "dataset/LargeArrays.h"
#include "dataset/LoadProgress.h"

#include <algorithm>
#include <cstdio>

namespace {

// Nodes per block: about 1 MB of records for a few channels, small enough to
// stay in the cache while it is split.
const std::size_t blockNodes = std::size_t(1) << 16;

} // namespace

DataFileStatus readDataChannels(const std::string &path, std::size_t nodes, std::size_t channelCount, bool swap,
                                std::vector<std::vector<float>> &channels)
{
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        channels.clear();
        return DataFileStatus::CannotOpen;
    }
    const long long available = remainingBytes(file.get());
    if (available < 0 || static_cast<unsigned long long>(available) < nodes * channelCount * sizeof(float)) {
        channels.clear();
        return DataFileStatus::TooShort;
    }
    // Arrays channels already holds are filled again: fresh ones cost a page
    // fault every few kilobytes.
    channels.resize(channelCount);
    for (std::vector<float> &values : channels)
        resizeLargeArray(values, nodes);
    std::vector<float> block(std::min(nodes, blockNodes) * channelCount);
    for (std::size_t first = 0; first < nodes; first += blockNodes) {
        const std::size_t count = std::min(blockNodes, nodes - first);
        if (std::fread(block.data(), sizeof(float) * channelCount, count, file.get()) < count) {
            channels.clear();
            return DataFileStatus::TooShort;
        }
        if (swap)
            swapFloatBytes(block.data(), count * channelCount);
        for (std::size_t k = 0; k < channelCount; ++k) {
            const float *from = block.data() + k;
            float *to = channels[k].data() + first;
            for (std::size_t n = 0; n < count; ++n)
                to[n] = from[n * channelCount];
        }
        LoadProgress::report(first + count, nodes);
    }
    return DataFileStatus::Read;
}
