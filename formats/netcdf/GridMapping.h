#pragma once

#include "formats/netcdf/NetcdfSchema.h"

#include <string>
#include <vector>

// How the x and y of a grid in projection coordinates become longitude and
// latitude: the CF grid mapping a variable names in its `grid_mapping`
// attribute, turned into a PROJ coordinate reference system (its `crs_wkt`
// where PROJ reads it, else the CF attributes), whose inverse PROJ computes.
//
// A grid lies in projection coordinates when its variable names a grid
// mapping and its x and y coordinates are projection_x/y_coordinate (or
// grid_longitude/grid_latitude of a rotated pole, or the scanning angles of
// a geostationary view), or lengths (m, km) with no standard name. Such a
// grid is shown north up, like a longitude-latitude map.
//
// Known mappings: lambert_conformal_conic, polar_stereographic (and
// stereographic), transverse_mercator, mercator, albers_conical_equal_area,
// lambert_azimuthal_equal_area, rotated_latitude_longitude, geostationary,
// with the earth's figure from semi_major_axis, semi_minor_axis,
// inverse_flattening or earth_radius (WGS 84 when none is given). Longitudes
// and latitudes are in degrees on that figure.
class GridMapping
{
public:
    // The grid mapping of variable, whose x and y coordinates are the
    // schema's variables xCoordinate and yCoordinate (-1: none).
    static GridMapping of(const NetcdfSchema &schema, const NetcdfVariable &variable, int xCoordinate,
                          int yCoordinate);
    // A mapping from a PROJ definition ("+proj=lcc +lat_1=…", WKT, "EPSG:3413"),
    // x and y in metres times the factors given.
    static GridMapping fromDefinition(const std::string &definition, double xFactor = 1.0, double yFactor = 1.0);

    // The grid lies in projection coordinates (shown north up).
    bool isProjected() const { return projected; }
    // The CF name of the mapping ("lambert_conformal_conic"), or of where the
    // definition came from ("crs_wkt").
    const std::string &name() const { return mappingName; }
    // The variable holding the mapping.
    const std::string &variableName() const { return mappingVariable; }
    // What PROJ is given; empty when the mapping is not one PROJ can be given.
    const std::string &definition() const { return projDefinition; }
    // Why no longitude and latitude can be had; empty when they can.
    const std::string &problem() const { return whyNot; }

    // Longitude and latitude of every node (xs[i], ys[j]) at index
    // j * xs.size() + i, in degrees, NaN where the inverse has none (beyond
    // the disc of a geostationary view). False, with problem() set, when PROJ
    // does not take the definition.
    bool locate(const std::vector<float> &xs, const std::vector<float> &ys, std::vector<float> &longitudes,
                std::vector<float> &latitudes);
    // The same for one point.
    bool locate(double x, double y, double &longitude, double &latitude);

private:
    bool projected = false;
    std::string mappingName;
    std::string mappingVariable;
    std::string projDefinition;
    std::string whyNot;
    double xFactor = 1.0;       // what PROJ takes per unit of the file's x (metres per km, the satellite height per radian)
    double yFactor = 1.0;
};
