/*
 * Turns a world position into four corner nodes with weights, and those into a channel value.
 * weighBilinear() finds the cell and hands it to weighCell(), which takes fractions along the axes
 * in a rectangle and has invertBilinear() solve for them in other quadrilaterals. The corners and
 * weights then go to sample(), which falls back on sampleAroundMissing() when the plain sum is
 * NaN, or to sampleInDouble(). Nothing is kept between calls, but the methods rely on the same
 * corner order.
 */
#include "dataset/SampleCell.h"

#include <cmath>
#include <limits>

#include "common/Vector3.h"
#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"

namespace {

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// How far a point lies outside the unit square of bilinear coordinates.
double outsideUnitSquare(double s, double t)
{
    return std::fmax(std::fmax(std::fmax(-s, s - 1.0), std::fmax(-t, t - 1.0)), 0.0);
}

// NaN fails both comparisons and comes back unchanged, which is why invertBilinear() tests
// isfinite first.
double clampToUnit(double f)
{
    return f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
}

} // namespace

bool SampleCell::gridHasCells(const GridGeometry &grid)
{
    return grid.getDimX() > 1 && grid.getDimY() > 1;
}

void SampleCell::weighBilinear(const GridGeometry &grid, const Vector3 &p, int corners[4], float weights[4])
{
    const int found = grid.findNode(p);
    if (!gridHasCells(grid)) {
        corners[0] = found;
        weights[0] = 1.0f;
        for (int k = 1; k < 4; ++k) {
            // sample() reads all four corners whatever their weights, so the spare ones need a
            // valid index too.
            corners[k] = 0;
            weights[k] = 0.0f;
        }
        return;
    }
    weighCell(grid, cornerIndex(grid.getColumn(found), true), cornerIndex(grid.getRow(found), true), p, corners,
              weights);
}

void SampleCell::weighCell(const GridGeometry &grid, int i, int j, const Vector3 &p, int corners[4], float weights[4])
{
    corners[0] = grid.getIndex(i, j);
    corners[1] = grid.getIndex(i - 1, j);
    corners[2] = grid.getIndex(i - 1, j - 1);
    corners[3] = grid.getIndex(i, j - 1);
    const Vector3 corner[4] = {grid.getPositionAt(i, j), grid.getPositionAt(i - 1, j),
                               grid.getPositionAt(i - 1, j - 1), grid.getPositionAt(i, j - 1)};
    const Vector3 &upperRight = corner[0];
    const Vector3 &upperLeft = corner[1];
    const Vector3 &lowerLeft = corner[2];
    const Vector3 &lowerRight = corner[3];
    // With axis-parallel edges x and y separate and no quadratic is needed: fractions 0.25 along x
    // and 0.5 along y give weights 0.125, 0.375, 0.375, 0.125.
    const bool rectangle = upperRight.x == lowerRight.x && upperLeft.x == lowerLeft.x && upperRight.y == upperLeft.y
                        && lowerRight.y == lowerLeft.y;
    if (rectangle) {
        bilinearWeights(bilinearFraction(p.x, lowerLeft.x, lowerRight.x), bilinearFraction(p.y, lowerLeft.y, upperLeft.y),
                        weights);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        // On a corner the inversion's rounding would leave a trace of the others.
        if (p.x == corner[k].x && p.y == corner[k].y) {
            for (int other = 0; other < 4; ++other)
                weights[other] = other == k ? 1.0f : 0.0f;
            return;
        }
    }
    double s = 0.0;
    double t = 0.0;
    invertBilinear(corner, p, s, t);
    bilinearWeights(s, t, weights);
}

void SampleCell::invertBilinear(const Vector3 corner[4], const Vector3 &p, double &s, double &t)
{
    // p = L + s e + t f + s t g, with L the lower left corner; crossing
    // p - L - t f = s (e + t g) with e + t g leaves a quadratic in t.
    const Vector3 &lowerLeft = corner[2];
    const double ex = double(corner[3].x) - lowerLeft.x;
    const double ey = double(corner[3].y) - lowerLeft.y;
    const double fx = double(corner[1].x) - lowerLeft.x;
    const double fy = double(corner[1].y) - lowerLeft.y;
    // g is how far the upper right corner strays from completing a parallelogram; where it is 0,
    // k2 is 0 and the equation linear.
    const double gx = double(lowerLeft.x) - corner[3].x + corner[0].x - corner[1].x;
    const double gy = double(lowerLeft.y) - corner[3].y + corner[0].y - corner[1].y;
    const double hx = double(p.x) - lowerLeft.x;
    const double hy = double(p.y) - lowerLeft.y;
    const double k2 = cross(gx, gy, fx, fy);
    const double k1 = cross(ex, ey, fx, fy) + cross(hx, hy, gx, gy);
    const double k0 = cross(hx, hy, ex, ey);

    // Solves for s along the larger component of e + t g, so an edge parallel to an axis causes no
    // division by 0.
    const auto sAt = [&](double tValue) {
        const double alongX = ex + gx * tValue;
        const double alongY = ey + gy * tValue;
        if (std::fabs(alongX) >= std::fabs(alongY))
            return alongX != 0.0 ? (hx - fx * tValue) / alongX : 0.0;
        return (hy - fy * tValue) / alongY;
    };
    double candidates[2];
    int count = 0;
    if (k2 == 0.0) {
        if (k1 != 0.0)
            candidates[count++] = -k0 / k1;
    } else {
        const double discriminant = k1 * k1 - 4.0 * k2 * k0;
        if (discriminant < 0.0) {
            // p lies beyond the quadrilateral (the search of a bent grid is
            // not exact): the nearest the quadratic comes to a root.
            candidates[count++] = -k1 / (2.0 * k2);
        } else {
            // The form that keeps both roots accurate as k2 approaches 0.
            const double q = -0.5 * (k1 + std::copysign(std::sqrt(discriminant), k1));
            candidates[count++] = q / k2;
            // q is 0 only when k1 and the discriminant both are; both roots are then 0 and the
            // first candidate is enough.
            if (q != 0.0)
                candidates[count++] = k0 / q;
        }
    }
    if (count == 0) {
        // The corners lie on one line: no area to take coordinates in.
        s = 0.5;
        t = 0.5;
        return;
    }
    s = sAt(candidates[0]);
    t = candidates[0];
    // The root nearer the unit square wins. Lower corners (0, 0), (4, 0) and upper corners (0, 2),
    // (2, 2) with p = (1.5, 1) give k2 = -4, k1 = 10, k0 = -4 and the roots 2 and 0.5. t = 2 lies
    // 1 outside the square; t = 0.5 gives s = 1.5 / 3 = 0.5, inside, and replaces it.
    for (int k = 1; k < count; ++k) {
        const double other = sAt(candidates[k]);
        if (outsideUnitSquare(other, candidates[k]) < outsideUnitSquare(s, t)) {
            s = other;
            t = candidates[k];
        }
    }
    s = std::isfinite(s) ? clampToUnit(s) : 0.5;
    t = std::isfinite(t) ? clampToUnit(t) : 0.5;
}

double SampleCell::bilinearFraction(float at, float low, float high)
{
    // The negated test also catches NaN bounds, and keeps a width of 0 out of the division below.
    if (!(low < high))
        return 1.0;
    const double f = (double(at) - double(low)) / (double(high) - double(low));
    return clampToUnit(f);
}

float SampleCell::sample(const DataChannel &channel, const int corners[4], const float weights[4])
{
    const float sum = channel.getValue(corners[0]) * weights[0] + channel.getValue(corners[1]) * weights[1]
                    + channel.getValue(corners[2]) * weights[2] + channel.getValue(corners[3]) * weights[3];
    // A missing corner makes the sum NaN even at weight 0, as 0 x NaN is NaN; the slower path
    // below decides whether it matters.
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
            sum += values[k] * weights[k];
            weightSum += weights[k];
        }
    }
    // Dividing by the weight present keeps the result an average: values 10, NaN, 20, NaN with
    // weights 0.4, 0.1, 0.4, 0.1 sum to 12 over 0.8, giving 15. With no weight above 0 the nearest
    // corner's value avoids 0 / 0.
    return weightSum > 0.0f ? sum / weightSum : values[nearest];
}

bool SampleCell::sampleInDouble(const DataChannel &channel, const int corners[4], const float weights[4],
                                double &value)
{
    // value is overwritten from the start, so after a false return it holds only a partial sum. A
    // corner that is not finite is refused even at weight 0.
    value = 0.0;
    for (int k = 0; k < 4; ++k) {
        const float corner = channel.getValue(corners[k]);
        if (!std::isfinite(corner))
            return false;
        value += double(corner) * double(weights[k]);
    }
    return true;
}
