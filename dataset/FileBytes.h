#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// An open file, closed when it goes.
struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Number of bytes between the current position of an open file and its end,
// or -1 when the file cannot tell (not seekable). The position is kept.
long long remainingBytes(std::FILE *file);

// Reverses the four bytes of each of count floats in place, turning
// big-endian values into the host's little-endian ones and back.
void swapFloatBytes(float *values, std::size_t count);
