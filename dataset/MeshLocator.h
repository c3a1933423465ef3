#pragma once

#include "dataset/Mesh.h"
#include "dataset/MeshSample.h"
#include "dataset/ViewRaster.h"
#include "dataset/CellShape.h"

#include <algorithm>
#include <cmath>

#include <vector>

// Finds the cell of a mesh that holds a point, and the point's weights in it,
// through a bucket grid over the cells' bounding boxes: the raster's texels
// in square blocks of bucketSide, each bucket listing every cell whose box
// meets it. Built once per mesh on several threads; a look-up tests the cells
// of one bucket.
//
// Weights: bilinear in the cell's own coordinates for a quadrilateral (the
// (s, t) whose bilinear blend of the corners is the point, found by Newton's
// method on the cell's map), barycentric for a triangle and for the fan
// triangles of a larger polygon; for values on cells the cell's value alone.
// A point on a node weighs that node exactly 1.
//
// Geographic meshes: a cell's longitudes are taken within half a turn of its
// first node's, so a cell across the antimeridian or 0 degrees stays the
// narrow cell it is; a cell whose boundary turns once around a pole, or that
// has a node on a pole, is weighed in a plane seen from above that pole. On a
// raster that wraps, a cell reaching past either end is found at both.
// Points are moved by whole turns into the raster's range (ViewRaster::wrapX).
//
// The mesh must stay alive and unchanged while the locator is used.
class MeshLocator
{
public:
    static constexpr int bucketSide = 8;    // texels along each side of a bucket

    // threads: 0 for the processor's cores.
    MeshLocator(const Mesh &mesh, const ViewRaster &raster, int threads = 0);

    // The cell holding world position (x, y) and its weights; a sample with
    // found() false outside the mesh and on masked or excluded cells.
    // Regular cells are preferred over seam cells. Safe on several threads.
    MeshSample locate(double x, double y, Mesh::ValueLocation location = Mesh::ValueLocation::Nodes) const;

    const Mesh &mesh() const { return source; }
    const ViewRaster &raster() const { return view; }

    // The bucket grid, for ResamplingPlan: bucketColumns() x bucketRows()
    // buckets, bucket b listing cells bucketCells()[bucketStarts()[b]] …
    // [bucketStarts()[b + 1] - 1] in ascending order, seam cells last.
    int bucketColumns() const { return bucketColumnCount; }
    int bucketRows() const { return bucketRowCount; }
    const std::vector<unsigned> &bucketStarts() const { return starts; }
    const std::vector<int> &bucketCells() const { return cells; }

    // Tests whether world position (x, y), already within the raster's range,
    // lies in cell and writes its sample; the geometry every look-up and the
    // plan share. Allocates nothing.
    bool sampleCell(int cell, double x, double y, Mesh::ValueLocation location, MeshSample &sample) const;

    // Calls range(low, high) for each stretch of world x, in the raster's
    // range, that the shape's box covers: its own box, the box moved by whole
    // turns on a geographic raster, every longitude for a polar cell.
    template <typename Range>
    void forEachStretch(const CellShape &shape, Range range) const;
    // Bucket column and row of raster position u = (x - x0) / spacing,
    // v = (y - y0) / spacing: the bucket of the nearest texel, clamped.
    int bucketColumnAt(double u) const;
    int bucketRowAt(double v) const;

    size_t heldBytes() const;

private:
    void build(int threads);
    // Calls visit(bucket) for every bucket the shape's box meets.
    template <typename Visit>
    void forEachBucket(const CellShape &shape, Visit visit) const;

    const Mesh &source;
    ViewRaster view;
    int bucketColumnCount = 0;
    int bucketRowCount = 0;
    std::vector<unsigned> starts;   // starts[b]: first entry of bucket b in cells; one more entry at the end
    std::vector<int> cells;         // the cells of every bucket, bucket after bucket
};

template <typename Range>
void MeshLocator::forEachStretch(const CellShape &shape, Range range) const
{
    const double first = view.x0();
    const double last = view.columnX(view.columns() - 1);
    if (shape.coversAllLongitudes()) {
        range(first, last);
        return;
    }
    if (!view.isGeographic()) {
        range(shape.minX(), shape.maxX());
        return;
    }
    const double reach = view.spacing();
    const int fromTurn = int(std::ceil((first - reach - shape.maxX()) / 360.0));
    const int toTurn = int(std::floor((last + reach - shape.minX()) / 360.0));
    for (int turn = fromTurn; turn <= toTurn; ++turn)
        range(shape.minX() + 360.0 * turn, shape.maxX() + 360.0 * turn);
}

template <typename Visit>
void MeshLocator::forEachBucket(const CellShape &shape, Visit visit) const
{
    const double inverse = 1.0 / view.spacing();
    const int rowFrom = bucketRowAt((shape.minY() - view.y0()) * inverse);
    const int rowTo = bucketRowAt((shape.maxY() - view.y0()) * inverse);
    // Stretches come west to east; ones a turn apart may clamp onto the
    // same edge bucket, which is visited once.
    int visitedTo = -1;
    forEachStretch(shape, [&](double low, double high) {
        const int from = std::max(visitedTo + 1, bucketColumnAt((low - view.x0()) * inverse));
        const int to = bucketColumnAt((high - view.x0()) * inverse);
        for (int r = rowFrom; r <= rowTo; ++r)
            for (int c = from; c <= to; ++c)
                visit(r * bucketColumnCount + c);
        visitedTo = std::max(visitedTo, to);
    });
}
