#include "dataset/LargeArrays.h"

#include "dataset/ParallelRange.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include <sys/mman.h>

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
    constexpr std::size_t page = 4096;
    const std::size_t sliceBytes = std::size_t(16) << 20;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({cores, 8, (bytes + sliceBytes - 1) / sliceBytes});
    volatile unsigned char *bytesAt = static_cast<unsigned char *>(memory);
    const std::size_t share = (bytes / threads + page - 1) / page * page;
    auto touch = [bytesAt, bytes, share](std::size_t part) {
        const std::size_t end = std::min(bytes, (part + 1) * share);
        for (std::size_t at = part * share; at < end; at += page)
            bytesAt[at] = 0;
    };
    // Called from allocation functions too, where no exception may escape:
    // parts no thread could be started for are touched on this one.
    ParallelRange::runJobs(int(threads), [&touch](int part) { touch(std::size_t(part)); });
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
