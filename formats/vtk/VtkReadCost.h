#pragma once

#include <string>

// What reading a VTK file costs VTK itself and what the mesh's resampling
// plan costs, apart from the viewer: the yardstick the viewer's opening of
// such a file is measured against (the benchmarks). Keeps VTK out of the
// callers' headers.
class VtkReadCost
{
public:
    // Reads the file at path with VTK's own reader (milliseconds into
    // readMillis), makes its mesh and times the resampled mesh's raster,
    // locator and plan (planMillis). False when VTK cannot read it.
    static bool measure(const std::string &path, double &readMillis, double &planMillis);
};
