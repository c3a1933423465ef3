#include "dataset/ViewRaster.h"

#include "dataset/CellShape.h"
#include "dataset/Mesh.h"
#include "dataset/ParallelRange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Longitude coverage is told in bins of this many degrees.
constexpr int longitudeBins = 3600;
constexpr double binWidth = 360.0 / longitudeBins;

double positiveModulo(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0.0 ? r + m : r;
}

struct Box
{
    double minX = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    bool empty() const { return !(maxX >= minX && maxY >= minY); }
};

// The box of the mesh's nodes that have positions.
Box nodeBox(const Mesh &mesh)
{
    Box box;
    const std::vector<float> &xs = mesh.x();
    const std::vector<float> &ys = mesh.y();
    for (size_t n = 0; n < xs.size(); ++n) {
        if (!std::isfinite(xs[n]) || !std::isfinite(ys[n]))
            continue;
        box.minX = std::min(box.minX, double(xs[n]));
        box.maxX = std::max(box.maxX, double(xs[n]));
        box.minY = std::min(box.minY, double(ys[n]));
        box.maxY = std::max(box.maxY, double(ys[n]));
    }
    return box;
}

// What the cells a thread lays out tell of the longitude range.
struct LongitudeCoverage
{
    std::vector<int> change = std::vector<int>(longitudeBins + 1, 0);  // +1 where a touched run of bins starts, -1 past its end
    bool anyCell = false;
    bool polar = false;
    double minY = std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    double low = std::numeric_limits<double>::max();   // the cells' longitudes after the cut
    double high = -std::numeric_limits<double>::max();

    void touch(const CellShape &shape)
    {
        anyCell = true;
        minY = std::min(minY, shape.minY());
        maxY = std::max(maxY, shape.maxY());
        if (shape.coversAllLongitudes()) {
            polar = true;
            return;
        }
        const double from = positiveModulo(shape.minX(), 360.0);
        const int first = std::min(longitudeBins - 1, int(from / binWidth));
        const int last = std::min(first + longitudeBins - 1, int(std::floor((from + shape.maxX() - shape.minX()) / binWidth)));
        // Bins first … last, wrapping past the end.
        change[size_t(first)] += 1;
        if (last < longitudeBins) {
            change[size_t(last) + 1] -= 1;
        } else {
            change[longitudeBins] -= 1;
            change[0] += 1;
            change[size_t(last - longitudeBins) + 1] -= 1;
        }
    }
};

constexpr long long cellChunk = 32768;

// The longitude range of a geographic mesh: the shortest that holds every
// cell, from the largest stretch of longitudes no cell touches. Sets wraps
// when every longitude is touched. Masks play no part: a masked coast still
// counts for the extent of the picture.
void longitudeRange(const Mesh &mesh, Box &box, bool &wraps, int threads)
{
    const long long cells = mesh.cellCount();
    std::vector<LongitudeCoverage> parts(size_t(ParallelRange::threadsFor(threads, cells, cellChunk)));
    ParallelRange::runIndexed(cells, cellChunk, threads, [&](int thread, long long first, long long end) {
        CellShape shape;
        for (long long c = first; c < end; ++c) {
            if (shape.lay(mesh, int(c), false))
                parts[size_t(thread)].touch(shape);
        }
    });
    LongitudeCoverage all;
    for (const LongitudeCoverage &part : parts) {
        for (size_t b = 0; b < all.change.size(); ++b)
            all.change[b] += part.change[b];
        all.anyCell = all.anyCell || part.anyCell;
        all.polar = all.polar || part.polar;
        all.minY = std::min(all.minY, part.minY);
        all.maxY = std::max(all.maxY, part.maxY);
    }
    if (!all.anyCell)
        return;
    box.minY = std::min(box.minY, all.minY);
    box.maxY = std::max(box.maxY, all.maxY);
    // The longest run of untouched bins, going round.
    std::vector<int> touched(longitudeBins);
    int running = 0;
    for (int b = 0; b < longitudeBins; ++b) {
        running += all.change[size_t(b)];
        touched[size_t(b)] = running;
    }
    int bestStart = -1, bestLength = 0;
    for (int b = 0; b < longitudeBins; ++b) {
        if (touched[size_t(b)] != 0 || touched[size_t((b + longitudeBins - 1) % longitudeBins)] == 0)
            continue;
        int length = 0;
        while (length < longitudeBins && touched[size_t((b + length) % longitudeBins)] == 0)
            ++length;
        if (length > bestLength) {
            bestLength = length;
            bestStart = b;
        }
    }
    if (all.polar || bestLength == 0) {
        wraps = true;
        box.minX = box.minX < 0.0 ? -180.0 : 0.0;
        box.maxX = box.minX + 360.0;
        return;
    }
    // Cut the circle in the middle of the gap, and take every cell's
    // longitudes on the side of the cut its first node lies.
    const double cut = (bestStart + 0.5 * bestLength) * binWidth;
    ParallelRange::runIndexed(cells, cellChunk, threads, [&](int thread, long long first, long long end) {
        CellShape shape;
        LongitudeCoverage &part = parts[size_t(thread)];
        for (long long c = first; c < end; ++c) {
            if (!shape.lay(mesh, int(c), false))
                continue;
            const double shift = cut + positiveModulo(shape.minX() - cut, 360.0) - shape.minX();
            part.low = std::min(part.low, shape.minX() + shift);
            part.high = std::max(part.high, shape.maxX() + shift);
        }
    });
    double low = std::numeric_limits<double>::max(), high = -std::numeric_limits<double>::max();
    for (const LongitudeCoverage &part : parts) {
        low = std::min(low, part.low);
        high = std::max(high, part.high);
    }
    // The range by whole turns that starts within the file's own
    // longitudes: -180 … 180 keeps 170 … 190, 0 … 360 keeps 346 … 373.
    const double turns = std::ceil((box.minX - low) / 360.0);
    box.minX = low + 360.0 * turns;
    box.maxX = high + 360.0 * turns;
}

} // namespace

ViewRaster::ViewRaster(double x0, double y0, double spacing, int columns, int rows, bool wrapsLongitude)
    : originX(x0), originY(y0), step(spacing), columnCount(columns), rowCount(rows), wraps(wrapsLongitude)
{
}

ViewRaster ViewRaster::forMesh(const Mesh &mesh, int maxSide, int threads)
{
    Box box = nodeBox(mesh);
    if (box.empty() || mesh.cellCount() == 0)
        return ViewRaster();
    bool wraps = false;
    if (mesh.isGeographic()) {
        longitudeRange(mesh, box, wraps, threads);
        box.minY = std::max(-90.0, box.minY);
        box.maxY = std::min(90.0, box.maxY);
    }
    const double width = box.maxX - box.minX;
    const double height = box.maxY - box.minY;
    if (!(width > 0.0) || !(height > 0.0))
        return ViewRaster();
    maxSide = std::max(2, maxSide);
    // About as many texels as nodes, square in world units.
    const double nodes = std::max(4.0, double(mesh.nodeCount()));
    double spacing = std::sqrt(width * height / nodes);
    spacing = std::max({spacing, width / (maxSide - 1), height / (maxSide - 1)});
    const int columns = std::min(maxSide, std::max(2, int(std::ceil(width / spacing - 1e-9)) + 1));
    const int rows = std::min(maxSide, std::max(2, int(std::ceil(height / spacing - 1e-9)) + 1));
    // The last column and row land on the box's far edges, or just past one of them.
    spacing = std::max(width / (columns - 1), height / (rows - 1));
    ViewRaster raster(box.minX, box.minY, spacing, columns, rows, wraps);
    raster.setGeographic(mesh.isGeographic());
    return raster;
}

std::vector<float> ViewRaster::columnXs() const
{
    std::vector<float> xs(size_t(std::max(0, columnCount)));
    for (int c = 0; c < columnCount; ++c)
        xs[size_t(c)] = float(columnX(c));
    return xs;
}

std::vector<float> ViewRaster::rowYs() const
{
    std::vector<float> ys(size_t(std::max(0, rowCount)));
    for (int r = 0; r < rowCount; ++r)
        ys[size_t(r)] = float(rowY(r));
    return ys;
}

double ViewRaster::wrapX(double x) const
{
    if (!geographic && !wraps)
        return x;
    if (!std::isfinite(x))
        return x;
    return originX + positiveModulo(x - originX, 360.0);
}
