/*
 * Resamples node values onto the texel raster, choosing the two node rows once per texel row, then
 * blending along x on both and along y between them.
 */
#include "bench/BilinearYardstick.h"

#include <algorithm>
#include <cstddef>

void BilinearYardstick::resample(const float *values, int dimX, int dimY, int width, int height, float *texels)
{
    const float columnScale = float(dimX - 1) / float(width);
    for (int r = 0; r < height; ++r) {
        const float v = (1.0f - float(r) / float(height)) * float(dimY - 1);
        // Row 0 gives v = dimY - 1; without the clamp, upper would lie past the last node row.
        // Here fy becomes 1 instead.
        const int j = std::min(int(v), dimY - 2);
        const float fy = v - float(j);
        const float *lower = values + std::size_t(j) * std::size_t(dimX);
        const float *upper = lower + dimX;
        float *row = texels + std::size_t(r) * std::size_t(width);
        for (int c = 0; c < width; ++c) {
            const float u = float(c) * columnScale;
            const int i = std::min(int(u), dimX - 2);
            const float fx = u - float(i);
            const float bottom = lower[i] + (lower[i + 1] - lower[i]) * fx;
            const float top = upper[i] + (upper[i + 1] - upper[i]) * fx;
            row[c] = bottom + (top - bottom) * fy;
        }
    }
}
