/*
 * Hands out the same block while it is large enough, and otherwise frees it before allocating a
 * larger one.
 */
#include "formats/grib/ScratchBuffer.h"

#include "dataset/LargeArrays.h"

#include <cstdlib>

ScratchBuffer::~ScratchBuffer()
{
    std::free(memory);
}

void *ScratchBuffer::reserve(std::size_t bytes)
{
    if (bytes <= capacity && memory)
        return memory;
    std::free(memory);
    const std::size_t hugePage = std::size_t(2) << 20;
    // Rounded up to whole 2 MiB pages, as aligned_alloc needs: 3 MiB becomes 4.
    capacity = (bytes + hugePage - 1) / hugePage * hugePage;
    memory = std::aligned_alloc(hugePage, capacity);
    if (!memory) {
        capacity = 0;
        return nullptr;
    }
    adviseHugePages(memory, capacity);
    touchPagesInParallel(memory, capacity);
    return memory;
}
