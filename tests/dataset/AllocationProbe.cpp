/*
 * Replaces the program's global operator new and delete with malloc and free, recording each
 * request in two atomic counters that any thread may update.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> largestRequest{0};

void record(std::size_t size)
{
    ++allocations;
    std::size_t seen = largestRequest.load();
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large.
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
    }
}

} // namespace

void AllocationProbe::reset()
{
    allocations = 0;
    largestRequest = 0;
}

std::size_t AllocationProbe::count()
{
    return allocations.load();
}

std::size_t AllocationProbe::largest()
{
    return largestRequest.load();
}

// Replacements of the global allocation functions; array forms and the
// nothrow forms of the library call these.
void *operator new(std::size_t size)
{
    record(size);
    // operator new must not return null, even for 0 bytes, but malloc(0) may.
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
