#pragma once

#include <cstddef>
#include <memory>
#include <string>

// What became of reading a data file.
enum class DataFileStatus
{
    Read,           // every float was read
    CannotOpen,     // the file could not be opened
    TooShort        // the file holds fewer floats than asked for, or cannot tell its size
};

// Reads floatCount 32-bit floats from the start of the data file at path
// (further bytes are ignored) into a new buffer; swap reverses the bytes of
// each float (the file holds big-endian values). The size is checked before
// anything is allocated, since the count comes from a grid header. On any
// status but Read the buffer is left empty. Writes nothing to the console, so
// it may run on any thread.
DataFileStatus readDataFloats(const std::string &path, std::size_t floatCount, bool swap,
                              std::unique_ptr<float[]> &buffer);
