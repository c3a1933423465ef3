#pragma once

#include <cstddef>
#include <vector>

// Floats equal bit for bit, NaN included (where == would call a NaN unequal
// to itself and 0 equal to -0).
bool sameBits(const float *a, const float *b, std::size_t count);
bool sameBits(const std::vector<float> &a, const std::vector<float> &b);
