/*
 * Measures the rest of an open file by seeking, and swaps float bytes in place.
 */
#include "dataset/FileBytes.h"

#include <cstdint>
#include <cstring>

long long remainingBytes(std::FILE *file)
{
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0 || end < start)
        return -1;
    return static_cast<long long>(end) - start;
}

void swapFloatBytes(float *values, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t bits;
        // Swapped through an integer, since a reversed pattern may be a NaN that a float copy
        // could alter.
        std::memcpy(&bits, &values[k], sizeof bits);
        bits = __builtin_bswap32(bits);
        std::memcpy(&values[k], &bits, sizeof bits);
    }
}
