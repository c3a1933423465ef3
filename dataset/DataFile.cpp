#include "dataset/DataFile.h"

#include "dataset/FileBytes.h"
#include "dataset/LoadProgress.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <sys/mman.h>

namespace {

// Nodes per block: about 1 MB of records for a few channels, small enough to
// stay in the cache while it is split.
const std::size_t blockNodes = std::size_t(1) << 16;

} // namespace

void adviseHugePages(void *memory, std::size_t bytes)
{
    const std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    // Only the whole huge pages inside the block; the advice is a hint, and
    // the memory works the same when it is not taken.
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t begin = (first + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (first + bytes) & ~(hugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

void touchPagesInParallel(void *memory, std::size_t bytes)
{
    if (bytes < largeArrayBytes)
        return;
    const std::size_t page = 4096;
    const std::size_t sliceBytes = std::size_t(16) << 20;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({cores, 8, (bytes + sliceBytes - 1) / sliceBytes});
    volatile unsigned char *bytesAt = static_cast<unsigned char *>(memory);
    const std::size_t share = (bytes / threads + page - 1) / page * page;
    auto touch = [bytesAt, bytes, share, page](std::size_t part) {
        const std::size_t end = std::min(bytes, (part + 1) * share);
        for (std::size_t at = part * share; at < end; at += page)
            bytesAt[at] = 0;
    };
    // Called from allocation functions too, where no exception may escape:
    // parts no thread could be started for are touched here.
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        helpers.reserve(threads - 1);
        for (; started < threads; ++started)
            helpers.emplace_back(touch, started);
    } catch (...) {
    }
    for (std::size_t part = started; part < threads; ++part)
        touch(part);
    touch(0);
    for (std::thread &helper : helpers)
        helper.join();
}

void resizeLargeArray(std::vector<float> &values, std::size_t count)
{
    if (count * sizeof(float) >= largeArrayBytes && values.capacity() < count) {
        std::vector<float>().swap(values);
        values.reserve(count);
        adviseHugePages(values.data(), count * sizeof(float));
        // The storage is the vector's own; its elements are set just below.
        touchPagesInParallel(values.data(), count * sizeof(float));
    }
    values.resize(count);
}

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
