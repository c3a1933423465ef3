#pragma once

#include "formats/grib/GribGrid.h"

#include <memory>
#include <string>
#include <vector>

class GribHandle;
class ResampledMesh;

// A GRIB grid that is not rectilinear in longitude and latitude (reduced
// Gaussian and reduced latitude/longitude grids, rotated grids, Lambert,
// polar stereographic, Mercator, Lambert azimuthal equal-area, space view),
// built from the latitude and longitude ecCodes gives for every point and
// shown through a resampling raster (ResampledMesh).
//
// Grids with the same number of points in every row become a structured
// mesh in the message's point order; reduced grids, whose rows differ, a
// mesh of triangles between neighbouring rows, each row that goes round the
// globe closed across its seam. Points ecCodes cannot place (off the disc
// of a space view) have no data.
class GribMeshGrid : public GribGrid
{
public:
    GribMeshGrid();
    ~GribMeshGrid() override;

    // The geometry of the field in handle (a whole message: ecCodes walks its
    // points); false with problem when it has no positions or no area.
    bool read(const GribHandle &handle, std::string &problem);

    const std::vector<float> &columns() const override { return columnXs; }
    const std::vector<float> &rows() const override { return rowYs; }
    std::size_t pointCount() const override { return points; }
    void scatter(const double *values, std::size_t count, bool hasMissing, double missing,
                 float *target) const override;
    void turnToEastNorth(double *u, double *v) const override;

    // Where x points at each point, as an angle from east (radians,
    // counterclockwise); empty unless the grid is structured.
    const std::vector<float> &axisAngles() const { return angles; }

private:
    bool buildStructured(const GribHandle &handle, std::vector<double> &lats, std::vector<double> &lons,
                         std::string &problem);
    bool buildReduced(std::vector<double> &lats, std::vector<double> &lons, std::string &problem);
    bool resample(std::vector<float> x, std::vector<float> y, std::vector<int> starts, std::vector<int> cellNodes,
                  int columns, int rowCount, std::vector<unsigned char> mask, std::string &problem);

    std::size_t points = 0;
    std::shared_ptr<const ResampledMesh> mesh;
    std::vector<int> pointOfNode;       // [n]: the message point whose value mesh node n takes (reduced grids)
    std::vector<float> angles;
    std::vector<float> columnXs;
    std::vector<float> rowYs;
};
