/*
 * Picks the corner nodes around a point, weighs them and blends a channel's values with the
 * result. weigh or weighBilinear first fills the caller's two arrays, which sample or
 * sampleInDouble then reads; no state is kept in between. Slot k must mean the same corner in both
 * arrays, so the corner order set in weigh binds the other methods too.
 */
#include "view/SampleCell.h"

#include <cmath>
#include <limits>

#include "common/Vector3.h"
#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"

bool SampleCell::gridHasCells(const GridGeometry &grid)
{
    return grid.getDimX() > 1 && grid.getDimY() > 1;
}

void SampleCell::weigh(const GridGeometry &grid, const Vector3 &p, int corners[4], float weights[4])
{
    const int found = grid.findNode(p);
    const bool hasCells = gridHasCells(grid);
    // sample reads all four slots whatever their weight, so the unused ones need an index that
    // exists. Should node 0 hold NaN, the plain sum becomes NaN and sampleAroundMissing then
    // leaves it out by its weight 0.
    if (!hasCells) {
        corners[0] = found;
        weights[0] = 1.0f;
        for (int k = 1; k < 4; ++k) {
            corners[k] = 0;
            weights[k] = 0.0f;
        }
        return;
    }

    // Corners (i, j), (i - 1, j), (i - 1, j - 1), (i, j - 1), all present.
    const int i = cornerIndex(grid.getColumn(found), hasCells);
    const int j = cornerIndex(grid.getRow(found), hasCells);
    corners[0] = grid.getIndex(i, j);
    corners[1] = grid.getIndex(i - 1, j);
    corners[2] = grid.getIndex(i - 1, j - 1);
    corners[3] = grid.getIndex(i, j - 1);
    // Slots run around the cell, so the opposite of k lies two further on. In a unit square, a
    // point on corner 0 gets 2, 1, 0, 1 before normalising: even on a node the neighbours take a
    // share.
    static const int opposite[4] = {2, 3, 0, 1};
    for (int k = 0; k < 4; ++k)
        weights[k] = (p - grid.getPosition(corners[opposite[k]])).lengthSquared();
    GridGeometry::normaliseCellWeights(corners, weights);
}

void SampleCell::weighBilinear(const GridGeometry &grid, const Vector3 &p, int corners[4], float weights[4])
{
    weigh(grid, p, corners, weights);
    if (!gridHasCells(grid))
        return;
    // Corners (i, j), (i - 1, j), (i - 1, j - 1), (i, j - 1).
    const Vector3 &upperRight = grid.getPosition(corners[0]);
    const Vector3 &upperLeft = grid.getPosition(corners[1]);
    const Vector3 &lowerLeft = grid.getPosition(corners[2]);
    const Vector3 &lowerRight = grid.getPosition(corners[3]);
    // The strict comparisons also keep bilinearFraction from dividing by zero. When the test
    // fails, the weights weigh has already stored stand.
    const bool rectangle = upperRight.x == lowerRight.x && upperLeft.x == lowerLeft.x && upperRight.y == upperLeft.y
                        && lowerRight.y == lowerLeft.y && upperLeft.x < upperRight.x && lowerLeft.y < upperLeft.y;
    if (!rectangle)
        return;
    const double fx = bilinearFraction(p.x, upperLeft.x, upperRight.x);
    const double fy = bilinearFraction(p.y, lowerLeft.y, upperLeft.y);
    // With fx = 0.25 and fy = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125; they sum to 1 and
    // need no normalising.
    weights[0] = float(fx * fy);
    weights[1] = float((1.0 - fx) * fy);
    weights[2] = float((1.0 - fx) * (1.0 - fy));
    weights[3] = float(fx * (1.0 - fy));
}

double SampleCell::bilinearFraction(float at, float low, float high)
{
    const double f = (double(at) - double(low)) / (double(high) - double(low));
    return f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
}

float SampleCell::sample(const DataChannel &channel, const int corners[4], const float weights[4])
{
    const float sum = channel.getValue(corners[0]) * weights[0] + channel.getValue(corners[1]) * weights[1]
                    + channel.getValue(corners[2]) * weights[2] + channel.getValue(corners[3]) * weights[3];
    // An infinite sum is returned as it is; only NaN, also from 0 x infinity, takes the slower
    // way.
    if (!std::isnan(sum))
        return sum;
    const float values[4] = {channel.getValue(corners[0]), channel.getValue(corners[1]),
                             channel.getValue(corners[2]), channel.getValue(corners[3])};
    return sampleAroundMissing(values, weights);
}

float SampleCell::sampleAroundMissing(const float values[4], const float weights[4])
{
    int nearest = 0;
    for (int k = 1; k < 4; ++k) {
        if (weights[k] > weights[nearest])
            nearest = k;
    }
    if (std::isnan(values[nearest]))
        return std::numeric_limits<float>::quiet_NaN();
    float sum = 0.0f;
    float weightSum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        // A corner of weight 0 takes no part, even an infinite one (0 x infinity is not a number).
        if (weights[k] > 0.0f && !std::isnan(values[k])) {
            // Values 10, NaN, 20, 30 with weights 0.4, 0.3, 0.2, 0.1 give 11 / 0.7, about 15.7.
            sum += values[k] * weights[k];
            weightSum += weights[k];
        }
    }
    // The fallback is reached only when no weight is positive, and avoids 0 / 0.
    return weightSum > 0.0f ? sum / weightSum : values[nearest];
}

bool SampleCell::sampleInDouble(const DataChannel &channel, const int corners[4], const float weights[4],
                                double &value)
{
    value = 0.0;
    for (int k = 0; k < 4; ++k) {
        const float corner = channel.getValue(corners[k]);
        // Infinities are refused as well as NaN, unlike in sample.
        if (!std::isfinite(corner))
            return false;
        value += double(corner) * double(weights[k]);
    }
    return true;
}
