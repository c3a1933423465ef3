/*
 * Compares floats as raw bytes; a zero count is equal without reading either pointer.
 */
#include "SameBits.h"

#include <cstring>

bool sameBits(const float *a, const float *b, std::size_t count)
{
    return count == 0 || std::memcmp(a, b, count * sizeof(float)) == 0;
}

bool sameBits(const std::vector<float> &a, const std::vector<float> &b)
{
    return a.size() == b.size() && sameBits(a.data(), b.data(), a.size());
}
