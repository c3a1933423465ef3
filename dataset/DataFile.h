#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What became of reading a data file.
enum class DataFileStatus
{
    Read,           // every float was read
    CannotOpen,     // the file could not be opened
    TooShort        // the file holds fewer floats than asked for, or cannot tell its size
};

// Reads the first nodes records of channelCount interleaved 32-bit floats
// from the data file at path (further bytes are ignored) into channelCount
// arrays of nodes values each; swap reverses the bytes of each float (the
// file holds big-endian values). The file is read in large blocks, each split
// into the channels at once, so no copy of the whole file is ever held. The
// size is checked before anything is allocated, since the counts come from a
// grid header. On any status but Read the channels are left empty. Writes
// nothing to the console, so it may run on any thread.
DataFileStatus readDataChannels(const std::string &path, std::size_t nodes, std::size_t channelCount, bool swap,
                                std::vector<std::vector<float>> &channels);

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
