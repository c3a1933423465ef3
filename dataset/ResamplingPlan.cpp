/*
 * Finds the cell under each texel once and packs it into an entry, then turns field values into
 * texels by reading the entries back. build() walks the locator's buckets in parallel and stores
 * what CellShape::weigh finds through encode(). gather() splits the entries into chunks for
 * gatherRange(), which blends the common cases itself and leaves the others to texelSample().
 * encode(), texelSample() and gatherRange() share one numbering of cells, so a change to it must
 * be made in all three. After construction the entries are only read.
 */
#include "dataset/ResamplingPlan.h"

#include "dataset/CellShape.h"
#include "dataset/MeshLocator.h"
#include "dataset/ParallelRange.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr long long gatherChunk = 65536;

} // namespace

ResamplingPlan::ResamplingPlan(const MeshLocator &locator, int threads) : mesh(locator.mesh()), view(locator.raster())
{
    build(locator, threads);
}

// A structured file cell is stored as its first node, so that the gather can index node values
// directly: with 5 columns, cell 6 lies in row j = 6 / 4 = 1 and is stored as node 6 + 1 = 7,
// which is 1 * 5 + 2.
ResamplingPlan::Entry ResamplingPlan::encode(const MeshSample &sample, double a, double b) const
{
    Entry entry;
    entry.a = float(a);
    entry.b = float(b);
    const int cell = sample.cell;
    if (mesh.isStructured()) {
        const int fileCells = mesh.fileCellCount();
        if (cell < fileCells) {
            const int j = cell / (mesh.columns() - 1);
            entry.cell = std::uint32_t(cell + j);  // its first node, j * columns + i
        } else {
            // Seam cells are numbered from nodeCount() up, so one comparison with the node count
            // tells them from file cells.
            entry.cell = std::uint32_t(mesh.nodeCount() + (cell - fileCells));
        }
    } else {
        entry.cell = std::uint32_t(cell);
    }
    return entry;
}

void ResamplingPlan::build(const MeshLocator &locator, int threads)
{
    if (view.isEmpty())
        return;
    // noCell marks a texel as still free during the build and as no data afterwards.
    entries.assign(size_t(view.texelCount()), Entry{noCell, 0.0f, 0.0f});
    const int side = MeshLocator::bucketSide;
    const int bucketColumns = locator.bucketColumns();
    const long long buckets = (long long)bucketColumns * locator.bucketRows();
    const std::vector<unsigned> &starts = locator.bucketStarts();
    const std::vector<int> &cells = locator.bucketCells();
    const double inverse = 1.0 / view.spacing();
    std::atomic<long long> coveredTexels(0);

    // Buckets share no texels, so the threads write their entries without locking.
    ParallelRange::run(buckets, 16, threads, [&](long long first, long long end) {
        CellShape shape;
        MeshSample sample;
        long long coveredHere = 0;
        for (long long bucket = first; bucket < end; ++bucket) {
            const int column0 = int(bucket % bucketColumns) * side;
            const int row0 = int(bucket / bucketColumns) * side;
            const int column1 = std::min(view.columns(), column0 + side) - 1;
            const int row1 = std::min(view.rows(), row0 + side) - 1;
            // Texels of this bucket still free; at 0 the rest of its cells need no look.
            int open = (column1 - column0 + 1) * (row1 - row0 + 1);
            for (unsigned k = starts[size_t(bucket)]; k < starts[size_t(bucket) + 1] && open > 0; ++k) {
                if (!shape.lay(mesh, cells[k]))
                    continue;
                // The slack of 1e-6 texel keeps a row on the cell's very edge that rounding puts
                // at, say, 3.0000004: less the slack, ceil gives 3 and not 4. weigh() then decides
                // whether the point is in the cell.
                const int rowFrom = std::max(row0, int(std::ceil((shape.minY() - view.y0()) * inverse - 1e-6)));
                const int rowTo = std::min(row1, int(std::floor((shape.maxY() - view.y0()) * inverse + 1e-6)));
                if (rowFrom > rowTo)
                    continue;
                locator.forEachStretch(shape, [&](double low, double high) {
                    const int from = std::max(column0, int(std::ceil((low - view.x0()) * inverse - 1e-6)));
                    const int to = std::min(column1, int(std::floor((high - view.x0()) * inverse + 1e-6)));
                    for (int r = rowFrom; r <= rowTo; ++r) {
                        Entry *row = &entries[size_t(r) * size_t(view.columns())];
                        const double y = view.rowY(r);
                        for (int c = from; c <= to; ++c) {
                            // The earlier cell in the bucket's list keeps the texel, so a point on
                            // a shared edge does not depend on thread timing.
                            if (row[c].cell != noCell)
                                continue;
                            double a, b;
                            if (shape.weigh(view.columnX(c), y, Mesh::ValueLocation::Nodes, sample, a, b)) {
                                row[c] = encode(sample, a, b);
                                --open;
                                ++coveredHere;
                            }
                        }
                    }
                });
            }
        }
        coveredTexels.fetch_add(coveredHere);
    });
    covered = coveredTexels.load();
}

bool ResamplingPlan::covers(long long texel) const
{
    return texel >= 0 && texel < (long long)entries.size() && entries[size_t(texel)].cell != noCell;
}

MeshSample ResamplingPlan::texelSample(long long texel, Mesh::ValueLocation location) const
{
    MeshSample sample;
    if (!covers(texel))
        return sample;
    const Entry &entry = entries[size_t(texel)];
    const double a = entry.a, b = entry.b;
    int nodes[Mesh::maxCellNodes];
    int cell;
    if (mesh.isStructured()) {
        if (entry.cell < std::uint32_t(mesh.nodeCount())) {
            // The reverse of encode(): with 5 columns, node 7 gives j = 1 and cell 7 - 5 + 4 = 6.
            const int j = int(entry.cell) / mesh.columns();
            cell = int(entry.cell) - j * mesh.columns() + j * (mesh.columns() - 1);
        } else {
            cell = mesh.fileCellCount() + int(entry.cell) - mesh.nodeCount();
        }
    } else {
        cell = int(entry.cell);
    }
    if (location == Mesh::ValueLocation::Cells) {
        const int value = mesh.cellValueIndex(cell);
        if (value < 0)
            return sample;
        sample.cell = cell;
        sample.count = 1;
        sample.indices[0] = value;
        sample.weights[0] = 1.0;
        return sample;
    }
    const int count = mesh.cellNodes(cell, nodes);
    sample.cell = cell;
    if (count == 4) {
        sample.count = 4;
        const double w[4] = {(1 - a) * (1 - b), a * (1 - b), a * b, (1 - a) * b};
        for (int k = 0; k < 4; ++k) {
            sample.indices[k] = nodes[k];
            sample.weights[k] = w[k];
        }
        return sample;
    }
    // The whole part of a picks the fan triangle, and the rest is its second node's weight times
    // fanWeightScale. The cap keeps nodes[fan + 2] within the cell: with 5 nodes fan is at most 2,
    // so the last index is 4.
    const int fan = count == 3 ? 0 : std::min(count - 3, int(std::floor(a)));
    const double w1 = count == 3 ? a : (a - fan) / CellShape::fanWeightScale;
    sample.count = 3;
    sample.indices[0] = nodes[0];
    sample.indices[1] = nodes[fan + 1];
    sample.indices[2] = nodes[fan + 2];
    // Weights rounded to float can add up to just over 1; the first must not turn negative.
    sample.weights[0] = std::max(0.0, 1.0 - w1 - b);
    sample.weights[1] = w1;
    sample.weights[2] = b;
    return sample;
}

void ResamplingPlan::gather(const float *values, Mesh::ValueLocation location, float *texels, int threads) const
{
    ParallelRange::run((long long)entries.size(), gatherChunk, threads, [&](long long first, long long end) {
        gatherRange(values, location, first, end - first, texels + first);
    });
}

void ResamplingPlan::gatherRange(const float *values, Mesh::ValueLocation location, long long first,
                                 long long count, float *texels) const
{
    const Entry *entry = entries.data() + first;
    const float missing = NAN;
    if (mesh.isStructured() && location == Mesh::ValueLocation::Nodes) {
        const std::uint32_t nodes = std::uint32_t(mesh.nodeCount());
        const std::uint32_t columns = std::uint32_t(mesh.columns());
        for (long long t = 0; t < count; ++t) {
            const Entry e = entry[t];
            if (e.cell < nodes) {
                // Blends along the lower edge, along the upper, then between them: corners 10, 20
                // below and 30, 40 above with a = 0.25 and b = 0.5 give 12.5 and 32.5, then 22.5.
                // A NaN corner makes the texel NaN even at weight 0.
                const float *corner = values + e.cell;
                const float *above = corner + columns;
                const float below = corner[0] + e.a * (corner[1] - corner[0]);
                const float top = above[0] + e.a * (above[1] - above[0]);
                texels[t] = below + e.b * (top - below);
            } else if (e.cell == noCell) {
                texels[t] = missing;
            } else {
                texels[t] = texelSample(first + t, location).interpolate(values);
            }
        }
        return;
    }
    if (mesh.isStructured()) {
        const std::uint32_t nodes = std::uint32_t(mesh.nodeCount());
        const std::uint32_t columns = std::uint32_t(mesh.columns());
        for (long long t = 0; t < count; ++t) {
            const std::uint32_t cell = entry[t].cell;
            // Seam cells have no value of their own here and noCell is the largest number, so both
            // fail this test and become NaN. For a file cell, first node less row gives the cell:
            // with 5 columns, node 7 is cell 7 - 1 = 6.
            if (cell < nodes) {
                const std::uint32_t j = cell / columns;
                texels[t] = values[cell - j];
            } else {
                texels[t] = missing;
            }
        }
        return;
    }
    const std::vector<int> &starts = mesh.cellStarts();
    const std::vector<int> &cellNodes = mesh.cellNodeList();
    for (long long t = 0; t < count; ++t) {
        const Entry e = entry[t];
        // Tested first, since noCell would index far past the cell starts.
        if (e.cell == noCell) {
            texels[t] = missing;
        } else if (location == Mesh::ValueLocation::Cells) {
            texels[t] = values[e.cell];
        } else {
            const int *node = &cellNodes[size_t(starts[e.cell])];
            const int corners = starts[e.cell + 1] - starts[e.cell];
            if (corners == 3) {
                const float v0 = values[node[0]];
                // The first node's weight, 1 - a - b, is implied by taking differences from its
                // value.
                texels[t] = v0 + e.a * (values[node[1]] - v0) + e.b * (values[node[2]] - v0);
            } else {
                texels[t] = texelSample(first + t, location).interpolate(values);
            }
        }
    }
}

size_t ResamplingPlan::heldBytes() const
{
    return entries.capacity() * sizeof(Entry);
}
