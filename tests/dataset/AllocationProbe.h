#pragma once

#include <cstddef>

// Watches the program's operator new: the number of allocations and the
// largest single request since the last reset. Lets a test see that hostile
// file headers never lead to a large allocation and that sampling allocates
// nothing.
namespace AllocationProbe {

void reset();
std::size_t count();
std::size_t largest();

} // namespace AllocationProbe
