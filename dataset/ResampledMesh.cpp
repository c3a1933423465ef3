/*
 * Builds raster, locator and plan in that order, each from those before it, all reading the stored
 * mesh, not the moved-from argument.
 */
#include "dataset/ResampledMesh.h"

ResampledMesh::ResampledMesh(Mesh mesh, int threads, int maxSide)
    : source(std::move(mesh)), view(ViewRaster::forMesh(source, maxSide, threads))
{
    cellLocator = std::make_unique<MeshLocator>(source, view, threads);
    resampling = std::make_unique<ResamplingPlan>(*cellLocator, threads);
}

size_t ResampledMesh::heldBytes() const
{
    return source.heldBytes() + cellLocator->heldBytes() + resampling->heldBytes();
}
