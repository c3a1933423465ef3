#pragma once

#include <cstddef>
#include <vector>

// The grid a GRIB reader shows its fields on, as the dataset's rectilinear
// grid: the grid itself for regular latitude/longitude and Gaussian grids,
// a raster the field is resampled onto for every other grid.
class GribGrid
{
public:
    virtual ~GribGrid() = default;

    // Longitudes of the columns and latitudes of the rows, increasing.
    virtual const std::vector<float> &columns() const = 0;
    virtual const std::vector<float> &rows() const = 0;
    std::size_t nodeCount() const { return columns().size() * rows().size(); }
    // Values a field on this grid holds.
    virtual std::size_t pointCount() const = 0;

    // Writes the count values of a field (in the message's order) to
    // nodeCount() floats at target (row 0 at the south); values equal to
    // missing are no data (NaN) when hasMissing.
    virtual void scatter(const double *values, std::size_t count, bool hasMissing, double missing,
                         float *target) const = 0;
    // Turns vector components along the grid's axes (GRIB's
    // uvRelativeToGrid) to east and north, point by point; pointCount() each.
    virtual void turnToEastNorth(double *u, double *v) const = 0;
};
