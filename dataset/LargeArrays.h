#pragma once

#include <cstddef>
#include <vector>

// Memory for a big field's arrays and the libraries' large blocks.

// Makes values hold count elements, asking the system to back a large array
// (largeArrayBytes or more) with huge pages: a big field's arrays are touched
// page by page when first written, and fewer, larger pages make that far
// cheaper; a new large array's pages are touched in parallel before its
// elements are set.
void resizeLargeArray(std::vector<float> &values, std::size_t count);
constexpr std::size_t largeArrayBytes = std::size_t(8) << 20;

// Asks the system to back the whole huge pages within bytes at memory with
// huge pages, before anything is written there.
void adviseHugePages(void *memory, std::size_t bytes);

// Faults in every page of a fresh block of bytes at memory on several threads
// at once, leaving its contents undefined. On a virtual machine whose host
// hands out memory only when it is first touched, each fault costs far more
// than the write that causes it, and faults on different cores are served
// side by side: a 256 MiB array takes about 0.5 s on one thread, a sixth of
// that on eight. Blocks under largeArrayBytes are left to the first write.
void touchPagesInParallel(void *memory, std::size_t bytes);
