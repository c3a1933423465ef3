/*
 * Sorts a mesh's cells into square blocks of raster texels, so that a look-up tests only the few
 * cells near a point. The build runs over the cells twice, first counting the entries per bucket
 * and then writing them into one flat array, and finally sorts each bucket. locate moves the point
 * into the raster's range, picks its bucket and lets CellShape decide cell by cell.
 */
#include "dataset/MeshLocator.h"

#include "dataset/ParallelRange.h"

#include <atomic>
#include <memory>

namespace {

constexpr long long cellChunk = 16384;

} // namespace

MeshLocator::MeshLocator(const Mesh &mesh, const ViewRaster &raster, int threads) : source(mesh), view(raster)
{
    build(threads);
}

int MeshLocator::bucketColumnAt(double u) const
{
    const double b = std::floor((u + 0.5) / bucketSide);
    return int(std::min(double(bucketColumnCount - 1), std::max(0.0, b)));
}

int MeshLocator::bucketRowAt(double v) const
{
    const double b = std::floor((v + 0.5) / bucketSide);
    return int(std::min(double(bucketRowCount - 1), std::max(0.0, b)));
}

void MeshLocator::build(int threads)
{
    if (view.isEmpty())
        return;
    bucketColumnCount = (view.columns() + bucketSide - 1) / bucketSide;
    bucketRowCount = (view.rows() + bucketSide - 1) / bucketSide;
    const size_t buckets = size_t(bucketColumnCount) * size_t(bucketRowCount);
    const long long cellCount = source.cellCount();

    // Count, place and sort: each bucket's cells end up in ascending order
    // whichever thread placed them.
    std::unique_ptr<std::atomic<unsigned>[]> counts(new std::atomic<unsigned>[buckets]);
    for (size_t b = 0; b < buckets; ++b)
        counts[b].store(0, std::memory_order_relaxed);
    // Relaxed counting is enough because run joins its helpers before it returns, so the totals
    // are complete when read below.
    ParallelRange::run(cellCount, cellChunk, threads, [&](long long first, long long end) {
        CellShape shape;
        for (long long c = first; c < end; ++c) {
            if (shape.lay(source, int(c)))
                forEachBucket(shape, [&](int b) { counts[size_t(b)].fetch_add(1, std::memory_order_relaxed); });
        }
    });
    // Counts of 2, 0, 3 become starts 0, 2, 2, 5. The counters are then reused as each bucket's
    // next free slot.
    starts.assign(buckets + 1, 0);
    for (size_t b = 0; b < buckets; ++b) {
        starts[b + 1] = starts[b] + counts[b].load(std::memory_order_relaxed);
        counts[b].store(starts[b], std::memory_order_relaxed);
    }
    cells.assign(starts[buckets], 0);
    // This pass must visit the same buckets as the counting pass, or entries would spill into a
    // neighbour. fetch_add hands out each slot once, so threads never write the same element.
    ParallelRange::run(cellCount, cellChunk, threads, [&](long long first, long long end) {
        CellShape shape;
        for (long long c = first; c < end; ++c) {
            if (shape.lay(source, int(c))) {
                forEachBucket(shape, [&](int b) {
                    cells[counts[size_t(b)].fetch_add(1, std::memory_order_relaxed)] = int(c);
                });
            }
        }
    });
    ParallelRange::run((long long)buckets, 1024, threads, [&](long long first, long long end) {
        for (long long b = first; b < end; ++b)
            std::sort(cells.begin() + starts[size_t(b)], cells.begin() + starts[size_t(b) + 1]);
    });
}

MeshSample MeshLocator::locate(double x, double y, Mesh::ValueLocation location) const
{
    MeshSample sample;
    if (view.isEmpty() || !std::isfinite(x) || !std::isfinite(y))
        return sample;
    x = view.wrapX(x);
    const double inverse = 1.0 / view.spacing();
    const int bucket = bucketRowAt((y - view.y0()) * inverse) * bucketColumnCount
                       + bucketColumnAt((x - view.x0()) * inverse);
    CellShape shape;
    // The first cell that accepts the point wins, so on an edge shared by several cells the lowest
    // cell number decides.
    for (unsigned k = starts[size_t(bucket)]; k < starts[size_t(bucket) + 1]; ++k) {
        double a, b;
        if (shape.lay(source, cells[k]) && shape.weigh(x, y, location, sample, a, b))
            return sample;
    }
    return MeshSample();
}

bool MeshLocator::sampleCell(int cell, double x, double y, Mesh::ValueLocation location, MeshSample &sample) const
{
    CellShape shape;
    double a, b;
    return shape.lay(source, cell) && shape.weigh(x, y, location, sample, a, b);
}

size_t MeshLocator::heldBytes() const
{
    return starts.capacity() * sizeof(unsigned) + cells.capacity() * sizeof(int);
}
