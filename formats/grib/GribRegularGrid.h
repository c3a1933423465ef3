#pragma once

#include "formats/grib/GribGrid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GribHandle;

// A regular latitude/longitude or regular Gaussian grid as the dataset's
// rectilinear grid: longitudes west to east, latitudes south to north,
// whatever order the message scans its points in (either direction along
// either axis, rows or columns consecutive, alternate rows reversed). A
// field that goes round the globe gets one more column, a copy of its
// first, so that it closes at the antimeridian.
class GribRegularGrid : public GribGrid
{
public:
    // The geometry of the field in handle; false with problem when the
    // grid's keys contradict each other.
    bool read(const GribHandle &handle, std::string &problem);

    const std::vector<float> &columns() const override { return columnXs; }
    const std::vector<float> &rows() const override { return rowYs; }
    std::size_t pointCount() const override { return place.size(); }
    void scatter(const double *values, std::size_t count, bool hasMissing, double missing,
                 float *target) const override;
    // The axes of a regular grid point east and north already.
    void turnToEastNorth(double *, double *) const override {}

private:
    std::vector<float> columnXs;
    std::vector<float> rowYs;
    std::vector<std::uint32_t> place;   // [p]: the node of the message's point p
    bool wraps = false;                 // the last column repeats the first
};
