#pragma once

#include "dataset/Mesh.h"
#include "dataset/MeshLocator.h"
#include "dataset/ResamplingPlan.h"
#include "dataset/ViewRaster.h"

#include <memory>

// A mesh together with the raster it is shown on, its locator and its
// resampling plan: what a reader builds once when it meets a grid that is
// not rectilinear, and then uses for every timestep.
//
// The reader gives the dataset the raster as a rectilinear grid
// (GridGeometry::setAxes(raster().columnXs(), raster().rowYs())) and fills
// each channel of a timestep by gathering the field's mesh values through
// the plan; the read-out and probes sample the mesh itself (probe).
class ResampledMesh
{
public:
    // Takes the mesh and builds raster, locator and plan on threads (0: the
    // processor's cores). isEmpty() when the mesh's cells cover no area.
    explicit ResampledMesh(Mesh mesh, int threads = 0, int maxSide = ViewRaster::defaultMaxSide);
    ResampledMesh(const ResampledMesh &) = delete;
    ResampledMesh &operator=(const ResampledMesh &) = delete;

    bool isEmpty() const { return view.isEmpty(); }
    const Mesh &mesh() const { return source; }
    const ViewRaster &raster() const { return view; }
    const MeshLocator &locator() const { return *cellLocator; }
    const ResamplingPlan &plan() const { return *resampling; }

    // values (mesh().valueCount(location) of them) onto texels
    // (raster().texelCount() of them): ResamplingPlan::gather.
    void gather(const float *values, Mesh::ValueLocation location, float *texels, int threads = 0) const
    {
        resampling->gather(values, location, texels, threads);
    }
    // The mesh at world position (x, y): MeshLocator::locate.
    MeshSample probe(double x, double y, Mesh::ValueLocation location = Mesh::ValueLocation::Nodes) const
    {
        return cellLocator->locate(x, y, location);
    }

    size_t heldBytes() const;

private:
    Mesh source;
    ViewRaster view;
    std::unique_ptr<MeshLocator> cellLocator;
    std::unique_ptr<ResamplingPlan> resampling;
};
