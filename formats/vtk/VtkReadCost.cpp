/*
 * Times two stages of opening a VTK file on a steady clock: reading it into a data set, and making
 * the resampled mesh from its plane at level 0. Choosing the plane and building the mesh fall
 * between the timings and count in neither; if one fails, planMillis keeps its old value.
 */
#include "formats/vtk/VtkReadCost.h"

#include "dataset/ResampledMesh.h"
#include "formats/vtk/VtkPlane.h"
#include "formats/vtk/VtkSource.h"

#include <vtkDataSet.h>

#include <chrono>

namespace {

double millisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

bool VtkReadCost::measure(const std::string &path, double &readMillis, double &planMillis)
{
    std::string problem;
    const auto reading = std::chrono::steady_clock::now();
    vtkSmartPointer<vtkDataSet> set = VtkSource::readFile(path, problem);
    readMillis = millisSince(reading);
    if (!set)
        return false;
    VtkPlane plane;
    Mesh mesh;
    if (!plane.choose(set, 0, problem) || !plane.buildMesh(plane.planeOf(set), mesh, problem))
        return false;
    const auto planning = std::chrono::steady_clock::now();
    ResampledMesh resampled(std::move(mesh));
    planMillis = millisSince(planning);
    return !resampled.isEmpty();
}
