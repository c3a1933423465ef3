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
