#pragma once

#include "dataset/Mesh.h"
#include "dataset/MeshSample.h"
#include "dataset/ViewRaster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MeshLocator;

// For every texel of a view raster, the mesh cell that holds it and its
// interpolation weights, worked out once per mesh; a timestep of any field
// on the mesh is then a gather through it, costing about what a bilinear
// resample of a rectilinear grid of as many nodes costs.
//
// Built from the locator's buckets on several threads: each bucket's texels
// are tested against the cells it lists, in ascending order, the first cell
// that holds a texel taking it (regular cells before seam cells), so the
// plan is the same whatever the number of threads. A texel that no cell
// holds, or only masked and excluded cells, is no data.
//
// Each texel costs 12 bytes: the cell and two coordinates in it, from which
// the gather recovers the corners and their weights.
//
// The mesh must stay alive and unchanged while the plan is used.
class ResamplingPlan
{
public:
    // threads: 0 for the processor's cores.
    ResamplingPlan(const MeshLocator &locator, int threads = 0);

    const ViewRaster &raster() const { return view; }
    // The texel (index r * columns + c) lies in a cell.
    bool covers(long long texel) const;
    long long coveredTexels() const { return covered; }
    // The texel's cell and weights, as MeshLocator::locate gives them to
    // within rounding; found() false for no data.
    MeshSample texelSample(long long texel, Mesh::ValueLocation location = Mesh::ValueLocation::Nodes) const;

    // One timestep of a field: values holds mesh.valueCount(location)
    // values, texels receives raster().texelCount() samples, NaN where there
    // is no data or a value weighed is NaN. threads: 0 for the processor's cores.
    void gather(const float *values, Mesh::ValueLocation location, float *texels, int threads = 0) const;
    // Texels first … first + count - 1 only, into texels[0 …], on the calling thread.
    void gatherRange(const float *values, Mesh::ValueLocation location, long long first, long long count,
                     float *texels) const;

    size_t heldBytes() const;

private:
    // Where one texel lies: a cell and two coordinates in it.
    //   Structured cell: cell is its first node j * columns + i, (a, b) its (s, t).
    //   Seam cell, unstructured quadrilateral: (a, b) its (s, t).
    //   Triangle: (a, b) the weights of its second and third node.
    //   Fan triangle k of a larger polygon: a = k + the weight of node k + 1, b that of node k + 2.
    //   Values on cells: only the cell counts.
    // cell == noCell: no data.
    struct Entry
    {
        std::uint32_t cell;
        float a;
        float b;
    };
    static constexpr std::uint32_t noCell = 0xffffffffu;

    void build(const MeshLocator &locator, int threads);
    Entry encode(const MeshSample &sample, double a, double b) const;

    const Mesh &mesh;
    ViewRaster view;
    std::vector<Entry> entries;     // entries[t]: where texel t lies
    long long covered = 0;
};
